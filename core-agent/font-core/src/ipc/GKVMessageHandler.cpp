#include "GKVMessageHandler.h"

#include "GAgentIPCManager.h"
#include "GCheck.h"

namespace
{
const char* const kLogId = "AgentKernelIPC";
const char* const kHandlerLogId = "KVMessageHandler";
}  // namespace

TUInt32 GKVMessageHandler::SendReply(GKVReplyMessage& reply)
{
    const TUInt32 err = GAgentIPCManager::GetSharedInstance().SendReplyMessage(reply);
    if (err != 0)
    {
        // A client that has gone is no fault of the agent's.
        const GLogger::LoggingLevel level =
            GAgentIPCManager::IsClientGone(err) ? GLogger::kLoggingLevel_Debug : GLogger::kLoggingLevel_Error;
        CHK_ERR(level, kLogId, err);
    }
    return 0;
}

TUInt32 GKVMessageHandler::Reply(const GKVMessage& request, TUInt32 result, const std::string& key,
                                 const GValue& value)
{
    GKVReplyMessage reply(request, result);
    if (!key.empty())
        reply.SetMessageDataValue(key, value);
    (void)SendReply(reply);
    return result;
}

TUInt32 GKVRequestReader::Logged(TUInt32 result)
{
    CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kHandlerLogId, result);
    return result;
}
