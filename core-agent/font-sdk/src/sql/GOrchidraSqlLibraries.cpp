// Libraries ("FontWorkgroup"): their rows and types, the fonts and users they
// hold, the users' permissions, their deletion and the all-server-fonts
// library.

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
#include "GScopedSqliteTransaction.h"
#include "GSqliteDatabase.h"
#include "GSqliteResultset.h"
#include "GSqliteSimpleOperator.h"

using OrchidraSql::DateText;
using OrchidraSql::EnumText;
using OrchidraSql::IdInList;
using OrchidraSql::IdJsonArray;
using OrchidraSql::LibraryMembersJoin;
using OrchidraSql::kLogId;
using OrchidraSql::PK;
using OrchidraSql::Qualified;

namespace
{
typedef GFontWorkgroupTableDef TWorkgroup;
typedef GFontWorkgroupUserTableDef TMembers;
typedef GFontWorkgroupUserPermissionsTableDef TPermissions;
// Two link tables hang off a library: TMembers ties users to it and points to a row of
// TPermissions, and TFaceWorkgroup ties faces to it.
typedef GFontFaceWorkgroupTableDef TFaceWorkgroup;
typedef GServerUserTableDef TUser;


}  // namespace

// The join gives one row per member, so a library with three members comes three times and one
// without members not at all. Callers have to narrow it to one user or use DISTINCT when they want
// libraries rather than memberships.
std::string OrchidraSql::LibraryMembersJoin()
{
    return TWorkgroup::GetTableName() + " JOIN " + TMembers::GetTableName() + " ON " +
           Qualified(TMembers::GetTableName(), TMembers::GetWorkgroupFKColumnName()) + " = " +
           Qualified(TWorkgroup::GetTableName(), PK());
}

// ---- Library rows and types ----

TUInt32 GOrchidraSql::InsertWorkgroupRow(TDatabasePtr& db, const std::string& strName,
                                         EWorkgroupType eType, const std::string& strCreatedBy,
                                         const GDateTime& creationDate,
                                         const std::string& strModifiedBy,
                                         const GDateTime& modificationDate, const GUuid& serverUuid,
                                         unsigned int serverVersion, unsigned int& workgroupID)
{
    CHK_SQL_DB(db);
    // An empty name is refused here and in RenameWorkgroup, so neither path can leave a library
    // without a name.
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, strName.empty(), CoreErrorCodes::kInvalidParam);
    // The column list fixes the order of the eight values bound below; a new column needs its
    // name, its placeholder and its value at the same position.
    const std::string sql =
        "INSERT INTO " + TWorkgroup::GetTableName() + " ( " + TWorkgroup::GetNameColumnName() + ", " +
        TWorkgroup::GetTypeColumnName() + ", " + TWorkgroup::GetCreatedByColumnName() + ", " +
        TWorkgroup::GetCreationDateColumnName() + ", " + TWorkgroup::GetModifiedByColumnName() + ", " +
        TWorkgroup::GetModificationDateColumnName() + ", " + TWorkgroup::GetServerUuidColumnName() +
        ", " + TWorkgroup::GetServerVersionColumnName() + " ) VALUES ( ?, ?, ?, ?, ?, ?, ?, ? ) ;";
    CHK_SQL(db->ExecNonQuery(sql, {strName, EnumText(eType), strCreatedBy,
                                   DateText(creationDate), strModifiedBy,
                                   DateText(modificationDate),
                                   serverUuid.GetString(), serverVersion}));
    // SQLite keeps one last row id per connection, so it is read right after the insert, before
    // any other insert can replace it.
    workgroupID = static_cast<unsigned int>(db->GetLastInsertRowID());
    return 0;
}

// Looks the type up first and inserts only when GetWorkgroupID answers kNotFound. If a library
// exists, its id is returned and strName is not used, so an existing library keeps its name. In
// the client modes the lookup accepts either personal type, so a request for one of them is also
// met by a library of the other.
TUInt32 GOrchidraSql::CreateDefaultLibrary(TDatabasePtr& db, const std::string& strName,
                                           EWorkgroupType eType, bool& bCreated,
                                           unsigned int& workgroupID)
{
    CHK_SQL_DB(db);
    const TUInt32 err = GetWorkgroupID(db, eType, workgroupID);
    if (err == 0)
    {
        bCreated = false;
        return 0;
    }
    // Any other failure of the lookup is the caller's to see: creating a
    // second library on a guess could duplicate a built-in one.
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, err != CoreErrorCodes::kNotFound, err);
    const GDateTime created;
    const GDateTime modified;
    // A built-in library has no user who made it, so both user columns get the dash text.
    const std::string& dash = GOrchidraCreatedModifiedByDateBaseTableDef::GetDashUserNameString();
    // Reached only after kNotFound. The empty UUID and the default version go in because this
    // library does not come from a server.
    CHK_SQL(InsertWorkgroupRow(db, strName, eType, dash, created, dash, modified, GUuid::kEmptyUuid,
                               GOrchidraServerBaseTableDef::kDefaultServerVersion, workgroupID));
    bCreated = true;
    return 0;
}

// Changes the name alone; the modifying user and date are written separately through
// UpdateWorkgroupModifiedByAndDate. An UPDATE that matches no row is not an error in SQLite, so an
// unknown id changes nothing and is not reported.
TUInt32 GOrchidraSql::RenameWorkgroup(TDatabasePtr& db, unsigned int workgroupID,
                                      const std::string& strName)
{
    CHK_SQL_DB(db);
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, strName.empty(), CoreErrorCodes::kInvalidParam);
    CHK_SQL(db->ExecNonQuery("UPDATE " + TWorkgroup::GetTableName() + " SET " +
                                 TWorkgroup::GetNameColumnName() + " = ?1 WHERE " + PK() + " = ?2 ;",
                             {strName, workgroupID}));
    return 0;
}

// The type decides which lookups find the library and whether its memberships are displayed, so a
// change here moves the library between those results. The number is stored as decimal text
// through EnumText, the same form the lookups bind.
TUInt32 GOrchidraSql::SetWorkgroupType(TDatabasePtr& db, unsigned int workgroupID,
                                       EWorkgroupType eType)
{
    CHK_SQL_DB(db);
    CHK_SQL(db->ExecNonQuery("UPDATE " + TWorkgroup::GetTableName() + " SET " +
                                 TWorkgroup::GetTypeColumnName() + " = ?1 WHERE " + PK() + " = ?2 ;",
                             {EnumText(eType), workgroupID}));
    return 0;
}

// Fixes the table and id column for libraries and leaves the rest, including the database check,
// to UpdateModifiedByAndDate.
TUInt32 GOrchidraSql::UpdateWorkgroupModifiedByAndDate(TDatabasePtr& db,
                                                       const std::string& strModifiedBy,
                                                       const GDateTime& modificationDate,
                                                       unsigned int workgroupID)
{
    CHK_SQL(UpdateModifiedByAndDate(db, TWorkgroup::GetTableName(), PK(), strModifiedBy,
                                    modificationDate, workgroupID));
    return 0;
}

// Serves any table that has the shared modified-by and modification-date columns. SQLite can bind
// values but not identifiers, which is why the names are concatenated after the schema check while
// user name, date and row id are bound.
TUInt32 GOrchidraSql::UpdateModifiedByAndDate(TDatabasePtr& db, const std::string& strTableName,
                                              const std::string& strIdColumnName,
                                              const std::string& strModifiedBy,
                                              const GDateTime& modificationDate, unsigned int rowID)
{
    CHK_SQL_DB(db);
    // The names go into the statement text, so they must be the schema's.
    const std::string modifiedBy = GOrchidraCreatedModifiedByDateBaseTableDef::GetModifiedByColumnName();
    const std::string modified =
        GOrchidraCreatedModifiedByDateBaseTableDef::GetModificationDateColumnName();
    // A table lacking one of the three columns ends here with kInvalidParam, before any statement
    // text is built.
    CHK_SQL(OrchidraSql::CheckSchemaNames(strTableName, {strIdColumnName, modifiedBy, modified}));
    CHK_SQL(db->ExecNonQuery("UPDATE " + strTableName + " SET " + modifiedBy + " = ?1, " + modified +
                                 " = ?2 WHERE " + strIdColumnName + " = ?3 ;",
                             {strModifiedBy, DateText(modificationDate), rowID}));
    return 0;
}

// Asks the list form for a single id, so an unknown library ends in its kNotFound and eType keeps
// the value the caller had.
TUInt32 GOrchidraSql::GetWorkgroupType(TDatabasePtr& db, unsigned int workgroupID,
                                       EWorkgroupType& eType)
{
    std::set<unsigned int> types;
    CHK_SQL(GetWorkgroupsTypes(db, TUInt32Vector(1, workgroupID), types));
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, types.size() != 1, CoreErrorCodes::kNotFound);
    eType = static_cast<EWorkgroupType>(*types.begin());
    return 0;
}

// Collects the types of the libraries without saying which library has which: three libraries of
// types 1, 1 and 7 give the set {1, 7}. It is all or nothing, since one unknown id fails the whole
// call, and an empty list fails as well.
TUInt32 GOrchidraSql::GetWorkgroupsTypes(TDatabasePtr& db, const TUInt32Vector& vWorkgroupIDs,
                                         std::set<unsigned int>& types)
{
    CHK_SQL_DB(db);
    GSqliteQuery query(false);
    CHK_SQL(query.AddColumn(GOrchidraColumnID::GetWorkgroupTypeColumnName()));
    query.AddTableToFromClause(TWorkgroup::GetTableName());
    // The check below counts one row per library, so the query must not merge equal types: two
    // libraries of the same type have to come back as two rows.
    boost::shared_ptr<GSqliteSimpleOperator> spIds(new GSqliteSimpleOperator());
    CHK_SQL(spIds->Init(GSqliteSimpleOperator::kOperator_In, TWorkgroup::GetTableName(), PK(),
                        vWorkgroupIDs));
    CHK_SQL(query.SetRootOperator(spIds));
    GSqliteResultset rs;
    CHK_SQL(db->ExecQuery(query, rs));
    // An id given twice is one library; one that names none is not found.
    const std::set<TUInt32> distinct(vWorkgroupIDs.begin(), vWorkgroupIDs.end());
    // Ids 4, 4 and 9 make two distinct ids and need two rows; if library 9 does not exist, one row
    // comes back and the call fails.
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, rs.GetRowCount() == 0 || rs.GetRowCount() != distinct.size(),
             CoreErrorCodes::kNotFound);
    // Cleared only now, so a failed lookup or a missing library leaves the caller's set as it was.
    types.clear();
    CHK_SQL(rs.GetColumnAsTUInt32Set(GOrchidraColumnID::GetWorkgroupTypeColumnName(), types));
    return 0;
}

// Unlike the vector form, this one empties the output before the lookup, so a failure leaves an
// empty set instead of the caller's old contents.
TUInt32 GOrchidraSql::GetWorkgroupsTypes(TDatabasePtr& db, const TUInt32Set& workgroupIDs,
                                         std::set<unsigned int>& types)
{
    types.clear();
    CHK_SQL(GetWorkgroupsTypes(db, TUInt32Vector(workgroupIDs.begin(), workgroupIDs.end()), types));
    return 0;
}

// Finds one library of the type. In the client modes a personal type is tied to the logged-in user
// through the membership join; every other request looks at the type alone, whoever the members
// are. The id is 0 whenever no library was found.
TUInt32 GOrchidraSql::GetWorkgroupID(TDatabasePtr& db, EWorkgroupType eType,
                                     unsigned int& workgroupID)
{
    CHK_SQL_DB(db);
    workgroupID = 0;
    bool bIsClient = false;
    CHK_SQL(GOrchidraConfig::GetIsClient(bIsClient));
    const std::string type = Qualified(TWorkgroup::GetTableName(), TWorkgroup::GetTypeColumnName());
    std::string sql = "SELECT " + Qualified(TWorkgroup::GetTableName(), PK()) + " FROM ";
    GSqliteBindValues params;
    // The two type tests are put in parentheses because AND binds tighter than OR in SQL; without
    // them the user condition would apply to the second type only, and another user's library
    // could be returned.
    if (bIsClient && (eType == kWorkgroupType_Personal || eType == kWorkgroupType_LocalPersonal))
    {
        // Either personal type will do: the one the logged-in user belongs to.
        sql += LibraryMembersJoin() + " WHERE ( " + type + " = ?1 OR " + type + " = ?2 ) AND " +
               Qualified(TMembers::GetTableName(), TMembers::GetUserFKColumnName()) + " = ( " +
               GetLoggedInUserIdQuery() + " )";
        // Both types are bound whichever one was asked for, so eType no longer matters in this
        // branch.
        params = {EnumText(kWorkgroupType_LocalPersonal), EnumText(kWorkgroupType_Personal)};
    }
    else
    {
        sql += TWorkgroup::GetTableName() + " WHERE " + type + " = ?1";
        params = {EnumText(eType)};
    }
    GSqliteResultset rs;
    // There is no ORDER BY, so when several libraries have the type it is not defined which of
    // them is returned. Use GetWorkgroupIDsForType where all of them count.
    CHK_SQL(db->ExecQuery(&rs, sql + " LIMIT 1 ;", params));
    // Logged at Debug only, since a missing library is a normal answer for CreateDefaultLibrary,
    // which then creates it.
    CHK_COND(GLogger::kLoggingLevel_Debug, kLogId, rs.GetRowCount() == 0, CoreErrorCodes::kNotFound);
    CHK_SQL(rs.GetValue(0, 0u, workgroupID));
    return 0;
}

// Returns the libraries of the type for all users. Even for the personal types there is no
// membership filter in the client modes, which is the difference from GetWorkgroupID.
TUInt32 GOrchidraSql::GetWorkgroupIDsForType(TDatabasePtr& db, EWorkgroupType eType,
                                             TUInt32Vector& vWorkgroupIDs)
{
    CHK_SQL_DB(db);
    CHK_SQL(OrchidraSql::QueryIds(db,
                                  "SELECT " + PK() + " FROM " + TWorkgroup::GetTableName() + " WHERE " +
                                      TWorkgroup::GetTypeColumnName() + " = ?1 ;",
                                  {EnumText(eType)}, vWorkgroupIDs));
    return 0;
}

TUInt32 GOrchidraSql::GetWorkgroupIDsByTypes(TDatabasePtr& db,
                                             const std::set<EWorkgroupType>& types,
                                             TUInt32Vector& vWorkgroupIDs)
{
    CHK_SQL_DB(db);
    // No types would leave nothing to put into the IN list, so an empty set is treated as a
    // caller's mistake and not as an empty result.
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, types.empty(), CoreErrorCodes::kInvalidParam);
    std::vector<std::string> typeTexts;
    for (EWorkgroupType eType : types)
        typeTexts.push_back(EnumText(eType));
    // The list holds the types as quoted texts, the form in which EnumText stores them. Writing
    // them into the statement needs no binding because they are decimal numbers made from the
    // enumeration.
    CHK_SQL(OrchidraSql::QueryIds(db,
                                  "SELECT DISTINCT " + PK() + " FROM " + TWorkgroup::GetTableName() +
                                      " WHERE " + TWorkgroup::GetTypeColumnName() +
                                      SequenceToInOperatorSql(typeTexts.begin(), typeTexts.end(), true) +
                                      ";",
                                  {}, vWorkgroupIDs));
    return 0;
}

// ---- Lookups used across subjects ----

TUInt32 GOrchidraSql::GetSystemFontsWorkgroupId(TDatabasePtr& db, unsigned int& workgroupID)
{
    // Set to 0 before anything can fail, so a caller that gets an error does not keep a stale id.
    workgroupID = 0;
    CHK_SQL_DB(db);
    GSqliteResultset rs;
    CHK_SQL(db->ExecQuery(&rs,
                          "SELECT " + PK() + " FROM " + TWorkgroup::GetTableName() + " WHERE " +
                              TWorkgroup::GetTypeColumnName() + " = ?1 ;",
                          {EnumText(kWorkgroupType_System)}));
    // Exactly one system library is expected. Where GetWorkgroupID would quietly take one of
    // several with LIMIT 1, a second row here is kFatalError.
    CHK_SQL_ONE_ROW(rs, GLogger::kLoggingLevel_Debug, CoreErrorCodes::kFatalError);
    CHK_SQL(rs.GetValue(0, 0u, workgroupID));
    return 0;
}

// Finds the permission row through the user's membership of the library. kNotFound therefore means
// that the user is not a member, and both callers here rely on telling it from other failures:
// AddUsersToWorkgroup creates the rows then, and SetWorkgroupUserPermissions does nothing.
TUInt32 GOrchidraSql::GetWorkgroupUserPermissionsID(TDatabasePtr& db, unsigned int userID,
                                                    unsigned int workgroupID,
                                                    unsigned int& permissionsID)
{
    CHK_SQL_DB(db);
    const std::string& fk = TMembers::GetFontWorkgroupUserPermissionsFKColumnName();
    GSqliteResultset rs;
    CHK_SQL(db->ExecQuery(&rs,
                          "SELECT " + fk + " FROM " + TMembers::GetTableName() + " WHERE " +
                              TMembers::GetWorkgroupFKColumnName() + " = ?1 AND " +
                              TMembers::GetUserFKColumnName() + " = ?2 ;",
                          {workgroupID, userID}));
    // Several rows for one user and library would leave it open which permissions apply, so that
    // is an error and not a choice of the first.
    CHK_SQL_ONE_ROW(rs, GLogger::kLoggingLevel_Debug, CoreErrorCodes::kFatalError);
    CHK_SQL(rs.GetValue(0, fk, permissionsID));
    return 0;
}

TUInt32 GOrchidraSql::GetUserName(TDatabasePtr& db, unsigned int userID, std::string& strUserName)
{
    CHK_SQL_DB(db);
    // The old text is dropped first, so a failed lookup cannot pass for a name.
    strUserName.clear();
    GSqliteQuery query(false);
    CHK_SQL(query.AddColumn(GOrchidraColumnID::GetUserIdNameColumnName()));
    query.AddTableToFromClause(TUser::GetTableName());
    boost::shared_ptr<GSqliteSimpleOperator> spId(new GSqliteSimpleOperator());
    CHK_SQL(spId->Init(GSqliteSimpleOperator::kOperator_Equals, TUser::GetTableName(), PK(), userID));
    CHK_SQL(query.SetRootOperator(spId));
    GSqliteResultset rs;
    CHK_SQL(db->ExecQuery(query, rs));
    // A missing user is logged at Error here, unlike the Debug level of the membership lookup
    // above, because the caller is expected to hold the id of an existing user.
    CHK_SQL_ONE_ROW(rs, GLogger::kLoggingLevel_Error, CoreErrorCodes::kFatalError);
    CHK_SQL(rs.GetValue(0, 0u, strUserName));
    return 0;
}

// ---- Fonts in libraries ----

TUInt32 GOrchidraSql::AddFontsToWorkgroup(TDatabasePtr& db, const std::vector<SFontAddedInfo>& vFonts,
                                          unsigned int workgroupID)
{
    CHK_SQL_DB(db);
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, vFonts.empty(), CoreErrorCodes::kInvalidParam);
    GScopedSqliteTransaction transaction;
    // InsertRows may need several statements, for instance three for 1200 fonts. The transaction
    // keeps a failure in the last from leaving the fonts of the first two in the library.
    CHK_SQL(transaction.Begin(db, GScopedSqliteTransaction::kChangeRecordingMode_InheritOrDontRecord));
    // A face already in the library is skipped, row by row.
    std::vector<GSqliteBindValues> rows;
    // The values of each row must stand in the order of the column list below: face, library,
    // web-font UUID.
    rows.reserve(vFonts.size());
    for (const SFontAddedInfo& font : vFonts)
        rows.push_back({font.nFontID, workgroupID, font.webFontUUID.GetString()});
    CHK_SQL(OrchidraSql::InsertRows(db,
                                    "INSERT OR IGNORE INTO " + TFaceWorkgroup::GetTableName() + " ( " +
                                        TFaceWorkgroup::GetFontFaceFKColumnName() + ", " +
                                        TFaceWorkgroup::GetWorkgroupFKColumnName() + ", " +
                                        TFaceWorkgroup::GetWebFontUUIDColumnName() + " ) VALUES",
                                    rows));
    CHK_SQL(transaction.Commit());
    return 0;
}

// Copies memberships inside the database without reading the faces into memory. Grouping by face
// makes one new row of a face that is in several source libraries: if face 5 is in libraries 2 and
// 3, it is inserted once, with the smaller of the two web-font UUID texts. No source libraries is
// a success that changes nothing.
TUInt32 GOrchidraSql::AddFontsToWorkgroupFromWorkgroups(TDatabasePtr& db, unsigned int workgroupID,
                                                        TUInt32Vector vFromWorkgroups)
{
    CHK_SQL_DB(db);
    if (vFromWorkgroups.empty())
        return 0;
    GScopedSqliteTransaction transaction;
    CHK_SQL(transaction.Begin(db, GScopedSqliteTransaction::kChangeRecordingMode_InheritOrDontRecord));
    // The insert names no columns: it follows the declared column order
    // (face, library, web-font UUID, uploaded).
    const std::string& face = TFaceWorkgroup::GetFontFaceFKColumnName();
    const std::string& library = TFaceWorkgroup::GetWorkgroupFKColumnName();
    // The alias of ?1 has the same name as the column in the WHERE clause. SQLite resolves such a
    // name to the table's column first, so the filter tests the source libraries and not the
    // target. A column added to the table needs a value in this SELECT too, at its declared
    // position.
    const std::string sql = "INSERT INTO " + TFaceWorkgroup::GetTableName() + " SELECT " + face +
                            ", ?1 AS " + library + ", min(" +
                            TFaceWorkgroup::GetWebFontUUIDColumnName() + "), 0 FROM " +
                            TFaceWorkgroup::GetTableName() + " WHERE " + library +
                            IdInList(vFromWorkgroups) + " GROUP BY " + face + " ;";
    CHK_SQL(db->ExecNonQuery(sql, {workgroupID}));
    CHK_SQL(transaction.Commit());
    return 0;
}

// Answers whether at least one of the libraries holds the face, not which one. The first match is
// enough, hence LIMIT 1.
TUInt32 GOrchidraSql::IsFontInWorkgroups(TDatabasePtr& db, unsigned int fontID,
                                         const TUInt32Vector& workgroupIDs,
                                         bool& bIsFontInWorkgroup)
{
    CHK_SQL_DB(db);
    // Set before the query so that a failure leaves the answer at false.
    bIsFontInWorkgroup = false;
    const std::string& library = TFaceWorkgroup::GetWorkgroupFKColumnName();
    GSqliteResultset rs;
    CHK_SQL(db->ExecQuery(&rs,
                          "SELECT " + library + " FROM " + TFaceWorkgroup::GetTableName() + " WHERE " +
                              TFaceWorkgroup::GetFontFaceFKColumnName() + " = ?1 AND " + library +
                              IdInList(workgroupIDs) + " LIMIT 1 ;",
                          {fontID}));
    bIsFontInWorkgroup = rs.GetRowCount() > 0;
    return 0;
}

namespace
{
// " FROM FontFace JOIN <links> JOIN FontWorkgroup ... WHERE FontFace.id
// <faceCondition> AND ...": the displayed library memberships of the faces
// that the condition selects, in the client modes only the logged-in user's.
std::string DisplayedMembershipsOf(const std::string& faceCondition, bool bIsClient)
{
    // Both membership queries take their FROM and WHERE parts from here, so they agree on which
    // memberships count. The text has no closing semicolon, because one caller still adds an ORDER
    // BY. The parameter ?1 belongs to the caller's face condition; everything else is written into
    // the text.
    typedef GFontFaceTableDef TFace;
    const std::string& workgroup = TWorkgroup::GetTableName();
    const std::string& face = TFace::GetTableName();
    const std::string& link = TFaceWorkgroup::GetTableName();
    const std::string linkLibrary = Qualified(link, TFaceWorkgroup::GetWorkgroupFKColumnName());
    std::string sql = " FROM " + face + " JOIN " + link + " ON " +
                      Qualified(link, TFaceWorkgroup::GetFontFaceFKColumnName()) + " = " + Qualified(face, PK()) +
                      " JOIN " + workgroup + " ON " + Qualified(workgroup, PK()) + " = " + linkLibrary;
    // This join gives a row for each member of a library; the user condition added to the WHERE
    // clause below cuts that down to one user. The two parts must stay together, or a library with
    // five members would show up five times.
    if (bIsClient)
        sql += " JOIN " + TMembers::GetTableName() + " ON " + linkLibrary + " = " +
               Qualified(TMembers::GetTableName(), TMembers::GetWorkgroupFKColumnName());
    // The condition is appended directly to the column name, so it has to start with a space and
    // an operator, as " = ?1" does.
    sql += " WHERE " + Qualified(face, PK()) + faceCondition;
    if (bIsClient)
        sql += " AND " + Qualified(TMembers::GetTableName(), TMembers::GetUserFKColumnName()) + " = " +
               GOrchidraSql::GetLoggedInUserIdOrNoUserIdQuery();
    // The two types left out are those that CreateAllServerFontsWorkgroup creates. A face that is
    // only in such a library counts as having no displayed membership.
    sql += " AND " + Qualified(workgroup, TWorkgroup::GetTypeColumnName()) + " NOT IN ( '" +
           EnumText(kWorkgroupType_AllServerFonts) + "', '" + EnumText(kWorkgroupType_WorkgroupAdmin) + "' )";
    return sql;
}
}  // namespace

// Gives one row per displayed library of the face. The face's own values, who added it and when,
// are the same in each row. A face without such libraries gives an empty result and success.
TUInt32 GOrchidraSql::GetFontWorkgroupMembershipInfo(TDatabasePtr& db, unsigned int fontID,
                                                     GSqliteResultset& rs)
{
    CHK_SQL_DB(db);
    bool bIsClient = false;
    CHK_SQL(GOrchidraConfig::GetIsClient(bIsClient));
    typedef GFontFaceTableDef TFace;
    const std::string& workgroup = TWorkgroup::GetTableName();
    const std::string& face = TFace::GetTableName();
    // The type is compared as text here (no collation named), so 10 and 11
    // sort between 1 and 2; names case-insensitively within a type.
    const std::string sql =
        "SELECT " + TWorkgroup::GetNameColumnName() + " AS " + GOrchidraColumnID::GetWorkgroupNameColumnName() + ", " +
        Qualified(workgroup, TWorkgroup::GetTypeColumnName()) + " AS " +
        GOrchidraColumnID::GetWorkgroupTypeColumnName() + ", " + Qualified(face, TFace::GetAddedByColumnName()) +
        " AS " + GOrchidraColumnID::GetFontAddedByColumnName() + ", " +
        Qualified(face, TFace::GetDateAddedColumnName()) + " AS " + GOrchidraColumnID::GetDateAddedColumnName() + ", " +
        Qualified(workgroup, TWorkgroup::GetServerUuidColumnName()) + " AS " +
        GOrchidraColumnID::GetWorkgroupUuidColumnName() + ", " + Qualified(workgroup, PK()) + " AS " +
        GOrchidraColumnID::GetWorkgroupIdColumnName() + DisplayedMembershipsOf(" = ?1", bIsClient) + " ORDER BY " +
        GOrchidraColumnID::GetWorkgroupTypeColumnName() + " ASC, " + GOrchidraColumnID::GetWorkgroupNameColumnName() +
        " COLLATE StringNoCase ASC ;";
    // StringNoCase is not one of SQLite's built-in collations, so it must be registered on this
    // connection or the statement cannot be prepared.
    CHK_SQL(db->ExecQuery(&rs, sql, {fontID}));
    return 0;
}

// Answers for many faces with one query what GetFontWorkgroupMembershipInfo would show face by
// face: the output is the subset of the given faces that have at least one displayed membership.
// Faces left out have none, or do not exist.
TUInt32 GOrchidraSql::GetFacesWithWorkgroupMembership(TDatabasePtr& db, const std::vector<TUInt32>& fontIDs,
                                                      std::set<TUInt32>& withMembership)
{
    withMembership.clear();
    CHK_SQL_DB(db);
    if (fontIDs.empty())
        return 0;
    bool bIsClient = false;
    CHK_SQL(GOrchidraConfig::GetIsClient(bIsClient));
    // A face in two displayed libraries is joined twice, so DISTINCT reduces it to one row. The
    // ids are bound as one JSON text, which keeps the statement the same for any number of faces.
    const std::string sql = "SELECT DISTINCT " + Qualified(GFontFaceTableDef::GetTableName(), PK()) + " AS " + PK() +
                            DisplayedMembershipsOf(" IN ( SELECT value FROM json_each( ?1 ) )", bIsClient) + " ;";
    GSqliteResultset rs;
    CHK_SQL(db->ExecQuery(&rs, sql, {IdJsonArray(fontIDs)}));
    if (rs.GetRowCount() > 0)
        CHK_SQL(rs.GetColumnAsTUInt32Set(PK(), withMembership));
    return 0;
}

// Requires a session: without a logged-in user the call fails with kError and the list stays
// empty. The libraries found are not limited to those of that user.
TUInt32 GOrchidraSql::GetAllWorkgroupAdminWorkgroupIDs(TDatabasePtr& db,
                                                       TUInt32Vector& vWorkgroupIDs)
{
    vWorkgroupIDs.clear();
    CHK_SQL_DB(db);
    bool bLoggedIn = false;
    CHK_SQL(GetIsLoggedIn(db, bLoggedIn));
    CHK_TRUE(GLogger::kLoggingLevel_Error, kLogId, bLoggedIn, CoreErrorCodes::kError);
    CHK_SQL(GetWorkgroupIDsForType(db, kWorkgroupType_WorkgroupAdmin, vWorkgroupIDs));
    return 0;
}

// The CASE counts the memberships in libraries of other types, and HAVING keeps the faces where
// that count is 0. A face in a library of type 7 and one of type 1 sums to 0 + 1 = 1 and is left
// out; a face only in a library of type 7 sums to 0 and is returned. The login is required, but
// the user examined is the one passed in. Nothing is deleted here.
TUInt32 GOrchidraSql::GetFontsToRemoveFromWorkgroupAdminWorkgroup(TDatabasePtr& db,
                                                                  unsigned int userID,
                                                                  TUInt32Vector& vFontsToRemove)
{
    vFontsToRemove.clear();
    CHK_SQL_DB(db);
    bool bLoggedIn = false;
    CHK_SQL(GetIsLoggedIn(db, bLoggedIn));
    CHK_TRUE(GLogger::kLoggingLevel_Error, kLogId, bLoggedIn, CoreErrorCodes::kError);
    const std::string& link = TFaceWorkgroup::GetTableName();
    const std::string linkLibrary = Qualified(link, TFaceWorkgroup::GetWorkgroupFKColumnName());
    const std::string face = Qualified(link, TFaceWorkgroup::GetFontFaceFKColumnName());
    // Of the faces in the user's libraries, those whose every such
    // membership lies in a library of type 7.
    const std::string sql =
        "SELECT " + face + " AS " + TFaceWorkgroup::GetFontFaceFKColumnName() + " FROM " + link +
        " JOIN " + TWorkgroup::GetTableName() + " ON " + Qualified(TWorkgroup::GetTableName(), PK()) +
        " = " + linkLibrary + " JOIN " + TMembers::GetTableName() + " ON " +
        Qualified(TMembers::GetTableName(), TMembers::GetWorkgroupFKColumnName()) + " = " +
        linkLibrary + " WHERE " + Qualified(TMembers::GetTableName(), TMembers::GetUserFKColumnName()) +
        " = ?1 GROUP BY " + face + " HAVING SUM( CASE WHEN " +
        Qualified(TWorkgroup::GetTableName(), TWorkgroup::GetTypeColumnName()) + " = ?2 THEN 0 ELSE 1 END ) = 0 ;";
    GSqliteResultset rs;
    CHK_SQL(db->ExecQuery(&rs, sql, {userID, EnumText(kWorkgroupType_WorkgroupAdmin)}));
    // Without rows the vector simply stays empty as cleared above, which is a success.
    if (rs.GetRowCount() > 0)
        CHK_SQL(rs.GetColumnAsTUInt32Vector(TFaceWorkgroup::GetFontFaceFKColumnName(), vFontsToRemove));
    return 0;
}

// ---- Users and permissions ----

TUInt32 GOrchidraSql::AddUsersToWorkgroup(TDatabasePtr& db, const TUInt32Vector& vUserIds,
                                          unsigned int workgroupID)
{
    // A member row points to a permission row, so the permission row has to exist first. A user
    // who is already a member keeps both rows and with them the permissions set earlier. The call
    // can therefore be repeated, and a user listed twice is added once.
    CHK_SQL_DB(db);
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, vUserIds.empty(), CoreErrorCodes::kInvalidParam);
    GScopedSqliteTransaction transaction;
    CHK_SQL(transaction.Begin(db, GScopedSqliteTransaction::kChangeRecordingMode_InheritOrDontRecord));
    // Only the flag for adding fonts is named; the other flags of the new row take the defaults of
    // the table until SetWorkgroupUserPermissions writes them.
    const std::string newPermissions = "INSERT OR IGNORE INTO " + TPermissions::GetTableName() +
                                       " ( " + TPermissions::GetCanAddFontsColumnName() +
                                       " ) VALUES (" + BoolToSqlString(false) + "); ";
    const std::string newMember = "INSERT OR IGNORE INTO " + TMembers::GetTableName() + " ( " +
                                  TMembers::GetUserFKColumnName() + ", " +
                                  TMembers::GetWorkgroupFKColumnName() + ", " +
                                  TMembers::GetFontWorkgroupUserPermissionsFKColumnName() +
                                  " ) VALUES ( ?, ?, ? ) ; ";
    for (unsigned int userID : vUserIds)
    {
        unsigned int permissionsID = 0;
        // Asked before anything is inserted: creating a permission row for a user who is already a
        // member would leave that row without a member pointing to it.
        const TUInt32 err = GetWorkgroupUserPermissionsID(db, userID, workgroupID, permissionsID);
        if (err == CoreErrorCodes::kNotFound)
        {
            CHK_SQL(db->ExecNonQuery(newPermissions));
            // Read before the member row is inserted, since that insert would replace the last row
            // id.
            permissionsID = static_cast<unsigned int>(db->GetLastInsertRowID());
        }
        else
        {
            // Passes when the membership was found; any other failure ends the call before the
            // commit, so users handled earlier in the loop are not kept either.
            CHK_SQL(err);
        }
        // For an existing member OR IGNORE leaves the row untouched, so this needs no branch of
        // its own.
        CHK_SQL(db->ExecNonQuery(newMember, {userID, workgroupID, permissionsID}));
    }
    CHK_SQL(transaction.Commit());
    return 0;
}

// Overwrites all nineteen flags of the one permission row, so a caller who wants to change a
// single flag must pass the current values of the others. The permission row is reached through
// the membership, which means the user has to be added to the library first.
TUInt32 GOrchidraSql::SetWorkgroupUserPermissions(
    TDatabasePtr& db, unsigned int userID, unsigned int workgroupID, bool canAddFonts,
    bool canActivateFonts, bool canDeleteFonts, bool canExportFonts, bool canCreateSharedSets,
    bool canModifyAnySharedSet, bool canCreateServerPermActiveSets, bool canRenameFamily,
    bool canRegroupFamily, bool canApplyKeywords, bool canApplyStyles, bool canApplyClassifications,
    bool canApplyFoundries, bool canApplyLicenses, bool canModStylesList,
    bool canModClassificationsList, bool canModKeywordsList, bool canModFoundryList,
    bool isWorkgroupAdmin)
{
    CHK_SQL_DB(db);
    unsigned int permissionsID = 0;
    const TUInt32 err = GetWorkgroupUserPermissionsID(db, userID, workgroupID, permissionsID);
    // For a user who is not a member this is a success without any change, so the return code does
    // not tell whether permissions were written.
    if (err == CoreErrorCodes::kNotFound)
        return 0;
    CHK_SQL(err);
    // The argument order differs from the columns': one table pairs them.
    const struct
    {
        // Column and value stand side by side so that the order of the entries does not matter. A
        // new flag needs an entry here as well as a parameter; without the entry the column would
        // silently keep its old value.
        const std::string& column;
        bool value;
    } kFlags[] = {
        {TPermissions::GetCanAddFontsColumnName(), canAddFonts},
        {TPermissions::GetCanActivateFontsColumnName(), canActivateFonts},
        {TPermissions::GetCanDeleteFontsColumnName(), canDeleteFonts},
        {TPermissions::GetCanExportFontsColumnName(), canExportFonts},
        {TPermissions::GetCanCreateSharedSetsColumnName(), canCreateSharedSets},
        {TPermissions::GetCanModifyAnySharedSetColumnName(), canModifyAnySharedSet},
        {TPermissions::GetCanCreateServerPermActiveSetsColumnName(), canCreateServerPermActiveSets},
        {TPermissions::GetCanRenameFamilyColumnName(), canRenameFamily},
        {TPermissions::GetCanRegroupFamilyColumnName(), canRegroupFamily},
        {TPermissions::GetCanModStylesListColumnName(), canModStylesList},
        {TPermissions::GetCanModClassificationsListColumnName(), canModClassificationsList},
        {TPermissions::GetCanModKeywordsListColumnName(), canModKeywordsList},
        {TPermissions::GetCanModFoundryListColumnName(), canModFoundryList},
        {TPermissions::GetCanApplyStylesColumnName(), canApplyStyles},
        {TPermissions::GetCanApplyClassificationsColumnName(), canApplyClassifications},
        {TPermissions::GetCanApplyLicensesColumnName(), canApplyLicenses},
        {TPermissions::GetCanApplyFoundriesColumnName(), canApplyFoundries},
        {TPermissions::GetCanApplyKeywordsColumnName(), canApplyKeywords},
        {TPermissions::GetIsWorkgroupAdminColumnName(), isWorkgroupAdmin},
    };
    std::string sql = "UPDATE " + TPermissions::GetTableName() + " SET ";
    // Comparing the address with the start of the array finds the first entry, the only one
    // without a comma in front.
    for (const auto& flag : kFlags)
        sql += (&flag == kFlags ? "" : ", ") + flag.column + " = " + BoolToSqlString(flag.value);
    // The flags are part of the text, so the permission row's id is the only bound value.
    CHK_SQL(db->ExecNonQuery(sql + " WHERE " + PK() + " = ?1 ;", {permissionsID}));
    return 0;
}

// ---- Deleting libraries and web users ----

TUInt32 GOrchidraSql::DeleteWorkgroups(TDatabasePtr& db, const TUInt32Vector& vWorkgroupIDs)
{
    // Removes the libraries with their sets, memberships and links to faces; the faces themselves
    // stay. Everything runs in one transaction, so a failure midway does not leave a library
    // without its sets or members.
    CHK_SQL_DB(db);
    GScopedSqliteTransaction transaction;
    CHK_SQL(transaction.Begin(db, GScopedSqliteTransaction::kChangeRecordingMode_InheritOrDontRecord));
    // One list serves the five statements that select by library. The cleanup of permission rows
    // does not use it: it removes each row that no member refers to, whichever library it once
    // belonged to.
    const std::string ids = IdInList(vWorkgroupIDs);
    // The set links are found through the sets before the sets go, and the
    // orphaned permission rows after the libraries' user links are gone.
    const std::string statements[] = {
        "DELETE FROM " + TFaceWorkgroup::GetTableName() + " WHERE " +
            TFaceWorkgroup::GetWorkgroupFKColumnName() + ids + ";",
        "DELETE FROM " + GFontFaceSetTableDef::GetTableName() + " WHERE " +
            GFontFaceSetTableDef::GetSetFKColumnName() + " IN ( SELECT " + PK() + " FROM " +
            GFontSetTableDef::GetTableName() + " WHERE " +
            GFontSetTableDef::GetWorkgroupFKColumnName() + ids + ");",
        "DELETE FROM " + GFontSetTableDef::GetTableName() + " WHERE " +
            GFontSetTableDef::GetWorkgroupFKColumnName() + ids + ";",
        "DELETE FROM " + TMembers::GetTableName() + " WHERE " + TMembers::GetWorkgroupFKColumnName() +
            ids + ";",
        "DELETE FROM " + TPermissions::GetTableName() + " WHERE " + PK() + " NOT IN ( SELECT " +
            TMembers::GetFontWorkgroupUserPermissionsFKColumnName() + " FROM " +
            TMembers::GetTableName() + " );",
        "DELETE FROM " + TWorkgroup::GetTableName() + " WHERE " + PK() + ids + ";",
    };
    // The array order is the execution order. The cleanup's NOT IN also relies on each member row
    // holding a permission id, as AddUsersToWorkgroup writes it: in SQL a single NULL in the
    // subquery keeps the test from ever being true, and no row would go.
    for (const std::string& statement : statements)
        CHK_SQL(db->ExecNonQuery(statement));
    CHK_SQL(transaction.Commit());
    return 0;
}

TUInt32 GOrchidraSql::DeleteWebUsersServers(TDatabasePtr& db)
{
    CHK_SQL_DB(db);
    bool bIsClient = false;
    CHK_SQL(GOrchidraConfig::GetIsClient(bIsClient));
    // Refused in the client modes, before the transaction is opened and anything is touched.
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, bIsClient, CoreErrorCodes::kNotSupported);
    GScopedSqliteTransaction transaction;
    CHK_SQL(transaction.Begin(db, GScopedSqliteTransaction::kChangeRecordingMode_InheritOrDontRecord));
    // Referring rows go before the rows they refer to: the schema's triggers
    // refuse to delete a user that the session still names.
    const std::string* const tables[] = {
        &TMembers::GetTableName(),
        &TPermissions::GetTableName(),
        &GUserSettingsTableDef::GetTableName(),
        &GServerSessionTableDef::GetTableName(),
        &TUser::GetTableName(),
        &GServerTableDef::GetTableName(),
    };
    // The deletes have no WHERE clause and empty the six tables completely, in array order.
    // Library rows and their links to faces are not among them, so the libraries remain but
    // without members. A failure returns before the commit.
    for (const std::string* table : tables)
        CHK_SQL(db->ExecNonQuery("DELETE FROM " + *table + " ;"));
    CHK_SQL(transaction.Commit());
    return 0;
}

// ---- The all-server-fonts library ----

TUInt32 GOrchidraSql::GetAllServerFontsWorkgroupID(TDatabasePtr& db, bool bForLoggedInUser,
                                                   EWorkgroupType eType, unsigned int& workgroupID)
{
    // Searches in one of two ways. For the logged-in user it finds a library of the given type
    // that this user belongs to; otherwise it finds a library that has a member from the logged-in
    // user's server, whether or not the user is a member too. Both ways need a session and fail
    // with kError without one.
    CHK_SQL_DB(db);
    bool bLoggedIn = false;
    CHK_SQL(GetIsLoggedIn(db, bLoggedIn));
    CHK_TRUE(GLogger::kLoggingLevel_Error, kLogId, bLoggedIn, CoreErrorCodes::kError);
    const std::string& user = TUser::GetTableName();
    // In the server case each member from that server gives a row, so ten users sharing one
    // library would give ten. DISTINCT makes them one, which the check for more than one row
    // depends on.
    std::string sql = "SELECT DISTINCT " + Qualified(TWorkgroup::GetTableName(), PK()) + " FROM " +
                      LibraryMembersJoin() + " JOIN " + user + " ON " + Qualified(user, PK()) +
                      " = " + Qualified(TMembers::GetTableName(), TMembers::GetUserFKColumnName()) +
                      " WHERE " + Qualified(TWorkgroup::GetTableName(), TWorkgroup::GetTypeColumnName()) +
                      " = ?1 AND ";
    if (bForLoggedInUser)
        sql += Qualified(user, PK()) + " = ( " + GetLoggedInUserIdQuery() + " ) ;";
    else
        sql += Qualified(user, TUser::GetServerFKColumnName()) + " = ( " + GetLoggedInServerIdQuery() +
               " ) ;";
    // Without the user the library is always the server's type-0 library.
    const EWorkgroupType eSought = bForLoggedInUser ? eType : kWorkgroupType_AllServerFonts;
    GSqliteResultset rs;
    CHK_SQL(db->ExecQuery(&rs, sql, {EnumText(eSought)}));
    // Two different libraries leave no way to tell which is meant, so this is an error and not a
    // pick of the first.
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, rs.GetRowCount() > 1, CoreErrorCodes::kError);
    // Kept at Debug because CreateAllServerFontsWorkgroup takes this code as the sign to create
    // the library.
    CHK_COND(GLogger::kLoggingLevel_Debug, kLogId, rs.GetRowCount() == 0, CoreErrorCodes::kNotFound);
    CHK_SQL(rs.GetValue(0, 0u, workgroupID));
    return 0;
}

// Finds or creates the library, makes the logged-in user a member and then writes that user's
// permissions. An administrator shares one library per server, so a second administrator joins the
// one the first created; any other user gets a library of their own. On a repeated call the
// library and membership are reused and only the permissions are written again.
TUInt32 GOrchidraSql::CreateAllServerFontsWorkgroup(TDatabasePtr& db, const GUuid& serverUuid,
                                                    unsigned int& workgroupID)
{
    CHK_SQL_DB(db);
    GScopedSqliteTransaction transaction;
    CHK_SQL(transaction.Begin(db, GScopedSqliteTransaction::kChangeRecordingMode_InheritOrDontRecord));
    bool admin = false;
    CHK_SQL(GetIsLoggedInUserServerAdmin(db, admin));
    const EWorkgroupType eType = admin ? kWorkgroupType_AllServerFonts : kWorkgroupType_WorkgroupAdmin;
    // An administrator's search goes by server, anybody else's by the user, which is why admin is
    // negated here. Searching by server for an ordinary user would find the shared library instead
    // of the user's own.
    const TUInt32 err = GetAllServerFontsWorkgroupID(db, !admin, eType, workgroupID);
    if (err == CoreErrorCodes::kNotFound)
    {
        const std::string& blank = GOrchidraCreatedModifiedByDateBaseTableDef::GetDashUserNameString();
        const std::string& name = admin ? GFontManagerConstants::GetAllServerFontsWorkgroupNameStr()
                                        : GFontManagerConstants::GetMyFontsWorkgroupNameStr();
        // The library belongs to a server, so it gets that server's UUID, unlike the empty one in
        // CreateDefaultLibrary. The dates are left empty.
        CHK_SQL(InsertWorkgroupRow(db, name, eType, blank, GDateTime::kEmptyDateTime, blank,
                                   GDateTime::kEmptyDateTime, serverUuid,
                                   GOrchidraServerBaseTableDef::kDefaultServerVersion, workgroupID));
    }
    else
    {
        // Passes when the library was found, with workgroupID already set by the lookup; any other
        // failure ends the call before the commit.
        CHK_SQL(err);
    }
    unsigned int userID = GServerUserTableDef::kNoUserId;
    CHK_SQL(GetLoggedInUserID(db, userID));
    // Has to come before the permissions: SetWorkgroupUserPermissions changes nothing for a user
    // who is not yet a member and would still report success.
    CHK_SQL(AddUsersToWorkgroup(db, TUInt32Vector(1, userID), workgroupID));
    // Activation for everybody; the administrator also deletes, exports,
    // renames, regroups, applies and edits the attribute lists.
    CHK_SQL(SetWorkgroupUserPermissions(db, userID, workgroupID, false, true, admin, admin, false,
                                        false, false, admin, admin, admin, admin, admin, admin, admin,
                                        admin, admin, admin, admin, false));
    // Committed only after the last step, so that a failure does not leave a new library without
    // its member or permissions.
    CHK_SQL(transaction.Commit());
    return 0;
}
