/*
 * Turns a subscription request into calls on the shared notification manager and builds the
 * matching reply. Apply reads the names, answers an unreadable list itself and otherwise passes
 * them to Subscribe or Unsubscribe. Both act for the request's sender, one name at a time, and set
 * outResult beside the reply they return.
 */
#include "GNotificationSubscriptions.h"

#include <vector>

#include "CoreErrorCodes.h"
#include "GAgentConstants.h"
#include "GAgentNotificationManager.h"
#include "GCheck.h"
#include "GKVAgentReplies.h"
#include "GKVMessageHandler.h"

namespace
{
const char* const kLogId = "KVMessageHandler";
const char* const kNoNamesFault = "No valid notification names were given.";
const char* const kNotRegisteredFault = "The client was not registered for one or more notifications.";

// Stops at the first name that fails and does not undo the earlier ones: for A, B, C with B
// failing, A stays registered, C is not tried and the reply is an internal error.
GKVReplyMessage Subscribe(const GKVMessage& request, const std::vector<std::string>& names, TUInt32& outResult)
{
    const std::string client = request.GetMessageSender();
    for (const std::string& name : names)
    {
        const TUInt32 err = GAgentNotificationManager::GetSharedInstance().RegisterClientForNotification(client, name);
        if (err != CoreErrorCodes::kSuccess)
        {
            CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId, err);
            outResult = err;
            return GKVReplyMessage_InternalError(request);
        }
    }
    outResult = CoreErrorCodes::kSuccess;
    return GKVReplyMessage_Success(request);
}

// Goes through the whole list even when a name is not found. For A, B with only A held, A is
// unregistered and the fault's data lists B alone, so a client can tell which names were not its
// own.
GKVReplyMessage Unsubscribe(const GKVMessage& request, const std::vector<std::string>& names, TUInt32& outResult)
{
    const std::string client = request.GetMessageSender();
    std::vector<std::string> notFound;
    for (const std::string& name : names)
    {
        if (GAgentNotificationManager::GetSharedInstance().UnregisterClientForNotification(client, name) ==
            CoreErrorCodes::kNotFound)
            notFound.push_back(name);
    }
    if (notFound.empty())
    {
        outResult = CoreErrorCodes::kSuccess;
        return GKVReplyMessage_Success(request);
    }
    GKVTree data;
    data.SetValueForKey(GValue(notFound), GAgentConstants::kStrMsgData_notificationNamesKey);
    outResult = CoreErrorCodes::kNotFound;
    return GKVReplyMessage(request, GAgentConstants::kStrFault_notificationsNotFound, kNotRegisteredFault, data);
}
}  // namespace

bool GNotificationSubscriptions::IsSubscriptionAction(const std::string& action)
{
    return action == GAgentConstants::kStrMsgAction_registerForNotifications ||
           action == GAgentConstants::kStrMsgAction_unregisterForNotifications;
}

// The action must be one IsSubscriptionAction accepts: whatever is not a registration is carried
// out as an unregistration.
GKVReplyMessage GNotificationSubscriptions::Apply(const GKVMessage& request, TUInt32& outResult)
{
    std::vector<std::string> names;
    // names is filled by the read, and its result becomes outResult, so the invalid-data reply
    // goes with the reader's own code.
    outResult = GKVRequestReader(request).Read(GAgentConstants::kStrMsgData_notificationNamesKey, names).Result();
    if (outResult != CoreErrorCodes::kSuccess)
        return GKVReplyMessage_InvalidData(request, kNoNamesFault);
    if (request.GetMessageAction() == GAgentConstants::kStrMsgAction_registerForNotifications)
        return Subscribe(request, names, outResult);
    return Unsubscribe(request, names, outResult);
}
