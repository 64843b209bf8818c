/*
 * Answers questions about the product's mode, the logged-in user, servers, font activation and
 * export rights, and sends the agent requests that change settings or fonts. Reads go to the
 * configuration, the preferences or the database, mostly by fetching a connection and handing it
 * to a GOrchidraSql function. Changes to favorites, web fonts and system fonts are not written
 * here: they are packed into a message by MakeRequest and sent to the agent. Clearing the cached
 * servers is the exception, done directly in a transaction.
 */
#include "GOrchidraDataFacade.h"

#include <boost/make_shared.hpp>

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GFontWorkgroupTableDef.h"
#include "GKinseekerQuery.h"
#include "GOrchidraColumnID.h"
#include "GOrchidraDataFacadeConstants.h"
#include "GOrchidraDataFacadeInternal.h"
#include "GOrchidraPreferences.h"
#include "GOrchidraSql.h"
#include "GScopedSqliteTransaction.h"
#include "GSqliteDatabase.h"
#include "GSqliteResultset.h"
#include "GSqliteSimpleOperator.h"
#include "GSqliteTableDef.h"
#include "GSystem.h"

using namespace DataFacadeInternal;

typedef GOrchidraDataFacadeConstants C;

TUInt32 GOrchidraDataFacade::GetProductMode(GOrchidraConfig::EProductMode& productMode)
{
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId, GOrchidraConfig::GetProductMode(productMode));
    return CoreErrorCodes::kSuccess;
}

// Read from the configuration at each call; no copy is kept here. CanExportFonts and
// GetAllSmartListQueryWorkgroups use it to decide whether the limits on client users apply.
TUInt32 GOrchidraDataFacade::GetIsClient(bool& isClient)
{
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId, GOrchidraConfig::GetIsClient(isClient));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraDataFacade::GetIsGoogleWebFontsEnabled(bool& enabled)
{
    // Cleared first, so that a value left in the caller's variable cannot pass for the setting if
    // the read fails before writing one.
    enabled = false;
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId,
            GOrchidraPreferences::GetSharedInstance().GetIsGoogleWebFontsEnabled(enabled));
    return CoreErrorCodes::kSuccess;
}

// Returns the servers whose cached column is not 0. The server id is selected before the caller's
// columns, so rows can be identified even when columns does not name it.
TUInt32 GOrchidraDataFacade::GetCachedServers(GSqliteResultset& outResultset, const TColumnSpecs& columns)
{
    GSqliteQuery query(false);
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId, query.AddColumn(GOrchidraColumnID::GetServerIdColumnName()));
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId, GSqliteQuery::AddColumnSpecsToQuery(query, columns));
    query.AddTableToFromClause(GServerTableDef::GetTableName());
    boost::shared_ptr<GSqliteSimpleOperator> cached = boost::make_shared<GSqliteSimpleOperator>();
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId,
            cached->Init(GSqliteSimpleOperator::kOperator_NotEquals, GServerTableDef::GetTableName(),
                         GServerTableDef::GetCachedColumnName(), static_cast<TUInt32>(0)));
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId, query.SetRootOperator(cached));
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId, QueryMetadataCache(query, outResultset));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraDataFacade::ClearCachedServers()
{
    TDatabasePtr db;
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId, GetDatabaseConnection(db));
    // The deletion counts only once Commit succeeds. If ClearCachedServers fails, the method
    // returns before reaching Commit, and a failing Commit is reported to the caller as well.
    GScopedSqliteTransaction transaction;
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId,
            transaction.Begin(db, GScopedSqliteTransaction::kChangeRecordingMode_InheritOrDontRecord));
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId, GOrchidraSql::ClearCachedServers(db));
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId, transaction.Commit());
    return CoreErrorCodes::kSuccess;
}

// Finds the logged-in user's id first, then reads the date from that user's row. Both steps use
// the same connection. The date is written only by the last read, so an earlier failure leaves the
// caller's value as it was.
TUInt32 GOrchidraDataFacade::GetUserLastLogInDate(GDateTime& date)
{
    TDatabasePtr db;
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId, GetDatabaseConnection(db));
    unsigned int userID = 0;
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId, GOrchidraSql::GetLoggedInUserID(db, userID));
    GSqliteQuery query(false);
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId,
            query.AddColumn(GOrchidraColumnID::GetDateLastLoggedInColumnName()));
    query.AddTableToFromClause(GServerUserTableDef::GetTableName());
    boost::shared_ptr<GSqliteSimpleOperator> user = boost::make_shared<GSqliteSimpleOperator>();
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId,
            user->Init(GSqliteSimpleOperator::kOperator_Equals, GServerUserTableDef::GetTableName(),
                       GSqlitePrimaryKeyTableDef::GetPKColumnName(), static_cast<TUInt32>(userID)));
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId, query.SetRootOperator(user));
    GSqliteResultset rs;
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId, db->ExecQuery(query, rs));
    // CHK_COND fails when its condition holds, the reverse of CHK_TRUE. No row means the logged-in
    // id has no user record, which gives kNotFound. More than one row for a primary key cannot
    // come from a sound table, so that is kFatalError and not a choice of the first row.
    CHK_COND(GLogger::kLoggingLevel_Error, kDataFacadeLogId, rs.GetRowCount() == 0, CoreErrorCodes::kNotFound);
    CHK_COND(GLogger::kLoggingLevel_Error, kDataFacadeLogId, rs.GetRowCount() > 1, CoreErrorCodes::kFatalError);
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId,
            rs.GetValue(0, GOrchidraColumnID::GetDateLastLoggedInColumnName(), date));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraDataFacade::GetUserLastReplicatedDate(GDateTime& date)
{
    TDatabasePtr db;
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId, GetDatabaseConnection(db));
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId, GOrchidraSql::GetUserLastReplicatedDate(db, date));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraDataFacade::GetFamilyGroupDataByIDs(GSqliteResultset& outResultset, const TIdVector& familyGroupIDs,
                                                     const TColumnSpecs& columns)
{
    TDatabasePtr db;
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId, GetDatabaseConnection(db));
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId,
            GOrchidraSql::GetFamilyGroupDataByIDs(db, familyGroupIDs, columns, outResultset));
    return CoreErrorCodes::kSuccess;
}

// The map is cleared first, so results of an earlier call do not mix with these. The query also
// receives the identifier of the running process, so the same font ids asked from another process
// are looked up with a different identifier.
TUInt32 GOrchidraDataFacade::GetFontIsActivated(const TIdVector& fontIDs, std::map<TUInt32, bool>& activated)
{
    activated.clear();
    TDatabasePtr db;
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId, GetDatabaseConnection(db));
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId,
            GOrchidraSql::GetFontIsActivated(db, static_cast<TUInt32>(GSystem::OSGetProcessIdentifier()), fontIDs,
                                             activated));
    return CoreErrorCodes::kSuccess;
}

// The multimap keeps matches with equal keys side by side and iterates from the lowest key to the
// highest. For example, 7 and 9 both found under 0.5 remain two entries, where a plain map would
// keep one.
TUInt32 GOrchidraDataFacade::FindKinseekerResults(GKinseekerQuery& query, std::multimap<double, TUInt32>& results)
{
    results.clear();
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId, query.FindMatches(GetOrchidraFacade(), results));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraDataFacade::GetFontAttributeRelationships(const TIdVector& fontIDs, const TIdVector& attributeIDs,
                                                           EAttributeType attributeType, GSqliteResultset& outResultset)
{
    TDatabasePtr db;
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId, GetDatabaseConnection(db));
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId,
            GOrchidraSql::GetFontAttributeRelationships(db, fontIDs, attributeIDs, attributeType, outResultset));
    return CoreErrorCodes::kSuccess;
}

// Decides in order, from the cheapest rule to the most specific: outside a client export is
// allowed, a server administrator may export as well, and for other users the permissions of the
// fonts' libraries decide. The fonts themselves are looked at only in that last case.
TUInt32 GOrchidraDataFacade::CanExportFonts(const TIdVector& fontIDs, bool& canExport)
{
    canExport = true;
    TDatabasePtr db;
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId, GetDatabaseConnection(db));
    bool isClient = false;
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId, GetIsClient(isClient));
    if (!isClient)
        return CoreErrorCodes::kSuccess;
    bool isServerAdmin = false;
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId, GOrchidraSql::GetIsLoggedInUserServerAdmin(db, isServerAdmin));
    if (isServerAdmin)
        return CoreErrorCodes::kSuccess;
    unsigned int userID = 0;
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId, GOrchidraSql::GetLoggedInUserID(db, userID));
    // Turned to false before the permission query, so that from here on only a positive answer
    // from it allows the export.
    canExport = false;
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId,
            GOrchidraSql::AreAllFontsInWorkgroupsWithExportPermissions(db, userID, fontIDs, canExport));
    return CoreErrorCodes::kSuccess;
}

// Sends the wanted state to the agent and does not touch the preference itself. The returned
// status tells how sending the task went; the proxy is handed on without the null check that
// SendRequiredTask makes.
TUInt32 GOrchidraDataFacade::SetGoogleWebFontsEnabled(bool enabled, const TProxyPtr& taskProxy)
{
    GKVMessage request = MakeRequest(C::GetMessageActionString_enableGoogleWebFonts());
    request.SetMessageDataValue(C::GetOptionsKeyString_enabled(), GValue(enabled));
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId, SendAgentTaskMessage(request, taskProxy));
    return CoreErrorCodes::kSuccess;
}

// One message carries the whole list and a single flag, so all the fonts get the same state.
// Marking some and unmarking others takes two calls.
TUInt32 GOrchidraDataFacade::SetFavoriteFonts(const TIdVector& fontIDs, bool isFavorite, const TProxyPtr& taskProxy)
{
    GKVMessage request = MakeRequest(C::GetMessageActionString_setFavoriteFonts());
    request.SetMessageDataValue(C::GetOptionsKeyString_ids(), GValue(fontIDs));
    request.SetMessageDataValue(C::GetOptionsKeyString_isFavorite(), GValue(isFavorite));
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId, SendAgentTaskMessage(request, taskProxy));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraDataFacade::RestoreDisallowedFonts()
{
    GKVMessage request = MakeRequest(C::GetMessageActionString_restoreDisallowedFonts());
    // SendAgentMessage needs somewhere to put the reply, but its content is not read: the outcome
    // is known only from the status.
    GKVMessage reply;
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId, SendAgentMessage(request, reply));
    return CoreErrorCodes::kSuccess;
}

// Sent as a plain message with no proxy, unlike the favorites and web font requests, so there is
// no task callback to report progress. As with RestoreDisallowedFonts, the action has no further
// data and the reply is dropped.
TUInt32 GOrchidraDataFacade::ManageSystemFonts()
{
    GKVMessage request = MakeRequest(C::GetMessageActionString_manageSystemFonts());
    GKVMessage reply;
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId, SendAgentMessage(request, reply));
    return CoreErrorCodes::kSuccess;
}
