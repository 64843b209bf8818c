// Faces and family groups: storing a face from its metadata, the face and
// family-group rows, family-group reads, locations and corrupt marks, and
// the metadata of stored faces.

#include "GOrchidraSqlInternal.h"

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GFamilyGroupTableDef.h"
#include "GOrchidraAttributeTableDefs.h"
#include "GOrchidraColumnID.h"
#include "GSqliteDatabase.h"
#include "GSqliteResultset.h"

using namespace OrchidraSql;

namespace
{

typedef GFontFaceTableDef FF;

// One row of the metadata read into a fresh record; the first failing read
// is returned.
TUInt32 ReadFontMetaData(const GSqliteResultset& rs, unsigned int row, SFontMetaData& md)
{
    std::string strType;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            rs.GetValue(row, GSqlitePrimaryKeyTableDef::GetPKColumnName(), md.databaseID));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            rs.GetValue(row, FF::GetGlyphSealChecksumColumnName(), md.nGlyphSeal));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            rs.GetValue(row, FF::GetFontVersionColumnName(), md.strVersion));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            rs.GetValue(row, FF::GetPostscriptNameColumnName(), md.strPostScriptName));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, rs.GetValue(row, FF::GetTypeColumnName(), strType));
    md.eFontType = GFontManagerConstants::GetFontTypeForString(strType);
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            GSqliteResultset::GetEnumValue(rs, row, FF::GetFontLocationColumnName(), md.fontLocation));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            rs.GetValue(row, GOrchidraColumnID::GetFoundryColumnName(), md.scannedFoundry.strValue));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            rs.GetValue(row, GOrchidraColumnID::GetClassificationColumnName(),
                        md.scannedClassification.strValue));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            rs.GetValue(row, GOrchidraColumnID::GetFamilyColumnName(), md.scannedFamily.strValue));
    return CoreErrorCodes::kSuccess;
}
}  // namespace

TUInt32 GOrchidraSql::GetFontMetaDataFromIDs(TDatabasePtr& db, const std::vector<TUInt32>& vFontIds,
                                             std::vector<SFontMetaData>& vMetaData)
{
    CHK_NULL(GLogger::kLoggingLevel_Error, kLogId, db.get(), CoreErrorCodes::kInvalidParam);
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, vFontIds.empty(), CoreErrorCodes::kInvalidParam);

    const std::string& face = FF::GetTableName();
    const std::string& pk = GSqlitePrimaryKeyTableDef::GetPKColumnName();
    const std::string& foundry = GFontFoundryTableDef::GetTableName();
    const std::string& classification = GFontClassificationTableDef::GetTableName();
    const std::string& family = GFontFamilyTableDef::GetTableName();
    const std::string sql =
        "SELECT " + Qualified(face, pk) + ", " + Qualified(face, FF::GetGlyphSealChecksumColumnName()) +
        ", " + Qualified(face, FF::GetFontVersionColumnName()) + ", " +
        Qualified(face, FF::GetPostscriptNameColumnName()) + ", " +
        Qualified(face, FF::GetTypeColumnName()) + ", " +
        Qualified(face, FF::GetFontLocationColumnName()) + ", " +
        Qualified(foundry, GFontFoundryTableDef::GetValueColumnName()) + " AS " +
        GOrchidraColumnID::GetFoundryColumnName() + ", " +
        Qualified(family, GFontFamilyTableDef::GetValueColumnName()) + " AS " +
        GOrchidraColumnID::GetFamilyColumnName() + ", " +
        Qualified(classification, GFontClassificationTableDef::GetValueColumnName()) + " AS " +
        GOrchidraColumnID::GetClassificationColumnName() + " FROM " + face + " JOIN " + foundry +
        " ON " + Qualified(face, FF::GetScannedFoundryFKColumnName()) + " = " +
        Qualified(foundry, pk) + " JOIN " + classification + " ON " +
        Qualified(face, FF::GetScannedClassificationFKColumnName()) + " = " +
        Qualified(classification, pk) + " JOIN " + family + " ON " +
        Qualified(face, FF::GetFamilyFKColumnName()) + " = " + Qualified(family, pk) + " WHERE " +
        Qualified(face, pk) + IdInList(vFontIds) +
        " ORDER BY " + Qualified(face, pk) + " ASC ;";
    GSqliteResultset rs;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, db->ExecQuery(&rs, sql));
    CHK_COND(GLogger::kLoggingLevel_Info, kLogId, rs.GetRowCount() == 0, CoreErrorCodes::kNotFound);

    vMetaData.clear();
    for (unsigned int row = 0; row < rs.GetRowCount(); ++row)
    {
        SFontMetaData md;
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, ReadFontMetaData(rs, row, md));
        vMetaData.push_back(md);
    }
    return CoreErrorCodes::kSuccess;
}
