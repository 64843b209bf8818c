// Attribute lookups: ids by value, UUID or list, values by id, lock flags.
#include "GOrchidraSqlInternal.h"

#include "GFontLicenseTableDef.h"
#include "GOrchidraAttributeTableDefs.h"
#include "GOrchidraServerBaseTableDef.h"
#include "GSqliteQuery.h"
#include "GSqliteResultset.h"
#include "GSqliteTableDef.h"
#include "GUploadedServerTableDef.h"

using namespace OrchidraSql;

namespace
{
typedef GOrchidraServerBaseTableDef ServerCols;


// "SELECT <column> FROM <table> WHERE <where> = ?1 ;"
std::string SelectWhereEquals(const std::string& strColumn, const std::string& strTable,
                              const std::string& strWhereColumn)
{
    return GSqliteDatabase::FormatSql("SELECT %s FROM %s WHERE %s = ?1 ;", strColumn.c_str(),
                                      strTable.c_str(), strWhereColumn.c_str());
}

TUInt32 GetAllServerUuidColumnValues(TDatabasePtr& db, const std::string& strTable,
                                     const std::string& strColumn, std::vector<GUuid>& uuids)
{
    uuids.clear();
    CHK_SQL_DB(db);
    const std::string sql = GSqliteDatabase::FormatSql(
        "SELECT %s FROM %s WHERE %s = ( %s ) AND %s != '' ;", strColumn.c_str(), strTable.c_str(),
        ServerCols::GetServerFKColumnName().c_str(),
        GOrchidraSql::GetLoggedInServerFKSubQuery().c_str(), strColumn.c_str());
    GSqliteResultset rs;
    CHK_ERR(kErr, kLogId, db->ExecQuery(&rs, sql));
    if (rs.GetRowCount() > 0)
        CHK_ERR(kErr, kLogId, rs.GetColumnAsGUuidVector(strColumn, uuids));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GetValueFromID(TDatabasePtr& db, const std::string& strTable,
                       const std::string& strValueColumn, const std::string& strIdColumn,
                       TUInt32 id, std::string& value)
{
    CHK_SQL_DB(db);
    GSqliteResultset rs;
    CHK_ERR(kErr, kLogId,
            db->ExecQuery(&rs, SelectWhereEquals(strValueColumn, strTable, strIdColumn), {id}));
    CHK_COND(kInfo, kLogId, rs.GetRowCount() == 0, CoreErrorCodes::kNotFound);
    CHK_ERR(kErr, kLogId, rs.GetValue(0, 0u, value));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GetIsLockedColumnValue(TDatabasePtr& db, const std::string& strTable,
                               const std::string& strIdColumn, const std::string& strLockedColumn,
                               TUInt32 id, bool& bLocked)
{
    CHK_SQL_DB(db);
    GSqliteResultset rs;
    CHK_ERR(kErr, kLogId,
            db->ExecQuery(&rs, SelectWhereEquals(strLockedColumn, strTable, strIdColumn), {id}));
    CHK_COND(kInfo, kLogId, rs.GetRowCount() == 0, CoreErrorCodes::kNotFound);
    bool bValue = false;
    CHK_ERR(kErr, kLogId, rs.GetValue(0, 0u, bValue));
    bLocked = bValue;
    return CoreErrorCodes::kSuccess;
}

TUInt32 AreAnyLocked(TDatabasePtr& db, const std::string& strTable,
                     const std::string& strIdColumn, const std::string& strLockedColumn,
                     const std::vector<TUInt32>& ids, bool& bAnyLocked)
{
    CHK_SQL_DB(db);
    const std::string sql = "SELECT 1 FROM " + strTable + " WHERE " + strIdColumn +
                            IdInList(ids) + "AND " + strLockedColumn + " != 0 LIMIT 1 ;";
    GSqliteResultset rs;
    CHK_ERR(kErr, kLogId, db->ExecQuery(&rs, sql));
    bAnyLocked = rs.GetRowCount() > 0;
    return CoreErrorCodes::kSuccess;
}

// The public list forms: names checked, values quoted.
template <typename TValues>
TUInt32 IdsForQuotedValues(TDatabasePtr& db, const std::string& strTable,
                           const std::string& strValueColumn, const std::string& strIdColumn,
                           const TValues& values, std::vector<TUInt32>& ids)
{
    ids.clear();
    CHK_SQL_DB(db);
    CHK_ERR(kErr, kLogId, CheckSchemaNames(strTable, {strValueColumn, strIdColumn}));
    CHK_ERR(kErr, kLogId,
            OrchidraSql::GetIDsForValues(db, strTable, strValueColumn, strIdColumn,
                                         SequenceToInOperatorSql(values.begin(), values.end(), true),
                                         ids));
    return CoreErrorCodes::kSuccess;
}

TUInt32 IdForValue(TDatabasePtr& db, const std::string& strTable, const std::string& strColumn,
                   const std::string& value, TUInt32& id)
{
    return GetAttributeIDForCurrentUser(db, strTable, strColumn, PK(), value, id);
}

TUInt32 IdForUuid(TDatabasePtr& db, const std::string& strTable, const GUuid& uuid, TUInt32& id)
{
    return GetIDFromUniqueValue(db, strTable, ServerCols::GetServerUuidColumnName(), PK(),
                                uuid.GetString(), id);
}
}  // namespace

namespace OrchidraSql
{
TUInt32 GetIDFromUniqueValue(TDatabasePtr& db, const std::string& strTable,
                             const std::string& strColumn, const std::string& strIdColumn,
                             const std::string& text, TUInt32& id)
{
    CHK_SQL_DB(db);
    GSqliteResultset rs;
    CHK_ERR(kErr, kLogId,
            db->ExecQuery(&rs, SelectWhereEquals(strIdColumn, strTable, strColumn), {text}));
    CHK_COND(kDebug, kLogId, rs.GetRowCount() == 0, CoreErrorCodes::kNotFound);
    CHK_COND(kErr, kLogId, rs.GetRowCount() > 1, CoreErrorCodes::kFatalError);
    TUInt32 value = 0;
    CHK_ERR(kErr, kLogId, rs.GetValue(0, 0u, value));
    id = value;
    return CoreErrorCodes::kSuccess;
}

TUInt32 GetAttributeIDForCurrentUser(TDatabasePtr& db, const std::string& strTable,
                                     const std::string& strColumn, const std::string& strIdColumn,
                                     const std::string& value, TUInt32& id)
{
    CHK_SQL_DB(db);
    GSqliteResultset rs;
    CHK_ERR(kErr, kLogId,
            db->ExecQuery(&rs, SelectWhereEquals(strIdColumn, strTable, strColumn), {value}));
    CHK_COND(kInfo, kLogId, rs.GetRowCount() == 0, CoreErrorCodes::kNotFound);
    TUInt32 found = 0;
    CHK_ERR(kErr, kLogId, rs.GetValue(0, 0u, found));
    id = found;
    return CoreErrorCodes::kSuccess;
}

TUInt32 GetIDsForValues(TDatabasePtr& db, const std::string& strTable,
                        const std::string& strValueColumn, const std::string& strIdColumn,
                        const std::string& strInList, std::vector<TUInt32>& ids)
{
    ids.clear();
    GSqliteResultset rs;
    CHK_ERR(kErr, kLogId, GetIDsForValues(db, strTable, strValueColumn, strIdColumn, strInList, rs));
    if (rs.GetRowCount() > 0)
        CHK_ERR(kErr, kLogId, rs.GetColumnAsTUInt32Vector(strIdColumn, ids));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GetIDsForValues(TDatabasePtr& db, const std::string& strTable,
                        const std::string& strValueColumn, const std::string& strIdColumn,
                        const std::string& strInList, GSqliteResultset& rs)
{
    CHK_SQL_DB(db);
    const std::string sql =
        "SELECT " + strIdColumn + " FROM " + strTable + " WHERE " + strValueColumn + strInList + ";";
    CHK_ERR(kErr, kLogId, db->ExecQuery(&rs, sql));
    return CoreErrorCodes::kSuccess;
}
}  // namespace OrchidraSql

TUInt32 GOrchidraSql::GetIDsForValues(TDatabasePtr& db, const std::string& strTable,
                                      const std::string& strValueColumn,
                                      const std::string& strIdColumn,
                                      const std::vector<std::string>& values,
                                      std::vector<TUInt32>& ids)
{
    return IdsForQuotedValues(db, strTable, strValueColumn, strIdColumn, values, ids);
}

TUInt32 GOrchidraSql::GetIDsForValues(TDatabasePtr& db, const std::string& strTable,
                                      const std::string& strValueColumn,
                                      const std::string& strIdColumn,
                                      const std::vector<GUuid>& values, std::vector<TUInt32>& ids)
{
    return IdsForQuotedValues(db, strTable, strValueColumn, strIdColumn, values, ids);
}

TUInt32 GOrchidraSql::GetIDsForValues(TDatabasePtr& db, const std::string& strTable,
                                      const std::string& strValueColumn,
                                      const std::string& strIdColumn, const std::set<GUuid>& values,
                                      std::vector<TUInt32>& ids)
{
    return IdsForQuotedValues(db, strTable, strValueColumn, strIdColumn, values, ids);
}

TUInt32 GOrchidraSql::GetClassificationUuidsForCurrentUser(TDatabasePtr& db,
                                                           std::vector<GUuid>& uuids)
{
    return GetAllServerUuidColumnValues(db, GFontClassificationTableDef::GetTableName(),
                                        ServerCols::GetServerUuidColumnName(), uuids);
}

TUInt32 GOrchidraSql::GetFoundryUuidsForCurrentUser(TDatabasePtr& db, std::vector<GUuid>& uuids)
{
    return GetAllServerUuidColumnValues(db, GFontFoundryTableDef::GetTableName(),
                                        ServerCols::GetServerUuidColumnName(), uuids);
}

TUInt32 GOrchidraSql::GetFamilyUuidsForCurrentUser(TDatabasePtr& db, std::vector<GUuid>& uuids)
{
    return GetAllServerUuidColumnValues(db, GFontFamilyTableDef::GetTableName(),
                                        ServerCols::GetServerUuidColumnName(), uuids);
}

TUInt32 GOrchidraSql::GetStyleUuidsForCurrentUser(TDatabasePtr& db, std::vector<GUuid>& uuids)
{
    return GetAllServerUuidColumnValues(db, GFontStyleTableDef::GetTableName(),
                                        ServerCols::GetServerUuidColumnName(), uuids);
}

TUInt32 GOrchidraSql::GetKeywordUuidsForCurrentUser(TDatabasePtr& db, std::vector<GUuid>& uuids)
{
    return GetAllServerUuidColumnValues(db, GFontKeywordTableDef::GetTableName(),
                                        ServerCols::GetServerUuidColumnName(), uuids);
}

TUInt32 GOrchidraSql::GetLicenseUuidsForCurrentUser(TDatabasePtr& db, std::vector<GUuid>& uuids)
{
    return GetAllServerUuidColumnValues(db, GFontLicenseTableDef::GetTableName(),
                                        ServerCols::GetServerUuidColumnName(), uuids);
}

TUInt32 GOrchidraSql::GetFoundryValueByID(TDatabasePtr& db, std::string& value, TUInt32 id)
{
    return GetValueFromID(db, GFontFoundryTableDef::GetTableName(),
                          GFontFoundryTableDef::GetValueColumnName(), PK(), id, value);
}

TUInt32 GOrchidraSql::GetFamilyValueByID(TDatabasePtr& db, std::string& value, TUInt32 id)
{
    return GetValueFromID(db, GFontFamilyTableDef::GetTableName(),
                          GFontFamilyTableDef::GetValueColumnName(), PK(), id, value);
}

TUInt32 GOrchidraSql::GetStyleValueFromID(TDatabasePtr& db, TUInt32 id, std::string& value)
{
    CHK_SQL_DB(db);
    GSqliteResultset rs;
    CHK_ERR(kErr, kLogId,
            db->ExecQuery(&rs,
                          SelectWhereEquals(GFontStyleTableDef::GetStyleColumnName(),
                                            GFontStyleTableDef::GetTableName(), PK()),
                          {id}));
    CHK_COND(kInfo, kLogId, rs.GetRowCount() == 0, CoreErrorCodes::kNotFound);
    CHK_COND(kInfo, kLogId, rs.GetRowCount() > 1, CoreErrorCodes::kFatalError);
    CHK_ERR(kErr, kLogId, rs.GetValue(0, 0u, value));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraSql::GetKeywordID(TDatabasePtr& db, const std::string& value, TUInt32& id,
                                   bool /*bAreAttributesLocal*/)
{
    return IdForValue(db, GFontKeywordTableDef::GetTableName(),
                      GFontKeywordTableDef::GetKeywordColumnName(), value, id);
}

TUInt32 GOrchidraSql::GetFoundryID(TDatabasePtr& db, const std::string& value, TUInt32& id,
                                   bool /*bAreAttributesLocal*/)
{
    return IdForValue(db, GFontFoundryTableDef::GetTableName(),
                      GFontFoundryTableDef::GetValueColumnName(), value, id);
}

TUInt32 GOrchidraSql::GetFamilyID(TDatabasePtr& db, const std::string& value, TUInt32& id,
                                  bool /*bAreAttributesLocal*/)
{
    return IdForValue(db, GFontFamilyTableDef::GetTableName(),
                      GFontFamilyTableDef::GetValueColumnName(), value, id);
}

TUInt32 GOrchidraSql::GetClassificationID(TDatabasePtr& db, const std::string& value, TUInt32& id,
                                          bool /*bAreAttributesLocal*/)
{
    return IdForValue(db, GFontClassificationTableDef::GetTableName(),
                      GFontClassificationTableDef::GetValueColumnName(), value, id);
}

TUInt32 GOrchidraSql::GetStyleID(TDatabasePtr& db, const std::string& value, TUInt32& id,
                                 bool /*bAreAttributesLocal*/)
{
    return IdForValue(db, GFontStyleTableDef::GetTableName(),
                      GFontStyleTableDef::GetStyleColumnName(), value, id);
}

TUInt32 GOrchidraSql::GetKeywordIDForUUID(TDatabasePtr& db, const GUuid& uuid, TUInt32& id)
{
    return IdForUuid(db, GFontKeywordTableDef::GetTableName(), uuid, id);
}

TUInt32 GOrchidraSql::GetLicenseIDForUUID(TDatabasePtr& db, const GUuid& uuid, TUInt32& id)
{
    return IdForUuid(db, GFontLicenseTableDef::GetTableName(), uuid, id);
}

TUInt32 GOrchidraSql::GetFoundryIDForUUID(TDatabasePtr& db, const GUuid& uuid, TUInt32& id)
{
    return IdForUuid(db, GFontFoundryTableDef::GetTableName(), uuid, id);
}

TUInt32 GOrchidraSql::GetFamilyIDForUUID(TDatabasePtr& db, const GUuid& uuid, TUInt32& id)
{
    return IdForUuid(db, GFontFamilyTableDef::GetTableName(), uuid, id);
}

TUInt32 GOrchidraSql::GetClassificationIDForUUID(TDatabasePtr& db, const GUuid& uuid, TUInt32& id)
{
    return IdForUuid(db, GFontClassificationTableDef::GetTableName(), uuid, id);
}

TUInt32 GOrchidraSql::GetStyleIDForUUID(TDatabasePtr& db, const GUuid& uuid, TUInt32& id)
{
    return IdForUuid(db, GFontStyleTableDef::GetTableName(), uuid, id);
}

TUInt32 GOrchidraSql::GetIsFoundryLocked(TDatabasePtr& db, TUInt32 id, bool& bLocked)
{
    return GetIsLockedColumnValue(db, GFontFoundryTableDef::GetTableName(), PK(),
                                  GUploadedServerTableDef::GetIsLockedColumnName(), id, bLocked);
}

TUInt32 GOrchidraSql::GetIsClassificationLocked(TDatabasePtr& db, TUInt32 id, bool& bLocked)
{
    return GetIsLockedColumnValue(db, GFontClassificationTableDef::GetTableName(), PK(),
                                  GUploadedServerTableDef::GetIsLockedColumnName(), id, bLocked);
}

TUInt32 GOrchidraSql::GetIsStyleLocked(TDatabasePtr& db, TUInt32 id, bool& bLocked)
{
    return GetIsLockedColumnValue(db, GFontStyleTableDef::GetTableName(), PK(),
                                  GUploadedServerTableDef::GetIsLockedColumnName(), id, bLocked);
}

TUInt32 GOrchidraSql::AreAnyFoundriesLocked(TDatabasePtr& db, const std::vector<TUInt32>& ids,
                                            bool& bAnyLocked)
{
    return AreAnyLocked(db, GFontFoundryTableDef::GetTableName(), PK(),
                        GUploadedServerTableDef::GetIsLockedColumnName(), ids, bAnyLocked);
}

TUInt32 GOrchidraSql::AreAnyClassificationsLocked(TDatabasePtr& db,
                                                  const std::vector<TUInt32>& ids, bool& bAnyLocked)
{
    return AreAnyLocked(db, GFontClassificationTableDef::GetTableName(), PK(),
                        GUploadedServerTableDef::GetIsLockedColumnName(), ids, bAnyLocked);
}

TUInt32 GOrchidraSql::AreAnyStylesLocked(TDatabasePtr& db, const std::vector<TUInt32>& ids,
                                         bool& bAnyLocked)
{
    return AreAnyLocked(db, GFontStyleTableDef::GetTableName(), PK(),
                        GUploadedServerTableDef::GetIsLockedColumnName(), ids, bAnyLocked);
}

TUInt32 GOrchidraSql::GetAttributeValueAndVersionFromUuid(TDatabasePtr& db,
                                                          const std::string& strTable,
                                                          const std::string& strValueColumn,
                                                          const GUuid& uuid, std::string& value,
                                                          TUInt32& nServerVersion)
{
    CHK_SQL_DB(db);
    CHK_ERR(kErr, kLogId,
            CheckSchemaNames(strTable, {strValueColumn, ServerCols::GetServerVersionColumnName(),
                                        ServerCols::GetServerUuidColumnName()}));
    const std::string sql = GSqliteDatabase::FormatSql(
        "SELECT %s, %s FROM %s WHERE %s = ?1 ;", strValueColumn.c_str(),
        ServerCols::GetServerVersionColumnName().c_str(), strTable.c_str(),
        ServerCols::GetServerUuidColumnName().c_str());
    GSqliteResultset rs;
    CHK_ERR(kErr, kLogId, db->ExecQuery(&rs, sql, {uuid.GetString()}));
    CHK_COND(kInfo, kLogId, rs.GetRowCount() == 0, CoreErrorCodes::kNotFound);
    CHK_COND(kInfo, kLogId, rs.GetRowCount() > 1, CoreErrorCodes::kFatalError);
    CHK_ERR(kErr, kLogId, rs.GetValue(0, ServerCols::GetServerVersionColumnName(), nServerVersion));
    CHK_ERR(kErr, kLogId, rs.GetValue(0, strValueColumn, value));
    return CoreErrorCodes::kSuccess;
}
