#pragma once

// GTaskManager: the agent's one scheduler of work. Every received message
// runs as a task whose identifier is the message id, and the agent's
// managers schedule their own timed, repeating and at-shutdown tasks here.
//
// The manager keeps the schedule (every scheduled handler by lower-cased
// identifier, with its execution time and repeat interval), one FIFO queue
// of due handlers, a scheduler thread that queues the handlers that are due
// (at once when it starts, then at least once a second and at once after a
// task is rescheduled; a task scheduled while the manager runs and due
// already is queued by ScheduleTask itself) and a pool of task threads that
// run them: kBaseNumTaskThreads at Start, one more whenever a task is queued
// while no thread is idle, at most GetMaxNumTaskThreads (37). A thread that
// found no work for the idle time (kTaskThreadIdleTimeMs unless
// SetTaskThreadIdleTime gave another) leaves the pool while it is larger than
// its base size; once the pool is back at that size with every thread idle,
// what the tasks freed goes back to the OS, once until the next task. A
// handler is queued only while inactive, so a queued or running task is
// never queued a second time; a one-shot task leaves the
// schedule when its run ends, a repeating one is due again at the end of its
// run plus its interval (a later time set during the run is kept).
//
// Stop ends the scheduler (whose last act queues the at-shutdown tasks),
// flags the running tasks as stopping, lets the task threads run the
// at-shutdown tasks to their end, unflagged, for at most
// kShutdownTaskTimeLimitMs, and then stops every task thread but the calling
// one (a "shutdown" request runs Stop on a task thread).
//
// Time comes from an injectable clock (seconds since 1970; the system clock
// unless SetClock gave another). Task notifications ("started", "progress",
// "error") go through an injected poster, so this layer needs nothing of the
// agent's IPC; without one they go nowhere.
//
// Locks: the task-handler lock guards the schedule and every decision on a
// handler's times and active flag; the thread-pool lock guards the thread
// list and the reservations of idle threads. Order: the task-handler lock,
// then the thread-pool lock, then a task thread's lock; the queue's lock
// before the thread-pool lock. A task thread never holds its own lock while
// it reports to the manager. Any thread may call any operation; SetClock,
// SetNotificationPoster and SetTaskThreadIdleTime belong before Start.
// Checks log under "TaskManager".

#include <functional>
#include <map>
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include <boost/noncopyable.hpp>

#include "GKVTree.h"
#include "GLogger.h"
#include "GMutex.h"
#include "GSemaphore.h"
#include "GTaskHandler.h"
#include "GTaskQueue.h"
#include "GTypes.h"

class GThread;
class GTaskSchedulerThread;
class GTaskThread;

class GTaskManager : private boost::noncopyable
{
public:
    // Execution times are seconds since 1970; every time not later than now
    // is due.
    static constexpr TUInt64 kExecutionTime_Now = 0;
    // Never due while the agent runs; queued once by Stop.
    static constexpr TUInt64 kExecutionTime_AtShutdown = 0xFFFFFFFFFFFFFFFFull;
    static constexpr TUInt64 kRepeatInterval_NoRepeat = 0;
    static constexpr TUInt32 kMaxNumTaskThreads = 37;
    // The pool an idle agent keeps: one thread takes the next request at once.
    static constexpr TUInt32 kBaseNumTaskThreads = 1;
    // How long a thread waits for work before it counts as idle: long enough
    // to carry a burst's threads over its pauses, short enough that the
    // agent is back at rest well within a minute of it.
    static constexpr TUInt32 kTaskThreadIdleTimeMs = 20000;
    // How long Stop lets the at-shutdown tasks run before it flags them;
    // well inside the 90 s a service manager grants a stopping service.
    static constexpr TUInt32 kShutdownTaskTimeLimitMs = 60000;

    typedef std::function<TUInt64()> TClock;
    typedef std::function<TUInt32(const std::string& name, const GKVTree& data)> TNotificationPoster;

    // The agent's manager, created on first use and never destroyed.
    static GTaskManager& GetSharedInstance();

    // A manager of its own (tests); its destructor stops it.
    GTaskManager();
    virtual ~GTaskManager();

    void SetClock(const TClock& clock);
    TUInt64 GetCurrentTime() const;
    void SetNotificationPoster(const TNotificationPoster& poster);
    void SetTaskThreadIdleTime(TUInt32 milliseconds);
    TUInt32 GetTaskThreadIdleTime() const;
    // 0 when no poster is installed.
    TUInt32 PostNotification(const std::string& name, const GKVTree& data) const;

    // Starts the scheduler thread and the first task thread.
    TUInt32 Start();
    void Stop();

    // kItemAlreadyExists (logged at Debug) when the identifier, in any
    // letter case, is already scheduled.
    TUInt32 ScheduleTask(const TTaskHandlerPtr& handler, TUInt64 executionTime,
                         TUInt64 repeatInterval = kRepeatInterval_NoRepeat);
    // kNotFound for an unknown identifier. A queued or running task keeps
    // its active flag unless clearActive; its new times apply after its run.
    TUInt32 RescheduleTask(const std::string& taskID, TUInt64 executionTime,
                           TUInt64 repeatInterval = kRepeatInterval_NoRepeat);
    TUInt32 RescheduleTask(const std::string& taskID, TUInt64 executionTime, TUInt64 repeatInterval,
                           bool clearActive);
    // Due at once, keeping the repeat interval.
    TUInt32 ExecuteTaskNow(const std::string& taskID);
    // Takes the task out of the schedule; a run in progress goes on.
    TUInt32 UnscheduleTask(const std::string& taskID);
    bool IsTaskScheduled(const std::string& taskID);
    TTaskHandlerPtr GetTaskHandlerForTaskID(const std::string& taskID);

    // A waiting task is taken out of the queue and never runs: a one-shot
    // task leaves the schedule, a repeating one is due again after its
    // interval, its thread reservation is returned and its
    // HandleStoppedBeforeRun called. A running task is flagged as stopping.
    // 0 when either happened, kNotFound when no thread or queue holds it.
    TUInt32 StopTask(const std::string& taskID);

    // The calling thread as a task thread of this manager, or null.
    GTaskThread* GetCurrentTaskThread();
    bool IsCurrentTaskThreadStopping();
    // How a failed run is logged: Info for CoreErrorCodes::kStopped (the task
    // or the agent was asked to stop, no fault), Error for any other code.
    static GLogger::LoggingLevel StoppedOrErrorLevel(TUInt32 code);
    bool IsTaskManagerThread(const GThread* thread);
    TUInt32 GetNumTaskManagerThreads();
    GTaskQueue& GetTaskQueue() { return mTaskQueue; }

    // Fills the tree with "taskmgr_thread_count" and, per task, a subtree
    // with "running", "time" and "interval".
    TUInt32 Top(GKVTree& tree);
    static const std::string& GetTopTaskThreadCountKey();
    static const std::string& GetTopTaskIsRunningKey();
    static const std::string& GetTopTaskExecutionTimeKey();
    static const std::string& GetTopTaskRepeatIntervalKey();
    static const std::string& GetTopTaskExecutionTimeShutdownValue();

    // Called by a task thread after each run with the handler it ran.
    TUInt32 TaskThreadCompleted(GTaskThread* thread, const TTaskHandlerPtr& handler);
    // The scheduler's passes.
    TUInt32 QueueTaskHandlersDueForExecution();
    TUInt32 QueueShutdownTaskHandlersForExecution();
    // Reserves a thread and appends the handler to the queue.
    TUInt32 QueueTask(const TTaskHandlerPtr& handler);
    TUInt32 ProcessCompletedTaskHandler(const TTaskHandlerPtr& handler);
    TUInt32 EnsureAvailableTaskThread();
    TUInt32 AddNewTaskThread();
    void DestroyAllTaskManagerThreads();
    // Called by a task thread that found no work for the idle time: true
    // when it has left the pool (its loop then ends), false while the pool
    // is at its base size or a queued task has reserved an idle thread.
    bool RetireIdleTaskThread(GTaskThread* thread);
    // Called by a task thread after an idle time: true when the pool is at
    // its base size, idle, and has given back what the tasks freed (this
    // call gives it back unless another did since the last task).
    bool ReleaseMemoryOfIdlePool();

protected:
    virtual void PlaceTaskHandlerInQueue(const TTaskHandlerPtr& handler);
    virtual GTaskThread* NewTaskThread();
    virtual TUInt32 GetMaxNumTaskThreads() const { return kMaxNumTaskThreads; }

private:
    typedef std::map<std::string, TTaskHandlerPtr> TTaskHandlerMap;

    // Queues every inactive handler the predicate accepts, in identifier order.
    TUInt32 QueueScheduledHandlers(const std::function<bool(const GTaskHandler&)>& isDue,
                                   std::vector<TTaskHandlerPtr>* queued);
    void FlagRunningTasksStopping();
    // Waits for the threads that left the pool, but the calling one, to end
    // and deletes them; never under the thread-pool lock, which a leaving
    // thread takes last.
    void DeleteRetiredTaskThreads(const GTaskThread* current);
    void WaitForShutdownTasks(const std::vector<TTaskHandlerPtr>& shutdownTasks);

    GRecursiveMutex mThreadPoolLock;
    GSemaphore mAvailableTaskThreadCounter;
    std::vector<GTaskThread*> mTaskThreads;
    // Threads that left the pool, their loop ended or ending.
    std::vector<GTaskThread*> mRetiredTaskThreads;
    std::atomic<TUInt32> mTaskThreadIdleTimeMs{kTaskThreadIdleTimeMs};
    // Cleared by every queued task, set once an idle pool gave memory back.
    std::atomic<bool> mIdleMemoryReleased{false};
    GTaskQueue mTaskQueue;
    std::unique_ptr<GTaskSchedulerThread> mSchedulerThread;
    // Set by the first Start: a manager that was never started runs nothing
    // that falls due, so tasks scheduled before start-up wait for it.
    std::atomic<bool> mStarted{false};
    GRecursiveMutex mTaskHandlerLock;
    TTaskHandlerMap mTaskHandlerMap;
    // The at-shutdown handlers that the last shutdown pass queued.
    std::vector<TTaskHandlerPtr> mQueuedShutdownTasks;
    TClock mClock;
    TNotificationPoster mPoster;
};
