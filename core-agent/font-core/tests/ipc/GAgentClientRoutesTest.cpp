// The agent's routes to its clients, learned from the kernel: receivers
// held by this test process and by children of its own, registered in the
// sandbox's name server, and connections from those processes to a
// receiver standing for the agent's.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "FmRawFrame.h"
#include "FmSqliteWriteHolder.h"
#include "GAgentClientRoutes.h"
#include "GIPCReceiver.h"
#include "GIPCSender.h"
#include "GNameServer.h"
#include "MIPCConnectionFactory.h"

namespace
{

// Only a failing test waits this long for a child or an acknowledgement.
const int kWaitMs = 10000;

// The test's ends of the pipes to the peers alive: a peer forked later
// closes them, so that each peer's pipes have no other holder.
std::vector<int> sTestEnds;

// Whether count bytes arrived on fd within kWaitMs.
bool ReadFully(int fd, void* buffer, size_t count)
{
    pollfd pfd = {fd, POLLIN, 0};
    return ::poll(&pfd, 1, kWaitMs) == 1 && ::read(fd, buffer, count) == static_cast<ssize_t>(count);
}

// Whether the pipe's last writer closed it within kWaitMs.
bool ReachesEnd(int fd)
{
    pollfd pfd = {fd, POLLIN, 0};
    char byte = 0;
    return ::poll(&pfd, 1, kWaitMs) == 1 && ::read(fd, &byte, 1) == 0;
}

// Another process of the test, holding receivers it opened (listening
// sockets) and the descriptors it inherited, and told through a pipe what
// to do: send a message naming a client on a connection of its own, exec,
// end, or hand all it holds to a child of its own. The child side
// allocates nothing: the test process runs threads (the agent's readers)
// when it forks.
class GPeerProcess
{
public:
    explicit GPeerProcess(size_t receivers = 0)
    {
        int commands[2];
        int reports[2];
        if (::pipe2(commands, O_CLOEXEC) != 0)
            return;
        if (::pipe2(reports, O_CLOEXEC) != 0)
        {
            ::close(commands[0]);
            ::close(commands[1]);
            return;
        }
        mPid = ::fork();
        if (mPid == 0)
        {
            ::close(commands[1]);
            ::close(reports[0]);
            Run(commands[0], reports[1], receivers);
        }
        ::close(commands[0]);
        ::close(reports[1]);
        mCommands = commands[1];
        mReports = reports[0];
        sTestEnds.push_back(mCommands);
        sTestEnds.push_back(mReports);
        for (size_t i = 0; i < receivers && mPid > 0; ++i)
        {
            TUInt16 port = 0;
            if (!ReadFully(mReports, &port, sizeof(port)) || port == 0)
                break;
            mPorts.push_back(port);
        }
    }
    ~GPeerProcess()
    {
        for (const int fd : {mCommands, mReports})
        {
            sTestEnds.erase(std::remove(sTestEnds.begin(), sTestEnds.end(), fd), sTestEnds.end());
            ::close(fd);
        }
        if (mHeir > 0)
            ::kill(mHeir, SIGKILL);
        Reap(SIGKILL);
    }

    const std::vector<TUInt16>& Ports() const { return mPorts; }

    // Whether a message naming name, sent on a connection of its own to the
    // port, was acknowledged.
    bool Send(TUInt16 port, const std::string& name)
    {
        const std::string frame = Frame(name);
        SCommand command;
        command.op = kSend;
        command.port = port;
        command.length = std::min(frame.size(), sizeof(command.frame));
        std::memcpy(command.frame, frame.data(), command.length);
        char acknowledged = 0;
        return Tell(command) && ReadFully(mReports, &acknowledged, 1) && acknowledged == 1;
    }
    // Ends; it holds nothing any more when this returns.
    bool Exit()
    {
        SCommand command;
        command.op = kExit;
        const bool bTold = Tell(command);
        mEnded = true;
        return bTold && Reap(0);
    }
    // Becomes another program; the exec has dropped every descriptor it
    // held but its commands' pipe (the program's input) when this returns.
    bool Exec()
    {
        SCommand command;
        command.op = kExec;
        // Its end of the reports' pipe was closed on exec.
        return Tell(command) && ReachesEnd(mReports);
    }
    // Forks a child that holds what it holds and takes the commands from
    // now on, and ends.
    bool HandOverToChild()
    {
        SCommand command;
        command.op = kHandOver;
        pid_t heir = 0;
        if (!Tell(command) || !ReadFully(mReports, &heir, sizeof(heir)))
            return false;
        mHeir = heir;
        return Reap(0);
    }

private:
    enum EOp : char
    {
        kSend,
        kExit,
        kExec,
        kHandOver
    };
    struct SCommand
    {
        EOp op = kExit;
        TUInt16 port = 0;
        size_t length = 0;
        char frame[128];
    };

    [[noreturn]] static void Run(int commands, int reports, size_t receivers)
    {
        for (const int fd : sTestEnds)
            ::close(fd);
        for (size_t i = 0; i < receivers; ++i)
        {
            TUInt16 port = 0;
            if (ListenRawLoopback(port) < 0)
                port = 0;
            (void)!::write(reports, &port, sizeof(port));
        }
        SCommand command;
        while (::read(commands, &command, sizeof(command)) == static_cast<ssize_t>(sizeof(command)))
        {
            if (command.op == kSend)
            {
                const int fd = ConnectRawLoopback(command.port);
                const char acknowledged =
                    fd >= 0 &&
                    ::send(fd, command.frame, command.length, MSG_NOSIGNAL) ==
                        static_cast<ssize_t>(command.length) &&
                    ReadOneByte(fd, kWaitMs) == GIPCReceiver::kOSAckByte;
                if (fd >= 0)
                    ::close(fd);
                (void)!::write(reports, &acknowledged, 1);
            }
            else if (command.op == kExec)
            {
                // A program that ends with the test: it reads the commands'
                // pipe until the test closes it.
                const int null = ::open("/dev/null", O_WRONLY);
                if (::dup2(commands, 0) == 0 && null >= 0 && ::dup2(null, 1) == 1)
                    ::execl("/bin/cat", "cat", static_cast<char*>(nullptr));
                ::_exit(1);
            }
            else if (command.op == kHandOver)
            {
                const pid_t heir = ::fork();
                if (heir != 0)
                    ::_exit(heir > 0 ? 0 : 1);
                const pid_t self = ::getpid();
                (void)!::write(reports, &self, sizeof(self));
            }
            else
                ::_exit(0);
        }
        // The test ended: it closed its end.
        ::_exit(0);
    }

    bool Tell(const SCommand& command)
    {
        // A pipe no process reads any more would raise SIGPIPE.
        return mCommands >= 0 && !mEnded && ::write(mCommands, &command, sizeof(command)) == static_cast<ssize_t>(sizeof(command));
    }
    // Whether the process ended (after the signal, when not 0).
    bool Reap(int signal)
    {
        if (mPid <= 0)
            return false;
        if (signal != 0)
            ::kill(mPid, signal);
        int status = 0;
        const bool bEnded = ::waitpid(mPid, &status, 0) == mPid;
        mPid = -1;
        return bEnded;
    }

    pid_t mPid = -1;
    // The child it handed over to, which takes the commands.
    pid_t mHeir = -1;
    bool mEnded = false;
    int mCommands = -1;
    int mReports = -1;
    std::vector<TUInt16> mPorts;
};

// A receiver standing for the agent's: each message is the name of the
// client it comes from, checked as the agent checks a request's sender on
// the connection it came in on.
class GSenderCheckingAgent : public GIPCDataHandler
{
public:
    static constexpr TUInt32 kNoVerdict = 0xFFFFFFFF;

    explicit GSenderCheckingAgent(GAgentClientRoutes& routes)
        : mRoutes(routes), mReceiver("test.routes.agent." + std::to_string(::getpid()), this)
    {
        if (mReceiver.Create() != 0)
            return;
        mThread = std::thread([this] { (void)mReceiver.OSWaitForData(); });
        if (mReceiver.BlockUntilWaitingForData(kWaitMs) == 0)
            (void)GNameServer::GetSharedInstance().GetPortByKey(mReceiver.GetName(), mPort);
    }
    ~GSenderCheckingAgent() override
    {
        if (mThread.joinable())
        {
            (void)mReceiver.OSStopWaitingForData();
            mThread.join();
        }
        (void)mReceiver.Destroy();
    }
    TUInt16 Port() const { return mPort; }

    // The verdict on a connection of this process naming name.
    TUInt32 VerdictOnThisProcess(const std::string& name)
    {
        return VerdictOn([&] {
            const int fd = ConnectRawLoopback(mPort);
            const bool bAcknowledged =
                fd >= 0 && WriteAll(fd, Frame(name)) && ReadOneByte(fd, kWaitMs) == GIPCReceiver::kOSAckByte;
            if (fd >= 0)
                ::close(fd);
            return bAcknowledged;
        });
    }
    // The same on a connection of the peer.
    TUInt32 VerdictOn(GPeerProcess& peer, const std::string& name)
    {
        return VerdictOn([&] { return peer.Send(mPort, name); });
    }

    void HandleData(const void*, unsigned long) override {}
    // Before the acknowledgement: the sender reads the verdict once it has
    // that.
    void BeforeAcknowledging(const void* pData, unsigned long nLength) override
    {
        const TUInt32 verdict = mRoutes.VerifySender(std::string(static_cast<const char*>(pData), nLength));
        std::lock_guard<std::mutex> guard(mLock);
        mVerdicts.push_back(verdict);
    }

private:
    template <typename Send>
    TUInt32 VerdictOn(Send send)
    {
        size_t before = 0;
        {
            std::lock_guard<std::mutex> guard(mLock);
            before = mVerdicts.size();
        }
        if (!send())
            return kNoVerdict;
        std::lock_guard<std::mutex> guard(mLock);
        return mVerdicts.size() == before + 1 ? mVerdicts.back() : kNoVerdict;
    }

    GAgentClientRoutes& mRoutes;
    GIPCReceiver mReceiver;
    std::thread mThread;
    TUInt16 mPort = 0;
    std::mutex mLock;
    std::vector<TUInt32> mVerdicts;
};

} // namespace

// After a fork both processes hold the client's receiver, until the child
// ends, or execs (a receiver is closed on exec): both are served while they
// hold it, the parent still once the child dropped it, and a process that
// holds a receiver of its own but not this one never.
TEST(GAgentClientRoutesTest, AReceiverHeldAcrossAForkServesEachHolderAndTheParentOnceTheChildDropsIt)
{
    struct SCase
    {
        const char* how;
        bool (GPeerProcess::*drop)();
    };
    const SCase cases[] = {{"exit", &GPeerProcess::Exit}, {"exec", &GPeerProcess::Exec}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.how);
        GAgentClientRoutes routes;
        GSenderCheckingAgent agent(routes);
        ASSERT_NE(agent.Port(), 0);
        // Forked before the client's receiver opens: it does not hold that.
        GPeerProcess other(1);
        ASSERT_EQ(other.Ports().size(), 1u);
        TUInt16 port = 0;
        const int listenFd = ListenRawLoopback(port);
        ASSERT_GE(listenFd, 0);
        const std::string name = std::string("routes.forked.") + c.how;
        ASSERT_EQ(GNameServer::GetSharedInstance().SetPortKeyPair(name, port), 0u);
        GPeerProcess child;

        // Learned now: the child, newer, is the first holder found.
        EXPECT_EQ(agent.VerdictOnThisProcess(name), 0u);
        EXPECT_EQ(agent.VerdictOn(child, name), 0u);
        EXPECT_EQ(agent.VerdictOn(other, name), GIPCSender::kReceiverNotAvailable);

        ASSERT_TRUE((child.*c.drop)());
        EXPECT_EQ(agent.VerdictOnThisProcess(name), 0u);
        EXPECT_EQ(agent.VerdictOn(other, name), GIPCSender::kReceiverNotAvailable);
        EXPECT_EQ(agent.VerdictOnThisProcess(name), 0u);
        ::close(listenFd);
    }
    MIPCConnectionFactory::sharedInstance().cleanupResources();
}

// A client whose receiver outlives it in a child it forked (a program that
// goes to the background): the child is served, the route learned again
// once for its connection, as no holder found at first holds it any more;
// another process still is not.
TEST(GAgentClientRoutesTest, AReceiverLeftToAnotherProcessIsLearnedAgainForItsConnection)
{
    GAgentClientRoutes routes;
    GSenderCheckingAgent agent(routes);
    ASSERT_NE(agent.Port(), 0);
    GPeerProcess client(1);
    GPeerProcess other(1);
    ASSERT_EQ(client.Ports().size(), 1u);
    ASSERT_EQ(other.Ports().size(), 1u);
    ASSERT_EQ(GNameServer::GetSharedInstance().SetPortKeyPair("routes.handed", client.Ports()[0]), 0u);
    EXPECT_EQ(agent.VerdictOn(client, "routes.handed"), 0u);

    ASSERT_TRUE(client.HandOverToChild());
    EXPECT_EQ(agent.VerdictOn(client, "routes.handed"), 0u);
    EXPECT_EQ(agent.VerdictOn(other, "routes.handed"), GIPCSender::kReceiverNotAvailable);
    EXPECT_EQ(agent.VerdictOn(client, "routes.handed"), 0u);
    TUInt16 port = 0;
    ASSERT_EQ(routes.GetPort("routes.handed", port), 0u);
    EXPECT_EQ(port, client.Ports()[0]);
    MIPCConnectionFactory::sharedInstance().cleanupResources();
}

// One process opening receivers past its bound (an impostor, or a client
// gone wrong) drops its own routes used longest ago, never another
// client's, however many it opens.
TEST(GAgentClientRoutesTest, OneHoldersReceiversPushOutNoOtherClientsRoute)
{
    GNameServer& nameServer = GNameServer::GetSharedInstance();
    GAgentClientRoutes routes;
    GPeerProcess client(1);
    ASSERT_EQ(client.Ports().size(), 1u);
    ASSERT_EQ(nameServer.SetPortKeyPair("routes.client", client.Ports()[0]), 0u);
    ASSERT_EQ(routes.CheckRoute("routes.client"), 0u);

    const size_t kDropped = 8;
    std::vector<int> fds;
    std::vector<std::string> names;
    for (size_t i = 0; i < GAgentClientRoutes::kMaxRoutesPerHolder + kDropped; ++i)
    {
        TUInt16 port = 0;
        const int fd = ListenRawLoopback(port);
        ASSERT_GE(fd, 0);
        fds.push_back(fd);
        names.push_back("routes.own." + std::to_string(i));
        ASSERT_EQ(nameServer.SetPortKeyPair(names.back(), port), 0u);
        ASSERT_EQ(routes.CheckRoute(names.back()), 0u) << i;
        // The first one stays in use all along.
        TUInt16 first = 0;
        ASSERT_EQ(routes.GetPort(names.front(), first), 0u) << i;
    }
    EXPECT_EQ(routes.GetCount(), GAgentClientRoutes::kMaxRoutesPerHolder + 1);

    TUInt16 port = 0;
    ASSERT_EQ(routes.GetPort("routes.client", port), 0u);
    EXPECT_EQ(port, client.Ports()[0]);
    EXPECT_EQ(routes.GetPort(names.front(), port), 0u);
    for (size_t i = 1; i < names.size(); ++i)
        EXPECT_EQ(routes.GetPort(names[i], port) == 0u, i > kDropped) << i;

    // A dropped route is learned again on its client's next request.
    EXPECT_EQ(routes.CheckRoute(names[1]), 0u);
    EXPECT_EQ(routes.GetPort("routes.client", port), 0u);
    EXPECT_EQ(routes.GetCount(), GAgentClientRoutes::kMaxRoutesPerHolder + 1);

    for (const int fd : fds)
        ::close(fd);
    MIPCConnectionFactory::sharedInstance().cleanupResources();
}

// The name server's file holds a port once, so a row written for another
// name at a client's port takes the client's row over: no such name is
// learned while the client's receiver listens under its own, and however
// many there are, none takes the place of the client's route.
TEST(GAgentClientRoutesTest, NamesWrittenAtAClientsReceiverTakeNoneOfItsRoutes)
{
    GNameServer& nameServer = GNameServer::GetSharedInstance();
    GAgentClientRoutes routes(GAgentClientRoutes::kMaxRoutes, 2);
    GPeerProcess client(1);
    ASSERT_EQ(client.Ports().size(), 1u);
    const TUInt16 clientPort = client.Ports()[0];
    ASSERT_EQ(nameServer.SetPortKeyPair("routes.taken", clientPort), 0u);
    ASSERT_EQ(routes.CheckRoute("routes.taken"), 0u);
    for (int i = 0; i < 4; ++i)
    {
        const std::string name = "routes.over." + std::to_string(i);
        ASSERT_EQ(nameServer.SetPortKeyPair(name, clientPort), 0u);
        EXPECT_EQ(routes.CheckRoute(name), GIPCSender::kReceiverNotAvailable) << name;
    }
    TUInt16 port = 0;
    ASSERT_EQ(routes.GetPort("routes.taken", port), 0u);
    EXPECT_EQ(port, clientPort);
    EXPECT_EQ(routes.GetCount(), 1u);
    MIPCConnectionFactory::sharedInstance().cleanupResources();
}

// A client that closed its receiver (it ended) is gone for what is posted
// to it: the answer to its last request, sent as it leaves, is refused at
// once, with no look at the name server's file, which another process may
// hold in the middle of a write. A client started again under the name is
// learned from its next request.
TEST(GAgentClientRoutesTest, APostToAClientThatClosedItsReceiverIsRefusedWithoutReadingTheNameServer)
{
    GNameServer& nameServer = GNameServer::GetSharedInstance();
    GFileSystemSpec file;
    ASSERT_EQ(nameServer.GetKeyValueDatabaseFileSpec(file), 0u);
    GAgentClientRoutes routes;
    TUInt16 port = 0;
    {
        GPeerProcess client(1);
        ASSERT_EQ(client.Ports().size(), 1u);
        port = client.Ports()[0];
        ASSERT_EQ(nameServer.SetPortKeyPair("routes.left", port), 0u);
        ASSERT_EQ(routes.CheckRoute("routes.left"), 0u);
        ASSERT_TRUE(client.Exit());
    }
    for (const FmSqliteWriteHolder::SWay& way : FmSqliteWriteHolder::kEveryWay)
    {
        SCOPED_TRACE(way.name);
        FmSqliteWriteHolder holder(file.GetFullPath(), way.held);
        ASSERT_TRUE(holder.Hold());
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(routes.CheckRoute("routes.left"), GIPCSender::kReceiverNotAvailable);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1000));
        EXPECT_EQ(routes.GetPort("routes.left", port), GIPCSender::kReceiverNotAvailable);
    }

    // Started again: its request, on a connection of its own, learns it.
    GSenderCheckingAgent agent(routes);
    ASSERT_NE(agent.Port(), 0);
    GPeerProcess again(1);
    ASSERT_EQ(again.Ports().size(), 1u);
    ASSERT_EQ(nameServer.SetPortKeyPair("routes.left", again.Ports()[0]), 0u);
    EXPECT_EQ(agent.VerdictOn(again, "routes.left"), 0u);
    ASSERT_EQ(routes.GetPort("routes.left", port), 0u);
    EXPECT_EQ(port, again.Ports()[0]);
    MIPCConnectionFactory::sharedInstance().cleanupResources();
}

// Past the table's bound the route that goes is the one used longest ago of
// the holder keeping the most: processes each at their own bound fill the
// table, and a client keeping one route, the one used longest ago of all,
// keeps it while they keep more.
TEST(GAgentClientRoutesTest, ProcessesAtTheirBoundPushOutNoRouteOfAClientKeepingFewer)
{
    const size_t kMaxRoutes = 8;
    const size_t kPerHolder = 3;
    const size_t kHolders = 3;
    GNameServer& nameServer = GNameServer::GetSharedInstance();
    GAgentClientRoutes routes(kMaxRoutes, kPerHolder);
    GPeerProcess client(1);
    ASSERT_EQ(client.Ports().size(), 1u);
    ASSERT_EQ(nameServer.SetPortKeyPair("routes.few", client.Ports()[0]), 0u);
    ASSERT_EQ(routes.CheckRoute("routes.few"), 0u);

    std::vector<std::unique_ptr<GPeerProcess>> holders;
    for (size_t h = 0; h < kHolders; ++h)
    {
        holders.emplace_back(new GPeerProcess(kPerHolder));
        ASSERT_EQ(holders.back()->Ports().size(), kPerHolder);
        for (size_t i = 0; i < kPerHolder; ++i)
        {
            const std::string name = "routes.many." + std::to_string(h) + "." + std::to_string(i);
            ASSERT_EQ(nameServer.SetPortKeyPair(name, holders.back()->Ports()[i]), 0u);
            ASSERT_EQ(routes.CheckRoute(name), 0u) << name;
        }
    }
    EXPECT_EQ(routes.GetCount(), kMaxRoutes);
    TUInt16 port = 0;
    ASSERT_EQ(routes.GetPort("routes.few", port), 0u);
    EXPECT_EQ(port, client.Ports()[0]);
    // The room was taken from the largest holders in turn.
    for (size_t h = 0; h < kHolders; ++h)
    {
        size_t kept = 0;
        for (size_t i = 0; i < kPerHolder; ++i)
            kept += routes.GetPort("routes.many." + std::to_string(h) + "." + std::to_string(i), port) == 0u;
        EXPECT_GE(kept, kPerHolder - 1) << h;
    }
    MIPCConnectionFactory::sharedInstance().cleanupResources();
}
