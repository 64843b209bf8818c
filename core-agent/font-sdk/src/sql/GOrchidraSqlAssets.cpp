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
#include "GFontPlatform.h"
#include "GFontQuery.h"
#include "GFontWorkgroupTableDef.h"
#include "GOrchidraActivationFileTableDefs.h"
#include "GOrchidraColumnID.h"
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


// What local_path and local_dir hold for a stored path. A relative path
// that leaves the vault is refused.
TUInt32 ConvertLocalPath(const std::string& strPath, std::string& strStoredPath,
                         std::string& strDir)
{
    // The test applies to relative paths, because those are joined to the vault folder when they
    // are read back. The path itself is stored unchanged, and the folder is the path without its
    // last part: "12/a.otf" gives "12". A bare name without a folder gives itself.
    CHK_COND(kErr, kLogId, GFileSystem::OSIsPartialPath(strPath) && HasParentComponent(strPath),
             GFileSystem::kInvalidPath);
    strStoredPath = strPath;
    strDir = GOrchidraSql::RemoveLastPathComponent(strPath);
    return CoreErrorCodes::kSuccess;
}

// The one value of a single-row, single-column read of AssetFile by id.
TUInt32 SelectAssetColumn(GOrchidraSql::TDatabasePtr& db, const std::string& column,
                          TUInt32 nAssetID, GSqliteResultset& rs)
{
    // A column name cannot be bound as a parameter, so it goes into the text and has to come from
    // a table definition. The id is bound. Several methods call this just to make sure that the
    // row exists before they write.
    const std::string sql =
        "SELECT " + column + " FROM " + AF::GetTableName() + " WHERE " + PK() + " = ?1 ;";
    CHK_SQL(db->ExecQuery(&rs, sql, {nAssetID}));
    CHK_SQL_ONE_ROW(rs, kErr, CoreErrorCodes::kFatalError);
    return CoreErrorCodes::kSuccess;
}

// One flag of the asset row; false first.
TUInt32 ReadAssetFlag(GOrchidraSql::TDatabasePtr& db, const std::string& column, TUInt32 nAssetID,
                      bool& bFlag)
{
    bFlag = false;
    CHK_SQL_DB(db);
    GSqliteResultset rs;
    CHK_SQL(SelectAssetColumn(db, column, nAssetID, rs));
    CHK_SQL(rs.GetValue(0, 0u, bFlag));
    return CoreErrorCodes::kSuccess;
}

// The absolute path of a stored one: an absolute path as it is, a relative
// one after the vault folder (read into vault when that is still empty).
TUInt32 LocalPathOfStored(const std::string& stored, std::string& vault, std::string& path)
{
    if (!GFileSystem::OSIsPartialPath(stored))
    {
        path = stored;
        return CoreErrorCodes::kSuccess;
    }
    // A stored path from a damaged or foreign database must not reach
    // outside the vault.
    CHK_COND(kErr, kLogId, HasParentComponent(stored), GFileSystem::kInvalidPath);
    // vault belongs to the caller and is filled on first need. A caller that loops over many files
    // passes the same string each time, so the configuration is read once, and not at all when the
    // stored paths are absolute.
    if (vault.empty())
        CHK_SQL(GOrchidraConfig::GetVaultDirectory(vault));
    path = vault + GFileSystem::OSGetPathSeparator() + stored;
    return CoreErrorCodes::kSuccess;
}

// Recomputes fontIsLocal of every face linked to the file: 1 exactly when
// all the face's files are ready. Faces whose flag already matches are not
// written, so they produce no row change.
TUInt32 UpdateFontIsLocal(GOrchidraSql::TDatabasePtr& db, TUInt32 nAssetID)
{
    CHK_SQL_DB(db);
    // The flags of all linked faces are written in one transaction. An early return through one of
    // the checks leaves before Commit is reached.
    GScopedSqliteTransaction tx;
    CHK_SQL(tx.Begin(db, kInheritOrDontRecord));

    const std::string faces = "SELECT " + Qualified(FF::GetTableName(), PK()) + " FROM " +
                              FF::GetTableName() + " JOIN " + FFF::GetTableName() + " ON " +
                              Qualified(FFF::GetTableName(), FFF::GetFontFaceFKColumnName()) +
                              " = " + Qualified(FF::GetTableName(), PK()) + " WHERE " +
                              Qualified(FFF::GetTableName(), FFF::GetAssetFileFKColumnName()) +
                              " = ?1 ;";
    GSqliteResultset rs;
    CHK_SQL(db->ExecQuery(&rs, faces, {nAssetID}));
    // A file can have a row before it is linked to a face, so an empty result is no failure. There
    // is no flag to update, and the transaction is closed in the normal way.
    if (rs.GetRowCount() == 0)
    {
        GLogger::GetSharedInstance().LogDebug(
            kLogId, "Asset file id does not have a font face record: asset ID = %u", nAssetID);
        CHK_SQL(tx.Commit());
        return CoreErrorCodes::kSuccess;
    }

    const std::string assetId = Qualified(AF::GetTableName(), PK());
    // The ready flag counts as 0 or 1, so the sum equals the count only when each file is ready. A
    // face with a ready main file and an unready printer file has count 2 and sum 1, which gives
    // 0; once the second is ready, 2 equals 2 gives 1.
    const std::string allReady =
        "SELECT CASE WHEN COUNT(" + assetId + ") = (SUM(" +
        Qualified(AF::GetTableName(), AF::GetIsReadyForUseColumnName()) +
        ")) THEN 1 ELSE 0 END FROM " + FFF::GetTableName() + " JOIN " + AF::GetTableName() +
        " ON " + Qualified(FFF::GetTableName(), FFF::GetAssetFileFKColumnName()) + " = " + assetId +
        " WHERE " + Qualified(FFF::GetTableName(), FFF::GetFontFaceFKColumnName()) + " = ?1 ;";
    const std::string& isLocal = FF::GetFontIsLocalColumnName();
    const std::string update = "UPDATE " + FF::GetTableName() + " SET " + isLocal + " = ?1 WHERE " +
                               PK() + " = ?2 AND " + isLocal + " != ?1 ;";
    // Each face is judged by all its own files, not just by the file that changed, so the count is
    // taken again for every face.
    for (unsigned int row = 0; row < rs.GetRowCount(); ++row)
    {
        TUInt32 nFontID = 0;
        CHK_SQL(rs.GetValue(row, PK(), nFontID));
        GSqliteResultset rsReady;
        CHK_SQL(db->ExecQuery(&rsReady, allReady, {nFontID}));
        // An aggregate without GROUP BY yields exactly one row, so these two checks guard an
        // assumption and are not expected to fire.
        CHK_COND(kErr, kLogId, rsReady.GetRowCount() == 0, CoreErrorCodes::kError);
        CHK_COND(kErr, kLogId, rsReady.GetRowCount() > 1, CoreErrorCodes::kFatalError);
        TUInt32 nLocal = 0;
        CHK_SQL(rsReady.GetValue(0, 0u, nLocal));
        CHK_SQL(db->ExecNonQuery(update, {nLocal, nFontID}));
    }
    CHK_SQL(tx.Commit());
    return CoreErrorCodes::kSuccess;
}

// Whether a statement with one bound id yields a row.
TUInt32 HasRow(GOrchidraSql::TDatabasePtr& db, const std::string& sql, TUInt32 nID, bool& bHasRow)
{
    // Only the number of rows counts, so the statement may select anything. bHasRow is written
    // only after the query has succeeded, which is why the callers set their answer to false
    // beforehand.
    GSqliteResultset rs;
    CHK_SQL(db->ExecQuery(&rs, sql, {nID}));
    bHasRow = rs.GetRowCount() > 0;
    return CoreErrorCodes::kSuccess;
}

// The join from a library to the faces it holds.
std::string LibraryFacesJoin()
{
    // The text starts with the library table's name, so callers write FROM in front of it. A
    // library without faces gives no row, and one with five faces gives five.
    const std::string& wg = GFontWorkgroupTableDef::GetTableName();
    const std::string& fwg = GFontFaceWorkgroupTableDef::GetTableName();
    return wg + " JOIN " + fwg + " ON " + Qualified(wg, PK()) + " = " +
           Qualified(fwg, GFontFaceWorkgroupTableDef::GetWorkgroupFKColumnName());
}

std::string LocalPersonalCondition()
{
    // Usable only in a statement that joins the library table, as LibraryFacesJoin does. The
    // brackets let callers add further conditions with AND.
    return "(" +
           Qualified(GFontWorkgroupTableDef::GetTableName(),
                     GFontWorkgroupTableDef::GetTypeColumnName()) +
           " = " + std::to_string(kWorkgroupType_LocalPersonal) + ")";
}
}  // namespace

// ---- Asset file rows and vault-relative paths ----

std::string GOrchidraSql::RemoveLastPathComponent(const std::string& strPath)
{
    // Works on the text alone and never looks at the disk. "a/b/c.otf" gives "a/b", and "/a" gives
    // an empty string.
    const std::string sep = GFileSystem::OSGetPathSeparator();
    size_t last = strPath.rfind(sep);
    // Without a separator there is no folder to return, so the path comes back unchanged.
    // GetAssetIDForFileLocalPath compares the result with its input to notice this case.
    if (last == std::string::npos)
        return strPath;
    if (last == 0)
        return std::string();
    // A trailing separator does not count as a component: in "a/b/" the last separator is at 3,
    // the search goes on from 2 and finds the one at 1, and the result is "a". Since last is above
    // 0 here, last - 1 cannot wrap.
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

// Stores a file or takes over the row that already stands for it, and returns the id in both
// cases. A vault file is first looked for by folder and kind. If that finds nothing, or the file
// lies outside the vault, an insert is tried, and a clash with an existing path leads to that row
// instead. A reused row is then refreshed by the UPDATE at the end.
TUInt32 GOrchidraSql::InsertAssetFileRow(TDatabasePtr& db, const std::string& strStoredPath,
                                         bool bIsDizovariFile, bool bIsVault, TUInt64 nFileSize,
                                         const std::string& strMimeType, const GUuid& uuidServer,
                                         TUInt32 nServerVersion, const GUuid& fuid,
                                         const std::string& strFontIdentifier, TUInt32& nAssetID,
                                         bool& bAlreadyExists)
{
    CHK_SQL_DB(db);
    GScopedSqliteTransaction transaction;
    CHK_SQL(transaction.Begin(db, kInheritOrDontRecord));
    bAlreadyExists = false;
    std::string strPath;
    std::string strDir;
    CHK_SQL(ConvertLocalPath(strStoredPath, strPath, strDir));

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
        CHK_SQL(db->ExecQuery(&rs, sql, {strDir, bIsDizovariFile}));
        if (rs.GetRowCount() > 0)
        {
            bAlreadyExists = true;
            // Two rows of the same kind in one folder leave no way to choose between them, so the
            // call fails instead of taking the first. bAlreadyExists is already true at that
            // point.
            CHK_COND(kErr, kLogId, rs.GetRowCount() > 1, CoreErrorCodes::kFatalError);
            CHK_SQL(rs.GetValue(0, PK(), nAssetID));
            bReuse = true;
        }
    }
    if (!bReuse)
    {
        const std::string sql = "INSERT INTO " + table + " ( " + AF::GetFilePathColumnName() +
                                ", " + AF::GetFileSizeColumnName() + ", " + dizovari + ", " +
                                AF::GetMimeTypeColumnName() + ", " +
                                GOrchidraServerBaseTableDef::GetServerUuidColumnName() + ", " +
                                GOrchidraServerBaseTableDef::GetServerVersionColumnName() + ", " +
                                AF::GetFUIDColumnName() + ", " + AF::GetDirColumnName() + ", " +
                                AF::GetFontIdentifierColumnName() +
                                " ) VALUES ( ?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9 ) ;";
        // The result is kept instead of being passed to CHK_SQL, because a constraint violation is
        // one of the expected outcomes here.
        const TUInt32 err = db->ExecNonQuery(
            sql, {strPath, nFileSize, bIsDizovariFile, strMimeType, uuidServer.GetString(),
                  nServerVersion, fuid.GetString(), strDir, strFontIdentifier});
        if (err == CoreErrorCodes::kSuccess)
        {
            // Has to be read right after the insert, as a further insert on the same connection
            // would change the value.
            nAssetID = static_cast<TUInt32>(db->GetLastInsertRowID());
        }
        else
        {
            // Only a constraint violation can mean that the path is already stored. Other errors
            // end the call.
            CHK_COND(kErr, kLogId, err != GSqliteDatabase::kConstraintViolation, err);
            // The path is stored already: reuse that row.
            bAlreadyExists = true;
            GSqliteResultset rs;
            const std::string select = "SELECT " + PK() + ", " + dizovari + " FROM " + table +
                                       " WHERE " + AF::GetFilePathColumnName() + " = ?1 ;";
            CHK_SQL(db->ExecQuery(&rs, select, {strPath}));
            // A constraint other than the one on the path may have been broken. Then the path
            // finds no row, and the call fails here instead of returning a wrong id.
            CHK_COND(kErr, kLogId, rs.GetRowCount() != 1, CoreErrorCodes::kFatalError);
            bool bDizovari = false;
            CHK_SQL(rs.GetValue(0, PK(), nAssetID));
            CHK_SQL(rs.GetValue(0, dizovari, bDizovari));
            // A path stored as a printer file is not turned into a main file, or the other way
            // round. The search by folder above needs no such check, since its query already
            // compares the kind.
            CHK_COND(kErr, kLogId, bDizovari != bIsDizovariFile, CoreErrorCodes::kError);
            bReuse = true;
        }
    }
    if (bReuse)
    {
        // Brings a reused row up to date and takes back a deleted mark. The path, folder, MIME
        // type, server version and ready flag stay as they were. When "12/b.otf" is added to a
        // folder that holds "12/a.otf" of the same kind, the row therefore keeps the path
        // "12/a.otf", and a caller that needs the real name has to read it back.
        const std::string sql =
            "UPDATE " + table + " SET " + AF::GetFileSizeColumnName() + " = ?1, " + dizovari +
            " = ?2, " + AF::GetDeletedColumnName() + " = 0, " + AF::GetFUIDColumnName() +
            " = ?3, " + GOrchidraServerBaseTableDef::GetServerUuidColumnName() + " = ?4, " +
            AF::GetFontIdentifierColumnName() + " = ?5 WHERE " + PK() + " = ?6 ;";
        CHK_SQL(db->ExecNonQuery(sql, {nFileSize, bIsDizovariFile, fuid.GetString(),
                                       uuidServer.GetString(), strFontIdentifier, nAssetID}));
    }
    CHK_SQL(transaction.Commit());
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraSql::InsertAssetFileRow(TDatabasePtr& db, const std::string& strStoredPath,
                                         bool bIsDizovariFile, bool bIsVault, TUInt64 nFileSize,
                                         TUInt32& nAssetID, bool& bAlreadyExists)
{
    // Fills the server fields with empty or default values. For a reused row this also replaces
    // its stored FUID, server id and font identifier with the empty ones.
    CHK_SQL(InsertAssetFileRow(
        db, strStoredPath, bIsDizovariFile, bIsVault, nFileSize, std::string(), GUuid::kEmptyUuid,
        static_cast<TUInt32>(GOrchidraServerBaseTableDef::kDefaultServerVersion), GUuid::kEmptyUuid,
        std::string(), nAssetID, bAlreadyExists));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraSql::InsertAssetFileLookupRow(TDatabasePtr& db, TSInt64 nFontID, TSInt64 nAssetID)
{
    CHK_SQL_DB(db);
    // OR IGNORE skips a link that would break a uniqueness rule, so linking the same pair again is
    // not an error. The face's local flag is not recomputed here; that happens when the
    // availability of one of its files is set.
    const std::string sql = "INSERT OR IGNORE INTO " + FFF::GetTableName() + " ( " +
                            FFF::GetFontFaceFKColumnName() + ", " +
                            FFF::GetAssetFileFKColumnName() + " ) VALUES ( ?1, ?2 ) ;";
    CHK_SQL(db->ExecNonQuery(sql, {nFontID, nAssetID}));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraSql::DoesAssetFileAndFontFaceExist(TDatabasePtr& db,
                                                    const std::string& strFilePath,
                                                    const std::string& strPostScriptName,
                                                    bool bIsVault, bool bIsDizovariFile,
                                                    std::string& strStoredPath, bool& bExists,
                                                    TUInt32& nFontID)
{
    CHK_SQL_DB(db);
    CHK_TRUE(kErr, kLogId, !strFilePath.empty(), CoreErrorCodes::kInvalidParam);
    CHK_TRUE(kErr, kLogId, !strPostScriptName.empty(), CoreErrorCodes::kInvalidParam);
    // Vault files are compared by folder, in the same way as InsertAssetFileRow finds them. A
    // question about "12/b.otf" can thus be answered by the row of "12/a.otf", and strStoredPath
    // tells the caller which path is really stored.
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
        Qualified(af, bIsVault ? AF::GetDirColumnName() : AF::GetFilePathColumnName()) +
        " = ?1 AND " + Qualified(af, AF::GetIsDizovariFileColumnName()) + " = ?2 JOIN " + ff +
        " ON " + Qualified(ff, PK()) + " = " + Qualified(fff, FFF::GetFontFaceFKColumnName()) +
        " WHERE " + Qualified(ff, FF::GetPostscriptNameColumnName()) + " = ?3 ;";
    GSqliteResultset rs;
    CHK_SQL(db->ExecQuery(&rs, sql, {strSearch, bIsDizovariFile, strPostScriptName}));
    // No match is a valid answer: the call succeeds with bExists false, face id 0 and an empty
    // path.
    if (rs.GetRowCount() == 0)
        return CoreErrorCodes::kSuccess;
    // Set before the check for several rows, so a caller that gets kFatalError can still see that
    // something was found.
    bExists = true;
    CHK_COND(kErr, kLogId, rs.GetRowCount() > 1, CoreErrorCodes::kFatalError);
    CHK_SQL(rs.GetValue(0, 0u, nFontID));
    CHK_SQL(rs.GetValue(0, 1u, strStoredPath));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraSql::GetAssetIDForFileLocalPath(TDatabasePtr& db, const std::string& strStoredPath,
                                                 bool bIsDizovariFile, TUInt32& nAssetID)
{
    CHK_SQL_DB(db);
    const std::string& table = AF::GetTableName();
    std::string sql;
    std::string strSearch = strStoredPath;
    // A main file with a relative path is found by its folder, so its name may differ from the
    // stored one. Printer files and absolute paths need an exact match of the whole path.
    if (bIsDizovariFile && GFileSystem::OSIsPartialPath(strStoredPath))
    {
        strSearch = RemoveLastPathComponent(strStoredPath);
        // An unchanged result means that the path names no folder, as with "a.otf", and then there
        // is nothing to search by.
        CHK_TRUE(kErr, kLogId, strSearch != strStoredPath, CoreErrorCodes::kInvalidParam);
        sql = "SELECT " + PK() + " FROM " + table + " WHERE " + AF::GetDirColumnName() +
              " = ?1 AND " + AF::GetIsDizovariFileColumnName() + " = 1 ;";
    }
    else
    {
        sql = "SELECT " + PK() + " FROM " + table + " WHERE " + AF::GetFilePathColumnName() +
              " = ?1 ;";
    }
    GSqliteResultset rs;
    CHK_SQL(db->ExecQuery(&rs, sql, {strSearch}));
    // A miss is logged at debug level, since asking for a path that is not stored is an ordinary
    // case.
    CHK_SQL_ONE_ROW(rs, kDebug, CoreErrorCodes::kFatalError);
    CHK_SQL(rs.GetValue(0, PK(), nAssetID));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraSql::GetAssetFileLocalPath(TDatabasePtr& db, TUInt32 nAssetID,
                                            std::string& strPath)
{
    strPath.clear();
    CHK_SQL_DB(db);
    GSqliteResultset rs;
    CHK_SQL(SelectAssetColumn(db, AF::GetFilePathColumnName(), nAssetID, rs));
    std::string strStored;
    CHK_SQL(rs.GetValue(0, 0u, strStored));
    // Left empty, so that LocalPathOfStored reads the vault folder only if the stored path turns
    // out to be relative.
    std::string strVault;
    CHK_SQL(LocalPathOfStored(strStored, strVault, strPath));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraSql::GetFaceAssetFiles(TDatabasePtr& db, const std::vector<TUInt32>& vFontIds,
                                        std::vector<SFaceAssetFile>& files)
{
    files.clear();
    CHK_SQL_DB(db);
    if (vFontIds.empty())
        return CoreErrorCodes::kSuccess;
    const std::string& ff = FF::GetTableName();
    const std::string& fff = FFF::GetTableName();
    const std::string& af = AF::GetTableName();
    // The link table is joined twice: as "asked" it picks the files of the wanted faces, and under
    // its own name it brings in all faces of each such file. If the lowest and highest platform of
    // that group are equal, the whole file belongs to one platform. Grouping by face and file
    // gives one row for each pair, so a file shared by two asked faces is listed twice.
    const std::string platform = Qualified(ff, FF::GetPlatformTypeColumnName());
    // The platforms of every face of the file, not only the asked one's.
    const std::string sql =
        "SELECT asked." + FFF::GetFontFaceFKColumnName() + ", " + Qualified(af, PK()) + ", " +
        Qualified(af, AF::GetFilePathColumnName()) + ", " + Qualified(af, AF::GetIsReadyForUseColumnName()) +
        ", MIN( " + platform + " ), MAX( " + platform + " ) FROM " + fff + " AS asked JOIN " + af + " ON " +
        Qualified(af, PK()) + " = asked." + FFF::GetAssetFileFKColumnName() + " JOIN " + fff + " ON " +
        Qualified(fff, FFF::GetAssetFileFKColumnName()) + " = " + Qualified(af, PK()) + " JOIN " + ff + " ON " +
        Qualified(ff, PK()) + " = " + Qualified(fff, FFF::GetFontFaceFKColumnName()) + " WHERE asked." +
        FFF::GetFontFaceFKColumnName() + " IN ( SELECT value FROM json_each( ?1 ) ) GROUP BY 1, 2 ORDER BY 1, 2 ;";
    GSqliteResultset rs;
    // The ids travel as one bound JSON array, so the statement has a single parameter and the same
    // text however many faces are asked for.
    CHK_SQL(db->ExecQuery(&rs, sql, {IdJsonArray(vFontIds)}));
    // Shared by all rows of the loop, so the vault folder is fetched for the first relative path
    // and then used again.
    std::string vault;
    for (unsigned int row = 0; row < rs.GetRowCount(); ++row)
    {
        SFaceAssetFile file;
        std::string stored;
        std::string lowest;
        std::string highest;
        CHK_SQL(rs.GetValue(row, 0u, file.faceID));
        CHK_SQL(rs.GetValue(row, 1u, file.assetID));
        CHK_SQL(rs.GetValue(row, 2u, stored));
        CHK_SQL(rs.GetValue(row, 3u, file.bReady));
        CHK_SQL(rs.GetValue(row, 4u, lowest));
        CHK_SQL(rs.GetValue(row, 5u, highest));
        CHK_SQL(LocalPathOfStored(stored, vault, file.localPath));
        // An empty platform value does not count as a platform, even when both ends of the range
        // are equal.
        file.bOnePlatform = !lowest.empty() && lowest == highest;
        // With mixed platforms no single value would be right, so platformType keeps the value it
        // was constructed with, and callers must look at bOnePlatform first.
        if (file.bOnePlatform)
            CHK_SQL(GSqliteResultset::GetEnumValue(rs, row, 4u, file.platformType));
        files.push_back(file);
    }
    return CoreErrorCodes::kSuccess;
}

// Reads the vault folder and hands over to the form below. A caller that changes many files can
// fetch the folder once and call that form directly.
TUInt32 GOrchidraSql::SetAssetFileLocalPath(TDatabasePtr& db, TUInt32 nAssetID,
                                            const std::string& strPath)
{
    CHK_SQL_DB(db);
    std::string strVault;
    CHK_SQL(GOrchidraConfig::GetVaultDirectory(strVault));
    CHK_SQL(SetAssetFileLocalPath(db, nAssetID, strPath, strVault));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraSql::SetAssetFileLocalPath(TDatabasePtr& db, TUInt32 nAssetID, const std::string& strPath,
                                            const std::string& strVault)
{
    CHK_SQL_DB(db);
    GSqliteResultset rs;
    // Read only to prove that the row exists. An UPDATE for an unknown id would change no row and
    // still report success.
    CHK_SQL(SelectAssetColumn(db, AF::GetFilePathColumnName(), nAssetID, rs));

    // The separator is part of the prefix, so "/vault2/a.otf" is not taken for a file in "/vault".
    // "/vault/12/a.otf" is cut to "12/a.otf", while a path outside the vault, or one that is
    // relative already, stays whole.
    const std::string strPrefix = strVault + GFileSystem::OSGetPathSeparator();
    const std::string strRelative = strPath.compare(0, strPrefix.size(), strPrefix) == 0
                                        ? strPath.substr(strPrefix.size())
                                        : strPath;
    std::string convertedLocalPath;
    std::string localDir;
    CHK_SQL(ConvertLocalPath(strRelative, convertedLocalPath, localDir));
    // Path and folder are written in one statement, because vault files are looked up by the
    // folder column and it must always fit the path.
    const std::string sql = "UPDATE " + AF::GetTableName() + " SET " + AF::GetFilePathColumnName() +
                            " = ?1, " + AF::GetDirColumnName() + " = ?2 WHERE " + PK() + " = ?3 ;";
    CHK_SQL(db->ExecNonQuery(sql, {convertedLocalPath, localDir, nAssetID}));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraSql::MarkAssetFileDeleted(TDatabasePtr& db, TUInt32 nAssetID)
{
    CHK_SQL_DB(db);
    GSqliteResultset rs;
    // Makes an unknown id fail, where the UPDATE alone would quietly change nothing.
    CHK_SQL(SelectAssetColumn(db, PK(), nAssetID, rs));
    // Only the mark is set; the row and its links remain. InsertAssetFileRow takes the mark back
    // when the same file is added again.
    const std::string sql = "UPDATE " + AF::GetTableName() + " SET " + AF::GetDeletedColumnName() +
                            " = 1 WHERE " + PK() + " = ?1 ;";
    CHK_SQL(db->ExecNonQuery(sql, {nAssetID}));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraSql::IsAssetFileDeleted(TDatabasePtr& db, TUInt32 nAssetID, bool& bDeleted)
{
    CHK_SQL(ReadAssetFlag(db, AF::GetDeletedColumnName(), nAssetID, bDeleted));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraSql::DeleteAssetFile(TDatabasePtr& db, TUInt32 nAssetID)
{
    CHK_SQL_DB(db);
    // Removes the row whether or not it was marked as deleted before. An id that does not exist is
    // no error here, as a DELETE without a match succeeds.
    const std::string sql = "DELETE FROM " + AF::GetTableName() + " WHERE " + PK() + " = ?1 ;";
    CHK_SQL(db->ExecNonQuery(sql, {nAssetID}));
    return CoreErrorCodes::kSuccess;
}

// ---- Asset availability and font locality ----

TUInt32 GOrchidraSql::SetAssetFileAvailability(TDatabasePtr& db, TUInt32 nAssetID, bool bIsReady)
{
    CHK_SQL_DB(db);
    // The file's flag and the local flags of its faces belong together, so both are written before
    // the one Commit.
    GScopedSqliteTransaction tx;
    CHK_SQL(tx.Begin(db, kInheritOrDontRecord));
    GSqliteResultset rs;
    CHK_SQL(SelectAssetColumn(db, PK(), nAssetID, rs));
    const std::string sql = "UPDATE " + AF::GetTableName() + " SET " +
                            AF::GetIsReadyForUseColumnName() + " = ?1 WHERE " + PK() + " = ?2 ;";
    CHK_SQL(db->ExecNonQuery(sql, {bIsReady, nAssetID}));
    // Must follow the UPDATE, because it counts the ready flags anew and has to see the new value.
    // It works in both directions: a file that becomes unready also takes the local flag away from
    // its faces.
    CHK_SQL(UpdateFontIsLocal(db, nAssetID));
    CHK_SQL(tx.Commit());
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraSql::IsAssetFileReady(TDatabasePtr& db, TUInt32 nAssetID, bool& bReady)
{
    CHK_SQL(ReadAssetFlag(db, AF::GetIsReadyForUseColumnName(), nAssetID, bReady));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraSql::IsFontFaceInLocalPersonalWorkgroup(TDatabasePtr& db, TUInt32 nFontID,
                                                         bool& bInLocalPersonal)
{
    bInLocalPersonal = false;
    CHK_SQL_DB(db);
    // The query returns one row for each matching library, but HasRow asks only whether there is
    // one, so duplicates do no harm.
    const std::string sql = "SELECT 1 FROM " + LibraryFacesJoin() + " WHERE " +
                            LocalPersonalCondition() + " AND (" +
                            Qualified(GFontFaceWorkgroupTableDef::GetTableName(),
                                      GFontFaceWorkgroupTableDef::GetFontFaceFKColumnName()) +
                            " = ?1) ;";
    CHK_SQL(HasRow(db, sql, nFontID, bInLocalPersonal));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraSql::IsAssetFileInLocalPersonalWorkgroup(TDatabasePtr& db, TUInt32 nAssetID,
                                                          bool& bInLocalPersonal)
{
    bInLocalPersonal = false;
    CHK_SQL_DB(db);
    const std::string& fwg = GFontFaceWorkgroupTableDef::GetTableName();
    const std::string& ff = FF::GetTableName();
    const std::string& fff = FFF::GetTableName();
    const std::string& af = AF::GetTableName();
    // Goes from the library over its faces to their files. One face in a local personal library is
    // enough for a yes, even if the file carries other faces that are in none.
    const std::string sql =
        "SELECT 1 FROM " + LibraryFacesJoin() + " JOIN " + ff + " ON " +
        Qualified(fwg, GFontFaceWorkgroupTableDef::GetFontFaceFKColumnName()) + " = " +
        Qualified(ff, PK()) + " JOIN " + fff + " ON " + Qualified(ff, PK()) + " = " +
        Qualified(fff, FFF::GetFontFaceFKColumnName()) + " JOIN " + af + " ON " +
        Qualified(fff, FFF::GetAssetFileFKColumnName()) + " = " + Qualified(af, PK()) + " WHERE " +
        LocalPersonalCondition() + " AND (" + Qualified(af, PK()) + " = ?1) ;";
    CHK_SQL(HasRow(db, sql, nAssetID, bInLocalPersonal));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraSql::IsAssetFileIDInUse(TDatabasePtr& db, TUInt32 nAssetID, bool& bIsInUse,
                                         bool& bIsPreviewOnlyUsage)
{
    bIsInUse = false;
    bIsPreviewOnlyUsage = false;
    CHK_SQL_DB(db);
    typedef GFontPreviewActivationFileTableDef PAF;
    typedef GFontActivationFileTableDef FAF;
    typedef GFontActivationTableDef FA;
    const std::string previews = "SELECT " + PAF::GetAssetFileFKColumnName() + " FROM " +
                                 PAF::GetTableName() +
                                 " WHERE ?1 = " + PAF::GetAssetFileFKColumnName() + " ;";
    // An activation counts only with an id other than 0 and a status other than permanently
    // inactive by the user. Rows that fail either test do not keep the file in use.
    const std::string activations =
        "SELECT " + FAF::GetAssetFileFKColumnName() + " FROM " + FAF::GetTableName() + " JOIN " +
        FA::GetTableName() + " ON " + Qualified(FA::GetTableName(), PK()) + " = " +
        Qualified(FAF::GetTableName(), FAF::GetFontActivationFKColumnName()) +
        " WHERE ?1 = " + FAF::GetAssetFileFKColumnName() + " AND " +
        Qualified(FA::GetTableName(), FA::GetActivationIdColumnName()) + " != 0 AND " +
        Qualified(FA::GetTableName(), FA::GetStatusColumnName()) +
        " != " + std::to_string(kActivationMode_inactiveUserPermanent) + " ;";
    GSqliteResultset rsPreviews;
    GSqliteResultset rsActivations;
    CHK_SQL(db->ExecQuery(&rsPreviews, previews, {nAssetID}));
    CHK_SQL(db->ExecQuery(&rsActivations, activations, {nAssetID}));
    const bool bPreviews = rsPreviews.GetRowCount() > 0;
    const bool bActivations = rsActivations.GetRowCount() > 0;
    bIsInUse = bPreviews || bActivations;
    // With a preview and an activation together the file is in use but not for previews only. With
    // neither, both answers are false.
    bIsPreviewOnlyUsage = bPreviews && !bActivations;
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraSql::GetPlatformTypeFromAssetID(TDatabasePtr& db, TUInt32 nAssetID,
                                                 EPlatformType& ePlatformType)
{
    CHK_SQL_DB(db);
    const std::string& ff = FF::GetTableName();
    const std::string& fff = FFF::GetTableName();
    const std::string sql = "SELECT " + FF::GetPlatformTypeColumnName() + " FROM " + ff + " JOIN " +
                            fff + " ON " + Qualified(ff, PK()) + " = " +
                            Qualified(fff, FFF::GetFontFaceFKColumnName()) + " WHERE " +
                            Qualified(fff, FFF::GetAssetFileFKColumnName()) + " = ?1 ;";
    GSqliteResultset rs;
    CHK_SQL(db->ExecQuery(&rs, sql, {nAssetID}));
    // Tells a file without any linked face apart from one whose platform is unset.
    CHK_COND(kInfo, kLogId, rs.GetRowCount() == 0, CoreErrorCodes::kNotFound);
    EPlatformType ePlatform = kPlatform_None;
    // Only the first row is read, so for a file with several faces one of them speaks for all.
    // GetFaceAssetFiles is the method that compares the platforms of all faces. The local variable
    // keeps the caller's value untouched if the read fails.
    CHK_SQL(GSqliteResultset::GetEnumValue(rs, 0, FF::GetPlatformTypeColumnName(), ePlatform));
    ePlatformType = ePlatform;
    return CoreErrorCodes::kSuccess;
}

// ---- Asset queries ----

namespace
{
// "AssetFile JOIN FontFaceFile ... JOIN FontFaceWorkgroup ...": each file
// with the library links of the faces it carries.
std::string FilesWithLibraryLinks()
{
    // A file appears once for each pair of face and library: two faces that are both in two
    // libraries make four rows. Callers that return ids add DISTINCT or use the text inside a NOT
    // IN. Files whose faces are in no library are absent.
    typedef GFontFaceWorkgroupTableDef FWG;
    const std::string& af = AF::GetTableName();
    const std::string& fff = FFF::GetTableName();
    return af + " JOIN " + fff + " ON " + Qualified(fff, FFF::GetAssetFileFKColumnName()) + " = " +
           Qualified(af, PK()) + " JOIN " + FWG::GetTableName() + " ON " +
           Qualified(FWG::GetTableName(), FWG::GetFontFaceFKColumnName()) + " = " +
           Qualified(fff, FFF::GetFontFaceFKColumnName());
}

// The platforms whose faces this system cannot activate, as an IN list.
std::string ForeignPlatformsInList()
{
    return IntInList(GFontPlatform::OtherPlatforms());
}
}  // namespace

TUInt32 GOrchidraSql::GetFontFaceIDsFromAssetID(TDatabasePtr& db, TUInt32 nAssetID,
                                                std::vector<TUInt32>& vFontIDs)
{
    CHK_SQL_DB(db);
    const std::string& ff = FF::GetTableName();
    const std::string& fff = FFF::GetTableName();
    const std::string& af = AF::GetTableName();
    const std::string sql = "SELECT " + Qualified(ff, PK()) + " FROM " + ff + " JOIN " + fff +
                            " ON " + Qualified(fff, FFF::GetFontFaceFKColumnName()) + " = " +
                            Qualified(ff, PK()) + " JOIN " + af + " ON " +
                            Qualified(fff, FFF::GetAssetFileFKColumnName()) + " = " +
                            Qualified(af, PK()) + " WHERE " + Qualified(af, PK()) + " = ?1 ;";
    GSqliteResultset rs;
    CHK_SQL(db->ExecQuery(&rs, sql, {nAssetID}));
    // A file that exists but has no linked face ends here as well, so kNotFound does not prove
    // that the file row is missing.
    CHK_COND(kInfo, kLogId, rs.GetRowCount() == 0, CoreErrorCodes::kNotFound);
    CHK_SQL(rs.GetColumnAsTUInt32Vector(PK(), vFontIDs));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraSql::GetAssetFileIDsFromFontID(TDatabasePtr& db, const TUInt32& nFontID,
                                                TUInt32& nDizovariFileID, TUInt32& nPrinterFileID)
{
    CHK_SQL_DB(db);
    // 0 stands for "no such file" and remains in the output of a kind the face lacks.
    // SetAssetFileAsMissing relies on this.
    nDizovariFileID = 0;
    nPrinterFileID = 0;
    const std::string& af = AF::GetTableName();
    const std::string& fff = FFF::GetTableName();
    const std::string sql = "SELECT " + PK() + " , " + AF::GetIsDizovariFileColumnName() +
                            " FROM " + af + " JOIN " + fff + " ON " + Qualified(af, PK()) + " = " +
                            Qualified(fff, FFF::GetAssetFileFKColumnName()) + " WHERE " +
                            Qualified(fff, FFF::GetFontFaceFKColumnName()) + " = ?1 ;";
    GSqliteResultset rs;
    CHK_SQL(db->ExecQuery(&rs, sql, {nFontID}));
    CHK_COND(kDebug, kLogId, rs.GetRowCount() == 0, CoreErrorCodes::kNotFound);
    for (unsigned int row = 0; row < rs.GetRowCount(); ++row)
    {
        // The flag chooses which output receives the id: the conditional expression below yields
        // the variable itself, so it can stand on the left of the assignment.
        bool bDizovari = false;
        TUInt32 nAssetID = 0;
        CHK_SQL(rs.GetValue(row, AF::GetIsDizovariFileColumnName(), bDizovari));
        CHK_SQL(rs.GetValue(row, PK(), nAssetID));
        (bDizovari ? nDizovariFileID : nPrinterFileID) = nAssetID;
    }
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraSql::GetAllMissingFontIDsForWorkgroup(TDatabasePtr& db, TUInt32 nWorkgroupID,
                                                       std::vector<TUInt32>& vFontIDs)
{
    CHK_SQL_DB(db);
    vFontIDs.clear();
    typedef GFontActivationTableDef FA;
    typedef GFontFaceWorkgroupTableDef FWG;
    std::string sql = "SELECT " + FA::GetFaceIdFKColumnName() + " FROM " + FA::GetTableName() +
                      " JOIN " + FWG::GetTableName() + " ON " +
                      Qualified(FA::GetTableName(), FA::GetFaceIdFKColumnName()) + " = " +
                      Qualified(FWG::GetTableName(), FWG::GetFontFaceFKColumnName()) + " WHERE ";
    GSqliteBindValues params;
    // Library 0 stands for all libraries. The condition and its parameter are added together, so
    // that ?1 is bound only when the text contains it.
    if (nWorkgroupID != 0)
    {
        sql += Qualified(FWG::GetTableName(), FWG::GetWorkgroupFKColumnName()) + " = ?1 AND ";
        params.push_back(nWorkgroupID);
    }
    sql += Qualified(FA::GetTableName(), FA::GetStatusColumnName()) + " = " +
           std::to_string(kActivationMode_missing) + " ;";
    CHK_SQL(QueryIds(db, sql, params, vFontIDs));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraSql::GetAssetsNotForCurrentUser(TDatabasePtr& db, bool bIsReady, bool bDeleted,
                                                 std::vector<TUInt32>& vAssetIDs)
{
    CHK_SQL_DB(db);
    vAssetIDs.clear();
    typedef GFontFaceWorkgroupTableDef FWG;
    typedef GFontWorkgroupTableDef WG;
    typedef GFontWorkgroupUserTableDef WGU;
    // The inner SELECT collects the files that reach the user through a system library or through
    // a membership of their own; everything outside that set is returned. This includes files
    // whose faces are in no library at all, since the inner joins never list them.
    const std::string& af = AF::GetTableName();
    // Inner joins throughout: a library counts only through its member rows.
    const std::string sql =
        "SELECT " + PK() + " FROM " + af + " WHERE " + Qualified(af, AF::GetDeletedColumnName()) +
        " = ?1 AND " + Qualified(af, AF::GetIsReadyForUseColumnName()) + " = ?2 AND " + PK() +
        " NOT IN ( SELECT " + Qualified(af, PK()) + " FROM " + FilesWithLibraryLinks() + " JOIN " +
        WG::GetTableName() + " ON " + Qualified(WG::GetTableName(), PK()) + " = " +
        Qualified(FWG::GetTableName(), FWG::GetWorkgroupFKColumnName()) + " JOIN " +
        WGU::GetTableName() + " ON " +
        Qualified(WGU::GetTableName(), WGU::GetWorkgroupFKColumnName()) + " = " +
        Qualified(WG::GetTableName(), PK()) + " WHERE " +
        Qualified(WG::GetTableName(), WG::GetTypeColumnName()) + " = " +
        std::to_string(kWorkgroupType_System) + " OR " +
        Qualified(WGU::GetTableName(), WGU::GetUserFKColumnName()) + " = " +
        GetLoggedInUserIdOrNoUserIdQuery() + " ) ;";
    // The order follows the placeholders, deleted first and ready second, and so is the reverse of
    // the method's own parameters. Both are flags, so a mix-up would compile without a warning.
    CHK_SQL(QueryIds(db, sql, {bDeleted, bIsReady}, vAssetIDs));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraSql::GetAssetsForCurrentUser(TDatabasePtr& db, bool bIsReady, bool bDeleted,
                                              std::vector<TUInt32>& vAssetIDs)
{
    CHK_SQL_DB(db);
    vAssetIDs.clear();
    std::vector<TUInt32> vWorkgroupIDs;
    CHK_SQL(GetAllWorkgroupsForCurrentUser(db, false, vWorkgroupIDs));
    // Without libraries no file can belong to the user, so the empty list is the answer and no IN
    // list is built from nothing.
    if (vWorkgroupIDs.empty())
        return CoreErrorCodes::kSuccess;
    typedef GFontFaceWorkgroupTableDef FWG;
    const std::string& af = AF::GetTableName();
    // DISTINCT is needed because a file is listed once for each face and library that lead to it.
    const std::string sql =
        "SELECT DISTINCT " + Qualified(af, PK()) + " FROM " + FilesWithLibraryLinks() + " WHERE " +
        Qualified(FWG::GetTableName(), FWG::GetWorkgroupFKColumnName()) + IdInList(vWorkgroupIDs) +
        " AND " + Qualified(af, AF::GetDeletedColumnName()) + " = ?1 AND " +
        Qualified(af, AF::GetIsReadyForUseColumnName()) + " = ?2 ;";
    CHK_SQL(QueryIds(db, sql, {bDeleted, bIsReady}, vAssetIDs));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraSql::DoesAssetBelongToCurrentUser(TDatabasePtr& db, TUInt32 nAssetID,
                                                   bool& bBelongs)
{
    bBelongs = false;
    CHK_SQL_DB(db);
    typedef GFontFaceWorkgroupTableDef FWG;
    typedef GFontWorkgroupUserTableDef WGU;
    const std::string& fff = FFF::GetTableName();
    // Asks for a membership row of the current user in a library that holds one of the file's
    // faces. The library's type plays no part here, whereas GetAssetsNotForCurrentUser also
    // accepts system libraries.
    const std::string sql =
        "SELECT " + Qualified(fff, FFF::GetAssetFileFKColumnName()) + " FROM " + fff + " JOIN " +
        FWG::GetTableName() + " ON " +
        Qualified(FWG::GetTableName(), FWG::GetFontFaceFKColumnName()) + " = " +
        Qualified(fff, FFF::GetFontFaceFKColumnName()) + " JOIN " + WGU::GetTableName() + " ON " +
        Qualified(WGU::GetTableName(), WGU::GetWorkgroupFKColumnName()) + " = " +
        Qualified(FWG::GetTableName(), FWG::GetWorkgroupFKColumnName()) + " WHERE " +
        Qualified(fff, FFF::GetAssetFileFKColumnName()) + " = ?1 AND " +
        Qualified(WGU::GetTableName(), WGU::GetUserFKColumnName()) + " = ( " +
        GetLoggedInUserIdOrNoUserIdQuery() + " ) ;";
    CHK_SQL(HasRow(db, sql, nAssetID, bBelongs));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraSql::GetAssetsMarkedForDelete(TDatabasePtr& db, std::vector<TUInt32>& vAssetIDs)
{
    CHK_SQL_DB(db);
    vAssetIDs.clear();
    // Looks at the mark alone, whatever user or library the files belong to.
    const std::string sql = "SELECT " + PK() + " FROM " + AF::GetTableName() + " WHERE " +
                            AF::GetDeletedColumnName() + " = 1 ;";
    CHK_SQL(QueryIds(db, sql, {}, vAssetIDs));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraSql::GetAssetsNotDownloaded(TDatabasePtr& db, TUInt32 nWorkgroupID,
                                             std::vector<TUInt32>& vAssetIDs)
{
    CHK_SQL_DB(db);
    vAssetIDs.clear();
    typedef GFontFaceWorkgroupTableDef FWG;
    const std::string& af = AF::GetTableName();
    const std::string& ff = FF::GetTableName();
    // Files are wanted only if this system can use them. The platform is tested for each face, so
    // a file with one foreign and one usable face is still listed, while a file with foreign faces
    // only is not.
    const std::string sql =
        "SELECT DISTINCT " + Qualified(af, PK()) + " FROM " + FilesWithLibraryLinks() + " JOIN " +
        ff + " ON " + Qualified(FFF::GetTableName(), FFF::GetFontFaceFKColumnName()) + " = " +
        Qualified(ff, PK()) + " WHERE " +
        Qualified(FWG::GetTableName(), FWG::GetWorkgroupFKColumnName()) + " = ?1 AND " +
        Qualified(af, AF::GetIsReadyForUseColumnName()) + " = 0 AND " +
        Qualified(ff, FF::GetPlatformTypeColumnName()) + " NOT" + ForeignPlatformsInList() + ";";
    CHK_SQL(QueryIds(db, sql, {nWorkgroupID}, vAssetIDs));
    return CoreErrorCodes::kSuccess;
}

// Marks the faces of a file as missing, and with them other faces whose files have gone from the
// same place. What is checked depends on the folder: if it exists, each face below it is tested by
// its files; if not, all faces below the highest vanished folder are taken. vFontIDs returns the
// faces that are missing afterwards.
TUInt32 GOrchidraSql::SetAssetFileAsMissing(TDatabasePtr& db, TUInt32 nAssetID,
                                           std::vector<TUInt32>& vFontIDs)
{
    vFontIDs.clear();
    std::vector<TUInt32> fileFaces;
    CHK_SQL(GetFontFaceIDsFromAssetID(db, nAssetID, fileFaces));

    // The file's faces missing already: nothing to do.
    GFontQuery query(db);
    CHK_SQL(query.FontsByIds(fileFaces));
    const std::string& modeColumn = GOrchidraColumnID::GetActivationModeColumnName();
    CHK_SQL(query.AddColumn(modeColumn));
    GSqliteResultset rs;
    CHK_SQL(db->ExecQuery(query, rs));
    CHK_COND(kErr, kLogId, rs.GetRowCount() == 0, CoreErrorCodes::kNotFound);
    EActivationMode eMode = kActivationMode_invalid;
    // The first row speaks for the whole file, as this method marks all faces of a file together.
    CHK_SQL(GSqliteResultset::GetEnumValue(rs, 0, modeColumn, eMode));
    if (eMode == kActivationMode_missing)
    {
        // The caller still gets the file's faces, although no state was changed and the rest of
        // the folder was not looked at.
        vFontIDs = fileFaces;
        return CoreErrorCodes::kSuccess;
    }

    std::string filePath;
    CHK_SQL(GetAssetFileLocalPath(db, nAssetID, filePath));
    GFileSystemSpec folder;
    CHK_SQL(folder.SetFullPath(filePath));
    folder.RemoveLastPathComponent();

    std::set<TUInt32> missing;
    std::set<TUInt32> folderFaces;
    // An empty folder is no failure here. FontFacesWithAssetsInDir leaves the set alone in that
    // case, so it stays empty and the steps that follow have no faces to work on.
    auto facesBelow = [&db](const std::string& strFolder, std::set<TUInt32>& faces)
    {
        const TUInt32 err = FontFacesWithAssetsInDir(db, strFolder, faces);
        return err == CoreErrorCodes::kNotFound ? CoreErrorCodes::kSuccess : err;
    };
    auto fileIsGone = [&db](TUInt32 assetID, bool& bGone)
    {
        std::string path;
        CHK_SQL(GetAssetFileLocalPath(db, assetID, path));
        bGone = !GFileSystem::OSDoesFileExist(GFileSystemSpec(path));
        return CoreErrorCodes::kSuccess;
    };
    if (GFileSystem::OSDoesDirectoryExist(folder))
    {
        // The folder is there: only the faces whose files are gone.
        CHK_SQL(facesBelow(folder.GetFullPath(), folderFaces));
        for (TUInt32 faceID : folderFaces)
        {
            TUInt32 mainID = 0;
            TUInt32 printerID = 0;
            CHK_SQL(GetAssetFileIDsFromFontID(db, faceID, mainID, printerID));
            bool bGone = false;
            // An id of 0 means that the face has no file of this kind, and then there is nothing
            // that could be gone. The printer file is looked at only while the main file is still
            // present, since one lost file is enough to make the face missing.
            if (mainID != 0)
                CHK_SQL(fileIsGone(mainID, bGone));
            if (!bGone && printerID != 0)
                CHK_SQL(fileIsGone(printerID, bGone));
            if (bGone)
                missing.insert(faceID);
        }
    }
    else
    {
        // The folder is gone (a volume that went away): every face below the
        // highest folder that is gone.
        std::string highestGone;
        // Climbs from the file's folder until a folder exists or the path is used up. For
        // "/Volumes/Ext/Fonts", with "/Volumes" still there, it passes "Fonts" and "Ext" and
        // stops, so highestGone is "/Volumes/Ext" and all fonts of that volume are covered at
        // once.
        for (GFileSystemSpec up = folder; !up.GetFullPath().empty() && !GFileSystem::OSDoesDirectoryExist(up);
             up.RemoveLastPathComponent())
            highestGone = up.GetFullPath();
        // Stays empty when the folder has no path at all. FontFacesWithAssetsInDir would reject an
        // empty folder, so the call is left out.
        if (!highestGone.empty())
        {
            CHK_SQL(facesBelow(highestGone, folderFaces));
            missing.insert(folderFaces.begin(), folderFaces.end());
        }
    }
    // The faces of the file that was asked about are always included, whatever the checks above
    // found. The set removes those that are in it already.
    missing.insert(fileFaces.begin(), fileFaces.end());

    for (TUInt32 faceID : missing)
    {
        // The order matters: the second call decides the state that remains, which has to be
        // missing.
        CHK_SQL(SetActivationState(db, faceID, kActivationMode_inactive, 0));
        CHK_SQL(SetActivationState(db, faceID, kActivationMode_missing, 0));
    }
    vFontIDs.assign(missing.begin(), missing.end());
    return CoreErrorCodes::kSuccess;
}
