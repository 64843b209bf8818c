#pragma once

// GTaskThread: a worker of the task manager. It takes one handler at a time
// from the manager's queue (waiting for the manager's idle time, then, once
// the pool is at rest, without a limit; a stop request wakes it), posts the
// task's "started" notification, runs HandleTask and hands the finished
// handler back to the manager. Its name says what it does: the base name
// "taskthr<n>" when new, "(idle) - " and the base name while it waits, the
// task identifier, " - " and the base name while it runs a task.
//
// A stop request for the running task (StopTask) only sets a flag that the
// task body polls through GTaskManager::IsCurrentTaskThreadStopping; nothing
// is interrupted. The flag is cleared when the task completes.
//
// Other threads reach a task thread only through its lock (stop requests,
// the attached handler); the thread detaches a finished handler under the
// lock and reports it to the manager after releasing it, so the thread's
// lock is never held while the manager's locks are taken. Checks log under
// "TaskManager".

#include <string>

#include "GErrorInfo.h"
#include "GKVTree.h"
#include "GMutex.h"
#include "GProgressInfo.h"
#include "GTaskHandler.h"
#include "GThread.h"
#include "GTypes.h"

class GTaskManager;
class GTaskQueue;

class GTaskThread : public GThread
{
public:
    // A handler was attached to a thread that already holds one.
    static constexpr TUInt32 kTaskAlreadyBusy = 0x01004016;

    // Not yet started; named with its base name.
    explicit GTaskThread(GTaskManager& manager);
    ~GTaskThread() override;

    static unsigned int RunTaskThreadFunc(GThread* thread);
    // The loop; returns 0 once the thread was asked to stop or has left an
    // idle pool.
    TUInt32 RunTaskThread();
    // Runs the attached handler and completes it.
    virtual TUInt32 ExecuteTaskHandler();
    // Detaches the handler and hands it back to the manager.
    void CompleteTask();

    TTaskHandlerPtr GetTaskHandler() const;
    // kInvalidParam for an empty handler, kTaskAlreadyBusy when one is held.
    TUInt32 SetTaskHandler(const TTaskHandlerPtr& handler);
    TUInt32 ClearTaskHandler();
    // The attached handler's identifier; empty while idle.
    std::string GetTaskID() const;
    // True also when the lock cannot be taken.
    bool IsBusy() const;
    bool IsTaskStopping() const;
    // Flags the running task as stopping; an idle thread is left alone.
    void StopTask();
    // StopTask when the running task has that identifier (any letter case);
    // CoreErrorCodes::kNotFound otherwise.
    TUInt32 StopTaskIfMatchesID(const std::string& taskID);

    // Task notifications to the clients, named "notification.progress." and
    // the task identifier; 0 or the poster's code.
    TUInt32 ReportTaskStarted();
    TUInt32 ReportTaskProgress(const GProgressInfo& progress);
    TUInt32 ReportTaskError(const GErrorInfo& error);
    TUInt32 PostTaskNotification(const GKVTree& data);

    const std::string& GetTaskThreadBaseName() const { return mBaseName; }
    // The task thread whose loop runs on the calling thread; null on any
    // other thread.
    static GTaskThread* Current();
    bool IsThreadOf(const GTaskManager& manager) const { return &mManager == &manager; }

    virtual GTaskQueue& GetTaskQueue();
    virtual GTaskManager& GetTaskManager();

private:
    GTaskManager& mManager;
    mutable GRecursiveMutex mLock;
    bool mStopFlag;
    const std::string mBaseName;
    TTaskHandlerPtr mTaskHandler;
};
