#pragma once

// GMainThread: the GUI's main thread as the rest of the GUI sees it, in
// place of the platform's main run loop. Any thread may queue a call for it;
// the main thread runs the calls in the order they were queued, one at a
// time, whenever its loop turns (RunPending). Four kinds of call:
//
// - Post: queued, the caller goes on.
// - PerformAndWait: the caller waits until the main thread has run the call
//   (on the main thread itself it runs at once). Teardown releases every
//   waiting caller with the call unrun, so no worker stays blocked on a
//   main thread that has stopped turning.
// - PostDelayed: runs once the delay has passed on the loop's clock; the
//   calls aimed at a target are cancelled together (CancelDelayed).
// - PostWhenIdle: runs when nothing else waits; a second call under a name
//   that is still waiting is dropped, so such posts coalesce by name.
//
// A call that runs a nested loop (a modal alert) turns RunPending again from
// inside; the calls behind it then run in that nested loop, still in order.
//
// This class is the whole logic and also the manual form the GoogleTests
// turn themselves (RunPending, RunUntil, and Advance of GManualMainThread's
// clock); the Qt dispatcher derives from it and turns it from the GUI
// thread's event loop. The main thread is the one that constructs it. After
// Teardown every queued call is dropped and later ones are refused.

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class GMainThread
{
public:
    typedef std::function<void()> FCall;
    typedef std::chrono::steady_clock::time_point TTime;

    GMainThread();
    virtual ~GMainThread();
    GMainThread(const GMainThread&) = delete;
    GMainThread& operator=(const GMainThread&) = delete;

    // The process's main thread (installed by the program or the test).
    static void SetShared(const std::shared_ptr<GMainThread>& mainThread);
    static std::shared_ptr<GMainThread> GetShared();

    bool IsMainThread() const { return std::this_thread::get_id() == mMainThreadID; }

    // False when refused after teardown.
    bool Post(FCall call);
    // True once the call has run; false when teardown released it unrun.
    bool PerformAndWait(const FCall& call);
    void PostDelayed(unsigned delayMs, const void* target, FCall call);
    void CancelDelayed(const void* target);
    void PostWhenIdle(const std::string& name, FCall call);

    // Main thread: runs the queued calls, then the delayed calls that are
    // due, then, when nothing else waits, the idle calls; how many ran.
    size_t RunPending();
    // Main thread: runs calls as they arrive until done() or the timeout.
    bool RunUntil(const std::function<bool()>& done, unsigned timeoutMs);
    // Milliseconds until the earliest delayed call is due; -1 for none.
    long long GetMsUntilNextDelayed() const;
    // The loop's clock, which the delayed calls follow.
    TTime GetTime() const { return Now(); }

    // Drops every queued call and releases the waiting callers; a second
    // call does nothing.
    void Teardown();
    bool IsTornDown() const;

protected:
    virtual TTime Now() const { return std::chrono::steady_clock::now(); }
    // Something was queued; called with no lock held, on any thread.
    virtual void Wake() {}

private:
    struct SHandOver;
    struct SDelayed
    {
        TTime due;
        const void* target;
        FCall call;
    };
    struct SIdle
    {
        std::string name;
        FCall call;
    };

    // The next call to run; more tells whether others wait behind it.
    bool TakeNext(FCall& call, bool& more);

    const std::thread::id mMainThreadID;
    mutable std::mutex mLock;
    std::condition_variable mChanged;
    std::deque<FCall> mQueue;
    std::vector<SDelayed> mDelayed;
    std::deque<SIdle> mIdle;
    std::vector<std::weak_ptr<SHandOver>> mHandOvers;
    bool mTornDown = false;
};

// The manual form's clock: it moves only when the test advances it.
class GManualMainThread : public GMainThread
{
public:
    void Advance(unsigned ms);

protected:
    TTime Now() const override;

private:
    mutable std::mutex mClockLock;
    TTime mNow = std::chrono::steady_clock::now();
};
