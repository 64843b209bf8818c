#pragma once

// A single-use meeting point for a fixed number of threads: each Wait blocks
// until the last party has arrived. The count is never restored; make a new
// barrier for the next meeting. A Wait after the meeting returns at once.

#include "GWaitable.h"

#include <pthread.h>

class GBarrier : public GWaitable
{
public:
    // threadCount must not be 0 (the process stops on it).
    explicit GBarrier(unsigned int threadCount);
    ~GBarrier() override;

    // 0 when the party passes; CoreErrorCodes::kError when an OS call fails.
    TUInt32 Wait() override;

private:
    pthread_mutex_t mMutex;
    pthread_cond_t mCondition;
    TUInt32 mRemaining;
};
