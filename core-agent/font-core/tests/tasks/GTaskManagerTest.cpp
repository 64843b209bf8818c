/*
 * Drives a GTaskManager with a clock set by hand and a recorder in place of the notification
 * poster. Tests schedule FcTestTask objects whose bodies run on the manager's threads; gates hold
 * a body where a thread has to stay busy, and atomics carry what it saw back to the test. Results
 * from other threads are awaited with EventuallyTrue, while a fixed sleep comes before checks that
 * something did not happen. A test that moves the clock to make a task due then calls
 * QueueTaskHandlersDueForExecution itself. The last tests measure real time and look at the
 * process's threads.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <boost/weak_ptr.hpp>

#include "CoreErrorCodes.h"
#include "FcTestSupport.h"
#include "FmTestSandbox.h"
#include "GFileSystemSpec.h"
#include "GSqliteDatabase.h"
#include "GSqliteDatabaseConnMgr.h"
#include "GSqliteSchemaDef.h"
#include "GTaskManager.h"
#include "GTaskThread.h"
#include "GThread.h"

namespace
{
class GTaskManagerTest : public ::testing::Test
{
protected:
    // Takes the manager as an argument so that a test with its own manager, such as the one with a
    // small pool, gets the same clock and recorder. Call it before Start, so that no thread runs
    // with the defaults.
    void UseManager(GTaskManager& manager)
    {
        manager.SetClock([this] { return mNow.load(); });
        manager.SetNotificationPoster(
            [this](const std::string& name, const GKVTree& data) { return mRecorder.Post(name, data); });
    }
    void SetUp() override { UseManager(mManager); }

    // Without a body the task does nothing but count its runs, which is enough for tests that only
    // ask whether it ran.
    std::shared_ptr<FcTestTask> NewTask(const std::string& id, FcTestTask::TBody body = FcTestTask::TBody())
    {
        return std::make_shared<FcTestTask>(id, std::move(body));
    }

    // Starts the manager and runs a burst of tasks side by side, one thread
    // each, to their end.
    void RunABurst(int count)
    {
        // The bodies use the gate and the counter by reference, so this function returns normally
        // only after every task has run.
        FcGate gate;
        std::atomic<int> running{0};
        std::vector<std::shared_ptr<FcTestTask>> tasks;
        ASSERT_EQ(0u, mManager.Start());
        for (int i = 0; i < count; ++i)
        {
            tasks.push_back(NewTask("burst-" + std::to_string(i), [&](FcTestTask&) {
                ++running;
                gate.Wait();
            }));
            // A failed ASSERT leaves only this helper, not the test. Callers therefore wrap the
            // call in ASSERT_NO_FATAL_FAILURE.
            ASSERT_EQ(0u, mManager.ScheduleTask(tasks.back(), GTaskManager::kExecutionTime_Now));
        }
        // Comes true only if all tasks run at the same time, so count must not exceed the 37
        // threads the pool can grow to.
        ASSERT_TRUE(EventuallyTrue([&] { return running.load() == count; }));
        EXPECT_EQ(static_cast<TUInt32>(count), mManager.GetNumTaskManagerThreads());
        gate.Open();
        ASSERT_TRUE(EventuallyTrue([&] {
            // A body sees mRuns without its own run, so a value of 1 means that the body has
            // returned and not just begun.
            for (const auto& task : tasks)
                if (task->mRuns.load() != 1)
                    return false;
            return true;
        }));
    }

    // In seconds, as the times shown by Top confirm. Atomic because task bodies and the manager's
    // threads use it beside the test.
    std::atomic<TUInt64> mNow{1000000};
    FcNotificationRecorder mRecorder;
    // Declared last and so destroyed first: the clock and poster given to it use the two members
    // above, which must still exist while its threads come to an end.
    GTaskManager mManager;
};

// Returns the entry of one task in the tree from Top, or null if the id is missing or holds no
// tree. The pointer belongs to holder and is valid only until holder is used again. Ids have to be
// given in lower case, as the manager keeps them.
const GKVTree* TopEntry(const GKVTree& top, const std::string& id, GValue::TreePtr& holder)
{
    const GValue* value = top.GetValuePtrForKey(id);
    if (value == nullptr || value->GetKVTreeValuePtr(holder, 0) != 0)
        return nullptr;
    return holder.get();
}

// A task that ran twice fails this just like one that never ran.
bool EachRanOnce(const std::vector<std::shared_ptr<FcTestTask>>& tasks)
{
    for (const auto& task : tasks)
        if (task->mRuns.load() != 1)
            return false;
    return true;
}

// A missing key gives an empty text, so a test fails in its comparison and does not crash on a
// null pointer.
std::string TextOf(const GKVTree& tree, const std::string& key)
{
    std::string text;
    const GValue* value = tree.GetValuePtrForKey(key);
    if (value != nullptr)
        (void)value->GetUTF8StringValue(text, 0);
    return text;
}
}  // namespace

TEST_F(GTaskManagerTest, NewHandlerIsInactiveOneShotAtShutdownWithLowerCaseID)
{
    auto task = NewTask("StartupActivationTask");
    EXPECT_EQ("startupactivationtask", task->GetTaskID());
    // A handler counts as an at-shutdown task until scheduling gives it a time.
    EXPECT_TRUE(task->IsShutdownTask());
    EXPECT_FALSE(task->IsRepeatingTask());
    EXPECT_FALSE(task->IsActive());

    ASSERT_EQ(0u, mManager.ScheduleTask(task, GTaskManager::kExecutionTime_Now));
    EXPECT_TRUE(mManager.IsTaskScheduled("STARTUPACTIVATIONTASK"));
    // The id differs only in case, and a second handler under the same id is refused even though
    // it is another object.
    EXPECT_EQ(CoreErrorCodes::kItemAlreadyExists,
              mManager.ScheduleTask(NewTask("startupActivationTASK"), GTaskManager::kExecutionTime_Now));
    EXPECT_EQ(task, mManager.GetTaskHandlerForTaskID("StartupActivationTask"));
    EXPECT_EQ(CoreErrorCodes::kNotFound, mManager.RescheduleTask("unknown", 5));
    EXPECT_EQ(CoreErrorCodes::kNotFound, mManager.ExecuteTaskNow("unknown"));
    EXPECT_EQ(CoreErrorCodes::kNotFound, mManager.UnscheduleTask("unknown"));
    EXPECT_EQ(CoreErrorCodes::kInvalidParam, mManager.ScheduleTask(TTaskHandlerPtr(), 0));
    // Nothing runs before Start.
    EXPECT_EQ(0u, mManager.QueueTaskHandlersDueForExecution());
    EXPECT_EQ(0, task->mRuns.load());
}

TEST_F(GTaskManagerTest, OneShotTaskRunsOnceReportsStartedAndLeavesSchedule)
{
    // These two are plain variables written on the task thread. The test reads them only after the
    // wait below has seen the task leave the schedule.
    std::string threadName;
    std::vector<std::string> typesSeenInRun;
    auto task = NewTask("Job-1", [&](FcTestTask&) {
        threadName = GThread::GetCurrentThreadName();
        // Read inside the run, to prove that the start is posted before the body begins and not
        // along with its first report.
        typesSeenInRun = mRecorder.TypesFor("notification.progress.job-1");
        GTaskThread* thread = mManager.GetCurrentTaskThread();
        ASSERT_NE(nullptr, thread);
        GProgressInfo progress;
        progress.SetValue(3);
        EXPECT_EQ(0u, thread->ReportTaskProgress(progress));
        GErrorInfo error;
        error.SetErrorCode("E1");
        EXPECT_EQ(0u, thread->ReportTaskError(error));
    });
    ASSERT_EQ(0u, mManager.Start());
    EXPECT_EQ(1u, mManager.GetNumTaskManagerThreads());
    ASSERT_EQ(0u, mManager.ScheduleTask(task, GTaskManager::kExecutionTime_Now));
    // A one-shot task leaves the schedule after its run, so this wait also covers the end of the
    // run.
    ASSERT_TRUE(EventuallyTrue([&] { return !mManager.IsTaskScheduled("job-1"); }));
    EXPECT_EQ(1, task->mRuns.load());
    EXPECT_FALSE(task->IsActive());

    EXPECT_EQ(std::vector<std::string>{"started"}, typesSeenInRun);
    // Exactly three entries: the end of the run adds no notification.
    EXPECT_EQ((std::vector<std::string>{"started", "progress", "error"}),
              mRecorder.TypesFor("notification.progress.job-1"));
    const auto posted = mRecorder.Get();
    GValue::TreePtr progress;
    // Index 1 is the progress report, following the order just checked. This works because no
    // other task has posted anything yet.
    ASSERT_EQ(0u, posted[1].second.GetValuePtrForKey("data")->GetKVTreeValuePtr(progress, 0));
    unsigned int value = 0;
    EXPECT_EQ(0u, GProgressInfo(*progress).GetValue(value));
    EXPECT_EQ(3u, value);
    EXPECT_EQ(nullptr, posted[0].second.GetValuePtrForKey("data"));

    // The thread carries the task's name while it runs. "job-1" has 5 characters and the suffix
    // 10, together the 15 that Linux keeps of a thread name. Searching from position 0 checks the
    // beginning only, so a longer name passes too.
    const std::string suffix = " - taskthr";
    EXPECT_EQ(0u, threadName.rfind("job-1" + suffix, 0)) << threadName;

    // The identifier is free again once the run has ended.
    auto again = NewTask("JOB-1");
    ASSERT_EQ(0u, mManager.ScheduleTask(again, GTaskManager::kExecutionTime_Now));
    ASSERT_TRUE(EventuallyTrue([&] { return again->mRuns.load() == 1; }));
}

TEST_F(GTaskManagerTest, TaskDueBeforeTheStartRunsOnceTheManagerStarts)
{
    // The start-up tasks are scheduled so, before any scheduler thread exists.
    auto task = NewTask("before-start");
    ASSERT_EQ(0u, mManager.ScheduleTask(task, GTaskManager::kExecutionTime_Now));
    // No call to QueueTaskHandlersDueForExecution follows: starting the manager must be enough to
    // pick up what is already due.
    ASSERT_EQ(0u, mManager.Start());
    ASSERT_TRUE(EventuallyTrue([&] { return task->mRuns.load() == 1; }));
    EXPECT_TRUE(EventuallyTrue([&] { return !mManager.IsTaskScheduled("before-start"); }));
}

TEST_F(GTaskManagerTest, TimedTaskRunsWhenTheClockReachesIt)
{
    ASSERT_EQ(0u, mManager.Start());
    auto task = NewTask("later");
    ASSERT_EQ(0u, mManager.ScheduleTask(task, mNow + 100));
    ASSERT_EQ(0u, mManager.QueueTaskHandlersDueForExecution());
    // Gives a task queued too early the time to run and show itself. The manual clock stands still
    // meanwhile.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(0, task->mRuns.load());
    EXPECT_FALSE(task->IsActive());

    // Now equals the task's time exactly, so a task is due when the clock reaches its time and not
    // only once it has passed.
    mNow += 100;
    ASSERT_EQ(0u, mManager.QueueTaskHandlersDueForExecution());
    ASSERT_TRUE(EventuallyTrue([&] { return task->mRuns.load() == 1; }));
    EXPECT_TRUE(EventuallyTrue([&] { return !mManager.IsTaskScheduled("later"); }));
}

TEST_F(GTaskManagerTest, RepeatingTaskIsDueOneIntervalAfterItsRunEnds)
{
    FcGate gate;
    std::atomic<bool> inRun{false};
    auto task = NewTask("Repeat", [&](FcTestTask& self) {
        // The body is used for both runs. In the first, mRuns is still 0; the second returns here,
        // so it neither waits nor moves the clock.
        if (self.mRuns.load() != 0)
            return;
        inRun = true;
        gate.Wait();
        mNow += 7;  // the run took 7 seconds
    });
    ASSERT_EQ(0u, mManager.Start());
    ASSERT_EQ(0u, mManager.ScheduleTask(task, GTaskManager::kExecutionTime_Now, 60));
    ASSERT_TRUE(EventuallyTrue([&] { return inRun.load(); }));

    // Asked to run now while it runs: no second run at the same time.
    ASSERT_EQ(0u, mManager.ExecuteTaskNow("repeat"));
    for (int pass = 0; pass < 3; ++pass)
        ASSERT_EQ(0u, mManager.QueueTaskHandlersDueForExecution());
    EXPECT_EQ(1, task->mRunning.load());
    // Nothing waits in the queue either, so no second run would follow at once when the first
    // ends.
    EXPECT_EQ(0u, mManager.GetTaskQueue().GetQueuedTaskCount());

    // Worked out before the gate opens, because the body then moves the clock itself. From 1000000
    // the run ends at 1000007 and the next is due at 1000067, not at 1000060 as it would be if
    // counted from the start.
    const TUInt64 runEnd = mNow + 7;
    gate.Open();
    // The run count alone is not enough: the new time is certain only once the task is no longer
    // active.
    ASSERT_TRUE(EventuallyTrue([&] { return task->mRuns.load() == 1 && !task->IsActive(); }));
    EXPECT_EQ(runEnd + 60, task->GetExecutionTime());
    EXPECT_TRUE(mManager.IsTaskScheduled("repeat"));
    EXPECT_EQ(1, task->mMaxRunning.load());

    // One second short of the due time, 1000066, must not start it; the next second must.
    mNow = runEnd + 59;
    ASSERT_EQ(0u, mManager.QueueTaskHandlersDueForExecution());
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(1, task->mRuns.load());
    mNow = runEnd + 60;
    ASSERT_EQ(0u, mManager.QueueTaskHandlersDueForExecution());
    ASSERT_TRUE(EventuallyTrue([&] { return task->mRuns.load() == 2; }));
}

TEST_F(GTaskManagerTest, RepeatingTaskKeepsALaterTimeItSetDuringItsRun)
{
    std::shared_ptr<FcTestTask> task = NewTask("self-timed", [&](FcTestTask& self) {
        // The run sets its own next time, 1001000. The usual rule would give 1000060, and the
        // later time has to win.
        EXPECT_EQ(0u, self.SetSchedulingTimes(mNow + 1000, 60, false));
    });
    ASSERT_EQ(0u, mManager.Start());
    ASSERT_EQ(0u, mManager.ScheduleTask(task, GTaskManager::kExecutionTime_Now, 60));
    ASSERT_TRUE(EventuallyTrue([&] { return task->mRuns.load() == 1 && !task->IsActive(); }));
    EXPECT_EQ(mNow + 1000, task->GetExecutionTime());
}

TEST_F(GTaskManagerTest, ThirtyEightLongTasksRunOnThirtySevenThreads)
{
    FcGate gate;
    std::atomic<int> running{0};
    std::atomic<int> maxRunning{0};
    std::vector<std::shared_ptr<FcTestTask>> tasks;
    ASSERT_EQ(0u, mManager.Start());
    // One task more than the pool has threads, so that exactly one has to wait.
    for (int i = 0; i < 38; ++i)
    {
        tasks.push_back(NewTask("long-" + std::to_string(i), [&](FcTestTask&) {
            const int now = ++running;
            int seen = maxRunning.load();
            // Raises the maximum without a lock. A failed exchange loads the current maximum into
            // seen, so the loop ends as soon as this thread has stored its value or another has
            // stored one at least as high.
            while (now > seen && !maxRunning.compare_exchange_weak(seen, now))
            {
            }
            gate.Wait();
            --running;
        }));
        ASSERT_EQ(0u, mManager.ScheduleTask(tasks.back(), GTaskManager::kExecutionTime_Now));
    }
    ASSERT_TRUE(EventuallyTrue([&] { return running.load() == 37; }));
    // Time for a 38th thread to appear, if the limit did not hold.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(37, running.load());
    EXPECT_EQ(37u, mManager.GetNumTaskManagerThreads());
    // The last task is kept in the queue and not refused.
    EXPECT_EQ(1u, mManager.GetTaskQueue().GetQueuedTaskCount());

    gate.Open();
    ASSERT_TRUE(EventuallyTrue([&] { return EachRanOnce(tasks); }));
    // The waiting task ran on a thread that became free. Each body lowers running before it
    // returns, so the maximum stays at 37.
    EXPECT_EQ(37, maxRunning.load());
    EXPECT_EQ(37u, mManager.GetNumTaskManagerThreads());
}

TEST_F(GTaskManagerTest, StoppingAQueuedTaskTakesItOutAndFreesItsIdentifier)
{
    // With a single thread, held by the blocker, the other two tasks are certain to stay in the
    // queue while they are stopped.
    FcSmallPoolTaskManager manager(1);
    UseManager(manager);
    FcGate gate;
    std::atomic<bool> busy{false};
    auto blocker = NewTask("blocker", [&](FcTestTask&) {
        busy = true;
        gate.Wait();
    });
    auto waiting = NewTask("Waiting");
    auto repeating = NewTask("repeating");
    ASSERT_EQ(0u, manager.Start());
    ASSERT_EQ(0u, manager.ScheduleTask(blocker, GTaskManager::kExecutionTime_Now));
    ASSERT_TRUE(EventuallyTrue([&] { return busy.load(); }));
    ASSERT_EQ(0u, manager.ScheduleTask(waiting, GTaskManager::kExecutionTime_Now));
    ASSERT_EQ(0u, manager.ScheduleTask(repeating, GTaskManager::kExecutionTime_Now, 30));
    // Both must have reached the queue first, or the calls below would test stopping a task that
    // is merely scheduled.
    ASSERT_TRUE(EventuallyTrue([&] { return manager.GetTaskQueue().GetQueuedTaskCount() == 2; }));

    EXPECT_EQ(0u, manager.StopTask("WAITING"));
    // The handler learns that it was stopped without having run, so it can tell this from a normal
    // end.
    EXPECT_TRUE(waiting->mStoppedBeforeRun.load());
    EXPECT_FALSE(waiting->IsActive());
    EXPECT_FALSE(manager.IsTaskScheduled("waiting"));

    // A repeating task keeps its place in the schedule, due after its interval.
    EXPECT_EQ(0u, manager.StopTask("repeating"));
    EXPECT_TRUE(manager.IsTaskScheduled("repeating"));
    EXPECT_FALSE(repeating->IsActive());
    // Counted from the moment of the stop: 1000000 plus the interval of 30.
    EXPECT_EQ(mNow + 30, repeating->GetExecutionTime());

    EXPECT_EQ(CoreErrorCodes::kNotFound, manager.StopTask("no-such-task"));
    gate.Open();
    ASSERT_TRUE(EventuallyTrue([&] { return blocker->mRuns.load() == 1 && !blocker->IsActive(); }));
    // The only thread is free from here on, so a stopped task left in the queue would run within
    // this time.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(0, waiting->mRuns.load());
    EXPECT_EQ(0, repeating->mRuns.load());
    // The blocker was a one-shot task and has ended, so its id is no longer known.
    EXPECT_EQ(CoreErrorCodes::kNotFound, manager.StopTask("blocker"));

    // The identifier can be used again and the freed thread runs it.
    auto reused = NewTask("waiting");
    ASSERT_EQ(0u, manager.ScheduleTask(reused, GTaskManager::kExecutionTime_Now));
    ASSERT_TRUE(EventuallyTrue([&] { return reused->mRuns.load() == 1; }));
}

TEST_F(GTaskManagerTest, StoppingARunningTaskFlagsItUntilItEnds)
{
    std::atomic<bool> started{false};
    std::atomic<bool> sawStop{false};
    auto task = NewTask("Long", [&](FcTestTask&) {
        started = true;
        // Stopping does not interrupt a body; it has to ask. The question concerns the calling
        // thread, so it must be put from inside the task.
        sawStop = EventuallyTrue([&] { return mManager.IsCurrentTaskThreadStopping(); });
    });
    // Starts as true, so the check at the end passes only if the body ran and wrote false.
    std::atomic<bool> nextFlagged{true};
    auto next = NewTask("next", [&](FcTestTask&) { nextFlagged = mManager.IsCurrentTaskThreadStopping(); });
    ASSERT_EQ(0u, mManager.Start());
    ASSERT_EQ(0u, mManager.ScheduleTask(task, GTaskManager::kExecutionTime_Now));
    ASSERT_TRUE(EventuallyTrue([&] { return started.load(); }));
    // The test's own thread is not a task thread, so the answer is false for it.
    EXPECT_FALSE(mManager.IsCurrentTaskThreadStopping());
    EXPECT_EQ(0u, mManager.StopTask("LONG"));
    ASSERT_TRUE(EventuallyTrue([&] { return task->mRuns.load() == 1; }));
    EXPECT_TRUE(sawStop.load());

    // The flag goes with the task: the next run on the thread is unflagged.
    ASSERT_EQ(0u, mManager.ScheduleTask(next, GTaskManager::kExecutionTime_Now));
    ASSERT_TRUE(EventuallyTrue([&] { return next->mRuns.load() == 1; }));
    // The pool's thread had been flagged for the task before. Were the flag left on it, this task
    // would believe it was being stopped.
    EXPECT_FALSE(nextFlagged.load());
}

TEST_F(GTaskManagerTest, AtShutdownTaskRunsOnceAtStopToItsEndUnflagged)
{
    std::atomic<bool> shutdownFlagged{true};
    auto atShutdown = NewTask("ShutdownActivationTask", [&](FcTestTask&) {
        // A task that takes a while: Stop waits for it.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        shutdownFlagged = mManager.IsCurrentTaskThreadStopping();
    });
    std::atomic<bool> longStarted{false};
    std::atomic<bool> longSawStop{false};
    // Runs until it is flagged, with a limit of 20 seconds. It shows that Stop flags ordinary
    // tasks, while the at-shutdown task runs without a flag.
    auto longTask = NewTask("long", [&](FcTestTask&) {
        longStarted = true;
        longSawStop = EventuallyTrue([&] { return mManager.IsCurrentTaskThreadStopping(); }, 20000);
    });
    ASSERT_EQ(0u, mManager.ScheduleTask(atShutdown, GTaskManager::kExecutionTime_AtShutdown));
    ASSERT_EQ(0u, mManager.Start());
    ASSERT_EQ(0u, mManager.ScheduleTask(longTask, GTaskManager::kExecutionTime_Now));
    ASSERT_TRUE(EventuallyTrue([&] { return longStarted.load(); }));
    // Only 15 below the largest 64-bit value. An at-shutdown task is not just a very late one: no
    // clock time makes it due.
    mNow = 0xFFFFFFFFFFFFFFF0ull;
    ASSERT_EQ(0u, mManager.QueueTaskHandlersDueForExecution());
    EXPECT_EQ(0, atShutdown->mRuns.load());

    GKVTree top;
    ASSERT_EQ(0u, mManager.Top(top));
    GValue::TreePtr holder;
    const GKVTree* entry = TopEntry(top, "shutdownactivationtask", holder);
    ASSERT_NE(nullptr, entry);
    // Top gives a word in place of a date, as there is no time to show.
    EXPECT_EQ("shutdown", TextOf(*entry, "time"));

    // Blocks until the long task has seen its flag and the at-shutdown task has finished its 300
    // ms. The checks below can therefore read the results at once, without EventuallyTrue.
    mManager.Stop();
    EXPECT_EQ(1, atShutdown->mRuns.load());
    EXPECT_FALSE(shutdownFlagged.load());
    EXPECT_TRUE(longSawStop.load());
    EXPECT_EQ(1, longTask->mRuns.load());
    EXPECT_FALSE(mManager.IsTaskScheduled("shutdownactivationtask"));
    EXPECT_EQ(0u, mManager.GetNumTaskManagerThreads());
}

TEST_F(GTaskManagerTest, StopOnATaskThreadDoesNotWaitForItself)
{
    std::atomic<bool> stopReturned{false};
    auto atShutdown = NewTask("at-shutdown");
    auto stopper = NewTask("shutdown-request", [&](FcTestTask&) {
        // Stop waits for the task threads, and here it is called on one of them. Waiting for its
        // own thread would never end, so it has to leave that one out.
        mManager.Stop();
        stopReturned = true;
    });
    ASSERT_EQ(0u, mManager.ScheduleTask(atShutdown, GTaskManager::kExecutionTime_AtShutdown));
    ASSERT_EQ(0u, mManager.Start());
    ASSERT_EQ(0u, mManager.ScheduleTask(stopper, GTaskManager::kExecutionTime_Now));
    ASSERT_TRUE(EventuallyTrue([&] { return stopReturned.load(); }, 10000));
    // Stop still runs the at-shutdown tasks before it returns, even when called from a task.
    EXPECT_EQ(1, atShutdown->mRuns.load());
    // Only the calling thread is left; it leaves its loop after its task.
    EXPECT_TRUE(EventuallyTrue([&] { return stopper->mRuns.load() == 1; }));
    EXPECT_EQ(1u, mManager.GetNumTaskManagerThreads());
}

TEST_F(GTaskManagerTest, TopListsEveryTaskWithItsTimesAndTheThreadCount)
{
    // Neither is due yet, so the start queues neither.
    mNow = 86400 - 1;
    auto daily = NewTask("Daily");
    auto once = NewTask("once");
    // The interval is 2 to the power of 32 plus 5. Top reports it as a 32-bit number, so only the
    // 5 is left.
    ASSERT_EQ(0u, mManager.ScheduleTask(daily, 86400, 0x100000005ull));
    // 3661 seconds are 1 hour, 1 minute and 1 second, which makes 01:01:01 on the second day of
    // 1970.
    ASSERT_EQ(0u, mManager.ScheduleTask(once, 86400 + 3661));
    GKVTree top;
    ASSERT_EQ(0u, mManager.Top(top));
    // Preset to a wrong number, so that the 0 below must have come from the tree.
    unsigned int threads = 99;
    ASSERT_EQ(0u, top.GetValuePtrForKey("taskmgr_thread_count")->GetULongValue(threads, 0));
    EXPECT_EQ(0u, threads);

    GValue::TreePtr holder;
    const GKVTree* entry = TopEntry(top, "daily", holder);
    ASSERT_NE(nullptr, entry);
    EXPECT_EQ("1970-01-02T00:00:00.000Z", TextOf(*entry, "time"));
    unsigned int interval = 0;
    ASSERT_EQ(0u, entry->GetValuePtrForKey("interval")->GetULongValue(interval, 0));
    EXPECT_EQ(5u, interval);
    bool running = true;
    ASSERT_EQ(0u, entry->GetValuePtrForKey("running")->GetBooleanValue(running, 0));
    EXPECT_FALSE(running);
    entry = TopEntry(top, "once", holder);
    ASSERT_NE(nullptr, entry);
    EXPECT_EQ("1970-01-02T01:01:01.000Z", TextOf(*entry, "time"));

    ASSERT_EQ(0u, mManager.Start());
    // Fills the same tree again, and the thread count in it must be replaced: 1 now, where it said
    // 0 before the start.
    ASSERT_EQ(0u, mManager.Top(top));
    ASSERT_EQ(0u, top.GetValuePtrForKey("taskmgr_thread_count")->GetULongValue(threads, 0));
    EXPECT_EQ(1u, threads);
}

TEST_F(GTaskManagerTest, RunStillListedByTopAfterItsTaskWasUnscheduled)
{
    FcGate gate;
    std::atomic<bool> started{false};
    auto task = NewTask("busy", [&](FcTestTask&) {
        started = true;
        gate.Wait();
    });
    ASSERT_EQ(0u, mManager.Start());
    ASSERT_EQ(0u, mManager.ScheduleTask(task, GTaskManager::kExecutionTime_Now));
    ASSERT_TRUE(EventuallyTrue([&] { return started.load(); }));
    // Takes the task out of the schedule but does not stop its run, which the gate still holds.
    // Top must therefore list running tasks as well as scheduled ones.
    ASSERT_EQ(0u, mManager.UnscheduleTask("busy"));
    GKVTree top;
    ASSERT_EQ(0u, mManager.Top(top));
    GValue::TreePtr holder;
    const GKVTree* entry = TopEntry(top, "busy", holder);
    ASSERT_NE(nullptr, entry);
    bool running = false;
    ASSERT_EQ(0u, entry->GetValuePtrForKey("running")->GetBooleanValue(running, 0));
    EXPECT_TRUE(running);
    gate.Open();
    // The body uses the gate and the flag of this function, so the test may not end before the run
    // does.
    ASSERT_TRUE(EventuallyTrue([&] { return !task->IsActive(); }));
}

TEST_F(GTaskManagerTest, CallerOutsideTheTaskThreadsIsNoTaskThread)
{
    ASSERT_EQ(0u, mManager.Start());
    EXPECT_EQ(nullptr, mManager.GetCurrentTaskThread());
    EXPECT_FALSE(mManager.IsCurrentTaskThreadStopping());
    // A task thread of one manager is not one of another's.
    GTaskManager other;
    // The presets are the opposite of what is expected, so both checks fail if the body never
    // writes its answers.
    std::atomic<bool> seenByOther{true};
    std::atomic<bool> seenByOwn{false};
    auto task = NewTask("probe", [&](FcTestTask&) {
        // Asks both managers from the same thread: only the one that owns the thread may recognize
        // it.
        seenByOther = other.GetCurrentTaskThread() != nullptr;
        seenByOwn = mManager.GetCurrentTaskThread() != nullptr;
    });
    ASSERT_EQ(0u, mManager.ScheduleTask(task, GTaskManager::kExecutionTime_Now));
    ASSERT_TRUE(EventuallyTrue([&] { return task->mRuns.load() == 1; }));
    EXPECT_FALSE(seenByOther.load());
    EXPECT_TRUE(seenByOwn.load());
}

// A burst of tasks that ran side by side, one thread each, leaves the pool's
// idle threads without a database connection apiece: the threads are kept,
// their connections go back, and only a few stay open.
TEST_F(GTaskManagerTest, ThreadsIdleAfterABurstKeepNoConnectionEach)
{
    // Has to be larger than kMaxIdleConnections, or the counts at the end could not tell closed
    // connections from kept ones.
    constexpr int kBurst = 6;
    GSqliteDatabaseConnMgr connections;
    ASSERT_EQ(0u, connections.SetDatabase(GFileSystemSpec(FmTestMakeTempFolder("burst") + "/burst.db"),
                                          boost::shared_ptr<GSqliteSchemaDef>()));
    FcGate gate;
    std::atomic<int> connected{0};
    std::mutex usedLock;
    // Weak pointers watch the connections without keeping them open: one that has expired belongs
    // to a closed connection.
    std::vector<boost::weak_ptr<GSqliteDatabase>> used;
    std::vector<std::shared_ptr<FcTestTask>> tasks;
    ASSERT_EQ(0u, mManager.Start());
    for (int i = 0; i < kBurst; ++i)
    {
        tasks.push_back(NewTask("burst-" + std::to_string(i), [&](FcTestTask&) {
            boost::shared_ptr<GSqliteDatabase> db;
            ASSERT_EQ(0u, connections.GetDatabaseConnection(db));
            // Uses the connection for real. All six bodies run this side by side, so the table may
            // already exist.
            EXPECT_EQ(0u, db->ExecNonQuery("CREATE TABLE IF NOT EXISTS t (v INTEGER)"));
            {
                std::lock_guard<std::mutex> guard(usedLock);
                used.push_back(db);
            }
            ++connected;
            gate.Wait();
        }));
        ASSERT_EQ(0u, mManager.ScheduleTask(tasks.back(), GTaskManager::kExecutionTime_Now));
    }
    ASSERT_TRUE(EventuallyTrue([&] { return connected.load() == kBurst; }));
    // One connection per thread while all bodies are held at the gate.
    EXPECT_EQ(static_cast<TUInt32>(kBurst), connections.GetTotalCachedConnections());
    gate.Open();

    // Idle threads give their connections back although they live on, which the thread count below
    // confirms.
    ASSERT_TRUE(EventuallyTrue([&] { return connections.GetTotalCachedConnections() == 0; }));
    EXPECT_GE(mManager.GetNumTaskManagerThreads(), static_cast<TUInt32>(kBurst));
    size_t open = 0;
    {
        std::lock_guard<std::mutex> guard(usedLock);
        for (const boost::weak_ptr<GSqliteDatabase>& weak : used)
            open += weak.expired() ? 0 : 1;
    }
    // Equality and not just an upper limit: the manager keeps as many open for reuse as it may and
    // closes the rest.
    EXPECT_EQ(GSqliteDatabaseConnMgr::kMaxIdleConnections, open);
    EXPECT_EQ(GSqliteDatabaseConnMgr::kMaxIdleConnections, connections.GetIdleConnectionCount());
}

namespace
{
// The voluntary context switches of this process's idle task threads, by
// their OS name (cut to 15 bytes).
std::map<std::string, long> IdleTaskThreadSwitches()
{
    std::map<std::string, long> switches;
    // Linux lists each thread of the process here as a directory named by its thread id.
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task"))
    {
        std::ifstream comm(entry.path() / "comm");
        std::string name;
        std::getline(comm, name);
        // "(idle) - taskth" is 15 characters long, so the r of "taskthr" is cut off. If a thread
        // ended after it was listed, its file cannot be read, the name stays empty and it is
        // skipped here.
        if (name.rfind("(idle) - taskth", 0) != 0)
            continue;
        std::ifstream status(entry.path() / "status");
        std::string line;
        // The label has 24 characters, and the number follows it. Matching at the start of the
        // line keeps out the count of nonvoluntary switches, whose label ends in the same words.
        while (std::getline(status, line))
            if (line.rfind("voluntary_ctxt_switches:", 0) == 0)
                switches[entry.path().filename().string()] = std::atol(line.c_str() + 24);
    }
    return switches;
}
}  // namespace

// After a burst the pool goes back to its base size, the threads that left
// it end, and the one left waits for work without waking; the next task
// still runs at once.
TEST_F(GTaskManagerTest, AnIdlePoolShrinksBackToItsBaseSizeAndWaitsWithoutWaking)
{
    constexpr int kBurst = 6;
    constexpr TUInt32 kIdleMs = 200;
    // Set before RunABurst starts the manager, so that the first threads already wait with this
    // time.
    mManager.SetTaskThreadIdleTime(kIdleMs);
    ASSERT_NO_FATAL_FAILURE(RunABurst(kBurst));

    // Asks the manager and the system: the first shows that the pool has let the threads go, the
    // second that they have really ended and the one left is idle.
    ASSERT_TRUE(EventuallyTrue([&] {
        return mManager.GetNumTaskManagerThreads() == GTaskManager::kBaseNumTaskThreads &&
               IdleTaskThreadSwitches().size() == GTaskManager::kBaseNumTaskThreads;
    }));
    // Several idle times without work: the thread left sleeps through them.
    std::this_thread::sleep_for(std::chrono::milliseconds(4 * kIdleMs));
    const std::map<std::string, long> before = IdleTaskThreadSwitches();
    std::this_thread::sleep_for(std::chrono::milliseconds(5 * kIdleMs));
    // A thread that woke every 200 ms would add about five switches in this second. Equal maps
    // also mean that it is still the same thread.
    EXPECT_EQ(before, IdleTaskThreadSwitches());

    auto after = NewTask("after");
    ASSERT_EQ(0u, mManager.ScheduleTask(after, GTaskManager::kExecutionTime_Now));
    EXPECT_TRUE(EventuallyTrue([&] { return after->mRuns.load() == 1; }));
}

// A trickle of requests after a burst (the app-set launches of a busy
// desktop) is served by the thread that waited least: the others reach their
// idle time and leave, though work never stops coming.
TEST_F(GTaskManagerTest, ATrickleOfTasksAfterABurstLetsThePoolShrinkBack)
{
    constexpr int kBurst = 6;
    // The time is chosen to match the trickle: six threads taking turns at one task every 50 ms
    // would each get work about every 300 ms and might never reach their idle time.
    mManager.SetTaskThreadIdleTime(300);
    ASSERT_NO_FATAL_FAILURE(RunABurst(kBurst));

    std::atomic<bool> trickling{true};
    std::thread trickle([&] {
        for (int i = 0; trickling.load(); ++i)
        {
            // Each task needs its own id, since the one before may still be in the schedule and a
            // repeated id would be refused.
            EXPECT_EQ(0u, mManager.ScheduleTask(NewTask("trickle-" + std::to_string(i)),
                                                GTaskManager::kExecutionTime_Now));
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    });
    // An EXPECT, so that a failure still reaches the join below. Leaving the test here would
    // destroy a running std::thread, and that ends the whole process.
    EXPECT_TRUE(EventuallyTrue(
        [&] { return mManager.GetNumTaskManagerThreads() == GTaskManager::kBaseNumTaskThreads; }, 5000));
    trickling = false;
    trickle.join();
}
