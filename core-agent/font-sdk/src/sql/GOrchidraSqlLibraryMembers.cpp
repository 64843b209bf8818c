// Who belongs to which library, which fonts lie in which libraries, and
// whether fonts may be exported.

#include "GOrchidraSql.h"

#include <set>

#include "GFontFaceTableDef.h"
#include "GFontFaceWorkgroupTableDef.h"
#include "GFontManagerConstants.h"
#include "GFontSetTableDef.h"
#include "GOrchidraColumnID.h"
#include "GOrchidraConfig.h"
#include "GOrchidraSettingsTableDefs.h"
#include "GOrchidraSqlInternal.h"
#include "GSqliteCompoundOperator.h"
#include "GSqliteResultset.h"
#include "GSqliteSimpleOperator.h"

using namespace OrchidraSql;

namespace
{
typedef GFontWorkgroupTableDef TWorkgroup;
// A row ties one user to one library and also points to that member's row of rights, so the rights
// belong to the membership and not to the user as a whole.
typedef GFontWorkgroupUserTableDef TMembers;
typedef GFontWorkgroupUserPermissionsTableDef TPermissions;
// A row ties one font face to one library. A face lying in three libraries has three rows, which
// is why the queries below fold their results with DISTINCT, GROUP BY or a set before counting
// fonts.
typedef GFontFaceWorkgroupTableDef TFaceWorkgroup;
typedef GServerUserTableDef TUser;

// The member, library, user and face tables share the key name PK(), so a bare column would be
// ambiguous once they are joined. This and LibraryColumn put the table name in front.
std::string MemberColumn(const std::string& column)
{
    return Qualified(TMembers::GetTableName(), column);
}

std::string LibraryColumn(const std::string& column)
{
    return Qualified(TWorkgroup::GetTableName(), column);
}

// Builds the IN condition for a column that holds a type as text. The result starts with its own
// space and IN, so callers append it straight to a column name, or put " NOT" in between to
// exclude the types.
std::string TypeList(std::initializer_list<EWorkgroupType> types)
{
    std::vector<std::string> texts;
    for (EWorkgroupType eType : types)
        texts.push_back(EnumText(eType));
    return SequenceToInOperatorSql(texts.begin(), texts.end(), true);
}

// "<library join> WHERE FontWorkgroupUser.User_id = ( logged-in user )".
std::string LoggedInUsersLibraries()
{
    // The result ends inside an open WHERE clause, without a semicolon, so callers can add " AND
    // ..." and must close the statement themselves. With no logged-in user the subquery yields
    // NULL, the comparison is not true for any row, and the listing is empty.
    return " FROM " + LibraryMembersJoin() + " WHERE " + MemberColumn(TMembers::GetUserFKColumnName()) +
           " = ( " + GOrchidraSql::GetLoggedInUserIdQuery() + " )";
}

// The two overloads let the QueryUuids template call one name and have the container type pick the
// reader. A further container type would need its own overload here.
TUInt32 ReadUuids(const GSqliteResultset& rs, std::vector<GUuid>& uuids)
{
    return rs.GetColumnAsGUuidVector(0u, uuids);
}

TUInt32 ReadUuids(const GSqliteResultset& rs, std::set<GUuid>& uuids)
{
    return rs.GetColumnAsGUuidSet(0u, uuids);
}

// A query of one UUID column; no row leaves the output empty.
template <typename TContainer>
TUInt32 QueryUuids(GOrchidraSql::TDatabasePtr& db, const std::string& sql,
                   const GSqliteBindValues& params, TContainer& uuids)
{
    GSqliteResultset rs;
    CHK_SQL(db->ExecQuery(&rs, sql, params));
    // The column is read only when there are rows. The container is not cleared here, so the
    // callers empty it before they pass it in.
    if (rs.GetRowCount() > 0)
        CHK_SQL(ReadUuids(rs, uuids));
    return 0;
}

// Faces of the list linked to a library outside the library list, one row
// each.
std::string FontsOutsideWorkgroups(const TUInt32Vector& vFontIDs, const TUInt32Vector& vWorkgroupIDs)
{
    // A face in several outside libraries would give several rows; GROUP BY folds them into one,
    // and AreAnyFontsOnlyInWorkgroups relies on that when it counts rows. For fonts 1 and 2 and
    // library 10, with font 1 in 10, 11 and 12 and font 2 only in 10, the result is the single row
    // 1.
    return "SELECT " + TFaceWorkgroup::GetFontFaceFKColumnName() + " FROM " +
           TFaceWorkgroup::GetTableName() + " WHERE " + TFaceWorkgroup::GetFontFaceFKColumnName() +
           IdInList(vFontIDs) + " AND " + TFaceWorkgroup::GetWorkgroupFKColumnName() + " NOT" +
           IdInList(vWorkgroupIDs) + " GROUP BY " + TFaceWorkgroup::GetFontFaceFKColumnName() + " ;";
}
}  // namespace

// ---- Listings of the logged-in user's and other libraries ----

TUInt32 GOrchidraSql::DoesWorkgroupExist(TDatabasePtr& db, TUInt32 workgroupID, bool& bExists)
{
    // The namespace qualifier is needed: inside the class the bare name finds this method first,
    // and the call would go back to itself.
    return OrchidraSql::DoesWorkgroupExist(db, workgroupID, bExists);
}

TUInt32 GOrchidraSql::GetAllWorkgroupsForCurrentUser(TDatabasePtr& db, bool bIncludeSystemFonts,
                                                     TUInt32Vector& vWorkgroupIDs)
{
    // Cleared before the database check, so a caller that gets an error does not see IDs left from
    // an earlier call.
    vWorkgroupIDs.clear();
    CHK_SQL_DB(db);
    std::string sql = "SELECT " + MemberColumn(TMembers::GetWorkgroupFKColumnName()) +
                      LoggedInUsersLibraries();
    // The extra condition continues the WHERE clause left open by LoggedInUsersLibraries. It works
    // on the type column because that join already contains the library table.
    if (!bIncludeSystemFonts)
        sql += " AND " + LibraryColumn(TWorkgroup::GetTypeColumnName()) + " != '" +
               EnumText(kWorkgroupType_System) + "'";
    CHK_SQL(QueryIds(db, sql + " ;", {}, vWorkgroupIDs));
    return 0;
}

// Narrower than GetAllServerWorkgroupIDs in two ways: it lists just the libraries the logged-in
// user is a member of, and it accepts only the global and personal types.
TUInt32 GOrchidraSql::GetServerWorkgroupsForCurrentUser(TDatabasePtr& db, TUInt32Vector& vWorkgroupIDs)
{
    vWorkgroupIDs.clear();
    CHK_SQL_DB(db);
    CHK_SQL(QueryIds(db,
                     "SELECT " + MemberColumn(TMembers::GetWorkgroupFKColumnName()) +
                         LoggedInUsersLibraries() + " AND " +
                         LibraryColumn(TWorkgroup::GetTypeColumnName()) +
                         TypeList({kWorkgroupType_Global, kWorkgroupType_Personal}) + ";",
                     {}, vWorkgroupIDs));
    return 0;
}

// Reads the library table alone, so membership plays no part: a library is listed even if the
// logged-in user does not belong to it. The all-fonts and admin types are included here, unlike in
// GetServerWorkgroupsForCurrentUser.
TUInt32 GOrchidraSql::GetAllServerWorkgroupIDs(TDatabasePtr& db, TUInt32Vector& vWorkgroupIDs)
{
    vWorkgroupIDs.clear();
    CHK_SQL_DB(db);
    CHK_SQL(QueryIds(db,
                     "SELECT " + PK() + " FROM " + TWorkgroup::GetTableName() + " WHERE " +
                         TWorkgroup::GetTypeColumnName() +
                         TypeList({kWorkgroupType_Global, kWorkgroupType_Personal,
                                   kWorkgroupType_AllServerFonts, kWorkgroupType_WorkgroupAdmin}) +
                         ";",
                     {}, vWorkgroupIDs));
    return 0;
}

// Takes any user, not just the logged-in one, and does not filter by type, so system and local
// libraries are listed too if the user has a member row for them.
TUInt32 GOrchidraSql::GetWorkgroupIDsForUser(TDatabasePtr& db, unsigned int userID,
                                             TUInt32Vector& vWorkgroupIDs)
{
    vWorkgroupIDs.clear();
    CHK_SQL_DB(db);
    CHK_SQL(QueryIds(db,
                     "SELECT " + LibraryColumn(PK()) + " FROM " + LibraryMembersJoin() + " WHERE " +
                         MemberColumn(TMembers::GetUserFKColumnName()) + " = ?1 ;",
                     {userID}, vWorkgroupIDs));
    return 0;
}

TUInt32 GOrchidraSql::GetWorkgroupUuids(TDatabasePtr& db, const TUInt32Vector& vWorkgroupIDs,
                                        std::vector<GUuid>& uuids)
{
    CHK_SQL_DB(db);
    // The check comes before the clear, so an empty ID list returns kInvalidParam and leaves the
    // caller's vector as it was.
    CHK_COND(kErr, kLogId, vWorkgroupIDs.empty(), CoreErrorCodes::kInvalidParam);
    uuids.clear();
    // Unknown IDs simply give no row and the query sets no order. The UUIDs must therefore not be
    // matched to vWorkgroupIDs by position.
    CHK_SQL(QueryUuids(db,
                       "SELECT " + TWorkgroup::GetServerUuidColumnName() + " FROM " +
                           TWorkgroup::GetTableName() + " WHERE " + PK() + IdInList(vWorkgroupIDs) + ";",
                       {}, uuids));
    return 0;
}

TUInt32 GOrchidraSql::GetWorkgroupUuidsForUser(TDatabasePtr& db, unsigned int userID,
                                               std::vector<GUuid>& uuids)
{
    uuids.clear();
    CHK_SQL_DB(db);
    CHK_SQL(QueryUuids(db,
                       "SELECT " + LibraryColumn(TWorkgroup::GetServerUuidColumnName()) + " FROM " +
                           LibraryMembersJoin() + " WHERE " +
                           MemberColumn(TMembers::GetUserFKColumnName()) + " = ?1 ;",
                       {userID}, uuids));
    return 0;
}

// Goes from the server to its users and from those to their libraries. A library shared by two
// users of the server comes up twice in the join and is folded by DISTINCT; a library without a
// member from that server is not reported.
TUInt32 GOrchidraSql::GetWorkgroupUuidsForServer(TDatabasePtr& db, unsigned int serverID,
                                                 std::set<GUuid>& uuids)
{
    uuids.clear();
    CHK_SQL_DB(db);
    const std::string& user = TUser::GetTableName();
    CHK_SQL(QueryUuids(db,
                       "SELECT DISTINCT " + LibraryColumn(TWorkgroup::GetServerUuidColumnName()) +
                           " FROM " + LibraryMembersJoin() + " JOIN " + user + " ON " +
                           MemberColumn(TMembers::GetUserFKColumnName()) + " = " +
                           Qualified(user, PK()) + " WHERE " +
                           Qualified(user, TUser::GetServerFKColumnName()) + " = ?1 ;",
                       {serverID}, uuids));
    return 0;
}

// The outer join keeps libraries that have no member row, so the type test alone can accept them;
// an inner join would lose them. DISTINCT is needed for the row check further down: a global
// library with three members gives three joined rows but one ID.
TUInt32 GOrchidraSql::GetWorkgroupFromUuid(TDatabasePtr& db, const GUuid& uuid,
                                           unsigned int& workgroupID)
{
    CHK_SQL_DB(db);
    // Libraries of types 0 and 7 belong to their members; any other library
    // is found by its UUID, members or not.
    const std::string sql =
        "SELECT DISTINCT " + LibraryColumn(PK()) + " FROM " + TWorkgroup::GetTableName() +
        " LEFT OUTER JOIN " + TMembers::GetTableName() + " ON " +
        MemberColumn(TMembers::GetWorkgroupFKColumnName()) + " = " + LibraryColumn(PK()) +
        " WHERE " + LibraryColumn(TWorkgroup::GetServerUuidColumnName()) + " = ?1 AND ( " +
        LibraryColumn(TWorkgroup::GetTypeColumnName()) + " NOT" +
        TypeList({kWorkgroupType_WorkgroupAdmin, kWorkgroupType_AllServerFonts}) + " OR " +
        MemberColumn(TMembers::GetUserFKColumnName()) + " = ( " + GetLoggedInUserIdQuery() +
        " ) ) ;";
    GSqliteResultset rs;
    CHK_SQL(db->ExecQuery(&rs, sql, {uuid.GetString()}));
    // No match is an error for the caller, not an empty result, and workgroupID then stays
    // unchanged. It is logged at debug level, while most checks here use the error level.
    CHK_SQL_ONE_ROW(rs, kDebug, CoreErrorCodes::kFatalError);
    CHK_SQL(rs.GetValue(0, 0u, workgroupID));
    return 0;
}

// The existence check separates two cases that the member query alone cannot tell apart: an
// unknown library returns kNotFound, while a library without members returns 0 and an empty list.
TUInt32 GOrchidraSql::GetUsersInWorkgroup(TDatabasePtr& db, unsigned int workgroupID,
                                          TUInt32Vector& vUserIDs)
{
    CHK_SQL_DB(db);
    vUserIDs.clear();
    bool bExists = false;
    CHK_SQL(DoesWorkgroupExist(db, workgroupID, bExists));
    CHK_TRUE(kErr, kLogId, bExists, CoreErrorCodes::kNotFound);
    CHK_SQL(QueryIds(db,
                     "SELECT " + TMembers::GetUserFKColumnName() + " FROM " + TMembers::GetTableName() +
                         " WHERE " + TMembers::GetWorkgroupFKColumnName() + " = ?1 ;",
                     {workgroupID}, vUserIDs));
    return 0;
}

// Unlike GetUsersInWorkgroup, this does not check that the library exists. An unknown library or
// user gives bIsMember false and no error.
TUInt32 GOrchidraSql::IsUserInWorkgroup(TDatabasePtr& db, unsigned int userID,
                                        unsigned int workgroupID, bool& bIsMember)
{
    CHK_SQL_DB(db);
    bIsMember = false;
    unsigned int rows = 0;
    CHK_SQL(CountRows(db,
                      "SELECT " + TMembers::GetUserFKColumnName() + " FROM " + TMembers::GetTableName() +
                          " WHERE " + TMembers::GetWorkgroupFKColumnName() + " = ?1 AND " +
                          TMembers::GetUserFKColumnName() + " = ?2 ;",
                      {workgroupID, userID}, rows));
    bIsMember = rows > 0;
    return 0;
}

// Deletes member rows only for this one library, so the users' memberships elsewhere remain. IDs
// in the list that are not members match nothing and cause no error.
TUInt32 GOrchidraSql::RemoveUsersFromWorkgroup(TDatabasePtr& db, const TUInt32Vector& vUserIDs,
                                               unsigned int workgroupID)
{
    CHK_SQL_DB(db);
    CHK_COND(kErr, kLogId, vUserIDs.empty(), CoreErrorCodes::kInvalidParam);
    CHK_SQL(db->ExecNonQuery("DELETE FROM " + TMembers::GetTableName() + " WHERE " +
                                 TMembers::GetWorkgroupFKColumnName() + " = ?1 AND " +
                                 TMembers::GetUserFKColumnName() + IdInList(vUserIDs) + ";",
                             {workgroupID}));
    return 0;
}

// Finds the local personal library or creates it, so calling it again returns the same ID. The
// lookup, the insert and the adding of the member share one transaction; leaving early through a
// failed check undoes them together.
TUInt32 GOrchidraSql::CreateLocalPersonalWorkgroup(TDatabasePtr& db, unsigned int& workgroupID)
{
    CHK_SQL_DB(db);
    GScopedSqliteTransaction transaction;
    CHK_SQL(transaction.Begin(db, kInheritOrDontRecord));
    bool bIsClient = false;
    CHK_SQL(GOrchidraConfig::GetIsClient(bIsClient));
    const std::string type = LibraryColumn(TWorkgroup::GetTypeColumnName());
    // The alias gives the result column the plain key name, by which the value is read below;
    // without AS, SQLite does not guarantee the name of a column.
    std::string sql = "SELECT " + LibraryColumn(PK()) + " AS " + PK() + " FROM ";
    // A client's is the logged-in user's; standalone's has no member.
    if (bIsClient)
        sql += LibraryMembersJoin() + " WHERE " + type + " = ?1 AND " +
               MemberColumn(TMembers::GetUserFKColumnName()) + " = ( " + GetLoggedInUserIdQuery() + " )";
    else
        sql += TWorkgroup::GetTableName() + " WHERE " + type + " = ?1 AND " + LibraryColumn(PK()) +
               " NOT IN ( SELECT " + TMembers::GetWorkgroupFKColumnName() + " FROM " +
               TMembers::GetTableName() + " )";
    // Holds the existing library, if there is one. The type is bound as text, in the same form
    // that the other queries compare it with.
    GSqliteResultset rs;
    CHK_SQL(db->ExecQuery(&rs, sql + " ;", {EnumText(kWorkgroupType_LocalPersonal)}));
    unsigned int found = 0;
    if (rs.GetRowCount() > 0)
    {
        CHK_SQL(rs.GetValue(0, PK(), found));
    }
    else
    {
        // The new row is local: it gets an empty UUID, empty dates, a dash for both user names and
        // the default server version. InsertWorkgroupRow hands the new ID back in found.
        const std::string& dash = GOrchidraCreatedModifiedByDateBaseTableDef::GetDashUserNameString();
        CHK_SQL(InsertWorkgroupRow(db, GFontManagerConstants::GetLocalPersonalWorkgroupNameStr(),
                                   kWorkgroupType_LocalPersonal, dash, GDateTime::kEmptyDateTime, dash,
                                   GDateTime::kEmptyDateTime, GUuid::kEmptyUuid,
                                   GOrchidraServerBaseTableDef::kDefaultServerVersion, found));
        // The member row is what the client's lookup above joins on. Without it the next call
        // would not find this library and would create another one. In standalone mode the lookup
        // wants a library with no member, so none is added.
        if (bIsClient)
        {
            // Without a session row the read of row 0 fails, and the rollback
            // removes the library: none stays without its member.
            GSqliteResultset session;
            CHK_SQL(db->ExecQuery(&session, GetLoggedInUserIdQuery() + " ;"));
            unsigned int userID = GServerUserTableDef::kNoUserId;
            CHK_SQL(session.GetValue(0, GServerSessionTableDef::GetUserFKColumnName(), userID));
            CHK_SQL(AddUsersToWorkgroup(db, TUInt32Vector(1, userID), found));
        }
    }
    // Zero is not accepted as a library ID. The check stands before the commit, so a failure here
    // also takes back the insert.
    CHK_COND(kErr, kLogId, found == 0, CoreErrorCodes::kError);
    workgroupID = found;
    CHK_SQL(transaction.Commit());
    return 0;
}

// Grouping by library gives one row per library, and it is these rows that are counted, not the
// COUNT(*) values in them. Sets 4 and 5 in library 10 and set 6 in library 11 give two rows, so
// false. If no listed set exists there are no rows, which is also false; an unknown ID among known
// ones is ignored.
TUInt32 GOrchidraSql::SetsInSameWorkgroup(TDatabasePtr& db, const TUInt32Vector& vSetIDs, bool& bSame)
{
    CHK_SQL_DB(db);
    unsigned int groups = 0;
    CHK_SQL(CountRows(db,
                      "SELECT COUNT(*) FROM " + GFontSetTableDef::GetTableName() + " WHERE " + PK() +
                          IdInList(vSetIDs) + " GROUP BY " +
                          GFontSetTableDef::GetWorkgroupFKColumnName() + " ;",
                      {}, groups));
    bSame = groups == 1;
    return 0;
}

TUInt32 GOrchidraSql::SetInWorkgroup(TDatabasePtr& db, unsigned int setID, unsigned int workgroupID,
                                     bool& bInWorkgroup)
{
    CHK_SQL_DB(db);
    unsigned int rows = 0;
    CHK_SQL(CountRows(db,
                      "SELECT * FROM " + GFontSetTableDef::GetTableName() + " WHERE " + PK() +
                          " = ?1 AND " + GFontSetTableDef::GetWorkgroupFKColumnName() + " = ?2 ;",
                      {setID, workgroupID}, rows));
    // The set's key is fixed in the query, so there is at most one row; none means that the set is
    // unknown or lies in another library.
    bInWorkgroup = rows == 1;
    return 0;
}

// ---- Fonts of libraries ----

TUInt32 GOrchidraSql::RemoveFontsFromWorkgroups(TDatabasePtr& db, const TUInt32Vector& vFontIDs,
                                                const TUInt32Vector& vWorkgroupIDs)
{
    CHK_SQL_DB(db);
    CHK_COND(kErr, kLogId, vFontIDs.empty(), CoreErrorCodes::kInvalidParam);
    CHK_COND(kErr, kLogId, vWorkgroupIDs.empty(), CoreErrorCodes::kInvalidParam);
    CHK_SQL(db->ExecNonQuery("DELETE FROM " + TFaceWorkgroup::GetTableName() + " WHERE " +
                             TFaceWorkgroup::GetFontFaceFKColumnName() + IdInList(vFontIDs) + " AND " +
                             TFaceWorkgroup::GetWorkgroupFKColumnName() + IdInList(vWorkgroupIDs) + ";"));
    return 0;
}

// An empty list is refused with kInvalidParam, so "no libraries" cannot be taken for "all
// libraries".
TUInt32 GOrchidraSql::RemoveAllFontsFromWorkgroups(TDatabasePtr& db, const TUInt32Vector& vWorkgroupIDs)
{
    CHK_SQL_DB(db);
    CHK_COND(kErr, kLogId, vWorkgroupIDs.empty(), CoreErrorCodes::kInvalidParam);
    CHK_SQL(db->ExecNonQuery("DELETE FROM " + TFaceWorkgroup::GetTableName() + " WHERE " +
                             TFaceWorkgroup::GetWorkgroupFKColumnName() + IdInList(vWorkgroupIDs) + ";"));
    return 0;
}

TUInt32 GOrchidraSql::IsFontInAnyWorkgroups(TDatabasePtr& db, unsigned int fontID, bool& bInAny)
{
    CHK_SQL_DB(db);
    bInAny = false;
    unsigned int rows = 0;
    // One link is enough for the answer, so LIMIT 1 lets SQLite stop at the first row it finds.
    CHK_SQL(CountRows(db,
                      "SELECT * FROM " + TFaceWorkgroup::GetTableName() + " WHERE " +
                          TFaceWorkgroup::GetFontFaceFKColumnName() + " = ?1 LIMIT 1 ;",
                      {fontID}, rows));
    bInAny = rows > 0;
    return 0;
}

// True when each font lies in at least one of the libraries; it need not lie in all of them. The
// font IDs should be distinct, because the number of different fonts found is compared with the
// length of the list.
TUInt32 GOrchidraSql::AreFontsInWorkgroups(TDatabasePtr& db, const TUInt32Vector& vFontIDs,
                                           const TUInt32Vector& vWorkgroupIDs, bool& bAllIn)
{
    bAllIn = false;
    CHK_SQL_DB(db);
    CHK_COND(kErr, kLogId, vFontIDs.empty(), CoreErrorCodes::kInvalidParam);
    const std::string& link = TFaceWorkgroup::GetTableName();
    // The same column ID is used to add the column to the query and to read it from the result, so
    // the two must stay in step.
    const std::string faceColumnId =
        GSqliteQuery::CreateColumnID(TFaceWorkgroup::GetFontFaceFKColumnName(), link);
    GSqliteQuery query(false);
    CHK_SQL(query.AddColumn(faceColumnId));
    query.AddTableToFromClause(link);
    boost::shared_ptr<GSqliteSimpleOperator> spFonts(new GSqliteSimpleOperator());
    CHK_SQL(spFonts->Init(GSqliteSimpleOperator::kOperator_In, link,
                          TFaceWorkgroup::GetFontFaceFKColumnName(), vFontIDs));
    boost::shared_ptr<GSqliteSimpleOperator> spLibraries(new GSqliteSimpleOperator());
    CHK_SQL(spLibraries->Init(GSqliteSimpleOperator::kOperator_In, link,
                              TFaceWorkgroup::GetWorkgroupFKColumnName(), vWorkgroupIDs));
    // Both conditions must hold on the same link row: the font is in the one list and the library
    // in the other.
    boost::shared_ptr<GSqliteCompoundOperator> spAnd(
        new GSqliteCompoundOperator(GSqliteCompoundOperator::kOperator_And));
    CHK_SQL(spAnd->Add(spFonts));
    CHK_SQL(spAnd->Add(spLibraries));
    CHK_SQL(query.SetRootOperator(spAnd));
    GSqliteResultset rs;
    CHK_SQL(db->ExecQuery(query, rs));
    // No link at all leaves bAllIn at the false set above and returns success, because a negative
    // answer is not an error.
    if (rs.GetRowCount() == 0)
        return 0;
    // The set folds fonts found in several libraries. With fonts 1 and 2, libraries 10 and 11 and
    // the links 1-10, 1-11 and 2-11, three rows become the set {1, 2}; its size 2 equals the list
    // length, so the answer is true. Counting rows would give 3.
    TUInt32Set found;
    CHK_SQL(rs.GetColumnAsTUInt32Set(faceColumnId, found));
    bAllIn = found.size() == vFontIDs.size();
    return 0;
}

// Passing sets guarantees the distinct font IDs that the vector version counts on.
TUInt32 GOrchidraSql::AreFontsInWorkgroups(TDatabasePtr& db, const TUInt32Set& fontIDs,
                                           const TUInt32Set& workgroupIDs, bool& bAllIn)
{
    CHK_SQL(AreFontsInWorkgroups(db, TUInt32Vector(fontIDs.begin(), fontIDs.end()),
                                 TUInt32Vector(workgroupIDs.begin(), workgroupIDs.end()), bAllIn));
    return 0;
}

TUInt32 GOrchidraSql::AreFontsInWorkgroup(TDatabasePtr& db, const TUInt32Vector& vFontIDs,
                                          unsigned int workgroupID, bool& bAllIn)
{
    // The round brackets make a list of one element, the library ID. Braces would make a list of
    // two IDs, 1 and workgroupID.
    CHK_SQL(AreFontsInWorkgroups(db, vFontIDs, TUInt32Vector(1, workgroupID), bAllIn));
    return 0;
}

// Returns UUIDs of fonts that are linked to some library but to none of the listed ones. With
// library 10 given, font 1 in 10 and 11 is left out, font 2 in 11 is returned, and font 3 without
// any library is not returned, since the join on the link table drops it.
TUInt32 GOrchidraSql::GetFontsNotInWorkgroups(TDatabasePtr& db, const TUInt32Vector& vFontIDs,
                                              const TUInt32Vector& vWorkgroupIDs,
                                              std::vector<GUuid>& uuids)
{
    uuids.clear();
    CHK_SQL_DB(db);
    CHK_COND(kErr, kLogId, vFontIDs.empty(), CoreErrorCodes::kInvalidParam);
    CHK_COND(kErr, kLogId, vWorkgroupIDs.empty(), CoreErrorCodes::kInvalidParam);
    typedef GFontFaceTableDef TFace;
    const std::string& link = TFaceWorkgroup::GetTableName();
    const std::string face = Qualified(TFace::GetTableName(), PK());
    // The inner query repeats the font list. This keeps it small and also keeps NULL out of it; a
    // single NULL there would stop NOT IN from being true for any font.
    CHK_SQL(QueryUuids(
        db,
        "SELECT DISTINCT " + Qualified(TFace::GetTableName(), TFace::GetServerUuidColumnName()) +
            " FROM " + TFace::GetTableName() + " JOIN " + link + " ON " +
            Qualified(link, TFaceWorkgroup::GetFontFaceFKColumnName()) + " = " + face + " WHERE " +
            face + IdInList(vFontIDs) + " AND " + face + " NOT IN ( SELECT DISTINCT " +
            TFaceWorkgroup::GetFontFaceFKColumnName() + " FROM " + link + " WHERE " +
            TFaceWorkgroup::GetFontFaceFKColumnName() + IdInList(vFontIDs) + " AND " +
            TFaceWorkgroup::GetWorkgroupFKColumnName() + IdInList(vWorkgroupIDs) + ") ;",
        {}, uuids));
    return 0;
}

TUInt32 GOrchidraSql::GetFontsNotInWorkgroup(TDatabasePtr& db, const TUInt32Vector& vFontIDs,
                                             unsigned int workgroupID, std::vector<GUuid>& uuids)
{
    return GetFontsNotInWorkgroups(db, vFontIDs, TUInt32Vector(1, workgroupID), uuids);
}

// A library is listed once if it holds at least one of the fonts; it need not hold them all.
TUInt32 GOrchidraSql::GetWorkgroupIDsContainingFonts(TDatabasePtr& db, const TUInt32Vector& vFontIDs,
                                                     TUInt32Vector& vWorkgroupIDs)
{
    CHK_SQL_DB(db);
    CHK_SQL(QueryIds(db,
                     "SELECT DISTINCT " + TFaceWorkgroup::GetWorkgroupFKColumnName() + " FROM " +
                         TFaceWorkgroup::GetTableName() + " WHERE " +
                         TFaceWorkgroup::GetFontFaceFKColumnName() + IdInList(vFontIDs) + ";",
                     {}, vWorkgroupIDs));
    return 0;
}

TUInt32 GOrchidraSql::AreAnyFontsOnlyInWorkgroups(TDatabasePtr& db, const TUInt32Vector& vFontIDs,
                                                  const TUInt32Vector& vWorkgroupIDs, bool& bAny)
{
    bAny = false;
    CHK_SQL_DB(db);
    // One row per listed font with a library outside the list: any font
    // short of a row lies only in the listed libraries (or in none).
    unsigned int rows = 0;
    CHK_SQL(CountRows(db, FontsOutsideWorkgroups(vFontIDs, vWorkgroupIDs), {}, rows));
    // The set drops repeated font IDs, to match the one row per font of the query. For fonts 1 and
    // 2 and library 10, with font 1 also in 11 and font 2 only in 10, there is one row against two
    // fonts, so bAny is true.
    bAny = rows != std::set<TUInt32>(vFontIDs.begin(), vFontIDs.end()).size();
    return 0;
}

// Uses the same query as AreAnyFontsOnlyInWorkgroups but keeps the IDs: what remains are fonts
// with at least one library outside the list. Fonts without any library have no link row and are
// dropped as well.
TUInt32 GOrchidraSql::FilterOutFontsOnlyInWorkgroups(TDatabasePtr& db, const TUInt32Vector& vFontIDs,
                                                     const TUInt32Vector& vWorkgroupIDs,
                                                     TUInt32Vector& vFontsOutside)
{
    vFontsOutside.clear();
    CHK_SQL_DB(db);
    CHK_SQL(QueryIds(db, FontsOutsideWorkgroups(vFontIDs, vWorkgroupIDs), {}, vFontsOutside));
    return 0;
}

// ---- Export permission ----

TUInt32 GOrchidraSql::GetExportFontsPermission(TDatabasePtr& db, unsigned int userID,
                                               unsigned int workgroupID, bool& bCanExport)
{
    bCanExport = false;
    CHK_SQL_DB(db);
    unsigned int permissionsID = 0;
    CHK_SQL(GetWorkgroupUserPermissionsID(db, userID, workgroupID, permissionsID));
    GSqliteResultset rs;
    CHK_SQL(db->ExecQuery(&rs,
                          "SELECT " + TPermissions::GetCanExportFontsColumnName() + " FROM " +
                              TPermissions::GetTableName() + " WHERE " + PK() + " = ?1 ;",
                          {permissionsID}));
    CHK_SQL_ONE_ROW(rs, kErr, CoreErrorCodes::kFatalError);
    CHK_SQL(rs.GetValue(0, TPermissions::GetCanExportFontsColumnName(), bCanExport));
    return 0;
}

// The fonts need not share a library: each one counts if it lies in any library where this user
// may export. The font IDs should be distinct, as the count of different fonts is compared with
// the list length.
TUInt32 GOrchidraSql::AreAllFontsInWorkgroupsWithExportPermissions(TDatabasePtr& db,
                                                                   unsigned int userID,
                                                                   const TUInt32Vector& vFontIDs,
                                                                   bool& bAllExportable)
{
    bAllExportable = false;
    CHK_SQL_DB(db);
    CHK_COND(kErr, kLogId, vFontIDs.empty(), CoreErrorCodes::kInvalidParam);
    typedef GFontFaceTableDef TFace;
    const std::string& link = TFaceWorkgroup::GetTableName();
    const std::string& permissions = TPermissions::GetTableName();
    const std::string& user = TUser::GetTableName();
    // Used as a subquery, so it has no semicolon. Its ?1 is the only parameter of the whole
    // statement and takes the user ID. The rights are joined through the member row, so another
    // member's right to export in the same library does not count.
    const std::string exportingLibraries =
        "SELECT " + LibraryColumn(PK()) + " FROM " + LibraryMembersJoin() + " JOIN " + permissions +
        " ON " + Qualified(permissions, PK()) + " = " +
        MemberColumn(TMembers::GetFontWorkgroupUserPermissionsFKColumnName()) + " JOIN " + user +
        " ON " + MemberColumn(TMembers::GetUserFKColumnName()) + " = " + Qualified(user, PK()) +
        " WHERE " + Qualified(user, PK()) + " = ?1 AND " +
        Qualified(permissions, TPermissions::GetCanExportFontsColumnName()) + " = 1";
    unsigned int rows = 0;
    CHK_SQL(CountRows(db,
                      "SELECT DISTINCT " + Qualified(TFace::GetTableName(), PK()) + " FROM " +
                          TFace::GetTableName() + " JOIN " + link + " ON " +
                          Qualified(link, TFaceWorkgroup::GetFontFaceFKColumnName()) + " = " +
                          Qualified(TFace::GetTableName(), PK()) + " WHERE " +
                          Qualified(TFace::GetTableName(), PK()) + IdInList(vFontIDs) + " AND " +
                          Qualified(link, TFaceWorkgroup::GetWorkgroupFKColumnName()) + " IN ( " +
                          exportingLibraries + " ) ;",
                      {userID}, rows));
    // Suppose the user may export from library 10 but not from 11, with font 1 in 10 and font 2 in
    // 11. Only font 1 gives a row, and 1 against 2 makes the answer false.
    bAllExportable = rows == vFontIDs.size();
    return 0;
}

// Keeps those of the given fonts that lie in at least one library of the listed types. The library
// type alone decides and no user's rights are read, in contrast to
// AreAllFontsInWorkgroupsWithExportPermissions.
TUInt32 GOrchidraSql::GetAllFontsInExportableWorkgroups(TDatabasePtr& db, const TUInt32Set& fontIDs,
                                                        TUInt32Set& exportableFontIDs)
{
    exportableFontIDs.clear();
    CHK_SQL_DB(db);
    bool bIsClient = false;
    CHK_SQL(GOrchidraConfig::GetIsClient(bIsClient));
    // On a client the call ends with kNotSupported and an empty output set, so callers must tell
    // this error from a success that found no font.
    CHK_COND(kDebug, kLogId, bIsClient, CoreErrorCodes::kNotSupported);
    const std::string& link = TFaceWorkgroup::GetTableName();
    const std::string face = Qualified(link, TFaceWorkgroup::GetFontFaceFKColumnName());
    GSqliteResultset rs;
    // The alias gives the qualified column its plain name again, which the read below uses to find
    // it. DISTINCT folds a font that lies in several libraries of these types.
    CHK_SQL(db->ExecQuery(
        &rs, "SELECT DISTINCT " + face + " AS " + TFaceWorkgroup::GetFontFaceFKColumnName() + " FROM " +
                 link + " JOIN " + TWorkgroup::GetTableName() + " ON " + LibraryColumn(PK()) + " = " +
                 Qualified(link, TFaceWorkgroup::GetWorkgroupFKColumnName()) + " WHERE " + face +
                 SequenceToInOperatorSql(fontIDs.begin(), fontIDs.end(), false) + " AND " +
                 LibraryColumn(TWorkgroup::GetTypeColumnName()) +
                 TypeList({kWorkgroupType_LocalPersonal, kWorkgroupType_System,
                           kWorkgroupType_MasterGoogle, kWorkgroupType_FontServer,
                           kWorkgroupType_Cohortia}) +
                 ";"));
    if (rs.GetRowCount() > 0)
        CHK_SQL(rs.GetColumnAsTUInt32Set(TFaceWorkgroup::GetFontFaceFKColumnName(), exportableFontIDs));
    return 0;
}
