#pragma once

// GTaskHandler: one task of the agent, the base of the message task and of
// every manager's own timed, repeating and at-shutdown tasks. A handler
// carries its task identifier (lower-cased once at construction, so tasks
// match without regard to letter case) and the scheduling state that the
// task manager reads and writes: the execution time (seconds since 1970,
// GTaskManager::kExecutionTime_Now or kExecutionTime_AtShutdown), the repeat
// interval (seconds, GTaskManager::kRepeatInterval_NoRepeat for a one-shot
// task) and the active flag (queued or running). The subclass does its work
// in HandleTask.
//
// Handlers are shared (TTaskHandlerPtr) between the schedule, the queue and
// the task thread that runs one; a repeating handler is the same object run
// after run, so it may keep state between runs. The scheduling state is
// guarded by the handler's own lock, so any thread may read or set it (a
// repeating task may set its next time during its run). Checks log under
// "TaskManager".

#include <memory>
#include <string>

#include <boost/noncopyable.hpp>

#include "GMutex.h"
#include "GTypes.h"

class GTaskHandler : private boost::noncopyable
{
public:
    // Inactive, kExecutionTime_AtShutdown, kRepeatInterval_NoRepeat.
    explicit GTaskHandler(const std::string& taskID);
    virtual ~GTaskHandler();

    // The lower-cased identifier; fixed for the handler's life.
    const std::string& GetTaskID() const { return mTaskID; }

    // 0 (times) or false (flag) when the lock cannot be taken.
    TUInt64 GetExecutionTime() const;
    TUInt64 GetRepeatInterval() const;
    bool IsShutdownTask() const;
    bool IsRepeatingTask() const;
    bool IsActive() const;

    // 0 or GScopedLock::kFailedToAcquireLock.
    TUInt32 SetIsActive(bool isActive);
    // Sets both times; with clearActive also clears the active flag.
    TUInt32 SetSchedulingTimes(TUInt64 executionTime, TUInt64 repeatInterval, bool clearActive);

    // The task's work, on a task thread; the result is only logged.
    virtual TUInt32 HandleTask() = 0;
    // Called, instead of HandleTask, on the thread that stopped the task
    // while it still waited in the queue: the run never happens. The base
    // does nothing.
    virtual void HandleStoppedBeforeRun();

private:
    const std::string mTaskID;
    TUInt64 mExecutionTime;
    TUInt64 mRepeatInterval;
    bool mIsActive;
    mutable GRecursiveMutex mLock;
};

typedef std::shared_ptr<GTaskHandler> TTaskHandlerPtr;
