#pragma once

// An event that one thread sets and others wait for.
//
// In its normal, auto-reset mode Signal sets the event and wakes one waiter,
// which consumes it. Broadcast sets it for good (manual mode) and wakes every
// waiter; every later wait then returns at once until Reset, which clears it
// and goes back to auto-reset mode. A Wait that finds the event already set
// returns without consuming it; a TimedWait that finds it set consumes it in
// auto-reset mode. Any thread may call any operation.

#include "GWaitable.h"

#include <pthread.h>

class GCondition : public GTimedWaitable
{
public:
    GCondition();
    ~GCondition() override;

    // 0 once the event is set; CoreErrorCodes::kError when an OS call fails.
    TUInt32 Wait() override;
    // 0, GTimedWaitable::kWaitTimedOutErr or CoreErrorCodes::kError.
    TUInt32 TimedWait(unsigned int milliseconds) override;

    TUInt32 Signal();
    TUInt32 Broadcast();
    // Returns the OS result of releasing the guard (0 on success).
    TUInt32 Reset();

private:
    pthread_mutex_t mMutex;
    pthread_cond_t mCondition;
    bool mSignalled;
    bool mAutoReset;
};
