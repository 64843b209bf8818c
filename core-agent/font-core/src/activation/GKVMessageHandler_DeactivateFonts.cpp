// Deactivation requests: the active faces among the requested ones (with
// the other faces of their files) are recorded inactive first, then taken
// out of the OS one by one; every face that could not be deactivated gets
// its recorded state back.

#include <map>
#include <set>

#include "CoreErrorCodes.h"
#include "GActivationHandlers.h"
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
    const TUInt32 result =
        startup.IsLocked() ? DeactivateFonts(vFontIDs, bTaskInterrupted) : GScopedLock::kFailedToAcquireLock;
    // Ids that name no face are the client's doing.
    CHK_ERR_LOG(result == CoreErrorCodes::kNotFound ? GLogger::kLoggingLevel_Info : GLogger::kLoggingLevel_Error,
                kLogId, result);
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
    if (!m_bBroadcastProgress)
        return 0;
    const std::string name = GetNameForErrorCode(errorCode);
    GKVTree data;
    data.SetValueForKey(GValue(fontID), GFontManagerConstants::GetNotificationDataKey_FontActivationChange_id());
    data.SetValueForKey(GValue(errorCode), GAgentConstants::kStrMsgData_TModuleErrorCode);
    data.SetValueForKey(GValue(name), GAgentConstants::kStrMsgData_ErrorCodeName);
    GErrorInfo error;
    error.SetErrorCode(name);
    error.SetErrorData(data);
    CHK_NULL(GLogger::kLoggingLevel_Error, kLogId, m_pTaskThread, CoreErrorCodes::kNullPointer);
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, m_pTaskThread->ReportTaskError(error));
    return 0;
}

TUInt32 GKVMessageHandler_DeactivateFonts::DeactivateFonts(const std::vector<TUInt32>& vFontIDs,
                                                           bool& bTaskInterrupted)
{
    TUInt32 CHK_ERR_VAR = 0;
    std::vector<TUInt32> toDeactivate(vFontIDs);
    GFontActivationManager manager(false);
    const bool faceLevel = GSystem::IsWindows() || manager.OSHasFaceLevelSupport();
    TUInt32 userID = 0;
    manager.SetBroadcastProgress(m_bBroadcastProgress);
    GFontActivationManager::TDatabasePtr db;
    bool isClient = false;
    std::vector<TUInt32> activeIDs;
    GFontActivationUtils::TFontInfoMap notYetDeactivated;
    std::vector<TUInt32> recorded;
    std::vector<EActivationMode> recordedModes;
    GFontActivationManager::TActivationMap map;
    std::vector<GFontActivationManager::TAssetRefs> heldRefs;
    bool bReachedOSStep = false;

    m_pTaskThread = GTaskManager::GetSharedInstance().GetCurrentTaskThread();
    CHK_NULL_EXIT(GLogger::kLoggingLevel_Error, kLogId, m_pTaskThread, CoreErrorCodes::kNullPointer);
    if (toDeactivate.empty())
        goto CHK_EXIT;
    CHK_ERR_EXIT(GLogger::kLoggingLevel_Error, kLogId, GFontActivationManager::GetDatabaseConnection(db));
    CHK_ERR_EXIT(GLogger::kLoggingLevel_Error, "WorkgroupManager", GOrchidraConfig::GetIsClient(isClient));
    {
        // Ids of no face are answered; a request of only such ids fails.
        std::vector<TUInt32> unknown;
        CHK_ERR_EXIT(GLogger::kLoggingLevel_Error, kLogId,
                     GFontActivationManager::FindUnknownFaceIDs(db, toDeactivate, unknown));
        for (const TUInt32 fontID : unknown)
            CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId, PostErrorNotification(CoreErrorCodes::kNotFound, fontID));
        CHK_COND_EXIT(GLogger::kLoggingLevel_Info, kLogId,
                      unknown.size() == std::set<TUInt32>(toDeactivate.begin(), toDeactivate.end()).size(),
                      CoreErrorCodes::kNotFound);
    }
    manager.Lock();
    CHK_TRUE_EXIT(GLogger::kLoggingLevel_Error, kLogId, manager.IsLocked(), GScopedLock::kFailedToAcquireLock);
    {
        std::vector<TUInt32> additional;
        CHK_ERR_EXIT(GLogger::kLoggingLevel_Error, kLogId, manager.GetAdditionalActivationFontFaces(toDeactivate, additional));
        toDeactivate.insert(toDeactivate.end(), additional.begin(), additional.end());
    }
    if (isClient)
    {
        unsigned int loggedIn = 0;
        const TUInt32 err = GOrchidraSql::GetLoggedInUserID(db, loggedIn);
        if (err != CoreErrorCodes::kNotFound)
            CHK_ERR_EXIT(GLogger::kLoggingLevel_Error, "Database", err);
        if (err == 0)
            userID = loggedIn;
    }
    CHK_ERR_EXIT(GLogger::kLoggingLevel_Error, kLogId,
                 GOrchidraSql::GetActiveFontIDs(db, toDeactivate, activeIDs, !isClient,
                                                GOrchidraSql::kExcludeServerPermActiveFonts));
    CHK_ERR_EXIT(GLogger::kLoggingLevel_Error, kLogId,
                 GFontActivationUtils::GetSharedInstance().GetSFontInfo(activeIDs, notYetDeactivated));
    if (!notYetDeactivated.empty())
    {
        GScopedSqliteTransaction transaction;
        CHK_ERR_EXIT(GLogger::kLoggingLevel_Error, kLogId,
                     transaction.Begin(db, GScopedSqliteTransaction::kChangeRecordingMode_InheritOrDontRecord));
        for (const GFontActivationUtils::TFontInfoMap::value_type& entry : notYetDeactivated)
        {
            CHK_ERR_EXIT(GLogger::kLoggingLevel_Error, "FontManager",
                         GFontActivationManager::WriteFontActivationToDatabase(
                             db, userID, entry.second.fontID, entry.second.activationToken, kActivationMode_inactive));
            recorded.push_back(entry.first);
            recordedModes.push_back(kActivationMode_inactive);
        }
        CHK_ERR_EXIT(GLogger::kLoggingLevel_Error, kLogId, transaction.Commit());
        if (faceLevel && m_bBroadcastProgress)
            BroadcastDeactivation(recorded, recordedModes);
    }

    bReachedOSStep = true;
    m_nNumFontArgs = static_cast<TUInt32>(activeIDs.size());
    for (m_nCurrentIndex = 0; m_nCurrentIndex < m_nNumFontArgs; ++m_nCurrentIndex)
    {
        const TUInt32 fontID = activeIDs[m_nCurrentIndex];
        std::vector<TUInt32> assetIDs;
        const TUInt32 lookupErr = GOrchidraSql::GetFontFaceAssetIDs(db, std::vector<TUInt32>(1, fontID), assetIDs);
        CHK_ERR_EXIT(GLogger::kLoggingLevel_Error, kLogId, lookupErr);
        GFontActivationManager::TAssetRefs refs;
        const TUInt32 retainErr = manager.GetOrchidraAssetRefsForFontID(fontID, kAcquireAssetHint_Deactivate, refs);
        if (retainErr != 0)
        {
            CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId, PostErrorNotification(retainErr, fontID));
            if (retainErr == kFontMissing && notYetDeactivated.count(fontID) != 0)
                notYetDeactivated[fontID].mode = kActivationMode_missing;
            continue;
        }
        heldRefs.push_back(refs);
        const GFontActivationUtils::TFontInfoMap::iterator it = notYetDeactivated.find(fontID);
        const TUInt32 code = it == notYetDeactivated.end() ? static_cast<TUInt32>(CoreErrorCodes::kNotFound)
                                                           : manager.DeactivateFont(it->second, false, map);
        if (code != 0)
            CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId, PostErrorNotification(code, fontID));
        else
        {
            notYetDeactivated.erase(fontID);
            CHK_ERR_EXIT(GLogger::kLoggingLevel_Error, kLogId,
                         GBroadcastHelpers::FontActivationChangeProgress(fontID, kActivationMode_inactive, m_pTaskThread,
                                                                         m_nNumFontArgs, m_nCurrentIndex));
        }
        if (GTaskManager::GetSharedInstance().IsCurrentTaskThreadStopping())
        {
            bTaskInterrupted = true;
            break;
        }
    }

CHK_EXIT:
    // The OS changes made so far are recorded whatever ended the loop.
    if (bReachedOSStep)
    {
        const TUInt32 writeErr = GFontActivationManager::WriteActivationInfoToDatabase(db, userID, map);
        CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId, writeErr);
        if (CHK_ERR_VAR == 0)
            CHK_ERR_VAR = writeErr;
    }
    if (!faceLevel && !recorded.empty() && m_bBroadcastProgress)
    {
        CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId, manager.OSSendOSActivationNotification());
        BroadcastDeactivation(recorded, recordedModes);
    }
    if (!notYetDeactivated.empty() && db)
    {
        std::vector<TUInt32> restored;
        std::vector<EActivationMode> restoredModes;
        GScopedSqliteTransaction transaction;
        const TUInt32 beginErr =
            transaction.Begin(db, GScopedSqliteTransaction::kChangeRecordingMode_InheritOrDontRecord);
        CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId, beginErr);
        if (beginErr == 0)
        {
            for (const GFontActivationUtils::TFontInfoMap::value_type& entry : notYetDeactivated)
            {
                const TUInt32 err = GFontActivationManager::WriteFontActivationToDatabase(
                    db, userID, entry.second.fontID, entry.second.activationToken, entry.second.mode);
                CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId, err);
                if (err != 0)
                    continue;
                restored.push_back(entry.first);
                restoredModes.push_back(entry.second.mode);
            }
            CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId, transaction.Commit());
        }
        manager.Unlock();
        if (m_bBroadcastProgress)
            BroadcastDeactivation(restored, restoredModes);
    }
    manager.Unlock();
    return CHK_ERR_VAR;
}
