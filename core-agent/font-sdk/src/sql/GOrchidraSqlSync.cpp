// Server synchronisation bookkeeping: the server identity of replicated
// rows, the attribute upsert with its date guard, and relation tombstones.
#include "GOrchidraSqlInternal.h"

#include "GAssetFileTableDef.h"
#include "GFontFaceTableDef.h"
#include "GFontLicenseTableDef.h"
#include "GFontSetTableDef.h"
#include "GOrchidraAttributeTableDefs.h"
#include "GOrchidraServerBaseTableDef.h"
#include "GOrchidraSettingsTableDefs.h"
#include "GScopedSqliteTransaction.h"
#include "GSqliteResultset.h"
#include "GSqliteTableDef.h"
#include "GUploadedServerTableDef.h"

using namespace OrchidraSql;

namespace
{
// The server and upload columns have the same names in the tables handled here, which is what lets
// one function serve many tables with the table name passed as text.
typedef GOrchidraServerBaseTableDef ServerCols;
typedef GUploadedServerTableDef UploadCols;

// "<value> = ?1, uploaded = ?2, date_updated = ?3[, isLocked = ?4]"
std::string UpsertSetClause(const std::string& strValueColumn, bool bIncludeLockedColumn)
{
    // The numbers are fixed, so whoever runs the clause binds value, uploaded flag, date and, if
    // included, lock in exactly that order. Further parameters start at ?4 without the lock column
    // and at ?5 with it.
    std::string clause = strValueColumn + " = ?1, " + UploadCols::GetUploadedColumnName() +
                         " = ?2, " + UploadCols::GetDateUpdatedColumnName() + " = ?3";
    if (bIncludeLockedColumn)
        clause += ", " + UploadCols::GetIsLockedColumnName() + " = ?4";
    return clause;
}
}  // namespace

TUInt32 GOrchidraSql::GetUuidFromID(TDatabasePtr& db, const std::string& strTable, TUInt32 id,
                                    GUuid& uuid)
{
    CHK_SQL_DB(db);
    // Table and column names become part of the SQL text and cannot be bound, so they are checked
    // before the statement is built. The other functions that take a table name from their caller
    // and build a statement here do the same.
    CHK_ERR(kErr, kLogId,
            CheckSchemaNames(strTable, {ServerCols::GetServerUuidColumnName(),
                                        GSqlitePrimaryKeyTableDef::GetPKColumnName()}));
    const std::string sql = GSqliteDatabase::FormatSql(
        "SELECT %s FROM %s WHERE %s = ?1 ;", ServerCols::GetServerUuidColumnName().c_str(),
        strTable.c_str(), GSqlitePrimaryKeyTableDef::GetPKColumnName().c_str());
    GSqliteResultset rs;
    CHK_ERR(kErr, kLogId, db->ExecQuery(&rs, sql, {id}));
    // A missing row is an expected answer and logged only as information;
    // InsertDeletedAttributeRelations, for one, carries on after kNotFound. More than one row for
    // a primary key is treated as a fatal error.
    CHK_COND(kInfo, kLogId, rs.GetRowCount() == 0, CoreErrorCodes::kNotFound);
    CHK_COND(kErr, kLogId, rs.GetRowCount() > 1, CoreErrorCodes::kFatalError);
    // Read into a local first, so the caller's uuid changes only when the call succeeds.
    GUuid value(GUuid::kEmptyUuid);
    CHK_ERR(kErr, kLogId, rs.GetValue(0, 0u, value));
    uuid = value;
    return CoreErrorCodes::kSuccess;
}

// Reads UUID and version for several rows at once. The result has no promised order and ids
// without a row are left out, so records are matched by their Id and not by position: asking for
// 3, 9 and 12 when 9 does not exist gives two records.
TUInt32 GOrchidraSql::QueryForServerColumnValues(TDatabasePtr& db, const std::string& strTable,
                                                 const TUInt32Vector& vIDs,
                                                 std::vector<SServerValues>& values)
{
    CHK_SQL_DB(db);
    values.clear();
    const std::string& pk = GSqlitePrimaryKeyTableDef::GetPKColumnName();
    const std::string& uuidColumn = ServerCols::GetServerUuidColumnName();
    const std::string& versionColumn = ServerCols::GetServerVersionColumnName();
    CHK_ERR(kErr, kLogId, CheckSchemaNames(strTable, {uuidColumn, versionColumn, pk}));
    GSqliteResultset rs;
    CHK_ERR(kErr, kLogId,
            db->ExecQuery(&rs, "SELECT " + uuidColumn + ", " + versionColumn + ", " + pk + " FROM " +
                                   strTable + " WHERE " + pk + IdInList(vIDs) + ";"));
    // Only a result with no rows at all counts as kNotFound; a partial one is a success.
    CHK_COND(kDebug, kLogId, rs.GetRowCount() == 0, CoreErrorCodes::kNotFound);
    // Records are appended as they are read, so a failure in a later row leaves the earlier ones
    // in values. The list is complete only on success.
    for (unsigned int row = 0; row < rs.GetRowCount(); ++row)
    {
        SServerValues record;
        CHK_ERR(kErr, kLogId, rs.GetValue(row, uuidColumn, record.uuid));
        CHK_ERR(kErr, kLogId, rs.GetValue(row, versionColumn, record.version));
        CHK_ERR(kErr, kLogId, rs.GetValue(row, pk, record.Id));
        values.push_back(record);
    }
    return CoreErrorCodes::kSuccess;
}

// The form for one row, built on the list form with a vector of one id. It passes on kNotFound
// from there and logs it at debug level only.
TUInt32 GOrchidraSql::QueryForServerColumnValues(TDatabasePtr& db, const std::string& strTable,
                                                 TUInt32 id, GUuid& uuid, TUInt32& nVersion)
{
    std::vector<SServerValues> values;
    CHK_ERR(kDebug, kLogId, QueryForServerColumnValues(db, strTable, TUInt32Vector(1, id), values));
    CHK_COND(kDebug, kLogId, values.empty(), CoreErrorCodes::kNotFound);
    CHK_COND(kErr, kLogId, values.size() > 1, CoreErrorCodes::kFatalError);
    // Both outputs are written after the last check, so on failure the caller's values stay as
    // they were.
    uuid = values.front().uuid;
    nVersion = values.front().version;
    return CoreErrorCodes::kSuccess;
}

// Writes the version and nothing else: the uploaded flag and the date are left alone. The
// parameter is signed, while the readers above return the version as unsigned.
TUInt32 GOrchidraSql::SetServerVersionValue(TDatabasePtr& db, const std::string& strTable, TUInt32 id,
                                            TSInt32 nVersion)
{
    CHK_SQL_DB(db);
    const std::string& pk = GSqlitePrimaryKeyTableDef::GetPKColumnName();
    CHK_ERR(kErr, kLogId, CheckSchemaNames(strTable, {ServerCols::GetServerVersionColumnName(), pk}));
    CHK_ERR(kErr, kLogId,
            db->ExecNonQuery("UPDATE " + strTable + " SET " + ServerCols::GetServerVersionColumnName() +
                                 " = ?1 WHERE " + pk + " = ?2 ;",
                             {nVersion, id}));
    return CoreErrorCodes::kSuccess;
}

// Mind the order of the parameters: here the id comes before the table name, the other way round
// from SetServerVersionValue and GetUuidFromID.
TUInt32 GOrchidraSql::SetServerUUID(TDatabasePtr& db, TUInt32 id, const std::string& strTable,
                                    const GUuid& uuid)
{
    CHK_SQL_DB(db);
    const std::string& pk = GSqlitePrimaryKeyTableDef::GetPKColumnName();
    CHK_ERR(kErr, kLogId, CheckSchemaNames(strTable, {ServerCols::GetServerUuidColumnName(), pk}));
    CHK_ERR(kErr, kLogId,
            db->ExecNonQuery("UPDATE " + strTable + " SET " + ServerCols::GetServerUuidColumnName() +
                                 " = ?1 WHERE " + pk + " = ?2 ;",
                             {uuid.GetString(), id}));
    return CoreErrorCodes::kSuccess;
}

// The row is found by the content of strColumn and not by its id, so if several rows hold the
// value, they all receive the UUID. The column name is checked like the table name, while the
// value itself is bound.
TUInt32 GOrchidraSql::SetAttributeUUID(TDatabasePtr& db, const std::string& strTable,
                                       const std::string& strColumn, const std::string& value,
                                       const GUuid& uuid)
{
    CHK_SQL_DB(db);
    CHK_ERR(kErr, kLogId, CheckSchemaNames(strTable, {ServerCols::GetServerUuidColumnName(), strColumn}));
    CHK_ERR(kErr, kLogId,
            db->ExecNonQuery("UPDATE " + strTable + " SET " + ServerCols::GetServerUuidColumnName() +
                                 " = ?1 WHERE " + strColumn + " = ?2 ;",
                             {uuid.GetString(), value}));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraSql::ConvertServerIdToId(TDatabasePtr& db, const std::string& strTable,
                                          const std::string& serverID, TUInt32& outID)
{
    outID = 0;
    CHK_SQL_DB(db);
    // An empty server id is refused because it names no object and could match rows that have no
    // UUID yet.
    CHK_COND(kErr, kLogId, serverID.empty(), CoreErrorCodes::kInvalidParam);
    const std::string& pk = GSqlitePrimaryKeyTableDef::GetPKColumnName();
    CHK_ERR(kErr, kLogId, CheckSchemaNames(strTable, {ServerCols::GetServerUuidColumnName(), pk}));
    GSqliteResultset rs;
    CHK_ERR(kErr, kLogId,
            db->ExecQuery(&rs, "SELECT " + pk + " FROM " + strTable + " WHERE " +
                                   ServerCols::GetServerUuidColumnName() + " = ?1 ;",
                          {serverID}));
    // No row and several rows are both reported as kError, not as kNotFound as in GetUuidFromID.
    // The text is compared as passed in, so it has to be written in the form in which UUIDs are
    // stored.
    CHK_SQL_ONE_ROW(rs, kDebug, CoreErrorCodes::kError);
    CHK_ERR(kErr, kLogId, rs.GetValue(0, 0u, outID));
    return CoreErrorCodes::kSuccess;
}

// The reverse of ConvertServerIdToId, with the UUID returned as text. serverID is emptied first
// and stays so if no row has the id, in which case the call fails with kError.
TUInt32 GOrchidraSql::ConvertIdToServerId(TDatabasePtr& db, const std::string& strTable, TUInt32 id,
                                          std::string& serverID)
{
    serverID.clear();
    CHK_SQL_DB(db);
    const std::string& pk = GSqlitePrimaryKeyTableDef::GetPKColumnName();
    CHK_ERR(kErr, kLogId, CheckSchemaNames(strTable, {ServerCols::GetServerUuidColumnName(), pk}));
    GSqliteResultset rs;
    CHK_ERR(kErr, kLogId,
            db->ExecQuery(&rs, "SELECT " + ServerCols::GetServerUuidColumnName() + " FROM " + strTable +
                                   " WHERE " + pk + " = ?1 ;",
                          {id}));
    CHK_SQL_ONE_ROW(rs, kDebug, CoreErrorCodes::kError);
    CHK_ERR(kErr, kLogId, rs.GetValue(0, 0u, serverID));
    return CoreErrorCodes::kSuccess;
}

// Finds the local users for a list of server UUIDs. A UUID that matches no user is left out
// without an error, so the set may be smaller than the list, and with no match at all the call
// succeeds with an empty set.
TUInt32 GOrchidraSql::GetUsersFromUuids(TDatabasePtr& db, const std::vector<GUuid>& uuids,
                                        TUInt32Set& userIDs)
{
    const std::string inList = UuidInList(uuids);
    userIDs.clear();
    const std::string& pk = GSqlitePrimaryKeyTableDef::GetPKColumnName();
    GSqliteResultset rs;
    CHK_ERR(kErr, kLogId,
            OrchidraSql::GetIDsForValues(db, GServerUserTableDef::GetTableName(),
                            ServerCols::GetServerUuidColumnName(), pk, inList, rs));
    if (rs.GetRowCount() > 0)
        CHK_ERR(kErr, kLogId, rs.GetColumnAsTUInt32Set(pk, userIDs));
    return CoreErrorCodes::kSuccess;
}

// The per-table forms are the generic ones on their tables.
#define ORCHIDRA_SERVER_LIST_yes(Name, TableDef)                                               \
    TUInt32 GOrchidraSql::Get##Name##ServerColumnValues(TDatabasePtr& db, const TUInt32Vector& vIDs, \
                                                        std::vector<SServerValues>& values)      \
    {                                                                                          \
        return QueryForServerColumnValues(db, TableDef::GetTableName(), vIDs, values);         \
    }
// Expands to nothing, so a table whose row in the .def file says no gets the reader for one id
// without the list form.
#define ORCHIDRA_SERVER_LIST_no(Name, TableDef)
// ListForm has to be the bare word yes or no, because it is pasted onto ORCHIDRA_SERVER_LIST_ to
// pick one of the two macros above. The methods generated here also need matching declarations in
// the class.
#define ORCHIDRA_SERVER_READER(Name, TableDef, ListForm)                                       \
    TUInt32 GOrchidraSql::Get##Name##ServerColumnValues(TDatabasePtr& db, TUInt32 id, GUuid& uuid, \
                                                        TUInt32& nVersion)                       \
    {                                                                                          \
        return QueryForServerColumnValues(db, TableDef::GetTableName(), id, uuid, nVersion);   \
    }                                                                                          \
    ORCHIDRA_SERVER_LIST_##ListForm(Name, TableDef)
// VersionType lets a setter keep its own parameter type. The cast brings it to the signed type of
// SetServerVersionValue, so an unsigned version above 2147483647 would arrive as a negative
// number.
#define ORCHIDRA_SERVER_VERSION_SETTER(Setter, TableDef, VersionType)                          \
    TUInt32 GOrchidraSql::Setter(TDatabasePtr& db, TUInt32 id, VersionType nVersion)             \
    {                                                                                          \
        return SetServerVersionValue(db, TableDef::GetTableName(), id,                          \
                                     static_cast<TSInt32>(nVersion));                          \
    }
#include "GOrchidraSqlServerColumns.def"
#undef ORCHIDRA_SERVER_READER
#undef ORCHIDRA_SERVER_VERSION_SETTER
#undef ORCHIDRA_SERVER_LIST_yes
#undef ORCHIDRA_SERVER_LIST_no

// Tries three ways in turn: update the row that has the UUID, else update the row given by
// attributeID or found by its value, else insert a new row. Each way commits before it returns,
// and passing 0 as attributeID asks for the lookup by value.
TUInt32 GOrchidraSql::UpsertAttribute(TDatabasePtr& db, const std::string& strTable,
                                      const std::string& strValueColumn, bool bIncludeLockedColumn,
                                      const GUuid& uuid, const std::string& value,
                                      const GDateTime& dateUpdated, bool bLocked, bool bUploaded,
                                      bool bIgnoreStoredDate, TUInt32 attributeID)
{
    CHK_SQL_DB(db);
    // The date is both stored and used as the limit in the date guard, so a change without one
    // cannot be placed in time and is refused.
    CHK_COND(kErr, kLogId, dateUpdated == GDateTime::kEmptyDateTime, CoreErrorCodes::kInvalidParam);
    CHK_ERR(kErr, kLogId, ValidateAttributeName(value));
    CHK_ERR(kErr, kLogId,
            CheckSchemaNames(strTable, {strValueColumn, ServerCols::GetServerUuidColumnName(),
                                        ServerCols::GetServerFKColumnName(),
                                        UploadCols::GetUploadedColumnName(),
                                        UploadCols::GetDateUpdatedColumnName()}));
    // Checked separately, because not all attribute tables need to have a lock column; callers say
    // so with bIncludeLockedColumn.
    if (bIncludeLockedColumn)
        CHK_ERR(kErr, kLogId, CheckSchemaNames(strTable, {UploadCols::GetIsLockedColumnName()}));

    // The lookups and the write that depends on them share one transaction, so the choice between
    // update and insert still holds when the write runs.
    GScopedSqliteTransaction transaction;
    CHK_ERR(kErr, kLogId, transaction.Begin(db, kInheritOrDontRecord));

    const std::string strDate = DateText(dateUpdated);
    // The order is that of UpsertSetClause: ?1 value, ?2 uploaded flag, ?3 date, then ?4 for the
    // lock if the table has one.
    GSqliteBindValues values{value, bUploaded, strDate};
    if (bIncludeLockedColumn)
        values.push_back(bLocked);
    const std::string setClause = UpsertSetClause(strValueColumn, bIncludeLockedColumn);
    // Worked out before anything more is appended, so it names the place of the next value pushed:
    // ?4 without the lock column, ?5 with it. Both update paths rely on the UUID being that next
    // value.
    const std::string nextParam = "?" + std::to_string(values.size() + 1);

    // No row, several rows or a failed lookup all count as not found by UUID.
    TUInt32 idByUuid = 0;
    // An empty UUID skips the lookup altogether; otherwise any row without a server UUID might be
    // taken for the attribute.
    const bool bFoundByUuid =
        !uuid.empty() && GetIDFromUniqueValue(db, strTable, ServerCols::GetServerUuidColumnName(),
                                              GSqlitePrimaryKeyTableDef::GetPKColumnName(),
                                              uuid.GetString(), idByUuid) == 0;
    if (bFoundByUuid)
    {
        // The date guard: ISO 8601 texts of one width sort as their dates.
        std::string sql = "UPDATE " + strTable + " SET " + setClause + " WHERE " +
                          ServerCols::GetServerUuidColumnName() + " = " + nextParam;
        // ?3 is the date already bound for the SET part, so no further value is needed. With a
        // stored date of noon, a change from 11:00 matches nothing and the call still succeeds,
        // leaving the newer row in place; bIgnoreStoredDate drops the condition and writes
        // regardless.
        if (!bIgnoreStoredDate)
            sql += " AND " + UploadCols::GetDateUpdatedColumnName() + " <= ?3";
        values.push_back(uuid.GetString());
        CHK_ERR(kErr, kLogId, db->ExecNonQuery(sql + " ;", values));
        CHK_ERR(kErr, kLogId, transaction.Commit());
        return CoreErrorCodes::kSuccess;
    }

    // A non-zero attributeID settles which row is meant, and the lookup by value is skipped. This
    // is how a row can be given a new value, which a search for that value would not find.
    TUInt32 rowID = attributeID;
    if (rowID == 0)
    {
        const TUInt32 err =
            GetIDFromUniqueValue(db, strTable, strValueColumn,
                                 GSqlitePrimaryKeyTableDef::GetPKColumnName(), value, rowID);
        // Only kNotFound leads to an insert. Any other error, checked below, ends the call, since
        // inserting after a failed lookup could add the same value a second time.
        if (err == CoreErrorCodes::kNotFound)
        {
            CHK_ERR(kErr, kLogId,
                    SetAttribute(db, strTable, strValueColumn, uuid, value, bIncludeLockedColumn,
                                 bLocked, bUploaded, dateUpdated));
            CHK_ERR(kErr, kLogId, transaction.Commit());
            return CoreErrorCodes::kSuccess;
        }
        CHK_ERR(kErr, kLogId, err);
    }

    // A local row found by its value takes on the server's UUID.
    std::string sql = "UPDATE " + strTable + " SET " + setClause;
    // With an empty UUID the column is left out of the statement, so a UUID already stored in the
    // row is not wiped.
    if (!uuid.empty())
    {
        sql += ", " + ServerCols::GetServerUuidColumnName() + " = " + nextParam;
        values.push_back(uuid.GetString());
    }
    // The id is pushed last and its number taken from the size afterwards, because the count
    // varies: ?4 with neither lock nor UUID, ?5 with one of them, ?6 with both. This path has no
    // date condition.
    values.push_back(rowID);
    sql += " WHERE " + GSqlitePrimaryKeyTableDef::GetPKColumnName() + " = ?" +
           std::to_string(values.size()) + " ;";
    CHK_ERR(kErr, kLogId, db->ExecNonQuery(sql, values));
    CHK_ERR(kErr, kLogId, transaction.Commit());
    return CoreErrorCodes::kSuccess;
}

namespace OrchidraSql
{
// Records which attributes a font loses, so that the server can be told. The face's row is read
// here, so the call has to come before that row is deleted. fontIdentifier is also a result for
// the caller; when the face is missing or not in the vault, it stays as it was passed in.
TUInt32 InsertDeletedAttributeRelations(TDatabasePtr& db, TUInt32 fontID,
                                        const std::vector<TUInt32>& attributeIDs,
                                        const GDateTime& date, const std::string& strTombstoneTable,
                                        const std::string& strAttributeTable,
                                        const std::string& strFontIdentifierColumn,
                                        const std::string& strUuidColumn,
                                        const std::string& strDateColumn,
                                        std::string& fontIdentifier)
{
    CHK_SQL_DB(db);
    const std::string sql = GSqliteDatabase::FormatSql(
        "SELECT %s FROM %s WHERE %s = ?1 ;", GFontFaceTableDef::GetFontLocationColumnName().c_str(),
        GFontFaceTableDef::GetTableName().c_str(),
        GSqlitePrimaryKeyTableDef::GetPKColumnName().c_str());
    GSqliteResultset rs;
    CHK_ERR(kErr, kLogId, db->ExecQuery(&rs, sql, {fontID}));
    // A face without a row has no location to judge, so nothing is recorded and the call succeeds.
    if (rs.GetRowCount() == 0)
        return CoreErrorCodes::kSuccess;
    EFontLocationType location = kLocationType_Invalid;
    CHK_ERR(kErr, kLogId, GSqliteResultset::GetEnumValue(rs, 0, 0u, location));
    // The server knows only the relations of faces stored in the vault.
    if (location != kLocationType_Vault)
        return CoreErrorCodes::kSuccess;

    const TUInt32 errIdentifier = GOrchidraSql::GetFontIdentifierFromFontID(db, fontID, fontIdentifier);
    // kNotFound is let through and caught further down by the test for an empty identifier; other
    // errors end the call.
    if (errIdentifier != CoreErrorCodes::kNotFound)
        CHK_ERR(kErr, kLogId, errIdentifier);

    std::vector<GUuid> uuids;
    for (TUInt32 attributeID : attributeIDs)
    {
        // A fresh empty UUID for each attribute: GetUuidFromID leaves it untouched when it finds
        // no row, so the test below skips missing attributes as well as those the server has not
        // named yet.
        GUuid uuid(GUuid::kEmptyUuid);
        const TUInt32 err = GOrchidraSql::GetUuidFromID(db, strAttributeTable, attributeID, uuid);
        if (err != CoreErrorCodes::kNotFound)
            CHK_ERR(kErr, kLogId, err);
        if (!uuid.empty())
            uuids.push_back(uuid);
    }
    // A tombstone needs both halves of the relation. Without this test an empty list would also
    // leave VALUES with nothing after it, which is not valid SQL.
    if (fontIdentifier.empty() || uuids.empty())
        return CoreErrorCodes::kSuccess;

    // OR IGNORE keeps a relation that is already recorded from failing the statement; its existing
    // row and date stay.
    std::string insert = "INSERT OR IGNORE INTO " + strTombstoneTable + " ( " +
                         strFontIdentifierColumn + ", " + strUuidColumn + ", " + strDateColumn +
                         " ) VALUES ";
    // All rows share ?1 (font identifier) and ?2 (date), and only the UUID is written into the
    // text. Two UUIDs give ( ?1, 'a', ?2 ), ( ?1, 'b', ?2 ), so two bound values are enough for a
    // list of any length.
    for (size_t i = 0; i < uuids.size(); ++i)
        insert += (i ? ", " : "") + std::string("( ?1, ") + GSqliteDatabase::EscapeString(uuids[i]) +
                  ", ?2 )";
    CHK_ERR(kErr, kLogId, db->ExecNonQuery(insert + " ;", {fontIdentifier, DateText(date)}));
    return CoreErrorCodes::kSuccess;
}
}  // namespace OrchidraSql
