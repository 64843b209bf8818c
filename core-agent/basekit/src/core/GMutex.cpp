#include "GMutex.h"

#include <cerrno>
#include <chrono>
#include <thread>

#include "CoreErrorCodes.h"
#include "GWaitSupport.h"

namespace
{
const unsigned int kPollStepMilliseconds = 50;

TUInt32 OSErrorToCode(int osError)
{
    switch (osError)
    {
    case ETIMEDOUT:
        return GLockable::kLockBusyErr;
    case EDEADLK:
        return GMutex::kMutexDeadlockErr;
    case EINVAL:
        return GMutex::kMutexInvalidErr;
    default:
        return CoreErrorCodes::kError;
    }
}

} // namespace

TUInt32 GLockable::TryLockWithTimeout(unsigned int ms)
{
    if (ms == 0)
    {
        return TryLock();
    }
    unsigned int remaining = ms;
    for (;;)
    {
        const TUInt32 result = TryLock();
        if (result != kLockBusyErr)
        {
            return result;
        }
        const unsigned int step = remaining < kPollStepMilliseconds ? remaining : kPollStepMilliseconds;
        std::this_thread::sleep_for(std::chrono::milliseconds(step));
        remaining -= step;
        if (remaining == 0)
        {
            return kLockBusyErr;
        }
    }
}

GMutex::GMutex() : GMutex(false) {}

GMutex::GMutex(bool recursive) : mHoldCount(0), mRecursive(recursive), mOwner()
{
    Init();
}

// Timed waits measure on the monotonic clock, so that a change of the wall
// clock neither ends a wait early nor stretches it. A lock that cannot be
// created or destroyed leaves nothing sane to do.
void GMutex::Init()
{
    int result = pthread_mutex_init(&mGuard, nullptr);
    G_WAIT_FATAL_ASSERT(result == 0, "GMutex");
    result = GWaitInitMonotonicCondition(&mReleased);
    G_WAIT_FATAL_ASSERT(result == 0, "GMutex");
}

GMutex::~GMutex()
{
    int result = pthread_cond_destroy(&mReleased);
    G_WAIT_FATAL_ASSERT(result == 0, "~GMutex");
    result = pthread_mutex_destroy(&mGuard);
    G_WAIT_FATAL_ASSERT(result == 0, "~GMutex");
}

TUInt32 GMutex::Lock()
{
    return LockInternal(kInfiniteTimeout);
}

TUInt32 GMutex::TryLock()
{
    return LockInternal(0);
}

TUInt32 GMutex::TryLockWithTimeout(unsigned int ms)
{
    return LockInternal(ms);
}

TUInt32 GMutex::LockInternal(unsigned int timeout)
{
    int osResult = pthread_mutex_lock(&mGuard);
    if (osResult != 0)
    {
        return OSErrorToCode(osResult);
    }
    const pthread_t self = pthread_self();
    if (mHoldCount > 0)
    {
        if (pthread_equal(mOwner, self))
        {
            TUInt32 result = kMutexDeadlockErr;
            if (mRecursive)
            {
                ++mHoldCount;
                result = CoreErrorCodes::kSuccess;
            }
            pthread_mutex_unlock(&mGuard);
            return result;
        }
        if (timeout == 0)
        {
            pthread_mutex_unlock(&mGuard);
            return kLockBusyErr;
        }
        if (timeout == kInfiniteTimeout)
        {
            while (mHoldCount > 0)
            {
                osResult = pthread_cond_wait(&mReleased, &mGuard);
                if (osResult != 0)
                {
                    pthread_mutex_unlock(&mGuard);
                    return OSErrorToCode(osResult);
                }
            }
        }
        else
        {
            const timespec deadline = GWaitDeadline(timeout);
            while (mHoldCount > 0)
            {
                osResult = pthread_cond_timedwait(&mReleased, &mGuard, &deadline);
                if (osResult != 0)
                {
                    // This waiter may have consumed the one wake-up of a
                    // release; hand it on so that another waiter gets the lock.
                    if (mHoldCount == 0)
                    {
                        pthread_cond_signal(&mReleased);
                    }
                    pthread_mutex_unlock(&mGuard);
                    return OSErrorToCode(osResult);
                }
            }
        }
    }
    mHoldCount = 1;
    mOwner = self;
    pthread_mutex_unlock(&mGuard);
    return CoreErrorCodes::kSuccess;
}

TUInt32 GMutex::Unlock()
{
    int osResult = pthread_mutex_lock(&mGuard);
    if (osResult != 0)
    {
        return OSErrorToCode(osResult);
    }
    if (mHoldCount == 0 || !pthread_equal(mOwner, pthread_self()))
    {
        pthread_mutex_unlock(&mGuard);
        return kMutexDeadlockErr;
    }
    TUInt32 result = CoreErrorCodes::kSuccess;
    if (--mHoldCount == 0)
    {
        osResult = pthread_cond_signal(&mReleased);
        if (osResult != 0)
        {
            result = OSErrorToCode(osResult);
        }
    }
    pthread_mutex_unlock(&mGuard);
    return result;
}

GRecursiveMutex::GRecursiveMutex() : GMutex(true) {}
