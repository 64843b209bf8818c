/*
 * Feeds hand-built progress, error and finish reports to a font activation delegate and checks
 * what comes out on a recording proxy. The delegate keeps two results apart: the last error code,
 * set by error reports, and the finish code, set when the task finishes. The proxy's event list
 * shows which calls got through, with which values and in what order. Finishing also wakes a
 * thread waiting on a linked condition, so one test runs the finish on a second thread, both with
 * the condition alive and after it was unlinked and released.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "CoreErrorCodes.h"
#include "GAgentConstants.h"
#include "GAgentIF.h"
#include "GKVReplyMessage.h"
#include "GPluginTaskProxies.h"
#include "GScopedLock.h"

namespace
{
// Records what reaches the plug-in side.
class RecordingProxy : public GPluginFontActivationTaskProxy
{
public:
    void HandleTaskStarted() override { events.push_back("started"); }
    void HandleTaskFinished(TUInt32 finishCode) override { events.push_back("finished " + std::to_string(finishCode)); }
    void HandleProgressNotification(TUInt32 value, TUInt32 maximum, TUInt32 fontID) override
    {
        events.push_back("progress " + std::to_string(value) + "/" + std::to_string(maximum) + " font " +
                         std::to_string(fontID));
    }
    void HandleError(const char* errorCodeName, const char* errorDescription, TUInt32 fontID) override
    {
        events.push_back(std::string("error ") + errorCodeName + " (" + errorDescription + ") font " +
                         std::to_string(fontID));
    }
    std::vector<std::string> events;
};

// With null data the report carries a name and description but no data tree. The first test
// expects the delegate to drop such an error, so this differs from passing an empty tree.
GErrorInfo ErrorReport(const std::string& name, const GKVTree* data)
{
    GErrorInfo info;
    info.SetErrorCode(name);
    info.SetErrorDescription("why");
    if (data != nullptr)
        info.SetErrorData(*data);
    return info;
}

// A false flag leaves its key out instead of storing a zero. The tests need that difference: a
// report without "id" reaches the proxy as font 0, and one without "TModuleErrorCode" leaves the
// last error code as it was.
GKVTree Data(bool withID, TUInt32 fontID, bool withCode, TUInt32 code)
{
    GKVTree data;
    if (withID)
        data.SetValueForKey(GValue(fontID), "id");
    if (withCode)
        data.SetValueForKey(GValue(code), "TModuleErrorCode");
    return data;
}

TEST(GFontActivationTaskProxyDelegate, ReportsReachTheProxyWithTheirFontAndTheLastCodeIsKept)
{
    boost::shared_ptr<RecordingProxy> proxy(new RecordingProxy());
    GFontActivationTaskProxyDelegate delegate(proxy);

    delegate.HandleTaskStarted();
    GProgressInfo progress;
    progress.SetValue(2);
    progress.SetMaximum(5);
    delegate.HandleProgressNotification(progress);  // no data tree: goes no further
    progress.SetData(Data(false, 0, false, 0));
    delegate.HandleProgressNotification(progress);  // no "id": font 0
    progress.SetData(Data(true, 17, false, 0));
    delegate.HandleProgressNotification(progress);

    const GKVTree first = Data(true, 17, true, 0x0300400C);
    const GKVTree noCode = Data(true, 18, false, 0);
    // This tree has a code but no "id", the reverse of noCode: it must replace the last code with
    // 0x0500400C while the proxy sees font 0.
    const GKVTree second = Data(false, 0, true, 0x0500400C);
    delegate.HandleError(ErrorReport("GOrchidraAssetManager::kFontMissing", nullptr));  // no data: dropped
    delegate.HandleError(ErrorReport("GOrchidraAssetManager::kFontMissing", &first));
    EXPECT_EQ(delegate.GetLastErrorCode(), 0x0300400Cu);
    delegate.HandleError(ErrorReport("Other::kOther", &noCode));
    EXPECT_EQ(delegate.GetLastErrorCode(), 0x0300400Cu) << "a report without a code keeps the last one";
    delegate.HandleError(ErrorReport("GOrchidraAssetManager::kLicenseComplianceViolation", &second));
    EXPECT_EQ(delegate.GetLastErrorCode(), 0x0500400Cu);

    // The finishing record's failure is the task's outcome, not an error report.
    GErrorInfo finish = ErrorReport("fault.error.CoreErrorCodes::kError", nullptr);
    delegate.HandleTaskFinished(finish);
    EXPECT_EQ(delegate.GetLastErrorCode(), 0x0500400Cu);
    EXPECT_EQ(delegate.GetFinishCode(), static_cast<TUInt32>(CoreErrorCodes::kError));

    const std::vector<std::string> expected = {
        "started",
        "progress 2/5 font 0",
        "progress 2/5 font 17",
        "error GOrchidraAssetManager::kFontMissing (why) font 17",
        "error Other::kOther (why) font 18",
        "error GOrchidraAssetManager::kLicenseComplianceViolation (why) font 0",
        "finished " + std::to_string(CoreErrorCodes::kError)};
    // Comparing the whole list also proves the absences: the progress without a tree and the error
    // without data must have left no entry between the others.
    EXPECT_EQ(proxy->events, expected);
}

TEST(GFontActivationTaskProxyDelegate, FinishWakesTheWaiterAndALateFinishTouchesNoReleasedCondition)
{
    boost::shared_ptr<RecordingProxy> proxy(new RecordingProxy());
    std::shared_ptr<GCondition> condition(new GCondition());
    boost::shared_ptr<GFontActivationTaskProxyDelegate> delegate(new GFontActivationTaskProxyDelegate(proxy, condition));
    // The lambda copies the shared pointer, so the delegate lives until the finishing thread is
    // done with it.
    std::thread finisher([delegate] { delegate->HandleTaskFinished(GErrorInfo()); });
    // The finish may come before or after this wait begins, and the wait must return 0 in both
    // orders.
    EXPECT_EQ(condition->Wait(), 0u);
    finisher.join();

    // A waiter that gave up: its condition is gone before the late finish.
    std::shared_ptr<GCondition> abandoned(new GCondition());
    boost::shared_ptr<GFontActivationTaskProxyDelegate> late(new GFontActivationTaskProxyDelegate(proxy, abandoned));
    EXPECT_EQ(abandoned->TimedWait(10), GTimedWaitable::kWaitTimedOutErr);
    // Unlinking has to come before the reset. The finish below then runs with no condition linked,
    // although the delegate was built with one.
    late->UnlinkCondition();
    abandoned.reset();
    std::thread lateFinisher([late] { late->HandleTaskFinished(GErrorInfo()); });
    lateFinisher.join();
    // Both delegates share one proxy, so one finish from each gives two entries. A default
    // GErrorInfo finishes with code 0.
    EXPECT_EQ(proxy->events, (std::vector<std::string>{"finished 0", "finished 0"}));
}

// A task ends in success only when the agent answered it so: the replies the
// link makes up for an agent that is gone or shutting down are faults too.
TEST(GFontActivationTaskProxyDelegate, TheFinishCodeIsTheReplysOutcome)
{
    GKVMessage request;
    request.SetMessageID("task");
    const struct
    {
        const char* reply;
        GKVReplyMessage message;
        TUInt32 code;
    } cases[] = {
        {"the agent's success", GKVReplyMessage(request, 0u), 0},
        {"the agent's failure", GKVReplyMessage(request, GScopedLock::kFailedToAcquireLock),
         GScopedLock::kFailedToAcquireLock},
        {"the agent lost", GKVReplyMessage(request, GAgentIF::kAgentLost), GAgentIF::kAgentLost},
        {"the agent shutting down", GKVReplyMessage_ShuttingDown(request), GAgentIF::kShutdown},
        {"a stopped task", GKVReplyMessage(request, GAgentConstants::kStrFault_taskStopped),
         static_cast<TUInt32>(CoreErrorCodes::kError)},
    };
    for (const auto& each : cases)
    {
        SCOPED_TRACE(each.reply);
        boost::shared_ptr<RecordingProxy> proxy(new RecordingProxy());
        GFontActivationTaskProxyDelegate delegate(proxy);
        // The reply is turned into a finish report by hand: its action becomes the error code, and
        // its data is attached only when the reply has some.
        GErrorInfo finish;
        finish.SetErrorCode(each.message.GetMessageAction());
        if (each.message.GetMessageData() != nullptr)
            finish.SetErrorData(*each.message.GetMessageData());
        delegate.HandleTaskFinished(finish);
        EXPECT_EQ(delegate.GetFinishCode(), each.code);
        EXPECT_EQ(proxy->events, (std::vector<std::string>{"finished " + std::to_string(each.code)}));
        // Even a failing finish leaves the last error code at 0, because no HandleError call was
        // made on this delegate.
        EXPECT_EQ(delegate.GetLastErrorCode(), 0u);
    }
}
}  // namespace
