/*
 * Checks the counting and timing of GSemaphore and the meeting point of GBarrier, using real
 * threads and a steady clock. Post adds a unit, and Wait or TimedWait takes one and returns 0;
 * TimedWait gives kWaitTimedOutErr if its limit in milliseconds passes first. A barrier holds its
 * callers until the number of threads given to its constructor have called Wait, and lets later
 * callers through.
 */
#include "GBarrier.h"
#include "GSemaphore.h"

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

TEST(GSemaphoreTest, EmptySemaphoreTimesOutAfterTheLimit)
{
    GSemaphore semaphore(0);
    const auto start = Clock::now();
    EXPECT_EQ(GTimedWaitable::kWaitTimedOutErr, semaphore.TimedWait(100));
    const long long elapsed = MsSince(start);
    EXPECT_GE(elapsed, 100);
    // The lower bound is exact because a wait must not end early; the upper one is ten times the
    // limit, to leave room for a busy machine.
    EXPECT_LT(elapsed, 1000);
}

TEST(GSemaphoreTest, EachPostLetsExactlyOneWaitPass)
{
    GSemaphore semaphore(0);
    ASSERT_EQ(0u, semaphore.Post());
    ASSERT_EQ(0u, semaphore.Post());
    const auto start = Clock::now();
    EXPECT_EQ(0u, semaphore.Wait());
    EXPECT_EQ(0u, semaphore.TimedWait(1000));
    EXPECT_LT(MsSince(start), 50);
    EXPECT_EQ(GTimedWaitable::kWaitTimedOutErr, semaphore.TimedWait(30));
}

TEST(GSemaphoreTest, NegativeCountNeedsPostsToClimbAboveZero)
{
    GSemaphore semaphore(-1);
    // The count goes from -1 to 0, which still holds no unit to take. The second post makes it 1,
    // the next wait takes it back to 0, and the last one times out.
    ASSERT_EQ(0u, semaphore.Post());
    EXPECT_EQ(GTimedWaitable::kWaitTimedOutErr, semaphore.TimedWait(0));
    ASSERT_EQ(0u, semaphore.Post());
    EXPECT_EQ(0u, semaphore.TimedWait(0));
    EXPECT_EQ(GTimedWaitable::kWaitTimedOutErr, semaphore.TimedWait(0));
}

TEST(GSemaphoreTest, PostFromAnotherThreadWakesBlockedWaiter)
{
    GSemaphore semaphore(0);
    std::thread poster([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        semaphore.Post();
    });
    const auto start = Clock::now();
    EXPECT_EQ(0u, semaphore.TimedWait(5000));
    // The post comes after about 50 ms, so a return well before the 5000 ms limit shows that the
    // post woke the waiter.
    EXPECT_LT(MsSince(start), 2000);
    poster.join();
}

// Consumers with short limits keep timing out while producers post: every
// unit must be taken exactly once, none lost with a timed-out waiter.
TEST(GSemaphoreTest, EveryUnitIsTakenExactlyOnceUnderContention)
{
    GSemaphore semaphore(0);
    const int kProducers = 3;
    const int kUnitsPerProducer = 1000;
    const int kUnits = kProducers * kUnitsPerProducer;
    std::atomic<int> taken{0};

    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i)
        threads.emplace_back([&, i] {
            const auto start = Clock::now();
            // The 20 second limit ends the loop if a unit is lost, so the test fails on the final
            // count instead of hanging.
            while (taken.load() < kUnits && MsSince(start) < 20000)
            {
                const TUInt32 result = (i % 2 == 0) ? semaphore.TimedWait(1) : semaphore.TimedWait(20);
                if (result == 0)
                    ++taken;
                else
                    EXPECT_EQ(GTimedWaitable::kWaitTimedOutErr, result);
            }
        });
    for (int p = 0; p < kProducers; ++p)
        threads.emplace_back([&] {
            for (int i = 0; i < kUnitsPerProducer; ++i)
                EXPECT_EQ(0u, semaphore.Post());
        });
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(kUnits, taken.load());
    EXPECT_EQ(GTimedWaitable::kWaitTimedOutErr, semaphore.TimedWait(0));
}

TEST(GBarrierTest, FirstPartyWaitsForTheSecond)
{
    GBarrier barrier(2);
    std::atomic<bool> passed{false};
    std::thread first([&] {
        EXPECT_EQ(0u, barrier.Wait());
        passed.store(true);
    });
    // The sleep gives the first thread time to reach the barrier. If that thread starts late,
    // passed is still false, so slowness cannot fail the check.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(passed.load());
    EXPECT_EQ(0u, barrier.Wait());
    first.join();
    EXPECT_TRUE(passed.load());
}

TEST(GBarrierTest, NoPartyPassesBeforeTheLastArrives)
{
    const int kParties = 8;
    GBarrier barrier(kParties);
    std::atomic<int> arrived{0};
    std::vector<std::thread> parties;
    for (int i = 0; i < kParties; ++i)
        parties.emplace_back([&] {
            // Counting comes before waiting, so a thread that gets past the barrier must see all
            // eight arrivals.
            ++arrived;
            EXPECT_EQ(0u, barrier.Wait());
            EXPECT_EQ(kParties, arrived.load());
        });
    for (auto& party : parties)
        party.join();
    // A latecomer after the meeting passes instead of waiting for ever.
    EXPECT_EQ(0u, barrier.Wait());
}

TEST(GBarrierDeathTest, ZeroPartiesStopsTheProcess)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH({ GBarrier barrier(0); }, "threadCount != 0");
}
