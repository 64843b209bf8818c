#pragma once

// BoundedAgentCall: a call to the agent that a document open waits for,
// made so that an agent that does not answer holds the host a bounded time.
// A stopped (SIGSTOP) or hung agent takes a call's bytes and never answers,
// and the IPC would wait 30 s for it; an answer of the agent that stands for
// the next checks of an opening (AgentAnswerCheck) does not cover an agent
// stopped since.
//
// The call runs on the agent-call thread, one call at a time, while the
// caller waits. A call still running after kQuietMs has the agent asked,
// by a ping of its own (AgentAnswerCheck::AgentAnswersNow): an agent that
// answers is busy, and the caller waits on, asking again every
// kAnswerTimeoutMs; one that does not is not responding, exactly as at an
// opening's check (the user told once, that document opens without
// activation, the next one asks again), and Run gives up with
// kAgentNotResponding. A stopped agent thus costs a caller kQuietMs and the
// ping's wait (about 1.8 s); a call given up on that has not started is
// dropped, one under way ends when the agent resumes or the IPC gives up.
// A release (kRunWhenGivenUp: a deactivation) is never dropped: it runs
// once the calls before it end, so that a document closed while the agent
// is stopped still releases what its activation given up on brings once
// the agent resumes.
//
// Once the host begins to quit (BeginShutdown), a call given up on gives up
// every later one at once, a release queued all the same: the quit's calls
// run one after another behind the one the agent does not answer, so they
// take one call's bound in all. A quit relaunches no agent, so a call of the
// quit still running when no agent runs (killed) is given up too, after
// kQuietMs: the interface library would re-send it until an agent starts.
//
// Since a call given up on may still run, it touches nothing of its caller:
// Run copies the call's data, the call is a plain function of that copy (no
// captures), and the copy comes back only when the call ended in time.
// Threads: any thread; calls of several threads run one after another.

#include <functional>
#include <memory>
#include <type_traits>

#include "CoreFoundationLite.h"
#include "GWaitable.h"

class BoundedAgentCall
{
public:
    // Run's answer when the agent did not answer: the call is given up.
    static constexpr UInt32 kAgentNotResponding = GTimedWaitable::kWaitTimedOutErr;
    // How long a call runs before the agent is asked whether it answers:
    // far above a call's usual few milliseconds, and short beside the ping's
    // own wait, so that a stopped agent costs an opening under 2 s.
    static constexpr uint32_t kQuietMs = 250;

    // What becomes of a call given up on before it started.
    enum EGivenUp
    {
        kDropWhenGivenUp,
        kRunWhenGivenUp
    };

    // Runs call(copy of ioData) on the agent-call thread; its answer, with
    // ioData replaced by the copy, when it ended; kAgentNotResponding, with
    // ioData unchanged, when the agent did not answer meanwhile.
    template <typename TData>
    static UInt32 Run(TData& ioData, std::type_identity_t<UInt32 (*)(TData&)> call, EGivenUp givenUp = kDropWhenGivenUp)
    {
        auto data = std::make_shared<TData>(ioData);
        UInt32 result = 0;
        if (!Await([data, call] { return call(*data); }, givenUp, result))
            return kAgentNotResponding;
        ioData = std::move(*data);
        return result;
    }

    // The same for a call without data of its own.
    static UInt32 Run(UInt32 (*call)(), EGivenUp givenUp = kDropWhenGivenUp)
    {
        UInt32 result = 0;
        return Await([call] { return call(); }, givenUp, result) ? result : kAgentNotResponding;
    }

    // The host quits: see above. For good; any thread.
    static void BeginShutdown();

private:
    // False when the job was given up on; the job then owns what it uses.
    static bool Await(std::function<UInt32()> job, EGivenUp givenUp, UInt32& outResult);
};
