// The hold clock counts what a thread spent asleep or on a processor, and
// leaves out the time it stood ready while another thread had the
// processor.
#include "FmHoldClock.h"

#include <gtest/gtest.h>

#include <pthread.h>
#include <sched.h>
#include <time.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace
{
long long WallMsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
}

long long ThreadProcessorMs()
{
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1000LL + now.tv_nsec / 1000000;
}

bool PinCallingThreadTo(int cpu)
{
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(cpu, &one);
    return ::sched_setaffinity(0, sizeof one, &one) == 0;
}
}  // namespace

TEST(FmHoldClockTest, CountsASleepAndStartsAgainOnRestart)
{
    const auto wallStart = std::chrono::steady_clock::now();
    FmHoldClock clock;
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const long long slept = clock.Restart();
    EXPECT_GE(slept, 300);
    EXPECT_LE(slept, WallMsSince(wallStart));
    EXPECT_LT(clock.ElapsedMs(), 300) << "Restart() did not start the clock again";
}

// This thread and a busy one share one processor: the wall clock counts
// the time each stood ready while the other ran, the hold clock only the
// time this one ran.
TEST(FmHoldClockTest, LeavesOutTheTimeTheThreadStoodReadyWithoutAProcessor)
{
    if (!FmThreadSchedstat(::getpid(), ::gettid()))
        GTEST_SKIP() << "the kernel keeps no schedstat";
    cpu_set_t usual;
    ASSERT_EQ(0, ::sched_getaffinity(0, sizeof usual, &usual));
    // The processor this thread is on: test programs run side by side
    // spread over the machine's processors rather than all on the first.
    const int cpu = ::sched_getcpu();
    ASSERT_GE(cpu, 0);
    enum EPinned
    {
        kPinned_notYet,
        kPinned_yes,
        kPinned_no
    };
    std::atomic<EPinned> busyPinned{kPinned_notYet};
    std::atomic<bool> stop{false};
    std::thread busy(
        [&]
        {
            busyPinned = PinCallingThreadTo(cpu) ? kPinned_yes : kPinned_no;
            while (!stop)
            {
            }
        });
    while (busyPinned == kPinned_notYet)
        std::this_thread::yield();
    const bool pinned = busyPinned == kPinned_yes && PinCallingThreadTo(cpu);

    const auto wallStart = std::chrono::steady_clock::now();
    const long long ranBefore = ThreadProcessorMs();
    const FmHoldClock clock;
    while (WallMsSince(wallStart) < 600)
    {
    }
    const long long held = clock.ElapsedMs();
    const long long ran = ThreadProcessorMs() - ranBefore;
    const long long wall = WallMsSince(wallStart);

    stop = true;
    busy.join();
    (void)::sched_setaffinity(0, sizeof usual, &usual);
    ASSERT_TRUE(pinned) << "could not pin the threads to processor " << cpu;
    // Half the processor's time went to the busy thread, more if others ran there too.
    EXPECT_LT(ran, wall * 3 / 4) << "the busy thread did not share the processor";
    // A thread that never sleeps was held for as long as it ran.
    EXPECT_NEAR(held, ran, 30) << "wall " << wall << " ms";
}
