/*
 * Tests how a link receives messages from the agent and hands them to its notification handlers.
 * The fixture's fake agent posts notifications, the link dispatches them on a thread of its own,
 * and logging handlers note each call in a shared log that the test thread reads. Since dispatch
 * runs beside the test, most checks first wait for a log entry or for a message to reach the
 * agent. The tests also compare what the link files locally with what it tells the agent.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "AgentLinkTestSupport.h"
#include "CoreErrorCodes.h"
#include "GKVReplyMessage.h"
#include "GLogCapture.h"

namespace
{
// Records the notifications it gets, in a log shared by several handlers,
// and can run a step of the test while it is being called.
struct SCallLog
{
    // Guards calls, which the dispatching thread extends while the test thread polls it.
    std::mutex lock;
    std::vector<std::string> calls;

    void Add(const std::string& call)
    {
        std::lock_guard<std::mutex> guard(lock);
        calls.push_back(call);
    }
    // Returns a copy made under the lock, so the caller can compare it while further calls arrive.
    std::vector<std::string> Get()
    {
        std::lock_guard<std::mutex> guard(lock);
        return calls;
    }
};

// The return value steers the dispatch: true keeps the handlers filed after this one from being
// called.
class GLoggingHandler : public GAgentIFNotificationHandler
{
public:
    GLoggingHandler(const std::string& name, const std::string& tag, SCallLog& log, bool stop = false)
        : GAgentIFNotificationHandler(name), mTag(tag), mLog(log), mStop(stop)
    {
    }
    bool HandleNotification(const GKVMessage& notification) override
    {
        // The step runs first: once the call is logged the test may change it.
        if (mDuringCall)
            mDuringCall();
        // Stays empty when the notification has no data, and then the tag is logged alone: "a" and
        // not "a:".
        std::string value;
        (void)notification.GetMessageDataValue("value", value);
        mLog.Add(mTag + (value.empty() ? "" : ":" + value));
        return mStop;
    }

    // Runs on the dispatching thread and has no lock of its own. Set it before posting, and change
    // it once the call is in the log.
    std::function<void()> mDuringCall;

private:
    const std::string mTag;
    // A reference, so calls of several handlers land in one list and their order can be checked.
    SCallLog& mLog;
    const bool mStop;
};

typedef boost::shared_ptr<GLoggingHandler> THandlerPtr;

// The key must match the one HandleNotification looks up, or the value would be missing from the
// log.
GKVTree Value(const std::string& value)
{
    GKVTree data;
    data.SetValueForKey(GValue(value), "value");
    return data;
}

// Counts names and not messages, as one message can carry a list of them. A message without the
// list adds nothing.
size_t CountNames(GFakeAgent& agent, const std::string& action, const std::string& name)
{
    size_t count = 0;
    for (const GKVMessage& message : agent.GetReceivedWithAction(action))
    {
        std::vector<std::string> names;
        if (message.GetMessageDataValue("notification.names", names) == 0)
            for (const std::string& n : names)
                count += n == name ? 1 : 0;
    }
    return count;
}
}  // namespace

TEST_F(AgentLinkTest, NotificationsAreSubscribedAndMatchedLowerCased)
{
    std::unique_ptr<GAgentIF> link = MakeLink();
    ASSERT_TRUE(link);
    SCallLog log;
    const THandlerPtr handler(new GLoggingHandler("Notification.Data-Changed", "h", log));
    // The handler itself lowers the name, so the subscription sent to the agent and the local
    // lookup use the same spelling.
    EXPECT_EQ("notification.data-changed", handler->GetNotificationName());
    ASSERT_EQ(0u, link->RegisterNotificationHandler(handler));
    EXPECT_EQ(1u, CountNames(mAgent, "registerForNotifications", "notification.data-changed"));
    EXPECT_EQ(1u, mAgent.GetSubscriptions(link->GetIPCImpl()->GetIdentifier()).count("notification.data-changed"));

    const GKVTree first = Value("1");
    const GKVTree second = Value("2");
    // Posted in another case than it was subscribed, and still delivered.
    EXPECT_EQ(1u, mAgent.PostNotification("notification.DATA-changed", &first));
    EXPECT_EQ(1u, mAgent.PostNotification("notification.data-changed", &second));
    ASSERT_TRUE(EventuallyTrue([&] { return log.Get().size() == 2; }));
    EXPECT_EQ((std::vector<std::string>{"h:1", "h:2"}), log.Get());
}

// Notifications the agent sends before a reply are handled before the
// waiting request gets its reply, whether the reply waits in the queue or
// is handed over at once.
TEST_F(AgentLinkTest, NotificationsSentBeforeAReplyAreHandledBeforeIt)
{
    std::unique_ptr<GAgentIF> link = MakeLink();
    ASSERT_TRUE(link);
    SCallLog log;
    const THandlerPtr handler(new GLoggingHandler("notification.data-changed", "h", log));
    ASSERT_EQ(0u, link->RegisterNotificationHandler(handler));
    // Posts and then replies within one request, so the notification is sent just ahead of the
    // reply.
    mAgent.SetHandler("notifyThenReply",
                      [](GFakeAgent& agent, const GKVMessage& request)
                      {
                          std::string value;
                          (void)request.GetMessageDataValue("value", value);
                          const GKVTree data = Value(value);
                          (void)agent.PostNotification("notification.data-changed", &data);
                          (void)agent.SendReply(GKVReplyMessage(request, "success.ok"));
                      });
    std::vector<std::string> expected;
    // Whether the reply is queued or handed over directly depends on timing, so many rounds are
    // run to meet both.
    for (int i = 0; i < 40; ++i)
    {
        GKVMessage request;
        request.SetMessageAction("notifyThenReply");
        request.SetMessageDataValue("value", GValue(std::to_string(i)));
        GKVMessage reply;
        ASSERT_EQ(0u, link->SendMessage(request, reply));
        expected.push_back("h:" + std::to_string(i));
        // Deliberately without waiting: the call must already be logged when SendMessage returns,
        // and polling here would hide a late one. After the third round the log is h:0, h:1, h:2.
        ASSERT_EQ(expected, log.Get());
    }
}

TEST_F(AgentLinkTest, AHandlerReturningTrueStopsTheLaterOnes)
{
    std::unique_ptr<GAgentIF> link = MakeLink();
    ASSERT_TRUE(link);
    GSharedLogCapture capture;
    capture.SetLevel("AgentIF", GLogger::kLoggingLevel_Debug);
    SCallLog log;
    // Registered first because handlers are called in the order of registration; the other way
    // round both would run.
    const THandlerPtr stopping(new GLoggingHandler("n.stop", "first", log, true));
    const THandlerPtr later(new GLoggingHandler("n.stop", "second", log));
    ASSERT_EQ(0u, link->RegisterNotificationHandler(stopping));
    ASSERT_EQ(0u, link->RegisterNotificationHandler(later));
    const GKVTree data = Value("x");
    EXPECT_EQ(1u, mAgent.PostNotification("n.stop", &data));
    // Waits for the link's own log line and not for the first call, since a wrong second call
    // could still follow that one. The text must match the logged spelling letter for letter.
    ASSERT_TRUE(EventuallyTrue([&] { return capture.CountContaining("stopped subsquent handlers") == 1; }));
    EXPECT_EQ(std::vector<std::string>{"first:x"}, log.Get());

    // A shutdown handler that stops dispatch keeps the link up.
    const THandlerPtr keepAlive(new GLoggingHandler("notification.shutdown", "shutdown", log, true));
    ASSERT_EQ(0u, link->RegisterNotificationHandler(keepAlive));
    EXPECT_EQ(1u, mAgent.PostNotification("notification.shutdown", nullptr));
    // Two entries in all: "first:x" from above and "shutdown", which came without data.
    ASSERT_TRUE(EventuallyTrue([&] { return log.Get().size() == 2; }));
    EXPECT_FALSE(link->IsShutdown());
    GKVMessage handshake;
    handshake.SetMessageAction("handshake");
    GKVMessage reply;
    // Replies are delivered after earlier notifications have been handled, so this answer also
    // shows that the link outlived the end of the shutdown dispatch.
    EXPECT_EQ(0u, link->SendMessage(handshake, reply));
}

TEST_F(AgentLinkTest, TheAgentHearsOfTheFirstAndLastHandlerOfAName)
{
    std::unique_ptr<GAgentIF> link = MakeLink();
    ASSERT_TRUE(link);
    SCallLog log;
    const THandlerPtr a(new GLoggingHandler("n.shared", "a", log));
    const THandlerPtr b(new GLoggingHandler("n.shared", "b", log));

    // The same object twice: filed once, subscribed twice.
    ASSERT_EQ(0u, link->RegisterNotificationHandler(a));
    ASSERT_EQ(0u, link->RegisterNotificationHandler(a));
    ASSERT_EQ(0u, link->RegisterNotificationHandler(b));
    // Each registration sends its own request, also the repeated one: a, a and b make 3.
    EXPECT_EQ(3u, CountNames(mAgent, "registerForNotifications", "n.shared"));
    EXPECT_EQ(1u, mAgent.PostNotification("n.shared", nullptr));
    ASSERT_TRUE(EventuallyTrue([&] { return log.Get().size() == 2; }));
    // Had the repeated object been filed twice, the log would read a, a, b.
    EXPECT_EQ((std::vector<std::string>{"a", "b"}), log.Get());

    // Removing one of two sends nothing; removing the last unsubscribes.
    ASSERT_EQ(0u, link->UnregisterNotificationHandler(a));
    // Not found at the second try, as the one entry for this object is already gone.
    EXPECT_EQ(CoreErrorCodes::kNotFound, link->UnregisterNotificationHandler(a));
    ASSERT_EQ(0u, link->UnregisterNotificationHandler(b));
    // The message may reach the agent after the call has returned, so it is waited for before
    // counting.
    ASSERT_TRUE(mAgent.WaitForAction("unregisterForNotifications", 1, 5000));
    EXPECT_EQ(1u, CountNames(mAgent, "unregisterForNotifications", "n.shared"));
    const THandlerPtr never(new GLoggingHandler("n.never", "never", log));
    EXPECT_EQ(CoreErrorCodes::kNotFound, link->UnregisterNotificationHandler(never));
    EXPECT_EQ(CoreErrorCodes::kInvalidParam, link->UnregisterNotificationHandler(THandlerPtr()));
    EXPECT_EQ(CoreErrorCodes::kInvalidParam, link->RegisterNotificationHandler(THandlerPtr()));
    // A name that was never filed must not cause a message to the agent, even though the call was
    // made.
    EXPECT_EQ(0u, CountNames(mAgent, "unregisterForNotifications", "n.never"));
}

TEST_F(AgentLinkTest, UnregisterAllSendsEachNameOnceAndKeepsTheHandlers)
{
    std::unique_ptr<GAgentIF> link = MakeLink();
    ASSERT_TRUE(link);
    SCallLog log;
    // Registered as b, a, b, so that the order expected below cannot be the order of registration.
    const THandlerPtr handlers[] = {THandlerPtr(new GLoggingHandler("n.b", "b1", log)),
                                    THandlerPtr(new GLoggingHandler("n.a", "a", log)),
                                    THandlerPtr(new GLoggingHandler("n.b", "b2", log))};
    for (const THandlerPtr& handler : handlers)
        ASSERT_EQ(0u, link->RegisterNotificationHandler(handler));
    link->UnregisterAllNotificationsWithAgent();
    ASSERT_TRUE(mAgent.WaitForAction("unregisterForNotifications", 3, 5000));
    std::vector<std::string> order;
    for (const GKVMessage& message : mAgent.GetReceivedWithAction("unregisterForNotifications"))
    {
        std::vector<std::string> names;
        EXPECT_EQ(0u, message.GetMessageDataValue("notification.names", names));
        // Joins the names in order of arrival, however they are spread over the messages.
        order.insert(order.end(), names.begin(), names.end());
    }
    // Sorted by name, with "n.b" once for its two handlers. The test does not register
    // "notification.shutdown"; that subscription is the link's own.
    EXPECT_EQ((std::vector<std::string>{"n.a", "n.b", "notification.shutdown"}), order);
    // Still filed locally: removing one of the two "n.b" handlers tells the
    // agent nothing.
    EXPECT_EQ(0u, link->UnregisterNotificationHandler(handlers[0]));
    // This is the one "n.a" handler, so its removal sends the fourth message. The count of "n.b"
    // stays at 1, because handlers[2] is still filed under it.
    EXPECT_EQ(0u, link->UnregisterNotificationHandler(handlers[1]));
    ASSERT_TRUE(mAgent.WaitForAction("unregisterForNotifications", 4, 5000));
    EXPECT_EQ(1u, CountNames(mAgent, "unregisterForNotifications", "n.b"));
}

TEST_F(AgentLinkTest, HandlersMayUnregisterDuringTheirOwnDispatch)
{
    std::unique_ptr<GAgentIF> link = MakeLink();
    ASSERT_TRUE(link);
    SCallLog log;
    const THandlerPtr first(new GLoggingHandler("n.walk", "first", log));
    const THandlerPtr second(new GLoggingHandler("n.walk", "second", log));
    const THandlerPtr third(new GLoggingHandler("n.walk", "third", log));
    for (const THandlerPtr& handler : {first, second, third})
        ASSERT_EQ(0u, link->RegisterNotificationHandler(handler));
    // The first removes itself and the second; the walk goes on to the third.
    GAgentIF* raw = link.get();
    // Start at 1, so the 0 expected later proves that both calls were made and succeeded.
    std::atomic<TUInt32> selfCode{1}, otherCode{1};
    // Changes the handler list while the link is walking it; a walk that held the list's lock or a
    // plain iterator would hang or break here.
    first->mDuringCall = [&, raw] {
        selfCode = raw->UnregisterNotificationHandler(first);
        otherCode = raw->UnregisterNotificationHandler(second);
    };
    EXPECT_EQ(1u, mAgent.PostNotification("n.walk", nullptr));
    ASSERT_TRUE(EventuallyTrue([&] { return log.Get().size() == 2; }));
    // The second was still filed when the notification was posted, yet it is not called once the
    // first has removed it.
    EXPECT_EQ((std::vector<std::string>{"first", "third"}), log.Get());
    EXPECT_EQ(0u, selfCode.load());
    EXPECT_EQ(0u, otherCode.load());
    first->mDuringCall = nullptr;

    // A handler that registers another one keeps it locally, but the
    // subscription (a synchronous request) is refused on this thread.
    std::atomic<TUInt32> registerCode{0};
    // Registering waits for the agent's reply, and that reply would have to arrive through the
    // very thread that is busy calling the handler.
    const THandlerPtr added(new GLoggingHandler("n.added", "added", log));
    third->mDuringCall = [&, raw] { registerCode = raw->RegisterNotificationHandler(added); };
    EXPECT_EQ(1u, mAgent.PostNotification("n.walk", nullptr));
    // One more entry and not three: of the handlers for this name, the third is the one left.
    ASSERT_TRUE(EventuallyTrue([&] { return log.Get().size() == 3; }));
    EXPECT_EQ(CoreErrorCodes::kError, registerCode.load());
    third->mDuringCall = nullptr;
    // Success shows that the handler was filed although its registration returned an error; it has
    // to be removed in spite of that code.
    EXPECT_EQ(0u, link->UnregisterNotificationHandler(added));
}

TEST_F(AgentLinkTest, MessagesNobodyWaitsForAreLoggedAndDropped)
{
    std::unique_ptr<GAgentIF> link = MakeLink();
    ASSERT_TRUE(link);
    GSharedLogCapture capture;
    capture.SetLevel("AgentIF", GLogger::kLoggingLevel_Info);
    GKVMessage stray;
    // Neither a reply to a waiting request nor the name of a filed handler, so the message finds
    // no taker on either path.
    stray.SetMessageAction("success.ok");
    stray.SetMessageID("NOBODY-WAITS");
    ASSERT_EQ(0u, mAgent.SendToClient(link->GetIPCImpl()->GetIdentifier(), stray));
    // Not even a message: these bytes fail at conversion, before any lookup by id or name.
    ASSERT_EQ(0u, mAgent.SendBytesToClient(link->GetIPCImpl()->GetIdentifier(), "<not a kvtree"));
    // The broken bytes were sent last, and messages are handled in order, so once this line is
    // logged the stray's two lines can be checked without waiting.
    ASSERT_TRUE(EventuallyTrue([&] { return capture.CountContaining("Failed to convert incoming data to KVMessage") == 1; }));
    EXPECT_EQ(1u, capture.CountContaining("Received message not handled by reply handler for msgID=NOBODY-WAITS"));
    EXPECT_EQ(1u, capture.CountContaining(
                      "No handlers for notification 'success.ok' received from Core for msgid=NOBODY-WAITS"));
    // The link goes on.
    GKVMessage handshake;
    handshake.SetMessageAction("handshake");
    GKVMessage reply;
    EXPECT_EQ(0u, link->SendMessage(handshake, reply));
}
