// The model-call guard: every REST-layer call of the client runs inside
// CallModel, which maps what the layer threw to one code.

#include <stdexcept>

#include "CoreErrorCodes.h"
#include "GBroadcastHelpers.h"
#include "GCheck.h"
#include "GLogger.h"
#include "GRestFontServerProxy.h"
#include "GTressoryServerFacade.h"
#include "GTressorySessionManager.h"
#include "RestfulMapperApi.h"

namespace
{
const char* const kLogId = "FontServerProxy";
constexpr GLogger::LoggingLevel kError = GLogger::kLoggingLevel_Error;

enum EOnlineEffect
{
    kOnline_Unchanged,
    kOnline_GoOnline,
    kOnline_GoOffline
};

// What an answer's status means; statuses not listed are kUnknownError.
struct SStatusRow
{
    int status;
    TUInt32 code;
    EOnlineEffect online;
    // The server refused the session: end it and tell the clients.
    bool endsSession;
};

const SStatusRow kStatusTable[] = {
    {200, CoreErrorCodes::kSuccess, kOnline_Unchanged, false},
    {201, CoreErrorCodes::kSuccess, kOnline_Unchanged, false},
    {304, GFontServerProxy::kServerDataNotChanged, kOnline_GoOnline, false},
    {400, GFontServerProxy::kBadRequest, kOnline_Unchanged, false},
    {401, GTressoryServerFacade::kSessionDeleted, kOnline_Unchanged, true},
    {403, GFontServerProxy::kForbidden, kOnline_Unchanged, false},
    {404, CoreErrorCodes::kNotFound, kOnline_Unchanged, false},
    {410, GTressoryServerFacade::kIncompatibleClient, kOnline_Unchanged, true},
    {413, GFontServerProxy::kRequestEntityTooLarge, kOnline_Unchanged, false},
    {500, GFontServerProxy::kServerError, kOnline_Unchanged, false},
    {502, GFontServerProxy::kFailedToConnect, kOnline_GoOffline, false},
    {503, GFontServerProxy::kServerUnavailable, kOnline_Unchanged, false},
    {504, GFontServerProxy::kFailedToConnect, kOnline_GoOffline, false},
};

const SStatusRow* FindStatusRow(int status)
{
    for (const SStatusRow& row : kStatusTable)
        if (row.status == status)
            return &row;
    return nullptr;
}
}  // namespace

TUInt32 GRestFontServerProxy::HandleResponseStatus(int status)
{
    GLogger& logger = GLogger::GetSharedInstance();
    const SStatusRow* row = FindStatusRow(status);
    if (row == nullptr)
    {
        logger.Log(kLogId, kError, "Font Metadata request error: %d", status);
        return kUnknownError;
    }
    if (row->online == kOnline_GoOnline)
        CHK_ERR_LOG(kError, kLogId, HandleOnline());
    else if (row->online == kOnline_GoOffline)
        CHK_ERR_LOG(kError, kLogId, HandleOffline());
    if (row->code == kServerDataNotChanged)
        logger.Log(kLogId, GLogger::kLoggingLevel_Debug, "Server returned 304 - Not Modified");
    if (row->endsSession)
    {
        CHK_ERR_LOG(kError, kLogId, GTressorySessionManager::GetSharedInstance().Logout());
        CHK_ERR_LOG(kError, kLogId, GBroadcastHelpers::BroadcastTressoryLogout(row->code));
    }
    return row->code;
}

TUInt32 GRestFontServerProxy::CallModel(const std::function<void()>& call)
{
    TUInt32 err = CoreErrorCodes::kSuccess;
    try
    {
        call();
        CHK_ERR_LOG(kError, kLogId, HandleOnline());
        return CoreErrorCodes::kSuccess;
    }
    catch (const restful_mapper::TModuleErrorCodeError& e)
    {
        if (e.error() == GHTTP::kFailedToConnectToHost)
        {
            CHK_ERR_LOG(kError, kLogId, HandleOffline());
            err = kFailedToConnect;
        }
        else
        {
            err = kUnknownError;
        }
    }
    catch (const restful_mapper::ApiError& e)
    {
        err = HandleResponseStatus(e.code());
        // Success and an unchanged resource are no faults.
        if (err == CoreErrorCodes::kSuccess)
            return err;
        if (err == kServerDataNotChanged)
            CHK_ERR(GLogger::kLoggingLevel_Debug, kLogId, kServerDataNotChanged);
    }
    catch (const std::runtime_error& e)
    {
        GLogger::GetSharedInstance().Log(kLogId, kError, "Font Metadata request error: '%s'", e.what());
        err = kServerError;
    }
    CHK_ERR(kError, kLogId, err);
    return err;
}
