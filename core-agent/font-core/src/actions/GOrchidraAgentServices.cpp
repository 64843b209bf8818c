#include "GOrchidraAgentServices.h"

#include "CoreErrorCodes.h"
#include "GActivationStartupShutdown.h"
#include "GAgentManagerLinks.h"
#include "GAppSetsManager.h"
#include "GCheck.h"
#include "GFontServerReplicationEngine.h"
#include "GKinseekerManager.h"
#include "GOrchidraAssetManager.h"
#include "GOrchidraConfig.h"
#include "GWebFontReplicationManager.h"

namespace
{
const char* const kLogId = "AgentController";

// Replication runs in standalone mode; the font server's only with a
// service to replicate with.
TUInt32 RegisterReplicationTasks()
{
    bool isClient = false;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GOrchidraConfig::GetIsClient(isClient));
    if (isClient)
        return CoreErrorCodes::kSuccess;
    if (GOrchidraConfig::IsCloudServiceConfigured())
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GFontServerReplicationEngine::RegisterTasks());
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GWebFontReplicationManager::RegisterTasks());
    return CoreErrorCodes::kSuccess;
}

class GOrchidraAgentServices : public GAgentServices
{
public:
    // The start-up and shutdown tasks come first of all the agent's tasks.
    TUInt32 InstallTasks() override
    {
        InstallAgentManagerLinks();
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GActivationStartupShutdown::RegisterTasks());
        CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId, RegisterReplicationTasks());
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
