// Putting fonts into sets and taking them out: the local rows and the
// server copies of the sets, with the sets' library kept in step.

#include "GOrchidraSetManager.h"

#include "GCheck.h"
#include "GFontManagerConstants.h"
#include "GOrchidraWorkgroupManager.h"
#include "GPermissionGate.h"
#include "GSetsInternal.h"
#include "SFontAddedInfo.h"

using namespace OrchidraSets;

namespace
{
const char* const kLogId = "SetManager";
typedef GFontManagerConstants TTexts;
}  // namespace

TUInt32 GOrchidraSetManager::AddFontsToSet(const TUInt32Vector& fontIDs, TUInt32 setID, TUInt32, TUInt32)
{
    bool foundProblemFonts = false;
    return AddFontsToSets(fontIDs, TUInt32Vector{setID}, foundProblemFonts);
}

TUInt32 GOrchidraSetManager::AddFontsToSets(const TUInt32Vector& fontIDs, const TUInt32Vector& setIDs,
                                            bool& foundProblemFonts)
{
    const TUInt32 result = RunAddFontsToSets(fontIDs, setIDs, foundProblemFonts);
    return FinishTask(result, TTexts::GetProgressTitle_AddFontsToSetsString(),
                      TTexts::GetProgressMsg_AddFontsToSetsCompleteString(),
                      TTexts::GetErrorMsg_AddFontsToSetsGenericErrorString(), 2);
}

TUInt32 GOrchidraSetManager::RunAddFontsToSets(const TUInt32Vector& fontIDs, const TUInt32Vector& setIDs,
                                               bool& foundProblemFonts)
{
    CHK_COND(kErr, kLogId, fontIDs.empty(), CoreErrorCodes::kInvalidParam);
    CHK_COND(kErr, kLogId, setIDs.empty(), CoreErrorCodes::kInvalidParam);
    TDatabasePtr db;
    CHK_ERR(kErr, kLogId, GetDatabase(db));
    CHK_ERR(kErr, kLogId, CheckFontsCanJoinSets(db, fontIDs));
    bool sameLibrary = false;
    CHK_ERR(kErr, kLogId, GOrchidraSql::SetsInSameWorkgroup(db, setIDs, sameLibrary));
    CHK_TRUE(kErr, kLogId, sameLibrary, kSetsMustBelongToSameWorkgroup);
    GOrchidraConfig::EProductMode mode = GOrchidraConfig::eUnknown;
    CHK_ERR(kErr, kLogId, GetProductMode(mode));
    {
        GPermissionGate gate(db, mode, GetFontServerProxy());
        CHK_ERR(kDebug, kLogId, gate.CheckSetChange(setIDs));
    }
    GBroadcastHelpers::ReportTaskThreadProgress(TTexts::GetProgressTitle_AddFontsToSetsString(),
                                                TTexts::GetProgressMsg_AddFontsToSetsProcessingString(), 1, 2);
    TUInt32 workgroupID = 0;
    CHK_ERR(kErr, kLogId, GOrchidraSql::GetWorkgroupIDFromSetID(db, setIDs[0], workgroupID));
    EWorkgroupType workgroupType = kWorkgroupType_Unknown;
    CHK_ERR(kErr, kLogId, GOrchidraSql::GetWorkgroupType(db, workgroupID, workgroupType));
    const bool isServer = IsServerWorkgroupType(workgroupType);

    TUInt32Vector fonts = fontIDs;
    if (isServer)
    {
        // Missing fonts cannot go to the server.
        TUInt32Vector missing;
        CHK_ERR(kErr, kLogId, GOrchidraSql::GetAllMissingFontIDsForWorkgroup(db, 0, missing));
        const TUInt32Set missingSet(missing.begin(), missing.end());
        TUInt32Vector kept;
        for (TUInt32 fontID : fonts)
        {
            if (missingSet.count(fontID) == 0)
                kept.push_back(fontID);
        }
        fonts.swap(kept);
    }
    if (!fonts.empty())
    {
        TUInt32Vector added;
        CHK_ERR(kErr, kLogId,
                GetWorkgroupManager().AddFontsToWorkgroup(fonts, workgroupID, added, foundProblemFonts));
        fonts.swap(added);
    }
    if (!fonts.empty())
    {
        const std::vector<SFontAddedInfo> records(fonts.begin(), fonts.end());
        GScopedOrchidraSqliteTransaction transaction;
        CHK_ERR(kErr, kLogId, transaction.Begin(db, kRecord));
        CHK_ERR(kErr, kLogId, GOrchidraSql::AddFontsToSets(db, records, setIDs));
        CHK_ERR(kErr, kLogId, transaction.Commit());
        if (isServer)
            CHK_ERR(kErr, kLogId, GetFontServerProxy().AddFontsToSets(setIDs, fonts, workgroupID));
    }
    CHK_ERR(kErr, kLogId, HandleActivationIfAnySetIsServerPermActive(setIDs));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraSetManager::CheckFontsCanJoinSets(TDatabasePtr& db, const TUInt32Vector& fontIDs)
{
    TUInt32 systemFonts = 0;
    CHK_ERR(kErr, kLogId, GOrchidraSql::GetSystemFontCount(db, fontIDs, systemFonts));
    CHK_COND(kErr, kLogId, systemFonts > 0, kCannotAddSystemFontsToSet);
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraSetManager::RemoveFontsFromSets(const TUInt32Vector& fontIDs, const TUInt32Vector& setIDs,
                                                 bool deepDelete)
{
    return RemoveFontsFromSets(fontIDs, setIDs, TTexts::GetProgressTitle_DeleteFontsFromSetsString(),
                               TTexts::GetProgressMsg_DeleteFontsFromSetsProcessingString(),
                               TTexts::GetProgressMsg_DeleteFontsFromSetsCompleteString(),
                               TTexts::GetErrorMsg_DeleteFontsFromSetsGenericErrorString(), deepDelete);
}

TUInt32 GOrchidraSetManager::RemoveFontsFromSets(const TUInt32Vector& fontIDs, const TUInt32Vector& setIDs,
                                                 const std::string& title, const std::string& processingMessage,
                                                 const std::string& completeMessage, const std::string& errorMessage,
                                                 bool deepDelete)
{
    const TUInt32 result = RunRemoveFontsFromSets(fontIDs, setIDs, title, processingMessage, deepDelete);
    return FinishTask(result, title, completeMessage, errorMessage, 2);
}

TUInt32 GOrchidraSetManager::RunRemoveFontsFromSets(const TUInt32Vector& fontIDs, const TUInt32Vector& setIDs,
                                                    const std::string& title, const std::string& processingMessage,
                                                    bool deepDelete)
{
    CHK_COND(kErr, kLogId, fontIDs.empty(), CoreErrorCodes::kInvalidParam);
    CHK_COND(kErr, kLogId, setIDs.empty(), CoreErrorCodes::kInvalidParam);
    TDatabasePtr db;
    CHK_ERR(kErr, kLogId, GetDatabase(db));
    GBroadcastHelpers::ReportTaskThreadProgress(title, processingMessage, 1, 2);
    bool sameLibrary = false;
    CHK_ERR(kErr, kLogId, GOrchidraSql::SetsInSameWorkgroup(db, setIDs, sameLibrary));
    CHK_TRUE(kErr, kLogId, sameLibrary, kSetsMustBelongToSameWorkgroup);
    TUInt32 workgroupID = 0;
    CHK_ERR(kErr, kLogId, GOrchidraSql::GetWorkgroupIDFromSetID(db, setIDs[0], workgroupID));
    EWorkgroupType workgroupType = kWorkgroupType_Unknown;
    CHK_ERR(kErr, kLogId, GOrchidraSql::GetWorkgroupType(db, workgroupID, workgroupType));
    const TUInt32Vector libraries{workgroupID};
    GOrchidraConfig::EProductMode mode = GOrchidraConfig::eUnknown;
    CHK_ERR(kErr, kLogId, GetProductMode(mode));
    {
        // A read-only team library refuses here, before anything changes.
        GPermissionGate gate(db, mode, GetFontServerProxy());
        CHK_ERR(kDebug, kLogId, gate.CheckSetChange(setIDs));
        if (deepDelete)
            CHK_ERR(kDebug, kLogId, gate.CheckWorkgroup(kWorkgroupPermission_DeleteFonts, workgroupID));
    }
    GOrchidraWorkgroupManager& workgroups = GetWorkgroupManager();
    if (deepDelete)
        CHK_ERR(kErr, kLogId, workgroups.PrepareToDeleteFonts(fontIDs, libraries));
    {
        GScopedOrchidraSqliteTransaction transaction;
        CHK_ERR(kErr, kLogId, transaction.Begin(db, kRecord));
        CHK_ERR(kErr, kLogId, GOrchidraSql::RemoveFontsFromSets(db, fontIDs, setIDs));
        // Inside the open transaction: a server refusal undoes the removal.
        if (IsServerWorkgroupType(workgroupType))
        {
            for (TUInt32 setID : setIDs)
                CHK_ERR(kErr, kLogId, GetFontServerProxy().DeleteFontsFromSet(fontIDs, setID, workgroupID));
        }
        if (deepDelete)
            CHK_ERR(kErr, kLogId, workgroups.DeleteFontsFromWorkgroupsInLocalDB(fontIDs, libraries));
        CHK_ERR(kErr, kLogId, transaction.Commit());
    }
    bool anyServerPerm = false;
    CHK_ERR(kErr, kLogId, GOrchidraSql::ContainsAtLeastOneServerPermActiveSets(db, setIDs, anyServerPerm));
    if (anyServerPerm)
        CHK_ERR(kErr, kLogId,
                ProcessFontsFromServerPermActiveSetChanges(TUInt32Set(), TUInt32Set(fontIDs.begin(), fontIDs.end())));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraSetManager::RemoveFontsFromSetAncestries(const TUInt32Vector& fontIDs,
                                                          const TUInt32Vector& rootSetIDs, bool deepDelete)
{
    CHK_COND(kErr, kLogId, fontIDs.empty(), CoreErrorCodes::kInvalidParam);
    CHK_COND(kErr, kLogId, rootSetIDs.empty(), CoreErrorCodes::kInvalidParam);
    TDatabasePtr db;
    CHK_ERR(kErr, kLogId, GetDatabase(db));
    TUInt32Vector sets;
    CHK_ERR(kErr, kLogId, GOrchidraSql::GetSetsForFontsInSetAncestry(db, fontIDs, rootSetIDs, sets));
    if (sets.empty())
        return CoreErrorCodes::kSuccess;
    CHK_ERR(kErr, kLogId,
            RemoveFontsFromSets(fontIDs, sets, TTexts::GetProgressTitle_RemoveFontsFromSetAncestriesString(),
                                TTexts::GetProgressMsg_RemoveFontsFromSetAncestriesProcessingString(),
                                TTexts::GetProgressMsg_RemoveFontsFromSetAncestriesCompleteString(),
                                TTexts::GetErrorMsg_RemoveFontsFromSetAncestriesGenericErrorString(), deepDelete));
    return CoreErrorCodes::kSuccess;
}
