#pragma once

// GKVReplyMessage: the answer to one request, built from it. A reply holds
// the request's "msg.id" (empty text when the request had none, so that no
// waiting sender matches it), the outcome as "msg.action" ("success.ok" or a
// fault action of GAgentConstants), optionally "msg.fault" and "msg.data",
// and never "msg.sender". The recipient, the request's sender, is kept
// beside the tree and never written to the wire: the agent delivers the
// reply to it, in the lane of the request's connection, which the reply
// keeps (GKVMessage::GetConnectionID).
//
// A reply built from an error code has the action "success.ok" for 0 and
// otherwise "fault.error", a dot and the code's registered name, and always
// carries "TModuleErrorCode" ("TUInt32") and "ErrorCodeName" ("string").
// No constructor fails.

#include <string>

#include "GKVMessage.h"
#include "GTypes.h"

class GKVReplyMessage : public GKVMessage
{
public:
    GKVReplyMessage(const GKVMessage& request, const std::string& action);
    GKVReplyMessage(const GKVMessage& request, TUInt32 errorCode);
    GKVReplyMessage(const GKVMessage& request, const std::string& action, const GKVTree& data);
    GKVReplyMessage(const GKVMessage& request, const std::string& action, const std::string& fault);
    GKVReplyMessage(const GKVMessage& request, const std::string& action, const std::string& fault,
                    const GKVTree& data);
    GKVReplyMessage(const GKVReplyMessage& other);
    ~GKVReplyMessage() override;

    GKVReplyMessage& operator=(const GKVReplyMessage& other);

    void SetMessageRecipient(const std::string& recipient);
    const std::string& GetMessageRecipient() const;

private:
    void Init(const GKVMessage& request, const std::string& action, const std::string* fault,
              const GKVTree* data);

    std::string mRecipient;
};

// The answer given to a request when the agent is going or gone:
// "fault.shutdown" with the fault text "Core is shutting down".
class GKVReplyMessage_ShuttingDown : public GKVReplyMessage
{
public:
    explicit GKVReplyMessage_ShuttingDown(const GKVMessage& request);
    ~GKVReplyMessage_ShuttingDown() override;
};
