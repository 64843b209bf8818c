/*
 * Passes posted calls to a worker loop through mQueue; mLock guards the queue and the stop flag,
 * and mChanged wakes the worker.
 */
#include "GSerialWorkQueue.h"

#include <pthread.h>

// The thread starts inside the initializer list, so mThread must stay the last member: Run uses
// the others at once.
GSerialWorkQueue::GSerialWorkQueue(const std::string& name) : mName(name), mThread([this] { Run(); }) {}

GSerialWorkQueue::~GSerialWorkQueue()
{
    Teardown();
}

bool GSerialWorkQueue::Post(FCall call)
{
    {
        std::lock_guard<std::mutex> guard(mLock);
        if (mStopping)
            return false;
        mQueue.push_back(std::move(call));
    }
    mChanged.notify_one();
    return true;
}

void GSerialWorkQueue::Teardown()
{
    std::deque<FCall> dropped;
    {
        std::lock_guard<std::mutex> guard(mLock);
        mStopping = true;
        dropped.swap(mQueue);
    }
    mChanged.notify_one();
    // A thread cannot join itself, so a call on the queue's own thread only sets the stop flag.
    if (mThread.joinable() && !IsQueueThread())
        mThread.join();
}

void GSerialWorkQueue::Run()
{
    ::pthread_setname_np(::pthread_self(), mName.substr(0, 15).c_str());
    for (;;)
    {
        FCall call;
        {
            std::unique_lock<std::mutex> guard(mLock);
            mChanged.wait(guard, [&] { return mStopping || !mQueue.empty(); });
            if (mStopping)
                return;
            call = std::move(mQueue.front());
            mQueue.pop_front();
        }
        // Runs unlocked, so the call may post further calls.
        call();
    }
}
