#include "AgentAnswerWatch.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "CoreAgentController.h"
#include "GMainThread.h"
#include "GNotificationCenter.h"

struct AgentAnswerWatch::SState
{
    std::mutex lock;
    std::condition_variable ended;
    // A handed-on read has not ended yet.
    bool reading = false;
    // Handed-on commands that have not ended yet.
    unsigned commands = 0;
    // Posted as not answering; main thread only.
    bool silent = false;
};

namespace
{
void Announce(const char* name)
{
    GNotification notice;
    notice.name = name;
    GNotificationCenter::Default().Post(notice);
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
                if (!state->silent || state->reading || state->commands > 0)
                    return;
            }
            state->silent = false;
            Announce(CoreAgentController::kNotification_AgentAnswersAgain);
        });
}

void AgentAnswerWatch::GoSilent(SState& state)
{
    if (state.silent)
        return;
    state.silent = true;
    Announce(CoreAgentController::kNotification_AgentNotAnswering);
}

void AgentAnswerWatch::HandOn(FRead command)
{
    const std::shared_ptr<GMainThread> mainThread = GMainThread::GetShared();
    if (!mainThread || !mainThread->IsMainThread() || mainThread->IsTornDown())
    {
        command();
        return;
    }
    const std::shared_ptr<SState> state = mState;
    const auto ended = std::make_shared<std::atomic<bool>>(false);
    {
        std::lock_guard<std::mutex> guard(state->lock);
        ++state->commands;
    }
    mHandOn(
        [state, ended, command = std::move(command)]
        {
            command();
            ended->store(true);
            {
                std::lock_guard<std::mutex> guard(state->lock);
                --state->commands;
            }
            Ended(state);
        });
    mainThread->PostDelayed(kAnswerWaitMs, state.get(),
                            [state, ended]
                            {
                                if (!ended->load())
                                    GoSilent(*state);
                            });
}

bool AgentAnswerWatch::Read(FRead read)
{
    const std::shared_ptr<GMainThread> mainThread = GMainThread::GetShared();
    if (!mainThread || !mainThread->IsMainThread() || mainThread->IsTornDown())
    {
        read();
        return true;
    }
    {
        // Not made while a read or a command has gone unanswered: it would
        // only queue behind it.
        std::lock_guard<std::mutex> guard(mState->lock);
        if (mState->reading || mState->silent)
            return false;
        mState->reading = true;
    }
    const std::shared_ptr<SState> state = mState;
    mHandOn(
        [state, read = std::move(read)]
        {
            read();
            {
                std::lock_guard<std::mutex> guard(state->lock);
                state->reading = false;
            }
            Ended(state);
        });
    std::unique_lock<std::mutex> guard(mState->lock);
    if (mState->ended.wait_for(guard, std::chrono::milliseconds(kAnswerWaitMs), [&] { return !mState->reading; }))
        return true;
    guard.unlock();
    GoSilent(*mState);
    return false;
}
