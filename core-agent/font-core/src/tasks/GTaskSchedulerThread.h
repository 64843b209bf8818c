#pragma once

// GTaskSchedulerThread: asks the task manager to queue the tasks that are
// due as soon as it starts (those scheduled before the start had no thread
// to wake), then after each wait, which ends after a tick (kTickMs unless
// the constructor is given another) or at once after WakeUp. When asked to
// stop it finishes its current wait, runs one more pass and then, as its
// last act, the shutdown pass that queues the at-shutdown tasks. A WakeUp
// given while no wait is in progress ends the next wait at once. WakeUp may
// be called from any thread. Named "Task Scheduler" while it runs, "Task
// Scheduler - stopping" once it leaves its loop.

#include "GCondition.h"
#include "GThread.h"
#include "GTypes.h"

class GTaskManager;

class GTaskSchedulerThread : public GThread
{
public:
    static constexpr TUInt32 kTickMs = 1000;

    explicit GTaskSchedulerThread(GTaskManager& manager, TUInt32 tickMs = kTickMs);
    ~GTaskSchedulerThread() override;

    static unsigned int PrivateTaskSchedulerThreadFunc(GThread* thread);
    TUInt32 RunTaskScheduler();
    void WakeUp();

    virtual GTaskManager& GetTaskManager();
    virtual TUInt32 QueueTaskHandlersDueForExecution();
    virtual TUInt32 QueueShutdownTaskHandlersForExecution();

private:
    GTaskManager& mManager;
    const TUInt32 mTickMs;
    GCondition mWakeUp;
};
