#include "CoreErrorCodes.h"
#include "GAgentConstants.h"
#include "GAgentIPCManager.h"
#include "GBroadcastHelpers.h"
#include "GCheck.h"
#include "GFontHandlers.h"
#include "GFontManagerConstants.h"
#include "GKVAgentReplies.h"
#include "GOrchidraConfig.h"
#include "GOrchidraFacadeConstants.h"
#include "GOrchidraFontManager.h"
#include "GTaskManager.h"

namespace
{
const char* const kLogId = "KVMessageHandler";
constexpr GLogger::LoggingLevel kError = GLogger::kLoggingLevel_Error;

TUInt32 Reply(GKVMessageHandler& handler, const GKVMessage& msg, TUInt32 result)
{
    CHK_ERR_LOG(kError, kLogId, result);
    GKVReplyMessage reply(msg, result);
    CHK_ERR_LOG(kError, kLogId, handler.SendReply(reply));
    return result;
}
}  // namespace

TUInt32 GKVMessageHandler_deleteAllTemporaryFonts::HandleMessage(const GKVMessage& msg)
{
    return Reply(*this, msg, GOrchidraFontManager::GetSharedInstance().DeleteAllTemporaryFonts(true));
}

TUInt32 GKVMessageHandler_broadcastMissingFontIDs::HandleMessage(const GKVMessage& msg)
{
    std::vector<TUInt32> fontIDs;
    TUInt32 result = msg.GetMessageData() == nullptr
                         ? CoreErrorCodes::kNullPointer
                         : msg.GetMessageDataValue(GFontManagerConstants::GetOptionsKeyString_fontIDs(), fontIDs);
    if (result == CoreErrorCodes::kSuccess)
        result = GBroadcastHelpers::BroadcastActivationChange(
            fontIDs, std::vector<EActivationMode>(fontIDs.size(), kActivationMode_missing));
    if (result == CoreErrorCodes::kSuccess)
        result = GBroadcastHelpers::BroadcastStaticSetsActivationChange(fontIDs);
    if (result == CoreErrorCodes::kSuccess)
        result = GBroadcastHelpers::BroadcastFamilyGroupsActivationChange(fontIDs);
    return Reply(*this, msg, result);
}

TUInt32 GKVMessageHandler_GetProductMode::HandleMessage(const GKVMessage& msg)
{
    GOrchidraConfig::EProductMode mode = static_cast<GOrchidraConfig::EProductMode>(0);
    const TUInt32 result = GOrchidraConfig::GetProductMode(mode);
    CHK_ERR_LOG(kError, kLogId, result);
    GKVReplyMessage reply(msg, result);
    reply.SetMessageDataValue(GOrchidraFacadeConstants::GetMessageDataKeyString_productMode(),
                              GValue(GOrchidraConfig::ProductModeToString(mode)));
    CHK_ERR_LOG(kError, kLogId, GAgentIPCManager::GetSharedInstance().SendReplyMessage(reply));
    return result;
}

TUInt32 GKVMessageHandler_Top::HandleMessage(const GKVMessage& msg)
{
    GKVTree report;
    const TUInt32 result = GTaskManager::GetSharedInstance().Top(report);
    CHK_ERR_LOG(kError, kLogId, result);
    if (result != CoreErrorCodes::kSuccess)
    {
        GKVReplyMessage_InternalError reply(msg);
        CHK_ERR_LOG(kError, kLogId, GAgentIPCManager::GetSharedInstance().SendReplyMessage(reply));
        return result;
    }
    GKVReplyMessage reply(msg, GAgentConstants::kStrFault_successOK, report);
    CHK_ERR_LOG(kError, kLogId, GAgentIPCManager::GetSharedInstance().SendReplyMessage(reply));
    return result;
}

TUInt32 GKVMessageHandler_manageSystemFonts::HandleMessage(const GKVMessage& msg)
{
    bool isClient = false;
    TUInt32 result = GOrchidraConfig::GetIsClient(isClient);
    // The OS font folders are the desktop's on this platform: the agent
    // applies no system-font setting to them.
    if (result == CoreErrorCodes::kSuccess && isClient)
        GLogger::GetSharedInstance().LogInfo(kLogId, "System font management leaves the OS font folders as they are");
    return Reply(*this, msg, result);
}
