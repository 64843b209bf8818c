// The replication pass with scripted steps: requests made during a pass fold
// into one more run, pauses hold it at a check point without using the
// processor and restart it from its first step, and a failure ends it with
// one stopped event whose code depends on who asked.

#include <gtest/gtest.h>
#include <pthread.h>
#include <time.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "CoreErrorCodes.h"
#include "FcTestClient.h"
#include "FcTestSupport.h"
#include "FmTestWait.h"
#include "GAgentNotificationManager.h"
#include "GFontServerProxy.h"
#include "GFontServerReplicationEngine.h"
#include "GOrchidraServerFacade.h"
#include "GTaskManager.h"
#include "OrchidraSqlTestSupport.h"

namespace
{
const char* const kEvent = "notification.replication_event";

// Every step records its number; a script may act inside a step.
class FcScriptedEngine : public GFontServerReplicationEngine
{
public:
    TUInt32 UploadUnuploadedSets() override { return Step(1); }
    TUInt32 UploadUnuploadedFonts() override { return Step(2); }
    TUInt32 ReplicateAllAttributes() override { return Step(3); }
    TUInt32 ReplicateLibraries() override { return Step(4); }
    TUInt32 ReplicateFontsAndSetsForLibraries() override { return Step(5); }
    TUInt32 ReplicateAllAttributeRelations() override { return Step(6); }
    TUInt32 ReplicateFavorites() override { return Step(7); }
    TUInt32 ReplicateSmartSearches() override { return Step(8); }
    TUInt32 StopFontDownload() override
    {
        ++downloadStops;
        return 0;
    }
    TUInt32 StartFontDownload() override
    {
        ++downloadStarts;
        return 0;
    }

    std::vector<int> Steps()
    {
        std::lock_guard<std::mutex> guard(lock);
        return steps;
    }

    // Called with the step's number and how often it ran before; its
    // result is the step's.
    std::function<TUInt32(int, int)> script;
    std::atomic<int> downloadStops{0};
    std::atomic<int> downloadStarts{0};

private:
    TUInt32 Step(int number)
    {
        int before = 0;
        {
            std::lock_guard<std::mutex> guard(lock);
            for (int step : steps)
                before += step == number ? 1 : 0;
            steps.push_back(number);
        }
        return script ? script(number, before) : 0;
    }

    std::mutex lock;
    std::vector<int> steps;
};

const std::vector<int> kOnePass = {1, 2, 3, 4, 5, 6, 7, 8};

std::vector<int> Times(const std::vector<int>& pass, int count)
{
    std::vector<int> all;
    for (int i = 0; i < count; ++i)
        all.insert(all.end(), pass.begin(), pass.end());
    return all;
}

// The processor time a thread used, in milliseconds.
double ThreadCPUMs(std::thread& thread)
{
    clockid_t clock;
    if (pthread_getcpuclockid(thread.native_handle(), &clock) != 0)
        return -1;
    timespec spent{};
    clock_gettime(clock, &spent);
    return spent.tv_sec * 1000.0 + spent.tv_nsec / 1e6;
}

class GFontServerReplicationDriverTest : public OrchidraSqlTest
{
protected:
    void SetUp() override
    {
        OrchidraSqlTest::SetUp();
        GAgentNotificationManager::GetSharedInstance().InstallAsTaskNotificationPoster(GTaskManager::GetSharedInstance());
        ASSERT_EQ(0u, GAgentNotificationManager::GetSharedInstance().RegisterClientForNotification(mClient.GetName(),
                                                                                                  kEvent));
    }
    void TearDown() override
    {
        (void)GAgentNotificationManager::GetSharedInstance().UnregisterClientForNotification(mClient.GetName(), kEvent);
        OrchidraSqlTest::TearDown();
    }

    // The stopped events that arrive within the wait, as (replication ID, code).
    std::vector<std::pair<TUInt32, TUInt32>> StoppedEvents(int waitMs = 300)
    {
        std::vector<std::pair<TUInt32, TUInt32>> stopped;
        GKVMessage note;
        while (mClient.WaitFor(
            [](const GKVMessage& m) {
                bool isStopped = false;
                return m.GetMessageAction() == kEvent && m.GetMessageDataValue("stopped", isStopped) == 0 &&
                       isStopped;
            },
            note, waitMs))
        {
            TUInt32 id = 0, code = 0;
            EXPECT_EQ(0u, note.GetMessageDataValue("replicationID", id));
            EXPECT_EQ(0u, note.GetMessageDataValue("TModuleErrorCode", code));
            stopped.emplace_back(id, code);
        }
        return stopped;
    }

    FcFastIPCSettings mFastIPC;
    FcTestClient mClient;
    FcScriptedEngine mEngine;
};
}  // namespace

TEST_F(GFontServerReplicationDriverTest, RequestsDuringAPassFoldIntoOneMoreRunUnderTheSameID)
{
    mEngine.script = [&](int step, int before) -> TUInt32 {
        if (step == 4 && before == 0)
        {
            // Three requests of both kinds while the pass runs: 0 at once.
            EXPECT_TRUE(mEngine.IsReplicationRunning());
            EXPECT_EQ(0u, mEngine.ReplicateData(true));
            EXPECT_EQ(0u, mEngine.RunReplicationInNewThread());
            EXPECT_EQ(0u, mEngine.ReplicateData(false));
        }
        return 0;
    };
    ASSERT_EQ(0u, mEngine.ReplicateData(false));
    EXPECT_EQ(Times(kOnePass, 2), mEngine.Steps());
    EXPECT_EQ(1u, mEngine.GetReplicationID());
    EXPECT_FALSE(mEngine.IsReplicationRunning());
    EXPECT_EQ((std::vector<std::pair<TUInt32, TUInt32>>{{1, 0}}), StoppedEvents());
    EXPECT_EQ(2, mEngine.downloadStops.load());
    EXPECT_EQ(1, mEngine.downloadStarts.load());

    // The next pass has a number of its own and nothing pending.
    mEngine.script = nullptr;
    ASSERT_EQ(0u, mEngine.ReplicateData(false));
    EXPECT_EQ(Times(kOnePass, 3), mEngine.Steps());
    EXPECT_EQ((std::vector<std::pair<TUInt32, TUInt32>>{{2, 0}}), StoppedEvents());
}

TEST_F(GFontServerReplicationDriverTest, TheFirstFailingStepEndsThePassWithTheCodeForWhoAsked)
{
    struct SCase
    {
        const char* name;
        int failingStep;
        TUInt32 code;
        bool userInitiated;
        TUInt32 reported;
    };
    const TUInt32 kOther = CoreErrorCodes::kFatalError;
    const SCase cases[] = {
        {"logged out", 4, GOrchidraServerFacade::kNotLoggedIn, false, GOrchidraServerFacade::kNotLoggedIn},
        {"unreachable, scheduled", 1, GFontServerProxy::kFailedToConnect, false, 0},
        {"unreachable, user", 5, GFontServerProxy::kFailedToConnect, true,
         GFontServerReplicationEngine::kReplicationDisconnected},
        {"stopped", 8, CoreErrorCodes::kStopped, true, CoreErrorCodes::kStopped},
        {"other", 3, kOther, false, kOther},
    };
    TUInt32 passes = 0;
    for (const SCase& test : cases)
    {
        SCOPED_TRACE(test.name);
        FcScriptedEngine engine;
        bool pendingMarked = false;
        engine.script = [&](int step, int) -> TUInt32 {
            if (step == 2 && !pendingMarked)
            {
                // A request made before the failure is dropped with it.
                pendingMarked = true;
                EXPECT_EQ(0u, engine.RunReplicationInNewThread());
            }
            return step == test.failingStep ? test.code : 0;
        };
        EXPECT_EQ(test.code, engine.ReplicateData(test.userInitiated));
        std::vector<int> expected(kOnePass.begin(), kOnePass.begin() + test.failingStep);
        EXPECT_EQ(expected, engine.Steps());
        EXPECT_FALSE(engine.IsReplicationRunning());
        EXPECT_EQ((std::vector<std::pair<TUInt32, TUInt32>>{{1, test.reported}}), StoppedEvents());
        EXPECT_EQ(1, engine.downloadStarts.load());
        // The next pass starts afresh: one run only.
        engine.script = nullptr;
        EXPECT_EQ(0u, engine.ReplicateData(false));
        expected.insert(expected.end(), kOnePass.begin(), kOnePass.end());
        EXPECT_EQ(expected, engine.Steps());
        EXPECT_EQ((std::vector<std::pair<TUInt32, TUInt32>>{{2, 0}}), StoppedEvents());
        ++passes;
    }
    EXPECT_EQ(5u, passes);
}

TEST_F(GFontServerReplicationDriverTest, NestedPausesHoldThePassWithoutCPUAndRestartItFromTheFirstStep)
{
    std::atomic<bool> paused{false};
    mEngine.script = [&](int step, int before) -> TUInt32 {
        if (step == 4 && before == 0)
        {
            // A user's change on the server takes two pauses mid-pass.
            EXPECT_EQ(0u, mEngine.Pause());
            EXPECT_EQ(0u, mEngine.Pause());
            paused = true;
            return mEngine.CheckTaskThreadStoppingOrPaused();
        }
        return 0;
    };
    TUInt32 result = 1;
    std::thread pass([&] { result = mEngine.ReplicateData(false); });
    ASSERT_TRUE(EventuallyTrue([&] { return mEngine.GetWaiterCount() == 1; }));
    const double before = ThreadCPUMs(pass);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(0u, mEngine.Restart());
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    // One restart of two: still held, and it used (next to) no processor.
    EXPECT_EQ(1u, mEngine.GetWaiterCount());
    EXPECT_LT(ThreadCPUMs(pass) - before, 50.0);
    EXPECT_EQ(0u, mEngine.Restart());
    pass.join();
    EXPECT_EQ(0u, result);
    // The held run ended at step 4; the pass began again from step 1.
    EXPECT_EQ((std::vector<int>{1, 2, 3, 4, 1, 2, 3, 4, 5, 6, 7, 8}), mEngine.Steps());
    EXPECT_EQ(1u, mEngine.GetReplicationID());
    EXPECT_EQ((std::vector<std::pair<TUInt32, TUInt32>>{{1, 0}}), StoppedEvents());
    EXPECT_EQ(2, mEngine.downloadStops.load());
}

TEST_F(GFontServerReplicationDriverTest, ARestartWithoutAPauseDoesNotReleaseTheNextPause)
{
    // Restarts with nothing outstanding leave nothing behind.
    EXPECT_EQ(0u, mEngine.Restart());
    EXPECT_EQ(0u, mEngine.Restart());
    EXPECT_EQ(0u, mEngine.GetPauseCount());
    ASSERT_EQ(0u, mEngine.Pause());
    // A pass started now waits at its first check point, not spinning
    // through its steps.
    TUInt32 result = 1;
    std::thread pass([&] { result = mEngine.ReplicateData(true); });
    ASSERT_TRUE(EventuallyTrue([&] { return mEngine.GetWaiterCount() == 1; }));
    const double before = ThreadCPUMs(pass);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_TRUE(mEngine.Steps().empty());
    EXPECT_LT(ThreadCPUMs(pass) - before, 50.0);
    EXPECT_EQ(0u, mEngine.Restart());
    pass.join();
    EXPECT_EQ(0u, result);
    EXPECT_EQ(kOnePass, mEngine.Steps());
    EXPECT_EQ((std::vector<std::pair<TUInt32, TUInt32>>{{1, 0}}), StoppedEvents());
}

TEST_F(GFontServerReplicationDriverTest, ProgressStagesSpreadOverThirteenParts)
{
    struct SCase
    {
        TUInt32 stage, index, count, step, steps;
    };
    // Stage 6 of the second of three libraries is step 19 of 39.
    const SCase cases[] = {{5, 0, 1, 5, 13}, {6, 1, 3, 19, 39}, {12, 0, 1, 12, 13}};
    for (const SCase& test : cases)
    {
        mEngine.PostReplicationStageProgress("ProgressMsg_ReplicatingFontServerData", 7, test.stage, test.index,
                                             test.count);
        GKVMessage note;
        ASSERT_TRUE(mClient.WaitForAction(kEvent, note));
        TUInt32 step = 0, steps = 0, id = 0, mode = 0;
        EXPECT_EQ(0u, note.GetMessageDataValue("step", step));
        EXPECT_EQ(0u, note.GetMessageDataValue("num_steps", steps));
        EXPECT_EQ(0u, note.GetMessageDataValue("replicationID", id));
        EXPECT_EQ(0u, note.GetMessageDataValue("replicationMode", mode));
        EXPECT_EQ(test.step, step);
        EXPECT_EQ(test.steps, steps);
        EXPECT_EQ(7u, id);
        EXPECT_EQ(6u, mode);
    }
}
