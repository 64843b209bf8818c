#pragma once

// GActivationStartupShutdown: what the agent does to the user's fonts when
// it starts and when it stops. At start: clear the vault's temporary folder
// and the temporary fonts, record as inactive the activations that did not
// survive the last run, repair the database (wrong locations, missing fonts,
// the retired web-font library), restore the permanent activations, start
// the watchers, install the auto-activation handler, start the first
// reconciliation and scan fonts left in place for corruption. At stop: undo
// the session's work and deactivate or park fonts by the shutdown reason.
//
// Objects are short-lived, made on the stack by each task run or caller; all
// memory between agent runs is the font database (a user-permanent font the
// shutdown had to deactivate is parked as kActivationMode_inactiveUserPermanent
// and comes back as user-permanent at the next start). One process-wide
// recursive lock serialises the start-up and shutdown sequences with the
// activation requests (GFontActivationManager::StartupShutdownMutex); it is
// always taken before the activation lock. From the registration of the
// start-up task until its run has ended, activation requests wait for it.
//
// On Linux every agent stop has reason "other" (systemd, a signal): all
// fonts are deactivated and user-permanent ones parked. The temporary link
// scope is emptied after every deactivation run, so temporary faces never
// outlive the run that made them.
//
// Operations return 0 or the error that ended them; failures are logged
// under "StartupShutdown". Every operation is virtual so that tests can
// replace single steps.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "GFontActivationManager.h"
#include "GTypes.h"

class GSqliteDatabase;
class GTaskManager;

enum EDeactivateFontsStartupShutdownMode : TUInt32
{
    kDeactivateFontsStartupShutdownMode_StartupOrLogin = 0,
    kDeactivateFontsStartupShutdownMode_Shutdown = 1,
    kDeactivateFontsStartupShutdownMode_UserLogout = 2,
};

class GActivationStartupShutdown
{
public:
    typedef GFontActivationUtils::SFontInfo SFontInfo;
    typedef GFontActivationManager::TActivationMap TActivationMap;
    typedef std::map<TUInt32, std::shared_ptr<TActivationMap> > TUserToFontToActivationInfo;
    typedef boost::shared_ptr<GSqliteDatabase> TDatabasePtr;

    static constexpr bool kDeleteViaBatching = true;
    static constexpr bool kDeleteAllInOneShot = false;
    // What CleanupTempDirectory takes away: at a start, what earlier
    // processes left; at the end, this process's work too.
    static constexpr bool kKeepOwnWorkFolders = true;
    static constexpr bool kClearOwnWorkFolders = false;

    GActivationStartupShutdown();
    virtual ~GActivationStartupShutdown();

    // Schedules the start-up task (now) and the shutdown task (at shutdown);
    // the shutdown task is not scheduled when the first fails.
    static TUInt32 RegisterTasks();
    static const std::string& GetStartupTaskID();
    static const std::string& GetShutdownTaskID();

    // The start-up sequence; 0, or the code that ended it early.
    TUInt32 HandleStartupCase();
    // The shutdown sequence: true when the agent itself quits, false when
    // only the user's session ends. 0 or the lock error.
    TUInt32 HandleShutdownCase(bool coreAgentIsQuitting);

    virtual TUInt32 ActivateFontsInServerPermActiveSets(bool bAtStartup);
    // No folder watcher from now on; stops the running one.
    virtual TUInt32 StopForeverFolderWatcher();
    virtual TUInt32 SetupRequiredFontFileNames();
    virtual TUInt32 HandleFontFaceMarkedWithWrongLocation();
    virtual TUInt32 HandleMissingFonts();
    virtual TUInt32 RemoveNimbraIfInstalled();
    virtual TUInt32 ReactivateFonts();
    // One sentence on stderr and in the log for count permanently active
    // faces the start left inactive because fontconfig's clients could not
    // have seen them, with why; nothing when count is 0.
    void TellUnseenFaces(size_t count);
    virtual TUInt32 RunSystemFontSyncTask();
    virtual TUInt32 InstallAutoActivation();
    virtual TUInt32 HandleScanLeftInPlaceFontsForCorruption();
    virtual TUInt32 RemoveSystemFontSyncTask();
    virtual TUInt32 RemoveAutoActivation();
    virtual TUInt32 GetShutdownReason();
    virtual TUInt32 ExecuteRecycleAssetsTask();
    virtual TUInt32 RecycleAssets();
    virtual TUInt32 DeleteAllTemporaryFonts(bool bBatching);
    virtual TUInt32 CleanupTempDirectory(bool bKeepOwnWork);
    virtual void DeactivateFont(const SFontInfo& fontInfo);
    virtual TUInt32 OSPostDeactivationCleanup();
    virtual TUInt32 DeactivateFonts(EDeactivateFontsStartupShutdownMode eMode);
    virtual TUInt32 AddInfoToUserToFontToMap(const SFontInfo& fontInfo, EActivationMode eNewMode,
                                             TUserToFontToActivationInfo& userToFontToActivationInfo);
    virtual TUInt32 GetIsClient(bool& isClient);
    virtual TUInt32 GetIsAutoActivationEnabled(bool& enabled);
    virtual TUInt32 GetFontsInWorkgroup(TUInt32 workgroupID, std::vector<TUInt32>& fontIDs);
    virtual TUInt32 GetDatabaseConnection(TDatabasePtr& db);
    virtual GTaskManager& GetTaskManager();
    // Whether the calling task was asked to stop (the stop checks).
    virtual bool IsTaskStopping();
    virtual TUInt32 HandleFonts(const std::vector<TUInt32>& fontsToMoveIntoVault,
                                const std::vector<TUInt32>& fontsToMarkVault);
    // Every missing activation row of the faces becomes inactive, each for
    // its own user.
    virtual TUInt32 ClearMissingFlag(const std::vector<TUInt32>& fontIDs);
    virtual TUInt32 QueryForLeftInPlaceFonts(std::vector<TUInt32>& fontIDs);
    virtual TUInt32 CheckFontsForCorruption(const std::vector<TUInt32>& fontIDs, std::vector<TUInt32>& corruptFontIDs);
    virtual TUInt32 HandleCorruptFonts(const std::vector<TUInt32>& corruptFontIDs);

    // The folder of the running agent executable (tests replace it).
    virtual TUInt32 GetAgentFolder(GFileSystemSpec& folder);
    // The start-up part that runs once per agent, after the sequence: the
    // watcher of the OS font folders over those of them that exist.
    virtual TUInt32 StartFolderWatcher();
    // Stops and releases the folder watcher (the shutdown task).
    static TUInt32 StopFolderWatcher();
    // Whether a folder watcher runs (tests).
    static bool HasFolderWatcher();

protected:
    std::unique_ptr<GFontActivationManager> m_FontActivationManager;
};
