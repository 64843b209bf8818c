#include "AgentAnswerWatch.h"

#include <thread>

#include "GMainThread.h"
#include "GNotificationCenter.h"
#include "GOrchidraFacade.h"

const char* const AgentAnswerWatch::kNotification_AgentNotAnswering = "Notification_AgentNotAnswering";
const char* const AgentAnswerWatch::kNotification_AgentAnswersAgain = "Notification_AgentAnswersAgain";

struct AgentAnswerWatch::SState
{
    std::atomic<bool> reading{false};
    std::atomic<bool> silent{false};
    // Counts the reads, so that a late check of one does not judge the next.
    unsigned generation = 0;
    bool beating = false;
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

AgentAnswerWatch::AgentAnswerWatch() : mState(std::make_shared<SState>()) {}

AgentAnswerWatch::~AgentAnswerWatch()
{
    if (const auto mainThread = GMainThread::GetShared())
        mainThread->CancelDelayed(this);
}

bool AgentAnswerWatch::isSilent() const
{
    return mState->silent.load();
}

void AgentAnswerWatch::read(std::function<void()> call)
{
    const std::shared_ptr<GMainThread> mainThread = GMainThread::GetShared();
    if (!mainThread || mState->reading.exchange(true))
        return;
    const unsigned generation = ++mState->generation;
    const std::weak_ptr<SState> weak = mState;
    mainThread->PostDelayed(
        kSilenceMs, this,
        [weak, generation]
        {
            const auto state = weak.lock();
            if (!state || !state->reading.load() || state->generation != generation || state->silent.exchange(true))
                return;
            Announce(kNotification_AgentNotAnswering);
        });
    std::thread(
        [weak, call = std::move(call), mainThread]
        {
            (void)GOrchidraFacade::InitThreadInstance();
            call();
            (void)GOrchidraFacade::DestroyThreadInstance();
            (void)mainThread->Post(
                [weak]
                {
                    const auto state = weak.lock();
                    if (!state)
                        return;
                    state->reading.store(false);
                    if (state->silent.exchange(false))
                        Announce(kNotification_AgentAnswersAgain);
                });
        })
        .detach();
}

void AgentAnswerWatch::beat(std::function<void()> call)
{
    const std::shared_ptr<GMainThread> mainThread = GMainThread::GetShared();
    if (!mainThread || mState->beating)
        return;
    mState->beating = true;
    // Each beat asks again for the next, aimed at the watch so that its end
    // cancels them.
    auto next = std::make_shared<std::function<void()>>();
    *next = [this, call = std::move(call), mainThread, weakNext = std::weak_ptr<std::function<void()>>(next)]
    {
        read(call);
        if (const auto again = weakNext.lock())
            mainThread->PostDelayed(kBeatMs, this, [again] { (*again)(); });
    };
    mBeat = next;
    (*next)();
}
