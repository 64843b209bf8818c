// Left-in-place fonts of a vault archive: the query that lists them with
// their places inside the archive's folder "in-place", and the archive step
// that copies them there.

#include "GVaultArchiver.h"

#include <map>
#include <set>

#include "CoreErrorCodes.h"
#include "GAssetFileTableDef.h"
#include "GCheck.h"
#include "GChecksum.h"
#include "GErrorCodeRegistry.h"
#include "GFontFaceFileTableDef.h"
#include "GFontFaceTableDef.h"
#include "GLogger.h"
#include "GSqliteDatabase.h"
#include "GSqliteResultset.h"
#include "GVaultArchiverInternal.h"

namespace
{
// Qualifies a column with its table for use as a result alias, so table "T" and column "id" give
// "T__id". The face and asset tables both have an id column, and the prefix keeps the two apart
// when rows are read back by alias.
std::string ColumnID(const std::string& table, const std::string& column)
{
    return table + "__" + column;
}

// A file name that can stand as one path component of its own.
bool IsUsableFileName(const std::string& name)
{
    // An empty name would leave a record's place at the bare id folder, and ".." would name that
    // folder's parent. Records with such a name keep an empty outputSpec instead.
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

// Same size and same digest: the file at existing is a copy of source.
TUInt32 IsSameFileContent(const GFileSystemSpec& source, const GFileSystemSpec& existing, bool& same)
{
    same = false;
    TUInt64 sourceSize = 0;
    TUInt64 existingSize = 0;
    CHK_ERR(GLogger::kLoggingLevel_Error, GVaultArchiverLogId(),
            GFileSystem::OSGetFileSizeWithoutResourceFork(source, sourceSize));
    CHK_ERR(GLogger::kLoggingLevel_Error, GVaultArchiverLogId(),
            GFileSystem::OSGetFileSizeWithoutResourceFork(existing, existingSize));
    // Different sizes settle the question without reading either file for a digest. A difference
    // is an answer and not an error, so the code is success with same left false.
    if (sourceSize != existingSize)
        return CoreErrorCodes::kSuccess;
    GChecksum sourceDigest;
    GChecksum existingDigest;
    CHK_ERR(GLogger::kLoggingLevel_Error, GVaultArchiverLogId(),
            GChecksum::GenerateFromFileAt(GChecksum::kMd5, source, sourceDigest));
    CHK_ERR(GLogger::kLoggingLevel_Error, GVaultArchiverLogId(),
            GChecksum::GenerateFromFileAt(GChecksum::kMd5, existing, existingDigest));
    same = sourceDigest == existingDigest;
    return CoreErrorCodes::kSuccess;
}
}  // namespace

// Archive and restore both find the folder through this name. With another name, UnZipArchive
// would take an existing archive that has such fonts for one without any.
const std::string& GVaultArchiver::GetInPlaceFontsDirectoryName()
{
    static const std::string sName("in-place");
    return sName;
}

// Places are worked out in three steps: main files (isDizovari) first, then the other files beside
// their face's main file, then clashes between places. The archive passes its temporary folder and
// the restore its destination folder; both must derive the same relative places, or the restore
// would write paths where no file lies. An empty outputSpec in a record means that it has no
// place.
TUInt32 GVaultArchiver::QueryForInPlaceFonts(boost::shared_ptr<GSqliteDatabase>& database,
                                             const GFileSystemSpec& inPlaceFolder, std::vector<SInPlaceInfo>& records)
{
    records.clear();
    CHK_NULL(GLogger::kLoggingLevel_Error, GVaultArchiverLogId(), database.get(), CoreErrorCodes::kInvalidParam);

    const std::string& face = GFontFaceTableDef::GetTableName();
    const std::string& link = GFontFaceFileTableDef::GetTableName();
    const std::string& asset = GAssetFileTableDef::GetTableName();
    const std::string faceIdCol = ColumnID(face, "id");
    const std::string assetIdCol = ColumnID(asset, "id");
    const std::string dizovariCol = ColumnID(asset, GAssetFileTableDef::GetIsDizovariFileColumnName());
    const std::string pathCol = ColumnID(asset, GAssetFileTableDef::GetFilePathColumnName());

    // One row per face and asset file; the order is fixed so that the
    // archive and the restore lay out the same records the same way.
    const std::string sql =
        "SELECT \"" + face + "\".id AS \"" + faceIdCol + "\", \"" + asset + "\".id AS \"" + assetIdCol + "\", \"" +
        asset + "\".\"" + GAssetFileTableDef::GetIsDizovariFileColumnName() + "\" AS \"" + dizovariCol + "\", \"" +
        asset + "\".\"" + GAssetFileTableDef::GetFilePathColumnName() + "\" AS \"" + pathCol + "\" FROM \"" + face +
        "\" INNER JOIN \"" + link + "\" ON \"" + link + "\".\"" + GFontFaceFileTableDef::GetFontFaceFKColumnName() +
        "\" = \"" + face + "\".id INNER JOIN \"" + asset + "\" ON \"" + asset + "\".id = \"" + link + "\".\"" +
        GFontFaceFileTableDef::GetAssetFileFKColumnName() + "\" WHERE \"" + face + "\".\"" +
        GFontFaceTableDef::GetFontLocationColumnName() + "\" = ?1 ORDER BY \"" + face + "\".id, \"" + asset + "\".id;";
    GSqliteResultset rs;
    // The inner joins drop a left-in-place face that has no asset file, and give an asset linked
    // to several such faces one row for each of them.
    CHK_ERR(GLogger::kLoggingLevel_Error, GVaultArchiverLogId(),
            database->ExecQuery(&rs, sql, {GSqliteBindValue(std::to_string(kLocationType_LeftInPlace))}));

    const unsigned int rowCount = rs.GetRowCount();
    if (rowCount == 0)
        return CoreErrorCodes::kSuccess;
    records.resize(rowCount);

    // Maps a face id to the asset id of its main file. Should a face have several, the highest
    // asset id stays, because rows come in ascending asset order and later ones overwrite.
    std::map<TUInt32, TUInt32> mainAssetOfFace;
    // A file can come before its face's main file: with asset 11 an ordinary file and 12 the main
    // one, the folder "12" is still unknown at row 11. Such files wait until all rows are read.
    bool needSecondPass = false;
    for (unsigned int row = 0; row < rowCount; ++row)
    {
        SInPlaceInfo& record = records[row];
        std::string path;
        // A failed read returns with records partly filled, so callers may use them only after
        // success.
        CHK_ERR(GLogger::kLoggingLevel_Error, GVaultArchiverLogId(), rs.GetValue(row, faceIdCol, record.fontID));
        CHK_ERR(GLogger::kLoggingLevel_Error, GVaultArchiverLogId(), rs.GetValue(row, assetIdCol, record.assetID));
        CHK_ERR(GLogger::kLoggingLevel_Error, GVaultArchiverLogId(), rs.GetValue(row, dizovariCol, record.isDizovari));
        CHK_ERR(GLogger::kLoggingLevel_Error, GVaultArchiverLogId(), rs.GetValue(row, pathCol, path));
        // Only a full path names a file outside the vault; a relative text
        // (a vault file) stays without input and is left alone.
        if (!path.empty() && path[0] == '/')
            CHK_ERR_LOG(GLogger::kLoggingLevel_Warning, GVaultArchiverLogId(), record.inputSpec.SetFullPath(path));
        if (record.isDizovari)
        {
            // Noted even when the main file's own name turns out unusable; the face's other files
            // then still get a folder under this id.
            mainAssetOfFace[record.fontID] = record.assetID;
            const std::string name = record.inputSpec.GetLastPathComponent();
            if (IsUsableFileName(name))
            {
                record.outputSpec = inPlaceFolder;
                // Asset 12 at "/Fonts/A.ttf" gets "12/A.ttf" inside the folder. The id level keeps
                // main files of equal name from different directories apart.
                record.outputSpec.AppendPathComponent(std::to_string(record.assetID)).AppendPathComponent(name);
            }
        }
        else
        {
            needSecondPass = true;
        }
    }

    if (needSecondPass)
    {
        for (SInPlaceInfo& record : records)
        {
            if (record.isDizovari)
                continue;
            const std::map<TUInt32, TUInt32>::const_iterator main = mainAssetOfFace.find(record.fontID);
            const std::string name = record.inputSpec.GetLastPathComponent();
            // Without a main file there is no folder to join, so the place stays empty: the
            // archive step then skips the record with a warning, and the restore leaves its
            // database row unchanged.
            if (main == mainAssetOfFace.end() || !IsUsableFileName(name))
                continue;
            record.outputSpec = inPlaceFolder;
            record.outputSpec.AppendPathComponent(std::to_string(main->second)).AppendPathComponent(name);
        }
    }

    // Two different files must not share one place: the printer file that
    // comes later goes into a folder named by its own asset id (no main file
    // has that id, so the folder is free). Main files claim first.
    std::map<std::string, std::string> claimed;
    for (int pass = 0; pass < 2; ++pass)
    {
        for (SInPlaceInfo& record : records)
        {
            // Pass 0 takes the main files and pass 1 the others; records without a place take part
            // in neither.
            if (record.isDizovari != (pass == 0) || record.outputSpec.GetFullPath().empty())
                continue;
            std::map<std::string, std::string>::const_iterator owner = claimed.find(record.outputSpec.GetFullPath());
            // Equal input paths are one file shared by several records and may keep one place. If
            // assets 13 at "/a/F" and 15 at "/b/F" both belong to main file 12, 13 keeps "12/F"
            // and 15 moves to "15/F".
            if (owner != claimed.end() && owner->second != record.inputSpec.GetFullPath() && !record.isDizovari)
            {
                record.outputSpec = inPlaceFolder;
                record.outputSpec.AppendPathComponent(std::to_string(record.assetID))
                    .AppendPathComponent(record.inputSpec.GetLastPathComponent());
            }
            // emplace leaves an existing entry alone, so the first claimant remains the owner that
            // later records are compared with.
            claimed.emplace(record.outputSpec.GetFullPath(), record.inputSpec.GetFullPath());
        }
    }
    return CoreErrorCodes::kSuccess;
}

// Missing or placeless fonts are skipped with a warning, while a failed copy or a conflicting file
// ends the step with an error. Cancellation returns success with only part of the fonts copied, so
// the code alone does not prove a complete run.
TUInt32 GVaultArchiver::CollectInPlaceFonts()
{
    GFileSystemSpec inPlaceFolder(mTempDir);
    inPlaceFolder.AppendPathComponent(GetInPlaceFontsDirectoryName());

    GFileSystemSpec vaultFolder;
    CHK_ERR(GLogger::kLoggingLevel_Error, GVaultArchiverLogId(), GetVaultSpec(vaultFolder));
    boost::shared_ptr<GSqliteDatabase> database;
    CHK_ERR(GLogger::kLoggingLevel_Error, GVaultArchiverLogId(), GetDatabase(vaultFolder, false, database));
    std::vector<SInPlaceInfo> records;
    CHK_ERR(GLogger::kLoggingLevel_Error, GVaultArchiverLogId(), QueryForInPlaceFonts(database, inPlaceFolder, records));
    // The records hold all that the loop needs, so the database is let go before the copying
    // starts.
    database.reset();

    for (const SInPlaceInfo& record : records)
    {
        if (IsCancelled())
            break;
        // The input is also empty for a row whose stored path was not absolute.
        if (record.inputSpec.GetFullPath().empty() || !GFileSystem::OSDoesFileExist(record.inputSpec))
        {
            GLogger::GetSharedInstance().LogWarning(GVaultArchiverLogId(),
                                                    "Not copying in-place font because it is missing at path %s",
                                                    record.inputSpec.GetFullPath().c_str());
            continue;
        }
        if (record.outputSpec.GetFullPath().empty())
        {
            GLogger::GetSharedInstance().LogWarning(GVaultArchiverLogId(),
                                                    "Not copying in-place font without a main file: %s",
                                                    record.inputSpec.GetFullPath().c_str());
            continue;
        }
        if (GFileSystem::OSDoesFileExist(record.outputSpec))
        {
            // Copied for an earlier record (a file shared by several faces)
            // only when it is the same file; anything else at that place
            // would make the restore point this asset at foreign bytes.
            bool same = false;
            CHK_ERR(GLogger::kLoggingLevel_Error, GVaultArchiverLogId(),
                    IsSameFileContent(record.inputSpec, record.outputSpec, same));
            CHK_TRUE(GLogger::kLoggingLevel_Error, GVaultArchiverLogId(), same,
                     GFileSystem::kFileOrDirectoryAlreadyExists);
            continue;
        }
        // The copy call takes a folder, not a file path. The copied file is then expected at
        // outputSpec, whose last component the query took from the source's own name.
        GFileSystemSpec destinationFolder(record.outputSpec);
        destinationFolder.RemoveLastPathComponent();
        const TUInt32 err = GFileSystem::OSCopyFile(record.inputSpec, destinationFolder);
        if (err != CoreErrorCodes::kSuccess)
        {
            GLogger::GetSharedInstance().LogError(
                GVaultArchiverLogId(),
                "Failed to copy in-place font at path: %s (err=%u / %s).  Possibly non-readable file, etc.  "
                "Vault archive will be aborted.",
                record.inputSpec.GetFullPath().c_str(), err, GetNameForErrorCode(err).c_str());
            // The original code is logged above because the mapping may return a different one to
            // the caller.
            CHK_ERR(GLogger::kLoggingLevel_Error, GVaultArchiverLogId(), MapSpaceAndPermissionError(err));
        }
        CHK_ERR(GLogger::kLoggingLevel_Error, GVaultArchiverLogId(), GFileSystem::OSMakeFileWritable(record.outputSpec));
    }
    return CoreErrorCodes::kSuccess;
}
