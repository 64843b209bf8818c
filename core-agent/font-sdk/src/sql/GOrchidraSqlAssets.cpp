// Asset files: their rows with vault-relative paths, their links to faces,
// their deleted marks, their readiness and the local flag of the faces that
// use them, and the questions the asset store asks about them.

#include "GOrchidraSqlInternal.h"

#include "CoreErrorCodes.h"
#include "GAssetFileTableDef.h"
#include "GCheck.h"
#include "GFileSystem.h"
#include "GFontActivationTableDef.h"
#include "GFontFaceFileTableDef.h"
#include "GFontFaceWorkgroupTableDef.h"
#include "GFontWorkgroupTableDef.h"
#include "GOrchidraActivationFileTableDefs.h"
#include "GOrchidraConfig.h"
#include "GScopedSqliteTransaction.h"
#include "GSqliteDatabase.h"
#include "GSqliteResultset.h"
#include "GStringUtils.h"


using namespace OrchidraSql;

namespace
{

typedef GAssetFileTableDef AF;
typedef GFontFaceFileTableDef FFF;
typedef GFontFaceTableDef FF;


// A relative stored path that climbs out of the vault folder.
bool HasParentComponent(const std::string& strPath)
{
    for (const std::string& component : GStringUtils::Split(strPath, GFileSystem::OSGetPathSeparator()))
    {
        if (component == "..")
            return true;
    }
    return false;
}

// What local_path and local_dir hold for a stored path. A relative path
// that leaves the vault is refused.
TUInt32 ConvertLocalPath(const std::string& strPath, std::string& strStoredPath,
                         std::string& strDir)
{
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId,
             GFileSystem::OSIsPartialPath(strPath) && HasParentComponent(strPath),
             GFileSystem::kInvalidPath);
    strStoredPath = strPath;
    strDir = GOrchidraSql::RemoveLastPathComponent(strPath);
    return CoreErrorCodes::kSuccess;
}

// One row expected: kNotFound for none (at the given level), kFatalError
// for more.
#define CHK_ONE_ROW(notFoundLevel, rs)                                                      \
    do                                                                                      \
    {                                                                                       \
        CHK_COND(notFoundLevel, kLogId, (rs).GetRowCount() == 0, CoreErrorCodes::kNotFound);  \
        CHK_COND(GLogger::kLoggingLevel_Error, kLogId, (rs).GetRowCount() != 1,              \
                 CoreErrorCodes::kFatalError);                                              \
    } while (0)

// The one value of a single-row, single-column read of AssetFile by id.
TUInt32 SelectAssetColumn(GOrchidraSql::TDatabasePtr& db, const std::string& column,
                          TUInt32 nAssetID, GSqliteResultset& rs)
{
    const std::string sql =
        "SELECT " + column + " FROM " + AF::GetTableName() + " WHERE " + PK() + " = ?1 ;";
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            db->ExecQuery(&rs, sql, GSqliteBindValues{GSqliteBindValue(nAssetID)}));
    CHK_ONE_ROW(GLogger::kLoggingLevel_Error, rs);
    return CoreErrorCodes::kSuccess;
}

// Recomputes fontIsLocal of every face linked to the file: 1 exactly when
// all the face's files are ready. Faces whose flag already matches are not
// written, so they produce no row change.
TUInt32 UpdateFontIsLocal(GOrchidraSql::TDatabasePtr& db, TUInt32 nAssetID)
{
    CHK_NULL(GLogger::kLoggingLevel_Error, kLogId, db.get(), CoreErrorCodes::kInvalidParam);
    GScopedSqliteTransaction tx;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            tx.Begin(db, GScopedSqliteTransaction::kChangeRecordingMode_InheritOrDontRecord));

    const std::string faces =
        "SELECT " + Qualified(FF::GetTableName(), PK()) + " FROM " + FF::GetTableName() + " JOIN " +
        FFF::GetTableName() + " ON " + Qualified(FFF::GetTableName(), FFF::GetFontFaceFKColumnName()) +
        " = " + Qualified(FF::GetTableName(), PK()) + " WHERE " +
        Qualified(FFF::GetTableName(), FFF::GetAssetFileFKColumnName()) + " = ?1 ;";
    GSqliteResultset rs;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            db->ExecQuery(&rs, faces, GSqliteBindValues{GSqliteBindValue(nAssetID)}));
    if (rs.GetRowCount() == 0)
    {
        GLogger::GetSharedInstance().LogDebug(
            kLogId, "Asset file id does not have a font face record: asset ID = %u", nAssetID);
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, tx.Commit());
        return CoreErrorCodes::kSuccess;
    }

    const std::string assetId = Qualified(AF::GetTableName(), PK());
    const std::string allReady =
        "SELECT CASE WHEN COUNT(" + assetId + ") = (SUM(" +
        Qualified(AF::GetTableName(), AF::GetIsReadyForUseColumnName()) +
        ")) THEN 1 ELSE 0 END FROM " + FFF::GetTableName() + " JOIN " + AF::GetTableName() +
        " ON " + Qualified(FFF::GetTableName(), FFF::GetAssetFileFKColumnName()) + " = " + assetId +
        " WHERE " + Qualified(FFF::GetTableName(), FFF::GetFontFaceFKColumnName()) + " = ?1 ;";
    const std::string& isLocal = FF::GetFontIsLocalColumnName();
    const std::string update = "UPDATE " + FF::GetTableName() + " SET " + isLocal + " = ?1 WHERE " +
                               PK() + " = ?2 AND " + isLocal + " != ?1 ;";
    for (unsigned int row = 0; row < rs.GetRowCount(); ++row)
    {
        TUInt32 nFontID = 0;
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, rs.GetValue(row, PK(), nFontID));
        GSqliteResultset rsReady;
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
                db->ExecQuery(&rsReady, allReady, GSqliteBindValues{GSqliteBindValue(nFontID)}));
        CHK_COND(GLogger::kLoggingLevel_Error, kLogId, rsReady.GetRowCount() == 0, CoreErrorCodes::kError);
        CHK_COND(GLogger::kLoggingLevel_Error, kLogId, rsReady.GetRowCount() > 1,
                 CoreErrorCodes::kFatalError);
        TUInt32 nLocal = 0;
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, rsReady.GetValue(0, 0u, nLocal));
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
                db->ExecNonQuery(update, GSqliteBindValues{GSqliteBindValue(nLocal),
                                                           GSqliteBindValue(nFontID)}));
    }
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, tx.Commit());
    return CoreErrorCodes::kSuccess;
}

// Whether a statement with one bound id yields a row.
TUInt32 HasRow(GOrchidraSql::TDatabasePtr& db, const std::string& sql, TUInt32 nID, bool& bHasRow)
{
    GSqliteResultset rs;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            db->ExecQuery(&rs, sql, GSqliteBindValues{GSqliteBindValue(nID)}));
    bHasRow = rs.GetRowCount() > 0;
    return CoreErrorCodes::kSuccess;
}

// The join from a library to the faces it holds.
std::string LibraryFacesJoin()
{
    const std::string& wg = GFontWorkgroupTableDef::GetTableName();
    const std::string& fwg = GFontFaceWorkgroupTableDef::GetTableName();
    return wg + " JOIN " + fwg + " ON " + Qualified(wg, PK()) + " = " +
           Qualified(fwg, GFontFaceWorkgroupTableDef::GetWorkgroupFKColumnName());
}

std::string LocalPersonalCondition()
{
    return "(" + Qualified(GFontWorkgroupTableDef::GetTableName(), GFontWorkgroupTableDef::GetTypeColumnName()) +
           " = " + std::to_string(kWorkgroupType_LocalPersonal) + ")";
}
}  // namespace

// ---- Asset file rows and vault-relative paths ----

std::string GOrchidraSql::RemoveLastPathComponent(const std::string& strPath)
{
    const std::string sep = GFileSystem::OSGetPathSeparator();
    size_t last = strPath.rfind(sep);
    if (last == std::string::npos)
        return strPath;
    if (last == 0)
        return std::string();
    if (last + sep.size() == strPath.size())
    {
        last = strPath.rfind(sep, last - 1);
        if (last == std::string::npos)
            return strPath;
        if (last == 0)
            return std::string();
    }
    return strPath.substr(0, last);
}

TUInt32 GOrchidraSql::InsertAssetFileRow(TDatabasePtr& db, const std::string& strStoredPath,
                                         bool bIsDizovariFile, bool bIsVault, TUInt64 nFileSize,
                                         const std::string& strMimeType, const GUuid& uuidServer,
                                         TUInt32 nServerVersion, const GUuid& fuid,
                                         const std::string& strFontIdentifier, TUInt32& nAssetID,
                                         bool& bAlreadyExists)
{
    CHK_NULL(GLogger::kLoggingLevel_Error, kLogId, db.get(), CoreErrorCodes::kInvalidParam);
    GScopedSqliteTransaction transaction;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            transaction.Begin(db, GScopedSqliteTransaction::kChangeRecordingMode_InheritOrDontRecord));
    bAlreadyExists = false;
    std::string strPath;
    std::string strDir;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, ConvertLocalPath(strStoredPath, strPath, strDir));

    const std::string& table = AF::GetTableName();
    const std::string& dizovari = AF::GetIsDizovariFileColumnName();
    bool bReuse = false;
    if (bIsVault)
    {
        // One folder of the vault holds one font's files: its main file and
        // its printer file are found by folder whatever their names.
        GSqliteResultset rs;
        const std::string sql = "SELECT " + PK() + " FROM " + table + " WHERE " +
                                AF::GetDirColumnName() + " = ?1 AND " + dizovari + " = ?2 ;";
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
                db->ExecQuery(&rs, sql, GSqliteBindValues{GSqliteBindValue(strDir),
                                                          GSqliteBindValue(bIsDizovariFile)}));
        if (rs.GetRowCount() > 0)
        {
            bAlreadyExists = true;
            CHK_COND(GLogger::kLoggingLevel_Error, kLogId, rs.GetRowCount() > 1,
                     CoreErrorCodes::kFatalError);
            CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, rs.GetValue(0, PK(), nAssetID));
            bReuse = true;
        }
    }
    if (!bReuse)
    {
        const std::string sql =
            "INSERT INTO " + table + " ( " + AF::GetFilePathColumnName() + ", " +
            AF::GetFileSizeColumnName() + ", " + dizovari + ", " + AF::GetMimeTypeColumnName() + ", " +
            GOrchidraServerBaseTableDef::GetServerUuidColumnName() + ", " +
            GOrchidraServerBaseTableDef::GetServerVersionColumnName() + ", " + AF::GetFUIDColumnName() +
            ", " + AF::GetDirColumnName() + ", " + AF::GetFontIdentifierColumnName() +
            " ) VALUES ( ?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9 ) ;";
        const TUInt32 err = db->ExecNonQuery(
            sql, GSqliteBindValues{GSqliteBindValue(strPath), GSqliteBindValue(nFileSize),
                                   GSqliteBindValue(bIsDizovariFile), GSqliteBindValue(strMimeType),
                                   GSqliteBindValue(uuidServer.GetString()),
                                   GSqliteBindValue(nServerVersion), GSqliteBindValue(fuid.GetString()),
                                   GSqliteBindValue(strDir), GSqliteBindValue(strFontIdentifier)});
        if (err == CoreErrorCodes::kSuccess)
        {
            nAssetID = static_cast<TUInt32>(db->GetLastInsertRowID());
        }
        else
        {
            CHK_COND(GLogger::kLoggingLevel_Error, kLogId,
                     err != GSqliteDatabase::kConstraintViolation, err);
            // The path is stored already: reuse that row.
            bAlreadyExists = true;
            GSqliteResultset rs;
            const std::string select = "SELECT " + PK() + ", " + dizovari + " FROM " + table +
                                       " WHERE " + AF::GetFilePathColumnName() + " = ?1 ;";
            CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
                    db->ExecQuery(&rs, select, GSqliteBindValues{GSqliteBindValue(strPath)}));
            CHK_COND(GLogger::kLoggingLevel_Error, kLogId, rs.GetRowCount() != 1,
                     CoreErrorCodes::kFatalError);
            bool bDizovari = false;
            CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, rs.GetValue(0, PK(), nAssetID));
            CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, rs.GetValue(0, dizovari, bDizovari));
            CHK_COND(GLogger::kLoggingLevel_Error, kLogId, bDizovari != bIsDizovariFile,
                     CoreErrorCodes::kError);
            bReuse = true;
        }
    }
    if (bReuse)
    {
        const std::string sql =
            "UPDATE " + table + " SET " + AF::GetFileSizeColumnName() + " = ?1, " + dizovari +
            " = ?2, " + AF::GetDeletedColumnName() + " = 0, " + AF::GetFUIDColumnName() + " = ?3, " +
            GOrchidraServerBaseTableDef::GetServerUuidColumnName() + " = ?4, " +
            AF::GetFontIdentifierColumnName() + " = ?5 WHERE " + PK() + " = ?6 ;";
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
                db->ExecNonQuery(sql, GSqliteBindValues{GSqliteBindValue(nFileSize),
                                                        GSqliteBindValue(bIsDizovariFile),
                                                        GSqliteBindValue(fuid.GetString()),
                                                        GSqliteBindValue(uuidServer.GetString()),
                                                        GSqliteBindValue(strFontIdentifier),
                                                        GSqliteBindValue(nAssetID)}));
    }
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, transaction.Commit());
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraSql::InsertAssetFileRow(TDatabasePtr& db, const std::string& strStoredPath,
                                         bool bIsDizovariFile, bool bIsVault, TUInt64 nFileSize,
                                         TUInt32& nAssetID, bool& bAlreadyExists)
{
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            InsertAssetFileRow(db, strStoredPath, bIsDizovariFile, bIsVault, nFileSize,
                               std::string(), GUuid::kEmptyUuid,
                               static_cast<TUInt32>(GOrchidraServerBaseTableDef::kDefaultServerVersion),
                               GUuid::kEmptyUuid, std::string(), nAssetID, bAlreadyExists));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraSql::InsertAssetFileLookupRow(TDatabasePtr& db, TSInt64 nFontID, TSInt64 nAssetID)
{
    CHK_NULL(GLogger::kLoggingLevel_Error, kLogId, db.get(), CoreErrorCodes::kInvalidParam);
    const std::string sql = "INSERT OR IGNORE INTO " + FFF::GetTableName() + " ( " +
                            FFF::GetFontFaceFKColumnName() + ", " + FFF::GetAssetFileFKColumnName() +
                            " ) VALUES ( ?1, ?2 ) ;";
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            db->ExecNonQuery(sql, GSqliteBindValues{GSqliteBindValue(nFontID),
                                                    GSqliteBindValue(nAssetID)}));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraSql::DoesAssetFileAndFontFaceExist(TDatabasePtr& db, const std::string& strFilePath,
                                                    const std::string& strPostScriptName,
                                                    bool bIsVault, bool bIsDizovariFile,
                                                    std::string& strStoredPath, bool& bExists,
                                                    TUInt32& nFontID)
{
    CHK_NULL(GLogger::kLoggingLevel_Error, kLogId, db.get(), CoreErrorCodes::kInvalidParam);
    CHK_TRUE(GLogger::kLoggingLevel_Error, kLogId, !strFilePath.empty(), CoreErrorCodes::kInvalidParam);
    CHK_TRUE(GLogger::kLoggingLevel_Error, kLogId, !strPostScriptName.empty(),
             CoreErrorCodes::kInvalidParam);
    const std::string strSearch = bIsVault ? RemoveLastPathComponent(strFilePath) : strFilePath;
    bExists = false;
    nFontID = 0;
    strStoredPath.clear();

    const std::string& af = AF::GetTableName();
    const std::string& fff = FFF::GetTableName();
    const std::string& ff = FF::GetTableName();
    const std::string sql =
        "SELECT " + Qualified(ff, PK()) + ", " + Qualified(af, AF::GetFilePathColumnName()) +
        " FROM " + af + " JOIN " + fff + " ON " + Qualified(fff, FFF::GetAssetFileFKColumnName()) +
        " = " + Qualified(af, PK()) + " AND " +
        Qualified(af, bIsVault ? AF::GetDirColumnName() : AF::GetFilePathColumnName()) + " = ?1 AND " +
        Qualified(af, AF::GetIsDizovariFileColumnName()) + " = ?2 JOIN " + ff + " ON " +
        Qualified(ff, PK()) + " = " + Qualified(fff, FFF::GetFontFaceFKColumnName()) + " WHERE " +
        Qualified(ff, FF::GetPostscriptNameColumnName()) + " = ?3 ;";
    GSqliteResultset rs;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            db->ExecQuery(&rs, sql, GSqliteBindValues{GSqliteBindValue(strSearch),
                                                      GSqliteBindValue(bIsDizovariFile),
                                                      GSqliteBindValue(strPostScriptName)}));
    if (rs.GetRowCount() == 0)
        return CoreErrorCodes::kSuccess;
    bExists = true;
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, rs.GetRowCount() > 1, CoreErrorCodes::kFatalError);
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, rs.GetValue(0, 0u, nFontID));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, rs.GetValue(0, 1u, strStoredPath));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraSql::GetAssetIDForFileLocalPath(TDatabasePtr& db, const std::string& strStoredPath,
                                                 bool bIsDizovariFile, TUInt32& nAssetID)
{
    CHK_NULL(GLogger::kLoggingLevel_Error, kLogId, db.get(), CoreErrorCodes::kInvalidParam);
    const std::string& table = AF::GetTableName();
    std::string sql;
    std::string strSearch = strStoredPath;
    if (bIsDizovariFile && GFileSystem::OSIsPartialPath(strStoredPath))
    {
        strSearch = RemoveLastPathComponent(strStoredPath);
        CHK_TRUE(GLogger::kLoggingLevel_Error, kLogId, strSearch != strStoredPath,
                 CoreErrorCodes::kInvalidParam);
        sql = "SELECT " + PK() + " FROM " + table + " WHERE " + AF::GetDirColumnName() + " = ?1 AND " +
              AF::GetIsDizovariFileColumnName() + " = 1 ;";
    }
    else
    {
        sql = "SELECT " + PK() + " FROM " + table + " WHERE " + AF::GetFilePathColumnName() + " = ?1 ;";
    }
    GSqliteResultset rs;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            db->ExecQuery(&rs, sql, GSqliteBindValues{GSqliteBindValue(strSearch)}));
    CHK_ONE_ROW(GLogger::kLoggingLevel_Debug, rs);
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, rs.GetValue(0, PK(), nAssetID));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraSql::GetAssetFileLocalPath(TDatabasePtr& db, TUInt32 nAssetID, std::string& strPath)
{
    strPath.clear();
    CHK_NULL(GLogger::kLoggingLevel_Error, kLogId, db.get(), CoreErrorCodes::kInvalidParam);
    GSqliteResultset rs;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            SelectAssetColumn(db, AF::GetFilePathColumnName(), nAssetID, rs));
    std::string strStored;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, rs.GetValue(0, 0u, strStored));
    if (!GFileSystem::OSIsPartialPath(strStored))
    {
        strPath = strStored;
        return CoreErrorCodes::kSuccess;
    }
    // A stored path from a damaged or foreign database must not reach
    // outside the vault.
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, HasParentComponent(strStored),
             GFileSystem::kInvalidPath);
    std::string strVault;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GOrchidraConfig::GetVaultDirectory(strVault));
    strPath = strVault + GFileSystem::OSGetPathSeparator() + strStored;
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraSql::SetAssetFileLocalPath(TDatabasePtr& db, TUInt32 nAssetID,
                                            const std::string& strPath)
{
    CHK_NULL(GLogger::kLoggingLevel_Error, kLogId, db.get(), CoreErrorCodes::kInvalidParam);
    std::string strVault;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GOrchidraConfig::GetVaultDirectory(strVault));
    GSqliteResultset rs;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            SelectAssetColumn(db, AF::GetFilePathColumnName(), nAssetID, rs));

    const std::string strPrefix = strVault + GFileSystem::OSGetPathSeparator();
    const std::string strRelative =
        strPath.compare(0, strPrefix.size(), strPrefix) == 0 ? strPath.substr(strPrefix.size()) : strPath;
    std::string convertedLocalPath;
    std::string localDir;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            ConvertLocalPath(strRelative, convertedLocalPath, localDir));
    const std::string sql = "UPDATE " + AF::GetTableName() + " SET " + AF::GetFilePathColumnName() +
                            " = ?1, " + AF::GetDirColumnName() + " = ?2 WHERE " + PK() + " = ?3 ;";
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            db->ExecNonQuery(sql, GSqliteBindValues{GSqliteBindValue(convertedLocalPath),
                                                    GSqliteBindValue(localDir),
                                                    GSqliteBindValue(nAssetID)}));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraSql::MarkAssetFileDeleted(TDatabasePtr& db, TUInt32 nAssetID)
{
    CHK_NULL(GLogger::kLoggingLevel_Error, kLogId, db.get(), CoreErrorCodes::kInvalidParam);
    GSqliteResultset rs;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, SelectAssetColumn(db, PK(), nAssetID, rs));
    const std::string sql = "UPDATE " + AF::GetTableName() + " SET " + AF::GetDeletedColumnName() +
                            " = 1 WHERE " + PK() + " = ?1 ;";
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            db->ExecNonQuery(sql, GSqliteBindValues{GSqliteBindValue(nAssetID)}));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraSql::IsAssetFileDeleted(TDatabasePtr& db, TUInt32 nAssetID, bool& bDeleted)
{
    bDeleted = false;
    CHK_NULL(GLogger::kLoggingLevel_Error, kLogId, db.get(), CoreErrorCodes::kInvalidParam);
    GSqliteResultset rs;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            SelectAssetColumn(db, AF::GetDeletedColumnName(), nAssetID, rs));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, rs.GetValue(0, 0u, bDeleted));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraSql::DeleteAssetFile(TDatabasePtr& db, TUInt32 nAssetID)
{
    CHK_NULL(GLogger::kLoggingLevel_Error, kLogId, db.get(), CoreErrorCodes::kInvalidParam);
    const std::string sql = "DELETE FROM " + AF::GetTableName() + " WHERE " + PK() + " = ?1 ;";
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            db->ExecNonQuery(sql, GSqliteBindValues{GSqliteBindValue(nAssetID)}));
    return CoreErrorCodes::kSuccess;
}

// ---- Asset availability and font locality ----

TUInt32 GOrchidraSql::SetAssetFileAvailability(TDatabasePtr& db, TUInt32 nAssetID, bool bIsReady)
{
    CHK_NULL(GLogger::kLoggingLevel_Error, kLogId, db.get(), CoreErrorCodes::kInvalidParam);
    GScopedSqliteTransaction tx;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            tx.Begin(db, GScopedSqliteTransaction::kChangeRecordingMode_InheritOrDontRecord));
    GSqliteResultset rs;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, SelectAssetColumn(db, PK(), nAssetID, rs));
    const std::string sql = "UPDATE " + AF::GetTableName() + " SET " +
                            AF::GetIsReadyForUseColumnName() + " = ?1 WHERE " + PK() + " = ?2 ;";
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            db->ExecNonQuery(sql, GSqliteBindValues{GSqliteBindValue(bIsReady),
                                                    GSqliteBindValue(nAssetID)}));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, UpdateFontIsLocal(db, nAssetID));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, tx.Commit());
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraSql::IsAssetFileReady(TDatabasePtr& db, TUInt32 nAssetID, bool& bReady)
{
    bReady = false;
    CHK_NULL(GLogger::kLoggingLevel_Error, kLogId, db.get(), CoreErrorCodes::kInvalidParam);
    GSqliteResultset rs;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            SelectAssetColumn(db, AF::GetIsReadyForUseColumnName(), nAssetID, rs));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, rs.GetValue(0, 0u, bReady));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraSql::IsFontFaceInLocalPersonalWorkgroup(TDatabasePtr& db, TUInt32 nFontID,
                                                         bool& bInLocalPersonal)
{
    bInLocalPersonal = false;
    CHK_NULL(GLogger::kLoggingLevel_Error, kLogId, db.get(), CoreErrorCodes::kInvalidParam);
    const std::string sql =
        "SELECT 1 FROM " + LibraryFacesJoin() + " WHERE " + LocalPersonalCondition() + " AND (" +
        Qualified(GFontFaceWorkgroupTableDef::GetTableName(),
                  GFontFaceWorkgroupTableDef::GetFontFaceFKColumnName()) +
        " = ?1) ;";
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, HasRow(db, sql, nFontID, bInLocalPersonal));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraSql::IsAssetFileInLocalPersonalWorkgroup(TDatabasePtr& db, TUInt32 nAssetID,
                                                          bool& bInLocalPersonal)
{
    bInLocalPersonal = false;
    CHK_NULL(GLogger::kLoggingLevel_Error, kLogId, db.get(), CoreErrorCodes::kInvalidParam);
    const std::string& fwg = GFontFaceWorkgroupTableDef::GetTableName();
    const std::string& ff = FF::GetTableName();
    const std::string& fff = FFF::GetTableName();
    const std::string& af = AF::GetTableName();
    const std::string sql =
        "SELECT 1 FROM " + LibraryFacesJoin() + " JOIN " + ff + " ON " +
        Qualified(fwg, GFontFaceWorkgroupTableDef::GetFontFaceFKColumnName()) + " = " +
        Qualified(ff, PK()) + " JOIN " + fff + " ON " + Qualified(ff, PK()) + " = " +
        Qualified(fff, FFF::GetFontFaceFKColumnName()) + " JOIN " + af + " ON " +
        Qualified(fff, FFF::GetAssetFileFKColumnName()) + " = " + Qualified(af, PK()) + " WHERE " +
        LocalPersonalCondition() + " AND (" + Qualified(af, PK()) + " = ?1) ;";
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, HasRow(db, sql, nAssetID, bInLocalPersonal));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraSql::IsAssetFileIDInUse(TDatabasePtr& db, TUInt32 nAssetID, bool& bIsInUse,
                                         bool& bIsPreviewOnlyUsage)
{
    bIsInUse = false;
    bIsPreviewOnlyUsage = false;
    CHK_NULL(GLogger::kLoggingLevel_Error, kLogId, db.get(), CoreErrorCodes::kInvalidParam);
    typedef GFontPreviewActivationFileTableDef PAF;
    typedef GFontActivationFileTableDef FAF;
    typedef GFontActivationTableDef FA;
    const std::string previews = "SELECT " + PAF::GetAssetFileFKColumnName() + " FROM " +
                                 PAF::GetTableName() + " WHERE ?1 = " +
                                 PAF::GetAssetFileFKColumnName() + " ;";
    const std::string activations =
        "SELECT " + FAF::GetAssetFileFKColumnName() + " FROM " + FAF::GetTableName() + " JOIN " +
        FA::GetTableName() + " ON " + Qualified(FA::GetTableName(), PK()) + " = " +
        Qualified(FAF::GetTableName(), FAF::GetFontActivationFKColumnName()) + " WHERE ?1 = " +
        FAF::GetAssetFileFKColumnName() + " AND " +
        Qualified(FA::GetTableName(), FA::GetActivationIdColumnName()) + " != 0 AND " +
        Qualified(FA::GetTableName(), FA::GetStatusColumnName()) + " != " +
        std::to_string(kActivationMode_inactiveUserPermanent) + " ;";
    GSqliteResultset rsPreviews;
    GSqliteResultset rsActivations;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            db->ExecQuery(&rsPreviews, previews, GSqliteBindValues{GSqliteBindValue(nAssetID)}));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            db->ExecQuery(&rsActivations, activations, GSqliteBindValues{GSqliteBindValue(nAssetID)}));
    const bool bPreviews = rsPreviews.GetRowCount() > 0;
    const bool bActivations = rsActivations.GetRowCount() > 0;
    bIsInUse = bPreviews || bActivations;
    bIsPreviewOnlyUsage = bPreviews && !bActivations;
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraSql::GetPlatformTypeFromAssetID(TDatabasePtr& db, TUInt32 nAssetID,
                                                 EPlatformType& ePlatformType)
{
    CHK_NULL(GLogger::kLoggingLevel_Error, kLogId, db.get(), CoreErrorCodes::kInvalidParam);
    const std::string& ff = FF::GetTableName();
    const std::string& fff = FFF::GetTableName();
    const std::string sql = "SELECT " + FF::GetPlatformTypeColumnName() + " FROM " + ff + " JOIN " +
                            fff + " ON " + Qualified(ff, PK()) + " = " +
                            Qualified(fff, FFF::GetFontFaceFKColumnName()) + " WHERE " +
                            Qualified(fff, FFF::GetAssetFileFKColumnName()) + " = ?1 ;";
    GSqliteResultset rs;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            db->ExecQuery(&rs, sql, GSqliteBindValues{GSqliteBindValue(nAssetID)}));
    CHK_COND(GLogger::kLoggingLevel_Info, kLogId, rs.GetRowCount() == 0, CoreErrorCodes::kNotFound);
    EPlatformType ePlatform = kPlatform_None;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            GSqliteResultset::GetEnumValue(rs, 0, FF::GetPlatformTypeColumnName(), ePlatform));
    ePlatformType = ePlatform;
    return CoreErrorCodes::kSuccess;
}
