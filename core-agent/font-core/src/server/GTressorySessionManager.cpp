#include "GTressorySessionManager.h"

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GMutex.h"
#include "GOrchidraServerFacade.h"
#include "GOrchidraConfig.h"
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

TUInt32 GTressorySessionManager::GetIsLoggedIn(bool& bLoggedIn)
{
    bLoggedIn = false;
    bool isClient = false;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GOrchidraConfig::GetIsClient(isClient));
    if (!isClient)
    {
        bLoggedIn = true;
        return 0;
    }
    boost::shared_ptr<GSqliteDatabase> db;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            GSqliteDatabaseConnMgr::GetSharedInstance().GetDatabaseConnection(db, true, false));
    TUInt32 userID = 0;
    const TUInt32 err = GOrchidraSql::GetLoggedInUserID(db, userID);
    if (err == CoreErrorCodes::kNotFound)
        return 0;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, err);
    bLoggedIn = true;
    return 0;
}

// No font-server session in the stand-in (see the header).
TUInt32 GTressorySessionManager::GetLoggedInUserName(std::string&)
{
    CHK_FAIL(GLogger::kLoggingLevel_Debug, kLogId, GOrchidraServerFacade::kNotLoggedIn);
}

TUInt32 GTressorySessionManager::GetSessionID(std::string&, bool)
{
    CHK_FAIL(GLogger::kLoggingLevel_Debug, kLogId, GOrchidraServerFacade::kNotLoggedIn);
}

TUInt32 GTressorySessionManager::Logout()
{
    CHK_FAIL(GLogger::kLoggingLevel_Debug, kLogId, GOrchidraServerFacade::kNotLoggedIn);
}
