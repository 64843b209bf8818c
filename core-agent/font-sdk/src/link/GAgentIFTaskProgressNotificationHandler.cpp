#include "CoreErrorCodes.h"
#include "GAgentConstants.h"
#include "GAgentIFInternal.h"
#include "GAgentIFTaskProxy.h"
#include "GCheck.h"
#include "GErrorInfo.h"
#include "GProgressInfo.h"

using GAgentIFInternal::kLogId;

GAgentIFTaskProgressNotificationHandler::GAgentIFTaskProgressNotificationHandler(
    const boost::shared_ptr<GAgentIFTaskProxy>& taskProxy, const std::string& taskID)
    : GAgentIFNotificationHandler(GAgentIFTaskProxy::GetNotificationNameForTaskID(taskID)), mTaskProxy(taskProxy)
{
    CHK_NULL_LOG(GLogger::kLoggingLevel_Warning, kLogId, mTaskProxy.get(), CoreErrorCodes::kNullPointer);
}

GAgentIFTaskProgressNotificationHandler::~GAgentIFTaskProgressNotificationHandler()
{
}

namespace
{
// Reads the item and calls the proxy; the item's faults are logged here and
// never stop the task.
TUInt32 DeliverProgressItem(GAgentIFTaskProxy& proxy, const GKVMessage& notification)
{
    const GKVTree* data = notification.GetMessageData();
    CHK_NULL(GLogger::kLoggingLevel_Error, kLogId, data, CoreErrorCodes::kNullPointer);
    const GValue* typeValue = data->GetValuePtrForKey(GAgentConstants::kStrTaskProgress_typeKey);
    CHK_NULL(GLogger::kLoggingLevel_Error, kLogId, typeValue, CoreErrorCodes::kNullPointer);
    std::string type;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            typeValue->GetValueType() == GValue::kValueType_string ? typeValue->GetUTF8StringValue(type, 0)
                                                                   : GValue::kValueTypeError);
    if (type == GAgentConstants::kStrTaskProgressType_started)
    {
        proxy.HandleTaskStarted();
        return CoreErrorCodes::kSuccess;
    }

    const GValue* itemValue = data->GetValuePtrForKey(GAgentConstants::kStrTaskProgress_dataKey);
    CHK_NULL(GLogger::kLoggingLevel_Error, kLogId, itemValue, CoreErrorCodes::kNullPointer);
    GValue::TreePtr item;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, itemValue->GetKVTreeValuePtr(item, 0));
    CHK_NULL(GLogger::kLoggingLevel_Error, kLogId, item.get(), CoreErrorCodes::kNullPointer);
    if (type == GAgentConstants::kStrTaskProgressType_progress)
        proxy.HandleProgressNotification(GProgressInfo(*item));
    else if (type == GAgentConstants::kStrTaskProgressType_error)
        proxy.HandleError(GErrorInfo(*item));
    else
        GCheckReportFailure(GLogger::kLoggingLevel_Error, kLogId, CoreErrorCodes::kError, __FILE__, __LINE__,
                            "Illegal progress notification type");
    return CoreErrorCodes::kSuccess;
}
}  // namespace

bool GAgentIFTaskProgressNotificationHandler::HandleNotification(const GKVMessage& notification)
{
    CHK_NULL_LOG(GLogger::kLoggingLevel_Warning, kLogId, mTaskProxy.get(), CoreErrorCodes::kNullPointer);
    if (mTaskProxy)
        (void)DeliverProgressItem(*mTaskProxy, notification);
    // Other handlers of the same task's progress still run.
    return false;
}
