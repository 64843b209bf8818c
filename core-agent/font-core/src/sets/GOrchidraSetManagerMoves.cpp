// Moving set trees within their library: on the server first for server
// libraries, then here, one set per transaction.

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

// The set is refused by the server alone; the others go on.
constexpr TUInt32 kSkipSet = 0xFFFFFFFF;

// Server answers that end a move: besides a server that cannot be used,
// one that cannot be reached or forbids the move.
bool EndsTheOperation(TUInt32 code)
{
    return IsServerUnusable(code) || code == GFontServerProxy::kFailedToConnect ||
           code == FM_REGISTERED_ERROR_CODE(GFontServerProxy, kForbidden);
}

TUInt32 MoveLocally(GOrchidraSql::TDatabasePtr& db, TUInt32 setID, TUInt32 destSetID, TUInt32 workgroupID)
{
    GScopedOrchidraSqliteTransaction transaction;
    CHK_ERR(kErr, kLogId, transaction.Begin(db, kRecord));
    if (destSetID != 0)
        CHK_ERR(kErr, kLogId, GOrchidraSql::MoveSetToSet(db, setID, destSetID));
    else
        CHK_ERR(kErr, kLogId, GOrchidraSql::MoveSetToWorkgroup(db, setID, workgroupID));
    CHK_ERR(kErr, kLogId, transaction.Commit());
    return CoreErrorCodes::kSuccess;
}
}  // namespace

TUInt32 GOrchidraSetManager::MoveSetOnServer(TDatabasePtr& db, TUInt32 setID, TUInt32 destSetID,
                                             const std::string& serverErrorText)
{
    GUuid uuid(GUuid::kEmptyUuid);
    TUInt32 version = 0;
    CHK_ERR(kErr, kLogId, GOrchidraSql::GetSetServerColumnValues(db, setID, uuid, version));
    if (uuid.empty())
        return CoreErrorCodes::kSuccess;
    const TUInt32 err = GetFontServerProxy().MoveSetToSet(setID, destSetID);
    if (err == CoreErrorCodes::kSuccess)
        return CoreErrorCodes::kSuccess;
    CHK_COND(kErr, kLogId, EndsTheOperation(err), err);
    CHK_ERR_LOG(kErr, kLogId, err);
    GBroadcastHelpers::NotifyTaskThreadError(err, serverErrorText, setID, TTexts::GetNotificationDataKey_SetID());
    return kSkipSet;
}

TUInt32 GOrchidraSetManager::MoveSetsToSet(TUInt32Vector srcSetIDs, TUInt32 destSetID)
{
    const TUInt32 stepCount = static_cast<TUInt32>(srcSetIDs.size()) + 2;
    const TUInt32 result = RunMoveSetsToSet(srcSetIDs, destSetID, stepCount);
    return FinishTask(result, TTexts::GetProgressTitle_MoveSetToSetString(),
                      TTexts::GetProgressMsg_MoveSetToSetCompleteString(),
                      TTexts::GetErrorMsg_MoveSetToSetGenericErrorString(), stepCount);
}

TUInt32 GOrchidraSetManager::RunMoveSetsToSet(const TUInt32Vector& srcSetIDs, TUInt32 destSetID, TUInt32 stepCount)
{
    TDatabasePtr db;
    CHK_ERR(kErr, kLogId, GetDatabase(db));
    TUInt32Vector all = srcSetIDs;
    all.push_back(destSetID);
    bool sameLibrary = false;
    CHK_ERR(kErr, kLogId, GOrchidraSql::SetsInSameWorkgroup(db, all, sameLibrary));
    CHK_TRUE(kErr, kLogId, sameLibrary, kInvalidSetMove);
    bool destServerPerm = false, anySourceServerPerm = false;
    CHK_ERR(kErr, kLogId, GOrchidraSql::ContainsAtLeastOneServerPermActiveSets(db, {destSetID}, destServerPerm));
    CHK_ERR(kErr, kLogId, GOrchidraSql::ContainsAtLeastOneServerPermActiveSets(db, srcSetIDs, anySourceServerPerm));
    GOrchidraConfig::EProductMode mode = GOrchidraConfig::eUnknown;
    CHK_ERR(kErr, kLogId, GetProductMode(mode));
    GPermissionGate gate(db, mode, GetFontServerProxy());
    // The destination's tree changes too.
    CHK_ERR(kDebug, kLogId, gate.CheckSetChange({destSetID}));
    const std::string& title = TTexts::GetProgressTitle_MoveSetToSetString();
    const std::string& processing = TTexts::GetProgressMsg_MoveSetToSetProcessingString();
    const std::string& errorText = TTexts::GetErrorMsg_MoveSetToSetGenericErrorString();
    GBroadcastHelpers::ReportTaskThreadProgress(title, processing, 1, stepCount);
    for (size_t k = 0; k < srcSetIDs.size(); ++k)
    {
        const TUInt32 setID = srcSetIDs[k];
        EWorkgroupType workgroupType = kWorkgroupType_Unknown;
        const TUInt32 typeErr = GOrchidraSql::GetSetWorkgroupType(db, setID, workgroupType);
        bool skip = false;
        if (typeErr == CoreErrorCodes::kSuccess)
        {
            bool under = false;
            CHK_ERR(kErr, kLogId, GOrchidraSql::IsDescendantSet(db, setID, destSetID, under));
            if (under)
            {
                GBroadcastHelpers::NotifyTaskThreadError(kInvalidSetMove, errorText);
                skip = true;
            }
        }
        else if (typeErr == CoreErrorCodes::kNotFound)
        {
            GBroadcastHelpers::NotifyTaskThreadError(kSetNotFound, errorText, setID,
                                                     TTexts::GetNotificationDataKey_SetID());
            skip = true;
        }
        else
        {
            CHK_ERR(kErr, kLogId, typeErr);
        }
        if (!skip)
        {
            bool appSet = false;
            CHK_ERR(kErr, kLogId, GOrchidraSql::GetIsAppSet(db, setID, appSet));
            skip = appSet;
        }
        if (!skip)
        {
            CHK_ERR(kDebug, kLogId, gate.CheckSetChange({setID}));
            TUInt32 workgroupID = 0;
            CHK_ERR(kErr, kLogId, GOrchidraSql::GetWorkgroupIDFromSetID(db, setID, workgroupID));
            TUInt32 server = CoreErrorCodes::kSuccess;
            if (IsServerWorkgroupType(workgroupType))
                server = MoveSetOnServer(db, setID, destSetID, TTexts::GetErrorMsg_MoveSetToSetServerErrorString());
            if (server != kSkipSet)
            {
                CHK_ERR(kErr, kLogId, server);
                CHK_ERR(kErr, kLogId, MoveLocally(db, setID, destSetID, workgroupID));
            }
        }
        GBroadcastHelpers::ReportTaskThreadProgress(title, processing, static_cast<TUInt32>(k) + 2, stepCount);
    }
    if (anySourceServerPerm && !destServerPerm)
        CHK_ERR(kErr, kLogId,
                ProcessFontsFromServerPermActiveSetChanges(TUInt32Set(srcSetIDs.begin(), srcSetIDs.end()),
                                                           TUInt32Set()));
    else if (!anySourceServerPerm && destServerPerm)
        CHK_ERR(kErr, kLogId, ActivateFontsInServerPermActiveSets());
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraSetManager::MoveSetsToWorkgroup(TUInt32Vector setIDs, TUInt32 workgroupID)
{
    const TUInt32 stepCount = static_cast<TUInt32>(setIDs.size()) + 2;
    const TUInt32 result = RunMoveSetsToWorkgroup(setIDs, workgroupID, stepCount);
    return FinishTask(result, TTexts::GetProgressTitle_MoveSetToWorkgroupString(),
                      TTexts::GetProgressMsg_MoveSetToWorkgroupCompleteString(),
                      TTexts::GetErrorMsg_MoveSetToWorkgroupGenericErrorString(), stepCount);
}

TUInt32 GOrchidraSetManager::RunMoveSetsToWorkgroup(const TUInt32Vector& setIDs, TUInt32 workgroupID,
                                                    TUInt32 stepCount)
{
    TDatabasePtr db;
    CHK_ERR(kErr, kLogId, GetDatabase(db));
    bool sameLibrary = false;
    CHK_ERR(kErr, kLogId, GOrchidraSql::SetsInSameWorkgroup(db, setIDs, sameLibrary));
    CHK_TRUE(kErr, kLogId, sameLibrary, kSetsMustBelongToSameWorkgroup);
    GOrchidraConfig::EProductMode mode = GOrchidraConfig::eUnknown;
    CHK_ERR(kErr, kLogId, GetProductMode(mode));
    GPermissionGate gate(db, mode, GetFontServerProxy());
    const std::string& title = TTexts::GetProgressTitle_MoveSetToWorkgroupString();
    const std::string& processing = TTexts::GetProgressMsg_MoveSetToWorkgroupProcessingString();
    const std::string& errorText = TTexts::GetErrorMsg_MoveSetToWorkgroupGenericErrorString();
    GBroadcastHelpers::ReportTaskThreadProgress(title, processing, 1, stepCount);
    for (size_t k = 0; k < setIDs.size(); ++k)
    {
        const TUInt32 setID = setIDs[k];
        CHK_ERR(kDebug, kLogId, GBroadcastHelpers::CheckTaskThreadStopping());
        EWorkgroupType workgroupType = kWorkgroupType_Unknown;
        const TUInt32 typeErr = GOrchidraSql::GetSetWorkgroupType(db, setID, workgroupType);
        if (typeErr == CoreErrorCodes::kNotFound)
        {
            GBroadcastHelpers::NotifyTaskThreadError(kSetNotFound, errorText, setID,
                                                     TTexts::GetNotificationDataKey_SetID());
        }
        else
        {
            CHK_ERR(kErr, kLogId, typeErr);
            bool inLibrary = false;
            CHK_ERR(kErr, kLogId, GOrchidraSql::SetInWorkgroup(db, setID, workgroupID, inLibrary));
            CHK_TRUE(kErr, kLogId, inLibrary, kInvalidSetMove);
            CHK_ERR(kDebug, kLogId, gate.CheckSetChange({setID}));
            TUInt32 server = CoreErrorCodes::kSuccess;
            if (IsServerWorkgroupType(workgroupType))
                server = MoveSetOnServer(db, setID, 0, TTexts::GetErrorMsg_MoveSetToWorkgroupServerErrorString());
            if (server != kSkipSet)
            {
                CHK_ERR(kErr, kLogId, server);
                CHK_ERR(kErr, kLogId, MoveLocally(db, setID, 0, workgroupID));
            }
        }
        GBroadcastHelpers::ReportTaskThreadProgress(title, processing, static_cast<TUInt32>(k) + 2, stepCount);
    }
    return CoreErrorCodes::kSuccess;
}
