#include "CoreErrorCodes.h"
#include "GAgentIFInternal.h"
#include "GAgentIFTaskProxy.h"
#include "GCheck.h"
#include "GErrorInfo.h"

using GAgentIFInternal::kLogId;

GAgentIFTaskReplyHandler::GAgentIFTaskReplyHandler(const boost::shared_ptr<GAgentIFTaskProxy>& taskProxy)
    : mTaskProxy(taskProxy)
{
    CHK_NULL_LOG(GLogger::kLoggingLevel_Warning, kLogId, mTaskProxy.get(), CoreErrorCodes::kNullPointer);
}

GAgentIFTaskReplyHandler::~GAgentIFTaskReplyHandler()
{
    // After a handled reply this does nothing; after a failed send it takes
    // the progress subscription back.
    if (mTaskProxy)
        (void)mTaskProxy->Cleanup();
}

void GAgentIFTaskReplyHandler::HandleReplyMessage(const GKVMessage& reply)
{
    if (!mTaskProxy)
        return;
    GErrorInfo result;
    result.SetErrorCode(reply.GetMessageAction());
    if (!reply.IsMessageFaultEmpty())
        result.SetErrorDescription(reply.GetMessageFault());
    const GKVTree* data = reply.GetMessageData();
    if (data != nullptr)
        result.SetErrorData(*data);
    // Unsubscribed before the chain hears the end, so no progress follows it.
    (void)mTaskProxy->Cleanup();
    mTaskProxy->HandleTaskFinished(result);
}
