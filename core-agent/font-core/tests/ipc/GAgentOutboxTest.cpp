// The outbox's promises, with a delivery the test controls: a recipient
// whose delivery hangs holds up no other recipient, its failure fails what
// waits behind it, and each recipient gets its messages in order.

#include <gtest/gtest.h>

#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "FmTestWait.h"
#include "GAgentOutbox.h"
#include "GIPCSender.h"

namespace
{
// Deliveries as the outbox makes them; those to a recipient whose name
// begins with "stuck" hang until released and then fail as a client that
// took nothing.
class FcScriptedDelivery
{
public:
    TUInt32 Deliver(const std::string& recipient, const std::vector<char>& bytes)
    {
        std::unique_lock<std::mutex> guard(mLock);
        if (recipient.rfind("stuck", 0) == 0)
        {
            ++mStuckDeliveries;
            mChanged.notify_all();
            mChanged.wait(guard, [this] { return mReleased; });
            return GIPCSender::kReceiverDisconnected;
        }
        mDelivered[recipient].push_back(std::string(bytes.begin(), bytes.end()));
        mChanged.notify_all();
        return 0;
    }
    void Release()
    {
        std::lock_guard<std::mutex> guard(mLock);
        mReleased = true;
        mChanged.notify_all();
    }
    // Waits (without a time limit of its own: the test's limit applies)
    // until the recipient has count messages.
    std::vector<std::string> WaitFor(const std::string& recipient, size_t count)
    {
        std::unique_lock<std::mutex> guard(mLock);
        mChanged.wait(guard, [&] { return mDelivered[recipient].size() >= count; });
        return mDelivered[recipient];
    }
    int StuckDeliveries()
    {
        std::lock_guard<std::mutex> guard(mLock);
        return mStuckDeliveries;
    }

private:
    std::mutex mLock;
    std::condition_variable mChanged;
    std::map<std::string, std::vector<std::string>> mDelivered;
    int mStuckDeliveries = 0;
    bool mReleased = false;
};

// Lets every hanging delivery end when the test leaves early, before the
// outbox (declared earlier) waits for its threads.
struct SReleaseAtEnd
{
    FcScriptedDelivery& delivery;
    ~SReleaseAtEnd() { delivery.Release(); }
};

std::vector<char> Bytes(const std::string& text)
{
    return std::vector<char>(text.begin(), text.end());
}
}  // namespace

TEST(GAgentOutboxTest, ARecipientThatTakesNothingHoldsUpOnlyItsOwnMessages)
{
    FcScriptedDelivery delivery;
    std::mutex doneLock;
    std::vector<TUInt32> stuckOutcomes;
    {
        GAgentOutbox outbox([&](const std::string& recipient, const std::vector<char>& bytes, bool)
                            { return delivery.Deliver(recipient, bytes); });
        for (int i = 0; i < 40; ++i)
        {
            ASSERT_EQ(0u, outbox.Queue("stuck", Bytes("reply " + std::to_string(i)), true,
                                       [&](TUInt32 err)
                                       {
                                           std::lock_guard<std::mutex> guard(doneLock);
                                           stuckOutcomes.push_back(err);
                                       }));
        }
        while (delivery.StuckDeliveries() == 0)
            std::this_thread::yield();
        // Every message of the others arrives, in order, while the stuck
        // recipient's first delivery still hangs.
        for (const char* other : {"a", "b"})
            for (int i = 0; i < 50; ++i)
                ASSERT_EQ(0u, outbox.Queue(other, Bytes(std::to_string(i)), i % 2 == 0, nullptr));
        for (const char* other : {"a", "b"})
        {
            const std::vector<std::string> got = delivery.WaitFor(other, 50);
            for (int i = 0; i < 50; ++i)
                EXPECT_EQ(std::to_string(i), got[static_cast<size_t>(i)]) << other;
        }
        EXPECT_EQ(1, delivery.StuckDeliveries());
        delivery.Release();
        ASSERT_EQ(0u, outbox.WaitUntilDelivered(60000));
        // One delivery was tried; the 39 behind it failed with its code.
        EXPECT_EQ(1, delivery.StuckDeliveries());
        std::lock_guard<std::mutex> guard(doneLock);
        ASSERT_EQ(40u, stuckOutcomes.size());
        for (TUInt32 err : stuckOutcomes)
            EXPECT_EQ(GIPCSender::kReceiverDisconnected, err);
    }
}

TEST(GAgentOutboxTest, AFullQueueRefusesMoreAndAStoppedOutboxFailsWhatWaits)
{
    FcScriptedDelivery delivery;
    GAgentOutbox outbox([&](const std::string& recipient, const std::vector<char>& bytes, bool)
                        { return delivery.Deliver(recipient, bytes); });
    // The first message goes to the hanging delivery; the queue behind it
    // fills up to its bound.
    ASSERT_EQ(0u, outbox.Queue("stuck", Bytes("first"), true, nullptr));
    while (delivery.StuckDeliveries() == 0)
        std::this_thread::yield();
    for (size_t i = 0; i < GAgentOutbox::kMaxQueuedMessages; ++i)
        ASSERT_EQ(0u, outbox.Queue("stuck", Bytes("x"), false, nullptr));
    EXPECT_EQ(GAgentOutbox::kQueueFull, outbox.Queue("stuck", Bytes("one more"), false, nullptr));
    // Another recipient is not refused.
    EXPECT_EQ(0u, outbox.Queue("a", Bytes("fine"), false, nullptr));
    EXPECT_EQ(std::vector<std::string>{"fine"}, delivery.WaitFor("a", 1));

    delivery.Release();
    outbox.Stop();
    EXPECT_EQ(CoreErrorCodes::kStopped, outbox.Queue("a", Bytes("late"), false, nullptr));
}

TEST(GAgentOutboxTest, ALaneWaitsBehindItsOwnRecipientsOnlyAndAFailureFailsOnlyItsRecipient)
{
    FcScriptedDelivery delivery;
    std::mutex doneLock;
    std::map<std::string, std::vector<TUInt32>> outcomes;
    GAgentOutbox outbox([&](const std::string& recipient, const std::vector<char>& bytes, bool)
                        { return delivery.Deliver(recipient, bytes); });
    SReleaseAtEnd releaseAtEnd{delivery};
    const auto noting = [&](const std::string& what)
    {
        return [&, what](TUInt32 err)
        {
            std::lock_guard<std::mutex> guard(doneLock);
            outcomes[what].push_back(err);
        };
    };
    // One connection's lane: two recipients, one of which hangs.
    for (int i = 0; i < 2; ++i)
    {
        ASSERT_EQ(0u, outbox.Queue("connection 1", "stuck", Bytes("s" + std::to_string(i)), true, noting("stuck")));
        ASSERT_EQ(0u, outbox.Queue("connection 1", "x", Bytes("x" + std::to_string(i)), true, noting("x")));
    }
    while (delivery.StuckDeliveries() == 0)
        std::this_thread::yield();
    // Another connection's lane is not held.
    for (int i = 0; i < 10; ++i)
        ASSERT_EQ(0u, outbox.Queue("connection 2", "y", Bytes(std::to_string(i)), false, nullptr));
    EXPECT_EQ(10u, delivery.WaitFor("y", 10).size());
    EXPECT_TRUE(delivery.WaitFor("x", 0).empty()) << "x went past the message queued before it in its lane";

    delivery.Release();
    ASSERT_EQ(0u, outbox.WaitUntilDelivered(60000));
    EXPECT_EQ((std::vector<std::string>{"x0", "x1"}), delivery.WaitFor("x", 2));
    EXPECT_EQ(1, delivery.StuckDeliveries());
    std::lock_guard<std::mutex> guard(doneLock);
    EXPECT_EQ((std::vector<TUInt32>{GIPCSender::kReceiverDisconnected, GIPCSender::kReceiverDisconnected}),
              outcomes["stuck"]);
    EXPECT_EQ((std::vector<TUInt32>{0u, 0u}), outcomes["x"]);
}

TEST(GAgentOutboxTest, LanesThatHangTakeAThreadEachAndHoldUpNoOtherLane)
{
    FcScriptedDelivery delivery;
    GAgentOutbox outbox([&](const std::string& recipient, const std::vector<char>& bytes, bool)
                        { return delivery.Deliver(recipient, bytes); });
    SReleaseAtEnd releaseAtEnd{delivery};
    // More hanging lanes than a fixed few threads would serve.
    constexpr int kHanging = 40;
    for (int i = 0; i < kHanging; ++i)
        ASSERT_EQ(0u, outbox.Queue("lane " + std::to_string(i), "stuck " + std::to_string(i), Bytes("s"), true,
                                   nullptr));
    ASSERT_TRUE(EventuallyTrue([&] { return delivery.StuckDeliveries() == kHanging; }, 10000))
        << delivery.StuckDeliveries() << " of " << kHanging << " hanging lanes were taken";
    ASSERT_EQ(0u, outbox.Queue("lane free", "a", Bytes("fine"), true, nullptr));
    EXPECT_EQ(std::vector<std::string>{"fine"}, delivery.WaitFor("a", 1));
    EXPECT_LE(outbox.GetThreadCount(), GAgentOutbox::kMaxDeliveryThreads);
    delivery.Release();
    ASSERT_EQ(0u, outbox.WaitUntilDelivered(60000));
}

TEST(GAgentOutboxTest, TheWholeOutboxIsBoundedButEveryLanesFirstMessagePasses)
{
    FcScriptedDelivery delivery;
    GAgentOutbox outbox([&](const std::string& recipient, const std::vector<char>& bytes, bool)
                        { return delivery.Deliver(recipient, bytes); });
    SReleaseAtEnd releaseAtEnd{delivery};
    // Lanes whose first delivery hangs, each filled to its own bound, until
    // the whole holds its bound.
    const size_t lanes = GAgentOutbox::kMaxTotalQueuedMessages / GAgentOutbox::kMaxQueuedMessages;
    for (size_t lane = 0; lane < lanes; ++lane)
        ASSERT_EQ(0u, outbox.Queue("full " + std::to_string(lane), "stuck " + std::to_string(lane), Bytes("first"),
                                   true, nullptr));
    while (delivery.StuckDeliveries() < static_cast<int>(lanes))
        std::this_thread::yield();
    for (size_t lane = 0; lane < lanes; ++lane)
        for (size_t i = 0; i < GAgentOutbox::kMaxQueuedMessages; ++i)
            ASSERT_EQ(0u, outbox.Queue("full " + std::to_string(lane), "stuck " + std::to_string(lane), Bytes("x"),
                                       false, nullptr));

    // One more lane, its delivery hanging too: the first message that waits
    // in it passes the whole's bound, the next is one too many.
    ASSERT_EQ(0u, outbox.Queue("another", "stuck another", Bytes("b0"), false, nullptr));
    while (delivery.StuckDeliveries() < static_cast<int>(lanes) + 1)
        std::this_thread::yield();
    EXPECT_EQ(0u, outbox.Queue("another", "stuck another", Bytes("b1"), false, nullptr));
    EXPECT_EQ(GAgentOutbox::kQueueFull, outbox.Queue("another", "stuck another", Bytes("b2"), false, nullptr));
    ASSERT_EQ(0u, outbox.Queue("a reply", "a", Bytes("fine"), true, nullptr));
    EXPECT_EQ(std::vector<std::string>{"fine"}, delivery.WaitFor("a", 1));

    delivery.Release();
    outbox.Stop();
}

TEST(GAgentOutboxTest, AMessageQueuedFirstGoesBeforeEveryWaitingLaneThoughEveryThreadHangs)
{
    FcScriptedDelivery delivery;
    GAgentOutbox outbox([&](const std::string& recipient, const std::vector<char>& bytes, bool)
                        { return delivery.Deliver(recipient, bytes); });
    SReleaseAtEnd releaseAtEnd{delivery};
    const int threads = static_cast<int>(GAgentOutbox::kMaxDeliveryThreads);
    for (int i = 0; i < threads + 20; ++i)
        ASSERT_EQ(0u, outbox.Queue("lane " + std::to_string(i), "stuck " + std::to_string(i), Bytes("s"), true,
                                   nullptr));
    ASSERT_TRUE(EventuallyTrue([&] { return delivery.StuckDeliveries() == threads; }, 10000));
    // The stop's own answer, behind an earlier reply of its lane.
    ASSERT_EQ(0u, outbox.Queue("requester", "a", Bytes("earlier"), true, nullptr));
    ASSERT_EQ(0u, outbox.Queue("requester", "a", Bytes("last"), true, nullptr, true));
    // A waiting lane taken before it would hang its thread as well.
    EXPECT_EQ((std::vector<std::string>{"earlier", "last"}), delivery.WaitFor("a", 2));
}

TEST(GAgentOutboxTest, ALaneFilledWithARecipientsMessagesBehindAHangingOneHoldsUpNoOtherLaneToIt)
{
    FcScriptedDelivery delivery;
    GAgentOutbox outbox([&](const std::string& recipient, const std::vector<char>& bytes, bool)
                        { return delivery.Deliver(recipient, bytes); });
    SReleaseAtEnd releaseAtEnd{delivery};
    // One connection's lane: a message to a receiver that never answers,
    // and behind it as many to the victim as the lane holds.
    ASSERT_EQ(0u, outbox.Queue("connection 1", "stuck", Bytes("hangs"), true, nullptr));
    ASSERT_TRUE(EventuallyTrue([&] { return delivery.StuckDeliveries() == 1; }));
    for (size_t i = 0; i < GAgentOutbox::kMaxQueuedMessages; ++i)
        ASSERT_EQ(0u, outbox.Queue("connection 1", "victim", Bytes("x"), false, nullptr));
    EXPECT_EQ(GAgentOutbox::kQueueFull, outbox.Queue("connection 1", "victim", Bytes("x"), false, nullptr));
    // The victim's own connection is neither refused nor put behind them.
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(0u, outbox.Queue("connection 2", "victim", Bytes("own " + std::to_string(i)), true, nullptr)) << i;
    EXPECT_EQ((std::vector<std::string>{"own 0", "own 1", "own 2"}), delivery.WaitFor("victim", 3));
    EXPECT_EQ(1, delivery.StuckDeliveries());
}

TEST(GAgentOutboxTest, OneRecipientsLanesTakeNoMoreThanTheirShare)
{
    FcScriptedDelivery delivery;
    GAgentOutbox outbox([&](const std::string& recipient, const std::vector<char>& bytes, bool)
                        { return delivery.Deliver(recipient, bytes); });
    SReleaseAtEnd releaseAtEnd{delivery};
    for (size_t i = 0; i < GAgentOutbox::kMaxLanesPerRecipient; ++i)
        ASSERT_EQ(0u, outbox.Queue("connection " + std::to_string(i), "stuck", Bytes("x"), true, nullptr)) << i;
    EXPECT_EQ(GAgentOutbox::kQueueFull, outbox.Queue("connection more", "stuck", Bytes("x"), true, nullptr));
    // A lane already there still takes more; another recipient a lane of its own.
    EXPECT_EQ(0u, outbox.Queue("connection 0", "stuck", Bytes("y"), true, nullptr));
    ASSERT_EQ(0u, outbox.Queue("connection more", "a", Bytes("fine"), true, nullptr));
    EXPECT_EQ(std::vector<std::string>{"fine"}, delivery.WaitFor("a", 1));
}

// A delivery that says its code later from a thread of its own, as the
// agent's delivery loop does: every message's completion comes, in order,
// for lanes of exactly one turn, of several turns and of one message, while
// a thousand recipients never answer.
TEST(GAgentOutboxTest, AnAsynchronousDeliveryCompletesEveryMessageWhateverTheLengthOfItsLane)
{
    std::mutex lock;
    std::condition_variable changed;
    // Deliveries started and not ended, with their completions.
    std::vector<std::pair<std::string, GAgentOutbox::TFinished>> started;
    bool stop = false;
    std::thread finisher(
        [&]
        {
            std::unique_lock<std::mutex> guard(lock);
            while (!stop)
            {
                std::vector<std::pair<std::string, GAgentOutbox::TFinished>> ending;
                for (auto it = started.begin(); it != started.end();)
                {
                    // A recipient whose name says so never answers.
                    if (it->first.rfind("silent", 0) == 0)
                        ++it;
                    else
                    {
                        ending.push_back(std::move(*it));
                        it = started.erase(it);
                    }
                }
                guard.unlock();
                for (auto& delivery : ending)
                    delivery.second(0);
                guard.lock();
                changed.wait_for(guard, std::chrono::milliseconds(5));
            }
        });
    std::map<std::string, std::vector<std::string>> outcomes;
    {
        GAgentOutbox outbox(GAgentOutbox::SAsyncDelivery(),
                            [&](const std::string& recipient, GAgentOutbox::TBytes, bool, GAgentOutbox::TFinished done)
                            {
                                std::lock_guard<std::mutex> guard(lock);
                                started.emplace_back(recipient, std::move(done));
                                changed.notify_all();
                            });
        for (int i = 0; i < 1000; ++i)
            ASSERT_EQ(0u, outbox.Queue("silent " + std::to_string(i), Bytes("x"), true, nullptr));
        const size_t turn = GAgentOutbox::kMessagesPerTurn;
        const std::map<std::string, size_t> lengths = {{"one turn", turn}, {"three turns and one", 3 * turn + 1},
                                                       {"one message", 1}};
        for (const auto& lane : lengths)
            for (size_t i = 0; i < lane.second; ++i)
                ASSERT_EQ(0u, outbox.Queue(lane.first, Bytes(std::to_string(i)), i % 2 == 0,
                                           [&, name = lane.first, i](TUInt32 err)
                                           {
                                               std::lock_guard<std::mutex> guard(lock);
                                               outcomes[name].push_back(std::to_string(i) + ":" + std::to_string(err));
                                           }));
        for (const auto& lane : lengths)
        {
            ASSERT_TRUE(EventuallyTrue(
                [&]
                {
                    std::lock_guard<std::mutex> guard(lock);
                    return outcomes[lane.first].size() == lane.second;
                },
                10000))
                << lane.first;
            std::lock_guard<std::mutex> guard(lock);
            for (size_t i = 0; i < lane.second; ++i)
                EXPECT_EQ(std::to_string(i) + ":0", outcomes[lane.first][i]) << lane.first;
        }
        outbox.Stop();
        // What the silent recipients still owe ends with the codes given later.
        std::vector<std::pair<std::string, GAgentOutbox::TFinished>> owed;
        {
            std::lock_guard<std::mutex> guard(lock);
            owed.swap(started);
        }
        EXPECT_EQ(1000u, owed.size());
        for (auto& delivery : owed)
            delivery.second(CoreErrorCodes::kStopped);
    }
    {
        std::lock_guard<std::mutex> guard(lock);
        stop = true;
        changed.notify_all();
    }
    finisher.join();
}

// A lane that ends exactly where a turn ends, whatever the length: its last
// message's completion comes like the others'. The first delivery ends
// later, from another thread, once the whole lane is queued; the next ones
// end inside the call that starts them, as a delivery loop that is quick
// may end them.
TEST(GAgentOutboxTest, ALaneEndingWithItsTurnCompletesItsLastMessage)
{
    const size_t turn = GAgentOutbox::kMessagesPerTurn;
    for (const size_t length : {turn / 2, turn / 2 + 1, turn / 2 + 2, turn, turn + 1})
    {
        SCOPED_TRACE(std::to_string(length) + " messages");
        std::mutex lock;
        size_t completed = 0;
        GAgentOutbox::TFinished first;
        GAgentOutbox outbox(GAgentOutbox::SAsyncDelivery(),
                            [&](const std::string&, GAgentOutbox::TBytes, bool, GAgentOutbox::TFinished done)
                            {
                                {
                                    std::lock_guard<std::mutex> guard(lock);
                                    if (!first)
                                    {
                                        first = std::move(done);
                                        return;
                                    }
                                }
                                done(0);
                            });
        for (size_t i = 0; i < length; ++i)
            ASSERT_EQ(0u, outbox.Queue("lane", Bytes(std::to_string(i)), true,
                                       [&](TUInt32)
                                       {
                                           std::lock_guard<std::mutex> guard(lock);
                                           ++completed;
                                       }));
        ASSERT_TRUE(EventuallyTrue(
            [&]
            {
                std::lock_guard<std::mutex> guard(lock);
                return static_cast<bool>(first);
            }));
        std::thread([&] { first(0); }).join();
        EXPECT_EQ(0u, outbox.WaitUntilDelivered(5000));
        std::lock_guard<std::mutex> guard(lock);
        EXPECT_EQ(length, completed);
    }
}
