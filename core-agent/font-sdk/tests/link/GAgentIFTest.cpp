#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "AgentLinkTestSupport.h"
#include "CoreErrorCodes.h"
#include "GKVReplyMessage.h"
#include "GErrorCodeRegistry.h"
#include "GLogCapture.h"
#include "GNameServer.h"
#include "GOrchidraConfig.h"
#include "GSystem.h"
#include "GUuid.h"

namespace
{
typedef std::chrono::steady_clock TClock;

GKVMessage Request(const std::string& action)
{
    GKVMessage request;
    request.SetMessageAction(action);
    return request;
}

// Answers every request of its action with "success.ok" and the request's
// data.
void EchoData(GFakeAgent& agent, const std::string& action)
{
    agent.SetHandler(action, [](GFakeAgent& a, const GKVMessage& request) {
        const GKVTree* data = request.GetMessageData();
        (void)a.SendReply(data != nullptr ? GKVReplyMessage(request, "success.ok", *data)
                                          : GKVReplyMessage(request, "success.ok"));
    });
}

// Sends a request of the action on a thread of its own, which writes the
// send's code and the reply's action once the send ends.
std::thread SendOnItsOwnThread(GAgentIF& link, const std::string& action, TUInt32 timeout, TUInt32& code,
                               std::string& replyAction)
{
    return std::thread([&link, action, timeout, &code, &replyAction] {
        GKVMessage request = Request(action);
        GKVMessage reply;
        code = link.SendMessage(request, reply, timeout);
        replyAction = reply.GetMessageAction();
    });
}

class GRecordingReplyHandler : public GAgentIFMessageReplyHandler
{
public:
    void HandleReplyMessage(const GKVMessage& reply) override
    {
        std::lock_guard<std::mutex> guard(mLock);
        mActions.push_back(reply.GetMessageAction());
    }
    std::vector<std::string> Actions()
    {
        std::lock_guard<std::mutex> guard(mLock);
        return mActions;
    }

private:
    std::mutex mLock;
    std::vector<std::string> mActions;
};
}  // namespace

TEST_F(AgentLinkTest, IdentifiersNameTheUserProcessThreadAndLink)
{
    const std::string uid = GSystem::OSGetUserSessionIdentifier();
    EXPECT_EQ("corvanta.agent." + uid, GAgentIF_IPC_Impl::SynthesizeAgentIPCIdentifier("corvanta.agent"));
    EXPECT_EQ("corvanta.agent." + uid, mAgent.GetReceiverName());

    const std::string first = GAgentIF_IPC_Impl::SynthesizeClientIPCIdentifier("TWClient");
    const std::string second = GAgentIF_IPC_Impl::SynthesizeClientIPCIdentifier("TWClient");
    std::ostringstream prefix;
    prefix << "TWClient." << uid << "." << GSystem::OSGetProcessIdentifier() << "."
           << GThread::OSGetCurrentThreadIdentifier() << ".";
    ASSERT_EQ(0u, first.find(prefix.str())) << first;
    ASSERT_EQ(0u, second.find(prefix.str())) << second;
    EXPECT_EQ(std::stoul(first.substr(prefix.str().size())) + 1, std::stoul(second.substr(prefix.str().size())));

    // The link's receiver name is the sender of its requests.
    std::unique_ptr<GAgentIF> link = MakeLink();
    ASSERT_TRUE(link);
    EXPECT_EQ(0u, link->GetIPCImpl()->GetIdentifier().find("TWClient." + uid + "."));
    EXPECT_EQ("corvanta.agent." + uid, link->GetIPCImpl()->GetServiceIdentifier());
}

TEST_F(AgentLinkTest, InitializeOnceAndOnlyWhenTheAgentAnswers)
{
    // The first message of a link is its shutdown subscription.
    std::unique_ptr<GAgentIF> link = MakeLink();
    ASSERT_TRUE(link);
    const std::vector<GFakeAgent::SReceived> received = mAgent.GetReceived();
    ASSERT_FALSE(received.empty());
    EXPECT_EQ("registerForNotifications", received[0].message.GetMessageAction());
    std::vector<std::string> names;
    EXPECT_EQ(0u, received[0].message.GetMessageDataValue("notification.names", names));
    EXPECT_EQ(std::vector<std::string>{"notification.shutdown"}, names);
    EXPECT_EQ(link->GetIPCImpl()->GetIdentifier(), received[0].message.GetMessageSender());
    EXPECT_EQ(CoreErrorCodes::kAlreadyInitialized, link->Initialize("TWClient", "corvanta.agent", 15000));
    GKVMessage handshake = Request("handshake");
    GKVMessage reply;
    EXPECT_EQ(0u, link->SendMessage(handshake, reply));

    // A refused ping leaves a link that cannot send and cannot start again.
    GAgentIF badPing;
    EXPECT_EQ(CoreErrorCodes::kInvalidParam, badPing.Initialize("TWClient", "corvanta.agent", 500));
    EXPECT_EQ(CoreErrorCodes::kAlreadyInitialized, badPing.Initialize("TWClient", "corvanta.agent", 15000));
    EXPECT_EQ(CoreErrorCodes::kError, badPing.SendMessage(handshake, reply));

    // Before Initialize nothing is sent.
    GAgentIF fresh;
    EXPECT_EQ(GAgentIF::kUninitialized, fresh.SendMessage(handshake, reply));
    EXPECT_EQ(CoreErrorCodes::kNullPointer, fresh.SetIPCLogStream(nullptr));
    std::ostringstream trace;
    EXPECT_EQ(CoreErrorCodes::kNotInitialized, fresh.SetIPCLogStream(&trace));

    // No agent: the ping fails and the link does not start.
    mAgent.Stop();
    GAgentIF orphan;
    EXPECT_EQ(GIPCClient::kServiceUnavailable, orphan.Initialize("TWClient", "corvanta.agent", 1000));
    EXPECT_EQ(CoreErrorCodes::kError, orphan.SendMessage(handshake, reply));
}

TEST_F(AgentLinkTest, RequestsCarryExactKeysAndRepliesComeBackWhole)
{
    EchoData(mAgent, "echo");
    std::unique_ptr<GAgentIF> link = MakeLink();
    ASSERT_TRUE(link);

    GKVMessage request = Request("echo");
    request.SetMessageDataValue("ids", GValue(std::vector<unsigned int>{4, 2}));
    GKVMessage reply;
    ASSERT_EQ(0u, link->SendMessage(request, reply));
    EXPECT_EQ("success.ok", reply.GetMessageAction());
    EXPECT_EQ(request.GetMessageID(), reply.GetMessageID());
    std::vector<unsigned int> ids;
    EXPECT_EQ(0u, reply.GetMessageDataValue("ids", ids));
    EXPECT_EQ((std::vector<unsigned int>{4, 2}), ids);

    const std::vector<GKVMessage> seen = mAgent.GetReceivedWithAction("echo");
    ASSERT_EQ(1u, seen.size());
    std::vector<std::string> keys;
    seen[0].GetKeys(keys);
    EXPECT_EQ((std::vector<std::string>{"msg.action", "msg.data", "msg.id", "msg.sender"}), keys);
    EXPECT_TRUE(GUuid::IsValidUUID(seen[0].GetMessageID()));
    EXPECT_FALSE(seen[0].GetMessageID().empty());
    EXPECT_EQ(link->GetIPCImpl()->GetIdentifier(), seen[0].GetMessageSender());

    // Every message without an id gets a new one; one with an id keeps it.
    GKVMessage again = Request("echo");
    ASSERT_EQ(0u, link->SendMessage(again, reply));
    EXPECT_NE(request.GetMessageID(), again.GetMessageID());
    GKVMessage named = Request("echo");
    named.SetMessageID("MY-OWN-ID");
    ASSERT_EQ(0u, link->SendMessage(named, reply));
    EXPECT_EQ("MY-OWN-ID", reply.GetMessageID());

    // Fault replies are completed sends; the caller reads the outcome.
    mAgent.ReplyWithCode("failing", CoreErrorCodes::kNotFound);
    GKVMessage failing = Request("failing");
    ASSERT_EQ(0u, link->SendMessage(failing, reply));
    EXPECT_EQ("fault.error.CoreErrorCodes::kNotFound", reply.GetMessageAction());
    unsigned int code = 0;
    EXPECT_EQ(0u, reply.GetMessageDataValue("TModuleErrorCode", code));
    EXPECT_EQ(CoreErrorCodes::kNotFound, code);
    GKVMessage unknown = Request("noSuchAction");
    ASSERT_EQ(0u, link->SendMessage(unknown, reply));
    EXPECT_EQ("fault.unknownMessage", reply.GetMessageAction());
    EXPECT_EQ("Unknown message received", reply.GetMessageFault());

    // Only the shutting-down fault is a failure of the send itself.
    mAgent.SetHandler("refused", [](GFakeAgent& agent, const GKVMessage& r) {
        (void)agent.SendReply(GKVReplyMessage_ShuttingDown(r));
    });
    GKVMessage refused = Request("refused");
    EXPECT_EQ(GAgentIF::kShutdown, link->SendMessage(refused, reply));
    EXPECT_EQ("fault.shutdown", reply.GetMessageAction());
}

TEST_F(AgentLinkTest, ConfigurationReadsTheAgentsCodesThroughTheLink)
{
    typedef GOrchidraConfig C;
    C::SetAgentLinkFactory(&GAgentIF::CreateConfigAgentLink);
    GKVTree answer;
    answer.SetValueForKey(GValue(0u), "TModuleErrorCode");
    answer.SetValueForKey(GValue("clientserver"), "productMode");
    mAgent.ReplyWithData("getProductMode", answer);
    C::EProductMode mode = C::eUnknown;
    EXPECT_EQ(0u, C::GetRunningAgentProductMode(mode));
    EXPECT_EQ(C::eClientServer, mode);

    mAgent.ReplyWithCode("getProductMode", CoreErrorCodes::kNotSupported);
    EXPECT_EQ(CoreErrorCodes::kNotSupported, C::GetRunningAgentProductMode(mode));
    EXPECT_EQ(C::eUnknown, mode);

    // An agent that does not know the action answers without a code.
    mAgent.SetHandler("getProductMode", GFakeAgent::FHandler());
    EXPECT_EQ(CoreErrorCodes::kNullPointer, C::GetRunningAgentProductMode(mode));
    C::SetAgentLinkFactory(TOrchidraAgentLinkFactory());
}

TEST_F(AgentLinkTest, HandlersCannotWaitForRepliesButMaySendAsynchronously)
{
    std::unique_ptr<GAgentIF> link = MakeLink();
    ASSERT_TRUE(link);
    struct GSendingHandler : GAgentIFNotificationHandler
    {
        GSendingHandler(GAgentIF& link) : GAgentIFNotificationHandler("notification.test"), mLink(link) {}
        bool HandleNotification(const GKVMessage&) override
        {
            GKVMessage request = Request("handshake");
            GKVMessage reply;
            mSyncCode = mLink.SendMessage(request, reply);
            GKVMessage async = Request("handshake");
            mAsyncCode = mLink.SendMessageAsync(async, static_cast<GAgentIFMessageReplyHandler*>(nullptr));
            mDone = true;
            return false;
        }
        GAgentIF& mLink;
        std::atomic<TUInt32> mSyncCode{1}, mAsyncCode{1};
        std::atomic<bool> mDone{false};
    };
    const boost::shared_ptr<GSendingHandler> handler(new GSendingHandler(*link));
    ASSERT_EQ(0u, link->RegisterNotificationHandler(handler));
    EXPECT_EQ(1u, mAgent.PostNotification("notification.test", nullptr));
    ASSERT_TRUE(EventuallyTrue([&] { return handler->mDone.load(); }));
    EXPECT_EQ(CoreErrorCodes::kError, handler->mSyncCode.load());
    EXPECT_EQ(0u, handler->mAsyncCode.load());
    EXPECT_TRUE(mAgent.WaitForAction("handshake", 1, 5000));
    EXPECT_EQ(1u, mAgent.GetReceivedWithAction("handshake").size());
}

TEST_F(AgentLinkTest, LateRepliesAfterATimeOutReachNobody)
{
    std::unique_ptr<GAgentIF> link = MakeLink();
    ASSERT_TRUE(link);
    mAgent.Hold("slow");
    EchoData(mAgent, "echo");

    GKVMessage slow = Request("slow");
    GKVMessage reply;
    reply.SetMessageAction("stale content");
    EXPECT_EQ(GIPCClient::kReplyTimeout, link->SendMessage(slow, reply, 200));
    EXPECT_EQ(reply.begin(), reply.end());
    GKVMessage held;
    ASSERT_TRUE(mAgent.TakeHeld("slow", held));
    ASSERT_EQ(0u, mAgent.SendReply(GKVReplyMessage(held, "success.ok")));

    // The late reply is not taken for the answer to the next request.
    GKVMessage next = Request("echo");
    ASSERT_EQ(0u, link->SendMessage(next, reply));
    EXPECT_EQ(next.GetMessageID(), reply.GetMessageID());

    // Replies that race the caller's time-out: each call either has its own
    // reply or times out with nothing, and nothing touches a finished call.
    mAgent.SetHandler("racing", [](GFakeAgent& agent, const GKVMessage& request) {
        unsigned int delay = 0;
        (void)request.GetMessageDataValue("delay", delay);
        std::this_thread::sleep_for(std::chrono::microseconds(delay));
        (void)agent.SendReply(GKVReplyMessage(request, "success.ok"));
    });
    int answered = 0;
    int timedOut = 0;
    for (unsigned int i = 0; i < 60; ++i)
    {
        GKVMessage racing = Request("racing");
        racing.SetMessageDataValue("delay", GValue((i % 8) * 700u));
        const TUInt32 err = link->SendMessage(racing, reply, 3);
        if (err == 0)
        {
            ++answered;
            EXPECT_EQ(racing.GetMessageID(), reply.GetMessageID());
        }
        else
        {
            ++timedOut;
            EXPECT_EQ(GIPCClient::kReplyTimeout, err);
            EXPECT_EQ(reply.begin(), reply.end());
        }
        // Late replies land now while idle, now during the next wait.
        std::this_thread::sleep_for(std::chrono::milliseconds(i % 5));
    }
    EXPECT_EQ(60, answered + timedOut);
    GKVMessage last = Request("echo");
    ASSERT_EQ(0u, link->SendMessage(last, reply));
    EXPECT_EQ(last.GetMessageID(), reply.GetMessageID());
}

TEST_F(AgentLinkTest, ShutdownNotificationReleasesWaitersAndEndsTheLink)
{
    std::unique_ptr<GAgentIF> link = MakeLink();
    ASSERT_TRUE(link);
    struct GCounting : GAgentIFNotificationHandler
    {
        explicit GCounting(const std::string& name) : GAgentIFNotificationHandler(name) {}
        bool HandleNotification(const GKVMessage&) override
        {
            ++mCalls;
            return false;
        }
        std::atomic<int> mCalls{0};
    };
    const boost::shared_ptr<GCounting> later(new GCounting("notification.later"));
    const boost::shared_ptr<GCounting> dropped(new GCounting("notification.later"));
    ASSERT_EQ(0u, link->RegisterNotificationHandler(later));
    ASSERT_EQ(0u, link->RegisterNotificationHandler(dropped));

    mAgent.Hold("slow");
    TUInt32 waiterCode = 1;
    std::string waiterAction;
    std::thread waiter = SendOnItsOwnThread(*link, "slow", 60000, waiterCode, waiterAction);
    ASSERT_TRUE(mAgent.WaitForHeld("slow", 1, 5000));
    GKVTree data;
    data.SetValueForKey(GValue(false), "changingVault");
    EXPECT_EQ(1u, mAgent.PostNotification("notification.shutdown", &data));
    waiter.join();
    EXPECT_EQ(GAgentIF::kShutdown, waiterCode);
    EXPECT_EQ("fault.shutdown", waiterAction);
    EXPECT_TRUE(link->IsShutdown());

    GKVMessage handshake = Request("handshake");
    GKVMessage reply;
    EXPECT_EQ(GAgentIF::kShutdown, link->SendMessage(handshake, reply));
    EXPECT_EQ(GAgentIF::kShutdown, link->ShutdownAgent(false, reply));
    EXPECT_EQ(GAgentIF::kShutdown, link->RegisterNotificationHandler(new GCounting("notification.other")));
    // Removed all the same (without telling the agent), so that nothing
    // it holds outlives its use.
    EXPECT_EQ(GAgentIF::kShutdown, link->UnregisterNotificationHandler(dropped));
    EXPECT_EQ(CoreErrorCodes::kNotFound, link->UnregisterNotificationHandler(dropped));
    // The receive thread goes on delivering to the handlers it has.
    EXPECT_EQ(1u, mAgent.PostNotification("notification.later", nullptr));
    EXPECT_TRUE(EventuallyTrue([&] { return later->mCalls.load() == 1; }));
    EXPECT_EQ(0, dropped->mCalls.load());

    // A shut-down link leaves without unsubscribing.
    const size_t before = mAgent.GetReceivedWithAction("unregisterForNotifications").size();
    link.reset();
    EXPECT_EQ(before, mAgent.GetReceivedWithAction("unregisterForNotifications").size());
}

TEST_F(AgentLinkTest, DeadAgentReleasesEveryWaiter)
{
    // A crash leaves the agent's name behind (connecting fails); a clean
    // exit removes it (the ping finds no service). An agent started at once
    // in its place (a restart) answers the ping, but never saw the requests
    // or the subscriptions: the link's agent is lost all the same.
    struct SCase
    {
        const char* name;
        bool crash;
        bool replaced;
    };
    const SCase cases[] = {
        {"crash", true, false},
        {"clean exit", false, false},
        {"crash, then another agent", true, true},
        {"clean exit, then another agent", false, true},
    };
    bool running = true;
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        if (!running)
        {
            ASSERT_EQ(0u, mAgent.Start());
        }
        GFakeAgent successor;
        mAgent.Hold("slow");
        std::unique_ptr<GAgentIF> link = MakeLink();
        ASSERT_TRUE(link);
        std::vector<TUInt32> codes(3, 1);
        std::vector<std::string> actions(codes.size());
        std::vector<std::thread> waiters;
        for (size_t i = 0; i < codes.size(); ++i)
            waiters.push_back(SendOnItsOwnThread(*link, "slow", 120000, codes[i], actions[i]));
        ASSERT_TRUE(mAgent.WaitForHeld("slow", codes.size(), 5000));
        const TClock::time_point start = TClock::now();
        if (c.crash)
            mAgent.Crash();
        else
            mAgent.Stop();
        running = false;
        if (c.replaced)
        {
            ASSERT_EQ(0u, successor.Start());
        }
        for (std::thread& waiter : waiters)
            waiter.join();
        // Well before four empty waits of 5 s and a ping: at once after a
        // crash, within one ping's look for the name after a clean exit.
        EXPECT_LT(MsSince(start), c.crash && !c.replaced ? 3000 : 8000);
        // Waiters learn that the agent was lost; later requests that the link is down.
        for (TUInt32 code : codes)
            EXPECT_EQ(GAgentIF::kAgentLost, code);
        EXPECT_TRUE(link->IsShutdown());
        GKVMessage later = Request("handshake");
        GKVMessage reply;
        EXPECT_EQ(GAgentIF::kShutdown, link->SendMessage(later, reply));
        // Nothing of the link's requests reached the newcomer.
        EXPECT_TRUE(successor.GetReceivedWithAction("slow").empty());
        link.reset();
    }
}

// A reply that comes while the link pings an agent it saw go (one the agent
// gave as it stopped) is delivered as sent, and only the request left
// unanswered learns that the agent was lost.
TEST_F(AgentLinkTest, AReplyWrittenAsTheAgentStopsIsDeliveredBeforeTheLoss)
{
    GSharedLogCapture log;
    log.SetLevel("IPC", GLogger::kLoggingLevel_Debug);
    mAgent.Hold("slow");
    std::unique_ptr<GAgentIF> link = MakeLink();
    ASSERT_TRUE(link);
    std::vector<TUInt32> codes(2, 1);
    std::vector<std::string> actions(2);
    std::vector<std::thread> waiters;
    for (size_t i = 0; i < codes.size(); ++i)
    {
        waiters.push_back(SendOnItsOwnThread(*link, "slow", 60000, codes[i], actions[i]));
        // One at a time, so that the first held is the first waiter's.
        ASSERT_TRUE(mAgent.WaitForHeld("slow", i + 1, 5000));
    }
    GKVMessage answered;
    ASSERT_TRUE(mAgent.TakeHeld("slow", answered));
    const size_t pingsBefore = log.CountContaining("GIPCClient::PingService entered");
    mAgent.Stop();
    // The link saw its connection end and looks for the agent's name.
    ASSERT_TRUE(EventuallyTrue(
        [&] { return log.CountContaining("GIPCClient::PingService entered") > pingsBefore; }, 5000));
    EXPECT_EQ(0u, mAgent.SendReply(GKVReplyMessage(answered, "success.ok")));
    for (std::thread& waiter : waiters)
        waiter.join();
    EXPECT_EQ(0u, codes[0]) << GetNameForErrorCode(codes[0]);
    EXPECT_EQ("success.ok", actions[0]);
    EXPECT_EQ(GAgentIF::kAgentLost, codes[1]);
    EXPECT_TRUE(link->IsShutdown());
}

// An agent slow to answer a ping (stopped and resumed, or busy) is not a
// lost one while its socket still listens: the link stays up and the
// request that waits gets its reply once the agent sends it. Here the
// agent cannot answer the pings at all, the link's receiver being
// registered nowhere meanwhile, and it ends the link's idle connection
// at once, which makes the link ping.
TEST_F(AgentLinkTest, APingUnansweredByAnAgentThatStillListensLeavesTheLinkUp)
{
    // Read by the agent as it accepts the link's connection.
    SIPCSettings settings = GIPCSettings::Get();
    settings.idleConnectionMs = 300;
    GIPCSettings::Set(settings);
    GSharedLogCapture log;
    std::unique_ptr<GAgentIF> link = MakeLink();
    ASSERT_TRUE(link);
    mAgent.Hold("slow");
    std::atomic<bool> answered{false};
    TUInt32 code = 1;
    std::thread waiter([&] {
        GKVMessage slow = Request("slow");
        GKVMessage reply;
        code = link->SendMessage(slow, reply, 60000);
        answered = true;
    });
    ASSERT_TRUE(mAgent.WaitForHeld("slow", 1, 5000));
    GNameServer& names = GNameServer::GetSharedInstance();
    const std::string client = link->GetIPCImpl()->GetIdentifier();
    TUInt16 port = 0;
    ASSERT_EQ(0u, names.GetPortByKey(client, port));
    ASSERT_EQ(0u, names.DeletePortByKey(client));
    // The ping's own report of the answer that did not come.
    const bool pinged =
        EventuallyTrue([&] { return log.CountContaining("Error='GIPCClient::kServiceUnavailable'") > 0; }, 20000);
    EXPECT_TRUE(pinged) << "no ping went unanswered";
    EXPECT_FALSE(link->IsShutdown()) << "the agent was taken for lost";
    EXPECT_FALSE(answered) << GetNameForErrorCode(code);

    ASSERT_EQ(0u, names.SetPortKeyPair(client, port));
    GKVMessage request;
    ASSERT_TRUE(mAgent.TakeHeld("slow", request));
    EXPECT_EQ(0u, mAgent.SendReply(GKVReplyMessage(request, "success.ok")));
    waiter.join();
    EXPECT_EQ(0u, code) << GetNameForErrorCode(code);
    names.RemoveKeyValueDatabaseConnection();
}

TEST_F(AgentLinkTest, DestroyingTheLinkAnswersPendingRequestsAtOnce)
{
    mAgent.Hold("slow");
    std::unique_ptr<GAgentIF> link = MakeLink();
    ASSERT_TRUE(link);
    const boost::shared_ptr<GRecordingReplyHandler> handler(new GRecordingReplyHandler());
    GKVMessage slow = Request("slow");
    ASSERT_EQ(0u, link->SendMessageAsync(slow, handler));
    ASSERT_TRUE(mAgent.WaitForHeld("slow", 1, 5000));

    const TClock::time_point start = TClock::now();
    link.reset();
    EXPECT_LT(MsSince(start), 2000);
    EXPECT_EQ(std::vector<std::string>{"fault.error.GAgentIF::kAgentIFDestroyed"}, handler->Actions());
    ASSERT_TRUE(mAgent.WaitForAction("unregisterForNotifications", 1, 5000));
    std::vector<std::string> names;
    EXPECT_EQ(0u, mAgent.GetReceivedWithAction("unregisterForNotifications")[0].GetMessageDataValue(
                      "notification.names", names));
    EXPECT_EQ(std::vector<std::string>{"notification.shutdown"}, names);

    // A link that never started leaves at once and sends nothing.
    mAgent.ClearReceived();
    const TClock::time_point fresh = TClock::now();
    {
        GAgentIF unused;
    }
    EXPECT_LT(MsSince(fresh), 1000);
    EXPECT_TRUE(mAgent.GetReceived().empty());
}

TEST_F(AgentLinkTest, ASecondRequestUnderAnIdTakesItsReply)
{
    mAgent.Hold("slow");
    std::unique_ptr<GAgentIF> link = MakeLink();
    ASSERT_TRUE(link);
    const boost::shared_ptr<GRecordingReplyHandler> first(new GRecordingReplyHandler());
    const boost::shared_ptr<GRecordingReplyHandler> second(new GRecordingReplyHandler());
    GKVMessage request = Request("slow");
    request.SetMessageID("SAME-ID");
    ASSERT_EQ(0u, link->SendMessageAsync(request, first));
    GKVMessage again = Request("slow");
    again.SetMessageID("SAME-ID");
    ASSERT_EQ(0u, link->SendMessageAsync(again, second));
    ASSERT_TRUE(mAgent.WaitForHeld("slow", 2, 5000));
    GKVMessage held;
    ASSERT_TRUE(mAgent.TakeHeld("slow", held));
    ASSERT_EQ(0u, mAgent.SendReply(GKVReplyMessage(held, "success.ok")));
    ASSERT_TRUE(EventuallyTrue([&] { return second->Actions().size() == 1; }));
    // One registration, one reply: the same id answered again reaches nobody.
    ASSERT_TRUE(mAgent.TakeHeld("slow", held));
    ASSERT_EQ(0u, mAgent.SendReply(GKVReplyMessage(held, "success.ok")));
    link.reset();
    EXPECT_TRUE(first->Actions().empty());
    EXPECT_EQ(std::vector<std::string>{"success.ok"}, second->Actions());
}

TEST_F(AgentLinkTest, ShutdownAgentSucceedsWhicheverAnswerComesFirst)
{
    struct SCase
    {
        const char* what;
        GFakeAgent::EShutdownOrder order;
        TUInt32 expected;
    };
    const SCase cases[] = {
        {"reply, then notification", GFakeAgent::kShutdown_ReplyThenNotify, 0},
        {"notification, then reply", GFakeAgent::kShutdown_NotifyThenReply, 0},
        {"reply only", GFakeAgent::kShutdown_ReplyOnly, GTimedWaitable::kWaitTimedOutErr},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        mAgent.Stop();
        ASSERT_EQ(0u, mAgent.Start());
        mAgent.SetShutdownOrder(c.order);
        std::unique_ptr<GAgentIF> link = MakeLink();
        ASSERT_TRUE(link);
        GKVMessage reply;
        EXPECT_EQ(c.expected, link->ShutdownAgent(true, reply, 1000));
        const std::vector<GKVMessage> requests = mAgent.GetReceivedWithAction("shutdown");
        ASSERT_EQ(1u, requests.size());
        bool changingVault = false;
        EXPECT_EQ(0u, requests[0].GetMessageDataValue("changingVault", changingVault));
        EXPECT_TRUE(changingVault);
    }
}

// An agent that ends after taking the stop, before its client read its
// reply or its notification (a loaded machine): the link finds it gone, and
// the stop it asked for counts as done, not as an agent that is missing,
// and logs no error.
TEST_F(AgentLinkTest, ShutdownAgentSucceedsWhenTheAgentEndsBeforeItsAnswersAreRead)
{
    mAgent.SetShutdownOrder(GFakeAgent::kShutdown_Silent);
    std::unique_ptr<GAgentIF> link = MakeLink();
    ASSERT_TRUE(link);
    GSharedLogCapture log;
    GKVMessage reply;
    std::future<TUInt32> stopped =
        std::async(std::launch::async, [&] { return link->ShutdownAgent(false, reply, 20000); });
    ASSERT_TRUE(mAgent.WaitForAction("shutdown", 1, 5000));
    mAgent.Crash();
    EXPECT_EQ(0u, stopped.get());
    EXPECT_TRUE(link->IsShutdown());
    EXPECT_EQ(0u, log.CountContaining("[Error]")) << log.All();
}

TEST_F(AgentLinkTest, DebugDumpsHideSecretsAndKeepPercentSigns)
{
    EchoData(mAgent, "TressoryLogin");
    std::unique_ptr<GAgentIF> link = MakeLink();
    ASSERT_TRUE(link);
    GSharedLogCapture capture;
    capture.SetLevel("AgentIF", GLogger::kLoggingLevel_Debug);

    GKVMessage login = Request("TressoryLogin");
    login.SetMessageDataValue("Username", GValue("alice 100%s"));
    login.SetMessageDataValue("Password", GValue("hunter2"));
    GKVTree session;
    session.SetValueForKey(GValue("SESSION-SECRET"), "sessionID");
    login.SetMessageDataValue("session", GValue(session));
    GKVTree nested;
    nested.SetValueForKey(GValue("TOKEN-SECRET"), "refreshToken");
    nested.SetValueForKey(GValue("visible"), "note");
    login.SetMessageDataValue("details", GValue(nested));
    GKVMessage reply;
    ASSERT_EQ(0u, link->SendMessage(login, reply));

    const std::string logged = capture.All();
    EXPECT_NE(std::string::npos, logged.find("Sending message:")) << logged;
    EXPECT_NE(std::string::npos, logged.find("Processing message:")) << logged;
    EXPECT_NE(std::string::npos, logged.find("alice 100%s")) << logged;
    EXPECT_NE(std::string::npos, logged.find("visible")) << logged;
    for (const char* secret : {"hunter2", "SESSION-SECRET", "TOKEN-SECRET"})
        EXPECT_EQ(std::string::npos, logged.find(secret)) << secret;

    // Only the log is redacted: the agent got the values, the caller's
    // message and the reply are unchanged.
    const std::vector<GKVMessage> seen = mAgent.GetReceivedWithAction("TressoryLogin");
    ASSERT_EQ(1u, seen.size());
    std::string password;
    EXPECT_EQ(0u, seen[0].GetMessageDataValue("Password", password));
    EXPECT_EQ("hunter2", password);
    EXPECT_EQ(0u, login.GetMessageDataValue("Password", password));
    EXPECT_EQ("hunter2", password);
    GValue details;
    ASSERT_EQ(0u, reply.GetMessageDataValue("details", details));
    GValue::TreePtr tree;
    ASSERT_EQ(0u, details.GetKVTreeValuePtr(tree, 0));
    std::string token;
    EXPECT_EQ(0u, tree->GetValuePtrForKey("refreshToken")->GetUTF8StringValue(token, 0));
    EXPECT_EQ("TOKEN-SECRET", token);
}

TEST_F(AgentLinkTest, TrafficTraceGoesToTheGivenStream)
{
    std::unique_ptr<GAgentIF> link = MakeLink();
    ASSERT_TRUE(link);
    std::ostringstream trace;
    ASSERT_EQ(0u, link->SetIPCLogStream(&trace));
    GKVMessage handshake = Request("handshake");
    GKVMessage reply;
    ASSERT_EQ(0u, link->SendMessage(handshake, reply));
    EXPECT_NE(std::string::npos, trace.str().find("IPC: SENT DATA:"));
    EXPECT_NE(std::string::npos, trace.str().find("handshake"));
    link.reset();
}
