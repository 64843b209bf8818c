#pragma once

// The agent at a host's quit, as the host tests have it: running, stopped
// (SIGSTOP) before the quit, killed after the opening's reply, or killed while
// the quit's first call waits for it stopped. One table for every host.

#include <chrono>
#include <functional>
#include <future>
#include <thread>

enum class EFmAgentAtQuit
{
    kRunning,
    kStoppedBeforeTheQuit,
    kKilledAfterTheOpeningsReply,
    kKilledWithTheQuitsRequestInFlight
};

struct SFmAgentAtQuit
{
    const char* when;
    EFmAgentAtQuit agent;
};

// The running agent first: the other quits are measured against its.
inline constexpr SFmAgentAtQuit kFmAgentAtQuitCases[] = {
    {"the agent running", EFmAgentAtQuit::kRunning},
    {"the agent stopped before the quit", EFmAgentAtQuit::kStoppedBeforeTheQuit},
    {"the agent killed after the opening's reply", EFmAgentAtQuit::kKilledAfterTheOpeningsReply},
    {"the agent killed with the quit's request in flight", EFmAgentAtQuit::kKilledWithTheQuitsRequestInFlight},
};

inline bool FmAgentKilledAtQuit(EFmAgentAtQuit agent)
{
    return agent == EFmAgentAtQuit::kKilledAfterTheOpeningsReply ||
           agent == EFmAgentAtQuit::kKilledWithTheQuitsRequestInFlight;
}

// Quits the host (quit returns once it has ended) with the agent as the case
// has it; the quit's seconds, or -1 when the agent could not be stopped.
inline double FmTimeQuitWithTheAgent(EFmAgentAtQuit agent, const std::function<bool()>& stopAgent,
                                     const std::function<void()>& killAgent, const std::function<void()>& quit)
{
    if ((agent == EFmAgentAtQuit::kStoppedBeforeTheQuit || agent == EFmAgentAtQuit::kKilledWithTheQuitsRequestInFlight) &&
        !stopAgent())
        return -1;
    if (agent == EFmAgentAtQuit::kKilledAfterTheOpeningsReply)
        killAgent();
    const auto start = std::chrono::steady_clock::now();
    std::future<void> quitting = std::async(std::launch::async, quit);
    if (agent == EFmAgentAtQuit::kKilledWithTheQuitsRequestInFlight)
    {
        // The quit's first call waits for the stopped agent meanwhile.
        std::this_thread::sleep_for(std::chrono::milliseconds(700));
        killAgent();
    }
    quitting.wait();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The quits of one table: each ends in time when it takes at most about one
// call's bound (2 s) more than the quit with the agent running, which comes
// first and sets the measure.
struct SFmQuitMeasure
{
    static constexpr double kAllowanceSeconds = 3.0;
    double running = 0;

    bool InTime(EFmAgentAtQuit agent, double seconds)
    {
        if (agent == EFmAgentAtQuit::kRunning)
            running = seconds;
        return seconds < running + kAllowanceSeconds;
    }
};
