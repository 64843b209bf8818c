// The real agent, started in the test's sandboxed home, through the SDK's
// agent link: what every client of the agent relies on.

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>
#include <mutex>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <thread>
#include <vector>

#include "FcAgentProcess.h"
#include "FmProcessFiles.h"
#include "GErrorCodeRegistry.h"
#include "GAgentIF.h"
#include "GKVControlMessages.h"
#include "GIPCSettings.h"
#include "GNameServer.h"
#include "GOrchidraConfig.h"
#include "GSystem.h"
#include "GTaskProxy.h"
#include "GWaitable.h"
#include "MIPCConnectionFactory.h"

namespace
{
// Keeps the notifications of one name.
class FcNotificationSink : public GAgentIFNotificationHandler
{
public:
    explicit FcNotificationSink(const std::string& name) : GAgentIFNotificationHandler(name) {}
    bool HandleNotification(const GKVMessage& notification) override
    {
        std::lock_guard<std::mutex> guard(mLock);
        mReceived.push_back(notification);
        return false;
    }
    size_t Count()
    {
        std::lock_guard<std::mutex> guard(mLock);
        return mReceived.size();
    }
    GKVMessage At(size_t i)
    {
        std::lock_guard<std::mutex> guard(mLock);
        return mReceived.at(i);
    }

private:
    std::mutex mLock;
    std::vector<GKVMessage> mReceived;
};

// The back of a task's proxy chain: records what the task reports.
class FcRecordingProxy : public GTaskProxy
{
public:
    void HandleTaskStarted() override { Add("started"); }
    void HandleProgressNotification(const GProgressInfo&) override { Add("progress"); }
    void HandleError(const GErrorInfo&) override { Add("error"); }
    void HandleTaskFinished(const GErrorInfo& result) override
    {
        std::string code;
        (void)result.GetErrorCode(code);
        Add("finished:" + code);
    }
    std::vector<std::string> Events()
    {
        std::lock_guard<std::mutex> guard(mLock);
        return mEvents;
    }

private:
    void Add(const std::string& event)
    {
        std::lock_guard<std::mutex> guard(mLock);
        mEvents.push_back(event);
    }
    std::mutex mLock;
    std::vector<std::string> mEvents;
};

class FcReplyCatcher : public GAgentIFMessageReplyHandler
{
public:
    void HandleReplyMessage(const GKVMessage& reply) override
    {
        std::lock_guard<std::mutex> guard(mLock);
        mReply = reply;
        mArrived = true;
    }
    bool Arrived()
    {
        std::lock_guard<std::mutex> guard(mLock);
        return mArrived;
    }
    std::string Action()
    {
        std::lock_guard<std::mutex> guard(mLock);
        return mReply.GetMessageAction();
    }

private:
    std::mutex mLock;
    GKVMessage mReply;
    bool mArrived = false;
};

// Connections to the agent's port that say nothing, made while the agent
// is stopped and accepts none, until its queue of connections not yet
// accepted is full: the kernel then drops every further handshake, as it
// does for an agent that many clients reach while it takes no connection.
class FcFullListenQueue
{
public:
    ~FcFullListenQueue() { Release(); }
    // True once two connects in a row were left without an answer.
    bool Fill(TUInt16 port)
    {
        rlimit limit{};
        if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < kMostConnections + 256)
        {
            limit.rlim_cur = std::min<rlim_t>(limit.rlim_max, kMostConnections + 256);
            (void)::setrlimit(RLIMIT_NOFILE, &limit);
        }
        sockaddr_in agent{};
        agent.sin_family = AF_INET;
        agent.sin_port = htons(port);
        agent.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        int unanswered = 0;
        while (mHeld.size() < kMostConnections && unanswered < 2)
        {
            const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
            if (fd < 0)
                return false;
            const bool started =
                ::connect(fd, reinterpret_cast<const sockaddr*>(&agent), sizeof(agent)) == 0 || errno == EINPROGRESS;
            pollfd made = {fd, POLLOUT, 0};
            if (started && ::poll(&made, 1, 300) == 1)
            {
                mHeld.push_back(fd);
                unanswered = 0;
                continue;
            }
            ::close(fd);
            if (!started)
                return false;
            ++unanswered;
        }
        return unanswered == 2;
    }
    // Closed, the queued connections are refused the moment the agent
    // takes them, without a reader of its each.
    void Release()
    {
        for (const int fd : mHeld)
            ::close(fd);
        mHeld.clear();
    }

private:
    // Well above the largest queue Linux grants (net.core.somaxconn).
    static constexpr size_t kMostConnections = 70000;
    std::vector<int> mHeld;
};

class TypewardenLinkTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(mAgent.StartService()) << "the agent did not start"; }

    std::unique_ptr<GAgentIF> NewLink()
    {
        auto link = std::make_unique<GAgentIF>();
        EXPECT_EQ(0u, link->Initialize(GOrchidraConfig::GetClientIPCIdentifier(),
                                       GOrchidraConfig::GetAgentIPCReceiverBaseName(), 15000));
        return link;
    }
    // A sink registered with the link for the name.
    static boost::shared_ptr<FcNotificationSink> Subscribe(GAgentIF& link, const std::string& name)
    {
        auto sink = boost::make_shared<FcNotificationSink>(name);
        EXPECT_EQ(0u, link.RegisterNotificationHandler(sink)) << name;
        return sink;
    }
    static GKVMessage Request(const std::string& action)
    {
        GKVMessage msg;
        msg.SetMessageAction(action);
        return msg;
    }
    static std::string Text(const GKVMessage& msg, const std::string& key)
    {
        std::string text;
        (void)msg.GetMessageDataValue(key, text);
        return text;
    }
    static bool Flag(const GKVMessage& msg, const std::string& key)
    {
        bool flag = false;
        EXPECT_EQ(0u, msg.GetMessageDataValue(key, flag)) << key;
        return flag;
    }
    // Both files the agent keeps while it runs, and its name.
    static void ExpectAgentFilesGone()
    {
        EXPECT_FALSE(FcAgentProcess::RuntimeFileExists("Typewarden.pid"));
        EXPECT_FALSE(FcAgentProcess::RuntimeFileExists("NameServer.db"));
        EXPECT_FALSE(MIPCConnectionFactory::sharedInstance().serviceIsRegistered(FcAgentProcess::AgentReceiverName()));
        MIPCConnectionFactory::sharedInstance().cleanupResources();
    }

    FcAgentProcess mAgent;
};
}  // namespace

TEST_F(TypewardenLinkTest, HandshakeNamesTheAgentAndItsVersion)
{
    auto link = NewLink();
    GKVMessage_Handshake handshake;
    GKVMessage reply;
    ASSERT_EQ(0u, link->SendMessage(handshake, reply, 10000));
    EXPECT_EQ("success.ok", reply.GetMessageAction());
    EXPECT_EQ(handshake.GetMessageID(), reply.GetMessageID());
    EXPECT_EQ("Typewarden", Text(reply, "app-name"));
    EXPECT_EQ("4.2.1.500", Text(reply, "app-version"));
    EXPECT_EQ("corvanta.agent." + GSystem::OSGetUserSessionIdentifier(), reply.GetMessageSender());
    EXPECT_TRUE(FcAgentProcess::RuntimeFileExists("Typewarden.pid"));
}

TEST_F(TypewardenLinkTest, SetLoggingLevelAnswersEachFaultWithItsText)
{
    struct SCase
    {
        const char* level;  // null: key absent
        const char* id;     // null: key absent
        bool data;
        const char* action;
        const char* fault;
    } cases[] = {
        {nullptr, nullptr, false, "fault.invalid.message", "The message data is missing or empty"},
        {nullptr, "default", true, "fault.invalid.message", "The data key 'logging-level' is missing "},
        {"verbose", "default", true, "fault.invalid.message", "The value 'verbose' is an invalid log level"},
        {"warn", nullptr, true, "fault.invalid.message", "No logging identifier given"},
        {"warn", "default", true, "success.ok", ""},
        {"DEBUG", "AgentKernelIPC", true, "success.ok", ""},
    };
    auto link = NewLink();
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.fault);
        GKVMessage msg = Request("set-logging-level");
        if (c.data)
            msg.SetMessageData(GKVTree());
        if (c.level != nullptr)
            msg.SetMessageDataValue("logging-level", GValue(c.level));
        if (c.id != nullptr)
            msg.SetMessageDataValue("logging-id", GValue(c.id));
        GKVMessage reply;
        ASSERT_EQ(0u, link->SendMessage(msg, reply, 10000));
        EXPECT_EQ(c.action, reply.GetMessageAction());
        EXPECT_EQ(c.fault, reply.GetMessageFault());
    }
    GKVMessage numberLevel = Request("set-logging-level");
    numberLevel.SetMessageDataValue("logging-level", GValue(3u));
    numberLevel.SetMessageDataValue("logging-id", GValue("default"));
    GKVMessage reply;
    ASSERT_EQ(0u, link->SendMessage(numberLevel, reply, 10000));
    EXPECT_EQ("The data key 'logging-level' is invalid", reply.GetMessageFault());
    // The link's own request: a level name and an identifier.
    GKVMessage_SetLoggingLevel viaClass(GLogger::kLoggingLevel_Info, "TaskManager");
    ASSERT_EQ(0u, link->SendMessage(viaClass, reply, 10000));
    EXPECT_EQ("success.ok", reply.GetMessageAction());
}

TEST_F(TypewardenLinkTest, NotificationsReachEveryClientAfterOneQuits)
{
    auto staying = NewLink();
    auto leaving = NewLink();
    auto stayingSink = Subscribe(*staying, "Library.Changed");
    auto leavingSink = Subscribe(*leaving, "library.changed");

    GKVTree data;
    data.SetValueForKey(GValue(7u), "count");
    GKVMessage_PostNotification post("LIBRARY.changed", &data);
    GKVMessage reply;
    ASSERT_EQ(0u, staying->SendMessage(post, reply, 10000));
    EXPECT_EQ("success.ok", reply.GetMessageAction());
    ASSERT_TRUE(EventuallyTrue([&] { return stayingSink->Count() == 1 && leavingSink->Count() == 1; }));
    GKVMessage note = stayingSink->At(0);
    EXPECT_EQ("library.changed", note.GetMessageAction());
    unsigned int count = 0;
    EXPECT_EQ(0u, note.GetMessageDataValue("count", count));
    EXPECT_EQ(7u, count);
    EXPECT_NE(note.GetMessageID(), leavingSink->At(0).GetMessageID());

    leaving.reset();
    GKVMessage_PostNotification again("library.changed", nullptr);
    ASSERT_EQ(0u, staying->SendMessage(again, reply, 10000));
    EXPECT_EQ("success.ok", reply.GetMessageAction());
    ASSERT_TRUE(EventuallyTrue([&] { return stayingSink->Count() == 2; }));
    EXPECT_EQ(nullptr, stayingSink->At(1).GetMessageData());
    EXPECT_EQ(1u, leavingSink->Count());
}

TEST_F(TypewardenLinkTest, TaskReportsStartedBeforeItsReply)
{
    auto link = NewLink();
    auto proxy = boost::make_shared<FcRecordingProxy>();
    GKVMessage_Handshake handshake;
    ASSERT_EQ(0u, link->SendTaskMessage(handshake, proxy));
    ASSERT_TRUE(EventuallyTrue([&] { return proxy->Events().size() == 2; }));
    EXPECT_EQ((std::vector<std::string>{"started", "finished:success.ok"}), proxy->Events());
}

TEST_F(TypewardenLinkTest, StopTaskFindsRunningTasksOnly)
{
    auto link = NewLink();
    GKVMessage reply;
    GKVMessage_StopTask unknown("no-such-task");
    ASSERT_EQ(0u, link->SendMessage(unknown, reply, 10000));
    EXPECT_EQ("fault.notFound", reply.GetMessageAction());

    // The stop request itself runs while it is handled: found, in any case.
    GKVMessage self = Request("stopTask");
    self.SetMessageID("Stopper-1");
    self.SetMessageDataValue("task.id", GValue("STOPPER-1"));
    ASSERT_EQ(0u, link->SendMessage(self, reply, 10000));
    EXPECT_EQ("success.ok", reply.GetMessageAction());

    GKVMessage number = Request("stopTask");
    number.SetMessageDataValue("task.id", GValue(12u));
    ASSERT_EQ(0u, link->SendMessage(number, reply, 10000));
    EXPECT_EQ("fault.invalidData", reply.GetMessageAction());
    GKVMessage noData = Request("stopTask");
    ASSERT_EQ(0u, link->SendMessage(noData, reply, 10000));
    EXPECT_EQ("fault.invalidData", reply.GetMessageAction());
}

TEST_F(TypewardenLinkTest, ShutdownChangingVaultTellsEveryClientAndEndsTheAgent)
{
    auto requester = NewLink();
    auto watcher = NewLink();
    auto requesterSink = Subscribe(*requester, "notification.shutdown");
    auto watcherSink = Subscribe(*watcher, "notification.shutdown");

    // Without a usable flag the agent says why and keeps running.
    GKVMessage unusable = Request("shutdown");
    unusable.SetMessageDataValue("changingVault", GValue("yes"));
    GKVMessage reply;
    ASSERT_EQ(0u, requester->SendMessage(unusable, reply, 10000));
    EXPECT_EQ("fault.error.GValue::kValueTypeError", reply.GetMessageAction());

    GKVMessage_Shutdown shutdown;
    shutdown.SetMessageDataValue("changingVault", GValue(true));
    auto shutdownReply = boost::make_shared<FcReplyCatcher>();
    ASSERT_EQ(0u, requester->SendMessageAsync(shutdown, shutdownReply));
    // Sent after it on the same connection: the agent is shutting down.
    GKVMessage_Handshake late;
    GKVMessage lateReply;
    EXPECT_EQ(GAgentIF::kShutdown, requester->SendMessage(late, lateReply, 10000));
    EXPECT_EQ("fault.shutdown", lateReply.GetMessageAction());
    EXPECT_EQ("Core is shutting down", lateReply.GetMessageFault());

    ASSERT_TRUE(EventuallyTrue([&] { return shutdownReply->Arrived(); }, 10000));
    EXPECT_EQ("success.ok", shutdownReply->Action());
    ASSERT_TRUE(EventuallyTrue([&] { return requesterSink->Count() == 1 && watcherSink->Count() == 1; }, 10000));
    EXPECT_TRUE(Flag(requesterSink->At(0), "changingVault"));
    EXPECT_TRUE(Flag(watcherSink->At(0), "changingVault"));
    EXPECT_EQ(0, mAgent.WaitForExit());
    ExpectAgentFilesGone();
    EXPECT_TRUE(EventuallyTrue([&] { return watcher->IsShutdown(); }));
}

TEST_F(TypewardenLinkTest, TerminateSignalShutsDownWithoutChangingVault)
{
    auto watcher = NewLink();
    auto sink = Subscribe(*watcher, "notification.shutdown");
    mAgent.Signal(SIGTERM);
    ASSERT_TRUE(EventuallyTrue([&] { return sink->Count() == 1; }, 10000));
    EXPECT_FALSE(Flag(sink->At(0), "changingVault"));
    EXPECT_EQ(0, mAgent.WaitForExit());
    ExpectAgentFilesGone();
}

TEST_F(TypewardenLinkTest, LinkShutdownOfTheAgentSucceeds)
{
    auto link = NewLink();
    GKVMessage reply;
    EXPECT_EQ(0u, link->ShutdownAgent(false, reply, 20000));
    EXPECT_EQ(0, mAgent.WaitForExit());
    ExpectAgentFilesGone();
}

TEST_F(TypewardenLinkTest, SecondAgentExitsAlreadyRunningAndLeavesTheFirstServing)
{
    FcAgentProcess second;
    ASSERT_TRUE(second.Start({"-standalone"}));
    EXPECT_EQ(FM_TYPEWARDEN_EXIT_ALREADY_RUNNING, second.WaitForExit());
    EXPECT_TRUE(FcAgentProcess::RuntimeFileExists("Typewarden.pid"));
    EXPECT_TRUE(FcAgentProcess::RuntimeFileExists("NameServer.db"));
    auto link = NewLink();
    GKVMessage_Handshake handshake;
    GKVMessage reply;
    ASSERT_EQ(0u, link->SendMessage(handshake, reply, 10000));
    EXPECT_EQ("success.ok", reply.GetMessageAction());
}

namespace
{
// A link made to the agent, stopped with its queue of connections full, as
// a client with one connect attempt (GUI tests use few) makes it, the
// IPC waits as the settings give them. Answers the link's start's code and
// how long it took; the agent goes on after resumeAfterMs (never when 0).
struct SStoppedAgentLink
{
    TUInt32 code = 0;
    long long tookMs = 0;
};

SStoppedAgentLink LinkToAStoppedAgentWithAFullQueue(FcAgentProcess& agent, TUInt32 ackTimeoutMs, TUInt32 resumeAfterMs)
{
    SStoppedAgentLink result;
    TUInt16 port = 0;
    EXPECT_EQ(0u, GNameServer::GetSharedInstance().GetPortByKey(FcAgentProcess::AgentReceiverName(), port));
    MIPCConnectionFactory::sharedInstance().cleanupResources();
    EXPECT_TRUE(FmStopProcessBetweenWrites(agent.GetPid()));
    FcFullListenQueue queue;
    EXPECT_TRUE(queue.Fill(port)) << "the agent's queue of connections did not fill";
    const SIPCSettings saved = GIPCSettings::Get();
    SIPCSettings settings = saved;
    settings.connectAttempts = 1;
    settings.ackTimeoutMs = ackTimeoutMs;
    GIPCSettings::Set(settings);
    std::thread resumer;
    if (resumeAfterMs != 0)
        resumer = std::thread(
            [&]
            {
                std::this_thread::sleep_for(std::chrono::milliseconds(resumeAfterMs));
                queue.Release();
                agent.Signal(SIGCONT);
            });
    const auto start = std::chrono::steady_clock::now();
    GAgentIF link;
    result.code = link.Initialize(GOrchidraConfig::GetClientIPCIdentifier(),
                                  GOrchidraConfig::GetAgentIPCReceiverBaseName(), 15000);
    result.tookMs =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    if (resumer.joinable())
        resumer.join();
    if (result.code == 0)
    {
        GKVMessage_Handshake handshake;
        GKVMessage reply;
        EXPECT_EQ(0u, link.SendMessage(handshake, reply, 10000)) << "the link made meanwhile does not work";
    }
    GIPCSettings::Set(saved);
    agent.Signal(SIGCONT);
    return result;
}
}  // namespace

// A stopped agent takes no connection, and once its queue of connections is
// full the kernel drops every handshake: a client that connects then must
// not take the agent for missing (a "not running" code makes a window
// relaunch it, which its instance lock refuses). It waits, as it waits for
// an acknowledgement, and the link works once the agent goes on.
TEST_F(TypewardenLinkTest, AStoppedAgentWithAFullQueueIsWaitedForUntilItGoesOn)
{
    // Longer than one connect's own wait (5 s).
    const SStoppedAgentLink made = LinkToAStoppedAgentWithAFullQueue(mAgent, 30000, 7000);
    EXPECT_EQ(0u, made.code) << GetNameForErrorCode(made.code);
    EXPECT_GE(made.tookMs, 6500) << "made before the agent went on";
}

// The wait ends as an acknowledgement's does, with a time-out: an agent
// that does not answer, never one that is not there. One that has gone
// (killed: nothing listens on its port) is still missing at once.
TEST_F(TypewardenLinkTest, AStoppedAgentWithAFullQueueTimesOutButAKilledOneIsMissing)
{
    const SStoppedAgentLink stopped = LinkToAStoppedAgentWithAFullQueue(mAgent, 2000, 0);
    EXPECT_EQ(GTimedWaitable::kWaitTimedOutErr, stopped.code) << GetNameForErrorCode(stopped.code);
    EXPECT_GE(stopped.tookMs, 1900);

    mAgent.Signal(SIGKILL);
    (void)mAgent.WaitForExit();
    const SIPCSettings saved = GIPCSettings::Get();
    SIPCSettings settings = saved;
    settings.connectAttempts = 1;
    GIPCSettings::Set(settings);
    GAgentIF link;
    const TUInt32 code = link.Initialize(GOrchidraConfig::GetClientIPCIdentifier(),
                                         GOrchidraConfig::GetAgentIPCReceiverBaseName(), 15000);
    GIPCSettings::Set(saved);
    EXPECT_EQ(GIPCSender::kReceiverNotAvailable, code) << GetNameForErrorCode(code);
}

// An agent that has removed its pid file on its way out still holds the
// instance lock until its process ends. One started in that moment, as a
// restore or a relaunch starts it, takes over once the lock is free instead
// of ending as a second agent.
TEST(TypewardenInstanceTest, AnAgentStartedWhileTheLastOneEndsTakesOverWhenItsLockIsFree)
{
    const std::string lockFile = FcAgentProcess::RuntimeFile("Typewarden_agent");
    const int held = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(held, 0) << lockFile;
    ASSERT_EQ(0, ::flock(held, LOCK_EX));
    ASSERT_FALSE(FcAgentProcess::RuntimeFileExists("Typewarden.pid"));

    FcAgentProcess next;
    ASSERT_TRUE(next.Start({"-standalone"}));
    GSystem::OSSleep(500);
    EXPECT_FALSE(next.HasExited()) << "the agent ended while the last one was ending";
    ::close(held);
    ASSERT_TRUE(next.WaitUntilServing());
    EXPECT_TRUE(FcAgentProcess::RuntimeFileExists("Typewarden.pid"));
    next.Signal(SIGTERM);
    EXPECT_EQ(0, next.WaitForExit());
}
