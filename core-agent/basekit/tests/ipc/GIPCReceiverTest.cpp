#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>
#include <fcntl.h>
#include <filesystem>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <vector>

#include "CoreErrorCodes.h"
#include "FmTestWait.h"
#include "GIPCReceiver.h"
#include "GIPCSender.h"
#include "GLogCapture.h"
#include "GNameServer.h"
#include "GWaitable.h"
#include "IPCTestSupport.h"
#include "MIPCConnectionFactory.h"

namespace {

typedef std::chrono::steady_clock TClock;

TEST(GIPCReceiverTest, CreateChecksItsArguments)
{
    GCollectingHandler handler;
    GIPCReceiver empty;
    EXPECT_EQ(empty.Create("", &handler), CoreErrorCodes::kInvalidParam);
    EXPECT_EQ(empty.Create("x", nullptr), CoreErrorCodes::kInvalidParam);
    EXPECT_EQ(empty.GetOSData(), GIPCReceiver::kInvalidOSData);
    EXPECT_EQ(empty.Create(), CoreErrorCodes::kNotInitialized);

    GIPCReceiver named(UniqueIPCName("named"), &handler);
    EXPECT_EQ(named.Create("other", &handler), CoreErrorCodes::kAlreadyInitialized);
}

TEST(GIPCReceiverTest, StopBeforeTheLoopMakesTheLoopReturnAtOnce)
{
    GScopedFastIPCSettings fast;
    GCollectingHandler handler;
    GIPCReceiver receiver(UniqueIPCName("early"), &handler);
    ASSERT_EQ(receiver.Create(), 0u);
    EXPECT_EQ(receiver.BlockUntilWaitingForData(50), GTimedWaitable::kWaitTimedOutErr);
    EXPECT_EQ(receiver.OSStopWaitingForData(), GTimedWaitable::kWaitTimedOutErr);
    const TClock::time_point start = TClock::now();
    EXPECT_EQ(receiver.OSWaitForData(), 0u);
    EXPECT_LT(MsSince(start), 500);

    // Destroy unregisters the name.
    const std::string name = receiver.GetName();
    EXPECT_EQ(receiver.Destroy(), 0u);
    TUInt16 port = 0;
    EXPECT_EQ(GNameServer::GetSharedInstance().GetPortByKey(name, port), CoreErrorCodes::kNotFound);
}

// One raw connection speaking the wire format by hand.
class GReceiverWireTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mReceiver.reset(new GRunningReceiver(UniqueIPCName("wire"), &mHandler));
        ASSERT_TRUE(mReceiver->IsRunning());
        mFd = ConnectRawLoopback(mReceiver->Port());
        ASSERT_NE(mFd, -1);
    }
    void TearDown() override
    {
        if (mFd != -1)
            ::close(mFd);
        mReceiver.reset();
    }

    GScopedFastIPCSettings mFast;
    GCollectingHandler mHandler;
    std::unique_ptr<GRunningReceiver> mReceiver;
    int mFd = -1;
};

TEST_F(GReceiverWireTest, FrameInPiecesIsHandedOnOnceAfterOneAck)
{
    const std::string payload(10000, 'p');
    const std::string frame = Frame(payload);
    // The length field one byte at a time, then the payload in odd pieces.
    for (size_t i = 0; i < frame.size();) {
        const size_t n = i < 4 ? 1 : std::min<size_t>(3333, frame.size() - i);
        ASSERT_TRUE(WriteAll(mFd, frame.substr(i, n)));
        i += n;
        if (i < 8)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(ReadOneByte(mFd, 5000), GIPCReceiver::kOSAckByte);
    ASSERT_TRUE(mHandler.WaitForCount(1));
    EXPECT_EQ(mHandler.Messages()[0], payload);
    EXPECT_EQ(ReadOneByte(mFd, 100), -2); // exactly one acknowledgement
}

TEST_F(GReceiverWireTest, BytesPastTheAnnouncedLengthBeginTheNextMessage)
{
    // Two frames and an empty one in a single write.
    ASSERT_TRUE(WriteAll(mFd, Frame("first") + Frame("") + Frame("second")));
    EXPECT_EQ(ReadOneByte(mFd, 5000), GIPCReceiver::kOSAckByte);
    EXPECT_EQ(ReadOneByte(mFd, 5000), GIPCReceiver::kOSAckByte);
    ASSERT_TRUE(mHandler.WaitForCount(2));
    const std::vector<std::string> messages = mHandler.Messages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0], "first");
    EXPECT_EQ(messages[1], "second");
    EXPECT_EQ(ReadOneByte(mFd, 100), -2); // the empty frame got none
}

TEST_F(GReceiverWireTest, OversizedLengthDropsTheConnectionBeforeAnyPayload)
{
    GSharedLogCapture capture;
    // 4 GiB - 1 announced, with the default limit of 256 MiB: refused on
    // the length alone, without waiting for or making room for the bytes.
    const TClock::time_point start = TClock::now();
    ASSERT_TRUE(WriteAll(mFd, std::string("\xFF\xFF\xFF\xFF", 4) + "tail"));
    EXPECT_EQ(ReadOneByte(mFd, 5000), -1);
    EXPECT_LT(MsSince(start), 1000);
    EXPECT_TRUE(mHandler.Messages().empty());
    bool logged = false;
    for (const std::string& line : capture.Lines())
        logged = logged || line.find("GIPCReceiver::kMessageTooLarge") != std::string::npos;
    EXPECT_TRUE(logged);

    // The limit is a setting.
    mFast.Change([](SIPCSettings& s) { s.maxFrameBytes = 16; });
    const int fd = ConnectRawLoopback(mReceiver->Port());
    ASSERT_TRUE(WriteAll(fd, Frame(std::string(17, 'x'))));
    EXPECT_EQ(ReadOneByte(fd, 5000), -1);
    ::close(fd);
    const int fd2 = ConnectRawLoopback(mReceiver->Port());
    ASSERT_TRUE(WriteAll(fd2, Frame(std::string(16, 'x'))));
    EXPECT_EQ(ReadOneByte(fd2, 5000), GIPCReceiver::kOSAckByte);
    ::close(fd2);

    // A receiver's own limit applies below the transport's, never above it.
    struct SCase
    {
        TUInt64 ownLimit;
        size_t accepted;
    };
    for (const SCase& c : {SCase{8, 8}, SCase{64, 16}})
    {
        mReceiver->Receiver().SetMaxFrameBytes(c.ownLimit);
        EXPECT_EQ(mReceiver->Receiver().GetMaxFrameBytes(), c.accepted) << c.ownLimit;
        const int over = ConnectRawLoopback(mReceiver->Port());
        ASSERT_TRUE(WriteAll(over, Frame(std::string(c.accepted + 1, 'x'))));
        EXPECT_EQ(ReadOneByte(over, 5000), -1) << c.ownLimit;
        ::close(over);
        const int within = ConnectRawLoopback(mReceiver->Port());
        ASSERT_TRUE(WriteAll(within, Frame(std::string(c.accepted, 'x'))));
        EXPECT_EQ(ReadOneByte(within, 5000), GIPCReceiver::kOSAckByte) << c.ownLimit;
        ::close(within);
    }
    mReceiver->Receiver().SetMaxFrameBytes(0);
}

TEST_F(GReceiverWireTest, MessageCutOffByThePeerIsDropped)
{
    ASSERT_TRUE(WriteAll(mFd, Frame("complete")));
    EXPECT_EQ(ReadOneByte(mFd, 5000), GIPCReceiver::kOSAckByte);
    ASSERT_TRUE(WriteAll(mFd, Frame(std::string(100, 'c')).substr(0, 50)));
    ::shutdown(mFd, SHUT_WR);
    EXPECT_EQ(ReadOneByte(mFd, 5000), -1);
    ASSERT_TRUE(mHandler.WaitForCount(1));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(mHandler.Messages().size(), 1u);
}

// With every reader running, a new connection takes the place of the one
// that has waited longest for a message (here the fixture's, silent since
// it was made), so silent peers cannot keep the readers from others.
TEST_F(GReceiverWireTest, ConnectionBeyondTheReaderCapTakesThePlaceOfTheLongestWaiting)
{
    mFast.Change([](SIPCSettings& s) { s.maxReaderThreads = 2; });
    const int second = ConnectRawLoopback(mReceiver->Port());
    ASSERT_TRUE(WriteAll(second, Frame("2")));
    EXPECT_EQ(ReadOneByte(second, 5000), GIPCReceiver::kOSAckByte);
    const int third = ConnectRawLoopback(mReceiver->Port());
    ASSERT_NE(third, -1);
    EXPECT_EQ(ReadOneByte(mFd, 5000), -1); // the silent one closed
    ASSERT_TRUE(WriteAll(third, Frame("3")));
    EXPECT_EQ(ReadOneByte(third, 5000), GIPCReceiver::kOSAckByte);
    // The one that spoke last is still served.
    ASSERT_TRUE(WriteAll(second, Frame("2 again")));
    EXPECT_EQ(ReadOneByte(second, 5000), GIPCReceiver::kOSAckByte);
    ::close(third);
    ::close(second);
}

// A connection that brings no message within its first-message limit is
// closed; one that spoke keeps the longer idle limit.
TEST_F(GReceiverWireTest, ConnectionWithoutAFirstMessageIsClosedSoon)
{
    mFast.Change([](SIPCSettings& s) {
        s.firstMessageMs = 300;
        s.idleConnectionMs = 60000;
    });
    const int silent = ConnectRawLoopback(mReceiver->Port());
    const int spoke = ConnectRawLoopback(mReceiver->Port());
    ASSERT_TRUE(WriteAll(spoke, Frame("hello")));
    EXPECT_EQ(ReadOneByte(spoke, 5000), GIPCReceiver::kOSAckByte);
    EXPECT_EQ(ReadOneByte(silent, 5000), -1);
    EXPECT_EQ(ReadOneByte(spoke, 1000), -2); // still open
    ::close(silent);
    ::close(spoke);
}

TEST_F(GReceiverWireTest, StopEndsIdleReadersPromptly)
{
    const int second = ConnectRawLoopback(mReceiver->Port());
    const int third = ConnectRawLoopback(mReceiver->Port());
    ASSERT_TRUE(WriteAll(third, Frame("hello")));
    EXPECT_EQ(ReadOneByte(third, 5000), GIPCReceiver::kOSAckByte);
    const TClock::time_point start = TClock::now();
    mReceiver->Stop();
    EXPECT_LT(MsSince(start), 2100);
    EXPECT_EQ(mReceiver->LoopResult(), 0u);
    for (int fd : {mFd, second, third})
        EXPECT_EQ(ReadOneByte(fd, 1000), -1); // every connection closed
    ::close(second);
    ::close(third);
}

TEST_F(GReceiverWireTest, PingToAVanishedClientLeavesTheConnectionUsable)
{
    // The answer is not waited for: a pinger registers before it pings,
    // whatever the retries of the settings (about 3 s of them here).
    mFast.Change([](SIPCSettings& s) {
        s.connectAttempts = 10;
        s.connectRetryIntervalMs = 300;
    });
    const std::string tag(GIPCReceiver::kPingIdentifier);
    ASSERT_TRUE(WriteAll(mFd, Frame(tag + ":" + UniqueIPCName("gone"))));
    EXPECT_EQ(ReadOneByte(mFd, 5000), GIPCReceiver::kOSAckByte); // acknowledged before it is answered
    // Shorter than the tag: ordinary data, after the failed answer.
    const TClock::time_point start = TClock::now();
    ASSERT_TRUE(WriteAll(mFd, Frame(tag.substr(0, 10))));
    EXPECT_EQ(ReadOneByte(mFd, 5000), GIPCReceiver::kOSAckByte);
    EXPECT_LT(MsSince(start), 1000);
    ASSERT_TRUE(mHandler.WaitForCount(1));
    const std::vector<std::string> messages = mHandler.Messages();
    ASSERT_EQ(messages.size(), 1u); // the ping itself never reached the handler
    EXPECT_EQ(messages[0], tag.substr(0, 10));
}

// Takes the messages that begin with "take:" before their acknowledgement
// and leaves the others to HandleData. Each call holds its reader until the
// test releases it: a take, once the test has seen no acknowledgement come
// meanwhile; HandleData, once the test has read the acknowledgement. A reader
// with the other order holds the acknowledgement back or sends it early.
class GTakingHandler : public GIPCDataHandler
{
public:
    bool TakeBeforeAcknowledging(const void* pData, unsigned long nLength) override
    {
        const std::string text(static_cast<const char*>(pData), nLength);
        Note("offered " + text);
        if (text.rfind("take:", 0) != 0)
            return false;
        Note("took " + text + (WaitForRelease() ? "" : " (never released)"));
        return true;
    }
    void HandleData(const void* pData, unsigned long nLength) override
    {
        const std::string text(static_cast<const char*>(pData), nLength);
        Note("handled " + text + (WaitForRelease() ? "" : " (never released)"));
    }
    void Release()
    {
        std::lock_guard<std::mutex> guard(mLock);
        ++mReleases;
        mChanged.notify_all();
    }
    std::vector<std::string> Seen()
    {
        std::lock_guard<std::mutex> guard(mLock);
        return mSeen;
    }

private:
    bool WaitForRelease()
    {
        std::unique_lock<std::mutex> guard(mLock);
        if (!mChanged.wait_for(guard, std::chrono::seconds(5), [&] { return mReleases > 0; }))
            return false;
        --mReleases;
        return true;
    }
    void Note(const std::string& what)
    {
        std::lock_guard<std::mutex> guard(mLock);
        mSeen.push_back(what);
    }

    std::mutex mLock;
    std::condition_variable mChanged;
    int mReleases = 0;
    std::vector<std::string> mSeen;
};

// With every reader and as many again still handing their messages on, a
// new connection waits in the listen queue: it is read and acknowledged as
// soon as one of them ends, never closed with its message unread.
TEST(GIPCReceiverTest, AConnectionPastEveryReaderWaitsForOneInsteadOfBeingClosedUnread)
{
    GScopedFastIPCSettings fast;
    fast.Change([](SIPCSettings& s) { s.maxReaderThreads = 1; });
    GTakingHandler handler;
    GRunningReceiver receiver(UniqueIPCName("full"), &handler);
    ASSERT_TRUE(receiver.IsRunning());
    std::vector<int> handingOn;
    for (const char* message : {"first", "second"})
    {
        const int fd = ConnectRawLoopback(receiver.Port());
        ASSERT_NE(fd, -1);
        ASSERT_TRUE(WriteAll(fd, Frame(message)));
        EXPECT_EQ(ReadOneByte(fd, 5000), GIPCReceiver::kOSAckByte) << message;
        handingOn.push_back(fd);
    }
    const int waiting = ConnectRawLoopback(receiver.Port());
    ASSERT_NE(waiting, -1);
    ASSERT_TRUE(WriteAll(waiting, Frame("third")));
    EXPECT_EQ(ReadOneByte(waiting, 500), -2) << "neither left waiting nor acknowledged";
    for (int fd : handingOn)
        ::close(fd);
    handler.Release();
    EXPECT_EQ(ReadOneByte(waiting, 5000), GIPCReceiver::kOSAckByte);
    handler.Release();
    handler.Release();
    const auto handled = [&]
    {
        const std::vector<std::string> seen = handler.Seen();
        return std::count_if(seen.begin(), seen.end(),
                             [](const std::string& note) { return note.rfind("handled ", 0) == 0; });
    };
    EXPECT_TRUE(EventuallyTrue([&] { return handled() == 3; }, 5000)) << handled() << " handed on";
    ::close(waiting);
}

// A handler may take a message before the reader acknowledges it; one it
// leaves is handed on after the acknowledgement, as before, so that a slow
// handler never holds its sender. A ping is answered by the receiver and
// offered to no handler.
TEST(GIPCReceiverTest, AMessageIsTakenBeforeItsAcknowledgementOrHandedOnAfterIt)
{
    GScopedFastIPCSettings fast;
    GTakingHandler handler;
    GRunningReceiver receiver(UniqueIPCName("taking"), &handler);
    ASSERT_TRUE(receiver.IsRunning());
    const int fd = ConnectRawLoopback(receiver.Port());
    ASSERT_NE(fd, -1);
    const std::string ping = std::string(GIPCReceiver::kPingIdentifier) + ":" + UniqueIPCName("gone");
    for (const std::string& message : {std::string("take:1"), std::string("leave:2"), ping, std::string("take:3")})
    {
        SCOPED_TRACE(message);
        ASSERT_TRUE(WriteAll(fd, Frame(message)));
        if (message.rfind("take:", 0) == 0)
        {
            EXPECT_EQ(ReadOneByte(fd, 200), -2) << "acknowledged while the handler held it";
            handler.Release();
            EXPECT_EQ(ReadOneByte(fd, 5000), GIPCReceiver::kOSAckByte);
        }
        else
        {
            EXPECT_EQ(ReadOneByte(fd, 5000), GIPCReceiver::kOSAckByte);
            if (message != ping)
                handler.Release();
        }
    }
    EXPECT_TRUE(EventuallyTrue([&] { return handler.Seen().size() >= 6; }));
    const std::vector<std::string> expected = {"offered take:1",  "took take:1",    "offered leave:2",
                                               "handled leave:2", "offered take:3", "took take:3"};
    EXPECT_EQ(handler.Seen(), expected);
    ::close(fd);
}

// A stop takes the receiver's name and listener away before it waits for a
// reader still handing a message on: a client that comes meanwhile is
// refused at its connect, and one in the listen queue is let go at once,
// instead of both finding a receiver that then ends their connections.
TEST(GIPCReceiverTest, AStopUnpublishesBeforeItWaitsForItsReaders)
{
    GScopedFastIPCSettings fast;
    GTakingHandler handler;
    GRunningReceiver receiver(UniqueIPCName("unpublish"), &handler);
    ASSERT_TRUE(receiver.IsRunning());
    const std::string name = receiver.Receiver().GetName();
    const TUInt16 port = receiver.Port();
    const int busy = ConnectRawLoopback(port);
    ASSERT_NE(busy, -1);
    ASSERT_TRUE(WriteAll(busy, Frame("leave:1")));
    // Acknowledged, then handed on: the handler holds that reader.
    ASSERT_EQ(ReadOneByte(busy, 5000), GIPCReceiver::kOSAckByte);
    const int queued = ConnectRawLoopback(port);
    ASSERT_NE(queued, -1);

    std::thread stop([&] { receiver.Stop(); });
    TUInt16 found = 0;
    EXPECT_TRUE(EventuallyTrue(
        [&] { return GNameServer::GetSharedInstance().GetPortByKey(name, found) == CoreErrorCodes::kNotFound; },
        3000));
    TUInt64 inode = 0;
    uid_t uid = 0;
    EXPECT_EQ(GIPCSender::kReceiverNotAvailable, MIPCConnectionFactory::OSGetListeningSocket(port, inode, uid));
    EXPECT_EQ(-1, ConnectRawLoopback(port));
    EXPECT_EQ(-1, ReadOneByte(queued, 3000));
    // All of it while the reader was still held.
    EXPECT_EQ(std::vector<std::string>{"offered leave:1"}, handler.Seen());
    handler.Release();
    stop.join();
    EXPECT_EQ((std::vector<std::string>{"offered leave:1", "handled leave:1"}), handler.Seen());
    ::close(queued);
    ::close(busy);
}

TEST_F(GReceiverWireTest, ConnectionFromAnotherUserIsClosedUnread)
{
    if (!RunningAsRoot())
        GTEST_SKIP() << "needs root to run the peer under another uid (setpriv)";
    const std::string script =
        "\"import socket,sys\n"
        "s=socket.create_connection(('127.0.0.1',int(sys.argv[1])))\n"
        "s.sendall(b'\\x00\\x00\\x00\\x05hello')\n"
        "s.settimeout(5)\n"
        "try:\n d=s.recv(1)\nexcept OSError:\n d=b''\n"
        "print('ACK' if d==b'\\xff' else 'CLOSED' if d==b'' else 'OTHER')\" ";
    const std::string out = RunCommand(AsOtherUser() + script + std::to_string(mReceiver->Port()));
    EXPECT_EQ(out, "CLOSED\n");
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_TRUE(mHandler.Messages().empty());

    // The same peer as ourselves is served.
    const std::string own = RunCommand("/usr/bin/python3 -c " + script + std::to_string(mReceiver->Port()));
    EXPECT_EQ(own, "ACK\n");
}

} // namespace

namespace {
// Lowers the process's soft descriptor limit to just above what is open
// and takes every descriptor left, until the end of the scope.
class GScopedDescriptorsTaken
{
public:
    GScopedDescriptorsTaken()
    {
        (void)::getrlimit(RLIMIT_NOFILE, &mSaved);
        rlimit low = mSaved;
        low.rlim_cur = static_cast<rlim_t>(HighestOpenDescriptor() + 16);
        mLowered = low.rlim_cur < mSaved.rlim_cur && ::setrlimit(RLIMIT_NOFILE, &low) == 0;
        for (int fd; mLowered && (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) != -1;)
            mTaken.push_back(fd);
        mExhausted = mLowered && errno == EMFILE;
    }
    ~GScopedDescriptorsTaken()
    {
        for (int fd : mTaken)
            ::close(fd);
        if (mLowered)
            (void)::setrlimit(RLIMIT_NOFILE, &mSaved);
    }
    bool Exhausted() const { return mExhausted; }

private:
    static int HighestOpenDescriptor()
    {
        int highest = 0;
        for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
            highest = std::max(highest, std::atoi(entry.path().filename().c_str()));
        return highest;
    }

    rlimit mSaved{};
    bool mLowered = false;
    bool mExhausted = false;
    std::vector<int> mTaken;
};
} // namespace

// With no descriptor left the receiver cannot take a connection: it closes
// it, says why, and goes on serving the connections it has and, once
// descriptors come back, new ones.
TEST_F(GReceiverWireTest, RunningOutOfDescriptorsRefusesAConnectionInWordsAndTheLoopGoesOn)
{
    GSharedLogCapture capture(GLogger::kLoggingLevel_Error);
    // The first connection taken whole first: its accept uses descriptors
    // of its own for a moment.
    ASSERT_TRUE(WriteAll(mFd, Frame("first")));
    ASSERT_EQ(ReadOneByte(mFd, 5000), GIPCReceiver::kOSAckByte);
    const int refused = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_NE(refused, -1);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(mReceiver->Port());
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int answer = -3;
    {
        GScopedDescriptorsTaken taken;
        ASSERT_TRUE(taken.Exhausted());
        ASSERT_EQ(::connect(refused, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)), 0);
        answer = ReadOneByte(refused, 5000);
    }
    ::close(refused);
    EXPECT_EQ(answer, -1) << "the connection was left waiting";
    EXPECT_EQ(capture.CountContaining("the process has run out of file descriptors"), 1u) << capture.All();

    ASSERT_TRUE(WriteAll(mFd, Frame("still served")));
    EXPECT_EQ(ReadOneByte(mFd, 5000), GIPCReceiver::kOSAckByte);
    const int later = ConnectRawLoopback(mReceiver->Port());
    ASSERT_NE(later, -1);
    ASSERT_TRUE(WriteAll(later, Frame("new")));
    EXPECT_EQ(ReadOneByte(later, 5000), GIPCReceiver::kOSAckByte);
    ::close(later);
    EXPECT_EQ(mReceiver->LoopResult(), 0u);
}
