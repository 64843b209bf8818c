#pragma once

// GResultsHandOff: one job at a time on a thread of its own, so that an
// analysis thread can take in one file's answer (its vault copy, its
// records) while the helper already analyses the next file. Jobs run in the
// order started, never two at once. The thread starts with the first job
// and ends with the object. One owner thread calls Start and Finish.

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "GTypes.h"

class GResultsHandOff
{
public:
    typedef std::function<TUInt32()> FJob;

    GResultsHandOff() = default;
    // Waits for the job under way.
    ~GResultsHandOff();

    // Waits for the job under way, then starts job; the code of the job
    // waited for (0 when there was none). Without a thread to be had, job
    // runs here before Start returns, and its code comes with the next call.
    TUInt32 Start(FJob job);
    // Waits for the job under way; its code, 0 when there is none.
    TUInt32 Finish();

private:
    GResultsHandOff(const GResultsHandOff&) = delete;
    GResultsHandOff& operator=(const GResultsHandOff&) = delete;

    void Serve();

    std::mutex mLock;
    std::condition_variable mChanged;
    FJob mJob;
    bool mBusy = false;
    bool mEnd = false;
    TUInt32 mCode = 0;
    std::thread mThread;
};
