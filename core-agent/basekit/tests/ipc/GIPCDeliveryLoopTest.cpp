// The delivery loop against real receivers and raw listeners: messages go
// whole and in order, a receiver that never reads or is registered nowhere
// holds only its own messages, each within its own wait limit, and a
// connection its receiver ends costs nothing after.

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "CoreErrorCodes.h"
#include "FmTestWait.h"
#include "GIPCDeliveryLoop.h"
#include "GWaitable.h"
#include "IPCTestSupport.h"

namespace {

typedef std::chrono::steady_clock TClock;

// The codes the loop finished each message with, by the test's label.
class GOutcomes
{
public:
    GIPCDeliveryLoop::TFinished For(const std::string& label)
    {
        const TClock::time_point start = TClock::now();
        return [this, label, start](TUInt32 err) {
            std::lock_guard<std::mutex> guard(mLock);
            mCodes[label] = err;
            mMs[label] = std::chrono::duration_cast<std::chrono::milliseconds>(TClock::now() - start).count();
            mChanged.notify_all();
        };
    }
    // The code, waiting for it at most timeoutMs; -1 when none came.
    long long Wait(const std::string& label, int timeoutMs, long long* ms = nullptr)
    {
        std::unique_lock<std::mutex> guard(mLock);
        if (!mChanged.wait_for(guard, std::chrono::milliseconds(timeoutMs), [&] { return mCodes.count(label) != 0; }))
            return -1;
        if (ms != nullptr)
            *ms = mMs[label];
        return mCodes[label];
    }

private:
    std::mutex mLock;
    std::condition_variable mChanged;
    std::map<std::string, TUInt32> mCodes;
    std::map<std::string, long long> mMs;
};

GIPCDeliveryLoop::TBytes Bytes(const std::string& text)
{
    return std::make_shared<const std::vector<char>>(text.begin(), text.end());
}

// A listener registered under a name that takes connections and never reads.
class GNeverReadingListener
{
public:
    explicit GNeverReadingListener(const std::string& name) : mName(name)
    {
        mListen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof(addr);
        mRegistered = ::bind(mListen, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0 &&
                      ::listen(mListen, 16) == 0 &&
                      ::getsockname(mListen, reinterpret_cast<sockaddr*>(&addr), &len) == 0 &&
                      GNameServer::GetSharedInstance().SetPortKeyPair(mName, ntohs(addr.sin_port)) == 0;
    }
    ~GNeverReadingListener()
    {
        (void)GNameServer::GetSharedInstance().DeletePortByKey(mName);
        ::close(mListen);
    }
    bool IsRegistered() const { return mRegistered; }

private:
    const std::string mName;
    int mListen = -1;
    bool mRegistered = false;
};

TEST(GIPCDeliveryLoopTest, MessagesOfEverySizeArriveWholeAndInOrderOnOneConnection)
{
    GScopedFastIPCSettings fast;
    GCollectingHandler handler;
    const std::string name = UniqueIPCName("loop.order");
    GRunningReceiver receiver(name, &handler);
    ASSERT_TRUE(receiver.IsRunning());
    GIPCDeliveryLoop loop(5000);
    GOutcomes outcomes;
    // Posted and sent in turn, around the reader's buffer and far past a
    // socket buffer.
    const size_t sizes[] = {1, 4096, 65537, 10 * 1024 * 1024, 300, 70000, 2};
    std::vector<std::string> sent;
    for (size_t i = 0; i < sizeof(sizes) / sizeof(sizes[0]); ++i) {
        std::string payload(sizes[i], '\0');
        for (size_t j = 0; j < payload.size(); ++j)
            payload[j] = static_cast<char>((j * 131 + i) & 0xFF);
        sent.push_back(payload);
        loop.Deliver(name, Bytes(payload), i % 2 == 1, outcomes.For(std::to_string(i)));
    }
    for (size_t i = 0; i < sent.size(); ++i)
        EXPECT_EQ(0, outcomes.Wait(std::to_string(i), 10000)) << "message " << i;
    ASSERT_TRUE(handler.WaitForCount(sent.size()));
    const std::vector<std::string> got = handler.Messages();
    ASSERT_EQ(got.size(), sent.size());
    for (size_t i = 0; i < sent.size(); ++i)
        EXPECT_TRUE(got[i] == sent[i]) << "message " << i << " of " << sent[i].size() << " bytes";
    EXPECT_EQ(1u, loop.GetConnectionCount());
}

// Beside a receiver that reads, one that never reads (a small message
// awaiting its acknowledgement, then one larger than the socket buffers)
// and a name registered nowhere: the reader's message comes at once, the
// name registered nowhere fails at once, the one that never reads fails
// at its own wait limit.
TEST(GIPCDeliveryLoopTest, AReceiverThatNeverReadsHoldsOnlyItsOwnMessages)
{
    GScopedFastIPCSettings fast;
    const TUInt32 kLimitMs = 600;
    GIPCDeliveryLoop loop(kLimitMs);
    GOutcomes outcomes;
    struct SCase
    {
        const char* label;
        size_t bytes;
        bool bWaitForAck;
    };
    const SCase cases[] = {{"a small message awaiting its acknowledgement", 100, true},
                           {"more than the socket buffers hold, posted", 32u * 1024 * 1024, false}};
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string deafName = UniqueIPCName("loop.deaf");
        GNeverReadingListener deaf(deafName);
        ASSERT_TRUE(deaf.IsRegistered());
        loop.Deliver(deafName, Bytes(std::string(c.bytes, 'd')), c.bWaitForAck, outcomes.For(deafName));
        loop.Deliver(deafName, Bytes("after"), true, outcomes.For(deafName + ".after"));

        GCollectingHandler handler;
        const std::string name = UniqueIPCName("loop.reader");
        GRunningReceiver receiver(name, &handler);
        ASSERT_TRUE(receiver.IsRunning());
        const std::string nowhere = UniqueIPCName("loop.nowhere");
        loop.Deliver(name, Bytes("to the reader"), true, outcomes.For(name));
        loop.Deliver(nowhere, Bytes("to no one"), true, outcomes.For(nowhere));

        long long ms = 0;
        EXPECT_EQ(0, outcomes.Wait(name, 5000, &ms));
        EXPECT_LT(ms, 300);
        EXPECT_EQ(GIPCSender::kReceiverNotAvailable, outcomes.Wait(nowhere, 5000, &ms));
        EXPECT_LT(ms, 300);
        EXPECT_EQ(GTimedWaitable::kWaitTimedOutErr, outcomes.Wait(deafName, 5000, &ms));
        EXPECT_GE(ms, static_cast<long long>(kLimitMs) - 50);
        EXPECT_LT(ms, static_cast<long long>(kLimitMs) + 1000);
        EXPECT_EQ(GTimedWaitable::kWaitTimedOutErr, outcomes.Wait(deafName + ".after", 1000));
    }
}

// A receiver that ends takes its connection with it; the next message to
// its name (another receiver now) goes on a new one.
TEST(GIPCDeliveryLoopTest, AConnectionItsReceiverEndsIsClosedAndTheNextMessageConnectsAgain)
{
    GScopedFastIPCSettings fast;
    GIPCDeliveryLoop loop(5000);
    GOutcomes outcomes;
    const std::string name = UniqueIPCName("loop.ends");
    {
        GCollectingHandler handler;
        GRunningReceiver receiver(name, &handler);
        ASSERT_TRUE(receiver.IsRunning());
        loop.Deliver(name, Bytes("first"), true, outcomes.For("first"));
        EXPECT_EQ(0, outcomes.Wait("first", 5000));
        EXPECT_EQ(1u, loop.GetConnectionCount());
    }
    EXPECT_TRUE(EventuallyTrue([&] { return loop.GetConnectionCount() == 0; }, 2000));
    GCollectingHandler handler;
    GRunningReceiver receiver(name, &handler);
    ASSERT_TRUE(receiver.IsRunning());
    loop.Deliver(name, Bytes("second"), true, outcomes.For("second"));
    EXPECT_EQ(0, outcomes.Wait("second", 5000));
    ASSERT_TRUE(handler.WaitForCount(1));
    EXPECT_EQ("second", handler.Messages().front());
    // What is left when the loop stops is told so.
    const std::string deafName = UniqueIPCName("loop.stop");
    GNeverReadingListener deaf(deafName);
    ASSERT_TRUE(deaf.IsRegistered());
    loop.Deliver(deafName, Bytes("never taken"), true, outcomes.For("stopped"));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    loop.Stop();
    EXPECT_EQ(CoreErrorCodes::kStopped, outcomes.Wait("stopped", 1000));
    loop.Deliver(name, Bytes("after the stop"), true, outcomes.For("after"));
    EXPECT_EQ(CoreErrorCodes::kStopped, outcomes.Wait("after", 1000));
}

} // namespace

// An owner that resolves the ports itself: a message goes to the port it
// gives, not to the one the name server's row holds now, and a name it
// refuses fails without a connection.
TEST(GIPCDeliveryLoopTest, MessagesGoToThePortTheOwnerResolvesNotToTheNameServersRow)
{
    GScopedFastIPCSettings fast;
    GCollectingHandler handler;
    const std::string name = UniqueIPCName("loop.resolved");
    GRunningReceiver receiver(name, &handler);
    ASSERT_TRUE(receiver.IsRunning());
    const TUInt16 receiverPort = receiver.Port();
    ASSERT_NE(0, receiverPort);
    const std::string refused = UniqueIPCName("loop.refused");
    GIPCDeliveryLoop loop(5000, [&](const std::string& receiverName, TUInt16& port) -> TUInt32 {
        if (receiverName != name)
            return GIPCSender::kReceiverNotAvailable;
        port = receiverPort;
        return CoreErrorCodes::kSuccess;
    });
    // The row now names a listener that never reads.
    const std::string other = UniqueIPCName("loop.other");
    GNeverReadingListener squatter(other);
    ASSERT_TRUE(squatter.IsRegistered());
    TUInt16 squatterPort = 0;
    ASSERT_EQ(0u, GNameServer::GetSharedInstance().GetPortByKey(other, squatterPort));
    ASSERT_EQ(0u, GNameServer::GetSharedInstance().SetPortKeyPair(name, squatterPort));
    GOutcomes outcomes;
    loop.Deliver(name, Bytes("to the resolved port"), true, outcomes.For("resolved"));
    loop.Deliver(refused, Bytes("to no one"), true, outcomes.For("refused"));
    EXPECT_EQ(0, outcomes.Wait("resolved", 5000));
    EXPECT_EQ(static_cast<long long>(GIPCSender::kReceiverNotAvailable), outcomes.Wait("refused", 5000));
    ASSERT_TRUE(handler.WaitForCount(1));
    EXPECT_EQ("to the resolved port", handler.Messages().front());
    EXPECT_FALSE(loop.HasConnection(refused));
}
