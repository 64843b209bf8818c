/*
 * Builds replies addressed to the sender of a request. The constructors that take a request shape
 * an action, an optional fault and optional data, and hand them to Init, which takes the message
 * ID, sender and connection ID from the request. A null pointer given to Init marks a part the
 * reply leaves out, so the setter for that part is not called.
 */
#include "GKVReplyMessage.h"

#include "GAgentConstants.h"
#include "GErrorCodeRegistry.h"

namespace
{
// Carries the code both as a number and as its name, so the receiver needs no table to show it.
GKVTree ErrorCodeData(TUInt32 errorCode)
{
    GKVTree data;
    data.SetValueForKey(GValue(static_cast<unsigned int>(errorCode)), GAgentConstants::kStrMsgData_TModuleErrorCode);
    data.SetValueForKey(GValue(GetNameForErrorCode(errorCode)), GAgentConstants::kStrMsgData_ErrorCodeName);
    return data;
}

std::string ActionForErrorCode(TUInt32 errorCode)
{
    // The result becomes the reply's action, not its fault: code 0 gives kStrFault_successOK,
    // another code its own fault string.
    return errorCode == 0 ? std::string(GAgentConstants::kStrFault_successOK)
                          : GAgentConstants::GetFaultStringForErrorCode(errorCode);
}
}  // namespace

GKVReplyMessage::GKVReplyMessage(const GKVMessage& request, const std::string& action)
{
    Init(request, action, nullptr, nullptr);
}

GKVReplyMessage::GKVReplyMessage(const GKVMessage& request, TUInt32 errorCode)
{
    const GKVTree data = ErrorCodeData(errorCode);
    Init(request, ActionForErrorCode(errorCode), nullptr, &data);
}

GKVReplyMessage::GKVReplyMessage(const GKVMessage& request, const std::string& action, const GKVTree& data)
{
    Init(request, action, nullptr, &data);
}

GKVReplyMessage::GKVReplyMessage(const GKVMessage& request, const std::string& action, const std::string& fault)
{
    Init(request, action, &fault, nullptr);
}

GKVReplyMessage::GKVReplyMessage(const GKVMessage& request, const std::string& action, const std::string& fault,
                                 const GKVTree& data)
{
    Init(request, action, &fault, &data);
}

GKVReplyMessage::GKVReplyMessage(const GKVReplyMessage& other) : GKVMessage(other), mRecipient(other.mRecipient)
{
}

GKVReplyMessage::~GKVReplyMessage()
{
}

GKVReplyMessage& GKVReplyMessage::operator=(const GKVReplyMessage& other)
{
    if (this != &other)
    {
        // The tree, the connection ID and the recipient are copied one by one; a new member needs
        // a line here and in the copy constructor.
        GKVTree::Assign(other);
        SetConnectionID(other.GetConnectionID());
        mRecipient = other.mRecipient;
    }
    return *this;
}

void GKVReplyMessage::Init(const GKVMessage& request, const std::string& action, const std::string* fault,
                           const GKVTree* data)
{
    SetMessageID(request.GetMessageID());
    // The direction turns round here: the request's sender is the reply's recipient.
    mRecipient = request.GetMessageSender();
    SetConnectionID(request.GetConnectionID());
    SetMessageAction(action);
    if (fault != nullptr)
        SetMessageFault(*fault);
    if (data != nullptr)
        SetMessageData(*data);
}

void GKVReplyMessage::SetMessageRecipient(const std::string& recipient)
{
    mRecipient = recipient;
}

const std::string& GKVReplyMessage::GetMessageRecipient() const
{
    return mRecipient;
}

GKVReplyMessage_ShuttingDown::GKVReplyMessage_ShuttingDown(const GKVMessage& request)
    : GKVReplyMessage(request, GAgentConstants::kStrFault_shuttingDown, std::string("Core is shutting down"))
{
}

GKVReplyMessage_ShuttingDown::~GKVReplyMessage_ShuttingDown()
{
}
