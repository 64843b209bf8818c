/*
 * Checks how a task request sent through an agent link reports back along a chain of task proxies.
 * Tests use a recording proxy as the client's end, send a request with it, and let the fake agent
 * answer, stay silent or shut down. What the agent posts comes back through the link's own proxy,
 * put ahead of the client's, and ends as an ordered list of event strings. Stops travel the other
 * way, from client to link to agent. Since events arrive asynchronously, a test waits for the
 * finishing event before it compares the list or reads the result.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "AgentLinkTestSupport.h"
#include "CoreErrorCodes.h"
#include "GAgentIFTaskProxy.h"
#include "GKVReplyMessage.h"
#include "GStringUtils.h"
#include "GUuid.h"

namespace
{
// The client's end of a task chain: records what reaches it.
class GRecordingProxy : public GTaskProxy
{
public:
    void HandleTaskStarted() override { Add("started"); }
    void HandleProgressNotification(const GProgressInfo& progress) override
    {
        // Starts at 0 and ignores the getter's code, so progress without a value would be recorded
        // as "progress:0" rather than dropped.
        unsigned int value = 0;
        (void)progress.GetValue(value);
        Add("progress:" + std::to_string(value));
    }
    void HandleError(const GErrorInfo& error) override
    {
        std::string code;
        (void)error.GetErrorCode(code);
        Add("error:" + code);
    }
    // Stores the result before recording the event. WaitFinished watches the events, so a test it
    // releases must already find the result in place. The inner scope gives the lock back first,
    // because Add takes the same non-recursive mutex and would otherwise deadlock.
    void HandleTaskFinished(const GErrorInfo& result) override
    {
        {
            std::lock_guard<std::mutex> guard(mLock);
            mResult = result;
        }
        std::string code;
        (void)result.GetErrorCode(code);
        Add("finished:" + code);
    }

    std::vector<std::string> Events()
    {
        std::lock_guard<std::mutex> guard(mLock);
        return mEvents;
    }
    GErrorInfo Result()
    {
        std::lock_guard<std::mutex> guard(mLock);
        return mResult;
    }
    // Looks at the last event alone: rfind with position 0 is a prefix test, so
    // "finished:success.ok" matches whatever the code. An event recorded after the finish would
    // hide it and make the wait fail.
    bool WaitFinished()
    {
        return EventuallyTrue([this] {
            const std::vector<std::string> events = Events();
            return !events.empty() && events.back().rfind("finished:", 0) == 0;
        });
    }

private:
    void Add(const std::string& event)
    {
        std::lock_guard<std::mutex> guard(mLock);
        mEvents.push_back(event);
    }

    // Guards both the events and the result; the accessors return copies, so callers compare them
    // without holding it.
    std::mutex mLock;
    std::vector<std::string> mEvents;
    GErrorInfo mResult;
};

typedef boost::shared_ptr<GRecordingProxy> TRecordingPtr;

// Leaves the id unset: the send fills it in, from the chain's task id or, without a chain, with a
// new UUID.
GKVMessage Request(const std::string& action)
{
    GKVMessage request;
    request.SetMessageAction(action);
    return request;
}

// The tests look this name up exactly in the agent's subscription set, so it has to be in the
// lower-case form found there.
std::string ProgressName(const std::string& taskID)
{
    return GStringUtils::OSToLowerCase(GAgentIFTaskProxy::GetNotificationNameForTaskID(taskID));
}

// Sends a "replicate" task that the agent holds unanswered.
::testing::AssertionResult StartHeldTask(GFakeAgent& agent, GAgentIF& link, const TRecordingPtr& client,
                                         GKVMessage& request)
{
    // Must come before the send; otherwise the agent could answer at once and the task would
    // finish before the test acts on it.
    agent.Hold("replicate");
    request = Request("replicate");
    if (link.SendTaskMessage(request, client) != 0)
        return ::testing::AssertionFailure() << "task not sent";
    // Waits for the agent to have the request, so that a stop, shutdown or link destruction that
    // follows meets a task really under way.
    if (!agent.WaitForHeld("replicate", 1, 5000))
        return ::testing::AssertionFailure() << "task not received";
    return ::testing::AssertionSuccess();
}

// A valid handler that is not a task proxy, for the Initialize calls that must refuse it.
class GOtherHandler : public GAgentIFNotificationHandler
{
public:
    GOtherHandler() : GAgentIFNotificationHandler("other") {}
    bool HandleNotification(const GKVMessage&) override { return false; }
};
}  // namespace

TEST_F(AgentLinkTest, TaskProgressAndResultTravelTheChainInOrder)
{
    std::unique_ptr<GAgentIF> link = MakeLink();
    ASSERT_TRUE(link);
    std::atomic<bool> subscribedFirst{false};
    mAgent.SetHandler("addFonts", [&](GFakeAgent& agent, const GKVMessage& request) {
        const std::string taskID = request.GetMessageID();
        // Checked while the request is being handled: the subscription has to precede the request,
        // or progress posted right away would find no receiver.
        subscribedFirst = agent.GetSubscriptions(request.GetMessageSender()).count(ProgressName(taskID)) == 1;
        GProgressInfo progress;
        progress.SetValue(1);
        GErrorInfo error;
        error.SetErrorCode("fault.error.GFile::kOpenFailed");
        agent.PostTaskProgress(taskID, "started", nullptr);
        agent.PostTaskProgress(taskID, "progress", &progress);
        agent.PostTaskProgress(taskID, "error", &error);
        // Items that are not understood are logged and skipped.
        agent.PostTaskProgress(taskID, "Progress", &progress);
        // Neither this item without progress data nor the differently cased "Progress" above may
        // show up in the client's events.
        agent.PostTaskProgress(taskID, "progress", nullptr);
        (void)agent.PostNotification(ProgressName(taskID), nullptr);
        // A new value tells this item from the skipped ones: a wrongly accepted "Progress" would
        // appear as a second "progress:1", and "progress:2" shows that skipped items don't end the
        // stream.
        progress.SetValue(2);
        agent.PostTaskProgress(taskID, "progress", &progress);
        GKVTree data;
        data.SetValueForKey(GValue(3u), "added");
        (void)agent.SendReply(GKVReplyMessage(request, "success.ok", data));
    });

    const TRecordingPtr client = boost::make_shared<GRecordingProxy>();
    std::string clientTaskID;
    client->GetTaskID(clientTaskID);
    GKVMessage request = Request("addFonts");
    ASSERT_EQ(0u, link->SendTaskMessage(request, client));
    // The request goes out under the client's own task id, which is what ties progress names and
    // stops to this chain.
    EXPECT_EQ(clientTaskID, request.GetMessageID());
    ASSERT_TRUE(client->WaitFinished());
    EXPECT_TRUE(subscribedFirst.load());
    EXPECT_EQ((std::vector<std::string>{"started", "progress:1", "error:fault.error.GFile::kOpenFailed", "progress:2",
                                        "finished:success.ok"}),
              client->Events());
    const GErrorInfo result = client->Result();
    std::string description;
    // A successful reply without text yields kNotFound for the description, not an empty string,
    // while its data stays readable by key.
    EXPECT_EQ(CoreErrorCodes::kNotFound, result.GetErrorDescription(description));
    unsigned int added = 0;
    EXPECT_EQ(0u, result.GetErrorDataValue("added", added));
    EXPECT_EQ(3u, added);

    // The progress name is given back; later items reach nobody.
    ASSERT_TRUE(EventuallyTrue([&] {
        // Polled, because the subscription may still be there for a moment after the client has
        // seen the finish.
        return mAgent.GetSubscriptions(link->GetIPCImpl()->GetIdentifier()).count(ProgressName(clientTaskID)) == 0;
    }));
    EXPECT_EQ(0u, mAgent.PostTaskProgress(clientTaskID, "started", nullptr));
    // The link's proxy has left the chain's front with its task.
    EXPECT_FALSE(client->GetPreviousProxy());
}

TEST_F(AgentLinkTest, FaultRepliesFinishTheTaskWithTheirTextAndCode)
{
    std::unique_ptr<GAgentIF> link = MakeLink();
    ASSERT_TRUE(link);
    mAgent.SetHandler("exportFonts", [](GFakeAgent& agent, const GKVMessage& request) {
        GKVTree data;
        // The reply's three parts arrive separately: its action as the error code, its text as the
        // description, and its data under the same keys.
        data.SetValueForKey(GValue(static_cast<unsigned int>(CoreErrorCodes::kNotFound)), "TModuleErrorCode");
        data.SetValueForKey(GValue("CoreErrorCodes::kNotFound"), "ErrorCodeName");
        (void)agent.SendReply(GKVReplyMessage(request, "fault.invalidData", std::string("no fonts"), data));
    });
    const TRecordingPtr client = boost::make_shared<GRecordingProxy>();
    GKVMessage request = Request("exportFonts");
    ASSERT_EQ(0u, link->SendTaskMessage(request, client));
    ASSERT_TRUE(client->WaitFinished());
    const GErrorInfo result = client->Result();
    std::string code, description;
    unsigned int moduleCode = 0;
    EXPECT_EQ(0u, result.GetErrorCode(code));
    EXPECT_EQ(0u, result.GetErrorDescription(description));
    EXPECT_EQ(0u, result.GetErrorDataValue("TModuleErrorCode", moduleCode));
    EXPECT_EQ("fault.invalidData", code);
    EXPECT_EQ("no fonts", description);
    EXPECT_EQ(CoreErrorCodes::kNotFound, moduleCode);
}

TEST_F(AgentLinkTest, StoppingATaskSendsStopTaskOnce)
{
    std::unique_ptr<GAgentIF> link = MakeLink();
    ASSERT_TRUE(link);
    const TRecordingPtr client = boost::make_shared<GRecordingProxy>();
    GKVMessage request;
    ASSERT_TRUE(StartHeldTask(mAgent, *link, client, request));

    // The stop travels from the client's proxy to the link's.
    EXPECT_EQ(0u, client->StopTask());
    ASSERT_TRUE(client->WaitFinished());
    // The finish is the sole event, so stopping reports neither a start nor an extra error.
    EXPECT_EQ(std::vector<std::string>{"finished:fault.taskStopped"}, client->Events());
    const std::vector<GKVMessage> stops = mAgent.GetReceivedWithAction("stopTask");
    ASSERT_EQ(1u, stops.size());
    std::string taskID;
    // The stop is a message of its own and names the task in its data, by the id of the original
    // request.
    EXPECT_EQ(0u, stops[0].GetMessageDataValue("task.id", taskID));
    EXPECT_EQ(request.GetMessageID(), taskID);

    // Once finished, the chain has no link to stop through.
    EXPECT_EQ(CoreErrorCodes::kNullPointer, client->StopTask());
    EXPECT_EQ(1u, mAgent.GetReceivedWithAction("stopTask").size());
}

TEST_F(AgentLinkTest, TaskRequestsNeedTheHeadOfAChain)
{
    std::unique_ptr<GAgentIF> link = MakeLink();
    ASSERT_TRUE(link);
    const boost::shared_ptr<GTaskProxy> front = boost::make_shared<GTaskProxy>();
    const TRecordingPtr back = boost::make_shared<GRecordingProxy>();
    // Gives the client's proxy a predecessor. The link has to put its own proxy at the front, so
    // it refuses a proxy that already has one and leaves both neighbours linked as they were.
    ASSERT_EQ(0u, GTaskProxy::InsertBeforeProxy(front, back));
    GKVMessage request = Request("addFonts");
    EXPECT_EQ(CoreErrorCodes::kInvalidParam, link->SendTaskMessage(request, back));
    EXPECT_EQ(front, back->GetPreviousProxy());
    EXPECT_EQ(back, front->GetNextProxy());
    EXPECT_TRUE(mAgent.GetReceivedWithAction("addFonts").empty());

    // Without a chain the request goes out with a new id and no handlers.
    mAgent.ClearReceived();
    GKVMessage bare = Request("addFonts");
    ASSERT_EQ(0u, link->SendTaskMessage(bare, GTaskProxy::TProxyPtr()));
    EXPECT_TRUE(GUuid::IsValidUUID(bare.GetMessageID()));
    // Waiting for the request first makes that check meaningful, since a task's subscription would
    // have reached the agent before it.
    ASSERT_TRUE(mAgent.WaitForAction("addFonts", 1, 5000));
    EXPECT_TRUE(mAgent.GetReceivedWithAction("registerForNotifications").empty());
}

TEST_F(AgentLinkTest, TaskProxyStatesFollowInitializeAndCleanup)
{
    std::unique_ptr<GAgentIF> link = MakeLink();
    ASSERT_TRUE(link);
    GAgentIFTaskProxy fresh;
    EXPECT_FALSE(fresh.IsInitialized());
    EXPECT_EQ(CoreErrorCodes::kNotInitialized, fresh.Cleanup());
    EXPECT_EQ(CoreErrorCodes::kNotInitialized, fresh.StopTask());

    const boost::shared_ptr<GAgentIFNotificationHandler> other(new GOtherHandler());
    // Link and handler must fit together: a handler without a link, a handler of another type and
    // a link without a handler are all refused, and the proxy stays uninitialized so that a later
    // call can succeed.
    EXPECT_EQ(CoreErrorCodes::kInvalidParam, fresh.Initialize(nullptr, other));
    EXPECT_EQ(CoreErrorCodes::kInvalidParam, fresh.Initialize(link.get(), other));
    EXPECT_EQ(CoreErrorCodes::kInvalidParam, fresh.Initialize(link.get(), boost::shared_ptr<GAgentIFNotificationHandler>()));
    EXPECT_FALSE(fresh.IsInitialized());

    // Detached at once: nothing to stop, nothing to clean.
    EXPECT_EQ(0u, fresh.Initialize(nullptr, boost::shared_ptr<GAgentIFNotificationHandler>()));
    EXPECT_TRUE(fresh.IsInitialized());
    // The state is checked before the arguments: this same pair gave kInvalidParam above, when the
    // proxy was fresh.
    EXPECT_EQ(CoreErrorCodes::kAlreadyInitialized, fresh.Initialize(nullptr, other));
    // With no link the stop fails with kNullPointer, unlike the kNotInitialized of a proxy never
    // set up.
    EXPECT_EQ(CoreErrorCodes::kNullPointer, fresh.StopTask());
    EXPECT_EQ(0u, fresh.Cleanup());
    // Cleanup may be repeated; a second call succeeds instead of falling back to kNotInitialized.
    EXPECT_EQ(0u, fresh.Cleanup());
}

TEST_F(AgentLinkTest, TasksEndWhenTheAgentOrTheLinkGoes)
{
    struct SCase
    {
        const char* what;
        bool agentShutsDown;
        std::string expected;
    };
    const SCase cases[] = {
        {"agent shutdown", true, "finished:fault.shutdown"},
        {"link destroyed", false, "finished:fault.error.GAgentIF::kAgentIFDestroyed"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Every case needs its own link, as the shutdown case leaves its link unusable.
        std::unique_ptr<GAgentIF> link = MakeLink();
        ASSERT_TRUE(link);
        const TRecordingPtr client = boost::make_shared<GRecordingProxy>();
        GKVMessage request;
        ASSERT_TRUE(StartHeldTask(mAgent, *link, client, request));
        // One receiver is expected: the link under test, subscribed to the shutdown notification
        // since it started.
        if (c.agentShutsDown)
            EXPECT_EQ(1u, mAgent.PostNotification("notification.shutdown", nullptr));
        else
            link.reset();
        ASSERT_TRUE(client->WaitFinished());
        EXPECT_EQ(std::vector<std::string>{c.expected}, client->Events());
        EXPECT_FALSE(client->GetPreviousProxy());

        // A shut-down link takes no more tasks, and the chain stays whole.
        if (link)
        {
            // Reached in the shutdown case alone, since reset() left the pointer null in the
            // other. The failed send must also take the link's proxy out of the chain again.
            const TRecordingPtr refused = boost::make_shared<GRecordingProxy>();
            GKVMessage again = Request("replicate");
            EXPECT_EQ(GAgentIF::kShutdown, link->SendTaskMessage(again, refused));
            EXPECT_FALSE(refused->GetPreviousProxy());
        }
        // The fake agent outlives each case, so its unanswered requests are drained; a leftover
        // could satisfy the next case's wait before its own request arrived.
        GKVMessage held;
        while (mAgent.TakeHeld("replicate", held))
        {
        }
    }
}
