// Libraries, users and the login session.
#include "GOrchidraSqlInternal.h"

#include "GFontFaceWorkgroupTableDef.h"
#include "GFontWorkgroupTableDef.h"
#include "GOrchidraServerBaseTableDef.h"
#include "GSqliteResultset.h"

using namespace OrchidraSql;

std::string GOrchidraSql::GetLoggedInUserIdQuery()
{
    return "SELECT " + GServerSessionTableDef::GetUserFKColumnName() + " FROM " +
           GServerSessionTableDef::GetTableName();
}

std::string GOrchidraSql::GetLoggedInUserIdOrNoUserIdQuery()
{
    // 0 is the no-user id, the user of rows that belong to nobody.
    return "(SELECT COALESCE ( (" + GetLoggedInUserIdQuery() + "), 0 ))";
}

std::string GOrchidraSql::GetLoggedInServerFKSubQuery()
{
    return "SELECT COALESCE ( (SELECT " + GServerSessionTableDef::GetServerFKColumnName() +
           " FROM " + GServerSessionTableDef::GetTableName() + "), " +
           std::to_string(GOrchidraServerBaseTableDef::kStandaloneServerFKValue) + " )";
}

TUInt32 GOrchidraSql::GetLoggedInUserID(TDatabasePtr& db, TUInt32& userID)
{
    CHK_SQL_DB(db);
    GSqliteResultset rs;
    CHK_ERR(kErr, kLogId, db->ExecQuery(&rs, GetLoggedInUserIdQuery() + ";"));
    // Nobody logged in is an answer callers expect.
    CHK_COND(kQuiet, kLogId, rs.GetRowCount() == 0, CoreErrorCodes::kNotFound);
    CHK_COND(kErr, kLogId, rs.GetRowCount() > 1, CoreErrorCodes::kNotSupported);
    TUInt32 value = 0;
    CHK_ERR(kErr, kLogId, rs.GetValue(0, 0u, value));
    userID = value;
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraSql::GetLoggedInServerID(TDatabasePtr& db, TUInt32& serverID)
{
    serverID = GOrchidraServerBaseTableDef::kStandaloneServerFKValue;
    CHK_SQL_DB(db);
    GSqliteResultset rs;
    CHK_ERR(kErr, kLogId, db->ExecQuery(&rs, GetLoggedInServerFKSubQuery() + " ;"));
    CHK_COND(kErr, kLogId, rs.GetRowCount() != 1, CoreErrorCodes::kFatalError);
    CHK_ERR(kErr, kLogId, rs.GetValue(0, 0u, serverID));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraSql::GetWorkgroupType(TDatabasePtr& db, unsigned int workgroupID,
                                       EWorkgroupType& eType)
{
    CHK_SQL_DB(db);
    GSqliteResultset rs;
    CHK_ERR(kErr, kLogId,
            db->ExecQuery(&rs,
                          "SELECT DISTINCT " + GFontWorkgroupTableDef::GetTypeColumnName() + " FROM " +
                              GFontWorkgroupTableDef::GetTableName() + " WHERE " +
                              GSqlitePrimaryKeyTableDef::GetPKColumnName() + " = ?1 ;",
                          GSqliteBindValues{GSqliteBindValue(workgroupID)}));
    CHK_COND(kErr, kLogId, rs.GetRowCount() != 1, CoreErrorCodes::kNotFound);
    CHK_ERR(kErr, kLogId, GSqliteResultset::GetEnumValue(rs, 0, 0u, eType));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraSql::AddFontsToWorkgroup(TDatabasePtr& db, const std::vector<SFontAddedInfo>& vFonts,
                                          unsigned int workgroupID)
{
    CHK_SQL_DB(db);
    CHK_COND(kErr, kLogId, vFonts.empty(), CoreErrorCodes::kInvalidParam);
    GScopedSqliteTransaction transaction;
    CHK_ERR(kErr, kLogId, transaction.Begin(db, kInheritOrDontRecord));
    typedef GFontFaceWorkgroupTableDef TFaceWorkgroup;
    const std::string sql = "INSERT OR IGNORE INTO " + TFaceWorkgroup::GetTableName() + " ( " +
                            TFaceWorkgroup::GetFontFaceFKColumnName() + ", " +
                            TFaceWorkgroup::GetWorkgroupFKColumnName() + ", " +
                            TFaceWorkgroup::GetWebFontUUIDColumnName() + " ) VALUES ( ?1, ?2, ?3 ) ; ";
    for (const SFontAddedInfo& font : vFonts)
        CHK_ERR(kErr, kLogId,
                db->ExecNonQuery(sql, GSqliteBindValues{GSqliteBindValue(font.nFontID),
                                                        GSqliteBindValue(workgroupID),
                                                        GSqliteBindValue(font.webFontUUID.GetString())}));
    CHK_ERR(kErr, kLogId, transaction.Commit());
    return CoreErrorCodes::kSuccess;
}
