/*
 * Brings font activation into a known state when the agent starts, and takes it down again at
 * shutdown or user logout. RegisterTasks schedules one task for each end; the start-up task runs
 * HandleStartupCase and then starts the system font folder watcher, and the shutdown task stops
 * the watcher before running HandleShutdownCase. A recursive mutex shared with the activation
 * manager keeps these sequences apart and guards the static watcher state. Most steps are best
 * effort: a failure is logged and the next step runs. Activation requests are held from the making
 * of the start-up task until it ends.
 */
#include "GActivationStartupShutdown.h"

#include <atomic>
#include <mutex>

#include "CoreErrorCodes.h"
#include "GAgentAppController.h"
#include "GAutoActivation.h"
#include "GCheck.h"
#include "GFileSystem.h"
#include "GFolderWatcher.h"
#include "GKVMessageHandler_FontAdder.h"
#include "GOrchidraAgentAppController.h"
#include "GOrchidraAssetManager.h"
#include "GOrchidraConfig.h"
#include "GProcessInfo.h"
#include "GScopedAssetManagerDisabler.h"
#include "GScopedLock.h"
#include "GSqliteDatabaseConnMgr.h"
#include "GStartupManagers.h"
#include "GTaskHandler.h"
#include "GTaskManager.h"
#include "GVaultLeftovers.h"

namespace
{
const char* const kLogId = "StartupShutdown";
const char* const kTaskLogId = "Task Handler";

// Shared with the activation requests, which take it before the activation lock.
GRecursiveMutex& StartupShutdownMutex()
{
    // The mutex has to be recursive: RunStartup holds it while HandleStartupCase and
    // StartFolderWatcher take it again on the same thread. An ordinary mutex would block there for
    // good.
    return GFontActivationManager::StartupShutdownMutex();
}

class GSystemFontsFolderWatcher : public GFolderWatcher
{
public:
    ~GSystemFontsFolderWatcher() override = default;

    // A change in any watched folder starts the same full refresh, so the folder and the recursive
    // flag are ignored. A failure is only logged, as a callback without a return value has nobody
    // to report it to.
    void OnFolderChanged(const GFileSystemSpec& /*folder*/, bool /*bRecursive*/) override
    {
        CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId, GStartupManagers::GetShared()->ExecuteRefreshFontsTaskNow());
    }

    std::string GetFolderWatcherThreadName() override { return "System Font Folder Watcher"; }
};

// Touched only under the start-up and shutdown lock.
std::shared_ptr<GSystemFontsFolderWatcher> sFolderWatcher;
// Once true it is never reset here, so StartFolderWatcher makes no further watcher for the rest of
// the process.
bool sStopForever = false;

// From its making (before the agent serves) until its run has ended, or it
// is dropped unrun, activation requests wait for it.
class GStartupActivationTaskHandler : public GTaskHandler
{
public:
    GStartupActivationTaskHandler() : GTaskHandler(GActivationStartupShutdown::GetStartupTaskID())
    {
        // Holding in the constructor, not in HandleTask, closes the gap between scheduling the
        // task and its first step. Otherwise a request could activate fonts that the start-up
        // sequence is about to deactivate.
        GFontActivationManager::HoldRequestsForStartup();
    }
    ~GStartupActivationTaskHandler() override { ReleaseRequests(); }

    TUInt32 HandleTask() override
    {
        // RunStartup returns first, which also frees its lock, and only then are the waiting
        // requests let go. The release happens whether start-up succeeded or failed, so an error
        // cannot leave requests waiting.
        const TUInt32 err = RunStartup();
        ReleaseRequests();
        return err;
    }

private:
    TUInt32 RunStartup()
    {
        GActivationStartupShutdown startup;
        GScopedLock lock(StartupShutdownMutex(), true, new GBlockingLockStrategy());
        CHK_LOCK(GLogger::kLoggingLevel_Error, kLogId, lock);
        // The shutdown reason is looked at after the lock is gained, because the wait for the lock
        // may be long enough for a shutdown to begin.
        CHK_COND(GLogger::kLoggingLevel_Error, kLogId,
                 startup.GetShutdownReason() != GAgentAppController::kShutdownReason_NotShuttingDown,
                 CoreErrorCodes::kError);
        CHK_ERR_LOG(GLogger::kLoggingLevel_Info, kLogId, startup.HandleStartupCase());
        // Reached even when the sequence above failed or was stopped, since its error is only
        // logged. The watcher does not depend on that result.
        CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId, startup.StartFolderWatcher());
        return 0;
    }
    void ReleaseRequests()
    {
        // The exchange lets one caller through. After a normal run the destructor calls this a
        // second time, finds true and does nothing, so each hold is matched by exactly one
        // release.
        if (!mReleased.exchange(true))
            GFontActivationManager::ReleaseRequestsHeldForStartup();
    }

    std::atomic<bool> mReleased{false};
};

class GShutdownActivationTaskHandler : public GTaskHandler
{
public:
    GShutdownActivationTaskHandler() : GTaskHandler(GActivationStartupShutdown::GetShutdownTaskID()) {}

    TUInt32 HandleTask() override
    {
        GActivationStartupShutdown shutdown;
        GScopedLock lock(StartupShutdownMutex(), true, new GBlockingLockStrategy());
        CHK_LOCK(GLogger::kLoggingLevel_Error, kLogId, lock);
        // The watcher goes first, so that changes in the font folders stop triggering refreshes
        // before the shutdown sequence takes the fonts down.
        CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId, GActivationStartupShutdown::StopFolderWatcher());
        CHK_ERR_LOG(GLogger::kLoggingLevel_Info, kLogId, shutdown.HandleShutdownCase(true));
        return 0;
    }
};
}  // namespace

GActivationStartupShutdown::GActivationStartupShutdown()
    : m_FontActivationManager(std::make_unique<GFontActivationManager>(false))
{
}

GActivationStartupShutdown::~GActivationStartupShutdown() = default;

const std::string& GActivationStartupShutdown::GetStartupTaskID()
{
    static const std::string id("StartupActivationTask");
    return id;
}

const std::string& GActivationStartupShutdown::GetShutdownTaskID()
{
    static const std::string id("ShutdownActivationTask");
    return id;
}

TUInt32 GActivationStartupShutdown::RegisterTasks()
{
    GTaskManager& taskManager = GTaskManager::GetSharedInstance();
    // Making the handler already holds activation requests, so this call must come before the
    // agent serves them. If scheduling fails, the method returns and the shutdown task is not
    // registered either.
    CHK_ERR(GLogger::kLoggingLevel_Error, kTaskLogId,
            taskManager.ScheduleTask(std::make_shared<GStartupActivationTaskHandler>(),
                                     GTaskManager::kExecutionTime_Now, GTaskManager::kRepeatInterval_NoRepeat));
    CHK_ERR(GLogger::kLoggingLevel_Error, kTaskLogId,
            taskManager.ScheduleTask(std::make_shared<GShutdownActivationTaskHandler>(),
                                     GTaskManager::kExecutionTime_AtShutdown, GTaskManager::kRepeatInterval_NoRepeat));
    return 0;
}

TUInt32 GActivationStartupShutdown::HandleStartupCase()
{
    // Asset management stays off during the sequence and is turned on again at the exit label,
    // which the early exits also pass through.
    GScopedAssetManagerDisabler disabler(true);
    GScopedLock lock(StartupShutdownMutex(), true, new GBlockingLockStrategy());
    // Declared ahead of the checks because those jump to CHK_EXIT, and C++ does not allow a jump
    // past an initialised variable. CHK_ERR_VAR carries the code that is returned at the end.
    bool isClient = false;
    TUInt32 CHK_ERR_VAR = 0;

    CHK_LOCK_EXIT(GLogger::kLoggingLevel_Error, kLogId, lock);
    CHK_NULL_EXIT(GLogger::kLoggingLevel_Error, kLogId, m_FontActivationManager, CoreErrorCodes::kNullPointer);
    CHK_ERR_EXIT(GLogger::kLoggingLevel_Error, kLogId, GetIsClient(isClient));

    // Start-up keeps the agent's own work folders, while HandleShutdownCase clears them with the
    // other mode.
    CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId, CleanupTempDirectory(kKeepOwnWorkFolders));
    if (!isClient)
    {
        CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId, DeleteAllTemporaryFonts(kDeleteViaBatching));
        // Asked between the long steps so that an agent told to quit does not have to wait for the
        // whole sequence. Stopping leaves with kStopped, still by way of the clean-up at the end.
        if (IsTaskStopping())
            CHK_FAIL_EXIT(GLogger::kLoggingLevel_Info, kLogId, CoreErrorCodes::kStopped);
        CHK_ERR_LOG(GLogger::kLoggingLevel_Info, kLogId, SetupRequiredFontFileNames());
    }
    // Fonts are first deactivated, then wrongly located and missing ones are dealt with, and only
    // then does ReactivateFonts run. Reactivating earlier would work from records not yet
    // corrected.
    CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId,
                DeactivateFonts(kDeactivateFontsStartupShutdownMode_StartupOrLogin));
    if (IsTaskStopping())
        CHK_FAIL_EXIT(GLogger::kLoggingLevel_Info, kLogId, CoreErrorCodes::kStopped);
    CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId, HandleFontFaceMarkedWithWrongLocation());
    CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId, HandleMissingFonts());
    CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId, RemoveNimbraIfInstalled());
    if (IsTaskStopping())
        CHK_FAIL_EXIT(GLogger::kLoggingLevel_Info, kLogId, CoreErrorCodes::kStopped);
    // One of the few steps that ends the sequence when it fails: no font is reactivated in that
    // case.
    CHK_ERR_EXIT(GLogger::kLoggingLevel_Error, kLogId, GStartupManagers::GetShared()->StartTypekitFolderWatcher());
    if (IsTaskStopping())
        CHK_FAIL_EXIT(GLogger::kLoggingLevel_Info, kLogId, CoreErrorCodes::kStopped);
    CHK_ERR_LOG(GLogger::kLoggingLevel_Info, kLogId, ReactivateFonts());
    // The system is notified after reactivation, so one notification covers the whole batch.
    CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId, m_FontActivationManager->OSSendOSActivationNotification());
    if (IsTaskStopping())
        CHK_FAIL_EXIT(GLogger::kLoggingLevel_Info, kLogId, CoreErrorCodes::kStopped);
    CHK_ERR_LOG(GLogger::kLoggingLevel_Info, kLogId, RunSystemFontSyncTask());
    CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId, InstallAutoActivation());
    CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId, HandleScanLeftInPlaceFontsForCorruption());
    // Files a killed add left in the vault, in a task of their own: a large
    // vault's walk must not hold up the end of the start-up sequence.
    if (!isClient)
        CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId, GVaultLeftovers::ScheduleSweep());

CHK_EXIT:
    // Common end of the success, error and stop paths. Asset management is enabled before
    // recycling is requested, and neither result changes the returned code.
    CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId, disabler.Enable());
    CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId, ExecuteRecycleAssetsTask());
    return CHK_ERR_VAR;
}

TUInt32 GActivationStartupShutdown::HandleShutdownCase(bool coreAgentIsQuitting)
{
    GScopedAssetManagerDisabler disabler(true);
    GScopedLock lock(StartupShutdownMutex(), true, new GBlockingLockStrategy());
    // Holds only a failure to get the lock. Errors of the individual steps are logged and do not
    // reach the caller.
    TUInt32 result = 0;
    if (!lock.IsLocked())
    {
        result = GScopedLock::kFailedToAcquireLock;
        CHK_FAIL_LOG(GLogger::kLoggingLevel_Error, kLogId, result);
    }
    else
    {
        // Auto-activation is removed only when the agent quits. On a user logout, with false
        // passed in, the agent goes on running and the hook stays installed.
        if (coreAgentIsQuitting)
            CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId, RemoveAutoActivation());
        CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId, GStartupManagers::GetShared()->StopTypekitFolderWatcher());
        CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId, RemoveSystemFontSyncTask());
        CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId, DeleteAllTemporaryFonts(kDeleteAllInOneShot));
        CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId,
                    DeactivateFonts(coreAgentIsQuitting ? kDeactivateFontsStartupShutdownMode_Shutdown
                                                        : kDeactivateFontsStartupShutdownMode_UserLogout));
        CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId, CleanupTempDirectory(kClearOwnWorkFolders));
    }
    CHK_ERR_LOG(GLogger::kLoggingLevel_Warning, kLogId, disabler.Enable());
    // A quitting agent recycles directly, within this call, since a newly started task might not
    // get to finish. After a logout the work can go to a task. Both happen even when the lock was
    // not gained.
    if (coreAgentIsQuitting)
        CHK_ERR_LOG(GLogger::kLoggingLevel_Warning, kLogId, RecycleAssets());
    else
        CHK_ERR_LOG(GLogger::kLoggingLevel_Warning, kLogId, ExecuteRecycleAssetsTask());
    return result;
}

TUInt32 GActivationStartupShutdown::StartFolderWatcher()
{
    GScopedLock lock(StartupShutdownMutex(), true, new GBlockingLockStrategy());
    CHK_LOCK(GLogger::kLoggingLevel_Error, kLogId, lock);
    std::vector<std::string> paths;
    CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId, GKVMessageHandler_FontAdder::OSGetSystemFontPaths(paths));
    // Tested under the lock, so a start-up that was still waiting while StopForeverFolderWatcher
    // ran makes no watcher afterwards. This counts as success.
    if (sStopForever)
        return 0;
    // The watcher refuses every folder when one is missing, and the user's
    // font folder often is: watch those that exist now.
    std::vector<GFileSystemSpec> folders;
    // With three paths of which one is missing, two folders are watched. A folder created later is
    // not picked up until this method runs again.
    for (const std::string& path : paths)
        if (GFileSystem::OSDoesDirectoryExist(GFileSystemSpec(path)))
            folders.push_back(GFileSystemSpec(path));
    // The old watcher is stopped before its pointer is replaced, so two watchers do not report the
    // same change. A failed stop is only logged and the replacement goes ahead.
    if (sFolderWatcher)
        CHK_ERR_LOG(GLogger::kLoggingLevel_Debug, kLogId, sFolderWatcher->Stop());
    sFolderWatcher = std::make_shared<GSystemFontsFolderWatcher>();
    const TUInt32 err = sFolderWatcher->Start(folders);
    // A platform without folder watching is no error for the caller: it is noted at debug level
    // and 0 is returned.
    if (err == CoreErrorCodes::kNotSupported)
        CHK_FAIL_LOG(GLogger::kLoggingLevel_Debug, kLogId, err);
    else
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, err);
    return 0;
}

TUInt32 GActivationStartupShutdown::StopFolderWatcher()
{
    GScopedLock lock(StartupShutdownMutex(), true, new GBlockingLockStrategy());
    CHK_LOCK(GLogger::kLoggingLevel_Error, kLogId, lock);
    if (!sFolderWatcher)
        return 0;
    const TUInt32 err = sFolderWatcher->Stop();
    // The pointer is dropped before the error is examined, so HasFolderWatcher is false afterwards
    // even when Stop failed. A watcher that was never running answers kNotInitialized, which is
    // accepted as stopped.
    sFolderWatcher.reset();
    if (err != CoreErrorCodes::kNotInitialized)
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, err);
    return 0;
}

bool GActivationStartupShutdown::HasFolderWatcher()
{
    GScopedLock lock(StartupShutdownMutex(), true, new GBlockingLockStrategy());
    return sFolderWatcher != nullptr;
}

TUInt32 GActivationStartupShutdown::StopForeverFolderWatcher()
{
    GScopedLock lock(StartupShutdownMutex(), true, new GBlockingLockStrategy());
    CHK_LOCK(GLogger::kLoggingLevel_Error, kLogId, lock);
    // Set before the test for a watcher, so the ban holds even when none exists yet.
    sStopForever = true;
    if (!sFolderWatcher)
        return 0;
    const TUInt32 err = sFolderWatcher->Stop();
    sFolderWatcher.reset();
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, err);
    return 0;
}

TUInt32 GActivationStartupShutdown::RunSystemFontSyncTask()
{
    return GStartupManagers::GetShared()->ExecuteRefreshFontsTaskNow();
}

TUInt32 GActivationStartupShutdown::RemoveSystemFontSyncTask()
{
    CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId, GStartupManagers::GetShared()->StopRefreshFontsTask());
    return 0;
}

TUInt32 GActivationStartupShutdown::InstallAutoActivation()
{
    bool enabled = false;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GetIsAutoActivationEnabled(enabled));
    if (!enabled)
        return 0;
    CHK_ERR(GLogger::kLoggingLevel_Debug, kLogId, GAutoActivation::OSInstallAutoActivation());
    return 0;
}

TUInt32 GActivationStartupShutdown::RemoveAutoActivation()
{
    bool enabled = false;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GetIsAutoActivationEnabled(enabled));
    if (!enabled)
        return 0;
    CHK_ERR(GLogger::kLoggingLevel_Debug, kLogId, GAutoActivation::OSRemoveAutoActivation());
    return 0;
}

TUInt32 GActivationStartupShutdown::GetIsAutoActivationEnabled(bool& enabled)
{
    enabled = false;
    GOrchidraConfig::EProductMode mode = GOrchidraConfig::eStandalone;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GOrchidraConfig::GetRawProductMode(mode));
    // A thin client does not use auto-activation, and unit tests must not install it on the
    // machine they run on. Installing and removing both ask here, so they agree as long as the
    // mode does not change in between.
    enabled = mode != GOrchidraConfig::eThinClient && !GOrchidraAgentAppController::GetSharedInstance().IsRunningUnitTests();
    return 0;
}

TUInt32 GActivationStartupShutdown::GetShutdownReason()
{
    return GAgentAppController::GetSharedInstance().GetShutdownReason();
}

TUInt32 GActivationStartupShutdown::ExecuteRecycleAssetsTask()
{
    return GOrchidraAssetManager::GetSharedInstance().ExecuteRecycleAssetsTask();
}

TUInt32 GActivationStartupShutdown::RecycleAssets()
{
    return GOrchidraAssetManager::GetSharedInstance().RecycleAssets();
}

// With true the fonts are deleted in batches, as at start-up; shutdown asks for one pass.
TUInt32 GActivationStartupShutdown::DeleteAllTemporaryFonts(bool bBatching)
{
    return GStartupManagers::GetShared()->DeleteAllTemporaryFonts(bBatching);
}

TUInt32 GActivationStartupShutdown::GetIsClient(bool& isClient)
{
    return GOrchidraConfig::GetIsClient(isClient);
}

TUInt32 GActivationStartupShutdown::GetDatabaseConnection(TDatabasePtr& db)
{
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            GSqliteDatabaseConnMgr::GetSharedInstance().GetDatabaseConnection(db, true, false));
    return 0;
}

GTaskManager& GActivationStartupShutdown::GetTaskManager()
{
    return GTaskManager::GetSharedInstance();
}

bool GActivationStartupShutdown::IsTaskStopping()
{
    // Asks about the task thread that is running now, so the answer concerns the start-up sequence
    // only when called from its own task.
    return GetTaskManager().IsCurrentTaskThreadStopping();
}

TUInt32 GActivationStartupShutdown::GetAgentFolder(GFileSystemSpec& folder)
{
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GProcessInfo::GetCurrentProcessFolder(folder));
    return 0;
}
