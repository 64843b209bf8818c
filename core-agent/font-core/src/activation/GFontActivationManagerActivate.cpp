// Activating faces: the requested modes are written and broadcast first,
// then the faces are registered (one group per name, the best face of it
// activated under the conflict rules; groups that replace no face registered
// together), and at the end every face that could not be activated gets its
// previous state back.

#include "GFontActivationManager.h"

#include <future>
#include <set>

#include "CoreErrorCodes.h"
#include "GOrchidraIDCheck.h"
#include "GCheck.h"
#include "GOrchidraAssetManager.h"
#include "GFontFaceTableDef.h"
#include "GFontQuery.h"
#include "GOrchidraColumnID.h"
#include "GFontPlatform.h"
#include "GOrchidraSql.h"
#include "GScopedSqliteTransaction.h"
#include "GSqliteTableDef.h"
#include "GSqliteResultset.h"
#include "GTaskManager.h"
#include "GTaskNoticeSender.h"

namespace
{
const char* const kLogId = "Font Activator";
// PrepareFontActivation returns this code for a face recorded as missing, and ReportGroupResult
// then makes missing the state the face ends in, instead of its former mode.
const TUInt32 kFontMissing = GOrchidraAssetManager::kFontMissing;
// The one code of a single group that ends the whole run: ReportGroupResult passes it on instead
// of reporting a face error, and the groups after it are not tried.
const TUInt32 kFailedToConnectToHost = FM_REGISTERED_ERROR_CODE(GHTTP, kFailedToConnectToHost);

// ActivateFonts refuses these modes in CheckActivationRequest. ActivateFontNoChecking accepts them
// and puts the face in the map with kTokenWithoutRegistration, without retaining or registering a
// file.
bool IsDesignMode(EActivationMode mode)
{
    return mode == kActivationMode_designPluginAuto || mode == kActivationMode_designUserTemporary ||
           mode == kActivationMode_designUserPermanent;
}

// The mode a group is really activated in: faces only temporarily left in
// place are never activated permanently.
TUInt32 GetRealActivationMode(const GFontActivationUtils::SConflict& fontToActivate, EActivationMode eModeIn,
                              EActivationMode& eMode)
{
    // Callers take the group's front face right after this call, so an empty group has to fail
    // here before front() is touched.
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, fontToActivate.sortedConflicts.empty(),
             CoreErrorCodes::kInvalidParam);
    // A userPermanent request whose best face lies in kLocationType_LeftInPlaceTemporary gives
    // userTemporary; the same request for a face elsewhere stays userPermanent.
    // WriteRequestedModes and ActivateGroups both derive the mode here from the same inputs, so
    // the mode written ahead is the one later registered.
    eMode = eModeIn;
    if ((eModeIn == kActivationMode_userPermanent || eModeIn == kActivationMode_serverPermanent) &&
        fontToActivate.sortedConflicts.front().location == kLocationType_LeftInPlaceTemporary)
        eMode = kActivationMode_userTemporary;
    return 0;
}

// How a face's failed activation is logged: a face gone or one the rules
// keep as it is are the request's lot, not faults.
GLogger::LoggingLevel ActivationFailureLevel(TUInt32 err)
{
    return err == CoreErrorCodes::kNotFound || err == GFontActivationManager::kCantChangeRequiredFontActivation
               ? GLogger::kLoggingLevel_Info
               : GLogger::kLoggingLevel_Debug;
}
}  // namespace

// What one ActivateFonts call carries from phase to phase, and what its end
// writes and broadcasts whichever phase stopped it.
struct GFontActivationManager::SActivationRun
{
    // One entry per name. SBatchedGroup refers to these by index, so the vector must not be
    // reordered or resized once ActivateGroups has begun.
    std::vector<SConflict> fontsToActivate;
    // The faces written ahead and committed, with the state each goes back
    // to unless it is activated.
    std::map<TUInt32, SFontInfo> mapFontsToRestore;
    // All the faces written ahead, with their previous state: what a
    // request taken back as a whole restores.
    std::map<TUInt32, SFontInfo> writtenAhead;
    // Set once the groups' registrations begin: the registry's changes
    // since are this request's.
    bool bRegistering = false;
    // Filled while groups are activated; FinishActivation writes it to the database and broadcasts
    // those entries that are not yet marked bBroadcasted.
    TActivationMap mapActivationInfo;
    // Runs parallel to vModes: entry i of one belongs to entry i of the other, so both are pushed
    // to and cleared together.
    std::vector<TUInt32> vActivatedFontIDs;
    std::vector<EActivationMode> vModes;
    // The accepted faces of the request, without their companions.
    std::set<TUInt32> requested;
    // Set once the registrations are done: the groups' notices then go out
    // from the task notice sender while the final state is written, and are
    // all out before the final broadcast.
    bool bQueueNotices = false;
    // Kept in posting order, which lets WaitForGroupNotices find the earliest failure.
    std::vector<std::shared_future<TUInt32>> queuedNotices;
    // Becomes the result of ActivateFonts only when no phase and no publishing step failed before
    // it.
    TUInt32 noticeErr = 0;
};

// Runs the phases in a fixed order. A failing phase jumps to CHK_EXIT rather than returning,
// because the common end still has to publish what was registered, record it, give the other faces
// their former state back and release a lock taken here.
TUInt32 GFontActivationManager::ActivateFonts(const std::vector<TUInt32>& vInFontIDs, EActivationMode eModeIn,
                                              bool bOverrideSystem, bool bOverrideConflict,
                                              bool includeDisplayNameInConflicts, bool bProtectPermanentConflicts)
{
    // The locals stand ahead of the first CHK_ERR_EXIT because C++ does not let a goto jump past
    // an initialised variable into its scope.
    TUInt32 CHK_ERR_VAR = 0;
    GTaskThread* pTaskThread = GetCurrentTaskThread();
    TDatabasePtr db;
    TUInt32 userID = 0;
    bool bLockedHere = false;
    std::vector<TUInt32> vAccepted;
    SActivationRun run;

    // Each phase logs its own failure; here its code only passes on.
    CHK_ERR_EXIT(GLogger::kLoggingLevel_None, kLogId,
                 CheckActivationRequest(eModeIn, bOverrideSystem, bOverrideConflict, bProtectPermanentConflicts));
    // Fetched before the test for an empty list, so an empty request gives 0 only if it passes the
    // checks and a connection is had.
    CHK_ERR_EXIT(GLogger::kLoggingLevel_Error, kLogId, GetDatabaseConnection(db));
    if (vInFontIDs.empty())
        goto CHK_EXIT;
    CHK_ERR_EXIT(GLogger::kLoggingLevel_None, kLogId, FilterFacesToActivate(db, vInFontIDs, eModeIn, vAccepted));
    // Faces that were all filtered out end the request with the filter's 0, before the lock is
    // taken or a record is written.
    if (vAccepted.empty())
        goto CHK_EXIT;

    // A caller's hold of this manager's lock stays when this call ends.
    bLockedHere = !IsLocked();
    // Filtering ran without needing the lock; the records that supply the tokens and previous
    // modes are read after this point, so that other managers' OS work cannot fall between that
    // reading and the registrations.
    Lock();
    CHK_TRUE_EXIT(GLogger::kLoggingLevel_Error, kLogId, IsLocked(), GScopedLock::kFailedToAcquireLock);
    // A caller's own changes made under its hold go to the OS first, so
    // that what a failure below takes back is this request's alone.
    if (m_bOSActivationChanged)
        CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId, OSSendOSActivationNotification());

    // Taken before GroupFacesToActivate adds companions: a companion that loses to a better face
    // of its name must not be answered with an error nobody asked for.
    run.requested.insert(vAccepted.begin(), vAccepted.end());
    CHK_ERR_EXIT(GLogger::kLoggingLevel_None, kLogId,
                 GroupFacesToActivate(vAccepted, includeDisplayNameInConflicts, run.fontsToActivate));
    if (run.fontsToActivate.empty())
        goto CHK_EXIT;

    // Up to here userID is 0. An earlier jump to the end can pass that 0 to FinishActivation
    // without harm to the rows, since nothing has been written ahead and there is nothing to
    // restore.
    userID = GetActivationUserID(db);
    CHK_ERR_EXIT(GLogger::kLoggingLevel_None, kLogId, WriteRequestedModes(db, userID, eModeIn, run));
    // Clients hear of the requested modes here, and the lists are then emptied for later changes.
    // A face 7 announced as userTemporary that fails to activate is announced a second time at the
    // end with its former mode.
    BroadcastChanges(run.vActivatedFontIDs, run.vModes);
    run.vActivatedFontIDs.clear();
    run.vModes.clear();

    // Set before the call, not after it, so that a run stopped or failing halfway still has its
    // finished registrations published at the end.
    run.bRegistering = true;
    CHK_ERR_EXIT(GLogger::kLoggingLevel_None, kLogId,
                 ActivateGroups(eModeIn, bOverrideSystem, bOverrideConflict, bProtectPermanentConflicts, pTaskThread,
                                run));

CHK_EXIT:
    if (run.bRegistering)
    {
        // fontconfig's clients see the links before the records say so; a
        // link they could never see is no activation, and the registry has
        // taken back the request's links: nothing of it is recorded.
        const TUInt32 publishErr = OSPublishActivation();
        if (publishErr != 0)
        {
            // With the map and both lists empty, FinishActivation has no activation to write or
            // broadcast and is left with the restores alone.
            run.mapActivationInfo.clear();
            run.vActivatedFontIDs.clear();
            run.vModes.clear();
            // Brings back the faces ReportGroupResult had struck off as activated. If faces 1 and
            // 2 were written ahead and 1 succeeded, the restore list holds just 2 by now; after
            // this line both return to their former state.
            run.mapFontsToRestore = run.writtenAhead;
            // Replaces an earlier code such as kStopped, because the request as a whole has now
            // been taken back.
            CHK_ERR_VAR = publishErr;
        }
    }
    // Comes before Unlock, so the records are written while the OS state they describe is still
    // held under the activation lock.
    FinishActivation(db, userID, run);
    // A notice that could not be sent fails an otherwise successful request, but the activations
    // stay: they have been recorded by now.
    if (CHK_ERR_VAR == 0)
        CHK_ERR_VAR = run.noticeErr;
    if (bLockedHere)
        Unlock();
    return CHK_ERR_VAR;
}

// Everything that can refuse the request as a whole is tested here, before ActivateFonts reads a
// face or takes the lock.
TUInt32 GFontActivationManager::CheckActivationRequest(EActivationMode eModeIn, bool bOverrideSystem,
                                                       bool bOverrideConflict, bool bProtectPermanentConflicts)
{
    bool canActivate = false;
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId,
             eModeIn == kActivationMode_invalid || eModeIn == kActivationMode_inactive || IsDesignMode(eModeIn),
             CoreErrorCodes::kInvalidParam);
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, CanActivateFonts(canActivate));
    // A session in which fonts may not be activated gives kError without a log entry from this
    // line.
    CHK_TRUE(GLogger::kLoggingLevel_None, kLogId, canActivate, CoreErrorCodes::kError);
    // An activation the OS's clients would not see is refused before any
    // record or link changes.
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, OSCheckRegistryStarted());
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, OSCheckActivationVisible());
    // Protection is accepted only together with both overrides and userTemporary, the combination
    // ActivateAppFonts passes. With protection off, this test lets any combination of the others
    // through.
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId,
             bProtectPermanentConflicts &&
                 !(bOverrideSystem && bOverrideConflict && eModeIn == kActivationMode_userTemporary),
             CoreErrorCodes::kInvalidParam);
    return 0;
}

// Appends the faces this request may change, in the order of the result rows rather than of the
// request. Refused faces get a task error each and do not fail the call.
TUInt32 GFontActivationManager::FilterFacesToActivate(TDatabasePtr& db, const std::vector<TUInt32>& vInFontIDs,
                                                      EActivationMode eModeIn, std::vector<TUInt32>& vAccepted)
{
    bool isClient = false;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GetIsClient(isClient));

    // The platform and client filters, one query for the whole input.
    boost::shared_ptr<GSmartSetQuery> smartSet;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, CreateSmartSetQuery(kFontMatchCriteria_All, true, smartSet));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            smartSet->AddQueryTerm(kQueryTarget_CompatibleWithCurrentPlatform, kQueryOperator_Matches,
                                   GSmartSetQuery::GetStrBoolean_True()));
    boost::shared_ptr<GFontQuery> query;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, CreateFontQuery(query));
    for (const std::string& column :
         {GOrchidraColumnID::GetFontFaceIdColumnName(), GOrchidraColumnID::GetActivationStateColumnName(),
          GOrchidraColumnID::GetSystemFontKindColumnName(), GOrchidraColumnID::GetFontLocationColumnName()})
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, query->AddColumn(column));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, query->FontsByIds(vInFontIDs));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, query->AddSmartSet(smartSet));
    GSqliteResultset rs;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, db->ExecQuery(*query, rs));
    // Collects each face that came back, accepted or refused. Refused faces have had their answer
    // in the loop and must not be taken for dropped ids afterwards.
    std::set<TUInt32> returned;
    for (unsigned int row = 0; row < rs.GetRowCount(); ++row)
    {
        EActivationMode state = kActivationMode_inactive;
        // kNullPointer is let through and the preset value stays, so a face without a stored
        // activation state counts as inactive; any other code fails the request.
        const TUInt32 stateErr =
            GSqliteResultset::GetEnumValue(rs, row, GOrchidraColumnID::GetActivationStateColumnName(), state);
        if (stateErr != CoreErrorCodes::kNullPointer)
            CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, stateErr);
        ESystemFontKind kind = kSystemFontKind_None;
        // Handled like the state: no stored kind leaves kSystemFontKind_None, an ordinary font.
        const TUInt32 kindErr =
            GSqliteResultset::GetEnumValue(rs, row, GOrchidraColumnID::GetSystemFontKindColumnName(), kind);
        if (kindErr != CoreErrorCodes::kNullPointer)
            CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, kindErr);
        TUInt32 fontID = 0;
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
                rs.GetValue(row, GOrchidraColumnID::GetFontFaceIdColumnName(), fontID));
        returned.insert(fontID);
        // Outside a client each returned face is accepted. On a client, system fonts and
        // server-permanent faces are refused with an error, except that a server-permanent face
        // requested as serverPermanent is passed over silently: it already has the mode asked for.
        if (!isClient || (kind == kSystemFontKind_None && state != kActivationMode_serverPermanent))
            vAccepted.push_back(fontID);
        else if (kind != kSystemFontKind_None)
            ReportFaceError(kCantActivateSystemFonts, fontID);
        else if (eModeIn != kActivationMode_serverPermanent)
            ReportFaceError(kCantChangeRequiredFontActivation, fontID);
    }

    // The filters drop faces of other platforms without a word; an id that
    // names no face at all is answered, and a request of only such ids fails.
    const std::set<TUInt32> requested(vInFontIDs.begin(), vInFontIDs.end());
    // Sets are compared, so repeated ids do not matter: a request of 5, 5, 9 for which 5 and 9
    // came back counts as two against two and ends here.
    if (returned.size() == requested.size())
        return 0;
    std::vector<TUInt32> dropped;
    for (const TUInt32 fontID : requested)
        if (returned.count(fontID) == 0)
            dropped.push_back(fontID);
    // For a request of 5, 8 and 9 where only 5 came back, 8 and 9 are looked up. If 8 exists but
    // was filtered out it is passed over, while 9, naming no face, is answered with kNotFound.
    std::vector<TUInt32> unknown;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, FindUnknownFaceIDs(db, dropped, unknown));
    for (const TUInt32 fontID : unknown)
        ReportFaceError(CoreErrorCodes::kNotFound, fontID);
    // The errors of the single ids are out by now; this adds a failing result when none of them
    // exists. One unknown id among three leaves the call at 0.
    CHK_COND(GLogger::kLoggingLevel_Info, kLogId, unknown.size() == requested.size(), CoreErrorCodes::kNotFound);
    return 0;
}

TUInt32 GFontActivationManager::FindUnknownFaceIDs(TDatabasePtr& db, const std::vector<TUInt32>& ids,
                                                   std::vector<TUInt32>& unknown)
{
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GOrchidraIDCheck::FindMissingIDs(db, kOrchidraID_Font, ids, unknown));
    return 0;
}

// Gives one group per name with its best face in front. The faces considered are the accepted ones
// and the companions that GetAdditionalActivationFontFaces adds.
TUInt32 GFontActivationManager::GroupFacesToActivate(const std::vector<TUInt32>& vAccepted,
                                                     bool includeDisplayNameInConflicts,
                                                     std::vector<SConflict>& fontsToActivate)
{
    GFontActivationUtils& utils = GFontActivationUtils::GetSharedInstance();
    // One read of the records serves the companions' look-up and the
    // grouping. Companions found join the records, so the grouping then
    // reads them all again, as before; the companions are looked up anew
    // only when the records could not be read.
    std::vector<TUInt32> companions;
    // Tells a successful look-up apart from one that never ran, so that the slower look-up further
    // down is not repeated when the companions are already there.
    bool bCompanionsKnown = false;
    {
        GFontActivationUtils::TFontInfoMultiMap records;
        // A failed read is not an error here: control falls through to the path that looks up
        // companions and groups by id, which reads the records itself.
        if (utils.GetSFontInfo(vAccepted, records) == 0)
        {
            // The companion look-up takes its records keyed by face id, so the multimap's entries
            // are first gathered into such a map.
            GFontActivationUtils::TFontInfoMap infos;
            for (const GFontActivationUtils::TFontInfoMultiMap::value_type& entry : records)
                GFontActivationUtils::AddFontInfoToContainer(entry.second, infos);
            CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
                    GetAdditionalActivationFontFaces(std::set<TUInt32>(vAccepted.begin(), vAccepted.end()), infos,
                                                     companions));
            // Without companions the records already cover each face to be grouped, so they are
            // grouped as they are and not read again.
            if (companions.empty())
            {
                CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
                        utils.FindConflictsAmongRecords(records, GFontActivationUtils::kDontIgnoreActiveFonts,
                                                        includeDisplayNameInConflicts, fontsToActivate));
                return 0;
            }
            bCompanionsKnown = true;
        }
    }
    if (!bCompanionsKnown)
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GetAdditionalActivationFontFaces(vAccepted, companions));
    std::vector<TUInt32> vFontIDsToActivate = vAccepted;
    // Companions take part in choosing the best face of a name, so a group's front face may be one
    // the request did not name.
    vFontIDsToActivate.insert(vFontIDsToActivate.end(), companions.begin(), companions.end());
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            utils.FindConflictsAndSortViaPickBestMatch(vFontIDsToActivate, GFontActivationUtils::kDontIgnoreActiveFonts,
                                                       includeDisplayNameInConflicts, fontsToActivate));
    return 0;
}

// Puts the requested modes in the database before anything is registered and keeps each face's
// previous state, from which the end of the run undoes those that were not activated.
TUInt32 GFontActivationManager::WriteRequestedModes(TDatabasePtr& db, TUInt32 userID, EActivationMode eModeIn,
                                                    SActivationRun& run)
{
    // Write ahead: clients see the requested modes at once. One batch of
    // statements for the request's faces, a face's last mode winning; the
    // first design mode exists only in the requesting process.
    CHK_NULL(GLogger::kLoggingLevel_Error, kLogId, db.get(), CoreErrorCodes::kNullPointer);
    // Stays local until the batch has been written. If the write fails, the restore list is still
    // empty and the end of the run leaves these rows alone.
    std::map<TUInt32, SFontInfo> written;
    std::map<TUInt32, GOrchidraSql::SActivationState> states;
    for (const SConflict& group : run.fontsToActivate)
    {
        EActivationMode eMode = eModeIn;
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GetRealActivationMode(group, eModeIn, eMode));
        const SFontInfo& face = group.sortedConflicts.front();
        // A token of 0 is stored as kTokenWithoutRegistration, so that a row with an active mode
        // does not carry the token that means none; a token the face already has is kept.
        if (eMode != kActivationMode_designPluginAuto)
            states[face.fontID] = {face.fontID, eMode,
                                   face.activationToken == 0 ? kTokenWithoutRegistration : face.activationToken};
        run.vActivatedFontIDs.push_back(face.fontID);
        run.vModes.push_back(eMode);
        written[face.fontID] = face;
    }
    std::vector<GOrchidraSql::SActivationState> batch;
    batch.reserve(states.size());
    for (const auto& [fontID, state] : states)
        batch.push_back(state);
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GOrchidraSql::SetActivationStates(db, userID, batch));
    // Only committed faces are put back at the end.
    run.mapFontsToRestore.swap(written);
    // Equal to the restore list at this moment only. ReportGroupResult strikes activated faces off
    // that list and may change a mode in it, while this copy stays as it is for a request taken
    // back as a whole.
    run.writtenAhead = run.mapFontsToRestore;
    return 0;
}

// A group with no active face to replace, activated in a mode that
// registers files, waits for the others' checks and is registered with the
// OS together with them, their files read in parallel and their faces looked
// up at once. A group that replaces a face keeps the one-by-one path, so its
// deactivation follows its own registration.
struct GFontActivationManager::SBatchedGroup
{
    // Position in run.fontsToActivate; it also serves as the face's index in the progress
    // messages.
    size_t index = 0;
    EActivationMode mode = kActivationMode_invalid;
    // Held until the file is registered.
    TAssetRefs refs;
};

// Takes the groups in order. Those that replace a face are registered within the loop, the others
// only checked there and registered after it. A single face's failure is reported and the loop
// goes on; a stop or a lost connection ends it.
TUInt32 GFontActivationManager::ActivateGroups(EActivationMode eModeIn, bool bOverrideSystem, bool bOverrideConflict,
                                               bool bProtectPermanentConflicts, GTaskThread* pTaskThread,
                                               SActivationRun& run)
{
    std::vector<SConflict>& fontsToActivate = run.fontsToActivate;
    std::vector<SBatchedGroup> batched;
    // The files of the groups that replace no face, read at once, and the
    // vault they lie in; a face not read here (or all, when the read fails)
    // is read on its own.
    SKnownAssetFiles known;
    {
        // Only front faces are looked up, because the front face is the one tried in each group.
        std::vector<TUInt32> faces;
        for (const SConflict& group : fontsToActivate)
            if (group.activatedConflict.mode == kActivationMode_invalid && !group.sortedConflicts.empty())
                faces.push_back(group.sortedConflicts.front().fontID);
        TDatabasePtr db;
        std::vector<GOrchidraSql::SFaceAssetFile> files;
        if (!faces.empty() && GetDatabaseConnection(db) == 0 &&
            GOrchidraSql::GetFaceAssetFiles(db, faces, files) == 0)
            for (const GOrchidraSql::SFaceAssetFile& file : files)
                known.files[file.faceID].push_back(file);
        // One vault serves all the checks of PrepareFontActivation, but it is fetched only if some
        // file was found to check.
        if (!known.files.empty())
            known.vault = GOrchidraAssetManager::GetSharedInstance().GetFileVault();
    }
    for (size_t idx = 0; idx < fontsToActivate.size(); ++idx)
    {
        SConflict& group = fontsToActivate[idx];
        // Stopping between groups leaves the groups put off unregistered and releases their file
        // references with the vector. Their faces are still on the restore list, so they get their
        // former state back.
        CHK_COND(GLogger::kLoggingLevel_Info, kLogId, GetTaskManager().IsCurrentTaskThreadStopping(),
                 CoreErrorCodes::kStopped);
        EActivationMode eMode = eModeIn;
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GetRealActivationMode(group, eModeIn, eMode));
        // An invalid mode in activatedConflict means no face of this name is active. Such a group
        // has no deactivation that must wait for its own registration, which is what allows it to
        // be put off.
        if (group.activatedConflict.mode == kActivationMode_invalid && !IsDesignMode(eMode))
        {
            SBatchedGroup entry;
            entry.index = idx;
            entry.mode = eMode;
            // A default SFontInfo stands for no face to replace; RegisterBatchedGroups hands the
            // same to FinishFontActivation.
            SFontInfo noConflict;
            bool bDone = false;
            const TUInt32 rc = PrepareFontActivation(group.sortedConflicts.front(), noConflict, eMode,
                                                     run.mapActivationInfo, entry.refs, bDone, &known);
            // Logged without leaving the loop. Whether the run goes on is decided by
            // ReportGroupResult, which gets the code in the branch below; a success with bDone set
            // is reported there as well, since no registration follows it.
            CHK_ERR_LOG(ActivationFailureLevel(rc), kLogId, rc);
            if (rc == 0 && !bDone)
                batched.push_back(std::move(entry));
            else
                CHK_ERR(GLogger::kLoggingLevel_None, kLogId,
                        ReportGroupResult(idx, eMode, rc, false, pTaskThread, run));
            continue;
        }
        bool bActivatedOverConflict = false;
        const TUInt32 rc = ActivateFromConflict(group, eMode, bOverrideSystem, bOverrideConflict,
                                                bProtectPermanentConflicts, run.mapActivationInfo,
                                                bActivatedOverConflict);
        CHK_ERR(GLogger::kLoggingLevel_None, kLogId,
                ReportGroupResult(idx, eMode, rc, bActivatedOverConflict, pTaskThread, run));
    }
    // Runs after the loop, so the groups that replace a face are already registered when the batch
    // begins.
    CHK_ERR(GLogger::kLoggingLevel_None, kLogId, RegisterBatchedGroups(batched, pTaskThread, run));
    return 0;
}

TUInt32 GFontActivationManager::RegisterBatchedGroups(std::vector<SBatchedGroup>& batched, GTaskThread* pTaskThread,
                                                      SActivationRun& run)
{
    // One registration per mode; a request's groups mostly share one.
    std::map<EActivationMode, std::vector<const SBatchedGroup*>> byMode;
    // At most two modes can come up, because GetRealActivationMode yields either the requested
    // mode or userTemporary. A userPermanent request with one face temporarily left in place gives
    // two batches. The pointers stay valid since batched is not changed here.
    for (const SBatchedGroup& entry : batched)
        byMode[entry.mode].push_back(&entry);
    for (const auto& [mode, entries] : byMode)
    {
        // Asked once per mode, before its files are registered. A stop seen here leaves the faces
        // of the remaining modes on the restore list.
        CHK_COND(GLogger::kLoggingLevel_Info, kLogId, GetTaskManager().IsCurrentTaskThreadStopping(),
                 CoreErrorCodes::kStopped);
        // Entry i belongs to entries[i]; the results are matched back to their groups by this
        // position alone.
        std::vector<SOSFontActivation> fonts(entries.size());
        for (size_t i = 0; i < entries.size(); ++i)
        {
            const SFontInfo& face = run.fontsToActivate[entries[i]->index].sortedConflicts.front();
            fonts[i].fontID = face.fontID;
            fonts[i].activationFile = face.activationFile;
        }
        // A code from the call itself ends the run, and no face of this mode is reported on its
        // own; the failure of a single font is in its result field instead.
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, OSActivateFonts(fonts, mode, run.mapActivationInfo));
        // The notices of the groups registered one by one have gone out directly by now, so queued
        // ones follow them. The flag stays set while a second mode is registered.
        run.bQueueNotices = true;
        for (size_t i = 0; i < entries.size(); ++i)
        {
            SFontInfo noConflict;
            // Only a registered face is finished, because finishing marks its map entry as
            // broadcast and moves on to the replaced face.
            TUInt32 rc = fonts[i].result;
            if (rc == 0)
                rc = FinishFontActivation(run.fontsToActivate[entries[i]->index].sortedConflicts.front(), noConflict,
                                          mode, run.mapActivationInfo);
            CHK_ERR_LOG(ActivationFailureLevel(rc), kLogId, rc);
            CHK_ERR(GLogger::kLoggingLevel_None, kLogId,
                    ReportGroupResult(entries[i]->index, mode, rc, false, pTaskThread, run));
        }
    }
    return 0;
}

// Called once for each group that was tried. A face's failure becomes a task error and the
// function still returns 0, so the callers go on with the next group.
TUInt32 GFontActivationManager::ReportGroupResult(size_t idx, EActivationMode eMode, TUInt32 rc,
                                                  bool bActivatedOverConflict, GTaskThread* pTaskThread,
                                                  SActivationRun& run)
{
    SConflict& group = run.fontsToActivate[idx];
    const TUInt32 n = static_cast<TUInt32>(run.fontsToActivate.size());
    TActivationMap& mapActivationInfo = run.mapActivationInfo;
    const TUInt32 fontID = group.sortedConflicts.front().fontID;
    // Leaves before anything is reported or struck off, so the face stays on the restore list and
    // the code becomes the result of the run.
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, rc == kFailedToConnectToHost, rc);
    if (rc == 0)
    {
        // Takes the face off the restore list, which is what makes the mode written ahead final.
        run.mapFontsToRestore.erase(fontID);
        // The notices may run on the sender's thread. They copy the ids and counts and hold just
        // the manager and the task thread by pointer; FinishActivation waits for them, so neither
        // pointer is used after the call has returned.
        if (pTaskThread != nullptr && m_bBroadcastProgress)
            CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
                    PostGroupNotice(run, [this, fontID, eMode, pTaskThread, n, idx]
                                    { return ReportFaceProgress(fontID, eMode, pTaskThread, n, static_cast<TUInt32>(idx)); }));
        if (bActivatedOverConflict)
            ReportGroupFaceError(run, kActivatedOverConflict, fontID);
        const SFontInfo& active = group.activatedConflict;
        // Holds when another active face had to give way. A required system font stays active, and
        // a face that merely changed its own mode has been reported above.
        if (active.mode != kActivationMode_invalid && active.systemFontKind != kSystemFontKind_Required &&
            active.fontID != fontID)
        {
            const TUInt32 overrideFontID = active.fontID;
            // Marking the entry keeps the final pass over the map from announcing this face a
            // second time, as it is added to the lists right below. A face without an entry has
            // nothing to mark.
            if (mapActivationInfo.count(overrideFontID) != 0)
                CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, MarkFontAsBroadcasted(overrideFontID, mapActivationInfo));
            run.vActivatedFontIDs.push_back(overrideFontID);
            run.vModes.push_back(kActivationMode_inactive);
            if (pTaskThread != nullptr && m_bBroadcastProgress)
                CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
                        PostGroupNotice(run, [this, overrideFontID, pTaskThread, n, idx]
                                        { return ReportFaceProgress(overrideFontID, kActivationMode_inactive,
                                                                    pTaskThread, n, static_cast<TUInt32>(idx)); }));
        }
    }
    else
    {
        // A face that was userPermanent and whose file is gone ends as missing, not as
        // userPermanent. The count test matters because operator[] would otherwise add a face that
        // was not written ahead to the restore list.
        if (rc == kFontMissing && run.mapFontsToRestore.count(fontID) != 0)
            run.mapFontsToRestore[fontID].mode = kActivationMode_missing;
        ReportGroupFaceError(run, rc, fontID);
    }
    // Done after success and failure alike: the other requested faces of the name were left
    // untried in both cases.
    ReportTwinsLeftAlone(group, run);
    return 0;
}

void GFontActivationManager::ReportTwinsLeftAlone(const SConflict& group, SActivationRun& run)
{
    const std::set<TUInt32>& requested = run.requested;
    // Only the group's best face is tried; the other requested faces of the
    // name keep their state, and each is told which kind of face won.
    const SFontInfo& best = group.sortedConflicts.front();
    // Chosen by where the best face lies, not by whether its activation worked.
    const TUInt32 code = GFontFaceTableDef::IsSystemFontLocation(best.location)
                             ? kCantActivateDueToSystemFontConflict
                             : kCantActivateDueToNonSystemFontConflict;
    // Starts with the best face, which has its own report, and grows with each face told. In a
    // group of 4, 6, 6 and 7 with 4 and 6 requested, 6 gets one error, while 4 as best face and 7
    // as companion get none from here.
    std::set<TUInt32> told{best.fontID};
    for (const SFontInfo& twin : group.sortedConflicts)
        if (requested.count(twin.fontID) != 0 && told.insert(twin.fontID).second)
            ReportGroupFaceError(run, code, twin.fontID);
}

// The result means different things in the two states: before queueing begins it is the notice's
// own code, afterwards it is 0 and a failure comes to light in WaitForGroupNotices.
TUInt32 GFontActivationManager::PostGroupNotice(SActivationRun& run, std::function<TUInt32()> notice)
{
    if (!run.bQueueNotices)
        return notice();
    run.queuedNotices.push_back(GTaskNoticeSender::GetSharedInstance().Post(std::move(notice)));
    return 0;
}

// Has to run before ActivateFonts returns, because queued notices use this manager and the task
// thread.
TUInt32 GFontActivationManager::WaitForGroupNotices(SActivationRun& run)
{
    TUInt32 first = 0;
    for (const std::shared_future<TUInt32>& notice : run.queuedNotices)
    {
        // Blocks until that notice has been sent. The loop does not stop at a failure: codes 0, A,
        // B give A, but the notice behind B has still been waited for.
        const TUInt32 err = notice.get();
        if (first == 0)
            first = err;
    }
    run.queuedNotices.clear();
    // From here on PostGroupNotice sends directly again, so nothing can be queued that no one
    // waits for.
    run.bQueueNotices = false;
    return first;
}

// The common end of ActivateFonts, also reached by requests refused early, for which the map and
// the lists are empty. Its failures do not stop it, so that a failed write keeps neither the
// restores nor the last broadcast from happening.
void GFontActivationManager::FinishActivation(TDatabasePtr& db, TUInt32 userID, SActivationRun& run)
{
    const TActivationMap& mapActivationInfo = run.mapActivationInfo;
    std::vector<TUInt32>& vActivatedFontIDs = run.vActivatedFontIDs;
    std::vector<EActivationMode>& vModes = run.vModes;
    CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId, WriteActivationInfoToDatabase(mapActivationInfo));
    // No connection means the request ended before anything was written ahead, so there are no
    // rows to restore.
    if (db)
    {
        GScopedSqliteTransaction transaction;
        // One transaction for all restores, so they become visible together. If it cannot begin,
        // the rows are still written one by one and the commit is left out.
        const TUInt32 beginErr =
            transaction.Begin(db, GScopedSqliteTransaction::kChangeRecordingMode_InheritOrDontRecord);
        CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId, beginErr);
        // What is left here was written ahead but not activated. Each face is also added to the
        // lists, because clients were told of the requested mode and need to hear the former one
        // again.
        for (const std::map<TUInt32, SFontInfo>::value_type& entry : run.mapFontsToRestore)
        {
            const TUInt32 err =
                WriteFontActivationToDatabase(db, userID, entry.first, entry.second.activationToken, entry.second.mode);
            CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId, err);
            vActivatedFontIDs.push_back(entry.first);
            vModes.push_back(entry.second.mode);
        }
        if (beginErr == 0)
            CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId, transaction.Commit());
    }
    // The groups' progress and errors before the last broadcast and the reply.
    run.noticeErr = WaitForGroupNotices(run);
    // Entries already marked were reported by their group. The rest are faces whose state changed
    // along with it, such as others stored in the same file.
    for (const TActivationMap::value_type& entry : mapActivationInfo)
        if (!entry.second.bBroadcasted)
        {
            vActivatedFontIDs.push_back(entry.first);
            vModes.push_back(entry.second.eMode);
        }
    BroadcastChanges(vActivatedFontIDs, vModes);
}

// Decides whether the group's front face may take the place of the active one, and which face, if
// any, is deactivated for it. Refusals come before the map or the OS is touched.
TUInt32 GFontActivationManager::ActivateFromConflict(SConflict& conflict, EActivationMode eMode, bool overRideSystem,
                                                     bool overRideConflict, bool bProtectPermanentConflicts,
                                                     TActivationMap& map, bool& bActivatedOverConflict)
{
    // Reset first, so that callers can read it after a refusal too.
    bActivatedOverConflict = false;
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, conflict.sortedConflicts.empty(), CoreErrorCodes::kInvalidParam);
    SFontInfo& face = conflict.sortedConflicts.front();
    SFontInfo& active = conflict.activatedConflict;
    // activatedConflict holds either an active mode or invalid for no active face; inactive fits
    // neither.
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, active.mode == kActivationMode_inactive,
             CoreErrorCodes::kInvalidParam);
    TDatabasePtr db;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GetDatabaseConnection(db));

    SFontInfo noConflict;
    // Stays on the empty record unless the active face is to be acted on, so forgetting to set it
    // means nothing gets deactivated.
    SFontInfo* replaced = &noConflict;
    if (active.mode != kActivationMode_invalid)
    {
        const bool bActiveIsSystem = GFontFaceTableDef::IsSystemFontLocation(active.location);
        // With the matching override given, the new face is registered beside the required one:
        // replaced is left empty here, so the required face is not deactivated.
        if (active.systemFontKind == kSystemFontKind_Required)
        {
            CHK_COND(GLogger::kLoggingLevel_Info, kLogId, bActiveIsSystem && !overRideSystem,
                     kCantActivateDueToSystemFontConflict);
            CHK_COND(GLogger::kLoggingLevel_Info, kLogId, !bActiveIsSystem && !overRideConflict,
                     kCantActivateDueToNonSystemFontConflict);
        }
        else if (bProtectPermanentConflicts && (active.mode == kActivationMode_userPermanent ||
                                                active.mode == kActivationMode_serverPermanent))
        {
            // Reached before the two ids are compared, so it also covers the active face itself:
            // an app's temporary request for a face that is already userPermanent is refused and
            // the permanent mode survives.
            CHK_FAIL(GLogger::kLoggingLevel_Info, kLogId, kCantActivateDueToNonSystemFontConflict);
        }
        else if (active.fontID != face.fontID)
        {
            if (bActiveIsSystem)
                // The system face stays registered with the OS.
                CHK_TRUE(GLogger::kLoggingLevel_Info, kLogId, overRideSystem, kCantActivateDueToSystemFontConflict);
            else
            {
                CHK_TRUE(GLogger::kLoggingLevel_Info, kLogId, overRideConflict,
                         kCantActivateDueToNonSystemFontConflict);
                // Only with this does the later deactivation apply to the other face;
                // PrepareFontActivation also tests its mode and may still refuse.
                replaced = &active;
            }
        }
        else
            replaced = &active;
    }
    // When the active face is the requested one, it is passed as its own conflict, which makes
    // PrepareFontActivation change the recorded mode without a new registration.
    const TUInt32 err = ActivateFontNoChecking(face, *replaced, eMode, map);
    CHK_ERR(ActivationFailureLevel(err), kLogId, err);
    // Set after the activation has succeeded, so a failed attempt is not reported as having gone
    // over a conflict.
    if (active.mode != kActivationMode_invalid && active.fontID != face.fontID)
        bActivatedOverConflict = true;
    return 0;
}

// The path for one face: prepare, register, finish. RegisterBatchedGroups goes through the same
// steps but puts a shared registration in the middle.
TUInt32 GFontActivationManager::ActivateFontNoChecking(SFontInfo& fontInfo, SFontInfo& conflictInfo,
                                                       EActivationMode eMode, TActivationMap& map)
{
    // Lives until the function returns, which keeps the face's file retained across the
    // registration.
    TAssetRefs refs;
    bool bDone = false;
    CHK_ERR(GLogger::kLoggingLevel_None, kLogId,
            PrepareFontActivation(fontInfo, conflictInfo, eMode, map, refs, bDone));
    if (bDone)
        return 0;
    if (IsDesignMode(eMode))
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
                SetFaceInMap(fontInfo.fontID, eMode, kTokenWithoutRegistration, map));
    else
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
                OSActivateFont(fontInfo.fontID, fontInfo.postScriptName, fontInfo.activationFile, fontInfo.fontType,
                               eMode, fontInfo.activationToken, map));
    // Reached only after the registration or map entry succeeded, so a face that could not be
    // registered does not set off the deactivation that follows activation.
    CHK_ERR(GLogger::kLoggingLevel_None, kLogId, FinishFontActivation(fontInfo, conflictInfo, eMode, map));
    return 0;
}

TUInt32 GFontActivationManager::PrepareFontActivation(SFontInfo& fontInfo, SFontInfo& conflictInfo,
                                                      EActivationMode eMode, TActivationMap& map, TAssetRefs& refs,
                                                      bool& bDone, const SKnownAssetFiles* known)
{
    // Preset so that each early return, refusal or success, means no registration is due; only
    // reaching the end clears it.
    bDone = true;
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId,
             eMode == kActivationMode_invalid || eMode == kActivationMode_inactive || eMode == kActivationMode_missing,
             CoreErrorCodes::kInvalidParam);
    CHK_COND(GLogger::kLoggingLevel_Info, kLogId, fontInfo.mode == kActivationMode_missing, kFontMissing);
    CHK_COND(GLogger::kLoggingLevel_Info, kLogId, fontInfo.systemFontKind == kSystemFontKind_Required,
             kCantChangeRequiredFontActivation);
    // A server-permanent face gives way to another one only if that one is activated as
    // serverPermanent too. For the same face this test does not apply.
    CHK_COND(GLogger::kLoggingLevel_Info, kLogId,
             conflictInfo.mode == kActivationMode_serverPermanent && eMode != kActivationMode_serverPermanent &&
                 conflictInfo.fontID != fontInfo.fontID,
             kCantChangeRequiredFontActivation);
    // An automatic activation displaces nothing but another automatic one; an id of 0 means there
    // is no conflict. As this comes before the comparison of ids, a face active as userTemporary
    // also keeps that mode when globalAuto is asked for it.
    CHK_COND(GLogger::kLoggingLevel_Info, kLogId,
             eMode == kActivationMode_globalAuto && conflictInfo.fontID != 0 &&
                 conflictInfo.mode != kActivationMode_globalAuto,
             kCantChangeRequiredFontActivation);
    // The face is its own conflict, so it is already active and only its recorded mode can change.
    // All ways out of this block leave bDone set.
    if (fontInfo.fontID == conflictInfo.fontID)
    {
        if (fontInfo.mode == eMode)
            return 0;
        TActivationMap::iterator it = map.find(fontInfo.fontID);
        // Only the mode is changed; the token noted earlier in this operation stays with the
        // entry.
        if (it != map.end())
        {
            it->second.eMode = eMode;
            return 0;
        }
        SFontActivationInfo info;
        info.fontID = fontInfo.fontID;
        // Nothing is registered on this path, so there is no new token from the OS registry to
        // record.
        info.activationToken = kTokenWithoutRegistration;
        info.eMode = eMode;
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, AddActivationInfoToContainer(info, map));
        return 0;
    }
    // Returns success with bDone set: a face of another platform is not registered, but its caller
    // counts it as activated.
    if (!GFontPlatform::IsNative(fontInfo.platformType))
        return 0;
    // A server-permanent face may be deactivated only when another server-permanent one takes its
    // place. FinishFontActivation derives the same value again, so both must be given the same
    // conflict and mode.
    const bool deactivateServerPermActiveFonts =
        eMode == kActivationMode_serverPermanent && conflictInfo.mode == kActivationMode_serverPermanent;
    if (!IsDesignMode(eMode))
    {
        // Without known the iterator is a mere placeholder; the condition below tests known first
        // and so does not compare it.
        const auto files = known != nullptr ? known->files.find(fontInfo.fontID) : TFaceAssetFiles::const_iterator();
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
                known != nullptr && files != known->files.end()
                    ? RetainAssetRefs(files->second, kAcquireAssetHint_Activate, refs, known->vault)
                    : GetOrchidraAssetRefsForFontID(fontInfo.fontID, kAcquireAssetHint_Activate, refs));
    }
    // Comes after the files have been retained, so a face whose files cannot be had fails before
    // the face it would replace is touched.
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            OSDeactivateConflictPreActivation(conflictInfo, deactivateServerPermActiveFonts, map));
    bDone = false;
    return 0;
}

// Call it once the face has its map entry, with the conflict and mode that PrepareFontActivation
// was given.
TUInt32 GFontActivationManager::FinishFontActivation(SFontInfo& fontInfo, SFontInfo& conflictInfo,
                                                     EActivationMode eMode, TActivationMap& map)
{
    const bool deactivateServerPermActiveFonts =
        eMode == kActivationMode_serverPermanent && conflictInfo.mode == kActivationMode_serverPermanent;
    // The caller reports this face's own change.
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, MarkFontAsBroadcasted(fontInfo.fontID, map));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            OSDeactivateConflictPostDeactivation(conflictInfo, deactivateServerPermActiveFonts, map));
    return 0;
}

TUInt32 GFontActivationManager::ActivateAppFonts(const std::vector<TUInt32>& fontIDs)
{
    if (fontIDs.empty())
        return 0;
    // Both overrides with protection on: a temporarily active face of the same name is replaced,
    // while one active as userPermanent or serverPermanent stays. Such a refusal reaches the
    // client as a task error of that face and does not fail this call.
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            ActivateFonts(fontIDs, kActivationMode_userTemporary, true, true,
                          GFontActivationUtils::kDontIncludeDisplayName, true));
    return 0;
}

TUInt32 GFontActivationManager::ActivateAppSetsByAppIdentifer(const std::string& appIdentifier)
{
    TDatabasePtr db;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GetDatabaseConnection(db));
    std::vector<TUInt32> fontIDs;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GOrchidraSql::GetFontIdsFromAppIdentifier(db, appIdentifier, fontIDs));
    // An identifier that no font belongs to is not an error.
    if (fontIDs.empty())
        return 0;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, ActivateAppFonts(fontIDs));
    return 0;
}
