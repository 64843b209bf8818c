#pragma once

// GOrchidraSql: the SQL operations on the font database, as static functions
// that run on the caller's connection (a shared pointer from the per-thread
// connection manager). They keep no state between calls and take no locks;
// consistency with other connections comes from SQLite transactions alone, so
// any thread may call them with its own connection.
//
// Every operation returns 0 or an error code, logged once under "Database" by
// the check macro; results go to reference parameters, which are emptied
// before anything else. A missing connection is CoreErrorCodes::kInvalidParam.
// Values reach SQLite bound or quoted (%Q, GSqliteDatabase::EscapeString);
// table and column names come from the schema's getters only.
//
// The operations are grouped by subject: one section of this class and one
// source file under src/sql/ each (fonts and faces, activation, attributes,
// sets, libraries and users, server synchronisation).

#include <boost/shared_ptr.hpp>

#include <set>
#include <string>
#include <vector>

#include "GDateTime.h"
#include "GFontWorkgroupTableDef.h"
#include "GSqliteQuery.h"
#include "GTypes.h"
#include "GUuid.h"

class GSqliteDatabase;
class GSqliteResultset;

class GOrchidraSql
{
public:
    typedef boost::shared_ptr<GSqliteDatabase> TDatabasePtr;

    // "1" for true, "0" for false: the SQL literal of a flag.
    static const char* BoolToSqlString(bool bValue);

    // ---- Fonts and faces (GOrchidraSqlFonts.cpp) ----

    // ---- Activation (GOrchidraSqlActivation.cpp) ----

    // ---- Attributes (GOrchidraSqlAttributes.cpp) ----

    // ---- Sets, smart sets and smart lists (GOrchidraSqlSets.cpp) ----

    // ---- Libraries and users (GOrchidraSqlLibraries.cpp) ----

    // -- The login session and the logged-in user and server
    //    (GOrchidraSqlSessions.cpp) --
    // A user is logged in exactly while "ServerSession" holds its one row,
    // whatever its online state. Nothing caches the session: every answer
    // reads the row as it is when the statement runs. With nobody logged in
    // the fallbacks are GServerUserTableDef::kNoUserId and
    // GOrchidraServerBaseTableDef::kStandaloneServerFKValue (both 0).

    // Sub-query texts for embedding in other statements; they cannot fail.
    // "SELECT user_id FROM ServerSession": bare (the caller brackets it);
    // yields NULL when nobody is logged in.
    static std::string GetLoggedInUserIdQuery();
    // "SELECT server_id FROM ServerSession", bare, NULL when nobody is logged in.
    static std::string GetLoggedInServerIdQuery();
    // A bracketed scalar sub-query: the logged-in user's id, or 0.
    static std::string GetLoggedInUserIdOrNoUserIdQuery();
    // A complete SELECT without brackets: the logged-in server's id, or 0.
    static std::string GetLoggedInServerFKSubQuery();

    // The session's user id. kNotFound (never logged) when nobody is logged
    // in, kNotSupported for more than one session row; userID is written
    // only on success.
    static TUInt32 GetLoggedInUserID(TDatabasePtr& db, unsigned int& userID);
    // The session's server id, 0 (success) when nobody is logged in; serverID
    // is set to 0 before anything else.
    static TUInt32 GetLoggedInServerID(TDatabasePtr& db, unsigned int& serverID);
    // True while a session row exists (online or not). The flag is untouched
    // for a missing connection and false on every other failure.
    static TUInt32 GetIsLoggedIn(TDatabasePtr& db, bool& bLoggedIn);
    // "isServerAdmin" of the logged-in user; kNotFound (never logged) when
    // nobody is logged in or the user has no row, kNotSupported for more rows.
    static TUInt32 GetIsLoggedInUserServerAdmin(TDatabasePtr& db, bool& bIsServerAdmin);

    // Records the session; the schema refuses a second row, a missing user or
    // server and a state outside 1 to 3 (kConstraintViolation). last_offline
    // starts at the creation time.
    static TUInt32 CreateSession(TDatabasePtr& db, unsigned int nServerId, unsigned int nUserId,
                                 const GUuid& uuidSession, EOnlineState eOnlineState,
                                 unsigned int& nSessionId);
    // Ends the session; no session is success.
    static TUInt32 DeleteSession(TDatabasePtr& db);
    // Sets the state; last_offline is stamped with the current time exactly
    // when the session leaves the online state.
    static TUInt32 SetSessionOnlineState(TDatabasePtr& db, EOnlineState eOnlineState);
    // kNotFound (logged at Debug) without a session; kFatalError for more rows.
    static TUInt32 GetSessionOnlineState(TDatabasePtr& db, EOnlineState& eOnlineState);
    // kNotFound (never logged) without a session; kFatalError for more rows.
    static TUInt32 GetSessionLastOfflineTime(TDatabasePtr& db, GDateTime& lastOfflineTime);
    // The session with its user and server. The first three outputs are
    // emptied first; the stored password hash is handed out as stored and
    // never logged. kNotFound (never logged) without a session.
    static TUInt32 GetSessionInfo(TDatabasePtr& db, GUuid& uuidSession, std::string& strUserId,
                                  std::string& strHashedPassword, std::string& strServerAddress,
                                  TUInt16& nPortNumber, EServerType& eServerType);
    static TUInt32 GetIsLoggedIntoServer(TDatabasePtr& db, unsigned int nServerId,
                                         bool& bLoggedIn);
    // The given columns of the logged-in server's "Server" row: one row with
    // a session, none without (success). An empty list is kInvalidParam.
    static TUInt32 GetLoggedInServerInfo(TDatabasePtr& db,
                                         const std::vector<GSqliteQuery::SDataColumnSpec>& vColumnSpecs,
                                         GSqliteResultset& rs);
    // One column of it; kNotFound (Debug, "ServerFacade") without a session.
    static TUInt32 GetLoggedInServerColumnValue(TDatabasePtr db, const std::string& strColumnId,
                                                GSqliteResultset& rs);
    static TUInt32 GetLoggedInServerType(TDatabasePtr& db, EServerType& eServerType);
    // The server's "address".
    static TUInt32 GetLoggedInServerName(TDatabasePtr& db, std::string& serverName);
    static TUInt32 GetLoggedInServerUuid(TDatabasePtr& db, GUuid& serverUuid);
    // kNotFound (Debug) without a session, kNotSupported for more rows.
    static TUInt32 GetLoggedInUserName(TDatabasePtr& db, std::string& userName);
    // Whether any library membership of the logged-in user carries
    // "isWorkgroupAdmin"; false with nobody logged in.
    static TUInt32 GetIsLoggedInUserWorkgroupAdmin(TDatabasePtr& db, bool& bIsWorkgroupAdmin);
    // Stamp the logged-in user's row with the current time; kNotFound when
    // nobody is logged in, nothing written.
    static TUInt32 SetUserLastLoggedInDate(TDatabasePtr& db);
    static TUInt32 SetUserLastReplicatedDate(TDatabasePtr& db);
    // The empty date (success) when never set; kNotFound (Debug) without a
    // session.
    static TUInt32 GetUserLastReplicatedDate(TDatabasePtr& db, GDateTime& dateUserLastSynced);
    // Whether exactly one "User" row carries the server UUID; kFatalError
    // (output untouched) for more than one.
    static TUInt32 GetUserHasLoggedIn(TDatabasePtr& db, const GUuid& uuidUser, bool& bHasLoggedIn);

    // ---- Server synchronisation (GOrchidraSqlSync.cpp) ----

private:
    GOrchidraSql() = delete;
};
