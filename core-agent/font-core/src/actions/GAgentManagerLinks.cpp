#include "GAgentManagerLinks.h"

#include <boost/make_shared.hpp>

#include "CoreErrorCodes.h"
#include "GActivationHandlers.h"
#include "GActivationStartupShutdown.h"
#include "GAutoActivation.h"
#include "GFontActivationManager.h"
#include "GFontIntakeServices.h"
#include "GLibraryServices.h"
#include "GOrchidraAssetManager.h"
#include "GOrchidraFontManager.h"
#include "GOrchidraSetManager.h"
#include "GOrchidraWorkgroupManager.h"
#include "GStartupActivation.h"
#include "GStartupManagers.h"

// The lower layers reach the managers above them through small interfaces;
// here the agent gives each interface the real managers.
namespace
{
class GEngineStartupActivation : public GStartupActivation
{
public:
    TUInt32 AutoActivateByPostScriptName(const std::string& name, std::vector<TUInt32>& fontIDs) override
    {
        GFontActivationManager manager(false);
        return manager.AutoActivateByPostScriptName(name, fontIDs);
    }
    TUInt32 AutoActivateByFamilyName(const std::string& name, std::vector<TUInt32>& fontIDs) override
    {
        GFontActivationManager manager(false);
        return manager.AutoActivateByFamilyName(name, fontIDs);
    }
    TUInt32 ActivateAppSetsByAppIdentifer(const std::string& appIdentifier) override
    {
        GFontActivationManager manager(false);
        return manager.ActivateAppSetsByAppIdentifer(appIdentifier);
    }
};

class GAgentStartupManagers : public GStartupManagers
{
public:
    TUInt32 ExecuteRefreshFontsTaskNow() override { return GRefreshFontsTaskHandler::ExecuteNow(); }
    TUInt32 StopRefreshFontsTask() override { return GRefreshFontsTaskHandler::StopTask(); }
    TUInt32 StartTypekitFolderWatcher() override
    {
        GFontActivationManager manager(false);
        return manager.StartTypekitFolderWatcher();
    }
    TUInt32 StopTypekitFolderWatcher() override
    {
        GFontActivationManager manager(false);
        return manager.StopTypekitFolderWatcher();
    }
    TUInt32 DeleteAllTemporaryFonts(bool bBatching) override
    {
        return GOrchidraFontManager::GetSharedInstance().DeleteAllTemporaryFonts(bBatching);
    }
    TUInt32 MoveFontsIntoTheVault(const std::vector<TUInt32>& fontIDs) override
    {
        return GOrchidraFontManager::GetSharedInstance().MoveFontsIntoTheVault(fontIDs);
    }
    TUInt32 GetCorruptFontsFromIDs(const std::vector<TUInt32>& fontIDs, std::vector<TUInt32>& corruptFontIDs) override
    {
        return GOrchidraFontManager::GetSharedInstance().GetCorruptFontsFromIDs(fontIDs, corruptFontIDs);
    }
    TUInt32 DeleteFontsFromWorkgroupsInLocalDB(const std::vector<TUInt32>& fontIDs,
                                               const std::vector<TUInt32>& workgroupIDs) override
    {
        return GOrchidraWorkgroupManager::GetSharedInstance().DeleteFontsFromWorkgroupsInLocalDB(fontIDs, workgroupIDs);
    }
};

class GAgentLibraryServices : public GLibraryServices
{
public:
    TUInt32 DemoteServerPermFonts(const TIdSet& fontIDs) override
    {
        GFontActivationManager manager(false);
        return manager.DemoteServerPermFonts(fontIDs);
    }
    TUInt32 ActivateFontsInServerPermActiveSets() override
    {
        GActivationStartupShutdown startup;
        return startup.ActivateFontsInServerPermActiveSets(false);
    }
    TUInt32 CopyFontFaceAttributes(TUInt32 fromFontID, TUInt32 toFontID) override
    {
        return GOrchidraFontManager::GetSharedInstance().CopyFontFaceAttributes(fromFontID, toFontID);
    }
    TUInt32 ExecuteRecycleAssetsTask() override
    {
        return GOrchidraAssetManager::GetSharedInstance().ExecuteRecycleAssetsTask();
    }
};

class GAgentFontIntakeServices : public GFontIntakeServices
{
public:
    TUInt32 HandleActivationIfAnySetIsServerPermActive(const std::vector<TUInt32>& setIDs) override
    {
        return GOrchidraSetManager::GetSharedInstance().HandleActivationIfAnySetIsServerPermActive(setIDs);
    }
    // Names that found no font may now.
    void ResetUnfoundNames() override { GAutoActivation::OSResetUnfoundNames(); }
};
}  // namespace

void InstallAgentManagerLinks()
{
    GStartupActivation::SetShared(std::make_shared<GEngineStartupActivation>());
    GStartupManagers::SetShared(std::make_shared<GAgentStartupManagers>());
    GLibraryServices::Install(boost::make_shared<GAgentLibraryServices>());
    GFontIntakeServices::Install(std::make_shared<GAgentFontIntakeServices>());
}
