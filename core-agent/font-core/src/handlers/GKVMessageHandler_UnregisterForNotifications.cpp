#include "CoreErrorCodes.h"
#include "GAgentShellHandlers.h"
#include "GNotificationSubscriptions.h"

TUInt32 GKVMessageHandler_UnregisterForNotifications::HandleMessage(const GKVMessage& msg)
{
    TUInt32 result = CoreErrorCodes::kSuccess;
    GKVReplyMessage reply = GNotificationSubscriptions::Apply(msg, result);
    // A client unregisters as it ends and may be gone before the answer
    // comes: SendReply logs that at Debug only.
    (void)SendReply(reply);
    return result;
}
