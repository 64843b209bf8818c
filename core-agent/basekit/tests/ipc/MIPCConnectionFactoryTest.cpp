#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cstdio>
#include <cstring>
#include <poll.h>
#include <thread>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <string>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

#include "CoreErrorCodes.h"
#include "FmProcessFiles.h"
#include "GIPCReceiver.h"
#include "GIPCSender.h"
#include "GLogCapture.h"
#include "GNameServer.h"
#include "GProcessInfo.h"
#include "IPCTestSupport.h"
#include "MIPCConnectionFactory.h"

namespace {

MIPCConnectionFactory& Factory()
{
    return MIPCConnectionFactory::sharedInstance();
}

GNameServer& NameServer()
{
    return GNameServer::GetSharedInstance();
}

// A plain listener on a free loopback port, for peers the tests make by hand.
void ListenOnLoopback(int& listenFd, sockaddr_in& addr)
{
    listenFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(listenFd, 0);
    std::memset(&addr, 0, sizeof(addr));
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(listenFd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)), 0);
    ASSERT_EQ(::listen(listenFd, 8), 0);
    socklen_t len = sizeof(addr);
    ASSERT_EQ(::getsockname(listenFd, reinterpret_cast<sockaddr*>(&addr), &len), 0);
}

TEST(MIPCConnectionFactoryTest, ServerSocketListensOnLoopbackOnlyAndIsRegistered)
{
    const std::string name = UniqueIPCName("factory");
    const int fd = Factory().serverConnectionForName(name);
    ASSERT_NE(fd, -1);
    sockaddr_in addr;
    socklen_t len = sizeof(addr);
    ASSERT_EQ(::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len), 0);
    EXPECT_EQ(ntohl(addr.sin_addr.s_addr), INADDR_LOOPBACK);
    TUInt16 port = 0;
    ASSERT_EQ(NameServer().GetPortByKey(name, port), 0u);
    EXPECT_EQ(port, ntohs(addr.sin_port));
    EXPECT_GT(port, 0);
    EXPECT_TRUE(Factory().serviceIsRegistered(name));

    // Publishing the name again moves it to the new socket.
    const int fd2 = Factory().serverConnectionForName(name);
    ASSERT_NE(fd2, -1);
    TUInt16 port2 = 0;
    ASSERT_EQ(NameServer().GetPortByKey(name, port2), 0u);
    EXPECT_NE(port2, port);

    Factory().publishedServiceDied(name);
    EXPECT_FALSE(Factory().serviceIsRegistered(name));
    Factory().cleanupResources();
}

TEST(MIPCConnectionFactoryTest, ClientConnectionFailures)
{
    GSharedLogCapture capture;
    int fd = 123;
    EXPECT_EQ(Factory().clientConnectionForName(UniqueIPCName("absent"), &fd), CoreErrorCodes::kNotFound);
    EXPECT_EQ(fd, -1);

    EXPECT_EQ(Factory().clientConnectionForName("anything", nullptr), CoreErrorCodes::kNullPointer);

    // A registered port on which nothing listens.
    const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr;
    std::memset(&addr, 0, sizeof(addr));
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(probe, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)), 0);
    socklen_t len = sizeof(addr);
    ASSERT_EQ(::getsockname(probe, reinterpret_cast<sockaddr*>(&addr), &len), 0);
    const std::string name = UniqueIPCName("deadport");
    ASSERT_EQ(NameServer().SetPortKeyPair(name, ntohs(addr.sin_port)), 0u);
    fd = 123;
    EXPECT_EQ(Factory().clientConnectionForName(name, &fd), CoreErrorCodes::kError);
    EXPECT_EQ(fd, -1);
    ::close(probe);
    EXPECT_EQ(NameServer().DeletePortByKey(name), 0u);
    Factory().cleanupResources();
}

TEST(MIPCConnectionFactoryTest, ReportsTheOwnerOfTheSocketAtTheOtherEnd)
{
    const std::string name = UniqueIPCName("owner");
    const int listenFd = Factory().serverConnectionForName(name);
    ASSERT_NE(listenFd, -1);
    int fd = -1;
    ASSERT_EQ(Factory().clientConnectionForName(name, &fd), 0u);
    uid_t uid = 12345;
    ASSERT_EQ(MIPCConnectionFactory::OSGetPeerSocketUid(fd, uid), 0u);
    EXPECT_EQ(uid, ::geteuid());
    // A peer socket counts as a process's once that process holds it: the
    // listening side has taken the connection.
    EXPECT_FALSE(MIPCConnectionFactory::OSIsPeerOfCurrentUser(fd));
    const int accepted = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
    ASSERT_GE(accepted, 0);
    EXPECT_TRUE(MIPCConnectionFactory::OSIsPeerOfCurrentUser(fd));
    EXPECT_TRUE(MIPCConnectionFactory::OSIsPeerOfCurrentUser(accepted));
    ::close(accepted);
    ::close(fd);
    Factory().publishedServiceDied(name);
    Factory().cleanupResources();
}

// The kernel names the socket listening at a port and the peer socket of a
// connection by inode, and the process holding either is found among the
// user's: this one, not another, and no listener once it closed.
TEST(MIPCConnectionFactoryTest, FindsTheProcessHoldingAListenerAndAPeerSocket)
{
    int listenFd = -1;
    sockaddr_in addr;
    ListenOnLoopback(listenFd, addr);
    const TUInt16 port = ntohs(addr.sin_port);
    TUInt64 listenInode = 0;
    uid_t uid = 12345;
    ASSERT_EQ(MIPCConnectionFactory::OSGetListeningSocket(port, listenInode, uid), 0u);
    EXPECT_NE(0u, listenInode);
    EXPECT_EQ(::geteuid(), uid);
    std::vector<TUInt32> holders;
    ASSERT_EQ(GProcessInfo::OSFindSocketHolders(listenInode, {}, GProcessInfo::SSocketSearchLimits(), 1, holders), 0u);
    EXPECT_EQ(std::vector<TUInt32>{static_cast<TUInt32>(::getpid())}, holders);
    // A candidate that holds nothing is passed over.
    ASSERT_EQ(GProcessInfo::OSFindSocketHolders(listenInode, {static_cast<TUInt32>(::getppid())},
                                                GProcessInfo::SSocketSearchLimits(), 1, holders),
              0u);
    EXPECT_EQ(std::vector<TUInt32>{static_cast<TUInt32>(::getpid())}, holders);

    const int client = ConnectRawLoopback(port);
    ASSERT_GE(client, 0);
    const int accepted = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
    ASSERT_GE(accepted, 0);
    TUInt64 peerInode = 0;
    ASSERT_EQ(MIPCConnectionFactory::OSGetPeerSocketInode(accepted, peerInode), 0u);
    EXPECT_NE(listenInode, peerInode);
    EXPECT_EQ(std::vector<bool>{true},
              GProcessInfo::OSProcessHoldsSockets(static_cast<TUInt32>(::getpid()), {peerInode}));
    EXPECT_EQ(std::vector<bool>{false},
              GProcessInfo::OSProcessHoldsSockets(static_cast<TUInt32>(::getppid()), {peerInode}));
    ::close(client);
    ::close(accepted);

    ::close(listenFd);
    EXPECT_EQ(GIPCSender::kReceiverNotAvailable, MIPCConnectionFactory::OSGetListeningSocket(port, listenInode, uid));
    EXPECT_EQ(CoreErrorCodes::kNotFound,
              GProcessInfo::OSFindSocketHolders(listenInode, {}, GProcessInfo::SSocketSearchLimits(), 1, holders));
}

// After a fork a listener has two holders: the search going on past the
// first finds both, no more than asked for, and one read of a process's
// descriptors tells which of several sockets it holds.
TEST(MIPCConnectionFactoryTest, FindsEveryProcessHoldingAListenerAfterAFork)
{
    int listenFd = -1;
    sockaddr_in addr;
    ASSERT_NO_FATAL_FAILURE(ListenOnLoopback(listenFd, addr));
    TUInt64 listenInode = 0;
    uid_t uid = 0;
    ASSERT_EQ(MIPCConnectionFactory::OSGetListeningSocket(ntohs(addr.sin_port), listenInode, uid), 0u);
    const pid_t child = FmForkHoldingChild();
    ASSERT_GT(child, 0);
    // Opened after the fork: this process's alone.
    int ownFd = -1;
    sockaddr_in ownAddr;
    TUInt64 ownInode = 0;
    ListenOnLoopback(ownFd, ownAddr);
    EXPECT_EQ(MIPCConnectionFactory::OSGetListeningSocket(ntohs(ownAddr.sin_port), ownInode, uid), 0u);

    const TUInt32 self = static_cast<TUInt32>(::getpid());
    const TUInt32 forked = static_cast<TUInt32>(child);
    std::vector<TUInt32> holders;
    EXPECT_EQ(GProcessInfo::OSFindSocketHolders(listenInode, {}, GProcessInfo::SSocketSearchLimits(), 8, holders), 0u);
    std::sort(holders.begin(), holders.end());
    EXPECT_EQ(holders, (std::vector<TUInt32>{std::min(self, forked), std::max(self, forked)}));
    EXPECT_EQ(GProcessInfo::OSFindSocketHolders(listenInode, {self}, GProcessInfo::SSocketSearchLimits(), 1, holders),
              0u);
    EXPECT_EQ(holders, std::vector<TUInt32>{self});
    EXPECT_EQ(GProcessInfo::OSProcessHoldsSockets(self, {listenInode, ownInode}), (std::vector<bool>{true, true}));
    EXPECT_EQ(GProcessInfo::OSProcessHoldsSockets(forked, {listenInode, ownInode}), (std::vector<bool>{true, false}));

    ::kill(child, SIGKILL);
    int status = 0;
    EXPECT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_EQ(GProcessInfo::OSProcessHoldsSockets(forked, {listenInode}), std::vector<bool>{false});
    ::close(ownFd);
    ::close(listenFd);
}

// A client that quits as the agent connects to its receiver resets the
// connection: refused as any peer that cannot be checked, but it is a peer
// that ended, not an error of ours.
TEST(MIPCConnectionFactoryTest, APeerThatResetTheConnectionIsRefusedWithoutAnError)
{
    GSharedLogCapture capture;
    sockaddr_in addr;
    int listenFd = -1;
    ASSERT_NO_FATAL_FAILURE(ListenOnLoopback(listenFd, addr));
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)), 0);
    // Closed with the connection still in its queue: the peer resets it.
    ::close(listenFd);
    sockaddr_in peer;
    socklen_t peerLen = sizeof(peer);
    ASSERT_NE(::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerLen), 0);
    uid_t uid = 12345;
    EXPECT_NE(MIPCConnectionFactory::OSGetPeerSocketUid(fd, uid), 0u);
    EXPECT_FALSE(MIPCConnectionFactory::OSIsPeerOfCurrentUser(fd));
    EXPECT_EQ(capture.CountContaining("[Error]"), 0u) << capture.All();
    ::close(fd);
}

// Closes fd in repair mode: its socket leaves the kernel's tables at once
// and nothing (no FIN, no reset) tells its peer, whose socket stays
// established. So a peer that vanished between the handshake and the check
// is made without a race. False when repair mode is not permitted here.
bool VanishWithoutTellingThePeer(int fd)
{
    const int on = 1;
    if (::setsockopt(fd, IPPROTO_TCP, TCP_REPAIR, &on, sizeof(on)) != 0)
        return false;
    ::close(fd);
    return true;
}

// A peer whose socket the kernel no longer knows is a peer gone, on either
// side of the connection, and never an error of ours nor another user's
// port: the kernel answers "no such socket" for the client's, and with the
// listener for the accepted one.
TEST(MIPCConnectionFactoryTest, APeerWhoseSocketVanishedHasGoneWithoutAnError)
{
    struct SCase
    {
        const char* what;
        bool bClientVanishes;
    };
    for (const SCase& c : {SCase{"client's socket, checked by the listening side", true},
                           SCase{"accepted socket, checked by the client", false}})
    {
        SCOPED_TRACE(c.what);
        GSharedLogCapture capture;
        sockaddr_in addr;
        int listenFd = -1;
        ASSERT_NO_FATAL_FAILURE(ListenOnLoopback(listenFd, addr));
        const int client = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        ASSERT_EQ(::connect(client, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)), 0);
        const int accepted = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        ASSERT_GE(accepted, 0);
        const int checked = c.bClientVanishes ? accepted : client;
        if (!VanishWithoutTellingThePeer(c.bClientVanishes ? client : accepted))
            GTEST_SKIP() << "needs CAP_NET_ADMIN for TCP_REPAIR";
        sockaddr_in peer;
        socklen_t peerLen = sizeof(peer);
        ASSERT_EQ(::getpeername(checked, reinterpret_cast<sockaddr*>(&peer), &peerLen), 0)
            << "the check's own side still stands";
        uid_t uid = 12345;
        EXPECT_EQ(MIPCConnectionFactory::OSGetPeerSocketUid(checked, uid), GIPCSender::kReceiverDisconnected);
        EXPECT_EQ(MIPCConnectionFactory::OSGetPeerProcessUid(checked, uid), GIPCSender::kReceiverDisconnected);
        EXPECT_EQ(uid, 12345u);
        EXPECT_FALSE(MIPCConnectionFactory::OSIsPeerOfCurrentUser(checked));
        EXPECT_EQ(capture.CountContaining("[Error]"), 0u) << capture.All();
        ::close(checked);
        ::close(listenFd);
    }
}

// A service whose accepted socket vanished as the client connected is a
// service gone: the connection fails quietly, without calling the port
// another user's.
TEST(MIPCConnectionFactoryTest, AServiceThatVanishedAsItWasConnectedToIsNotCalledAnotherUsers)
{
    GSharedLogCapture capture;
    sockaddr_in addr;
    int listenFd = -1;
    ASSERT_NO_FATAL_FAILURE(ListenOnLoopback(listenFd, addr));
    const std::string name = UniqueIPCName("vanished");
    ASSERT_EQ(NameServer().SetPortKeyPair(name, ntohs(addr.sin_port)), 0u);
    int fd = -1;
    bool bInProgress = false;
    ASSERT_EQ(Factory().startClientConnectionForName(name, &fd, bInProgress), 0u);
    pollfd pfd = {fd, POLLOUT, 0};
    ASSERT_EQ(::poll(&pfd, 1, 5000), 1);
    const int accepted = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
    ASSERT_GE(accepted, 0);
    if (!VanishWithoutTellingThePeer(accepted))
        GTEST_SKIP() << "needs CAP_NET_ADMIN for TCP_REPAIR";
    EXPECT_EQ(Factory().finishClientConnection(name, fd), CoreErrorCodes::kError);
    EXPECT_EQ(capture.CountContaining("[Error]"), 0u) << capture.All();
    ::close(fd);
    ::close(listenFd);
    EXPECT_EQ(NameServer().DeletePortByKey(name), 0u);
    Factory().cleanupResources();
}

// Peers that are gone by the time the receiver takes their connections (one
// reset, one vanished) are closed as peers gone: no error is logged and
// their frames never reach the handler.
TEST(MIPCConnectionFactoryTest, AReceiverClosesConnectionsOfVanishedPeersWithoutAnError)
{
    GScopedFastIPCSettings fast;
    GSharedLogCapture capture(GLogger::kLoggingLevel_Debug);
    GCollectingHandler handler;
    GIPCReceiver receiver(UniqueIPCName("vanishing"), &handler);
    ASSERT_EQ(receiver.Create(), 0u);
    TUInt16 port = 0;
    ASSERT_EQ(NameServer().GetPortByKey(receiver.GetName(), port), 0u);
    sockaddr_in addr;
    std::memset(&addr, 0, sizeof(addr));
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const std::string frame("\x00\x00\x00\x05hello", 9);
    int peers[2];
    for (int& peer : peers)
    {
        peer = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        ASSERT_EQ(::connect(peer, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)), 0);
        ASSERT_EQ(::send(peer, frame.data(), frame.size(), MSG_NOSIGNAL), static_cast<ssize_t>(frame.size()));
    }
    const linger reset = {1, 0};
    ASSERT_EQ(::setsockopt(peers[0], SOL_SOCKET, SO_LINGER, &reset, sizeof(reset)), 0);
    ::close(peers[0]);
    if (!VanishWithoutTellingThePeer(peers[1]))
        ::close(peers[1]); // closed plainly: a time-wait socket, gone as well

    TUInt32 loopResult = 0;
    std::thread loop([&] { loopResult = receiver.OSWaitForData(); });
    EXPECT_EQ(receiver.BlockUntilWaitingForData(5000), 0u);
    const auto closedAsGone = [&] { return capture.CountContaining("the peer has gone"); };
    for (int waited = 0; closedAsGone() < 2 && waited < 5000; waited += 10)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(closedAsGone(), 2u) << capture.All();
    EXPECT_FALSE(handler.WaitForCount(1, 100)) << handler.Messages().size() << " frames of gone peers were handled";
    (void)receiver.OSStopWaitingForData();
    loop.join();
    EXPECT_EQ(loopResult, 0u);
    (void)receiver.Destroy();
    EXPECT_EQ(capture.CountContaining("[Error]"), 0u) << capture.All();
}

TEST(MIPCConnectionFactoryTest, GivingUpRemovesOnlyThisProcesssOwnRows)
{
    const std::string mine = UniqueIPCName("mine");
    const std::string theirs = UniqueIPCName("theirs");
    ASSERT_NE(Factory().serverConnectionForName(mine), -1);
    // Another process's row, written straight into the file.
    ASSERT_EQ(NameServer().SetPortKeyPair(theirs, 1), 0u);

    Factory().publishedServiceDied(theirs); // not ours: untouched
    EXPECT_TRUE(Factory().serviceIsRegistered(theirs));

    // Shutdown clean-up with our receiver still registered.
    GIPCReceiver::OSCleanupResources();
    EXPECT_FALSE(Factory().serviceIsRegistered(mine));
    EXPECT_TRUE(Factory().serviceIsRegistered(theirs));
    Factory().publishedServiceDied(mine);
    EXPECT_EQ(NameServer().DeletePortByKey(theirs), 0u);
    Factory().cleanupResources();
}

TEST(MIPCConnectionFactoryTest, RefusesAListenerOfAnotherUser)
{
    if (!RunningAsRoot())
        GTEST_SKIP() << "needs root to run the listening peer under another uid (setpriv)";
    // The peer prints its port, takes one connection, and reports how many
    // bytes arrived on it.
    const std::string script =
        "\"import socket; s=socket.socket(); s.bind(('127.0.0.1',0)); s.listen(5); "
        "print(s.getsockname()[1], flush=True); s.settimeout(10); c,_=s.accept(); c.settimeout(5); "
        "d=c.recv(100); print('GOT', len(d), flush=True)\"";
    FILE* peer = ::popen((AsOtherUser() + script).c_str(), "r");
    ASSERT_NE(peer, nullptr);
    char line[64] = {0};
    ASSERT_NE(std::fgets(line, sizeof(line), peer), nullptr);
    const int port = std::atoi(line);
    ASSERT_GT(port, 0);

    const std::string name = UniqueIPCName("squatter");
    ASSERT_EQ(NameServer().SetPortKeyPair(name, static_cast<TUInt32>(port)), 0u);
    int fd = 123;
    EXPECT_EQ(Factory().clientConnectionForName(name, &fd), CoreErrorCodes::kError);
    EXPECT_EQ(fd, -1);

    ASSERT_NE(std::fgets(line, sizeof(line), peer), nullptr);
    EXPECT_STREQ(line, "GOT 0\n"); // nothing was sent to it
    ::pclose(peer);
    EXPECT_EQ(NameServer().DeletePortByKey(name), 0u);
    Factory().cleanupResources();
}

// Once the kernel has turned the socket of a peer that closed into a
// time-wait socket, which it does within about a fifth of a second here.
const int kPeerSettleMs = 700;

// A peer of another user that connects, sends and closes at once leaves a
// socket in FIN-WAIT or TIME-WAIT, whose diagnostics answer shows uid 0:
// never a peer of root's.
TEST(MIPCConnectionFactoryTest, APeerThatAlreadyClosedIsNeverOurs)
{
    if (!RunningAsRoot())
        GTEST_SKIP() << "needs root to run the peer under another uid (setpriv)";
    sockaddr_in addr;
    int listenFd = -1;
    ASSERT_NO_FATAL_FAILURE(ListenOnLoopback(listenFd, addr));
    const std::string script =
        "\"import socket,sys\n"
        "s=socket.create_connection(('127.0.0.1',int(sys.argv[1])))\n"
        "s.sendall(b'\\x00\\x00\\x00\\x05hello')\n"
        "s.close()\n"
        "print('DONE')\" ";
    EXPECT_EQ(RunCommand(AsOtherUser() + script + std::to_string(ntohs(addr.sin_port))), "DONE\n");
    std::this_thread::sleep_for(std::chrono::milliseconds(kPeerSettleMs));
    const int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
    ASSERT_GE(fd, 0);
    uid_t uid = 12345;
    EXPECT_FALSE(MIPCConnectionFactory::OSIsPeerOfCurrentUser(fd));
    EXPECT_NE(MIPCConnectionFactory::OSGetPeerSocketUid(fd, uid), 0u) << "uid " << uid;
    ::close(fd);
    ::close(listenFd);
}

// The same through a receiver: frames of such peers, queued before the
// receiver takes them, reach the handler not once.
TEST(MIPCConnectionFactoryTest, QuickConnectionsOfAnotherUserNeverReachTheHandler)
{
    if (!RunningAsRoot())
        GTEST_SKIP() << "needs root to run the peer under another uid (setpriv)";
    GScopedFastIPCSettings fast;
    GCollectingHandler handler;
    GIPCReceiver receiver(UniqueIPCName("hostile"), &handler);
    ASSERT_EQ(receiver.Create(), 0u);
    TUInt16 port = 0;
    ASSERT_EQ(NameServer().GetPortByKey(receiver.GetName(), port), 0u);
    const std::string script =
        "\"import socket,sys\n"
        "for i in range(20):\n"
        " s=socket.create_connection(('127.0.0.1',int(sys.argv[1])))\n"
        " s.sendall(b'\\x00\\x00\\x00\\x05hello')\n"
        " s.close()\n"
        "print('DONE')\" ";
    EXPECT_EQ(RunCommand(AsOtherUser() + script + std::to_string(port)), "DONE\n");
    std::this_thread::sleep_for(std::chrono::milliseconds(kPeerSettleMs));

    TUInt32 loopResult = 0;
    std::thread loop([&] { loopResult = receiver.OSWaitForData(); });
    EXPECT_EQ(receiver.BlockUntilWaitingForData(5000), 0u);
    EXPECT_FALSE(handler.WaitForCount(1, 500)) << handler.Messages().size() << " frames of another user were handled";
    (void)receiver.OSStopWaitingForData();
    loop.join();
    EXPECT_EQ(loopResult, 0u);
    (void)receiver.Destroy();
}

} // namespace
