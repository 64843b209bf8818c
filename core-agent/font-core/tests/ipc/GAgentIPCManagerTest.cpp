// The agent's outgoing messages on the wire.

#include <gtest/gtest.h>

#include "FcTestClient.h"
#include "FcTestSupport.h"
#include "GAgentIPCManager.h"
#include "GKVReplyMessage.h"
#include "GLibXMLSerializable.h"

// A message holding text XML cannot carry is refused, not sent cut short
// where the writer stopped; the client's next message arrives whole.
TEST(GAgentIPCManagerTest, MessageThatCannotBeWrittenWholeIsNotSent)
{
    FcFastIPCSettings fast;
    FcTestClient client;
    GAgentIPCManager& manager = GAgentIPCManager::GetSharedInstance();
    GKVMessage msg;
    msg.SetMessageAction("notification.test");
    msg.SetMessageDataValue("name", GValue(std::string("Odd\x01" "Sans")));
    std::vector<char> bytes{'x'};
    EXPECT_EQ(GLibXMLSerializable::kInvalidTextContent, manager.SerializeMessage(msg, bytes));
    EXPECT_EQ(std::vector<char>{'x'}, bytes);
    EXPECT_EQ(GLibXMLSerializable::kInvalidTextContent, manager.SendMessageToRecipient(msg, client.GetName()));

    msg.SetMessageDataValue("name", GValue("OddSans"));
    ASSERT_EQ(0u, manager.SendMessageToRecipient(msg, client.GetName()));
    GKVMessage received;
    ASSERT_TRUE(client.WaitForAction("notification.test", received));
    EXPECT_EQ("OddSans", DataText(received, "name"));
}

// A reply that cannot be written is not dropped: its requester, waiting
// for it, gets the error under the request's id at once.
TEST(GAgentIPCManagerTest, ReplyThatCannotBeWrittenReachesItsRequesterAsTheError)
{
    FcFastIPCSettings fast;
    FcTestClient client;
    GAgentIPCManager& manager = GAgentIPCManager::GetSharedInstance();
    GKVMessage request;
    request.SetMessageAction("getFontInfo");
    request.SetMessageID("reply-that-cannot-be-written");
    request.SetMessageSender(client.GetName());
    GKVTree data;
    data.SetValueForKey(GValue(std::string("Odd\x01" "Sans")), "name");
    GKVReplyMessage reply(request, "success.ok", data);
    EXPECT_EQ(GLibXMLSerializable::kInvalidTextContent, manager.SendReplyMessage(reply));

    GKVMessage received;
    ASSERT_TRUE(client.WaitForReply(request.GetMessageID(), received));
    EXPECT_EQ(GKVReplyMessage(request, GLibXMLSerializable::kInvalidTextContent).GetMessageAction(),
              received.GetMessageAction());
    std::string name;
    EXPECT_NE(0u, received.GetMessageDataValue("name", name)) << "none of the unwritable data goes out";
}
