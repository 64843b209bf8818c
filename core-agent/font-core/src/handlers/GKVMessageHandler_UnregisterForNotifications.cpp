#include "CoreErrorCodes.h"
#include "GAgentConstants.h"
#include "GAgentIPCManager.h"
#include "GAgentNotificationManager.h"
#include "GAgentShellHandlers.h"
#include "GCheck.h"

namespace
{
const char* const kLogId = "KVMessageHandler";
const char* const kNotRegisteredFault = "The client was not registered for one or more notifications.";
}  // namespace

TUInt32 GKVMessageHandler_UnregisterForNotifications::HandleMessage(const GKVMessage& msg)
{
    GAgentIPCManager& ipcMgr = GAgentIPCManager::GetSharedInstance();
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
    if (notFound.empty())
    {
        CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId, ipcMgr.SendOKReply(msg));
        return CoreErrorCodes::kSuccess;
    }
    GKVTree data;
    data.SetValueForKey(GValue(notFound), GAgentConstants::kStrMsgData_notificationNamesKey);
    GKVReplyMessage reply(msg, GAgentConstants::kStrFault_notificationsNotFound, kNotRegisteredFault, data);
    CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId, ipcMgr.SendReplyMessage(reply));
    return CoreErrorCodes::kSuccess;
}
