/*
 * Builds the agent's standard replies and fills in the text of faults that lack one. Each
 * constructor only hands the request, a fixed action and, for faults, a text to GKVReplyMessage;
 * the stopped-task reply adds an error code as data. The reply test is shared: the intake drops
 * messages by it, and the fault filler skips whatever fails it.
 */
#include "GKVAgentReplies.h"

#include "CoreErrorCodes.h"
#include "GAgentConstants.h"
#include "GErrorCodeRegistry.h"

bool IsReplyAction(const std::string& action)
{
    // rfind from position 0 can match only at the start, so "success.ok" passes and
    // "my.success.ok" does not.
    return action.rfind("success.", 0) == 0 || action.rfind("fault.", 0) == 0;
}

void DescribeSilentFault(GKVReplyMessage& reply)
{
    const std::string action = reply.GetMessageAction();
    if (!reply.IsMessageFaultEmpty() || !IsReplyAction(action) || action.rfind("success.", 0) == 0)
        return;
    const std::string namedCode = std::string(GAgentConstants::kStrFault_error) + ".";
    unsigned int code = 0;
    // A stored code of 0 counts as none; each branch below then sets the code afresh.
    if (reply.GetMessageDataValue(GAgentConstants::kStrMsgData_TModuleErrorCode, code) != 0 || code == 0)
    {
        // The trailing dot matters: "fault.error.X" looks up "X", while a bare "fault.error" ends
        // as kError.
        if (action.rfind(namedCode, 0) == 0)
            code = GetErrorCodeForName(action.substr(namedCode.size()));
        else if (action == GAgentConstants::kStrFault_invalidData)
            code = CoreErrorCodes::kInvalidParam;
        else if (action == GAgentConstants::kStrFault_notFound)
            code = CoreErrorCodes::kNotFound;
        else
            code = CoreErrorCodes::kError;
    }
    reply.SetMessageFault(GetSentenceForErrorCode(code));
}

GKVReplyMessage_Success::GKVReplyMessage_Success(const GKVMessage& request)
    : GKVReplyMessage(request, GAgentConstants::kStrFault_successOK)
{
}

GKVReplyMessage_FaultUnknownMessage::GKVReplyMessage_FaultUnknownMessage(const GKVMessage& request)
    : GKVReplyMessage(request, kAction, std::string(kFault))
{
}

GKVReplyMessage_InternalError::GKVReplyMessage_InternalError(const GKVMessage& request)
    : GKVReplyMessage(request, GAgentConstants::kStrFault_internalError, std::string(kFault))
{
}

GKVReplyMessage_FaultInvalidMessage::GKVReplyMessage_FaultInvalidMessage(const GKVMessage& request,
                                                                         const std::string& fault)
    : GKVReplyMessage(request, kAction, fault)
{
}

GKVReplyMessage_InvalidData::GKVReplyMessage_InvalidData(const GKVMessage& request, const std::string& fault)
    : GKVReplyMessage(request, GAgentConstants::kStrFault_invalidData, fault)
{
}

GKVReplyMessage_TaskStopped::GKVReplyMessage_TaskStopped(const GKVMessage& request)
    : GKVReplyMessage(request, GAgentConstants::kStrFault_taskStopped, std::string(kFault), StoppedData())
{
}

// Static because it runs while the base constructor's arguments are built, before this object
// exists.
GKVTree GKVReplyMessage_TaskStopped::StoppedData()
{
    GKVTree data;
    data.SetValueForKey(GValue(CoreErrorCodes::kStopped), GAgentConstants::kStrMsgData_TModuleErrorCode);
    return data;
}
