#include "GRestFontServerProxy.h"

#include "CoreErrorCodes.h"
#include "GAgentNotificationManager.h"
#include "GCheck.h"
#include "GFontServerConstants.h"
#include "GLogger.h"
#include "GOrchidraConfig.h"
#include "GOrchidraFacadeConstants.h"
#include "GOrchidraServerFacade.h"
#include "GString.h"
#include "GStringUtils.h"
#include "GSystem.h"
#include "GTressoryServerFacade.h"
#include "GTressorySessionManager.h"
#include "RestfulMapperApi.h"

namespace
{
const char* const kLogId = "FontServerProxy";
constexpr GLogger::LoggingLevel kError = GLogger::kLoggingLevel_Error;
constexpr GLogger::LoggingLevel kInfo = GLogger::kLoggingLevel_Info;
// No default: without it only the system's authorities are trusted.
const char* const kCloudCAFileKey = "font-manager.cloud-ca-file";

// Nobody logged in is an expected state, not a fault.
GLogger::LoggingLevel LevelOf(TUInt32 err)
{
    return err == GOrchidraServerFacade::kNotLoggedIn ? kInfo : kError;
}
}  // namespace

GRestFontServerProxy::GRestFontServerProxy() : GLocalOnlyFontServerProxy()
{
    SetIsOnline(true);
    restful_mapper::Api::set_url(GOrchidraConfig::GetBaseServiceURL());
    // A service behind a private authority names its certificates (a PEM
    // file); they join the system's store.
    std::string caFile;
    if (GOrchidraConfig::GetConfigFileSetting(kCloudCAFileKey, caFile) == CoreErrorCodes::kSuccess && !caFile.empty())
    {
        GHTTP::SSettings settings = GHTTP::GetSettings();
        settings.extraCAFile = caFile;
        GHTTP::SetSettings(settings);
    }
    RegisterRestfulMapperCallbacks();
}

GRestFontServerProxy::~GRestFontServerProxy() = default;

void GRestFontServerProxy::RegisterRestfulMapperCallbacks()
{
    using restful_mapper::Api;
    Api::get_callback = [](const std::string& url, TByteVector& response, TUInt32& status,
                           THTTPHeaders& responseHeaders, const THTTPHeaders& requestHeaders)
    { return GHTTP::Get(url, response, status, responseHeaders, requestHeaders); };
    Api::put_callback = [](const std::string& url, const TByteVector& body, TByteVector& response, TUInt32& status,
                           const THTTPHeaders& requestHeaders)
    { return GHTTP::Put(url, body, response, status, requestHeaders); };
    Api::post_callback = &GHTTP::Post;
    Api::patch_callback = &GHTTP::Patch;
    Api::delete_callback = &GHTTP::Delete;
    Api::url_escape_callback = &GStringUtils::EscapeURLComponent;
    Api::json_escape_callback = &GStringUtils::EscapeJSON;
    Api::get_etag_callback = &GRestFontServerProxy::GetETagFromDatabase;
}

bool GRestFontServerProxy::TestConnection()
{
    TByteVector body;
    TUInt32 status = 0;
    THTTPHeaders responseHeaders;
    const TUInt32 err = GHTTP::Get(GOrchidraConfig::GetBaseServiceURL(), body, status, responseHeaders);
    if (err == GHTTP::kFailedToConnectToHost)
        (void)HandleOffline();
    else
        (void)HandleOnline();
    return IsOnline();
}

// ---- Headers and accessors ----

TUInt32 GRestFontServerProxy::GetAuthHeaders(THTTPHeaders& headers, bool forLogout)
{
    std::string userName;
    const TUInt32 userErr = GetUserName(userName);
    CHK_ERR(LevelOf(userErr), kLogId, userErr);
    std::string machineID;
    CHK_ERR(kError, kLogId, GetMachineID(machineID));
    std::string sessionID;
    CHK_ERR(kError, kLogId, GetSessionID(sessionID, forLogout));

    headers.clear();
    headers[GFontServerConstants::GetUserNameHeader()] = userName;
    headers[GFontServerConstants::GetSessionIDHeader()] = sessionID;
    headers[GFontServerConstants::GetMachineIDHeader()] = machineID;
    headers[GFontServerConstants::GetProductIDHeader()] = GOrchidraConfig::GetProductID();
    return CoreErrorCodes::kSuccess;
}

GTressorySessionManager& GRestFontServerProxy::GetTressorySessionManager()
{
    return GTressorySessionManager::GetSharedInstance();
}

TUInt32 GRestFontServerProxy::GetSessionID(std::string& sessionID, bool forLogout)
{
    GTressorySessionManager& sessionManager = GetTressorySessionManager();
    CHK_ERR(kError, kLogId, sessionManager.GetSessionID(sessionID, forLogout));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GRestFontServerProxy::GetUserName(std::string& userName)
{
    GTressorySessionManager& sessionManager = GetTressorySessionManager();
    const TUInt32 err = sessionManager.GetLoggedInUserName(userName);
    CHK_ERR(LevelOf(err), kLogId, err);
    return CoreErrorCodes::kSuccess;
}

TUInt32 GRestFontServerProxy::GetMachineID(std::string& machineID)
{
    return GSystem::GetMachineID(machineID);
}

TUInt32 GRestFontServerProxy::GetProductID(std::string& productID)
{
    productID = GOrchidraConfig::GetProductID();
    return CoreErrorCodes::kSuccess;
}

// ---- Online state ----

TUInt32 GRestFontServerProxy::HandleOnline()
{
    if (!ExchangeOnline(true))
        return CoreErrorCodes::kSuccess;
    CHK_ERR(kError, kLogId, SendOnlineStateChangeNotification(true));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GRestFontServerProxy::HandleOffline()
{
    if (!ExchangeOnline(false))
        return CoreErrorCodes::kSuccess;
    CHK_ERR(kError, kLogId, SendOnlineStateChangeNotification(false));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GRestFontServerProxy::SendOnlineStateChangeNotification(bool isOnline)
{
    GAgentNotificationManager& mgr = GAgentNotificationManager::GetSharedInstance();
    if (isOnline)
        CHK_ERR(kError, kLogId,
                mgr.PostNotification(GOrchidraServerFacadeConstants::GetNotificationAction_online(), nullptr));
    else
        CHK_ERR(kError, kLogId,
                mgr.PostNotification(GOrchidraServerFacadeConstants::GetNotificationAction_offline(), nullptr));
    return CoreErrorCodes::kSuccess;
}

// ---- Raw verbs ----

namespace
{
// Any answer counts as online; only a failure to reach the host goes offline.
TUInt32 FinishRawVerb(GRestFontServerProxy& proxy, TUInt32 _errHTTP)
{
    if (_errHTTP == GHTTP::kFailedToConnectToHost)
    {
        CHK_ERR_LOG(kError, kLogId, proxy.HandleOffline());
        return GFontServerProxy::kFailedToConnect;
    }
    CHK_ERR_LOG(kError, kLogId, proxy.HandleOnline());
    CHK_ERR(kError, kLogId, _errHTTP);
    return CoreErrorCodes::kSuccess;
}
}  // namespace

TUInt32 GRestFontServerProxy::HttpGet(const std::string& url, TByteVector& body, TUInt32& status,
                                      const THTTPHeaders& headers)
{
    THTTPHeaders responseHeaders;
    return FinishRawVerb(*this, GHTTP::Get(url, body, status, responseHeaders, headers));
}

TUInt32 GRestFontServerProxy::HttpPost(const std::string& url, const TByteVector& body, TByteVector& response,
                                       TUInt32& status, const THTTPHeaders& headers)
{
    return FinishRawVerb(*this, GHTTP::Post(url, body, response, status, headers));
}

TUInt32 GRestFontServerProxy::HttpDelete(const std::string& url, TUInt32& status, const THTTPHeaders& headers)
{
    return FinishRawVerb(*this, GHTTP::Delete(url, status, headers));
}

// ---- Session calls ----

TUInt32 GRestFontServerProxy::GetServerSession(const std::string& userName, const std::string& password,
                                               const std::string& url, std::string& response)
{
    CHK_COND(kError, kLogId, url.empty(), CoreErrorCodes::kError);
    std::string machineID;
    CHK_ERR(kError, kLogId, GetMachineID(machineID));
    THTTPHeaders headers;
    headers[GFontServerConstants::GetUserNameHeader()] = userName;
    headers[GFontServerConstants::GetMachineIDHeader()] = machineID;
    headers[GFontServerConstants::GetProductIDHeader()] = GOrchidraConfig::GetProductID();

    TByteVector body;
    TByteVector answer;
    TUInt32 status = 0;
    TUInt32 err = 0;
    if (!password.empty())
    {
        headers[GFontServerConstants::GetPasswordHeader()] = password;
        err = HttpPost(url, body, answer, status, headers);
    }
    else
    {
        err = HttpGet(url, answer, status, headers);
    }
    if (err == kFailedToConnect)
    {
        status = GHTTP::kFailedToConnectToHost;
        err = 0;
    }
    CHK_ERR(kError, kLogId, err);
    response = GString::OSUtf8ToUtf8(answer);

    switch (status)
    {
        case GHTTP::kFailedToConnectToHost:
            return GTressorySessionManager::kConnectionFailed;
        case 200:
            return CoreErrorCodes::kSuccess;
        case 400:
        case 404:
            return GTressorySessionManager::kSessionExpired;
        case 401:
            return GTressorySessionManager::kSignInFailed;
        case 410:
            return GTressoryServerFacade::kIncompatibleClient;
        case 503:
            return GTressorySessionManager::kServiceUnavailable;
        default:
            return GTressorySessionManager::kInternalServerError;
    }
}

TUInt32 GRestFontServerProxy::Logout(const std::string& sessionURL)
{
    TUInt32 statusCode = 200;
    THTTPHeaders headers;
    CHK_ERR(kError, kLogId, GetAuthHeaders(headers, true));
    TUInt32 err = HttpDelete(sessionURL, statusCode, headers);
    if (err == kFailedToConnect)
        return GTressorySessionManager::kConnectionFailed;
    CHK_ERR(kError, kLogId, err);
    // A session the server no longer knows counts as ended.
    if (statusCode == 200 || statusCode == 404)
        return CoreErrorCodes::kSuccess;
    if (statusCode == 400)
        return GTressorySessionManager::kUnknownError;
    return GTressorySessionManager::kInternalServerError;
}

TUInt32 GRestFontServerProxy::ForceLogout(const std::string& userName, const std::string& password)
{
    const std::string apiURL = GOrchidraConfig::GetAuthServiceURL();
    TUInt32 statusCode = 200;
    THTTPHeaders headers;
    headers[GFontServerConstants::GetUserNameHeader()] = userName;
    headers[GFontServerConstants::GetPasswordHeader()] = password;
    headers[GFontServerConstants::GetProductIDHeader()] = GOrchidraConfig::GetProductID();
    CHK_ERR(kError, kLogId, HttpDelete(apiURL, statusCode, headers));
    switch (statusCode)
    {
        case 200:
            return CoreErrorCodes::kSuccess;
        case 400:
            return GTressorySessionManager::kUnknownError;
        case 401:
            return GTressorySessionManager::kSignInFailed;
        default:
            return GTressorySessionManager::kInternalServerError;
    }
}
