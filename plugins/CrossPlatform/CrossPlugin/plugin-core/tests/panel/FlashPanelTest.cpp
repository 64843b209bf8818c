// The socket transport against real loopback clients: framing, replaced and
// refused connections, the outgoing queue and its limit.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "FlashPanel.h"
#include "TressoryGlobals.h"
#include "agent/FakePluginInterface.h"

namespace
{
// Used as a probe: its answer is fixed, so counting answers counts the requests that were
// dispatched. Neither text contains the NUL that ends a message; the senders append it.
const std::string kIsWindows = "{\"messageID\":16}";
const std::string kIsWindowsAnswer = "({\"messageID\":16,\"isWindows\":false})";

void SetServices(bool on)
{
    TressoryGlobals::SetConnectedToCore(on);
    TressoryGlobals::SetPluginServicesEnabled(on);
    TressoryGlobals::SetLoggedIn(on);
    TressoryGlobals::SetUserHasWorkgroups(on);
}

// Gives a blocking descriptor that the caller closes, or -1. The kernel completes the connection
// as soon as the port is listening, before the panel accepts it, so a test can call this from the
// same thread that polls the panel afterwards.
int Connect(uint32_t port)
{
    const int client = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    if (::connect(client, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0)
    {
        ::close(client);
        return -1;
    }
    return client;
}

void SendAll(int client, const std::string& bytes)
{
    // MSG_NOSIGNAL makes a send on a closed connection fail here instead of ending the test
    // process with SIGPIPE.
    ASSERT_EQ(::send(client, bytes.data(), bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(bytes.size()));
}

// The messages a client has received so far, NUL-framed; eof when the
// panel closed the connection.
struct SReader
{
    // Does not own the descriptor: Accept returns a reader by value, and the test closes the
    // socket itself.
    explicit SReader(int descriptor) : client(descriptor) {}
    int client;
    // What came after the last NUL. It is kept between reads, so a message cut over several
    // receives is joined again.
    std::string pending;
    std::vector<std::string> messages;
    bool eof = false;
    void Read()
    {
        char buffer[65536];
        for (;;)
        {
            // Must not block, since the panel is polled by this same thread and could then never
            // send what the read waits for.
            const ssize_t n = ::recv(client, buffer, sizeof(buffer), MSG_DONTWAIT);
            if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK))
            {
                // Errors count as an end too, because a panel that closes with bytes unread can
                // cause a reset rather than an orderly end.
                eof = true;
                return;
            }
            if (n < 0)
                return;
            for (ssize_t i = 0; i < n; ++i)
            {
                if (buffer[i] == '\0')
                {
                    messages.push_back(pending);
                    pending.clear();
                }
                else
                    pending.push_back(buffer[i]);
            }
        }
    }
};

// Polls the panel and reads the client until done says so, or 5 s pass.
template <typename Done>
bool PumpUntil(FlashPanel& panel, SReader& reader, Done done)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < deadline)
    {
        // Panel and client share one thread, so neither gets on unless each turn serves both. done
        // is asked after the read and sees what this turn brought; the short poll keeps the loop
        // from spinning.
        panel.SelectSocket(false);
        reader.Read();
        if (done())
            return true;
        ::poll(nullptr, 0, 1);
    }
    return false;
}

class FlashPanelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InstallFakePluginInterface();
        SetServices(true);
        ASSERT_EQ(mPanel.OpenSocket(), 0u);
        ASSERT_TRUE(mPanel.IsListening());
        ASSERT_NE(mPanel.GetBoundPort(), 0u);
    }
    // The flags belong to the process, not to the fixture, and would otherwise carry over into the
    // next test.
    void TearDown() override { SetServices(false); }

    // A connected client that has read the connection-complete message.
    SReader Accept()
    {
        // Connecting alone does not mean accepted. The panel takes the client and greets it during
        // PumpUntil, and the greeting is then dropped so that later counts start at zero.
        SReader reader(Connect(mPanel.GetBoundPort()));
        EXPECT_GE(reader.client, 0);
        EXPECT_TRUE(PumpUntil(mPanel, reader, [&] { return !reader.messages.empty(); }));
        EXPECT_EQ(reader.messages, (std::vector<std::string>{"({\"messageID\":20,\"isStandalone\":1})"}));
        reader.messages.clear();
        return reader;
    }

    FlashPanel mPanel;
};
}  // namespace

TEST_F(FlashPanelTest, MessagesAreFramedByTheirNulWhateverTheReceivesCut)
{
    struct SCase
    {
        const char* name;
        std::vector<std::string> sends;  // one receive each
        size_t answers;
    };
    // A failing message takes with it those behind it in the same receive. In the third case the
    // first NUL ends a probe, which is answered, the second ends an empty message, which fails,
    // and the last probe is dropped: one answer.
    const SCase cases[] = {
        {"two messages in one receive", {kIsWindows + '\0' + kIsWindows + '\0'}, 2},
        {"a message split over two receives", {"{\"messageID\":", "16}" + std::string(1, '\0')}, 1},
        {"two NULs dispatch an empty message, which fails the rest", {kIsWindows + '\0' + '\0' + kIsWindows + '\0'}, 1},
        {"the first of three failing drops the other two",
         {"nope" + std::string(1, '\0') + kIsWindows + '\0' + kIsWindows + '\0'},
         0},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        SReader reader = Accept();
        for (const std::string& bytes : c.sends)
        {
            SendAll(reader.client, bytes);
            // Each send its own receive: loopback bytes are there once the
            // send returns, so a few polls read them before the next send.
            for (int poll = 0; poll < 20; ++poll)
            {
                mPanel.SelectSocket(false);
                reader.Read();
            }
        }
        EXPECT_EQ(reader.messages, std::vector<std::string>(c.answers, kIsWindowsAnswer));
        // Dropped messages do not come back; the next one is answered.
        reader.messages.clear();
        SendAll(reader.client, kIsWindows + '\0');
        EXPECT_TRUE(PumpUntil(mPanel, reader, [&] { return reader.messages.size() == 1; }));
        ::close(reader.client);
    }
}

TEST_F(FlashPanelTest, ANewerClientReplacesTheOlderUnlessListeningStopped)
{
    SReader first = Accept();
    SReader second = Accept();
    EXPECT_TRUE(PumpUntil(mPanel, first, [&] { return first.eof; })) << "the replaced connection is closed";
    SendAll(second.client, kIsWindows + '\0');
    EXPECT_TRUE(PumpUntil(mPanel, second, [&] { return second.messages.size() == 1; }));

    // Closing the listening socket once connected: nobody else gets in.
    SReader third(Connect(mPanel.GetBoundPort()));
    ASSERT_GE(third.client, 0);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // The third client is already waiting for the listener, so polling with true can accept it and
    // then close the listening socket.
    while (mPanel.IsListening() && std::chrono::steady_clock::now() < deadline)
        mPanel.SelectSocket(true);
    EXPECT_FALSE(mPanel.IsListening());
    EXPECT_LT(Connect(mPanel.GetBoundPort()), 0);
    third.Read();
    ::close(third.client);
    ::close(second.client);
}

TEST_F(FlashPanelTest, ThePortIsHiddenWhileTheAgentIsNotConnected)
{
    EXPECT_EQ(mPanel.GetSocketPort(), static_cast<int32_t>(mPanel.GetBoundPort()));
    TressoryGlobals::SetConnectedToCore(false);
    EXPECT_EQ(mPanel.GetSocketPort(), FlashPanel::kNotConnectedPort);
    // A second start keeps the socket the panel was told about.
    const uint32_t port = mPanel.GetBoundPort();
    // Opening again reports success without binding anew; a changed port would strand a client
    // that was told the old one.
    EXPECT_EQ(mPanel.OpenSocket(), 0u);
    EXPECT_EQ(mPanel.GetBoundPort(), port);
}

TEST_F(FlashPanelTest, AnotherUsersClientIsClosedUnread)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to connect as a second uid";
    // Lets the child say when its message has been sent, so that the panel is first polled with
    // those bytes waiting.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    // The child leaves through _exit in every branch, so it does not run the rest of the test
    // program a second time.
    const pid_t child = ::fork();
    if (child == 0)
    {
        // The child: a panel client of uid 65534.
        if (::setresgid(65534, 65534, 65534) != 0 || ::setresuid(65534, 65534, 65534) != 0)
            ::_exit(2);
        const int client = Connect(mPanel.GetBoundPort());
        if (client < 0)
            ::_exit(3);
        const std::string message = kIsWindows + '\0';
        (void)::send(client, message.data(), message.size(), MSG_NOSIGNAL);
        char byte = 0;
        (void)::write(ready[1], &byte, 1);
        char answer[64];
        // Blocks until the panel closes the connection or answers, so the parent has to keep
        // polling meanwhile.
        const ssize_t n = ::recv(client, answer, sizeof(answer), 0);
        // Closed unread: an end of file, or a reset for the unread bytes.
        ::_exit(n <= 0 ? 0 : 4);
    }
    ::close(ready[1]);
    char byte = 0;
    // The parent has closed its own write end, so a child that leaves early gives a read of 0 and
    // a failure here, not a wait without end.
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    int status = 0;
    while (::waitpid(child, &status, WNOHANG) == 0 && std::chrono::steady_clock::now() < deadline)
        mPanel.SelectSocket(false);
    ::close(ready[0]);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the client should read end of file, no answer";
    EXPECT_FALSE(mPanel.IsConnected());
}

TEST_F(FlashPanelTest, ALargeMessageReachesASlowReaderWholeAndBeforeTheNext)
{
    SReader reader = Accept();
    const std::string big(1u << 20, 'x');
    // Nobody reads between the two sends, so what the socket does not take stays queued, and
    // "next" has to wait behind it.
    mPanel.SendMessage(big);
    mPanel.SendMessage("next");
    EXPECT_GT(mPanel.GetQueuedBytes(), 0u) << "a 1 MiB message does not fit the socket at once";
    EXPECT_TRUE(PumpUntil(mPanel, reader, [&] { return reader.messages.size() == 2; }));
    ASSERT_EQ(reader.messages.size(), 2u);
    EXPECT_EQ(reader.messages[0], big);
    EXPECT_EQ(reader.messages[1], "next");
    ::close(reader.client);
}

TEST_F(FlashPanelTest, AClientThatNeverReadsIsClosedAtTheQueueLimit)
{
    SReader reader = Accept();
    const std::string chunk(1u << 20, 'y');
    size_t sent = 0;
    // The reader is never read, so the chunks pile up. The bound of twice the limit ends the loop
    // should the panel stay connected.
    while (mPanel.IsConnected() && sent < 2 * FlashPanel::kMaxQueuedBytes)
    {
        // 0 is expected even from the send that passes the limit and closes the connection, so
        // IsConnected is what tells.
        EXPECT_EQ(mPanel.SendMessage(chunk), 0u);
        sent += chunk.size() + 1;
    }
    EXPECT_FALSE(mPanel.IsConnected());
    // Guards against closing too early: more than the limit was handed over before the end.
    EXPECT_GT(sent, FlashPanel::kMaxQueuedBytes);
    EXPECT_EQ(mPanel.GetQueuedBytes(), 0u);
    ::close(reader.client);
}
