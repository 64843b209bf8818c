#include "GTaskSchedulerThread.h"

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GTaskManager.h"

namespace
{
const char* const kLogId = "TaskManager";
const char* const kSchedulerName = "Task Scheduler";
}  // namespace

GTaskSchedulerThread::GTaskSchedulerThread(GTaskManager& manager, TUInt32 tickMs)
    : GThread(&GTaskSchedulerThread::PrivateTaskSchedulerThreadFunc, nullptr), mManager(manager), mTickMs(tickMs)
{
}

GTaskSchedulerThread::~GTaskSchedulerThread() = default;

unsigned int GTaskSchedulerThread::PrivateTaskSchedulerThreadFunc(GThread* thread)
{
    GTaskSchedulerThread* scheduler = dynamic_cast<GTaskSchedulerThread*>(thread);
    CHK_NULL(GLogger::kLoggingLevel_Error, kLogId, scheduler, CoreErrorCodes::kNullPointer);
    return scheduler->RunTaskScheduler();
}

TUInt32 GTaskSchedulerThread::RunTaskScheduler()
{
    SetName(kSchedulerName);
    // The tasks scheduled before the start (the start-up sequence among
    // them) had no scheduler to wake: they are queued now, not a tick later.
    CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId, QueueTaskHandlersDueForExecution());
    while (ShouldContinueRunning())
    {
        // A wake-up and a time-out lead to the same pass.
        (void)mWakeUp.TimedWait(mTickMs);
        CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId, QueueTaskHandlersDueForExecution());
    }
    SetName(std::string(kSchedulerName) + " - stopping");
    return QueueShutdownTaskHandlersForExecution();
}

void GTaskSchedulerThread::WakeUp()
{
    CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId, mWakeUp.Signal());
}

GTaskManager& GTaskSchedulerThread::GetTaskManager()
{
    return mManager;
}

TUInt32 GTaskSchedulerThread::QueueTaskHandlersDueForExecution()
{
    return GetTaskManager().QueueTaskHandlersDueForExecution();
}

TUInt32 GTaskSchedulerThread::QueueShutdownTaskHandlersForExecution()
{
    return GetTaskManager().QueueShutdownTaskHandlersForExecution();
}
