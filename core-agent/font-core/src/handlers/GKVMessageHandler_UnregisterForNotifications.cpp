#include "CoreErrorCodes.h"
#include "GAgentConstants.h"
#include "GAgentNotificationManager.h"
#include "GAgentShellHandlers.h"
#include "GKVAgentReplies.h"

namespace
{
const char* const kNotRegisteredFault = "The client was not registered for one or more notifications.";
}  // namespace

TUInt32 GKVMessageHandler_UnregisterForNotifications::HandleMessage(const GKVMessage& msg)
{
    const std::string client = msg.GetMessageSender();
    std::vector<std::string> names;
    const TUInt32 readErr = ReadSubscriptionNames(msg, names);
    if (readErr != CoreErrorCodes::kSuccess)
        return readErr;
    std::vector<std::string> notFound;
    for (const std::string& name : names)
    {
        if (GAgentNotificationManager::GetSharedInstance().UnregisterClientForNotification(client, name) ==
            CoreErrorCodes::kNotFound)
            notFound.push_back(name);
    }
    // A client unregisters as it ends and may be gone before the answer
    // comes: SendReply logs that at Debug only.
    if (notFound.empty())
    {
        GKVReplyMessage_Success ok(msg);
        (void)SendReply(ok);
        return CoreErrorCodes::kSuccess;
    }
    GKVTree data;
    data.SetValueForKey(GValue(notFound), GAgentConstants::kStrMsgData_notificationNamesKey);
    GKVReplyMessage reply(msg, GAgentConstants::kStrFault_notificationsNotFound, kNotRegisteredFault, data);
    (void)SendReply(reply);
    return CoreErrorCodes::kSuccess;
}
