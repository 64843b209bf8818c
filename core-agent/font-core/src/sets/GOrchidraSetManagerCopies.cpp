// Copying set trees with their fonts into a library or under a set.

#include "GOrchidraSetManager.h"

#include "GCheck.h"
#include "GFontManagerConstants.h"
#include "GPermissionGate.h"
#include "GSetsInternal.h"

using namespace OrchidraSets;

namespace
{
const char* const kLogId = "SetManager";
typedef GFontManagerConstants TTexts;

struct SCopyTexts
{
    const std::string& title;
    const std::string& processing;
    const std::string& complete;
    const std::string& error;
    const std::string& serverError;
};

SCopyTexts TextsFor(bool destIsSet)
{
    if (destIsSet)
        return {TTexts::GetProgressTitle_CopySetToSetString(), TTexts::GetProgressMsg_CopySetToSetProcessingString(),
                TTexts::GetProgressMsg_CopySetToSetCompleteString(), TTexts::GetErrorMsg_CopySetToSetGenericErrorString(),
                TTexts::GetErrorMsg_CopySetToSetServerErrorString()};
    return {TTexts::GetProgressTitle_CopySetToWorkgroupString(),
            TTexts::GetProgressMsg_CopySetToWorkgroupProcessingString(),
            TTexts::GetProgressMsg_CopySetToWorkgroupCompleteString(),
            TTexts::GetErrorMsg_CopySetToWorkgroupGenericErrorString(),
            TTexts::GetErrorMsg_CopySetToWorkgroupServerErrorString()};
}
}  // namespace

TUInt32 GOrchidraSetManager::CopySetsToWorkgroup(TUInt32Vector srcSetIDs, TUInt32 workgroupID)
{
    const TUInt32 stepCount = static_cast<TUInt32>(srcSetIDs.size()) + 2;
    const SCopyTexts texts = TextsFor(false);
    const TUInt32 result = RunCopySets(srcSetIDs, workgroupID, false, stepCount);
    return FinishTask(result, texts.title, texts.complete, texts.error, stepCount);
}

TUInt32 GOrchidraSetManager::CopySetsToSet(TUInt32Vector srcSetIDs, TUInt32 destSetID)
{
    const TUInt32 stepCount = static_cast<TUInt32>(srcSetIDs.size()) + 2;
    const SCopyTexts texts = TextsFor(true);
    const TUInt32 result = RunCopySets(srcSetIDs, destSetID, true, stepCount);
    return FinishTask(result, texts.title, texts.complete, texts.error, stepCount);
}

TUInt32 GOrchidraSetManager::RunCopySets(const TUInt32Vector& srcSetIDs, TUInt32 destID, bool destIsSet,
                                         TUInt32 stepCount)
{
    const SCopyTexts texts = TextsFor(destIsSet);
    CHK_COND(kErr, kLogId, srcSetIDs.empty(), CoreErrorCodes::kInvalidParam);
    TDatabasePtr db;
    CHK_ERR(kErr, kLogId, GetDatabase(db));
    bool sameLibrary = false;
    CHK_ERR(kErr, kLogId, GOrchidraSql::SetsInSameWorkgroup(db, srcSetIDs, sameLibrary));
    CHK_TRUE(kErr, kLogId, sameLibrary, kSetsMustBelongToSameWorkgroup);

    EWorkgroupType destType = kWorkgroupType_Unknown;
    TUInt32 destWorkgroupID = destID;
    const TUInt32 typeErr = destIsSet ? GOrchidraSql::GetSetWorkgroupType(db, destID, destType)
                                      : GOrchidraSql::GetWorkgroupType(db, destID, destType);
    CHK_COND(kErr, kLogId, typeErr == CoreErrorCodes::kNotFound, destIsSet ? kSetNotFound : kWorkgroupNotFound);
    CHK_ERR(kErr, kLogId, typeErr);
    if (destIsSet)
        CHK_ERR(kErr, kLogId, GOrchidraSql::GetWorkgroupIDFromSetID(db, destID, destWorkgroupID));
    CHK_COND(kErr, kLogId, destType == kWorkgroupType_System, kCannotAddSetsToSystemWorkgroup);
    const bool serverDest = GetServerTypeForWorkgroup(destType) == 2;
    CHK_TRUE(kErr, kLogId, !serverDest || GetFontServerProxy().TestConnection(), GFontServerProxy::kFailedToConnect);
    bool destServerPerm = false, anySourceServerPerm = false;
    if (destIsSet)
    {
        CHK_ERR(kErr, kLogId, GOrchidraSql::ContainsAtLeastOneServerPermActiveSets(db, {destID}, destServerPerm));
        CHK_ERR(kErr, kLogId, GOrchidraSql::ContainsAtLeastOneServerPermActiveSets(db, srcSetIDs, anySourceServerPerm));
    }
    GOrchidraConfig::EProductMode mode = GOrchidraConfig::eUnknown;
    CHK_ERR(kErr, kLogId, GetProductMode(mode));
    GPermissionGate gate(db, mode, GetFontServerProxy());
    GBroadcastHelpers::ReportTaskThreadProgress(texts.title, texts.processing, 1, stepCount);

    TUInt32 result = CoreErrorCodes::kSuccess;
    GScopedOrchidraSqliteTransaction transaction;
    for (size_t i = 0; i < srcSetIDs.size(); ++i)
    {
        const TUInt32 srcID = srcSetIDs[i];
        TUInt32 newSetID = 0;
        result = GBroadcastHelpers::CheckTaskThreadStopping();
        if (result != CoreErrorCodes::kSuccess)
            break;
        EWorkgroupType srcType = kWorkgroupType_Unknown;
        const TUInt32 srcErr = GOrchidraSql::GetSetWorkgroupType(db, srcID, srcType);
        bool skip = false;
        if (srcErr == CoreErrorCodes::kNotFound)
        {
            GBroadcastHelpers::NotifyTaskThreadError(kSetNotFound, texts.error);
            skip = true;
        }
        else
        {
            CHK_ERR(kErr, kLogId, srcErr);
            CHK_COND(kErr, kLogId, srcType == kWorkgroupType_System, kCannotAddSystemFontsToSet);
        }
        if (!skip && destIsSet)
        {
            bool appSet = false;
            CHK_ERR(kErr, kLogId, GOrchidraSql::GetIsAppSet(db, srcID, appSet));
            if (srcID == destID)
                GBroadcastHelpers::NotifyTaskThreadError(kInvalidSetCopy, texts.error);
            skip = srcID == destID || appSet;
        }
        if (!skip)
        {
            // The destination takes new sets and fonts; the fonts may leave
            // their library (team libraries ask the server for both).
            TUInt32 srcWorkgroupID = 0;
            CHK_ERR(kErr, kLogId, GOrchidraSql::GetWorkgroupIDFromSetID(db, srcID, srcWorkgroupID));
            CHK_ERR(kDebug, kLogId, gate.CheckWorkgroup(kWorkgroupPermission_Write, destWorkgroupID));
            CHK_ERR(kDebug, kLogId, gate.CheckWorkgroup(kWorkgroupPermission_AddFonts, destWorkgroupID));
            if (destIsSet)
                CHK_ERR(kDebug, kLogId, gate.CheckSetChange({destID}));
            if (srcWorkgroupID != destWorkgroupID)
                CHK_ERR(kDebug, kLogId, gate.CheckWorkgroup(kWorkgroupPermission_Collect, srcWorkgroupID));
            if (srcType == kWorkgroupType_LocalPersonal && serverDest)
            {
                const TUInt32 err = CopySetsLocalToServer(newSetID, srcID, destID, destIsSet);
                CHK_COND(kErr, kLogId, IsServerUnusable(err), err);
                if (err != CoreErrorCodes::kSuccess)
                    GBroadcastHelpers::NotifyTaskThreadError(err, texts.serverError, srcID,
                                                             TTexts::GetNotificationDataKey_SetID());
            }
            else
            {
                CHK_ERR(kErr, kLogId, transaction.Begin(db, kRecord));
                if (destIsSet)
                    CHK_ERR(kErr, kLogId, GOrchidraSql::CopySetToSet(db, srcID, destID, newSetID, true));
                else
                    CHK_ERR(kErr, kLogId, GOrchidraSql::CopySetToWorkgroup(db, srcID, destID, newSetID, true));
                CHK_ERR(kErr, kLogId, transaction.Commit());
            }
        }
        GBroadcastHelpers::ReportTaskThreadProgress(texts.title, texts.processing, static_cast<TUInt32>(i) + 2,
                                                    stepCount, newSetID, TTexts::GetNotificationDataKey_SetID());
    }
    if (destIsSet && destServerPerm && !anySourceServerPerm)
        CHK_ERR(kErr, kLogId, ActivateFontsInServerPermActiveSets());
    if (serverDest)
        CHK_ERR(kErr, kLogId, RunReplicationInNewThread());
    return result;
}
