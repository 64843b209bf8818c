/*
 * Brings the font library up in one fixed order: name-server path, product mode, configuration and
 * logging levels, vault folder, then the database connection and its integrity check. Each step
 * leans on those before it, as the vault folder and the database's file name are asked of
 * GOrchidraConfig once the mode is set and the configuration read. gInitialized is set only after
 * the last step, so a failed call may be repeated and begins again at the first. ReleaseDatabase
 * drops the connections and leaves that flag set.
 */
#include "GAgentSdkStartup.h"

#include <atomic>

#include <boost/make_shared.hpp>

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GFileSystem.h"
#include "GNameServer.h"
#include "GOrchidraSchemaDef.h"
#include "GSqliteDatabase.h"
#include "GSqliteDatabaseConnMgr.h"

namespace
{
const char* const kLogId = "OrchidraSDK";
std::atomic<bool> gInitialized{false};

// The standalone vault: created when nothing is there yet, refused when the
// folder holds something else (a plain file, or files without the database).
TUInt32 PrepareStandaloneVault(const GFileSystemSpec& vault, const GFileSystemSpec& database)
{
    if (!GFileSystem::OSDoesDirectoryExist(vault))
    {
        // A plain file at the vault's own path ends here with kInvalidVault, before a folder would
        // be created at that name.
        CHK_COND(GLogger::kLoggingLevel_Error, kLogId, GFileSystem::OSDoesFileExist(vault),
                 GAgentSdkStartup::kInvalidVault);
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GFileSystem::OSCreateDirectory(vault, true));
        return CoreErrorCodes::kSuccess;
    }
    if (GFileSystem::OSDoesFileExist(database))
        return CoreErrorCodes::kSuccess;
    // Reached only when the folder exists without the database file. An empty folder passes; a
    // single entry of any other name gives kInvalidVault, so no database is put among unrelated
    // files.
    std::vector<GFileSystemSpec> contents;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GFileSystem::GetFolderContents(vault, false, contents));
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, !contents.empty(), GAgentSdkStartup::kInvalidVault);
    return CoreErrorCodes::kSuccess;
}
}  // namespace

TUInt32 GAgentSdkStartup::Initialize(GOrchidraConfig::EProductMode mode, EDatabaseUpgrade upgrade,
                                     bool skipAgentAvailableCheck)
{
    // The flag stops a repeated call, not two at the same time, which is why the call belongs on
    // the main thread before other threads exist.
    if (gInitialized.load())
        return CoreErrorCodes::kSuccess;

    GFileSystemSpec nameServerFile;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GOrchidraConfig::OSGetNameServerDatabaseFileSpec(nameServerFile));
    GNameServer::GetSharedInstance().SetNameServerFileSpec(nameServerFile);
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GOrchidraConfig::SetProductMode(mode, skipAgentAvailableCheck));
    // Without a readable configuration the built-in defaults apply.
    CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId, GOrchidraConfig::ReadConfigFile());
    GOrchidraConfig::ApplyConfiguredLoggingLevels();

    GFileSystemSpec vault;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GOrchidraConfig::GetVaultDirectory(vault));
    GFileSystemSpec database(vault);
    database.AppendPathComponent(GOrchidraConfig::GetDatabaseFileName());
    if (mode == GOrchidraConfig::eStandalone)
    {
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, PrepareStandaloneVault(vault, database));
    }
    if (mode == GOrchidraConfig::eThinClient)
    {
        std::string address;
        TUInt16 port = 0;
        // Address and port are read only to learn whether both can be had; the values are dropped
        // here.
        CHK_COND(GLogger::kLoggingLevel_Error, kLogId,
                 GOrchidraConfig::GetConfiguredServerSetting(address, port) != CoreErrorCodes::kSuccess,
                 kConfigFileInfoMissing);
    }

    GSqliteDatabaseConnMgr& connMgr = GSqliteDatabaseConnMgr::GetSharedInstance();
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            connMgr.SetDatabase(database, boost::make_shared<GOrchidraSchemaDef>()));
    // No schema upgrade is available here: a database of another version
    // fails the version check below, in every mode.
    (void)upgrade;
    // The pointer serves the integrity check alone and is let go on return; later users ask the
    // connection manager for their own.
    boost::shared_ptr<GSqliteDatabase> db;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, connMgr.GetDatabaseConnection(db, true, true));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, db->CheckIntegrity());
    gInitialized.store(true);
    return CoreErrorCodes::kSuccess;
}

TUInt32 GAgentSdkStartup::ReleaseDatabase()
{
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GSqliteDatabaseConnMgr::GetSharedInstance().ClearDatabaseConnections());
    return CoreErrorCodes::kSuccess;
}
