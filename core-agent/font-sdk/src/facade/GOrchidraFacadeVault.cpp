#include "GOrchidraFacade.h"

#include <boost/make_shared.hpp>

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GFileSystem.h"
#include "GOrchidraConfig.h"
#include "GOrchidraPreferences.h"
#include "GOrchidraSchemaDef.h"
#include "GSqliteDatabase.h"
#include "GSqliteDatabaseConnMgr.h"

namespace
{
const char* const kLogId = "OrchidraFacade";

GFileSystemSpec DatabaseFileIn(const GFileSystemSpec& vaultFolder)
{
    GFileSystemSpec database(vaultFolder);
    database.AppendPathComponent(GOrchidraConfig::GetDatabaseFileName());
    return database;
}

// Only an empty folder or an old vault may be replaced: anything else there
// is the user's and stays.
bool MayReplaceFolder(const GFileSystemSpec& vaultFolder)
{
    if (GFileSystem::OSDoesFileExist(DatabaseFileIn(vaultFolder)))
        return true;
    std::vector<GFileSystemSpec> contents;
    if (GFileSystem::GetFolderContents(vaultFolder, false, contents) != CoreErrorCodes::kSuccess)
        return false;
    return contents.empty();
}

// 0 for a valid vault, else the logged reason.
TUInt32 CheckVault(const GFileSystemSpec& vaultFolder, bool skipSchemaVersionCheck)
{
    CHK_TRUE(GLogger::kLoggingLevel_Error, kLogId, GFileSystem::OSDoesDirectoryExist(vaultFolder),
             GFileSystem::kDirectoryNotFound);
    const GFileSystemSpec databaseFile = DatabaseFileIn(vaultFolder);
    CHK_TRUE(GLogger::kLoggingLevel_Error, kLogId, GFileSystem::OSDoesFileExist(databaseFile),
             GFileSystem::kFileNotFound);
    GSqliteDatabase database;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, database.Open(databaseFile, false));
    if (skipSchemaVersionCheck)
        return CoreErrorCodes::kSuccess;
    TUInt32 version = 0;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, database.GetSchemaVersion(version));
    CHK_TRUE(GLogger::kLoggingLevel_Error, kLogId, version == GOrchidraSchemaDef().GetSchemaVersion(),
             GSqliteDatabaseConnMgr::kSchemaVersionMismatch);
    return CoreErrorCodes::kSuccess;
}
}  // namespace

TUInt32 GOrchidraFacade::GetFontVaultPath(GFileSystemSpec& vaultFolder)
{
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GOrchidraConfig::GetVaultDirectory(vaultFolder));
    return CoreErrorCodes::kSuccess;
}

std::string GOrchidraFacade::GetFontVaultPathExtension()
{
    return GOrchidraConfig::GetVaultPathExtension();
}

bool GOrchidraFacade::IsValidFontVaultAtPath(const GFileSystemSpec& vaultFolder, bool skipSchemaVersionCheck)
{
    return CheckVault(vaultFolder, skipSchemaVersionCheck) == CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraFacade::SelectFontVault(const GFileSystemSpec& vaultFolder)
{
    GOrchidraConfig::EProductMode mode = GOrchidraConfig::eUnknown;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GOrchidraConfig::GetProductMode(mode));
    CHK_TRUE(GLogger::kLoggingLevel_Error, kLogId, mode == GOrchidraConfig::eStandalone,
             CoreErrorCodes::kNotSupported);
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            GOrchidraPreferences::GetSharedInstance().SetVaultPath(vaultFolder.GetFullPath()));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraFacade::CreateFontVault(const GFileSystemSpec& vaultFolder)
{
    // An empty folder (or a link to one) is filled where it stands: the
    // user made it there, and another process may be making it right now.
    bool usesEmptyFolder = false;
    if (GFileSystem::OSDoesDirectoryExist(vaultFolder))
    {
        CHK_TRUE(GLogger::kLoggingLevel_Error, kLogId, MayReplaceFolder(vaultFolder),
                 GFileSystem::kFileOrDirectoryAlreadyExists);
        usesEmptyFolder = !GFileSystem::OSDoesFileExist(DatabaseFileIn(vaultFolder));
        if (!usesEmptyFolder)
            CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GFileSystem::OSDeleteDirectory(vaultFolder, true));
    }
    else if (GFileSystem::OSDoesFileExist(vaultFolder))
    {
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GFileSystem::OSDeleteFile(vaultFolder));
    }
    // Whoever makes the folder first, the vault is made in it: a client's
    // process may make a folder below it at the same time.
    if (!usesEmptyFolder)
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GFileSystem::EnsureDirectory(vaultFolder));

    TUInt32 err = CoreErrorCodes::kSuccess;
    {
        GSqliteDatabase database(boost::make_shared<GOrchidraSchemaDef>());
        err = database.Open(DatabaseFileIn(vaultFolder), false);
    }
    if (err != CoreErrorCodes::kSuccess)
    {
        // Never leave a vault folder without its database behind; a folder
        // that was there before is left as it was, empty.
        if (usesEmptyFolder)
        {
            for (const char* suffix : {"", "-wal", "-shm", "-journal"})
            {
                const GFileSystemSpec file(DatabaseFileIn(vaultFolder).GetFullPath() + suffix);
                if (GFileSystem::OSDoesFileExist(file))
                    CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId, GFileSystem::OSDeleteFile(file));
            }
        }
        else
        {
            CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId, GFileSystem::OSDeleteDirectory(vaultFolder, true));
        }
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, err);
    }
    return CoreErrorCodes::kSuccess;
}
