#pragma once

// GTaskQueue: the one first-in, first-out queue of task handlers that are
// due. The task manager appends (QueueTask); every task thread takes from the
// front (DequeueTask), and the handler is attached to the taking thread
// under the queue's lock before it leaves the queue, so a queued or running
// task is always found in exactly one place (the queue or one thread).
//
// A semaphore counts the handlers appended; the threads wait on it without
// the lock. RemoveTaskWithID takes a handler out and, when it can, the count
// that belongs to it; a thread that had already taken that count finds the
// queue empty and logs a Warning. Any thread may call any operation. Checks
// log under "TaskQueue".

#include <deque>
#include <string>

#include <boost/noncopyable.hpp>

#include "GMutex.h"
#include "GSemaphore.h"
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

    // Appends the handler and counts it.
    void QueueTask(const TTaskHandlerPtr& handler);
    // Waits up to waitMs for a handler and takes the front one; empty on a
    // time-out or failure. When the front handler cannot be attached to the
    // calling task thread it stays queued (its count given back) and is
    // returned all the same, for the thread to sort out.
    TTaskHandlerPtr DequeueTask(TUInt32 waitMs);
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
    GSemaphore mQueueSemaphore;
    mutable GMutex mLock;
    std::deque<TTaskHandlerPtr> mQueue;
};
