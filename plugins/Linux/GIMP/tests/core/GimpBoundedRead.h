#pragma once

// A reader run on a hostile input in a child process, under an
// address-space limit of what the process maps plus a few tens of MB: what
// it found, and the processor seconds it spent. A reader that runs away is
// killed; one that takes more memory dies of std::bad_alloc in the child, not
// in the test. Processor time, not the clock: on a loaded machine the child
// may wait for a core many times longer than it works, and the work is what
// the bound is about.

#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>

#include "FmBenchSupport.h"

struct SGimpBoundedRead
{
    bool ended = false;  // ended by itself and said what it found
    double seconds = 0;  // processor time of the child's read
    std::string found;
};

// A sanitizer's shadow memory maps terabytes: no limit can be set under it.
inline bool GimpCanLimitMemory()
{
    return static_cast<unsigned long>(FmBenchStatusKiB("VmSize:")) < 64ul * 1024 * 1024;
}

// Runs read in a child under the limit; it is killed after killAfterSeconds.
inline SGimpBoundedRead GimpReadBounded(const std::function<std::string()>& read, unsigned long limitMiB,
                                        int killAfterSeconds = 30)
{
    SGimpBoundedRead outcome;
    int fds[2];
    if (::pipe(fds) != 0)
        return outcome;
    const pid_t child = ::fork();
    if (child == 0)
    {
        ::close(fds[0]);
        rlimit limit{};
        ::getrlimit(RLIMIT_AS, &limit);
        limit.rlim_cur = (static_cast<unsigned long>(FmBenchStatusKiB("VmSize:")) + limitMiB * 1024) * 1024;
        if (::setrlimit(RLIMIT_AS, &limit) != 0)
            ::_exit(2);
        timespec start{};
        ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &start);
        std::string found;
        // Whatever the reader throws ends the child here, never in the test runner it is a copy of.
        try
        {
            found = read();
        }
        catch (...)
        {
            ::_exit(3);
        }
        timespec end{};
        ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &end);
        const double seconds = static_cast<double>(end.tv_sec - start.tv_sec) + (end.tv_nsec - start.tv_nsec) / 1e9;
        const std::string said = std::to_string(seconds) + "\n" + found;
        (void)!::write(fds[1], said.data(), said.size());
        ::_exit(0);
    }
    ::close(fds[1]);
    if (child < 0)
    {
        ::close(fds[0]);
        return outcome;
    }
    // Whatever the child said, until it closes its end (it ended) or the time is up.
    std::string said;
    bool closed = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(killAfterSeconds);
    while (!closed)
    {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd wait = {fds[0], POLLIN, 0};
        if (left.count() <= 0 || ::poll(&wait, 1, static_cast<int>(left.count())) <= 0)
            break;
        char chunk[4096];
        const ssize_t n = ::read(fds[0], chunk, sizeof(chunk));
        if (n > 0)
            said.append(chunk, static_cast<std::size_t>(n));
        closed = n <= 0;
    }
    ::close(fds[0]);
    if (!closed)
        ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    const std::size_t newline = said.find('\n');
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0 && newline != std::string::npos)
    {
        outcome.ended = true;
        outcome.seconds = std::stod(said.substr(0, newline));
        outcome.found = said.substr(newline + 1);
    }
    return outcome;
}
