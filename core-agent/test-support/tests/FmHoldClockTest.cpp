// The hold clock counts what a thread spent asleep or on a processor, and
// leaves out the time it stood ready while another thread had the
// processor.
#include "FmHoldClock.h"

#include <gtest/gtest.h>

#include <pthread.h>
#include <signal.h>
#include <sched.h>
#include <sys/wait.h>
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

namespace
{
// A child process that pins itself to the processor and runs without end;
// killed and reaped when it goes out of scope.
class BusyChild
{
public:
    explicit BusyChild(int cpu) : mPid(::fork())
    {
        if (mPid == 0)
        {
            if (!PinCallingThreadTo(cpu))
                ::_exit(3);
            for (;;)
            {
            }
        }
    }
    ~BusyChild()
    {
        if (mPid > 0)
        {
            ::kill(mPid, SIGKILL);
            (void)::waitpid(mPid, nullptr, 0);
        }
    }
    pid_t Pid() const { return mPid; }
    // Whether it runs on that processor alone, within 10 s.
    bool PinnedTo(int cpu) const
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < end)
        {
            cpu_set_t set;
            if (::sched_getaffinity(mPid, sizeof set, &set) == 0 && CPU_COUNT(&set) == 1 && CPU_ISSET(cpu, &set))
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }

private:
    pid_t mPid;
};
}  // namespace

// Another process shares one processor with a busy one: its clock, read
// from here, counts the time it ran, and a wait bounded by 300 ms of that
// clock goes on for about as long again on the wall, the time the process
// stood ready.
TEST(FmHoldClockTest, AnotherProcesssClockLeavesOutTheTimeItStoodReady)
{
    if (!FmThreadSchedstat(::getpid(), ::gettid()))
        GTEST_SKIP() << "the kernel keeps no schedstat";
    const int cpu = ::sched_getcpu();
    ASSERT_GE(cpu, 0);
    BusyChild measured(cpu);
    BusyChild other(cpu);
    ASSERT_GT(measured.Pid(), 0);
    ASSERT_GT(other.Pid(), 0);
    ASSERT_TRUE(measured.PinnedTo(cpu) && other.PinnedTo(cpu)) << "could not pin the children to processor " << cpu;

    const auto wallStart = std::chrono::steady_clock::now();
    const FmHoldClock clock(measured.Pid());
    const auto ranBefore = FmThreadSchedstat(measured.Pid(), measured.Pid());
    ASSERT_TRUE(ranBefore);
    EXPECT_FALSE(FmHeldEventuallyTrue(clock, 300, [] { return false; }));
    const long long wall = WallMsSince(wallStart);
    const long long held = clock.ElapsedMs();
    const long long ran = (FmThreadSchedstat(measured.Pid(), measured.Pid())->ranNs - ranBefore->ranNs) / 1000000;

    EXPECT_GE(held, 300);
    EXPECT_LT(ran, wall * 3 / 4) << "the children did not share the processor";
    // Read from another process, the reading may still hold the wait the
    // process is in: up to a slice of the scheduler's.
    EXPECT_NEAR(held, ran, 40) << "wall " << wall << " ms";
    EXPECT_GE(wall, 450) << "the wait ended on the wall clock, held " << held << " ms";
}
