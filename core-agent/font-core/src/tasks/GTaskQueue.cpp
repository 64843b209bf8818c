#include "GTaskQueue.h"

#include <algorithm>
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
    std::lock_guard<std::mutex> guard(mLock);
    mQueue.push_back(handler);
    WakeLatestWaiter();
}

void GTaskQueue::WakeLatestWaiter()
{
    // Under the lock: a waiter's condition lives as long as its wait, which
    // needs the lock to end. Taken off the list, so that the next handler
    // wakes the next waiter.
    if (mWaiters.empty())
        return;
    std::condition_variable* waiter = mWaiters.back();
    mWaiters.pop_back();
    waiter->notify_one();
}

TTaskHandlerPtr GTaskQueue::DequeueTask(TUInt32 waitMs, const std::function<bool()>& stopWaiting)
{
    std::unique_lock<std::mutex> lock(mLock);
    const auto ready = [&] { return !mQueue.empty() || (stopWaiting && stopWaiting()); };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    std::condition_variable woken;
    while (!ready())
    {
        mWaiters.push_back(&woken);
        bool timedOut = false;
        if (waitMs == kWaitForever)
            woken.wait(lock);
        else
            timedOut = woken.wait_until(lock, deadline) == std::cv_status::timeout;
        // Still listed after a time-out or a spurious wake-up.
        mWaiters.erase(std::remove(mWaiters.begin(), mWaiters.end(), &woken), mWaiters.end());
        if (timedOut)
            break;
    }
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
        WakeLatestWaiter();
        return handler;
    }
    mQueue.pop_front();
    return handler;
}

void GTaskQueue::WakeWaitingThreads()
{
    // Under the lock: a thread between its question and its wait holds it,
    // so it is either listed already or asks afresh.
    std::lock_guard<std::mutex> guard(mLock);
    for (std::condition_variable* waiter : mWaiters)
        waiter->notify_one();
    mWaiters.clear();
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
