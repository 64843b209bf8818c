/*
 * Passes jobs from an owner thread to one worker through a single slot, mJob, with mBusy marking
 * it taken from Start until the job's code is stored. mLock guards all of this state, and mChanged
 * wakes both sides.
 */
#include "GResultsHandOff.h"

#include <system_error>

#include "GThread.h"

GResultsHandOff::~GResultsHandOff()
{
    {
        std::unique_lock<std::mutex> guard(mLock);
        // Waiting for mBusy to clear first lets a job that was handed over but not yet picked up
        // still run.
        mChanged.wait(guard, [this] { return !mBusy; });
        mEnd = true;
    }
    mChanged.notify_all();
    // Joined without the lock, which Serve needs in order to leave its wait.
    if (mThread.joinable())
        mThread.join();
}

TUInt32 GResultsHandOff::Start(FJob job)
{
    // Once this returns the slot is free, so the new job cannot overwrite one that is waiting.
    const TUInt32 before = Finish();
    if (!mThread.joinable())
    {
        try
        {
            mThread = std::thread([this] { Serve(); });
        }
        catch (const std::system_error&)
        {
            // mThread stays unjoinable here, so the next Start tries again to make a thread.
            const TUInt32 code = job();
            std::lock_guard<std::mutex> guard(mLock);
            mCode = code;
            return before;
        }
    }
    {
        std::lock_guard<std::mutex> guard(mLock);
        mJob = std::move(job);
        mBusy = true;
    }
    mChanged.notify_all();
    return before;
}

TUInt32 GResultsHandOff::Finish()
{
    std::unique_lock<std::mutex> guard(mLock);
    mChanged.wait(guard, [this] { return !mBusy; });
    const TUInt32 code = mCode;
    // A code is given out once: after a job that returned 5, Finish gives 5 and a second Finish
    // gives 0.
    mCode = 0;
    return code;
}

void GResultsHandOff::Serve()
{
    GThread::SetCurrentThreadName("facesep results");
    std::unique_lock<std::mutex> guard(mLock);
    for (;;)
    {
        mChanged.wait(guard, [this] { return mEnd || mBusy; });
        if (!mBusy)
            return;
        FJob job = std::move(mJob);
        // A moved-from std::function has an unspecified value, so the slot is emptied explicitly.
        mJob = nullptr;
        guard.unlock();
        const TUInt32 code = job();
        guard.lock();
        mCode = code;
        // Code and flag change under one lock, so a waiter that sees mBusy false also sees the
        // code. The lock is next released in the wait above, after job and its captures are
        // destroyed.
        mBusy = false;
        mChanged.notify_all();
    }
}
