// Favourites ("Favorite"): one row per face and user with the upload flag
// and the date of the last change that server synchronisation needs.

#include "GOrchidraSql.h"

#include "GFavoriteTableDef.h"
#include "GOrchidraSqlInternal.h"
#include "GSqliteResultset.h"

using namespace OrchidraSql;

namespace
{
typedef GFavoriteTableDef TFavorite;

// Writes one row: with bReplace any row of the face and user is replaced
// whole, without it an existing row fails with kConstraintViolation, which
// the merge expects (logged at Debug only).
TUInt32 SetFavoriteFonts(GOrchidraSql::TDatabasePtr& db, unsigned int fontID, bool bIsFavorite,
                         bool bUploaded, const GDateTime& dateUpdated, bool bReplace,
                         unsigned int userID)
{
    CHK_SQL_DB(db);
    CHK_COND(kErr, kLogId, dateUpdated == GDateTime::kEmptyDateTime, CoreErrorCodes::kInvalidParam);
    const std::string sql = std::string(bReplace ? "INSERT OR REPLACE" : "INSERT") + " INTO " +
                            TFavorite::GetTableName() + " ( " + TFavorite::GetFontFaceFKColumnName() +
                            ", " + TFavorite::GetUserIdFKColumnName() + ", " +
                            TFavorite::GetIsFavoriteColumnName() + ", " +
                            TFavorite::GetUploadedColumnName() + ", " +
                            TFavorite::GetDateUpdatedColumnName() + " ) VALUES ( ?, ?, ?, ?, ? ) ;";
    CHK_ERR(kDebug, kLogId,
            db->ExecNonQuery(sql, {fontID, userID, bIsFavorite, bUploaded, DateText(dateUpdated)}));
    return 0;
}
}  // namespace

TUInt32 GOrchidraSql::SetFavoriteFonts(TDatabasePtr& db, const TUInt32Vector& vFontIDs,
                                       bool bIsFavorite, unsigned int userID)
{
    // Every row of one call gets the same date.
    const GDateTime now = GDateTime::OSGetCurrentDateTime();
    CHK_SQL_DB(db);
    GScopedSqliteTransaction transaction;
    CHK_SQL(transaction.Begin(db, kInheritOrDontRecord));
    for (unsigned int fontID : vFontIDs)
        CHK_SQL(::SetFavoriteFonts(db, fontID, bIsFavorite, false, now, true, userID));
    CHK_SQL(transaction.Commit());
    return 0;
}

TUInt32 GOrchidraSql::UpsertFavoriteFont(TDatabasePtr& db, unsigned int fontID, bool bIsFavorite,
                                         bool bUploaded, const GDateTime& dateUpdated)
{
    CHK_SQL_DB(db);
    CHK_COND(kErr, kLogId, dateUpdated == GDateTime::kEmptyDateTime, CoreErrorCodes::kInvalidParam);
    GScopedSqliteTransaction transaction;
    CHK_SQL(transaction.Begin(db, kInheritOrDontRecord));
    const TUInt32 err = ::SetFavoriteFonts(db, fontID, bIsFavorite, bUploaded, dateUpdated, false,
                                           GServerUserTableDef::kNoUserId);
    if (err == GSqliteDatabase::kConstraintViolation)
    {
        // A row exists: the server's state wins only with a later date; on a
        // tie the stored (possibly local, not yet uploaded) state stays.
        const std::string& date = TFavorite::GetDateUpdatedColumnName();
        CHK_SQL(db->ExecNonQuery("UPDATE " + TFavorite::GetTableName() + " SET " +
                                     TFavorite::GetIsFavoriteColumnName() + " = ?1, " +
                                     TFavorite::GetUploadedColumnName() + " = ?2, " + date +
                                     " = ?3 WHERE " + TFavorite::GetFontFaceFKColumnName() +
                                     " = ?4 AND " + TFavorite::GetUserIdFKColumnName() + " = ?5 AND " +
                                     date + " < ?3 ;",
                                 {bIsFavorite, bUploaded, DateText(dateUpdated), fontID,
                                  GServerUserTableDef::kNoUserId}));
    }
    else
    {
        CHK_SQL(err);
    }
    CHK_SQL(transaction.Commit());
    return 0;
}

TUInt32 GOrchidraSql::GetFontIsFavorite(TDatabasePtr& db, unsigned int fontID, bool& bIsFavorite,
                                        unsigned int userID)
{
    bIsFavorite = false;
    CHK_SQL_DB(db);
    GSqliteResultset rs;
    CHK_SQL(db->ExecQuery(&rs,
                          "SELECT " + TFavorite::GetFontFaceFKColumnName() + " FROM " +
                              TFavorite::GetTableName() + " WHERE " +
                              TFavorite::GetFontFaceFKColumnName() + " = ?1 AND " +
                              TFavorite::GetUserIdFKColumnName() + " = ?2 AND " +
                              TFavorite::GetIsFavoriteColumnName() + " = 1 ;",
                          {fontID, userID}));
    bIsFavorite = rs.GetRowCount() > 0;
    return 0;
}

TUInt32 GOrchidraSql::GetFavoritesRowsForFonts(TDatabasePtr& db, const TUInt32Set& fontIDs,
                                               GSqliteResultset& rs)
{
    CHK_SQL_DB(db);
    CHK_SQL(db->ExecQuery(&rs,
                          "SELECT " + TFavorite::GetFontFaceFKColumnName() + ", " +
                              TFavorite::GetUserIdFKColumnName() + ", " +
                              TFavorite::GetIsFavoriteColumnName() + ", " +
                              TFavorite::GetUploadedColumnName() + ", " +
                              TFavorite::GetDateUpdatedColumnName() + " FROM " +
                              TFavorite::GetTableName() + " WHERE " +
                              TFavorite::GetUserIdFKColumnName() + " = ?1 AND " +
                              TFavorite::GetFontFaceFKColumnName() +
                              SequenceToInOperatorSql(fontIDs.begin(), fontIDs.end(), false) + ";",
                          {GServerUserTableDef::kNoUserId}));
    return 0;
}

TUInt32 GOrchidraSql::GetNumberOfFavoriteFonts(TDatabasePtr& db, unsigned int& count)
{
    CHK_SQL_DB(db);
    GSqliteResultset rs;
    CHK_SQL(db->ExecQuery(&rs,
                          "SELECT COUNT( DISTINCT " + TFavorite::GetFontFaceFKColumnName() + " ) FROM " +
                              TFavorite::GetTableName() + " WHERE " +
                              TFavorite::GetUserIdFKColumnName() + " = ?1 AND " +
                              TFavorite::GetIsFavoriteColumnName() + " = 1 ;",
                          {GServerUserTableDef::kNoUserId}));
    CHK_COND(kErr, kLogId, rs.GetRowCount() != 1, CoreErrorCodes::kError);
    CHK_SQL(rs.GetValue(0, 0u, count));
    return 0;
}

TUInt32 GOrchidraSql::DeleteAllFavoritesForFonts(TDatabasePtr& db, const TUInt32Vector& vFontIDs)
{
    CHK_SQL_DB(db);
    if (vFontIDs.empty())
        return 0;
    const std::string sql = "DELETE FROM " + TFavorite::GetTableName() + " WHERE " +
                            TFavorite::GetFontFaceFKColumnName() + " = ?1 ;";
    GScopedSqliteTransaction transaction;
    CHK_SQL(transaction.Begin(db, kInheritOrDontRecord));
    for (unsigned int fontID : vFontIDs)
        CHK_SQL(db->ExecNonQuery(sql, {fontID}));
    CHK_SQL(transaction.Commit());
    return 0;
}
