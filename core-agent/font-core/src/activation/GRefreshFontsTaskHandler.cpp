#include <memory>

#include "CoreErrorCodes.h"
#include "GActivationHandlers.h"
#include "GCheck.h"
#include "GFontManagerConstants.h"
#include "GMutex.h"
#include "GScopedLock.h"
#include "GTaskManager.h"

namespace
{
const char* const kLogId = "Task Handler";

GMutex& RefreshMutex()
{
    static GMutex sRefreshMutex;
    return sRefreshMutex;
}

// A request that arrived while a refresh was scheduled or running.
bool sRefreshAgain = false;

// Called by the running refresh: its own schedule entry goes, so a new one
// can take its place (the finishing run then leaves the new one alone).
TUInt32 RescheduleAfterRun()
{
    GTaskManager& taskManager = GTaskManager::GetSharedInstance();
    (void)taskManager.UnscheduleTask(GFontManagerConstants::GetTaskID_RefreshFonts());
    TTaskHandlerPtr handler(new GRefreshFontsTaskHandler());
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            taskManager.ScheduleTask(handler, GTaskManager::kExecutionTime_Now, GTaskManager::kRepeatInterval_NoRepeat));
    return 0;
}
}  // namespace

GRefreshFontsTaskHandler::GRefreshFontsTaskHandler() : GTaskHandler(GFontManagerConstants::GetTaskID_RefreshFonts())
{
}

TUInt32 GRefreshFontsTaskHandler::ExecuteNow()
{
    GTaskManager& taskManager = GTaskManager::GetSharedInstance();
    TTaskHandlerPtr handler(new GRefreshFontsTaskHandler());
    GScopedLock lock(RefreshMutex(), true, nullptr);
    CHK_LOCK(GLogger::kLoggingLevel_Error, "FontAdderHandler", lock);
    const TUInt32 err = taskManager.ScheduleTask(handler, GTaskManager::kExecutionTime_Now,
                                                 GTaskManager::kRepeatInterval_NoRepeat);
    if (err == CoreErrorCodes::kItemAlreadyExists)
    {
        sRefreshAgain = true;
        return 0;
    }
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, err);
    return 0;
}

TUInt32 GRefreshFontsTaskHandler::HandleTask()
{
    TUInt32 result = 0;
    {
        GFontActivationManager manager(false);
        result = manager.RefreshActiveFontList();
    }
    CHK_ERR_LOG(GTaskManager::StoppedOrErrorLevel(result), kLogId, result);
    // A request that came during the run would be lost if the run it joined
    // ended early or had already passed the part it asked about: run again
    // after any run.
    bool bAgain = false;
    {
        GScopedLock lock(RefreshMutex(), true, nullptr);
        CHK_LOCK(GLogger::kLoggingLevel_Error, kLogId, lock);
        bAgain = sRefreshAgain;
        sRefreshAgain = false;
    }
    if (bAgain)
        CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId, RescheduleAfterRun());
    return result;
}

bool GRefreshFontsTaskHandler::IsRefreshAgainPending()
{
    GScopedLock lock(RefreshMutex(), true, nullptr);
    return sRefreshAgain;
}

TUInt32 GRefreshFontsTaskHandler::StopTask()
{
    GTaskManager& taskManager = GTaskManager::GetSharedInstance();
    const std::string taskID = GFontManagerConstants::GetTaskID_RefreshFonts();
    if (taskManager.IsTaskScheduled(taskID))
        CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId, taskManager.UnscheduleTask(taskID));
    return taskManager.StopTask(taskID);
}

TUInt32 GKVMessageHandler_RefreshActivatedFonts::HandleMessage(const GKVMessage& msg)
{
    const TUInt32 code = GRefreshFontsTaskHandler::ExecuteNow();
    CHK_ERR_LOG(GLogger::kLoggingLevel_Error, "KVMessageHandler", code);
    return Reply(msg, code);
}
