#pragma once

// GTaskQueue: the one first-in, first-out queue of task handlers that are
// due. The task manager appends (QueueTask); every task thread takes from the
// front (DequeueTask), and the handler is attached to the taking thread
// under the queue's lock before it leaves the queue, so a queued or running
// task is always found in exactly one place (the queue or one thread).
//
// The threads wait without a time limit when they ask for none: an idle pool
// costs no wake-ups. A handler wakes the thread that began to wait last, so
// that under a light load the same few threads serve and the others reach
// their idle time (and can leave the pool). Any thread may call any
// operation. Checks log under "TaskQueue".

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include <boost/noncopyable.hpp>

#include "GTaskHandler.h"
#include "GTypes.h"

class GTaskManager;

class GTaskQueue : private boost::noncopyable
{
public:
    // A wait without limit for DequeueTask.
    static constexpr TUInt32 kWaitForever = 0xFFFFFFFF;

    explicit GTaskQueue(GTaskManager& manager);
    virtual ~GTaskQueue();

    // Appends the handler and wakes one waiting thread.
    void QueueTask(const TTaskHandlerPtr& handler);
    // Waits up to waitMs (or kWaitForever) for a handler and takes the front
    // one; empty on a time-out, a failure, or once stopWaiting (asked under
    // the queue's lock) is true. When the front handler cannot be attached to
    // the calling task thread it stays queued and is returned all the same,
    // for the thread to sort out.
    TTaskHandlerPtr DequeueTask(TUInt32 waitMs, const std::function<bool()>& stopWaiting = {});
    // Wakes every waiting thread to ask its stopWaiting again; for a caller
    // that has just made one of them true.
    void WakeWaitingThreads();
    // Removes the first queued handler with the identifier (any letter
    // case): 0 and the handler in removed, or CoreErrorCodes::kNotFound.
    TUInt32 RemoveTaskWithID(const std::string& taskID, TTaskHandlerPtr& removed);
    TUInt32 RemoveTaskWithID(const std::string& taskID);
    // The number of handlers waiting.
    size_t GetQueuedTaskCount() const;

    virtual GTaskManager& GetTaskManager();
    // Attaches the handler to the calling thread when that is a task thread
    // of the manager; 0 without attaching on any other thread.
    virtual TUInt32 AttachTaskHandlerToCurrentTaskThread(const TTaskHandlerPtr& handler);

private:
    GTaskManager& mManager;
    // Wakes and unlists the thread that began to wait last; under mLock.
    void WakeLatestWaiter();

    mutable std::mutex mLock;
    std::deque<TTaskHandlerPtr> mQueue;
    // The conditions of the waiting threads, the latest last.
    std::vector<std::condition_variable*> mWaiters;
};
