// The login session ("ServerSession", at most one row) and the questions
// about the logged-in user and server.

#include "GOrchidraSql.h"

#include "GFontWorkgroupTableDef.h"
#include "GOrchidraColumnID.h"
#include "GOrchidraSettingsTableDefs.h"
#include "GOrchidraSqlInternal.h"
#include "GSqliteDatabase.h"
#include "GSqliteResultset.h"
#include "GStringUtils.h"

using OrchidraSql::DateText;
using OrchidraSql::kLogId;
using OrchidraSql::Qualified;

namespace
{
// Some checks below log under this id instead of kLogId; it affects where a message is filed, not
// the result.
const char* const kServerFacadeLogId = "ServerFacade";

typedef GServerSessionTableDef TSession;
typedef GServerUserTableDef TUser;
typedef GServerTableDef TServer;

// "SELECT <table>.<column> FROM <table> JOIN ServerSession ON
// ServerSession.<fk> = <table>.id": a column of the logged-in user's or
// server's row.
std::string SelectJoinedToSession(const std::string& table, const std::string& column,
                                  const std::string& sessionFK)
{
    // The inner join does the login test: with no session row there is no match and the result is
    // empty. Callers turn that into an error with their row check, so no separate query for the
    // session is needed.
    return "SELECT " + Qualified(table, column) + " FROM " + table + " JOIN " +
           TSession::GetTableName() + " ON " + Qualified(TSession::GetTableName(), sessionFK) +
           " = " + Qualified(table, GSqlitePrimaryKeyTableDef::GetPKColumnName()) + " ;";
}

// Sets a date column of the logged-in user's row to now.
TUInt32 StampLoggedInUser(GOrchidraSql::TDatabasePtr& db, const std::string& column)
{
    // The time is taken on entry, before the user lookup, so the stamp does not include the time
    // spent in the database.
    const std::string now = DateText(GDateTime());
    CHK_SQL_DB(db);
    unsigned int userID = GServerUserTableDef::kNoUserId;
    // If nobody is logged in, the lookup's error ends the function here and no user row is
    // stamped.
    CHK_SQL(GOrchidraSql::GetLoggedInUserID(db, userID));
    CHK_SQL(OrchidraSql::UpdateUserColumn(db, userID, column, now));
    return 0;
}
}  // namespace

// ---- Sub-queries ----

std::string GOrchidraSql::GetLoggedInUserIdQuery()
{
    // The namespace must be spelled out. Inside a member function the bare name would find this
    // member first and call itself without end.
    return OrchidraSql::GetLoggedInUserIdQuery();
}

std::string GOrchidraSql::GetLoggedInServerIdQuery()
{
    // There is no closing semicolon because the text is meant to be put in parentheses inside
    // another statement. Used that way without a session row, it evaluates to NULL.
    return "SELECT " + TSession::GetServerFKColumnName() + " FROM " + TSession::GetTableName();
}

std::string GOrchidraSql::GetLoggedInUserIdOrNoUserIdQuery()
{
    return OrchidraSql::GetLoggedInUserIdOrNoUserIdQuery();
}

std::string GOrchidraSql::GetLoggedInServerFKSubQuery()
{
    // COALESCE returns its first value that is not NULL. A session on server 4 gives 4; with no
    // session the inner query is NULL and the standalone key is used, so the result can be
    // compared with a server foreign key in both cases.
    return "SELECT COALESCE ( (" + GetLoggedInServerIdQuery() + "), " +
           GStringUtils::AsciiStringFromNumber(GOrchidraServerBaseTableDef::kStandaloneServerFKValue) +
           " )";
}

// ---- The logged-in user and server ----

TUInt32 OrchidraSql::GetLoggedInUserOrNoUser(TDatabasePtr& db, TUInt32& userID)
{
    // Being logged out is a valid answer here, so kNotFound becomes success with kNoUserId. Other
    // errors are passed on, which keeps a database failure from looking like a logged-out state.
    userID = GServerUserTableDef::kNoUserId;
    const TUInt32 err = GOrchidraSql::GetLoggedInUserID(db, userID);
    if (err == CoreErrorCodes::kNotFound)
        return 0;
    CHK_SQL(err);
    return 0;
}

TUInt32 GOrchidraSql::GetLoggedInUserID(TDatabasePtr& db, unsigned int& userID)
{
    return OrchidraSql::GetLoggedInUserID(db, userID);
}

TUInt32 GOrchidraSql::GetLoggedInServerID(TDatabasePtr& db, unsigned int& serverID)
{
    // Set before the first check, so the caller has the standalone value even if the database
    // check or the query fails.
    serverID = GOrchidraServerBaseTableDef::kStandaloneServerFKValue;
    CHK_SQL_DB(db);
    GSqliteResultset rs;
    CHK_SQL(db->ExecQuery(&rs, GetLoggedInServerFKSubQuery() + " ;"));
    // A SELECT without FROM yields one row whether or not a session exists. Another count
    // therefore means something is badly wrong, not that nobody is logged in.
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, rs.GetRowCount() != 1,
             CoreErrorCodes::kFatalError);
    CHK_SQL(rs.GetValue(0, 0u, serverID));
    return 0;
}

// Logged in means that a session row exists, whatever its state: an offline session counts too.
// The answer comes from the error code of GetSessionOnlineState, where kNotFound stands for no
// row; the state itself is read and dropped.
TUInt32 GOrchidraSql::GetIsLoggedIn(TDatabasePtr& db, bool& bLoggedIn)
{
    CHK_SQL_DB(db);
    bLoggedIn = false;
    EOnlineState eState = kOnlineState_online;
    const TUInt32 err = GetSessionOnlineState(db, eState);
    if (err == CoreErrorCodes::kNotFound)
        return 0;
    CHK_ERR(GLogger::kLoggingLevel_Error, kServerFacadeLogId, err);
    bLoggedIn = true;
    return 0;
}

// Reads the admin flag from the logged-in user's row. Without a session the sub-query is NULL, the
// comparison matches no row, and the call returns an error rather than false, leaving
// bIsServerAdmin as it was. GetIsLoggedInUserWorkgroupAdmin differs: it answers false in that
// case.
TUInt32 GOrchidraSql::GetIsLoggedInUserServerAdmin(TDatabasePtr& db, bool& bIsServerAdmin)
{
    CHK_SQL_DB(db);
    GSqliteResultset rs;
    CHK_SQL(db->ExecQuery(&rs, "SELECT " + TUser::GetIsServerAdminColumnName() + " FROM " +
                                   TUser::GetTableName() + " WHERE " +
                                   GSqlitePrimaryKeyTableDef::GetPKColumnName() + " = ( " +
                                   GetLoggedInUserIdQuery() + " ) ;"));
    CHK_SQL_ONE_ROW(rs, GLogger::kLoggingLevel_None, CoreErrorCodes::kNotSupported);
    CHK_SQL(rs.GetValue(0, 0u, bIsServerAdmin));
    return 0;
}

// ---- The session row ----

TUInt32 GOrchidraSql::CreateSession(TDatabasePtr& db, unsigned int nServerId, unsigned int nUserId,
                                    const GUuid& uuidSession, EOnlineState eOnlineState,
                                    unsigned int& nSessionId)
{
    // An existing session is not replaced here. Two rows would make GetSessionOnlineState and
    // GetSessionLastOfflineTime fail with kFatalError, so a caller that may already have a session
    // calls DeleteSession first.
    CHK_SQL_DB(db);
    const std::string sql = "INSERT INTO " + TSession::GetTableName() + " ( " +
                            TSession::GetServerFKColumnName() + ", " +
                            TSession::GetUserFKColumnName() + ", " +
                            TSession::GetSessionUuidColumnName() + ", " +
                            TSession::GetOnlineStateColumnName() + ", " +
                            TSession::GetLastOfflineColumnName() + " ) VALUES ( ?, ?, ?, ?, ? ) ;";
    // The values are bound by position and must follow the column list above. The last-offline
    // time starts as the moment of creation, even for a session that starts online.
    CHK_SQL(db->ExecNonQuery(sql, {nServerId, nUserId, uuidSession.GetString(),
                                   static_cast<int>(eOnlineState),
                                   DateText(GDateTime())}));
    // SQLite keeps this id per connection, so it must be read before another insert runs on the
    // same one.
    nSessionId = static_cast<unsigned int>(db->GetLastInsertRowID());
    return 0;
}

// Ends the login by emptying the table. Having no session to delete is not an error, and the user
// and server rows stay, so GetUserHasLoggedIn still finds the user afterwards.
TUInt32 GOrchidraSql::DeleteSession(TDatabasePtr& db)
{
    CHK_SQL_DB(db);
    CHK_SQL(db->ExecNonQuery("DELETE FROM " + TSession::GetTableName() + " ;"));
    return 0;
}

TUInt32 GOrchidraSql::SetSessionOnlineState(TDatabasePtr& db, EOnlineState eOnlineState)
{
    CHK_SQL_DB(db);
    // The right-hand sides see the row as it was, so the CASE tests the
    // previous state: last_offline moves only when the session goes offline.
    const std::string& state = TSession::GetOnlineStateColumnName();
    const std::string& offline = TSession::GetLastOfflineColumnName();
    const std::string online = GStringUtils::AsciiStringFromNumber(kOnlineState_online);
    // Going from online to offline stores the new time. Offline to offline keeps the first one, so
    // repeated calls do not move it, and a change to online keeps it as well. The statement has no
    // WHERE because it relies on there being a single row; with none it changes nothing and still
    // succeeds.
    const std::string sql = "UPDATE " + TSession::GetTableName() + " SET " + state + " = ?1, " +
                            offline + " = CASE WHEN ?1 != " + online + " AND " + state + " = " +
                            online + " THEN ?2 ELSE " + offline + " END ;";
    CHK_SQL(db->ExecNonQuery(
        sql, {static_cast<int>(eOnlineState), DateText(GDateTime())}));
    return 0;
}

// Returns the state of the single session row. No row gives kNotFound, which GetIsLoggedIn depends
// on, so that code must not change; several rows give kFatalError.
TUInt32 GOrchidraSql::GetSessionOnlineState(TDatabasePtr& db, EOnlineState& eOnlineState)
{
    CHK_SQL_DB(db);
    GSqliteResultset rs;
    CHK_SQL(db->ExecQuery(&rs, "SELECT " + TSession::GetOnlineStateColumnName() + " FROM " +
                                   TSession::GetTableName() + " ;"));
    CHK_SQL_ONE_ROW(rs, GLogger::kLoggingLevel_Debug, CoreErrorCodes::kFatalError);
    CHK_SQL(GSqliteResultset::GetEnumValue(rs, 0, 0u, eOnlineState));
    return 0;
}

// Gives the time that CreateSession set or SetSessionOnlineState last moved. While the session is
// online this is still the earlier value, so read it together with the state.
TUInt32 GOrchidraSql::GetSessionLastOfflineTime(TDatabasePtr& db, GDateTime& lastOfflineTime)
{
    CHK_SQL_DB(db);
    GSqliteResultset rs;
    CHK_SQL(db->ExecQuery(&rs, "SELECT " + TSession::GetLastOfflineColumnName() + " FROM " +
                                   TSession::GetTableName() + " ;"));
    CHK_SQL_ONE_ROW(rs, GLogger::kLoggingLevel_None, CoreErrorCodes::kFatalError);
    CHK_SQL(rs.GetValue(0, 0u, lastOfflineTime));
    return 0;
}

// Collects the session UUID, the user's login data and the server's address, port and type in one
// query, so all values belong to the same session.
TUInt32 GOrchidraSql::GetSessionInfo(TDatabasePtr& db, GUuid& uuidSession, std::string& strUserId,
                                     std::string& strHashedPassword, std::string& strServerAddress,
                                     TUInt16& nPortNumber, EServerType& eServerType)
{
    CHK_SQL_DB(db);
    // Just these three outputs are emptied up front. The address, port and type keep the caller's
    // values if the call fails, so they should be used only after success.
    uuidSession.clear();
    strUserId.clear();
    strHashedPassword.clear();
    const std::string& session = TSession::GetTableName();
    const std::string& user = TUser::GetTableName();
    const std::string& server = TServer::GetTableName();
    const std::string& pk = GSqlitePrimaryKeyTableDef::GetPKColumnName();
    // Every column is given its plain name with AS because the reads below go by name, and the
    // name SQLite reports for a qualified column without AS is not guaranteed.
    const std::string sql =
        "SELECT " + Qualified(session, TSession::GetSessionUuidColumnName()) + " AS " +
        TSession::GetSessionUuidColumnName() + ", " + Qualified(user, TUser::GetUserIdColumnName()) +
        " AS " + TUser::GetUserIdColumnName() + ", " +
        Qualified(user, TUser::GetPasswordColumnName()) + " AS " + TUser::GetPasswordColumnName() +
        ", " + Qualified(server, TServer::GetAddressColumnName()) + " AS " +
        TServer::GetAddressColumnName() + ", " + Qualified(server, TServer::GetPortColumnName()) +
        " AS " + TServer::GetPortColumnName() + ", " + Qualified(server, TServer::GetTypeColumnName()) +
        " AS " + TServer::GetTypeColumnName() + " FROM " + session + " JOIN " + user + " ON " +
        Qualified(user, pk) + " = " + Qualified(session, TSession::GetUserFKColumnName()) + " JOIN " +
        server + " ON " + Qualified(server, pk) + " = " +
        Qualified(session, TSession::GetServerFKColumnName()) + " ;";
    GSqliteResultset rs;
    CHK_SQL(db->ExecQuery(&rs, sql));
    // Both joins are inner, so kNotFound covers a missing session and also a session whose user or
    // server row does not exist.
    CHK_COND(GLogger::kLoggingLevel_None, kLogId, rs.GetRowCount() == 0, CoreErrorCodes::kNotFound);
    CHK_SQL(rs.GetValue(0, TSession::GetSessionUuidColumnName(), uuidSession));
    CHK_SQL(rs.GetValue(0, TUser::GetUserIdColumnName(), strUserId));
    CHK_SQL(rs.GetValue(0, TUser::GetPasswordColumnName(), strHashedPassword));
    CHK_SQL(rs.GetValue(0, TServer::GetAddressColumnName(), strServerAddress));
    CHK_SQL(rs.GetValue(0, TServer::GetPortColumnName(), nPortNumber));
    CHK_SQL(GSqliteResultset::GetEnumValue(rs, 0, TServer::GetTypeColumnName(), eServerType));
    return 0;
}

// Tests for a session on one particular server. No match is an ordinary false, not an error, and
// as in GetIsLoggedIn the online state plays no part.
TUInt32 GOrchidraSql::GetIsLoggedIntoServer(TDatabasePtr& db, unsigned int nServerId,
                                            bool& bLoggedIn)
{
    CHK_SQL_DB(db);
    GSqliteResultset rs;
    CHK_SQL(db->ExecQuery(&rs,
                          "SELECT " + GSqlitePrimaryKeyTableDef::GetPKColumnName() + " FROM " +
                              TSession::GetTableName() + " WHERE " +
                              TSession::GetServerFKColumnName() + " = ?1 ;",
                          {nServerId}));
    bLoggedIn = rs.GetRowCount() > 0;
    return 0;
}

// ---- The logged-in server ----

TUInt32 GOrchidraSql::GetLoggedInServerInfo(TDatabasePtr& db,
                                            const std::vector<GSqliteQuery::SDataColumnSpec>& vColumnSpecs,
                                            GSqliteResultset& rs)
{
    // The caller chooses the columns and at least one is required. No row check is made: without a
    // session the call succeeds with an empty result, so a caller must look at the row count
    // before reading row 0.
    CHK_SQL_DB(db);
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, vColumnSpecs.empty(),
             CoreErrorCodes::kInvalidParam);
    GSqliteQuery query(false);
    query.AddTableToFromClause(TServer::GetTableName());
    // This inner join to the session table restricts the server table to the logged-in server,
    // which is why no WHERE clause is needed.
    query.AddJoinClause(GSqliteQuery::CreateJoinClause(
        TServer::GetTableName(), GSqlitePrimaryKeyTableDef::GetPKColumnName(),
        TSession::GetTableName(), TSession::GetServerFKColumnName(), GSqliteQuery::eInnerJoin));
    CHK_SQL(GSqliteQuery::AddColumnSpecsToQuery(query, vColumnSpecs));
    CHK_SQL(db->ExecQuery(query, rs));
    return 0;
}

// Asks GetLoggedInServerInfo for a single column and turns its empty result into kNotFound. After
// success the value is in row 0, column 0, where the three getters below read it.
TUInt32 GOrchidraSql::GetLoggedInServerColumnValue(TDatabasePtr db, const std::string& strColumnId,
                                                   GSqliteResultset& rs)
{
    GSqliteQuery::SDataColumnSpec spec;
    spec.strColumnId = strColumnId;
    CHK_SQL(GetLoggedInServerInfo(db, std::vector<GSqliteQuery::SDataColumnSpec>(1, spec), rs));
    CHK_COND(GLogger::kLoggingLevel_Debug, kServerFacadeLogId, rs.GetRowCount() == 0,
             CoreErrorCodes::kNotFound);
    return 0;
}

// The two steps log at different levels: a failed lookup, which includes having no session, at
// Debug, and a value that cannot be read as a server type at Error. The name and UUID getters
// follow the same pattern.
TUInt32 GOrchidraSql::GetLoggedInServerType(TDatabasePtr& db, EServerType& eServerType)
{
    GSqliteResultset rs;
    CHK_ERR(GLogger::kLoggingLevel_Debug, kLogId,
            GetLoggedInServerColumnValue(db, GOrchidraColumnID::GetServerTypeColumnName(), rs));
    CHK_ERR(GLogger::kLoggingLevel_Error, kServerFacadeLogId,
            GSqliteResultset::GetEnumValue(rs, 0, 0u, eServerType));
    return 0;
}

// What is returned as the name is the server's address column, the same kind of value that
// GetSessionInfo gives as strServerAddress.
TUInt32 GOrchidraSql::GetLoggedInServerName(TDatabasePtr& db, std::string& serverName)
{
    GSqliteResultset rs;
    CHK_ERR(GLogger::kLoggingLevel_Debug, kLogId,
            GetLoggedInServerColumnValue(db, GOrchidraColumnID::GetServerAddressColumnName(), rs));
    CHK_ERR(GLogger::kLoggingLevel_Error, kServerFacadeLogId, rs.GetValue(0, 0u, serverName));
    return 0;
}

// Without a session this returns an error and leaves serverUuid untouched, so the caller must
// check the result before using it.
TUInt32 GOrchidraSql::GetLoggedInServerUuid(TDatabasePtr& db, GUuid& serverUuid)
{
    GSqliteResultset rs;
    CHK_ERR(GLogger::kLoggingLevel_Debug, kLogId,
            GetLoggedInServerColumnValue(db, GOrchidraColumnID::GetServerUuidColumnName(), rs));
    CHK_ERR(GLogger::kLoggingLevel_Error, kServerFacadeLogId, rs.GetValue(0, 0u, serverUuid));
    return 0;
}

// ---- The logged-in user ----

TUInt32 GOrchidraSql::GetLoggedInUserName(TDatabasePtr& db, std::string& userName)
{
    // The value is the user id column that GetSessionInfo also reads, a text, and not the numeric
    // primary key that GetLoggedInUserID returns.
    CHK_SQL_DB(db);
    GSqliteResultset rs;
    CHK_SQL(db->ExecQuery(&rs, SelectJoinedToSession(TUser::GetTableName(),
                                                     TUser::GetUserIdColumnName(),
                                                     TSession::GetUserFKColumnName())));
    CHK_SQL_ONE_ROW(rs, GLogger::kLoggingLevel_Debug, CoreErrorCodes::kNotSupported);
    CHK_SQL(rs.GetValue(0, 0u, userName));
    return 0;
}

TUInt32 GOrchidraSql::GetIsLoggedInUserWorkgroupAdmin(TDatabasePtr& db, bool& bIsWorkgroupAdmin)
{
    CHK_SQL_DB(db);
    typedef GFontWorkgroupUserPermissionsTableDef TPermissions;
    typedef GFontWorkgroupUserTableDef TMembers;
    const std::string& permissions = TPermissions::GetTableName();
    const std::string& members = TMembers::GetTableName();
    // An aggregate always yields one row: false when there is no membership
    // or nobody is logged in (the sub-query is then NULL).
    const std::string sql =
        "SELECT CASE WHEN SUM(" + Qualified(permissions, TPermissions::GetIsWorkgroupAdminColumnName()) +
        ") > 0 THEN 1 ELSE 0 END AS " + GOrchidraColumnID::GetIsWorkgroupAdminColumnName() +
        " FROM " + permissions + " JOIN " + members + " ON " +
        Qualified(members, TMembers::GetFontWorkgroupUserPermissionsFKColumnName()) + " = " +
        Qualified(permissions, GSqlitePrimaryKeyTableDef::GetPKColumnName()) + " WHERE " +
        Qualified(members, TMembers::GetUserFKColumnName()) + " = ( " + GetLoggedInUserIdQuery() +
        " ) ;";
    GSqliteResultset rs;
    CHK_SQL(db->ExecQuery(&rs, sql));
    // Row 0 can be read without a count check because of the aggregate; adding a GROUP BY to the
    // query would end that guarantee.
    CHK_SQL(rs.GetValue(0, 0u, bIsWorkgroupAdmin));
    return 0;
}

// Stamps the user of the current session, so it has to run after CreateSession; before that there
// is no user to find and the call fails.
TUInt32 GOrchidraSql::SetUserLastLoggedInDate(TDatabasePtr& db)
{
    CHK_SQL(StampLoggedInUser(db, TUser::GetDateLastLoggedInColumnName()));
    return 0;
}

// Writes the time that GetUserLastReplicatedDate reads. It is kept in the user's row rather than
// in the session, so it outlives DeleteSession.
TUInt32 GOrchidraSql::SetUserLastReplicatedDate(TDatabasePtr& db)
{
    CHK_SQL(StampLoggedInUser(db, TUser::GetDateLastReplicatedColumnName()));
    return 0;
}

TUInt32 GOrchidraSql::GetUserLastReplicatedDate(TDatabasePtr& db, GDateTime& dateUserLastSynced)
{
    CHK_SQL_DB(db);
    GSqliteResultset rs;
    CHK_SQL(db->ExecQuery(&rs, SelectJoinedToSession(TUser::GetTableName(),
                                                     TUser::GetDateLastReplicatedColumnName(),
                                                     TSession::GetUserFKColumnName())));
    // An empty result means that no session is joined to a user row, and it is reported as an
    // error, leaving the caller's date unchanged.
    CHK_SQL_ONE_ROW(rs, GLogger::kLoggingLevel_Debug, CoreErrorCodes::kNotSupported);
    CHK_SQL(rs.GetValue(0, 0u, dateUserLastSynced));
    return 0;
}

// The answer is whether a user row with this server UUID exists. Neither the session nor the last
// login date is consulted, so it can be true for a user who is not logged in now.
TUInt32 GOrchidraSql::GetUserHasLoggedIn(TDatabasePtr& db, const GUuid& uuidUser,
                                         bool& bHasLoggedIn)
{
    CHK_SQL_DB(db);
    GSqliteResultset rs;
    CHK_SQL(db->ExecQuery(&rs,
                          "SELECT " + Qualified(TUser::GetTableName(),
                                             GSqlitePrimaryKeyTableDef::GetPKColumnName()) +
                              " FROM " + TUser::GetTableName() + " WHERE " +
                              Qualified(TUser::GetTableName(), TUser::GetServerUuidColumnName()) +
                              " = ?1 ;",
                          {uuidUser.GetString()}));
    // Zero rows and one row are the two valid answers. More than one would mean that a server UUID
    // is shared by several users, so the call fails and does not set bHasLoggedIn.
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, rs.GetRowCount() > 1,
             CoreErrorCodes::kFatalError);
    bHasLoggedIn = rs.GetRowCount() == 1;
    return 0;
}
