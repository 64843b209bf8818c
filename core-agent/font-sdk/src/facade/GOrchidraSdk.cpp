#include "GOrchidraSdk.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <atomic>
#include <fstream>
#include <functional>
#include <sstream>
#include <vector>

#include <boost/make_shared.hpp>

#include "CoreErrorCodes.h"
#include "GAgentIF.h"
#include "GCheck.h"
#include "GDurableFile.h"
#include "GErrorCodeRegistry.h"
#include "GFile.h"
#include "GFileIdentity.h"
#include "GFileLogAppender.h"
#include "GFileSystem.h"
#include "GUnusableLogReport.h"
#include "GIPCClient.h"
#include "GMutex.h"
#include "GNameServer.h"
#include "GOrchidraDatabaseUpgradeManager.h"
#include "GOrchidraRestoreUpgradeManager.h"
#include "GOrchidraFacade.h"
#include "GOrchidraPreferences.h"
#include "GOrchidraSchemaDef.h"
#include "GOrchidraSql.h"
#include "GProcessInfo.h"
#include "GScopedLock.h"
#include "GScopedManagedMemory.h"
#include "GSqliteDatabase.h"
#include "GSqliteDatabaseConnMgr.h"
#include "GStringUtils.h"
#include "GSystem.h"
#include "GVaultArchiver.h"

const char* const GOrchidraSdk::kSdkAppFileLogAppenderID = "SdkAppFileLogging";

namespace
{
const char* const kLogId = "OrchidraSDK";
const char* const kFacadeLogId = "OrchidraFacade";
const char* const kOverrideFileName = "com.corvanta.TressoryLumera.lumeravaultpath.txt";
const TUInt32 kAgentIFAttempts = 10;
const unsigned int kAgentIFRetryDelayMs = 100;
const TUInt32 kLogFileBackups = 5;

std::atomic<bool> gInitialized{false};
std::atomic<bool> gFullIntegrityCheck{false};
std::atomic<GOrchidraSdk::ESDKHostType> gHostType{GOrchidraSdk::kSDKHostType_Generic};
std::atomic<TUInt32> gHostMajorVersion{0};

// The vault archiver stops a running agent the way a client asks it to go:
// through a facade of its own, which sends the shutdown request and waits
// for the process to end. Its codes go back unlogged; the archiver judges
// them.
TUInt32 ShutdownAgentForVaultArchiver(bool changingVault, bool wait)
{
    boost::shared_ptr<GOrchidraFacade> facade;
    CHK_ERR(GLogger::kLoggingLevel_Error, kFacadeLogId, GOrchidraFacade::CreateInstance(facade));
    const TUInt32 err = facade->ShutdownAgent(changingVault, wait);
    CHK_ERR_LOG(GLogger::kLoggingLevel_Warning, kFacadeLogId, GOrchidraFacade::DeleteInstance(facade));
    return err;
}

// The restore upgrades an archived database of an older schema in the
// extracted vault; a version the chain cannot take is refused before the
// run writes anything (not even its backup).
TUInt32 UpgradeArchivedDatabase(const GFileSystemSpec& database, const GFileSystemSpec& vault, TUInt32 version)
{
    GOrchidraRestoreUpgradeManager manager(vault);
    if (!manager.CanUpgradeFrom(version))
    {
        GLogger::GetSharedInstance().LogError(kLogId, "No upgrade from database version %u in this build", version);
        CHK_FAIL(GLogger::kLoggingLevel_Error, kLogId, GVaultArchiver::kIncompatibleDatabase);
    }
    const TUInt32 err = manager.UpgradeSchema(database);
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, err == GOrchidraDatabaseUpgradeManager::kIncompatibleDatabase,
             GVaultArchiver::kIncompatibleDatabase);
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, err);
    return CoreErrorCodes::kSuccess;
}

GMutex& StartupLock()
{
    static GMutex* lock = new GMutex();  // kept until the process ends
    return *lock;
}

// The folder named by the administrator's one-shot override file becomes the
// vault (made when missing) and the user's vault preference.
TUInt32 RelocateVaultFromOverrideFile(const GFileSystemSpec& overrideFile)
{
    std::string text;
    {
        GFile file;
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, file.Open(overrideFile, GFile::eRead));
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, file.Read(text));
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, file.Close());
    }
    std::string path = GStringUtils::StripPrecedingWhitespace(GStringUtils::StripTrailingWhitespace(text));
    CHK_TRUE(GLogger::kLoggingLevel_Error, kLogId, !path.empty(), CoreErrorCodes::kError);
    CHK_TRUE(GLogger::kLoggingLevel_Error, kLogId, GFileSystem::OSIsValidFullPath(path), CoreErrorCodes::kError);
    GFileSystemSpec newVault(path);
    const std::string extension = GOrchidraFacade::GetFontVaultPathExtension();
    if (newVault.GetPathExtension() != extension)
        newVault = GFileSystemSpec(newVault.GetFullPath() + "." + extension);

    if (GFileSystem::OSDoesDirectoryExist(newVault))
    {
        CHK_TRUE(GLogger::kLoggingLevel_Error, kLogId, GOrchidraFacade::IsValidFontVaultAtPath(newVault, false),
                 GOrchidraSdk::kInvalidVault);
    }
    else
    {
        CHK_COND(GLogger::kLoggingLevel_Error, kLogId, GFileSystem::OSDoesFileExist(newVault),
                 GFileSystem::kFileOrDirectoryAlreadyExists);
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GOrchidraFacade::CreateFontVault(newVault));
    }
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            GOrchidraPreferences::GetSharedInstance().SetVaultPath(newVault.GetFullPath()));
    return CoreErrorCodes::kSuccess;
}

TUInt32 HandleOverrideFontVaultLocation()
{
    GFileSystemSpec overrideFile;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            GOrchidraPreferences::GetSharedInstance().GetKeyValueDatabaseFileSpec(overrideFile));
    overrideFile.RemoveLastPathComponent().AppendPathComponent(kOverrideFileName);
    if (!GFileSystem::OSDoesFileExist(overrideFile))
        return CoreErrorCodes::kSuccess;
    const TUInt32 err = RelocateVaultFromOverrideFile(overrideFile);
    // One shot, whether the relocation worked or not.
    CHK_ERR_LOG(GLogger::kLoggingLevel_Warning, kLogId, GFileSystem::OSDeleteFile(overrideFile));
    return err;
}

// The lock under which a process finds or makes the vault and its database.
// The agent and a client started at the same moment both look: without it
// one could find the folder the other has just made but not its database,
// or a database whose schema is still being written, or replace the folder
// the other is filling. The kernel drops the lock with its process.
class GVaultCreationLock
{
public:
    GVaultCreationLock() = default;
    ~GVaultCreationLock()
    {
        if (mFd >= 0)
            ::close(mFd);
    }
    GVaultCreationLock(const GVaultCreationLock&) = delete;
    GVaultCreationLock& operator=(const GVaultCreationLock&) = delete;

    TUInt32 Lock()
    {
        GFileSystemSpec file;
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GOrchidraConfig::GetRuntimeDataFolderSpec(file));
        file.AppendPathComponent(kVaultLockFileName);
        // Opened without waiting, and only as a regular file: a FIFO or a
        // device at the name would hold the start.
        mFd = ::open(file.GetFullPath().c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
        struct stat st;
        if (mFd >= 0 && (::fstat(mFd, &st) != 0 || !S_ISREG(st.st_mode)))
        {
            ::close(mFd);
            mFd = -1;
            GLogger::GetSharedInstance().LogError(kLogId, "The vault lock is not a plain file: %s",
                                                  file.GetFullPath().c_str());
            CHK_FAIL(GLogger::kLoggingLevel_Error, kLogId, GFileSystem::kInvalidPath);
        }
        CHK_COND(GLogger::kLoggingLevel_Error, kLogId, mFd < 0, CoreErrorCodes::kError);
        int rc = 0;
        while ((rc = ::flock(mFd, LOCK_EX)) != 0 && errno == EINTR)
        {
        }
        CHK_COND(GLogger::kLoggingLevel_Error, kLogId, rc != 0, CoreErrorCodes::kError);
        return CoreErrorCodes::kSuccess;
    }

private:
    static constexpr const char* kVaultLockFileName = "vault.lock";
    int mFd = -1;
};

// An empty folder of the user's own at the vault's path is a vault still to
// be made: one the user (or a process without the creation lock) made ahead
// of the start. Another user's folder is refused, not filled.
bool IsOwnEmptyFolder(const GFileSystemSpec& folder)
{
    struct stat st;
    std::vector<GFileSystemSpec> contents;
    return ::stat(folder.GetFullPath().c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
           GFileSystem::GetFolderContents(folder, false, contents) == CoreErrorCodes::kSuccess && contents.empty();
}

// The standalone vault: relocated when the administrator asks, created when
// nothing (or an empty folder) is there yet, refused when it holds something
// else. Whoever comes first makes it whole under the creation lock; the
// others find it whole.
TUInt32 FindOrCreateStandaloneVault(GFileSystemSpec& vault)
{
    GVaultCreationLock lock;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, lock.Lock());
    CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId, HandleOverrideFontVaultLocation());
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GOrchidraFacade::GetFontVaultPath(vault));
    if ((!GFileSystem::OSDoesDirectoryExist(vault) && !GFileSystem::OSDoesFileExist(vault)) || IsOwnEmptyFolder(vault))
    {
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GOrchidraFacade::CreateFontVault(vault));
    }
    CHK_TRUE(GLogger::kLoggingLevel_Error, kLogId, GOrchidraFacade::IsValidFontVaultAtPath(vault, true),
             GOrchidraSdk::kInvalidVault);
    return CoreErrorCodes::kSuccess;
}

TUInt32 GetStandaloneDatabaseSpec(bool skipSchemaVersionCheck, GFileSystemSpec& fsDatabase)
{
    GFileSystemSpec vault;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, FindOrCreateStandaloneVault(vault));
    fsDatabase = vault;
    fsDatabase.AppendPathComponent(GOrchidraConfig::GetDatabaseFileName());
    if (skipSchemaVersionCheck)
        return CoreErrorCodes::kSuccess;

    // Refuse another schema before the connection manager hears of the file.
    GSqliteDatabase database;
    CHK_ERR(GLogger::kLoggingLevel_Error, kFacadeLogId, database.Open(fsDatabase, false));
    TUInt32 version = 0;
    CHK_ERR(GLogger::kLoggingLevel_Error, kFacadeLogId, database.GetSchemaVersion(version));
    CHK_TRUE(GLogger::kLoggingLevel_Error, kFacadeLogId, version == GOrchidraSchemaDef().GetSchemaVersion(),
             GSqliteDatabaseConnMgr::kSchemaVersionMismatch);
    return CoreErrorCodes::kSuccess;
}

TUInt32 GetDatabaseSpec(GOrchidraConfig::EProductMode mode, bool skipSchemaVersionCheck, GFileSystemSpec& fsDatabase)
{
    switch (mode)
    {
    case GOrchidraConfig::eClientServer:
    case GOrchidraConfig::eTest:
    case GOrchidraConfig::eThinClient:
    {
        GFileSystemSpec vault;
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GOrchidraConfig::GetVaultDirectory(vault));
        fsDatabase = vault;
        fsDatabase.AppendPathComponent(GOrchidraConfig::GetDatabaseFileName());
        return CoreErrorCodes::kSuccess;
    }
    case GOrchidraConfig::eStandalone:
    {
        const TUInt32 err = GetStandaloneDatabaseSpec(skipSchemaVersionCheck, fsDatabase);
        // The vault lookup opened this thread's preferences connection.
        CHK_ERR_LOG(GLogger::kLoggingLevel_Debug, kLogId,
                    GOrchidraPreferences::GetSharedInstance().RemoveKeyValueDatabaseConnection());
        return err;
    }
    default:
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, CoreErrorCodes::kInvalidParam);
        return CoreErrorCodes::kInvalidParam;
    }
}

// Processes find each other through the name-server file in the runtime
// folder, whatever their TMPDIR.
TUInt32 SetNameServerFile()
{
    GFileSystemSpec file;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GOrchidraConfig::OSGetNameServerDatabaseFileSpec(file));
    GNameServer& nameServer = GNameServer::GetSharedInstance();
    GFileSystemSpec current;
    if (nameServer.OSGetKeyValueDatabaseFileSpec(current) != CoreErrorCodes::kSuccess || current != file)
        nameServer.SetNameServerFileSpec(file);
    return CoreErrorCodes::kSuccess;
}

// What identifies the database's content on disk: the main file and its
// write-ahead log (an empty or missing log counts the same, since opening
// the database makes one). A writer changes one of them.
std::string DatabaseFilesIdentity(const std::string& path)
{
    const GFileIdentity main = GFileIdentity::Of(path);
    if (!main.exists)
        return std::string();
    std::ostringstream identity;
    identity << path << '\n' << main.ToString();
    const GFileIdentity wal = GFileIdentity::Of(path + "-wal");
    if (wal.exists && wal.size > 0)
        identity << ':' << wal.inode << ':' << wal.size << ':' << wal.modified.tv_sec << '.' << wal.modified.tv_nsec;
    identity << '\n';
    return identity.str();
}

// The record of the last good check of one database, in the runtime folder
// (with the suffix "-agent", the record of the agent's check at its start).
TUInt32 IntegrityStampSpec(const std::string& databasePath, const char* suffix, GFileSystemSpec& stamp)
{
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GOrchidraConfig::GetRuntimeDataFolderSpec(stamp));
    std::ostringstream name;
    name << "integrity-" << std::hex << std::hash<std::string>()(databasePath) << suffix;
    stamp.AppendPathComponent(name.str());
    return CoreErrorCodes::kSuccess;
}

bool IsUnchangedSinceLastGoodCheck(const std::string& identity, const GFileSystemSpec& stamp)
{
    std::ifstream in(stamp.GetFullPath(), std::ios::binary);
    std::stringstream recorded;
    recorded << in.rdbuf();
    return in.is_open() && !identity.empty() && recorded.str() == identity;
}

// A stamp that cannot be written only costs the next start a full check.
void RecordGoodCheck(const std::string& identity, const GFileSystemSpec& stamp)
{
    GDurableFile file;
    if (file.Create(stamp) == CoreErrorCodes::kSuccess &&
        file.Write(identity.data(), identity.size()) == CoreErrorCodes::kSuccess)
        CHK_ERR_LOG(GLogger::kLoggingLevel_Warning, kLogId, file.Commit());
}

// What names the agent's check of one database: the agent's process id and
// the database file it checked (device and inode, which stay while the file
// is written and change when it is replaced).
std::string AgentCheckIdentity(TUInt32 agentPid, const std::string& databasePath)
{
    const GFileIdentity main = GFileIdentity::Of(databasePath);
    if (!main.exists)
        return std::string();
    std::ostringstream identity;
    identity << databasePath << '\n' << agentPid << ' ' << main.device << ':' << main.inode << '\n';
    return identity.str();
}

// The agent checks the whole database at its start and then writes it only
// through SQLite's transactions, as every client does: while that agent
// runs, a client's start need not read the whole file again. (Every write
// changes the files' identity, so without this each client start after an
// activation would check a large library in full.)
bool IsCheckedByTheRunningAgent(const std::string& databasePath, const GFileSystemSpec& agentStamp)
{
    GOrchidraConfig::EProductMode mode = GOrchidraConfig::eUnknown;
    std::string processName;
    TUInt32 agentPid = 0;
    if (GOrchidraConfig::GetRawProductMode(mode) != CoreErrorCodes::kSuccess ||
        GOrchidraConfig::GetProcessNameForProductMode(mode, processName) != CoreErrorCodes::kSuccess ||
        GOrchidraConfig::OSGetRunningAgentProcessID(processName, agentPid) != CoreErrorCodes::kSuccess)
        return false;
    return IsUnchangedSinceLastGoodCheck(AgentCheckIdentity(agentPid, databasePath), agentStamp);
}

TUInt32 CheckDatabaseIntegrity(GSqliteDatabase& db, const GFileSystemSpec& fsDatabase)
{
    const std::string path = fsDatabase.GetFullPath();
    GFileSystemSpec stamp, agentStamp;
    const bool haveStamp = IntegrityStampSpec(path, "", stamp) == CoreErrorCodes::kSuccess &&
                           IntegrityStampSpec(path, "-agent", agentStamp) == CoreErrorCodes::kSuccess;
    const std::string identity = DatabaseFilesIdentity(path);
    const bool agent = gFullIntegrityCheck.load();
    if (!agent && haveStamp &&
        (IsUnchangedSinceLastGoodCheck(identity, stamp) || IsCheckedByTheRunningAgent(path, agentStamp)))
        return CoreErrorCodes::kSuccess;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, db.CheckIntegrity());
    if (!haveStamp)
        return CoreErrorCodes::kSuccess;
    RecordGoodCheck(identity, stamp);
    if (agent)
        RecordGoodCheck(AgentCheckIdentity(static_cast<TUInt32>(::getpid()), path), agentStamp);
    return CoreErrorCodes::kSuccess;
}

TUInt32 RunInitialize(GOrchidraConfig::EProductMode desiredProductMode, GOrchidraSdk::EDatabaseUpgrade upgrade,
                      bool skipAgentAvailableCheck)
{
    GSqliteDatabaseConnMgr& connMgr = GSqliteDatabaseConnMgr::GetSharedInstance();
    boost::shared_ptr<GOrchidraSchemaDef> schemaDef = boost::make_shared<GOrchidraSchemaDef>();
    const bool bUpgrade = upgrade == GOrchidraSdk::kDatabaseUpgrade_Upgrade;

    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, SetNameServerFile());
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            GOrchidraConfig::SetProductMode(desiredProductMode, skipAgentAvailableCheck));
    // Without a readable configuration the built-in defaults apply; but
    // something other than a file at its name (a FIFO, a folder) or a file
    // far larger than settings are is the user's to move away, not settings
    // to go without unnoticed.
    const TUInt32 configErr = GOrchidraConfig::ReadConfigFile();
    CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId, configErr);
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId,
             configErr == GFileSystem::kInvalidPath || configErr == GFile::kFileTooLarge, configErr);
    GOrchidraConfig::ApplyConfiguredLoggingLevels();

    GOrchidraConfig::EProductMode mode = desiredProductMode;
    if (desiredProductMode == GOrchidraConfig::eVeridane)
    {
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GOrchidraConfig::GetProductMode(mode));
    }
    GFileSystemSpec fsDatabase;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GetDatabaseSpec(mode, bUpgrade, fsDatabase));
    if (mode == GOrchidraConfig::eThinClient)
    {
        std::string address;
        TUInt16 port = 0;
        CHK_COND(GLogger::kLoggingLevel_Error, kLogId,
                 GOrchidraConfig::GetConfiguredServerSetting(address, port) != CoreErrorCodes::kSuccess,
                 GOrchidraSdk::kConfigFileInfoMissing);
    }

    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, connMgr.SetDatabase(fsDatabase, schemaDef));
    // Without an upgrade, a database of another version fails the
    // connection's version check below.
    if (bUpgrade)
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
                GOrchidraDatabaseUpgradeManager::GetSharedInstance().UpgradeSchema(fsDatabase));
    boost::shared_ptr<GSqliteDatabase> db;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, connMgr.GetDatabaseConnection(db, true, true));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, CheckDatabaseIntegrity(*db, fsDatabase));

    std::string userUuid;
    const TUInt32 err = GOrchidraSql::GetCachedUser(db, userUuid);
    if (err == CoreErrorCodes::kNotFound)
    {
        GLogger::GetSharedInstance().LogString("Opening vault database - no userUUID set");
    }
    else
    {
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, err);
        GLogger::GetSharedInstance().LogString("Opening vault database for user UUID: %s", userUuid.c_str());
    }
    return CoreErrorCodes::kSuccess;
}
}  // namespace

TUInt32 GOrchidraSdk::Initialize(GOrchidraConfig::EProductMode desiredProductMode, EDatabaseUpgrade upgrade,
                                 bool skipAgentAvailableCheck, ESDKHostType hostType, TUInt32 hostMajorVersion)
{
    GMutex& startupLock = StartupLock();
    GScopedManagedMemory managedMemory;
    if (gInitialized.load())
        return CoreErrorCodes::kSuccess;
    GScopedLock lock(startupLock, true, nullptr);
    if (!lock.IsLocked())
        return CoreErrorCodes::kError;
    if (gInitialized.load())
        return CoreErrorCodes::kSuccess;

    gHostType.store(hostType);
    gHostMajorVersion.store(hostMajorVersion);
    // Every client that archives or restores the vault starts here.
    GVaultArchiver::SetAgentShutdownHandler(&ShutdownAgentForVaultArchiver);
    GVaultArchiver::SetDatabaseUpgradeHandler(&UpgradeArchivedDatabase);
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, RunInitialize(desiredProductMode, upgrade, skipAgentAvailableCheck));
    gInitialized.store(true);
    return CoreErrorCodes::kSuccess;
}

void GOrchidraSdk::SetFullIntegrityCheckAtStart(bool always)
{
    gFullIntegrityCheck.store(always);
}

TUInt32 GOrchidraSdk::ReleaseDatabase()
{
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            GSqliteDatabaseConnMgr::GetSharedInstance().ClearDatabaseConnections());
    // The next Initialize registers and opens the database again.
    gInitialized.store(false);
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraSdk::InitializeDebugLog(GOrchidraConfig::EProductMode productMode, const std::string& logFileSubpath,
                                         TUInt32 maxFileSize, const std::string& version)
{
    std::string subpath = logFileSubpath;
    if (subpath.empty())
    {
        std::string processName;
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GProcessInfo::OSGetCurrentProcessName(processName));
        subpath = processName + "_SDK.log";
    }
    GFileSystemSpec logFile;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GOrchidraConfig::OSGetLogDirectory(productMode, logFile));
    logFile.AppendPathComponent(subpath);
    GFileSystemSpec logFolder(logFile);
    logFolder.RemoveLastPathComponent();
    const TUInt32 folderErr = GFileSystem::EnsureDirectory(logFolder);
    if (folderErr != 0)
        GUnusableLogReport::Tell(logFile, 0);
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, folderErr);
    GLogger& logger = GLogger::GetSharedInstance();
    GFileLogAppender* appender = new GFileLogAppender(logFile, maxFileSize, kLogFileBackups);
    GUnusableLogReport::Watch(*appender, logFile);
    logger.SetAppender(kSdkAppFileLogAppenderID, appender);

    std::string processName;
    (void)GProcessInfo::OSGetCurrentProcessName(processName);
    std::string versionText = version;
    if (versionText.empty())
        (void)GProcessInfo::OSGetCurrentProcessVersionString(versionText);
    logger.LogString("Starting %s...", (processName + " version " + versionText).c_str());
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraSdk::CreateAgentIF(boost::shared_ptr<GAgentIF>& agentIF, TUInt32 nPingTimeout)
{
    TUInt32 err = CoreErrorCodes::kError;
    for (TUInt32 attempt = 0; attempt < kAgentIFAttempts; ++attempt)
    {
        boost::shared_ptr<GAgentIF> link = boost::make_shared<GAgentIF>();
        err = link->Initialize(GOrchidraConfig::GetClientIPCIdentifier(), GOrchidraConfig::GetAgentIPCReceiverBaseName(),
                               nPingTimeout);
        if (err == CoreErrorCodes::kSuccess)
        {
            agentIF = link;
            return CoreErrorCodes::kSuccess;
        }
        // No agent to wait for.
        if (err == GIPCClient::kServiceUnavailable || err == GIPCClient::kMissingHost)
            break;
        if (attempt == 0)
        {
            GLogger::GetSharedInstance().LogError(kLogId, "Unable to initialize connection to Core: %s. Retrying.",
                                                  GetNameForErrorCode(err).c_str());
        }
        GSystem::OSSleep(kAgentIFRetryDelayMs);
    }
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, err);
    return err;
}

GOrchidraSdk::ESDKHostType GOrchidraSdk::GetSDKHostType()
{
    return gHostType.load();
}

TUInt32 GOrchidraSdk::GetHostMajorVersion()
{
    return gHostMajorVersion.load();
}

TUInt32 GOrchidraSdk::GetIsRunningWrongAgent(bool& isWrongAgent, GFileSystemSpec& runningAgent)
{
    return GOrchidraConfig::GetIsRunningWrongAgent(isWrongAgent, runningAgent);
}
