#include "CoreErrorCodes.h"
#include "GAgentConstants.h"
#include "GAgentIPCManager.h"
#include "GAgentNotificationManager.h"
#include "GAgentShellHandlers.h"
#include "GCheck.h"
#include "GKVAgentReplies.h"

namespace
{
const char* const kLogId = "KVMessageHandler";
const char* const kBadDataFault = "PostNotification message data was not in expected format.";

// The name (one non-empty text) and the optional data tree of the request.
TUInt32 ReadRequest(const GKVMessage& msg, std::string& notificationName, GValue::TreePtr& notificationData)
{
    const GKVTree* msgData = msg.GetMessageData();
    CHK_NULL(GLogger::kLoggingLevel_Error, kLogId, msgData, CoreErrorCodes::kNullPointer);
    const GValue* nameValue = msgData->GetValuePtrForKey(GAgentConstants::kStrMsgData_postNotificationNameKey);
    CHK_NULL(GLogger::kLoggingLevel_Error, kLogId, nameValue, CoreErrorCodes::kNullPointer);
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, nameValue->IsArray(), CoreErrorCodes::kError);
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, nameValue->GetUTF8StringValue(notificationName, 0));
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, notificationName.empty(), CoreErrorCodes::kError);
    const GValue* dataValue = msgData->GetValuePtrForKey(GAgentConstants::kStrMsgData_notificationDataKey);
    if (dataValue == nullptr)
        return CoreErrorCodes::kSuccess;
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, dataValue->GetValueType() != GValue::kValueType_kvtree,
             CoreErrorCodes::kError);
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, dataValue->GetKVTreeValuePtr(notificationData, 0));
    return CoreErrorCodes::kSuccess;
}
}  // namespace

TUInt32 GKVMessageHandler_PostNotification::HandleMessage(const GKVMessage& msg)
{
    GAgentIPCManager& ipcMgr = GAgentIPCManager::GetSharedInstance();
    std::string notificationName;
    GValue::TreePtr notificationData;
    const TUInt32 readErr = ReadRequest(msg, notificationName, notificationData);
    if (readErr != CoreErrorCodes::kSuccess)
    {
        GKVReplyMessage_InvalidData faultReply(msg, kBadDataFault);
        CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId, ipcMgr.SendReplyMessage(faultReply));
        return readErr;
    }
    const TUInt32 postErr = GAgentNotificationManager::GetSharedInstance().PostNotification(
        notificationName, notificationData.get(), msg.GetConnectionID());
    if (postErr != CoreErrorCodes::kSuccess)
        return ReplyInternalError(msg, postErr);
    CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId, ipcMgr.SendOKReply(msg));
    return CoreErrorCodes::kSuccess;
}
