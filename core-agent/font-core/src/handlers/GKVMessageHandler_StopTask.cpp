#include "CoreErrorCodes.h"
#include "GAgentConstants.h"
#include "GAgentShellHandlers.h"
#include "GCheck.h"
#include "GTaskManager.h"

namespace
{
const char* const kLogId = "KVMessageHandler";

TUInt32 ReadTaskID(const GKVMessage& msg, std::string& taskID)
{
    const GKVTree* msgData = msg.GetMessageData();
    CHK_NULL(GLogger::kLoggingLevel_Error, kLogId, msgData, CoreErrorCodes::kNullPointer);
    const GValue* taskIDValue = msgData->GetValuePtrForKey(GAgentConstants::kStrMsgData_taskIdNameKey);
    CHK_NULL(GLogger::kLoggingLevel_Error, kLogId, taskIDValue, CoreErrorCodes::kNullPointer);
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, taskIDValue->GetUTF8StringValue(taskID, 0));
    return CoreErrorCodes::kSuccess;
}
}  // namespace

TUInt32 GKVMessageHandler_StopTask::HandleMessage(const GKVMessage& msg)
{
    std::string taskID;
    const TUInt32 readErr = ReadTaskID(msg, taskID);
    if (readErr != CoreErrorCodes::kSuccess)
    {
        GKVReplyMessage invalidDataReply(msg, GAgentConstants::kStrFault_invalidData);
        CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId, SendReply(invalidDataReply));
        return readErr;
    }
    const TUInt32 stopErr = GTaskManager::GetSharedInstance().StopTask(taskID);
    CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId, stopErr);
    const char* action = stopErr == CoreErrorCodes::kSuccess    ? GAgentConstants::kStrFault_successOK
                         : stopErr == CoreErrorCodes::kNotFound ? GAgentConstants::kStrFault_notFound
                                                                 : GAgentConstants::kStrFault_internalError;
    GKVReplyMessage reply(msg, action);
    CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId, SendReply(reply));
    return stopErr;
}
