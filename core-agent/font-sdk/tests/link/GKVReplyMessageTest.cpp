#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "CoreErrorCodes.h"
#include "GAgentConstants.h"
#include "GAgentIF.h"
#include "GKVReplyMessage.h"

namespace
{
GKVMessage Request(const std::string& id, const std::string& sender, TUInt64 connectionID = 0)
{
    GKVMessage request;
    request.SetConnectionID(connectionID);
    request.SetMessageAction("anything");
    if (!id.empty())
        request.SetMessageID(id);
    if (!sender.empty())
        request.SetMessageSender(sender);
    return request;
}

std::vector<std::string> Keys(const GKVTree& tree)
{
    std::vector<std::string> keys;
    tree.GetKeys(keys);
    return keys;
}
}  // namespace

TEST(GKVReplyMessageTest, ErrorCodeRepliesCarryTheCodeAndItsName)
{
    struct SCase
    {
        TUInt32 code;
        std::string action;
        std::string name;
    };
    const SCase cases[] = {
        {0, "success.ok", "CoreErrorCodes::kSuccess"},
        {CoreErrorCodes::kNotFound, "fault.error.CoreErrorCodes::kNotFound", "CoreErrorCodes::kNotFound"},
        {GAgentIF::kAgentIFDestroyed, "fault.error.GAgentIF::kAgentIFDestroyed", "GAgentIF::kAgentIFDestroyed"},
        {0x7F0FF0FF, "fault.error.Unknown error code", "Unknown error code"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        const GKVReplyMessage reply(Request("A", "B"), c.code);
        EXPECT_EQ(c.action, reply.GetMessageAction());
        EXPECT_TRUE(reply.IsMessageFaultEmpty());
        unsigned int code = 1;
        std::string name;
        EXPECT_EQ(0u, reply.GetMessageDataValue(GAgentConstants::kStrMsgData_TModuleErrorCode, code));
        EXPECT_EQ(0u, reply.GetMessageDataValue(GAgentConstants::kStrMsgData_ErrorCodeName, name));
        EXPECT_EQ(c.code, code);
        EXPECT_EQ(c.name, name);
    }
    // The fault form names the code even for success; callers test for 0.
    EXPECT_EQ("fault.error.CoreErrorCodes::kSuccess", GAgentConstants::GetFaultStringForErrorCode(0));
}

TEST(GKVReplyMessageTest, ReplyAddressesTheSenderWithoutWritingIt)
{
    GKVTree data;
    data.SetValueForKey(GValue(5u), "count");
    const GKVReplyMessage reply(Request("A", "B"), "fault.invalidData", std::string("bad names"), data);
    EXPECT_EQ("A", reply.GetMessageID());
    EXPECT_EQ("B", reply.GetMessageRecipient());
    EXPECT_EQ("", reply.GetMessageSender());
    EXPECT_EQ("bad names", reply.GetMessageFault());
    EXPECT_EQ((std::vector<std::string>{"msg.action", "msg.data", "msg.fault", "msg.id"}), Keys(reply));
    std::ostringstream xml;
    reply.WriteToXMLStream(xml, "", true, 0);
    EXPECT_EQ(std::string::npos, xml.str().find("\"B\"")) << xml.str();

    // A request without id or sender still gets an id key, empty.
    const GKVReplyMessage anonymous(Request("", ""), GAgentConstants::kStrFault_successOK);
    EXPECT_EQ((std::vector<std::string>{"msg.action", "msg.id"}), Keys(anonymous));
    EXPECT_EQ("", anonymous.GetMessageRecipient());

    const GKVReplyMessage_ShuttingDown shuttingDown(Request("A", "B"));
    EXPECT_EQ((std::vector<std::string>{"msg.action", "msg.fault", "msg.id"}), Keys(shuttingDown));
    EXPECT_EQ("fault.shutdown", shuttingDown.GetMessageAction());
    EXPECT_EQ("Core is shutting down", shuttingDown.GetMessageFault());
}

// The connection a request came in on goes with its reply, through copies,
// and is never written.
TEST(GKVReplyMessageTest, CopiesKeepTheRecipientAndTheRequestsConnection)
{
    GKVReplyMessage reply(Request("A", "B", 7), "success.ok");
    EXPECT_EQ(7u, reply.GetConnectionID());
    EXPECT_EQ((std::vector<std::string>{"msg.action", "msg.id"}), Keys(reply));
    GKVReplyMessage copy(reply);
    EXPECT_EQ("B", copy.GetMessageRecipient());
    EXPECT_EQ(7u, copy.GetConnectionID());
    EXPECT_EQ(reply, copy);

    GKVReplyMessage other(Request("C", "D", 9), CoreErrorCodes::kError);
    other = reply;
    EXPECT_EQ("B", other.GetMessageRecipient());
    EXPECT_EQ(7u, other.GetConnectionID());
    EXPECT_EQ("A", other.GetMessageID());
    EXPECT_EQ(nullptr, other.GetMessageData());

    GKVReplyMessage& self = reply;
    reply = self;
    EXPECT_EQ("B", reply.GetMessageRecipient());
    EXPECT_EQ(copy, reply);
}
