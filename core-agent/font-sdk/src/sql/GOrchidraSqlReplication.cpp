// Replication bookkeeping: each user's datastore and change number, the
// ETags of server resources, and the upload flags of what the server has
// not received yet.

#include "GOrchidraSql.h"

#include "GFavoriteTableDef.h"
#include "GFontFaceTableDef.h"
#include "GFontFaceWorkgroupTableDef.h"
#include "GFontSetTableDef.h"
#include "GOrchidraAttributeTableDefs.h"
#include "GOrchidraColumnID.h"
#include "GOrchidraSettingsTableDefs.h"
#include "GOrchidraSqlInternal.h"
#include "GSqliteResultset.h"
#include "GStringUtils.h"
#include "GUploadedServerTableDef.h"

using namespace OrchidraSql;

namespace
{
typedef GServerUserTableDef TUser;
typedef GReplicationETagsTableDef TETags;
// Its upload flag and "date_updated" column names also serve for tables that callers pass in by
// name, so those tables must use the same column names.
typedef GUploadedServerTableDef TUpload;
typedef GFontFaceWorkgroupTableDef TFaceWorkgroup;
typedef GFontFaceSetTableDef TFaceSet;
typedef GFontSmartSetTableDef TSmartSet;
typedef GFavoriteTableDef TFavorite;

// The rowid of a link table, which has no id column of its own.
const char* const kRowId = "rowid";

// Builds the IN list for a library type test. The type column is compared with the text of each
// enum value rather than its number, so the values go through EnumText first.
std::string EnumList(std::initializer_list<EWorkgroupType> types)
{
    std::vector<std::string> texts;
    for (EWorkgroupType eType : types)
        texts.push_back(EnumText(eType));
    return SequenceToInOperatorSql(texts.begin(), texts.end(), true);
}

// The logged-in user's id; kNotFound when nobody is logged in.
TUInt32 RequireLoggedInUser(GOrchidraSql::TDatabasePtr& db, unsigned int& userID)
{
    CHK_SQL_DB(db);
    CHK_SQL(GOrchidraSql::GetLoggedInUserID(db, userID));
    return 0;
}

// One column of the logged-in user's row.
TUInt32 ReadLoggedInUserColumn(GOrchidraSql::TDatabasePtr& db, const std::string& column,
                               GSqliteResultset& rs)
{
    // The start value only fills the variable until RequireLoggedInUser sets it; the row is read
    // after that call has succeeded.
    unsigned int userID = GServerUserTableDef::kNoUserId;
    CHK_SQL(RequireLoggedInUser(db, userID));
    CHK_SQL(ReadUserColumn(db, userID, column, rs));
    return 0;
}

// Counterpart of ReadLoggedInUserColumn: it finds the same row through RequireLoggedInUser, so a
// write needs a logged-in user too. The value is bound, while the column name becomes part of the
// statement.
TUInt32 WriteLoggedInUserColumn(GOrchidraSql::TDatabasePtr& db, const std::string& column,
                                const GSqliteBindValue& value)
{
    unsigned int userID = GServerUserTableDef::kNoUserId;
    CHK_SQL(RequireLoggedInUser(db, userID));
    CHK_SQL(UpdateUserColumn(db, userID, column, value));
    return 0;
}

// Sets the upload flag of the table's rows whose key column holds a stamped
// id and whose "date_updated" still holds the stamp read with it; many
// stamps a statement, all in one transaction.
TUInt32 MarkStampedRowsUploaded(GOrchidraSql::TDatabasePtr& db, const std::string& table,
                                const std::string& keyColumn, const std::string& extraCondition,
                                const GOrchidraSql::TChangeStamps& stamps)
{
    CHK_SQL_DB(db);
    // Without stamps the VALUES list would be empty, which is not valid SQL, so nothing is started
    // at all.
    if (stamps.empty())
        return 0;
    // Spans all the batches below, so the flags of a long stamp list are committed together and
    // not one statement at a time.
    GScopedSqliteTransaction transaction;
    CHK_SQL(transaction.Begin(db, kInheritOrDontRecord));
    // Each stamp takes two bound values, so this bounds both the statement's text and its
    // parameters. 1,200 stamps, for example, run as three statements of 500, 500 and 200.
    const size_t kStampsPerStatement = 500;
    GOrchidraSql::TChangeStamps::const_iterator it = stamps.begin();
    while (it != stamps.end())
    {
        std::string values;
        GSqliteBindValues params;
        // Moves the same iterator as the outer loop, so the next statement starts where this one
        // stopped. The outer test guarantees at least one stamp here, so the VALUES list has a
        // first pair.
        for (size_t n = 0; n < kStampsPerStatement && it != stamps.end(); ++n, ++it)
        {
            // The placeholders are positional: id and stamp must be pushed in this order, pair by
            // pair, to match the key column and "date_updated" in the row comparison below. Two
            // stamps give "( ?, ? ), ( ?, ? )".
            values += n == 0 ? "( ?, ? )" : ", ( ?, ? )";
            params.push_back(it->first);
            params.push_back(it->second);
        }
        // Id and stamp are compared as a pair. If row 7 was read with one stamp and holds another
        // by now, the pair (7, old stamp) no longer matches, so its flag stays as it is and the
        // newer change remains pending. The extra condition is appended as it stands and must
        // bring its own leading AND.
        CHK_SQL(db->ExecNonQuery("UPDATE " + table + " SET " + TUpload::GetUploadedColumnName() +
                                     " = 1 WHERE ( " + keyColumn + ", " +
                                     TUpload::GetDateUpdatedColumnName() + " ) IN ( VALUES " +
                                     values + " )" + extraCondition + " ;",
                                 params));
    }
    CHK_SQL(transaction.Commit());
    return 0;
}

// Sets the upload flag of the table's rows whose key is in the set.
TUInt32 MarkRowsUploaded(GOrchidraSql::TDatabasePtr& db, const std::string& table,
                         const std::string& keyColumn, const std::string& extraCondition,
                         const TUInt32Set& keys)
{
    CHK_SQL_DB(db);
    // Unlike the stamped variant, this does not look at "date_updated": a row changed after it was
    // read is flagged as well. The ids are written into the statement as unquoted numbers, and the
    // table and column names are used as given, so callers check names that come from outside.
    CHK_SQL(db->ExecNonQuery("UPDATE " + table + " SET " + TUpload::GetUploadedColumnName() +
                             " = 1 WHERE " + keyColumn +
                             SequenceToInOperatorSql(keys.begin(), keys.end(), false) +
                             extraCondition + ";"));
    return 0;
}

// Limits a statement to the favourites stored under kNoUserId. The text starts with AND, so it can
// only follow a condition that is already there.
std::string NoUserFavorites()
{
    return " AND " + TFavorite::GetUserIdFKColumnName() + " = " +
           std::to_string(GServerUserTableDef::kNoUserId);
}

// The faces of a library or set whose link flag is the given one.
TUInt32 GetFontsByLinkFlag(GOrchidraSql::TDatabasePtr& db, const std::string& table,
                           const std::string& keyColumn, const std::string& faceColumn, TUInt32 keyID,
                           bool bUploaded, TUInt32Set& fontIDs)
{
    // Emptied before the database check, so a failed call does not leave ids from an earlier one
    // in the caller's set.
    fontIDs.clear();
    CHK_SQL_DB(db);
    // QueryIds fills a vector; copying it into the set below orders the ids and drops repeated
    // ones.
    TUInt32Vector ids;
    CHK_SQL(QueryIds(db,
                     "SELECT " + faceColumn + " FROM " + table + " WHERE " + keyColumn + " = ?1 AND " +
                         TUpload::GetUploadedColumnName() + " = ?2 ;",
                     {keyID, bUploaded}, ids));
    fontIDs.insert(ids.begin(), ids.end());
    return 0;
}
}  // namespace

// ---- Replication state ----

TUInt32 GOrchidraSql::SetServerDatastoreID(TDatabasePtr& db, const GUuid& datastoreID)
{
    // The id is stored as text in the logged-in user's row, so each user keeps a datastore id of
    // their own.
    CHK_SQL(WriteLoggedInUserColumn(db, TUser::GetServerDatastoreIDColumnName(),
                                    datastoreID.GetString()));
    return 0;
}

TUInt32 GOrchidraSql::GetServerDatastoreID(TDatabasePtr& db, GUuid& datastoreID)
{
    // Cleared first, so that a caller does not go on with an old id when nobody is logged in or
    // the read fails.
    datastoreID.clear();
    GSqliteResultset rs;
    CHK_SQL(ReadLoggedInUserColumn(db, TUser::GetServerDatastoreIDColumnName(), rs));
    CHK_SQL(rs.GetValue(0, 0u, datastoreID));
    return 0;
}

// Collects the datastore ids of all users that belong to the logged-in user's server, not just the
// current user's. Users who share an id add one entry to the set.
TUInt32 GOrchidraSql::GetServerDatastoreIDs(TDatabasePtr& db, std::set<GUuid>& datastoreIDs)
{
    CHK_SQL_DB(db);
    datastoreIDs.clear();
    unsigned int userID = GServerUserTableDef::kNoUserId;
    // The user id itself is not used further on. The call is here for its check: with nobody
    // logged in, the method ends with that error instead of querying for a server.
    CHK_SQL(RequireLoggedInUser(db, userID));
    GSqliteResultset rs;
    CHK_SQL(db->ExecQuery(&rs, "SELECT " + TUser::GetServerDatastoreIDColumnName() + " FROM " +
                                   TUser::GetTableName() + " WHERE " + TUser::GetServerFKColumnName() +
                                   " = ( " + GetLoggedInServerIdQuery() + " ) ;"));
    CHK_COND(kErr, kLogId, rs.GetRowCount() == 0, CoreErrorCodes::kNotFound);
    CHK_SQL(rs.GetColumnAsGUuidSet(0u, datastoreIDs));
    return 0;
}

TUInt32 GOrchidraSql::SetServerGlobalChangeNumber(TDatabasePtr& db, TUInt32 changeNumber)
{
    CHK_SQL(WriteLoggedInUserColumn(db, TUser::GetServerGlobalChangeNumberColumnName(), changeNumber));
    return 0;
}

TUInt32 GOrchidraSql::GetServerGlobalChangeNumber(TDatabasePtr& db, TUInt32& changeNumber)
{
    // 0 is also what ClearAllServerReplicationStates stores, so the return code, not the number,
    // tells a failed read from a cleared state.
    changeNumber = 0;
    GSqliteResultset rs;
    CHK_SQL(ReadLoggedInUserColumn(db, TUser::GetServerGlobalChangeNumberColumnName(), rs));
    CHK_SQL(rs.GetValue(0, 0u, changeNumber));
    return 0;
}

// Has no WHERE clause: it resets the change number and datastore id of every user on every server,
// and needs no logged-in user. RewindServerGlobalChangeNumbers is the narrower operation.
TUInt32 GOrchidraSql::ClearAllServerReplicationStates(TDatabasePtr& db)
{
    CHK_SQL_DB(db);
    CHK_SQL(db->ExecNonQuery("UPDATE " + TUser::GetTableName() + " SET " +
                             TUser::GetServerGlobalChangeNumberColumnName() + " = 0, " +
                             TUser::GetServerDatastoreIDColumnName() + " = '' ;"));
    return 0;
}

// Lowers the change numbers of all users of the logged-in server to the given one and raises none.
// With 100, users at 80, 100 and 140 end at 80, 100 and 100.
TUInt32 GOrchidraSql::RewindServerGlobalChangeNumbers(TDatabasePtr& db, TUInt32 changeNumber)
{
    CHK_SQL_DB(db);
    unsigned int serverID = 0;
    CHK_SQL(GetLoggedInServerID(db, serverID));
    const std::string& column = TUser::GetServerGlobalChangeNumberColumnName();
    // ?1 appears twice but is bound once, so the new value and the limit cannot differ. Without
    // the "greater than" test, users who are further behind would be moved forward.
    CHK_SQL(db->ExecNonQuery("UPDATE " + TUser::GetTableName() + " SET " + column + " = ?1 WHERE " +
                                 column + " > ?1 AND " + TUser::GetServerFKColumnName() + " = ?2 ;",
                             {changeNumber, serverID}));
    return 0;
}

// Empties the server UUID of locked foundries, classifications and styles; unlocked rows keep
// theirs. The relation query further down skips attributes with an empty UUID, so relations to
// these rows are not offered for upload until a UUID is set again.
TUInt32 GOrchidraSql::ClearAllLockedAttributeServerUUIDs(TDatabasePtr& db)
{
    CHK_SQL_DB(db);
    GScopedSqliteTransaction transaction;
    // The three tables are changed in one transaction, so they are committed together.
    CHK_SQL(transaction.Begin(db, kInheritOrDontRecord));
    // Holds pointers to the table names, not copies. A table added here must have both the server
    // UUID column and the locked column, because the loop uses the same two names for each table.
    const std::string* const tables[] = {&GFontFoundryTableDef::GetTableName(),
                                         &GFontClassificationTableDef::GetTableName(),
                                         &GFontStyleTableDef::GetTableName()};
    for (const std::string* table : tables)
        CHK_SQL(db->ExecNonQuery("UPDATE " + *table + " SET " +
                                 GOrchidraServerBaseTableDef::GetServerUuidColumnName() +
                                 " = '' WHERE " + TUpload::GetIsLockedColumnName() + " = 1 ;"));
    CHK_SQL(transaction.Commit());
    return 0;
}

// ---- ETags ----

std::string GOrchidraSql::GetETagKey(const std::string& strURL)
{
    // Splitting at "/" lets the scheme and host be taken off from the front, one piece at a time.
    // The pieces "https:", a host with a dot, "lib" and "1" leave the key "lib/1".
    std::vector<std::string> pieces = GStringUtils::TokenizeString(strURL, "/");
    // The scheme ("https:") and then a host, which has a dot, are not part
    // of the key: the same path under another host shares its ETag.
    if (!pieces.empty() && GStringUtils::EndsWith(pieces.front(), ":"))
        pieces.erase(pieces.begin());
    // Looks at what is now the first piece, so it must come after the scheme has been removed. The
    // dot is the sole mark of a host, which is why a path given without a host is kept whole when
    // its first piece has no dot.
    if (!pieces.empty() && GStringUtils::Contains(pieces.front(), "."))
        pieces.erase(pieces.begin());
    return GStringUtils::EnstringTokens(pieces, "/");
}

// A URL without a stored ETag is not an error: the call succeeds and eTag stays empty.
TUInt32 GOrchidraSql::GetETagForURL(TDatabasePtr& db, const std::string& strURL, std::string& eTag)
{
    eTag.clear();
    const std::string key = GetETagKey(strURL);
    CHK_SQL_DB(db);
    GSqliteResultset rs;
    CHK_SQL(db->ExecQuery(&rs,
                          "SELECT " + TETags::GetValueColumnName() + " FROM " + TETags::GetTableName() +
                              " WHERE " + TETags::GetKeyColumnName() + " = ?1 ;",
                          {key}));
    // A key should have one row at most. More than one is reported as an error rather than
    // answered with an arbitrary ETag.
    CHK_COND(kErr, kLogId, rs.GetRowCount() > 1, CoreErrorCodes::kIndexOutOfRange);
    if (rs.GetRowCount() == 1)
        CHK_SQL(rs.GetValue(0, TETags::GetValueColumnName(), eTag));
    return 0;
}

TUInt32 GOrchidraSql::SetETagForURL(TDatabasePtr& db, const std::string& strURL,
                                    const std::string& eTag)
{
    // The key comes from the same function that GetETagForURL uses. Both must keep doing so, or a
    // stored ETag would not be found again.
    const std::string key = GetETagKey(strURL);
    CHK_SQL_DB(db);
    // No columns are named, so the table must have exactly two, with the key first and the ETag
    // second. Replacing an earlier ETag relies on the key being unique in the table; otherwise a
    // second row would be added, which GetETagForURL rejects.
    CHK_SQL(db->ExecNonQuery("INSERT OR REPLACE INTO " + TETags::GetTableName() + " VALUES ( ?1, ?2 ) ;",
                             {key, eTag}));
    return 0;
}

TUInt32 GOrchidraSql::DeleteAllETags(TDatabasePtr& db)
{
    CHK_SQL_DB(db);
    CHK_SQL(db->ExecNonQuery("DELETE FROM " + TETags::GetTableName() + " ;"));
    return 0;
}

TUInt32 GOrchidraSql::DeleteAllETagsWithPrefix(TDatabasePtr& db, const std::string& prefixURL)
{
    CHK_SQL_DB(db);
    // An empty prefix would produce an empty key and so delete every ETag. It is refused, so that
    // a caller who wants that has to name a host or call DeleteAllETags.
    CHK_COND(kErr, kLogId, prefixURL.empty(), CoreErrorCodes::kInvalidParam);
    const std::string key = GetETagKey(prefixURL);
    if (key.empty())
    {
        // A bare host: every resource lies below it.
        CHK_SQL(DeleteAllETags(db));
        return 0;
    }
    // The key itself and the keys below it, compared as plain text: no
    // character of a key acts as a wildcard, and "lib/1" does not take
    // "lib/10".
    const std::string& column = TETags::GetKeyColumnName();
    // For the key "lib/1", ?2 is "lib/1/". The first six characters of "lib/1/fonts" equal it and
    // the row goes; those of "lib/10" do not. The key has no trailing slash itself and therefore
    // needs the separate equality test.
    CHK_SQL(db->ExecNonQuery("DELETE FROM " + TETags::GetTableName() + " WHERE " + column +
                                 " = ?1 OR substr( " + column + ", 1, length( ?2 ) ) = ?2 ;",
                             {key, key + "/"}));
    return 0;
}

// ---- Flags of library and set links ----

TUInt32 GOrchidraSql::SetUploadedColumnForTable(TDatabasePtr& db, const std::string& strTable,
                                                const std::string& strKeyColumn, TUInt32 keyID,
                                                const std::string& strIdColumn,
                                                const TUInt32Vector& vIDs,
                                                const std::string& strFlagColumn, bool bUploaded)
{
    CHK_SQL_DB(db);
    // An empty list means no links to change, and returns success before the names are looked at.
    if (vIDs.empty())
        return 0;
    // Table and column names cannot be bound as parameters and become part of the statement's
    // text, so they are checked before it is built. The flag and the key are bound.
    CHK_SQL(CheckSchemaNames(strTable, {strKeyColumn, strIdColumn, strFlagColumn}));
    CHK_SQL(db->ExecNonQuery("UPDATE " + strTable + " SET " + strFlagColumn + " = ?1 WHERE " +
                                 strKeyColumn + " = ?2 AND " + strIdColumn + IdInList(vIDs) + ";",
                             {bUploaded, keyID}));
    return 0;
}

// Without an id list, the flag of every row with this key is set. An empty id list passed to the
// other overload changes nothing, so the two are not interchangeable.
TUInt32 GOrchidraSql::SetUploadedColumnForTable(TDatabasePtr& db, const std::string& strTable,
                                                const std::string& strKeyColumn, TUInt32 keyID,
                                                const std::string& strFlagColumn, bool bUploaded)
{
    CHK_SQL_DB(db);
    CHK_SQL(CheckSchemaNames(strTable, {strKeyColumn, strFlagColumn}));
    CHK_SQL(db->ExecNonQuery("UPDATE " + strTable + " SET " + strFlagColumn + " = ?1 WHERE " +
                                 strKeyColumn + " = ?2 ;",
                             {bUploaded, keyID}));
    return 0;
}

// Sets the flag on the links between one library and the given faces. The flag belongs to the
// link, so the same face in another library keeps its own state.
TUInt32 GOrchidraSql::SetUploadedColumnForWorkgroupFonts(TDatabasePtr& db, TUInt32 workgroupID,
                                                         const TUInt32Vector& fontIDs, bool uploaded)
{
    CHK_SQL(SetUploadedColumnForTable(db, TFaceWorkgroup::GetTableName(),
                                      TFaceWorkgroup::GetWorkgroupFKColumnName(), workgroupID,
                                      TFaceWorkgroup::GetFontFaceFKColumnName(), fontIDs,
                                      TFaceWorkgroup::GetUploadedColumnName(), uploaded));
    return 0;
}

// Covers all face links of the library. With false they all become pending again, and
// GetWorkgroupsWithUnuploadedFonts lists the library as long as it has any link.
TUInt32 GOrchidraSql::SetUploadedColumnForWorkgroup(TDatabasePtr& db, TUInt32 workgroupID,
                                                    bool uploaded)
{
    CHK_SQL(SetUploadedColumnForTable(db, TFaceWorkgroup::GetTableName(),
                                      TFaceWorkgroup::GetWorkgroupFKColumnName(), workgroupID,
                                      TFaceWorkgroup::GetUploadedColumnName(), uploaded));
    return 0;
}

// The set counterpart of SetUploadedColumnForWorkgroupFonts: it flags the links of the given faces
// in this one set, and an empty list changes nothing.
TUInt32 GOrchidraSql::SetFontUploadedColumnForSetFonts(TDatabasePtr& db, TUInt32 setID,
                                                       const TUInt32Vector& fontIDs, bool uploaded)
{
    CHK_SQL(SetUploadedColumnForTable(db, TFaceSet::GetTableName(), TFaceSet::GetSetFKColumnName(),
                                      setID, TFaceSet::GetFontFaceFKColumnName(), fontIDs,
                                      TFaceSet::GetUploadedColumnName(), uploaded));
    return 0;
}

// Flags the set's face links, not the set itself. Whether the set is known to the server is read
// from its server UUID in GetUnuploadedSets.
TUInt32 GOrchidraSql::SetFontUploadedColumnForSet(TDatabasePtr& db, TUInt32 setID, bool uploaded)
{
    CHK_SQL(SetUploadedColumnForTable(db, TFaceSet::GetTableName(), TFaceSet::GetSetFKColumnName(),
                                      setID, TFaceSet::GetUploadedColumnName(), uploaded));
    return 0;
}

// bUploaded chooses which half is returned: true gives the faces whose link is flagged as
// uploaded, false those still pending.
TUInt32 GOrchidraSql::GetUploadedFontsForWorkgroup(TDatabasePtr& db, TUInt32 workgroupID,
                                                   bool bUploaded, TUInt32Set& fontIDs)
{
    CHK_SQL(GetFontsByLinkFlag(db, TFaceWorkgroup::GetTableName(),
                               TFaceWorkgroup::GetWorkgroupFKColumnName(),
                               TFaceWorkgroup::GetFontFaceFKColumnName(), workgroupID, bUploaded,
                               fontIDs));
    return 0;
}

TUInt32 GOrchidraSql::GetUploadedFontsForSet(TDatabasePtr& db, TUInt32 setID, bool bUploaded,
                                             TUInt32Set& fontIDs)
{
    CHK_SQL(GetFontsByLinkFlag(db, TFaceSet::GetTableName(), TFaceSet::GetSetFKColumnName(),
                               TFaceSet::GetFontFaceFKColumnName(), setID, bUploaded, fontIDs));
    return 0;
}

// Reads the link table alone, so a library without faces does not appear. DISTINCT is needed
// because there is a row per link: three pending faces in one library yield its id once.
TUInt32 GOrchidraSql::GetWorkgroupsWithUnuploadedFonts(TDatabasePtr& db, TUInt32Vector& vWorkgroupIDs)
{
    vWorkgroupIDs.clear();
    CHK_SQL_DB(db);
    CHK_SQL(QueryIds(db,
                     "SELECT DISTINCT " + TFaceWorkgroup::GetWorkgroupFKColumnName() + " FROM " +
                         TFaceWorkgroup::GetTableName() + " WHERE " +
                         TFaceWorkgroup::GetUploadedColumnName() + " = 0 ;",
                     {}, vWorkgroupIDs));
    return 0;
}

// Lists sets by the flags of their face links. A set can appear here and in GetUnuploadedSets,
// since that one tests the set's own server UUID.
TUInt32 GOrchidraSql::GetSetsWithUnuploadedFonts(TDatabasePtr& db, TUInt32Vector& vSetIDs)
{
    vSetIDs.clear();
    CHK_SQL_DB(db);
    CHK_SQL(QueryIds(db,
                     "SELECT DISTINCT " + TFaceSet::GetSetFKColumnName() + " FROM " +
                         TFaceSet::GetTableName() + " WHERE " + TFaceSet::GetUploadedColumnName() +
                         " = 0 ;",
                     {}, vSetIDs));
    return 0;
}

// ---- Sets and smart sets ----

TUInt32 GOrchidraSql::GetUnuploadedSets(TDatabasePtr& db, TUInt32Vector& vSetIDs)
{
    vSetIDs.clear();
    CHK_SQL_DB(db);
    // An empty server UUID marks a set the server has not been given yet. The subquery keeps sets
    // of purely local libraries out, as only font-server and team libraries pass the type test.
    CHK_SQL(QueryIds(db,
                     "SELECT DISTINCT " + PK() + " FROM " + GFontSetTableDef::GetTableName() +
                         " WHERE " + GFontSetTableDef::GetServerUuidColumnName() + " = '' AND " +
                         GFontSetTableDef::GetWorkgroupFKColumnName() + " IN ( SELECT " + PK() +
                         " FROM " + GFontWorkgroupTableDef::GetTableName() + " WHERE " +
                         GFontWorkgroupTableDef::GetTypeColumnName() +
                         EnumList({kWorkgroupType_FontServer, kWorkgroupType_Cohortia}) + ") ;",
                     {}, vSetIDs));
    return 0;
}

// Here the server UUID must be present, the reverse of GetUnuploadedSets: this lists smart sets
// that already have one but whose flag is 0. Locked smart sets are left out, and so is one without
// a UUID, whatever its flag.
TUInt32 GOrchidraSql::GetUnuploadedSmartSets(TDatabasePtr& db, TUInt32Vector& vSmartSetIDs)
{
    vSmartSetIDs.clear();
    CHK_SQL_DB(db);
    CHK_SQL(QueryIds(db,
                     "SELECT DISTINCT " + PK() + " FROM " + TSmartSet::GetTableName() + " WHERE " +
                         TSmartSet::GetIsUploadedColumnName() + " = 0 AND " +
                         TSmartSet::GetIsLockedColumnName() + " = 0 AND " +
                         TSmartSet::GetServerUuidColumnName() + " != '' ;",
                     {}, vSmartSetIDs));
    return 0;
}

// Sets the flag either way, without regard to when the row last changed. With false, the smart set
// becomes a candidate for GetUnuploadedSmartSets again.
TUInt32 GOrchidraSql::SetSmartSetIsUploaded(TDatabasePtr& db, TUInt32 smartSetID, bool isUploaded)
{
    CHK_SQL_DB(db);
    CHK_SQL(db->ExecNonQuery("UPDATE " + TSmartSet::GetTableName() + " SET " +
                                 TSmartSet::GetIsUploadedColumnName() + " = ?1 WHERE " + PK() +
                                 " = ?2 ;",
                             {isUploaded, smartSetID}));
    return 0;
}

// Flags the smart set only if it still holds the date read with it, so a change made during the
// upload stays pending. A row that no longer matches is not reported. Pass a std::string: a plain
// char pointer converts to bool first and would select the other overload.
TUInt32 GOrchidraSql::SetSmartSetIsUploaded(TDatabasePtr& db, TUInt32 smartSetID,
                                            const std::string& strDateRead)
{
    CHK_SQL_DB(db);
    CHK_SQL(db->ExecNonQuery("UPDATE " + TSmartSet::GetTableName() + " SET " +
                                 TSmartSet::GetIsUploadedColumnName() + " = 1 WHERE " + PK() +
                                 " = ?1 AND " + TSmartSet::GetDateUpdatedColumnName() + " = ?2 ;",
                             {smartSetID, strDateRead}));
    return 0;
}

// ---- Favourites ----

TUInt32 GOrchidraSql::GetAllFavoriteFontsPendingUpload(TDatabasePtr& db, GSqliteResultset& rs)
{
    CHK_SQL_DB(db);
    // Returns whole rows, so the face id and "date_updated" that the stamped
    // MarkFavoriteFontsAsUploaded needs can be taken from the same read.
    CHK_SQL(db->ExecQuery(&rs, "SELECT * FROM " + TFavorite::GetTableName() + " WHERE " +
                                   TFavorite::GetUploadedColumnName() + " = 0" + NoUserFavorites() +
                                   " ;"));
    return 0;
}

TUInt32 GOrchidraSql::MarkFavoriteFontsAsUploaded(TDatabasePtr& db, const TUInt32Set& fontIDs)
{
    // The key is the face id, which does not tell users apart. NoUserFavorites keeps another
    // user's favourite of the same face from being flagged, and matches the rows that
    // GetAllFavoriteFontsPendingUpload returns.
    CHK_SQL(MarkRowsUploaded(db, TFavorite::GetTableName(), TFavorite::GetFontFaceFKColumnName(),
                             NoUserFavorites(), fontIDs));
    return 0;
}

TUInt32 GOrchidraSql::MarkFavoriteFontsAsUploaded(TDatabasePtr& db, const TChangeStamps& stamps)
{
    // The stamps pair a face id with the date read for it. The user condition is the same as in
    // the query for pending favourites, so both work on the same rows.
    CHK_SQL(MarkStampedRowsUploaded(db, TFavorite::GetTableName(),
                                    TFavorite::GetFontFaceFKColumnName(), NoUserFavorites(), stamps));
    return 0;
}

// ---- Attribute values and relations ----

TUInt32 GOrchidraSql::GetAttributesPendingUpload(TDatabasePtr& db, const std::string& strTable,
                                                 GSqliteResultset& rs)
{
    CHK_SQL_DB(db);
    // The table name comes from the caller and goes into the statement as text, so it is checked
    // together with the flag column before use.
    CHK_SQL(CheckSchemaNames(strTable, {TUpload::GetUploadedColumnName()}));
    CHK_SQL(db->ExecQuery(&rs, "SELECT * FROM " + strTable + " WHERE " +
                                   TUpload::GetUploadedColumnName() + " = 0 ;"));
    return 0;
}

TUInt32 GOrchidraSql::MarkAttributesAsUploaded(TDatabasePtr& db, const TUInt32Set& attributeIDs,
                                               const std::string& strTable)
{
    // MarkRowsUploaded does not check names itself, so this has to come first.
    CHK_SQL(CheckSchemaNames(strTable, {PK(), TUpload::GetUploadedColumnName()}));
    CHK_SQL(MarkRowsUploaded(db, strTable, PK(), std::string(), attributeIDs));
    return 0;
}

TUInt32 GOrchidraSql::MarkAttributesAsUploaded(TDatabasePtr& db, const TChangeStamps& stamps,
                                               const std::string& strTable)
{
    // Also covers the date column, since the stamped update compares it while the plain one does
    // not touch it.
    CHK_SQL(CheckSchemaNames(strTable, {PK(), TUpload::GetUploadedColumnName(),
                                        TUpload::GetDateUpdatedColumnName()}));
    // Use this variant when rows may change between GetAttributesPendingUpload and this call; rows
    // with a newer date keep their pending flag.
    CHK_SQL(MarkStampedRowsUploaded(db, strTable, PK(), std::string(), stamps));
    return 0;
}

TUInt32 GOrchidraSql::GetAllAttributeRelationsPendingUpload(TDatabasePtr& db,
                                                            const std::string& strRelationTable,
                                                            const std::string& strAttributeKeyColumn,
                                                            const std::string& strAttributeTable,
                                                            bool hasIsScannedColumn,
                                                            GSqliteResultset& rs)
{
    CHK_SQL_DB(db);
    typedef GFontFaceTableDef TFace;
    const std::string& face = TFace::GetTableName();
    const std::string& relation = strRelationTable;
    // The column name is taken from the library link table but is used for the relation table too,
    // so both must name their face column alike. The check below covers the relation table.
    const std::string faceColumn = TFaceWorkgroup::GetFontFaceFKColumnName();
    const std::string scannedColumn = "IsScanned";
    CHK_SQL(CheckSchemaNames(relation, {faceColumn, strAttributeKeyColumn,
                                        TUpload::GetUploadedColumnName(),
                                        TUpload::GetDateUpdatedColumnName()}));
    // Not every relation table has this column, so it is checked, and later tested, only when the
    // caller says it exists.
    if (hasIsScannedColumn)
        CHK_SQL(CheckSchemaNames(relation, {scannedColumn}));
    CHK_SQL(CheckSchemaNames(strAttributeTable, {PK(), GOrchidraServerBaseTableDef::GetServerUuidColumnName()}));
    // An alias for the foundry joined through the face. The attribute table may be the foundry
    // table as well, and without separate names its columns would be ambiguous in the query.
    const std::string foundry = "ScannedFoundry";
    const std::string& link = TFaceWorkgroup::GetTableName();
    const std::string& library = GFontWorkgroupTableDef::GetTableName();
    // A relation of a vault face in a font-server or team library, to an
    // attribute the server knows; one row per relation however many such
    // libraries hold the face.
    std::string sql =
        "SELECT " + Qualified(relation, kRowId) + " AS " + kRowId + ", " +
        Qualified(strAttributeTable, GOrchidraServerBaseTableDef::GetServerUuidColumnName()) + " AS " +
        GOrchidraColumnID::GetServerUuidColumnName() + ", " +
        Qualified(relation, TUpload::GetDateUpdatedColumnName()) + " AS " +
        TUpload::GetDateUpdatedColumnName() + ", " +
        Qualified(face, TFace::GetPostscriptNameColumnName()) + " AS " +
        GOrchidraColumnID::GetPostscriptNameColumnName() + ", " +
        Qualified(face, TFace::GetFontVersionColumnName()) + " AS " +
        GOrchidraColumnID::GetFontVersionColumnName() + ", " + Qualified(face, TFace::GetTypeColumnName()) +
        " AS " + GOrchidraColumnID::GetFontTypeColumnName() + ", " +
        Qualified(face, TFace::GetPlatformTypeColumnName()) + " AS " +
        GOrchidraColumnID::GetPlatformTypeColumnName() + ", " +
        Qualified(face, TFace::GetGlyphSealChecksumColumnName()) + " AS " +
        GOrchidraColumnID::GetGlyphsealChecksumColumnName() + ", " +
        Qualified(foundry, GFontFoundryTableDef::GetValueColumnName()) + " AS " +
        GOrchidraColumnID::GetFoundryColumnName() + " FROM " + relation + " JOIN " + face + " ON " +
        Qualified(relation, faceColumn) + " = " + Qualified(face, PK()) + " JOIN " + strAttributeTable +
        " ON " + Qualified(relation, strAttributeKeyColumn) + " = " + Qualified(strAttributeTable, PK()) +
        " JOIN " + GFontFoundryTableDef::GetTableName() + " AS " + foundry + " ON " +
        Qualified(face, TFace::GetScannedFoundryFKColumnName()) + " = " + Qualified(foundry, PK()) +
        " JOIN " + link + " ON " + Qualified(face, PK()) + " = " + Qualified(link, faceColumn) +
        " JOIN " + library + " ON " + Qualified(link, TFaceWorkgroup::GetWorkgroupFKColumnName()) +
        " = " + Qualified(library, PK()) + " WHERE " +
        Qualified(relation, TUpload::GetUploadedColumnName()) + " = 0 AND " +
        Qualified(strAttributeTable, GOrchidraServerBaseTableDef::GetServerUuidColumnName()) +
        " != '' AND " + Qualified(face, TFace::GetFontLocationColumnName()) + " = '" +
        EnumText(kLocationType_Vault) + "' AND " +
        Qualified(library, GFontWorkgroupTableDef::GetTypeColumnName()) +
        EnumList({kWorkgroupType_FontServer, kWorkgroupType_Cohortia});
    // Leaves out relations marked as scanned, so that of a table with this column just the others
    // are returned.
    if (hasIsScannedColumn)
        sql += " AND " + Qualified(relation, scannedColumn) + " = 0";
    // A face in three matching libraries gives three joined rows for one relation, and grouping by
    // rowid folds them into one. The selected columns come from the relation, its attribute, its
    // face and the foundry, so they are equal within a group. A library column added to the SELECT
    // would take its value from an arbitrary row.
    CHK_SQL(db->ExecQuery(&rs, sql + " GROUP BY " + Qualified(relation, kRowId) + " ;"));
    return 0;
}

TUInt32 GOrchidraSql::MarkAttributeRelationsAsUploaded(TDatabasePtr& db, const TUInt32Set& rowIDs,
                                                       const std::string& strRelationTable)
{
    // The rowid is SQLite's own and not a declared column, so it is not among the names checked.
    CHK_SQL(CheckSchemaNames(strRelationTable, {TUpload::GetUploadedColumnName()}));
    // Expects the values of the rowid column from GetAllAttributeRelationsPendingUpload, not
    // attribute or face ids.
    CHK_SQL(MarkRowsUploaded(db, strRelationTable, kRowId, std::string(), rowIDs));
    return 0;
}

TUInt32 GOrchidraSql::MarkAttributeRelationsAsUploaded(TDatabasePtr& db, const TChangeStamps& stamps,
                                                       const std::string& strRelationTable)
{
    CHK_SQL(CheckSchemaNames(strRelationTable, {TUpload::GetUploadedColumnName(),
                                                TUpload::GetDateUpdatedColumnName()}));
    // The query for pending relations returns rowid and "date_updated" side by side, and each
    // stamp is such a pair. A relation whose date has changed since then is left pending for the
    // next round.
    CHK_SQL(MarkStampedRowsUploaded(db, strRelationTable, kRowId, std::string(), stamps));
    return 0;
}
