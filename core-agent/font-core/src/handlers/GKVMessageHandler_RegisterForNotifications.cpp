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
const std::string kLongNameFault = "A notification name is longer than the agent takes (" +
                                   std::to_string(GAgentNotificationManager::kMaxNameBytes) + " bytes).";
const std::string kTooManyFault = "The client would be registered for more notifications than the agent keeps (" +
                                  std::to_string(GAgentNotificationManager::kMaxSubscriptionsPerClient) +
                                  " for a client, " +
                                  std::to_string(GAgentNotificationManager::kMaxSubscriptionsPerProcess) +
                                  " for a process, " + std::to_string(GAgentNotificationManager::kMaxSubscriptions) +
                                  " in all): none of the names was registered.";
}  // namespace

TUInt32 ReplyInvalidData(const GKVMessage& msg, const std::string& text, TUInt32 err)
{
    GKVReplyMessage_InvalidData faultReply(msg, text);
    CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId,
                GAgentIPCManager::GetSharedInstance().SendReplyMessage(faultReply));
    return err;
}

TUInt32 ReadSubscriptionNames(const GKVMessage& msg, std::vector<std::string>& names)
{
    const TUInt32 err = GKVRequestReader(msg).Read(GAgentConstants::kStrMsgData_notificationNamesKey, names).Result();
    if (err != CoreErrorCodes::kSuccess)
        return ReplyInvalidData(msg, kNoNamesFault, err);
    for (const std::string& name : names)
    {
        if (name.size() > GAgentNotificationManager::kMaxNameBytes)
            return ReplyInvalidData(msg, kLongNameFault, CoreErrorCodes::kInvalidParam);
    }
    return CoreErrorCodes::kSuccess;
}

TUInt32 ReplyInternalError(const GKVMessage& msg, TUInt32 err)
{
    CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId, err);
    GKVReplyMessage_InternalError faultReply(msg);
    CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId,
                GAgentIPCManager::GetSharedInstance().SendReplyMessage(faultReply));
    return err;
}

TUInt32 GKVMessageHandler_RegisterForNotifications::HandleMessage(const GKVMessage& msg)
{
    const std::string client = msg.GetMessageSender();
    std::vector<std::string> names;
    const TUInt32 readErr = ReadSubscriptionNames(msg, names);
    if (readErr != CoreErrorCodes::kSuccess)
        return readErr;
    const TUInt32 err = GAgentNotificationManager::GetSharedInstance().RegisterClientForNotifications(
        client, names, msg.GetConnectionID());
    if (err == GAgentNotificationManager::kTooManySubscriptions)
        return ReplyInvalidData(msg, kTooManyFault, err);
    if (err != CoreErrorCodes::kSuccess)
        return ReplyInternalError(msg, err);
    // A client that ended before its answer is no fault of the agent's.
    GKVReplyMessage_Success ok(msg);
    (void)SendReply(ok);
    return CoreErrorCodes::kSuccess;
}
