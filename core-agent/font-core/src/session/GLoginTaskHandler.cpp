#include "GLoginTaskHandler.h"

#include <memory>

#include "CoreErrorCodes.h"
#include "GActivationStartupShutdown.h"
#include "GCheck.h"
#include "GTaskManager.h"

namespace
{
const char* const kLogId = "Task Handler";
const char* const kActivatorLogId = "Font Activator";
constexpr GLogger::LoggingLevel kError = GLogger::kLoggingLevel_Error;

// A task that is not there needs no stopping.
TUInt32 StopIfThere(const std::string& taskID)
{
    const TUInt32 err = GTaskManager::GetSharedInstance().StopTask(taskID);
    return err == CoreErrorCodes::kNotFound ? CoreErrorCodes::kSuccess : err;
}
}  // namespace

const std::string& GLoginTaskHandler::GetTaskIDString()
{
    static const std::string id("Login");
    return id;
}

GLoginTaskHandler::GLoginTaskHandler() : GTaskHandler(GetTaskIDString()) {}

GLoginTaskHandler::~GLoginTaskHandler() = default;

TUInt32 GLoginTaskHandler::ExecuteNow()
{
    std::shared_ptr<GLoginTaskHandler> handler = std::make_shared<GLoginTaskHandler>();
    CHK_ERR(kError, kLogId, StopIfThere(GetTaskIDString()));
    CHK_ERR(kError, kLogId, StopIfThere(GActivationStartupShutdown::GetStartupTaskID()));
    CHK_ERR(kError, kLogId,
            GTaskManager::GetSharedInstance().ScheduleTask(handler, GTaskManager::kExecutionTime_Now,
                                                           GTaskManager::kRepeatInterval_NoRepeat));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GLoginTaskHandler::HandleTask()
{
    GActivationStartupShutdown startup;
    CHK_ERR_LOG(GLogger::kLoggingLevel_Info, kActivatorLogId, startup.HandleStartupCase());
    return CoreErrorCodes::kSuccess;
}
