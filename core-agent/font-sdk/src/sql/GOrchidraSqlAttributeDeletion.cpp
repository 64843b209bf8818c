// Deleting custom attributes with what points at them, removal by server
// UUID, and families nothing names any more.
#include "GOrchidraSqlInternal.h"

#include "GAssetFileTableDef.h"
#include "GFavoriteTableDef.h"
#include "GFontFaceFoundryTableDef.h"
#include "GFontFaceKeywordTableDef.h"
#include "GFontFaceStyleTableDef.h"
#include "GFontFaceTableDef.h"
#include "GFontLicenseTableDef.h"
#include "GOrchidraAttributeTableDefs.h"
#include "GOrchidraServerBaseTableDef.h"
#include "GScopedSqliteTransaction.h"
#include "GSqliteResultset.h"
#include "GSqliteTableDef.h"
#include "GUploadedServerTableDef.h"

using namespace OrchidraSql;

namespace
{

// Faces assigned one of the values fall back to their scanned value (links
// go before the rows they name); then the unlocked values go.
TUInt32 DeleteCustomAssigned(TDatabasePtr& db, const std::string& strRelationTable,
                             const std::string& strAssignedColumn, const std::string& strFaceColumn,
                             const std::string& strScannedColumn, const std::string& strAttributeTable,
                             const std::vector<TUInt32>& ids)
{
    CHK_SQL_DB(db);
    GScopedSqliteTransaction transaction;
    CHK_ERR(kErr, kLogId, transaction.Begin(db, kInheritOrDontRecord));
    const std::string& face = GFontFaceTableDef::GetTableName();
    const std::string revert = "UPDATE " + strRelationTable + " SET " + strAssignedColumn +
                               " = ( SELECT " + face + "." + strScannedColumn + " FROM " + face +
                               " WHERE " + face + "." + PK() + " = " + strRelationTable + "." +
                               strFaceColumn + " ) WHERE " + strRelationTable + "." +
                               strAssignedColumn + IdInList(ids) + ";";
    CHK_ERR(kErr, kLogId, db->ExecNonQuery(revert));
    const std::string remove = "DELETE FROM " + strAttributeTable + " WHERE " + PK() +
                               IdInList(ids) + "AND " +
                               GUploadedServerTableDef::GetIsLockedColumnName() + " = 0 ;";
    CHK_ERR(kErr, kLogId, db->ExecNonQuery(remove));
    CHK_ERR(kErr, kLogId, transaction.Commit());
    return CoreErrorCodes::kSuccess;
}

TUInt32 RemoveAttributesByUuid(TDatabasePtr& db, const std::string& strAttributeTable,
                               const std::string& strUuidColumn, const std::vector<GUuid>& uuids)
{
    CHK_SQL_DB(db);
    CHK_TRUE(kErr, kLogId, !uuids.empty(), CoreErrorCodes::kInvalidParam);
    const std::string sql =
        "DELETE FROM " + strAttributeTable + " WHERE " + strUuidColumn + UuidInList(uuids) + ";";
    CHK_ERR(kErr, kLogId, db->ExecNonQuery(sql));
    return CoreErrorCodes::kSuccess;
}
}  // namespace

TUInt32 GOrchidraSql::DeleteCustomFoundries(TDatabasePtr& db, const std::vector<TUInt32>& ids)
{
    return DeleteCustomAssigned(db, GFontFaceFoundryTableDef::GetTableName(),
                                GFontFaceFoundryTableDef::GetFontFoundryFKColumnName(),
                                GFontFaceFoundryTableDef::GetFontFaceFKColumnName(),
                                GFontFaceTableDef::GetScannedFoundryFKColumnName(),
                                GFontFoundryTableDef::GetTableName(), ids);
}

TUInt32 GOrchidraSql::DeleteCustomClassifications(TDatabasePtr& db, const std::vector<TUInt32>& ids)
{
    return DeleteCustomAssigned(db, GFontFaceClassificationTableDef::GetTableName(),
                                GFontFaceClassificationTableDef::GetFontClassificationFKColumnName(),
                                GFontFaceClassificationTableDef::GetFontFaceFKColumnName(),
                                GFontFaceTableDef::GetScannedClassificationFKColumnName(),
                                GFontClassificationTableDef::GetTableName(), ids);
}

TUInt32 GOrchidraSql::DeleteCustomStyles(TDatabasePtr& db, const std::vector<TUInt32>& ids)
{
    CHK_SQL_DB(db);
    GScopedSqliteTransaction transaction;
    CHK_ERR(kErr, kLogId, transaction.Begin(db, kInheritOrDontRecord));
    const std::string& style = GFontStyleTableDef::GetTableName();
    const std::string unlocked = " AND " + GUploadedServerTableDef::GetIsLockedColumnName() + " = 0";
    GSqliteResultset rs;
    CHK_ERR(kErr, kLogId,
            db->ExecQuery(&rs, "SELECT " + PK() + " FROM " + style + " WHERE " + PK() +
                                   IdInList(ids) + unlocked + " ;"));
    if (rs.GetRowCount() == 0)
        return CoreErrorCodes::kSuccess;
    std::vector<TUInt32> picked;
    CHK_ERR(kErr, kLogId, rs.GetColumnAsTUInt32Vector(0u, picked));
    const std::string& link = GFontFaceStyleTableDef::GetTableName();
    CHK_ERR(kErr, kLogId,
            db->ExecNonQuery("DELETE FROM " + link + " WHERE " + link + "." +
                             GFontFaceStyleTableDef::GetStyleFKColumnName() + IdInList(picked) + ";"));
    CHK_ERR(kErr, kLogId,
            db->ExecNonQuery("DELETE FROM " + style + " WHERE " + PK() + IdInList(picked) +
                             unlocked + " ;"));
    CHK_ERR(kErr, kLogId, transaction.Commit());
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraSql::DeleteKeywords(TDatabasePtr& db, const std::vector<TUInt32>& ids)
{
    CHK_SQL_DB(db);
    GScopedSqliteTransaction transaction;
    CHK_ERR(kErr, kLogId, transaction.Begin(db, kInheritOrDontRecord));
    CHK_ERR(kErr, kLogId,
            db->ExecNonQuery("DELETE FROM " + GFontFaceKeywordTableDef::GetTableName() + " WHERE " +
                             GFontFaceKeywordTableDef::GetKeywordFKColumnName() + IdInList(ids) +
                             ";"));
    CHK_ERR(kErr, kLogId,
            db->ExecNonQuery("DELETE FROM " + GFontKeywordTableDef::GetTableName() + " WHERE " +
                             PK() + IdInList(ids) + ";"));
    CHK_ERR(kErr, kLogId, transaction.Commit());
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraSql::RemoveClassificationsByUuid(TDatabasePtr& db, const std::vector<GUuid>& uuids)
{
    return RemoveAttributesByUuid(db, GFontClassificationTableDef::GetTableName(),
                                  GOrchidraServerBaseTableDef::GetServerUuidColumnName(), uuids);
}

TUInt32 GOrchidraSql::RemoveFoundriesByUuid(TDatabasePtr& db, const std::vector<GUuid>& uuids)
{
    return RemoveAttributesByUuid(db, GFontFoundryTableDef::GetTableName(),
                                  GOrchidraServerBaseTableDef::GetServerUuidColumnName(), uuids);
}

TUInt32 GOrchidraSql::RemoveFamiliesByUuid(TDatabasePtr& db, const std::vector<GUuid>& uuids)
{
    return RemoveAttributesByUuid(db, GFontFamilyTableDef::GetTableName(),
                                  GOrchidraServerBaseTableDef::GetServerUuidColumnName(), uuids);
}

TUInt32 GOrchidraSql::RemoveAttributesAndReferencesByUuid(TDatabasePtr& db,
                                                          const std::string& strAttributeTable,
                                                          const std::string& strAttributeKeyColumn,
                                                          const std::string& strUuidColumn,
                                                          const std::string& strLinkTable,
                                                          const std::string& strLinkColumn,
                                                          const std::vector<GUuid>& uuids)
{
    CHK_SQL_DB(db);
    CHK_TRUE(kErr, kLogId, !uuids.empty(), CoreErrorCodes::kInvalidParam);
    CHK_ERR(kErr, kLogId, CheckSchemaNames(strAttributeTable, {strAttributeKeyColumn, strUuidColumn}));
    CHK_ERR(kErr, kLogId, CheckSchemaNames(strLinkTable, {strLinkColumn}));
    GScopedSqliteTransaction transaction;
    CHK_ERR(kErr, kLogId, transaction.Begin(db, kInheritOrDontRecord));
    CHK_ERR(kErr, kLogId,
            db->ExecNonQuery("DELETE FROM " + strLinkTable + " WHERE " + strLinkColumn +
                             " IN ( SELECT " + strAttributeKeyColumn + " FROM " + strAttributeTable +
                             " WHERE " + strUuidColumn + UuidInList(uuids) + ") ;"));
    CHK_ERR(kErr, kLogId, RemoveAttributesByUuid(db, strAttributeTable, strUuidColumn, uuids));
    CHK_ERR(kErr, kLogId, transaction.Commit());
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraSql::RemoveStylesByUuid(TDatabasePtr& db, const std::vector<GUuid>& uuids)
{
    return RemoveAttributesAndReferencesByUuid(
        db, GFontStyleTableDef::GetTableName(), PK(),
        GOrchidraServerBaseTableDef::GetServerUuidColumnName(), GFontFaceStyleTableDef::GetTableName(),
        GFontFaceStyleTableDef::GetStyleFKColumnName(), uuids);
}

TUInt32 GOrchidraSql::RemoveKeywordsByUuid(TDatabasePtr& db, const std::vector<GUuid>& uuids)
{
    return RemoveAttributesAndReferencesByUuid(
        db, GFontKeywordTableDef::GetTableName(), PK(),
        GOrchidraServerBaseTableDef::GetServerUuidColumnName(),
        GFontFaceKeywordTableDef::GetTableName(), GFontFaceKeywordTableDef::GetKeywordFKColumnName(),
        uuids);
}

TUInt32 GOrchidraSql::RemoveLicensesByUuid(TDatabasePtr& db, const std::vector<GUuid>& uuids)
{
    return RemoveAttributesAndReferencesByUuid(
        db, GFontLicenseTableDef::GetTableName(), PK(),
        GOrchidraServerBaseTableDef::GetServerUuidColumnName(),
        GFontFaceLicenseTableDef::GetTableName(), GFontFaceLicenseTableDef::GetLicenseFKColumnName(),
        uuids);
}

TUInt32 GOrchidraSql::DeleteUnreferencedFontFamilyRows(TDatabasePtr& db)
{
    CHK_SQL_DB(db);
    const std::string& family = GFontFamilyTableDef::GetTableName();
    const std::string sql = "DELETE FROM " + family + " WHERE " + family + "." + PK() +
                            " NOT IN ( SELECT " + GFontFaceTableDef::GetFamilyFKColumnName() +
                            " FROM " + GFontFaceTableDef::GetTableName() + " ) AND " + family + "." +
                            PK() + " NOT IN ( SELECT " + GFamilyGroupTableDef::GetFamilyFKColumnName() +
                            " FROM " + GFamilyGroupTableDef::GetTableName() + " ) ;";
    CHK_ERR(kErr, kLogId, db->ExecNonQuery(sql));
    return CoreErrorCodes::kSuccess;
}
