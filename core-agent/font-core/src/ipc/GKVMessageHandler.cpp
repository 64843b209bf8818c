#include "GKVMessageHandler.h"

#include "GAgentIPCManager.h"
#include "GCheck.h"

namespace
{
const char* const kLogId = "AgentKernelIPC";
}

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
