/*
 * Creates, renames and retypes font sets, switches their server-permanent activation and then
 * brings font activation in line. Creating and renaming check the arguments, ask GPermissionGate,
 * change the server where it holds the set too, and write the local row last, in a transaction.
 * The two bulk operations share RunClientSetChanges, which takes a check and a change as callbacks
 * and commits the accepted sets together; their public wrappers pass the outcome to FinishTask.
 * The collaborators are reached through small getters, those that can fail logging their own
 * errors.
 */
#include "GOrchidraSetManager.h"

#include <functional>

#include "GCheck.h"
#include "GFontManagerConstants.h"
#include "GLibraryServices.h"
#include "GOrchidraColumnID.h"
#include "GOrchidraCreatedModifiedByDateBaseTableDef.h"
#include "GOrchidraWorkgroupManager.h"
#include "GPermissionGate.h"
#include "GReplicationPause.h"
#include "GSetsInternal.h"
#include "GSingleton.h"
#include "GSqliteDatabaseConnMgr.h"
#include "GSqliteResultset.h"

using namespace OrchidraSets;

namespace
{
const char* const kLogId = "SetManager";
typedef GFontManagerConstants TTexts;

bool IsKnownSetType(ESetType type)
{
    // An enum variable can hold a number that matches no enumerator, for instance after a cast, so
    // the type is tested before it is used or stored.
    return type == kSetType_Private || type == kSetType_Shared;
}

// The library rules of a new top-level set.
TUInt32 CheckTopLevelSetRules(EWorkgroupType workgroupType, ESetType setType)
{
    // The first group takes no sets at all, the second only private ones, and so does the third,
    // with a different error code. Other types pass with either set type, kWorkgroupType_Cohortia
    // included: CreateTopLevelSet overrides the type there afterwards.
    switch (workgroupType)
    {
    case kWorkgroupType_System:
    case kWorkgroupType_MasterGoogle:
    case kWorkgroupType_Typekit: CHK_FAIL(kErr, kLogId, GOrchidraSetManager::kCannotAddSetsToWorkgroup);
    case kWorkgroupType_AllServerFonts:
    case kWorkgroupType_WorkgroupAdmin:
        CHK_COND(kErr, kLogId, setType != kSetType_Private,
                 GOrchidraSetManager::kCannotCreateSharedSetsInAllFontsWorkgroup);
        break;
    case kWorkgroupType_LocalPersonal:
    case kWorkgroupType_Personal:
        CHK_COND(kErr, kLogId, setType == kSetType_Shared, GOrchidraSetManager::kIncompatibleSetType);
        break;
    default: break;
    }
    return CoreErrorCodes::kSuccess;
}

// A new set's server set (when it goes to the server: onServer) and then its
// local row, written by insertRow with the server's UUID, under one pause of
// replication: a pass reading the set tree between the two would find the
// server's set with no local row of its UUID and add a second row.
TUInt32 CreateSetOnServerAndLocally(GFontServerProxy& proxy, bool onServer, const std::string& name,
                                    const std::string& appIdentifier, TUInt32 workgroupID, const GUuid& parentUuid,
                                    GOrchidraSetManager::TDatabasePtr& db,
                                    const std::function<TUInt32(const GUuid&)>& insertRow)
{
    // Stays empty when the set does not go to the server. The local row then carries no server
    // UUID, which is how RenameSet later recognizes a set that it must rename locally only.
    GUuid setUuid(GUuid::kEmptyUuid);
    // Declared at function level so that it outlives the transaction below. Inside the if block it
    // would end before the local row is committed.
    GReplicationPause pause;
    if (onServer)
    {
        CHK_ERR(kErr, kLogId, pause.Take());
        CHK_ERR(kErr, kLogId, proxy.CreateSet(name, appIdentifier, workgroupID, parentUuid, setUuid));
    }
    // Begun only after the server has answered: insertRow needs the server's UUID, and this way no
    // transaction stays open during the server call.
    GScopedOrchidraSqliteTransaction transaction;
    CHK_ERR(kErr, kLogId, transaction.Begin(db, kRecord));
    CHK_ERR(kErr, kLogId, insertRow(setUuid));
    CHK_ERR(kErr, kLogId, transaction.Commit());
    return CoreErrorCodes::kSuccess;
}
}  // namespace

GOrchidraSetManager& GOrchidraSetManager::GetSharedInstance()
{
    return GSingleton<GOrchidraSetManager>::GetSharedInstance();
}

TUInt32 GOrchidraSetManager::GetServerTypeForWorkgroup(const EWorkgroupType& type)
{
    // Within this file only the value 2 is tested: sets of those libraries are created through the
    // font-server proxy as well as locally. Types that are not listed,
    // kWorkgroupType_LocalPersonal among them, give 0.
    switch (type)
    {
    case kWorkgroupType_AllServerFonts:
    case kWorkgroupType_Global:
    case kWorkgroupType_Personal:
    case kWorkgroupType_WorkgroupAdmin: return 1;
    case kWorkgroupType_FontServer:
    case kWorkgroupType_Cohortia: return 2;
    default: return 0;
    }
}

// ---- Collaborators ----

TUInt32 GOrchidraSetManager::GetIsClient(bool& isClient) const
{
    CHK_ERR(kErr, kLogId, GOrchidraConfig::GetIsClient(isClient));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraSetManager::GetProductMode(GOrchidraConfig::EProductMode& mode) const
{
    CHK_ERR(kErr, kLogId, GOrchidraConfig::GetProductMode(mode));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraSetManager::GetDatabase(TDatabasePtr& db)
{
    CHK_ERR(kErr, kLogId, GSqliteDatabaseConnMgr::GetSharedInstance().GetDatabaseConnection(db, true, false));
    return CoreErrorCodes::kSuccess;
}

GFontServerProxy& GOrchidraSetManager::GetFontServerProxy() const
{
    return GFontServerProxy::GetSharedInstance();
}

GOrchidraWorkgroupManager& GOrchidraSetManager::GetWorkgroupManager() const
{
    return GOrchidraWorkgroupManager::GetSharedInstance();
}

GLibraryServices& GOrchidraSetManager::GetLibraryServices() const
{
    return GLibraryServices::GetSharedInstance();
}

TUInt32 GOrchidraSetManager::GetLibraryPermissions(TUInt32 workgroupID, SWorkgroupPermissions& permissions)
{
    CHK_ERR(kErr, kLogId, GetFontServerProxy().GetLibraryPermissions(workgroupID, permissions));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraSetManager::RunReplicationInNewThread()
{
    CHK_ERR(kErr, kLogId, GetFontServerProxy().RunReplicationInNewThread());
    return CoreErrorCodes::kSuccess;
}

// ---- Server-permanent activation ----

TUInt32 GOrchidraSetManager::ProcessFontsFromServerPermActiveSetChanges(const TUInt32Set& setsNoLongerServerPerm,
                                                                        const TUInt32Set& fontsRemoved)
{
    bool isClient = false;
    CHK_ERR(kErr, kLogId, GetIsClient(isClient));
    // Only a client adjusts font activation here. Elsewhere the call succeeds without doing
    // anything, so callers need not test the mode first.
    if (!isClient)
        return CoreErrorCodes::kSuccess;
    if (!setsNoLongerServerPerm.empty() || !fontsRemoved.empty())
    {
        TDatabasePtr db;
        CHK_ERR(kErr, kLogId, GetDatabase(db));
        TUInt32Set fonts;
        if (!setsNoLongerServerPerm.empty())
        {
            // Gathers the fonts of the whole set trees, not just of the sets named. The narrowing
            // step after it passes fonts as both input and output, so GetNonSPASedFonts must not
            // clear its result before it has read its source.
            CHK_ERR(kErr, kLogId,
                    GOrchidraSql::GetFontIDsInSetTrees(
                        db, TUInt32Vector(setsNoLongerServerPerm.begin(), setsNoLongerServerPerm.end()), fonts));
            if (!fonts.empty())
                CHK_ERR(kErr, kLogId, GOrchidraSql::GetNonSPASedFonts(db, fonts, fonts));
        }
        if (!fontsRemoved.empty())
        {
            // A separate result set keeps the fonts gathered from the set trees, whatever the call
            // does to its output; the two are merged afterwards.
            TUInt32Set removed;
            CHK_ERR(kErr, kLogId, GOrchidraSql::GetNonSPASedFonts(db, fontsRemoved, removed));
            fonts.insert(removed.begin(), removed.end());
        }
        // Demotion comes before activation, and its failure is only logged, so the sets that are
        // still server-permanent get their fonts activated all the same.
        CHK_ERR_LOG(kErr, kLogId, DemoteServerPermFonts(fonts));
    }
    // Runs with both inputs empty too. HandleActivationIfAnySetIsServerPermActive relies on this
    // to ask for activation without any demotion.
    CHK_ERR(kErr, kLogId, ActivateFontsInServerPermActiveSets());
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraSetManager::HandleActivationIfAnySetIsServerPermActive(const TUInt32Vector& setIDs)
{
    if (setIDs.empty())
        return CoreErrorCodes::kSuccess;
    TDatabasePtr db;
    CHK_ERR(kErr, kLogId, GSqliteDatabaseConnMgr::GetSharedInstance().GetDatabaseConnection(db, true, false));
    bool any = false;
    // One active set is enough. For sets 3 and 8 with only 8 active, any becomes true, and the
    // activation that follows is not limited to set 8, since it is given no IDs.
    CHK_ERR(kErr, kLogId, GOrchidraSql::ContainsAtLeastOneServerPermActiveSets(db, setIDs, any));
    if (any)
        CHK_ERR(kErr, kLogId, ProcessFontsFromServerPermActiveSetChanges(TUInt32Set(), TUInt32Set()));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraSetManager::DemoteServerPermFonts(const TUInt32Set& fontIDs)
{
    // The caller's filters may leave no fonts; the library services are not called for an empty
    // set.
    if (fontIDs.empty())
        return CoreErrorCodes::kSuccess;
    CHK_ERR(kErr, kLogId, GetLibraryServices().DemoteServerPermFonts(fontIDs));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraSetManager::ActivateFontsInServerPermActiveSets()
{
    CHK_ERR(kErr, kLogId, GetLibraryServices().ActivateFontsInServerPermActiveSets());
    return CoreErrorCodes::kSuccess;
}

// ---- Creating and renaming ----

TUInt32 GOrchidraSetManager::CreateTopLevelSet(TUInt32 workgroupID, const std::string& name, ESetType setType,
                                               bool isServerPermActive, const std::string& appIdentifier,
                                               const TUInt32Vector& fontIDs, TUInt32& setID)
{
    // Taken on entry, so the stored date does not include the time spent on permission checks and
    // the server call.
    const GDateTime creationDate = GDateTime::OSGetCurrentDateTime();
    CHK_COND(kErr, kLogId, name.empty(), CoreErrorCodes::kInvalidParam);
    CHK_TRUE(kErr, kLogId, IsKnownSetType(setType), kInvalidSetType);
    TDatabasePtr db;
    CHK_ERR(kErr, kLogId, GetDatabase(db));
    EWorkgroupType workgroupType = kWorkgroupType_Unknown;
    CHK_ERR(kErr, kLogId, GOrchidraSql::GetWorkgroupType(db, workgroupID, workgroupType));
    // Judges the type as requested, before the team-library override below. A private set asked
    // for in a team library therefore passes and is created as shared.
    CHK_ERR(kErr, kLogId, CheckTopLevelSetRules(workgroupType, setType));
    // Sets of team libraries are shared whatever was asked.
    if (workgroupType == kWorkgroupType_Cohortia)
        setType = kSetType_Shared;
    GOrchidraConfig::EProductMode mode = GOrchidraConfig::eUnknown;
    CHK_ERR(kErr, kLogId, GetProductMode(mode));
    {
        GPermissionGate gate(db, mode, GetFontServerProxy());
        // Must follow the override, so that the permission is checked for the type that will be
        // stored.
        CHK_ERR(kDebug, kLogId, gate.CheckSetCreation(workgroupID, setType, isServerPermActive));
    }
    // Refuses unsuitable fonts while nothing has been created yet. AddFontsToSet can still refuse
    // later, which is why the set may have to be taken back below.
    if (!fontIDs.empty())
        CHK_ERR(kErr, kLogId, CheckFontsCanJoinSets(db, fontIDs));
    TUInt32 newID = 0;
    // The empty parent UUID stands for a top-level set. The lambda runs after the server step and
    // receives the server's UUID, or an empty one for a set that stays local.
    CHK_ERR(kErr, kLogId,
            CreateSetOnServerAndLocally(GetFontServerProxy(), GetServerTypeForWorkgroup(workgroupType) == 2, name,
                                        appIdentifier, workgroupID, GUuid::kEmptyUuid, db,
                                        [&](const GUuid& setUuid)
                                        {
                                            return GOrchidraSql::InsertTopLevelSetRow(
                                                db, workgroupID, name, setType, isServerPermActive,
                                                GOrchidraCreatedModifiedByDateBaseTableDef::GetDashUserNameString(),
                                                creationDate, newID, appIdentifier, setUuid,
                                                GOrchidraServerBaseTableDef::kDefaultServerVersion);
                                        }));
    // Assigned only after the commit, so a creation that fails earlier leaves the caller's
    // variable untouched.
    setID = newID;
    if (!fontIDs.empty())
    {
        const TUInt32 added = AddFontsToSet(fontIDs, newID, 1, static_cast<TUInt32>(fontIDs.size()) + 1);
        if (added != CoreErrorCodes::kSuccess)
        {
            // A refusal the library gave only once the set existed: the
            // request still changes nothing.
            const TUInt32 takenBack = DeleteOneSet(db, newID, false, 1, 1);
            // When taking the set back fails as well, the set still exists and setID keeps its ID
            // for the caller. Either way the error returned is the one from adding the fonts.
            CHK_ERR_LOG(kErr, kLogId, takenBack);
            if (takenBack == CoreErrorCodes::kSuccess)
                setID = 0;
            CHK_FAIL(kErr, kLogId, added);
        }
    }
    // Comes last, so a set that was taken back is not announced as created.
    GBroadcastHelpers::ReportTaskThreadSetCreated(newID);
    return CoreErrorCodes::kSuccess;
}

// The caller names only the parent; the library, its type, the parent's server UUID and its
// version are all looked up from that ID. No set type is asked for, and the child's row is
// inserted without one.
TUInt32 GOrchidraSetManager::CreateChildSet(const std::string& name, TUInt32 parentSetID, TUInt32& setID)
{
    const GDateTime creationDate = GDateTime::OSGetCurrentDateTime();
    GUuid parentUuid(GUuid::kEmptyUuid);
    CHK_COND(kErr, kLogId, name.empty(), CoreErrorCodes::kInvalidParam);
    TDatabasePtr db;
    CHK_ERR(kErr, kLogId, GetDatabase(db));
    TUInt32 parentVersion = 0;
    // The UUID read here helps to decide the route. In a kWorkgroupType_Cohortia library, a parent
    // with a UUID gets its child created on the server and locally, while a parent without one
    // gets a local child only.
    CHK_ERR(kErr, kLogId, GOrchidraSql::GetSetServerColumnValues(db, parentSetID, parentUuid, parentVersion));
    TUInt32 workgroupID = 0;
    CHK_ERR(kErr, kLogId, GOrchidraSql::GetWorkgroupIDFromSetID(db, parentSetID, workgroupID));
    EWorkgroupType workgroupType = kWorkgroupType_Unknown;
    CHK_ERR(kErr, kLogId, GOrchidraSql::GetWorkgroupType(db, workgroupID, workgroupType));
    GOrchidraConfig::EProductMode mode = GOrchidraConfig::eUnknown;
    CHK_ERR(kErr, kLogId, GetProductMode(mode));
    {
        // A child joins its parent's tree: a change of that tree.
        GPermissionGate gate(db, mode, GetFontServerProxy());
        CHK_ERR(kDebug, kLogId, gate.CheckSetChange(TUInt32Vector{parentSetID}));
    }
    // A parent the server does not know yet would make the child a
    // top-level set there: it stays local, like its parent.
    TUInt32 newID = 0;
    // The child starts at its parent's server version.
    CHK_ERR(kErr, kLogId,
            CreateSetOnServerAndLocally(
                GetFontServerProxy(), GetServerTypeForWorkgroup(workgroupType) == 2 && !parentUuid.empty(), name, "",
                workgroupID, parentUuid, db,
                [&](const GUuid& setUuid)
                {
                    return GOrchidraSql::InsertChildSetRow(
                        db, parentSetID, name, GOrchidraCreatedModifiedByDateBaseTableDef::GetDashUserNameString(),
                        creationDate, newID, setUuid, parentVersion);
                }));
    setID = newID;
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraSetManager::RenameSet(TUInt32 setID, const std::string& name)
{
    CHK_COND(kErr, kLogId, name.empty(), CoreErrorCodes::kInvalidParam);
    TDatabasePtr db;
    CHK_ERR(kErr, kLogId, GetDatabase(db));
    GUuid setUuid(GUuid::kEmptyUuid);
    TUInt32 version = 0;
    CHK_ERR(GLogger::kLoggingLevel_Warning, kLogId, GOrchidraSql::GetSetServerColumnValues(db, setID, setUuid, version));
    GOrchidraConfig::EProductMode mode = GOrchidraConfig::eUnknown;
    CHK_ERR(kErr, kLogId, GetProductMode(mode));
    {
        GPermissionGate gate(db, mode, GetFontServerProxy());
        // Asked before the server or the local row is touched, so a refusal leaves both names as
        // they were.
        CHK_ERR(kDebug, kLogId, gate.CheckSetChange(TUInt32Vector{setID}));
    }
    // A set without a server UUID is renamed locally only. Otherwise the server goes first: if it
    // fails, the function returns before the local row changes, and the local name does not run
    // ahead of the server's.
    if (!setUuid.empty())
    {
        TUInt32 workgroupID = 0;
        CHK_ERR(kErr, kLogId, GOrchidraSql::GetWorkgroupIDFromSetID(db, setID, workgroupID));
        GUuid libraryUuid(GUuid::kEmptyUuid);
        TUInt32 libraryVersion = 0;
        // The server call identifies the library by UUID. The version is read only because the
        // query returns both columns.
        CHK_ERR(kErr, kLogId, GOrchidraSql::GetWorkgroupServerColumnValues(db, workgroupID, libraryUuid, libraryVersion));
        CHK_ERR(kErr, kLogId, GetFontServerProxy().RenameSet(name, setUuid, libraryUuid));
    }
    GScopedOrchidraSqliteTransaction transaction;
    CHK_ERR(kErr, kLogId, transaction.Begin(db, kRecord));
    CHK_ERR(kErr, kLogId, GOrchidraSql::RenameSet(db, setID, name));
    CHK_ERR(kErr, kLogId, transaction.Commit());
    return CoreErrorCodes::kSuccess;
}

// ---- Set types ----

TUInt32 GOrchidraSetManager::StartClientSetTask(const TUInt32Vector& setIDs, const std::string& title,
                                                const std::string& processing, TDatabasePtr& db,
                                                GOrchidraConfig::EProductMode& mode, TUInt32& maximum)
{
    bool isClient = false;
    CHK_ERR(kErr, kLogId, GetIsClient(isClient));
    CHK_ERR(kErr, kLogId, GetDatabase(db));
    // Ends the task with kNotSupported before any progress is reported.
    CHK_TRUE(kErr, kLogId, isClient, CoreErrorCodes::kNotSupported);
    // One step for the start, one for each set and one for the end. For three sets the maximum is
    // 5: the start reports 1, the sets report 2 to 4, and 5 is left for the end.
    maximum = static_cast<TUInt32>(setIDs.size()) + 2;
    GBroadcastHelpers::ReportTaskThreadProgress(title, processing, 1, maximum);
    CHK_ERR(kErr, kLogId, GetProductMode(mode));
    return CoreErrorCodes::kSuccess;
}

// Works in two phases: all checks first, then the accepted sets are written in one transaction.
// The return value and stop are kept apart: an error returned ends the task, while a stop request
// in stop still lets the sets accepted so far be written. The caller reads both.
TUInt32 GOrchidraSetManager::RunClientSetChanges(const TUInt32Vector& setIDs, const std::string& title,
                                                 const std::string& processing, TDatabasePtr& db, TUInt32& maximum,
                                                 const TSetCheck& check, const TSetChange& change, TUInt32Set& accepted,
                                                 TUInt32& stop)
{
    GOrchidraConfig::EProductMode mode = GOrchidraConfig::eUnknown;
    // Fills db, which is the caller's own variable that check and change capture by reference.
    // Neither callback may run before this line.
    CHK_ERR(kErr, kLogId, StartClientSetTask(setIDs, title, processing, db, mode, maximum));
    GPermissionGate gate(db, mode, GetFontServerProxy());
    stop = CoreErrorCodes::kSuccess;
    for (size_t i = 0; i < setIDs.size(); ++i)
    {
        // Leaves the loop but not the function. With sets 4, 5 and 6 and a stop seen before 6,
        // sets 4 and 5 are still changed, and the caller then returns the stop code.
        stop = GBroadcastHelpers::CheckTaskThreadStopping();
        if (stop != CoreErrorCodes::kSuccess)
            break;
        // A check has three outcomes: an error ends the task before anything is written, success
        // with accept still false skips this set, and accept set to true puts it in line for the
        // change.
        bool accept = false;
        // A failed check logged itself.
        CHK_ERR(GLogger::kLoggingLevel_None, kLogId, check(gate, setIDs[i], accept));
        if (!accept)
            continue;
        // Being a set, accepted holds an ID once even if the request lists it twice, so it is
        // changed once. The step reported next follows the position in the list: after a refused
        // second set, the third still reports 4.
        accepted.insert(setIDs[i]);
        GBroadcastHelpers::ReportTaskThreadProgress(title, processing, static_cast<TUInt32>(i) + 2, maximum);
    }
    // No accepted set is a success here and opens no transaction; callers test accepted themselves
    // before any follow-up work.
    if (accepted.empty())
        return CoreErrorCodes::kSuccess;
    GScopedOrchidraSqliteTransaction transaction;
    // All accepted sets share this transaction, and the first change that fails returns before
    // Commit.
    CHK_ERR(kErr, kLogId, transaction.Begin(db, kRecord));
    // A failed change logged itself.
    for (TUInt32 setID : accepted)
        CHK_ERR(GLogger::kLoggingLevel_None, kLogId, change(setID));
    CHK_ERR(kErr, kLogId, transaction.Commit());
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraSetManager::SetTopLevelSetType(const TUInt32Vector& setIDs, ESetType setType)
{
    // Stands in until StartClientSetTask computes the real number, so FinishTask has a usable
    // maximum even when the arguments are refused first. It equals the result for an empty list, 0
    // + 2.
    TUInt32 maximum = 2;
    const TUInt32 result = RunSetTopLevelSetType(setIDs, setType, maximum);
    return FinishTask(result, TTexts::GetProgressTitle_SetTopLevelSetType(),
                      TTexts::GetProgressMsg_SetTopLevelSetTypeCompleteString(),
                      TTexts::GetErrorMsg_GenericErrorString(), maximum);
}

TUInt32 GOrchidraSetManager::RunSetTopLevelSetType(const TUInt32Vector& setIDs, ESetType setType, TUInt32& maximum)
{
    CHK_COND(kErr, kLogId, setIDs.empty(), CoreErrorCodes::kInvalidParam);
    CHK_TRUE(kErr, kLogId, IsKnownSetType(setType), kInvalidSetType);
    TDatabasePtr db;
    // Each test runs only while err is still success, so the first failure is the one reported. db
    // is captured by reference because it is still unset when the lambda is made.
    const auto check = [&](GPermissionGate& gate, TUInt32 setID, bool& accept) -> TUInt32
    {
        bool topLevel = false;
        EWorkgroupType workgroupType = kWorkgroupType_Unknown;
        TUInt32 err = GOrchidraSql::IsTopLevelSet(db, setID, topLevel);
        if (err == CoreErrorCodes::kSuccess && !topLevel)
            err = kInvalidSetType;
        if (err == CoreErrorCodes::kSuccess)
            err = GOrchidraSql::GetSetWorkgroupType(db, setID, workgroupType);
        // Personal libraries are refused for either target type: CheckTopLevelSetRules admits only
        // private sets there, so there is no type to switch to.
        if (err == CoreErrorCodes::kSuccess &&
            (workgroupType == kWorkgroupType_Personal || workgroupType == kWorkgroupType_LocalPersonal))
            err = kInvalidSetType;
        // Changing the kind of a set tree is a change of it; making it
        // shared needs the right to share.
        if (err == CoreErrorCodes::kSuccess)
            err = gate.CheckSetChange(TUInt32Vector{setID});
        if (err == CoreErrorCodes::kSuccess && setType == kSetType_Shared)
            err = gate.CheckSets(kWorkgroupPermission_CreateSharedSets, TUInt32Vector{setID});
        if (err != CoreErrorCodes::kSuccess)
        {
            CHK_ERR_LOG(kErr, kLogId, err);
            // Reports the refusal under this set's ID and then returns success with accept false,
            // which keeps the rest of the list going. If set 4 is nested and set 5 is top-level, 4
            // is reported with kInvalidSetType and 5 can still be changed.
            GBroadcastHelpers::NotifyTaskThreadError(err, TTexts::GetErrorMsg_GenericErrorString(), setID,
                                                     TTexts::GetNotificationDataKey_SetID());
            return CoreErrorCodes::kSuccess;
        }
        accept = true;
        return CoreErrorCodes::kSuccess;
    };
    const auto change = [&](TUInt32 setID) -> TUInt32
    {
        CHK_ERR(kErr, kLogId, GOrchidraSql::SetTopLevelSetType(db, setID, setType));
        // Only shared sets may be server-permanent, as the check in RunSetIsServerPermActiveSet
        // demands. Clearing the flag in the same transaction keeps a private set from holding it.
        if (setType == kSetType_Private)
            CHK_ERR(kErr, kLogId, GOrchidraSql::SetIsServerPermActiveSet(db, setID, false));
        return CoreErrorCodes::kSuccess;
    };
    TUInt32Set accepted;
    TUInt32 stop = CoreErrorCodes::kSuccess;
    CHK_ERR(GLogger::kLoggingLevel_None, kLogId,
            RunClientSetChanges(setIDs, TTexts::GetProgressTitle_SetTopLevelSetType(),
                                TTexts::GetProgressMsg_SetTopLevelSetTypeProcessingString(), db, maximum, check, change,
                                accepted, stop));
    if (accepted.empty())
        return stop;
    // Must follow the commit made in RunClientSetChanges, so that the font queries see the cleared
    // flags. All accepted sets are passed, without asking which of them had the flag on.
    if (setType == kSetType_Private)
        CHK_ERR(kErr, kLogId, ProcessFontsFromServerPermActiveSetChanges(accepted, TUInt32Set()));
    // Still kSuccess unless the loop was stopped; after a stop the sets already accepted have been
    // changed, yet the task ends with the stop code.
    return stop;
}

TUInt32 GOrchidraSetManager::SetIsServerPermActiveSet(const TUInt32Vector& setIDs, bool isServerPermActive)
{
    TUInt32 maximum = 2;
    const TUInt32 result = RunSetIsServerPermActiveSet(setIDs, isServerPermActive, maximum);
    return FinishTask(result, TTexts::GetProgressTitle_SetIsServerPermActiveSetString(),
                      TTexts::GetProgressMsg_SetIsServerPermActiveSetCompleteString(),
                      TTexts::GetErrorMsg_SetIsServerPermActiveSetGenericErrorString(), maximum);
}

TUInt32 GOrchidraSetManager::RunSetIsServerPermActiveSet(const TUInt32Vector& setIDs, bool isServerPermActive,
                                                         TUInt32& maximum)
{
    TDatabasePtr db;
    // Stricter than the check for set types: a refusal is returned as an error, which ends the
    // task before the transaction. With set 4 acceptable and set 5 private, 5 gives
    // kIncompatibleSetType and 4 stays unchanged too.
    const auto check = [&](GPermissionGate& gate, TUInt32 setID, bool& accept) -> TUInt32
    {
        EWorkgroupType workgroupType = kWorkgroupType_Unknown;
        CHK_ERR(kErr, kLogId, GOrchidraSql::GetSetWorkgroupType(db, setID, workgroupType));
        CHK_TRUE(kErr, kLogId, workgroupType == kWorkgroupType_Global, CoreErrorCodes::kNotSupported);
        // Starts as the type that the test below refuses, so a value left unset could not pass for
        // a shared set.
        ESetType setType = kSetType_Private;
        CHK_ERR(kErr, kLogId, GOrchidraSql::GetSetType(db, setID, setType));
        CHK_TRUE(kErr, kLogId, setType == kSetType_Shared, kIncompatibleSetType);
        CHK_ERR(kDebug, kLogId, gate.CheckSetChange({setID}));
        // This right is needed for switching the flag off as well as on, in addition to the right
        // to change the set.
        CHK_ERR(kDebug, kLogId, gate.CheckSets(kWorkgroupPermission_CreateServerPermActiveSets, {setID}));
        accept = true;
        return CoreErrorCodes::kSuccess;
    };
    const auto change = [&](TUInt32 setID) -> TUInt32
    {
        CHK_ERR(kErr, kLogId, GOrchidraSql::SetIsServerPermActiveSet(db, setID, isServerPermActive));
        return CoreErrorCodes::kSuccess;
    };
    TUInt32Set accepted;
    TUInt32 stop = CoreErrorCodes::kSuccess;
    CHK_ERR(GLogger::kLoggingLevel_None, kLogId,
            RunClientSetChanges(setIDs, TTexts::GetProgressTitle_SetIsServerPermActiveSetString(),
                                TTexts::GetProgressMsg_SetIsServerPermActiveSetProcessingString(), db, maximum, check,
                                change, accepted, stop));
    if (accepted.empty())
        return stop;
    // Switching on passes no sets, so nothing is demoted and only activation runs. Switching off
    // passes the changed sets, whose fonts are considered for demotion first. For accepted set 4,
    // on hands over an empty set and off hands over 4.
    CHK_ERR(kErr, kLogId,
            ProcessFontsFromServerPermActiveSetChanges(isServerPermActive ? TUInt32Set() : accepted, TUInt32Set()));
    return stop;
}
