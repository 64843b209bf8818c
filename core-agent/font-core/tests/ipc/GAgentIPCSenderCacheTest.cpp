#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "CoreErrorCodes.h"

#include "FcTestClient.h"
#include "FcTestSupport.h"
#include "FmTestWait.h"
#include "GLinuxSenderIPCManagerImpl.h"

namespace
{
class GAgentIPCSenderCacheTest : public ::testing::Test
{
protected:
    FcFastIPCSettings mFastIPC;
    std::atomic<TUInt64> mNow{1000};
    GLinuxSenderIPCManagerImpl mCache{[this] { return mNow.load(); }};
};
}  // namespace

TEST_F(GAgentIPCSenderCacheTest, RecipientKeepsOneConnectionUntilIdleLongerThanTenSeconds)
{
    FcTestClient first;
    FcTestClient second;
    std::shared_ptr<GIPCSender> a;
    std::shared_ptr<GIPCSender> again;
    ASSERT_EQ(0u, mCache.GetRecipientIPCSender(first.GetName(), a));
    mNow += 9;
    ASSERT_EQ(0u, mCache.GetRecipientIPCSender(first.GetName(), again));
    EXPECT_EQ(a, again);

    // 10 seconds idle is kept, 11 are not; purges run only inside a lookup.
    std::shared_ptr<GIPCSender> other;
    mNow += 10;
    ASSERT_EQ(0u, mCache.GetRecipientIPCSender(second.GetName(), other));
    EXPECT_TRUE(mCache.HasRecipient(first.GetName()));
    mNow += 6;
    ASSERT_EQ(0u, mCache.GetRecipientIPCSender(second.GetName(), other));
    EXPECT_FALSE(mCache.HasRecipient(first.GetName()));
    EXPECT_TRUE(mCache.HasRecipient(second.GetName()));
}

TEST_F(GAgentIPCSenderCacheTest, ClientThatHasGoneIsNotCached)
{
    auto gone = std::make_unique<FcTestClient>();
    const std::string name = gone->GetName();
    gone->Quit();
    std::shared_ptr<GIPCSender> sender;
    EXPECT_EQ(GIPCSender::kReceiverNotAvailable, mCache.GetRecipientIPCSender(name, sender));
    EXPECT_EQ(nullptr, sender);
    EXPECT_FALSE(mCache.HasRecipient(name));
    EXPECT_EQ(0u, mCache.ReleaseRecipientIPCSender(name));

    GKVMessage msg;
    msg.SetMessageAction("x");
    EXPECT_EQ(CoreErrorCodes::kInvalidParam, GAgentIPCManager::GetSharedInstance().SendMessageToRecipient(msg, ""));
    EXPECT_EQ(GIPCSender::kReceiverNotAvailable, GAgentIPCManager::GetSharedInstance().SendMessageToRecipient(msg, name));
}

TEST_F(GAgentIPCSenderCacheTest, AClientThatHasGoneHoldsUpOnlyTheSendsToIt)
{
    // Every attempt at the client that has gone, as the agent makes them:
    // about a second, against a moment for a client that is there.
    SIPCSettings slow = GIPCSettings::Get();
    slow.connectAttempts = 10;
    slow.connectRetryIntervalMs = 100;
    GIPCSettings::Set(slow);
    auto gone = std::make_unique<FcTestClient>();
    const std::string goneName = gone->GetName();
    gone->Quit();
    FcTestClient there;

    std::atomic<bool> goneAnswered{false};
    TUInt32 goneErr = 0;
    std::thread toGone(
        [&]
        {
            std::shared_ptr<GIPCSender> sender;
            goneErr = mCache.GetRecipientIPCSender(goneName, sender);
            goneAnswered = true;
        });
    // The look-up for the gone client is under way (its sender is cached
    // while it connects) before the other client's.
    EXPECT_TRUE(EventuallyTrue([&] { return mCache.HasRecipient(goneName) || goneAnswered; }));
    std::shared_ptr<GIPCSender> sender;
    EXPECT_EQ(0u, mCache.GetRecipientIPCSender(there.GetName(), sender));
    EXPECT_NE(nullptr, sender);
    EXPECT_FALSE(goneAnswered) << "the other client's sender waited for the gone client's attempts";
    toGone.join();
    EXPECT_EQ(GIPCSender::kReceiverNotAvailable, goneErr);
    EXPECT_FALSE(mCache.HasRecipient(goneName));
    EXPECT_TRUE(mCache.HasRecipient(there.GetName()));
}
