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
#include "GFontFaceTableDef.h"
#include "GFontSetTableDef.h"
#include "GFontWorkgroupTableDef.h"
#include "GSqliteQuery.h"
#include "GTypes.h"
#include "GUuid.h"
#include "SFontAddedInfo.h"

class GSqliteDatabase;
class GSqliteResultset;
class GSqliteSimpleOperator;
class GScopedSqliteTempTable;

// Id lists of the SQL operations: in order with repeats, and ascending
// without repeats.
typedef std::vector<TUInt32> TUInt32Vector;
typedef std::set<TUInt32> TUInt32Set;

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

    // -- Library rows and types --
    // Libraries are "FontWorkgroup" rows; none of these opens a transaction.

    // Inserts a library (plain INSERT); an empty name is kInvalidParam. The
    // type goes in as its decimal text, which the schema limits to 0..11.
    static TUInt32 InsertWorkgroupRow(TDatabasePtr& db, const std::string& strName,
                                      EWorkgroupType eType, const std::string& strCreatedBy,
                                      const GDateTime& creationDate, const std::string& strModifiedBy,
                                      const GDateTime& modificationDate, const GUuid& serverUuid,
                                      unsigned int serverVersion, unsigned int& workgroupID);
    // Finds the library of the type (GetWorkgroupID) or creates it with "--"
    // as creator and modifier. bCreated is written only on success; a failed
    // lookup other than kNotFound is returned.
    static TUInt32 CreateDefaultLibrary(TDatabasePtr& db, const std::string& strName,
                                        EWorkgroupType eType, bool& bCreated,
                                        unsigned int& workgroupID);
    static TUInt32 RenameWorkgroup(TDatabasePtr& db, unsigned int workgroupID,
                                   const std::string& strName);
    static TUInt32 SetWorkgroupType(TDatabasePtr& db, unsigned int workgroupID, EWorkgroupType eType);
    static TUInt32 UpdateWorkgroupModifiedByAndDate(TDatabasePtr& db, const std::string& strModifiedBy,
                                                    const GDateTime& modificationDate,
                                                    unsigned int workgroupID);
    // Stamps any table with the created/modified columns. The table and id
    // column names must be the schema's (kInvalidParam otherwise).
    static TUInt32 UpdateModifiedByAndDate(TDatabasePtr& db, const std::string& strTableName,
                                           const std::string& strIdColumnName,
                                           const std::string& strModifiedBy,
                                           const GDateTime& modificationDate, unsigned int rowID);
    // kNotFound (output untouched) when no library has the id.
    static TUInt32 GetWorkgroupType(TDatabasePtr& db, unsigned int workgroupID, EWorkgroupType& eType);
    // The distinct types of the libraries; kNotFound when none exists,
    // kFatalError unless every listed id names one library. The output is
    // touched only by the final read (the set form clears it first).
    static TUInt32 GetWorkgroupsTypes(TDatabasePtr& db, const TUInt32Vector& vWorkgroupIDs,
                                      std::set<unsigned int>& types);
    static TUInt32 GetWorkgroupsTypes(TDatabasePtr& db, const TUInt32Set& workgroupIDs,
                                      std::set<unsigned int>& types);
    // One library of the type (the first the database returns); in the client
    // modes a personal type means a personal library of the logged-in user.
    // kNotFound (Debug) with the id 0 when there is none.
    static TUInt32 GetWorkgroupID(TDatabasePtr& db, EWorkgroupType eType, unsigned int& workgroupID);
    static TUInt32 GetWorkgroupIDsForType(TDatabasePtr& db, EWorkgroupType eType,
                                          TUInt32Vector& vWorkgroupIDs);
    // An empty set of types is kInvalidParam (output untouched).
    static TUInt32 GetWorkgroupIDsByTypes(TDatabasePtr& db, const std::set<EWorkgroupType>& types,
                                          TUInt32Vector& vWorkgroupIDs);

    // -- Library lookups used across subjects --
    // The one library of type 4; the id is 0 before anything else. kNotFound
    // (Debug) when there is none, kFatalError for more.
    static TUInt32 GetSystemFontsWorkgroupId(TDatabasePtr& db, unsigned int& workgroupID);
    // The permissions row of a membership; kNotFound (Debug) when the user is
    // no member, kFatalError for more rows; output written only on success.
    static TUInt32 GetWorkgroupUserPermissionsID(TDatabasePtr& db, unsigned int userID,
                                                 unsigned int workgroupID,
                                                 unsigned int& permissionsID);
    // A user's login name; emptied first. kNotFound (Error) without the row.
    static TUInt32 GetUserName(TDatabasePtr& db, unsigned int userID, std::string& strUserName);

    // -- Fonts in libraries ("FontFaceWorkgroup") --
    // Adds every face with its web-font UUID (INSERT OR IGNORE), in one
    // transaction; an empty list is kInvalidParam.
    static TUInt32 AddFontsToWorkgroup(TDatabasePtr& db, const std::vector<SFontAddedInfo>& vFonts,
                                       unsigned int workgroupID);
    // Puts every face of the source libraries into the library, each with
    // the smallest of its web-font UUIDs. All or nothing: a face already in
    // the target fails the whole call with kConstraintViolation.
    static TUInt32 AddFontsToWorkgroupFromWorkgroups(TDatabasePtr& db, unsigned int workgroupID,
                                                     TUInt32Vector vFromWorkgroups);
    static TUInt32 IsFontInWorkgroups(TDatabasePtr& db, unsigned int fontID,
                                      const TUInt32Vector& workgroupIDs, bool& bIsFontInWorkgroup);
    // The libraries of a face for display (never types 0 and 7), ordered by
    // type text and then name, case-insensitively; in the client modes only
    // those of the logged-in user (or of user 0 with nobody logged in).
    static TUInt32 GetFontWorkgroupMembershipInfo(TDatabasePtr& db, unsigned int fontID,
                                                  GSqliteResultset& rs);
    // The libraries of type 7; kError with nobody logged in. Emptied first.
    static TUInt32 GetAllWorkgroupAdminWorkgroupIDs(TDatabasePtr& db, TUInt32Vector& vWorkgroupIDs);
    // The faces that, among the libraries of the user, lie only in libraries
    // of type 7; kError with nobody logged in. Emptied first.
    static TUInt32 GetFontsToRemoveFromWorkgroupAdminWorkgroup(TDatabasePtr& db, unsigned int userID,
                                                               TUInt32Vector& vFontsToRemove);

    // -- Users and permissions of libraries --
    // Makes every user a member; a new member gets a fresh permissions row
    // (activation only). All or nothing; an empty list is kInvalidParam.
    static TUInt32 AddUsersToWorkgroup(TDatabasePtr& db, const TUInt32Vector& vUserIds,
                                       unsigned int workgroupID);
    // Overwrites the member's nineteen flags; no membership is success and
    // writes nothing.
    static TUInt32 SetWorkgroupUserPermissions(
        TDatabasePtr& db, unsigned int userID, unsigned int workgroupID, bool canAddFonts,
        bool canActivateFonts, bool canDeleteFonts, bool canExportFonts, bool canCreateSharedSets,
        bool canModifyAnySharedSet, bool canCreateServerPermActiveSets, bool canRenameFamily,
        bool canRegroupFamily, bool canApplyKeywords, bool canApplyStyles,
        bool canApplyClassifications, bool canApplyFoundries, bool canApplyLicenses,
        bool canModStylesList, bool canModClassificationsList, bool canModKeywordsList,
        bool canModFoundryList, bool isWorkgroupAdmin);

    // -- Deleting libraries and web users --
    // Deletes the libraries with their font links, sets (and the sets' font
    // links), user links and the permission rows no link needs any more; one
    // transaction. Fonts stay.
    static TUInt32 DeleteWorkgroups(TDatabasePtr& db, const TUInt32Vector& vWorkgroupIDs);
    // Standalone only (kNotSupported in the client modes): forgets every
    // server user, server, setting of users and the session; libraries stay.
    static TUInt32 DeleteWebUsersServers(TDatabasePtr& db);

    // -- The all-server-fonts library --
    // With bForLoggedInUser the library of the type linked to the logged-in
    // user; without, the type-0 library linked to any user of the logged-in
    // server. kError with nobody logged in or for several libraries,
    // kNotFound (Debug) for none; the id is written only on success.
    static TUInt32 GetAllServerFontsWorkgroupID(TDatabasePtr& db, bool bForLoggedInUser,
                                                EWorkgroupType eType, unsigned int& workgroupID);
    // Finds or creates the logged-in user's library for the fonts brought to
    // the server (type 0 for an administrator, 7 otherwise), links the user
    // and writes the user's fixed flags; one transaction.
    static TUInt32 CreateAllServerFontsWorkgroup(TDatabasePtr& db, const GUuid& serverUuid,
                                                 unsigned int& workgroupID);

    // ---- Server synchronisation (GOrchidraSqlSync.cpp) ----

private:
    GOrchidraSql() = delete;
};
