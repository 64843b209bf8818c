#pragma once

// A counting semaphore. The initial count may be 0 or negative; Wait takes
// one unit once the count is positive. Any thread may call any operation.

#include "GWaitable.h"

#include <pthread.h>

class GSemaphore : public GTimedWaitable
{
public:
    explicit GSemaphore(int count);
    ~GSemaphore() override;

    // 0 after taking one unit; CoreErrorCodes::kError when an OS call fails.
    TUInt32 Wait() override;
    // 0 after taking one unit, GTimedWaitable::kWaitTimedOutErr (no unit
    // taken) or CoreErrorCodes::kError.
    TUInt32 TimedWait(unsigned int milliseconds) override;
    // 0, or the OS error number when the guard cannot be taken or released.
    virtual TUInt32 Post();

private:
    pthread_mutex_t mMutex;
    pthread_cond_t mCondition;
    TSInt32 mCount;
};
