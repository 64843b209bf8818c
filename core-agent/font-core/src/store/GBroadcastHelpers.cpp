/*
 * Builds key-value trees and posts them as named notifications, or reports progress and errors to
 * a task thread. The set and family group broadcasts read the activation state from the database
 * instead of taking it from the caller, so a new state must be stored before they are called.
 * Their records pass through PostRecords and PostTree to the notification manager. The task
 * helpers that look up the current thread themselves do nothing when there is none, so the same
 * code can run inside or outside a task. Nothing is kept here between calls.
 */
#include "GBroadcastHelpers.h"

#include <map>
#include <set>

#include "CoreErrorCodes.h"
#include "GAgentConstants.h"
#include "GAgentNotificationManager.h"
#include "GCheck.h"
#include "GErrorCodeRegistry.h"
#include "GErrorInfo.h"
#include "GFontManagerConstants.h"
#include "GKVTree.h"
#include "GOrchidraColumnID.h"
#include "GOrchidraDataFacadeConstants.h"
#include "GOrchidraFacadeConstants.h"
#include "GOrchidraSql.h"
#include "GProgressInfo.h"
#include "GSqliteDatabaseConnMgr.h"
#include "GSqliteResultset.h"
#include "GTaskManager.h"
#include "GTaskThread.h"

namespace
{
// Log identifiers by area: a failure is logged under the area of the work that met it, not under
// one name for all broadcasts.
const char* const kLogIdConnection = "Orchidra Server";
const char* const kLogIdActivator = "Font Activator";
const char* const kLogIdTask = "Task Handler";
const char* const kLogIdReplication = "ReplicationManager";
const char* const kLogIdServerFacade = "TressoryServerFacade";

typedef GFontManagerConstants C;
typedef std::vector<GValue::TreePtr> TTreeList;

// Wraps the connection manager so that a failed connection is logged under the server's
// identifier, whichever broadcast asked for it.
TUInt32 GetConnection(GOrchidraSql::TDatabasePtr& db)
{
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogIdConnection,
            GSqliteDatabaseConnMgr::GetSharedInstance().GetDatabaseConnection(db, true, false));
    return CoreErrorCodes::kSuccess;
}

// The ids in the order first given, each once.
std::vector<TUInt32> UniqueInOrder(const std::vector<TUInt32>& ids)
{
    std::vector<TUInt32> unique;
    std::set<TUInt32> seen;
    for (TUInt32 id : ids)
    {
        // The insert reports whether the id is new, so 7, 3, 7 gives 7, 3. The set only answers
        // that question; the order comes from the vector.
        if (seen.insert(id).second)
            unique.push_back(id);
    }
    return unique;
}

// One { idKey: id, stateKey: state } record per id that has a row, in the
// order of the ids; the rows come in the query's order, so they are matched
// by id rather than by position.
TUInt32 ActivationStateRecords(const GSqliteResultset& rs, const std::vector<TUInt32>& ids,
                               const std::string& idColumn, const std::string& stateColumn,
                               const std::string& idKey, const std::string& stateKey, TTreeList& records)
{
    // All rows are read before the first record is made, so a row that cannot be read returns its
    // error with records unchanged. For ids 9, 4, 6 and the rows 4 (state 2) and 9 (state 1), the
    // records are 9 with 1, then 4 with 2; 6 has no row and is left out.
    std::map<TUInt32, int> states;
    for (unsigned int row = 0; row < rs.GetRowCount(); ++row)
    {
        unsigned int id = 0;
        int state = 0;
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogIdActivator, rs.GetValue(row, idColumn, id));
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogIdActivator, rs.GetValue(row, stateColumn, state));
        states[id] = state;
    }
    for (TUInt32 id : ids)
    {
        const auto found = states.find(id);
        // An id without a row, such as one deleted meanwhile, is no error: the others are still
        // broadcast.
        if (found == states.end())
            continue;
        GValue::TreePtr record(new GKVTree);
        record->SetValueForKey(GValue(id), idKey);
        record->SetValueForKey(GValue(found->second), stateKey);
        records.push_back(record);
    }
    return CoreErrorCodes::kSuccess;
}

// The one way from these helpers to the notification manager. It returns the error without logging
// it, so each caller picks the level and identifier, and whether the failure counts.
TUInt32 PostTree(const std::string& name, const GKVTree& data)
{
    return GAgentNotificationManager::GetSharedInstance().PostNotification(name, &data);
}

TUInt32 PostRecords(const std::string& name, const std::string& listKey, const TTreeList& records)
{
    // No records means no notification at all, and success: listeners do not get an empty list.
    if (records.empty())
        return CoreErrorCodes::kSuccess;
    GKVTree data;
    data.SetValueForKey(GValue(records), listKey);
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogIdActivator, PostTree(name, data));
    return CoreErrorCodes::kSuccess;
}

// Asks for a column without sorting, which is why ActivationStateRecords cannot rely on the order
// of the rows.
GSqliteQuery::SDataColumnSpec Column(const std::string& columnId)
{
    return GSqliteQuery::SDataColumnSpec(columnId, "", GSqliteQuery::eNoSorting, false, false);
}

GProgressInfo ProgressReport(const std::string& title, const std::string& message, TUInt32 value, TUInt32 maximum)
{
    GProgressInfo progress;
    progress.SetTitle(title);
    progress.SetMessage(message);
    progress.SetMinimum(0);
    progress.SetMaximum(maximum);
    progress.SetValue(value);
    // A maximum of 0 means that the amount of work is unknown: 3 of 10 is shown as a measured
    // step, 3 of 0 as indeterminate. A caller that wants otherwise must set the flag after this
    // call.
    progress.SetIndeterminate(maximum == 0);
    return progress;
}

// Looked up at each call, since the answer depends on the thread that asks. Callers must expect
// nullptr outside a task.
GTaskThread* CurrentTaskThread()
{
    return GTaskManager::GetSharedInstance().GetCurrentTaskThread();
}

// A task error with its code's name, its description and the keys given
// (an empty key leaves its value out).
GErrorInfo TaskError(TUInt32 errorCode, const std::string& description, TUInt32 firstValue,
                     const std::string& firstKey, TUInt32 secondValue, const std::string& secondKey)
{
    // The error carries its code twice: by name as the error code itself and in the data, and as a
    // number in the data only.
    const std::string codeName = GetNameForErrorCode(errorCode);
    GErrorInfo error;
    error.SetErrorCode(codeName);
    error.SetErrorDescription(description);
    GKVTree data;
    if (!firstKey.empty())
        data.SetValueForKey(GValue(firstValue), firstKey);
    if (!secondKey.empty())
        data.SetValueForKey(GValue(secondValue), secondKey);
    data.SetValueForKey(GValue(errorCode), GAgentConstants::kStrMsgData_TModuleErrorCode);
    data.SetValueForKey(GValue(codeName), GAgentConstants::kStrMsgData_ErrorCodeName);
    error.SetErrorData(data);
    return error;
}

// The part that every replication event has: which replication, in which mode, and whether it has
// stopped. The callers add the fields of their own kind of event to it.
GKVTree ReplicationEvent(GBroadcastHelpers::EReplicationMode mode, TUInt32 replicationID, bool stopped)
{
    GKVTree event;
    event.SetValueForKey(GValue(replicationID), GOrchidraServerFacadeConstants::GetNotificationDataKey_replicationID());
    event.SetValueForKey(GValue(static_cast<TUInt32>(mode)),
                         GOrchidraServerFacadeConstants::GetNotificationDataKey_replicationMode());
    event.SetValueForKey(GValue(stopped), GOrchidraServerFacadeConstants::GetNotificationDataKey_replicationStopped());
    return event;
}

// Fills the step fields and the library fields together, so both kinds of progress event carry the
// same keys; the caller gives neutral values for the half it does not use.
void SetReplicationProgress(GKVTree& event, const std::string& message, TUInt32 step, TUInt32 numSteps,
                            bool libraryStarted, TUInt32 libraryID)
{
    event.SetValueForKey(GValue(message), GOrchidraServerFacadeConstants::GetNotificationDataKey_replicationMessage());
    event.SetValueForKey(GValue(step), GOrchidraServerFacadeConstants::GetNotificationDataKey_replicationStep());
    event.SetValueForKey(GValue(numSteps), GOrchidraServerFacadeConstants::GetNotificationDataKey_replicationNumSteps());
    event.SetValueForKey(GValue(libraryStarted), C::GetNotificationDataKey_replicationLibraryStarted());
    event.SetValueForKey(GValue(libraryID), C::GetNotificationDataKey_replicationLibraryID());
}

// Returns nothing: a notification that cannot be posted is logged as a warning, and the
// replication that reports it goes on.
void PostReplicationEvent(const GKVTree& event)
{
    CHK_ERR_LOG(GLogger::kLoggingLevel_Warning, kLogIdReplication,
                PostTree(GOrchidraServerFacadeConstants::GetNotificationAction_replicationEvent(), event));
}
}  // namespace

TUInt32 GBroadcastHelpers::BroadcastActivationChange(const std::vector<TUInt32>& fontIDs,
                                                     const std::vector<EActivationMode>& modes)
{
    // The two lists are read in parallel, modes[i] belonging to fontIDs[i], so lists of different
    // lengths are refused before anything is posted.
    CHK_COND(GLogger::kLoggingLevel_Error, kLogIdActivator, fontIDs.size() != modes.size(),
             CoreErrorCodes::kInvalidParam);
    // Unlike the set and family group broadcasts, this one takes the modes from the caller and
    // reads no database. An id given twice gives two records.
    TTreeList records;
    for (size_t i = 0; i < fontIDs.size(); ++i)
    {
        GValue::TreePtr record(new GKVTree);
        record->SetValueForKey(GValue(fontIDs[i]), C::GetNotificationDataKey_FontActivationChange_id());
        record->SetValueForKey(GValue(static_cast<int>(modes[i])),
                               C::GetNotificationDataKey_FontActivationChange_activationMode());
        records.push_back(record);
    }
    return PostRecords(C::GetNotificationName_FontActivationChange(), C::GetNotificationDataKey_FontActivationInfoArray(),
                       records);
}

// Starts from fonts: finds the static sets that contain them, then the sets above those at every
// level, so that the parents' states are broadcast too.
TUInt32 GBroadcastHelpers::BroadcastStaticSetsActivationChange(const std::vector<TUInt32>& fontIDs)
{
    GOrchidraSql::TDatabasePtr db;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogIdConnection, GetConnection(db));
    std::vector<TUInt32> setIDs;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogIdActivator,
            GOrchidraSql::GetStaticSetIdsContainingFonts(db, fontIDs, setIDs));
    std::set<TUInt32> ancestors;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogIdActivator,
            GOrchidraSql::GetUniqueParentSetIDsRecursively(db, setIDs, ancestors));
    // An ancestor may already be among the sets found. With sets 5, 2 and ancestors 1, 2 the list
    // becomes 5, 2, 1, 2, and the call below reduces it to 5, 2, 1.
    setIDs.insert(setIDs.end(), ancestors.begin(), ancestors.end());
    return BroadcastStaticSetsActivationChangeFromSetIds(setIDs);
}

TUInt32 GBroadcastHelpers::BroadcastStaticSetsActivationChangeFromSetIds(const std::vector<TUInt32>& setIDs)
{
    // Checked before the connection is asked for, so an empty list succeeds even when the database
    // cannot be reached.
    if (setIDs.empty())
        return CoreErrorCodes::kSuccess;
    GOrchidraSql::TDatabasePtr db;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogIdConnection, GetConnection(db));
    const std::vector<TUInt32> ids = UniqueInOrder(setIDs);
    const std::string idColumn = GOrchidraColumnID::GetSetIdColumnName();
    const std::string stateColumn = GOrchidraColumnID::GetSetActivationStateColumnName();
    GSqliteResultset rs;
    // The same two column names go into the query and into ActivationStateRecords, which finds the
    // values by name; they must stay the same in both places.
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogIdActivator,
            GOrchidraSql::GetSetDataByIDs(db, ids, {Column(idColumn), Column(stateColumn)}, rs));
    TTreeList records;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogIdActivator,
            ActivationStateRecords(rs, ids, idColumn, stateColumn, C::GetNotificationDataKey_StaticSetActivationChange_id(),
                                   C::GetNotificationDataKey_StaticSetActivationChange_activationState(), records));
    return PostRecords(C::GetNotificationName_StaticSetActivationChange(),
                       C::GetNotificationDataKey_StaticSetActivationInfoArray(), records);
}

// Starts from fonts and passes their family groups on. No ancestors are added here, unlike for
// static sets.
TUInt32 GBroadcastHelpers::BroadcastFamilyGroupsActivationChange(const std::vector<TUInt32>& fontIDs)
{
    GOrchidraSql::TDatabasePtr db;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogIdConnection, GetConnection(db));
    std::vector<TUInt32> groupIDs;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogIdActivator,
            GOrchidraSql::GetFamilyGroupIDsContainingFonts(db, fontIDs, groupIDs));
    return BroadcastFamilyGroupsActivationChangeFromFamilyGroupIDs(groupIDs);
}

TUInt32 GBroadcastHelpers::BroadcastFamilyGroupsActivationChangeFromFamilyGroupIDs(
    const std::vector<TUInt32>& familyGroupIDs)
{
    GOrchidraSql::TDatabasePtr db;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogIdConnection, GetConnection(db));
    // Comes after the connection, so here a failed connection is returned even when there is
    // nothing to broadcast.
    if (familyGroupIDs.empty())
        return CoreErrorCodes::kSuccess;
    const std::vector<TUInt32> ids = UniqueInOrder(familyGroupIDs);
    const std::string idColumn = GOrchidraColumnID::GetFamilyGroupIDColumnName();
    const std::string stateColumn = GOrchidraColumnID::GetFamilyGroupActivationStateColumnName();
    GSqliteResultset rs;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogIdActivator,
            GOrchidraSql::GetFamilyGroupDataByIDs(db, ids, {Column(idColumn), Column(stateColumn)}, rs));
    TTreeList records;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogIdActivator,
            ActivationStateRecords(rs, ids, idColumn, stateColumn,
                                   C::GetNotificationDataKey_FamilyGroupActivationChange_id(),
                                   C::GetNotificationDataKey_FamilyGroupActivationChange_activationState(), records));
    return PostRecords(C::GetNotificationName_FamilyGroupActivationChange(),
                       C::GetNotificationDataKey_FamilyGroupActivationInfoArray(), records);
}

// Reports one font of a running activation to the given task thread, with the font's id and mode
// as data. It posts no notification; BroadcastActivationChange does that.
TUInt32 GBroadcastHelpers::FontActivationChangeProgress(TUInt32 fontID, EActivationMode mode, GTaskThread* taskThread,
                                                        TUInt32 total, TUInt32 index)
{
    // index counts from zero and the value from one: index 0 of 5 reports 1 of 5, index 4 reports
    // 5 of 5.
    GProgressInfo progress =
        ProgressReport(C::GetProgressTitle_ActivatingFontsString(), C::GetProgressMsg_ActivatingFontString(), index + 1,
                       total);
    // Overrides what ProgressReport chose, so the report stays determinate even with a total of 0.
    progress.SetIndeterminate(false);
    GKVTree data;
    data.SetValueForKey(GValue(fontID), C::GetNotificationDataKey_FontActivationChange_id());
    data.SetValueForKey(GValue(static_cast<int>(mode)), C::GetNotificationDataKey_FontActivationChange_activationMode());
    progress.SetData(data);
    // The thread is required here: without one the result is kNullPointer, whereas NotifyTaskError
    // treats a missing thread as success.
    CHK_NULL(GLogger::kLoggingLevel_Error, kLogIdActivator, taskThread, CoreErrorCodes::kNullPointer);
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogIdActivator, taskThread->ReportTaskProgress(progress));
    return CoreErrorCodes::kSuccess;
}

// Tells the task's listener the id of a new set by way of a progress report; outside a task it
// does nothing.
void GBroadcastHelpers::ReportTaskThreadSetCreated(TUInt32 setID)
{
    GTaskThread* thread = CurrentTaskThread();
    if (thread == nullptr)
        return;
    GProgressInfo progress;
    // The title holds the set id's key and the value the id itself, so neither is a caption or an
    // amount of work done. Indeterminate keeps the id from standing for a position in a range.
    progress.SetTitle(C::GetNotificationDataKey_SetID());
    progress.SetValue(setID);
    progress.SetIndeterminate(true);
    CHK_ERR_LOG(GLogger::kLoggingLevel_Debug, kLogIdTask, thread->ReportTaskProgress(progress));
}

void GBroadcastHelpers::ReportTaskThreadProgress(const std::string& title, const std::string& message, TUInt32 value,
                                                 TUInt32 maximum, TUInt32 dataValue, const std::string& dataKey)
{
    GTaskThread* thread = CurrentTaskThread();
    if (thread == nullptr)
        return;
    GProgressInfo progress = ProgressReport(title, message, value, maximum);
    // An empty key means that there is no data to send: dataValue is then ignored, and the report
    // has no data tree set.
    if (!dataKey.empty())
    {
        GKVTree data;
        data.SetValueForKey(GValue(dataValue), dataKey);
        progress.SetData(data);
    }
    // A lost progress report must not disturb the work it describes, so the failure is only
    // logged, at debug level.
    CHK_ERR_LOG(GLogger::kLoggingLevel_Debug, kLogIdTask, thread->ReportTaskProgress(progress));
}

void GBroadcastHelpers::NotifyTaskThreadError(TUInt32 errorCode, const std::string& description, TUInt32 firstValue,
                                              const std::string& firstKey, TUInt32 secondValue,
                                              const std::string& secondKey)
{
    // A lost notice fails nothing here; the post logs its own failure.
    (void)NotifyTaskError(CurrentTaskThread(), errorCode, description, firstValue, firstKey, secondValue, secondKey);
}

// Unlike NotifyTaskThreadError, this takes the thread from the caller and returns whether the
// report got through.
TUInt32 GBroadcastHelpers::NotifyTaskError(GTaskThread* taskThread, TUInt32 errorCode, const std::string& description,
                                           TUInt32 firstValue, const std::string& firstKey, TUInt32 secondValue,
                                           const std::string& secondKey)
{
    // Without a task there is nobody to tell, which counts as success; the error itself remains
    // for the caller to handle.
    if (taskThread == nullptr)
        return CoreErrorCodes::kSuccess;
    CHK_ERR(GLogger::kLoggingLevel_Debug, kLogIdTask,
            taskThread->ReportTaskError(TaskError(errorCode, description, firstValue, firstKey, secondValue, secondKey)));
    return CoreErrorCodes::kSuccess;
}

// Meant to be called between steps of long work: kStopped tells the caller to end, and the caller
// has to pass it on. Nothing is interrupted here.
TUInt32 GBroadcastHelpers::CheckTaskThreadStopping()
{
    GTaskThread* taskThread = CurrentTaskThread();
    // Work outside a task has no stop request to obey, so it goes on.
    if (taskThread == nullptr)
        return CoreErrorCodes::kSuccess;
    // Logged at debug level only, as a requested stop is an expected end and not a failure.
    CHK_COND(GLogger::kLoggingLevel_Debug, kLogIdTask, taskThread->IsTaskStopping(), CoreErrorCodes::kStopped);
    return CoreErrorCodes::kSuccess;
}

void GBroadcastHelpers::PostReplicationProgressNotification(EReplicationMode mode, TUInt32 replicationID,
                                                            const std::string& message, TUInt32 step,
                                                            TUInt32 numSteps)
{
    GKVTree event = ReplicationEvent(mode, replicationID, false);
    // Progress of the replication as a whole: the library fields are sent as false and 0, naming
    // no library.
    SetReplicationProgress(event, message, step, numSteps, false, 0);
    PostReplicationEvent(event);
}

void GBroadcastHelpers::PostReplicationStoppedNotification(EReplicationMode mode, TUInt32 replicationID, TUInt32 error)
{
    // The stopped flag marks the end. This event has the same notification name as the progress
    // events but carries an error in place of the message, step and library fields.
    GKVTree event = ReplicationEvent(mode, replicationID, true);
    // Set whatever its value, so a replication that ended well sends its success code under the
    // same key.
    event.SetValueForKey(GValue(error), GOrchidraServerFacadeConstants::GetNotificationDataKey_replicationError());
    PostReplicationEvent(event);
}

void GBroadcastHelpers::PostLibraryReplicationProgressNotification(EReplicationMode mode, TUInt32 replicationID,
                                                                   bool started, TUInt32 libraryID)
{
    GKVTree event = ReplicationEvent(mode, replicationID, false);
    // Progress of one library: started tells its beginning from its end, while the message is
    // empty and both step numbers are 0. A listener should not take these for a step count.
    SetReplicationProgress(event, "", 0, 0, started, libraryID);
    PostReplicationEvent(event);
}

TUInt32 GBroadcastHelpers::BroadcastTressoryLogout(TUInt32 reason)
{
    GKVTree data;
    data.SetValueForKey(GValue(reason), C::GetNotificationDataKey_LogoutReason());
    // Here the post is the whole purpose, so its failure goes back to the caller, unlike in the
    // replication events.
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogIdServerFacade,
            PostTree(C::GetNotificationName_TressoryServerLogout(), data));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GBroadcastHelpers::BroadcastGoogleWebFontsEnabled(bool enabled)
{
    GKVTree data;
    data.SetValueForKey(GValue(enabled), GOrchidraDataFacadeConstants::GetOptionsKeyString_enabled());
    // A failed post is logged and the result is still success, so a caller cannot learn from it
    // whether listeners were told.
    CHK_ERR_LOG(GLogger::kLoggingLevel_Warning, kLogIdReplication,
                PostTree(GOrchidraDataFacadeConstants::GetMessageActionString_enableGoogleWebFonts(), data));
    return CoreErrorCodes::kSuccess;
}

// Forms a pair with PostResumeDataChangeNotifications. Nothing here counts or matches the calls,
// so the caller must send the second one on its error paths too.
TUInt32 GBroadcastHelpers::PostIgnoreDataChangeNotifications()
{
    return PostNotification(C::GetNotificationName_IgnoreDataChangeNotifications(),
                            "Broadcasting ignore data change notifications", kLogIdServerFacade);
}

TUInt32 GBroadcastHelpers::PostResumeDataChangeNotifications()
{
    return PostNotification(C::GetNotificationName_ResumeDataChangeNotifications(),
                            "Broadcasting resume data change notifications", kLogIdServerFacade);
}

// Announces the start only and changes no fonts; the end is posted separately by
// PostDisableGoogleFontsFinishedNotifications.
TUInt32 GBroadcastHelpers::PostDisableGoogleFontsStartedNotifications()
{
    return PostNotification(C::GetNotificationName_DisableGoogleFontsStartedNotification(),
                            "Broadcasting disable Google fonts started notification", kLogIdServerFacade);
}

TUInt32 GBroadcastHelpers::PostDisableGoogleFontsFinishedNotifications()
{
    return PostNotification(C::GetNotificationName_DisableGoogleFontsFinishedNotification(),
                            "Broadcasting disable Google fonts finished notification", kLogIdServerFacade);
}

// For notifications whose name says everything. The identifier comes from the caller, so both the
// message and a failure are logged under the caller's area.
TUInt32 GBroadcastHelpers::PostNotification(const std::string& name, const std::string& logMessage,
                                            const std::string& logIdentifier)
{
    // Logged before the post, so the log shows the attempt even when the post fails. The message
    // goes through "%s", so a percent sign in it is printed as it stands.
    GLogger::GetSharedInstance().LogInfo(logIdentifier, "%s", logMessage.c_str());
    // PostTree takes a tree by reference, so an event without data still sends one, with no keys.
    const GKVTree empty;
    CHK_ERR(GLogger::kLoggingLevel_Error, logIdentifier, PostTree(name, empty));
    return CoreErrorCodes::kSuccess;
}
