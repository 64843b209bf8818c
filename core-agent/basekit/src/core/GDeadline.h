#pragma once

// Deadlines of timed waits on the monotonic clock, so that a wait split into
// slices (or restarted after EINTR) never waits longer in total than asked.

#include <chrono>

#include "GTypes.h"

typedef std::chrono::steady_clock GDeadlineClock;

inline GDeadlineClock::time_point GDeadlineIn(TUInt32 milliseconds)
{
    return GDeadlineClock::now() + std::chrono::milliseconds(milliseconds);
}

// Whole milliseconds left until the deadline; 0 once it has passed.
inline TUInt32 GRemainingMs(GDeadlineClock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - GDeadlineClock::now());
    return left.count() <= 0 ? 0 : static_cast<TUInt32>(left.count());
}
