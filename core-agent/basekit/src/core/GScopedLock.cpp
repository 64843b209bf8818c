#include "GScopedLock.h"

#include "GCheck.h"

namespace
{
const char* const kLogId = "Lockable";
}

TUInt32 GLockStrategy::Unlock(GLockable& lockable)
{
    return lockable.Unlock();
}

TUInt32 GBlockingLockStrategy::Lock(GLockable& lockable)
{
    return lockable.Lock();
}

TUInt32 GTryAcquireLockStrategy::Lock(GLockable& lockable)
{
    return lockable.TryLock();
}

GTryAcquireLockWithTimeoutStrategy::GTryAcquireLockWithTimeoutStrategy(TUInt32 timeoutMilliseconds)
    : mTimeout(timeoutMilliseconds)
{
}

TUInt32 GTryAcquireLockWithTimeoutStrategy::Lock(GLockable& lockable)
{
    return lockable.TryLockWithTimeout(mTimeout);
}

GScopedLock::GScopedLock(GLockable& lockable, bool lockAtOnce, GLockStrategy* strategy)
    : mLockable(lockable), mLocked(false),
      mLockStrategy(strategy != nullptr ? strategy : new GBlockingLockStrategy())
{
    if (lockAtOnce)
    {
        Lock();
    }
}

GScopedLock::~GScopedLock()
{
    Unlock();
}

bool GScopedLock::Lock()
{
    if (!mLocked)
    {
        // A busy lock under a try strategy is expected, hence Debug.
        const TUInt32 result = mLockStrategy->Lock(mLockable);
        if (result == 0)
        {
            mLocked = true;
        }
        else
        {
            GCHK_FAIL_(GLogger::kLoggingLevel_Debug, kLogId, result, "mLockStrategy->Lock(mLockable)");
        }
    }
    return mLocked;
}

void GScopedLock::Unlock()
{
    if (mLocked)
    {
        const TUInt32 result = mLockStrategy->Unlock(mLockable);
        if (result == 0)
        {
            mLocked = false;
        }
        else
        {
            GCHK_FAIL_(GLogger::kLoggingLevel_Error, kLogId, result, "mLockStrategy->Unlock(mLockable)");
        }
    }
}
