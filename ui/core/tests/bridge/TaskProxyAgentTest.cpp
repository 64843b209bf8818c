// Operations following agent tasks: tasks the fake agent holds and reports
// on, and tasks and relaunches of the real Typewarden.
#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "BridgeTestSupport.h"
#include "CoreAgentUtils.h"
#include "FcAgentProcess.h"
#include "FmTestWait.h"
#include "GAgentIFTaskProxy.h"
#include "GFontManagerFacade.h"
#include "GKVReplyMessage.h"
#include "GMacOrchidraTaskProxy.h"
#include "GOrchidraFacade.h"
#include "Operation.h"

namespace
{
// Records its hooks and the thread of each.
class TaskOperation : public Operation
{
public:
    // This hook just records. The three below record first and then pass the call on to Operation,
    // whose own handling the tests observe through its notifications.
    void taskStarted() override { Record("started"); }
    void taskContinuesWithCurrentValues(const GDictionaryPtr& values) override
    {
        Record("progress:" + values->GetString("progressTitleKey"));
        Operation::taskContinuesWithCurrentValues(values);
    }
    void taskErrorHappened(const GDictionaryPtr& error) override
    {
        Record("error:" + std::to_string(error->GetUInt32("errorCodeTModuleErrorCodeKey")));
        Operation::taskErrorHappened(error);
    }
    void taskFinished(const GDictionaryPtr& error) override
    {
        // A task that ended well may hand over no error dictionary at all, and that is recorded as
        // code 0, giving "finished:0".
        Record("finished:" + std::to_string(error ? error->GetUInt32("errorCodeTModuleErrorCodeKey") : 0));
        Operation::taskFinished(error);
    }
    // The two vectors grow together in Record, so entry n of one belongs to entry n of the other.
    // They have no lock, as the hooks are expected on the main thread, which the tests check from
    // the recorded ids.
    std::vector<std::string> events;
    std::vector<std::thread::id> threads;

private:
    void Record(const std::string& event)
    {
        events.push_back(event);
        threads.push_back(std::this_thread::get_id());
    }
};

const char* const kDeactivate = "deactivateFonts";

class TaskProxyAgentTest : public BridgeTest
{
protected:
    void SetUp() override
    {
        BridgeTest::SetUp();
        // The translation behind the progress title: the test posts the key and expects
        // "Activating fonts" in the recorded event.
        mStrings->Set("ProgressStrings", "ProgressTitle_ActivatingFonts", "Activating fonts");
        mController = CoreAgentController::create();
        ASSERT_TRUE(mController);
    }
    void TearDown() override
    {
        mController.reset();
        BridgeTest::TearDown();
    }

    // Starts a deactivation the fake agent holds; its request, taken from
    // the held ones unless the agent is to keep it.
    GKVMessage StartHeldTask(const std::shared_ptr<Operation>& operation, bool take = true)
    {
        // Holding comes before the call, so that the agent cannot finish the task before the test
        // has prepared its next step.
        mAgent.Hold(kDeactivate);
        const auto proxy = mController->createTaskProxyWithOperation(operation);
        // The 0 means only that the task was started; its outcome comes later through the proxy to
        // the operation.
        EXPECT_EQ(0u, mController->withFontManagerFacade(
                          [&](GFontManagerFacade& font) {
                              return font.DeactivateFonts({1, 2}, proxy);
                          }));
        EXPECT_TRUE(mAgent.WaitForHeld(kDeactivate, 1, 5000));
        // Stays empty when take is false, so a caller that leaves the request with the agent must
        // not use the returned message.
        GKVMessage request;
        if (take)
        {
            EXPECT_TRUE(mAgent.TakeHeld(kDeactivate, request));
        }
        return request;
    }

    std::shared_ptr<CoreAgentController> mController;
};
}  // namespace

TEST_F(TaskProxyAgentTest, HooksOfAHeldTaskArriveInOrderOnTheMainThread)
{
    const auto operation = std::make_shared<TaskOperation>();
    const auto done = Observe(Operation::kNotification_OperationDone);
    const GKVMessage request = StartHeldTask(operation);
    OperationQueue::sharedInstance()->addOperation(operation);

    // The id of the request message is also the id of its task, so progress posted under it
    // reaches this operation.
    const std::string taskID = request.GetMessageID();
    GProgressInfo progress;
    progress.SetTitle("ProgressTitle_ActivatingFonts");
    GErrorInfo error;
    error.SetErrorCode("fault.error");
    GKVTree errorData;
    // The hook records codes in decimal, so 0x09000000 appears below as "error:150994944".
    errorData.SetValueForKey(GValue(0x09000000u), "TModuleErrorCode");
    error.SetErrorData(errorData);
    mAgent.PostTaskProgress(taskID, "started", nullptr);
    mAgent.PostTaskProgress(taskID, "progress", &progress);
    // An error item does not end the task. The reply sent after it is a success, so the last event
    // is "finished:0" in spite of the error.
    mAgent.PostTaskProgress(taskID, "error", &error);
    GKVTree result;
    result.SetValueForKey(GValue(0u), "TModuleErrorCode");
    (void)mAgent.SendReply(GKVReplyMessage(request, "success.ok", result));

    EXPECT_TRUE(TurnUntil([&] { return !done->empty(); }));
    EXPECT_EQ((std::vector<std::string>{"started", "progress:Activating fonts", "error:150994944", "finished:0"}),
              operation->events);
    for (const std::thread::id& id : operation->threads)
        EXPECT_EQ(std::this_thread::get_id(), id);
    EXPECT_TRUE(OperationQueue::sharedInstance()->operationArray().empty());
}

TEST_F(TaskProxyAgentTest, StoppingEndsTheTaskStoppedWithoutAnAlert)
{
    const auto operation = std::make_shared<TaskOperation>();
    const auto errors = Observe(Operation::kNotification_OperationTaskErrorHappened);
    const auto done = Observe(Operation::kNotification_OperationDone);
    // The fake agent answers the stop by ending the held task stopped.
    (void)StartHeldTask(operation, false);
    // Nothing is sent for the task by the test itself: the request was left with the agent, which
    // has to find it there to end it when the stop arrives.
    operation->stopOperation();
    EXPECT_TRUE(mAgent.WaitForAction("stopTask", 1, 5000));
    EXPECT_TRUE(TurnUntil([&] { return !done->empty(); }));
    // The task does end with a code other than 0, the one for a stopped task, but that code must
    // lead to neither an error notification nor an alert.
    EXPECT_EQ("finished:" + std::to_string(0x14000000u), operation->events.back());
    EXPECT_TRUE(errors->empty());
    EXPECT_TRUE(mAlerts->Shown().empty());
}

TEST_F(TaskProxyAgentTest, AnOperationReleasedWhileItsTaskRunsGetsNothing)
{
    auto operation = std::make_shared<TaskOperation>();
    const GKVMessage request = StartHeldTask(operation);
    const std::weak_ptr<TaskOperation> watched = operation;
    operation.reset();
    // Shows that neither the proxy nor the controller keeps the operation alive while the task is
    // still held by the agent. The messages sent below then find no operation to report to.
    EXPECT_TRUE(watched.expired());
    const auto done = Observe(Operation::kNotification_OperationDone);
    mAgent.PostTaskProgress(request.GetMessageID(), "started", nullptr);
    GKVTree result;
    result.SetValueForKey(GValue(0u), "TModuleErrorCode");
    (void)mAgent.SendReply(GKVReplyMessage(request, "success.ok", result));
    // Nothing to wait for: turn until the link has had time to deliver by
    // making one more request on the same connection.
    TUInt32 version = 0;
    EXPECT_EQ(0u, AskVersion(*mController, &version));
    // Runs what the main thread was handed up to now, so a late notification would be seen before
    // the check.
    mMainThread->RunPending();
    EXPECT_TRUE(done->empty());
}

// The real agent in the test's sandbox, relaunched by the shell.
class RealAgentTest : public UiServicesTest
{
protected:
    void SetUp() override
    {
        UiServicesTest::SetUp();
        // A static local is initialised once per process, so the SDK is started by the first test
        // alone. Its result is kept, and each later test checks the same value again.
        static const TUInt32 started =
            GOrchidraSdk::Initialize(GOrchidraConfig::eStandalone, GOrchidraSdk::kDatabaseUpgrade_None, true,
                                     GOrchidraSdk::kSDKHostType_Generic, 0);
        ASSERT_EQ(0u, started);
        mAgent = std::make_unique<FcAgentProcess>();
        ASSERT_TRUE(mAgent->StartService());
        // Stands in for the system launching the agent. A launch while the agent is running does
        // nothing; after it has exited, a new process takes the old one's place.
        mShell->onLaunch = [this]
        {
            if (!mAgent->HasExited())
                return;
            mAgent = std::make_unique<FcAgentProcess>();
            EXPECT_TRUE(mAgent->StartService());
        };
    }
    void TearDown() override
    {
        // The hook captures this fixture, so it is removed before the agent it works on is
        // released.
        mShell->onLaunch = nullptr;
        if (mAgent && !mAgent->HasExited())
        {
            // Asks the agent to end and waits for it, so that the process is gone before the base
            // fixture is torn down. An agent that has already exited is not signalled.
            mAgent->Signal(SIGTERM);
            (void)mAgent->WaitForExit();
        }
        mAgent.reset();
        UiServicesTest::TearDown();
    }

    std::unique_ptr<FcAgentProcess> mAgent;
};

TEST_F(RealAgentTest, AKilledAgentComesBackAndTheCallSucceeds)
{
    const std::shared_ptr<CoreAgentController> controller = CoreAgentController::create();
    ASSERT_TRUE(controller);
    CoreAgentController::TError error;
    // A first call that succeeds shows the controller reached the agent, so the next one has to
    // recover from losing it.
    EXPECT_TRUE(controller->areSchemaVersionsInSync(&error));

    mAgent->Signal(SIGKILL);
    // The exit must be complete before the next call. Otherwise the launch hook could still find
    // the agent running and would start no new one.
    ASSERT_NE(-1, mAgent->WaitForExit());
    EXPECT_TRUE(controller->areSchemaVersionsInSync(&error));
    EXPECT_FALSE(error);
    // The fixture started the first agent directly, so the one launch counted by the shell is the
    // relaunch.
    EXPECT_EQ(1, mShell->launches.load());
    EXPECT_TRUE(mAlerts->Shown().empty());
    EXPECT_FALSE(mAgent->HasExited());
}

TEST_F(RealAgentTest, ARealTaskReportsItsFailureToTheOperation)
{
    const std::shared_ptr<CoreAgentController> controller = CoreAgentController::create();
    ASSERT_TRUE(controller);
    const auto operation = std::make_shared<TaskOperation>();
    const auto errors = Observe(Operation::kNotification_OperationTaskErrorHappened);
    const auto done = Observe(Operation::kNotification_OperationDone);
    const auto proxy = controller->createTaskProxyWithOperation(operation);
    // The agent refuses an empty list as the task's failure.
    ASSERT_EQ(0u, controller->withFontManagerFacade([&](GFontManagerFacade& font)
                                                    { return font.GetCorruptFontsByIDs({}, proxy); }));
    OperationQueue::sharedInstance()->addOperation(operation);
    // Starting the task returned 0, so the refusal has to arrive through the operation. The real
    // agent is given up to 20 seconds for it.
    EXPECT_TRUE(TurnUntil([&] { return !done->empty(); }, 20000));
    ASSERT_FALSE(operation->events.empty());
    EXPECT_EQ("finished:" + std::to_string(0x0600400Au), operation->events.back());
    for (const std::thread::id& id : operation->threads)
        EXPECT_EQ(std::this_thread::get_id(), id);
    // Reported by the task's error item and again by its end.
    ASSERT_FALSE(errors->empty());
    // The failure may be reported more than once, so the number of notifications is left open, but
    // every one of them must carry the agent's own code.
    for (const GNotification& reported : *errors)
        EXPECT_EQ(0x0600400Au,
                  reported.userInfo->Get("Notification_ErrorDictKey")->GetObjectAs<GCoreAgentError>()->code);
    OperationQueue::prepareToBeDeallocated();
}
