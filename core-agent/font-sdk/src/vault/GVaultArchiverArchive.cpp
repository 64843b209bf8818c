// The archive run and its file steps: the private temporary folder, the
// vault copy without web fonts, design fonts and credentials, the zip and
// the clean-up.

#include "GVaultArchiver.h"

#include <unistd.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GFontWorkgroupTableDef.h"
#include "GDurableFile.h"
#include "GFile.h"
#include "GLogger.h"
#include "GOrchidraConfig.h"
#include "GOrchidraFileVault.h"
#include "GOrchidraSettingsTableDefs.h"
#include "GSecretNames.h"
#include "GSqliteDatabase.h"
#include "GSqliteResultset.h"
#include "GUuid.h"
#include "GVaultArchiverInternal.h"
#include "GZipDirectory.h"

namespace
{
const char* const kMsgShuttingDownCore = "GVaultArchiver_ShuttingDownCore";
const char* const kMsgCreatingTempDir = "GVaultArchiver_CreatingTempDir";
const char* const kMsgCopyingVault = "GVaultArchiver_CopyingVault";
const char* const kMsgCollectingInPlace = "GVaultArchiver_CollectingInPlace";
const char* const kMsgCompressing = "GVaultArchiver_Compressing";
const char* const kMsgRemovingTempDir = "GVaultArchiver_RemovingTempDir";

// Tries at making the run's copy folder while other runs may remove the
// private folder around it; each lost race needs a run that ended meanwhile.
const int kPrivateFolderAttempts = 3;

class GPermissionsUpdateCallback : public GEnumFolderContentsCallback
{
public:
    explicit GPermissionsUpdateCallback(bool makeWritable) : mMakeWritable(makeWritable) {}
    ~GPermissionsUpdateCallback() override = default;

    bool OnFileFound(const GFileSystemSpec& file) override
    {
        if (mMakeWritable)
            CHK_ERR_LOG(GLogger::kLoggingLevel_Warning, GVaultArchiverLogId(), GFileSystem::OSMakeFileWritable(file));
        else
            CHK_ERR_LOG(GLogger::kLoggingLevel_Warning, GVaultArchiverLogId(),
                        GFileSystem::OSMakeFileReadable(file, true));
        return true;
    }

    bool OnFolderFound(const GFileSystemSpec& folder, bool& skip) override
    {
        CHK_ERR_LOG(GLogger::kLoggingLevel_Warning, GVaultArchiverLogId(), GFileSystem::OSMakeFileWritable(folder));
        skip = false;
        return true;
    }

private:
    bool mMakeWritable;
};

// Deletes the user settings whose keys name secrets (tokens of cloud and
// server logins, GSecretNames): they never leave the machine in an archive.
TUInt32 RemoveSecretSettings(GSqliteDatabase& database)
{
    const std::string table = "\"" + GUserSettingsTableDef::GetTableName() + "\"";
    const std::string keyColumn = "\"" + GUserSettingsTableDef::GetKeyColumnName() + "\"";
    GSqliteResultset keys;
    CHK_ERR(GLogger::kLoggingLevel_Error, GVaultArchiverLogId(),
            database.ExecQuery(&keys, "SELECT DISTINCT " + keyColumn + " FROM " + table + ";"));
    for (unsigned int row = 0; row < keys.GetRowCount(); ++row)
    {
        char* key = nullptr;
        keys.GetRawValue(row, 0, key);
        if (key == nullptr || !GSecretNames::IsSecretName(key))
            continue;
        CHK_ERR(GLogger::kLoggingLevel_Error, GVaultArchiverLogId(),
                database.ExecNonQuery("DELETE FROM " + table + " WHERE " + keyColumn + " = ?1;",
                                      GSqliteBindValues{GSqliteBindValue(std::string(key))}));
    }
    return CoreErrorCodes::kSuccess;
}

// The vault's databases that SQLite reads as such: the font database and
// the family names beside it. This process's connections to them hold
// SQLite's locks, which are the process's record locks on the files and
// which closing any descriptor of the files drops; so they are copied
// through SQLite, never opened by the copy of the folder. A file at their
// names that is no database is copied as any other file.
std::vector<GFileSystemSpec> LiveDatabases(const GFileSystemSpec& database)
{
    std::vector<GFileSystemSpec> databases;
    for (const GFileSystemSpec& file :
         {database, GFileSystemSpec(GOrchidraConfig::GetFamilyNamesPathBeside(database.GetFullPath()))})
        if (GFileSystem::OSDoesFileExist(file) && !GSqliteDatabase::IsForeignFile(file.GetFullPath()))
            databases.push_back(file);
    return databases;
}

// The paths of the databases' journals, write-ahead logs and indexes, and
// with bDatabases of the databases too. The copy through SQLite holds what
// a log holds, and an index is made anew: no log is copied.
std::vector<std::string> DatabaseFiles(const std::vector<GFileSystemSpec>& databases, bool bDatabases)
{
    std::vector<std::string> names;
    for (const GFileSystemSpec& database : databases)
        for (const char* suffix : {"", "-journal", "-wal", "-shm"})
            if (bDatabases || *suffix != '\0')
                names.push_back(database.GetFullPath() + suffix);
    return names;
}

// What leftOutOfArchive leaves out and the files at paths.
GFileSystem::TLeaveOut LeavingOut(const GFileSystem::TLeaveOut& leftOutOfArchive, const std::vector<std::string>& paths)
{
    return [leftOutOfArchive, paths](const GFileSystemSpec& item)
    {
        return (leftOutOfArchive && leftOutOfArchive(item)) ||
               std::find(paths.begin(), paths.end(), item.GetFullPath()) != paths.end();
    };
}

// The copy of the folder leaves out what no archive takes, and the
// databases with their logs: the databases are copied through SQLite.
GFileSystem::TLeaveOut LeftOutOfFolderCopy(const GFileSystem::TLeaveOut& leftOutOfArchive,
                                           const std::vector<GFileSystemSpec>& databases)
{
    return LeavingOut(leftOutOfArchive, DatabaseFiles(databases, true));
}

// The size each database's copy through SQLite has: its pages, as SQLite's
// backup writes them. Not the file's size, which lags behind the pages still
// in a write-ahead log, nor the file with its logs, which hold pages written
// over and over and an index. A database whose size cannot be read now is
// counted at its file's size.
GZipDirectory::TSizeOf DatabaseCopySizes(const std::vector<GFileSystemSpec>& databases)
{
    std::map<std::string, TUInt64> sizes;
    for (const GFileSystemSpec& database : databases)
    {
        GSqliteDatabase live;
        TUInt64 nBytes = 0;
        if (live.Open(database, false) == CoreErrorCodes::kSuccess &&
            live.GetBackupSize(nBytes) == CoreErrorCodes::kSuccess)
            sizes[database.GetFullPath()] = nBytes;
    }
    return [sizes](const GFileSystemSpec& file, TUInt64& nSize)
    {
        const auto found = sizes.find(file.GetFullPath());
        if (found == sizes.end())
            return false;
        nSize = found->second;
        return true;
    };
}

// Copies each database into the folder under its own name, as one state,
// through a connection of this process (SQLite's backup), which keeps the
// locks of the others.
TUInt32 CopyDatabases(const std::vector<GFileSystemSpec>& databases, const GFileSystemSpec& folder)
{
    for (const GFileSystemSpec& database : databases)
    {
        GSqliteDatabase live;
        CHK_ERR(GLogger::kLoggingLevel_Error, GVaultArchiverLogId(), live.Open(database, false));
        GFileSystemSpec copy(folder);
        copy.AppendPathComponent(database.GetLastPathComponent());
        CHK_ERR(GLogger::kLoggingLevel_Error, GVaultArchiverLogId(), live.BackupDatabase(copy));
    }
    return CoreErrorCodes::kSuccess;
}

// Deletes a folder and everything in it, repairing permissions first so a
// read-only file inside cannot keep it.
TUInt32 DeleteTree(const GFileSystemSpec& folder)
{
    if (!GFileSystem::OSDoesDirectoryExist(folder))
        return CoreErrorCodes::kSuccess;
    CHK_ERR_LOG(GLogger::kLoggingLevel_Warning, GVaultArchiverLogId(), GVaultArchiver::FixPermissions(folder, true));
    CHK_ERR(GLogger::kLoggingLevel_Error, GVaultArchiverLogId(), GFileSystem::OSDeleteDirectory(folder, true));
    return CoreErrorCodes::kSuccess;
}
}  // namespace

TUInt32 GVaultArchiver::ArchiveVaultInternal()
{
    TUInt32 result = CoreErrorCodes::kSuccess;
    mLastProgressValue = 0;
    mRangeSent = false;
    RemoveLeftovers();

    // An archive that cannot be written where it goes stops nothing, so
    // nothing is started again either.
    bool destinationRefused = false;
    if (IsCancelled())
    {
        result = CoreErrorCodes::kStopped;
        CHK_ERR_LOG(GLogger::kLoggingLevel_Info, GVaultArchiverLogId(), result);
    }
    else
    {
        if (mTaskProxy)
            mTaskProxy->HandleTaskStarted();
        result = CheckArchiveDestination();
        if (result == CoreErrorCodes::kSuccess)
            result = CheckVaultFitsArchive();
        if (result == CoreErrorCodes::kSuccess)
            result = CheckWorkFolder();
        if (result == CoreErrorCodes::kSuccess)
            result = CheckAgentComesBack("archived");
        destinationRefused = result != CoreErrorCodes::kSuccess;

        // Each step runs only when the run is still going and nothing failed.
        struct SStep
        {
            unsigned int value;
            const char* message;
            TUInt32 (GVaultArchiver::*step)();
        };
        const SStep steps[] = {{1, kMsgShuttingDownCore, &GVaultArchiver::ShutdownCore},
                               {2, kMsgCreatingTempDir, &GVaultArchiver::CreateTempDirectory},
                               {3, kMsgCopyingVault, &GVaultArchiver::CopyVault},
                               {4, kMsgCollectingInPlace, &GVaultArchiver::CollectInPlaceFonts},
                               {5, kMsgCompressing, &GVaultArchiver::ZipArchive}};
        for (const SStep& step : steps)
        {
            if (destinationRefused)
                break;
            if (step.value > 1 && IsCancelled())
            {
                result = CoreErrorCodes::kStopped;
                CHK_ERR_LOG(GLogger::kLoggingLevel_Info, GVaultArchiverLogId(), result);
                break;
            }
            ReportProgress(step.value, step.message, true);
            result = (this->*step.step)();
            if (result != CoreErrorCodes::kSuccess)
            {
                CHK_ERR_LOG(GLogger::kLoggingLevel_Error, GVaultArchiverLogId(), result);
                break;
            }
        }
    }

    GFileSystemSpec archiveFolder(mZipFileSpec);
    archiveFolder.RemoveLastPathComponent();
    DescribeWriteFailure(result, {{"the archive's folder", archiveFolder}, {"the archive's work folder", mTempDir}});
    ReportProgress(mLastProgressValue == 0 ? 2 : mLastProgressValue + 1, kMsgRemovingTempDir, false);
    // A temporary folder left behind is no reason to call a written archive
    // (or an earlier failure) something else.
    const TUInt32 cleanError = CleanupTempDirectory();
    CHK_ERR_LOG(GLogger::kLoggingLevel_Warning, GVaultArchiverLogId(), cleanError);

    if (!mSkipCoreRelaunch && !destinationRefused)
    {
        // An agent that does not come back leaves the user without fonts:
        // the caller must hear of it.
        const TUInt32 startError = StartCore();
        CHK_ERR_LOG(GLogger::kLoggingLevel_Warning, GVaultArchiverLogId(), startError);
        if (result == CoreErrorCodes::kSuccess && startError != CoreErrorCodes::kSuccess)
        {
            result = startError;
            mFailureDescription = "the archive '" + mZipFileSpec.GetFullPath() +
                                  "' was written, but the agent did not start again: " +
                                  DescribeStartFailure(startError);
        }
    }

    ReportFinished(result);
    return result;
}

TUInt32 GVaultArchiver::CheckArchiveDestination()
{
    GFileSystemSpec folder(mZipFileSpec);
    folder.RemoveLastPathComponent();
    const std::string path = folder.GetFullPath();
    TUInt32 err = OSCheckCanWriteInto(folder);
    if (err != CoreErrorCodes::kSuccess)
    {
        mFailureDescription = err == GFileSystem::kDirectoryNotFound ? "no folder at '" + path +
                                                                           "' to write the archive into"
                              : err == GFileSystem::kReadOnlyFileSystem
                                  ? "the archive's folder '" + path + "' is on a read-only file system"
                                  : "permission denied: the archive may not be written into '" + path + "'";
        CHK_ERR(GLogger::kLoggingLevel_Error, GVaultArchiverLogId(), MapSpaceAndPermissionError(err));
    }
    // Only a file of the user's own is replaced by the archive; anything
    // else at its name is refused before the agent is stopped.
    std::string what;
    err = OSCheckReplaceable(mZipFileSpec, what);
    if (err != CoreErrorCodes::kSuccess)
    {
        mFailureDescription = "nothing was archived: '" + mZipFileSpec.GetFullPath() + "' " + what;
        CHK_ERR(GLogger::kLoggingLevel_Error, GVaultArchiverLogId(), err);
    }
    TUInt64 freeBytes = 0;
    if (OSGetFreeBytes(folder, freeBytes) == CoreErrorCodes::kSuccess && freeBytes < kRoomMarginBytes)
    {
        mFailureDescription = "nothing was archived: the archive's folder " + path + " is on a full disk (" +
                              std::to_string(freeBytes / 1024) + " KB free); free some space on it";
        CHK_FAIL(GLogger::kLoggingLevel_Error, GVaultArchiverLogId(), kRunningOutOfDiskSpace);
    }
    return CoreErrorCodes::kSuccess;
}

GFileSystem::TLeaveOut GVaultArchiver::LeftOutOfArchive(const GFileSystemSpec& vaultFolder)
{
    // The vault object makes its root when it is missing; a vault that is
    // not there has nothing to leave out (and its copy fails on it).
    if (!GFileSystem::OSDoesDirectoryExist(vaultFolder))
        return GFileSystem::TLeaveOut();
    GOrchidraFileVault vault(vaultFolder);
    // Web fonts are fetched again from where they came from; design fonts
    // belong to the design tools that made them.
    const std::vector<GFileSystemSpec> folders = {
        vault.GetFolderSpec(GOrchidraFileVault::kStandaloneServerID, GOrchidraFileVault::kServerVaultType_webFont),
        vault.GetDesignFontsFolderSpec()};
    return [folders](const GFileSystemSpec& item) {
        for (const GFileSystemSpec& folder : folders)
            if (item == folder || folder.IsSubpath(item))
                return true;
        return false;
    };
}

TUInt32 GVaultArchiver::CheckVaultFitsArchive()
{
    GFileSystemSpec vaultFolder;
    CHK_ERR(GLogger::kLoggingLevel_Error, GVaultArchiverLogId(), GetVaultSpec(vaultFolder));
    // What the copy writes: the databases as SQLite copies them, no log.
    const std::vector<GFileSystemSpec> databases = LiveDatabases(GetDatabaseSpec(vaultFolder, false));
    // A vault that cannot be walked now is left to the copy, which says why
    // in its own words.
    GZipDirectory zipper;
    const TUInt32 err =
        zipper.CheckFitsArchive(vaultFolder, LeavingOut(LeftOutOfArchive(vaultFolder), DatabaseFiles(databases, false)),
                                DatabaseCopySizes(databases));
    if (err != GFile::kFileTooLarge)
    {
        mCopyBytes = err == CoreErrorCodes::kSuccess ? zipper.GetCheckedBytes() : 0;
        return CoreErrorCodes::kSuccess;
    }
    mFailureDescription = "nothing was archived: " + zipper.GetRefusalReason();
    CHK_ERR(GLogger::kLoggingLevel_Error, GVaultArchiverLogId(), err);
    return CoreErrorCodes::kSuccess;
}

TUInt32 GVaultArchiver::CheckWorkFolder()
{
    GFileSystemSpec copies;
    const TUInt32 err = OSGetPrivateCopiesFolder(copies, true);
    TUInt64 freeBytes = 0;
    if (err == CoreErrorCodes::kSuccess &&
        (OSGetFreeBytes(copies, freeBytes) != CoreErrorCodes::kSuccess || freeBytes >= mCopyBytes + kRoomMarginBytes))
        return CoreErrorCodes::kSuccess;
    if (err == CoreErrorCodes::kSuccess)
    {
        // The copy of the vault takes what the size check counted.
        mFailureDescription = "nothing was archived: the archive's work folder " + copies.GetFullPath() +
                              " (in the temporary folder, TMPDIR) is on a disk without enough free space for it (" +
                              std::to_string(freeBytes / 1024) + " KB free, the vault's copy takes " +
                              std::to_string(mCopyBytes / 1024) + " KB); free some space on it or name another TMPDIR";
        CHK_FAIL(GLogger::kLoggingLevel_Error, GVaultArchiverLogId(), kRunningOutOfDiskSpace);
    }
    GFileSystemSpec temp;
    CHK_ERR(GLogger::kLoggingLevel_Error, GVaultArchiverLogId(), GFileSystem::OSGetTempDirectory(temp));
    const std::string path = temp.GetFullPath();
    if (err == GFileSystem::kDirectoryNotFound)
        mFailureDescription = "no folder at '" + path + "' (the temporary folder, TMPDIR) to make the archive's " +
                              "work folder in";
    else if (err == GFileSystem::kReadOnlyFileSystem)
        mFailureDescription = "the archive's work folder may not be made in '" + path +
                              "' (the temporary folder, TMPDIR): it is on a read-only file system";
    else if (err == GFileSystem::kFileIsLocked)
        mFailureDescription = "permission denied: the archive's work folder may not be made in '" + path +
                              "' (the temporary folder, TMPDIR)";
    else
        mFailureDescription = "the archive's work folder cannot be made in '" + path +
                              "' (the temporary folder, TMPDIR): what stands at its name there is no folder of " +
                              "yours alone";
    CHK_ERR(GLogger::kLoggingLevel_Error, GVaultArchiverLogId(),
            err == GFileSystem::kDirectoryNotFound ? err : MapSpaceAndPermissionError(err));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GVaultArchiver::CheckAgentComesBack(const std::string& done)
{
    if (mSkipCoreRelaunch)
        return CoreErrorCodes::kSuccess;
    bool isRunning = false;
    if (GOrchidraConfig::GetIsCoreAgentProcessRunning(isRunning) != CoreErrorCodes::kSuccess || !isRunning)
        return CoreErrorCodes::kSuccess;
    const TUInt32 err = CheckAgentCanStart();
    if (err == CoreErrorCodes::kSuccess)
        return CoreErrorCodes::kSuccess;
    mFailureDescription = "nothing was " + done + ": the agent stops while the vault is " + done +
                          " and would not start again: " + DescribeStartFailure(err);
    CHK_ERR(GLogger::kLoggingLevel_Error, GVaultArchiverLogId(), err);
    return CoreErrorCodes::kSuccess;
}

void GVaultArchiver::RemoveLeftovers()
{
    GFileSystemSpec copies;
    if (OSGetPrivateCopiesFolder(copies, false) == CoreErrorCodes::kSuccess)
    {
        OSRemoveAbandonedCopies(copies, std::string());
        OSRemovePrivateCopiesFolderIfEmpty();
    }
    GFileSystemSpec archiveFolder(mZipFileSpec);
    archiveFolder.RemoveLastPathComponent();
    CHK_ERR_LOG(GLogger::kLoggingLevel_Warning, GVaultArchiverLogId(),
                GDurableFile::RemoveStaleTemporaries(archiveFolder));
}

TUInt32 GVaultArchiver::CreateTempDirectory()
{
    GFileSystemSpec copies;
    GFileSystemSpec folder;
    TUInt32 err = CoreErrorCodes::kSuccess;
    // Another run that ends removes the private folder once it is empty; it
    // may do so between its making here and the copy's.
    for (int attempt = 0; attempt < kPrivateFolderAttempts; ++attempt)
    {
        CHK_ERR(GLogger::kLoggingLevel_Error, GVaultArchiverLogId(), OSGetPrivateCopiesFolder(copies, true));
        err = OSMakePrivateTempDirectory(copies, GUuid().GetString() + ".", folder);
        if (err != GFileSystem::kDirectoryNotFound)
            break;
    }
    CHK_COND(GLogger::kLoggingLevel_Error, GVaultArchiverLogId(), err != CoreErrorCodes::kSuccess, kPermissionsIssue);
    mTempDir = folder;
    CHK_ERR(GLogger::kLoggingLevel_Error, GVaultArchiverLogId(), OSLockFolder(folder, mTempDirLockFd));
    return CoreErrorCodes::kSuccess;
}

bool GVaultArchiver::CopyVaultCancellationCallback(void* context)
{
    const GVaultArchiver* archiver = static_cast<const GVaultArchiver*>(context);
    return archiver != nullptr && archiver->IsCancelled();
}

TUInt32 GVaultArchiver::FixPermissions(const GFileSystemSpec& folder, bool makeWritable)
{
    GPermissionsUpdateCallback callback(makeWritable);
    CHK_ERR(GLogger::kLoggingLevel_Error, GVaultArchiverLogId(),
            GFileSystem::OSEnumFolderContents(folder, callback, true));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GVaultArchiver::CopyVault()
{
    GFileSystemSpec vaultFolder;
    CHK_ERR(GLogger::kLoggingLevel_Error, GVaultArchiverLogId(), GetVaultSpec(vaultFolder));
    GFileSystemSpec destination(mTempDir);
    destination.AppendPathComponent(GOrchidraConfig::GetStandaloneVaultName());

    const std::vector<GFileSystemSpec> databases = LiveDatabases(GetDatabaseSpec(vaultFolder, false));
    const GFileSystem::TLeaveOut leaveOut = LeftOutOfFolderCopy(LeftOutOfArchive(vaultFolder), databases);
    TUInt32 err =
        GFileSystem::OSCopyDirectory(vaultFolder, destination, &CopyVaultCancellationCallback, this, leaveOut);
    if (err != CoreErrorCodes::kSuccess)
    {
        if (err == CoreErrorCodes::kStopped || IsCancelled())
        {
            // A cancel is no permission problem: the live vault is left
            // exactly as it was; only the partial copy goes.
            CHK_ERR_LOG(GLogger::kLoggingLevel_Warning, GVaultArchiverLogId(), DeleteTree(destination));
            CHK_ERR_LOG(GLogger::kLoggingLevel_Info, GVaultArchiverLogId(), CoreErrorCodes::kStopped);
            return CoreErrorCodes::kStopped;
        }
        CHK_ERR_LOG(GLogger::kLoggingLevel_Warning, GVaultArchiverLogId(), err);
        if (GFileSystem::OSDoesDirectoryExist(destination))
        {
            CHK_ERR_LOG(GLogger::kLoggingLevel_Warning, GVaultArchiverLogId(), FixPermissions(destination, true));
            CHK_ERR_LOG(GLogger::kLoggingLevel_Warning, GVaultArchiverLogId(),
                        GFileSystem::OSDeleteDirectory(destination, true));
        }
        CHK_ERR_LOG(GLogger::kLoggingLevel_Warning, GVaultArchiverLogId(), FixPermissions(vaultFolder, false));
        err = GFileSystem::OSCopyDirectory(vaultFolder, destination, &CopyVaultCancellationCallback, this, leaveOut);
        if (err == CoreErrorCodes::kStopped)
            CHK_ERR_LOG(GLogger::kLoggingLevel_Warning, GVaultArchiverLogId(), DeleteTree(destination));
        CHK_ERR(GLogger::kLoggingLevel_Error, GVaultArchiverLogId(), MapSpaceAndPermissionError(err));
    }
    CHK_ERR(GLogger::kLoggingLevel_Error, GVaultArchiverLogId(),
            MapSpaceAndPermissionError(CopyDatabases(databases, destination)));

    CHK_ERR(GLogger::kLoggingLevel_Error, GVaultArchiverLogId(), RemoveNimbraSession(mTempDir));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GVaultArchiver::RemoveNimbraSession(const GFileSystemSpec& folder)
{
    boost::shared_ptr<GSqliteDatabase> database;
    CHK_ERR(GLogger::kLoggingLevel_Error, GVaultArchiverLogId(), GetDatabase(folder, true, database));

    // A write-ahead log would keep the old pages beside the vacuumed file.
    CHK_ERR(GLogger::kLoggingLevel_Error, GVaultArchiverLogId(), database->ExecNonQuery("PRAGMA journal_mode=DELETE;"));
    CHK_ERR(GLogger::kLoggingLevel_Error, GVaultArchiverLogId(), database->ExecNonQuery("PRAGMA secure_delete=ON;"));

    std::string sql = "DELETE FROM \"" + GServerSessionTableDef::GetTableName() + "\";";
    sql += " DELETE FROM \"" + GTressoryServerSessionTableDef::GetTableName() + "\";";
    sql += " UPDATE \"" + GServerUserTableDef::GetTableName() + "\" SET \"" +
           GServerUserTableDef::GetPasswordColumnName() + "\" = '' WHERE \"" +
           GServerUserTableDef::GetPasswordColumnName() + "\" IS NOT NULL;";
    sql += " COMMIT;";
    TUInt32 err = database->ExecNonQuery("BEGIN IMMEDIATE;");
    if (err == CoreErrorCodes::kSuccess)
        err = RemoveSecretSettings(*database);
    if (err == CoreErrorCodes::kSuccess)
        err = database->ExecNonQuery(sql);
    if (err != CoreErrorCodes::kSuccess)
    {
        CHK_ERR_LOG(GLogger::kLoggingLevel_Warning, GVaultArchiverLogId(), database->ExecNonQuery("ROLLBACK;"));
        CHK_ERR(GLogger::kLoggingLevel_Error, GVaultArchiverLogId(), err);
    }
    // Rewrites the file from the live rows only: no freed page survives.
    CHK_ERR(GLogger::kLoggingLevel_Error, GVaultArchiverLogId(), database->ExecNonQuery("VACUUM;"));
    database->Close();
    return CoreErrorCodes::kSuccess;
}

TUInt32 GVaultArchiver::ZipArchive()
{
    CHK_TRUE(GLogger::kLoggingLevel_Error, GVaultArchiverLogId(),
             !mTempDir.GetFullPath().empty() && GFileSystem::OSDoesDirectoryExist(mTempDir), CoreErrorCodes::kError);

    // The new archive takes the name only once complete and synced, in one
    // rename over an archive that may be there: at no moment is there a
    // partial archive under the name, nor neither the old nor the new one.
    GZipDirectory zipper;
    TUInt32 err = GFileSystem::OSDoesFileExist(mZipFileSpec) ? zipper.CompressReplacing(mTempDir, mZipFileSpec)
                                                              : zipper.Compress(mTempDir, mZipFileSpec);
    if (err == CoreErrorCodes::kSuccess)
        return CoreErrorCodes::kSuccess;

    switch (err)
    {
        case GFile::kFileTooLarge:
            // Fonts kept outside the vault, collected into the copy, made it
            // too large for an archive that could be read back.
            mFailureDescription = "nothing was archived: " + zipper.GetRefusalReason();
            break;
        case GFileSystem::kDirectoryFull:
        case CoreErrorCodes::kOutOfMemory:
        case CoreErrorCodes::kNullPointer:
            // The zip layer creates its temporary before minizip opens it, so
            // a folder we may not write has already failed as kFileIsLocked;
            // what is left is a lack of memory or space.
            err = kRunningOutOfDiskSpace;
            break;
        case GFileSystem::kFileIsLocked:
        case GFileSystem::kReadOnlyFileSystem:
            err = MapSpaceAndPermissionError(err);
            break;
        default:
            break;
    }
    CHK_ERR(GLogger::kLoggingLevel_Error, GVaultArchiverLogId(), err);
    return CoreErrorCodes::kSuccess;
}

TUInt32 GVaultArchiver::CleanupTempDirectory()
{
    if (!mTempDir.GetFullPath().empty() && GFileSystem::OSDoesDirectoryExist(mTempDir))
    {
        CHK_ERR(GLogger::kLoggingLevel_Error, GVaultArchiverLogId(), FixPermissions(mTempDir, true));
        CHK_ERR(GLogger::kLoggingLevel_Error, GVaultArchiverLogId(), GFileSystem::OSDeleteDirectory(mTempDir, true));
    }
    // A copy that could not be removed is left unlocked: the next run takes it.
    if (mTempDirLockFd >= 0)
    {
        ::close(mTempDirLockFd);
        mTempDirLockFd = -1;
    }
    OSRemovePrivateCopiesFolderIfEmpty();
    return CoreErrorCodes::kSuccess;
}
