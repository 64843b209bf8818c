/*
 * Runs the loop of one task thread: it takes a due handler from the manager's queue, runs it,
 * reports its end to the manager, and then waits again or leaves the pool. The queue normally
 * attaches the handler to this thread while taking it out. From then until CompleteTask detaches
 * it, the handler and its stop flag are shared under mLock, through which other threads see what
 * runs here and ask it to stop. Notifications take their name from the attached handler, so they
 * belong inside a run.
 */
#include "GTaskThread.h"

#include "CoreErrorCodes.h"
#include "GAgentConstants.h"
#include "GCheck.h"
#include "GScopedLock.h"
#include "GScopedManagedMemory.h"
#include "GSqliteDatabaseConnMgr.h"
#include "GSqliteResultset.h"
#include "GStringUtils.h"
#include "GTaskManager.h"
#include "GAgentIFTaskProxy.h"
#include "GTaskQueue.h"

namespace
{
const char* const kLogId = "TaskManager";
// The task thread whose loop runs on this thread.
thread_local GTaskThread* tCurrent = nullptr;
const char* const kTypeKey = GAgentConstants::kStrTaskProgress_typeKey;
const char* const kDataKey = GAgentConstants::kStrTaskProgress_dataKey;

// "taskthr" and the next number of the process: 1 for the first thread.
std::string NextBaseName()
{
    static GMutex sCounterLock;
    static TUInt32 sCounter = 0;
    GScopedLock lock(sCounterLock, true, nullptr);
    CHK_LOCK_LOG(GLogger::kLoggingLevel_Error, kLogId, lock);
    return "taskthr" + GStringUtils::AsciiStringFromUnsignedNumber(++sCounter);
}

GKVTree NotificationTree(const char* type)
{
    GKVTree tree;
    tree.SetValueForKey(GValue(type), kTypeKey);
    return tree;
}
}  // namespace

GTaskThread::GTaskThread(GTaskManager& manager)
    : GThread(&GTaskThread::RunTaskThreadFunc, nullptr), mManager(manager), mStopFlag(false), mBaseName(NextBaseName())
{
    SetName(mBaseName);
}

// Joined before this class's members go: a thread that has just left the
// pool may still be on its way out of its loop, reading them, when another
// one deletes the retired threads.
GTaskThread::~GTaskThread()
{
    StopThread(true);
}

unsigned int GTaskThread::RunTaskThreadFunc(GThread* thread)
{
    GTaskThread* taskThread = dynamic_cast<GTaskThread*>(thread);
    CHK_NULL(GLogger::kLoggingLevel_Error, kLogId, taskThread, CoreErrorCodes::kNullPointer);
    return taskThread->RunTaskThread();
}

GTaskThread* GTaskThread::Current()
{
    // Null on a thread that is not inside RunTaskThread, such as the one that sends notices.
    return tCurrent;
}

TUInt32 GTaskThread::RunTaskThread()
{
    // Set for the loop's run: the manager deletes a task thread only once
    // its loop has ended.
    struct SCurrent
    {
        explicit SCurrent(GTaskThread* thread) { tCurrent = thread; }
        ~SCurrent() { tCurrent = nullptr; }
    } const current(this);
    // The first thread is called "(idle) - taskthr1" while it waits and "job-a - taskthr1" while
    // it runs the task job-a.
    const std::string idleName = "(idle) - " + mBaseName;
    SetName(idleName);
    // The queue asks this under its own lock, before a wait and after each wake-up, so a thread
    // waiting without limit must be woken to notice a stop. A handler that is already queued is
    // still handed out when this is true.
    const auto stopping = [this] { return !ShouldContinueRunning(); };
    // Set once the pool is at rest: the thread then waits without a limit.
    bool atRest = false;
    while (ShouldContinueRunning())
    {
        TTaskHandlerPtr dequeued = GetTaskQueue().DequeueTask(
            atRest ? GTaskQueue::kWaitForever : GetTaskManager().GetTaskThreadIdleTime(), stopping);
        if (!dequeued)
        {
            // At rest, or when asked to stop, there is nothing to retire or release; the loop
            // condition decides whether to go on.
            if (atRest || !ShouldContinueRunning())
                continue;
            // Retiring comes first because the departure of this thread may be what brings the
            // pool down to its base size, which ReleaseMemoryOfIdlePool requires. When neither
            // applies, the thread waits one more idle time and asks again.
            const bool retired = GetTaskManager().RetireIdleTaskThread(this);
            atRest = GetTaskManager().ReleaseMemoryOfIdlePool();
            if (retired)
                break;
            continue;
        }
        // Work ends the rest: the next wait has a limit again, so that memory freed by this task
        // is given back later.
        atRest = false;
        {
            GScopedManagedMemory taskScope;
            // Asked first because SetTaskHandler refuses a busy thread, even for the handler it
            // already holds.
            if (!IsBusy())
            {
                CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId, SetTaskHandler(dequeued));
            }
            SetName(dequeued->GetTaskID() + " - " + mBaseName);
            if (GetTaskHandler() == dequeued)
            {
                CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId, ExecuteTaskHandler());
            }
            else
            {
                // If the thread still holds A when B is at the front, the queue's attach is
                // refused and B stays queued. Completing A here frees the thread, and a later pass
                // can take B.
                GLogger::GetSharedInstance().LogError(kLogId, "Unexpected task handler mismatch, %s",
                                                      dequeued->GetTaskID().c_str());
                CompleteTask();
            }
        }
        // Dropped before the clean-up below, so that a handler with no other owner is destroyed
        // first.
        dequeued.reset();
        SetName(idleName);
        // What this thread's database connections (their cached pages) and
        // finished result sets keep goes back between bursts rather than
        // staying with each idle thread of the pool; the connections go back
        // to their managers. The allocator's free pages go back once the
        // pool is at rest (the manager's ReleaseMemoryOfIdlePool).
        if (GetTaskQueue().GetQueuedTaskCount() == 0)
        {
            GSqliteDatabaseConnMgr::ReleaseCurrentThreadConnections();
            GSqliteResultset::ReleasePooledMemory();
        }
    }
    return CoreErrorCodes::kSuccess;
}

TUInt32 GTaskThread::ExecuteTaskHandler()
{
    TTaskHandlerPtr handler = GetTaskHandler();
    CHK_NULL(GLogger::kLoggingLevel_Error, kLogId, handler, CoreErrorCodes::kNullPointer);
    GLogger::GetSharedInstance().LogInfo(kLogId, "Executing task handler, id=%s", handler->GetTaskID().c_str());
    CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId, ReportTaskStarted());
    // A task taken while the thread is being stopped still runs, but flagged from the beginning,
    // so that it can ask IsTaskStopping and end early.
    if (!ShouldContinueRunning())
        StopTask();
    const TUInt32 taskErr = handler->HandleTask();
    // A failed run is completed like a successful one; the manager is given the handler but not
    // this code.
    if (taskErr != CoreErrorCodes::kSuccess)
        GLogger::GetSharedInstance().LogDebug(kLogId, "Task %s ended with 0x%08X", handler->GetTaskID().c_str(),
                                              taskErr);
    CompleteTask();
    return CoreErrorCodes::kSuccess;
}

void GTaskThread::CompleteTask()
{
    // Detached under the lock, reported after it: the manager's locks are
    // never taken while this thread's lock is held.
    TTaskHandlerPtr handler;
    {
        GScopedLock lock(mLock, true, nullptr);
        CHK_LOCK_LOG(GLogger::kLoggingLevel_Error, kLogId, lock);
        if (!lock.IsLocked())
            return;
        handler = mTaskHandler;
        CHK_NULL_LOG(GLogger::kLoggingLevel_Error, kLogId, handler, CoreErrorCodes::kNullPointer);
        if (!handler)
            return;
        GLogger::GetSharedInstance().LogInfo(kLogId, "Completed task: %s", handler->GetTaskID().c_str());
        // Flag and handler go in one locked step, so a stop meant for this task cannot reach the
        // next one.
        mStopFlag = false;
        mTaskHandler.reset();
    }
    // The manager now settles the schedule: a one-shot task leaves it, a repeating one gets its
    // next time.
    const TUInt32 err = GetTaskManager().TaskThreadCompleted(this, handler);
    CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId, err);
    if (err != CoreErrorCodes::kSuccess)
    {
        // Not left marked as running: the schedule may queue it again.
        CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId, handler->SetIsActive(false));
    }
}

TTaskHandlerPtr GTaskThread::GetTaskHandler() const
{
    GScopedLock lock(mLock, true, nullptr);
    CHK_LOCK_LOG(GLogger::kLoggingLevel_Error, kLogId, lock);
    return lock.IsLocked() ? mTaskHandler : TTaskHandlerPtr();
}

TUInt32 GTaskThread::SetTaskHandler(const TTaskHandlerPtr& handler)
{
    CHK_NULL(GLogger::kLoggingLevel_Error, kLogId, handler, CoreErrorCodes::kInvalidParam);
    GScopedLock lock(mLock, true, nullptr);
    CHK_LOCK(GLogger::kLoggingLevel_Error, kLogId, lock);
    // The condition names the failure: a thread that holds a handler returns kTaskAlreadyBusy and
    // keeps the one it has.
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, mTaskHandler != nullptr, kTaskAlreadyBusy);
    mTaskHandler = handler;
    return CoreErrorCodes::kSuccess;
}

// Unlike CompleteTask, this does not tell the manager, so the handler's active flag and its place
// in the schedule stay as they are.
TUInt32 GTaskThread::ClearTaskHandler()
{
    GScopedLock lock(mLock, true, nullptr);
    CHK_LOCK(GLogger::kLoggingLevel_Error, kLogId, lock);
    mTaskHandler.reset();
    mStopFlag = false;
    return CoreErrorCodes::kSuccess;
}

std::string GTaskThread::GetTaskID() const
{
    TTaskHandlerPtr handler = GetTaskHandler();
    return handler ? handler->GetTaskID() : std::string();
}

bool GTaskThread::IsBusy() const
{
    GScopedLock lock(mLock, true, nullptr);
    CHK_LOCK_LOG(GLogger::kLoggingLevel_Error, kLogId, lock);
    // A failed lock counts as busy, so a thread whose state is unknown is not taken for a free
    // one.
    return !lock.IsLocked() || mTaskHandler != nullptr;
}

bool GTaskThread::IsTaskStopping() const
{
    GScopedLock lock(mLock, true, nullptr);
    CHK_LOCK_LOG(GLogger::kLoggingLevel_Error, kLogId, lock);
    return lock.IsLocked() && mStopFlag;
}

// Only sets a flag; the running task must look at it to end. Without a task nothing is set, so no
// stop is carried over to a later one.
void GTaskThread::StopTask()
{
    GScopedLock lock(mLock, true, nullptr);
    CHK_LOCK_LOG(GLogger::kLoggingLevel_Error, kLogId, lock);
    if (!lock.IsLocked() || !mTaskHandler || mStopFlag)
        return;
    GLogger::GetSharedInstance().LogInfo(kLogId, "Stopping task: %s", mTaskHandler->GetTaskID().c_str());
    mStopFlag = true;
}

TUInt32 GTaskThread::StopTaskIfMatchesID(const std::string& taskID)
{
    // Handler identifiers are compared in lower case: "Job-A" finds the task job-a.
    const std::string lowerID = GStringUtils::OSToLowerCase(taskID);
    GScopedLock lock(mLock, true, nullptr);
    CHK_LOCK(GLogger::kLoggingLevel_Error, kLogId, lock);
    CHK_NULL(GLogger::kLoggingLevel_Debug, kLogId, mTaskHandler, CoreErrorCodes::kNotFound);
    CHK_COND(GLogger::kLoggingLevel_Debug, kLogId, mTaskHandler->GetTaskID() != lowerID, CoreErrorCodes::kNotFound);
    // StopTask locks mLock a second time, so the lock must allow nesting. Holding it from the
    // comparison on ensures that the flagged task is the one that matched. A task already flagged
    // also gives success.
    StopTask();
    return CoreErrorCodes::kSuccess;
}

TUInt32 GTaskThread::ReportTaskStarted()
{
    return PostTaskNotification(NotificationTree(GAgentConstants::kStrTaskProgressType_started));
}

TUInt32 GTaskThread::ReportTaskProgress(const GProgressInfo& progress)
{
    GKVTree tree = NotificationTree(GAgentConstants::kStrTaskProgressType_progress);
    // The progress travels as a plain tree under the data key, beside the type; a "started" notice
    // has the type alone.
    tree.SetValueForKey(GValue(static_cast<const GKVTree&>(progress)), kDataKey);
    return PostTaskNotification(tree);
}

TUInt32 GTaskThread::ReportTaskError(const GErrorInfo& error)
{
    GKVTree tree = NotificationTree(GAgentConstants::kStrTaskProgressType_error);
    tree.SetValueForKey(GValue(static_cast<const GKVTree&>(error)), kDataKey);
    return PostTaskNotification(tree);
}

TUInt32 GTaskThread::PostTaskNotification(const GKVTree& data)
{
    // The identifier comes from this object, not from the calling thread, so another thread can
    // post on its behalf while the task is attached. Once CompleteTask has detached the handler,
    // the identifier is empty. GetTaskID has released mLock before the poster runs.
    return GetTaskManager().PostNotification(GAgentIFTaskProxy::GetNotificationNameForTaskID(GetTaskID()), data);
}

GTaskQueue& GTaskThread::GetTaskQueue()
{
    return mManager.GetTaskQueue();
}

GTaskManager& GTaskThread::GetTaskManager()
{
    return mManager;
}
