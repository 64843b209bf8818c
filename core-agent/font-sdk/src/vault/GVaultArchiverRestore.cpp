// The vault restore: an archive from anywhere becomes the vault in use, once
// its entries, its database, its schema and its asset paths have been
// checked. Until the agent has been stopped nothing of the current vault or
// its preference stays changed.

#include "GVaultArchiver.h"

#include <set>

#include <unistd.h>

#include "CoreErrorCodes.h"
#include "GAssetFileTableDef.h"
#include "GCheck.h"
#include "GFontFaceFileTableDef.h"
#include "GFontFaceTableDef.h"
#include "GKSBucket.h"
#include "GKSDiskManager.h"
#include "GLogger.h"
#include "GOrchidraConfig.h"
#include "GOrchidraPreferences.h"
#include "GOrchidraSchemaDef.h"
#include "GOrchidraSchemaObjects.h"
#include "GScopedSqliteTransaction.h"
#include "GSqliteDatabase.h"
#include "GSqliteResultset.h"
#include "GStringUtils.h"
#include "GVaultArchiverInternal.h"
#include "GZipDirectory.h"

namespace
{
const char* const kMsgCreatingNewVault = "GVaultArchiver_CreatingNewVault";
const char* const kMsgDecompressingArchive = "GVaultArchiver_DecompressingArchive";
const char* const kMsgUpdatingInPlaceFonts = "GVaultArchiver_UpdatingInPlaceFonts";
const char* const kMsgChangingVaultPath = "GVaultArchiver_ChangingVaultPath";
const char* const kMsgShuttingDownCore = "GVaultArchiver_ShuttingDownCore";
const char* const kMsgRemovingArchive = "GVaultArchiver_RemovingArchive";

// The name the left-in-place folder takes when the archive's own name
// cannot be one path component.
const char* const kFallbackArchiveName = "Vault Archive";

std::string CellText(const GSqliteResultset& rs, unsigned int row, unsigned int column)
{
    char* raw = nullptr;
    if (rs.GetRawValue(row, column, raw) != CoreErrorCodes::kSuccess || raw == nullptr)
        return std::string();
    return std::string(raw);
}

// An absolute path without empty, "." or ".." components: it names the
// file it shows and no other.
bool IsPlainAbsolutePath(const std::string& path)
{
    if (path.size() < 2 || path[0] != '/' || path.back() == '/')
        return false;
    size_t start = 1;
    while (start <= path.size())
    {
        size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        const std::string component = path.substr(start, end - start);
        if (component.empty() || component == "." || component == "..")
            return false;
        start = end + 1;
    }
    return true;
}

bool IsUsableName(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}
}  // namespace

const std::string& GVaultArchiver::GetRestoreFolderName()
{
    static const std::string sName("Tressory Lumera Restore");
    return sName;
}

TUInt32 GVaultArchiver::UnarchiveVaultInternal()
{
    TUInt32 result = CoreErrorCodes::kSuccess;
    bool hasInPlaceFonts = false;
    mLastProgressValue = 0;
    mRangeSent = false;

    // Each stage returns a code; a non-zero one ends the run there.
    auto cancelled = [this, &result]() {
        if (!IsCancelled())
            return false;
        result = CoreErrorCodes::kStopped;
        CHK_ERR_LOG(GLogger::kLoggingLevel_Info, GVaultArchiverLogId(), result);
        return true;
    };
    auto failed = [&result](TUInt32 err) {
        result = err;
        CHK_ERR_LOG(GLogger::kLoggingLevel_Error, GVaultArchiverLogId(), err);
        return err != CoreErrorCodes::kSuccess;
    };

    // One restore at a time: two would each switch the vault preference and
    // stop the agent under the other. The second is refused before its
    // first step.
    int restoreLockFd = -1;
    const TUInt32 locked = OSLockRestores(restoreLockFd);
    if (locked != CoreErrorCodes::kSuccess)
    {
        if (locked == FM_REGISTERED_ERROR_CODE(GOrchidraSdk, kVaultInUse))
            mFailureDescription = "another restore of the vault is under way; run this one again once it has ended";
        ReportFinished(locked);
        return locked;
    }

    do
    {
        if (cancelled())
            break;
        if (mTaskProxy)
            mTaskProxy->HandleTaskStarted();
        // The restore ends with the agent stopped for its client to start
        // on the new vault: one that would not start again is refused
        // before anything is unpacked, as the archive refuses it.
        if (failed(CheckAgentComesBack("restored")) || failed(CheckRestoreRoom()))
            break;
        RemoveAbandonedRestores();
        ReportProgress(1, kMsgCreatingNewVault, true);
        if (failed(GetNewVaultParentFolder()))
            break;

        if (cancelled())
            break;
        ReportProgress(2, kMsgDecompressingArchive, true);
        if (failed(UnZipArchive(hasInPlaceFonts)))
            break;

        if (cancelled())
            break;
        if (failed(ValidateArchive()))
            break;

        if (cancelled())
            break;
        // The folder for the fonts the archive kept outside the vault is
        // looked up (which makes ~/Documents) and made only when the archive
        // has such fonts: a restore of none leaves the home as it was.
        if (hasInPlaceFonts && failed(MakeInPlaceFontsRestoreFolder()))
            break;
        ReportProgress(3, kMsgUpdatingInPlaceFonts, true);
        if (hasInPlaceFonts && failed(UpdateInPlaceFonts(mInPlaceFontsLocation)))
            break;
        // The database decides which files the agent reads, activates and
        // deletes: none of them may lie outside what this restore made.
        if (failed(CheckRestoredAssetPaths()))
            break;
        if (failed(DropUnreadableIndexBuckets()))
            break;

        if (cancelled())
            break;
        // The agent goes before the settings name the new vault: an agent
        // still serving the old one after the switch would write into a
        // vault nobody reads again.
        ReportProgress(4, kMsgShuttingDownCore, true);
        if (failed(ShutdownCore()))
            break;
        // Stopped now, the run still changes nothing: the agent's client
        // starts it again on the vault the settings name.
        if (cancelled())
            break;
        ReportProgress(5, kMsgChangingVaultPath, true);
        if (failed(PlaceRestoredVault()) || failed(ChangeVaultPrefPath()))
            break;
        // An agent that a client started meanwhile read the old setting.
        bool startedMeanwhile = false;
        if (GOrchidraConfig::GetIsCoreAgentProcessRunning(startedMeanwhile) == CoreErrorCodes::kSuccess &&
            startedMeanwhile && failed(ShutdownCore()))
            break;
        // The restored vault and the new preference stay.
        mNewVaultParentFolder = GFileSystemSpec::GetEmptyFileSpec();
        mCreatedNewVaultParentFolder = false;
        mOldVaultPath.clear();
        mVaultPrefChanged = false;
        mInPlaceCopyFolder = GFileSystemSpec::GetEmptyFileSpec();
    } while (false);

    result = MapSpaceAndPermissionError(result);
    const GFileSystemSpec vaultsFolder = GetVaultsFolder();
    DescribeWriteFailure(result,
                         {{"the restored vault's folder", mNewVaultParentFolder}, {"the vault's folder", vaultsFolder}});
    ReportProgress(mLastProgressValue == 0 ? 2 : mLastProgressValue + 1, kMsgRemovingArchive, true);
    CHK_ERR_LOG(GLogger::kLoggingLevel_Error, GVaultArchiverLogId(), CleanupUnArchive());
    // A restore that placed no font there leaves no folder of its own behind.
    RemoveEmptyRestoreFolder();
    ::close(restoreLockFd);
    ReportFinished(result);
    return result;
}

TUInt32 GVaultArchiver::GetUnArchiveLocation(GFileSystemSpec& location)
{
    CHK_ERR(GLogger::kLoggingLevel_Error, GVaultArchiverLogId(), GOrchidraConfig::GetDefaultVaultDirectory(location));
    return CoreErrorCodes::kSuccess;
}

GFileSystemSpec GVaultArchiver::GetVaultsFolder()
{
    GFileSystemSpec folder;
    if (GetUnArchiveLocation(folder) != CoreErrorCodes::kSuccess)
        return GFileSystemSpec::GetEmptyFileSpec();
    folder.RemoveLastPathComponent();
    return folder;
}

std::string GVaultArchiver::GetStagingFolderPrefix()
{
    return "." + GOrchidraConfig::GetProductName(false) + ".restore-";
}

void GVaultArchiver::RemoveAbandonedRestores()
{
    const GFileSystemSpec parent = GetVaultsFolder();
    if (!parent.GetFullPath().empty())
        OSRemoveAbandonedCopies(parent, GetStagingFolderPrefix());
}

TUInt32 GVaultArchiver::CheckRestoreRoom()
{
    // The unpacked vault takes what the archive's entries declare, which a
    // well-compressed archive passes by far; a disk without that room is
    // told before anything is stopped or unpacked, not filled under the
    // running agent. An archive whose entries cannot be read is refused, in
    // its own words, by the unpacking, before it writes anything.
    TUInt64 neededBytes = 0;
    TUInt64 freeBytes = 0;
    const GFileSystemSpec parent = GetVaultsFolder();
    GZipDirectory zipper;
    if (parent.GetFullPath().empty() || zipper.GetExtractedSize(mZipFileSpec, neededBytes) != CoreErrorCodes::kSuccess ||
        OSGetFreeBytes(parent, freeBytes) != CoreErrorCodes::kSuccess ||
        (freeBytes >= kRoomMarginBytes && freeBytes - kRoomMarginBytes >= neededBytes))
        return CoreErrorCodes::kSuccess;
    const TUInt64 needKB = neededBytes / 1024 + kRoomMarginBytes / 1024 + 1;
    mFailureDescription = "nothing was restored: the vault's folder " + parent.GetFullPath() +
                          " is on a disk without enough free space for it: the restore needs " +
                          std::to_string(needKB) + " KB (what the archive's entries unpack to, and room for the " +
                          "vault's logs), and " + std::to_string(freeBytes / 1024) + " KB are free; free some " +
                          "space on it";
    CHK_FAIL(GLogger::kLoggingLevel_Error, GVaultArchiverLogId(), kRunningOutOfDiskSpace);
}

TUInt32 GVaultArchiver::GetNewVaultParentFolder()
{
    // The vault is unpacked under a hidden name of its own, locked while
    // the run lives: no setting names it, and the next restore removes one
    // a killed run left (unlocked). It takes its real name only once whole.
    const GFileSystemSpec parent = GetVaultsFolder();
    CHK_TRUE(GLogger::kLoggingLevel_Error, GVaultArchiverLogId(), !parent.GetFullPath().empty(),
             GFileSystem::kDirectoryNotFound);
    CHK_ERR(GLogger::kLoggingLevel_Error, GVaultArchiverLogId(), GFileSystem::EnsureDirectory(parent, true));
    GFileSystemSpec staging;
    CHK_ERR(GLogger::kLoggingLevel_Error, GVaultArchiverLogId(),
            OSMakePrivateTempDirectory(parent, GetStagingFolderPrefix(), staging));
    mNewVaultParentFolder = staging;
    mCreatedNewVaultParentFolder = true;
    CHK_ERR(GLogger::kLoggingLevel_Error, GVaultArchiverLogId(), OSLockFolder(staging, mStagingLockFd));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GVaultArchiver::PlaceRestoredVault()
{
    CHK_TRUE(GLogger::kLoggingLevel_Error, GVaultArchiverLogId(), !mNewVaultParentFolder.GetFullPath().empty(),
             CoreErrorCodes::kInvalidParam);
    const std::string productName = GOrchidraConfig::GetProductName(false);
    // One rename that never replaces: a name taken meanwhile is skipped.
    for (unsigned int n = 1;; ++n)
    {
        const std::string name = productName + "." + std::to_string(n);
        const TUInt32 err = GFileSystem::OSRenameDirectory(mNewVaultParentFolder, name);
        if (err == GFileSystem::kFileOrDirectoryAlreadyExists)
            continue;
        CHK_ERR(GLogger::kLoggingLevel_Error, GVaultArchiverLogId(), err);
        mNewVaultParentFolder.RemoveLastPathComponent();
        mNewVaultParentFolder.AppendPathComponent(name);
        return CoreErrorCodes::kSuccess;
    }
}

TUInt32 GVaultArchiver::UnZipArchive(bool& hasInPlaceFonts)
{
    hasInPlaceFonts = false;
    CHK_TRUE(GLogger::kLoggingLevel_Error, GVaultArchiverLogId(),
             !mNewVaultParentFolder.GetFullPath().empty() && GFileSystem::OSDoesDirectoryExist(mNewVaultParentFolder),
             CoreErrorCodes::kInvalidParam);
    CHK_TRUE(GLogger::kLoggingLevel_Error, GVaultArchiverLogId(), GFileSystem::OSDoesFileExist(mZipFileSpec),
             CoreErrorCodes::kError);

    // Extraction refuses the whole archive before writing anything when an
    // entry would land outside the folder or is no plain file or folder.
    GZipDirectory zipper;
    const TUInt32 extracted = zipper.Extract(mZipFileSpec, mNewVaultParentFolder);
    mFailureDescription = zipper.GetRefusalReason();
    // A file that does not open as a zip (its end cut off, or no archive at
    // all) is a bad archive, whatever space is left: the run's end folds the
    // null-pointer code into a full disk.
    CHK_COND(GLogger::kLoggingLevel_Error, GVaultArchiverLogId(), extracted == CoreErrorCodes::kNullPointer,
             kInvalidArchive);
    CHK_ERR(GLogger::kLoggingLevel_Error, GVaultArchiverLogId(), extracted);

    GFileSystemSpec inPlace(mNewVaultParentFolder);
    inPlace.AppendPathComponent(GetInPlaceFontsDirectoryName());
    hasInPlaceFonts = GFileSystem::OSDoesDirectoryExist(inPlace);
    return CoreErrorCodes::kSuccess;
}

TUInt32 GVaultArchiver::ValidateArchive()
{
    const GFileSystemSpec spec = GetDatabaseSpec(mNewVaultParentFolder, true);
    CHK_TRUE(GLogger::kLoggingLevel_Error, GVaultArchiverLogId(), GFileSystem::OSDoesFileExist(spec), kInvalidArchive);

    // Plain connection: no schema is laid into an empty file, no collation
    // or function of ours is reachable from the file's schema text.
    boost::shared_ptr<GSqliteDatabase> database(new GSqliteDatabase());
    CHK_COND(GLogger::kLoggingLevel_Error, GVaultArchiverLogId(),
             database->Open(spec, false, GSqliteDatabase::kOpenMode_Defensive) != CoreErrorCodes::kSuccess,
             kInvalidDatabase);
    CHK_COND(GLogger::kLoggingLevel_Error, GVaultArchiverLogId(),
             database->CheckIntegrity() != CoreErrorCodes::kSuccess, kInvalidDatabase);
    CHK_ERR(GLogger::kLoggingLevel_Error, GVaultArchiverLogId(), IsDatabaseCompatible(database));
    TUInt32 version = 0;
    CHK_ERR(GLogger::kLoggingLevel_Error, GVaultArchiverLogId(), database->GetSchemaVersion(version));
    if (version != GOrchidraSchemaDef::GetStaticSchemaVersion())
    {
        // Only a file of this build's schema can be checked: an older one is
        // upgraded first, on a connection of the upgrade's own.
        database.reset();
        CHK_ERR(GLogger::kLoggingLevel_Error, GVaultArchiverLogId(), UpgradeArchivedDatabase(version));
        database.reset(new GSqliteDatabase());
        CHK_COND(GLogger::kLoggingLevel_Error, GVaultArchiverLogId(),
                 database->Open(spec, false, GSqliteDatabase::kOpenMode_Defensive) != CoreErrorCodes::kSuccess,
                 kInvalidDatabase);
        CHK_ERR(GLogger::kLoggingLevel_Error, GVaultArchiverLogId(), database->GetSchemaVersion(version));
    }
    else
    {
        // Archived before a look-up index joined the schema: it gains it, as
        // the vault's own file does at start.
        CHK_ERR(GLogger::kLoggingLevel_Error, GVaultArchiverLogId(),
                GOrchidraSchemaObjects::AddMissingIndexes(*database));
    }
    CHK_ERR(GLogger::kLoggingLevel_Error, GVaultArchiverLogId(), CheckDatabaseSchemaObjects(database, version));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GVaultArchiver::IsDatabaseCompatible(boost::shared_ptr<GSqliteDatabase>& database)
{
    CHK_NULL(GLogger::kLoggingLevel_Error, GVaultArchiverLogId(), database.get(), CoreErrorCodes::kInvalidParam);
    const TUInt32 desired = GOrchidraSchemaDef::GetStaticSchemaVersion();
    TUInt32 version = 0;
    CHK_ERR(GLogger::kLoggingLevel_Error, GVaultArchiverLogId(), database->GetSchemaVersion(version));
    // 0 is no font database at all; below the oldest version the upgrade
    // chain knows, or above this build's, nothing can read it.
    CHK_COND(GLogger::kLoggingLevel_Error, GVaultArchiverLogId(),
             version < kOldestUpgradableSchemaVersion || version > desired, kIncompatibleDatabase);
    return CoreErrorCodes::kSuccess;
}

TUInt32 GVaultArchiver::CheckDatabaseSchemaObjects(boost::shared_ptr<GSqliteDatabase>& database,
                                                   TUInt32 schemaVersion)
{
    CHK_NULL(GLogger::kLoggingLevel_Error, GVaultArchiverLogId(), database.get(), CoreErrorCodes::kInvalidParam);
    if (schemaVersion != GOrchidraSchemaDef::GetStaticSchemaVersion())
    {
        // Only this build's schema is described here; an upgrade ends on it.
        GLogger::GetSharedInstance().LogError(GVaultArchiverLogId(),
                                              "No schema description for database version %u in this build",
                                              schemaVersion);
        CHK_FAIL(GLogger::kLoggingLevel_Error, GVaultArchiverLogId(), kIncompatibleDatabase);
    }

    GSqliteDatabase expected(boost::shared_ptr<GSqliteSchemaDef>(new GOrchidraSchemaDef()));
    CHK_ERR(GLogger::kLoggingLevel_Error, GVaultArchiverLogId(), expected.OpenInMemoryDatabase());
    std::multiset<GOrchidraSchemaObjects::TSchemaObject> expectedObjects;
    CHK_ERR(GLogger::kLoggingLevel_Error, GVaultArchiverLogId(), GOrchidraSchemaObjects::Read(expected, expectedObjects));
    std::multiset<GOrchidraSchemaObjects::TSchemaObject> foundObjects;
    CHK_ERR(GLogger::kLoggingLevel_Error, GVaultArchiverLogId(), GOrchidraSchemaObjects::Read(*database, foundObjects));

    if (foundObjects != expectedObjects)
    {
        for (const GOrchidraSchemaObjects::TSchemaObject& object : foundObjects)
        {
            if (expectedObjects.count(object) != foundObjects.count(object))
            {
                GLogger::GetSharedInstance().LogError(GVaultArchiverLogId(),
                                                      "Archived database has an unexpected %s \"%s\"",
                                                      std::get<0>(object).c_str(), std::get<1>(object).c_str());
                break;
            }
        }
        for (const GOrchidraSchemaObjects::TSchemaObject& object : expectedObjects)
        {
            if (foundObjects.count(object) == 0)
            {
                GLogger::GetSharedInstance().LogError(GVaultArchiverLogId(),
                                                      "Archived database lacks the %s \"%s\"",
                                                      std::get<0>(object).c_str(), std::get<1>(object).c_str());
                break;
            }
        }
        CHK_FAIL(GLogger::kLoggingLevel_Error, GVaultArchiverLogId(), kInvalidDatabase);
    }
    return CoreErrorCodes::kSuccess;
}

TUInt32 GVaultArchiver::UpdateInPlaceFonts(const GFileSystemSpec& restoreFolder)
{
    GFileSystemSpec srcInPlace(mNewVaultParentFolder);
    srcInPlace.AppendPathComponent(GetInPlaceFontsDirectoryName());
    GFileSystemSpec archiveSpec(mZipFileSpec);
    archiveSpec.RemovePathExtension();
    std::string archiveName = archiveSpec.GetLastPathComponent();
    if (!IsUsableName(archiveName))
        archiveName = kFallbackArchiveName;

    CHK_TRUE(GLogger::kLoggingLevel_Error, GVaultArchiverLogId(), GFileSystem::OSDoesDirectoryExist(restoreFolder),
             CoreErrorCodes::kInvalidParam);
    GFileSystemSpec dstInPlace;
    for (unsigned int i = 0;; ++i)
    {
        dstInPlace = restoreFolder;
        dstInPlace.AppendPathComponent(i == 0 ? archiveName : archiveName + "." + std::to_string(i));
        if (!GFileSystem::OSDoesDirectoryExist(dstInPlace) && !GFileSystem::OSDoesFileExist(dstInPlace))
            break;
    }

    const TUInt32 copyError =
        GFileSystem::OSCopyDirectory(srcInPlace, dstInPlace, &CopyVaultCancellationCallback, this);
    if (copyError != CoreErrorCodes::kSuccess)
    {
        if (GFileSystem::OSDoesDirectoryExist(dstInPlace))
            CHK_ERR_LOG(GLogger::kLoggingLevel_Warning, GVaultArchiverLogId(),
                        GFileSystem::OSDeleteDirectory(dstInPlace, true));
        CHK_ERR(GLogger::kLoggingLevel_Error, GVaultArchiverLogId(), copyError);
    }
    // The copy goes again when the restore does not complete.
    mInPlaceCopyFolder = dstInPlace;
    CHK_ERR(GLogger::kLoggingLevel_Error, GVaultArchiverLogId(), GFileSystem::OSDeleteDirectory(srcInPlace, true));

    boost::shared_ptr<GSqliteDatabase> database;
    CHK_ERR(GLogger::kLoggingLevel_Error, GVaultArchiverLogId(), GetDatabase(mNewVaultParentFolder, true, database));
    std::vector<SInPlaceInfo> records;
    CHK_ERR(GLogger::kLoggingLevel_Error, GVaultArchiverLogId(), QueryForInPlaceFonts(database, dstInPlace, records));

    GScopedSqliteTransaction transaction;
    CHK_ERR(GLogger::kLoggingLevel_Error, GVaultArchiverLogId(),
            transaction.Begin(database, GScopedSqliteTransaction::kChangeRecordingMode_InheritOrDontRecord));
    const std::string sql = "UPDATE \"" + GAssetFileTableDef::GetTableName() + "\" SET \"" +
                            GAssetFileTableDef::GetFilePathColumnName() + "\" = ?1, \"" +
                            GAssetFileTableDef::GetDirColumnName() + "\" = ?2 WHERE id = ?3;";
    for (const SInPlaceInfo& record : records)
    {
        if (IsCancelled())
            break;
        if (record.outputSpec.GetFullPath().empty())
            continue;
        GFileSystemSpec folder(record.outputSpec);
        folder.RemoveLastPathComponent();
        CHK_ERR(GLogger::kLoggingLevel_Error, GVaultArchiverLogId(),
                database->ExecNonQuery(sql, {GSqliteBindValue(record.outputSpec.GetFullPath()),
                                             GSqliteBindValue(folder.GetFullPath()),
                                             GSqliteBindValue(record.assetID)}));
    }
    CHK_ERR(GLogger::kLoggingLevel_Error, GVaultArchiverLogId(), transaction.Commit());
    return CoreErrorCodes::kSuccess;
}

TUInt32 GVaultArchiver::CheckRestoredAssetPaths()
{
    GFileSystemSpec newVault(mNewVaultParentFolder);
    newVault.AppendPathComponent(GOrchidraConfig::GetStandaloneVaultName());

    // Files of system faces stay where the system keeps them: the restore
    // writes nothing through their paths, so they may point anywhere, as
    // long as the path names its file plainly.
    auto isConfined = [this, &newVault](const std::string& text, bool systemOnly) {
        if (text.empty())
            return true;
        if (text[0] == '|')
            return text == "|Vault" || text == "|Google" || text == "|Typekit";
        GFileSystemSpec spec;
        if (text[0] == '/')
        {
            if (spec.SetFullPath(text) != CoreErrorCodes::kSuccess)
                return false;
            if (systemOnly)
                return IsPlainAbsolutePath(text);
        }
        else
        {
            spec = newVault;
            spec.AppendPathComponent(text);
        }
        return newVault.IsSubpath(spec) ||
               (!mInPlaceFontsLocation.GetFullPath().empty() && mInPlaceFontsLocation.IsSubpath(spec));
    };

    boost::shared_ptr<GSqliteDatabase> database;
    CHK_ERR(GLogger::kLoggingLevel_Error, GVaultArchiverLogId(), GetDatabase(mNewVaultParentFolder, true, database));
    GSqliteResultset rs;
    // Per asset: its path, and whether it belongs to faces and to system
    // faces only (a file shared with a library face is no system file).
    const std::string& asset = GAssetFileTableDef::GetTableName();
    const std::string& link = GFontFaceFileTableDef::GetTableName();
    const std::string& face = GFontFaceTableDef::GetTableName();
    const std::string faces = "FROM \"" + link + "\" JOIN \"" + face + "\" ON \"" + face + "\".id = \"" + link +
                              "\".\"" + GFontFaceFileTableDef::GetFontFaceFKColumnName() + "\" WHERE \"" + link +
                              "\".\"" + GFontFaceFileTableDef::GetAssetFileFKColumnName() + "\" = \"" + asset + "\".id";
    const std::string location = "CAST(\"" + face + "\".\"" + GFontFaceTableDef::GetFontLocationColumnName() +
                                 "\" AS INTEGER)";
    const std::string sql = "SELECT id, \"" + GAssetFileTableDef::GetFilePathColumnName() + "\", EXISTS (SELECT 1 " +
                            faces + ") AND NOT EXISTS (SELECT 1 " + faces + " AND " + location + " NOT BETWEEN " +
                            std::to_string(kLocationType_SystemUnknown) + " AND " +
                            std::to_string(kLocationType_System) + ") FROM \"" + asset + "\";";
    CHK_ERR(GLogger::kLoggingLevel_Error, GVaultArchiverLogId(), database->ExecQuery(&rs, sql));
    for (unsigned int row = 0; row < rs.GetRowCount(); ++row)
    {
        if (isConfined(CellText(rs, row, 1), CellText(rs, row, 2) == "1"))
            continue;
        GLogger::GetSharedInstance().LogError(GVaultArchiverLogId(),
                                              "Archived asset file %s points outside the restored vault",
                                              CellText(rs, row, 0).c_str());
        CHK_FAIL(GLogger::kLoggingLevel_Error, GVaultArchiverLogId(), kInvalidDatabase);
    }
    return CoreErrorCodes::kSuccess;
}

TUInt32 GVaultArchiver::DropUnreadableIndexBuckets()
{
    GFileSystemSpec index(mNewVaultParentFolder);
    index.AppendPathComponent(GOrchidraConfig::GetStandaloneVaultName());
    index.AppendPathComponent(GKSDiskManager::kKinseekerFolderName);
    if (GFileSystem::OSIsSymbolicLink(index) || !GFileSystem::OSDoesDirectoryExist(index))
        return CoreErrorCodes::kSuccess;
    std::vector<GFileSystemSpec> entries;
    CHK_ERR(GLogger::kLoggingLevel_Error, GVaultArchiverLogId(), GFileSystem::GetFolderContents(index, false, entries));
    for (const GFileSystemSpec& entry : entries)
    {
        if (!GStringUtils::BeginsWith(entry.GetLastPathComponent(), GKSDiskManager::kBucketFolderPrefix))
            continue;
        const TUInt32 err = GKSBucket::VerifyOnDisk(entry);
        if (err == CoreErrorCodes::kSuccess)
            continue;
        GLogger::GetSharedInstance().LogWarning(GVaultArchiverLogId(),
                                                "Dropping unreadable index bucket %s of the archive (err = 0x%08X)",
                                                entry.GetLastPathComponent().c_str(), err);
        CHK_ERR(GLogger::kLoggingLevel_Error, GVaultArchiverLogId(),
                GFileSystem::OSDoesDirectoryExist(entry) ? GFileSystem::OSDeleteDirectory(entry, true)
                                                         : GFileSystem::OSDeleteFile(entry));
    }
    return CoreErrorCodes::kSuccess;
}

TUInt32 GVaultArchiver::ChangeVaultPrefPath()
{
    CHK_TRUE(GLogger::kLoggingLevel_Error, GVaultArchiverLogId(), !mNewVaultParentFolder.GetFullPath().empty(),
             CoreErrorCodes::kInvalidParam);
    std::string oldPath;
    CHK_ERR(GLogger::kLoggingLevel_Error, GVaultArchiverLogId(),
            GOrchidraPreferences::GetSharedInstance().GetVaultPath(oldPath));
    GFileSystemSpec newVault(mNewVaultParentFolder);
    newVault.AppendPathComponent(GOrchidraConfig::GetStandaloneVaultName());
    CHK_ERR(GLogger::kLoggingLevel_Error, GVaultArchiverLogId(),
            GOrchidraPreferences::GetSharedInstance().SetVaultPath(newVault.GetFullPath()));
    mOldVaultPath = oldPath;
    mVaultPrefChanged = true;
    return CoreErrorCodes::kSuccess;
}

TUInt32 GVaultArchiver::CleanupUnArchive()
{
    // An empty old value is put back too: the preference had no vault before.
    if (mVaultPrefChanged || !mOldVaultPath.empty())
    {
        CHK_ERR(GLogger::kLoggingLevel_Error, GVaultArchiverLogId(),
                GOrchidraPreferences::GetSharedInstance().SetVaultPath(mOldVaultPath));
        mOldVaultPath.clear();
        mVaultPrefChanged = false;
    }
    if (!mNewVaultParentFolder.GetFullPath().empty() && mCreatedNewVaultParentFolder &&
        GFileSystem::OSDoesDirectoryExist(mNewVaultParentFolder))
    {
        CHK_ERR_LOG(GLogger::kLoggingLevel_Warning, GVaultArchiverLogId(), FixPermissions(mNewVaultParentFolder, true));
        CHK_ERR(GLogger::kLoggingLevel_Error, GVaultArchiverLogId(),
                GFileSystem::OSDeleteDirectory(mNewVaultParentFolder, true));
        mNewVaultParentFolder = GFileSystemSpec::GetEmptyFileSpec();
        mCreatedNewVaultParentFolder = false;
    }
    if (mStagingLockFd >= 0)
    {
        ::close(mStagingLockFd);
        mStagingLockFd = -1;
    }
    if (!mInPlaceCopyFolder.GetFullPath().empty() && GFileSystem::OSDoesDirectoryExist(mInPlaceCopyFolder))
    {
        CHK_ERR_LOG(GLogger::kLoggingLevel_Warning, GVaultArchiverLogId(), FixPermissions(mInPlaceCopyFolder, true));
        CHK_ERR(GLogger::kLoggingLevel_Error, GVaultArchiverLogId(),
                GFileSystem::OSDeleteDirectory(mInPlaceCopyFolder, true));
    }
    mInPlaceCopyFolder = GFileSystemSpec::GetEmptyFileSpec();
    return CoreErrorCodes::kSuccess;
}

TUInt32 GVaultArchiver::MakeInPlaceFontsRestoreFolder()
{
    GFileSystemSpec restoreFolder;
    CHK_ERR(GLogger::kLoggingLevel_Error, GVaultArchiverLogId(),
            GOrchidraConfig::GetInPlaceFontsRestoreDirectory(restoreFolder));
    restoreFolder.AppendPathComponent(GetRestoreFolderName());
    mInPlaceFontsLocation = restoreFolder;
    if (!GFileSystem::OSDoesDirectoryExist(restoreFolder))
    {
        CHK_ERR(GLogger::kLoggingLevel_Error, GVaultArchiverLogId(), GFileSystem::OSCreateDirectory(restoreFolder, true));
        mCreatedRestoreFolder = true;
    }
    return CoreErrorCodes::kSuccess;
}

void GVaultArchiver::RemoveEmptyRestoreFolder()
{
    if (!mCreatedRestoreFolder)
        return;
    mCreatedRestoreFolder = false;
    // The copies a failed run made are gone by now; anything else keeps it.
    std::vector<GFileSystemSpec> contents;
    if (GFileSystem::GetFolderContents(mInPlaceFontsLocation, false, contents) != CoreErrorCodes::kSuccess ||
        !contents.empty())
        return;
    CHK_ERR_LOG(GLogger::kLoggingLevel_Warning, GVaultArchiverLogId(),
                GFileSystem::OSDeleteDirectory(mInPlaceFontsLocation, false));
}

TUInt32 GVaultArchiver::ArchiveHasInPlaceFonts(const GFileSystemSpec& archive, bool& hasInPlaceFonts)
{
    hasInPlaceFonts = false;
    GZipDirectory zipper;
    CHK_ERR(GLogger::kLoggingLevel_Error, GVaultArchiverLogId(),
            zipper.HasFolder(archive, GetInPlaceFontsDirectoryName(), hasInPlaceFonts));
    return CoreErrorCodes::kSuccess;
}
