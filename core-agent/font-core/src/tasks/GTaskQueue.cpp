#include "GTaskQueue.h"

#include <chrono>

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GStringUtils.h"
#include "GTaskManager.h"
#include "GTaskThread.h"

namespace
{
const char* const kLogId = "TaskQueue";
}

GTaskQueue::GTaskQueue(GTaskManager& manager) : mManager(manager)
{
}

GTaskQueue::~GTaskQueue() = default;

GTaskManager& GTaskQueue::GetTaskManager()
{
    return mManager;
}

void GTaskQueue::QueueTask(const TTaskHandlerPtr& handler)
{
    {
        std::lock_guard<std::mutex> guard(mLock);
        mQueue.push_back(handler);
    }
    mQueueChanged.notify_one();
}

TTaskHandlerPtr GTaskQueue::DequeueTask(TUInt32 waitMs, const std::function<bool()>& stopWaiting)
{
    std::unique_lock<std::mutex> lock(mLock);
    const auto ready = [&] { return !mQueue.empty() || (stopWaiting && stopWaiting()); };
    if (waitMs == kWaitForever)
        mQueueChanged.wait(lock, ready);
    else if (!mQueueChanged.wait_for(lock, std::chrono::milliseconds(waitMs), ready))
        return TTaskHandlerPtr();
    if (mQueue.empty())
        return TTaskHandlerPtr();
    TTaskHandlerPtr handler = mQueue.front();
    CHK_NULL_LOG(GLogger::kLoggingLevel_Error, kLogId, handler, CoreErrorCodes::kNullPointer);
    if (!handler)
    {
        mQueue.pop_front();
        return TTaskHandlerPtr();
    }

    const TUInt32 attachErr = AttachTaskHandlerToCurrentTaskThread(handler);
    CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId, attachErr);
    if (attachErr != CoreErrorCodes::kSuccess)
    {
        // Left for a later take, by another thread if one waits.
        lock.unlock();
        mQueueChanged.notify_one();
        return handler;
    }
    mQueue.pop_front();
    return handler;
}

void GTaskQueue::WakeWaitingThreads()
{
    // Taken once first: a thread between its question and its wait holds
    // the lock, so it is either waiting already or asks afresh.
    {
        std::lock_guard<std::mutex> guard(mLock);
    }
    mQueueChanged.notify_all();
}

TUInt32 GTaskQueue::RemoveTaskWithID(const std::string& taskID, TTaskHandlerPtr& removed)
{
    const std::string lowerID = GStringUtils::OSToLowerCase(taskID);
    std::lock_guard<std::mutex> guard(mLock);
    for (auto it = mQueue.begin(); it != mQueue.end(); ++it)
    {
        CHK_NULL(GLogger::kLoggingLevel_Error, kLogId, *it, CoreErrorCodes::kNullPointer);
        if ((*it)->GetTaskID() != lowerID)
            continue;
        removed = *it;
        mQueue.erase(it);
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
    std::lock_guard<std::mutex> guard(mLock);
    return mQueue.size();
}

TUInt32 GTaskQueue::AttachTaskHandlerToCurrentTaskThread(const TTaskHandlerPtr& handler)
{
    GTaskThread* thread = GetTaskManager().GetCurrentTaskThread();
    if (thread == nullptr)
        return CoreErrorCodes::kSuccess;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, thread->SetTaskHandler(handler));
    return CoreErrorCodes::kSuccess;
}
