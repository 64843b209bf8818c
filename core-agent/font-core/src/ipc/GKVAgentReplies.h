#pragma once

// The agent's own reply classes: each is a GKVReplyMessage (the request's
// "msg.id", delivered to the request's sender) with a fixed action and, for
// some, a fault text. The texts are what clients read; change none of them.
// The shutting-down reply, GKVReplyMessage_ShuttingDown, comes with the SDK.

#include <string>

#include "GKVReplyMessage.h"

// Whether the action is the outcome of a reply ("success.*" or "fault.*"):
// such a message answers something and is never itself answered, or two
// ends that both answer would trade faults for ever.
bool IsReplyAction(const std::string& action);

// Gives a fault reply that carries no text the sentence of its error code:
// its "TModuleErrorCode", else the code its "fault.error.<name>" action
// names, else the code of its fault. A client shows the text, and a bare
// code tells its user nothing. A reply with a text of its own, or a
// success, is left as it is.
void DescribeSilentFault(GKVReplyMessage& reply);

// "success.ok".
class GKVReplyMessage_Success : public GKVReplyMessage
{
public:
    explicit GKVReplyMessage_Success(const GKVMessage& request);
};

// "fault.unknownMessage": no handler serves the action.
class GKVReplyMessage_FaultUnknownMessage : public GKVReplyMessage
{
public:
    static constexpr const char* kAction = "fault.unknownMessage";
    static constexpr const char* kFault = "Unknown message received";
    explicit GKVReplyMessage_FaultUnknownMessage(const GKVMessage& request);
};

// "fault.internalError".
class GKVReplyMessage_InternalError : public GKVReplyMessage
{
public:
    static constexpr const char* kFault =
        "An internal error occurred in the Core while processing the request. See the Core's debug log for details";
    explicit GKVReplyMessage_InternalError(const GKVMessage& request);
};

// "fault.invalid.message" with a text that says why.
class GKVReplyMessage_FaultInvalidMessage : public GKVReplyMessage
{
public:
    static constexpr const char* kAction = "fault.invalid.message";
    GKVReplyMessage_FaultInvalidMessage(const GKVMessage& request, const std::string& fault);
};

// "fault.invalidData" with a text that says which data is wrong.
class GKVReplyMessage_InvalidData : public GKVReplyMessage
{
public:
    GKVReplyMessage_InvalidData(const GKVMessage& request, const std::string& fault);
};

// "fault.taskStopped" with "TModuleErrorCode" CoreErrorCodes::kStopped: the
// request's task was stopped.
class GKVReplyMessage_TaskStopped : public GKVReplyMessage
{
public:
    static constexpr const char* kFault = "Task has been stopped";
    explicit GKVReplyMessage_TaskStopped(const GKVMessage& request);

private:
    static GKVTree StoppedData();
};
