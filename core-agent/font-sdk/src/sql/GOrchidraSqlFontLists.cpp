// Lists of faces for other parts of the system: duplicates, similar-font
// candidates, faces to index and every face id.
#include "GOrchidraSqlInternal.h"

#include "GFavoriteTableDef.h"
#include "GFontFaceStyleTableDef.h"
#include "GFontFaceTableDef.h"
#include "GFontPlatform.h"
#include "GFontFaceWorkgroupTableDef.h"
#include "GOrchidraColumnID.h"
#include "GOrchidraConfig.h"
#include "GSqliteQuery.h"
#include "GSqliteResultset.h"
#include "GSqliteTableDef.h"

using namespace OrchidraSql;

namespace
{
typedef GFontFaceTableDef FF;
typedef GFontFaceWorkgroupTableDef FW;
typedef GFontFaceStyleTableDef Styles;
typedef GFontFaceClassificationTableDef Classes;


// "<table> JOIN <link> ON <link>.FontFace_id = FontFace.id"
std::string JoinOnFace(const std::string& strLink, const std::string& strLinkFaceColumn)
{
    return " JOIN " + strLink + " ON " + Qualified(FF::GetTableName(), PK()) + " = " +
           Qualified(strLink, strLinkFaceColumn);
}
}  // namespace

TUInt32 GOrchidraSql::GetFindDuplicatesSql(TDatabasePtr& db, const std::string& strColumnID,
                                           TUInt32 workgroupID, std::string& strSql)
{
    return OrchidraSql::GetFindDuplicatesSql(db, strColumnID, workgroupID, strSql);
}

TUInt32 GOrchidraSql::GetFontIDsFromWorkgroupsMatchingClassificationAndStyles(
    TDatabasePtr& db, TUInt32 sourceFaceID, const std::vector<TUInt32>& workgroupIDs,
    bool bMatchClassification, bool bMatchStyles, std::set<TUInt32>& faceIDs)
{
    faceIDs.clear();
    CHK_SQL_DB(db);
    CHK_COND(kErr, kLogId, sourceFaceID == 0, CoreErrorCodes::kInvalidParam);
    CHK_COND(kErr, kLogId, workgroupIDs.empty(), CoreErrorCodes::kInvalidParam);

    std::string sql = "SELECT " + Qualified(FF::GetTableName(), PK()) + " FROM " +
                      FF::GetTableName() + JoinOnFace(FW::GetTableName(), FW::GetFontFaceFKColumnName());
    if (bMatchClassification)
        sql += JoinOnFace(Classes::GetTableName(), Classes::GetFontFaceFKColumnName());
    if (bMatchStyles)
        sql += JoinOnFace(Styles::GetTableName(), Styles::GetFontFaceFKColumnName());
    sql += " WHERE " + Qualified(FW::GetTableName(), FW::GetWorkgroupFKColumnName()) +
           (workgroupIDs.size() == 1 ? " = " + std::to_string(workgroupIDs.front()) + " "
                                     : IdInList(workgroupIDs));
    // Only assigned values take part: the face's assigned classification,
    // and assigned styles on both sides.
    if (bMatchClassification)
        sql += "AND " + Qualified(Classes::GetTableName(), Classes::GetFontClassificationFKColumnName()) +
               " = ( SELECT " + Classes::GetFontClassificationFKColumnName() + " FROM " +
               Classes::GetTableName() + " WHERE " + Classes::GetFontFaceFKColumnName() + " = ?1 ) ";
    if (bMatchStyles)
    {
        const std::string scanned = Qualified(Styles::GetTableName(), Styles::GetIsScannedColumnName());
        sql += "AND " + Qualified(Styles::GetTableName(), Styles::GetStyleFKColumnName()) +
               " IN ( SELECT " + Styles::GetStyleFKColumnName() + " FROM " + Styles::GetTableName() +
               " WHERE " + Qualified(Styles::GetTableName(), Styles::GetFontFaceFKColumnName()) +
               " = ?1 AND " + scanned + " = 0 ) AND " + scanned + " = 0 ";
    }
    GSqliteResultset rs;
    GSqliteBindValues params;
    if (bMatchClassification || bMatchStyles)
        params.push_back(sourceFaceID);
    CHK_SQL(db->ExecQuery(&rs, sql + ";", params));
    if (rs.GetRowCount() > 0)
        CHK_SQL(rs.GetColumnAsTUInt32Set(PK(), faceIDs));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraSql::GetIndexableFontsForKinseeker(TDatabasePtr& db, std::set<TUInt32>& faceIDs)
{
    faceIDs.clear();
    CHK_SQL_DB(db);
    bool bClient = false;
    CHK_SQL(GOrchidraConfig::GetIsClient(bClient));
    TUInt32 userID = GServerUserTableDef::kNoUserId;
    const TUInt32 errUser = GetLoggedInUserID(db, userID);
    if (errUser != CoreErrorCodes::kNotFound)
        CHK_SQL(errUser);
    const bool bLoggedIn = errUser == 0;

    std::vector<TUInt32> workgroups;
    if (bClient)
    {
        if (bLoggedIn)
        {
            CHK_SQL(GetAllWorkgroupsForCurrentUser(db, true, workgroups));
        }
        else
        {
            TUInt32 systemFonts = 0;
            CHK_SQL(GetSystemFontsWorkgroupId(db, systemFonts));
            workgroups.push_back(systemFonts);
        }
        if (workgroups.empty())
            return CoreErrorCodes::kSuccess;
    }

    std::string sql = "SELECT " + Qualified(FF::GetTableName(), PK()) + " FROM " + FF::GetTableName();
    std::string where;
    if (bClient)
    {
        sql += JoinOnFace(FW::GetTableName(), FW::GetFontFaceFKColumnName());
        where = Qualified(FW::GetTableName(), FW::GetWorkgroupFKColumnName()) + IdInList(workgroups) +
                "AND ";
    }
    // Faces made for the other platform are never indexed.
    where += Qualified(FF::GetTableName(), FF::GetPlatformTypeColumnName()) + " NOT" +
             IntInList(GFontPlatform::OtherPlatforms());
    if (!bClient && !bLoggedIn)
        where += " AND " + Qualified(FF::GetTableName(), FF::GetFontLocationColumnName()) + " != '" +
                 std::to_string(kLocationType_Cloud) + "'";
    GSqliteResultset rs;
    CHK_SQL(db->ExecQuery(&rs, sql + " WHERE " + where + " ;"));
    if (rs.GetRowCount() > 0)
        CHK_SQL(rs.GetColumnAsTUInt32Set(PK(), faceIDs));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraSql::GetAllFontIDs(TDatabasePtr& db, std::vector<TUInt32>& faceIDs)
{
    faceIDs.clear();
    CHK_SQL_DB(db);
    GSqliteResultset rs;
    CHK_SQL(db->ExecQuery(&rs, "SELECT " + PK() + " FROM " + FF::GetTableName() + " ;"));
    if (rs.GetRowCount() > 0)
        CHK_SQL(rs.GetColumnAsTUInt32Vector(PK(), faceIDs));
    return CoreErrorCodes::kSuccess;
}
