#include "GAgentShellHandlers.h"
#include "GCheck.h"
#include "GFontServerProxy.h"

namespace
{
const char* const kLogId = "KVMessageHandler";
const char* const kIsOnlineKey = "IsOnline";
}  // namespace

TUInt32 GKVMessageHandler_IsOnline::HandleMessage(const GKVMessage& msg)
{
    GKVReplyMessage kvReply(msg, 0u);
    kvReply.SetMessageDataValue(kIsOnlineKey, GValue(GFontServerProxy::GetSharedInstance().IsOnline()));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, SendReply(kvReply));
    return 0;
}
