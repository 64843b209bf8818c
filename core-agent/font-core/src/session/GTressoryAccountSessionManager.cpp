#include "GTressoryAccountSessionManager.h"

#include "CoreErrorCodes.h"
#include "GBroadcastHelpers.h"
#include "GCheck.h"
#include "GFontClientMetrics.h"
#include "GFontServerProxy.h"
#include "GFontServerReplicationManager.h"
#include "GOrchidraConfig.h"
#include "GOrchidraServerFacade.h"
#include "GOrchidraSettingsTableDefs.h"
#include "GOrchidraSql.h"
#include "GScopedLock.h"
#include "GSqliteDatabaseConnMgr.h"
#include "GSystem.h"
#include "GTressoryServerFacade.h"

namespace
{
const char* const kLogId = "TressorySessionManager";
constexpr GLogger::LoggingLevel kError = GLogger::kLoggingLevel_Error;
constexpr GLogger::LoggingLevel kWarning = GLogger::kLoggingLevel_Warning;
constexpr GLogger::LoggingLevel kInfo = GLogger::kLoggingLevel_Info;
constexpr GLogger::LoggingLevel kDebug = GLogger::kLoggingLevel_Debug;

// An expired session is a state the caller acts on, already logged at Warning.
GLogger::LoggingLevel LevelOf(TUInt32 err)
{
    return err == GTressorySessionManager::kSessionExpired ? kWarning : kError;
}
}  // namespace

const std::string GTressoryAccountSessionManager::kEmptyPassword;

GTressoryAccountSessionManager::GTressoryAccountSessionManager() = default;
GTressoryAccountSessionManager::~GTressoryAccountSessionManager() = default;

// ---- Login and logout ----

TUInt32 GTressoryAccountSessionManager::Login(const std::string& userName, const std::string& password,
                                              std::string& storedUUID, std::string& serverUUID)
{
    const bool isRefresh = password.empty();
    {
        // Waits for whoever holds the session, but holds nothing while it runs.
        GScopedLock lock(mSessionLock, true, nullptr);
        CHK_LOCK(kError, kLogId, lock);
    }
    std::string sessionText;
    CHK_ERR(kError, kLogId, GetServerSession(userName, password, sessionText));
    GTressoryLoginSession session;
    CHK_ERR(kError, kLogId, ParseSession(sessionText, session));

    const TUInt32 ownerErr = GetCachedUser(storedUUID);
    serverUUID = session.GetUserUUID();
    if (ownerErr == CoreErrorCodes::kSuccess && serverUUID != storedUUID)
    {
        GLogger::GetSharedInstance().LogError(kLogId, "Quorvel UUID Mismatch. Vault UUID: %s UUID sent from server: %s",
                                              storedUUID.c_str(), serverUUID.c_str());
        CHK_ERR(kError, kLogId, DeleteCachedSession());
        CHK_FAIL(kError, kLogId, kDatabaseSessionMismatch);
    }
    if (ownerErr != CoreErrorCodes::kNotFound)
        CHK_ERR(kError, kLogId, ownerErr);

    CHK_ERR(kError, kLogId, SetCachedUser(serverUUID, session.GetUsername()));
    CHK_ERR(kError, kLogId, SetCachedSession(session, sessionText));
    // A refresh is the same session going on: replication keeps its schedule.
    if (!isRefresh)
        CHK_ERR(kError, kLogId, GFontServerReplicationManager::GetSharedInstance().RegisterTasks());
    return CoreErrorCodes::kSuccess;
}

TUInt32 GTressoryAccountSessionManager::RefreshSession()
{
    bool haveSession = false;
    {
        GScopedLock lock(mSessionLock, true, nullptr);
        CHK_LOCK(kError, kLogId, lock);
        haveSession = !mSession.GetSessionID().empty();
    }
    // After a restart only the stored envelope knows the session.
    if (!haveSession)
    {
        GTressoryLoginSession stored;
        const TUInt32 err = GetCachedSession(stored, false);
        if (err != CoreErrorCodes::kNotFound)
            CHK_ERR(LevelOf(err), kLogId, err);
        if (err == CoreErrorCodes::kSuccess)
        {
            GScopedLock lock(mSessionLock, true, nullptr);
            CHK_LOCK(kError, kLogId, lock);
            mSession = stored;
        }
    }
    std::string userName;
    {
        GScopedLock lock(mSessionLock, true, nullptr);
        CHK_LOCK(kError, kLogId, lock);
        userName = mSession.GetUsername();
    }
    CHK_COND(kError, kLogId, userName.empty(), CoreErrorCodes::kError);

    std::string storedUUID;
    std::string serverUUID;
    CHK_ERR(kError, kLogId, Login(userName, kEmptyPassword, storedUUID, serverUUID));
    // The client decides by its preferences and its last report whether to send.
    CHK_ERR_LOG(kError, kLogId, GetFontServerProxy().SendMetrics(GFontClientMetrics()));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GTressoryAccountSessionManager::GetServerSession(const std::string& userName, const std::string& password,
                                                         std::string& sessionText)
{
    std::string url;
    if (password.empty())
    {
        GScopedLock lock(mSessionLock, true, nullptr);
        CHK_LOCK(kError, kLogId, lock);
        url = mSession.GetSessionLink();
    }
    else
    {
        url = GOrchidraConfig::GetAuthServiceURL();
    }
    return GetFontServerProxy().GetServerSession(userName, password, url, sessionText);
}

TUInt32 GTressoryAccountSessionManager::Logout()
{
    TUInt32 result = CoreErrorCodes::kSuccess;
    std::string link;
    {
        GScopedLock lock(mSessionLock, true, nullptr);
        if (lock.IsLocked())
            link = mSession.GetSessionLink();
        else
            result = GScopedLock::kFailedToAcquireLock;
        CHK_LOCK_LOG(kError, kLogId, lock);
    }
    if (result == CoreErrorCodes::kSuccess)
    {
        result = GetFontServerProxy().Logout(link);
        CHK_ERR_LOG(kError, kLogId, result);
    }
    // The local session ends whatever the server said.
    CHK_ERR_LOG(kError, kLogId, DeleteCachedSession());
    return result;
}

TUInt32 GTressoryAccountSessionManager::ForceLogout(const std::string& userName, const std::string& password)
{
    CHK_ERR(kError, kLogId, GetFontServerProxy().ForceLogout(userName, password));
    return CoreErrorCodes::kSuccess;
}

// ---- The login state ----

TUInt32 GTressoryAccountSessionManager::GetIsLoggedIn(bool& bLoggedIn)
{
    bLoggedIn = false;
    bool isClient = false;
    CHK_ERR(kError, kLogId, GOrchidraConfig::GetIsClient(isClient));
    if (isClient)
        return GetIsLoggedInWithoutAccount(bLoggedIn);

    GTressoryLoginSession session;
    const TUInt32 err = GetCachedSession(session, false);
    if (err == CoreErrorCodes::kSuccess)
    {
        bLoggedIn = true;
        GScopedLock lock(mSessionLock, true, nullptr);
        CHK_LOCK(kError, kLogId, lock);
        mSession = session;
        return CoreErrorCodes::kSuccess;
    }
    if (err == CoreErrorCodes::kNotFound)
    {
        CHK_FAIL_LOG(kInfo, kLogId, err);
        return CoreErrorCodes::kSuccess;
    }
    // An envelope of another machine or product: nobody is logged in here.
    if (err == kDecryptionFailed)
        return CoreErrorCodes::kSuccess;
    if (err == kSessionExpired)
    {
        CHK_ERR_LOG(kError, kLogId, Logout());
        CHK_ERR_LOG(kError, kLogId, GBroadcastHelpers::BroadcastTressoryLogout(kSessionExpired));
        return kSessionExpired;
    }
    CHK_ERR(kError, kLogId, err);
    return err;
}

TUInt32 GTressoryAccountSessionManager::GetLoggedInUserName(std::string& userName)
{
    std::string name;
    {
        GScopedLock lock(mSessionLock, true, nullptr);
        CHK_LOCK(kError, kLogId, lock);
        name = mSession.GetUsername();
    }
    CHK_COND(kDebug, kLogId, name.empty(), GOrchidraServerFacade::kNotLoggedIn);
    userName = name;
    return CoreErrorCodes::kSuccess;
}

TUInt32 GTressoryAccountSessionManager::GetSessionRefreshTime(GDateTime& refreshTime)
{
    refreshTime = GDateTime::kEmptyDateTime;
    bool bLoggedIn = false;
    const TUInt32 err = GetIsLoggedIn(bLoggedIn);
    CHK_ERR(LevelOf(err), kLogId, err);
    CHK_TRUE(kDebug, kLogId, bLoggedIn, GOrchidraServerFacade::kNotLoggedIn);
    GScopedLock lock(mSessionLock, true, nullptr);
    CHK_LOCK(kError, kLogId, lock);
    refreshTime = mSession.GetSessionRefreshDate();
    return CoreErrorCodes::kSuccess;
}

TUInt32 GTressoryAccountSessionManager::GetSessionRefreshRetryTime(GDateTime& retryTime)
{
    GScopedLock lock(mSessionLock, true, nullptr);
    CHK_LOCK(kError, kLogId, lock);
    retryTime = GDateTime::kEmptyDateTime;
    if (mSession.GetUsername().empty())
        return CoreErrorCodes::kSuccess;
    GDateTime now;
    CHK_ERR(kError, kLogId, GetCurrentDateTime(now));
    TUInt64 seconds = 0;
    CHK_ERR(kError, kLogId, now.GetSecondsSince1970(seconds));
    retryTime = GDateTime(seconds + mSession.GetRefreshRetryMinutes() * 60);
    return CoreErrorCodes::kSuccess;
}

TUInt32 GTressoryAccountSessionManager::GetSyncIntervalSeconds(TUInt64& seconds)
{
    seconds = 0;
    bool bLoggedIn = false;
    const TUInt32 err = GetIsLoggedIn(bLoggedIn);
    CHK_ERR(LevelOf(err), kLogId, err);
    CHK_TRUE(kDebug, kLogId, bLoggedIn, GOrchidraServerFacade::kNotLoggedIn);
    GScopedLock lock(mSessionLock, true, nullptr);
    CHK_LOCK(kError, kLogId, lock);
    seconds = mSession.GetSyncIntervalSeconds();
    return CoreErrorCodes::kSuccess;
}

TUInt32 GTressoryAccountSessionManager::GetSessionID(std::string& sessionID, bool forLogout)
{
    sessionID.clear();
    if (forLogout)
    {
        // The logout request names the stored session, expired or not.
        GTressoryLoginSession stored;
        CHK_ERR(kError, kLogId, GetCachedSession(stored, true));
        sessionID = stored.GetSessionID();
        return CoreErrorCodes::kSuccess;
    }
    bool bLoggedIn = false;
    const TUInt32 err = GetIsLoggedIn(bLoggedIn);
    CHK_ERR(LevelOf(err), kLogId, err);
    CHK_TRUE(kDebug, kLogId, bLoggedIn, GOrchidraServerFacade::kNotLoggedIn);
    GScopedLock lock(mSessionLock, true, nullptr);
    CHK_LOCK(kError, kLogId, lock);
    sessionID = mSession.GetSessionID();
    return CoreErrorCodes::kSuccess;
}

TUInt32 GTressoryAccountSessionManager::CheckSessionForExpiration(const GTressoryLoginSession& session)
{
    GDateTime now;
    CHK_ERR(kError, kLogId, GetCurrentDateTime(now));
    CHK_COND(kWarning, kLogId, session.GetSessionExpirationDate() < now, kSessionExpired);
    return CoreErrorCodes::kSuccess;
}

// ---- The stored state ----

TUInt32 GTressoryAccountSessionManager::GetCachedSession(GTressoryLoginSession& session, bool forLogout)
{
    TDatabasePtr db;
    CHK_ERR(kError, kLogId, GetDatabase(db));
    std::string sessionText;
    CHK_ERR(kDebug, kLogId, GOrchidraSql::GetTressoryServerSessionInfo(db, sessionText));
    GTressoryLoginSession scratch;
    CHK_ERR(kError, kLogId, ParseStoredSession(sessionText, scratch));
    if (!forLogout)
    {
        const TUInt32 err = CheckSessionForExpiration(scratch);
        CHK_ERR(LevelOf(err), kLogId, err);
    }
    session = scratch;
    return CoreErrorCodes::kSuccess;
}

TUInt32 GTressoryAccountSessionManager::ParseStoredSession(const std::string& sessionText,
                                                           GTressoryLoginSession& session)
{
    std::string productID;
    CHK_ERR(kError, kLogId, GetProductID(productID));
    std::string key;
    (void)GOrchidraConfig::GetSessionVerificationKey(key);
    {
        GScopedLock lock(mParseCacheLock, true, nullptr);
        CHK_LOCK(kError, kLogId, lock);
        if (!mParsedText.empty() && mParsedText == sessionText && mParsedProductID == productID && mParsedKey == key)
        {
            session = mParsedSession;
            return CoreErrorCodes::kSuccess;
        }
    }
    CHK_ERR(kError, kLogId, ParseSession(sessionText, session));
    GScopedLock lock(mParseCacheLock, true, nullptr);
    CHK_LOCK(kError, kLogId, lock);
    mParsedText = sessionText;
    mParsedProductID = productID;
    mParsedKey = key;
    mParsedSession = session;
    return CoreErrorCodes::kSuccess;
}

TUInt32 GTressoryAccountSessionManager::SetCachedSession(const GTressoryLoginSession& session,
                                                         const std::string& sessionText)
{
    TDatabasePtr db;
    CHK_ERR(kError, kLogId, GetDatabase(db));
    CHK_ERR(kError, kLogId, GOrchidraSql::SetTressoryServerSessionInfo(db, sessionText));
    GScopedLock lock(mSessionLock, true, nullptr);
    CHK_LOCK(kError, kLogId, lock);
    mSession = session;
    return CoreErrorCodes::kSuccess;
}

TUInt32 GTressoryAccountSessionManager::DeleteCachedSession()
{
    {
        GScopedLock lock(mSessionLock, true, nullptr);
        CHK_LOCK(kError, kLogId, lock);
        mSession.Clear();
    }
    TDatabasePtr db;
    CHK_ERR(kError, kLogId, GetDatabase(db));
    CHK_ERR(kError, kLogId, GOrchidraSql::DeleteTressoryServerSessionInfo(db));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GTressoryAccountSessionManager::GetCachedUser(std::string& userUUID)
{
    TDatabasePtr db;
    CHK_ERR(kError, kLogId, GetDatabase(db));
    CHK_ERR(kDebug, kLogId, GOrchidraSql::GetCachedUser(db, userUUID));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GTressoryAccountSessionManager::SetCachedUser(const std::string& userUUID, const std::string& userName)
{
    std::string owner;
    const TUInt32 ownerErr = GetCachedUser(owner);
    CHK_COND(kError, kLogId, userUUID.empty(), CoreErrorCodes::kInvalidParam);
    TDatabasePtr db;
    CHK_ERR(kError, kLogId, GetDatabase(db));
    // The first account to log in owns the vault for good.
    if (ownerErr == CoreErrorCodes::kNotFound)
        CHK_ERR(kError, kLogId, GOrchidraSql::SetSettingsValue(db, GSettingsTableDef::GetUserIdKey(), userUUID));
    CHK_ERR(kError, kLogId, GOrchidraSql::SetSettingsValue(db, GSettingsTableDef::GetUserNameKey(), userName));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GTressoryAccountSessionManager::GetCachedUserName(std::string& userName)
{
    return GTressoryServerFacade::GetCachedLoggedInUser(userName);
}

// ---- Seams ----

TUInt32 GTressoryAccountSessionManager::GetDatabase(TDatabasePtr& db)
{
    CHK_ERR(kError, kLogId, GSqliteDatabaseConnMgr::GetSharedInstance().GetDatabaseConnection(db, true, false));
    return CoreErrorCodes::kSuccess;
}

GFontServerProxy& GTressoryAccountSessionManager::GetFontServerProxy()
{
    return GFontServerProxy::GetSharedInstance();
}

TUInt32 GTressoryAccountSessionManager::GetCurrentDateTime(GDateTime& now)
{
    now = GDateTime::OSGetCurrentDateTime();
    return CoreErrorCodes::kSuccess;
}

TUInt32 GTressoryAccountSessionManager::GetMachineID(std::string& machineID)
{
    return GSystem::GetMachineID(machineID);
}

TUInt32 GTressoryAccountSessionManager::GetProductID(std::string& productID)
{
    productID = GOrchidraConfig::GetProductID();
    return CoreErrorCodes::kSuccess;
}
