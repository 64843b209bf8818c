// Reconciling the database's activation state with what the OS reports, and
// keeping the system-fonts library in step with the OS's font folders.

#include "GFontActivationManager.h"

#include <map>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "CoreErrorCodes.h"
#include "GActivationCollaborators.h"
#include "GCheck.h"
#include "GFileSystem.h"
#include "GFontQuery.h"
#include "GMutex.h"
#include "GOrchidraColumnID.h"
#include "GOrchidraSql.h"
#include "GScopedLock.h"
#include "GScopedOrchidraSqliteTransaction.h"
#include "GShapeforgeUtils.h"
#include "GSqliteResultset.h"
#include "GStringUtils.h"
#include "GSystem.h"
#include "GTaskManager.h"

namespace
{
// Compares what the OS has registered with what the database records, and corrects the side that
// is out of date. RefreshActiveFontList holds the manager's lock except while new system files are
// taken in; it updates the set of system fonts first, so that UpdateFontActivations decides
// against current rows. That pass hands one SReconciliation through its phases: scan entries are
// decided, unneeded files leave the OS, the results are written, and faces the OS did not report
// are set inactive. The later phases depend on what the earlier ones marked as seen and wrote, so
// their order matters. Clients are told once, at the end.
const char* const kLogId = "Font Activator";
const TUInt32 kTypekitLocation = kLocationType_Typekit;

// DeactivateUnreportedFaces uses this to leave such faces in their recorded mode even when the OS
// does not report them.
bool IsDesignMode(int mode)
{
    return mode == kActivationMode_designPluginAuto || mode == kActivationMode_designUserTemporary ||
           mode == kActivationMode_designUserPermanent;
}

// A mode in which the OS is to keep the face's file registered.
bool IsActiveMode(int mode)
{
    // The test lists the modes that are not active, so a mode added to the enum counts as active,
    // and keeps its file registered, until it is named here.
    return mode != kActivationMode_invalid && mode != kActivationMode_inactive && mode != kActivationMode_missing &&
           mode != kActivationMode_inactiveUserPermanent;
}

GMutex& CollaboratorsLock()
{
    // A function-local static is built on first use, so the lock is ready even if another static's
    // initialiser asks for the collaborators.
    static GMutex lock;
    return lock;
}

// This hands out a reference to the shared pointer itself, so callers must hold CollaboratorsLock
// for as long as they read or assign through it.
std::shared_ptr<GActivationCollaborators>& CollaboratorsInstance()
{
    static std::shared_ptr<GActivationCollaborators> instance;
    return instance;
}

// The decision for one face the OS reports: the new mode, and whether the
// face is to be taken out of the OS. A face of a file the database does not
// know is -1 (current) and keeps -1 when nothing is to be recorded.
TUInt32 DecideReportedFace(ESystemFontKind kind, int current, bool bFileHasFaces, const std::string& path,
                           int& newMode, bool& bDeactivate)
{
    // Both outputs get their "leave as is" values first; a case that matches none of the branches
    // below therefore changes nothing.
    bDeactivate = false;
    newMode = current;
    GLogger& logger = GLogger::GetSharedInstance();
    // Switching on the int value lets the bare 2 stand as a label beside the enumerators.
    switch (static_cast<int>(kind))
    {
    case kSystemFontKind_Required:
    case 2:  // counted as required
        // The recorded mode does not matter here: even a face recorded as inactive becomes a
        // system face, because a required font is never taken out of the OS by this function.
        newMode = kActivationMode_system;
        return 0;
    case kSystemFontKind_Optional:
        // With no faces there is no row to write. The user-permanent mode then has one effect:
        // DecideReportedFaces counts the file among those staying active.
        if (!bFileHasFaces)
            newMode = kActivationMode_userPermanent;
        else if (current == kActivationMode_invalid || current == kActivationMode_inactive)
        {
            logger.LogInfo(kLogId, "Deactivating system font that was marked invalid or inactive : (%s)", path.c_str());
            bDeactivate = true;
            newMode = kActivationMode_inactive;
        }
        else if (current == kActivationMode_serverPermanent)
        {
            logger.LogError(kLogId, "Option system font was marked as a server perm font, changing to userPerm : (%s)",
                            path.c_str());
            newMode = kActivationMode_userPermanent;
        }
        else if (current == kActivationMode_system)
        {
            logger.LogInfo(kLogId,
                           "Option system font was marked as a required system font, changing to userPerm : (%s)",
                           path.c_str());
            newMode = kActivationMode_userPermanent;
        }
        // Modes not named above are kept, so an optional system font that is already
        // user-permanent passes through unchanged.
        return 0;
    case kSystemFontKind_None:
        // An entry without a matching face arrives with the invalid mode, so a non-system file
        // that has no faces in the database takes this branch too.
        if (current == kActivationMode_invalid || current == kActivationMode_inactive)
        {
            logger.LogInfo(kLogId, "Deactivating font that was marked invalid or inactive mode = %i : (%s)", current,
                           path.c_str());
            bDeactivate = true;
            newMode = kActivationMode_inactive;
        }
        else if (current == kActivationMode_system)
        {
            logger.LogError(kLogId, "Deactivating non-system font that was identified as a system font mode = %i : (%s)",
                            current, path.c_str());
            bDeactivate = true;
            newMode = kActivationMode_inactive;
        }
        else if (current == kActivationMode_missing)
        {
            // The mode stays missing while the file leaves the OS, so the row keeps saying why the
            // face is unavailable and no mode change is broadcast.
            logger.LogInfo(kLogId, "Deactivating font that was marked missing : (%s)", path.c_str());
            bDeactivate = true;
        }
        return 0;
    default:
        // An unknown kind is an error, and DecideReportedFaces passes it on, which ends the whole
        // reconciliation before anything is recorded.
        CHK_FAIL(GLogger::kLoggingLevel_Error, kLogId, CoreErrorCodes::kError);
    }
}
}  // namespace

std::shared_ptr<GActivationCollaborators> GActivationCollaborators::Get()
{
    // The pointer is copied under the lock, so a caller's collaborators stay alive even if Set
    // replaces them while they are in use.
    GScopedLock lock(CollaboratorsLock(), true, nullptr);
    return CollaboratorsInstance();
}

// A null pointer may be set. RefreshActiveFontList and AddSystemFonts then skip the collaborator's
// work, whereas RemoveSystemFonts fails if it has paths to remove.
void GActivationCollaborators::Set(const std::shared_ptr<GActivationCollaborators>& collaborators)
{
    GScopedLock lock(CollaboratorsLock(), true, nullptr);
    CollaboratorsInstance() = collaborators;
}

TUInt32 GFontActivationManager::GetOSReportedActiveFonts(std::vector<GActiveFontScanner::SActiveScannerInfo>& vScannerInfo)
{
    // The scan is given m_pRefreshListing, which RefreshActiveFontList points at its own listing
    // while UpdateFontActivations runs, so that a refresh can reuse what it has already read.
    bool isClient = false;
    CHK_ERR(GLogger::kLoggingLevel_Error, "AttributeManager", GetIsClient(isClient));
    // A scan that met the agent's stop is no fault.
    const TUInt32 err = GActiveFontScanner::OSGetActiveFonts(isClient, vScannerInfo, m_pRefreshListing);
    CHK_ERR(GTaskManager::StoppedOrErrorLevel(err), "AttributeManager", err);
    return 0;
}

TUInt32 GFontActivationManager::RefreshActiveFontList()
{
    GTaskManager& taskManager = GetTaskManager();
    // One shared pointer is kept for the whole refresh, so the object cannot be destroyed between
    // the check for null and the call.
    const std::shared_ptr<GActivationCollaborators> collaborators = GActivationCollaborators::Get();
    Lock();
    CHK_TRUE(GLogger::kLoggingLevel_Error, kLogId, IsLocked(), GScopedLock::kFailedToAcquireLock);
    // These locals stand ahead of the first check that jumps to CHK_EXIT, because C++ does not
    // allow a goto to pass over an initialisation in the same scope.
    TUInt32 CHK_ERR_VAR = 0;
    std::set<std::string> setSystemFonts;
    std::vector<std::string> toAdd;
    std::vector<std::string> toRemove;
    // Read once for both of the refresh's looks at the OS's fonts.
    GActiveFontScanner::SListing listing;
    if (collaborators)
        CHK_ERR_EXIT(GLogger::kLoggingLevel_Error, kLogId, collaborators->ManageSystemFonts());
    CHK_COND_EXIT(GLogger::kLoggingLevel_Info, kLogId, taskManager.IsCurrentTaskThreadStopping(), CoreErrorCodes::kStopped);
    // The scan fills the listing as well as the set; UpdateFontActivations receives the same
    // listing further down.
    CHK_ERR_EXIT(GLogger::kLoggingLevel_Info, kLogId, GActiveFontScanner::OSGetSystemFonts(setSystemFonts, &listing));
    CHK_COND_EXIT(GLogger::kLoggingLevel_Info, kLogId, taskManager.IsCurrentTaskThreadStopping(), CoreErrorCodes::kStopped);
    CHK_ERR_EXIT(GLogger::kLoggingLevel_Info, kLogId, ClassifySystemFonts(setSystemFonts, toAdd, toRemove));
    CHK_COND_EXIT(GLogger::kLoggingLevel_Info, kLogId, taskManager.IsCurrentTaskThreadStopping(), CoreErrorCodes::kStopped);
    if (!toAdd.empty())
    {
        // The intake takes the lock of its own writes; activation waits. An
        // activation may come first: the scan reads the list again.
        listing.Drop();
        Unlock();
        CHK_ERR_EXIT(GLogger::kLoggingLevel_Info, kLogId, AddSystemFonts(toAdd));
        Lock();
        CHK_TRUE_EXIT(GLogger::kLoggingLevel_Error, kLogId, IsLocked(), GScopedLock::kFailedToAcquireLock);
    }
    CHK_COND_EXIT(GLogger::kLoggingLevel_Info, kLogId, taskManager.IsCurrentTaskThreadStopping(), CoreErrorCodes::kStopped);
    // Removal comes before the reconciliation, so that the faces of files no longer among the
    // system fonts are not weighed there.
    CHK_ERR_EXIT(GLogger::kLoggingLevel_Info, kLogId, RemoveSystemFonts(toRemove));
    CHK_ERR_EXIT(GLogger::kLoggingLevel_Error, kLogId, StartTypekitFolderWatcher());
    CHK_COND_EXIT(GLogger::kLoggingLevel_Info, kLogId, taskManager.IsCurrentTaskThreadStopping(), CoreErrorCodes::kStopped);
    // The pointer is set only now, after the intake has had its chance to drop the listing, and
    // just for the one call that scans through it.
    m_pRefreshListing = &listing;
    CHK_ERR_EXIT(GLogger::kLoggingLevel_Info, kLogId, UpdateFontActivations());
CHK_EXIT:
    // The listing is a local of this method, so the member would dangle after the return. It is
    // cleared before the unlock, while other holders of the lock still cannot see it.
    m_pRefreshListing = nullptr;
    Unlock();
    return CHK_ERR_VAR;
}

// What one reconciliation carries from phase to phase.
struct GFontActivationManager::SReconciliation
{
    // Faces the scan has accounted for, changed or not. DeactivateUnreportedFaces skips them, so a
    // face left out of this set by mistake would be set inactive.
    std::set<TUInt32> seen;
    // This vector and the next three are parallel: index i is one reported face with its mode,
    // kind and token, so all four must grow together. A face may occur more than once.
    std::vector<TUInt32> vFontIDsToChange;
    std::vector<int> vActivationModesToChange;
    std::vector<ESystemFontKind> vSystemKindsToChange;
    std::vector<TUInt64> vActivationIdsToChange;
    // A second parallel pair, separate from the four above because it holds just the faces whose
    // change clients should hear of. Three phases append to it.
    std::vector<TUInt32> vFaceIDsToBroadcast;
    std::vector<EActivationMode> vModesToBroadcast;
    // The OS registers whole files: a file is taken out only when none of
    // the faces reported in it stays active.
    std::set<std::string> filesToDeactivate;
    // Views of the scan's paths, which outlive the pass.
    std::unordered_set<std::string_view> filesStayingActive;
};

// Runs the phases in a fixed order and returns at the first failing one. The stop checks lie
// between phases, after a phase has committed its own transaction, so a stop never cuts a phase's
// writes in two at this level.
TUInt32 GFontActivationManager::UpdateFontActivations()
{
    GTaskManager& taskManager = GetTaskManager();
    TDatabasePtr db;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GetDatabaseConnection(db));
    std::vector<GActiveFontScanner::SActiveScannerInfo> vScannerInfo;
    const TUInt32 scanned = GetOSReportedActiveFonts(vScannerInfo);
    CHK_ERR(GTaskManager::StoppedOrErrorLevel(scanned), kLogId, scanned);
    SReconciliation pass;

    // Each phase logs its own failure; here its code only passes on.
    CHK_ERR(GLogger::kLoggingLevel_None, kLogId, DecideReportedFaces(db, taskManager, vScannerInfo, pass));
    // This waits until every scan entry is decided, because a later entry may show that a file is
    // still needed by another of its faces.
    DeactivateUnusedFiles(pass);
    // The modes must be written before the next phase, which asks the database which faces are
    // active.
    CHK_ERR(GLogger::kLoggingLevel_None, kLogId, RecordReportedFaces(db, pass));
    CHK_COND(GLogger::kLoggingLevel_Info, kLogId, taskManager.IsCurrentTaskThreadStopping(), CoreErrorCodes::kStopped);
    CHK_ERR(GLogger::kLoggingLevel_None, kLogId, DeactivateUnreportedFaces(db, pass));
    CHK_COND(GLogger::kLoggingLevel_Info, kLogId, taskManager.IsCurrentTaskThreadStopping(), CoreErrorCodes::kStopped);
    CHK_ERR(GLogger::kLoggingLevel_None, kLogId, DemoteInactiveRequiredFonts(db, pass));
    CHK_COND(GLogger::kLoggingLevel_Info, kLogId, taskManager.IsCurrentTaskThreadStopping(), CoreErrorCodes::kStopped);

    std::vector<TUInt32>& vFaceIDsToBroadcast = pass.vFaceIDsToBroadcast;
    std::vector<EActivationMode>& vModesToBroadcast = pass.vModesToBroadcast;
    // The two lists are read by index on the way to clients, so unequal lengths would pair faces
    // with the wrong modes.
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, vFaceIDsToBroadcast.size() != vModesToBroadcast.size(),
             CoreErrorCodes::kError);
    BroadcastChanges(vFaceIDsToBroadcast, vModesToBroadcast);
    return 0;
}

// Turns each scan entry into a decision and stores it in the pass. The database is only read here;
// the one effect outside the pass is the deactivation of single tokens in the OS.
TUInt32 GFontActivationManager::DecideReportedFaces(
    TDatabasePtr& db, GTaskManager& taskManager,
    const std::vector<GActiveFontScanner::SActiveScannerInfo>& vScannerInfo, SReconciliation& pass)
{
    if (vScannerInfo.empty())
        return 0;
    // Read once for the thousands of files a start-up scan reports.
    GFileSystemSpec vault;
    TUInt32 userID = GServerUserTableDef::kNoUserId;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GOrchidraSql::GetActivationFileContext(db, vault, userID));
    // The faces of every reported file through one look-up; a file reported
    // for each of its faces is looked up once.
    std::unordered_map<std::string_view, size_t> fileIndex;
    // Position in this vector is the key to the answer. Entries with paths A, A, B give files {A,
    // B} and the index A to 0, B to 1, since emplace refuses the second A. The map's views point
    // into vScannerInfo, which outlives them.
    std::vector<GFileSystemSpec> files;
    for (const GActiveFontScanner::SActiveScannerInfo& info : vScannerInfo)
        if (info.fontLocation != kTypekitLocation && fileIndex.emplace(info.path, files.size()).second)
            files.emplace_back(info.path);
    std::vector<GOrchidraSql::SActivationFileFaces> filesFaces;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            GOrchidraSql::GetFacesForActivationFiles(db, vault, userID, files, filesFaces));
    CHK_COND(GLogger::kLoggingLevel_Info, kLogId, taskManager.IsCurrentTaskThreadStopping(), CoreErrorCodes::kStopped);
    for (const GActiveFontScanner::SActiveScannerInfo& info : vScannerInfo)
    {
        // Typekit entries were left out of fileIndex above, so they must be skipped before the
        // look-up: at() throws for a path it does not hold.
        if (info.fontLocation == kTypekitLocation)
        {
            GLogger::GetSharedInstance().LogInfo(
                kLogId, "GFontActivationManager::UpdateFontActivations() Found: Typekit Font --- Skipping");
            continue;
        }
        const GOrchidraSql::SActivationFileFaces& faces = filesFaces[fileIndex.at(info.path)];
        const std::vector<std::string>& vNames = faces.postscriptNames;
        const std::vector<TUInt32>& vFontIDs = faces.faceIDs;
        const std::vector<TUInt32>& vActivationModes = faces.modes;
        // Names, tokens, IDs and modes are parallel arrays, and an index found in the names is
        // used on the IDs and modes below. The sizes are therefore checked before any of them is
        // read.
        CHK_COND(GLogger::kLoggingLevel_Error, kLogId, vNames.size() != faces.tokens.size(), CoreErrorCodes::kError);
        CHK_COND(GLogger::kLoggingLevel_Error, kLogId, vFontIDs.size() != vActivationModes.size(), CoreErrorCodes::kError);
        CHK_COND(GLogger::kLoggingLevel_Error, kLogId, vNames.size() != vActivationModes.size(), CoreErrorCodes::kError);
        CHK_COND(GLogger::kLoggingLevel_Info, kLogId, taskManager.IsCurrentTaskThreadStopping(), CoreErrorCodes::kStopped);

        // Zero stands for "no face found" from here to the end of the loop body.
        TUInt32 matched = 0;
        int current = kActivationMode_invalid;
        std::set<TUInt32> entryFaces;
        // All names are tried at one level before the next level begins. If the second name
        // matches at level 1 and the first only at level 2, the second wins.
        if (!info.postScriptName.empty())
            for (int level = 1; level <= 3 && matched == 0; ++level)
                for (size_t j = 0; j < vNames.size(); ++j)
                    if (GShapeforgeUtils::DoPostScriptNamesMatch(info.postScriptName, vNames[j], level))
                    {
                        matched = vFontIDs[j];
                        current = static_cast<int>(vActivationModes[j]);
                        break;
                    }
        if (matched == 0 && !vFontIDs.empty())
        {
            matched = vFontIDs.front();
            current = static_cast<int>(vActivationModes.front());
            // Without a name the entry stands for the whole file. With faces 11 and 12, both go
            // into entryFaces and both take the mode decided from 11. With a name that matches
            // neither, only 11 is recorded and 12 is merely marked as seen.
            if (info.postScriptName.empty())
                entryFaces.insert(vFontIDs.begin(), vFontIDs.end());
            else
                // The face reported cannot be told apart from the others of
                // its file, which the OS has active with it: none of them is
                // to be set inactive below.
                pass.seen.insert(vFontIDs.begin(), vFontIDs.end());
        }
        int newMode = current;
        bool bDeactivate = false;
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
                DecideReportedFace(info.systemFontKind, current, !vFontIDs.empty(), info.path, newMode, bDeactivate));
        if (bDeactivate)
        {
            // The token is released for each entry at once, but the file waits for
            // DeactivateUnusedFiles. A failure is logged and the pass goes on, so one face cannot
            // hold up the rest.
            CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId, OSDeactivateToken(info.activationToken, info.path));
            pass.filesToDeactivate.insert(info.path);
        }
        // A path can end up in both sets. If one face of a file turns inactive and another stays
        // user-permanent, the file is in both, and this set prevails.
        if (IsActiveMode(newMode))
            pass.filesStayingActive.insert(info.path);
        // Without a face there is no row to update; such an entry has counted only through the two
        // file sets.
        if (matched == 0)
            continue;
        // For an entry without a name the matched face is already in the set, and the set keeps it
        // from being recorded twice.
        entryFaces.insert(matched);
        for (TUInt32 id : entryFaces)
        {
            // The face is recorded even when its mode is unchanged, because its token and system
            // kind may differ from what the database holds.
            pass.seen.insert(id);
            pass.vFontIDsToChange.push_back(id);
            pass.vActivationModesToChange.push_back(newMode);
            pass.vSystemKindsToChange.push_back(info.systemFontKind);
            pass.vActivationIdsToChange.push_back(info.activationToken);
            // Only a real change of mode is announced: a user-permanent face that stays so is
            // rewritten silently, while one moved from server-permanent to user-permanent is also
            // broadcast.
            if (newMode != current)
            {
                pass.vFaceIDsToBroadcast.push_back(id);
                pass.vModesToBroadcast.push_back(static_cast<EActivationMode>(newMode));
            }
        }
    }
    return 0;
}

void GFontActivationManager::DeactivateUnusedFiles(const SReconciliation& pass)
{
    for (const std::string& path : pass.filesToDeactivate)
    {
        if (pass.filesStayingActive.count(path) != 0)
            continue;
        // A failure is logged and the loop moves on to the next file. The flag below is raised
        // only after a success, so it tells of a change that really took place in the OS.
        const TUInt32 err = OSDeactivateFile(GFileSystemSpec(path));
        CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId, err);
        if (err == 0)
            m_bOSActivationChanged = true;
    }
}

TUInt32 GFontActivationManager::RecordReportedFaces(TDatabasePtr& db, const SReconciliation& pass)
{
    const std::vector<TUInt32>& vFontIDsToChange = pass.vFontIDsToChange;
    const std::vector<int>& vActivationModesToChange = pass.vActivationModesToChange;
    const std::vector<ESystemFontKind>& vSystemKindsToChange = pass.vSystemKindsToChange;
    const std::vector<TUInt64>& vActivationIdsToChange = pass.vActivationIdsToChange;
    if (vFontIDsToChange.empty())
        return 0;
    // One batch for the states and one for the kinds: at start-up the OS
    // reports every active face, thousands of them. A face reported twice
    // keeps its last state and kind, as writing each in turn leaves them.
    std::vector<GOrchidraSql::SActivationState> states;
    std::vector<GOrchidraSql::SSystemFontKind> kinds;
    // Maps a face to its position in both states and kinds, which grow in step, so one index
    // serves the two vectors.
    std::map<TUInt32, size_t> stateOf;
    for (size_t i = 0; i < vFontIDsToChange.size(); ++i)
    {
        const GOrchidraSql::SActivationState state{
            vFontIDsToChange[i], static_cast<EActivationMode>(vActivationModesToChange[i]), vActivationIdsToChange[i]};
        // emplace does not replace an existing key. For faces 7, 9, 7 the third call returns the
        // position 0 stored for the first 7, and the entry there is overwritten: two rows are
        // written, and 7 has its last values.
        const auto placed = stateOf.emplace(state.faceID, states.size());
        if (placed.second)
        {
            states.push_back(state);
            kinds.push_back({state.faceID, vSystemKindsToChange[i]});
        }
        else
        {
            states[placed.first->second] = state;
            kinds[placed.first->second].kind = vSystemKindsToChange[i];
        }
    }
    // One transaction covers both batches, so a face's state and its system kind are committed
    // together.
    GScopedOrchidraSqliteTransaction transaction;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            transaction.Begin(db, GScopedSqliteTransaction::kChangeRecordingMode_InheritOrRecord));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GOrchidraSql::SetActivationStates(db, states));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GOrchidraSql::SetSystemFontKinds(db, kinds));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, transaction.Commit());
    return 0;
}

// Needs pass.seen to be complete and RecordReportedFaces to have committed: the query goes by the
// recorded modes, so a face just set inactive there should no longer count as active here.
TUInt32 GFontActivationManager::DeactivateUnreportedFaces(TDatabasePtr& db, SReconciliation& pass)
{
    // Faces the database holds active that the OS does not report.
    GSqliteResultset rs;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            RunSmartSetQuery(db, true,
                             {{kQueryTarget_ActivationState, GSmartSetQuery::GetStrActivationState_Active()}},
                             {GOrchidraColumnID::GetFontFaceIdColumnName(), GOrchidraColumnID::GetFontLocationColumnName(),
                              GOrchidraColumnID::GetActivationModeColumnName(),
                              GOrchidraColumnID::GetActivationIdColumnName()},
                             rs));
    if (rs.GetRowCount() == 0)
        return 0;
    GScopedOrchidraSqliteTransaction transaction;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            transaction.Begin(db, GScopedSqliteTransaction::kChangeRecordingMode_InheritOrRecord));
    for (unsigned int row = 0; row < rs.GetRowCount(); ++row)
    {
        TUInt32 fontID = 0;
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
                rs.GetValue(row, GOrchidraColumnID::GetFontFaceIdColumnName(), fontID));
        // The OS has this face, and the scan's decision on it has already been written.
        if (pass.seen.count(fontID) != 0)
            continue;
        EFontLocationType location = kLocationType_Invalid;
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
                GSqliteResultset::GetEnumValue(rs, row, GOrchidraColumnID::GetFontLocationColumnName(), location));
        EActivationMode mode = kActivationMode_inactive;
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
                GSqliteResultset::GetEnumValue(rs, row, GOrchidraColumnID::GetActivationModeColumnName(), mode));
        unsigned long long activationID = 0;
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
                rs.GetValue(row, GOrchidraColumnID::GetActivationIdColumnName(), activationID));
        // A system font the OS does not report cannot be required, so its kind becomes optional,
        // and it then goes on to the mode change below. Typekit faces are passed over because
        // DecideReportedFaces never marks them as seen; without this they would be set inactive
        // although the scan had found them.
        if (GFontFaceTableDef::IsSystemFontLocation(location))
            CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
                    GOrchidraSql::SetSystemFontKind(db, fontID, kSystemFontKind_Optional));
        else if (location == kLocationType_Typekit)
            continue;
        // This comes after the kind was set, so a system font in a design mode still becomes
        // optional; only its mode and token are left alone.
        if (IsDesignMode(mode))
            continue;
        // A user's permanent choice outlives the loss of the registration. User-permanent with
        // token 42 becomes inactive-user-permanent and keeps 42, whereas server-permanent with 42
        // becomes plain inactive with token 0.
        if (mode == kActivationMode_userPermanent || mode == kActivationMode_inactiveUserPermanent)
            CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
                    GOrchidraSql::SetActivationState(db, fontID, kActivationMode_inactiveUserPermanent, activationID));
        else
            CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
                    GOrchidraSql::SetActivationState(db, fontID, kActivationMode_inactive, 0));
        // Clients are told plain inactive in both cases, also when the row now says
        // inactive-user-permanent.
        pass.vFaceIDsToBroadcast.push_back(fontID);
        pass.vModesToBroadcast.push_back(kActivationMode_inactive);
    }
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, transaction.Commit());
    return 0;
}

// Comes after DeactivateUnreportedFaces, which has already made optional the system fonts it
// handled. They fail the kind check here, so they are not broadcast a second time.
TUInt32 GFontActivationManager::DemoteInactiveRequiredFonts(TDatabasePtr& db, SReconciliation& pass)
{
    // Required system fonts that are not active are required no more.
    GSqliteResultset rs;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            RunSmartSetQuery(db, true,
                             {{kQueryTarget_FontLocation, GSmartSetQuery::GetStrSystemFont_AllSystemFonts()},
                              {kQueryTarget_ActivationState, GSmartSetQuery::GetStrActivationState_NotActive()}},
                             {GOrchidraColumnID::GetFontFaceIdColumnName(),
                              GOrchidraColumnID::GetSystemFontKindColumnName()},
                             rs));
    if (rs.GetRowCount() == 0)
        return 0;
    GScopedOrchidraSqliteTransaction transaction;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            transaction.Begin(db, GScopedSqliteTransaction::kChangeRecordingMode_InheritOrRecord));
    for (unsigned int row = 0; row < rs.GetRowCount(); ++row)
    {
        TUInt32 fontID = 0;
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
                rs.GetValue(row, GOrchidraColumnID::GetFontFaceIdColumnName(), fontID));
        // Starts as none, which the check below skips. A kNullPointer from the read does not end
        // the phase; any other error does.
        ESystemFontKind kind = kSystemFontKind_None;
        const TUInt32 kindErr =
            GSqliteResultset::GetEnumValue(rs, row, GOrchidraColumnID::GetSystemFontKindColumnName(), kind);
        if (kindErr != CoreErrorCodes::kNullPointer)
            CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, kindErr);
        if (kind != kSystemFontKind_Required)
            continue;
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
                GOrchidraSql::SetSystemFontKind(db, fontID, kSystemFontKind_Optional));
        pass.vFaceIDsToBroadcast.push_back(fontID);
        pass.vModesToBroadcast.push_back(kActivationMode_inactive);
    }
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, transaction.Commit());
    return 0;
}

// ---- System fonts in the database ----

TUInt32 GFontActivationManager::ClassifySystemFonts(const std::set<std::string>& setSystemFonts,
                                                    std::vector<std::string>& toAdd, std::vector<std::string>& toRemove)
{
    GTaskManager& taskManager = GetTaskManager();
    // The outputs are emptied first, so nothing from an earlier use of the vectors is added or
    // removed. As an example, the database knows A, B and C, A is gone from disk, and the OS
    // reports B and D: A and C go to toRemove, D to toAdd.
    toAdd.clear();
    toRemove.clear();
    TDatabasePtr db;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GetDatabaseConnection(db));
    GSqliteResultset rs;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            RunSmartSetQuery(db, true, {{kQueryTarget_FontLocation, GSmartSetQuery::GetStrSystemFont_AllSystemFonts()}},
                             {GOrchidraColumnID::GetLocalPathColumnName(), GOrchidraColumnID::GetIsDizovariFileColumnName()},
                             rs));
    std::set<std::string> known;
    for (unsigned int row = 0; row < rs.GetRowCount(); ++row)
    {
        std::string path;
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, rs.GetValue(row, GOrchidraColumnID::GetLocalPathColumnName(), path));
        // A path whose file is gone goes straight to removal and is kept out of known, so the last
        // loop cannot list it again.
        if (!GFileSystem::OSDoesFileExist(GFileSystemSpec(path)))
        {
            toRemove.push_back(path);
            continue;
        }
        // Classic font suitcases exist only on macOS.
        known.insert(path);
    }
    CHK_COND(GLogger::kLoggingLevel_Info, kLogId, taskManager.IsCurrentTaskThreadStopping(), CoreErrorCodes::kStopped);
    for (const std::string& path : setSystemFonts)
    {
        // On Windows paths differing only in letter case name the same file, hence the upper-case
        // key. toAdd receives the key, not the spelling the OS reported.
        const std::string key = GSystem::IsWindows() ? GStringUtils::OSToUpperCase(path) : path;
        if (known.count(key) == 0)
            toAdd.push_back(key);
    }
    CHK_COND(GLogger::kLoggingLevel_Info, kLogId, taskManager.IsCurrentTaskThreadStopping(), CoreErrorCodes::kStopped);
    for (const std::string& path : known)
        if (setSystemFonts.count(path) == 0)
            toRemove.push_back(path);
    CHK_COND(GLogger::kLoggingLevel_Info, kLogId, taskManager.IsCurrentTaskThreadStopping(), CoreErrorCodes::kStopped);
    return 0;
}

TUInt32 GFontActivationManager::AddSystemFonts(const std::vector<std::string>& systemFonts)
{
    if (systemFonts.empty())
        return 0;
    const std::shared_ptr<GActivationCollaborators> collaborators = GActivationCollaborators::Get();
    // Having no collaborators counts as success: the refresh goes on, and since the files are
    // still not in the database, the next refresh finds them again.
    if (!collaborators)
    {
        GLogger::GetSharedInstance().LogInfo(kLogId, "No font intake registered: %u system font files wait",
                                             static_cast<unsigned int>(systemFonts.size()));
        return 0;
    }
    TDatabasePtr db;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GetDatabaseConnection(db));
    unsigned int workgroupID = 0;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GOrchidraSql::GetSystemFontsWorkgroupId(db, workgroupID));
    const TUInt32 err = collaborators->AddSystemFonts(systemFonts, workgroupID);
    // The intake may end because the task is stopping; the level is chosen from the code for that
    // reason, and the code itself is passed on either way.
    CHK_ERR(GTaskManager::StoppedOrErrorLevel(err), kLogId, err);
    return 0;
}

TUInt32 GFontActivationManager::RemoveSystemFonts(const std::vector<std::string>& paths)
{
    GTaskManager& taskManager = GetTaskManager();
    // The empty check comes before the one for collaborators, so a refresh with nothing to remove
    // works without them.
    if (paths.empty())
        return 0;
    const std::shared_ptr<GActivationCollaborators> collaborators = GActivationCollaborators::Get();
    // Unlike AddSystemFonts, this fails when no collaborators are set, because the faces can leave
    // the workgroup only through them.
    CHK_NULL(GLogger::kLoggingLevel_Error, kLogId, collaborators.get(), CoreErrorCodes::kNotInitialized);
    TDatabasePtr db;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GetDatabaseConnection(db));
    unsigned int workgroupID = 0;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GOrchidraSql::GetSystemFontsWorkgroupId(db, workgroupID));
    GFileSystemSpec vault;
    TUInt32 userID = GServerUserTableDef::kNoUserId;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GOrchidraSql::GetActivationFileContext(db, vault, userID));
    CHK_COND(GLogger::kLoggingLevel_Info, kLogId, taskManager.IsCurrentTaskThreadStopping(), CoreErrorCodes::kStopped);
    const std::vector<GFileSystemSpec> files(paths.begin(), paths.end());
    std::vector<GOrchidraSql::SActivationFileFaces> faces;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            GOrchidraSql::GetFacesForActivationFiles(db, vault, userID, files, faces));
    // A file without faces adds nothing to the removal.
    std::vector<TUInt32> faceIDs;
    // Flattens the answers into one list: files with faces {3, 4}, {} and {8} give 3, 4, 8.
    for (const GOrchidraSql::SActivationFileFaces& file : faces)
        faceIDs.insert(faceIDs.end(), file.faceIDs.begin(), file.faceIDs.end());
    GScopedOrchidraSqliteTransaction transaction;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            transaction.Begin(db, GScopedSqliteTransaction::kChangeRecordingMode_InheritOrRecord));
    // The activation rows go before the faces leave the workgroup, and the commit follows only
    // when both steps have succeeded.
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GOrchidraSql::DeleteFontActivationRows(db, faceIDs, false));
    // The list holds just the system fonts workgroup, so the request names no other workgroup
    // these faces may belong to.
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            collaborators->DeleteFontsFromWorkgroupsInLocalDB(faceIDs, std::vector<TUInt32>(1, workgroupID)));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, transaction.Commit());
    return 0;
}
