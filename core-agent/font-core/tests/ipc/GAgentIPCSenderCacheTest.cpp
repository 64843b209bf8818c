#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "CoreErrorCodes.h"

#include "FcTestClient.h"
#include "FcTestSupport.h"
#include "FmRawFrame.h"
#include "FmTestWait.h"
#include "GNameServer.h"
#include "GUuid.h"
#include "GWaitable.h"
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

TEST_F(GAgentIPCSenderCacheTest, ANameRegisteredNowhereFailsAtOnceWhateverTheRetrySetting)
{
    // Clients register before they ask: the agent does not wait for a name
    // to appear, whatever the settings' attempts (here about 3 s of them).
    SIPCSettings patient = GIPCSettings::Get();
    patient.connectAttempts = 10;
    patient.connectRetryIntervalMs = 300;
    GIPCSettings::Set(patient);
    std::shared_ptr<GIPCSender> sender;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(GIPCSender::kReceiverNotAvailable,
              mCache.GetRecipientIPCSender("registered.nowhere." + GUuid().GetString(), sender));
    EXPECT_LT(MsSince(start), 250);
    EXPECT_EQ(nullptr, sender);
}

namespace
{
// A receiver registered under its name that never accepts: its one place
// in the listen queue is taken, so that a connect to it waits.
class FcDeafReceiver
{
public:
    FcDeafReceiver() : mName("deaf.client." + GUuid().GetString())
    {
        mListen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof(addr);
        if (::bind(mListen, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0 || ::listen(mListen, 0) != 0 ||
            ::getsockname(mListen, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
            return;
        mQueued = ConnectRawLoopback(ntohs(addr.sin_port));
        mRegistered = mQueued >= 0 && GNameServer::GetSharedInstance().SetPortKeyPair(mName, ntohs(addr.sin_port)) == 0;
    }
    ~FcDeafReceiver()
    {
        (void)GNameServer::GetSharedInstance().DeletePortByKey(mName);
        ::close(mQueued);
        ::close(mListen);
    }
    bool IsRegistered() const { return mRegistered; }
    const std::string& GetName() const { return mName; }

private:
    const std::string mName;
    int mListen = -1;
    int mQueued = -1;
    bool mRegistered = false;
};
}  // namespace

TEST_F(GAgentIPCSenderCacheTest, AClientThatTakesNoConnectionHoldsUpOnlyTheSendsToIt)
{
    // The connect to the deaf client waits its bound (a second and a half
    // here), against a moment for a client that is there.
    FcFastIPCSettings bounded(1500);
    FcDeafReceiver deaf;
    ASSERT_TRUE(deaf.IsRegistered());
    FcTestClient there;

    std::atomic<bool> deafAnswered{false};
    TUInt32 deafErr = 0;
    std::thread toDeaf(
        [&]
        {
            std::shared_ptr<GIPCSender> sender;
            deafErr = mCache.GetRecipientIPCSender(deaf.GetName(), sender);
            deafAnswered = true;
        });
    // The look-up for the deaf client is under way (its sender is cached
    // while it connects) before the other client's.
    EXPECT_TRUE(EventuallyTrue([&] { return mCache.HasRecipient(deaf.GetName()) || deafAnswered; }));
    std::shared_ptr<GIPCSender> sender;
    EXPECT_EQ(0u, mCache.GetRecipientIPCSender(there.GetName(), sender));
    EXPECT_NE(nullptr, sender);
    EXPECT_FALSE(deafAnswered) << "the other client's sender waited for the deaf client's connect";
    toDeaf.join();
    // Its socket still listens: a client that takes nothing in time, not
    // one that has gone.
    EXPECT_EQ(GTimedWaitable::kWaitTimedOutErr, deafErr);
    EXPECT_FALSE(mCache.HasRecipient(deaf.GetName()));
    EXPECT_TRUE(mCache.HasRecipient(there.GetName()));
}

TEST_F(GAgentIPCSenderCacheTest, TheSweepClosesConnectionsTheirClientEndedAndIdleOnesWithoutALookUp)
{
    auto ending = std::make_unique<FcTestClient>();
    auto held = std::make_unique<FcTestClient>();
    FcTestClient staying;
    const std::string endingName = ending->GetName();
    const std::string heldName = held->GetName();
    std::shared_ptr<GIPCSender> sender;
    std::shared_ptr<GIPCSender> inUse;
    for (const std::string& name : {endingName, heldName, staying.GetName()})
        ASSERT_EQ(0u, mCache.GetRecipientIPCSender(name, name == heldName ? inUse : sender));
    sender.reset();

    // Both clients quit; one connection is still held by a send.
    ending->Quit();
    held->Quit();
    ASSERT_TRUE(EventuallyTrue([&] { return inUse->OSHasPeerEnded(); }));
    EXPECT_TRUE(EventuallyTrue(
        [&]
        {
            (void)mCache.SweepIdleSenders();
            return !mCache.HasRecipient(endingName);
        }))
        << "a connection its client ended stayed open";
    EXPECT_TRUE(mCache.HasRecipient(heldName)) << "a connection a send holds was taken from it";
    EXPECT_TRUE(mCache.HasRecipient(staying.GetName()));

    // Idle past the limit: closed by the sweep alone.
    inUse.reset();
    mNow += GLinuxSenderIPCManagerImpl::kIdleSeconds + 1;
    EXPECT_EQ(2u, mCache.SweepIdleSenders());
    EXPECT_FALSE(mCache.HasRecipient(heldName));
    EXPECT_FALSE(mCache.HasRecipient(staying.GetName()));
}
