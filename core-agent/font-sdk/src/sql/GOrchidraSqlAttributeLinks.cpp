// Links of faces to keywords and licences, the shared link insert, and the
// clearing of relation tombstones when a relation is made again.
#include "GOrchidraSqlInternal.h"

#include "GFontFaceKeywordTableDef.h"
#include "GFontLicenseTableDef.h"
#include "GOrchidraAttributeTableDefs.h"
#include "GOrchidraServerBaseTableDef.h"
#include "GOrchidraTombstoneTableDefs.h"
#include "GScopedSqliteTransaction.h"
#include "GSqliteResultset.h"
#include "GSqliteTableDef.h"
#include "GUploadedServerTableDef.h"

using namespace OrchidraSql;

namespace
{
typedef GDeletedRelationshipBaseTableDef TombCols;
typedef GUploadedServerTableDef UploadCols;

// Whether the link table carries the upload columns (licence links do not).
bool HasUploadColumns(const std::string& strTable)
{
    return SchemaHasColumns(strTable, {UploadCols::GetUploadedColumnName(),
                                       UploadCols::GetDateUpdatedColumnName()});
}

TUInt32 CheckLinkNames(const std::string& strTable, const std::string& strFaceColumn,
                       const std::string& strAttributeColumn)
{
    return CheckSchemaNames(strTable, {strFaceColumn, strAttributeColumn});
}
}  // namespace

namespace OrchidraSql
{
TUInt32 RemoveDeletedAttributeRelations(TDatabasePtr& db, const std::string& fontIdentifier,
                                        const std::vector<GUuid>& uuids,
                                        const std::string& strTable,
                                        const std::string& strFontIdentifierColumn,
                                        const std::string& strUuidColumn)
{
    CHK_SQL_DB(db);
    const std::string sql = "DELETE FROM " + strTable + " WHERE " + strFontIdentifierColumn +
                            " = ?1 AND " + strUuidColumn + UuidInList(uuids) + ";";
    CHK_ERR(kErr, kLogId, db->ExecNonQuery(sql, {fontIdentifier}));
    return CoreErrorCodes::kSuccess;
}

TUInt32 RemoveTombstonesOfFaces(TDatabasePtr& db, const std::vector<TUInt32>& faceIDs,
                                const std::vector<GUuid>& uuids, const std::string& strTable)
{
    CHK_SQL_DB(db);
    // Most calls find no tombstone of these attributes at all; then no face
    // needs its identifier (a metadata query each).
    const std::string probe = "SELECT 1 FROM " + strTable + " WHERE " +
                              TombCols::GetUUIDColumnName() + UuidInList(uuids) + "LIMIT 1 ;";
    GSqliteResultset rs;
    CHK_ERR(kErr, kLogId, db->ExecQuery(&rs, probe));
    if (rs.GetRowCount() == 0)
        return CoreErrorCodes::kSuccess;

    for (TUInt32 faceID : faceIDs)
    {
        std::string fontIdentifier;
        const TUInt32 err = GOrchidraSql::GetFontIdentifierFromFontID(db, faceID, fontIdentifier);
        if (err == CoreErrorCodes::kNotFound)
            continue;
        CHK_ERR(kErr, kLogId, err);
        CHK_ERR(kErr, kLogId,
                RemoveDeletedAttributeRelations(db, fontIdentifier, uuids, strTable,
                                                TombCols::GetFontIdentifierColumnName(),
                                                TombCols::GetUUIDColumnName()));
    }
    return CoreErrorCodes::kSuccess;
}
}  // namespace OrchidraSql

TUInt32 GOrchidraSql::AddAttributesToFonts(TDatabasePtr& db, const std::vector<TUInt32>& vAttributeIDs,
                                           const std::vector<TUInt32>& vFontIDs,
                                           const std::string& strTableName,
                                           const std::string& strFontFKColumnName,
                                           const std::string& strAttributeFKColumnName,
                                           const GDateTime& dateUpdated)
{
    CHK_SQL_DB(db);
    CHK_TRUE(kErr, kLogId, !vAttributeIDs.empty(), CoreErrorCodes::kInvalidParam);
    CHK_TRUE(kErr, kLogId, !vFontIDs.empty(), CoreErrorCodes::kInvalidParam);
    CHK_ERR(kErr, kLogId, CheckLinkNames(strTableName, strFontFKColumnName, strAttributeFKColumnName));
    const GDateTime now;
    const bool bUploadColumns = HasUploadColumns(strTableName);

    GScopedSqliteTransaction transaction;
    CHK_ERR(kErr, kLogId, transaction.Begin(db, kInheritOrDontRecord));

    // Every pair in one statement; the date is bound once.
    std::string sql = "INSERT OR IGNORE INTO " + strTableName + " ( " + strFontFKColumnName + ", " +
                      strAttributeFKColumnName;
    if (bUploadColumns)
        sql += ", " + UploadCols::GetUploadedColumnName() + ", " +
               UploadCols::GetDateUpdatedColumnName();
    sql += " ) VALUES ";
    const char* const rowEnd = bUploadColumns ? ", 0, ?1 )" : " )";
    sql.reserve(sql.size() + vFontIDs.size() * vAttributeIDs.size() * 32);
    bool bFirst = true;
    for (TUInt32 fontID : vFontIDs)
        for (TUInt32 attributeID : vAttributeIDs)
        {
            sql += bFirst ? "( " : ", ( ";
            sql += std::to_string(fontID) + ", " + std::to_string(attributeID) + rowEnd;
            bFirst = false;
        }
    sql += ";";
    GSqliteBindValues params;
    if (bUploadColumns)
        params.push_back(DateText(DateOrNow(dateUpdated, now)));
    TUInt32 err = db->ExecNonQuery(sql, params);
    if (err == 0)
        err = transaction.Commit();
    // The foreign-key checks abort the whole insert for a face or attribute
    // that does not exist.
    if (err == GSqliteDatabase::kConstraintViolation)
        err = CoreErrorCodes::kNotFound;
    CHK_ERR(kErr, kLogId, err);
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraSql::AddAttributesToFont(TDatabasePtr& db, const std::vector<TUInt32>& vAttributeIDs,
                                          TUInt32 nFontID, const std::string& strTableName,
                                          const std::string& strFontFKColumnName,
                                          const std::string& strAttributeFKColumnName)
{
    CHK_ERR(kInfo, kLogId,
            AddAttributesToFonts(db, vAttributeIDs, {nFontID}, strTableName, strFontFKColumnName,
                                 strAttributeFKColumnName, GDateTime::kEmptyDateTime));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraSql::AddKeywordsToFont(TDatabasePtr& db, const std::vector<TUInt32>& vKeywordIDs,
                                        TUInt32 nFontID, const GDateTime& dateUpdated)
{
    return AddKeywordsToFonts(db, vKeywordIDs, {nFontID}, dateUpdated);
}

TUInt32 GOrchidraSql::AddKeywordsToFonts(TDatabasePtr& db, const std::vector<TUInt32>& vKeywordIDs,
                                         const std::vector<TUInt32>& vFontIDs,
                                         const GDateTime& dateUpdated)
{
    CHK_ERR(kErr, kLogId,
            AddAttributesToFonts(db, vKeywordIDs, vFontIDs, GFontFaceKeywordTableDef::GetTableName(),
                                 GFontFaceKeywordTableDef::GetFontFaceFKColumnName(),
                                 GFontFaceKeywordTableDef::GetKeywordFKColumnName(), dateUpdated));
    std::vector<GUuid> uuids;
    for (TUInt32 keywordID : vKeywordIDs)
    {
        GUuid uuid(GUuid::kEmptyUuid);
        CHK_ERR(kErr, kLogId, GetUuidFromID(db, GFontKeywordTableDef::GetTableName(), keywordID, uuid));
        uuids.push_back(uuid);
    }
    CHK_ERR(kErr, kLogId,
            RemoveTombstonesOfFaces(db, vFontIDs, uuids, GDeletedFontFaceTagTableDef::GetTableName()));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraSql::UpdateAttributesAssignedToFont(TDatabasePtr& db,
                                                     const std::vector<GUuid>& vAttributeUuids,
                                                     TUInt32 nFontID,
                                                     const std::string& strLookUpTableName,
                                                     const std::string& strFontFKColumnName,
                                                     const std::string& strAttributeFKColumnName,
                                                     const std::string& strAttributeTableName,
                                                     const std::string& strAttributePKName,
                                                     const std::string& strServerUuidName)
{
    CHK_SQL_DB(db);
    CHK_ERR(kErr, kLogId,
            CheckLinkNames(strLookUpTableName, strFontFKColumnName, strAttributeFKColumnName));
    CHK_ERR(kErr, kLogId,
            CheckSchemaNames(strAttributeTableName, {strAttributePKName, strServerUuidName}));
    GScopedSqliteTransaction transaction;
    CHK_ERR(kErr, kLogId, transaction.Begin(db, kInheritOrDontRecord));

    std::string sql = "DELETE FROM " + strLookUpTableName + " WHERE " + strFontFKColumnName + " = ?1";
    if (!vAttributeUuids.empty())
        sql += " AND " + strAttributeFKColumnName + " IN ( SELECT " + strAttributePKName + " FROM " +
               strAttributeTableName + " WHERE " + strServerUuidName + " NOT" +
               UuidInList(vAttributeUuids) + ")";
    CHK_ERR(kErr, kLogId, db->ExecNonQuery(sql + " ;", {nFontID}));

    if (!vAttributeUuids.empty())
    {
        std::vector<TUInt32> ids;
        CHK_ERR(kErr, kLogId,
                GetIDsForValues(db, strAttributeTableName, strServerUuidName, strAttributePKName,
                                vAttributeUuids, ids));
        CHK_ERR(kErr, kLogId,
                AddAttributesToFont(db, ids, nFontID, strLookUpTableName, strFontFKColumnName,
                                    strAttributeFKColumnName));
    }
    CHK_ERR(kErr, kLogId, transaction.Commit());
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraSql::UpdateKeywordsAssignedToFont(TDatabasePtr& db,
                                                   const std::vector<GUuid>& vAttributeUuids,
                                                   TUInt32 nFontID)
{
    return UpdateAttributesAssignedToFont(
        db, vAttributeUuids, nFontID, GFontFaceKeywordTableDef::GetTableName(),
        GFontFaceKeywordTableDef::GetFontFaceFKColumnName(),
        GFontFaceKeywordTableDef::GetKeywordFKColumnName(), GFontKeywordTableDef::GetTableName(),
        GSqlitePrimaryKeyTableDef::GetPKColumnName(),
        GOrchidraServerBaseTableDef::GetServerUuidColumnName());
}

TUInt32 GOrchidraSql::UpdateLicensesAssignedToFont(TDatabasePtr& db,
                                                   const std::vector<GUuid>& vAttributeUuids,
                                                   TUInt32 nFontID)
{
    return UpdateAttributesAssignedToFont(
        db, vAttributeUuids, nFontID, GFontFaceLicenseTableDef::GetTableName(),
        GFontFaceLicenseTableDef::GetFontFaceFKColumnName(),
        GFontFaceLicenseTableDef::GetLicenseFKColumnName(), GFontLicenseTableDef::GetTableName(),
        GSqlitePrimaryKeyTableDef::GetPKColumnName(),
        GOrchidraServerBaseTableDef::GetServerUuidColumnName());
}

TUInt32 GOrchidraSql::RemoveKeywordsFromFont(TDatabasePtr& db, const std::vector<TUInt32>& vKeywordIDs,
                                             TUInt32 nFontID, const GDateTime& dateUpdated)
{
    const GDateTime now;
    CHK_SQL_DB(db);
    CHK_TRUE(kErr, kLogId, !vKeywordIDs.empty(), CoreErrorCodes::kInvalidParam);
    std::string fontIdentifier;
    CHK_ERR(kErr, kLogId,
            InsertDeletedAttributeRelations(db, nFontID, vKeywordIDs, DateOrNow(dateUpdated, now),
                                            GDeletedFontFaceTagTableDef::GetTableName(),
                                            GFontKeywordTableDef::GetTableName(),
                                            TombCols::GetFontIdentifierColumnName(),
                                            TombCols::GetUUIDColumnName(),
                                            TombCols::GetDateUpdatedColumnName(), fontIdentifier));
    const std::string sql = "DELETE FROM " + GFontFaceKeywordTableDef::GetTableName() + " WHERE " +
                            GFontFaceKeywordTableDef::GetFontFaceFKColumnName() + " = ?1 AND " +
                            GFontFaceKeywordTableDef::GetKeywordFKColumnName() +
                            IdInList(vKeywordIDs) + ";";
    CHK_ERR(kErr, kLogId, db->ExecNonQuery(sql, {nFontID}));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraSql::AddLicensesToFont(TDatabasePtr& /*db*/,
                                        const std::vector<TUInt32>& /*vLicenseIDs*/,
                                        TUInt32 /*nFontID*/)
{
    return CoreErrorCodes::kNotImplemented;
}

TUInt32 GOrchidraSql::AddLicensesToFonts(TDatabasePtr& /*db*/,
                                         const std::vector<TUInt32>& /*vLicenseIDs*/,
                                         const std::vector<TUInt32>& /*vFontIDs*/)
{
    return CoreErrorCodes::kNotImplemented;
}

TUInt32 GOrchidraSql::RemoveLicensesFromFont(TDatabasePtr& db, const std::vector<TUInt32>& vLicenseIDs,
                                             TUInt32 nFontID, const GDateTime& /*dateUpdated*/)
{
    CHK_SQL_DB(db);
    CHK_TRUE(kErr, kLogId, !vLicenseIDs.empty(), CoreErrorCodes::kInvalidParam);
    const std::string sql = "DELETE FROM " + GFontFaceLicenseTableDef::GetTableName() + " WHERE " +
                            GFontFaceLicenseTableDef::GetFontFaceFKColumnName() + " = ?1 AND " +
                            GFontFaceLicenseTableDef::GetLicenseFKColumnName() +
                            IdInList(vLicenseIDs) + ";";
    CHK_ERR(kErr, kLogId, db->ExecNonQuery(sql, {nFontID}));
    return CoreErrorCodes::kSuccess;
}
