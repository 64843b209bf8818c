#include <gtest/gtest.h>

#include "CoreErrorCodes.h"
#include "FcAgentInProcess.h"
#include "GAgentNotificationManager.h"

namespace
{
class GAgentNotificationManagerTest : public FcAgentInProcessTest
{
protected:
    GAgentNotificationManager mManager;
};
}  // namespace

TEST_F(GAgentNotificationManagerTest, NamesMatchInAnyCaseAndEachRecipientGetsItsOwnMessage)
{
    FcTestClient first;
    FcTestClient second;
    ASSERT_EQ(0u, mManager.RegisterClientForNotification(first.GetName(), "Fonts.CHANGED"));
    ASSERT_EQ(0u, mManager.RegisterClientForNotification(first.GetName(), "fonts.changed"));
    ASSERT_EQ(0u, mManager.RegisterClientForNotification(second.GetName(), "FONTS.changed"));
    bool hasReceiver = false;
    ASSERT_EQ(0u, mManager.HasReceiverForNotificationName("fonts.Changed", hasReceiver));
    EXPECT_TRUE(hasReceiver);

    GKVTree data;
    data.SetValueForKey(GValue("x"), "what");
    ASSERT_EQ(0u, mManager.PostNotification("fonts.changed", &data));
    GKVMessage a;
    GKVMessage b;
    ASSERT_TRUE(first.WaitForAction("fonts.changed", a));
    ASSERT_TRUE(second.WaitForAction("fonts.changed", b));
    EXPECT_EQ("x", DataText(a, "what"));
    EXPECT_NE(a.GetMessageID(), b.GetMessageID());
    EXPECT_EQ(36u, a.GetMessageID().size());
    // Registered twice, delivered once.
    GKVMessage extra;
    EXPECT_FALSE(first.WaitForAction("fonts.changed", extra, 200));

    EXPECT_EQ(CoreErrorCodes::kNotFound, mManager.UnregisterClientForNotification(first.GetName(), "other"));
    EXPECT_EQ(0u, mManager.UnregisterClientForNotification(first.GetName(), "FONTS.CHANGED"));
    EXPECT_EQ(CoreErrorCodes::kNotFound, mManager.UnregisterClientForNotification(first.GetName(), "fonts.changed"));
}

TEST_F(GAgentNotificationManagerTest, ClientThatHasGoneLosesEveryRegistrationInThePost)
{
    FcTestClient staying;
    auto leaving = std::make_unique<FcTestClient>();
    const std::string leavingName = leaving->GetName();
    ASSERT_EQ(0u, mManager.RegisterClientForNotification(leavingName, "a"));
    ASSERT_EQ(0u, mManager.RegisterClientForNotification(leavingName, "b"));
    ASSERT_EQ(0u, mManager.RegisterClientForNotification(staying.GetName(), "a"));
    leaving->Quit();

    ASSERT_EQ(0u, mManager.PostNotification("a", nullptr));
    GKVMessage note;
    ASSERT_TRUE(staying.WaitForAction("a", note));
    EXPECT_EQ(nullptr, note.GetMessageData());
    bool hasReceiver = true;
    ASSERT_EQ(0u, mManager.HasReceiverForNotificationName("b", hasReceiver));
    EXPECT_FALSE(hasReceiver);
    EXPECT_EQ(CoreErrorCodes::kNotFound, mManager.UnregisterClientForNotification(leavingName, "a"));
    // Nothing is sent for a name nobody wants.
    EXPECT_EQ(0u, mManager.PostNotification("nobody", nullptr));
}
