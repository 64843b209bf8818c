#include "AgentAnswerWatch.h"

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

AgentAnswerWatch::~AgentAnswerWatch() = default;

bool AgentAnswerWatch::Read(FRead read)
{
    const std::shared_ptr<GMainThread> mainThread = GMainThread::GetShared();
    if (!mainThread || !mainThread->IsMainThread() || mainThread->IsTornDown())
    {
        read();
        return true;
    }
    {
        std::lock_guard<std::mutex> guard(mState->lock);
        if (mState->reading)
            return false;
        mState->reading = true;
    }
    const std::shared_ptr<SState> state = mState;
    mHandOn(
        [state, mainThread, read = std::move(read)]
        {
            read();
            {
                std::lock_guard<std::mutex> guard(state->lock);
                state->reading = false;
            }
            state->ended.notify_all();
            // Behind the main thread's own verdict on this read, if it gave
            // up on it. Only a read the main thread started, and only there,
            // makes the watch read again: none that waits now means that the
            // last one has ended (an earlier read's word comes too late).
            (void)mainThread->Post(
                [state]
                {
                    {
                        std::lock_guard<std::mutex> guard(state->lock);
                        if (!state->silent || state->reading)
                            return;
                    }
                    state->silent = false;
                    Announce(CoreAgentController::kNotification_AgentAnswersAgain);
                });
        });
    std::unique_lock<std::mutex> guard(mState->lock);
    if (mState->ended.wait_for(guard, std::chrono::milliseconds(kAnswerWaitMs), [&] { return !mState->reading; }))
        return true;
    guard.unlock();
    if (!mState->silent)
    {
        mState->silent = true;
        Announce(CoreAgentController::kNotification_AgentNotAnswering);
    }
    return false;
}
