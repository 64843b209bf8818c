#include "GAgentAppController.h"
#include "GAgentConstants.h"
#include "GAgentIPCManager.h"
#include "GAgentShellHandlers.h"
#include "GCheck.h"
#include "GProcessInfo.h"

namespace
{
const char* const kLogId = "KVMessageHandler";
}

TUInt32 GKVMessageHandler_Handshake::HandleMessage(const GKVMessage& msg)
{
    // Always answered: a value that cannot be had is sent empty.
    std::string processName;
    std::string processVersion;
    CHK_ERR_LOG(GLogger::kLoggingLevel_Warning, kLogId, GProcessInfo::OSGetCurrentProcessName(processName));
    CHK_ERR_LOG(GLogger::kLoggingLevel_Warning, kLogId,
                GAgentAppController::GetSharedInstance().GetVersionString(processVersion));
    GKVTree data;
    data.SetValueForKey(GValue(processName), GAgentConstants::kStrMsgData_handshakeAppNameKey);
    data.SetValueForKey(GValue(processVersion), GAgentConstants::kStrMsgData_handshakeAppVersionKey);
    GKVReplyMessage reply(msg, GAgentConstants::kStrFault_successOK, data);
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GAgentIPCManager::GetSharedInstance().SendReplyMessage(reply));
    return 0;
}
