/*
 * Turns a signal into a call of the stop request on an ordinary thread, where locks may be taken,
 * as they may not in a signal handler. OnSignal records the first signal in mSignal and writes a
 * byte to the pipe; Watch wakes on that byte, takes mLock and calls mStop. The constructor sets up
 * the pipe and the file-level pointers before it installs the handlers, and the destructor
 * restores the former handlers before it ends the thread.
 */
#include "GQuilloInterruptWatch.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace
{
const int kWatchedSignals[] = {SIGINT, SIGTERM, SIGHUP};

// Read by the handler: the pipe's write end and the first signal's number.
volatile sig_atomic_t sWriteFd = -1;
std::atomic<int>* sFirstSignal = nullptr;
struct sigaction sFormer[sizeof(kWatchedSignals) / sizeof(kWatchedSignals[0])];

void OnSignal(int signal)
{
    // The write below may change errno under the code the signal interrupted.
    const int savedErrno = errno;
    int expected = 0;
    if (sFirstSignal != nullptr)
        sFirstSignal->compare_exchange_strong(expected, signal);
    const char byte = 1;
    if (sWriteFd >= 0)
        (void)::write(sWriteFd, &byte, 1);
    errno = savedErrno;
}
}  // namespace

GQuilloInterruptWatch::GQuilloInterruptWatch()
{
    // Non-blocking, so that a full pipe cannot stall the handler nor an empty one the read in
    // Watch.
    if (::pipe2(mWakeFds, O_CLOEXEC | O_NONBLOCK) != 0)
    {
        mWakeFds[0] = mWakeFds[1] = -1;
        return;
    }
    sFirstSignal = &mSignal;
    sWriteFd = mWakeFds[1];
    struct sigaction action = {};
    action.sa_handler = &OnSignal;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    for (size_t i = 0; i < sizeof(kWatchedSignals) / sizeof(kWatchedSignals[0]); ++i)
        ::sigaction(kWatchedSignals[i], &action, &sFormer[i]);
    mThread = std::thread([this] { Watch(); });
}

GQuilloInterruptWatch::~GQuilloInterruptWatch()
{
    // Without a pipe no handler was installed and no thread started.
    if (mWakeFds[1] < 0)
        return;
    for (size_t i = 0; i < sizeof(kWatchedSignals) / sizeof(kWatchedSignals[0]); ++i)
        ::sigaction(kWatchedSignals[i], &sFormer[i], nullptr);
    // A byte with no signal behind it ends the watch's thread.
    SetStopRequest(std::function<void()>());
    sWriteFd = -1;
    // Watch returns on a 0 byte; OnSignal writes 1.
    const char byte = 0;
    (void)::write(mWakeFds[1], &byte, 1);
    mThread.join();
    sFirstSignal = nullptr;
    ::close(mWakeFds[0]);
    ::close(mWakeFds[1]);
}

void GQuilloInterruptWatch::SetStopRequest(const std::function<void()>& stop)
{
    // Held while the request runs, so clearing it waits for a running call to return. The request
    // must not call SetStopRequest itself: the mutex is not recursive.
    std::lock_guard<std::mutex> guard(mLock);
    mStop = stop;
    if (mStop && mSignal.load() != 0)
        mStop();
}

void GQuilloInterruptWatch::Watch()
{
    bool stopped = false;
    for (;;)
    {
        pollfd pfd = {mWakeFds[0], POLLIN, 0};
        // SA_RESTART does not resume poll, so EINTR is expected here and goes on to the read.
        if (::poll(&pfd, 1, -1) < 0 && errno != EINTR)
            return;
        char bytes[64];
        const ssize_t n = ::read(mWakeFds[0], bytes, sizeof bytes);
        for (ssize_t i = 0; i < n; ++i)
            if (bytes[i] == 0)
                return;
        if (mSignal.load() == 0 || stopped)
            continue;
        std::lock_guard<std::mutex> guard(mLock);
        if (mStop)
        {
            mStop();
            stopped = true;
        }
    }
}

const char* GQuilloInterruptWatch::GetSignalName(int signal)
{
    return signal == SIGINT ? "SIGINT" : signal == SIGTERM ? "SIGTERM" : signal == SIGHUP ? "SIGHUP" : "a signal";
}

void GQuilloInterruptWatch::RaiseAgain(int signal)
{
    if (signal != 0)
        ::raise(signal);
}
