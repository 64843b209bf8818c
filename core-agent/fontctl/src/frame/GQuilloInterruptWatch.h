#pragma once

// Catches SIGINT, SIGTERM and SIGHUP while a command that must not end half
// way runs (an archive or restore stops the agent and switches the vault):
// the first signal runs the command's stop request on a thread of the
// watch's own, so that the command ends through its own clean-up and says
// so; later signals are taken and dropped. The handler only writes a byte
// to a pipe. The former dispositions come back when the watch goes, after
// which RaiseAgain ends the process as the signal would have. One watch at
// a time per process; construct and destroy it on one thread.

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

class GQuilloInterruptWatch
{
public:
    GQuilloInterruptWatch();
    GQuilloInterruptWatch(const GQuilloInterruptWatch&) = delete;
    GQuilloInterruptWatch& operator=(const GQuilloInterruptWatch&) = delete;
    // Puts the former dispositions back.
    ~GQuilloInterruptWatch();

    // What to run at the first signal (at once when one came already);
    // empty to run nothing from now on. The call may come from the watch's
    // thread while this runs.
    void SetStopRequest(const std::function<void()>& stop);
    // The first signal caught, 0 for none.
    int GetSignal() const { return mSignal.load(); }
    // Its name ("SIGINT").
    static const char* GetSignalName(int signal);
    // With the former disposition back (the watch gone): sends the signal
    // to this process again, which ends it unless that disposition catches
    // or ignores it.
    static void RaiseAgain(int signal);

private:
    void Watch();

    std::atomic<int> mSignal{0};
    std::mutex mLock;
    std::function<void()> mStop;
    int mWakeFds[2] = {-1, -1};
    std::thread mThread;
};
