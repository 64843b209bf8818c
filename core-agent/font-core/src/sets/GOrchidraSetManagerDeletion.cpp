// Deleting set trees: the server copy first, the fonts of the tree with a
// deep delete, then the local rows, one set after the other.

#include "GOrchidraSetManager.h"

#include "GCheck.h"
#include "GFontManagerConstants.h"
#include "GLibraryServices.h"
#include "GOrchidraWorkgroupManager.h"
#include "GPermissionGate.h"
#include "GSetsInternal.h"

using namespace OrchidraSets;

namespace
{
const char* const kLogId = "SetManager";
typedef GFontManagerConstants TTexts;
}  // namespace

TUInt32 GOrchidraSetManager::DeleteSets(const TUInt32Vector& setIDs, bool deepDelete)
{
    const TUInt32 stepCount = setIDs.empty() ? 2 : static_cast<TUInt32>(setIDs.size()) + 2;
    const TUInt32 result = RunDeleteSets(setIDs, deepDelete, stepCount);
    return FinishTask(result, TTexts::GetProgressTitle_DeleteSetsString(),
                      TTexts::GetProgressMsg_DeleteSetsCompleteString(),
                      TTexts::GetErrorMsg_DeleteSetsGenericErrorString(), stepCount);
}

TUInt32 GOrchidraSetManager::RunDeleteSets(const TUInt32Vector& setIDs, bool deepDelete, TUInt32 stepCount)
{
    CHK_COND(kErr, kLogId, setIDs.empty(), CoreErrorCodes::kInvalidParam);
    TDatabasePtr db;
    CHK_ERR(kErr, kLogId, GetDatabase(db));
    GBroadcastHelpers::ReportTaskThreadProgress(TTexts::GetProgressTitle_DeleteSetsString(),
                                                TTexts::GetProgressMsg_DeleteSetsProcessingString(), 1, stepCount);
    for (size_t k = 0; k < setIDs.size(); ++k)
        CHK_ERR(kErr, kLogId, DeleteOneSet(db, setIDs[k], deepDelete, static_cast<TUInt32>(k) + 1, stepCount));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraSetManager::DeleteOneSet(TDatabasePtr& db, TUInt32 setID, bool deepDelete, TUInt32 step,
                                          TUInt32 stepCount)
{
    CHK_ERR(kDebug, kLogId, GBroadcastHelpers::CheckTaskThreadStopping());
    GUuid setUuid(GUuid::kEmptyUuid);
    TUInt32 version = 0;
    const TUInt32 lookup = GOrchidraSql::GetSetServerColumnValues(db, setID, setUuid, version);
    // Gone already, for instance with the tree of a set deleted before it.
    if (lookup == CoreErrorCodes::kNotFound)
        return CoreErrorCodes::kSuccess;
    CHK_ERR(kErr, kLogId, lookup);
    TUInt32 workgroupID = 0;
    CHK_ERR(kErr, kLogId, GOrchidraSql::GetWorkgroupIDFromSetID(db, setID, workgroupID));
    GUuid libraryUuid(GUuid::kEmptyUuid);
    TUInt32 libraryVersion = 0;
    CHK_ERR(kErr, kLogId, GOrchidraSql::GetWorkgroupServerColumnValues(db, workgroupID, libraryUuid, libraryVersion));
    CHK_ERR(kDebug, kLogId, GBroadcastHelpers::CheckTaskThreadStopping());
    GBroadcastHelpers::ReportTaskThreadProgress(TTexts::GetProgressTitle_DeleteSetsString(),
                                                TTexts::GetProgressMsg_DeleteSetsProcessingString(), step, stepCount);
    GOrchidraConfig::EProductMode mode = GOrchidraConfig::eUnknown;
    CHK_ERR(kErr, kLogId, GetProductMode(mode));
    {
        GPermissionGate gate(db, mode, GetFontServerProxy());
        CHK_ERR(kDebug, kLogId, gate.CheckSetChange(TUInt32Vector{setID}));
        if (deepDelete)
            CHK_ERR(kDebug, kLogId, gate.CheckWorkgroup(kWorkgroupPermission_DeleteFonts, workgroupID));
    }
    const bool isServerSet = !setUuid.empty() && !libraryUuid.empty();
    if (isServerSet)
        CHK_ERR(kErr, kLogId, GetFontServerProxy().DeleteSet(libraryUuid, setUuid));
    if (deepDelete)
        CHK_ERR(kErr, kLogId, DeepDeleteFonts(setID, isServerSet));
    GScopedOrchidraSqliteTransaction transaction;
    CHK_ERR(kErr, kLogId, transaction.Begin(db, kRecord));
    CHK_ERR(kErr, kLogId, GOrchidraSql::DeleteSets(db, TUInt32Vector{setID}));
    CHK_ERR(kErr, kLogId, transaction.Commit());
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraSetManager::DeepDeleteFonts(TUInt32 setID, bool isServerSet)
{
    TDatabasePtr db;
    CHK_ERR(kErr, kLogId, GetDatabase(db));
    TUInt32Set fonts;
    CHK_ERR(kErr, kLogId, GOrchidraSql::GetFontIDsInSetTrees(db, TUInt32Vector{setID}, fonts));
    if (!fonts.empty())
    {
        const TUInt32Vector fontIDs(fonts.begin(), fonts.end());
        TUInt32 workgroupID = 0;
        CHK_ERR(kErr, kLogId, GOrchidraSql::GetWorkgroupIDFromSetID(db, setID, workgroupID));
        GOrchidraWorkgroupManager& workgroups = GetWorkgroupManager();
        if (isServerSet)
        {
            CHK_ERR(kErr, kLogId, workgroups.DeleteFontsFromWorkgroup(fontIDs, workgroupID));
        }
        else
        {
            const TUInt32Vector libraries{workgroupID};
            CHK_ERR(kErr, kLogId, workgroups.PrepareToDeleteFonts(fontIDs, libraries));
            GScopedOrchidraSqliteTransaction transaction;
            CHK_ERR(kErr, kLogId, transaction.Begin(db, kRecord));
            CHK_ERR(kErr, kLogId, workgroups.DeleteFontsFromWorkgroupsInLocalDB(fontIDs, libraries));
            CHK_ERR(kErr, kLogId, transaction.Commit());
        }
    }
    CHK_ERR_LOG(kInfo, kLogId, GetLibraryServices().ExecuteRecycleAssetsTask());
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraSetManager::DeleteSetsFromLocalDB(const TUInt32Vector& setIDs)
{
    TDatabasePtr db;
    CHK_ERR(kErr, kLogId, GetDatabase(db));
    bool anyServerPerm = false;
    CHK_ERR(kErr, kLogId, GOrchidraSql::ContainsAtLeastOneServerPermActiveSets(db, setIDs, anyServerPerm));
    TUInt32Set fonts;
    if (anyServerPerm)
    {
        TUInt32Vector serverPermSets;
        for (TUInt32 setID : setIDs)
        {
            bool one = false;
            CHK_ERR(kErr, kLogId, GOrchidraSql::ContainsAtLeastOneServerPermActiveSets(db, TUInt32Vector{setID}, one));
            if (one)
                serverPermSets.push_back(setID);
        }
        CHK_COND(kErr, kLogId, serverPermSets.empty(), CoreErrorCodes::kError);
        CHK_ERR(kErr, kLogId, GOrchidraSql::GetFontIDsInSetTrees(db, serverPermSets, fonts));
        CHK_ERR(GLogger::kLoggingLevel_None, kLogId, GBroadcastHelpers::CheckTaskThreadStopping());
    }
    {
        GScopedOrchidraSqliteTransaction transaction;
        CHK_ERR(kErr, kLogId, transaction.Begin(db, kRecord));
        CHK_ERR(kErr, kLogId, GOrchidraSql::DeleteSets(db, setIDs));
        CHK_ERR(kErr, kLogId, transaction.Commit());
    }
    if (!fonts.empty())
    {
        CHK_ERR(kErr, kLogId, GOrchidraSql::GetNonSPASedFonts(db, fonts, fonts));
        CHK_ERR(kErr, kLogId, DemoteServerPermFonts(fonts));
        CHK_ERR(kErr, kLogId, ActivateFontsInServerPermActiveSets());
    }
    return CoreErrorCodes::kSuccess;
}
