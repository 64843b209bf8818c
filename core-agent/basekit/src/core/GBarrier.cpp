#include "GBarrier.h"

#include "CoreErrorCodes.h"
#include "GWaitSupport.h"

GBarrier::GBarrier(unsigned int threadCount) : mRemaining(threadCount)
{
    G_WAIT_FATAL_ASSERT(threadCount != 0, "GBarrier");
    int result = pthread_mutex_init(&mMutex, nullptr);
    G_WAIT_FATAL_ASSERT(result == 0, "GBarrier");
    result = GWaitInitMonotonicCondition(&mCondition);
    G_WAIT_FATAL_ASSERT(result == 0, "GBarrier");
}

GBarrier::~GBarrier()
{
    int result = pthread_cond_destroy(&mCondition);
    G_WAIT_FATAL_ASSERT(result == 0, "~GBarrier");
    result = pthread_mutex_destroy(&mMutex);
    G_WAIT_FATAL_ASSERT(result == 0, "~GBarrier");
}

TUInt32 GBarrier::Wait()
{
    if (pthread_mutex_lock(&mMutex) != 0)
        return CoreErrorCodes::kError;
    // A party arriving after the meeting passes rather than wrapping the
    // count and waiting for ever.
    if (mRemaining > 0 && --mRemaining == 0)
    {
        const int broadcastResult = pthread_cond_broadcast(&mCondition);
        const int unlockResult = pthread_mutex_unlock(&mMutex);
        return broadcastResult == 0 && unlockResult == 0 ? CoreErrorCodes::kSuccess : CoreErrorCodes::kError;
    }
    while (mRemaining > 0)
    {
        if (pthread_cond_wait(&mCondition, &mMutex) != 0)
        {
            pthread_mutex_unlock(&mMutex);
            return CoreErrorCodes::kError;
        }
    }
    return pthread_mutex_unlock(&mMutex) == 0 ? CoreErrorCodes::kSuccess : CoreErrorCodes::kError;
}
