/*
 * Runs tasks at a set time, at intervals or at shutdown, on a pool of threads that grows with
 * demand. ScheduleTask files a handler in mTaskHandlerMap; once due it goes through QueueTask,
 * which reserves or adds a thread, marks the handler active and puts it in mTaskQueue. A finished
 * run comes back through TaskThreadCompleted, which returns a thread count and settles the
 * schedule entry. mTaskHandlerLock guards the schedule and mThreadPoolLock the thread lists; where
 * both are held, the schedule's lock is taken first. Stop gives at-shutdown tasks a limited time
 * before it ends the threads.
 */
#include "GTaskManager.h"

#include <algorithm>
#include <chrono>

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GDateTime.h"
#include "GScopedLock.h"
#include "GSingleton.h"
#include "GStringUtils.h"
#include "GSystem.h"
#include "GTaskSchedulerThread.h"
#include "GTaskThread.h"
#include "GWaitable.h"

namespace
{
const char* const kLogId = "TaskManager";
// How often Stop looks whether the at-shutdown tasks have ended.
const unsigned int kShutdownTaskPollMs = 10;
}  // namespace

GTaskManager& GTaskManager::GetSharedInstance()
{
    return GSingleton<GTaskManager>::GetSharedInstance();
}

// The counter begins at 0 because the pool is empty; AddNewTaskThread posts one count for each
// thread it starts.
GTaskManager::GTaskManager() : mAvailableTaskThreadCounter(0), mTaskQueue(*this)
{
}

GTaskManager::~GTaskManager()
{
    // Ends the scheduler and the pool while the members they use still exist. After an earlier
    // Stop this finds no scheduler and no at-shutdown tasks to wait for, so repeating it costs
    // little.
    Stop();
    // Only the thread that ran Stop can still be listed; it cannot be
    // deleted from under itself.
    GTaskThread* current = GetCurrentTaskThread();
    for (GTaskThread* thread : mTaskThreads)
    {
        if (thread != current)
            delete thread;
    }
}

void GTaskManager::SetClock(const TClock& clock)
{
    mClock = clock;
}

TUInt64 GTaskManager::GetCurrentTime() const
{
    // An empty clock falls back to the system's seconds since 1970. mClock is read here without a
    // lock, so it has to be set before other threads use the manager.
    return mClock ? mClock() : GSystem::OSGetSecondsSince1970();
}

void GTaskManager::SetNotificationPoster(const TNotificationPoster& poster)
{
    mPoster = poster;
}

void GTaskManager::SetTaskThreadIdleTime(TUInt32 milliseconds)
{
    mTaskThreadIdleTimeMs = milliseconds;
}

TUInt32 GTaskManager::GetTaskThreadIdleTime() const
{
    return mTaskThreadIdleTimeMs;
}

TUInt32 GTaskManager::PostNotification(const std::string& name, const GKVTree& data) const
{
    // Without a poster a notification is dropped and counts as success, so a caller cannot tell
    // from the result whether anyone received it.
    return mPoster ? mPoster(name, data) : CoreErrorCodes::kSuccess;
}

// ---- Start and stop ------------------------------------------------------------

TUInt32 GTaskManager::Start()
{
    // A second Start replaces what the first one built: the old threads go, then the old scheduler
    // is moved out under the lock and stopped outside it, since that thread's passes need the same
    // lock.
    DestroyAllTaskManagerThreads();
    std::unique_ptr<GTaskSchedulerThread> previous;
    {
        GScopedLock lock(mTaskHandlerLock, true, nullptr);
        CHK_LOCK(GLogger::kLoggingLevel_Error, kLogId, lock);
        previous = std::move(mSchedulerThread);
    }
    if (previous)
        previous->StopThread(true);
    previous.reset();

    GTaskSchedulerThread* scheduler = new GTaskSchedulerThread(*this);
    {
        GScopedLock lock(mTaskHandlerLock, true, nullptr);
        CHK_LOCK(GLogger::kLoggingLevel_Error, kLogId, lock);
        mSchedulerThread.reset(scheduler);
    }
    // Until this is set QueueTaskHandlersDueForExecution does nothing, so it has to precede the
    // scheduler's first pass.
    mStarted = true;
    // The thread first: the scheduler's first pass, at once, takes it for a
    // task already due rather than growing the pool beside it.
    const TUInt32 err = AddNewTaskThread();
    // The scheduler runs even if the first task thread could not be added. The error goes back to
    // the caller, and EnsureAvailableTaskThread tries to add a thread again when a task is queued.
    scheduler->RunThread();
    return err;
}

void GTaskManager::Stop()
{
    // Out of the lock before waiting: the scheduler's last pass takes it.
    std::unique_ptr<GTaskSchedulerThread> scheduler;
    {
        GScopedLock lock(mTaskHandlerLock, true, nullptr);
        CHK_LOCK_LOG(GLogger::kLoggingLevel_Error, kLogId, lock);
        if (!lock.IsLocked())
            return;
        // From here on mSchedulerThread is null, so a ScheduleTask call only files its handler and
        // neither queues it nor wakes anything. The list is cleared so that it holds just what the
        // scheduler's last pass adds.
        scheduler = std::move(mSchedulerThread);
        mQueuedShutdownTasks.clear();
    }
    std::vector<TTaskHandlerPtr> shutdownTasks;
    if (scheduler)
    {
        // Waiting for the scheduler to end comes before the swap below: after it no further pass
        // can add to mQueuedShutdownTasks, and the list taken is complete.
        scheduler->StopThread(true);
        scheduler.reset();
        GScopedLock lock(mTaskHandlerLock, true, nullptr);
        CHK_LOCK_LOG(GLogger::kLoggingLevel_Error, kLogId, lock);
        shutdownTasks.swap(mQueuedShutdownTasks);
    }
    // The order matters. Ordinary runs are told to stop first so that their threads become free
    // for queued at-shutdown tasks; the pool is torn down only after those have ended or used up
    // their time, because the teardown tells every listed thread to stop its task.
    FlagRunningTasksStopping();
    WaitForShutdownTasks(shutdownTasks);
    DestroyAllTaskManagerThreads();
}

void GTaskManager::FlagRunningTasksStopping()
{
    GScopedLock lock(mThreadPoolLock, true, nullptr);
    CHK_LOCK_LOG(GLogger::kLoggingLevel_Error, kLogId, lock);
    if (!lock.IsLocked())
        return;
    for (GTaskThread* thread : mTaskThreads)
    {
        TTaskHandlerPtr handler = thread != nullptr ? thread->GetTaskHandler() : TTaskHandlerPtr();
        // At-shutdown tasks are spared here because they are the ones Stop is about to wait for.
        // An idle thread has no handler and is passed over.
        if (handler && !handler->IsShutdownTask())
            thread->StopTask();
    }
}

void GTaskManager::WaitForShutdownTasks(const std::vector<TTaskHandlerPtr>& shutdownTasks)
{
    // The threads still take from the queue; each at-shutdown task is done
    // once its run has been processed (its active flag cleared).
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kShutdownTaskTimeLimitMs);
    // The deadline is shared by the whole list, not renewed per task. With a limit of 1000 ms, a
    // first task that takes 900 ms leaves 100 ms for the second. An empty list returns at once.
    // QueueTask sets the active flag before queueing, so a task still waiting for a thread is
    // waited for as well.
    for (const TTaskHandlerPtr& handler : shutdownTasks)
    {
        while (handler->IsActive())
        {
            if (std::chrono::steady_clock::now() >= deadline)
            {
                GLogger::GetSharedInstance().LogWarning(kLogId, "At-shutdown task %s still running after %u ms",
                                                        handler->GetTaskID().c_str(), kShutdownTaskTimeLimitMs);
                return;
            }
            GSystem::OSSleep(kShutdownTaskPollMs);
        }
    }
}

void GTaskManager::DestroyAllTaskManagerThreads()
{
    // Stop may run on a task thread (the "shutdown" request); that thread
    // leaves its loop after its current task and stays listed.
    GTaskThread* current = GetCurrentTaskThread();
    {
        GScopedLock lock(mThreadPoolLock, true, nullptr);
        CHK_LOCK_LOG(GLogger::kLoggingLevel_Error, kLogId, lock);
        if (!lock.IsLocked())
            return;
        for (GTaskThread* thread : mTaskThreads)
        {
            CHK_NULL_LOG(GLogger::kLoggingLevel_Error, kLogId, thread, CoreErrorCodes::kNullPointer);
            if (thread == nullptr)
                return;
            // Every thread is told to end before any is waited for, so they wind down side by side
            // and the total wait is nearer to the longest run than to the sum of them all.
            thread->StopThread(false);
            thread->StopTask();
        }
    }
    // The idle ones wait for work without a time limit.
    mTaskQueue.WakeWaitingThreads();
    // Takes one thread per round and looks the list up afresh each time, because the lock is
    // released during the wait and the list may change meanwhile. The loop ends when nothing but
    // the calling thread is left; waiting for that one would never return.
    for (;;)
    {
        GTaskThread* next = nullptr;
        {
            GScopedLock lock(mThreadPoolLock, true, nullptr);
            CHK_LOCK_LOG(GLogger::kLoggingLevel_Error, kLogId, lock);
            if (!lock.IsLocked())
                return;
            for (GTaskThread* thread : mTaskThreads)
            {
                if (thread != current)
                {
                    next = thread;
                    break;
                }
            }
        }
        if (next == nullptr)
            break;
        // Waited for without the lock: its last task may still report.
        next->StopThread(true);
        {
            GScopedLock lock(mThreadPoolLock, true, nullptr);
            CHK_LOCK_LOG(GLogger::kLoggingLevel_Error, kLogId, lock);
            if (!lock.IsLocked())
                return;
            // Searched again rather than remembered: an iterator from before the wait could be
            // invalid by now.
            auto it = std::find(mTaskThreads.begin(), mTaskThreads.end(), next);
            CHK_COND_LOG(GLogger::kLoggingLevel_Error, kLogId, it == mTaskThreads.end(), CoreErrorCodes::kNotFound);
            if (it == mTaskThreads.end())
                return;
            mTaskThreads.erase(it);
            // Takes the ended thread's count back, so that EnsureAvailableTaskThread does not
            // reserve a thread that is gone. With a time of 0 it never blocks, and a missing count
            // is only a warning.
            CHK_ERR_LOG(GLogger::kLoggingLevel_Warning, kLogId, mAvailableTaskThreadCounter.TimedWait(0));
        }
        delete next;
    }
    DeleteRetiredTaskThreads(current);
}

void GTaskManager::DeleteRetiredTaskThreads(const GTaskThread* current)
{
    // The objects are moved to a local list under the lock and deleted after it is released, so a
    // thread's destructor never runs under mThreadPoolLock. The calling thread's own object is
    // left for a later call, since its code is still executing.
    std::vector<GTaskThread*> retired;
    {
        GScopedLock lock(mThreadPoolLock, true, nullptr);
        CHK_LOCK_LOG(GLogger::kLoggingLevel_Error, kLogId, lock);
        if (!lock.IsLocked())
            return;
        for (auto it = mRetiredTaskThreads.begin(); it != mRetiredTaskThreads.end();)
        {
            if (*it == current)
            {
                ++it;
                continue;
            }
            retired.push_back(*it);
            it = mRetiredTaskThreads.erase(it);
        }
    }
    for (GTaskThread* thread : retired)
        delete thread;
}

bool GTaskManager::RetireIdleTaskThread(GTaskThread* thread)
{
    // A retiring thread cannot delete itself, so each call first deletes those that retired
    // earlier. The last one to retire stays in mRetiredTaskThreads until another thread calls this
    // or the pool is destroyed.
    DeleteRetiredTaskThreads(thread);
    GScopedLock lock(mThreadPoolLock, true, nullptr);
    CHK_LOCK_LOG(GLogger::kLoggingLevel_Error, kLogId, lock);
    // The pool never shrinks below its base size this way. If the base were 2 and four threads
    // were listed, two could retire and the third to ask would get false.
    if (!lock.IsLocked() || mTaskThreads.size() <= kBaseNumTaskThreads)
        return false;
    auto it = std::find(mTaskThreads.begin(), mTaskThreads.end(), thread);
    // Its idle count, unless a queued task has just reserved it.
    if (it == mTaskThreads.end() || mAvailableTaskThreadCounter.TimedWait(0) != CoreErrorCodes::kSuccess)
        return false;
    // The count was taken above only after the thread was found in the list; testing in the other
    // order would lose a count for a thread that is not listed. True tells the caller that the
    // pool no longer lists the thread.
    mTaskThreads.erase(it);
    mRetiredTaskThreads.push_back(thread);
    GLogger::GetSharedInstance().LogInfo(kLogId, "Idle task thread left the pool, count=%d",
                                         static_cast<int>(mTaskThreads.size()));
    return true;
}

bool GTaskManager::ReleaseMemoryOfIdlePool()
{
    // The queue's lock comes before the thread-pool lock, never under it.
    if (mTaskQueue.GetQueuedTaskCount() != 0)
        return false;
    {
        // Idle means an empty queue, a pool back at its base size and no busy thread; failing any
        // of these gives false. True is returned for a resting pool even if its memory was
        // released earlier.
        GScopedLock lock(mThreadPoolLock, true, nullptr);
        CHK_LOCK_LOG(GLogger::kLoggingLevel_Error, kLogId, lock);
        if (!lock.IsLocked() || mTaskThreads.size() > kBaseNumTaskThreads)
            return false;
        for (GTaskThread* thread : mTaskThreads)
            if (thread->IsBusy())
                return false;
    }
    // Once per rest, not after every task: giving the allocator's free
    // pages back costs a one-face request as much again as its own work.
    if (!mIdleMemoryReleased.exchange(true))
        GSystem::OSReleaseFreeMemory();
    return true;
}

// ---- The schedule ------------------------------------------------------------------

TUInt32 GTaskManager::ScheduleTask(const TTaskHandlerPtr& handler, TUInt64 executionTime, TUInt64 repeatInterval)
{
    CHK_NULL(GLogger::kLoggingLevel_Error, kLogId, handler, CoreErrorCodes::kInvalidParam);
    GScopedLock lock(mTaskHandlerLock, true, nullptr);
    CHK_LOCK(GLogger::kLoggingLevel_Error, kLogId, lock);
    const std::string& taskID = handler->GetTaskID();
    // One identifier holds one handler. A second handler with the same lower-cased identifier is
    // refused and the first keeps its times; RescheduleTask is the way to change them.
    CHK_COND(GLogger::kLoggingLevel_Debug, kLogId, mTaskHandlerMap.count(taskID) != 0,
             CoreErrorCodes::kItemAlreadyExists);
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, handler->SetSchedulingTimes(executionTime, repeatInterval, false));
    mTaskHandlerMap[taskID] = handler;
    GLogger::GetSharedInstance().LogInfo(kLogId, "Scheduled task id=%s", taskID.c_str());
    if (!mSchedulerThread)
        return CoreErrorCodes::kSuccess;
    // A task due now (every request) is queued here, as the scheduler's pass
    // would queue it, without waiting for that thread to wake; one that
    // cannot be queued is left to the next pass.
    if (executionTime <= GetCurrentTime() && QueueTask(handler) == CoreErrorCodes::kSuccess)
        return CoreErrorCodes::kSuccess;
    // Reached for a later time, or when queueing failed. With the clock at 1000, a task for 1000
    // is queued above, while one for 1060 wakes the scheduler so that it can take the new time
    // into account. The caller gets success either way, because the task is in the schedule.
    mSchedulerThread->WakeUp();
    return CoreErrorCodes::kSuccess;
}

TUInt32 GTaskManager::RescheduleTask(const std::string& taskID, TUInt64 executionTime, TUInt64 repeatInterval)
{
    return RescheduleTask(taskID, executionTime, repeatInterval, false);
}

TUInt32 GTaskManager::RescheduleTask(const std::string& taskID, TUInt64 executionTime, TUInt64 repeatInterval,
                                     bool clearActive)
{
    GScopedLock lock(mTaskHandlerLock, true, nullptr);
    CHK_LOCK(GLogger::kLoggingLevel_Error, kLogId, lock);
    // The lookup locks mTaskHandlerLock again on this thread, as do the nested calls in
    // ExecuteTaskNow and ProcessCompletedTaskHandler, so that mutex has to stay recursive. Keeping
    // the lock from lookup to update stops the entry from being removed in between.
    TTaskHandlerPtr handler = GetTaskHandlerForTaskID(taskID);
    CHK_NULL(GLogger::kLoggingLevel_Error, kLogId, handler, CoreErrorCodes::kNotFound);
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            handler->SetSchedulingTimes(executionTime, repeatInterval, clearActive));
    GLogger::GetSharedInstance().LogInfo(kLogId, "Rescheduled task id=%s", handler->GetTaskID().c_str());
    if (mSchedulerThread)
        mSchedulerThread->WakeUp();
    return CoreErrorCodes::kSuccess;
}

TUInt32 GTaskManager::ExecuteTaskNow(const std::string& taskID)
{
    GScopedLock lock(mTaskHandlerLock, true, nullptr);
    CHK_LOCK(GLogger::kLoggingLevel_Error, kLogId, lock);
    TTaskHandlerPtr handler = GetTaskHandlerForTaskID(taskID);
    CHK_NULL(GLogger::kLoggingLevel_Debug, kLogId, handler, CoreErrorCodes::kNotFound);
    // Only the time changes; the repeat interval is passed through and the active flag is left
    // alone. A task that is already queued or running is therefore not queued a second time beside
    // itself.
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            RescheduleTask(taskID, kExecutionTime_Now, handler->GetRepeatInterval()));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GTaskManager::UnscheduleTask(const std::string& taskID)
{
    const std::string lowerID = GStringUtils::OSToLowerCase(taskID);
    GScopedLock lock(mTaskHandlerLock, true, nullptr);
    CHK_LOCK(GLogger::kLoggingLevel_Error, kLogId, lock);
    auto it = mTaskHandlerMap.find(lowerID);
    CHK_COND(GLogger::kLoggingLevel_Debug, kLogId, it == mTaskHandlerMap.end(), CoreErrorCodes::kNotFound);
    // Removes just the schedule entry. A run already queued or in progress goes on, held by its
    // shared pointer, and ProcessCompletedTaskHandler later finds no entry and only clears the
    // active flag.
    mTaskHandlerMap.erase(it);
    GLogger::GetSharedInstance().LogInfo(kLogId, "Unscheduled task id=%s", lowerID.c_str());
    return CoreErrorCodes::kSuccess;
}

bool GTaskManager::IsTaskScheduled(const std::string& taskID)
{
    // A one-shot task counts as scheduled during its run too, since its entry is removed only
    // afterwards. A failed lock reads as not scheduled.
    return GetTaskHandlerForTaskID(taskID) != nullptr;
}

TTaskHandlerPtr GTaskManager::GetTaskHandlerForTaskID(const std::string& taskID)
{
    GScopedLock lock(mTaskHandlerLock, true, nullptr);
    CHK_LOCK_LOG(GLogger::kLoggingLevel_Error, kLogId, lock);
    if (!lock.IsLocked())
        return TTaskHandlerPtr();
    auto it = mTaskHandlerMap.find(GStringUtils::OSToLowerCase(taskID));
    CHK_COND_LOG(GLogger::kLoggingLevel_Debug, kLogId, it == mTaskHandlerMap.end(), CoreErrorCodes::kNotFound);
    return it == mTaskHandlerMap.end() ? TTaskHandlerPtr() : it->second;
}

// ---- Stopping one task -------------------------------------------------------------

TUInt32 GTaskManager::StopTask(const std::string& taskID)
{
    TTaskHandlerPtr removed;
    // The queue is tried first: a task found there can be withdrawn completely, while a running
    // one can only be told to stop through its thread.
    if (mTaskQueue.RemoveTaskWithID(taskID, removed) == CoreErrorCodes::kSuccess)
    {
        // The run never starts: the schedule, the active flag and the
        // thread reserved for it are put as if it had run.
        {
            GScopedLock lock(mTaskHandlerLock, true, nullptr);
            CHK_LOCK(GLogger::kLoggingLevel_Error, kLogId, lock);
            auto it = mTaskHandlerMap.find(removed->GetTaskID());
            // While this handler waited, its identifier may have been unscheduled and given to
            // another one. Comparing the objects keeps the newer handler's entry from being erased
            // or moved to a new time.
            const bool scheduled = it != mTaskHandlerMap.end() && it->second == removed;
            if (scheduled && removed->IsRepeatingTask())
            {
                // The skipped run counts as ending now: stopped at 1000 with an interval of 60,
                // the next run is due at 1060. Clearing the active flag in the same step lets a
                // later scheduler pass queue it again.
                const TUInt64 interval = removed->GetRepeatInterval();
                CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId,
                            removed->SetSchedulingTimes(GetCurrentTime() + interval, interval, true));
            }
            else
            {
                if (scheduled)
                    mTaskHandlerMap.erase(it);
                CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId, removed->SetIsActive(false));
            }
        }
        CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId, mAvailableTaskThreadCounter.Post());
        GLogger::GetSharedInstance().LogInfo(kLogId, "Removed queued task: %s", removed->GetTaskID().c_str());
        // Called after the schedule's lock has been released, so a handler's own code does not run
        // under it and may call back into the manager.
        removed->HandleStoppedBeforeRun();
        return CoreErrorCodes::kSuccess;
    }

    GScopedLock lock(mThreadPoolLock, true, nullptr);
    CHK_LOCK(GLogger::kLoggingLevel_Error, kLogId, lock);
    for (GTaskThread* thread : mTaskThreads)
    {
        CHK_NULL(GLogger::kLoggingLevel_Error, kLogId, thread, CoreErrorCodes::kNullPointer);
        if (thread->StopTaskIfMatchesID(taskID) == CoreErrorCodes::kSuccess)
            return CoreErrorCodes::kSuccess;
    }
    return CoreErrorCodes::kNotFound;
}

// ---- Threads -------------------------------------------------------------------

GTaskThread* GTaskManager::GetCurrentTaskThread()
{
    // A task thread knows itself. Finding it among every thread, under two
    // locks, cost the stop checks between a scan's thousands of faces
    // several milliseconds.
    if (GTaskThread* own = GTaskThread::Current(); own != nullptr && own->IsThreadOf(*this))
        return own;
    // A thread the system did not start (the main thread at start and
    // stop, a library's own) is no task thread: that is the answer, not a
    // fault.
    GThread* current = GThread::GetCurrentThreadObject();
    // The list is searched by pointer before the cast, so a thread belonging to something else
    // yields null here.
    if (current == nullptr || !IsTaskManagerThread(current))
        return nullptr;
    return dynamic_cast<GTaskThread*>(current);
}

bool GTaskManager::IsCurrentTaskThreadStopping()
{
    GTaskThread* thread = GetCurrentTaskThread();
    // A caller outside the pool gets false, so shared code can ask this from any thread.
    return thread != nullptr && thread->IsTaskStopping();
}

GLogger::LoggingLevel GTaskManager::StoppedOrErrorLevel(TUInt32 code)
{
    // Being stopped is an expected way for a task to end, so it is logged as information; other
    // codes keep the error level.
    return code == CoreErrorCodes::kStopped ? GLogger::kLoggingLevel_Info : GLogger::kLoggingLevel_Error;
}

bool GTaskManager::IsTaskManagerThread(const GThread* thread)
{
    GScopedLock lock(mThreadPoolLock, true, nullptr);
    CHK_LOCK_LOG(GLogger::kLoggingLevel_Error, kLogId, lock);
    return lock.IsLocked() && std::find(mTaskThreads.begin(), mTaskThreads.end(), thread) != mTaskThreads.end();
}

TUInt32 GTaskManager::GetNumTaskManagerThreads()
{
    GScopedLock lock(mThreadPoolLock, true, nullptr);
    CHK_LOCK_LOG(GLogger::kLoggingLevel_Error, kLogId, lock);
    return lock.IsLocked() ? static_cast<TUInt32>(mTaskThreads.size()) : 0;
}

TUInt32 GTaskManager::EnsureAvailableTaskThread()
{
    GScopedLock lock(mThreadPoolLock, true, nullptr);
    CHK_LOCK(GLogger::kLoggingLevel_Error, kLogId, lock);
    // A time of 0 asks without blocking. Success reserves an idle thread for the task about to be
    // queued, a timeout means none is idle, and any other code is a real failure passed to the
    // caller.
    const TUInt32 waitErr = mAvailableTaskThreadCounter.TimedWait(0);
    if (waitErr == CoreErrorCodes::kSuccess)
        return CoreErrorCodes::kSuccess;
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, waitErr != GTimedWaitable::kWaitTimedOutErr, waitErr);
    // Every thread busy and the pool full: the task waits in the queue.
    if (mTaskThreads.size() >= GetMaxNumTaskThreads())
        return CoreErrorCodes::kSuccess;
    // With a maximum of 4 and three busy threads, a fourth is added: its Post raises the count
    // from 0 to 1 and the wait below takes it back to 0 for this task. The waits on this counter
    // in the manager are made under mThreadPoolLock, so nobody else can take the new count first.
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, AddNewTaskThread());
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, mAvailableTaskThreadCounter.TimedWait(0));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GTaskManager::AddNewTaskThread()
{
    GScopedLock lock(mThreadPoolLock, true, nullptr);
    CHK_LOCK(GLogger::kLoggingLevel_Error, kLogId, lock);
    GTaskThread* thread = NewTaskThread();
    CHK_NULL(GLogger::kLoggingLevel_Error, kLogId, thread, CoreErrorCodes::kNullPointer);
    // Listed before it runs, so that the thread is already known to the pool when its code starts.
    // The list holds a plain pointer, and the manager deletes the object.
    mTaskThreads.push_back(thread);
    thread->RunThread();
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, mAvailableTaskThreadCounter.Post());
    GLogger::GetSharedInstance().LogInfo(kLogId, "Created new task thread, count=%d",
                                         static_cast<int>(mTaskThreads.size()));
    return CoreErrorCodes::kSuccess;
}

GTaskThread* GTaskManager::NewTaskThread()
{
    return new GTaskThread(*this);
}

// ---- Queueing and completion -------------------------------------------------------

void GTaskManager::PlaceTaskHandlerInQueue(const TTaskHandlerPtr& handler)
{
    mTaskQueue.QueueTask(handler);
}

TUInt32 GTaskManager::QueueTask(const TTaskHandlerPtr& handler)
{
    CHK_NULL(GLogger::kLoggingLevel_Error, kLogId, handler, CoreErrorCodes::kInvalidParam);
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, EnsureAvailableTaskThread());
    // The flag is set before the handler enters the queue. Set afterwards, it could overwrite the
    // clearing done by a run that had already finished, and the task would count as active for
    // good and never be queued again.
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, handler->SetIsActive(true));
    mIdleMemoryReleased = false;
    PlaceTaskHandlerInQueue(handler);
    return CoreErrorCodes::kSuccess;
}

TUInt32 GTaskManager::QueueScheduledHandlers(const std::function<bool(const GTaskHandler&)>& isDue,
                                             std::vector<TTaskHandlerPtr>* queued)
{
    // Held for the whole pass: a run that completes meanwhile needs this lock to change the
    // schedule, so the map cannot change under the loop. It also guards the queued list, which for
    // at-shutdown tasks is the member Stop reads.
    GScopedLock lock(mTaskHandlerLock, true, nullptr);
    CHK_LOCK(GLogger::kLoggingLevel_Error, kLogId, lock);
    for (const auto& entry : mTaskHandlerMap)
    {
        const TTaskHandlerPtr& handler = entry.second;
        if (!handler)
        {
            GLogger::GetSharedInstance().LogError(kLogId, "Attempt to queue a NULL task handler");
            continue;
        }
        // A handler that cannot be queued stays inactive: the next pass
        // tries again.
        if (!handler->IsActive() && isDue(*handler) && QueueTask(handler) == CoreErrorCodes::kSuccess && queued)
            queued->push_back(handler);
    }
    return CoreErrorCodes::kSuccess;
}

TUInt32 GTaskManager::QueueTaskHandlersDueForExecution()
{
    if (!mStarted)
        return CoreErrorCodes::kSuccess;
    // Read once, so that every handler in the pass is judged against the same moment.
    const TUInt64 now = GetCurrentTime();
    return QueueScheduledHandlers([now](const GTaskHandler& handler) { return handler.GetExecutionTime() <= now; },
                                  nullptr);
}

TUInt32 GTaskManager::QueueShutdownTaskHandlersForExecution()
{
    return QueueScheduledHandlers([](const GTaskHandler& handler) { return handler.IsShutdownTask(); },
                                  &mQueuedShutdownTasks);
}

TUInt32 GTaskManager::TaskThreadCompleted(GTaskThread* thread, const TTaskHandlerPtr& handler)
{
    CHK_NULL(GLogger::kLoggingLevel_Error, kLogId, thread, CoreErrorCodes::kInvalidParam);
    // The count is returned before the handler is processed, so an error in the schedule step does
    // not keep a finished thread from being reserved again.
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, mAvailableTaskThreadCounter.Post());
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, ProcessCompletedTaskHandler(handler));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GTaskManager::ProcessCompletedTaskHandler(const TTaskHandlerPtr& handler)
{
    CHK_NULL(GLogger::kLoggingLevel_Error, kLogId, handler, CoreErrorCodes::kInvalidParam);
    GScopedLock lock(mTaskHandlerLock, true, nullptr);
    CHK_LOCK(GLogger::kLoggingLevel_Error, kLogId, lock);
    const std::string& taskID = handler->GetTaskID();
    auto it = mTaskHandlerMap.find(taskID);
    if (it == mTaskHandlerMap.end())
    {
        GLogger::GetSharedInstance().LogDebug(kLogId, "Processing completed task handler (%s) which is no longer scheduled",
                                              taskID.c_str());
        // The flag is cleared even without an entry: WaitForShutdownTasks polls it, and the same
        // handler object may be scheduled again.
        return handler->SetIsActive(false);
    }
    if (it->second != handler)
    {
        GLogger::GetSharedInstance().LogDebug(
            kLogId, "Processing completed task handler (%s) with different scheduled handler object", taskID.c_str());
        return handler->SetIsActive(false);
    }
    if (!handler->IsRepeatingTask())
    {
        // The entry goes before the flag is cleared, so whoever sees a one-shot task turn inactive
        // after its run no longer finds that run's entry in the schedule.
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, UnscheduleTask(taskID));
        return handler->SetIsActive(false);
    }
    // A later time set during the run stands; otherwise the next run is
    // due one interval after this one ended.
    const TUInt64 now = GetCurrentTime();
    // A run that started at 1000 with an interval of 60 and ended at 1007 is next due at 1067, so
    // runs neither overlap nor pile up after a slow one. Had the task set its time to 5000 during
    // the run, 5000 would stay.
    if (handler->GetExecutionTime() <= now)
    {
        const TUInt64 interval = handler->GetRepeatInterval();
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, RescheduleTask(taskID, now + interval, interval, true));
    }
    return handler->SetIsActive(false);
}

// ---- The report ------------------------------------------------------------------

const std::string& GTaskManager::GetTopTaskThreadCountKey()
{
    // The key is built on first use and lives until the process ends, so the reference stays valid
    // for callers; the other report keys below work the same way.
    static const std::string s("taskmgr_thread_count");
    return s;
}

const std::string& GTaskManager::GetTopTaskIsRunningKey()
{
    static const std::string s("running");
    return s;
}

const std::string& GTaskManager::GetTopTaskExecutionTimeKey()
{
    static const std::string s("time");
    return s;
}

const std::string& GTaskManager::GetTopTaskRepeatIntervalKey()
{
    static const std::string s("interval");
    return s;
}

const std::string& GTaskManager::GetTopTaskExecutionTimeShutdownValue()
{
    static const std::string s("shutdown");
    return s;
}

TUInt32 GTaskManager::Top(GKVTree& tree)
{
    TTaskHandlerMap tasks;
    {
        GScopedLock lock(mTaskHandlerLock, true, nullptr);
        CHK_LOCK(GLogger::kLoggingLevel_Error, kLogId, lock);
        // Copying the map keeps the handlers alive through their shared pointers and lets the
        // report be built without holding up the schedule. The lock is released before the pool's
        // is taken.
        tasks = mTaskHandlerMap;
    }
    {
        // Runs whose task was unscheduled while they ran.
        GScopedLock lock(mThreadPoolLock, true, nullptr);
        CHK_LOCK(GLogger::kLoggingLevel_Error, kLogId, lock);
        for (GTaskThread* thread : mTaskThreads)
        {
            CHK_NULL(GLogger::kLoggingLevel_Error, kLogId, thread, CoreErrorCodes::kNullPointer);
            TTaskHandlerPtr handler = thread->GetTaskHandler();
            // The scheduled handler wins when a running one has the same identifier, so each
            // identifier appears once.
            if (handler && tasks.count(handler->GetTaskID()) == 0)
                tasks[handler->GetTaskID()] = handler;
        }
    }
    // Cleared only after both lists were read, so a lock that fails up there leaves the caller's
    // tree as it was.
    tree.Clear();
    tree.SetValueForKey(GValue(GetNumTaskManagerThreads()), GetTopTaskThreadCountKey());
    for (const auto& entry : tasks)
    {
        const TTaskHandlerPtr& handler = entry.second;
        CHK_NULL(GLogger::kLoggingLevel_Error, kLogId, handler, CoreErrorCodes::kNullPointer);
        GKVTree task;
        // True for a task that is still waiting in the queue as well, because the active flag is
        // set at queueing.
        task.SetValueForKey(GValue(handler->IsActive()), GetTopTaskIsRunningKey());
        const TUInt64 executionTime = handler->GetExecutionTime();
        task.SetValueForKey(GValue(executionTime == kExecutionTime_AtShutdown
                                       ? GetTopTaskExecutionTimeShutdownValue()
                                       : GDateTime(executionTime).GetAsISO8601String(true)),
                            GetTopTaskExecutionTimeKey());
        // Only the low 32 bits are reported: an interval of 4294967356 seconds would appear as 60.
        task.SetValueForKey(GValue(static_cast<TUInt32>(handler->GetRepeatInterval() & 0xFFFFFFFFu)),
                            GetTopTaskRepeatIntervalKey());
        tree.SetValueForKey(GValue(task), entry.first);
    }
    return CoreErrorCodes::kSuccess;
}
