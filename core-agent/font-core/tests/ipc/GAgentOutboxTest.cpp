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

#include "GAgentOutbox.h"
#include "GIPCSender.h"

namespace
{
// Deliveries as the outbox makes them; "stuck" hangs until released and
// then fails as a client that took nothing.
class FcScriptedDelivery
{
public:
    TUInt32 Deliver(const std::string& recipient, const std::vector<char>& bytes)
    {
        std::unique_lock<std::mutex> guard(mLock);
        if (recipient == "stuck")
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
