#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "FcTestSupport.h"
#include "GTaskManager.h"
#include "GTaskSchedulerThread.h"
#include "GThread.h"

namespace
{
// Longer than any wait of these tests: a pass they see came from the start,
// a wake-up or the stop, never from a tick.
constexpr TUInt32 kHourMs = 3600u * 1000u;

// Records its passes, with the thread's name at each, instead of queueing.
class FcRecordingScheduler : public GTaskSchedulerThread
{
public:
    FcRecordingScheduler(GTaskManager& manager, TUInt32 tickMs) : GTaskSchedulerThread(manager, tickMs) {}
    // Woken so that a failed test does not wait out the tick.
    ~FcRecordingScheduler() override
    {
        StopThread(false);
        WakeUp();
        StopThread(true);
    }

    TUInt32 QueueTaskHandlersDueForExecution() override
    {
        Record("due");
        // A wake-up that comes while no wait is in progress.
        if (mWakeDuringNextPass.exchange(false))
            WakeUp();
        return 0;
    }
    TUInt32 QueueShutdownTaskHandlersForExecution() override
    {
        Record("shutdown");
        return 0;
    }

    size_t CountOf(const std::string& kind)
    {
        std::lock_guard<std::mutex> lock(mLock);
        return static_cast<size_t>(std::count(mPasses.begin(), mPasses.end(), kind));
    }
    std::vector<std::string> Passes()
    {
        std::lock_guard<std::mutex> lock(mLock);
        return mPasses;
    }
    std::vector<std::string> Names()
    {
        std::lock_guard<std::mutex> lock(mLock);
        return mNames;
    }

    std::atomic<bool> mWakeDuringNextPass{false};

private:
    void Record(const std::string& kind)
    {
        std::lock_guard<std::mutex> lock(mLock);
        mPasses.push_back(kind);
        mNames.push_back(GThread::GetCurrentThreadName());
    }

    std::mutex mLock;
    std::vector<std::string> mPasses;
    std::vector<std::string> mNames;
};
}  // namespace

TEST(GTaskSchedulerThreadTest, PassesComeAtTheStartAtEachWakeUpAndOnceMoreBeforeTheShutdownPass)
{
    GTaskManager manager;
    FcRecordingScheduler scheduler(manager, kHourMs);
    scheduler.RunThread();
    // Tasks scheduled before the start are due now: no tick is waited for.
    ASSERT_TRUE(EventuallyTrue([&] { return scheduler.CountOf("due") == 1; }));

    scheduler.WakeUp();
    ASSERT_TRUE(EventuallyTrue([&] { return scheduler.CountOf("due") == 2; }));

    // Given during a pass, the wake-up ends the next wait at once.
    scheduler.mWakeDuringNextPass = true;
    scheduler.WakeUp();
    ASSERT_TRUE(EventuallyTrue([&] { return scheduler.CountOf("due") == 4; }));

    // The stop lets the wait end (here through a wake-up), then the pass in
    // progress or one more, then the shutdown pass as the last act.
    scheduler.StopThread(false);
    scheduler.WakeUp();
    scheduler.StopThread(true);
    EXPECT_EQ(kThreadState_Finished, scheduler.GetThreadState());
    const std::vector<std::string> passes = scheduler.Passes();
    ASSERT_GE(passes.size(), 5u);
    EXPECT_LE(passes.size(), 6u);
    EXPECT_EQ("shutdown", passes.back());
    EXPECT_EQ(1u, scheduler.CountOf("shutdown"));
    const std::vector<std::string> names = scheduler.Names();
    EXPECT_EQ("Task Scheduler", names.front());
    EXPECT_EQ("Task Scheduler - stopping", names.back());
}
