#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "CoreErrorCodes.h"
#include "FcAgentInProcess.h"
#include "GLogCapture.h"
#include "GAgentNotificationManager.h"
#include "FcTestSupport.h"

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
    // The post returned at once; the failed delivery takes the
    // registrations away once it has failed.
    ASSERT_EQ(0u, GAgentIPCManager::GetSharedInstance().WaitUntilMessagesDelivered(10000));
    bool hasReceiver = true;
    ASSERT_EQ(0u, mManager.HasReceiverForNotificationName("b", hasReceiver));
    EXPECT_FALSE(hasReceiver);
    EXPECT_EQ(CoreErrorCodes::kNotFound, mManager.UnregisterClientForNotification(leavingName, "a"));
    // Nothing is sent for a name nobody wants.
    EXPECT_EQ(0u, mManager.PostNotification("nobody", nullptr));
}

namespace
{
// A client whose receiver stops at the first message it takes until
// released, as a client busy with an item does: it reads nothing more.
class FcHeldClient : public FcTestClient
{
public:
    void HandleData(const void* pData, unsigned long nLength) override
    {
        {
            std::unique_lock<std::mutex> guard(mHoldLock);
            mHoldChanged.wait(guard, [this] { return mReleased; });
        }
        FcTestClient::HandleData(pData, nLength);
    }
    void Release()
    {
        std::lock_guard<std::mutex> guard(mHoldLock);
        mReleased = true;
        mHoldChanged.notify_all();
    }
    ~FcHeldClient() override
    {
        Release();
        Quit();
    }

private:
    std::mutex mHoldLock;
    std::condition_variable mHoldChanged;
    bool mReleased = false;
};

// One face's progress item, as a task's items carry their face.
GKVTree ProgressItem(int index)
{
    GKVTree data;
    data.SetValueForKey(GValue("font " + std::to_string(1000 + index)), "id");
    return data;
}

// An acknowledgement time-out that a post waiting for it would show.
constexpr TUInt32 kShortAckMs = 1500;

constexpr int kProgressItems = 50;
}  // namespace

// A task's progress items go to a client that is not reading back to back:
// the task is not held up by it, the client keeps its registration, and it
// gets every item, in order, with its face, once it reads again.
TEST_F(GAgentNotificationManagerTest, ProgressToABusyClientIsPostedWithoutWaitingAndArrivesInOrder)
{
    FcFastIPCSettings shortAck(kShortAckMs);
    FcHeldClient busy;
    ASSERT_EQ(0u, mManager.RegisterClientForNotification(busy.GetName(), "task.progress"));
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kProgressItems; ++i)
    {
        const GKVTree item = ProgressItem(i);
        ASSERT_EQ(0u, mManager.PostNotification("task.progress", &item));
    }
    const auto postMs =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(postMs, 1000) << "the posts waited for the busy client";
    bool hasReceiver = false;
    ASSERT_EQ(0u, mManager.HasReceiverForNotificationName("task.progress", hasReceiver));
    EXPECT_TRUE(hasReceiver) << "the busy client was taken for gone";

    busy.Release();
    for (int i = 0; i < kProgressItems; ++i)
    {
        GKVMessage note;
        ASSERT_TRUE(busy.WaitForAction("task.progress", note)) << "item " << i;
        EXPECT_EQ("font " + std::to_string(1000 + i), DataText(note, "id"));
    }
}

// A client that ends in the middle of a task's items: the rest of the items
// go on at once, it loses its registration, and another client of the same
// items gets all of them in order.
TEST_F(GAgentNotificationManagerTest, AClientEndingMidProgressHoldsUpNeitherTheTaskNorTheOthers)
{
    FcFastIPCSettings shortAck(kShortAckMs);
    FcTestClient staying;
    auto leaving = std::make_unique<FcTestClient>();
    const std::string leavingName = leaving->GetName();
    ASSERT_EQ(0u, mManager.RegisterClientForNotification(leavingName, "task.progress"));
    ASSERT_EQ(0u, mManager.RegisterClientForNotification(staying.GetName(), "task.progress"));
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kProgressItems; ++i)
    {
        if (i == kProgressItems / 2)
            leaving->Quit();
        const GKVTree item = ProgressItem(i);
        ASSERT_EQ(0u, mManager.PostNotification("task.progress", &item));
    }
    const auto postMs =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(postMs, 1000);
    for (int i = 0; i < kProgressItems; ++i)
    {
        GKVMessage note;
        ASSERT_TRUE(staying.WaitForAction("task.progress", note)) << "item " << i;
        EXPECT_EQ("font " + std::to_string(1000 + i), DataText(note, "id"));
    }
    // The post after the end noticed it (at the latest the one after that).
    const GKVTree last = ProgressItem(kProgressItems);
    ASSERT_EQ(0u, mManager.PostNotification("task.progress", &last));
    ASSERT_EQ(0u, GAgentIPCManager::GetSharedInstance().WaitUntilMessagesDelivered(10000));
    EXPECT_EQ(CoreErrorCodes::kNotFound, mManager.UnregisterClientForNotification(leavingName, "task.progress"));
}

// A client that ends as fontctl does sends its unregistration without
// waiting for it and closes: a notification already on its way meets the
// connection the agent kept to it closed. That is a client gone, told at
// Debug as every other send to one is, and it loses its registration.
TEST_F(GAgentNotificationManagerTest, AClientThatEndedBeforeItsUnregistrationArrivedIsNoError)
{
    for (const bool bWaitForAck : {false, true})
    {
        SCOPED_TRACE(bWaitForAck ? "sent" : "posted");
        GSharedLogCapture log;
        FcTestClient staying;
        auto leaving = std::make_unique<FcTestClient>();
        const std::string leavingName = leaving->GetName();
        ASSERT_EQ(0u, mManager.RegisterClientForNotification(leavingName, "data.changed"));
        ASSERT_EQ(0u, mManager.RegisterClientForNotification(staying.GetName(), "data.changed"));
        const auto deliver = [&]
        {
            return bWaitForAck ? mManager.SendNotification("data.changed", nullptr)
                               : mManager.PostNotification("data.changed", nullptr);
        };
        ASSERT_EQ(0u, deliver());
        GKVMessage note;
        ASSERT_TRUE(leaving->WaitForAction("data.changed", note));
        leaving->Quit();
        // A post learns of the end at the latest from the one after it.
        for (int i = 0; i < 3; ++i)
            ASSERT_EQ(0u, deliver());
        for (int i = 0; i < 4; ++i)
            ASSERT_TRUE(staying.WaitForAction("data.changed", note)) << i;
        ASSERT_EQ(0u, GAgentIPCManager::GetSharedInstance().WaitUntilMessagesDelivered(10000));
        EXPECT_EQ(CoreErrorCodes::kNotFound, mManager.UnregisterClientForNotification(leavingName, "data.changed"));
        EXPECT_EQ(0u, log.CountContaining("[Error]")) << log.All();
        EXPECT_EQ(0u, mManager.UnregisterClientForNotification(staying.GetName(), "data.changed"));
    }
}
