// The agent's routes to its clients, learned from the kernel: receivers
// held by this test process and by a child of its own, registered in the
// sandbox's name server.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "FmRawFrame.h"
#include "GAgentClientRoutes.h"
#include "GIPCSender.h"
#include "GNameServer.h"
#include "MIPCConnectionFactory.h"

namespace
{

// Another process holding one receiver, until the end of the test.
class GReceiverProcess
{
public:
    GReceiverProcess()
    {
        int fds[2];
        if (::pipe(fds) != 0)
            return;
        mPid = ::fork();
        if (mPid == 0)
        {
            TUInt16 port = 0;
            (void)ListenRawLoopback(port);
            (void)!::write(fds[1], &port, sizeof(port));
            for (;;)
                ::pause();
        }
        ::close(fds[1]);
        if (mPid < 0 || ::read(fds[0], &mPort, sizeof(mPort)) != sizeof(mPort))
            mPort = 0;
        ::close(fds[0]);
    }
    ~GReceiverProcess()
    {
        if (mPid <= 0)
            return;
        ::kill(mPid, SIGKILL);
        int status = 0;
        ::waitpid(mPid, &status, 0);
    }
    TUInt16 Port() const { return mPort; }

private:
    pid_t mPid = -1;
    TUInt16 mPort = 0;
};

} // namespace

// One process opening receivers past its bound (an impostor, or a client
// gone wrong) drops its own routes used longest ago, never another
// client's, however many it opens.
TEST(GAgentClientRoutesTest, OneHoldersReceiversPushOutNoOtherClientsRoute)
{
    GNameServer& nameServer = GNameServer::GetSharedInstance();
    GAgentClientRoutes routes;
    GReceiverProcess client;
    ASSERT_NE(client.Port(), 0);
    ASSERT_EQ(nameServer.SetPortKeyPair("routes.client", client.Port()), 0u);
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
    EXPECT_EQ(port, client.Port());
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
