#include "GTaskQueue.h"

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GScopedLock.h"
#include "GStringUtils.h"
#include "GTaskManager.h"
#include "GTaskThread.h"

namespace
{
const char* const kLogId = "TaskQueue";
}

GTaskQueue::GTaskQueue(GTaskManager& manager) : mManager(manager), mQueueSemaphore(0)
{
}

GTaskQueue::~GTaskQueue() = default;

GTaskManager& GTaskQueue::GetTaskManager()
{
    return mManager;
}

void GTaskQueue::QueueTask(const TTaskHandlerPtr& handler)
{
    GScopedLock lock(mLock, true, nullptr);
    CHK_LOCK_LOG(GLogger::kLoggingLevel_Error, kLogId, lock);
    mQueue.push_back(handler);
    CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId, mQueueSemaphore.Post());
}

TTaskHandlerPtr GTaskQueue::DequeueTask(TUInt32 waitMs)
{
    if (waitMs == kWaitForever)
    {
        const TUInt32 err = mQueueSemaphore.Wait();
        CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId, err);
        if (err != CoreErrorCodes::kSuccess)
            return TTaskHandlerPtr();
    }
    else if (mQueueSemaphore.TimedWait(waitMs) != CoreErrorCodes::kSuccess)
    {
        return TTaskHandlerPtr();
    }

    GScopedLock lock(mLock, true, nullptr);
    CHK_LOCK_LOG(GLogger::kLoggingLevel_Error, kLogId, lock);
    if (!lock.IsLocked())
        return TTaskHandlerPtr();
    // The count belonged to a handler that RemoveTaskWithID took out.
    CHK_COND_LOG(GLogger::kLoggingLevel_Warning, kLogId, mQueue.empty(), CoreErrorCodes::kError);
    if (mQueue.empty())
        return TTaskHandlerPtr();
    TTaskHandlerPtr handler = mQueue.front();
    CHK_NULL_LOG(GLogger::kLoggingLevel_Error, kLogId, handler, CoreErrorCodes::kNullPointer);
    if (!handler)
        return TTaskHandlerPtr();

    const TUInt32 attachErr = AttachTaskHandlerToCurrentTaskThread(handler);
    CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId, attachErr);
    if (attachErr != CoreErrorCodes::kSuccess)
    {
        // Left for a later take; the count goes back with it.
        CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId, mQueueSemaphore.Post());
        return handler;
    }
    mQueue.pop_front();
    return handler;
}

TUInt32 GTaskQueue::RemoveTaskWithID(const std::string& taskID, TTaskHandlerPtr& removed)
{
    const std::string lowerID = GStringUtils::OSToLowerCase(taskID);
    GScopedLock lock(mLock, true, nullptr);
    CHK_LOCK(GLogger::kLoggingLevel_Error, kLogId, lock);
    for (auto it = mQueue.begin(); it != mQueue.end(); ++it)
    {
        CHK_NULL(GLogger::kLoggingLevel_Error, kLogId, *it, CoreErrorCodes::kNullPointer);
        if ((*it)->GetTaskID() != lowerID)
            continue;
        removed = *it;
        mQueue.erase(it);
        // Take the removed handler's count when no waiting thread has taken
        // it yet, so that no thread wakes for an empty queue. Counts are
        // interchangeable, so this never strands another handler.
        (void)mQueueSemaphore.TimedWait(0);
        return CoreErrorCodes::kSuccess;
    }
    return CoreErrorCodes::kNotFound;
}

TUInt32 GTaskQueue::RemoveTaskWithID(const std::string& taskID)
{
    TTaskHandlerPtr removed;
    return RemoveTaskWithID(taskID, removed);
}

size_t GTaskQueue::GetQueuedTaskCount() const
{
    GScopedLock lock(mLock, true, nullptr);
    CHK_LOCK_LOG(GLogger::kLoggingLevel_Error, kLogId, lock);
    return lock.IsLocked() ? mQueue.size() : 0;
}

TUInt32 GTaskQueue::AttachTaskHandlerToCurrentTaskThread(const TTaskHandlerPtr& handler)
{
    GTaskThread* thread = GetTaskManager().GetCurrentTaskThread();
    if (thread == nullptr)
        return CoreErrorCodes::kSuccess;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, thread->SetTaskHandler(handler));
    return CoreErrorCodes::kSuccess;
}
