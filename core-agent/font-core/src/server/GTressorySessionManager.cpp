#include "GTressorySessionManager.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GMutex.h"
#include "GOrchidraConfig.h"
#include "GOrchidraServerFacade.h"
#include "GOrchidraSql.h"
#include "GScopedLock.h"
#include "GSqliteDatabaseConnMgr.h"

namespace
{
const char* const kLogId = "TressorySessionManager";

GMutex& InstanceLock()
{
    static GMutex lock;
    return lock;
}

std::shared_ptr<GTressorySessionManager>& Instance()
{
    static std::shared_ptr<GTressorySessionManager> instance;
    return instance;
}

// A vault folder that exists must be the running user's; one not made yet
// will be, by this agent.
bool IsVaultOfRunningUser()
{
    std::string vaultFolder;
    if (GOrchidraConfig::GetVaultDirectory(vaultFolder) != 0 || vaultFolder.empty())
        return true;
    struct stat info = {};
    if (::stat(vaultFolder.c_str(), &info) != 0)
        return errno == ENOENT;
    return info.st_uid == ::geteuid();
}
}  // namespace

GTressorySessionManager& GTressorySessionManager::GetSharedInstance()
{
    GScopedLock lock(InstanceLock(), true, nullptr);
    std::shared_ptr<GTressorySessionManager>& instance = Instance();
    if (!instance)
        instance = std::make_shared<GTressorySessionManager>();
    return *instance;
}

void GTressorySessionManager::SetSharedInstance(const std::shared_ptr<GTressorySessionManager>& manager)
{
    GScopedLock lock(InstanceLock(), true, nullptr);
    Instance() = manager;
}

TUInt32 GTressorySessionManager::GetIsLoggedInWithoutAccount(bool& bLoggedIn)
{
    bLoggedIn = false;
    bool isClient = false;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GOrchidraConfig::GetIsClient(isClient));
    if (!isClient)
    {
        bLoggedIn = IsVaultOfRunningUser();
        return CoreErrorCodes::kSuccess;
    }
    boost::shared_ptr<GSqliteDatabase> db;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            GSqliteDatabaseConnMgr::GetSharedInstance().GetDatabaseConnection(db, true, false));
    TUInt32 userID = 0;
    const TUInt32 err = GOrchidraSql::GetLoggedInUserID(db, userID);
    if (err == CoreErrorCodes::kNotFound)
        return CoreErrorCodes::kSuccess;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, err);
    bLoggedIn = true;
    return CoreErrorCodes::kSuccess;
}

// ---- Without an account: no request leaves the agent ----

TUInt32 GTressorySessionManager::Login(const std::string&, const std::string&, std::string& storedUUID,
                                       std::string& serverUUID)
{
    storedUUID.clear();
    serverUUID.clear();
    CHK_FAIL(GLogger::kLoggingLevel_Info, kLogId, kConnectionFailed);
}

TUInt32 GTressorySessionManager::Logout()
{
    CHK_FAIL(GLogger::kLoggingLevel_Debug, kLogId, GOrchidraServerFacade::kNotLoggedIn);
}

TUInt32 GTressorySessionManager::ForceLogout(const std::string&, const std::string&)
{
    CHK_FAIL(GLogger::kLoggingLevel_Info, kLogId, kConnectionFailed);
}

TUInt32 GTressorySessionManager::GetIsLoggedIn(bool& bLoggedIn)
{
    return GetIsLoggedInWithoutAccount(bLoggedIn);
}

TUInt32 GTressorySessionManager::GetLoggedInUserName(std::string&)
{
    CHK_FAIL(GLogger::kLoggingLevel_Debug, kLogId, GOrchidraServerFacade::kNotLoggedIn);
}

TUInt32 GTressorySessionManager::RefreshSession()
{
    CHK_FAIL(GLogger::kLoggingLevel_Debug, kLogId, GOrchidraServerFacade::kNotLoggedIn);
}

TUInt32 GTressorySessionManager::GetSessionRefreshTime(GDateTime& refreshTime)
{
    refreshTime = GDateTime::kEmptyDateTime;
    CHK_FAIL(GLogger::kLoggingLevel_Debug, kLogId, GOrchidraServerFacade::kNotLoggedIn);
}

TUInt32 GTressorySessionManager::GetSessionRefreshRetryTime(GDateTime& retryTime)
{
    retryTime = GDateTime::kEmptyDateTime;
    return CoreErrorCodes::kSuccess;
}

TUInt32 GTressorySessionManager::GetSyncIntervalSeconds(TUInt64& seconds)
{
    seconds = 0;
    CHK_FAIL(GLogger::kLoggingLevel_Debug, kLogId, GOrchidraServerFacade::kNotLoggedIn);
}

TUInt32 GTressorySessionManager::GetSessionID(std::string& sessionID, bool)
{
    sessionID.clear();
    CHK_FAIL(GLogger::kLoggingLevel_Debug, kLogId, GOrchidraServerFacade::kNotLoggedIn);
}
