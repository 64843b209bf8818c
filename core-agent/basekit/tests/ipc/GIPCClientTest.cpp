#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <spawn.h>
#include <sys/wait.h>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "CoreErrorCodes.h"
#include "FmProcessFiles.h"
#include "FmRawFrame.h"
#include "FmSqliteWriteHolder.h"
#include "FmTestWait.h"
#include "GLogCapture.h"
#include "GIPCClient.h"
#include "GIPCSender.h"
#include "GIPCSettings.h"
#include "GFileSystemSpec.h"
#include "GNameServer.h"
#include "GWaitable.h"
#include "IPCTestSupport.h"

namespace {

typedef std::chrono::steady_clock TClock;

std::string Text(const std::vector<char>& v)
{
    return std::string(v.begin(), v.end());
}

bool IsRegistered(const std::string& name)
{
    TUInt16 port = 0;
    return GNameServer::GetSharedInstance().GetPortByKey(name, port) == 0;
}

// The service side: answers "<text>" with "reply:<text>" to the client's
// receiver; a request "slow:<ms>:<text>" is answered after <ms> ms, one
// "silent:<text>" never (it is only counted).
class GEchoService : public GIPCDataHandler
{
public:
    GEchoService(const std::string& serviceName, const std::string& clientName)
        : mReplySender(clientName), mReceiver(serviceName, this)
    {
    }
    ~GEchoService() override
    {
        mReceiver.Stop();
        std::lock_guard<std::mutex> guard(mLock);
        for (std::thread& t : mLateReplies)
            t.join();
    }

    void HandleData(const void* pData, unsigned long nLength) override
    {
        std::string text(static_cast<const char*>(pData), nLength);
        if (text.compare(0, 7, "silent:") == 0) {
            ++mSilent;
            return;
        }
        if (text.compare(0, 5, "slow:") == 0) {
            const size_t colon = text.find(':', 5);
            const int delay = std::stoi(text.substr(5, colon - 5));
            text = text.substr(colon + 1);
            std::lock_guard<std::mutex> guard(mLock);
            mLateReplies.emplace_back([this, delay, text] {
                std::this_thread::sleep_for(std::chrono::milliseconds(delay));
                (void)mReplySender.SendData("reply:" + text);
            });
            return;
        }
        (void)mReplySender.SendData("reply:" + text);
    }

    GRunningReceiver& Receiver() { return mReceiver; }
    GIPCSender& ReplySender() { return mReplySender; }
    int SilentCount() const { return mSilent.load(); }

private:
    std::atomic<int> mSilent{0};
    GIPCSender mReplySender;
    GRunningReceiver mReceiver;
    std::mutex mLock;
    std::vector<std::thread> mLateReplies;
};

class GIPCClientTest : public ::testing::Test
{
protected:
    GIPCClientTest() : mServiceName(UniqueIPCName("service")), mClientName(UniqueIPCName("client")) {}

    GScopedFastIPCSettings mFast;
    std::string mServiceName;
    std::string mClientName;
};

TEST_F(GIPCClientTest, RegistersRequestsAndShutsDownCleanly)
{
    {
        GEchoService service(mServiceName, mClientName);
        ASSERT_TRUE(service.Receiver().IsRunning());
        EXPECT_TRUE(IsRegistered(mServiceName));
        {
            GIPCClient client(mClientName, mServiceName);
            EXPECT_EQ(client.GetIdentifier(), mClientName);
            EXPECT_EQ(client.GetServiceIdentifier(), mServiceName);
            EXPECT_FALSE(IsRegistered(mClientName)); // nothing starts at construction

            std::vector<char> reply;
            ASSERT_EQ(client.SendRequestSync("hello", 5, 5000, reply), 0u);
            EXPECT_EQ(Text(reply), "reply:hello");
            EXPECT_TRUE(IsRegistered(mClientName));

            const std::string big(10 * 1024 * 1024, 'B');
            ASSERT_EQ(client.SendRequestSync(big.data(), static_cast<TUInt32>(big.size()), 10000, reply), 0u);
            EXPECT_EQ(reply.size(), big.size() + 6);

            EXPECT_EQ(client.PingService(1000), 0u); // a deadline in milliseconds
        }
        EXPECT_FALSE(IsRegistered(mClientName));
    }
    EXPECT_FALSE(IsRegistered(mServiceName));
}

TEST_F(GIPCClientTest, PingChecksItsTimeoutAndAnAbsentService)
{
    GIPCClient client(mClientName, mServiceName);
    EXPECT_EQ(client.PingService(500), CoreErrorCodes::kInvalidParam);
    const TClock::time_point start = TClock::now();
    EXPECT_EQ(client.PingService(800), GIPCClient::kServiceUnavailable);
    const long long elapsed = MsSince(start);
    EXPECT_GE(elapsed, 250); // waited for the name for about 300 ms
    EXPECT_LT(elapsed, 1500);
}

// Takes every ping and never answers it: a service that ends between a
// ping's acknowledgement and its answer.
class GPingDropper : public GIPCDataHandler
{
public:
    void HandleData(const void*, unsigned long) override {}
    bool TakePing(const std::string&) override { return true; }
};

// A ping told that its service has ended stops waiting, for the name or for
// the answer, instead of waiting out its time; told nothing, it waits.
TEST_F(GIPCClientTest, APingEndsOnceItsServiceHasEnded)
{
    GPingDropper dropper;
    GRunningReceiver taking(mServiceName, &dropper);
    ASSERT_TRUE(taking.IsRunning());
    struct SCase
    {
        const char* what;
        std::string service;
        bool ends;
    } const cases[] = {
        {"a name never registered", UniqueIPCName("never"), true},
        {"a ping taken and not answered", mServiceName, true},
        {"a ping taken and not answered, its service running", mServiceName, false},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        GIPCClient client(UniqueIPCName("client"), c.service);
        const TClock::time_point start = TClock::now();
        const auto hasEnded = [&] { return c.ends && MsSince(start) >= 200; };
        EXPECT_EQ(GIPCClient::kServiceUnavailable, client.PingService(c.ends ? 20000 : 1500, hasEnded));
        const long long took = MsSince(start);
        EXPECT_GE(took, c.ends ? 200 : 1500);
        EXPECT_LT(took, c.ends ? 2000 : 5000);
    }
}

TEST_F(GIPCClientTest, LateReplyIsNeverTakenForTheNextRequest)
{
    GEchoService service(mServiceName, mClientName);
    GIPCClient client(mClientName, mServiceName);
    std::vector<char> reply;

    // The first reply comes after its request gave up, before the second.
    EXPECT_EQ(client.SendRequestSync("slow:200:one", 12, 50, reply), GIPCClient::kReplyTimeout);
    EXPECT_TRUE(reply.empty());
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    ASSERT_EQ(client.SendRequestSync("two", 3, 5000, reply), 0u);
    EXPECT_EQ(Text(reply), "reply:two");

    // A late reply that arrives while the next request waits is turned
    // down by the caller's matcher.
    EXPECT_EQ(client.SendRequestSync("slow:150:three", 14, 50, reply), GIPCClient::kReplyTimeout);
    const auto isFour = [](const std::vector<char>& m) { return Text(m) == "reply:four"; };
    ASSERT_EQ(client.SendRequestSync("slow:300:four", 13, 5000, reply, isFour), 0u);
    EXPECT_EQ(Text(reply), "reply:four");
}

// A service that will answer nothing more: the request that waits for it
// ends at once, and a later one ends without being sent.
TEST_F(GIPCClientTest, EndedRequestsStopWaitingAndLaterOnesSendNothing)
{
    GEchoService service(mServiceName, mClientName);
    GIPCClient client(mClientName, mServiceName);
    std::vector<char> reply;
    ASSERT_EQ(client.SendRequestSync("one", 3, 5000, reply), 0u);

    TUInt32 waited = 0;
    std::thread requester([&] {
        std::vector<char> never;
        waited = client.SendRequestSync("silent:two", 10, 60000, never);
    });
    ASSERT_TRUE(EventuallyTrue([&] { return service.SilentCount() == 1; }, 10000));
    client.EndRequests();
    requester.join();
    EXPECT_EQ(waited, CoreErrorCodes::kStopped);

    EXPECT_EQ(client.SendRequestSync("silent:three", 12, 60000, reply), CoreErrorCodes::kStopped);
    // Sends still go out, in order: this one is counted second, so the
    // refused request never went out.
    ASSERT_EQ(client.SendRequestAsync("silent:four", 11), 0u);
    EXPECT_TRUE(EventuallyTrue([&] { return service.SilentCount() == 2; }, 10000));
    EXPECT_EQ(service.SilentCount(), 2);
}

TEST_F(GIPCClientTest, MessagesWaitInTheQueueForTheOwner)
{
    GEchoService service(mServiceName, mClientName);
    GIPCClient client(mClientName, mServiceName);
    ASSERT_EQ(client.SendRequestAsync("a", 1), 0u);
    ASSERT_EQ(client.SendRequestAsync("b", 1), 0u);
    std::vector<char> message;
    ASSERT_EQ(client.GetDataAccumulator().WaitForData(5000, message, true), 0u);
    EXPECT_EQ(Text(message), "reply:a");
    ASSERT_EQ(client.GetDataAccumulator().WaitForData(5000, message, true), 0u);
    EXPECT_EQ(Text(message), "reply:b");
    message.assign(1, 'x');
    EXPECT_EQ(client.GetDataAccumulator().WaitForData(50, message, true), GTimedWaitable::kWaitTimedOutErr);
    EXPECT_EQ(Text(message), "x");

    // A ping reply wakes the ping and never reaches the queue; a shorter
    // message that only starts like it is ordinary data.
    GIPCClient::GIPCMTDataAccumulator& acc = client.GetDataAccumulator();
    const std::string pingReturn(GIPCClient::kPingReturn);
    acc.HandleData(pingReturn.data(), pingReturn.size());
    EXPECT_EQ(acc.GetPingCondition().TimedWait(0), 0u);
    acc.HandleData(pingReturn.data(), pingReturn.size() - 1);
    ASSERT_EQ(acc.WaitForData(0, message, true), 0u);
    EXPECT_EQ(Text(message), pingReturn.substr(0, pingReturn.size() - 1));

    // A reply naming this receiver wakes the ping; one naming another (sent
    // to a receiver that ended, whose port this one took over) neither wakes
    // it nor reaches the queue.
    const struct
    {
        std::string reply;
        bool wakes;
    } replies[] = {{pingReturn + ":" + mClientName, true},
                   {pingReturn + ":" + mClientName + "x", false},
                   {pingReturn + ":" + UniqueIPCName("ended-client"), false}};
    for (const auto& each : replies)
    {
        SCOPED_TRACE(each.reply);
        (void)acc.GetPingCondition().Reset();
        acc.HandleData(each.reply.data(), each.reply.size());
        EXPECT_EQ(acc.GetPingCondition().TimedWait(0) == 0, each.wakes);
        EXPECT_EQ(acc.WaitForData(0, message, true), GTimedWaitable::kWaitTimedOutErr);
    }
}

// The direct hand-over skips the owner's thread only while the owner waits
// idle on an empty queue, so the owner and the handler together see every
// message once, in arrival order.
TEST(GIPCMTDataAccumulatorTest, DirectHandOverKeepsTheArrivalOrder)
{
    GIPCClient::GIPCMTDataAccumulator acc;
    std::mutex seenLock;
    std::vector<int> seen;
    std::atomic<int> offered{0};
    // The handler takes the even messages and declines the odd ones.
    acc.SetDirectHandler(
        [&](const char* data, unsigned long length)
        {
            ++offered;
            const int n = std::stoi(std::string(data, length));
            if (n % 2 != 0)
                return false;
            std::lock_guard<std::mutex> guard(seenLock);
            seen.push_back(n);
            return true;
        });

    // Without a taking wait under way nothing is offered, and the empty
    // wake-up buffer never is.
    std::vector<char> message;
    acc.HandleData("2", 1);
    acc.HandleData("", 0);
    EXPECT_EQ(offered.load(), 0);
    ASSERT_EQ(acc.WaitForData(0, message, true), 0u);
    EXPECT_EQ(std::string(message.begin(), message.end()), "2");
    ASSERT_EQ(acc.WaitForData(0, message, true), 0u);
    EXPECT_TRUE(message.empty());

    seen.clear();
    constexpr int kMessages = 2000;
    auto seenCount = [&]
    {
        std::lock_guard<std::mutex> guard(seenLock);
        return seen.size();
    };
    std::thread owner(
        [&]
        {
            while (seenCount() < static_cast<size_t>(kMessages))
            {
                std::vector<char> data;
                if (acc.WaitForData(100, data, true) != 0)
                    continue;
                std::lock_guard<std::mutex> guard(seenLock);
                seen.push_back(std::stoi(std::string(data.begin(), data.end())));
            }
        });
    for (int n = 1; n <= kMessages; ++n)
    {
        const std::string text = std::to_string(n);
        acc.HandleData(text.data(), text.size());
    }
    owner.join();
    std::vector<int> expected;
    for (int n = 1; n <= kMessages; ++n)
        expected.push_back(n);
    EXPECT_EQ(seen, expected);

    acc.SetDirectHandler(GIPCClient::GIPCMTDataAccumulator::FDirectHandler());
    acc.HandleData("4", 1);
    ASSERT_EQ(acc.WaitForData(0, message, true), 0u);
    EXPECT_EQ(std::string(message.begin(), message.end()), "4");
}

// The owner's queue holds a message by the time its sender's send returns:
// the reader queues it before it acknowledges it. A message that goes to the
// direct handler is acknowledged first, so a handler that takes its time (a
// request served on the reader's thread) holds no sender.
TEST_F(GIPCClientTest, AMessageIsQueuedBeforeItsSendReturnsAndADirectHandlerHoldsNoSender)
{
    GIPCClient client(mClientName, mServiceName);
    ASSERT_EQ(client.StartReceiving(), 0u);
    GIPCSender sender(mClientName);
    GIPCClient::GIPCMTDataAccumulator& acc = client.GetDataAccumulator();
    std::vector<char> message;
    for (int n = 0; n < 50; ++n)
    {
        const std::string text = "queued:" + std::to_string(n);
        ASSERT_EQ(sender.SendData(text), 0u);
        ASSERT_EQ(acc.WaitForData(0, message, true), 0u) << text;
        EXPECT_EQ(Text(message), text);
    }

    std::atomic<bool> entered{false};
    std::mutex releaseLock;
    std::condition_variable releaseChanged;
    bool released = false;
    acc.SetDirectHandler(
        [&](const char*, unsigned long)
        {
            entered = true;
            std::unique_lock<std::mutex> guard(releaseLock);
            releaseChanged.wait(guard, [&] { return released; });
            return true;
        });
    std::atomic<bool> stop{false};
    std::atomic<int> queuedTaken{0};
    std::thread owner(
        [&]
        {
            while (!stop)
            {
                std::vector<char> data;
                if (acc.WaitForData(20, data, true) == 0 && !data.empty())
                    ++queuedTaken;
            }
        });
    const auto end = [&]
    {
        {
            std::lock_guard<std::mutex> guard(releaseLock);
            released = true;
        }
        releaseChanged.notify_all();
        stop = true;
        owner.join();
        acc.SetDirectHandler(GIPCClient::GIPCMTDataAccumulator::FDirectHandler());
    };
    // Each message goes to the handler, or to the queue when it finds no
    // taking wait under way: then it is sent again. The handler returns only
    // once released, so a send that returned was acknowledged before it.
    bool sent = true;
    for (int attempt = 0; attempt < 100 && sent && !entered; ++attempt)
    {
        const int taken = queuedTaken.load();
        sent = sender.SendData("served") == 0;
        EXPECT_TRUE(EventuallyTrue([&] { return entered || queuedTaken.load() > taken; }));
    }
    end();
    EXPECT_TRUE(sent) << "a send waited for the direct handler";
    EXPECT_TRUE(entered.load());
}

// What the queue takes before its acknowledgement: what HandleData would
// queue, while taking is on and the message is short; a ping answer never.
TEST(GIPCMTDataAccumulatorTest, TakesBeforeAcknowledgingOnlyWhatItWouldQueue)
{
    const std::string pingReturn(GIPCClient::kPingReturn);
    const std::string longMessage(GIPCClient::GIPCMTDataAccumulator::kMostBytesTakenBeforeAcknowledging + 1, 'l');
    const struct
    {
        const char* name;
        std::string message;
        bool takingOn;
        bool ended;
        bool taken;
    } cases[] = {{"a short message", "reply", true, false, true},
                 {"one after the waits ended", "late", true, true, true},
                 {"a ping answer", pingReturn, true, false, false},
                 {"a message past the limit", longMessage, true, false, false},
                 {"with taking off", "reply", false, false, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        GIPCClient::GIPCMTDataAccumulator acc;
        acc.SetTakesBeforeAcknowledging(c.takingOn);
        if (c.ended)
            acc.EndWaits();
        EXPECT_EQ(acc.TakeBeforeAcknowledging(c.message.data(), c.message.size()), c.taken);
        std::vector<char> message;
        EXPECT_EQ(acc.WaitForData(0, message, true) == 0, c.taken);
        if (c.taken)
        {
            EXPECT_EQ(Text(message), c.message);
        }
        EXPECT_NE(acc.GetPingCondition().TimedWait(0), 0u) << "no ping is woken before its acknowledgement";
    }
}

TEST_F(GIPCClientTest, FailedReceiverThreadIsReportedAtOnce)
{
    GEchoService service(mServiceName, mClientName);
    // No identifier: the client's receiver cannot be created.
    GIPCClient client("", mServiceName);
    const TClock::time_point start = TClock::now();
    EXPECT_EQ(client.SendRequestAsync("x", 1), CoreErrorCodes::kNotInitialized);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(client.SendRequestAsync("x", 1), CoreErrorCodes::kNotInitialized);
    EXPECT_LT(MsSince(start), 4000); // not the 5000 ms start-up wait
}

// Another process holds a write on the name-server file (a stopped agent in
// the middle of its own write, or of its commit, which shuts out the ping's
// look-up too): the client's start gives up within seconds and says why,
// on every call, and its end waits for nothing.
TEST_F(GIPCClientTest, AStartThatMeetsAHeldNameServerFileSaysSoWithinSeconds)
{
    GEchoService service(mServiceName, mClientName);
    GFileSystemSpec file;
    ASSERT_EQ(GNameServer::GetSharedInstance().GetKeyValueDatabaseFileSpec(file), 0u);
    for (const FmSqliteWriteHolder::SWay& way : FmSqliteWriteHolder::kEveryWay)
    {
        SCOPED_TRACE(way.name);
        FmSqliteWriteHolder holder(file.GetFullPath(), way.held);
        ASSERT_TRUE(holder.Hold());
        const TClock::time_point start = TClock::now();
        {
            GIPCClient client(mClientName, mServiceName);
            EXPECT_EQ(client.PingService(2000), GIPCReceiver::kNameServerFileHeld);
            EXPECT_LT(MsSince(start), GIPCClient::kTimeout); // its own reason, not the start's timeout
            EXPECT_EQ(client.SendRequestAsync("x", 1), GIPCReceiver::kNameServerFileHeld);
        }
        EXPECT_LT(MsSince(start), 15000);
        // A commit shuts out the look-up of a sender's connect too, which
        // then gives up at once: every further attempt would wait as long
        // again. A write under way still lets it read the port.
        const TClock::time_point sent = TClock::now();
        GIPCSender sender(mServiceName);
        EXPECT_EQ(sender.OSConnect(), way.held == FmSqliteWriteHolder::EHeld::kInItsCommit
                                          ? GIPCReceiver::kNameServerFileHeld
                                          : 0u);
        EXPECT_LT(MsSince(sent), GIPCClient::kTimeout);
        (void)sender.OSDisconnect();
        holder.Release();
        EXPECT_FALSE(IsRegistered(mClientName));
    }
    GIPCClient client(mClientName, mServiceName);
    std::vector<char> reply;
    ASSERT_EQ(client.SendRequestSync("hello", 5, 5000, reply), 0u);
    EXPECT_EQ(Text(reply), "reply:hello");
}

TEST_F(GIPCClientTest, DeadServiceIsDetected)
{
    GIPCClient client(mClientName, mServiceName);
    {
        GEchoService service(mServiceName, mClientName);
        EXPECT_EQ(client.PingService(1000), 0u);
    }
    EXPECT_FALSE(IsRegistered(mServiceName));
    EXPECT_NE(client.SendRequestAsync("x", 1), 0u);
    EXPECT_EQ(client.PingService(600), GIPCClient::kServiceUnavailable);
    std::vector<char> reply;
    EXPECT_NE(client.SendRequestSync("x", 1, 100, reply), 0u);
}

TEST_F(GIPCClientTest, TraceShowsMessagesWithSecretsRedacted)
{
    GEchoService service(mServiceName, mClientName);
    GIPCClient client(mClientName, mServiceName);
    std::ostringstream trace;
    client.SetLogStream(&trace);
    const std::string message =
        "<kvtree><kv key=\"user\"><string>ann</string></kv>"
        "<kv key=\"sessionToken\"><kvtree><kv key=\"inner\"><string>s3cr3t</string></kv></kvtree></kv>"
        "<kv key=\"Password\"><string>hunter2</string></kv></kvtree>";
    std::vector<char> reply;
    ASSERT_EQ(client.SendRequestSync(message.data(), static_cast<TUInt32>(message.size()), 5000, reply), 0u);
    const std::string text = trace.str();
    EXPECT_NE(text.find("IPC: SENT DATA:\n"), std::string::npos);
    EXPECT_NE(text.find("IPC: RECEIVED DATA:\n"), std::string::npos);
    EXPECT_NE(text.find("<string>ann</string>"), std::string::npos);
    EXPECT_EQ(text.find("hunter2"), std::string::npos);
    EXPECT_EQ(text.find("s3cr3t"), std::string::npos);
    EXPECT_NE(text.find("<kv key=\"Password\"><redacted/></kv>"), std::string::npos);

    client.SetLogStream(nullptr);
    trace.str("");
    client.LogSentData("abc", 3);
    EXPECT_TRUE(trace.str().empty());
}

TEST_F(GIPCClientTest, DestroyingAnUnusedClientStartsNothing)
{
    const TClock::time_point start = TClock::now();
    {
        GIPCClient client(mClientName, mServiceName);
    }
    EXPECT_LT(MsSince(start), 200);
    EXPECT_FALSE(IsRegistered(mClientName));
}

TEST_F(GIPCClientTest, ServiceStartedByItsPeerReceivesFirstAndConnectsWithItsFirstAnswer)
{
    // A helper started by its peer: the peer's own receiver is not up yet,
    // so only the receiving half starts, and no connect is tried.
    GIPCClient service(mServiceName, mClientName);
    ASSERT_EQ(service.StartReceiving(), 0u);
    EXPECT_TRUE(IsRegistered(mServiceName));
    EXPECT_FALSE(service.GetSender().OSIsConnected());

    GIPCClient peer(mClientName, mServiceName);
    EXPECT_EQ(peer.PingService(1000), 0u);
    ASSERT_EQ(peer.SendRequestAsync("question", 8), 0u);
    std::vector<char> message;
    ASSERT_EQ(service.GetDataAccumulator().WaitForData(5000, message, true), 0u);
    EXPECT_EQ(Text(message), "question");

    ASSERT_EQ(service.SendRequestAsync("answer", 6), 0u);
    EXPECT_TRUE(service.GetSender().OSIsConnected());
    ASSERT_EQ(peer.GetDataAccumulator().WaitForData(5000, message, true), 0u);
    EXPECT_EQ(Text(message), "answer");
}

// More stalled peers than the service has readers, each sending a byte now
// and then: silent ones, ones sending empty frames (no message), and ones
// dribbling a frame. The service closes every one while its peer still holds
// it, and answers a client meanwhile.
TEST_F(GIPCClientTest, StalledConnectionsAreClosedAndClientsAnsweredWhileTheyAreHeld)
{
    mFast.Change([](SIPCSettings& s) {
        s.idleConnectionMs = 300;
        s.frameArrivalMs = 500;
    });
    GEchoService service(mServiceName, mClientName);
    ASSERT_TRUE(service.Receiver().IsRunning());
    const size_t nStalled = GIPCSettings::Get().maxReaderThreads + 6;
    std::vector<int> stalled;
    for (size_t i = 0; i < nStalled; ++i) {
        const int fd = ConnectRawLoopback(service.Receiver().Port());
        ASSERT_NE(fd, -1);
        stalled.push_back(fd);
    }
    // A frame of 104 bytes at one byte per 20 ms would take two seconds.
    const std::string dribbled = Frame(std::string(100, 'd'));
    std::atomic<bool> stop{false};
    std::thread dribbler([&] {
        for (size_t round = 0; !stop.load(); ++round) {
            for (size_t i = 0; i < stalled.size(); ++i) {
                const char byte = i % 3 == 1 ? '\0' : dribbled[round % dribbled.size()];
                if (i % 3 != 0)
                    (void)::send(stalled[i], &byte, 1, MSG_NOSIGNAL | MSG_DONTWAIT);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });

    size_t nAnswered = 0;
    EXPECT_EQ(CountPeerEnds(stalled, 5000, nAnswered), stalled.size());
    EXPECT_EQ(nAnswered, 0u);
    GIPCClient client(mClientName, mServiceName);
    std::vector<char> reply;
    EXPECT_EQ(client.SendRequestSync("hello", 5, 5000, reply), 0u);
    EXPECT_EQ(Text(reply), "reply:hello");

    stop.store(true);
    dribbler.join();
    for (int fd : stalled)
        ::close(fd);
}

// Both kept connections of a request, the client's to the service and the
// service's to the client's receiver, closed by their receivers after the
// idle limit: the next request is sent and answered on new ones.
TEST_F(GIPCClientTest, ConnectionsClosedWhileIdleServeTheNextRequest)
{
    mFast.Change([](SIPCSettings& s) { s.idleConnectionMs = 200; });
    GEchoService service(mServiceName, mClientName);
    GIPCClient client(mClientName, mServiceName);
    std::vector<char> reply;
    ASSERT_EQ(client.SendRequestSync("one", 3, 5000, reply), 0u);
    EXPECT_TRUE(PeerEndsWithin(SocketOf(client.GetSender()), 5000));
    EXPECT_TRUE(PeerEndsWithin(SocketOf(service.ReplySender()), 5000));
    EXPECT_TRUE(client.GetSender().OSIsConnected()); // the sender finds out when it sends

    ASSERT_EQ(client.SendRequestSync("two", 3, 5000, reply), 0u);
    EXPECT_EQ(Text(reply), "reply:two");
}

// ---- A service that ends after one request --------------------------------

// A service spoken by hand, registered under its name, that takes the
// requests of one client in turn as told (Serve), then ends: the listening
// socket and every connection are closed. It logs nothing, so that it runs
// while a test holds the logger.
class GHandServedService
{
public:
    enum EAnswer
    {
        kAnswer_Acknowledge,          // the acknowledgement only
        kAnswer_ReplyThenAcknowledge, // "reply:<request>" to the client first
        kAnswer_WrongByte             // a byte that is no acknowledgement
    };

    GHandServedService(const std::string& serviceName, const std::string& clientName)
        : mServiceName(serviceName), mClientName(clientName), mListener(ListenRawLoopback(mPort))
    {
        mRegistered = mListener != -1 && GNameServer::GetSharedInstance().SetPortKeyPair(serviceName, mPort) == 0;
    }
    ~GHandServedService()
    {
        if (mThread.joinable())
            mThread.join();
        CloseAll();
        (void)GNameServer::GetSharedInstance().DeletePortKeyPair(mServiceName, mPort);
    }
    bool IsRegistered() const { return mRegistered; }

    // Answers one request on each connection in turn; bWaitForGo holds the
    // answer of the first until Go. The client's receiver port is looked up
    // here, before the service runs.
    void Serve(std::vector<EAnswer> answers, bool bWaitForGo = false)
    {
        TUInt16 clientPort = 0;
        (void)GNameServer::GetSharedInstance().GetPortByKey(mClientName, clientPort);
        mThread = std::thread([this, answers, bWaitForGo, clientPort] {
            for (size_t i = 0; i < answers.size(); ++i) {
                pollfd pfd = {mListener, POLLIN, 0};
                if (::poll(&pfd, 1, 10000) != 1)
                    break;
                const int fd = ::accept4(mListener, nullptr, nullptr, SOCK_CLOEXEC);
                std::string request;
                if (fd == -1 || !ReadFramePayload(fd, request)) {
                    ::close(fd);
                    break;
                }
                {
                    std::unique_lock<std::mutex> guard(mLock);
                    mRequests.push_back(request);
                    mChanged.wait_for(guard, std::chrono::seconds(10), [&] { return mGo || !bWaitForGo || i > 0; });
                }
                if (answers[i] == kAnswer_ReplyThenAcknowledge) {
                    const int replyFd = ConnectRawLoopback(clientPort);
                    (void)WriteAll(replyFd, Frame("reply:" + request));
                    (void)ReadOneByte(replyFd, 5000);
                    ::close(replyFd);
                }
                (void)WriteAll(fd, std::string(1, answers[i] == kAnswer_WrongByte ? '\0' : '\xFF'));
                mConnections.push_back(fd);
            }
            CloseAll();
            std::lock_guard<std::mutex> guard(mLock);
            mEnded = true;
            mChanged.notify_all();
        });
    }
    void Go()
    {
        std::lock_guard<std::mutex> guard(mLock);
        mGo = true;
        mChanged.notify_all();
    }
    bool WaitUntilEnded()
    {
        std::unique_lock<std::mutex> guard(mLock);
        return mChanged.wait_for(guard, std::chrono::seconds(10), [&] { return mEnded; });
    }
    std::vector<std::string> Requests()
    {
        std::lock_guard<std::mutex> guard(mLock);
        return mRequests;
    }

private:
    void CloseAll()
    {
        for (int fd : mConnections)
            ::close(fd);
        mConnections.clear();
        if (mListener != -1)
            ::close(mListener);
        mListener = -1;
    }

    const std::string mServiceName;
    const std::string mClientName;
    TUInt16 mPort = 0;
    int mListener;
    bool mRegistered = false;
    std::thread mThread;
    std::vector<int> mConnections;
    std::mutex mLock;
    std::condition_variable mChanged;
    std::vector<std::string> mRequests;
    bool mGo = false;
    bool mEnded = false;
};

// Runs an action, once, on the thread that logs a line holding the text,
// while it logs it: a point in that thread's course the test can act at.
class GActOnLine : public GLogAppender
{
public:
    GActOnLine(std::string text, std::function<void()> act) : mText(std::move(text)), mAct(std::move(act)) {}
    void Log(const std::string& line) override
    {
        if (!mDone && line.find(mText) != std::string::npos) {
            mDone = true;
            mAct();
        }
    }

private:
    const std::string mText;
    const std::function<void()> mAct;
    bool mDone = false; // under the logger's appender lock
};

// A quit that the service took, answered (or not) and ended on: another
// send of the client, failing on the ended service after the request went
// out, drops the shared connection. The request keeps its reply; without
// one it ends soon after the service, as a service gone, not at its timeout;
// and no error is logged either way. The other send acts while the
// requesting thread logs the end of its send, its last line before the wait.
TEST_F(GIPCClientTest, ARequestTheServiceTookIsNotFailedByAnotherSendThatFindsItGone)
{
    const struct
    {
        const char* name;
        GHandServedService::EAnswer answer;
        bool otherSend;
        TUInt32 expected;
        const char* reply;
    } cases[] = {
        {"replied, then a send failed", GHandServedService::kAnswer_ReplyThenAcknowledge, true, 0, "reply:quit"},
        {"no reply, then a send failed", GHandServedService::kAnswer_Acknowledge, true,
         GIPCSender::kReceiverDisconnected, ""},
        {"no reply, no other send", GHandServedService::kAnswer_Acknowledge, false, GIPCSender::kReceiverDisconnected,
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string serviceName = UniqueIPCName("ending-service");
        const std::string clientName = UniqueIPCName("ending-client");
        GHandServedService service(serviceName, clientName);
        ASSERT_TRUE(service.IsRegistered());
        GIPCClient client(clientName, serviceName);
        // As the renderer's client: a reply is queued after its acknowledgement.
        client.GetDataAccumulator().SetTakesBeforeAcknowledging(false);
        ASSERT_EQ(client.StartReceiving(), 0u);
        service.Serve({c.answer});

        GSharedLogCapture log;
        log.SetLevel("IPC", GLogger::kLoggingLevel_Debug);
        TUInt32 otherSent = 0;
        if (c.otherSend) {
            GLogger::GetSharedInstance().SetAppender("test-act", new GActOnLine("Leaving GIPCClient::SendRequestAsync", [&] {
                ASSERT_TRUE(service.WaitUntilEnded());
                otherSent = client.SendRequestAsync("render", 6);
            }));
        }
        std::vector<char> reply;
        const TClock::time_point start = TClock::now();
        const TUInt32 result = client.SendRequestSync("quit", 4, 20000, reply);
        const long long elapsed = MsSince(start);
        GLogger::GetSharedInstance().SetAppender("test-act", nullptr);

        EXPECT_EQ(result, c.expected);
        EXPECT_EQ(Text(reply), c.reply);
        EXPECT_LT(elapsed, 5000);
        if (c.otherSend) {
            EXPECT_TRUE(GIPCSender::IsReceiverGone(otherSent)) << otherSent;
        }
        EXPECT_EQ(log.CountContaining("[Error]"), 0u) << log.All();
        EXPECT_EQ(service.Requests(), std::vector<std::string>{"quit"});
    }
}

// The thread's state letter in /proc ('S' while it sleeps, as on a lock).
char ThreadState(pid_t tid)
{
    const std::vector<std::string> fields = FmThreadStatFields(::getpid(), std::to_string(tid), 1);
    return fields.empty() || fields[0].empty() ? '?' : fields[0][0];
}

// A send that started while the connection stood, and waits for another
// thread's send, which fails and drops the connection: it connects again
// and goes out instead of being refused.
TEST_F(GIPCClientTest, ASendQueuedBehindAFailingOneConnectsAgain)
{
    GHandServedService service(mServiceName, mClientName);
    ASSERT_TRUE(service.IsRegistered());
    GIPCClient client(mClientName, mServiceName);
    ASSERT_EQ(client.StartReceiving(), 0u);
    service.Serve({GHandServedService::kAnswer_WrongByte, GHandServedService::kAnswer_Acknowledge}, true);

    TUInt32 first = 0;
    std::thread failing([&] { first = client.SendRequestAsync("first", 5); });
    ASSERT_TRUE(EventuallyTrue([&] { return service.Requests().size() == 1; }, 10000));
    std::atomic<pid_t> queuedThread{0};
    TUInt32 second = 0;
    std::thread queued([&] {
        queuedThread.store(static_cast<pid_t>(::gettid()));
        second = client.SendRequestAsync("second", 6);
    });
    // Asleep: past the start, which finds the connection standing, and
    // waiting for the first send.
    EXPECT_TRUE(EventuallyTrue([&] { return queuedThread.load() != 0 && ThreadState(queuedThread.load()) == 'S'; }, 10000));
    service.Go();
    failing.join();
    queued.join();
    EXPECT_EQ(first, CoreErrorCodes::kUnknownError);
    EXPECT_EQ(second, 0u);
    EXPECT_EQ(service.Requests(), (std::vector<std::string>{"first", "second"}));
}

// ---- Two processes --------------------------------------------------------

extern "C" char** environ;

// Run only as the peer process of TwoProcessesTalkThroughTheNameServer: an
// echo service in a process of its own, on the parent's name-server file,
// until it is sent "quit".
TEST(GIPCPeerProcess, DISABLED_ServeEchoUntilQuit)
{
    const char* service = std::getenv("FM_IPC_PEER_SERVICE");
    const char* clientName = std::getenv("FM_IPC_PEER_CLIENT");
    const char* nameServer = std::getenv("FM_IPC_PEER_NAMESERVER");
    ASSERT_TRUE(service && clientName && nameServer);
    GNameServer::GetSharedInstance().SetNameServerFileSpec(GFileSystemSpec(std::string(nameServer)));

    struct GQuitWatcher : public GIPCDataHandler
    {
        explicit GQuitWatcher(const std::string& replyTo) : sender(replyTo) {}
        void HandleData(const void* pData, unsigned long nLength) override
        {
            const std::string text(static_cast<const char*>(pData), nLength);
            if (text == "quit")
                quit.store(true);
            else
                (void)sender.SendData("reply:" + text);
        }
        GIPCSender sender;
        std::atomic<bool> quit{false};
    } handler(clientName);
    GRunningReceiver receiver(service, &handler);
    ASSERT_TRUE(receiver.IsRunning());
    const TClock::time_point start = TClock::now();
    while (!handler.quit.load() && MsSince(start) < 30000)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(handler.quit.load());
}

// The ping looks for the name more and more seldom: a service that comes
// up at once, soon or late in the wait is found each time and answers.
TEST_F(GIPCClientTest, PingFindsAServiceThatRegistersWhileItLooksForTheName)
{
    for (const int delayMs : {0, 3, 40, 250})
    {
        SCOPED_TRACE(delayMs);
        const std::string serviceName = UniqueIPCName("late-service");
        const std::string clientName = UniqueIPCName("late-client");
        std::unique_ptr<GEchoService> service;
        std::thread starter(
            [&]
            {
                std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
                service = std::make_unique<GEchoService>(serviceName, clientName);
            });
        GIPCClient client(clientName, serviceName);
        EXPECT_EQ(client.PingService(3000), 0u);
        starter.join();
        std::vector<char> reply;
        EXPECT_EQ(client.SendRequestSync("late", 4, 5000, reply), 0u);
        EXPECT_EQ(Text(reply), "reply:late");
    }
}

// This program again as the echo peer of GIPCPeerProcess, serving the
// service's name and answering the client's; its pid, -1 when it did not
// start.
pid_t SpawnEchoPeer(const std::string& serviceName, const std::string& clientName)
{
    GFileSystemSpec nameServer;
    if (GNameServer::GetSharedInstance().GetKeyValueDatabaseFileSpec(nameServer) != 0)
        return -1;
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e)
        env.emplace_back(*e);
    env.push_back("FM_IPC_PEER_SERVICE=" + serviceName);
    env.push_back("FM_IPC_PEER_CLIENT=" + clientName);
    env.push_back("FM_IPC_PEER_NAMESERVER=" + nameServer.GetFullPath());
    std::vector<char*> envp;
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string exe = "/proc/self/exe";
    std::string filter = "--gtest_filter=GIPCPeerProcess.DISABLED_ServeEchoUntilQuit";
    std::string disabled = "--gtest_also_run_disabled_tests";
    char* argv[] = {exe.data(), filter.data(), disabled.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t child = -1;
    // A test stops the peer: a group of its own (FmOwnGroupSpawnAttributes).
    const FmOwnGroupSpawnAttributes group;
    if (posix_spawn(&child, exe.c_str(), &actions, group.Get(), argv, envp.data()) != 0)
        child = -1;
    posix_spawn_file_actions_destroy(&actions);
    return child;
}

TEST_F(GIPCClientTest, TwoProcessesTalkThroughTheNameServer)
{
    const pid_t child = SpawnEchoPeer(mServiceName, mClientName);
    ASSERT_GT(child, 0);

    {
        GIPCClient client(mClientName, mServiceName);
        EXPECT_EQ(client.PingService(15000), 0u); // waits for the peer to register
        const std::string small(300, 's');
        std::vector<char> reply;
        ASSERT_EQ(client.SendRequestSync(small.data(), 300, 10000, reply), 0u);
        EXPECT_EQ(Text(reply), "reply:" + small);
        const std::string big(10 * 1024 * 1024, 'b');
        ASSERT_EQ(client.SendRequestSync(big.data(), static_cast<TUInt32>(big.size()), 10000, reply), 0u);
        EXPECT_EQ(reply.size(), big.size() + 6);
        EXPECT_EQ(client.SendRequestAsync("quit", 4), 0u);
    }

    int status = -1;
    const TClock::time_point start = TClock::now();
    while (::waitpid(child, &status, WNOHANG) == 0 && MsSince(start) < 20000)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // Both ends gave up their names.
    EXPECT_FALSE(IsRegistered(mServiceName));
    EXPECT_FALSE(IsRegistered(mClientName));
}

// A service stopped (SIGSTOP) takes a ping's bytes and acknowledges them only
// once resumed, after the ping's wait: the answer it sends at once still
// counts, since it says the service runs now.
TEST_F(GIPCClientTest, APingAStoppedServiceTakesOnlyOnceResumedIsAnswered)
{
    const pid_t child = SpawnEchoPeer(mServiceName, mClientName);
    ASSERT_GT(child, 0);
    struct SEnds
    {
        pid_t child;
        ~SEnds()
        {
            ::kill(child, SIGKILL);
            ::waitpid(child, nullptr, 0);
        }
    } ends{child};
    GIPCClient client(mClientName, mServiceName);
    ASSERT_EQ(client.PingService(15000), 0u); // waits for the peer to register

    ASSERT_TRUE(FmStopProcess(child));
    std::thread resumer(
        [child]
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(1500));
            ::kill(child, SIGCONT);
        });
    const TClock::time_point start = TClock::now();
    EXPECT_EQ(client.PingService(1000), 0u) << "the answer that follows the late acknowledgement";
    EXPECT_GE(MsSince(start), 1400) << "answered only once resumed";
    resumer.join();
    EXPECT_EQ(client.PingService(1000), 0u) << "the resumed service answers the next ping in time";
}

} // namespace
