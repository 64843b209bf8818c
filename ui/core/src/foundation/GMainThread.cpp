/*
 * Collects calls from any thread and runs them on the thread that drives RunPending or RunUntil.
 * Posted calls, delayed calls and idle calls wait in lists of their own under mLock; TakeNext
 * picks one at a time in that order of preference, and it runs with the lock released.
 * PerformAndWait also blocks its caller on a hand-over record until the call has run or Teardown
 * lets go. After Teardown new calls are refused and waiting ones are dropped.
 */
#include "GMainThread.h"

#include <algorithm>

namespace
{
std::mutex sSharedLock;
std::shared_ptr<GMainThread> sShared;
}  // namespace

// Shared by a waiting caller and its queued call. Either flag ends the wait: done after the call
// has run, released by Teardown.
struct GMainThread::SHandOver
{
    std::mutex lock;
    std::condition_variable changed;
    bool done = false;
    bool released = false;
};

// The thread that constructs the object is the one it treats as the main thread.
GMainThread::GMainThread() : mMainThreadID(std::this_thread::get_id()) {}

GMainThread::~GMainThread()
{
    Teardown();
}

void GMainThread::SetShared(const std::shared_ptr<GMainThread>& mainThread)
{
    std::lock_guard<std::mutex> guard(sSharedLock);
    sShared = mainThread;
}

std::shared_ptr<GMainThread> GMainThread::GetShared()
{
    std::lock_guard<std::mutex> guard(sSharedLock);
    return sShared;
}

bool GMainThread::Post(FCall call)
{
    {
        std::lock_guard<std::mutex> guard(mLock);
        if (mTornDown)
            return false;
        mQueue.push_back(std::move(call));
    }
    // The notification serves a RunUntil that is waiting. Both it and Wake come after mLock is
    // released, so code they set off can take the lock.
    mChanged.notify_all();
    Wake();
    return true;
}

// False means the call was not seen to finish, not that it never ran: Teardown can release the
// caller while the call is under way.
bool GMainThread::PerformAndWait(const FCall& call)
{
    // Run directly, since queueing here and waiting would block the very thread that has to run
    // the call.
    if (IsMainThread())
    {
        if (IsTornDown())
            return false;
        call();
        return true;
    }
    const auto handOver = std::make_shared<SHandOver>();
    {
        std::lock_guard<std::mutex> guard(mLock);
        if (mTornDown)
            return false;
        // Records of finished calls are dropped here, so the list does not grow with every call.
        mHandOvers.erase(std::remove_if(mHandOvers.begin(), mHandOvers.end(),
                                        [](const std::weak_ptr<SHandOver>& h) { return h.expired(); }),
                         mHandOvers.end());
        mHandOvers.push_back(handOver);
        // The lambda owns the record and a copy of the call, because a caller released by Teardown
        // may be gone while it still runs.
        mQueue.push_back(
            [handOver, call]
            {
                call();
                std::lock_guard<std::mutex> done(handOver->lock);
                handOver->done = true;
                handOver->changed.notify_all();
            });
    }
    mChanged.notify_all();
    Wake();
    std::unique_lock<std::mutex> wait(handOver->lock);
    handOver->changed.wait(wait, [&] { return handOver->done || handOver->released; });
    return handOver->done;
}

void GMainThread::PostDelayed(unsigned delayMs, const void* target, FCall call)
{
    {
        std::lock_guard<std::mutex> guard(mLock);
        if (mTornDown)
            return;
        mDelayed.push_back({Now() + std::chrono::milliseconds(delayMs), target, std::move(call)});
    }
    mChanged.notify_all();
    Wake();
}

void GMainThread::CancelDelayed(const void* target)
{
    std::vector<SDelayed> cancelled;  // destroyed outside the lock
    // Declared after cancelled and so released before it: destroying a call can run code that
    // needs mLock.
    std::lock_guard<std::mutex> guard(mLock);
    for (auto it = mDelayed.begin(); it != mDelayed.end();)
    {
        if (it->target == target)
        {
            cancelled.push_back(std::move(*it));
            it = mDelayed.erase(it);
        }
        else
        {
            ++it;
        }
    }
}

// While a call of this name waits, further ones are dropped and the first is kept. The name is
// free again once that call is taken, even before it has run.
void GMainThread::PostWhenIdle(const std::string& name, FCall call)
{
    {
        std::lock_guard<std::mutex> guard(mLock);
        if (mTornDown)
            return;
        for (const SIdle& idle : mIdle)
            if (idle.name == name)
                return;
        mIdle.push_back({name, std::move(call)});
    }
    mChanged.notify_all();
    Wake();
}

bool GMainThread::TakeNext(FCall& call, bool& more)
{
    std::lock_guard<std::mutex> guard(mLock);
    more = false;
    if (!mQueue.empty())
    {
        call = std::move(mQueue.front());
        mQueue.pop_front();
        more = !mQueue.empty() || !mIdle.empty();
        return true;
    }
    // Reached only when no posted call waits. The earliest due call wins, and equal times keep
    // their posting order: with calls due at 30, 10 and 10 and the time at 20, the second is
    // taken.
    const TTime now = Now();
    auto due = mDelayed.end();
    for (auto it = mDelayed.begin(); it != mDelayed.end(); ++it)
        if (it->due <= now && (due == mDelayed.end() || it->due < due->due))
            due = it;
    if (due != mDelayed.end())
    {
        call = std::move(due->call);
        mDelayed.erase(due);
        more = !mIdle.empty();
        return true;
    }
    if (!mIdle.empty())
    {
        call = std::move(mIdle.front().call);
        mIdle.pop_front();
        more = !mIdle.empty();
        return true;
    }
    return false;
}

size_t GMainThread::RunPending()
{
    size_t ran = 0;
    FCall call;
    bool more = false;
    while (TakeNext(call, more))
    {
        // A call may run a nested loop (a modal alert): the calls behind it
        // then need a turn of their own.
        if (more)
            Wake();
        call();
        // Drops what the call captured now, outside the lock; otherwise the next TakeNext would
        // destroy it while holding mLock.
        call = nullptr;
        ++ran;
    }
    return ran;
}

bool GMainThread::RunUntil(const std::function<bool()>& done, unsigned timeoutMs)
{
    // The limit runs on the real clock, not on Now, so advancing a manual clock does not shorten
    // it.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;)
    {
        RunPending();
        if (done())
            return true;
        std::unique_lock<std::mutex> guard(mLock);
        if (!mChanged.wait_until(guard, end, [&] { return !mQueue.empty() || !mIdle.empty() || mTornDown; }))
        {
            // RunPending locks mLock itself. This last pass also picks up delayed calls that fell
            // due during the wait, before done is asked once more.
            guard.unlock();
            RunPending();
            return done();
        }
        if (mTornDown)
            return done();
    }
}

// Gives -1 when nothing is delayed and 0 when a call is overdue; with calls due in 40 and 15 ms it
// gives 15.
long long GMainThread::GetMsUntilNextDelayed() const
{
    std::lock_guard<std::mutex> guard(mLock);
    if (mDelayed.empty())
        return -1;
    TTime first = mDelayed.front().due;
    for (const SDelayed& delayed : mDelayed)
        first = std::min(first, delayed.due);
    const long long ms = std::chrono::duration_cast<std::chrono::milliseconds>(first - Now()).count();
    return ms < 0 ? 0 : ms;
}

void GMainThread::Teardown()
{
    // The lists are swapped into locals so that the dropped calls are destroyed after mLock is
    // released, as their destructors may call back in here.
    std::deque<FCall> queue;
    std::vector<SDelayed> delayed;
    std::deque<SIdle> idle;
    std::vector<std::weak_ptr<SHandOver>> handOvers;
    {
        std::lock_guard<std::mutex> guard(mLock);
        if (mTornDown)
            return;
        mTornDown = true;
        queue.swap(mQueue);
        delayed.swap(mDelayed);
        idle.swap(mIdle);
        handOvers.swap(mHandOvers);
    }
    mChanged.notify_all();
    for (const auto& weak : handOvers)
    {
        if (const auto handOver = weak.lock())
        {
            std::lock_guard<std::mutex> guard(handOver->lock);
            handOver->released = true;
            handOver->changed.notify_all();
        }
    }
}

bool GMainThread::IsTornDown() const
{
    std::lock_guard<std::mutex> guard(mLock);
    return mTornDown;
}

// Only moves the clock; delayed calls that become due run at the next RunPending.
void GManualMainThread::Advance(unsigned ms)
{
    std::lock_guard<std::mutex> guard(mClockLock);
    mNow += std::chrono::milliseconds(ms);
}

GMainThread::TTime GManualMainThread::Now() const
{
    // The clock has a lock of its own because Now is called with mLock held, as in TakeNext.
    std::lock_guard<std::mutex> guard(mClockLock);
    return mNow;
}
