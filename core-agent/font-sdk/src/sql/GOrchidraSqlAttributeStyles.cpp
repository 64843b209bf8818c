// Styles of faces: a scanned set and an assigned set in one link table.
#include "GOrchidraSqlInternal.h"

#include <algorithm>

#include "GFontFaceStyleTableDef.h"
#include "GFontFaceTableDef.h"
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
typedef GFontFaceStyleTableDef Link;
typedef GDeletedRelationshipBaseTableDef TombCols;

const char* Flag(bool b)
{
    return GOrchidraSql::BoolToSqlString(b);
}

TUInt32 AddStyleToFont(TDatabasePtr& db, TUInt32 styleID, TUInt32 faceID, bool isScanned,
                       bool uploaded, const GDateTime& date)
{
    const std::string sql = "INSERT OR REPLACE INTO " + Link::GetTableName() + " ( " +
                            Link::GetFontFaceFKColumnName() + ", " + Link::GetStyleFKColumnName() +
                            ", " + Link::GetIsScannedColumnName() + ", " +
                            GUploadedServerTableDef::GetUploadedColumnName() + ", " +
                            GUploadedServerTableDef::GetDateUpdatedColumnName() +
                            " ) VALUES ( ?1, ?2, ?3, ?4, ?5 ) ;";
    CHK_ERR(kDebug, kLogId,
            db->ExecNonQuery(sql, {faceID, styleID, isScanned, uploaded, DateText(date)}));
    return CoreErrorCodes::kSuccess;
}

TUInt32 AddStylesToFontInTransaction(TDatabasePtr& db, const std::vector<TUInt32>& styleIDs,
                                     TUInt32 faceID, const GDateTime& date, bool isScanned)
{
    GScopedSqliteTransaction transaction;
    CHK_ERR(kErr, kLogId, transaction.Begin(db, kInheritOrDontRecord));
    std::vector<GUuid> uuids;
    for (TUInt32 styleID : styleIDs)
    {
        CHK_ERR(kErr, kLogId, AddStyleToFont(db, styleID, faceID, isScanned, false, date));
        GUuid uuid(GUuid::kEmptyUuid);
        CHK_ERR(kErr, kLogId,
                GOrchidraSql::GetUuidFromID(db, GFontStyleTableDef::GetTableName(), styleID, uuid));
        uuids.push_back(uuid);
    }
    CHK_ERR(kErr, kLogId,
            RemoveTombstonesOfFaces(db, {faceID}, uuids, GDeletedFontFaceStyleTableDef::GetTableName()));
    CHK_ERR(kErr, kLogId, transaction.Commit());
    return CoreErrorCodes::kSuccess;
}
}  // namespace

TUInt32 GOrchidraSql::AddStylesToFont(TDatabasePtr& db, const std::vector<TUInt32>& vStyleIDs,
                                      TUInt32 nFontID, const GDateTime& dateUpdated, bool isScanned)
{
    const GDateTime now;
    CHK_SQL_DB(db);
    CHK_TRUE(kErr, kLogId, !vStyleIDs.empty(), CoreErrorCodes::kInvalidParam);
    TUInt32 err = AddStylesToFontInTransaction(db, vStyleIDs, nFontID, DateOrNow(dateUpdated, now),
                                               isScanned);
    // A face or style that the foreign-key checks refuse does not exist.
    if (err == GSqliteDatabase::kConstraintViolation)
        err = CoreErrorCodes::kNotFound;
    CHK_ERR(kErr, kLogId, err);
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraSql::AddStylesToFonts(TDatabasePtr& db, const std::vector<TUInt32>& vStyleIDs,
                                       const std::vector<TUInt32>& vFontIDs,
                                       const GDateTime& dateUpdated, bool isScanned)
{
    CHK_SQL_DB(db);
    CHK_TRUE(kErr, kLogId, !vStyleIDs.empty(), CoreErrorCodes::kInvalidParam);
    CHK_TRUE(kErr, kLogId, !vFontIDs.empty(), CoreErrorCodes::kInvalidParam);
    for (TUInt32 faceID : vFontIDs)
        CHK_ERR(kErr, kLogId, AddStylesToFont(db, vStyleIDs, faceID, dateUpdated, isScanned));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraSql::RemoveStylesFromFont(TDatabasePtr& db, const std::vector<TUInt32>& vStyleIDs,
                                           TUInt32 nFontID, const GDateTime& dateUpdated)
{
    const GDateTime now;
    CHK_SQL_DB(db);
    CHK_TRUE(kErr, kLogId, !vStyleIDs.empty(), CoreErrorCodes::kInvalidParam);
    std::string fontIdentifier;
    CHK_ERR(kErr, kLogId,
            InsertDeletedAttributeRelations(db, nFontID, vStyleIDs, DateOrNow(dateUpdated, now),
                                            GDeletedFontFaceStyleTableDef::GetTableName(),
                                            GFontStyleTableDef::GetTableName(),
                                            TombCols::GetFontIdentifierColumnName(),
                                            TombCols::GetUUIDColumnName(),
                                            TombCols::GetDateUpdatedColumnName(), fontIdentifier));
    const std::string sql = "DELETE FROM " + Link::GetTableName() + " WHERE " +
                            Link::GetFontFaceFKColumnName() + " = ?1 AND " +
                            Link::GetStyleFKColumnName() + IdInList(vStyleIDs) + "AND " +
                            Link::GetIsScannedColumnName() + " = 0 ;";
    CHK_ERR(kErr, kLogId, db->ExecNonQuery(sql, {nFontID}));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraSql::UpdateStylesAssignedToFont(TDatabasePtr& db,
                                                 const std::vector<GUuid>& vStyleUuids,
                                                 TUInt32 nFontID)
{
    CHK_SQL_DB(db);
    GScopedSqliteTransaction transaction;
    CHK_ERR(kErr, kLogId, transaction.Begin(db, kInheritOrDontRecord));
    const std::string& uuidColumn = GOrchidraServerBaseTableDef::GetServerUuidColumnName();
    std::string sql = "DELETE FROM " + Link::GetTableName() + " WHERE " +
                      Link::GetFontFaceFKColumnName() + " = ?1 AND " +
                      Link::GetIsScannedColumnName() + " = 0";
    if (!vStyleUuids.empty())
        sql += " AND " + Link::GetStyleFKColumnName() + " IN ( SELECT " +
               GSqlitePrimaryKeyTableDef::GetPKColumnName() + " FROM " +
               GFontStyleTableDef::GetTableName() + " WHERE " + uuidColumn + " NOT" +
               UuidInList(vStyleUuids) + ")";
    CHK_ERR(kErr, kLogId, db->ExecNonQuery(sql + " ;", {nFontID}));
    if (!vStyleUuids.empty())
    {
        std::vector<TUInt32> ids;
        CHK_ERR(kErr, kLogId,
                GetIDsForValues(db, GFontStyleTableDef::GetTableName(), uuidColumn,
                                GSqlitePrimaryKeyTableDef::GetPKColumnName(), vStyleUuids, ids));
        CHK_ERR(kErr, kLogId, AddStylesToFont(db, ids, nFontID, GDateTime::kEmptyDateTime, false));
    }
    CHK_ERR(kErr, kLogId, transaction.Commit());
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraSql::RevertToScannedStyles(TDatabasePtr& db, const std::vector<TUInt32>& vFontIDs)
{
    CHK_SQL_DB(db);
    GScopedSqliteTransaction transaction;
    CHK_ERR(kErr, kLogId, transaction.Begin(db, kInheritOrDontRecord));
    for (TUInt32 faceID : vFontIDs)
    {
        std::vector<TUInt32> assigned;
        const TUInt32 err = GetAssignedStyles(db, faceID, assigned);
        if (err == CoreErrorCodes::kNotFound)
            continue;
        CHK_ERR(kErr, kLogId, err);
        CHK_ERR(kErr, kLogId, RemoveStylesFromFont(db, assigned, faceID, GDateTime::kEmptyDateTime));
    }
    for (TUInt32 faceID : vFontIDs)
    {
        std::vector<TUInt32> scanned;
        const TUInt32 err = GetScannedStyles(db, faceID, scanned);
        if (err == CoreErrorCodes::kNotFound)
            continue;
        CHK_ERR(kErr, kLogId, err);
        CHK_ERR(kErr, kLogId, AddStylesToFont(db, scanned, faceID, GDateTime::kEmptyDateTime, false));
    }
    CHK_ERR(kErr, kLogId, transaction.Commit());
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraSql::GetScannedOrAssignedStyles(TDatabasePtr& db, TUInt32 nFontID, bool isScanned,
                                                 std::vector<TUInt32>& vStyleIDs)
{
    CHK_SQL_DB(db);
    const std::string sql = "SELECT " + Link::GetStyleFKColumnName() + " FROM " +
                            Link::GetTableName() + " WHERE " + Link::GetFontFaceFKColumnName() +
                            " = ?1 AND " + Link::GetIsScannedColumnName() + " = " + Flag(isScanned) +
                            " ;";
    GSqliteResultset rs;
    CHK_ERR(kErr, kLogId, db->ExecQuery(&rs, sql, {nFontID}));
    CHK_COND(kDebug, kLogId, rs.GetRowCount() == 0, CoreErrorCodes::kNotFound);
    CHK_ERR(kErr, kLogId, rs.GetColumnAsTUInt32Vector(0u, vStyleIDs));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraSql::GetScannedOrAssignedStyles(TDatabasePtr& db, TUInt32 nFontID, bool isScanned,
                                                 std::vector<std::string>& vStyleNames)
{
    vStyleNames.clear();
    CHK_SQL_DB(db);
    const std::string& style = GFontStyleTableDef::GetTableName();
    const std::string& link = Link::GetTableName();
    const std::string sql = "SELECT " + style + "." + GFontStyleTableDef::GetStyleColumnName() +
                            " FROM " + style + " INNER JOIN " + link + " ON " + link + "." +
                            Link::GetStyleFKColumnName() + " = " + style + "." +
                            GSqlitePrimaryKeyTableDef::GetPKColumnName() + " WHERE " + link + "." +
                            Link::GetFontFaceFKColumnName() + " = ?1 AND " + link + "." +
                            Link::GetIsScannedColumnName() + " = " + Flag(isScanned) + " ;";
    GSqliteResultset rs;
    CHK_ERR(kErr, kLogId, db->ExecQuery(&rs, sql, {nFontID}));
    CHK_COND(kDebug, kLogId, rs.GetRowCount() == 0, CoreErrorCodes::kNotFound);
    for (unsigned int row = 0; row < rs.GetRowCount(); ++row)
    {
        std::string name;
        rs.GetValue(row, 0u, name);
        vStyleNames.push_back(name);
    }
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraSql::GetScannedStyles(TDatabasePtr& db, TUInt32 nFontID,
                                       std::vector<TUInt32>& vStyleIDs)
{
    return GetScannedOrAssignedStyles(db, nFontID, true, vStyleIDs);
}

TUInt32 GOrchidraSql::GetScannedStyles(TDatabasePtr& db, TUInt32 nFontID,
                                       std::vector<std::string>& vStyleNames)
{
    return GetScannedOrAssignedStyles(db, nFontID, true, vStyleNames);
}

TUInt32 GOrchidraSql::GetScannedStylesForFaces(TDatabasePtr& db, const std::set<TUInt32>& faceIDs,
                                               std::map<TUInt32, std::vector<std::string>>& styleNames)
{
    styleNames.clear();
    CHK_SQL_DB(db);
    if (faceIDs.empty())
        return CoreErrorCodes::kSuccess;
    const std::string& style = GFontStyleTableDef::GetTableName();
    const std::string& link = Link::GetTableName();
    std::string ids;
    for (TUInt32 faceID : faceIDs)
        ids += (ids.empty() ? "" : ",") + std::to_string(faceID);
    // The face's rows in the order the one-face statement reads them.
    const std::string sql = "SELECT " + link + "." + Link::GetFontFaceFKColumnName() + ", " + style + "." +
                            GFontStyleTableDef::GetStyleColumnName() + " FROM " + style + " INNER JOIN " + link +
                            " ON " + link + "." + Link::GetStyleFKColumnName() + " = " + style + "." +
                            GSqlitePrimaryKeyTableDef::GetPKColumnName() + " WHERE " + link + "." +
                            Link::GetFontFaceFKColumnName() + " IN (" + ids + ") AND " + link + "." +
                            Link::GetIsScannedColumnName() + " = " + Flag(true) + " ORDER BY " + link + "." +
                            Link::GetFontFaceFKColumnName() + " ;";
    GSqliteResultset rs;
    CHK_ERR(kErr, kLogId, db->ExecQuery(&rs, sql));
    for (unsigned int row = 0; row < rs.GetRowCount(); ++row)
    {
        TUInt32 faceID = 0;
        std::string name;
        CHK_ERR(kErr, kLogId, rs.GetValue(row, 0u, faceID));
        rs.GetValue(row, 1u, name);
        styleNames[faceID].push_back(name);
    }
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraSql::GetAssignedStyles(TDatabasePtr& db, TUInt32 nFontID,
                                        std::vector<TUInt32>& vStyleIDs)
{
    return GetScannedOrAssignedStyles(db, nFontID, false, vStyleIDs);
}

TUInt32 GOrchidraSql::GetAssignedStyles(TDatabasePtr& db, TUInt32 nFontID,
                                        std::vector<std::string>& vStyleNames)
{
    return GetScannedOrAssignedStyles(db, nFontID, false, vStyleNames);
}

TUInt32 GOrchidraSql::AreScannedStylesAssigned(TDatabasePtr& db, TUInt32 nFontID, bool& bAssigned)
{
    bAssigned = true;
    CHK_SQL_DB(db);
    std::vector<TUInt32> scanned;
    std::vector<TUInt32> assigned;
    const TUInt32 errScanned = GetScannedStyles(db, nFontID, scanned);
    const TUInt32 errAssigned = GetAssignedStyles(db, nFontID, assigned);
    // A failed read is a failure, whatever the other read found.
    if (errScanned != CoreErrorCodes::kNotFound)
        CHK_ERR(kErr, kLogId, errScanned);
    if (errAssigned != CoreErrorCodes::kNotFound)
        CHK_ERR(kErr, kLogId, errAssigned);
    if (errScanned == CoreErrorCodes::kNotFound || errAssigned == CoreErrorCodes::kNotFound)
    {
        bAssigned = errScanned == errAssigned;
        return CoreErrorCodes::kSuccess;
    }
    std::sort(scanned.begin(), scanned.end());
    std::sort(assigned.begin(), assigned.end());
    bAssigned = scanned == assigned;
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraSql::GetFontHasAssignedStyle(TDatabasePtr& db, TUInt32 nFontID, bool& bAssigned)
{
    bAssigned = true;
    CHK_SQL_DB(db);
    const std::string& id = GSqlitePrimaryKeyTableDef::GetPKColumnName();
    const std::string sql =
        "SELECT " + id + " FROM " + GFontFaceTableDef::GetTableName() + " WHERE " + id + " = ?1 ;";
    GSqliteResultset rs;
    CHK_ERR(kErr, kLogId, db->ExecQuery(&rs, sql, {nFontID}));
    CHK_COND(kErr, kLogId, rs.GetRowCount() == 0, CoreErrorCodes::kNotFound);
    std::vector<TUInt32> assigned;
    const TUInt32 err = GetAssignedStyles(db, nFontID, assigned);
    if (err == CoreErrorCodes::kNotFound)
    {
        bAssigned = false;
        return CoreErrorCodes::kSuccess;
    }
    CHK_ERR(kErr, kLogId, err);
    return CoreErrorCodes::kSuccess;
}
