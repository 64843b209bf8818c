#pragma once

// The agent at a host's quit, as the host tests have it: running, stopped
// (SIGSTOP) before the quit, killed after the opening's reply, or killed while
// the quit's first call waits for it stopped; and at an opening's request.
// One table for every host.

#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <future>
#include <string>
#include <thread>

#include "FmTestWait.h"

enum class EFmAgentAtQuit
{
    kRunning,
    kStoppedBeforeTheQuit,
    kKilledAfterTheOpeningsReply,
    kKilledWithTheQuitsRequestInFlight
};

// A row of a table: the case's words, and what the agent meets.
template <typename EAgentAt>
struct SFmAgentAt
{
    const char* when;
    EAgentAt agent;
};
using SFmAgentAtQuit = SFmAgentAt<EFmAgentAtQuit>;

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

// The agent at an opening's activation request, the opening held by the
// test just before it asks: killed there (the plug-in relaunches one),
// stopped there so that the request goes to a stopped agent, or killed
// while that request waits for it.
enum class EFmAgentAtOpen
{
    kRunning,
    kKilledBeforeTheRequest,
    kStoppedWithTheRequestInFlight,
    kKilledWithTheRequestInFlight
};

using SFmAgentAtOpen = SFmAgentAt<EFmAgentAtOpen>;

// The running agent first, as for the quits.
inline constexpr SFmAgentAtOpen kFmAgentAtOpenCases[] = {
    {"the agent running", EFmAgentAtOpen::kRunning},
    {"the agent killed before the opening's request", EFmAgentAtOpen::kKilledBeforeTheRequest},
    {"the agent stopped with the opening's request in flight", EFmAgentAtOpen::kStoppedWithTheRequestInFlight},
    {"the agent killed with the opening's request in flight", EFmAgentAtOpen::kKilledWithTheRequestInFlight},
};

// The test's side of the opening's hold: the host runs with
// FM_TEST_OPEN_HOLD naming the file. The next opening waits at the hold from
// Arm until Release; Held waits until it is there.
struct SFmOpeningHold
{
    std::string file;

    void Arm() const { std::ofstream{file}; }
    bool Held(int timeoutMs = 60000) const
    {
        return EventuallyTrue([this] { return ::access(file.c_str(), F_OK) != 0; }, timeoutMs);
    }
    void Release() const { std::ofstream{file}; }
};

// A killed agent is relaunched by the opening, which then activates.
inline bool FmAgentKilledAtOpen(EFmAgentAtOpen agent)
{
    return agent == EFmAgentAtOpen::kKilledBeforeTheRequest || agent == EFmAgentAtOpen::kKilledWithTheRequestInFlight;
}

// How long a request sent to a stopped agent waits before the agent is
// killed: past the call's first wait (250 ms), inside its ping's.
inline constexpr std::chrono::milliseconds kFmRequestInFlight{700};

// With the opening held, does to the agent what the case says and lets the
// opening go on; false when the agent could not be stopped.
inline bool FmReleaseTheOpeningWithTheAgent(EFmAgentAtOpen agent, const std::function<bool()>& stopAgent,
                                            const std::function<void()>& killAgent,
                                            const std::function<void()>& release)
{
    if (agent == EFmAgentAtOpen::kKilledBeforeTheRequest)
        killAgent();
    const bool stop = agent == EFmAgentAtOpen::kStoppedWithTheRequestInFlight ||
                      agent == EFmAgentAtOpen::kKilledWithTheRequestInFlight;
    if (stop && !stopAgent())
        return false;
    release();
    if (agent == EFmAgentAtOpen::kKilledWithTheRequestInFlight)
    {
        std::this_thread::sleep_for(kFmRequestInFlight);
        killAgent();
    }
    return true;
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
        std::this_thread::sleep_for(kFmRequestInFlight);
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

    bool InTime(EFmAgentAtQuit agent, double seconds) { return InTime(agent == EFmAgentAtQuit::kRunning, seconds); }
    bool InTime(EFmAgentAtOpen agent, double seconds) { return InTime(agent == EFmAgentAtOpen::kRunning, seconds); }

private:
    bool InTime(bool agentRunning, double seconds)
    {
        if (agentRunning)
            running = seconds;
        return seconds < running + kAllowanceSeconds;
    }
};
