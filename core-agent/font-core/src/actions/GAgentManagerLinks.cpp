/*
 * Connects a set of abstract interfaces to small adapter classes that forward to the agent's
 * managers, its message handlers and the font adder. The adapters are private to this unit, so
 * other code reaches them only through the interfaces that InstallAgentManagerLinks fills. Calls
 * end either at a shared manager or at an object built for that one call. Error codes pass through
 * unchanged except in StopRefreshFontsTask and in the library services' DeactivateFonts, which
 * translate them for their callers.
 */
#include "GAgentManagerLinks.h"

#include <boost/make_shared.hpp>

#include "CoreErrorCodes.h"
#include "GActivationCollaborators.h"
#include "GActivationHandlers.h"
#include "GActivationStartupShutdown.h"
#include "GAutoActivation.h"
#include "GFontActivationManager.h"
#include "GFontIntakeServices.h"
#include "GFontServerAssetLink.h"
#include "GFontServerReplicationEngine.h"
#include "GKVMessageHandler_FontAdder.h"
#include "GKinseekerManager.h"
#include "GLibraryServices.h"
#include "GOrchidraAssetManager.h"
#include "GOrchidraConfig.h"
#include "GOrchidraExportFonts.h"
#include "GOrchidraFontManager.h"
#include "GOrchidraSetManager.h"
#include "GOrchidraWorkgroupManager.h"
#include "GRestFontServerProxy.h"
#include "GShapeforgeFontFileAnalyzer.h"
#include "GStartupActivation.h"
#include "GStartupManagers.h"
#include "GSystemFontsManager.h"
#include "GTressoryAccountSessionManager.h"
#include "GVaultFontAdder.h"
#include "GWebFontReplicationManager.h"

// The lower layers reach the managers above them through small interfaces;
// here the agent gives each interface the real managers.
namespace
{
// Has no fields and builds a new GFontActivationManager in each call, so the adapter itself
// carries nothing from one call to the next.
class GEngineStartupActivation : public GStartupActivation
{
public:
    // The manager gets the caller's fontIDs by reference; the vector is neither cleared here
    // beforehand nor touched after a failure.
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
    // Nothing scheduled is nothing to stop.
    TUInt32 StopRefreshFontsTask() override
    {
        // Only kNotFound is turned into kSuccess; any other code, such as a failure to stop a
        // running task, reaches the caller as it came.
        const TUInt32 err = GRefreshFontsTaskHandler::StopTask();
        return err == CoreErrorCodes::kNotFound ? CoreErrorCodes::kSuccess : err;
    }
    TUInt32 StartTypekitFolderWatcher() override
    {
        GFontActivationManager manager(false);
        return manager.StartTypekitFolderWatcher();
    }
    TUInt32 StopTypekitFolderWatcher() override
    {
        // The manager that started the watcher was a local of StartTypekitFolderWatcher and is
        // gone by now, so the pair relies on the watcher being reachable from a new instance.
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
    // Both lists are plain TUInt32 vectors, so the compiler would accept them swapped: fonts come
    // first, workgroups second.
    TUInt32 DeleteFontsFromWorkgroupsInLocalDB(const std::vector<TUInt32>& fontIDs,
                                               const std::vector<TUInt32>& workgroupIDs) override
    {
        return GOrchidraWorkgroupManager::GetSharedInstance().DeleteFontsFromWorkgroupsInLocalDB(fontIDs, workgroupIDs);
    }
};

class GAgentLibraryServices : public GLibraryServices
{
public:
    // Runs on the task thread of the library change, as the deactivation
    // request does.
    TUInt32 DeactivateFonts(const TIdVector& fontIDs) override
    {
        // The handler is used as an ordinary object for this one call, without a message and
        // without going through HandleMessage.
        GKVMessageHandler_DeactivateFonts deactivation;
        bool interrupted = false;
        const TUInt32 err = deactivation.DeactivateFonts(fontIDs, interrupted);
        // The interruption outranks err: a run cut short with err at kSuccess still returns
        // kStopped, so the caller cannot take a partial deactivation for a finished one.
        return interrupted ? CoreErrorCodes::kStopped : err;
    }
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
    // Source first, target second; as both are TUInt32, a swap would compile and copy the
    // attributes the wrong way round.
    TUInt32 CopyFontFaceAttributes(TUInt32 fromFontID, TUInt32 toFontID) override
    {
        return GOrchidraFontManager::GetSharedInstance().CopyFontFaceAttributes(fromFontID, toFontID);
    }
    TUInt32 ExecuteRecycleAssetsTask() override
    {
        return GOrchidraAssetManager::GetSharedInstance().ExecuteRecycleAssetsTask();
    }
    TUInt32 RefreshSimilarFontIndex() override { return GKinseekerManager::GetSharedInstance().RefreshFonts(); }
    TUInt32 HandleGoogleWebFontsEnabledStateChanged() override
    {
        return GWebFontReplicationManager::GetSharedInstance().HandleGoogleWebFontsEnabledStateChanged();
    }
};

class GAgentActivationCollaborators : public GActivationCollaborators
{
public:
    TUInt32 ManageSystemFonts() override { return GSystemFontsManager::GetSharedInstance().ManageSystemFonts(); }
    TUInt32 AddSystemFonts(const std::vector<std::string>& files, TUInt32 systemLibraryID) override
    {
        // The added fonts are collected in a local and dropped on return, so the caller learns
        // only the code. kAddFontLocation_System is the location for which GetFontLocation looks
        // up the kind of system folder that holds a file.
        GKVMessageHandler_FontAdder adder;
        GKVMessageHandler_FontAdder::TAddedFonts added;
        return adder.ProcessFonts(files, std::vector<TUInt32>(), systemLibraryID, kAddFontLocation_System, false,
                                  GKVMessageHandler_FontAdder::kFontAddServer_LocalOnly, added);
    }
    // Ends in the same manager call as the method of this name in GAgentStartupManagers: faceIDs
    // are its font IDs and libraryIDs its workgroup IDs.
    TUInt32 DeleteFontsFromWorkgroupsInLocalDB(const std::vector<TUInt32>& faceIDs,
                                               const std::vector<TUInt32>& libraryIDs) override
    {
        return GOrchidraWorkgroupManager::GetSharedInstance().DeleteFontsFromWorkgroupsInLocalDB(faceIDs, libraryIDs);
    }
    // Unlike AddSystemFonts, hands the adder's list of added fonts back to the caller.
    TUInt32 AddTypekitFonts(const std::vector<std::string>& files,
                            std::vector<std::pair<TUInt32, std::string> >& addedFonts) override
    {
        GKVMessageHandler_FontAdder adder;
        return adder.AddTypekitFonts(files, addedFonts);
    }
    TUInt32 DeleteFontsFromLocalDB(const std::vector<TUInt32>& faceIDs) override
    {
        return GOrchidraFontManager::GetSharedInstance().DeleteFontsFromLocalDB(faceIDs);
    }
    TUInt32 DeleteWorkgroupFromLocalDB(TUInt32 libraryID) override
    {
        return GOrchidraWorkgroupManager::GetSharedInstance().DeleteWorkgroupFromLocalDB(libraryID);
    }
};

// The font manager's vault move adds the files through the font adder.
class GIntakeVaultFontAdder : public GVaultFontAdder
{
public:
    // The caller chooses the paths, the library and corruptOnly; the vault location and the
    // local-only server mode are fixed here.
    TUInt32 AddFonts(const std::vector<std::string>& paths, TUInt32 workgroupID, bool corruptOnly,
                     TAddedFonts& added) override
    {
        return mAdder.ProcessFonts(paths, std::vector<TUInt32>(), workgroupID, kAddFontLocation_Vault, corruptOnly,
                                   GKVMessageHandler_FontAdder::kFontAddServer_LocalOnly, added);
    }
    bool FoundCorruptFonts() const override { return mAdder.FoundCorruptFonts(); }

private:
    // A member and not a local, because FoundCorruptFonts has to ask the same adder that AddFonts
    // ran on.
    GKVMessageHandler_FontAdder mAdder;
};

// The export engine reads fonts left in place through the analysis helper.
class GHelperExportFontAnalyzer : public GExportFontAnalyzer
{
public:
    TUInt32 GetFontMetaDataFromPath(const GFileSystemSpec& fontFile, std::vector<SFontMetaData>& records) override
    {
        return mAnalyzer.GetFontMetaData(fontFile, false, records);
    }

private:
    GShapeforgeFontFileAnalyzer mAnalyzer;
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

// The first group of links is set on every run; the server group depends on the configuration.
void InstallAgentManagerLinks()
{
    GStartupActivation::SetShared(std::make_shared<GEngineStartupActivation>());
    GStartupManagers::SetShared(std::make_shared<GAgentStartupManagers>());
    // boost::shared_ptr and std::shared_ptr are separate types; this call and the one that sets
    // the font server proxy use the boost one, the other shared objects here the std one.
    GLibraryServices::Install(boost::make_shared<GAgentLibraryServices>());
    GFontIntakeServices::Install(std::make_shared<GAgentFontIntakeServices>());
    GActivationCollaborators::Set(std::make_shared<GAgentActivationCollaborators>());
    // A factory instead of a shared object, as for the export analyzer below: each call yields a
    // new instance that the caller owns. Here that keeps what one adder found corrupt apart from
    // what another did.
    GVaultFontAdder::TFactory::Set([] { return std::unique_ptr<GVaultFontAdder>(new GIntakeVaultFontAdder()); });
    GOrchidraExportFonts::SetFontAnalyzerFactory(
        [] { return std::unique_ptr<GExportFontAnalyzer>(new GHelperExportFontAnalyzer()); });
    // Without a service of its own the agent keeps the local-only proxy and
    // the session without an account: it stays offline and sends nothing.
    if (GOrchidraConfig::IsCloudServiceConfigured())
    {
        // The server pieces go in under one test, so this function never sets up replication
        // beside the local-only proxy. A new proxy does not mean the agent is online: IsOnline
        // stays false until a connection has been made.
        GFontServerProxy::SetSharedInstance(boost::make_shared<GRestFontServerProxy>());
        GTressorySessionManager::SetSharedInstance(std::make_shared<GTressoryAccountSessionManager>());
        GOrchidraAssetManager::GetSharedInstance().SetServerLink(std::make_shared<GFontServerAssetLink>());
        GFontServerReplicationEngine::Install();
    }
}
