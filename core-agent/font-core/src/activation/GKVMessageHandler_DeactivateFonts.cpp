// Deactivation requests: the active faces among the requested ones (with
// the other faces of their files) are recorded inactive first, then taken
// out of the OS one by one; every face that could not be deactivated gets
// its recorded state back.

#include <map>
#include <set>

#include "CoreErrorCodes.h"
#include "GOrchidraIDCheck.h"
#include "GActivationHandlers.h"
#include "GClientActivations.h"
#include "GAgentConstants.h"
#include "GBroadcastHelpers.h"
#include "GCheck.h"
#include "GOrchidraAssetManager.h"
#include "GErrorCodeRegistry.h"
#include "GErrorInfo.h"
#include "GFontManagerConstants.h"
#include "GKVAgentReplies.h"
#include "GKVMessage_ActivateFonts.h"
#include "GOrchidraSql.h"
#include "GScopedSqliteTransaction.h"
#include "GSystem.h"
#include "GTaskManager.h"
#include "GTaskThread.h"
#include "GValue.h"

namespace
{
const char* const kLogId = "Font Activator";
const TUInt32 kFontMissing = GOrchidraAssetManager::kFontMissing;

// The three activation-change broadcasts; failures logged only.
void BroadcastDeactivation(const std::vector<TUInt32>& ids, const std::vector<EActivationMode>& modes)
{
    // The lists of restored faces are empty when the restoring transaction could not begin or no
    // write succeeded; nothing is sent then.
    if (ids.empty())
        return;
    CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId, GBroadcastHelpers::BroadcastActivationChange(ids, modes));
    CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId, GBroadcastHelpers::BroadcastStaticSetsActivationChange(ids));
    CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId, GBroadcastHelpers::BroadcastFamilyGroupsActivationChange(ids));
}
}  // namespace

TUInt32 GKVMessageHandler_DeactivateFonts::HandleMessage(const GKVMessage& msg)
{
    bool bTaskInterrupted = false;
    // A message with another action is answered with a fault before any lock is taken or any face
    // touched.
    if (msg.GetMessageAction() != GFontManagerConstants::GetMessageActionString_deactivateFonts())
    {
        CHK_FAIL_LOG(GLogger::kLoggingLevel_Error, kLogId, CoreErrorCodes::kInvalidParam);
        GKVReplyMessage reply(msg, GAgentConstants::kStrFault_invalidData);
        CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId, SendReply(reply));
        return CoreErrorCodes::kInvalidParam;
    }
    std::vector<TUInt32> vFontIDs;
    (void)GKVMessage_ActivateFonts(msg).GetFontIDs(vFontIDs);
    // After the start-up sequence and outside a shutdown.
    GScopedLock startup(GFontActivationManager::StartupShutdownMutex(), true,
                        new GFontActivationManager::GRequestLockStrategy());
    // DeactivateFonts has its own activation manager, which is gone again when it returns, while
    // the startup lock stays held until this method has sent its reply.
    const TUInt32 result =
        startup.IsLocked() ? DeactivateFonts(vFontIDs, bTaskInterrupted) : GScopedLock::kFailedToAcquireLock;
    // Clients keep their holds on these faces when the request failed as a whole.
    if (result == 0)
        GClientActivations::GetSharedInstance().Release(msg.GetMessageSender(), vFontIDs);
    // Ids that name no face are the client's doing.
    CHK_ERR_LOG(result == CoreErrorCodes::kNotFound ? GLogger::kLoggingLevel_Info : GLogger::kLoggingLevel_Error,
                kLogId, result);
    // A stopped task gets its own kind of reply in place of the plain one, whatever the result
    // code; only one reply is sent for a request.
    if (bTaskInterrupted)
    {
        GKVReplyMessage_TaskStopped reply(msg);
        CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId, SendReply(reply));
        return result;
    }
    // A request that failed as a whole says so; failures of single faces
    // reached the client as task errors.
    return Reply(msg, result);
}

TUInt32 GKVMessageHandler_DeactivateFonts::PostErrorNotification(TUInt32 errorCode, TUInt32 fontID)
{
    // Without progress broadcasts there is no one to tell, so the error is dropped here and counts
    // as delivered.
    if (!m_bBroadcastProgress)
        return 0;
    const std::string name = GetNameForErrorCode(errorCode);
    GKVTree data;
    data.SetValueForKey(GValue(fontID), GFontManagerConstants::GetNotificationDataKey_FontActivationChange_id());
    data.SetValueForKey(GValue(errorCode), GAgentConstants::kStrMsgData_TModuleErrorCode);
    data.SetValueForKey(GValue(name), GAgentConstants::kStrMsgData_ErrorCodeName);
    GErrorInfo error;
    error.SetErrorCode(name);
    // Only an unknown ID gets a description in words; for other codes the client has the code, its
    // name and the font ID in the data.
    if (errorCode == CoreErrorCodes::kNotFound)
        error.SetErrorDescription(GOrchidraIDCheck::DescribeMissingIDs(kOrchidraID_Font, {fontID}));
    error.SetErrorData(data);
    CHK_NULL(GLogger::kLoggingLevel_Error, kLogId, m_pTaskThread, CoreErrorCodes::kNullPointer);
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, m_pTaskThread->ReportTaskError(error));
    return 0;
}

// What the phases of one request share.
struct GKVMessageHandler_DeactivateFonts::SDeactivation
{
    // faceLevel asks manager, so manager has to stay declared before it: members are initialized
    // in the order of their declaration, not of this list. On Windows the manager is not asked.
    explicit SDeactivation(const std::vector<TUInt32>& fontIDs)
        : toDeactivate(fontIDs), manager(false), faceLevel(GSystem::IsWindows() || manager.OSHasFaceLevelSupport())
    {
    }

    std::vector<TUInt32> toDeactivate;
    GFontActivationManager manager;
    const bool faceLevel;
    // Stays 0 on a machine that is no client, and on a client where no user is logged in.
    TUInt32 userID = 0;
    GFontActivationManager::TDatabasePtr db;
    bool isClient = false;
    std::vector<TUInt32> activeIDs;
    // The faces still to be taken out, keyed by font ID, each with the mode it had before the
    // request. DeactivateInOS erases a face once it is out; FinishDeactivation writes back the
    // mode of whatever is left.
    GFontActivationUtils::TFontInfoMap notYetDeactivated;
    // Runs parallel to recordedModes: entry i of one belongs to entry i of the other, as
    // BroadcastDeactivation passes them on together.
    std::vector<TUInt32> recorded;
    std::vector<EActivationMode> recordedModes;
    // Handed to DeactivateFont for each face and written to the database once, in
    // FinishDeactivation.
    GFontActivationManager::TActivationMap map;
    // Keeps the asset references of all faces handled so far until the request ends. Being
    // declared after manager, they are destroyed before it.
    std::vector<GFontActivationManager::TAssetRefs> heldRefs;
    bool bReachedOSStep = false;
};

TUInt32 GKVMessageHandler_DeactivateFonts::DeactivateFonts(const std::vector<TUInt32>& vFontIDs, bool& bTaskInterrupted)
{
    TUInt32 CHK_ERR_VAR = 0;
    // Declared ahead of the first jump to CHK_EXIT: C++ allows no goto past the initialization of
    // a variable that is in scope at the label.
    SDeactivation run(vFontIDs);
    run.manager.SetBroadcastProgress(m_bBroadcastProgress);

    m_pTaskThread = GTaskManager::GetSharedInstance().GetCurrentTaskThread();
    CHK_NULL_EXIT(GLogger::kLoggingLevel_Error, kLogId, m_pTaskThread, CoreErrorCodes::kNullPointer);
    // An empty request succeeds without opening the database or taking the activation lock.
    if (run.toDeactivate.empty())
        goto CHK_EXIT;
    // Each phase logs its own failures.
    CHK_ERR_EXIT(GLogger::kLoggingLevel_None, kLogId, FindActiveFaces(run));
    CHK_ERR_EXIT(GLogger::kLoggingLevel_None, kLogId, RecordFacesInactive(run));
    // Set before the call, not after it, so that OS changes are recorded also when DeactivateInOS
    // fails halfway.
    run.bReachedOSStep = true;
    CHK_ERR_EXIT(GLogger::kLoggingLevel_None, kLogId, DeactivateInOS(run, bTaskInterrupted));

CHK_EXIT:
    return FinishDeactivation(run, CHK_ERR_VAR);
}

// The known faces among the requested ones, with the other faces of their
// files, that are active and not held by a server set.
TUInt32 GKVMessageHandler_DeactivateFonts::FindActiveFaces(SDeactivation& run)
{
    GFontActivationManager& manager = run.manager;
    GFontActivationManager::TDatabasePtr& db = run.db;
    std::vector<TUInt32>& toDeactivate = run.toDeactivate;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GFontActivationManager::GetDatabaseConnection(db));
    CHK_ERR(GLogger::kLoggingLevel_Error, "WorkgroupManager", GOrchidraConfig::GetIsClient(run.isClient));
    {
        // Ids of no face are answered; a request of only such ids fails.
        std::vector<TUInt32> unknown;
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
                GFontActivationManager::FindUnknownFaceIDs(db, toDeactivate, unknown));
        for (const TUInt32 fontID : unknown)
            CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId, PostErrorNotification(CoreErrorCodes::kNotFound, fontID));
        // Compares with the number of distinct IDs. For a request of 7, 9, 9 that number is 2:
        // with 7 and 9 both unknown the request fails with kNotFound, with only 9 unknown it goes
        // on for 7.
        CHK_COND(GLogger::kLoggingLevel_Info, kLogId,
                 unknown.size() == std::set<TUInt32>(toDeactivate.begin(), toDeactivate.end()).size(),
                 CoreErrorCodes::kNotFound);
    }
    // Held beyond this method, through the recording and the OS step, until FinishDeactivation
    // unlocks it.
    manager.Lock();
    CHK_TRUE(GLogger::kLoggingLevel_Error, kLogId, manager.IsLocked(), GScopedLock::kFailedToAcquireLock);
    {
        std::vector<TUInt32> additional;
        // The OS step may work on whole files, so the other faces of each file have to be recorded
        // and reported along with the requested ones.
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
                manager.GetAdditionalActivationFontFaces(toDeactivate, additional));
        toDeactivate.insert(toDeactivate.end(), additional.begin(), additional.end());
    }
    if (run.isClient)
    {
        unsigned int loggedIn = 0;
        const TUInt32 err = GOrchidraSql::GetLoggedInUserID(db, loggedIn);
        // No logged-in user is a normal state and leaves userID at 0; any other failure ends the
        // request.
        if (err != CoreErrorCodes::kNotFound)
            CHK_ERR(GLogger::kLoggingLevel_Error, "Database", err);
        if (err == 0)
            run.userID = loggedIn;
    }
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            GOrchidraSql::GetActiveFontIDs(db, toDeactivate, run.activeIDs, !run.isClient,
                                           GOrchidraSql::kExcludeServerPermActiveFonts));
    // Has to run before RecordFacesInactive: the modes read here are the only copy of the state
    // that FinishDeactivation can restore.
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            GFontActivationUtils::GetSharedInstance().GetSFontInfo(run.activeIDs, run.notYetDeactivated));
    return CoreErrorCodes::kSuccess;
}

// Records the active faces inactive before the OS step.
TUInt32 GKVMessageHandler_DeactivateFonts::RecordFacesInactive(SDeactivation& run)
{
    // With no active face there is nothing to write, and no transaction is opened.
    if (run.notYetDeactivated.empty())
        return CoreErrorCodes::kSuccess;
    GScopedSqliteTransaction transaction;
    // All faces are recorded in one transaction; the first write that fails returns before the
    // commit.
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            transaction.Begin(run.db, GScopedSqliteTransaction::kChangeRecordingMode_InheritOrDontRecord));
    for (const GFontActivationUtils::TFontInfoMap::value_type& entry : run.notYetDeactivated)
    {
        CHK_ERR(GLogger::kLoggingLevel_Error, "FontManager",
                GFontActivationManager::WriteFontActivationToDatabase(
                    run.db, run.userID, entry.second.fontID, entry.second.activationToken, kActivationMode_inactive));
        run.recorded.push_back(entry.first);
        run.recordedModes.push_back(kActivationMode_inactive);
    }
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, transaction.Commit());
    // Where the OS can switch single faces, clients hear of the change now. Elsewhere
    // FinishDeactivation tells them, after it has notified the OS.
    if (run.faceLevel && m_bBroadcastProgress)
        BroadcastDeactivation(run.recorded, run.recordedModes);
    return CoreErrorCodes::kSuccess;
}

// Takes the faces out of the OS one by one, until the task is asked to stop.
TUInt32 GKVMessageHandler_DeactivateFonts::DeactivateInOS(SDeactivation& run, bool& bTaskInterrupted)
{
    GFontActivationManager& manager = run.manager;
    GFontActivationUtils::TFontInfoMap& notYetDeactivated = run.notYetDeactivated;
    m_nNumFontArgs = static_cast<TUInt32>(run.activeIDs.size());
    for (m_nCurrentIndex = 0; m_nCurrentIndex < m_nNumFontArgs; ++m_nCurrentIndex)
    {
        const TUInt32 fontID = run.activeIDs[m_nCurrentIndex];
        std::vector<TUInt32> assetIDs;
        const TUInt32 lookupErr = GOrchidraSql::GetFontFaceAssetIDs(run.db, std::vector<TUInt32>(1, fontID), assetIDs);
        // A failing database ends the loop, unlike the failure of a single face below. Faces not
        // reached are still in notYetDeactivated and get their state back.
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, lookupErr);
        GFontActivationManager::TAssetRefs refs;
        const TUInt32 retainErr = manager.GetOrchidraAssetRefsForFontID(fontID, kAcquireAssetHint_Deactivate, refs);
        if (retainErr != 0)
        {
            CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId, PostErrorNotification(retainErr, fontID));
            // The file is gone, so the face is to be recorded as missing instead of getting its
            // old mode back. The count keeps operator[] from adding an empty entry for a face that
            // has none.
            if (retainErr == kFontMissing && notYetDeactivated.count(fontID) != 0)
                notYetDeactivated[fontID].mode = kActivationMode_missing;
            continue;
        }
        run.heldRefs.push_back(refs);
        const GFontActivationUtils::TFontInfoMap::iterator it = notYetDeactivated.find(fontID);
        // An active face for which no font information was found is reported as not found; the
        // loop goes on.
        const TUInt32 code = it == notYetDeactivated.end() ? static_cast<TUInt32>(CoreErrorCodes::kNotFound)
                                                           : manager.DeactivateFont(it->second, false, run.map);
        if (code != 0)
            CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId, PostErrorNotification(code, fontID));
        else
        {
            // Erased only after success, since every entry left in the map is written back as it
            // was before.
            notYetDeactivated.erase(fontID);
            CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
                    GBroadcastHelpers::FontActivationChangeProgress(fontID, kActivationMode_inactive, m_pTaskThread,
                                                                    m_nNumFontArgs, m_nCurrentIndex));
        }
        // Asked after a face is finished, so a stop does not cut one in half. With five active
        // faces and a stop seen after the third, three successes are erased, and the last two get
        // their recorded modes back.
        if (GTaskManager::GetSharedInstance().IsCurrentTaskThreadStopping())
        {
            bTaskInterrupted = true;
            break;
        }
    }
    // Failures of single faces do not show in this code; they were posted one by one.
    return CoreErrorCodes::kSuccess;
}

// Whatever ended the request: records the OS changes made so far, and gives
// each face that could not be deactivated its recorded state back. Returns
// result, or the failure to record when result is 0.
TUInt32 GKVMessageHandler_DeactivateFonts::FinishDeactivation(SDeactivation& run, TUInt32 result)
{
    GFontActivationManager& manager = run.manager;
    GFontActivationManager::TDatabasePtr& db = run.db;
    if (run.bReachedOSStep)
    {
        // Written also after a stop or an error, because the faces taken out so far are out of the
        // OS whatever the request's result.
        const TUInt32 writeErr = GFontActivationManager::WriteActivationInfoToDatabase(db, run.userID, run.map);
        CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId, writeErr);
        // An earlier error is kept, as it says why the request ended.
        if (result == 0)
            result = writeErr;
    }
    if (!run.faceLevel && !run.recorded.empty() && m_bBroadcastProgress)
    {
        // The OS is notified before the clients, so that a client reacting to the broadcast comes
        // after the notification.
        CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId, manager.OSSendOSActivationNotification());
        BroadcastDeactivation(run.recorded, run.recordedModes);
    }
    // db can be null when the request ended before a connection was made.
    if (!run.notYetDeactivated.empty() && db)
    {
        std::vector<TUInt32> restored;
        std::vector<EActivationMode> restoredModes;
        GScopedSqliteTransaction transaction;
        const TUInt32 beginErr =
            transaction.Begin(db, GScopedSqliteTransaction::kChangeRecordingMode_InheritOrDontRecord);
        CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId, beginErr);
        if (beginErr == 0)
        {
            for (const GFontActivationUtils::TFontInfoMap::value_type& entry : run.notYetDeactivated)
            {
                // entry.second.mode is the mode read before the request, or missing where
                // DeactivateInOS changed it.
                const TUInt32 err = GFontActivationManager::WriteFontActivationToDatabase(
                    db, run.userID, entry.second.fontID, entry.second.activationToken, entry.second.mode);
                CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId, err);
                // A face whose write failed is left out of the broadcast, and the others are still
                // restored.
                if (err != 0)
                    continue;
                restored.push_back(entry.first);
                restoredModes.push_back(entry.second.mode);
            }
            CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId, transaction.Commit());
        }
        // Given up before the broadcast, so that the activation lock is not held while clients are
        // told of the restored faces.
        manager.Unlock();
        if (m_bBroadcastProgress)
            BroadcastDeactivation(restored, restoredModes);
    }
    manager.Unlock();
    return result;
}
