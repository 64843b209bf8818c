#include "GSemaphore.h"

#include "CoreErrorCodes.h"
#include "GWaitSupport.h"

#include <errno.h>

GSemaphore::GSemaphore(int count) : mCount(count)
{
    int result = pthread_mutex_init(&mMutex, nullptr);
    G_WAIT_FATAL_ASSERT(result == 0, "GSemaphore");
    result = GWaitInitMonotonicCondition(&mCondition);
    G_WAIT_FATAL_ASSERT(result == 0, "GSemaphore");
}

GSemaphore::~GSemaphore()
{
    int result = pthread_cond_destroy(&mCondition);
    G_WAIT_FATAL_ASSERT(result == 0, "~GSemaphore");
    result = pthread_mutex_destroy(&mMutex);
    G_WAIT_FATAL_ASSERT(result == 0, "~GSemaphore");
}

TUInt32 GSemaphore::Wait()
{
    if (pthread_mutex_lock(&mMutex) != 0)
        return CoreErrorCodes::kError;
    while (mCount <= 0)
    {
        if (pthread_cond_wait(&mCondition, &mMutex) != 0)
        {
            pthread_mutex_unlock(&mMutex);
            return CoreErrorCodes::kError;
        }
    }
    --mCount;
    return pthread_mutex_unlock(&mMutex) == 0 ? CoreErrorCodes::kSuccess : CoreErrorCodes::kError;
}

TUInt32 GSemaphore::TimedWait(unsigned int milliseconds)
{
    const struct timespec deadline = GWaitDeadline(milliseconds);
    if (pthread_mutex_lock(&mMutex) != 0)
        return CoreErrorCodes::kError;
    while (mCount <= 0)
    {
        const int result = pthread_cond_timedwait(&mCondition, &mMutex, &deadline);
        if (result == ETIMEDOUT)
        {
            // The wake-up of a Post that raced with the deadline goes on to
            // another waiter, which takes the unit.
            if (mCount > 0)
                pthread_cond_signal(&mCondition);
            pthread_mutex_unlock(&mMutex);
            return GTimedWaitable::kWaitTimedOutErr;
        }
        if (result != 0)
        {
            pthread_mutex_unlock(&mMutex);
            return CoreErrorCodes::kError;
        }
    }
    --mCount;
    return pthread_mutex_unlock(&mMutex) == 0 ? CoreErrorCodes::kSuccess : CoreErrorCodes::kError;
}

TUInt32 GSemaphore::Post()
{
    const int lockResult = pthread_mutex_lock(&mMutex);
    if (lockResult != 0)
        return static_cast<TUInt32>(lockResult);
    const TSInt32 before = mCount++;
    // Below zero the new count is still not positive: no waiter could go on.
    const int signalResult = before >= 0 ? pthread_cond_signal(&mCondition) : 0;
    const int unlockResult = pthread_mutex_unlock(&mMutex);
    if (unlockResult != 0)
        return static_cast<TUInt32>(unlockResult);
    return static_cast<TUInt32>(signalResult);
}
