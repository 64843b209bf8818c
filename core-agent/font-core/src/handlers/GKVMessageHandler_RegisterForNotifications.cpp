#include "CoreErrorCodes.h"
#include "GAgentConstants.h"
#include "GAgentIPCManager.h"
#include "GAgentNotificationManager.h"
#include "GAgentShellHandlers.h"
#include "GCheck.h"
#include "GKVAgentReplies.h"

namespace
{
const char* const kLogId = "KVMessageHandler";
const char* const kNoNamesFault = "No valid notification names were given.";
}  // namespace

TUInt32 ReadSubscriptionNames(const GKVMessage& msg, std::vector<std::string>& names)
{
    const TUInt32 err = GKVRequestReader(msg).Read(GAgentConstants::kStrMsgData_notificationNamesKey, names).Result();
    if (err != CoreErrorCodes::kSuccess)
    {
        GKVReplyMessage_InvalidData faultReply(msg, kNoNamesFault);
        CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId,
                    GAgentIPCManager::GetSharedInstance().SendReplyMessage(faultReply));
    }
    return err;
}

TUInt32 ReplyInternalError(const GKVMessage& msg, TUInt32 err)
{
    CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId, err);
    GKVReplyMessage_InternalError faultReply(msg);
    CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId, GAgentIPCManager::GetSharedInstance().SendReplyMessage(faultReply));
    return err;
}

TUInt32 GKVMessageHandler_RegisterForNotifications::HandleMessage(const GKVMessage& msg)
{
    const std::string client = msg.GetMessageSender();
    std::vector<std::string> names;
    const TUInt32 readErr = ReadSubscriptionNames(msg, names);
    if (readErr != CoreErrorCodes::kSuccess)
        return readErr;
    for (const std::string& name : names)
    {
        const TUInt32 err = GAgentNotificationManager::GetSharedInstance().RegisterClientForNotification(
            client, name, msg.GetConnectionID());
        if (err != CoreErrorCodes::kSuccess)
            return ReplyInternalError(msg, err);
    }
    // A client that ended before its answer is no fault of the agent's.
    GKVReplyMessage_Success ok(msg);
    (void)SendReply(ok);
    return CoreErrorCodes::kSuccess;
}
