#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <sys/stat.h>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "CoreErrorCodes.h"
#include "FmTestWait.h"
#include "GIPCFrameCodec.h"
#include "GIPCReceiver.h"
#include "GIPCSender.h"
#include "GLogCapture.h"
#include "GNameServer.h"
#include "GWaitable.h"
#include "IPCTestSupport.h"
#include "MIPCConnectionFactory.h"

namespace {

typedef std::chrono::steady_clock TClock;

TEST(GIPCSenderTest, DeliversMessagesOfEverySizeOnOneConnection)
{
    GScopedFastIPCSettings fast;
    GCollectingHandler handler;
    const std::string name = UniqueIPCName("sizes");
    GRunningReceiver receiver(name, &handler);
    ASSERT_TRUE(receiver.IsRunning());

    GIPCSender sender(name);
    EXPECT_EQ(sender.GetReceiverName(), name);
    // Around 4096 bytes, around the reader's 64 KiB buffer, 10 MB (read
    // straight into place), and a smaller one into the buffer it leaves.
    const size_t sizes[] = {1, 300, 4092, 4096, 4097, 65532, 65536, 65537, 10 * 1024 * 1024, 70000};
    std::vector<std::string> sent;
    void* connection = nullptr;
    for (size_t size : sizes) {
        std::string payload(size, '\0');
        for (size_t i = 0; i < size; ++i)
            payload[i] = static_cast<char>((i * 131 + size) & 0xFF);
        ASSERT_EQ(sender.SendData(payload), 0u) << size;
        sent.push_back(payload);
        if (connection == nullptr)
            connection = sender.GetOSData();
        EXPECT_EQ(sender.GetOSData(), connection); // no reconnect between messages
    }
    ASSERT_TRUE(handler.WaitForCount(sent.size()));
    const std::vector<std::string> got = handler.Messages();
    ASSERT_EQ(got.size(), sent.size());
    for (size_t i = 0; i < sent.size(); ++i)
        EXPECT_TRUE(got[i] == sent[i]) << "message " << i << " of " << sent[i].size() << " bytes";

    // A byte vector goes out the same way.
    ASSERT_EQ(sender.SendData(std::vector<char>{'v', 'e', 'c'}), 0u);
    ASSERT_TRUE(handler.WaitForCount(sent.size() + 1));
    EXPECT_EQ(handler.Messages().back(), "vec");
}

TEST(GIPCSenderTest, EmptyOrNullPayloadIsRefusedWithoutConnecting)
{
    GScopedFastIPCSettings fast;
    GCollectingHandler handler;
    const std::string name = UniqueIPCName("empty");
    GRunningReceiver receiver(name, &handler);
    GIPCSender sender(name);
    EXPECT_EQ(sender.SendData(std::string()), CoreErrorCodes::kInvalidParam);
    EXPECT_EQ(sender.SendData(std::vector<char>()), CoreErrorCodes::kInvalidParam);
    EXPECT_EQ(sender.OSSendData(nullptr, 5), CoreErrorCodes::kInvalidParam);
    EXPECT_FALSE(sender.OSIsConnected());
    EXPECT_EQ(sender.GetOSData(), GIPCSender::kOSInvalidSendPort);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(handler.Messages().empty());
}

TEST(GIPCSenderTest, UnregisteredReceiverFailsAfterTheConfiguredAttempts)
{
    GScopedFastIPCSettings fast; // 3 attempts, 10 ms apart
    GIPCSender sender(UniqueIPCName("nobody"));
    EXPECT_NE(0u, sender.OSFindReceiver());
    const TClock::time_point start = TClock::now();
    EXPECT_EQ(sender.SendData(std::string("x")), GIPCSender::kReceiverNotAvailable);
    EXPECT_LT(MsSince(start), 1000);
    EXPECT_FALSE(sender.OSIsConnected());
    EXPECT_EQ(sender.GetOSData(), nullptr);
}

// A receiver of our own that answers by a script instead of the protocol.
class GFakeReceiver
{
public:
    explicit GFakeReceiver(const std::string& name) : mName(name)
    {
        mListenFd = MIPCConnectionFactory::sharedInstance().serverConnectionForName(name);
        MIPCConnectionFactory::sharedInstance().cleanupResources();
    }
    ~GFakeReceiver()
    {
        if (mThread.joinable())
            mThread.join();
        MIPCConnectionFactory::sharedInstance().publishedServiceDied(mName);
        MIPCConnectionFactory::sharedInstance().cleanupResources();
    }

    // Accepts one connection, reads one frame, then runs the answer.
    void AnswerOnce(std::function<void(int fd)> answer)
    {
        mThread = std::thread([this, answer] {
            const int fd = ::accept(mListenFd, nullptr, nullptr);
            char header[4];
            if (::recv(fd, header, 4, MSG_WAITALL) == 4) {
                const TUInt32 n = (TUInt32(TByte(header[0])) << 24) | (TUInt32(TByte(header[1])) << 16) |
                                  (TUInt32(TByte(header[2])) << 8) | TUInt32(TByte(header[3]));
                std::string payload(n, '\0');
                (void)::recv(fd, payload.data(), n, MSG_WAITALL);
            }
            answer(fd);
            ::close(fd);
        });
    }

    // Accepts one connection and runs the answer without reading anything.
    void AnswerOnceWithoutReading(std::function<void(int fd)> answer)
    {
        mThread = std::thread([this, answer] {
            const int fd = ::accept(mListenFd, nullptr, nullptr);
            answer(fd);
            ::close(fd);
        });
    }

    // Accepts connections one after another and runs the next answer on
    // each, then closes it; gives up when none comes within 5 s.
    void AnswerEach(std::vector<std::function<void(int fd)> > answers)
    {
        mThread = std::thread([this, answers] {
            for (const auto& answer : answers) {
                pollfd pfd = {mListenFd, POLLIN, 0};
                if (::poll(&pfd, 1, 5000) != 1)
                    return;
                const int fd = ::accept(mListenFd, nullptr, nullptr);
                answer(fd);
                ::close(fd);
            }
        });
    }

    // One whole frame's payload, empty when the connection ends first.
    static std::string ReadFrame(int fd)
    {
        unsigned char header[4];
        if (::recv(fd, header, 4, MSG_WAITALL) != 4)
            return std::string();
        std::string payload(GIPCFrame::DecodeLength(header), '\0');
        if (::recv(fd, payload.data(), payload.size(), MSG_WAITALL) != static_cast<ssize_t>(payload.size()))
            return std::string();
        return payload;
    }

private:
    std::string mName;
    int mListenFd = -1;
    std::thread mThread;
};

TEST(GIPCSenderTest, WrongAcknowledgementByteIsAFailure)
{
    GScopedFastIPCSettings fast;
    GSharedLogCapture capture;
    const std::string name = UniqueIPCName("wrongack");
    GFakeReceiver fake(name);
    fake.AnswerOnce([](int fd) {
        (void)::send(fd, "A", 1, MSG_NOSIGNAL);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    });
    GIPCSender sender(name);
    EXPECT_EQ(sender.SendData(std::string("hello")), CoreErrorCodes::kUnknownError);
    EXPECT_FALSE(sender.OSIsConnected()); // out of step: never reused
}

TEST(GIPCSenderTest, SilentReceiverTimesOutInsteadOfHanging)
{
    GScopedFastIPCSettings fast(200); // ack time-out 200 ms
    const std::string name = UniqueIPCName("silent");
    GFakeReceiver fake(name);
    fake.AnswerOnce([](int) { std::this_thread::sleep_for(std::chrono::milliseconds(1000)); });
    GIPCSender sender(name);
    const TClock::time_point start = TClock::now();
    EXPECT_EQ(sender.SendData(std::string("hello")), GTimedWaitable::kWaitTimedOutErr);
    EXPECT_LT(MsSince(start), 900);
    EXPECT_FALSE(sender.OSIsConnected());
}

// The connection's waits follow the setting of the moment, also for a
// connection made under another one; a receiver that takes no bytes of a
// frame fails the send like one that never acknowledges.
TEST(GIPCSenderTest, WaitsFollowTheCurrentTimeoutInWritesAndReads)
{
    GScopedFastIPCSettings fast(10000);
    {
        const std::string name = UniqueIPCName("slowset");
        GFakeReceiver fake(name);
        fake.AnswerOnce([](int) { std::this_thread::sleep_for(std::chrono::milliseconds(1500)); });
        GIPCSender sender(name);
        ASSERT_EQ(sender.OSConnect(), 0u);
        fast.Change([](SIPCSettings& s) { s.ackTimeoutMs = 200; });
        const TClock::time_point start = TClock::now();
        EXPECT_EQ(sender.SendData(std::string("hello")), GTimedWaitable::kWaitTimedOutErr);
        EXPECT_LT(MsSince(start), 1200);
    }
    {
        const std::string name = UniqueIPCName("noread");
        GFakeReceiver fake(name);
        // Accepts, then reads nothing until the sender has given up.
        fake.AnswerOnceWithoutReading([](int) { std::this_thread::sleep_for(std::chrono::milliseconds(2000)); });
        GIPCSender sender(name);
        const std::string big(64 * 1024 * 1024, 'b');
        const TClock::time_point start = TClock::now();
        EXPECT_EQ(sender.SendData(big), GIPCSender::kSendDataFailed);
        EXPECT_LT(MsSince(start), 1800);
        EXPECT_FALSE(sender.OSIsConnected());
    }
}

TEST(GIPCSenderTest, DeadReceiverIsDetectedAndTheNextSendReconnects)
{
    GScopedFastIPCSettings fast;
    GSharedLogCapture capture;
    const std::string name = UniqueIPCName("dies");
    GIPCSender sender(name);
    {
        GFakeReceiver fake(name);
        fake.AnswerOnce([](int) {}); // closes without answering
        EXPECT_EQ(sender.SendData(std::string("hello")), GIPCSender::kReceiverDisconnected);
        EXPECT_FALSE(sender.OSIsConnected());
    }
    GCollectingHandler handler;
    GRunningReceiver receiver(name, &handler);
    ASSERT_TRUE(receiver.IsRunning());
    EXPECT_EQ(sender.SendData(std::string("again")), 0u);
    ASSERT_TRUE(handler.WaitForCount(1));
    bool reconnectLogged = false;
    for (const std::string& line : capture.Lines())
        reconnectLogged = reconnectLogged ||
                          line.find("SEND: Invalid Port - Attempting to reconnect in OSSendData()") != std::string::npos;
    EXPECT_TRUE(reconnectLogged);

    // A receiver that went away while connected: the send fails, it does
    // not hang and does not kill the process.
    receiver.Stop();
    const TUInt32 err = sender.SendData(std::string("gone"));
    EXPECT_TRUE(err == GIPCSender::kReceiverDisconnected || err == GIPCSender::kSendDataFailed ||
                err == GIPCSender::kReceiverNotAvailable)
        << std::hex << err;
    EXPECT_FALSE(sender.OSIsConnected());
}

// A receiver that closes a kept connection just as the next message comes
// (its bytes arrive, unread): the message goes again on a new connection.
// A new connection that ends unacknowledged is not tried again.
TEST(GIPCSenderTest, KeptConnectionEndedUnreadIsMadeAgainForTheMessage)
{
    GScopedFastIPCSettings fast;
    const std::string name = UniqueIPCName("kept");
    std::mutex lock;
    std::vector<std::string> received;
    const auto ack = [](int fd) { (void)::send(fd, "\xFF", 1, MSG_NOSIGNAL); };
    {
        GFakeReceiver fake(name);
        fake.AnswerEach({[&](int fd) {
                             {
                                 std::lock_guard<std::mutex> guard(lock);
                                 received.push_back(GFakeReceiver::ReadFrame(fd));
                             }
                             ack(fd);
                             pollfd pfd = {fd, POLLIN, 0};
                             (void)::poll(&pfd, 1, 5000); // the next frame is there; closed unread
                         },
                         [&](int fd) {
                             {
                                 std::lock_guard<std::mutex> guard(lock);
                                 received.push_back(GFakeReceiver::ReadFrame(fd));
                             }
                             ack(fd);
                             std::this_thread::sleep_for(std::chrono::milliseconds(100));
                         }});
        GIPCSender sender(name);
        ASSERT_EQ(sender.SendData(std::string("one")), 0u);
        EXPECT_EQ(sender.SendData(std::string("two")), 0u);
    }
    EXPECT_EQ(received, (std::vector<std::string>{"one", "two"}));

    // A connection made for the message, ended before its acknowledgement.
    received.clear();
    const auto record = [&](int fd) {
        std::lock_guard<std::mutex> guard(lock);
        received.push_back(GFakeReceiver::ReadFrame(fd));
    };
    {
        GFakeReceiver fake(name + ".fresh");
        fake.AnswerEach({record, [&](int fd) {
                             record(fd);
                             ack(fd);
                         }});
        GIPCSender sender(name + ".fresh");
        EXPECT_EQ(sender.SendData(std::string("once")), GIPCSender::kReceiverDisconnected);
        EXPECT_EQ(sender.SendData(std::string("again")), 0u);
    }
    EXPECT_EQ(received, (std::vector<std::string>{"once", "again"}));
}

// A sender to clients: a kept connection ended well before the receiver's
// idle close means the client has gone; the message goes to nobody else
// who answers under the name now.
TEST(GIPCSenderTest, AMessageToAReceiverThatHasGoneIsDroppedNotSentAgain)
{
    GScopedFastIPCSettings fast;
    const std::string name = UniqueIPCName("gone");
    std::mutex lock;
    std::vector<std::string> received;
    const auto record = [&](int fd) {
        std::lock_guard<std::mutex> guard(lock);
        received.push_back(GFakeReceiver::ReadFrame(fd));
        (void)::send(fd, "\xFF", 1, MSG_NOSIGNAL);
    };
    {
        GFakeReceiver fake(name);
        fake.AnswerEach({[&](int fd) {
                             record(fd);
                             pollfd pfd = {fd, POLLIN, 0};
                             (void)::poll(&pfd, 1, 5000); // the next frame is there; closed unread
                         },
                         record});
        GIPCSender sender(name);
        sender.SetDropWhenReceiverHasGone(true);
        ASSERT_EQ(sender.SendData(std::string("reply")), 0u);
        EXPECT_EQ(sender.SendData(std::string("late")), GIPCSender::kReceiverDisconnected);
        EXPECT_FALSE(sender.OSIsConnected());
        // The name's new holder gets the next message, not the late one.
        EXPECT_EQ(sender.SendData(std::string("next")), 0u);
    }
    EXPECT_EQ(received, (std::vector<std::string>{"reply", "next"}));
}

TEST(GIPCSenderTest, DestroyingAConnectedSenderClosesItsSocket)
{
    GScopedFastIPCSettings fast;
    GCollectingHandler handler;
    const std::string name = UniqueIPCName("close");
    GRunningReceiver receiver(name, &handler);
    int fd = -1;
    struct stat socketStat = {};
    {
        GIPCSender sender(name);
        ASSERT_EQ(sender.OSConnect(), 0u);
        fd = static_cast<int>(reinterpret_cast<intptr_t>(sender.GetOSData())) - 1;
        ASSERT_GE(fd, 0);
        EXPECT_EQ(::fcntl(fd, F_GETFD), FD_CLOEXEC);
        ASSERT_EQ(::fstat(fd, &socketStat), 0);
    }
    // The receiver's threads may reuse the number at once: the socket is
    // gone when the number names nothing or another file.
    struct stat afterStat = {};
    if (::fstat(fd, &afterStat) == 0)
    {
        EXPECT_FALSE(afterStat.st_ino == socketStat.st_ino && afterStat.st_dev == socketStat.st_dev);
    }
}

// A handler that holds its reader on the first message until released, as a
// client busy with an item does: nothing more is read from that connection.
class GHeldHandler : public GCollectingHandler
{
public:
    void HandleData(const void* pData, unsigned long nLength) override
    {
        GCollectingHandler::HandleData(pData, nLength);
        std::unique_lock<std::mutex> guard(mHoldLock);
        mReleased.wait(guard, [this] { return mbReleased; });
    }
    void Release()
    {
        std::lock_guard<std::mutex> guard(mHoldLock);
        mbReleased = true;
        mReleased.notify_all();
    }

private:
    std::mutex mHoldLock;
    std::condition_variable mReleased;
    bool mbReleased = false;
};

// A burst of posts goes out back to back while the receiver has not read
// one of them; the send after them vouches for all, and everything arrives
// whole, once, in order.
TEST(GIPCSenderTest, PostsGoOutBackToBackAndArriveInOrderBeforeTheNextSend)
{
    GScopedFastIPCSettings fast(3000);
    GHeldHandler handler;
    const std::string name = UniqueIPCName("posts");
    GRunningReceiver receiver(name, &handler);
    ASSERT_TRUE(receiver.IsRunning());
    GIPCSender sender(name);
    ASSERT_EQ(sender.SendData(std::string("first")), 0u);
    ASSERT_TRUE(handler.WaitForCount(1));

    constexpr int kPosts = 200;
    std::vector<std::string> expected = {"first"};
    const TClock::time_point start = TClock::now();
    for (int i = 0; i < kPosts; ++i) {
        expected.push_back("item " + std::to_string(i) + std::string(static_cast<size_t>(i % 7) * 100, '.'));
        const std::vector<char> bytes(expected.back().begin(), expected.back().end());
        ASSERT_EQ(sender.PostData(bytes), 0u) << "post " << i;
    }
    // Each would have waited for the held reader's acknowledgement.
    EXPECT_LT(MsSince(start), 1500);
    EXPECT_EQ(sender.GetOwedAcks(), static_cast<TUInt32>(kPosts));

    handler.Release();
    EXPECT_EQ(sender.SendData(std::string("last")), 0u);
    EXPECT_EQ(sender.GetOwedAcks(), 0u);
    expected.push_back("last");
    ASSERT_TRUE(handler.WaitForCount(expected.size()));
    EXPECT_EQ(handler.Messages(), expected);
}

// A receiver that ends with posts unacknowledged: the next post or send
// fails at once rather than after the acknowledgement time-out, the sender
// lets the connection go, and the send after it connects again.
TEST(GIPCSenderTest, AReceiverEndingWithPostsOwedIsNoticedByTheNextMessageAtOnce)
{
    GScopedFastIPCSettings fast(5000);
    const std::string name = UniqueIPCName("postgone");
    const auto ack = [](int fd) { (void)::send(fd, "\xFF", 1, MSG_NOSIGNAL); };
    struct SCase
    {
        const char* what;
        bool bSendAfter;  // else a post notices it
    };
    const SCase cases[] = {{"send after the posts", true}, {"post after the posts", false}};
    for (const SCase& c : cases) {
        const std::string caseName = name + (c.bSendAfter ? ".send" : ".post");
        std::vector<std::string> received;
        {
            GFakeReceiver fake(caseName);
            fake.AnswerEach({[&](int fd) {
                                 received.push_back(GFakeReceiver::ReadFrame(fd));
                                 ack(fd);
                                 // Takes two posts and ends without acknowledging them.
                                 received.push_back(GFakeReceiver::ReadFrame(fd));
                                 received.push_back(GFakeReceiver::ReadFrame(fd));
                             },
                             [&](int fd) {
                                 received.push_back(GFakeReceiver::ReadFrame(fd));
                                 ack(fd);
                             }});
            GIPCSender sender(caseName);
            ASSERT_EQ(sender.SendData(std::string("hello")), 0u) << c.what;
            ASSERT_EQ(sender.PostData(std::vector<char>{'p', '1'}), 0u) << c.what;
            ASSERT_EQ(sender.PostData(std::vector<char>{'p', '2'}), 0u) << c.what;
            const TClock::time_point start = TClock::now();
            if (c.bSendAfter) {
                // The send itself was not written yet: it goes on a new
                // connection, as a send on a connection gone does.
                EXPECT_EQ(sender.SendData(std::string("again")), 0u) << c.what;
                EXPECT_LT(MsSince(start), 2500) << c.what;
            } else {
                // The end reaches the sender in a moment; a later post sees it.
                TUInt32 err = 0;
                for (int i = 0; i < 100 && err == 0; ++i) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
                    err = sender.PostData(std::vector<char>{'p', '3'});
                }
                EXPECT_TRUE(err == GIPCSender::kReceiverDisconnected || err == GIPCSender::kSendDataFailed)
                    << c.what << ": " << std::hex << err;
                EXPECT_LT(MsSince(start), 2500) << c.what;
                EXPECT_FALSE(sender.OSIsConnected()) << c.what;
                EXPECT_EQ(sender.GetOwedAcks(), 0u) << c.what;
                EXPECT_EQ(sender.SendData(std::string("again")), 0u) << c.what;
            }
        }
        ASSERT_EQ(received.size(), 4u) << c.what;
        EXPECT_EQ(received, (std::vector<std::string>{"hello", "p1", "p2", "again"})) << c.what;
    }
}

// A receiver that has ended and given up its name: the send behind the posts
// it never took tries once, not the whole connect schedule.
TEST(GIPCSenderTest, ASendBehindPostsToAReceiverThatHasGoneFailsAtOnce)
{
    GScopedFastIPCSettings fast(5000);
    fast.Change([](SIPCSettings& s) {
        s.connectAttempts = 10;
        s.connectRetryIntervalMs = 300;
    });
    const std::string name = UniqueIPCName("postgoneaway");
    GIPCSender sender(name);
    {
        GFakeReceiver fake(name);
        fake.AnswerEach({[&](int fd) {
            (void)GFakeReceiver::ReadFrame(fd);
            (void)::send(fd, "\xFF", 1, MSG_NOSIGNAL);
            (void)GFakeReceiver::ReadFrame(fd);
            (void)GFakeReceiver::ReadFrame(fd);
        }});
        ASSERT_EQ(sender.SendData(std::string("hello")), 0u);
        ASSERT_EQ(sender.PostData(std::vector<char>{'p', '1'}), 0u);
        ASSERT_EQ(sender.PostData(std::vector<char>{'p', '2'}), 0u);
    }
    const TClock::time_point start = TClock::now();
    EXPECT_EQ(sender.SendData(std::string("after")), GIPCSender::kReceiverDisconnected);
    EXPECT_LT(MsSince(start), 250);
    EXPECT_FALSE(sender.OSIsConnected());
}

// Acknowledgements a burst left unread say nothing of the receiver now: one
// that closed the connection as idle since must not be written to as if it
// were still reading, or the post is lost with no error.
TEST(GIPCSenderTest, APostAfterAQuietSpellReachesAReceiverThatClosedTheConnectionAsIdle)
{
    GScopedFastIPCSettings fast(5000);
    fast.Change([](SIPCSettings& s) { s.idleConnectionMs = 400; });
    const std::string name = UniqueIPCName("postidle");
    const auto ack = [](int fd) { (void)::send(fd, "\xFF", 1, MSG_NOSIGNAL); };
    std::vector<std::string> received;
    {
        GFakeReceiver fake(name);
        fake.AnswerEach({[&](int fd) {
                             received.push_back(GFakeReceiver::ReadFrame(fd));
                             ack(fd);
                             received.push_back(GFakeReceiver::ReadFrame(fd));
                             received.push_back(GFakeReceiver::ReadFrame(fd));
                             ack(fd);
                             ack(fd);
                             // Then closes the connection, as one left idle.
                         },
                         [&](int fd) {
                             received.push_back(GFakeReceiver::ReadFrame(fd));
                             ack(fd);
                         }});
        GIPCSender sender(name);
        ASSERT_EQ(sender.SendData(std::string("hello")), 0u);
        ASSERT_EQ(sender.PostData(std::vector<char>{'p', '1'}), 0u);
        ASSERT_EQ(sender.PostData(std::vector<char>{'p', '2'}), 0u);
        // Longer than the window a post may go without waiting.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        EXPECT_EQ(sender.PostData(std::vector<char>{'p', '3'}), 0u);
    }
    EXPECT_EQ(received, (std::vector<std::string>{"hello", "p1", "p2", "p3"}));
}

} // namespace
