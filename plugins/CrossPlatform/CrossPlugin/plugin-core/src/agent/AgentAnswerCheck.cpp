#include "AgentAnswerCheck.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "AgentLauncher.h"
#include "CPFInterface.h"
#include "PluginTraceLog.h"
#include "TressoryGlobals.h"

namespace
{
// What a ping's thread and the checks share; never destroyed, since a ping
// of a hung agent may outlive the host's exit.
struct SPingState
{
    std::mutex lock;
    std::condition_variable answered;
    bool out = false;       // a ping is on its way
    // A check gave up waiting for a ping, and no ping was answered since:
    // the IPC ends a ping of a stopped agent unanswered (after its 30 s
    // acknowledgement wait), and the next one is still waited for briefly.
    bool givenUp = false;
    bool wanted = false;    // a check gave up on the ping out since it was sent
    bool succeeded = false; // the last ping's answer, once it is back
    bool userTold = false;
    // When the agent last answered, a ping or a request; none yet at first.
    std::chrono::steady_clock::time_point answeredAt;
    bool hasAnswered = false;
};

SPingState& State()
{
    static SPingState* const sState = new SPingState();
    return *sState;
}

void SendPing()
{
    SPingState& state = State();
    state.out = true;
    state.wanted = false;
    std::thread(
        [&state]
        {
            for (;;)
            {
                const auto sent = std::chrono::steady_clock::now();
                const bool ok = AgentAnswersOnePing(AgentAnswerCheck::kPingTimeoutMs);
                std::lock_guard<std::mutex> guard(state.lock);
                const auto took = std::chrono::steady_clock::now() - sent;
                const bool heldPastItsTime = took >= std::chrono::milliseconds(AgentAnswerCheck::kPingTimeoutMs);
                // A ping that failed within a check's whole wait met no
                // agent (a stopped one holds it for the IPC's longer
                // acknowledgement wait): the one started next gets the full
                // wait again.
                if (!ok && took < std::chrono::milliseconds(AgentAnswerCheck::kAnswerTimeoutMs))
                    state.givenUp = false;
                // A ping the IPC held past its own time and still ended
                // unanswered met a stopped agent that never took it (one
                // resumed meanwhile answers it late, which counts). While
                // checks still ask, the next one goes at once: a resumed
                // agent answers it before a check has to send one, with the
                // short wait.
                if (!ok && state.wanted && heldPastItsTime)
                {
                    state.wanted = false;
                    continue;
                }
                state.out = false;
                state.succeeded = ok;
                if (ok)
                {
                    state.givenUp = false;
                    state.answeredAt = std::chrono::steady_clock::now();
                    state.hasAnswered = true;
                }
                state.answered.notify_all();
                return;
            }
        })
        .detach();
}

// Whether the agent's last answer stands for it now; under the state's lock.
bool AnswerStands(const SPingState& state)
{
    return !state.out && state.hasAnswered &&
           std::chrono::steady_clock::now() - state.answeredAt <
               std::chrono::milliseconds(AgentAnswerCheck::kStillAnsweringMs);
}

using EAnswer = AgentAnswerCheck::EAnswer;

// The check, with or without the answer that stands.
EAnswer Check(bool takeStandingAnswer)
{
    SPingState& state = State();
    // An answer that stands says yes, as a check of an agent that does not
    // run does: the agent's process is looked for (its pid file read and
    // checked) only when a ping may be needed.
    {
        std::lock_guard<std::mutex> guard(state.lock);
        if (takeStandingAnswer && AnswerStands(state))
            return EAnswer::kAnswers;
    }
    std::string folder;
    if (GetPathToRunningProcessExe(kTypewardenProcessName, folder) != 0)
    {
        // No agent runs: the one started next gets the full wait.
        std::lock_guard<std::mutex> guard(state.lock);
        state.givenUp = false;
        return EAnswer::kNotRunning;
    }
    bool answered = false;
    bool pingEnded = false;
    bool tell = false;
    const auto started = std::chrono::steady_clock::now();
    {
        std::unique_lock<std::mutex> guard(state.lock);
        if (takeStandingAnswer && AnswerStands(state))
            return EAnswer::kAnswers;
        if (!state.out)
            SendPing();
        // Once a check gave up, the agent gets a short wait only, for the
        // ping that is out or a new one: it still does not answer, unless
        // it has just resumed.
        const uint32_t wait = state.givenUp ? AgentAnswerCheck::kAnswerAgainMs : AgentAnswerCheck::kAnswerTimeoutMs;
        answered = state.answered.wait_for(guard, std::chrono::milliseconds(wait), [&state] { return !state.out; }) &&
                   state.succeeded;
        pingEnded = !state.out;
        if (state.out)
            state.givenUp = state.wanted = true;
    }
    if (answered)
        return EAnswer::kAnswers;
    // A ping that failed within the wait found no agent to hold it: one
    // killed meanwhile does not run, and its calls fail and relaunch it.
    if (pingEnded && GetPathToRunningProcessExe(kTypewardenProcessName, folder) != 0)
        return EAnswer::kNotRunning;
    {
        std::lock_guard<std::mutex> guard(state.lock);
        tell = !state.userTold;
        state.userTold = true;
    }
    const auto waited =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count();
    OutputIndentedAndFormattedString(0, "The agent did not answer within %u ms: no activation for this document",
                                     static_cast<unsigned>(waited));
    CPFInterface* binding = TressoryGlobals::GetSharedCPFInterface();
    if (tell && binding != nullptr && binding->IsValid())
        (void)binding->ShowAgentNotRespondingMessageBox();
    return EAnswer::kDoesNotAnswer;
}
}  // namespace

bool AgentAnswerCheck::AgentAnswers()
{
    return Check(true) != EAnswer::kDoesNotAnswer;
}

bool AgentAnswerCheck::AgentAnswersNow()
{
    return Check(false) != EAnswer::kDoesNotAnswer;
}

AgentAnswerCheck::EAnswer AgentAnswerCheck::AskNow()
{
    return Check(false);
}

void AgentAnswerCheck::NoteAnswered()
{
    SPingState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    state.answeredAt = std::chrono::steady_clock::now();
    state.hasAnswered = true;
}
