// System fonts: the system-font kind of faces and the file names allowed to
// stay in the system font folders, per server.
#include "GOrchidraSqlInternal.h"

#include <memory>
#include <set>

#include "GFontFaceTableDef.h"
#include "GOrchidraActivationFileTableDefs.h"
#include "GOrchidraServerBaseTableDef.h"
#include "GSqliteResultset.h"
#include "GSqliteTableDef.h"
#include "GStringUtils.h"

using namespace OrchidraSql;

namespace
{
typedef GFontFaceTableDef FF;
typedef GAllowedSystemFontsTableDef Allowed;
typedef GOrchidraServerBaseTableDef ServerCols;


std::string SystemLocationInList()
{
    std::vector<int> locations;
    for (int location = kLocationType_SystemUnknown; location <= kLocationType_System; ++location)
        locations.push_back(location);
    return IntInList(locations);
}
}  // namespace

TUInt32 GOrchidraSql::SetSystemFontKind(TDatabasePtr& db, TUInt32 faceID, ESystemFontKind kind)
{
    CHK_SQL_DB(db);
    // A face already of the kind is left alone: the refresh after start-up
    // sets the kind of every face the OS reports, and each row written runs
    // the table's triggers.
    CHK_SQL(db->ExecNonQuery("UPDATE " + FF::GetTableName() + " SET " + FF::GetSystemFontKindColumnName() +
                                 " = ?1 WHERE " + PK() + " = ?2 AND " + FF::GetSystemFontKindColumnName() +
                                 " IS NOT ?1 ;",
                             {static_cast<int>(kind), faceID}));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraSql::SetSystemFontKinds(TDatabasePtr& db, const std::vector<SSystemFontKind>& kinds)
{
    CHK_SQL_DB(db);
    if (kinds.empty())
        return CoreErrorCodes::kSuccess;
    auto batch = std::make_shared<GSqliteRows>();
    batch->reserve(kinds.size());
    std::set<TUInt32> faces;
    for (const SSystemFontKind& entry : kinds)
    {
        // Written in turn, a face named twice would keep its last kind; one
        // statement gives no order.
        CHK_COND(kErr, kLogId, !faces.insert(entry.faceID).second, CoreErrorCodes::kInvalidParam);
        batch->push_back({entry.faceID, static_cast<int>(entry.kind)});
    }
    const std::string kind = FF::GetSystemFontKindColumnName();
    CHK_SQL(db->ExecNonQuery("WITH batch AS ( SELECT c0 AS face, c1 AS kind FROM bound_rows( ?1 ) ) UPDATE " +
                                 FF::GetTableName() + " SET " + kind + " = batch.kind FROM batch WHERE " +
                                 Qualified(FF::GetTableName(), PK()) + " = batch.face AND " +
                                 Qualified(FF::GetTableName(), kind) + " IS NOT batch.kind ;",
                             {GSqliteBindValue::Rows(std::move(batch))}));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraSql::IsSystemFont(TDatabasePtr& db, const TUInt32& faceID, bool& bSystemFont)
{
    CHK_SQL_DB(db);
    bSystemFont = false;
    GSqliteResultset rs;
    CHK_SQL(db->ExecQuery(&rs,
                          "SELECT " + FF::GetFontLocationColumnName() + " FROM " +
                              FF::GetTableName() + " WHERE " + PK() + " = ?1 ;",
                          {faceID}));
    if (rs.GetRowCount() == 0)
        return CoreErrorCodes::kSuccess;
    EFontLocationType location = kLocationType_Invalid;
    CHK_SQL(GSqliteResultset::GetEnumValue(rs, 0, 0u, location));
    bSystemFont = GFontFaceTableDef::IsSystemFontLocation(location);
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraSql::GetSystemFontCount(TDatabasePtr& db, const std::vector<TUInt32>& faceIDs,
                                         TUInt32& count)
{
    CHK_SQL_DB(db);
    count = 0;
    GSqliteResultset rs;
    CHK_SQL(db->ExecQuery(&rs, "SELECT COUNT(*) FROM " + FF::GetTableName() + " WHERE " + PK() +
                                   IdInList(faceIDs) + "AND " + FF::GetFontLocationColumnName() +
                                   SystemLocationInList() + ";"));
    CHK_SQL(rs.GetValue(0, 0u, count));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraSql::GetAllowedSystemFontFileNames(TDatabasePtr& db, TUInt32 serverID,
                                                    std::set<std::string>& fileNames)
{
    fileNames.clear();
    CHK_SQL_DB(db);
    GSqliteResultset rs;
    CHK_SQL(db->ExecQuery(&rs,
                          "SELECT " + Allowed::GetFileNameColumnName() + " FROM " +
                              Allowed::GetTableName() + " WHERE " +
                              ServerCols::GetServerFKColumnName() + " = ?1 ;",
                          {serverID}));
    if (rs.GetRowCount() > 0)
        CHK_SQL(rs.GetColumnAsTUTF8StringSet(Allowed::GetFileNameColumnName(), fileNames));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraSql::InsertAllowedSystemFontFileName(TDatabasePtr& db, TUInt32 serverID,
                                                      const std::string& fileName,
                                                      const GUuid& uuid, TUInt32 nServerVersion)
{
    const std::string upper = GStringUtils::OSToUpperCase(fileName);
    CHK_SQL_DB(db);
    CHK_SQL(db->ExecNonQuery("INSERT OR IGNORE INTO " + Allowed::GetTableName() + " ( " +
                                 ServerCols::GetServerFKColumnName() + ", " +
                                 Allowed::GetFileNameColumnName() + ", " +
                                 ServerCols::GetServerUuidColumnName() + ", " +
                                 ServerCols::GetServerVersionColumnName() +
                                 " ) VALUES ( ?1, ?2, ?3, ?4 ) ;",
                             {serverID, upper, uuid.GetString(), nServerVersion}));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraSql::DeleteAllowedSystemFontFileName(TDatabasePtr& db, TUInt32 serverID,
                                                      const std::string& fileName)
{
    const std::string upper = GStringUtils::OSToUpperCase(fileName);
    CHK_SQL_DB(db);
    CHK_SQL(db->ExecNonQuery("DELETE FROM " + Allowed::GetTableName() + " WHERE " +
                                 ServerCols::GetServerFKColumnName() + " = ?1 AND " +
                                 Allowed::GetFileNameColumnName() + " = ?2 ;",
                             {serverID, upper}));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraSql::DeleteAllowedSystemFontFileName(TDatabasePtr& db, const GUuid& uuid)
{
    CHK_SQL_DB(db);
    CHK_SQL(db->ExecNonQuery("DELETE FROM " + Allowed::GetTableName() + " WHERE " +
                                 ServerCols::GetServerUuidColumnName() + " = ?1 ;",
                             {uuid.GetString()}));
    return CoreErrorCodes::kSuccess;
}
