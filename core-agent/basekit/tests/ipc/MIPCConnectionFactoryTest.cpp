#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cstdio>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

#include "CoreErrorCodes.h"
#include "GIPCReceiver.h"
#include "GLogCapture.h"
#include "GNameServer.h"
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
    EXPECT_TRUE(MIPCConnectionFactory::OSIsPeerOfCurrentUser(fd));
    ::close(fd);
    Factory().publishedServiceDied(name);
    Factory().cleanupResources();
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

} // namespace
