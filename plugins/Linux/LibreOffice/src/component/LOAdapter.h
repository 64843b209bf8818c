#pragma once

// The adapter's process-wide part inside soffice: start and stop of the
// plug-in core, the one lock around every entry into the core, the ticks on
// soffice's main thread, and the host callback object.
//
// Start-up: the job on OnStartApp (soffice's main thread) records the plug-in
// bundle, writes the default preferences, starts the core, binds soffice's
// font view, adds the document event listener and starts the tick thread.
// OnCloseApp (seen at terminate) stops them again and shuts the core down.
// From the quit's start (LOTerminateWatch) to then the ticks do nothing: the
// documents' closes are the quit's only calls to the agent.
//
// Threads. Document events come on the thread of the document call: a UNO
// client's bridge thread for load, save, copy and close, the main thread for
// layout and the user interface. So the core is entered only under the
// adapter lock (CoreLock), from the listener and from the ticks: the tick
// thread posts an AsyncCallback every 10 ms (agent notifications, the panel
// socket) and every 1000 ms (the idle pass); soffice runs them on its main
// thread. A tick that cannot take the lock is skipped, never waited for. A
// thread entering the core the first time gets its own SDK thread instance
// (EnterCore does it).

#include <com/sun/star/uno/XComponentContext.hpp>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "PendingActivationTracker.h"

// One entry into the plug-in core: takes the adapter lock (waiting for it,
// or only when free) and the thread's SDK instance. An entry on a thread
// that is inside the core already goes through without the lock: soffice
// may call back into the adapter from inside the core's own calls (a
// refreshed font list lays documents out again, which sends events).
class LOCoreEntry
{
public:
    enum EMode
    {
        kWait,
        kTryOnly
    };
    explicit LOCoreEntry(EMode mode = kWait);
    ~LOCoreEntry();
    LOCoreEntry(const LOCoreEntry&) = delete;
    LOCoreEntry& operator=(const LOCoreEntry&) = delete;
    // False only for kTryOnly when another thread held the lock.
    bool Entered() const { return mEntered; }

private:
    std::unique_lock<std::mutex> mLock;
    bool mNested = false;
    bool mEntered = false;
};

class LOAdapter
{
public:
    static LOAdapter& Get();

    void Start(const css::uno::Reference<css::uno::XComponentContext>& context);
    void Stop();
    bool IsStarted() const { return mStarted.load(); }

    // The lock every entry into the plug-in core holds (through LOCoreEntry).
    std::mutex& CoreLock() { return mCoreLock; }
    // With the lock held: gives the calling thread its SDK thread instance
    // the first time it enters the core.
    void EnterCore();

    css::uno::Reference<css::uno::XComponentContext> GetContext();
    PendingActivationTracker& GetPendingActivationTracker() { return mPendingTracker; }

    // Runs one tick on the calling (main) thread: kind 0 every 10 ms, 1 every second.
    void RunTick(int kind);
    // soffice's quit began (true), or was called off.
    void NoteQuit(bool quitting);

private:
    LOAdapter() = default;
    void TickLoop();

    std::mutex mCoreLock;
    std::atomic<bool> mStarted{false};
    std::atomic<bool> mStopping{false};
    std::atomic<bool> mQuitting{false};
    std::atomic<bool> mTickPending[2] = {false, false};
    std::mutex mContextLock;
    css::uno::Reference<css::uno::XComponentContext> mContext;
    std::thread mTickThread;
    std::mutex mWakeLock;
    std::condition_variable mWake;
    PendingActivationTracker mPendingTracker;
};
