// Attribute value rows: inserts, upserts through UpsertAttribute, renames.
#include "GOrchidraSqlInternal.h"

#include "GFontFaceTableDef.h"
#include "GOrchidraAttributeTableDefs.h"
#include "GOrchidraServerBaseTableDef.h"
#include "GScopedSqliteTransaction.h"
#include "GSqliteTableDef.h"
#include "GStringUtils.h"
#include "GUploadedServerTableDef.h"

using namespace OrchidraSql;

namespace
{
typedef GOrchidraServerBaseTableDef ServerCols;

// Built-in values are dated at the epoch, so that any later change is newer.
const GDateTime& Epoch()
{
    static const GDateTime epoch(static_cast<TUInt64>(0));
    return epoch;
}

TUInt32 UpdateUniqueValue(TDatabasePtr& db, const std::string& strTable,
                          const std::string& strIdColumn, const std::string& strValueColumn,
                          TUInt32 id, const std::string& value)
{
    CHK_SQL_DB(db);
    CHK_ERR(kErr, kLogId, ValidateAttributeName(value));
    const std::string sql = GSqliteDatabase::FormatSql("UPDATE %s SET %s = ?1 WHERE %s = ?2 ;",
                                                       strTable.c_str(), strValueColumn.c_str(),
                                                       strIdColumn.c_str());
    CHK_ERR(kErr, kLogId, db->ExecNonQuery(sql, {value, id}));
    return CoreErrorCodes::kSuccess;
}

// Rows of the UUID already at the version are left alone.
TUInt32 UpdateUniqueValue(TDatabasePtr& db, const std::string& strTable,
                          const std::string& strUuidColumn, const std::string& strVersionColumn,
                          const std::string& strValueColumn, const GUuid& uuid,
                          TUInt32 nServerVersion, const std::string& value)
{
    CHK_SQL_DB(db);
    const std::string sql = GSqliteDatabase::FormatSql(
        "UPDATE %s SET %s = ?1, %s = ?2 WHERE %s = ?3 AND %s != ?2 ;", strTable.c_str(),
        strValueColumn.c_str(), strVersionColumn.c_str(), strUuidColumn.c_str(),
        strVersionColumn.c_str());
    CHK_ERR(kErr, kLogId, db->ExecNonQuery(sql, {value, nServerVersion, uuid.GetString()}));
    return CoreErrorCodes::kSuccess;
}

TUInt32 UpdateById(TDatabasePtr& db, const std::string& strTable,
                   const std::string& strValueColumn, TUInt32 id, const std::string& value)
{
    return UpdateUniqueValue(db, strTable, GSqlitePrimaryKeyTableDef::GetPKColumnName(),
                             strValueColumn, id, value);
}

TUInt32 UpdateByUuid(TDatabasePtr& db, const std::string& strTable,
                     const std::string& strValueColumn, const GUuid& uuid, TUInt32 nServerVersion,
                     const std::string& value)
{
    return UpdateUniqueValue(db, strTable, ServerCols::GetServerUuidColumnName(),
                             ServerCols::GetServerVersionColumnName(), strValueColumn, uuid,
                             nServerVersion, value);
}
}  // namespace

namespace OrchidraSql
{
TUInt32 ValidateAttributeName(const std::string& value)
{
    CHK_TRUE(kErr, kLogId, !GStringUtils::StripWhitespace(value).empty(),
             CoreErrorCodes::kInvalidParam);
    return CoreErrorCodes::kSuccess;
}

TUInt32 SetAttribute(TDatabasePtr& db, const std::string& strTable, const std::string& strValueColumn,
                     const GUuid& uuid, const std::string& value, bool bWriteLockedColumn,
                     bool bLocked, bool bUploaded, const GDateTime& date)
{
    CHK_SQL_DB(db);
    CHK_ERR(kErr, kLogId, ValidateAttributeName(value));
    TUInt32 serverID = ServerCols::kStandaloneServerFKValue;
    if (!uuid.empty())
        CHK_ERR(kErr, kLogId, GOrchidraSql::GetLoggedInServerID(db, serverID));

    std::string columns = ServerCols::GetServerUuidColumnName();
    GSqliteBindValues values{uuid.GetString()};
    if (bWriteLockedColumn)
    {
        columns += ", " + GUploadedServerTableDef::GetIsLockedColumnName();
        values.push_back(bLocked);
    }
    columns += ", " + strValueColumn + ", " + GUploadedServerTableDef::GetUploadedColumnName() +
               ", " + GUploadedServerTableDef::GetDateUpdatedColumnName() + ", " +
               ServerCols::GetServerFKColumnName();
    values.push_back(value);
    values.push_back(bUploaded);
    values.push_back(DateText(date));
    values.push_back(serverID);

    std::string placeholders;
    for (size_t i = 1; i <= values.size(); ++i)
        placeholders += (i > 1 ? ", ?" : "?") + std::to_string(i);
    const std::string sql = "INSERT OR IGNORE INTO " + strTable + " ( " + columns +
                            " ) VALUES ( " + placeholders + " ) ;";
    CHK_ERR(kDebug, kLogId, db->ExecNonQuery(sql, values));
    return CoreErrorCodes::kSuccess;
}
}  // namespace OrchidraSql

TUInt32 GOrchidraSql::InsertUniqueAttributeValue(TDatabasePtr& db, const std::string& strTable,
                                                 const std::string& strValueColumn,
                                                 const std::string& value, const GUuid& uuid,
                                                 TUInt32 nServerVersion)
{
    CHK_SQL_DB(db);
    CHK_ERR(kErr, kLogId,
            CheckSchemaNames(strTable, {strValueColumn, ServerCols::GetServerUuidColumnName(),
                                        ServerCols::GetServerVersionColumnName(),
                                        ServerCols::GetServerFKColumnName()}));
    GScopedSqliteTransaction transaction;
    CHK_ERR(kErr, kLogId, transaction.Begin(db, kInheritOrDontRecord));

    TUInt32 serverID = ServerCols::kStandaloneServerFKValue;
    if (!uuid.empty())
        CHK_ERR(kErr, kLogId, GetLoggedInServerID(db, serverID));

    const std::string insert = GSqliteDatabase::FormatSql(
        "INSERT OR IGNORE INTO %s ( %s, %s, %s, %s ) VALUES ( ?1, ?2, ?3, ?4 ) ;",
        strTable.c_str(), strValueColumn.c_str(), ServerCols::GetServerUuidColumnName().c_str(),
        ServerCols::GetServerVersionColumnName().c_str(),
        ServerCols::GetServerFKColumnName().c_str());
    CHK_ERR(kErr, kLogId,
            db->ExecNonQuery(insert, {value, uuid.GetString(), nServerVersion, serverID}));

    // A value the logged-in server's rows held already takes the UUID.
    if (!uuid.empty())
    {
        const std::string update =
            GSqliteDatabase::FormatSql("UPDATE %s SET %s = ?1 WHERE %s = ?2 AND %s = ( %s ) ;",
                                       strTable.c_str(),
                                       ServerCols::GetServerUuidColumnName().c_str(),
                                       strValueColumn.c_str(),
                                       ServerCols::GetServerFKColumnName().c_str(),
                                       GetLoggedInServerFKSubQuery().c_str());
        CHK_ERR(kErr, kLogId, db->ExecNonQuery(update, {uuid.GetString(), value}));
    }
    CHK_ERR(kErr, kLogId, transaction.Commit());
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraSql::InsertUniqueLockedValue(TDatabasePtr& db, const std::string& strTable,
                                              const std::string& strValueColumn,
                                              const std::string& strLockedColumn,
                                              const std::string& value, const GUuid& uuid,
                                              TUInt32 nServerVersion, bool bLocked)
{
    CHK_SQL_DB(db);
    CHK_ERR(kErr, kLogId, CheckSchemaNames(strTable, {strLockedColumn}));
    CHK_ERR(kErr, kLogId,
            InsertUniqueAttributeValue(db, strTable, strValueColumn, value, uuid, nServerVersion));
    const std::string sql = GSqliteDatabase::FormatSql(
        "UPDATE %s SET %s = ?1 WHERE %s = ?2 AND %s = ?3 ;", strTable.c_str(),
        strLockedColumn.c_str(), strValueColumn.c_str(),
        ServerCols::GetServerUuidColumnName().c_str());
    CHK_ERR(kErr, kLogId, db->ExecNonQuery(sql, {bLocked, value, uuid.GetString()}));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraSql::InsertAttribute(TDatabasePtr& db, const std::string& strTable,
                                      const std::string& strValueColumn, bool bWriteLockedColumn,
                                      const GUuid& uuid, const std::string& value,
                                      const GDateTime& dateUpdated, bool bLocked)
{
    CHK_ERR(kErr, kLogId,
            UpsertAttribute(db, strTable, strValueColumn, bWriteLockedColumn, uuid, value,
                            dateUpdated, bLocked, false, true));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraSql::InsertClassification(TDatabasePtr& db, const std::string& value,
                                           const GUuid& uuid, TUInt32 /*nServerVersion*/,
                                           bool bLocked)
{
    return InsertAttribute(db, GFontClassificationTableDef::GetTableName(),
                           GFontClassificationTableDef::GetValueColumnName(), true, uuid, value,
                           GDateTime(), bLocked);
}

TUInt32 GOrchidraSql::InsertClassification(TDatabasePtr& db, const std::string& value)
{
    return SetAttribute(db, GFontClassificationTableDef::GetTableName(),
                        GFontClassificationTableDef::GetValueColumnName(), GUuid::kEmptyUuid,
                        value, true, true, false, Epoch());
}

TUInt32 GOrchidraSql::InsertFontFoundry(TDatabasePtr& db, const std::string& value,
                                        const GUuid& uuid, TUInt32 /*nServerVersion*/, bool bLocked)
{
    return InsertAttribute(db, GFontFoundryTableDef::GetTableName(),
                           GFontFoundryTableDef::GetValueColumnName(), true, uuid, value,
                           GDateTime(), bLocked);
}

TUInt32 GOrchidraSql::InsertFontFoundry(TDatabasePtr& db, const std::string& value)
{
    return SetAttribute(db, GFontFoundryTableDef::GetTableName(),
                        GFontFoundryTableDef::GetValueColumnName(), GUuid::kEmptyUuid, value,
                        true, true, false, Epoch());
}

TUInt32 GOrchidraSql::InsertFontFamily(TDatabasePtr& db, const std::string& value,
                                       const GUuid& uuid, TUInt32 nServerVersion)
{
    return InsertUniqueAttributeValue(db, GFontFamilyTableDef::GetTableName(),
                                      GFontFamilyTableDef::GetValueColumnName(), value, uuid,
                                      nServerVersion);
}

TUInt32 GOrchidraSql::InsertFontFamily(TDatabasePtr& db, const std::string& value)
{
    return InsertFontFamily(db, value, GUuid::kEmptyUuid, ServerCols::kDefaultServerVersion);
}

TUInt32 GOrchidraSql::InsertKeyword(TDatabasePtr& db, const std::string& value, const GUuid& uuid,
                                    TUInt32 /*nServerVersion*/)
{
    return InsertAttribute(db, GFontKeywordTableDef::GetTableName(),
                           GFontKeywordTableDef::GetKeywordColumnName(), false, uuid, value,
                           GDateTime(), false);
}

TUInt32 GOrchidraSql::InsertStyle(TDatabasePtr& db, const std::string& value)
{
    return InsertAttribute(db, GFontStyleTableDef::GetTableName(),
                           GFontStyleTableDef::GetStyleColumnName(), true, GUuid::kEmptyUuid,
                           value, Epoch(), false);
}

TUInt32 GOrchidraSql::InsertStyle(TDatabasePtr& db, const SServerMetaDataField& field)
{
    return InsertStyle(db, field, true);
}

TUInt32 GOrchidraSql::InsertStyle(TDatabasePtr& db, const SServerMetaDataField& field, bool bLocked)
{
    return InsertStyle(db, field.strValue, field.uuidServerAssigned, field.nServerVersion, bLocked);
}

TUInt32 GOrchidraSql::InsertStyle(TDatabasePtr& db, const std::string& value, const GUuid& uuid,
                                  TUInt32 /*nServerVersion*/, bool bLocked)
{
    return InsertAttribute(db, GFontStyleTableDef::GetTableName(),
                           GFontStyleTableDef::GetStyleColumnName(), true, uuid, value,
                           GDateTime(), bLocked);
}

TUInt32 GOrchidraSql::UpdateKeyword(TDatabasePtr& db, TUInt32 id, const std::string& value)
{
    return UpdateById(db, GFontKeywordTableDef::GetTableName(),
                      GFontKeywordTableDef::GetKeywordColumnName(), id, value);
}

TUInt32 GOrchidraSql::UpdateFoundry(TDatabasePtr& db, TUInt32 id, const std::string& value)
{
    return UpdateById(db, GFontFoundryTableDef::GetTableName(),
                      GFontFoundryTableDef::GetValueColumnName(), id, value);
}

TUInt32 GOrchidraSql::UpdateClassification(TDatabasePtr& db, TUInt32 id, const std::string& value)
{
    return UpdateById(db, GFontClassificationTableDef::GetTableName(),
                      GFontClassificationTableDef::GetValueColumnName(), id, value);
}

TUInt32 GOrchidraSql::UpdateStyle(TDatabasePtr& db, TUInt32 id, const std::string& value)
{
    return UpdateById(db, GFontStyleTableDef::GetTableName(),
                      GFontStyleTableDef::GetStyleColumnName(), id, value);
}

TUInt32 GOrchidraSql::UpdateDisplayName(TDatabasePtr& db, TUInt32 faceID, const std::string& value)
{
    return UpdateById(db, GFontFaceTableDef::GetTableName(),
                      GFontFaceTableDef::GetDisplayNameColumnName(), faceID, value);
}

TUInt32 GOrchidraSql::UpdateKeyword(TDatabasePtr& db, const GUuid& uuid, TUInt32 nServerVersion,
                                    const std::string& value)
{
    return UpdateByUuid(db, GFontKeywordTableDef::GetTableName(),
                        GFontKeywordTableDef::GetKeywordColumnName(), uuid, nServerVersion, value);
}

TUInt32 GOrchidraSql::UpdateFoundry(TDatabasePtr& db, const GUuid& uuid, TUInt32 nServerVersion,
                                    const std::string& value)
{
    return UpdateByUuid(db, GFontFoundryTableDef::GetTableName(),
                        GFontFoundryTableDef::GetValueColumnName(), uuid, nServerVersion, value);
}

TUInt32 GOrchidraSql::UpdateClassification(TDatabasePtr& db, const GUuid& uuid,
                                           TUInt32 nServerVersion, const std::string& value)
{
    return UpdateByUuid(db, GFontClassificationTableDef::GetTableName(),
                        GFontClassificationTableDef::GetValueColumnName(), uuid, nServerVersion,
                        value);
}

TUInt32 GOrchidraSql::UpdateStyle(TDatabasePtr& db, const GUuid& uuid, TUInt32 nServerVersion,
                                  const std::string& value)
{
    return UpdateByUuid(db, GFontStyleTableDef::GetTableName(),
                        GFontStyleTableDef::GetStyleColumnName(), uuid, nServerVersion, value);
}
