// Attribute usage counts for the usage metrics, and the relationship of
// attributes to a list of faces.
#include "GOrchidraSqlInternal.h"

#include "GFavoriteTableDef.h"
#include "GFontFaceFoundryTableDef.h"
#include "GFontFaceKeywordTableDef.h"
#include "GFontFaceStyleTableDef.h"
#include "GFontFaceTableDef.h"
#include "GFontLicenseTableDef.h"
#include "GOrchidraAttributeTableDefs.h"
#include "GOrchidraColumnID.h"
#include "GSqliteResultset.h"
#include "GSqliteTableDef.h"

using namespace OrchidraSql;

namespace
{
TUInt32 RunCount(TDatabasePtr& db, const std::string& sql, TUInt32& count)
{
    CHK_SQL_DB(db);
    count = 0;
    GSqliteResultset rs;
    CHK_ERR(kErr, kLogId, db->ExecQuery(&rs, sql));
    CHK_COND(kErr, kLogId, rs.GetRowCount() != 1, CoreErrorCodes::kError);
    CHK_ERR(kErr, kLogId, rs.GetValue(0, 0u, count));
    return CoreErrorCodes::kSuccess;
}

// Faces whose assigned value differs from the scanned one.
std::string CustomAssignedCountSql(const std::string& strRelationTable,
                                   const std::string& strFaceColumn,
                                   const std::string& strAssignedColumn,
                                   const std::string& strScannedColumn)
{
    const std::string& face = GFontFaceTableDef::GetTableName();
    return "SELECT COUNT(1) FROM " + face + " JOIN " + strRelationTable + " ON " +
           Qualified(face, GSqlitePrimaryKeyTableDef::GetPKColumnName()) + " = " +
           Qualified(strRelationTable, strFaceColumn) + " WHERE " + Qualified(face, strScannedColumn) +
           " != " + Qualified(strRelationTable, strAssignedColumn) + " ;";
}

struct SRelationshipTables
{
    const std::string& attributeTable;
    const std::string& relationTable;
    const std::string& faceColumn;
    const std::string& attributeColumn;
    bool bAssignedStylesOnly;
};
}  // namespace

TUInt32 GOrchidraSql::GetCountOfKeywordsAssignedToFonts(TDatabasePtr& db, TUInt32& count)
{
    return RunCount(db,
                    "SELECT COUNT(DISTINCT " + GFontFaceKeywordTableDef::GetKeywordFKColumnName() +
                        ") FROM " + GFontFaceKeywordTableDef::GetTableName() + " ;",
                    count);
}

TUInt32 GOrchidraSql::GetCountOfFontsWithCustomClassifications(TDatabasePtr& db, TUInt32& count)
{
    return RunCount(db,
                    CustomAssignedCountSql(GFontFaceClassificationTableDef::GetTableName(),
                                           GFontFaceClassificationTableDef::GetFontFaceFKColumnName(),
                                           GFontFaceClassificationTableDef::GetFontClassificationFKColumnName(),
                                           GFontFaceTableDef::GetScannedClassificationFKColumnName()),
                    count);
}

TUInt32 GOrchidraSql::GetCountOfFontsWithCustomFoundries(TDatabasePtr& db, TUInt32& count)
{
    return RunCount(db,
                    CustomAssignedCountSql(GFontFaceFoundryTableDef::GetTableName(),
                                           GFontFaceFoundryTableDef::GetFontFaceFKColumnName(),
                                           GFontFaceFoundryTableDef::GetFontFoundryFKColumnName(),
                                           GFontFaceTableDef::GetScannedFoundryFKColumnName()),
                    count);
}

TUInt32 GOrchidraSql::GetCountOfFontsWithCustomStyles(TDatabasePtr& db, TUInt32& count)
{
    typedef GFontFaceStyleTableDef L;
    return RunCount(db,
                    "SELECT COUNT(1) FROM ( SELECT DISTINCT " + L::GetFontFaceFKColumnName() +
                        " FROM " + L::GetTableName() + " GROUP BY " + L::GetFontFaceFKColumnName() +
                        ", " + L::GetStyleFKColumnName() + " HAVING SUM(" +
                        L::GetIsScannedColumnName() + ") = 0 ) ;",
                    count);
}

TUInt32 GOrchidraSql::GetCountOfFontsWithCustomTags(TDatabasePtr& db, TUInt32& count)
{
    return RunCount(db, "SELECT COUNT(1) FROM " + GFontFaceKeywordTableDef::GetTableName() + " ;",
                    count);
}

TUInt32 GOrchidraSql::GetFontAttributeRelationships(TDatabasePtr& db,
                                                    const std::vector<TUInt32>& vFontIDs,
                                                    const std::vector<TUInt32>& vAttributeIDs,
                                                    EAttributeType attributeType,
                                                    GSqliteResultset& rs)
{
    CHK_SQL_DB(db);
    CHK_TRUE(kErr, kLogId, !vAttributeIDs.empty(), CoreErrorCodes::kInvalidParam);
    CHK_TRUE(kErr, kLogId, !vFontIDs.empty(), CoreErrorCodes::kInvalidParam);
    // One row per kind, in the order of the enumeration.
    static const SRelationshipTables kKinds[] = {
        {GFontKeywordTableDef::GetTableName(), GFontFaceKeywordTableDef::GetTableName(),
         GFontFaceKeywordTableDef::GetFontFaceFKColumnName(),
         GFontFaceKeywordTableDef::GetKeywordFKColumnName(), false},
        {GFontStyleTableDef::GetTableName(), GFontFaceStyleTableDef::GetTableName(),
         GFontFaceStyleTableDef::GetFontFaceFKColumnName(),
         GFontFaceStyleTableDef::GetStyleFKColumnName(), true},
        {GFontFoundryTableDef::GetTableName(), GFontFaceFoundryTableDef::GetTableName(),
         GFontFaceFoundryTableDef::GetFontFaceFKColumnName(),
         GFontFaceFoundryTableDef::GetFontFoundryFKColumnName(), false},
        {GFontClassificationTableDef::GetTableName(), GFontFaceClassificationTableDef::GetTableName(),
         GFontFaceClassificationTableDef::GetFontFaceFKColumnName(),
         GFontFaceClassificationTableDef::GetFontClassificationFKColumnName(), false},
        {GFontLicenseTableDef::GetTableName(), GFontFaceLicenseTableDef::GetTableName(),
         GFontFaceLicenseTableDef::GetFontFaceFKColumnName(),
         GFontFaceLicenseTableDef::GetLicenseFKColumnName(), false},
    };
    const TUInt32 type = static_cast<TUInt32>(attributeType);
    CHK_COND(kErr, kLogId, type >= sizeof kKinds / sizeof kKinds[0], CoreErrorCodes::kInvalidParam);
    const SRelationshipTables& kind = kKinds[type];

    const std::string attributeId =
        Qualified(kind.attributeTable, GSqlitePrimaryKeyTableDef::GetPKColumnName());
    const std::string faceColumn = Qualified(kind.relationTable, kind.faceColumn);
    const std::string extra =
        kind.bAssignedStylesOnly ? " AND " + GFontFaceStyleTableDef::GetIsScannedColumnName() + " = 0"
                                 : std::string();
    // The face filter is part of the join, so an attribute none of the faces
    // has keeps its row with a count of 0.
    const std::string sql =
        "SELECT " + attributeId + " AS " + GOrchidraColumnID::GetAttributeIDColumnAlias() +
        ", CASE COUNT(" + faceColumn + ") WHEN " + std::to_string(vFontIDs.size()) +
        " THEN 1 WHEN 0 THEN 0 ELSE 2 END AS " + GOrchidraColumnID::GetAttributeStateColumnAlias() +
        " FROM " + kind.attributeTable + " LEFT OUTER JOIN " + kind.relationTable + " ON " +
        attributeId + " = " + Qualified(kind.relationTable, kind.attributeColumn) + " AND " +
        faceColumn + IdInList(vFontIDs) + extra + " WHERE " + attributeId + IdInList(vAttributeIDs) +
        "GROUP BY " + attributeId + " ORDER BY " + attributeId + " ;";
    CHK_ERR(kErr, kLogId, db->ExecQuery(&rs, sql));
    return CoreErrorCodes::kSuccess;
}
