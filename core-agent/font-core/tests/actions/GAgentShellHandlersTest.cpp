/*
 * Sends the shell actions for notifications and online state through the in-process agent as a
 * client would, and checks the action, fault text and data of each reply. Subscriptions made by
 * message end up in the shared notification manager, which the first test also asks directly. The
 * second test both posts and receives with one client, so its registration has to come before its
 * post.
 */
#include <gtest/gtest.h>

#include <functional>

#include "FcAgentInProcess.h"
#include "GAgentNotificationManager.h"
#include "GKVControlMessages.h"

namespace
{
class GAgentShellHandlersTest : public FcAgentInProcessTest
{
};

// Hands back whatever the read left in the list and drops the read's code, so callers compare with
// the exact texts they expect.
std::vector<std::string> DataTexts(const GKVMessage& msg, const std::string& key)
{
    std::vector<std::string> texts;
    (void)msg.GetMessageDataValue(key, texts);
    return texts;
}
}  // namespace

TEST_F(GAgentShellHandlersTest, SubscriptionRequestsAnswerEachCase)
{
    FcTestClient client;
    GKVMessage reply;

    // Registering for an empty list succeeds, whereas the unregister message built from an empty
    // list at the end of this test is refused.
    GKVMessage_RegisterForNotifications none(std::vector<std::string>{});
    ASSERT_TRUE(Ask(none, client, reply));
    EXPECT_EQ("success.ok", reply.GetMessageAction());

    GKVMessage missing = Message("registerForNotifications");
    ASSERT_TRUE(Ask(missing, client, reply));
    EXPECT_EQ("fault.invalidData", reply.GetMessageAction());
    EXPECT_EQ("No valid notification names were given.", reply.GetMessageFault());

    GKVMessage numbers = Message("registerForNotifications");
    // The key is right but the values are numbers, and they are not turned into names.
    numbers.SetMessageDataValue("notification.names", GValue(std::vector<unsigned int>{1, 2}));
    ASSERT_TRUE(Ask(numbers, client, reply));
    EXPECT_EQ("fault.invalidData", reply.GetMessageAction());

    GKVMessage_RegisterForNotifications a(std::string("a"));
    ASSERT_TRUE(Ask(a, client, reply));
    EXPECT_EQ("success.ok", reply.GetMessageAction());
    // "A" finds the registration made as "a", while "b" was never registered. The request is
    // carried out in part: "a" is removed although the reply is a fault, and the reply lists only
    // "b".
    GKVMessage_UnregisterForNotifications both(std::vector<std::string>{"A", "b"});
    ASSERT_TRUE(Ask(both, client, reply));
    EXPECT_EQ("fault.notificationsNotFound", reply.GetMessageAction());
    EXPECT_EQ("The client was not registered for one or more notifications.", reply.GetMessageFault());
    EXPECT_EQ(std::vector<std::string>{"b"}, DataTexts(reply, "notification.names"));
    // Starts as true, so the false expected below must have been written by the call.
    bool hasReceiver = true;
    ASSERT_EQ(0u, GAgentNotificationManager::GetSharedInstance().HasReceiverForNotificationName("a", hasReceiver));
    EXPECT_FALSE(hasReceiver);

    // An empty list is sent without data, which is no usable request.
    GKVMessage_UnregisterForNotifications empty(std::vector<std::string>{});
    ASSERT_TRUE(Ask(empty, client, reply));
    EXPECT_EQ("fault.invalidData", reply.GetMessageAction());
}

TEST_F(GAgentShellHandlersTest, PostNotificationRefusesMalformedRequests)
{
    FcTestClient client;
    GKVMessage reply;
    // what labels a failing case; fill puts the data into a fresh message, so no case inherits
    // keys from the one before.
    struct SCase
    {
        const char* what;
        std::function<void(GKVMessage&)> fill;
    } cases[] = {
        {"no data", [](GKVMessage&) {}},
        {"no name", [](GKVMessage& m) { m.SetMessageDataValue("other", GValue(1u)); }},
        {"empty name", [](GKVMessage& m) { m.SetMessageDataValue("notification.name", GValue("")); }},
        {"list of names",
         [](GKVMessage& m) { m.SetMessageDataValue("notification.name", GValue(std::vector<std::string>{"a", "b"})); }},
        {"number as name", [](GKVMessage& m) { m.SetMessageDataValue("notification.name", GValue(5u)); }},
        {"text as data",
         [](GKVMessage& m) {
             // The name is valid here, which leaves the text in place of a tree as the reason for
             // the refusal.
             m.SetMessageDataValue("notification.name", GValue("n"));
             m.SetMessageDataValue("notification.data", GValue("not a tree"));
         }},
    };
    for (const SCase& c : cases)
    {
        GKVMessage msg = Message("postNotification");
        c.fill(msg);
        ASSERT_TRUE(Ask(msg, client, reply)) << c.what;
        EXPECT_EQ("fault.invalidData", reply.GetMessageAction()) << c.what;
        EXPECT_EQ("PostNotification message data was not in expected format.", reply.GetMessageFault()) << c.what;
    }
    // The poster gets its own notification when it is registered.
    GKVMessage_RegisterForNotifications subscribe(std::string("self.note"));
    ASSERT_TRUE(Ask(subscribe, client, reply));
    // A null tree is a valid post: data may be left out, but when present it must be a tree.
    GKVMessage_PostNotification post("self.note", nullptr);
    ASSERT_TRUE(Ask(post, client, reply));
    EXPECT_EQ("success.ok", reply.GetMessageAction());
    GKVMessage note;
    EXPECT_TRUE(client.WaitForAction("self.note", note));
}

TEST_F(GAgentShellHandlersTest, OnlineStateIsAnsweredWithSuccess)
{
    FcTestClient client;
    GKVMessage msg = Message("TressoryIsOnline");
    GKVMessage reply;
    ASSERT_TRUE(Ask(msg, client, reply));
    EXPECT_EQ("success.ok", reply.GetMessageAction());
    // Both this and code below start with the opposite of the expected value, so a reply without
    // these keys cannot pass. Being offline is an answer, not a fault: the action is success and
    // the code 0.
    bool isOnline = true;
    EXPECT_EQ(0u, reply.GetMessageDataValue("IsOnline", isOnline));
    EXPECT_FALSE(isOnline);
    unsigned int code = 1;
    EXPECT_EQ(0u, reply.GetMessageDataValue("TModuleErrorCode", code));
    EXPECT_EQ(0u, code);
}
