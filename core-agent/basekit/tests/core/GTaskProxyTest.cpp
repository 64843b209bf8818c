/*
 * Checks how GTaskProxy objects form a chain in which progress, errors and results travel from the
 * front to the back, while stop requests travel from the back to the front. InsertBeforeProxy and
 * InsertAfterProxy link a new proxy to one already in place and give it that proxy's task ID;
 * RemoveProxy takes one out and joins its neighbours. A proxy keeps its next one alive but not its
 * previous one, so a chain lasts as long as someone holds its front. RecordingProxy and FrontProxy
 * stand at the two ends to show what arrives there.
 */
#include "GTaskProxy.h"

#include "CoreErrorCodes.h"
#include "GUuid.h"
#include "GLogCapture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace
{
typedef GTaskProxy::TProxyPtr TProxyPtr;

std::string TaskID(const TProxyPtr& proxy)
{
    // GetTaskID writes into its argument, so this wrapper lets a task ID be used directly inside
    // an expectation.
    std::string id;
    proxy->GetTaskID(id);
    return id;
}

TProxyPtr NewProxy()
{
    return TProxyPtr(new GTaskProxy);
}

// The caller's proxy at the back: records what reaches it.
class RecordingProxy : public GTaskProxy
{
public:
    void HandleTaskStarted() override
    {
        // Notifications arrive on the delivering thread while the test reads the fields from its
        // own, so both sides take this mutex.
        std::lock_guard<std::mutex> guard(mutex);
        ++started;
    }
    void HandleProgressNotification(const GProgressInfo& progress) override
    {
        unsigned int value = 0;
        progress.GetValue(value);
        std::lock_guard<std::mutex> guard(mutex);
        // Both vectors grow under one lock, so equal indexes belong to the same notification.
        values.push_back(value);
        threads.push_back(std::this_thread::get_id());
    }
    void HandleError(const GErrorInfo&) override
    {
        std::lock_guard<std::mutex> guard(mutex);
        ++errors;
    }
    void HandleTaskFinished(const GErrorInfo& outcome) override
    {
        std::string code;
        outcome.GetErrorCode(code);
        // The code and the flag are set under one lock, so a waiter that sees finished also sees
        // the final code.
        std::lock_guard<std::mutex> guard(mutex);
        finishedCode = code;
        finished = true;
        condition.notify_all();
    }

    std::mutex mutex;
    std::condition_variable condition;
    int started = 0;
    int errors = 0;
    bool finished = false;
    std::string finishedCode;
    std::vector<unsigned int> values;
    std::vector<std::thread::id> threads;
};

// The agent link's proxy at the front: receives stop requests.
class FrontProxy : public GTaskProxy
{
public:
    explicit FrontProxy(TUInt32 code) : stopCode(code) {}
    TUInt32 StopTask() override
    {
        // The thread ID is written before the atomic flag, so a thread that reads the flag as true
        // can read the ID without a race.
        stopThread = std::this_thread::get_id();
        stopRequested = true;
        return stopCode;
    }
    TUInt32 stopCode;
    std::atomic<bool> stopRequested{false};
    std::thread::id stopThread;
};
} // namespace

TEST(GTaskProxy, NewProxiesCarryDistinctUuidTaskIDs)
{
    const TProxyPtr a = NewProxy(), b = NewProxy();
    EXPECT_TRUE(GUuid::IsValidUUID(TaskID(a)));
    // A UUID in text form has 32 hexadecimal digits and 4 hyphens.
    EXPECT_EQ(TaskID(a).size(), 36u);
    EXPECT_NE(TaskID(a), TaskID(b));
    a->SetTaskID("my-id");
    EXPECT_EQ(TaskID(a), "my-id");
}

TEST(GTaskProxy, InsertBeforeBuildsTheChainFrontToBackWithOneTaskID)
{
    const TProxyPtr a = NewProxy(), b = NewProxy(), c = NewProxy();
    const std::string idA = TaskID(a);
    // The first argument is the new proxy and the second the one already in place, so the two
    // calls build c, b, a from front to back. The ID spreads from a to b and from there to c.
    ASSERT_EQ(GTaskProxy::InsertBeforeProxy(b, a), 0u);
    ASSERT_EQ(GTaskProxy::InsertBeforeProxy(c, b), 0u);
    EXPECT_EQ(TaskID(b), idA);
    EXPECT_EQ(TaskID(c), idA);
    EXPECT_EQ(c->GetNextProxy(), b);
    EXPECT_EQ(b->GetNextProxy(), a);
    EXPECT_EQ(a->GetNextProxy(), TProxyPtr());
    EXPECT_EQ(a->GetPreviousProxy(), b);
    EXPECT_EQ(b->GetPreviousProxy(), c);
    EXPECT_EQ(c->GetPreviousProxy(), TProxyPtr());

    // Before a middle proxy: between it and its previous one.
    const TProxyPtr m = NewProxy();
    // Here b already has a previous proxy, so the links on both sides of m must be set: c to m and
    // m to b, forward and backward.
    ASSERT_EQ(GTaskProxy::InsertBeforeProxy(m, b), 0u);
    EXPECT_EQ(c->GetNextProxy(), m);
    EXPECT_EQ(m->GetNextProxy(), b);
    EXPECT_EQ(b->GetPreviousProxy(), m);
    EXPECT_EQ(m->GetPreviousProxy(), c);

    // After the back: the new back.
    const TProxyPtr z = NewProxy();
    ASSERT_EQ(GTaskProxy::InsertAfterProxy(z, a), 0u);
    EXPECT_EQ(a->GetNextProxy(), z);
    EXPECT_EQ(z->GetPreviousProxy(), a);
    EXPECT_EQ(TaskID(z), idA);
}

TEST(GTaskProxy, RefusesBadInsertionsAndChangesNothing)
{
    // The refusals are logged, and the capture lets the test tell which condition failed, since
    // all of them return the same code.
    GSharedLogCapture capture(GLogger::kLoggingLevel_Debug);
    const TProxyPtr a = NewProxy(), b = NewProxy(), c = NewProxy();
    ASSERT_EQ(GTaskProxy::InsertBeforeProxy(b, a), 0u);
    const std::string idC = TaskID(c);

    // Linking a proxy to itself would make a loop in which notifications and stop requests go
    // round without end.
    EXPECT_EQ(GTaskProxy::InsertBeforeProxy(c, c), CoreErrorCodes::kInvalidParam);
    EXPECT_EQ(capture.CountContaining("!(proxy != beforeProxy)"), 1u);
    EXPECT_EQ(GTaskProxy::InsertAfterProxy(c, c), CoreErrorCodes::kInvalidParam);
    EXPECT_EQ(capture.CountContaining("!(proxy != afterProxy)"), 1u);
    EXPECT_EQ(GTaskProxy::InsertBeforeProxy(b, c), CoreErrorCodes::kInvalidParam); // b has a next
    EXPECT_EQ(GTaskProxy::InsertAfterProxy(a, c), CoreErrorCodes::kInvalidParam);  // a has a previous
    EXPECT_EQ(GTaskProxy::InsertBeforeProxy(TProxyPtr(), c), CoreErrorCodes::kInvalidParam);
    EXPECT_EQ(GTaskProxy::InsertBeforeProxy(c, TProxyPtr()), CoreErrorCodes::kInvalidParam);
    EXPECT_EQ(GTaskProxy::InsertAfterProxy(c, TProxyPtr()), CoreErrorCodes::kInvalidParam);
    EXPECT_EQ(GTaskProxy::RemoveProxy(TProxyPtr()), CoreErrorCodes::kInvalidParam);

    // The refusals must come before any change: c keeps its own ID, and the chain of b and a is
    // still linked both ways.
    EXPECT_EQ(TaskID(c), idC);
    EXPECT_EQ(b->GetNextProxy(), a);
    EXPECT_EQ(a->GetPreviousProxy(), b);
    EXPECT_EQ(c->GetNextProxy(), TProxyPtr());
}

TEST(GTaskProxy, AProxyWhosePreviousProxyDiedCanBeInsertedAgain)
{
    const TProxyPtr a = NewProxy(), other = NewProxy();
    {
        // This block holds the only owning reference to front. When it ends front dies, and a is
        // left with no previous proxy, so it may be placed behind another one.
        const TProxyPtr front = NewProxy();
        ASSERT_EQ(GTaskProxy::InsertBeforeProxy(front, a), 0u);
    }
    EXPECT_EQ(a->GetPreviousProxy(), TProxyPtr());
    EXPECT_EQ(GTaskProxy::InsertAfterProxy(a, other), 0u);
    EXPECT_EQ(other->GetNextProxy(), a);
}

TEST(GTaskProxy, RemoveProxyJoinsNeighboursAndRenewsTheTaskID)
{
    const TProxyPtr lone = NewProxy();
    const std::string loneID = TaskID(lone);
    // Removing a proxy that is in no chain succeeds and keeps its ID, as there is no chain to part
    // from.
    EXPECT_EQ(GTaskProxy::RemoveProxy(lone), 0u);
    EXPECT_EQ(TaskID(lone), loneID);

    const TProxyPtr a = NewProxy(), b = NewProxy(), c = NewProxy();
    ASSERT_EQ(GTaskProxy::InsertBeforeProxy(b, a), 0u);
    ASSERT_EQ(GTaskProxy::InsertBeforeProxy(c, b), 0u);
    const std::string chainID = TaskID(a);

    EXPECT_EQ(GTaskProxy::RemoveProxy(b), 0u); // middle
    EXPECT_EQ(c->GetNextProxy(), a);
    EXPECT_EQ(a->GetPreviousProxy(), c);
    EXPECT_EQ(b->GetNextProxy(), TProxyPtr());
    EXPECT_EQ(b->GetPreviousProxy(), TProxyPtr());
    // The removed proxy gets a fresh ID; with the old one it would still pass for a member of the
    // chain it left.
    EXPECT_NE(TaskID(b), chainID);
    EXPECT_TRUE(GUuid::IsValidUUID(TaskID(b)));

    EXPECT_EQ(GTaskProxy::RemoveProxy(c), 0u); // front
    EXPECT_EQ(a->GetPreviousProxy(), TProxyPtr());
    EXPECT_NE(TaskID(c), chainID);
    // The proxy that stays behind keeps the chain's ID, even after all the others have been
    // removed.
    EXPECT_EQ(TaskID(a), chainID);
}

TEST(GTaskProxy, NotificationsTravelToTheBackAndAreDroppedAfterIt)
{
    GSharedLogCapture capture(GLogger::kLoggingLevel_Debug);
    const TProxyPtr a = NewProxy(), b = NewProxy(), c = NewProxy();
    ASSERT_EQ(GTaskProxy::InsertBeforeProxy(b, a), 0u);
    ASSERT_EQ(GTaskProxy::InsertBeforeProxy(c, b), 0u);
    // Drops what the insertions may have logged, so that the counts below concern the notification
    // alone.
    capture.Clear();
    GProgressInfo progress;
    progress.SetValue(1);
    c->HandleProgressNotification(progress);
    // The notification passes three proxies but leaves one line: only the back finds no next
    // proxy, and it drops the notification with a Debug entry.
    EXPECT_EQ(capture.CountContaining("(proxy) == NULL"), 1u);
    EXPECT_EQ(capture.CountContaining("[Debug]"), 1u);
}

TEST(GTaskProxy, StopTaskReachesTheFrontOrIsANullPointer)
{
    const TProxyPtr lone = NewProxy();
    // The base StopTask passes the request to the previous proxy, and without one it returns
    // kNullPointer.
    EXPECT_EQ(lone->StopTask(), CoreErrorCodes::kNullPointer);

    boost::shared_ptr<FrontProxy> front(new FrontProxy(CoreErrorCodes::kStopped));
    const TProxyPtr middle = NewProxy(), back = NewProxy();
    ASSERT_EQ(GTaskProxy::InsertBeforeProxy(middle, back), 0u);
    ASSERT_EQ(GTaskProxy::InsertBeforeProxy(front, middle), 0u);
    // The request goes from back through middle to front, whose override answers it, and the
    // answer returns unchanged along the same way.
    EXPECT_EQ(back->StopTask(), CoreErrorCodes::kStopped);
    EXPECT_TRUE(front->stopRequested);
}

TEST(GTaskProxy, ChainCarriesProgressForwardAndStopBackwardAcrossThreads)
{
    // The caller builds its chain: its own proxy at the back, a facade proxy
    // and the agent link's proxy in front of it.
    boost::shared_ptr<RecordingProxy> caller(new RecordingProxy);
    const TProxyPtr facade = NewProxy();
    boost::shared_ptr<FrontProxy> agentLink(new FrontProxy(0));
    ASSERT_EQ(GTaskProxy::InsertBeforeProxy(facade, caller), 0u);
    ASSERT_EQ(GTaskProxy::InsertBeforeProxy(agentLink, facade), 0u);
    EXPECT_EQ(TaskID(agentLink), TaskID(caller));

    // The thread that receives the agent's messages delivers to the front;
    // it keeps only its own reference to the front proxy.
    TProxyPtr deliveryFront = agentLink;
    std::thread delivery([deliveryFront] {
        deliveryFront->HandleTaskStarted();
        for (unsigned int i = 1; i <= 50; ++i)
        {
            GProgressInfo progress;
            progress.SetMinimum(0);
            progress.SetMaximum(50);
            progress.SetValue(i);
            deliveryFront->HandleProgressNotification(progress);
        }
        GErrorInfo problem;
        problem.SetErrorCode("GFile::kOpenFailed");
        deliveryFront->HandleError(problem);
        GErrorInfo outcome;
        outcome.SetErrorCode("success.ok");
        deliveryFront->HandleTaskFinished(outcome);
    });

    // Meanwhile the caller asks, from its own thread, to stop the task.
    std::thread stopper([caller] { EXPECT_EQ(caller->StopTask(), 0u); });
    // Joining first means the request has finished, so the flag below can be checked without
    // waiting.
    stopper.join();
    EXPECT_TRUE(agentLink->stopRequested);

    // The caller drops its hold on the front while notifications may still
    // be travelling: the delivery thread's reference keeps the chain alive.
    agentLink.reset();
    delivery.join();

    std::unique_lock<std::mutex> lock(caller->mutex);
    // The delivery thread has been joined, so the result should already be there. The lock is then
    // held for the reads that follow.
    ASSERT_TRUE(caller->condition.wait_for(lock, std::chrono::seconds(10), [&] { return caller->finished; }));
    EXPECT_EQ(caller->started, 1);
    EXPECT_EQ(caller->errors, 1);
    EXPECT_EQ(caller->finishedCode, "success.ok");
    ASSERT_EQ(caller->values.size(), 50u);
    // Fifty values in rising order show that no notification was lost, doubled or overtaken on its
    // way through the chain.
    for (unsigned int i = 0; i < 50; ++i)
        EXPECT_EQ(caller->values[i], i + 1);
    // Notifications are handled on the thread that delivers them, not handed over to the thread
    // that built the chain.
    EXPECT_NE(caller->threads.front(), std::this_thread::get_id());
}

TEST(GTaskProxy, ReleasingTheFrontDestroysTheChainBehindIt)
{
    // A weak pointer watches middle without keeping it alive, so it can show when the chain lets
    // go of it.
    boost::weak_ptr<GTaskProxy> weakMiddle;
    const TProxyPtr back = NewProxy();
    {
        TProxyPtr front = NewProxy(), middle = NewProxy();
        ASSERT_EQ(GTaskProxy::InsertBeforeProxy(middle, back), 0u);
        ASSERT_EQ(GTaskProxy::InsertBeforeProxy(front, middle), 0u);
        weakMiddle = middle;
    }
    // With front gone, nothing owns middle any more. The proxy at the back survives because the
    // test holds it directly.
    EXPECT_TRUE(weakMiddle.expired());
    EXPECT_EQ(back->GetPreviousProxy(), TProxyPtr()); // it now behaves as a front
    EXPECT_EQ(back->StopTask(), CoreErrorCodes::kNullPointer);
}
