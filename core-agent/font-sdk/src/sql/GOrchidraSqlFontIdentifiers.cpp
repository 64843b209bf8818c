// Font identifiers, the lookups between face ids, server UUIDs and
// identifiers, and the metadata query the font server exchange runs.

#include "GOrchidraSqlInternal.h"

#include <boost/shared_ptr.hpp>

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GFontWorkgroupTableDef.h"
#include "GOrchidraAttributeTableDefs.h"
#include "GOrchidraColumnID.h"
#include "GFontFaceWorkgroupTableDef.h"
#include "GSqliteDatabase.h"
#include "GSqliteResultset.h"
#include "GSqliteSimpleOperator.h"
#include "GStringUtils.h"

using namespace OrchidraSql;

namespace
{
const char* const kFontIdentifierSeparator = ":CRV:";
const size_t kFontIdentifierFieldCount = 6;

typedef GFontFaceTableDef FF;

// A FontFace column qualified by its table ("FontFace.id").
std::string FaceColumn(const std::string& column)
{
    return Qualified(FF::GetTableName(), column);
}
}  // namespace

TUInt32 GOrchidraSql::GetFontIdentifier(const std::string& strPostScriptName,
                                        const std::string& strFoundry,
                                        const std::string& strVersion, EFontType eFontType,
                                        EPlatformType ePlatformType, TUInt32 nGlyphSeal,
                                        std::string& strFontIdentifier)
{
    strFontIdentifier.clear();
    CHK_COND(kErr, kLogId, eFontType == kFontType_Invalid || eFontType == kFontType_Unknown,
             CoreErrorCodes::kInvalidParam);
    const std::string sep(kFontIdentifierSeparator);
    strFontIdentifier = strPostScriptName + sep + strFoundry + sep + strVersion + sep +
                        std::to_string(static_cast<TSInt32>(eFontType)) + sep +
                        std::to_string(static_cast<TSInt32>(ePlatformType)) + sep +
                        std::to_string(nGlyphSeal);
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraSql::DecomposeFontIdentifier(const std::string& strFontIdentifier,
                                              std::string& strPostScriptName,
                                              std::string& strFoundry, std::string& strVersion,
                                              EFontType& eFontType, EPlatformType& ePlatformType,
                                              TUInt32& nGlyphSeal)
{
    const std::vector<std::string> parts =
        GStringUtils::Split(strFontIdentifier, kFontIdentifierSeparator);
    CHK_COND(kErr, kLogId, parts.size() != kFontIdentifierFieldCount,
             CoreErrorCodes::kInvalidParam);
    strPostScriptName = parts[0];
    strFoundry = parts[1];
    strVersion = parts[2];
    // Type and platform were written as signed numbers: a face without a
    // platform (-1) must read back as -1, not as the Mac platform 0.
    eFontType = static_cast<EFontType>(GStringUtils::UTF8StringToSInt32(parts[3]));
    ePlatformType = static_cast<EPlatformType>(GStringUtils::UTF8StringToSInt32(parts[4]));
    nGlyphSeal = GStringUtils::UTF8StringToUInt32(parts[5]);
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraSql::GetFontIdentifierFromResultset(const GSqliteResultset& rs, TUInt32 nRow,
                                                     std::string& strFontIdentifier)
{
    CHK_COND(kErr, kLogId, nRow >= rs.GetRowCount(), CoreErrorCodes::kIndexOutOfRange);
    std::string strPostScriptName;
    std::string strFoundry;
    std::string strVersion;
    std::string strType;
    TUInt32 nGlyphSeal = 0;
    EPlatformType ePlatform = kPlatform_None;
    CHK_SQL(rs.GetValue(nRow, GOrchidraColumnID::GetPostscriptNameColumnName(), strPostScriptName));
    CHK_SQL(rs.GetValue(nRow, GOrchidraColumnID::GetFoundryColumnName(), strFoundry));
    CHK_SQL(rs.GetValue(nRow, GOrchidraColumnID::GetGlyphsealChecksumColumnName(), nGlyphSeal));
    CHK_SQL(rs.GetValue(nRow, GOrchidraColumnID::GetFontVersionColumnName(), strVersion));
    CHK_SQL(rs.GetValue(nRow, GOrchidraColumnID::GetFontTypeColumnName(), strType));
    CHK_SQL(GSqliteResultset::GetEnumValue(rs, nRow, GOrchidraColumnID::GetPlatformTypeColumnName(),
                                           ePlatform));
    CHK_SQL(GetFontIdentifier(strPostScriptName, strFoundry, strVersion,
                              GFontManagerConstants::GetFontTypeForString(strType), ePlatform,
                              nGlyphSeal, strFontIdentifier));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraSql::GetFontIdentifierFromFontID(TDatabasePtr& db, TUInt32 nFontID,
                                                  std::string& strFontIdentifier)
{
    GSqliteQuery query(false);
    CHK_SQL(GetQueryForMetadata(std::set<TUInt32>{nFontID}, query));
    CHK_SQL_DB(db);
    GSqliteResultset rs;
    CHK_SQL(db->ExecQuery(query, rs));
    // A face without an identifier is an answer the callers expect.
    if (rs.GetRowCount() == 0)
        return CoreErrorCodes::kNotFound;
    CHK_SQL(GetFontIdentifierFromResultset(rs, 0, strFontIdentifier));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraSql::GetFontIDFromFontIdentifier(TDatabasePtr& db,
                                                  const std::string& strFontIdentifier,
                                                  TUInt32& nFontID)
{
    nFontID = 0;
    CHK_SQL_DB(db);
    std::string strPostScriptName;
    std::string strFoundry;
    std::string strVersion;
    EFontType eType = kFontType_Invalid;
    EPlatformType ePlatform = kPlatform_None;
    TUInt32 nGlyphSeal = 0;
    CHK_SQL(DecomposeFontIdentifier(strFontIdentifier, strPostScriptName, strFoundry, strVersion,
                                    eType, ePlatform, nGlyphSeal));

    const std::string& foundry = GFontFoundryTableDef::GetTableName();
    const std::string& pk = GSqlitePrimaryKeyTableDef::GetPKColumnName();
    const std::string sql = "SELECT " + FaceColumn(pk) + " FROM " + FF::GetTableName() + " JOIN " +
                            foundry + " ON " + FaceColumn(FF::GetScannedFoundryFKColumnName()) +
                            " = " + foundry + "." + pk + " WHERE " +
                            FaceColumn(FF::GetPostscriptNameColumnName()) + " = ?1 AND " + foundry +
                            "." + GFontFoundryTableDef::GetValueColumnName() + " = ?2 AND " +
                            FaceColumn(FF::GetFontVersionColumnName()) + " = ?3 AND " +
                            FaceColumn(FF::GetTypeColumnName()) + " = ?4 AND " +
                            FaceColumn(FF::GetPlatformTypeColumnName()) + " = ?5 AND " +
                            FaceColumn(FF::GetGlyphSealChecksumColumnName()) + " = ?6 AND " +
                            FaceColumn(FF::GetFontLocationColumnName()) + " = ?7 ;";
    GSqliteBindValues params;
    params.push_back(strPostScriptName);
    params.push_back(strFoundry);
    params.push_back(strVersion);
    params.push_back(GFontManagerConstants::GetStringForFontType(eType));
    params.push_back(static_cast<TSInt32>(ePlatform));
    params.push_back(nGlyphSeal);
    params.push_back(static_cast<TSInt32>(kLocationType_Vault));
    GSqliteResultset rs;
    CHK_SQL(db->ExecQuery(&rs, sql, params));
    if (rs.GetRowCount() == 0)
        return CoreErrorCodes::kNotFound;
    CHK_SQL(rs.GetValue(0, 0u, nFontID));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraSql::GetFontFaceUuids(TDatabasePtr& db, const std::vector<TUInt32>& vFontIds,
                                       std::vector<GUuid>& vUuids)
{
    CHK_COND(kErr, kLogId, vFontIds.empty(), CoreErrorCodes::kInvalidParam);
    CHK_SQL_DB(db);
    const std::string& uuidColumn = GOrchidraServerBaseTableDef::GetServerUuidColumnName();
    const std::string sql = "SELECT " + uuidColumn + " FROM " + FF::GetTableName() + " WHERE " +
                            GSqlitePrimaryKeyTableDef::GetPKColumnName() + IdInList(vFontIds) + ";";
    GSqliteResultset rs;
    CHK_SQL(db->ExecQuery(&rs, sql));
    if (rs.GetRowCount() == 0)
        return CoreErrorCodes::kSuccess;
    CHK_SQL(rs.GetColumnAsGUuidVector(uuidColumn, vUuids));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraSql::GetFontFaceIDForUUID(TDatabasePtr& db, const GUuid& uuid, TUInt32& nFontID)
{
    CHK_SQL_DB(db);
    CHK_COND(kErr, kLogId, uuid == GUuid::kEmptyUuid, CoreErrorCodes::kInvalidParam);
    const std::string& pk = GSqlitePrimaryKeyTableDef::GetPKColumnName();
    const std::string sql = "SELECT " + pk + " FROM " + FF::GetTableName() + " WHERE " +
                            GOrchidraServerBaseTableDef::GetServerUuidColumnName() + " = ?1 ;";
    GSqliteResultset rs;
    CHK_SQL(db->ExecQuery(&rs, sql, {uuid.GetString()}));
    CHK_COND(kDebug, kLogId, rs.GetRowCount() == 0, CoreErrorCodes::kNotFound);
    CHK_SQL(rs.GetValue(0, pk, nFontID));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraSql::GetFontFaceIDsFromUuids(TDatabasePtr& db, const std::vector<GUuid>& vUuids,
                                              std::vector<TUInt32>& vFontIds)
{
    CHK_SQL(GetIDsForValues(db, FF::GetTableName(),
                            GOrchidraServerBaseTableDef::GetServerUuidColumnName(),
                            GSqlitePrimaryKeyTableDef::GetPKColumnName(), vUuids, vFontIds));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraSql::GetFontFaceIdentifyingInformation(TDatabasePtr& db, TUInt32 nFontID,
                                                        std::string& strPostScriptName,
                                                        TUInt32& nGlyphSeal,
                                                        EFontLocationType& eLocation)
{
    CHK_SQL_DB(db);
    const std::string sql = "SELECT " + FF::GetPostscriptNameColumnName() + ", " +
                            FF::GetGlyphSealChecksumColumnName() + ", " +
                            FF::GetFontLocationColumnName() + " FROM " + FF::GetTableName() +
                            " WHERE " + FaceColumn(GSqlitePrimaryKeyTableDef::GetPKColumnName()) +
                            " = ?1 ;";
    GSqliteResultset rs;
    CHK_SQL(db->ExecQuery(&rs, sql, {nFontID}));
    CHK_COND(kErr, kLogId, rs.GetRowCount() != 1, CoreErrorCodes::kFatalError);
    EFontLocationType eRead = kLocationType_Invalid;
    CHK_SQL(rs.GetValue(0, FF::GetPostscriptNameColumnName(), strPostScriptName));
    CHK_SQL(rs.GetValue(0, FF::GetGlyphSealChecksumColumnName(), nGlyphSeal));
    CHK_SQL(GSqliteResultset::GetEnumValue(rs, 0, FF::GetFontLocationColumnName(), eRead));
    eLocation = eRead;
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraSql::GetFontFaceVersions(TDatabasePtr& db, const std::vector<TUInt32>& vFontIds,
                                          GSqliteResultset& rs)
{
    CHK_COND(kErr, kLogId, vFontIds.empty(), CoreErrorCodes::kInvalidParam);
    CHK_SQL_DB(db);
    const std::string& pk = GSqlitePrimaryKeyTableDef::GetPKColumnName();
    const std::string sql = "SELECT " + pk + ", " +
                            GOrchidraServerBaseTableDef::GetServerVersionColumnName() + " FROM " +
                            FF::GetTableName() + " WHERE " + pk + IdInList(vFontIds) +
                            " ORDER BY " + pk + " ASC ;";
    CHK_SQL(db->ExecQuery(&rs, sql));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraSql::AreAnySharedLibraries(TDatabasePtr& db, bool& bShared)
{
    bShared = false;
    CHK_SQL_DB(db);
    const std::string typeColumn =
        GFontWorkgroupTableDef::GetTableName() + "." + GFontWorkgroupTableDef::GetTypeColumnName();
    const std::string sql = "SELECT 1 FROM " + GFontWorkgroupTableDef::GetTableName() + " WHERE " +
                            typeColumn + " = ?1 OR " + typeColumn + " = ?2 LIMIT 1 ;";
    GSqliteResultset rs;
    CHK_SQL(db->ExecQuery(&rs, sql,
                          {static_cast<TSInt32>(kWorkgroupType_FontServer),
                           static_cast<TSInt32>(kWorkgroupType_Cohortia)}));
    bShared = rs.GetRowCount() > 0;
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraSql::GetQueryForMetadata(const std::set<TUInt32>& setFontIds, GSqliteQuery& query)
{
    query.Clear();
    const std::string* const columns[] = {
        &GOrchidraColumnID::GetFontFaceIdColumnName(),
        &GOrchidraColumnID::GetFontLocationColumnName(),
        &GOrchidraColumnID::GetDisplayNameColumnName(),
        &GOrchidraColumnID::GetPostscriptNameColumnName(),
        &GOrchidraColumnID::GetFullNameColumnName(),
        &GOrchidraColumnID::GetWindowsFullNameColumnName(),
        &GOrchidraColumnID::GetFoundryColumnName(),
        &GOrchidraColumnID::GetLegacyGlyphsealChecksumColumnName(),
        &GOrchidraColumnID::GetGlyphsealChecksumColumnName(),
        &GOrchidraColumnID::GetKerningChecksumColumnName(),
        &GOrchidraColumnID::GetFontTypeColumnName(),
        &GOrchidraColumnID::GetFontVersionColumnName(),
        &GOrchidraColumnID::GetPlatformTypeColumnName(),
        &GOrchidraColumnID::GetClassificationColumnName(),
        &GOrchidraColumnID::GetFamilyColumnName(),
    };
    for (const std::string* column : columns)
        CHK_SQL(query.AddColumn(*column, GSqliteQuery::eNoSorting, false, false));

    const std::string& face = FF::GetTableName();
    const std::string& pk = GSqlitePrimaryKeyTableDef::GetPKColumnName();
    query.AddTableToFromClause(face);
    query.AddJoinClause(GSqliteQuery::CreateJoinClause(face, FF::GetScannedFoundryFKColumnName(),
                                                       GFontFoundryTableDef::GetTableName(), pk,
                                                       GSqliteQuery::eInnerJoin));
    query.AddJoinClause(GSqliteQuery::CreateJoinClause(
        face, FF::GetScannedClassificationFKColumnName(),
        GFontClassificationTableDef::GetTableName(), pk, GSqliteQuery::eInnerJoin));
    query.AddJoinClause(GSqliteQuery::CreateJoinClause(face, FF::GetFamilyFKColumnName(),
                                                       GFontFamilyTableDef::GetTableName(), pk,
                                                       GSqliteQuery::eInnerJoin));
    query.AddJoinClause(GSqliteQuery::CreateJoinClause(
        face, pk, GFontFaceWorkgroupTableDef::GetTableName(),
        GFontFaceWorkgroupTableDef::GetFontFaceFKColumnName(), GSqliteQuery::eInnerJoin));

    boost::shared_ptr<GSqliteSimpleOperator> spIds(new GSqliteSimpleOperator());
    CHK_SQL(spIds->Init(GSqliteSimpleOperator::kOperator_In, face, pk, setFontIds));
    query.SetRootOperator(spIds);
    query.AddGroupByColumn(GOrchidraColumnID::GetFontFaceIdColumnName());
    return CoreErrorCodes::kSuccess;
}
