// The recycling task and pass, and the deletion of an asset's file and row.

#include "GOrchidraAssetManager.h"

#include "CoreErrorCodes.h"
#include "GAssetStoreInternal.h"
#include "GAgentAppController.h"
#include "GFileSystem.h"
#include "GFontPreviewActivationManager.h"
#include "GOrchidraAssetCoordinator.h"
#include "GOrchidraSql.h"
#include "GScopedLock.h"
#include "GTaskHandler.h"
#include "GTaskManager.h"
#include "GProcessInfo.h"
#include "GUtils.h"

#include <algorithm>
#include <iterator>

using namespace GAssetStoreInternal;

namespace
{
// Removes assets that are no longer needed, in a background task or on request. A pass holds the
// recycling mutex from start to end and handles its candidates one by one, deleting file and row
// in one exclusive transaction. Stopping works by a flag that the pass reads between candidates,
// followed by a wait on that same mutex. Disable and Enable keep a nested count under the mutex,
// and the last Enable asks for a new pass soon.
const char* const kLog = GOrchidraAssetManager::kLogId;

// One handler class serves both the repeating task and the one-time run; the repeat interval it
// was scheduled with tells them apart.
class GRecycleAssetsTaskHandler : public GTaskHandler
{
public:
    GRecycleAssetsTaskHandler() : GTaskHandler(GOrchidraAssetManager::kRecycleAssetsTaskName) {}

    TUInt32 HandleTask() override
    {
        GOrchidraAssetManager& manager = GOrchidraAssetManager::GetSharedInstance();
        // Remembered so that a reschedule during the pass can be noticed. If it was 1000 and is
        // still 1000 afterwards, the next time is worked out from the clock; if it has become
        // 5000, then 5000 stands.
        const TUInt64 scheduledTime = GetExecutionTime();
        // A failed or busy pass is logged and goes no further, so the next run is still set below.
        CHK_ERR_LOG(kError, kLog, manager.RecycleAssets());
        const TUInt64 interval = GetRepeatInterval();
        if (interval == 0)
            return 0;
        // Computed after the pass, so a pass longer than the interval skips
        // the boundaries it overran instead of queueing passes; a time set
        // during the pass (a reschedule) is kept.
        TUInt64 nextExecutionTime = GetExecutionTime();
        if (nextExecutionTime == scheduledTime)
            nextExecutionTime = GUtils::CalcNextIncrement(manager.GetCurrentTime(), interval);
        CHK_ERR_LOG(kError, kLog, SetSchedulingTimes(nextExecutionTime, interval, false));
        return 0;
    }
};

// Under these reasons a pass carries on through its remaining candidates although the task thread
// is stopping; under other reasons it ends before the next one.
bool IsShutdownThatFinishesRecycling(TUInt32 reason)
{
    return reason == GAgentAppController::kShutdownReason_Other ||
           reason == GAgentAppController::kShutdownReason_ChangingVault;
}
}  // namespace

TUInt32 GOrchidraAssetManager::ScheduleRepeatingRecycleAssetsTask()
{
    const TTaskHandlerPtr handler = std::make_shared<GRecycleAssetsTaskHandler>();
    // Computed the same way as the later times in HandleTask, so the first run falls on the same
    // boundaries as the rest.
    const TUInt64 firstTime = GUtils::CalcNextIncrement(GetCurrentTime(), kRecycleInterval);
    return GetTaskManager().ScheduleTask(handler, firstTime, kRecycleInterval);
}

bool GOrchidraAssetManager::IsRecycleAssetTaskScheduled()
{
    return GetTaskManager().IsTaskScheduled(kRecycleAssetsTaskName);
}

TUInt32 GOrchidraAssetManager::ExecuteRecycleAssetsTask()
{
    return ExecuteRecycleAssetsTaskAtTime(GTaskManager::kExecutionTime_Now);
}

// Brings the next pass forward but never pushes it back. With a target of 1300, a task due at 1100
// stays at 1100 and one due at 9000 moves to 1300.
TUInt32 GOrchidraAssetManager::ExecuteRecycleAssetsTaskSoon()
{
    TUInt64 newExecutionTime = GetCurrentTime() + kRecycleSoonDelay;
    const TTaskHandlerPtr handler = GetTaskManager().GetTaskHandlerForTaskID(kRecycleAssetsTaskName);
    if (handler)
        newExecutionTime = std::min(newExecutionTime, handler->GetExecutionTime());
    CHK_ERR(kError, kLog, ExecuteRecycleAssetsTaskAtTime(newExecutionTime));
    return 0;
}

// Ends a running pass and waits for it before touching the schedule, so a caller can be held up
// for as long as the current asset takes. The stop happens even if the scheduling below then
// fails.
TUInt32 GOrchidraAssetManager::ExecuteRecycleAssetsTaskAtTime(TUInt64 executionTime)
{
    CHK_ERR(kError, kLog, StopRecyclingAssets());
    GTaskManager& taskManager = GetTaskManager();
    if (taskManager.IsTaskScheduled(kRecycleAssetsTaskName))
    {
        if (executionTime == GTaskManager::kExecutionTime_Now)
            CHK_ERR(kDebug, kLog, taskManager.ExecuteTaskNow(kRecycleAssetsTaskName));
        else
            CHK_ERR(kDebug, kLog, taskManager.RescheduleTask(kRecycleAssetsTaskName, executionTime, kRecycleInterval));
        return 0;
    }
    // With no task registered this schedules a single run; starting the repetition is left to
    // ScheduleRepeatingRecycleAssetsTask.
    CHK_ERR(kDebug, kLog,
            taskManager.ScheduleTask(std::make_shared<GRecycleAssetsTaskHandler>(), executionTime,
                                     GTaskManager::kRepeatInterval_NoRepeat));
    return 0;
}

TUInt32 GOrchidraAssetManager::StopRecyclingAssets()
{
    // Must be set before the wait, or the wait would last for the whole pass. RecycleAssets clears
    // the flag itself when a new pass begins, so callers need not reset it.
    mStopRecycling = true;
    CHK_ERR(kError, kLog, BlockUntilRecyclingAssetsFinishes());
    return 0;
}

TUInt32 GOrchidraAssetManager::BlockUntilRecyclingAssetsFinishes()
{
    // Taken and dropped at once: getting the mutex proves that the running pass has ended. Nothing
    // stops a new pass from starting after the return.
    GScopedLock lock(mRecyclingMutex, true, new GBlockingLockStrategy());
    CHK_LOCK(kError, kLog, lock);
    return 0;
}

// Once this returns 0 no pass is running, and later ones do nothing until a matching Enable. Calls
// nest, so each success needs its own Enable.
TUInt32 GOrchidraAssetManager::Disable()
{
    // Set before waiting, so a running pass stops before its next candidate.
    mStopRecycling = true;
    GScopedLock lock(mRecyclingMutex, true, new GBlockingLockStrategy());
    CHK_LOCK(kError, kLog, lock);
    // One more increment would wrap the count to 0, which reads as enabled.
    CHK_COND(kError, kLog, mDisabledCount == 0xFFFFFFFFu, CoreErrorCodes::kIndexOutOfRange);
    ++mDisabledCount;
    return 0;
}

TUInt32 GOrchidraAssetManager::Enable()
{
    {
        GScopedLock lock(mRecyclingMutex, true, new GBlockingLockStrategy());
        CHK_LOCK(kError, kLog, lock);
        // An Enable without a matching Disable is refused, since the decrement would wrap to the
        // largest count and block recycling.
        CHK_COND(kError, kLog, mDisabledCount == 0, CoreErrorCodes::kIndexOutOfRange);
        --mDisabledCount;
        // After two calls to Disable, the first Enable takes the count from 2 to 1 and returns
        // here; the second reaches 0 and goes on to request a pass.
        if (mDisabledCount != 0)
            return 0;
    }
    // Outside the lock: this stops and waits for a pass through it.
    CHK_ERR_LOG(kError, kLog, ExecuteRecycleAssetsTaskSoon());
    return 0;
}

TUInt32 GOrchidraAssetManager::RecycleAssets()
{
    GLogger& logger = GLogger::GetSharedInstance();
    logger.Log(kLog, kInfo, "Starting to recycle assets...");
    TUInt32 result = 0;
    // Tries without waiting, so a call that meets a running pass, or a Disable or Enable holding
    // the mutex, returns kBusy. Being disabled, in contrast, returns 0.
    GScopedLock lock(mRecyclingMutex, true, new GTryAcquireLockStrategy());
    if (!lock.IsLocked())
    {
        result = kBusy;
        GCHK_FAIL_(kInfo, kLog, result, "!lock.IsLocked()");
    }
    else if (mDisabledCount != 0)
    {
        logger.Log(kLog, kDebug, "Recycler disabled (count=%u)", mDisabledCount);
    }
    else
    {
        // Both clean-ups come before the candidates are gathered, so preview rows left by ended
        // processes no longer count when use is checked. Their failures do not stop the pass.
        CHK_ERR_LOG(kDebug, kLog, PreviewActivationCleanup());
        CHK_ERR_LOG(kDebug, kLog, DesignFontFileCleanup());
        mStopRecycling = false;
        std::vector<TUInt32> assets;
        result = GetAssetsToRecycle(assets);
        CHK_ERR_LOG(kError, kLog, result);
        bool bStopped = false;
        GTaskManager& taskManager = GetTaskManager();
        // A failed listing leaves result non-zero, and the loop does not start.
        for (size_t i = 0; result == 0 && i < assets.size(); ++i)
        {
            if (mStopRecycling ||
                (taskManager.IsCurrentTaskThreadStopping() && !IsShutdownThatFinishesRecycling(GetShutdownReason())))
            {
                bStopped = true;
                break;
            }
            // One asset's failure, a busy file included, is logged and the loop moves on; it does
            // not change the pass's own result.
            CHK_ERR_LOG(kDebug, kLog, RecycleAssetID(assets[i]));
        }
        if (bStopped)
            logger.Log(kLog, kInfo, "Recycle assets is being stopped");
    }
    logger.Log(kLog, kInfo, "Recycle assets exiting, err = %u", result);
    return result;
}

// Decides twice. The first check weeds out assets without opening a transaction, and
// DeleteAssetFile checks use again inside the exclusive one, because an activation may have
// arrived in between.
TUInt32 GOrchidraAssetManager::RecycleAssetID(TUInt32 assetID)
{
    TUInt32 CHK_ERR_VAR = 0;
    ERecyclingAction action = kRecyclingAction_None;
    TCoordinatorPtr coordinator;
    std::shared_ptr<GRecursiveMutex> coordinatorMutex;
    std::unique_ptr<GScopedLock> lock;

    CHK_ERR_EXIT(kError, kLog, GetAssetCoordinator(assetID, coordinator));
    coordinatorMutex = coordinator->GetFileOperationMutexPtr();
    CHK_NULL_EXIT(kError, kLog, coordinatorMutex, CoreErrorCodes::kNullPointer);
    // A busy asset is passed over, never waited for.
    lock = std::make_unique<GScopedLock>(*coordinatorMutex, true, new GTryAcquireLockStrategy());
    CHK_LOCK_EXIT(kDebug, kLog, *lock);
    GLogger::GetSharedInstance().Log(kLog, kInfo, "Recycling asset id = %u", assetID);
    CHK_ERR_EXIT(kError, kLog, GetRecyclingActionForAssetID(assetID, action));
    if (action == kRecyclingAction_None)
    {
        GLogger::GetSharedInstance().Log(kLog, kInfo, "Not recycling asset id = %u", assetID);
        goto CHK_EXIT;
    }
    {
        // File and row go together or not at all: an asset found in use by
        // the exclusive check keeps both.
        TDatabasePtr db;
        CHK_ERR_EXIT(kError, kLog, GetDatabase(db));
        TAssetStoreTransaction transaction;
        // Opened here, around both deletions, so that the transaction inside DeleteAssetFile does
        // not settle the file's part alone.
        CHK_ERR_EXIT(kError, kLog,
                     transaction.BeginExclusive(db, GScopedSqliteTransaction::kChangeRecordingMode_InheritOrRecord));
        bool bInUse = false;
        CHK_ERR_EXIT(kInfo, kLog, DeleteAssetFile(assetID, bInUse));
        if (bInUse)
        {
            GLogger::GetSharedInstance().Log(kLog, kInfo, "Not recycling asset id = %u", assetID);
            goto CHK_EXIT;
        }
        // Runs after DeleteAssetFile, which looks up the path by asset ID and writes the ready
        // mark for it. For a font kept outside the vault the file stays and just the row goes.
        CHK_ERR_EXIT(kError, kLog, DeleteAssetFileRow(assetID));
        CHK_ERR_EXIT(kError, kLog, transaction.Commit());
    }

CHK_EXIT:
    lock.reset();
    if (coordinator)
        CHK_ERR_LOG(kError, kLog, ReleaseAssetCoordinator(coordinator));
    return CHK_ERR_VAR;
}

// Returns 0 for an asset in use as well, with its file still there. Callers that must tell the two
// apart need the overload with bInUse.
TUInt32 GOrchidraAssetManager::DeleteAssetFile(TUInt32 assetID)
{
    bool bInUse = false;
    return DeleteAssetFile(assetID, bInUse);
}

TUInt32 GOrchidraAssetManager::DeleteAssetFile(TUInt32 assetID, bool& bInUse)
{
    // Reset first, so an early return does not hand back a stale value from the caller.
    bInUse = false;
    TDatabasePtr db;
    CHK_ERR(kError, kLog, GetDatabase(db));
    CHK_NULL(kError, kLog, db, CoreErrorCodes::kNullPointer);
    std::string filePath;
    CHK_ERR(kError, kLog, GetAssetFileLocalPath(assetID, filePath));
    GFileSystemSpec file;
    CHK_ERR(kError, kLog, file.SetFullPath(filePath));
    const TFileVaultPtr vault = GetFileVault();
    CHK_NULL(kError, kLog, vault, CoreErrorCodes::kNullPointer);
    // Fonts kept in place are the user's files.
    if (!vault->IsPathSpecInVault(file))
        return 0;
    GLogger::GetSharedInstance().Log(kLog, kInfo, "Deleting file for asset id = %u, path=%s", assetID,
                                     file.GetFullPath().c_str());
    // The use check, the removal and the ready mark run in one exclusive
    // transaction (inside the caller's, when it holds one): no activation or
    // preview row can appear between the check and the unlink.
    TAssetStoreTransaction transaction;
    CHK_ERR(kError, kLog,
            transaction.BeginExclusive(db, GScopedSqliteTransaction::kChangeRecordingMode_InheritOrRecord));
    CHK_ERR(kError, kLog, GetIsAssetFileInUse(assetID, true, bInUse));
    if (bInUse)
        return 0;
    // A link at the file's path goes as a link; the vault never follows it.
    if (GFileSystem::OSDoesFileExist(file) || OSIsSymbolicLink(file))
        CHK_ERR(kDebug, kLog, vault->RemoveFile(file));
    // Written even when there was no file to remove, which brings a stale ready mark back in line
    // with the disk. If the removal fails, the call returns before this and the mark stays.
    CHK_ERR(kError, kLog, GOrchidraSql::SetAssetFileAvailability(db, assetID, false));
    CHK_ERR(kError, kLog, transaction.Commit());
    return 0;
}

TUInt32 GOrchidraAssetManager::DeleteAssetFileRow(TUInt32 assetID)
{
    GLogger::GetSharedInstance().Log(kLog, kInfo, "Deleting asset from DB for asset id = %u", assetID);
    TDatabasePtr db;
    CHK_ERR(kError, kLog, GetDatabase(db));
    CHK_NULL(kError, kLog, db, CoreErrorCodes::kNullPointer);
    // Touches the row alone. A caller that wants the file gone too must delete it first, as
    // RecycleAssetID does.
    CHK_ERR(kError, kLog, RunStoreWrite(db, [&] { return GOrchidraSql::DeleteAssetFile(db, assetID); }));
    return 0;
}

// The preview rows of processes that have ended; the SDK's preview
// manager owns those rows.
TUInt32 GOrchidraAssetManager::PreviewActivationCleanup()
{
    CHK_ERR(kError, kLog, GFontPreviewActivationManager::GetSharedInstance().PreviewActivationCleanup(false));
    return 0;
}
