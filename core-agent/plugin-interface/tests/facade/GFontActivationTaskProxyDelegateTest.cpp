#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "GPluginTaskProxies.h"

namespace
{
// Records what reaches the plug-in side.
class RecordingProxy : public GPluginFontActivationTaskProxy
{
public:
    void HandleTaskStarted() override { events.push_back("started"); }
    void HandleTaskFinished() override { events.push_back("finished"); }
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

GErrorInfo ErrorReport(const std::string& name, const GKVTree* data)
{
    GErrorInfo info;
    info.SetErrorCode(name);
    info.SetErrorDescription("why");
    if (data != nullptr)
        info.SetErrorData(*data);
    return info;
}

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
    const GKVTree second = Data(false, 0, true, 0x0500400C);
    delegate.HandleError(ErrorReport("GOrchidraAssetManager::kFontMissing", nullptr));  // no data: dropped
    delegate.HandleError(ErrorReport("GOrchidraAssetManager::kFontMissing", &first));
    EXPECT_EQ(delegate.GetLastErrorCode(), 0x0300400Cu);
    delegate.HandleError(ErrorReport("Other::kOther", &noCode));
    EXPECT_EQ(delegate.GetLastErrorCode(), 0x0300400Cu) << "a report without a code keeps the last one";
    delegate.HandleError(ErrorReport("GOrchidraAssetManager::kLicenseComplianceViolation", &second));
    EXPECT_EQ(delegate.GetLastErrorCode(), 0x0500400Cu);

    // The finishing record's own failure reaches neither the proxy nor the code.
    GErrorInfo finish = ErrorReport("fault.error.CoreErrorCodes::kError", nullptr);
    delegate.HandleTaskFinished(finish);
    EXPECT_EQ(delegate.GetLastErrorCode(), 0x0500400Cu);

    const std::vector<std::string> expected = {
        "started",
        "progress 2/5 font 0",
        "progress 2/5 font 17",
        "error GOrchidraAssetManager::kFontMissing (why) font 17",
        "error Other::kOther (why) font 18",
        "error GOrchidraAssetManager::kLicenseComplianceViolation (why) font 0",
        "finished"};
    EXPECT_EQ(proxy->events, expected);
}

TEST(GFontActivationTaskProxyDelegate, FinishWakesTheWaiterAndALateFinishTouchesNoReleasedCondition)
{
    boost::shared_ptr<RecordingProxy> proxy(new RecordingProxy());
    std::shared_ptr<GCondition> condition(new GCondition());
    boost::shared_ptr<GFontActivationTaskProxyDelegate> delegate(new GFontActivationTaskProxyDelegate(proxy, condition));
    std::thread finisher([delegate] { delegate->HandleTaskFinished(GErrorInfo()); });
    EXPECT_EQ(condition->Wait(), 0u);
    finisher.join();

    // A waiter that gave up: its condition is gone before the late finish.
    std::shared_ptr<GCondition> abandoned(new GCondition());
    boost::shared_ptr<GFontActivationTaskProxyDelegate> late(new GFontActivationTaskProxyDelegate(proxy, abandoned));
    EXPECT_EQ(abandoned->TimedWait(10), GTimedWaitable::kWaitTimedOutErr);
    late->UnlinkCondition();
    abandoned.reset();
    std::thread lateFinisher([late] { late->HandleTaskFinished(GErrorInfo()); });
    lateFinisher.join();
    EXPECT_EQ(proxy->events, (std::vector<std::string>{"finished", "finished"}));
}
}  // namespace
