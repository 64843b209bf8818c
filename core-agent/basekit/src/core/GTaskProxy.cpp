#include "GTaskProxy.h"

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GUuid.h"

namespace
{
const char* const kLogId = "TaskProxy";
}

GTaskProxy::GTaskProxy() : mTaskID(GUuid().GetString())
{
}

GTaskProxy::~GTaskProxy()
{
}

void GTaskProxy::HandleTaskStarted()
{
    TProxyPtr proxy = mNextProxy;
    CHK_NULL_LOG(GLogger::kLoggingLevel_Debug, kLogId, proxy, CoreErrorCodes::kNullPointer);
    if (proxy)
        proxy->HandleTaskStarted();
}

void GTaskProxy::HandleTaskFinished(const GErrorInfo& errorInfo)
{
    TProxyPtr proxy = mNextProxy;
    CHK_NULL_LOG(GLogger::kLoggingLevel_Debug, kLogId, proxy, CoreErrorCodes::kNullPointer);
    if (proxy)
        proxy->HandleTaskFinished(errorInfo);
}

void GTaskProxy::HandleProgressNotification(const GProgressInfo& progressInfo)
{
    TProxyPtr proxy = mNextProxy;
    CHK_NULL_LOG(GLogger::kLoggingLevel_Debug, kLogId, proxy, CoreErrorCodes::kNullPointer);
    if (proxy)
        proxy->HandleProgressNotification(progressInfo);
}

void GTaskProxy::HandleError(const GErrorInfo& errorInfo)
{
    TProxyPtr proxy = mNextProxy;
    CHK_NULL_LOG(GLogger::kLoggingLevel_Debug, kLogId, proxy, CoreErrorCodes::kNullPointer);
    if (proxy)
        proxy->HandleError(errorInfo);
}

TUInt32 GTaskProxy::StopTask()
{
    TProxyPtr proxy = mPreviousProxy.lock();
    CHK_NULL(GLogger::kLoggingLevel_Debug, kLogId, proxy, CoreErrorCodes::kNullPointer);
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, proxy->StopTask());
    return CoreErrorCodes::kSuccess;
}

TUInt32 GTaskProxy::InsertBeforeProxy(const TProxyPtr& proxy, const TProxyPtr& beforeProxy)
{
    CHK_TRUE(GLogger::kLoggingLevel_Error, kLogId, proxy, CoreErrorCodes::kInvalidParam);
    CHK_TRUE(GLogger::kLoggingLevel_Error, kLogId, !proxy->GetNextProxy(), CoreErrorCodes::kInvalidParam);
    CHK_TRUE(GLogger::kLoggingLevel_Error, kLogId, !proxy->GetPreviousProxy(),
             CoreErrorCodes::kInvalidParam);
    CHK_TRUE(GLogger::kLoggingLevel_Error, kLogId, beforeProxy, CoreErrorCodes::kInvalidParam);
    CHK_TRUE(GLogger::kLoggingLevel_Error, kLogId, proxy != beforeProxy, CoreErrorCodes::kInvalidParam);

    TProxyPtr previous = beforeProxy->GetPreviousProxy();
    if (previous)
    {
        previous->SetNextProxy(proxy);
        proxy->SetPreviousProxy(previous);
    }
    proxy->SetNextProxy(beforeProxy);
    beforeProxy->SetPreviousProxy(proxy);
    proxy->SetTaskID(beforeProxy->mTaskID);
    return CoreErrorCodes::kSuccess;
}

TUInt32 GTaskProxy::InsertAfterProxy(const TProxyPtr& proxy, const TProxyPtr& afterProxy)
{
    CHK_TRUE(GLogger::kLoggingLevel_Error, kLogId, proxy, CoreErrorCodes::kInvalidParam);
    CHK_TRUE(GLogger::kLoggingLevel_Error, kLogId, !proxy->GetNextProxy(), CoreErrorCodes::kInvalidParam);
    CHK_TRUE(GLogger::kLoggingLevel_Error, kLogId, !proxy->GetPreviousProxy(),
             CoreErrorCodes::kInvalidParam);
    CHK_TRUE(GLogger::kLoggingLevel_Error, kLogId, afterProxy, CoreErrorCodes::kInvalidParam);
    CHK_TRUE(GLogger::kLoggingLevel_Error, kLogId, proxy != afterProxy, CoreErrorCodes::kInvalidParam);

    TProxyPtr next = afterProxy->GetNextProxy();
    if (next)
    {
        next->SetPreviousProxy(proxy);
        proxy->SetNextProxy(next);
    }
    proxy->SetPreviousProxy(afterProxy);
    afterProxy->SetNextProxy(proxy);
    proxy->SetTaskID(afterProxy->mTaskID);
    return CoreErrorCodes::kSuccess;
}

TUInt32 GTaskProxy::RemoveProxy(const TProxyPtr& proxy)
{
    CHK_TRUE(GLogger::kLoggingLevel_Error, kLogId, proxy, CoreErrorCodes::kInvalidParam);
    TProxyPtr previous = proxy->GetPreviousProxy();
    TProxyPtr next = proxy->GetNextProxy();
    if (previous)
        previous->SetNextProxy(next);
    if (next)
        next->SetPreviousProxy(previous);
    proxy->mNextProxy.reset();
    proxy->mPreviousProxy.reset();
    if (previous || next)
        proxy->SetTaskID(GUuid().GetString());
    return CoreErrorCodes::kSuccess;
}

GTaskProxy::TProxyPtr GTaskProxy::GetNextProxy() const
{
    return mNextProxy;
}

GTaskProxy::TProxyPtr GTaskProxy::GetPreviousProxy() const
{
    return mPreviousProxy.lock();
}

void GTaskProxy::SetNextProxy(const TProxyPtr& proxy)
{
    mNextProxy = proxy;
}

void GTaskProxy::SetPreviousProxy(const TProxyPtr& proxy)
{
    mPreviousProxy = proxy;
}

void GTaskProxy::GetTaskID(std::string& taskID) const
{
    taskID = mTaskID;
}

void GTaskProxy::SetTaskID(const std::string& taskID)
{
    mTaskID = taskID;
}
