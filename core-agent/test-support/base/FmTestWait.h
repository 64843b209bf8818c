#pragma once

// Timing helpers of the tests: elapsed time on the steady clock, waiting for
// a state that another thread or process reaches, and a call that must not
// wait on a FIFO.

#include <chrono>
#include <fcntl.h>
#include <future>
#include <string>
#include <thread>
#include <unistd.h>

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

// Runs the call on a thread of its own: true when it returned within
// timeoutMs. A call that waits on the FIFO at fifoPath (opening it for
// reading waits for a writer) is then let go, the FIFO opened and closed
// for writing, and the answer is false.
template <typename Call>
bool ReturnsWithoutWaitingOnFifo(const std::string& fifoPath, Call call, long long timeoutMs = 5000)
{
    std::future<void> done = std::async(std::launch::async, call);
    if (done.wait_for(std::chrono::milliseconds(timeoutMs)) == std::future_status::ready)
        return true;
    while (done.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready)
    {
        const int fd = ::open(fifoPath.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0)
            ::close(fd);
    }
    return false;
}
