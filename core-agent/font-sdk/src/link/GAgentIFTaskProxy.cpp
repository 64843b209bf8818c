#include "GAgentIFTaskProxy.h"

#include <typeinfo>

#include "CoreErrorCodes.h"
#include "GAgentIF.h"
#include "GAgentIFInternal.h"
#include "GCheck.h"
#include "GKVControlMessages.h"
#include "GScopedLock.h"

using GAgentIFInternal::kLogId;

GAgentIFTaskProxy::GAgentIFTaskProxy() : mInitialized(false), mAgentIF(nullptr)
{
}

GAgentIFTaskProxy::~GAgentIFTaskProxy()
{
}

std::string GAgentIFTaskProxy::GetNotificationNameForTaskID(const std::string& taskID)
{
    return "notification.progress." + taskID;
}

bool GAgentIFTaskProxy::IsInitialized()
{
    GScopedLock lock(mMutex, true, nullptr);
    CHK_LOCK_LOG(GLogger::kLoggingLevel_Error, kLogId, lock);
    return lock.IsLocked() && mInitialized;
}

TUInt32 GAgentIFTaskProxy::Initialize(GAgentIF* agentIF,
                                      const boost::shared_ptr<GAgentIFNotificationHandler>& progressHandler)
{
    GScopedLock lock(mMutex, true, nullptr);
    CHK_LOCK(GLogger::kLoggingLevel_Error, kLogId, lock);
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, IsInitialized(), CoreErrorCodes::kAlreadyInitialized);
    if (agentIF == nullptr)
    {
        CHK_COND(GLogger::kLoggingLevel_Error, kLogId, progressHandler, CoreErrorCodes::kInvalidParam);
        mInitialized = true;
        return CoreErrorCodes::kSuccess;
    }
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId,
             progressHandler && typeid(*progressHandler) != typeid(GAgentIFTaskProgressNotificationHandler),
             CoreErrorCodes::kInvalidParam);
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, agentIF->RegisterNotificationHandler(progressHandler));
    mAgentIF = agentIF;
    mProgressHandler = progressHandler;
    mInitialized = true;
    return CoreErrorCodes::kSuccess;
}

TUInt32 GAgentIFTaskProxy::Cleanup()
{
    GScopedLock lock(mMutex, true, nullptr);
    CHK_LOCK(GLogger::kLoggingLevel_Error, kLogId, lock);
    TUInt32 result = CoreErrorCodes::kSuccess;
    if (!IsInitialized())
    {
        result = CoreErrorCodes::kNotInitialized;
        CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId, result);
    }
    else if (mAgentIF != nullptr)
    {
        const boost::shared_ptr<GAgentIFNotificationHandler> handler = mProgressHandler.lock();
        if (!handler)
        {
            result = CoreErrorCodes::kNullPointer;
            CHK_NULL_LOG(GLogger::kLoggingLevel_Debug, kLogId, handler.get(), result);
        }
        else
        {
            result = mAgentIF->UnregisterNotificationHandler(handler);
            CHK_ERR_LOG(GLogger::kLoggingLevel_Debug, kLogId, result);
        }
    }
    mProgressHandler.reset();
    mAgentIF = nullptr;
    return result;
}

TUInt32 GAgentIFTaskProxy::StopTask()
{
    GScopedLock lock(mMutex, true, nullptr);
    CHK_LOCK(GLogger::kLoggingLevel_Error, kLogId, lock);
    CHK_TRUE(GLogger::kLoggingLevel_Error, kLogId, IsInitialized(), CoreErrorCodes::kNotInitialized);
    CHK_NULL(GLogger::kLoggingLevel_Error, kLogId, mAgentIF, CoreErrorCodes::kNullPointer);
    std::string taskID;
    GetTaskID(taskID);
    // The agent ends the stopped task with its own reply, which finishes the
    // chain as any other.
    GKVMessage_StopTask request(taskID);
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            mAgentIF->SendMessageAsync(request, static_cast<GAgentIFMessageReplyHandler*>(nullptr)));
    return CoreErrorCodes::kSuccess;
}
