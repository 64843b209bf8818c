#pragma once

// Timing helpers of the tests: elapsed time on the steady clock, and waiting
// for a state that another thread or process reaches.

#include <chrono>
#include <thread>

// Milliseconds since start, on the steady clock.
inline long long MsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
        .count();
}

// Polls the predicate about every millisecond until it holds or timeoutMs
// have passed; then one last answer. Generous by default: only a failing
// test waits it out, and loaded or instrumented runs are slow.
template <typename Predicate>
bool EventuallyTrue(Predicate predicate, long long timeoutMs = 5000)
{
    const std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    while (MsSince(start) < timeoutMs)
    {
        if (predicate())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return predicate();
}
