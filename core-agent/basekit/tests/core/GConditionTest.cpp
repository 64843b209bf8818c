#include "GCondition.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "FmTestWait.h"

namespace
{
using Clock = std::chrono::steady_clock;
}  // namespace

TEST(GConditionTest, FreshConditionTimedWaitOfZeroTimesOutAtOnce)
{
    GCondition condition;
    // The fastest of a few tries: one try can be preempted on a loaded
    // machine, a wait that really blocks makes every try slow.
    long long fastest = -1;
    for (int attempt = 0; attempt < 5; ++attempt)
    {
        const auto start = Clock::now();
        EXPECT_EQ(GTimedWaitable::kWaitTimedOutErr, condition.TimedWait(0));
        const long long elapsed = MsSince(start);
        if (fastest < 0 || elapsed < fastest)
            fastest = elapsed;
    }
    EXPECT_LT(fastest, 50);
}

TEST(GConditionTest, TimedWaitWaitsForTheWholeLimit)
{
    GCondition condition;
    const auto start = Clock::now();
    EXPECT_EQ(GTimedWaitable::kWaitTimedOutErr, condition.TimedWait(100));
    const long long elapsed = MsSince(start);
    EXPECT_GE(elapsed, 100);
    EXPECT_LT(elapsed, 1000);
}

TEST(GConditionTest, EarlySignalLetsWaitPassWithoutConsumingButTimedWaitConsumesIt)
{
    GCondition condition;
    ASSERT_EQ(0u, condition.Signal());
    EXPECT_EQ(0u, condition.Wait());
    EXPECT_EQ(0u, condition.Wait());
    EXPECT_EQ(0u, condition.TimedWait(0));
    EXPECT_EQ(GTimedWaitable::kWaitTimedOutErr, condition.TimedWait(0));
}

TEST(GConditionTest, SignalArrivingBeforeTheDeadlineEndsTimedWait)
{
    GCondition condition;
    std::thread signaller([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        condition.Signal();
    });
    const auto start = Clock::now();
    EXPECT_EQ(0u, condition.TimedWait(5000));
    EXPECT_LT(MsSince(start), 2000);
    signaller.join();
    // The waiter that woke consumed the signal.
    EXPECT_EQ(GTimedWaitable::kWaitTimedOutErr, condition.TimedWait(0));
}

TEST(GConditionTest, OneSignalReleasesOneOfTwoWaiters)
{
    GCondition condition;
    std::atomic<int> released{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 2; ++i)
        waiters.emplace_back([&] {
            EXPECT_EQ(0u, condition.Wait());
            ++released;
        });
    // Both must be blocked before the signal: a Wait that finds the event
    // already set passes without consuming it.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));

    ASSERT_EQ(0u, condition.Signal());
    EXPECT_TRUE(EventuallyTrue([&] { return released.load() == 1; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(1, released.load());

    ASSERT_EQ(0u, condition.Signal());
    EXPECT_TRUE(EventuallyTrue([&] { return released.load() == 2; }));
    for (auto& waiter : waiters)
        waiter.join();
}

TEST(GConditionTest, BroadcastReleasesEveryWaiterAndStaysSetUntilReset)
{
    GCondition condition;
    std::atomic<int> released{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 3; ++i)
        waiters.emplace_back([&] {
            EXPECT_EQ(0u, condition.Wait());
            ++released;
        });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_EQ(0u, condition.Broadcast());
    for (auto& waiter : waiters)
        waiter.join();
    EXPECT_EQ(3, released.load());

    // Manual mode: even TimedWait does not consume it.
    EXPECT_EQ(0u, condition.Wait());
    EXPECT_EQ(0u, condition.TimedWait(0));
    EXPECT_EQ(0u, condition.TimedWait(0));

    EXPECT_EQ(0u, condition.Reset());
    EXPECT_EQ(GTimedWaitable::kWaitTimedOutErr, condition.TimedWait(20));
    // Back to auto-reset.
    ASSERT_EQ(0u, condition.Signal());
    EXPECT_EQ(0u, condition.TimedWait(0));
    EXPECT_EQ(GTimedWaitable::kWaitTimedOutErr, condition.TimedWait(0));
}

// A waiter woken without the event (here: another thread took it first) must
// go back to waiting, never report success. Each signal is consumed once.
TEST(GConditionTest, EverySignalIsConsumedExactlyOnceUnderContention)
{
    GCondition condition;
    const int kSignals = 2000;
    std::atomic<bool> signallingDone{false};
    std::atomic<int> waiterSuccesses{0};
    std::atomic<int> stealerSuccesses{0};

    std::vector<std::thread> waiters;
    for (int i = 0; i < 3; ++i)
        waiters.emplace_back([&] {
            while (!signallingDone.load())
            {
                const TUInt32 result = condition.TimedWait(2);
                if (result == 0)
                    ++waiterSuccesses;
                else
                    EXPECT_EQ(GTimedWaitable::kWaitTimedOutErr, result);
            }
        });
    std::thread signaller([&] {
        for (int i = 0; i < kSignals; ++i)
        {
            condition.Signal();
            // Race the woken waiter for the event it was woken for.
            if (condition.TimedWait(0) == 0)
                ++stealerSuccesses;
        }
        signallingDone.store(true);
    });
    signaller.join();
    for (auto& waiter : waiters)
        waiter.join();
    const int leftOver = condition.TimedWait(0) == 0 ? 1 : 0;
    EXPECT_EQ(kSignals, waiterSuccesses.load() + stealerSuccesses.load() + leftOver);
}
