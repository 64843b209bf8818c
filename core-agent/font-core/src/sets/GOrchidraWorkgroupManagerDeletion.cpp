// Deleting fonts from libraries: which libraries may lose them, the server
// mirror, the activation the deletion implies, and the local rows.

#include "GOrchidraWorkgroupManager.h"

#include <algorithm>

#include "GCheck.h"
#include "GFontManagerConstants.h"
#include "GLibraryServices.h"
#include "GOrchidraColumnID.h"
#include "GPermissionGate.h"
#include "GSetsInternal.h"
#include "GSqliteResultset.h"

using namespace OrchidraSets;

namespace
{
const char* const kLogId = "WorkgroupManager";
typedef GFontManagerConstants TTexts;

// Fonts are never deleted from these.
bool IsLockedDown(EWorkgroupType type)
{
    return type == kWorkgroupType_System || type == kWorkgroupType_MasterGoogle || type == kWorkgroupType_Typekit;
}

// A deletion naming one of these deactivates all of its fonts.
bool DeactivatesEverything(EWorkgroupType type)
{
    return type == kWorkgroupType_AllServerFonts || type == kWorkgroupType_MasterNimbra;
}

TUInt32 Stopping()
{
    return GBroadcastHelpers::CheckTaskThreadStopping();
}
}  // namespace

TUInt32 GOrchidraWorkgroupManager::DeleteFontsFromWorkgroup(const TUInt32Vector& fontIDs, TUInt32 workgroupID)
{
    TDatabasePtr db;
    TUInt32 result = fontIDs.empty() ? CoreErrorCodes::kInvalidParam : GetDatabase(db);
    if (result == CoreErrorCodes::kSuccess)
        result = RunDeleteFontsFromWorkgroup(db, fontIDs, workgroupID);
    return FinishTask(result, TTexts::GetProgressTitle_DeleteFontsFromWorkgroupString(),
                      TTexts::GetProgressMsg_DeleteFontsFromWorkgroupCompleteString(),
                      TTexts::GetErrorMsg_DeleteFontsFromWorkgroupGenericErrorString(), 2);
}

TUInt32 GOrchidraWorkgroupManager::RunDeleteFontsFromWorkgroup(TDatabasePtr& db, const TUInt32Vector& fontIDs,
                                                               TUInt32 workgroupID)
{
    TUInt32Vector deletion;
    CHK_ERR(kDebug, kLogId, GetDeletionWorkgroups(db, fontIDs, workgroupID, deletion));
    if (workgroupID == 0)
        CHK_ERR(GLogger::kLoggingLevel_Warning, kLogId, CheckServerReachableForFonts(db, fontIDs));
    const std::string& title = TTexts::GetProgressTitle_DeleteFontsFromWorkgroupString();
    const std::string& processing = TTexts::GetProgressMsg_DeleteFontsFromWorkgroupProcessingString();
    GBroadcastHelpers::ReportTaskThreadProgress(title, processing, 1, 2);

    // The server first: a refusal leaves this machine as it was.
    for (TUInt32 library : deletion)
    {
        EWorkgroupType type = kWorkgroupType_Unknown;
        CHK_ERR(kErr, kLogId, GOrchidraSql::GetWorkgroupType(db, library, type));
        if (IsServerWorkgroupType(type))
            CHK_ERR(kErr, kLogId, GetFontServerProxy().DeleteFontsFromWorkgroup(fontIDs, library));
        CHK_ERR(kDebug, kLogId, Stopping());
    }
    GBroadcastHelpers::ReportTaskThreadProgress(title, processing, 2, 2);
    CHK_ERR(kErr, kLogId, PrepareToDeleteFonts(fontIDs, deletion));
    CHK_ERR(kDebug, kLogId, Stopping());
    {
        GScopedOrchidraSqliteTransaction transaction;
        CHK_ERR(kErr, kLogId, transaction.Begin(db, kRecord));
        CHK_ERR(kErr, kLogId, DeleteFontsFromWorkgroupsInLocalDB(fontIDs, deletion));
        CHK_ERR(kErr, kLogId, transaction.Commit());
    }
    CHK_ERR_LOG(kInfo, kLogId, GetLibraryServices().ExecuteRecycleAssetsTask());
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraWorkgroupManager::GetDeletionWorkgroups(TDatabasePtr& db, const TUInt32Vector& fontIDs,
                                                         TUInt32 workgroupID, TUInt32Vector& deletion)
{
    deletion.clear();
    TUInt32Vector concerned;
    if (workgroupID == 0)
        CHK_ERR(kErr, kLogId, GOrchidraSql::GetWorkgroupIDsContainingFonts(db, fontIDs, concerned));
    else
        concerned.push_back(workgroupID);

    GOrchidraConfig::EProductMode mode = GOrchidraConfig::eUnknown;
    CHK_ERR(kErr, kLogId, GetProductMode(mode));
    GPermissionGate gate(db, mode, GetFontServerProxy());
    TUInt32Set restricted;
    bool lockedDown = false;
    for (TUInt32 library : concerned)
    {
        EWorkgroupType type = kWorkgroupType_Unknown;
        CHK_ERR(kErr, kLogId, GOrchidraSql::GetWorkgroupType(db, library, type));
        if (IsLockedDown(type))
        {
            lockedDown = true;
            restricted.insert(library);
            continue;
        }
        // The caller's right to delete fonts there (a read-only team
        // library refuses too).
        const TUInt32 err = gate.CheckWorkgroup(kWorkgroupPermission_DeleteFonts, library);
        if (err == kRestrictedWorkgroup)
            restricted.insert(library);
        else
            CHK_ERR(kErr, kLogId, err);
    }
    if (!concerned.empty() && restricted.size() == TUInt32Set(concerned.begin(), concerned.end()).size())
        CHK_FAIL(kDebug, kLogId, lockedDown ? kCannotDeleteFromWorkgroup : kRestrictedWorkgroup);
    if (restricted.empty())
    {
        deletion = concerned;
        return CoreErrorCodes::kSuccess;
    }
    for (TUInt32 library : TUInt32Set(concerned.begin(), concerned.end()))
    {
        if (restricted.count(library) == 0)
            deletion.push_back(library);
    }
    return CoreErrorCodes::kSuccess;
}

// Offline, fonts that only server libraries hold cannot be deleted there.
TUInt32 GOrchidraWorkgroupManager::CheckServerReachableForFonts(TDatabasePtr& db, const TUInt32Vector& fontIDs)
{
    if (GetFontServerProxy().IsOnline())
        return CoreErrorCodes::kSuccess;
    TUInt32Vector serverLibraries;
    CHK_ERR(kErr, kLogId,
            GOrchidraSql::GetWorkgroupIDsByTypes(db, {kWorkgroupType_FontServer, kWorkgroupType_Cohortia},
                                                 serverLibraries));
    if (serverLibraries.empty())
        return CoreErrorCodes::kSuccess;
    // Counted font by font: a font held by a server library and by no
    // other library needs the server.
    TUInt32Vector elsewhere;
    CHK_ERR(kErr, kLogId, GOrchidraSql::FilterOutFontsOnlyInWorkgroups(db, fontIDs, serverLibraries, elsewhere));
    const TUInt32Set held(elsewhere.begin(), elsewhere.end());
    for (TUInt32 fontID : fontIDs)
    {
        if (held.count(fontID) != 0)
            continue;
        bool onServer = false;
        CHK_ERR(kErr, kLogId, GOrchidraSql::IsFontInWorkgroups(db, fontID, serverLibraries, onServer));
        CHK_COND(GLogger::kLoggingLevel_Warning, kLogId, onServer, GFontServerProxy::kFailedToConnect);
    }
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraWorkgroupManager::PlanFontDeletion(const TUInt32Vector& fontIDs, const TUInt32Vector& workgroupIDs,
                                                    SDeletionPlan& plan)
{
    plan = SDeletionPlan();
    TDatabasePtr db;
    CHK_ERR(kErr, kLogId, GetDatabase(db));
    CHK_COND(kErr, kLogId, fontIDs.empty() || workgroupIDs.empty(), CoreErrorCodes::kInvalidParam);
    for (TUInt32 library : workgroupIDs)
    {
        EWorkgroupType type = kWorkgroupType_Unknown;
        CHK_ERR(kErr, kLogId, GOrchidraSql::GetWorkgroupType(db, library, type));
        if (DeactivatesEverything(type))
        {
            plan.fontsToDeactivate = fontIDs;
            return CoreErrorCodes::kSuccess;
        }
    }
    CHK_ERR(GLogger::kLoggingLevel_None, kLogId, Stopping());

    TUInt32Vector topLevelSets;
    CHK_ERR(kErr, kLogId, GOrchidraSql::GetWorkgroupSetIDs(db, workgroupIDs, false, true, topLevelSets));
    bool anyServerPermActive = false;
    CHK_ERR(kErr, kLogId, GOrchidraSql::ContainsAtLeastOneServerPermActiveSets(db, topLevelSets, anyServerPermActive));
    TUInt32Vector losingSets;
    TUInt32Set serverPermFonts;
    if (anyServerPermActive)
    {
        CHK_ERR(kErr, kLogId, GOrchidraSql::GetSetsForFontsInSetAncestry(db, fontIDs, topLevelSets, losingSets));
        TUInt32Vector spaFonts;
        CHK_ERR(kErr, kLogId, GOrchidraSql::GetFontIdsFromServerPermActiveSets(db, spaFonts));
        serverPermFonts.insert(spaFonts.begin(), spaFonts.end());
    }

    const TUInt32Set deletion(workgroupIDs.begin(), workgroupIDs.end());
    for (TUInt32 fontID : fontIDs)
    {
        CHK_ERR(GLogger::kLoggingLevel_None, kLogId, Stopping());
        GSqliteResultset rs;
        CHK_ERR(kErr, kLogId, GOrchidraSql::GetFontWorkgroupMembershipInfo(db, fontID, rs));
        TUInt32Vector held;
        if (rs.GetRowCount() > 0)
            CHK_ERR(kErr, kLogId, rs.GetColumnAsTUInt32Vector(GOrchidraColumnID::GetWorkgroupIdColumnName(), held));
        // A font that no library outside the deletion holds loses its last
        // library: it must not stay active once its rows are gone.
        const TUInt32Set libraries(held.begin(), held.end());
        if (std::includes(deletion.begin(), deletion.end(), libraries.begin(), libraries.end()))
            plan.fontsToDeactivate.push_back(fontID);
        else if (anyServerPermActive && serverPermFonts.count(fontID) != 0)
            plan.fontsToDemote.insert(fontID);
    }
    if (!plan.fontsToDemote.empty())
    {
        // Fonts that a server-permanent active set outside the deletion still
        // holds keep their mode.
        TUInt32Set stillHeld;
        CHK_ERR(kErr, kLogId,
                GOrchidraSql::GetSPASedFonts(db, plan.fontsToDemote, TUInt32Set(losingSets.begin(), losingSets.end()),
                                             stillHeld));
        for (TUInt32 fontID : stillHeld)
            plan.fontsToDemote.erase(fontID);
    }
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraWorkgroupManager::PrepareToDeleteFonts(const TUInt32Vector& fontIDs, const TUInt32Vector& workgroupIDs)
{
    SDeletionPlan plan;
    CHK_ERR(kDebug, kLogId, PlanFontDeletion(fontIDs, workgroupIDs, plan));
    GLibraryServices& services = GetLibraryServices();
    if (!plan.fontsToDemote.empty())
    {
        CHK_ERR(GLogger::kLoggingLevel_None, kLogId, Stopping());
        CHK_ERR(kErr, kLogId, services.DemoteServerPermFonts(plan.fontsToDemote));
        const TUInt32Vector demoted(plan.fontsToDemote.begin(), plan.fontsToDemote.end());
        CHK_ERR(kErr, kLogId, GBroadcastHelpers::BroadcastStaticSetsActivationChange(demoted));
        CHK_ERR(kErr, kLogId, GBroadcastHelpers::BroadcastFamilyGroupsActivationChange(demoted));
        CHK_ERR(GLogger::kLoggingLevel_None, kLogId, Stopping());
    }
    if (plan.fontsToDeactivate.empty())
        return CoreErrorCodes::kSuccess;
    TDatabasePtr db;
    CHK_ERR(kErr, kLogId, GetDatabase(db));
    TUInt32Vector active;
    CHK_ERR(kErr, kLogId, GOrchidraSql::GetActiveFontIDs(db, plan.fontsToDeactivate, active, false, true));
    if (active.empty())
        return CoreErrorCodes::kSuccess;
    TUInt32Vector setIDs, familyGroupIDs;
    CHK_ERR(kErr, kLogId, GOrchidraSql::GetStaticSetIdsContainingFonts(db, active, setIDs));
    CHK_ERR(kErr, kLogId, GOrchidraSql::GetFamilyGroupIDsContainingFonts(db, active, familyGroupIDs));
    // A stop mid-way still announces what was deactivated, then stops the
    // caller: the fonts' rows must not go while some stay active.
    const TUInt32 deactivated = services.DeactivateFonts(active);
    if (deactivated != CoreErrorCodes::kStopped)
        CHK_ERR(kErr, kLogId, deactivated);
    TUInt32Vector stillActive;
    CHK_ERR(kErr, kLogId, GOrchidraSql::GetActiveFontIDs(db, active, stillActive, false, true));
    const TUInt32Set remaining(stillActive.begin(), stillActive.end());
    TUInt32Vector changed;
    for (TUInt32 fontID : active)
    {
        if (remaining.count(fontID) == 0)
            changed.push_back(fontID);
    }
    CHK_ERR(kErr, kLogId,
            GBroadcastHelpers::BroadcastActivationChange(
                changed, std::vector<EActivationMode>(changed.size(), kActivationMode_inactive)));
    CHK_ERR(kErr, kLogId, GBroadcastHelpers::BroadcastStaticSetsActivationChangeFromSetIds(setIDs));
    CHK_ERR(kErr, kLogId, GBroadcastHelpers::BroadcastFamilyGroupsActivationChangeFromFamilyGroupIDs(familyGroupIDs));
    CHK_ERR(kDebug, kLogId, deactivated);
    CHK_COND(kErr, kLogId, !remaining.empty(), CoreErrorCodes::kError);
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraWorkgroupManager::DeleteFontsFromWorkgroupsInLocalDB(const TUInt32Vector& fontIDs,
                                                                      const TUInt32Vector& workgroupIDs)
{
    TDatabasePtr db;
    CHK_ERR(kErr, kLogId, GetDatabase(db));
    GScopedOrchidraSqliteTransaction transaction;
    CHK_ERR(kErr, kLogId, transaction.Begin(db, kRecord));
    CHK_COND(kErr, kLogId, fontIDs.empty() || workgroupIDs.empty(), CoreErrorCodes::kInvalidParam);
    CHK_ERR(kErr, kLogId, GOrchidraSql::RemoveFontsFromSetsInWorkgroups(db, fontIDs, workgroupIDs));
    CHK_ERR(kDebug, kLogId, Stopping());
    CHK_ERR(kErr, kLogId, GOrchidraSql::RemoveFontsFromWorkgroups(db, fontIDs, workgroupIDs));
    CHK_ERR(kDebug, kLogId, Stopping());
    TUInt32Vector toDelete;
    for (TUInt32 fontID : fontIDs)
    {
        bool inLibrary = false, inSet = false;
        CHK_ERR(kErr, kLogId, GOrchidraSql::IsFontInAnyWorkgroups(db, fontID, inLibrary));
        CHK_ERR(kErr, kLogId, GOrchidraSql::IsFontInAnySets(db, fontID, inSet));
        if (!inLibrary && !inSet && std::find(toDelete.begin(), toDelete.end(), fontID) == toDelete.end())
            toDelete.push_back(fontID);
    }
    CHK_ERR(kDebug, kLogId, Stopping());
    if (!toDelete.empty())
    {
        CHK_ERR(kErr, kLogId, GOrchidraSql::DeleteFontActivationRows(db, toDelete, false));
        CHK_ERR(kErr, kLogId, GOrchidraSql::DeleteAllFavoritesForFonts(db, toDelete));
        CHK_ERR(kErr, kLogId, GOrchidraSql::DeleteFontFaceRows(db, toDelete));
        TUInt32Vector unreferenced;
        CHK_ERR(kErr, kLogId, GOrchidraSql::GetUnReferencedAssetFileIDs(db, unreferenced));
        CHK_ERR(kDebug, kLogId, Stopping());
        // The files go with the next recycling run.
        for (TUInt32 assetID : unreferenced)
            CHK_ERR(kErr, kLogId, GOrchidraSql::MarkAssetFileDeleted(db, assetID));
        CHK_ERR(kDebug, kLogId, Stopping());
        CHK_ERR(kErr, kLogId, GOrchidraSql::DeleteUnreferencedFamilyGroups(db));
        CHK_ERR(kErr, kLogId, GOrchidraSql::DeleteUnreferencedFontFamilyRows(db));
    }
    CHK_ERR(kErr, kLogId, transaction.Commit());
    if (!toDelete.empty())
        CHK_ERR(kErr, kLogId, GetLibraryServices().RefreshSimilarFontIndex());
    return CoreErrorCodes::kSuccess;
}

// ---- Deleting a library ----

TUInt32 GOrchidraWorkgroupManager::DeleteWorkgroup(TUInt32 workgroupID)
{
    const TUInt32 result = RunDeleteWorkgroup(workgroupID);
    return FinishTask(result, TTexts::GetProgressTitle_DeleteWorkgroupString(),
                      TTexts::GetProgressMsg_DeleteWorkgroupCompleteString(), TTexts::GetErrorMsg_GenericErrorString(),
                      0);
}

TUInt32 GOrchidraWorkgroupManager::RunDeleteWorkgroup(TUInt32 workgroupID)
{
    TDatabasePtr db;
    EWorkgroupType type = kWorkgroupType_Unknown;
    CHK_ERR(kErr, kLogId, GetStandaloneWorkgroupType(workgroupID, db, type));
    CHK_COND(kErr, kLogId,
             type == kWorkgroupType_System || type == kWorkgroupType_Typekit || type == kWorkgroupType_Cohortia,
             CoreErrorCodes::kNotSupported);
    GBroadcastHelpers::ReportTaskThreadProgress(TTexts::GetProgressTitle_DeleteWorkgroupString(),
                                                TTexts::GetProgressMsg_DeleteWorkgroupProcessingString(), 0, 0);
    TUInt32Set fonts;
    CHK_ERR(kErr, kLogId, GOrchidraSql::GetFontIDsInWorkgroup(db, workgroupID, fonts));
    if (!fonts.empty())
        CHK_ERR(kErr, kLogId, PrepareToDeleteFonts(TUInt32Vector(fonts.begin(), fonts.end()), {workgroupID}));
    if (type == kWorkgroupType_FontServer)
    {
        GUuid uuid(GUuid::kEmptyUuid);
        TUInt32 version = 0;
        CHK_ERR(kErr, kLogId, GOrchidraSql::GetWorkgroupServerColumnValues(db, workgroupID, uuid, version));
        if (!uuid.empty())
            CHK_ERR(kErr, kLogId, GetFontServerProxy().DeleteLibrary(uuid));
    }
    {
        GScopedOrchidraSqliteTransaction transaction;
        CHK_ERR(kErr, kLogId, transaction.Begin(db, kRecord));
        CHK_ERR(kErr, kLogId, DeleteWorkgroupFromLocalDB(workgroupID));
        CHK_ERR(kErr, kLogId, transaction.Commit());
    }
    CHK_ERR_LOG(kErr, kLogId, GetLibraryServices().ActivateFontsInServerPermActiveSets());
    CHK_ERR_LOG(kInfo, kLogId, GetLibraryServices().ExecuteRecycleAssetsTask());
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraWorkgroupManager::DeleteWorkgroupFromLocalDB(TUInt32 workgroupID)
{
    TDatabasePtr db;
    CHK_ERR(kErr, kLogId, GetDatabase(db));
    GScopedOrchidraSqliteTransaction transaction;
    CHK_ERR(kErr, kLogId, transaction.Begin(db, kRecord));
    EWorkgroupType type = kWorkgroupType_Unknown;
    CHK_ERR(kErr, kLogId, GOrchidraSql::GetWorkgroupType(db, workgroupID, type));
    CHK_COND(kErr, kLogId, type == kWorkgroupType_System, CoreErrorCodes::kNotSupported);
    TUInt32Set fonts;
    CHK_ERR(kErr, kLogId, GOrchidraSql::GetFontIDsInWorkgroup(db, workgroupID, fonts));
    if (!fonts.empty())
        CHK_ERR(kErr, kLogId,
                DeleteFontsFromWorkgroupsInLocalDB(TUInt32Vector(fonts.begin(), fonts.end()), {workgroupID}));
    CHK_ERR(kErr, kLogId, GOrchidraSql::DeleteWorkgroups(db, {workgroupID}));
    CHK_ERR(kErr, kLogId, transaction.Commit());
    return CoreErrorCodes::kSuccess;
}
