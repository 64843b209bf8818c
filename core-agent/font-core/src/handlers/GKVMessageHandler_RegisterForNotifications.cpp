#include "CoreErrorCodes.h"
#include "GAgentIPCManager.h"
#include "GAgentShellHandlers.h"
#include "GCheck.h"
#include "GKVAgentReplies.h"
#include "GNotificationSubscriptions.h"

namespace
{
const char* const kLogId = "KVMessageHandler";
}  // namespace

TUInt32 ReplyInternalError(const GKVMessage& msg, TUInt32 err)
{
    CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId, err);
    GKVReplyMessage_InternalError faultReply(msg);
    CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId, GAgentIPCManager::GetSharedInstance().SendReplyMessage(faultReply));
    return err;
}

TUInt32 GKVMessageHandler_RegisterForNotifications::HandleMessage(const GKVMessage& msg)
{
    TUInt32 result = CoreErrorCodes::kSuccess;
    GKVReplyMessage reply = GNotificationSubscriptions::Apply(msg, result);
    CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId, GAgentIPCManager::GetSharedInstance().SendReplyMessage(reply));
    return result;
}
