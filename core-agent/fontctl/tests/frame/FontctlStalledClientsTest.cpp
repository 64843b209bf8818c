// The real fontctl against the real Typewarden while other clients, written
// here from the wire itself, stop playing their part: one that never takes
// the replies to its requests, a subscriber that reads its notifications
// but never acknowledges them, connections that say nothing or dribble
// a byte a second, and another process that names a client as its sender
// or rewrites the client's row of the name server. fontctl's own commands must still be served at once, and
// a line of many commands must not run out of connections.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <deque>
#include <filesystem>
#include <iostream>
#include <memory>
#include <mutex>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include "FcAgentProcess.h"
#include "FmProcessFiles.h"
#include "FmRawFrame.h"
#include "FontctlTestSupport.h"
#include "GFontManagerConstants.h"
#include "GKVControlMessages.h"
#include "GIPCReceiver.h"
#include "GNameServer.h"
#include "GOrchidraFacadeConstants.h"
#include "GSqliteDatabase.h"
#include "GStringUtils.h"
#include "GUuid.h"

namespace
{
// What a blocked reply or notification would cost before it gives up (the
// transport's acknowledgement wait); a command served past the stalls ends
// long before it.
constexpr long long kServedWithinMs = 10000;

std::string WireText(const GKVMessage& msg)
{
    std::ostringstream stream;
    msg.WriteToXMLStream(stream, "", true, 0);
    return stream.str();
}

int ConnectToAgent()
{
    TUInt16 port = 0;
    if (GNameServer::GetSharedInstance().GetPortByKey(FcAgentProcess::AgentReceiverName(), port) != 0)
        return -1;
    return ConnectRawLoopback(port);
}

// A listening socket on loopback registered under a client's name, as a
// client's receiver is; what it does with the agent's connections is the
// subclass's.
class FcRawReceiver
{
public:
    // A name of its own unless one is given.
    explicit FcRawReceiver(int backlog, const std::string& name = std::string())
        : mName(name.empty() ? "stalled.client." + GUuid().GetString() : name)
    {
        mListen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof(addr);
        if (::bind(mListen, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0 && ::listen(mListen, backlog) == 0 &&
            ::getsockname(mListen, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
            mRegistered = GNameServer::GetSharedInstance().SetPortKeyPair(mName, ntohs(addr.sin_port)) == 0;
    }
    virtual ~FcRawReceiver()
    {
        (void)GNameServer::GetSharedInstance().DeletePortByKey(mName);
        ::close(mListen);
    }
    bool IsRegistered() const { return mRegistered; }
    const std::string& GetName() const { return mName; }
    int ListenDescriptor() const { return mListen; }

    // Sends the request on the connection given, as from a sender of the
    // name; true when the agent acknowledged it.
    static bool SendOn(int fd, GKVMessage& request, const std::string& sender)
    {
        request.SetMessageID(GUuid().GetString());
        request.SetMessageSender(sender);
        return WriteAll(fd, Frame(WireText(request))) && ReadOneByte(fd, 5000) == GIPCReceiver::kOSAckByte;
    }
    // Sends the request on a connection of its own, as from this client;
    // true when the agent acknowledged it.
    bool Send(GKVMessage& request) const
    {
        request.SetMessageID(GUuid().GetString());
        request.SetMessageSender(mName);
        const int fd = ConnectToAgent();
        const bool acknowledged =
            fd >= 0 && WriteAll(fd, Frame(WireText(request))) && ReadOneByte(fd, 5000) == GIPCReceiver::kOSAckByte;
        if (fd >= 0)
            ::close(fd);
        return acknowledged;
    }

protected:
    int mListen = -1;

private:
    const std::string mName;
    bool mRegistered = false;
};

// Never accepts the agent's connections: they stay in its listen queue.
class FcDeafClient : public FcRawReceiver
{
public:
    FcDeafClient() : FcRawReceiver(1) {}
};

// Accepts the agent's connections and reads everything, never answering a
// byte: the agent's sends wait for acknowledgements that never come.
class FcMuteSubscriber : public FcRawReceiver
{
public:
    FcMuteSubscriber() : FcRawReceiver(16)
    {
        mThread = std::thread([this] { Drain(); });
    }
    ~FcMuteSubscriber() override
    {
        mStop.store(true);
        mThread.join();
        for (int fd : mAccepted)
            ::close(fd);
    }
    // Frames read so far.
    size_t BytesRead() const { return mBytes.load(); }

private:
    void Drain()
    {
        while (!mStop.load())
        {
            std::vector<pollfd> pfds{{mListen, POLLIN, 0}};
            for (int fd : mAccepted)
                pfds.push_back({fd, POLLIN, 0});
            if (::poll(pfds.data(), pfds.size(), 100) <= 0)
                continue;
            if ((pfds[0].revents & POLLIN) != 0)
            {
                const int fd = ::accept4(mListen, nullptr, nullptr, SOCK_CLOEXEC);
                if (fd >= 0)
                    mAccepted.push_back(fd);
            }
            for (size_t i = 1; i < pfds.size(); ++i)
            {
                char sink[4096];
                if ((pfds[i].revents & (POLLIN | POLLHUP)) != 0)
                {
                    const ssize_t n = ::recv(pfds[i].fd, sink, sizeof(sink), MSG_DONTWAIT);
                    if (n > 0)
                        mBytes.fetch_add(static_cast<size_t>(n));
                }
            }
        }
    }

    std::thread mThread;
    std::atomic<bool> mStop{false};
    std::atomic<size_t> mBytes{0};
    std::vector<int> mAccepted;
};

// Connections to the agent that never send a byte, or (dribbling) send one
// frame's bytes one a second, spread over all of them.
class FcIdleConnections
{
public:
    FcIdleConnections(size_t count, bool dribbling)
    {
        for (size_t i = 0; i < count; ++i)
        {
            const int fd = ConnectToAgent();
            if (fd >= 0)
                mFds.push_back(fd);
        }
        if (dribbling)
            mThread = std::thread([this] { Dribble(); });
    }
    ~FcIdleConnections()
    {
        mStop.store(true);
        if (mThread.joinable())
            mThread.join();
        for (int fd : mFds)
            ::close(fd);
    }
    size_t Count() const { return mFds.size(); }

private:
    void Dribble()
    {
        // A frame announcing 100 bytes, written a byte a second.
        const std::string frame = Frame(std::string(100, 'x'));
        for (size_t next = 0; !mStop.load() && next < frame.size(); ++next)
        {
            for (int fd : mFds)
                (void)::send(fd, &frame[next], 1, MSG_NOSIGNAL | MSG_DONTWAIT);
            for (int i = 0; i < 10 && !mStop.load(); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }

    std::vector<int> mFds;
    std::thread mThread;
    std::atomic<bool> mStop{false};
};

// Threads that each run the step given over and over until stopped. They
// are stopped and joined when this goes too, so that an assertion that
// ends the test early leaves no thread joinable to abort the program.
class FcRepeatingThreads
{
public:
    FcRepeatingThreads(int count, const std::function<void()>& step)
    {
        for (int i = 0; i < count; ++i)
            mThreads.emplace_back(
                [this, step]
                {
                    while (!mStop.load())
                        step();
                });
    }
    ~FcRepeatingThreads() { Stop(); }
    void Stop()
    {
        mStop.store(true);
        for (std::thread& thread : mThreads)
            thread.join();
        mThreads.clear();
    }

private:
    std::atomic<bool> mStop{false};
    std::vector<std::thread> mThreads;
};

class FontctlStalledClientsTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // A thousand connections and the test's own descriptors.
        rlimit limit{};
        if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < 4096)
        {
            limit.rlim_cur = std::min<rlim_t>(4096, limit.rlim_max);
            (void)::setrlimit(RLIMIT_NOFILE, &limit);
        }
    }
    void SetUp() override { ASSERT_TRUE(mAgent.StartService()) << "the agent did not start"; }
    void TearDown() override
    {
        (void)RunFontctl({"-shutdown"});
        (void)mAgent.WaitForExit(20000);
    }

    // A library with one face of a font in it; the face's id, or "" and
    // what fontctl said.
    static std::string MakeLibraryWithOneFace(std::string& said)
    {
        SRun run = RunFontctl({"-createWorkgroup", "name=Stalls"});
        said = run.out + run.err;
        std::smatch match;
        if (run.status != 0 || !std::regex_search(run.out, match, std::regex("WorkgroupId = ([0-9]+)")))
            return std::string();
        const std::string library = match[1];
        const std::string folder = FmTestMakeTempFolder("face");
        std::filesystem::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSansMono-Bold.ttf",
                                   folder + "/DejaVuSansMono-Bold.ttf");
        run = RunFontctl({"-addFonts", "paths=" + folder, "targetWorkgroupID=" + library});
        said = run.out + run.err;
        const size_t ids = run.out.find("<kv key=\"fontIDs\">");
        if (run.status != 0 || ids == std::string::npos ||
            !std::regex_search(run.out.cbegin() + static_cast<long>(ids), run.out.cend(), match,
                               std::regex("<integer>([0-9]+)</integer>")))
            return std::string();
        return match[1];
    }

    // A handshake and an activation (and its deactivation) through fontctl,
    // each ending in time with status 0.
    static void ExpectServedAtOnce(const std::string& faceID, const std::string& what,
                                   long long withinMs = kServedWithinMs)
    {
        struct SCase
        {
            const char* name;
            std::vector<std::string> words;
        };
        const SCase cases[] = {
            {"handshake", {"-handshake"}},
            {"activation", {"-activateFonts", "ids=" + faceID, "system-override=yes"}},
            {"deactivation", {"-deactivateFonts", "ids=" + faceID}},
        };
        for (const SCase& c : cases)
        {
            const auto start = std::chrono::steady_clock::now();
            const SRun run = RunFontctl(c.words);
            const long long ms = MsSince(start);
            EXPECT_EQ(0, run.status) << what << ", " << c.name << ": " << run.out << run.err;
            EXPECT_LT(ms, withinMs) << what << ", " << c.name;
        }
    }

    FcAgentProcess mAgent;
};
}  // namespace

// Forty requests whose replies nobody takes, and a subscriber that never
// acknowledges its notifications: neither holds up fontctl's handshake or
// an activation.
TEST_F(FontctlStalledClientsTest, ClientsThatTakeNothingHoldUpNoOtherClient)
{
    std::string said;
    const std::string faceID = MakeLibraryWithOneFace(said);
    ASSERT_FALSE(faceID.empty()) << said;

    FcDeafClient deaf;
    ASSERT_TRUE(deaf.IsRegistered());
    for (int i = 0; i < 40; ++i)
    {
        GKVMessage_Handshake handshake;
        ASSERT_TRUE(deaf.Send(handshake)) << "request " << i;
    }
    ExpectServedAtOnce(faceID, "with 40 unread replies");

    FcMuteSubscriber subscriber;
    ASSERT_TRUE(subscriber.IsRegistered());
    GKVMessage_RegisterForNotifications subscription(std::vector<std::string>{
        GFontManagerConstants::GetNotificationName_FontActivationChange(),
        GOrchidraFacadeConstants::GetDataChangeNotificationName()});
    ASSERT_TRUE(subscriber.Send(subscription));
    ExpectServedAtOnce(faceID, "with a mute subscriber");
    // The agent did write to it: the activation's notices were posted.
    EXPECT_TRUE(EventuallyTrue([&] { return subscriber.BytesRead() > 0; }, 10000));
}

// Connections that say nothing (64, then a thousand at once) or write a
// byte a second: none locks fontctl out.
TEST_F(FontctlStalledClientsTest, SilentAndSlowConnectionsLockNoOneOut)
{
    std::string said;
    const std::string faceID = MakeLibraryWithOneFace(said);
    ASSERT_FALSE(faceID.empty()) << said;
    {
        FcIdleConnections silent(64, false);
        ASSERT_EQ(64u, silent.Count());
        ExpectServedAtOnce(faceID, "with 64 silent connections");
    }
    {
        FcIdleConnections dribbling(64, true);
        ASSERT_EQ(64u, dribbling.Count());
        ExpectServedAtOnce(faceID, "with 64 connections writing a byte a second");
    }
    {
        FcIdleConnections flood(1000, false);
        EXPECT_EQ(1000u, flood.Count());
        ExpectServedAtOnce(faceID, "with a thousand silent connections");
    }
}

// A line of commands that each talk to the agent, more of them than the
// agent serves connections at once: every one is answered.
TEST_F(FontctlStalledClientsTest, ALineOfAHundredAgentCommandsSucceeds)
{
    struct SCase
    {
        std::vector<std::string> command;
        int count;
    };
    const SCase cases[] = {
        {{"-handshake"}, 100},
        {{"-top"}, 100},
        {{"-setLoggingLevel", "level=info"}, 100},
        {{"-recycleAssets"}, 70},
    };
    for (const SCase& c : cases)
    {
        std::vector<std::string> words;
        for (int i = 0; i < c.count; ++i)
            words.insert(words.end(), c.command.begin(), c.command.end());
        const SRun run = RunFontctl(words);
        EXPECT_EQ(0, run.status) << c.command[0] << ": " << run.err << run.out.substr(0, 2000);
        EXPECT_EQ(std::string::npos, run.out.find("Error code")) << c.command[0];
    }
}

namespace
{
// What the process's thread is in: the number of the system call it waits
// in and its first argument ("0 0x0" is a read of stdin on this machine).
std::string WaitingSyscall(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/syscall");
    std::string number;
    std::string first;
    in >> number >> first;
    return number + " " + first;
}
}  // namespace

// A line that holds many links' worth of commands before a -login that
// waits for its password: another fontctl is served meanwhile.
TEST_F(FontctlStalledClientsTest, ALoginWaitingForItsPasswordLocksNoOneOut)
{
    std::vector<std::string> words;
    for (int i = 0; i < 70; ++i)
        words.push_back("-handshake");
    words.insert(words.end(), {"-login", "email=someone@example.com", "password=-"});
    int input[2];
    ASSERT_EQ(0, ::pipe2(input, O_CLOEXEC));
    const std::string out = FmTestMakeTempFolder("login") + "/out";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input[0], 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const pid_t login = SpawnFontctl(words, &actions);
    posix_spawn_file_actions_destroy(&actions);
    ::close(input[0]);
    ASSERT_GT(login, 0);
    // Its handshakes done, it reads its password from stdin.
    const bool waiting = EventuallyTrue([&] { return WaitingSyscall(login) == "0 0x0"; }, 30000);

    const auto start = std::chrono::steady_clock::now();
    const SRun run = RunFontctl({"-handshake"});
    const long long ms = MsSince(start);
    ::close(input[1]);
    int status = 0;
    ::waitpid(login, &status, 0);
    ASSERT_TRUE(waiting) << "the login never asked for its password";
    EXPECT_EQ(0, run.status) << run.out << run.err;
    EXPECT_LT(ms, kServedWithinMs);
}

// An agent that turns fontctl's connection away unread: fontctl says so in
// words, not by an error code's name, and tells one that still listens (its
// readers all taken) from one that is stopping (its name and listener gone
// first, then its connections ended).
TEST_F(FontctlStalledClientsTest, AConnectionTurnedAwayIsSaidInWords)
{
    const std::string agentName = FcAgentProcess::AgentReceiverName();
    TUInt16 agentPort = 0;
    ASSERT_EQ(0u, GNameServer::GetSharedInstance().GetPortByKey(agentName, agentPort));
    struct SCase
    {
        const char* what;
        bool stopping;
        const char* said;
    } const cases[] = {
        {"a full agent", false,
         "fontctl cannot start: the agent ended the connection before it took the request: it serves a limited "
         "number of connections at once"},
        // The connection ended, or a second one found the name gone.
        {"a stopping agent", true, "fontctl cannot start: the agent is stopping and "},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A listener in the agent's place that closes every connection it takes.
        FcRawReceiver turningAway(16);
        TUInt16 port = 0;
        ASSERT_EQ(0u, GNameServer::GetSharedInstance().GetPortByKey(turningAway.GetName(), port));
        // A copy to close: the receiver closes its own. A shutdown ends the
        // listening of both, as the agent's close of its listener does.
        int listen = ::dup(turningAway.ListenDescriptor());
        ASSERT_EQ(0u, GNameServer::GetSharedInstance().SetPortKeyPair(agentName, port));
        std::atomic<bool> stop{false};
        std::thread closer([&] {
            while (!stop.load() && listen != -1)
            {
                pollfd pfd = {listen, POLLIN, 0};
                if (::poll(&pfd, 1, 50) != 1)
                    continue;
                const int fd = ::accept4(listen, nullptr, nullptr, SOCK_CLOEXEC);
                if (c.stopping)
                {
                    (void)GNameServer::GetSharedInstance().DeletePortByKey(agentName);
                    ::shutdown(listen, SHUT_RDWR);
                    ::close(listen);
                    listen = -1;
                }
                ::close(fd);
            }
        });
        const SRun run = RunFontctl({"-handshake"});
        stop.store(true);
        closer.join();
        if (listen != -1)
            ::close(listen);
        ASSERT_EQ(0u, GNameServer::GetSharedInstance().SetPortKeyPair(agentName, agentPort));
        EXPECT_EQ(255, run.status) << run.out << run.err;
        EXPECT_NE(std::string::npos, run.err.find(c.said)) << run.err;
        EXPECT_EQ(std::string::npos, run.err.find("kReceiverDisconnected")) << run.err;
    }
    EXPECT_EQ(0, RunFontctl({"-handshake"}).status);
}

namespace
{
// The slowest an answer may come past the misbehaving clients: a command
// that runs alone takes a fraction of it.
constexpr long long kAnsweredWithinMs = 1000;

// Listeners registered under names of their own whose listen queue is full
// and never taken: a connect to any of them waits its whole bound.
class FcDeafNames
{
public:
    explicit FcDeafNames(size_t count)
    {
        for (size_t i = 0; i < count; ++i)
        {
            mDeaf.push_back(std::make_unique<FcRawReceiver>(0));
            TUInt16 port = 0;
            if (GNameServer::GetSharedInstance().GetPortByKey(mDeaf.back()->GetName(), port) == 0)
                mQueued.push_back(ConnectRawLoopback(port));
        }
    }
    ~FcDeafNames()
    {
        for (int fd : mQueued)
            ::close(fd);
    }
    bool AllRegistered() const
    {
        for (const auto& deaf : mDeaf)
            if (!deaf->IsRegistered())
                return false;
        return mQueued.size() == mDeaf.size();
    }
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const auto& deaf : mDeaf)
            names.push_back(deaf->GetName());
        return names;
    }

private:
    std::vector<std::unique_ptr<FcRawReceiver>> mDeaf;
    std::vector<int> mQueued;
};
}  // namespace

// One connection's requests, each naming another sender (registered
// nowhere, or a listener that never takes a connection): what the agent
// owes them waits behind that connection alone, and fontctl is answered as
// at rest.
TEST_F(FontctlStalledClientsTest, ManySendersNamedOnOneConnectionHoldUpNoOtherClient)
{
    struct SCase
    {
        const char* what;
        size_t count;
        bool registered;
    };
    const SCase cases[] = {
        {"200 senders registered nowhere", 200, false},
        {"150 senders that never take a connection", 150, true},
    };
    for (const SCase& c : cases)
    {
        std::vector<std::string> names;
        std::unique_ptr<FcDeafNames> deaf;
        if (c.registered)
        {
            deaf = std::make_unique<FcDeafNames>(c.count);
            ASSERT_TRUE(deaf->AllRegistered()) << c.what;
            names = deaf->Names();
        }
        else
        {
            for (size_t i = 0; i < c.count; ++i)
                names.push_back("registered.nowhere." + GUuid().GetString());
        }
        const int fd = ConnectToAgent();
        ASSERT_GE(fd, 0);
        for (const std::string& name : names)
        {
            GKVMessage_Handshake handshake;
            ASSERT_TRUE(FcRawReceiver::SendOn(fd, handshake, name)) << c.what;
        }
        for (int i = 0; i < 3; ++i)
        {
            const auto start = std::chrono::steady_clock::now();
            const SRun run = RunFontctl({"-handshake"});
            EXPECT_EQ(0, run.status) << c.what << ": " << run.out << run.err;
            EXPECT_LT(MsSince(start), kAnsweredWithinMs) << c.what << ", handshake " << i;
        }
        ::close(fd);
    }
    EXPECT_FALSE(mAgent.HasExited());
}

// Subscribers that read their notifications and never acknowledge one,
// each from a connection of its own: an activation and a handshake beside
// them are answered as at rest.
TEST_F(FontctlStalledClientsTest, SubscribersThatNeverAcknowledgeHoldUpNoActivation)
{
    std::string said;
    const std::string faceID = MakeLibraryWithOneFace(said);
    ASSERT_FALSE(faceID.empty()) << said;
    std::vector<std::unique_ptr<FcMuteSubscriber>> subscribers;
    for (int i = 0; i < 32; ++i)
    {
        subscribers.push_back(std::make_unique<FcMuteSubscriber>());
        ASSERT_TRUE(subscribers.back()->IsRegistered());
        GKVMessage_RegisterForNotifications subscription(std::vector<std::string>{
            GFontManagerConstants::GetNotificationName_FontActivationChange(),
            GOrchidraFacadeConstants::GetDataChangeNotificationName()});
        ASSERT_TRUE(subscribers.back()->Send(subscription)) << "subscriber " << i;
    }
    ExpectServedAtOnce(faceID, "with 32 subscribers that never acknowledge", kAnsweredWithinMs);
    // The agent did write to them: the activation's notices were posted.
    for (const auto& subscriber : subscribers)
        EXPECT_TRUE(EventuallyTrue([&] { return subscriber->BytesRead() > 0; }, 10000));
    EXPECT_FALSE(mAgent.HasExited());
}

namespace
{
// A client sending requests (handshakes unless told) as fast as the agent
// acknowledges them, on connections of its own, each naming another sender
// registered nowhere, or the one sender given; registering that sender
// first, on each connection, for the notifications named.
class FcFlood
{
public:
    explicit FcFlood(int connections, std::string sender = std::string(),
                     std::vector<std::string> subscriptions = std::vector<std::string>(),
                     GKVMessage request = GKVMessage_Handshake())
        : mSender(std::move(sender)), mSubscriptions(std::move(subscriptions)), mRequest(std::move(request))
    {
        for (int i = 0; i < connections; ++i)
            mThreads.emplace_back([this] { Run(); });
    }
    ~FcFlood() { Stop(); }
    void Stop()
    {
        mStop.store(true);
        for (std::thread& thread : mThreads)
            thread.join();
        mThreads.clear();
    }
    long Sent() const { return mSent.load(); }

private:
    void Run()
    {
        const int fd = ConnectToAgent();
        if (fd >= 0 && !mSubscriptions.empty())
        {
            GKVMessage_RegisterForNotifications subscription(mSubscriptions);
            (void)FcRawReceiver::SendOn(fd, subscription, mSender);
        }
        GKVMessage request = mRequest;
        while (
            fd >= 0 && !mStop.load() &&
            FcRawReceiver::SendOn(fd, request, mSender.empty() ? "registered.nowhere." + GUuid().GetString() : mSender))
            ++mSent;
        if (fd >= 0)
            ::close(fd);
    }

    const std::string mSender;
    const std::vector<std::string> mSubscriptions;
    const GKVMessage mRequest;
    std::atomic<bool> mStop{false};
    std::atomic<long> mSent{0};
    std::vector<std::thread> mThreads;
};
}  // namespace

// While a flood goes on, the agent stops when told, by fontctl or by
// SIGTERM, and a handshake beside the flood is answered.
TEST_F(FontctlStalledClientsTest, AFloodOfRequestsHoldsUpNeitherAHandshakeNorTheAgentsStop)
{
    const char* const cases[] = {"-shutdown", "SIGTERM"};
    for (const char* stop : cases)
    {
        if (mAgent.HasExited())
        {
            ASSERT_TRUE(mAgent.StartService()) << "the agent did not start again";
        }
        FcFlood flood(4);
        std::this_thread::sleep_for(std::chrono::seconds(3));
        const auto start = std::chrono::steady_clock::now();
        const SRun handshake = RunFontctl({"-handshake"});
        EXPECT_EQ(0, handshake.status) << stop << ": " << handshake.out << handshake.err;
        EXPECT_LT(MsSince(start), kAnsweredWithinMs) << stop << ", handshake after " << flood.Sent() << " requests";
        std::cout << stop << " after " << flood.Sent() << " requests, agent at "
                  << FmProcessFileNumber(mAgent.GetPid(), "status", "VmRSS:") << " kB" << std::endl;
        const auto stopStart = std::chrono::steady_clock::now();
        if (std::string(stop) == "SIGTERM")
        {
            mAgent.Signal(SIGTERM);
        }
        else
        {
            EXPECT_EQ(0, RunFontctl({"-shutdown"}).status) << stop;
        }
        EXPECT_EQ(0, mAgent.WaitForExit(15000)) << stop << " after " << flood.Sent() << " requests";
        EXPECT_LT(MsSince(stopStart), 15000) << stop;
        flood.Stop();
    }
}

namespace
{
// The agent under the descriptor limit a user unit that states none gets,
// against fontctl commands run in loops as scripts run them.
class FontctlDescriptorLimitTest : public ::testing::Test
{
protected:
    static constexpr unsigned kSoftLimit = 1024;
    static constexpr int kLoops = 8;
    static constexpr int kRunSeconds = 20;

    void TearDown() override
    {
        (void)RunFontctl({"-shutdown"});
        (void)mAgent.WaitForExit(20000);
    }

    FcAgentProcess mAgent;
};
}  // namespace

TEST_F(FontctlDescriptorLimitTest, LoopsOfHandshakesNeverEndTheAgentAndItsDescriptorsComeBack)
{
    const std::string log = FmTestMakeTempFolder("limit") + "/agent.err";
    mAgent.SendStderrTo(log);
    ASSERT_TRUE(mAgent.StartServiceAsItsOwnerWithDescriptorLimit(kSoftLimit)) << "the agent did not start";
    ASSERT_EQ(static_cast<long>(kSoftLimit), FmProcessFileNumber(mAgent.GetPid(), "limits", "Max open files"))
        << FmReadProcessFile(mAgent.GetPid(), "limits");
    ASSERT_EQ(0, RunFontctlAsItsOwner({"-handshake"}).status);
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const int idle = FmOpenDescriptorCount(mAgent.GetPid());
    ASSERT_GT(idle, 0);
    const long idleKB = FmProcessFileNumber(mAgent.GetPid(), "status", "VmRSS:");

    std::atomic<int> commands{0};
    std::atomic<int> failures{0};
    std::atomic<int> peak{idle};
    std::mutex firstLock;
    std::string firstFailure;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(kRunSeconds);
    std::vector<std::thread> loops;
    for (int i = 0; i < kLoops; ++i)
        loops.emplace_back(
            [&]
            {
                while (std::chrono::steady_clock::now() < end)
                {
                    const SRun run = RunFontctlAsItsOwner({"-handshake"});
                    ++commands;
                    if (run.status == 0)
                        continue;
                    ++failures;
                    std::lock_guard<std::mutex> guard(firstLock);
                    if (firstFailure.empty())
                        firstFailure = run.err + run.out;
                }
            });
    bool ranThroughout = true;
    while (std::chrono::steady_clock::now() < end)
    {
        ranThroughout = ranThroughout && !mAgent.HasExited();
        peak = std::max(peak.load(), FmOpenDescriptorCount(mAgent.GetPid()));
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    for (std::thread& loop : loops)
        loop.join();
    EXPECT_TRUE(ranThroughout && !mAgent.HasExited()) << Slurp(log).substr(0, 4000);
    EXPECT_GT(commands.load(), kLoops * 10);
    EXPECT_EQ(0, failures.load()) << "of " << commands.load() << ", first: " << firstFailure;
    // Every connection of the loops' clients is closed once they have gone,
    // the idle ones within the cache's limit.
    std::this_thread::sleep_for(std::chrono::seconds(10));
    const int after = FmOpenDescriptorCount(mAgent.GetPid());
    EXPECT_LE(after, idle + 8) << "idle " << idle << ", peak " << peak.load();
    std::cout << commands.load() << " commands, descriptors idle " << idle << ", peak " << peak.load()
              << ", 10 s after " << after << "; memory idle " << idleKB << " kB, 10 s after "
              << FmProcessFileNumber(mAgent.GetPid(), "status", "VmRSS:") << " kB" << std::endl;
}

namespace
{
// A client's receiver as the SDK's is: it takes the agent's connections,
// reads every frame and acknowledges it at once, and keeps the payloads
// with the moment each came.
class FcReadingClient : public FcRawReceiver
{
public:
    explicit FcReadingClient(const std::string& name = std::string()) : FcRawReceiver(64, name)
    {
        mThread = std::thread([this] { Run(); });
    }
    ~FcReadingClient() override
    {
        mStop.store(true);
        mThread.join();
        for (const auto& connection : mConnections)
            ::close(connection.first);
    }
    // The moment the first payload holding the text came, waiting at most
    // withinMs for it; false when none came.
    bool WaitFor(const std::string& text, long long withinMs, std::chrono::steady_clock::time_point& at)
    {
        return EventuallyTrue(
            [&]
            {
                std::lock_guard<std::mutex> guard(mLock);
                for (const auto& payload : mPayloads)
                {
                    if (payload.second.find(text) != std::string::npos)
                    {
                        at = payload.first;
                        return true;
                    }
                }
                return false;
            },
            withinMs);
    }
    // The same for the first message whose action is the notification's
    // (its name in lower case): the name alone also appears in answers.
    bool WaitForNotification(const std::string& name, long long withinMs, std::chrono::steady_clock::time_point& at)
    {
        const std::string action = GStringUtils::OSToLowerCase(name);
        return EventuallyTrue(
            [&]
            {
                std::lock_guard<std::mutex> guard(mLock);
                for (const auto& payload : mPayloads)
                {
                    GKVMessage message;
                    if (payload.second.find(action) != std::string::npos &&
                        message.SetFromXMLBuffer(payload.second.data(), payload.second.size()) == 0 &&
                        message.GetMessageAction() == action)
                    {
                        at = payload.first;
                        return true;
                    }
                }
                return false;
            },
            withinMs);
    }
    void Forget()
    {
        std::lock_guard<std::mutex> guard(mLock);
        mPayloads.clear();
    }
    // Ends every connection the agent has open to it, as a client may, and
    // waits until the agent has closed its end too: the agent's next
    // message comes on a connection made anew.
    bool EndConnections(long long withinMs)
    {
        mEnding.store(true);
        const bool ended = EventuallyTrue([&] { return mOpen.load() == 0; }, withinMs);
        mEnding.store(false);
        return ended;
    }

private:
    void Run()
    {
        while (!mStop.load())
        {
            if (mEnding.load())
            {
                for (const auto& connection : mConnections)
                    (void)::shutdown(connection.first, SHUT_WR);
            }
            mOpen.store(mConnections.size());
            std::vector<pollfd> pfds{{mListen, POLLIN, 0}};
            for (const auto& connection : mConnections)
                pfds.push_back({connection.first, POLLIN, 0});
            if (::poll(pfds.data(), pfds.size(), 50) <= 0)
                continue;
            if ((pfds[0].revents & POLLIN) != 0)
            {
                const int fd = ::accept4(mListen, nullptr, nullptr, SOCK_CLOEXEC);
                if (fd >= 0)
                    mConnections[fd];
            }
            for (size_t i = 1; i < pfds.size(); ++i)
            {
                if ((pfds[i].revents & (POLLIN | POLLHUP | POLLERR)) != 0)
                    Read(pfds[i].fd);
            }
        }
    }
    void Read(int fd)
    {
        char chunk[65536];
        const ssize_t n = ::recv(fd, chunk, sizeof(chunk), MSG_DONTWAIT);
        if (n <= 0)
        {
            if (n == 0 || (errno != EAGAIN && errno != EINTR))
            {
                ::close(fd);
                mConnections.erase(fd);
            }
            return;
        }
        std::string& pending = mConnections[fd];
        pending.append(chunk, static_cast<size_t>(n));
        while (pending.size() >= 4)
        {
            const unsigned char* field = reinterpret_cast<const unsigned char*>(pending.data());
            const size_t length = (size_t(field[0]) << 24) | (size_t(field[1]) << 16) | (size_t(field[2]) << 8) | field[3];
            if (pending.size() < 4 + length)
                break;
            {
                std::lock_guard<std::mutex> guard(mLock);
                mPayloads.emplace_back(std::chrono::steady_clock::now(), pending.substr(4, length));
            }
            pending.erase(0, 4 + length);
            const unsigned char ack = GIPCReceiver::kOSAckByte;
            (void)::send(fd, &ack, 1, MSG_NOSIGNAL);
        }
    }

    std::thread mThread;
    std::atomic<bool> mStop{false};
    std::atomic<bool> mEnding{false};
    std::atomic<size_t> mOpen{0};
    // The loop's own: each connection and the bytes of its frame begun.
    std::map<int, std::string> mConnections;
    std::mutex mLock;
    std::vector<std::pair<std::chrono::steady_clock::time_point, std::string>> mPayloads;
};

// Receivers registered under names of their own that take every connection
// the agent makes and never read a byte of it: the agent's writes go into
// the socket buffers and their acknowledgements never come.
class FcNeverReadingReceivers
{
public:
    explicit FcNeverReadingReceivers(size_t count)
    {
        for (size_t i = 0; i < count; ++i)
            mReceivers.push_back(std::make_unique<FcRawReceiver>(64));
        mThread = std::thread([this] { Run(); });
    }
    ~FcNeverReadingReceivers()
    {
        mStop.store(true);
        mThread.join();
        for (int fd : mAccepted)
            ::close(fd);
    }
    bool AllRegistered() const
    {
        for (const auto& receiver : mReceivers)
            if (!receiver->IsRegistered())
                return false;
        return true;
    }
    const FcRawReceiver& operator[](size_t i) const { return *mReceivers[i]; }
    size_t Size() const { return mReceivers.size(); }

private:
    void Run()
    {
        std::vector<pollfd> pfds;
        for (const auto& receiver : mReceivers)
            pfds.push_back({receiver->ListenDescriptor(), POLLIN, 0});
        while (!mStop.load())
        {
            if (::poll(pfds.data(), pfds.size(), 50) <= 0)
                continue;
            for (const pollfd& pfd : pfds)
            {
                if ((pfd.revents & POLLIN) == 0)
                    continue;
                const int fd = ::accept4(pfd.fd, nullptr, nullptr, SOCK_CLOEXEC);
                if (fd >= 0)
                    mAccepted.push_back(fd);
            }
        }
    }

    std::vector<std::unique_ptr<FcRawReceiver>> mReceivers;
    std::vector<int> mAccepted;
    std::thread mThread;
    std::atomic<bool> mStop{false};
};

std::string AgentLog()
{
    const char* state = std::getenv("XDG_STATE_HOME");
    return Slurp(std::string(state == nullptr ? "" : state) + "/corvanta/logs/Tressory Lumera Logs/Typewarden.log");
}

size_t CountOf(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

// fontctl commands run one after another for the time given, beside
// whatever the test does meanwhile: how many, how many failed (the first
// one's words), and the slowest.
struct SFontctlLoop
{
    int commands = 0;
    int failures = 0;
    long long slowestMs = 0;
    std::string firstFailure;

    void Run(const std::vector<std::string>& words, std::chrono::steady_clock::time_point end)
    {
        while (std::chrono::steady_clock::now() < end)
        {
            const auto start = std::chrono::steady_clock::now();
            const SRun run = RunFontctl(words);
            slowestMs = std::max(slowestMs, MsSince(start));
            ++commands;
            if (run.status == 0)
                continue;
            ++failures;
            if (firstFailure.empty())
                firstFailure = run.err + run.out;
        }
    }
};
}  // namespace

// Requests whose header items are far longer than any receiver's name or
// id: each is refused in words, nothing of them is kept, and the agent
// stays within a fixed bound of its idle size.
TEST_F(FontctlStalledClientsTest, HugeHeaderItemsAreRefusedInWordsAndKeepNothing)
{
    ASSERT_EQ(0, RunFontctl({"-handshake"}).status);
    const long idleKB = FmProcessFileNumber(mAgent.GetPid(), "status", "VmRSS:");
    const std::string huge(4u * 1024 * 1024, 's');

    // A sender's name of 4 MB, another for each request: no one can be
    // answered under such a name, so the refusal is in the agent's log.
    const int fd = ConnectToAgent();
    ASSERT_GE(fd, 0);
    const int kRequests = 120;
    for (int i = 0; i < kRequests; ++i)
    {
        GKVMessage_Handshake handshake;
        ASSERT_TRUE(FcRawReceiver::SendOn(fd, handshake, huge + std::to_string(i))) << "request " << i;
    }
    ::close(fd);
    EXPECT_TRUE(EventuallyTrue(
        [&] { return CountOf(AgentLog(), "\"msg.sender\" is longer than 256 bytes") >= size_t(kRequests); }, 20000))
        << CountOf(AgentLog(), "\"msg.sender\" is longer than 256 bytes") << " refusals logged";
    const long afterKB = FmProcessFileNumber(mAgent.GetPid(), "status", "VmRSS:");
    std::cout << "agent idle " << idleKB << " kB, after " << kRequests << " 4 MB senders " << afterKB << " kB"
              << std::endl;
    // One request's parse at a time is what such a client costs.
    EXPECT_LT(afterKB, idleKB + 200 * 1024);
    EXPECT_FALSE(mAgent.HasExited());

    // A header item past the bound under a sender that can be answered:
    // the answer says why.
    struct SCase
    {
        const char* key;
        size_t length;
    };
    const SCase cases[] = {{GKVMessage::kStrKey_msg_action, huge.size()}, {GKVMessage::kStrKey_msg_recipient, 257}};
    FcReadingClient client;
    ASSERT_TRUE(client.IsRegistered());
    for (const SCase& c : cases)
    {
        GKVMessage_Handshake request;
        request.SetValueForKey(GValue(std::string(c.length, 'a')), c.key);
        ASSERT_TRUE(client.Send(request)) << c.key;
        std::chrono::steady_clock::time_point at;
        // The quotes go as entities in the reply's text.
        EXPECT_TRUE(client.WaitFor(std::string(c.key) + "&quot; is longer than 256 bytes", 5000, at)) << c.key;
    }
    const SRun run = RunFontctl({"-handshake"});
    EXPECT_EQ(0, run.status) << run.out << run.err;
}

// Three hundred receivers that take the agent's connections and never read
// them, each owed a reply: fontctl's handshake is answered as at rest, and
// its -shutdown (its ping, its registration, the stop's answer) ends the
// agent in time.
TEST_F(FontctlStalledClientsTest, NeverReadingReceiversHoldUpNeitherAHandshakeNorTheStop)
{
    FcNeverReadingReceivers receivers(300);
    ASSERT_TRUE(receivers.AllRegistered());
    for (size_t i = 0; i < receivers.Size(); ++i)
    {
        GKVMessage_Handshake handshake;
        ASSERT_TRUE(receivers[i].Send(handshake)) << "receiver " << i;
    }
    for (int i = 0; i < 3; ++i)
    {
        const auto start = std::chrono::steady_clock::now();
        const SRun run = RunFontctl({"-handshake"});
        EXPECT_EQ(0, run.status) << run.out << run.err;
        EXPECT_LT(MsSince(start), kAnsweredWithinMs) << "handshake " << i;
    }
    // More of them while the stop is asked for.
    for (size_t i = 0; i < receivers.Size(); ++i)
    {
        GKVMessage_Handshake handshake;
        ASSERT_TRUE(receivers[i].Send(handshake)) << "receiver " << i;
    }
    const auto start = std::chrono::steady_clock::now();
    const SRun stop = RunFontctl({"-shutdown"});
    EXPECT_EQ(0, stop.status) << stop.out << stop.err;
    EXPECT_EQ(0, mAgent.WaitForExit(15000));
    EXPECT_LT(MsSince(start), 15000);
}

// Pings, sixty a second each on a connection of its own, whose answers go
// to a receiver that never reads: a loop of fontctl commands beside them is
// answered every time.
TEST_F(FontctlStalledClientsTest, PingsToANeverReadingReceiverTurnNoCommandAway)
{
    FcNeverReadingReceivers pinger(1);
    ASSERT_TRUE(pinger.AllRegistered());
    const std::string ping = std::string(GIPCReceiver::kPingIdentifier) + ":" + pinger[0].GetName();
    std::atomic<bool> stop{false};
    std::atomic<int> pings{0};
    std::thread pinging(
        [&]
        {
            auto next = std::chrono::steady_clock::now();
            while (!stop.load())
            {
                const int fd = ConnectToAgent();
                if (fd >= 0 && WriteAll(fd, Frame(ping)) && ReadOneByte(fd, 5000) == GIPCReceiver::kOSAckByte)
                    ++pings;
                if (fd >= 0)
                    ::close(fd);
                next += std::chrono::microseconds(1000000 / 60);
                std::this_thread::sleep_until(next);
            }
        });
    std::this_thread::sleep_for(std::chrono::seconds(3));
    SFontctlLoop loop;
    loop.Run({"-handshake"}, std::chrono::steady_clock::now() + std::chrono::seconds(10));
    stop.store(true);
    pinging.join();
    std::cout << pings.load() << " pings; " << loop.commands << " commands, the slowest " << loop.slowestMs << " ms"
              << std::endl;
    EXPECT_GT(pings.load(), 300);
    EXPECT_GT(loop.commands, 5);
    EXPECT_EQ(0, loop.failures) << "of " << loop.commands << ", first: " << loop.firstFailure;
    EXPECT_LT(loop.slowestMs, kAnsweredWithinMs);
}

// Other connections name a subscriber's receiver as their sender: one
// between requests naming receivers that never read, four in a flood of
// handshakes after registering it for the same notification (before or
// after the subscriber itself), or of posts of another notification it
// takes. The subscriber's notification of an activation and the answers to
// its own handshakes still come within a second.
TEST_F(FontctlStalledClientsTest, ASubscriberNamedByOtherConnectionsIsServedAtOnce)
{
    std::string said;
    const std::string faceID = MakeLibraryWithOneFace(said);
    ASSERT_FALSE(faceID.empty()) << said;
    const std::string activation = GFontManagerConstants::GetNotificationName_FontActivationChange();
    const std::string noise = "impostor.noise";
    struct SCase
    {
        const char* what;
        bool othersFirst;
        bool posting;
    };
    const SCase cases[] = {
        {"it registered first", false, false},
        {"others registered it first", true, false},
        {"others post to it", false, true},
    };
    FcNeverReadingReceivers hanging(20);
    ASSERT_TRUE(hanging.AllRegistered());
    bool active = false;
    for (const SCase& c : cases)
    {
        FcReadingClient subscriber;
        ASSERT_TRUE(subscriber.IsRegistered());
        const auto flood = [&]
        {
            return c.posting ? std::make_unique<FcFlood>(4, subscriber.GetName(), std::vector<std::string>(),
                                                         GKVMessage_PostNotification(noise, nullptr))
                             : std::make_unique<FcFlood>(4, subscriber.GetName(), std::vector<std::string>{activation});
        };
        std::unique_ptr<FcFlood> impostors;
        if (c.othersFirst)
        {
            impostors = flood();
            ASSERT_TRUE(EventuallyTrue([&] { return impostors->Sent() > 100; }, 10000)) << c.what;
        }
        GKVMessage_RegisterForNotifications subscription(std::vector<std::string>{activation, noise});
        ASSERT_TRUE(subscriber.Send(subscription)) << c.what;
        std::chrono::steady_clock::time_point at;
        ASSERT_TRUE(subscriber.WaitFor(subscription.GetMessageID(), 5000, at)) << c.what << ": no answer";

        const int fd = ConnectToAgent();
        ASSERT_GE(fd, 0);
        for (size_t i = 0; i < hanging.Size(); ++i)
        {
            GKVMessage_Handshake handshake;
            ASSERT_TRUE(FcRawReceiver::SendOn(fd, handshake, hanging[i].GetName()));
            GKVMessage_Handshake asTheSubscriber;
            ASSERT_TRUE(FcRawReceiver::SendOn(fd, asTheSubscriber, subscriber.GetName()));
        }
        if (!impostors)
            impostors = flood();
        std::this_thread::sleep_for(std::chrono::seconds(2));
        subscriber.Forget();

        long long slowestMs = 0;
        for (int i = 0; i < 3; ++i)
        {
            GKVMessage_Handshake own;
            const auto sent = std::chrono::steady_clock::now();
            ASSERT_TRUE(subscriber.Send(own)) << c.what << ", handshake " << i;
            ASSERT_TRUE(subscriber.WaitFor(own.GetMessageID(), 30000, at))
                << c.what << ", handshake " << i << " not answered in 30 s";
            const long long ms = std::chrono::duration_cast<std::chrono::milliseconds>(at - sent).count();
            EXPECT_LT(ms, kAnsweredWithinMs) << c.what << ", handshake " << i << " answered after " << ms << " ms";
            slowestMs = std::max(slowestMs, ms);
        }
        // Each case changes the face's state: an activation or a
        // deactivation, both notified.
        const std::vector<std::string> change =
            active ? std::vector<std::string>{"-deactivateFonts", "ids=" + faceID}
                   : std::vector<std::string>{"-activateFonts", "ids=" + faceID, "system-override=yes"};
        const SRun run = RunFontctl(change);
        const auto changed = std::chrono::steady_clock::now();
        EXPECT_EQ(0, run.status) << c.what << ": " << run.out << run.err;
        active = !active;
        ASSERT_TRUE(subscriber.WaitFor(activation, 30000, at)) << c.what << ": no notification within 30 s";
        const long long lateMs = std::chrono::duration_cast<std::chrono::milliseconds>(at - changed).count();
        EXPECT_LT(lateMs, kAnsweredWithinMs)
            << c.what << ": the notification came " << lateMs << " ms after the change";
        impostors->Stop();
        std::cout << c.what << ": " << impostors->Sent() << " requests under the subscriber's name; its slowest answer "
                  << slowestMs << " ms, its notification " << lateMs << " ms after the change" << std::endl;
        EXPECT_GT(impostors->Sent(), 100) << c.what;
        ::close(fd);
    }
    EXPECT_FALSE(mAgent.HasExited());
}

// Eight clients making a connection for each request, every request naming
// as its sender one receiver that takes connections and never reads: each
// connection is owed an answer there, and another client's handshakes are
// still answered within a second.
TEST_F(FontctlStalledClientsTest, ConnectionsOwedAnswersAtANeverReadingReceiverTakeNoOtherClientsLane)
{
    FcNeverReadingReceivers hanging(1);
    ASSERT_TRUE(hanging.AllRegistered());
    std::atomic<long> sent{0};
    FcRepeatingThreads churning(8,
                                [&]
                                {
                                    const int fd = ConnectToAgent();
                                    GKVMessage_Handshake handshake;
                                    if (fd >= 0 && FcRawReceiver::SendOn(fd, handshake, hanging[0].GetName()))
                                        ++sent;
                                    if (fd >= 0)
                                        ::close(fd);
                                });
    std::this_thread::sleep_for(std::chrono::seconds(3));
    FcReadingClient client;
    ASSERT_TRUE(client.IsRegistered());
    for (int i = 0; i < 3; ++i)
    {
        GKVMessage_Handshake own;
        const auto start = std::chrono::steady_clock::now();
        ASSERT_TRUE(client.Send(own)) << "handshake " << i;
        std::chrono::steady_clock::time_point at;
        ASSERT_TRUE(client.WaitFor(own.GetMessageID(), 30000, at)) << "handshake " << i << " not answered in 30 s";
        const long long ms = std::chrono::duration_cast<std::chrono::milliseconds>(at - start).count();
        EXPECT_LT(ms, kAnsweredWithinMs) << "handshake " << i << " answered after " << ms << " ms";
    }
    churning.Stop();
    std::cout << sent.load() << " connections owed an answer at the receiver that never reads" << std::endl;
    EXPECT_GT(sent.load(), 1000);
    EXPECT_FALSE(mAgent.HasExited());
}

namespace
{
// Other processes of the user that speak for a client: each makes a
// connection to the agent for each list of requests, one after another,
// writes the list's frames on it back to back, reads their
// acknowledgements and closes it; then it starts over, until this goes.
class FcImpostorProcesses
{
public:
    FcImpostorProcesses(const std::vector<std::vector<std::string>>& connections, int processes)
    {
        TUInt16 port = 0;
        if (GNameServer::GetSharedInstance().GetPortByKey(FcAgentProcess::AgentReceiverName(), port) != 0 ||
            ::pipe2(mReady, O_CLOEXEC) != 0 || ::pipe2(mHold, O_CLOEXEC) != 0)
            return;
        // Made before the fork: the children only write and read.
        std::vector<std::pair<std::string, size_t>> frames;
        for (const auto& payloads : connections)
        {
            std::string bytes;
            for (const std::string& payload : payloads)
                bytes += Frame(payload);
            frames.emplace_back(bytes, payloads.size());
        }
        for (int i = 0; i < processes; ++i)
        {
            const pid_t pid = ::fork();
            if (pid == 0)
                Run(port, frames);
            if (pid > 0)
                mPids.push_back(pid);
        }
    }
    ~FcImpostorProcesses()
    {
        for (int fd : {mHold[1], mHold[0], mReady[0], mReady[1]})
        {
            if (fd >= 0)
                ::close(fd);
        }
        for (pid_t pid : mPids)
            (void)::waitpid(pid, nullptr, 0);
    }
    // Whether every process had each of its requests acknowledged once,
    // within the time.
    bool WaitUntilSent(int withinMs)
    {
        const auto start = std::chrono::steady_clock::now();
        size_t ready = 0;
        while (ready < mPids.size() && MsSince(start) < withinMs)
        {
            pollfd pfd = {mReady[0], POLLIN, 0};
            char verdict = 'n';
            if (::poll(&pfd, 1, static_cast<int>(withinMs - MsSince(start))) != 1 || ::read(mReady[0], &verdict, 1) != 1 ||
                verdict != 'y')
                return false;
            ++ready;
        }
        return !mPids.empty() && ready == mPids.size();
    }

private:
    [[noreturn]] void Run(TUInt16 port, const std::vector<std::pair<std::string, size_t>>& frames)
    {
        // The hold pipe's write end is the test's alone, so that it ends
        // when this goes.
        ::close(mHold[1]);
        ::close(mReady[0]);
        bool sent = true;
        for (bool first = true; sent; first = false)
        {
            for (const auto& connection : frames)
            {
                const int fd = ConnectRawLoopback(port);
                sent = sent && fd >= 0 && WriteAll(fd, connection.first);
                for (size_t n = 0; sent && n < connection.second; ++n)
                    sent = ReadOneByte(fd, 5000) == GIPCReceiver::kOSAckByte;
                if (fd >= 0)
                    ::close(fd);
            }
            if (first)
            {
                const char verdict = sent ? 'y' : 'n';
                (void)!::write(mReady[1], &verdict, 1);
            }
            pollfd hold = {mHold[0], POLLIN, 0};
            if (::poll(&hold, 1, 0) != 0)
                break;
        }
        ::_exit(0);
    }

    std::vector<pid_t> mPids;
    int mReady[2] = {-1, -1};
    int mHold[2] = {-1, -1};
};

std::string AsSender(GKVMessage request, const std::string& sender, const std::string& id)
{
    request.SetMessageID(id);
    request.SetMessageSender(sender);
    return WireText(request);
}

// A subscriber to the activation notification, and a face to activate.
class FontctlSubscriberTest : public FontctlStalledClientsTest
{
protected:
    void SetUp() override
    {
        FontctlStalledClientsTest::SetUp();
        std::string said;
        mFaceID = MakeLibraryWithOneFace(said);
        ASSERT_FALSE(mFaceID.empty()) << said;
        GKVMessage_RegisterForNotifications subscription(std::vector<std::string>{kActivation});
        std::chrono::steady_clock::time_point at;
        ASSERT_TRUE(mSubscriber.IsRegistered() && mSubscriber.Send(subscription) &&
                    mSubscriber.WaitFor(subscription.GetMessageID(), 5000, at))
            << "the subscription was not answered";
    }
    // fontctl activates the face; the subscriber is told within a second.
    void ExpectNotifiedOfActivation()
    {
        const SRun run = RunFontctl({"-activateFonts", "ids=" + mFaceID, "system-override=yes"});
        const auto changed = std::chrono::steady_clock::now();
        EXPECT_EQ(0, run.status) << run.out << run.err;
        std::chrono::steady_clock::time_point at;
        ASSERT_TRUE(mSubscriber.WaitForNotification(kActivation, 5000, at)) << "no notification within 5 s";
        const long long lateMs = std::chrono::duration_cast<std::chrono::milliseconds>(at - changed).count();
        EXPECT_LT(lateMs, kAnsweredWithinMs) << "the notification came " << lateMs << " ms after the change";
    }

    const std::string kActivation = GFontManagerConstants::GetNotificationName_FontActivationChange();
    std::string mFaceID;
    FcReadingClient mSubscriber;
};
}  // namespace

// Other processes name a subscriber as their sender: they unregister the
// subscriber's notification and ask handshakes on 70 connections made one
// after another, over and over. None of it is the subscriber's: its
// notification of an activation still comes within a second, no answer to
// the others reaches it, and its own handshakes are answered within a
// second.
TEST_F(FontctlSubscriberTest, OtherProcessesNamingASubscriberNeitherUnsubscribeNorAnswerNorDelayIt)
{
    std::chrono::steady_clock::time_point at;

    std::vector<std::vector<std::string>> connections{
        {AsSender(GKVMessage_UnregisterForNotifications(kActivation), mSubscriber.GetName(), "impostor-unregister")}};
    for (int c = 0; c < 70; ++c)
    {
        connections.emplace_back();
        for (int i = 0; i < 50; ++i)
            connections.back().push_back(AsSender(GKVMessage_Handshake(), mSubscriber.GetName(),
                                                  "impostor-" + std::to_string(c) + "-" + std::to_string(i)));
    }
    FcImpostorProcesses impostors(connections, 4);
    ASSERT_TRUE(impostors.WaitUntilSent(30000)) << "the other processes' requests were not all taken";

    for (int i = 0; i < 3; ++i)
    {
        GKVMessage_Handshake own;
        const auto sent = std::chrono::steady_clock::now();
        ASSERT_TRUE(mSubscriber.Send(own)) << "handshake " << i;
        if (!mSubscriber.WaitFor(own.GetMessageID(), 10000, at))
        {
            ADD_FAILURE() << "the subscriber's handshake " << i << " not answered in 10 s";
            continue;
        }
        const long long ms = std::chrono::duration_cast<std::chrono::milliseconds>(at - sent).count();
        EXPECT_LT(ms, kAnsweredWithinMs) << "the subscriber's handshake " << i << " answered after " << ms << " ms";
    }
    // The others asked before and while the subscriber did.
    EXPECT_FALSE(mSubscriber.WaitFor("impostor-", 0, at)) << "an answer to another process reached the subscriber";

    ExpectNotifiedOfActivation();
    EXPECT_FALSE(mAgent.HasExited());
}

// A client that ends and starts again under the same name, its receiver
// on another socket: its requests are served, and answered there.
TEST_F(FontctlStalledClientsTest, AClientStartedAgainUnderItsNameIsAnsweredAtItsNewReceiver)
{
    std::string name;
    std::chrono::steady_clock::time_point at;
    {
        FcReadingClient first;
        ASSERT_TRUE(first.IsRegistered());
        name = first.GetName();
        GKVMessage_Handshake handshake;
        ASSERT_TRUE(first.Send(handshake));
        ASSERT_TRUE(first.WaitFor(handshake.GetMessageID(), 5000, at)) << "the first client was not answered";
    }
    FcReadingClient again(name);
    ASSERT_TRUE(again.IsRegistered());
    GKVMessage_Handshake handshake;
    const auto sent = std::chrono::steady_clock::now();
    ASSERT_TRUE(again.Send(handshake));
    ASSERT_TRUE(again.WaitFor(handshake.GetMessageID(), 5000, at)) << "the client started again was not answered";
    EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(at - sent).count(), kAnsweredWithinMs);
}

// A client that forked: its child holds the client's receiver too (a
// worker, or a child between its fork and the exec of a program), and is
// the newer process, which a search from the newest down finds first. The
// client's own handshakes are answered while the child lives and after it
// ended.
TEST_F(FontctlStalledClientsTest, AClientWhoseForkedChildHoldsItsReceiverIsAnswered)
{
    FcReadingClient client;
    ASSERT_TRUE(client.IsRegistered());
    const pid_t child = FmForkHoldingChild();
    ASSERT_GT(child, 0);
    const auto expectAnswered = [&](const char* when)
    {
        GKVMessage_Handshake handshake;
        const auto sent = std::chrono::steady_clock::now();
        ASSERT_TRUE(client.Send(handshake)) << when;
        std::chrono::steady_clock::time_point at;
        ASSERT_TRUE(client.WaitFor(handshake.GetMessageID(), 5000, at)) << when << ": not answered in 5 s";
        EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(at - sent).count(), kAnsweredWithinMs)
            << when;
    };
    expectAnswered("the child holding the receiver");
    expectAnswered("the child holding the receiver, again");
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(child, ::waitpid(child, &status, 0));
    expectAnswered("the child ended");
}

// A process rewrites a subscriber's row of the name server to the port of
// a receiver of its own while the subscriber runs: the subscriber's
// notifications still go to the subscriber, none to that port, also on a
// connection the agent makes anew.
TEST_F(FontctlSubscriberTest, ARewrittenNameServerRowMovesNoNotification)
{
    FcMuteSubscriber elsewhere;
    ASSERT_TRUE(elsewhere.IsRegistered());
    TUInt16 elsewherePort = 0;
    ASSERT_EQ(0u, GNameServer::GetSharedInstance().GetPortByKey(elsewhere.GetName(), elsewherePort));
    {
        GSqliteDatabase nameServer;
        ASSERT_EQ(0u, nameServer.Open(GFileSystemSpec(FcAgentProcess::RuntimeFile(
                                          GNameServer::GetPreferredNameServerFileName())),
                                      false, GSqliteDatabase::kOpenMode_Normal));
        // A port is one name's: the other row gives it up first.
        ASSERT_EQ(0u, nameServer.ExecNonQuery("DELETE FROM KeyValue WHERE key = ?1",
                                              GSqliteBindValues{elsewhere.GetName()}));
        ASSERT_EQ(0u, nameServer.ExecNonQuery("UPDATE KeyValue SET value = ?1 WHERE key = ?2",
                                              GSqliteBindValues{std::to_string(elsewherePort), mSubscriber.GetName()}));
        nameServer.Close();
    }
    TUInt16 rowPort = 0;
    ASSERT_EQ(0u, GNameServer::GetSharedInstance().GetPortByKey(mSubscriber.GetName(), rowPort));
    ASSERT_EQ(elsewherePort, rowPort);
    ASSERT_TRUE(mSubscriber.EndConnections(5000)) << "the agent kept its connection to the subscriber";

    ExpectNotifiedOfActivation();
    EXPECT_EQ(0u, elsewhere.BytesRead()) << "the rewritten row's port was sent to";
    EXPECT_FALSE(mAgent.HasExited());
}

namespace
{
// Another process of the user holding receivers that never read the
// agent's connections, or that acknowledge each message only
// kSlowAckMs after it came: it names each of them on each of its
// connections to the agent, so that every receiver is owed an answer in as
// many lanes as it has connections, and does so again every roundMs, as
// the lanes of the last round drain. The receivers are registered here and
// held by the child alone.
class FcFillingProcess
{
public:
    static constexpr int kSlowAckMs = 4500;

    FcFillingProcess(size_t receivers, size_t connections, size_t requestsPerLane, bool bSlowAck, int roundMs)
    {
        TUInt16 agentPort = 0;
        if (GNameServer::GetSharedInstance().GetPortByKey(FcAgentProcess::AgentReceiverName(), agentPort) != 0 ||
            ::pipe2(mReady, O_CLOEXEC) != 0 || ::pipe2(mHold, O_CLOEXEC) != 0)
            return;
        std::vector<int> listens;
        std::string frames;
        for (size_t r = 0; r < receivers; ++r)
        {
            TUInt16 port = 0;
            const int fd = ListenRawLoopback(port, 64);
            const std::string name = "filling.client." + GUuid().GetString();
            if (fd < 0 || GNameServer::GetSharedInstance().SetPortKeyPair(name, port) != 0)
                return;
            listens.push_back(fd);
            mNames.push_back(name);
            for (size_t n = 0; n < requestsPerLane; ++n)
            {
                GKVMessage_Handshake handshake;
                handshake.SetMessageID(GUuid().GetString());
                handshake.SetMessageSender(name);
                frames += Frame(WireText(handshake));
            }
        }
        mPid = ::fork();
        if (mPid == 0)
            Run(agentPort, connections, frames, receivers * requestsPerLane, listens, bSlowAck, roundMs);
        for (int fd : listens)
            ::close(fd);
    }
    ~FcFillingProcess()
    {
        for (int fd : {mHold[1], mHold[0], mReady[0], mReady[1]})
        {
            if (fd >= 0)
                ::close(fd);
        }
        if (mPid > 0)
        {
            ::kill(mPid, SIGKILL);
            (void)::waitpid(mPid, nullptr, 0);
        }
        for (const std::string& name : mNames)
            (void)GNameServer::GetSharedInstance().DeletePortByKey(name);
    }
    // Whether every request was acknowledged, within the time.
    bool WaitUntilSent(int withinMs)
    {
        pollfd pfd = {mReady[0], POLLIN, 0};
        char verdict = 'n';
        return mPid > 0 && ::poll(&pfd, 1, withinMs) == 1 && ::read(mReady[0], &verdict, 1) == 1 && verdict == 'y';
    }

private:
    [[noreturn]] void Run(TUInt16 agentPort, size_t connections, const std::string& frames, size_t requests,
                          const std::vector<int>& listens, bool bSlowAck, int roundMs)
    {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        ::close(mHold[1]);
        ::close(mReady[0]);
        std::thread serving([&] { Serve(listens, bSlowAck); });
        std::vector<int> toAgent;
        for (size_t c = 0; c < connections; ++c)
            toAgent.push_back(ConnectRawLoopback(agentPort));
        for (bool first = true;; first = false)
        {
            const auto round = std::chrono::steady_clock::now();
            // Every connection's frames first, then their acknowledgements:
            // the agent reads the connections at once.
            bool sent = true;
            for (int fd : toAgent)
                sent = sent && fd >= 0 && WriteAll(fd, frames);
            for (int fd : toAgent)
            {
                for (size_t n = 0; sent && n < requests; ++n)
                    sent = ReadOneByte(fd, 5000) == GIPCReceiver::kOSAckByte;
            }
            if (first)
            {
                const char verdict = sent ? 'y' : 'n';
                (void)::write(mReady[1], &verdict, 1);
            }
            pollfd hold = {mHold[0], POLLIN, 0};
            if (!sent || ::poll(&hold, 1, std::max<int>(0, roundMs - static_cast<int>(MsSince(round)))) != 0)
                break;
        }
        serving.join();
        ::_exit(0);
    }
    // Until the test's end of the hold pipe goes: takes the agent's
    // connections and reads nothing, or acknowledges each frame late.
    void Serve(const std::vector<int>& listens, bool bSlowAck)
    {
        struct SConnection
        {
            int fd;
            std::string pending;
            std::deque<std::chrono::steady_clock::time_point> dueAcks;
        };
        std::vector<SConnection> accepted;
        for (;;)
        {
            std::vector<pollfd> pfds{{mHold[0], POLLIN, 0}};
            for (int fd : listens)
                pfds.push_back({fd, POLLIN, 0});
            auto next = std::chrono::steady_clock::now() + std::chrono::seconds(1);
            // Connections never read are not polled: their ends would wake it.
            for (size_t i = 0; bSlowAck && i < accepted.size(); ++i)
            {
                pfds.push_back({accepted[i].fd, POLLIN, 0});
                if (!accepted[i].dueAcks.empty())
                    next = std::min(next, accepted[i].dueAcks.front());
            }
            const auto wait =
                std::chrono::duration_cast<std::chrono::milliseconds>(next - std::chrono::steady_clock::now());
            (void)::poll(pfds.data(), pfds.size(), static_cast<int>(std::max<long long>(wait.count(), 0)) + 1);
            if (pfds[0].revents != 0)
                return;
            for (size_t i = 1; i <= listens.size(); ++i)
            {
                const int fd =
                    (pfds[i].revents & POLLIN) != 0 ? ::accept4(pfds[i].fd, nullptr, nullptr, SOCK_CLOEXEC) : -1;
                if (fd >= 0)
                    accepted.push_back({fd, std::string(), {}});
            }
            const auto now = std::chrono::steady_clock::now();
            for (size_t i = 0; bSlowAck && i < accepted.size(); ++i)
            {
                SConnection& connection = accepted[i];
                char chunk[65536];
                const ssize_t n = ::recv(connection.fd, chunk, sizeof(chunk), MSG_DONTWAIT);
                if (n > 0)
                    connection.pending.append(chunk, static_cast<size_t>(n));
                if (n == 0)
                {
                    // The agent gave up on it.
                    ::close(connection.fd);
                    accepted.erase(accepted.begin() + static_cast<long>(i--));
                    continue;
                }
                while (connection.pending.size() >= 4)
                {
                    const auto* field = reinterpret_cast<const unsigned char*>(connection.pending.data());
                    const size_t length =
                        (size_t(field[0]) << 24) | (size_t(field[1]) << 16) | (size_t(field[2]) << 8) | field[3];
                    if (connection.pending.size() < 4 + length)
                        break;
                    connection.pending.erase(0, 4 + length);
                    connection.dueAcks.push_back(now + std::chrono::milliseconds(kSlowAckMs));
                }
                while (!connection.dueAcks.empty() && connection.dueAcks.front() <= now)
                {
                    const unsigned char ack = GIPCReceiver::kOSAckByte;
                    (void)::send(connection.fd, &ack, 1, MSG_NOSIGNAL);
                    connection.dueAcks.pop_front();
                }
            }
        }
    }

    pid_t mPid = -1;
    int mReady[2] = {-1, -1};
    int mHold[2] = {-1, -1};
    std::vector<std::string> mNames;
};
}  // namespace

namespace
{
// Another process fills its lanes: 64 receivers, each named on 64
// connections, 4,096 lanes, the outbox's whole table. fontctl's handshake
// and a subscriber's notification are served within a second beside it,
// and -shutdown ends the agent within 15 s.
class FontctlFillingProcessTest : public FontctlSubscriberTest
{
protected:
    void ExpectRoomBeside(size_t requestsPerLane, bool bSlowAck, int roundMs)
    {
        FcFillingProcess filling(64, 64, requestsPerLane, bSlowAck, roundMs);
        ASSERT_TRUE(filling.WaitUntilSent(60000)) << "the other process's requests were not all taken";
        // The late acknowledgements keep the lanes full past the first ones.
        if (bSlowAck)
            std::this_thread::sleep_for(std::chrono::milliseconds(FcFillingProcess::kSlowAckMs + 1000));
        for (int i = 0; i < 2; ++i)
        {
            const auto start = std::chrono::steady_clock::now();
            const SRun run = RunFontctl({"-handshake"});
            EXPECT_EQ(0, run.status) << run.out << run.err;
            EXPECT_LT(MsSince(start), kAnsweredWithinMs) << "handshake " << i;
        }
        ExpectNotifiedOfActivation();
        const auto start = std::chrono::steady_clock::now();
        const SRun stop = RunFontctl({"-shutdown"});
        EXPECT_EQ(0, stop.status) << stop.out << stop.err;
        EXPECT_EQ(0, mAgent.WaitForExit(15000));
        EXPECT_LT(MsSince(start), 15000);
    }
};
}  // namespace

TEST_F(FontctlFillingProcessTest, ReceiversThatNeverReadLeaveRoomForEveryOtherClient)
{
    // Each round's lanes fail after the 5 s a delivery waits.
    ExpectRoomBeside(1, false, 1000);
}

// Three answers a lane, each acknowledged after 4.5 s, under the 5 s a
// delivery waits: the lanes stay full.
TEST_F(FontctlFillingProcessTest, ReceiversAcknowledgingLateLeaveRoomForEveryOtherClient)
{
    ExpectRoomBeside(3, true, 2000);
}

// A client whose receiver twenty forked children hold too, the route
// learned after the forks: far more holders than a route keeps, the
// newest of them the children. The client's own handshakes are answered
// within a second.
TEST_F(FontctlStalledClientsTest, AClientWhoseReceiverTwentyForkedChildrenHoldIsAnswered)
{
    FcReadingClient client;
    ASSERT_TRUE(client.IsRegistered());
    std::vector<pid_t> children;
    for (int i = 0; i < 20; ++i)
    {
        children.push_back(FmForkHoldingChild());
        ASSERT_GT(children.back(), 0);
    }
    for (int i = 0; i < 3; ++i)
    {
        GKVMessage_Handshake handshake;
        const auto sent = std::chrono::steady_clock::now();
        ASSERT_TRUE(client.Send(handshake)) << "handshake " << i;
        std::chrono::steady_clock::time_point at;
        EXPECT_TRUE(client.WaitFor(handshake.GetMessageID(), 5000, at)) << "handshake " << i << " not answered in 5 s";
        EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(at - sent).count(), kAnsweredWithinMs)
            << "handshake " << i;
    }
    for (pid_t child : children)
    {
        ::kill(child, SIGKILL);
        (void)::waitpid(child, nullptr, 0);
    }
}

// Subscriptions and logging identifiers named far longer than any the agent
// has, and more of them than a client keeps: each request is refused in
// words, nothing of it is kept, and the agent stays within a fixed bound of
// its idle size.
TEST_F(FontctlStalledClientsTest, NamesAClientWouldHaveKeptPastTheirBoundsAreRefusedInWords)
{
    FcReadingClient client;
    ASSERT_TRUE(client.IsRegistered());
    ASSERT_EQ(0, RunFontctl({"-handshake"}).status);
    const long idleKB = FmProcessFileNumber(mAgent.GetPid(), "status", "VmRSS:");
    const auto refusedWith = [&](GKVMessage& request, const std::string& words, const std::string& what)
    {
        if (!client.Send(request))
            return ::testing::AssertionFailure() << what << ": not taken";
        std::chrono::steady_clock::time_point at;
        if (!client.WaitFor(request.GetMessageID(), 10000, at))
            return ::testing::AssertionFailure() << what << ": not answered";
        if (!client.WaitFor(words, 0, at))
            return ::testing::AssertionFailure() << what << ": not refused with \"" << words << "\"";
        client.Forget();
        return ::testing::AssertionSuccess();
    };
    // Twenty of each, distinct, of 4 MB: 160 MB had they been kept.
    const std::string huge(4u * 1024 * 1024, 'n');
    for (int i = 0; i < 20; ++i)
    {
        GKVMessage_RegisterForNotifications subscription(std::vector<std::string>{std::to_string(i) + huge});
        EXPECT_TRUE(refusedWith(subscription, "A notification name is longer than the agent takes (256 bytes).",
                                "subscription " + std::to_string(i)));
        GKVMessage_SetLoggingLevel level(GLogger::kLoggingLevel_Debug, std::to_string(i) + huge);
        EXPECT_TRUE(refusedWith(level, "The logging identifier is longer than the agent takes (128 bytes)",
                                "logging id " + std::to_string(i)));
    }
    const long afterKB = FmProcessFileNumber(mAgent.GetPid(), "status", "VmRSS:");
    std::cout << "agent idle " << idleKB << " kB, after 40 names of 4 MB " << afterKB << " kB" << std::endl;
    EXPECT_LT(afterKB, idleKB + 100 * 1024);

    // Short names past the counts: a registration past a client's bound
    // registers none of its names; logging identifiers past theirs set none.
    std::vector<std::string> names;
    for (int i = 0; i < 129; ++i)
        names.push_back("test.notification." + std::to_string(i));
    GKVMessage_RegisterForNotifications tooMany(names);
    EXPECT_TRUE(refusedWith(tooMany, "none of the names was registered", "129 subscriptions"));
    names.pop_back();
    GKVMessage_RegisterForNotifications full(names);
    ASSERT_TRUE(client.Send(full));
    std::chrono::steady_clock::time_point at;
    ASSERT_TRUE(client.WaitFor("success.ok", 5000, at)) << "128 subscriptions refused";
    client.Forget();
    GKVMessage_RegisterForNotifications oneMore(std::vector<std::string>{"test.notification.more"});
    EXPECT_TRUE(refusedWith(oneMore, "none of the names was registered", "the 129th subscription"));
    // Other receivers of this process, each at its own bound: together they
    // keep at most 1,024.
    std::vector<std::unique_ptr<FcReadingClient>> others;
    size_t registeredOthers = 0;
    for (int i = 0; i < 8; ++i)
    {
        others.push_back(std::make_unique<FcReadingClient>());
        GKVMessage_RegisterForNotifications own(names);
        ASSERT_TRUE(others.back()->IsRegistered() && others.back()->Send(own));
        ASSERT_TRUE(others.back()->WaitFor(own.GetMessageID(), 5000, at)) << "other receiver " << i;
        registeredOthers += others.back()->WaitFor("success.ok", 0, at) ? 1 : 0;
    }
    EXPECT_EQ(7u, registeredOthers);
    EXPECT_TRUE(others.back()->WaitFor("1024 for a process", 0, at));
    int refusedAt = -1;
    for (int i = 0; i < 300 && refusedAt < 0; ++i)
    {
        GKVMessage_SetLoggingLevel level(GLogger::kLoggingLevel_Error, "test.logging." + std::to_string(i));
        ASSERT_TRUE(client.Send(level));
        ASSERT_TRUE(client.WaitFor(level.GetMessageID(), 5000, at)) << "logging id " << i;
        if (client.WaitFor("logging identifiers already", 0, at))
            refusedAt = i;
        client.Forget();
    }
    EXPECT_EQ(256, refusedAt);
    const SRun run = RunFontctl({"-handshake"});
    EXPECT_EQ(0, run.status) << run.out << run.err;
    EXPECT_FALSE(mAgent.HasExited());
}
