#pragma once

// How long a step held the thread that runs it (a window's thread, for a
// test that bounds how long a click or a call holds the window; another
// process's main thread, for a test that bounds how long that program takes
// to show a window or to end): the time the thread ran, slept or waited for
// something. The time it stood ready to run while the machine's other work
// had every processor is left out: on a loaded machine that alone stretches
// a step past any bound, and it says nothing of what the step waits for.

#include "FmProcessFiles.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include <unistd.h>

class FmHoldClock
{
public:
    // Started now, for the calling thread.
    FmHoldClock() : FmHoldClock(::getpid(), ::gettid()) {}
    // Started now, for the main thread of another process (its pid).
    explicit FmHoldClock(pid_t process) : FmHoldClock(process, process) {}
    FmHoldClock(pid_t pid, pid_t tid) : mPid(pid), mTid(tid) { (void)Restart(); }

    // The ms since it started, then starts again from now.
    long long Restart()
    {
        const SReading now = Read();
        const long long took = Between(mStart, now);
        mStart = now;
        return took;
    }
    // The ms since it started. On the thread it is for: another thread's
    // reading still counts a wait for a processor that has not ended (the
    // kernel adds a wait to the count when the thread gets the processor).
    long long ElapsedMs() const { return Between(mStart, Read()); }

    // Whether the thread stands ready to run without a processor now: it is
    // runnable, and over a few of the scheduler's ticks it got no processor
    // time. A reading of ElapsedMs() then still holds that wait.
    bool WaitsForAProcessor() const
    {
        const auto before = FmThreadSchedstat(mPid, mTid);
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
        const auto after = FmThreadSchedstat(mPid, mTid);
        const std::vector<std::string> state = FmThreadStatFields(mPid, std::to_string(mTid), 1);
        return before && after && after->ranNs == before->ranNs && !state.empty() && state[0] == "R";
    }

private:
    struct SReading
    {
        std::chrono::steady_clock::time_point at;
        long long waitedNs = 0;
    };

    // Where the kernel keeps no schedstat, the wait reads 0: the clock is
    // then the steady clock alone. A thread that has ended keeps the wait
    // of its last reading.
    SReading Read() const
    {
        const auto stat = FmThreadSchedstat(mPid, mTid);
        if (stat)
            mLastWaitedNs = stat->waitedNs;
        return {std::chrono::steady_clock::now(), mLastWaitedNs};
    }
    static long long Between(const SReading& from, const SReading& to)
    {
        const long long wallNs = std::chrono::duration_cast<std::chrono::nanoseconds>(to.at - from.at).count();
        // The kernel's clock and the steady clock may differ by a little.
        return std::max(0LL, wallNs - (to.waitedNs - from.waitedNs)) / 1000000;
    }

    pid_t mPid;
    pid_t mTid;
    mutable long long mLastWaitedNs = 0;
    SReading mStart;
};

// Polls the predicate about every millisecond until it holds, or until the
// clock's thread has been held heldMs; then one last answer. A thread that
// waits for a processor as the bound passes is looked at again once it has
// had one. wallCapMs bounds the whole wait on the steady clock, for a
// machine so loaded that the thread never gets a processor.
template <typename Predicate>
bool FmHeldEventuallyTrue(const FmHoldClock& clock, long long heldMs, Predicate predicate,
                          long long wallCapMs = 120000)
{
    const auto cap = std::chrono::steady_clock::now() + std::chrono::milliseconds(wallCapMs);
    while (std::chrono::steady_clock::now() < cap)
    {
        if (predicate())
            return true;
        // A wait that ended during the look is in the second reading.
        if (clock.ElapsedMs() >= heldMs && !clock.WaitsForAProcessor() && clock.ElapsedMs() >= heldMs)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return predicate();
}
