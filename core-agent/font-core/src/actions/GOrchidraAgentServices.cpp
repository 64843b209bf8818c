#include "GOrchidraAgentServices.h"

#include "CoreErrorCodes.h"
#include "GActivationStartupShutdown.h"
#include "GAgentManagerLinks.h"
#include "GAppSetsManager.h"
#include "GCheck.h"
#include "GFontServerReplicationManager.h"
#include "GKinseekerManager.h"
#include "GOrchidraAgentAppController.h"
#include "GOrchidraAssetManager.h"
#include "GOrchidraConfig.h"
#include "GTressorySessionTaskHandler.h"

namespace
{
const char* const kLogId = "AgentController";

class GOrchidraAgentServices : public GAgentServices
{
public:
    // The start-up and shutdown tasks come first of all the agent's tasks.
    // The account's tasks run only in standalone mode with a configured
    // service: without one there is no account to refresh or replicate.
    TUInt32 InstallTasks() override
    {
        const GOrchidraConfig::EProductMode mode =
            GOrchidraAgentAppController::GetSharedInstance().GetAgentProductMode();
        // The links and the tasks depend on the configuration, which the
        // controller reads only later, at its initialisation.
        CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId, GOrchidraConfig::SetProductMode(mode, true));
        CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId, GOrchidraConfig::ReadConfigFile());
        InstallAgentManagerLinks();
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GActivationStartupShutdown::RegisterTasks());
        if (mode != GOrchidraConfig::eStandalone || !GOrchidraConfig::IsCloudServiceConfigured())
            return CoreErrorCodes::kSuccess;
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GTressorySessionTaskHandler::RegisterTasks());
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
                GFontServerReplicationManager::GetSharedInstance().RegisterTasks());
        return CoreErrorCodes::kSuccess;
    }

    TUInt32 ScheduleAssetRecycling() override
    {
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
                GOrchidraAssetManager::GetSharedInstance().ScheduleRepeatingRecycleAssetsTask());
        return CoreErrorCodes::kSuccess;
    }

    TUInt32 Start() override
    {
        CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId,
                    GAppSetsManager::GetSharedInstance().StartAsyncProcessingAppSetNotifications());
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GKinseekerManager::GetSharedInstance().Start());
        return CoreErrorCodes::kSuccess;
    }

    void StopAtShutdown() override
    {
        CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId, GKinseekerManager::GetSharedInstance().Stop());
    }

    void Stop() override
    {
        CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId,
                    GAppSetsManager::GetSharedInstance().StopProcessingAppSetNotifications());
    }
};
}  // namespace

void InstallOrchidraAgentServices()
{
    GAgentServices::Install(std::make_unique<GOrchidraAgentServices>());
}
