// The agent controller against the fake agent: the agent-not-running rule,
// the schema check, teardown, and relaunches from several threads at once.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "BridgeTestSupport.h"
#include "CoreErrorCodes.h"
#include "FmTestWait.h"
#include "GFontManagerFacade.h"
#include "GLogCapture.h"
#include "OrchidraFacadeWrapper.h"

namespace
{
// These four codes mark the agent as gone: a call that fails with one of them leads to a relaunch,
// while other codes go straight back to the caller. The first test runs the whole rule for each of
// them.
const TUInt32 kShutdown = 0x0200200D;
const TUInt32 kReceiverNotAvailable = 0x0300100A;
const TUInt32 kServiceUnavailable = 0x0300100E;
const TUInt32 kReceiverDisconnected = 0x0500100A;

// Answers fed to the scripted alerts. The numbers follow the button order checked below, TryAgain
// first and Quit second.
const int kTryAgain = 0;
const int kQuit = 1;
}  // namespace

// Runs one guarded read per case and compares its result and side effects with a table. The first
// failure relaunches without asking and each later one asks first, so n failures followed by
// success give n launches and n - 1 alerts.
TEST_F(BridgeTest, TheAgentNotRunningRule)
{
    struct SCase
    {
        // Printed with each failed expectation, as the cases share one loop body.
        std::string name;
        std::vector<TUInt32> failures;  // the agent's answers before success
        std::vector<int> answers;       // the user's, to the Try Again / Quit alert
        // What withFacade returns in the end: 0 once a retry succeeds, otherwise the agent's last
        // code.
        TUInt32 expected;
        size_t alerts;
        int launches;
        int terminations;
    };
    std::vector<SCase> cases;
    for (TUInt32 code : {kShutdown, kReceiverNotAvailable, kServiceUnavailable, kReceiverDisconnected})
    {
        // The text is decimal, so kShutdown shows up in a case name as 33562637.
        const std::string hex = std::to_string(code);
        cases.push_back({"relaunched silently once: " + hex, {code}, {}, 0, 0, 1, 0});
        // Two failures: the first costs a silent launch, the second an alert whose Try Again costs
        // another. The third request succeeds, which gives 1 alert and 2 launches.
        cases.push_back({"second failure asks: " + hex, {code, code}, {kTryAgain}, 0, 1, 2, 0});
    }
    // Four failures: a silent launch, then two alerts answered Try Again with a launch each, then
    // a third alert answered Quit. That makes 3 alerts, 3 launches and 1 termination, and the
    // caller gets the code that led to the last alert.
    cases.push_back({"try again twice, then quit",
                     {kReceiverDisconnected, kReceiverDisconnected, kReceiverDisconnected, kReceiverDisconnected},
                     {kTryAgain, kTryAgain, kQuit},
                     kReceiverDisconnected,
                     3,
                     3,
                     1});
    // Seven failures take the silent launch and six Try Again answers, so 7 launches and 6 alerts
    // before the eighth request succeeds.
    cases.push_back(
        {"try again has no limit", std::vector<TUInt32>(7, kShutdown), std::vector<int>(6, kTryAgain), 0, 6, 7, 0});
    cases.push_back(
        {"another failure is reported at once", {CoreErrorCodes::kError}, {}, CoreErrorCodes::kError, 0, 0, 0});

    for (const SCase& c : cases)
    {
        // A new controller per case keeps one case's relaunches from counting towards the next.
        const std::shared_ptr<CoreAgentController> controller = CoreAgentController::create();
        ASSERT_TRUE(controller) << c.name;
        mShell->launches = 0;
        mShell->terminations = 0;
        mAlerts->Answer(c.answers);
        // The list of shown alerts grows over the whole test, so a case counts its own as a
        // difference. The shell's counters are set back to 0 instead.
        const size_t alertsBefore = mAlerts->Shown().size();
        // Holding the old wrapper also keeps its address taken, so a replacement can't be mistaken
        // for it in the pointer comparison below.
        const std::shared_ptr<OrchidraFacadeWrapper> before = controller->facadeWrapper();
        // Scripted after create(), because each version request takes one code off the script and
        // a request sent during creation would use up a code meant for the read below.
        ScriptFailures(c.failures);

        TUInt32 version = 0;
        EXPECT_EQ(c.expected, AskVersion(*controller, &version)) << c.name;
        if (c.expected == 0)
        {
            EXPECT_EQ(kSchemaVersion, version) << c.name;
        }
        EXPECT_EQ(c.alerts, mAlerts->Shown().size() - alertsBefore) << c.name;
        EXPECT_EQ(c.launches, mShell->launches.load()) << c.name;
        EXPECT_EQ(c.terminations, mShell->terminations.load()) << c.name;
        // Each relaunch replaced the wrapper.
        EXPECT_EQ(c.launches == 0, controller->facadeWrapper() == before) << c.name;
        for (size_t i = alertsBefore; i < mAlerts->Shown().size(); ++i)
        {
            const SAlert alert = mAlerts->Shown()[i].alert;
            EXPECT_FALSE(mAlerts->Shown()[i].sheet);
            EXPECT_EQ(SAlert::kStyle_Critical, alert.style);
            EXPECT_EQ("WarnUserAgentRelaunchFailedTitleStandalone", alert.messageText);
            EXPECT_EQ("WarnUserAgentRelaunchFailedMessageStandalone", alert.informativeText);
            EXPECT_EQ((std::vector<std::string>{"TryAgain", "Quit"}), alert.buttons);
        }
        // Drops codes a case left unused, so that they can't fail the next case's requests.
        ScriptFailures({});
    }
}

// A missing sub-facade is a local failure, not a sign that the agent is gone: the caller gets
// kNullPointer, its function isn't run, and neither a launch nor an alert follows.
TEST_F(BridgeTest, AMissingSubFacadeFailsWithoutRelaunch)
{
    const std::shared_ptr<CoreAgentController> controller = CoreAgentController::create();
    ASSERT_TRUE(controller);
    controller->facadeWrapper()->font.reset();
    bool called = false;
    EXPECT_EQ(CoreErrorCodes::kNullPointer, controller->withFontManagerFacade(
                                                [&](GFontManagerFacade&)
                                                {
                                                    called = true;
                                                    // Returns success, so a call that did go through
                                                    // couldn't be taken for the expected kNullPointer.
                                                    return 0u;
                                                }));
    EXPECT_FALSE(called);
    EXPECT_EQ(0, mShell->launches.load());
    EXPECT_TRUE(mAlerts->Shown().empty());
}

// Feeds errors in directly, without a failing call. No error and a code outside the four leave the
// launch count at 0; kServiceUnavailable then brings it to 1, silently, as a first relaunch does.
TEST_F(BridgeTest, CheckErrorAndRelaunchRelaunchesOnlyForTheFourCodes)
{
    const std::shared_ptr<CoreAgentController> controller = CoreAgentController::create();
    ASSERT_TRUE(controller);
    controller->checkErrorAndRelaunch(std::nullopt);
    controller->checkErrorAndRelaunch(OrchidraErrors::createCoreAgentErrorWithCode(0x14000000));
    EXPECT_EQ(0, mShell->launches.load());
    controller->checkErrorAndRelaunch(OrchidraErrors::createCoreAgentErrorWithCode(kServiceUnavailable));
    EXPECT_EQ(1, mShell->launches.load());
    EXPECT_TRUE(mAlerts->Shown().empty());
}

// A mismatch and a failed read both return false. Only the error argument tells them apart: it
// stays empty for a mismatch and carries the code when the agent couldn't be read.
TEST_F(BridgeTest, SchemaVersionsOutOfSyncGiveNoWithTheLineAndNoError)
{
    GSharedLogCapture log;
    const std::shared_ptr<CoreAgentController> controller = CoreAgentController::create();
    ASSERT_TRUE(controller);
    CoreAgentController::TError error;
    EXPECT_TRUE(controller->areSchemaVersionsInSync(&error));
    SetAgentVersion(1010);
    EXPECT_FALSE(controller->areSchemaVersionsInSync(&error));
    EXPECT_FALSE(error);
    EXPECT_EQ(1u, log.CountContaining("Schema versions out of sync - db schema: 1011, sdk schema: 1011, agent "
                                      "schema: 1010"));
    // A failing read writes the error.
    ScriptFailures({CoreErrorCodes::kError});
    // kError is not one of the relaunch codes, so the single scripted failure reaches the caller
    // instead of being retried into a success.
    EXPECT_FALSE(controller->areSchemaVersionsInSync(&error));
    ASSERT_TRUE(error);
    EXPECT_EQ(CoreErrorCodes::kError, error->code);
    // The failed read leaves the agent's version at 0 in the log line. The earlier line ends in
    // 1010 and doesn't match, so the count is 1.
    EXPECT_EQ(1u, log.CountContaining("agent schema: 0"));
}

TEST_F(BridgeTest, TeardownRunsOnceAndReleasesAWorkerWaitingForTheMainThread)
{
    std::shared_ptr<CoreAgentController> controller = CoreAgentController::create();
    ASSERT_TRUE(controller);
    controller->prepareToBeDeallocated();
    EXPECT_TRUE(mAgent.WaitForAction("recycleAssets", 1, 5000));
    EXPECT_TRUE(mAgent.WaitForAction("unregisterForNotifications", 1, 5000));
    // The number of unsubscriptions is recorded rather than assumed to be one; the second teardown
    // must leave it unchanged.
    const size_t unsubscribed = mAgent.GetReceivedWithAction("unregisterForNotifications").size();
    controller->prepareToBeDeallocated();
    // Asked once more, the link answers before anything a second teardown
    // would have sent.
    TUInt32 version = 0;
    EXPECT_EQ(0u, AskVersion(*controller, &version));
    EXPECT_EQ(1u, mAgent.GetReceivedWithAction("recycleAssets").size());
    EXPECT_EQ(unsubscribed, mAgent.GetReceivedWithAction("unregisterForNotifications").size());

    controller.reset();

    // A worker whose calls keep failing reaches the Try Again alert, which
    // needs the main thread; the main thread stops instead.
    const std::shared_ptr<CoreAgentController> live = CoreAgentController::create();
    ASSERT_TRUE(live);
    // Far more codes than the two failures that lead to the alert, so the worker can't run out of
    // them and succeed.
    ScriptFailures(std::vector<TUInt32>(100, kReceiverNotAvailable));
    std::atomic<TUInt32> result{0};
    std::atomic<bool> returned{false};
    std::thread worker(
        [&]
        {
            result = AskVersion(*live);
            returned = true;
        });
    EXPECT_TRUE(
        mAgent.WaitForAction(GOrchidraFacadeConstants::GetMessageActionString_getDatabaseSchemaVersion(), 2, 5000));
    // Must come before the join: this thread isn't running the main loop, so a worker waiting for
    // its alert would otherwise keep the join waiting too. The stopped main thread makes the
    // worker give up with the agent's code, without an alert or a termination.
    mMainThread->Teardown();
    worker.join();
    EXPECT_TRUE(returned);
    EXPECT_EQ(kReceiverNotAvailable, result.load());
    EXPECT_TRUE(mAlerts->Shown().empty());
    EXPECT_EQ(0, mShell->terminations.load());
}

// A controller that ends starts no agent: its teardown, or the writes its
// destructor waits for, fail at once instead of waiting for a relaunched
// agent to answer.
TEST_F(BridgeTest, AnEndingControllerRelaunchesNothing)
{
    const std::string version = GOrchidraFacadeConstants::GetMessageActionString_getDatabaseSchemaVersion();
    struct SCase
    {
        const char* name;
        bool tornDown;  // else released, with the write on its queue
    };
    // The torn-down case has to run first. The other one replaces the handler that reads the
    // script, and from then on ScriptFailures no longer affects the version answers.
    const SCase cases[] = {{"torn down", true}, {"released while a write runs", false}};
    // Lets the agent's handler see the controller go without keeping it alive. It is declared
    // outside the loop because the handler refers to it and stays installed after the iteration.
    std::weak_ptr<CoreAgentController> watched;
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::shared_ptr<CoreAgentController> controller = CoreAgentController::create();
        ASSERT_TRUE(controller);
        watched = controller;
        mShell->launches = 0;
        GSharedLogCapture log;
        TUInt32 result = 0;
        bool returned = false;
        if (c.tornDown)
        {
            ScriptFailures(std::vector<TUInt32>(3, kReceiverDisconnected));
            controller->prepareToBeDeallocated();
            result = AskVersion(*controller);
            returned = true;
        }
        else
        {
            // The agent answers the write only once the last reference is gone.
            mAgent.SetHandler(version,
                              [&](GFakeAgent& agent, const GKVMessage& request)
                              {
                                  (void)EventuallyTrue([&] { return watched.expired(); });
                                  (void)agent.SendReply(GKVReplyMessage(request, kReceiverDisconnected));
                              });
            // Requests received so far. The releaser waits for one more than this, which means the
            // write is under way and waiting for its answer.
            const size_t asked = mAgent.GetReceivedWithAction(version).size();
            // The command takes a plain pointer because a shared one would keep the controller
            // alive, and the handler would wait in vain for the last reference to go. It stays
            // valid because the destructor waits for the queued write.
            CoreAgentController* raw = controller.get();
            controller->handOnCommand([raw](CoreAgentController::TError*) { return AskVersion(*raw) == 0; },
                                      false);
            std::atomic<bool> released{false};
            std::thread releaser(
                [&]
                {
                    // Off the main thread, as the crash-report scan releases it.
                    (void)EventuallyTrue([&] { return mAgent.GetReceivedWithAction(version).size() > asked; });
                    // The reference count reaches zero before the destructor runs, so the weak
                    // pointer expires at once, the handler sends its failure, and the destructor's
                    // wait for the write can end.
                    controller.reset();
                    // Set only after reset() returns, that is, after the destructor is done. The
                    // empty post then wakes the main loop so that it checks the flag.
                    released = true;
                    (void)mMainThread->Post([] {});
                });
            EXPECT_TRUE(mMainThread->RunUntil([&] { return released.load(); }, 10000));
            releaser.join();
        }
        EXPECT_EQ(0, mShell->launches.load());
        EXPECT_TRUE(mAlerts->Shown().empty());
        EXPECT_EQ(1u, log.CountContaining("while the program ends"));
        if (c.tornDown)
        {
            // Only the torn-down case has a caller to receive the code; in the other the write's
            // result is not kept.
            EXPECT_TRUE(returned);
            EXPECT_EQ(kReceiverDisconnected, result);
        }
        ScriptFailures({});
    }
}

// Eight threads meet the same dead agent at once. One relaunch must serve them all: the launch
// count is 1, all 80 reads succeed, and the replaced wrapper is let go.
TEST_F(BridgeTest, EightThreadsReadingThroughARelaunchShareOneWrapper)
{
    const std::shared_ptr<CoreAgentController> controller = CoreAgentController::create();
    ASSERT_TRUE(controller);
    // Counted with the controller's first wrapper alive, so a relaunch that replaces it must bring
    // the count back to this same number.
    const int wrappersBefore = OrchidraFacadeWrapper::GetLiveCount();
    // Down until the first relaunch brings it back.
    std::atomic<bool> down{true};
    // A flag takes the place of the fixture's script here, since how many requests fail before the
    // relaunch depends on how the threads interleave.
    mAgent.SetHandler(GOrchidraFacadeConstants::GetMessageActionString_getDatabaseSchemaVersion(),
                      [&](GFakeAgent& agent, const GKVMessage& request)
                      {
                          if (down.load())
                          {
                              (void)agent.SendReply(GKVReplyMessage(request, kReceiverDisconnected));
                              return;
                          }
                          GKVTree data;
                          data.SetValueForKey(GValue(kSchemaVersion),
                                              GOrchidraFacadeConstants::GetOptionsKeyString_databaseSchemaVersion());
                          data.SetValueForKey(GValue(0u), "TModuleErrorCode");
                          (void)agent.SendReply(GKVReplyMessage(request, "success.ok", data));
                      });
    // Only a launch brings the agent back, so the reads can't succeed by retrying alone.
    mShell->onLaunch = [&] { down = false; };

    const int kThreads = 8;
    const int kCalls = 10;
    std::atomic<int> ready{0};
    std::atomic<int> succeeded{0};
    std::atomic<int> unexpected{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back(
            [&]
            {
                ++ready;
                // Holds each thread until all eight have started, so that their first reads meet
                // the agent while it is down.
                while (ready.load() < kThreads)
                    std::this_thread::yield();
                for (int i = 0; i < kCalls; ++i)
                {
                    // A read in the moment of the swap waits for the new
                    // wrapper: every call succeeds.
                    if (AskVersion(*controller) == 0)
                        ++succeeded;
                    else
                        ++unexpected;
                }
            });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(0, unexpected.load());
    EXPECT_EQ(kThreads * kCalls, succeeded.load());
    // Several threads may see the failure, but those that come late must take up the new wrapper
    // instead of launching again.
    EXPECT_EQ(1, mShell->launches.load());
    EXPECT_TRUE(mAlerts->Shown().empty());
    // The old wrapper is gone once its last holder lets go: the eight
    // threads have, but a call the start handed on (the launch count, the
    // online state) may still hold the wrapper it read before the relaunch
    // and ends on its own queue. A wrapper kept for good never goes.
    EXPECT_TRUE(EventuallyTrue([&] { return OrchidraFacadeWrapper::GetLiveCount() == wrappersBefore; }))
        << OrchidraFacadeWrapper::GetLiveCount() << " wrappers live, " << wrappersBefore << " before";
    // The hook refers to the local flag, so it is removed before the flag goes out of scope.
    mShell->onLaunch = nullptr;
}
