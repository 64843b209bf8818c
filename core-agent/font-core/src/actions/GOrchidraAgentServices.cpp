#include "GOrchidraAgentServices.h"

#include <optional>

#include "CoreErrorCodes.h"
#include "GActivationStartupShutdown.h"
#include "GAgentManagerLinks.h"
#include "GAppSetsManager.h"
#include "GCheck.h"
#include "GFontServerReplicationManager.h"
#include "GFontServerReplicationEngine.h"
#include "GKinseekerManager.h"
#include "GOrchidraAgentAppController.h"
#include "GOrchidraAssetManager.h"
#include "GOrchidraConfig.h"
#include "GOSFontRegistry.h"
#include "GStartRefusal.h"
#include "GTressorySessionTaskHandler.h"
#include "GWebFontReplicationManager.h"

namespace
{
const char* const kLogId = "AgentController";

// The account's tasks and replication run in standalone mode only; the
// session and the font server's replication only with a configured service
// (without one there is no account to refresh or replicate), the web fonts'
// with or without one.
TUInt32 RegisterReplicationTasks(GOrchidraConfig::EProductMode mode)
{
    if (mode != GOrchidraConfig::eStandalone)
        return CoreErrorCodes::kSuccess;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GWebFontReplicationManager::RegisterTasks());
    if (!GOrchidraConfig::IsCloudServiceConfigured())
        return CoreErrorCodes::kSuccess;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GTressorySessionTaskHandler::RegisterTasks());
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GFontServerReplicationManager::GetSharedInstance().RegisterTasks());
    return CoreErrorCodes::kSuccess;
}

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
        CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId, RegisterReplicationTasks(mode));
        return CoreErrorCodes::kSuccess;
    }

    TUInt32 CheckOwnFiles() override
    {
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GOSFontRegistry::CheckDefaultConfFileKind());
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GOSFontRegistry::CheckEnvironmentConfFile());
        return CoreErrorCodes::kSuccess;
    }

    TUInt32 CheckOwnFolders() override
    {
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GStartRefusal::CheckGuardedFolders(GetOwnFiles()));
        return CoreErrorCodes::kSuccess;
    }

    std::vector<GStartRefusal::SOwnFile> GetOwnFiles() const override
    {
        const GOSFontRegistry::SFolders* folders = GetFolders();
        if (folders == nullptr)
            return {};
        // The active folder is among the home's own places; the fragment's
        // folder, outside them where the user's set-up has it, is checked
        // from the top of its tree down as theirs are.
        std::vector<GStartRefusal::SOwnFile> files = {{"the fontconfig file", folders->confFile.GetFullPath()}};
        const std::string environment = GOSFontRegistry::GetEnvironmentConfFile();
        if (!environment.empty())
        {
            // Without it fontconfig reads a set-up of its own, which lists
            // none of the active folders.
            GStartRefusal::SOwnFile named{"the fontconfig file FONTCONFIG_FILE names", environment, false,
                                          GOSFontRegistry::kMaxEnvironmentConfFileBytes};
            named.mustExist = true;
            files.push_back(named);
        }
        return files;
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

private:
    // Chosen once a start, and handed on to the registry's start: the check
    // of the user's folders, a refused start's words and the registry name
    // the same fontconfig file, and the user's fontconfig set-up is loaded
    // once. Null when they cannot be told.
    const GOSFontRegistry::SFolders* GetFolders() const
    {
        if (!mFolders)
        {
            GOSFontRegistry::SFolders folders;
            if (GOSFontRegistry::GetFolders(folders) != 0)
                return nullptr;
            mFolders = folders;
            GOSFontRegistry::UseFoldersForSharedInstance(folders);
        }
        return &*mFolders;
    }

    // The start's thread alone asks for them.
    mutable std::optional<GOSFontRegistry::SFolders> mFolders;
};
}  // namespace

void InstallOrchidraAgentServices()
{
    GAgentServices::Install(std::make_unique<GOrchidraAgentServices>());
}
