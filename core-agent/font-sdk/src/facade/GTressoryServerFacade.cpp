#include "GTressoryServerFacade.h"

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GFontServerConstants.h"
#include "GKVMessage.h"
#include "GOrchidraSettingsTableDefs.h"
#include "GOrchidraServerFacade.h"
#include "GOrchidraSql.h"
#include "GSqliteDatabaseConnMgr.h"

namespace
{
const char* const kLogId = "TressoryServerFacade";
typedef GFontServerConstants S;

// The agent's session-manager class and this class, in the error layout's
// low 24 bits; the ordinal in the top byte stays.
const TUInt32 kSessionManagerClassBits = 0x004019;
const TUInt32 kFacadeClassBits = 0x00200F;

// The session-manager codes that have a counterpart here (the mismatch of
// the cached and the account's user has none).
constexpr TUInt32 kTranslatedOrdinals[] = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x0B, 0x0C};

GKVMessage Request(const std::string& action)
{
    GKVMessage request;
    request.SetMessageAction(action);
    return request;
}
}  // namespace

GTressoryServerFacade::GTressoryServerFacade(const boost::shared_ptr<GOrchidraFacade>& facade)
    : GOrchidraSubFacade(facade)
{
}

GTressoryServerFacade::~GTressoryServerFacade() = default;

TUInt32 GTressoryServerFacade::TranslateError(TUInt32 code)
{
    if ((code & 0x00FFFFFF) != kSessionManagerClassBits)
        return code;
    const TUInt32 ordinal = code >> 24;
    for (TUInt32 translated : kTranslatedOrdinals)
    {
        if (translated == ordinal)
            return (ordinal << 24) | kFacadeClassBits;
    }
    return code;
}

TUInt32 GTressoryServerFacade::LoginTressory(const std::string& userName, const std::string& password,
                                             std::string& storedUUID, std::string& serverUUID)
{
    GKVMessage request = Request(S::GetMessageActionString_login());
    request.SetMessageDataValue(S::GetOptionsKeyString_username(), GValue(userName));
    request.SetMessageDataValue(S::GetOptionsKeyString_password(), GValue(password));
    GKVMessage reply;
    const TUInt32 result = TranslateError(SendAgentMessage(request, reply));
    CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId, result);
    // Both reads whatever the result: a mismatch carries the two users.
    CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId,
            reply.GetMessageDataValue(S::GetOptionsKeyString_storedUUID(), storedUUID));
    CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId,
            reply.GetMessageDataValue(S::GetOptionsKeyString_serverUUID(), serverUUID));
    return result;
}

TUInt32 GTressoryServerFacade::Logout()
{
    GKVMessage request = Request(S::GetMessageActionString_logout());
    GKVMessage reply;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, TranslateError(SendAgentMessage(request, reply)));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GTressoryServerFacade::ForceLogout(const std::string& userName, const std::string& password)
{
    GKVMessage request = Request(S::GetMessageActionString_forceLogout());
    request.SetMessageDataValue(S::GetOptionsKeyString_username(), GValue(userName));
    request.SetMessageDataValue(S::GetOptionsKeyString_password(), GValue(password));
    GKVMessage reply;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, TranslateError(SendAgentMessage(request, reply)));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GTressoryServerFacade::GetLoginState(ELoginState& state)
{
    state = kLoginState_notLoggedIn;
    GKVMessage request = Request(S::GetMessageActionString_getLoginState());
    GKVMessage reply;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, TranslateError(SendAgentMessage(request, reply)));
    int value = 0;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            reply.GetMessageDataValue(S::GetOptionsKeyString_loginState(), value));
    state = static_cast<ELoginState>(value);
    return CoreErrorCodes::kSuccess;
}

TUInt32 GTressoryServerFacade::GetLoggedInUserName(std::string& userName)
{
    userName.clear();
    GKVMessage request = Request(S::GetMessageActionString_getLoggedInUserName());
    GKVMessage reply;
    // No account is the state of many a normal session, asked for at every
    // redraw of the window's title and menus: news, not a fault.
    const TUInt32 sent = TranslateError(SendAgentMessage(request, reply));
    CHK_ERR(sent == GOrchidraServerFacade::kNotLoggedIn ? GLogger::kLoggingLevel_Info : GLogger::kLoggingLevel_Error,
            kLogId, sent);
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            reply.GetMessageDataValue(S::GetOptionsKeyString_username(), userName));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GTressoryServerFacade::ShareWorkgroup(TUInt32 workgroupID, const GTaskProxy::TProxyPtr& taskProxy)
{
    GKVMessage request = Request(S::GetMessageActionString_shareLibrary());
    request.SetMessageDataValue(S::GetOptionsKeyString_workgroupID(), GValue(workgroupID));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, SendAgentTaskMessage(request, taskProxy));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GTressoryServerFacade::UnshareWorkgroup(TUInt32 workgroupID, const GTaskProxy::TProxyPtr& taskProxy)
{
    GKVMessage request = Request(S::GetMessageActionString_unshareLibrary());
    request.SetMessageDataValue(S::GetOptionsKeyString_workgroupID(), GValue(workgroupID));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, SendAgentTaskMessage(request, taskProxy));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GTressoryServerFacade::ReplicateFonts(const GTaskProxy::TProxyPtr& taskProxy, bool isUserInitiated)
{
    GKVMessage request = Request(S::GetMessageActionString_replicateFonts());
    request.SetMessageDataValue(S::GetOptionsKeyString_isUserInitiated(), GValue(isUserInitiated));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, SendAgentTaskMessage(request, taskProxy));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GTressoryServerFacade::IsOnline(bool& isOnline)
{
    isOnline = false;
    GKVMessage request = Request(S::GetMessageActionString_isOnline());
    GKVMessage reply;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, SendAgentMessage(request, reply));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, reply.GetMessageDataValue(S::GetOptionsKeyString_isOnline(), isOnline));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GTressoryServerFacade::GetWorkgroupPermissions(TUInt32 workgroupID, SWorkgroupPermissions& permissions)
{
    GKVMessage request = Request(S::GetMessageActionString_getLibraryPermissions());
    request.SetMessageDataValue(S::GetOptionsKeyString_workgroupID(), GValue(workgroupID));
    GKVMessage reply;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, SendAgentMessage(request, reply));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            reply.GetMessageDataValue(S::GetOptionsKeyString_libraryPermissions_isReadOnly(), permissions.isReadOnly));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            reply.GetMessageDataValue(S::GetOptionsKeyString_libraryPermissions_canCollect(), permissions.canCollect));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GTressoryServerFacade::GetCachedLoggedInUser(std::string& userName)
{
    userName.clear();
    GOrchidraSql::TDatabasePtr db;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            GSqliteDatabaseConnMgr::GetSharedInstance().GetDatabaseConnection(db, true, false));
    const TUInt32 result = GOrchidraSql::GetSettingsValue(db, GSettingsTableDef::GetUserNameKey(), userName);
    // Nobody has logged in with this database: no failure worth a line.
    if (result == CoreErrorCodes::kNotFound)
        return result;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, result);
    return CoreErrorCodes::kSuccess;
}
