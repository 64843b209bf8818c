/*
 * Makes one shared serial queue on demand and tears it down for good, with a single lock guarding
 * both the pointer and the released flag.
 */
#include "AsyncBackgroundThread.h"

#include <mutex>

namespace
{
std::mutex sLock;
std::shared_ptr<GSerialWorkQueue> sThread;
bool sReleased = false;
}  // namespace

const char* const AsyncBackgroundThread::kThreadName = "AsyncBackground";

std::shared_ptr<GSerialWorkQueue> AsyncBackgroundThread::sharedAsyncBackgroundThread()
{
    std::lock_guard<std::mutex> guard(sLock);
    // After the teardown this returns null and starts no new thread, so callers must test the
    // result.
    if (!sThread && !sReleased)
        sThread = std::make_shared<GSerialWorkQueue>(kThreadName);
    return sThread;
}

void AsyncBackgroundThread::prepareToBeDeallocated()
{
    std::shared_ptr<GSerialWorkQueue> thread;
    {
        std::lock_guard<std::mutex> guard(sLock);
        thread.swap(sThread);
        sReleased = true;
    }
    // Joined outside the lock: a call still running on the thread may ask for the shared queue and
    // would otherwise wait for sLock while this waits for it.
    if (thread)
        thread->Teardown();
}
