#include "GCondition.h"

#include "CoreErrorCodes.h"
#include "GWaitSupport.h"

#include <errno.h>

GCondition::GCondition() : mSignalled(false), mAutoReset(true)
{
    int result = pthread_mutex_init(&mMutex, nullptr);
    G_WAIT_FATAL_ASSERT(result == 0, "GCondition");
    result = GWaitInitMonotonicCondition(&mCondition);
    G_WAIT_FATAL_ASSERT(result == 0, "GCondition");
}

GCondition::~GCondition()
{
    int result = pthread_cond_destroy(&mCondition);
    G_WAIT_FATAL_ASSERT(result == 0, "~GCondition");
    result = pthread_mutex_destroy(&mMutex);
    G_WAIT_FATAL_ASSERT(result == 0, "~GCondition");
}

TUInt32 GCondition::Wait()
{
    if (pthread_mutex_lock(&mMutex) != 0)
        return CoreErrorCodes::kError;
    // A set event lets Wait pass without consuming it.
    if (!mSignalled)
    {
        while (!mSignalled)
        {
            if (pthread_cond_wait(&mCondition, &mMutex) != 0)
            {
                pthread_mutex_unlock(&mMutex);
                return CoreErrorCodes::kError;
            }
        }
        if (mAutoReset)
            mSignalled = false;
    }
    return pthread_mutex_unlock(&mMutex) == 0 ? CoreErrorCodes::kSuccess : CoreErrorCodes::kError;
}

TUInt32 GCondition::TimedWait(unsigned int milliseconds)
{
    const struct timespec deadline = GWaitDeadline(milliseconds);
    if (pthread_mutex_lock(&mMutex) != 0)
        return CoreErrorCodes::kError;
    // Only the flag counts as success: a spurious wake-up goes back to
    // waiting for whatever time is left.
    while (!mSignalled)
    {
        const int result = pthread_cond_timedwait(&mCondition, &mMutex, &deadline);
        if (result == ETIMEDOUT)
        {
            // A Signal that raced with the deadline is taken, not lost.
            if (mSignalled)
                break;
            pthread_mutex_unlock(&mMutex);
            return GTimedWaitable::kWaitTimedOutErr;
        }
        if (result != 0)
        {
            pthread_mutex_unlock(&mMutex);
            return CoreErrorCodes::kError;
        }
    }
    if (mAutoReset)
        mSignalled = false;
    return pthread_mutex_unlock(&mMutex) == 0 ? CoreErrorCodes::kSuccess : CoreErrorCodes::kError;
}

TUInt32 GCondition::Signal()
{
    if (pthread_mutex_lock(&mMutex) != 0)
        return CoreErrorCodes::kError;
    mSignalled = true;
    const int signalResult = pthread_cond_signal(&mCondition);
    const int unlockResult = pthread_mutex_unlock(&mMutex);
    return signalResult == 0 && unlockResult == 0 ? CoreErrorCodes::kSuccess : CoreErrorCodes::kError;
}

TUInt32 GCondition::Broadcast()
{
    if (pthread_mutex_lock(&mMutex) != 0)
        return CoreErrorCodes::kError;
    mSignalled = true;
    mAutoReset = false;
    const int broadcastResult = pthread_cond_broadcast(&mCondition);
    const int unlockResult = pthread_mutex_unlock(&mMutex);
    return broadcastResult == 0 && unlockResult == 0 ? CoreErrorCodes::kSuccess : CoreErrorCodes::kError;
}

TUInt32 GCondition::Reset()
{
    const int lockResult = pthread_mutex_lock(&mMutex);
    if (lockResult != 0)
        return static_cast<TUInt32>(lockResult);
    mSignalled = false;
    mAutoReset = true;
    return static_cast<TUInt32>(pthread_mutex_unlock(&mMutex));
}
