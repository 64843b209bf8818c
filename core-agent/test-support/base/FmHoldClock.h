#pragma once

// How long a step held the thread that runs it (a window's thread, for a
// test that bounds how long a click or a call holds the window): the time
// the thread ran, slept or waited for something. The time it stood ready
// to run while the machine's other work had every processor is left out:
// on a loaded machine that alone stretches a step past any bound, and it
// says nothing of what the step waits for.

#include "FmProcessFiles.h"

#include <algorithm>
#include <chrono>

#include <unistd.h>

class FmHoldClock
{
public:
    // Started now, for the calling thread.
    FmHoldClock() : mTid(::gettid()) { (void)Restart(); }

    // The ms since it started, then starts again from now.
    long long Restart()
    {
        const SReading now = Read();
        const long long took = Between(mStart, now);
        mStart = now;
        return took;
    }
    // The ms since it started. On the thread it is for: another thread's
    // reading still counts a wait for a processor that has not ended.
    long long ElapsedMs() const { return Between(mStart, Read()); }

private:
    struct SReading
    {
        std::chrono::steady_clock::time_point at;
        long long waitedNs = 0;
    };

    // Where the kernel keeps no schedstat, the wait reads 0: the clock is
    // then the steady clock alone.
    SReading Read() const
    {
        const auto stat = FmThreadSchedstat(::getpid(), mTid);
        return {std::chrono::steady_clock::now(), stat ? stat->waitedNs : 0};
    }
    static long long Between(const SReading& from, const SReading& to)
    {
        const long long wallNs = std::chrono::duration_cast<std::chrono::nanoseconds>(to.at - from.at).count();
        // The kernel's clock and the steady clock may differ by a little.
        return std::max(0LL, wallNs - (to.waitedNs - from.waitedNs)) / 1000000;
    }

    pid_t mTid;
    SReading mStart;
};
