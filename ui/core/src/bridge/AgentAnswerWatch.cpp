#include "AgentAnswerWatch.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <list>
#include <mutex>

#include "CoreAgentController.h"
#include "GMainThread.h"
#include "GNotificationCenter.h"
#include "HandedOnCall.h"

struct AgentAnswerWatch::SState
{
    std::mutex lock;
    std::condition_variable ended;
    // A handed-on read has not ended yet.
    bool reading = false;
    // Handed-on commands that have not ended yet, and the names of the
    // named ones among them, in the order they were handed on.
    unsigned commands = 0;
    std::list<std::string> waiting;
    // The window gave up waiting for a call, and something handed on has
    // not ended since: later calls are not waited for, as they would only
    // queue behind it. Cleared once nothing handed on waits. Main thread
    // only.
    bool behind = false;
    // Posted as not answering, and the names said then; main thread only.
    bool silent = false;
    std::string said;
};

namespace
{
// Off the window's thread (or after its end) nothing is held by a read: it
// runs at once.
bool OnTheWindowsThread()
{
    const std::shared_ptr<GMainThread> mainThread = GMainThread::GetShared();
    return mainThread && mainThread->IsMainThread() && !mainThread->IsTornDown();
}

void Announce(const char* name, const std::string& waiting = std::string())
{
    GNotification notice;
    notice.name = name;
    if (!waiting.empty())
        notice.object = waiting;
    GNotificationCenter::Default().Post(notice);
}

std::string Joined(const std::list<std::string>& names)
{
    std::string joined;
    for (const std::string& name : names)
        joined += (joined.empty() ? "" : ", ") + name;
    return joined;
}
}  // namespace

AgentAnswerWatch::AgentAnswerWatch(FHandOn handOn) : mState(std::make_shared<SState>()), mHandOn(std::move(handOn)) {}

AgentAnswerWatch::~AgentAnswerWatch()
{
    if (const std::shared_ptr<GMainThread> mainThread = GMainThread::GetShared())
        mainThread->CancelDelayed(mState.get());
}

void AgentAnswerWatch::Ended(const std::shared_ptr<SState>& state)
{
    state->ended.notify_all();
    const std::shared_ptr<GMainThread> mainThread = GMainThread::GetShared();
    if (!mainThread)
        return;
    // Behind the main thread's own verdict on this call, if it gave up on
    // it. Only there, and only once nothing handed on waits, does the agent
    // answer again (an earlier call's word comes too late).
    (void)mainThread->Post(
        [state]
        {
            {
                std::lock_guard<std::mutex> guard(state->lock);
                const bool waits = state->reading || state->commands > 0;
                if (!waits)
                    state->behind = false;
                if (!state->silent)
                    return;
                if (waits)
                {
                    // Still silent: the commands that wait are said anew.
                    const std::string waiting = Joined(state->waiting);
                    if (waiting == state->said)
                        return;
                    state->said = waiting;
                    Announce(CoreAgentController::kNotification_AgentNotAnswering, waiting);
                    return;
                }
            }
            state->silent = false;
            state->said.clear();
            Announce(CoreAgentController::kNotification_AgentAnswersAgain);
        });
}

void AgentAnswerWatch::GoSilent(SState& state)
{
    std::string waiting;
    {
        std::lock_guard<std::mutex> guard(state.lock);
        waiting = Joined(state.waiting);
    }
    if (state.silent && waiting == state.said)
        return;
    state.silent = true;
    state.said = waiting;
    Announce(CoreAgentController::kNotification_AgentNotAnswering, waiting);
}

void AgentAnswerWatch::HandOn(FRead command, const std::string& name)
{
    if (!OnTheWindowsThread())
    {
        command();
        return;
    }
    const std::shared_ptr<SState> state = mState;
    const auto ended = std::make_shared<std::atomic<bool>>(false);
    std::list<std::string>::iterator named;
    {
        std::lock_guard<std::mutex> guard(state->lock);
        ++state->commands;
        named = name.empty() ? state->waiting.end() : state->waiting.insert(state->waiting.end(), name);
    }
    // A command dropped unrun ends as one that ran: it waits no longer.
    const auto end = [state, ended, named]
    {
        ended->store(true);
        {
            std::lock_guard<std::mutex> guard(state->lock);
            --state->commands;
            if (named != state->waiting.end())
                state->waiting.erase(named);
        }
        Ended(state);
    };
    mHandOn(HandedOnCall(
        [end, command = std::move(command)]
        {
            command();
            end();
        },
        end));
    WatchForSilence(ended);
    // Already silent: this command is said at once among those waiting.
    if (state->silent)
        GoSilent(*state);
}

bool AgentAnswerWatch::Read(FRead read)
{
    if (!OnTheWindowsThread())
    {
        read();
        return true;
    }
    {
        // Not made while a read or a command has gone unanswered: it would
        // only queue behind it.
        std::lock_guard<std::mutex> guard(mState->lock);
        if (mState->reading || mState->behind || mState->silent)
            return false;
        mState->reading = true;
    }
    const std::shared_ptr<SState> state = mState;
    const auto ended = std::make_shared<std::atomic<bool>>(false);
    // A read dropped unrun ends too, else no read would be made again; it
    // answers nothing.
    const auto end = [state, ended]
    {
        ended->store(true);
        {
            std::lock_guard<std::mutex> guard(state->lock);
            state->reading = false;
        }
        Ended(state);
    };
    const auto answered = std::make_shared<std::atomic<bool>>(false);
    mHandOn(HandedOnCall(
        [end, answered, read = std::move(read)]
        {
            read();
            answered->store(true);
            end();
        },
        end));
    WatchForSilence(ended);
    std::unique_lock<std::mutex> guard(mState->lock);
    return WaitForAnswer(guard, [&] { return !mState->reading; }) && answered->load();
}

bool AgentAnswerWatch::Ask(FRead read, const std::string& name)
{
    if (!OnTheWindowsThread())
    {
        read();
        return true;
    }
    const auto answered = std::make_shared<std::atomic<bool>>(false);
    HandOn(
        [answered, read = std::move(read)]
        {
            read();
            answered->store(true);
        },
        name);
    std::unique_lock<std::mutex> guard(mState->lock);
    if (mState->behind || mState->silent)
        return false;
    return WaitForAnswer(guard, [&] { return answered->load(); });
}

void AgentAnswerWatch::WatchForSilence(const std::shared_ptr<std::atomic<bool>>& ended)
{
    const std::shared_ptr<SState> state = mState;
    GMainThread::GetShared()->PostDelayed(kAnswerWaitMs, state.get(),
                                          [state, ended]
                                          {
                                              if (!ended->load())
                                                  GoSilent(*state);
                                          });
}

// The window's thread waits for an answer no longer than its own wait; the
// watch goes silent only at its longer one (WatchForSilence).
bool AgentAnswerWatch::WaitForAnswer(std::unique_lock<std::mutex>& guard, const std::function<bool()>& answered)
{
    if (mState->ended.wait_for(guard, std::chrono::milliseconds(kWindowWaitMs), answered))
        return true;
    mState->behind = true;
    return false;
}
