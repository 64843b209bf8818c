#pragma once

// Scope objects for GLockable locks. A GScopedLock takes its lock in the
// constructor (when asked to) through an exchangeable GLockStrategy and
// releases it in its destructor. The usual pattern:
//
//   GScopedLock lock(mMutex, true, nullptr);      // blocking strategy
//   CHK_LOCK(GLogger::kLoggingLevel_Error, kLogId, lock);
//
// A GScopedLock belongs to the thread that made it; it is not synchronised.
#include <memory>

#include <boost/noncopyable.hpp>

#include "GErrorCodeTable.h"
#include "GMutex.h"
#include "GTypes.h"

class GLockStrategy : private boost::noncopyable
{
public:
    virtual ~GLockStrategy() {}
    virtual TUInt32 Lock(GLockable& lockable) = 0;
    // Releases the lockable; returns its Unlock code.
    virtual TUInt32 Unlock(GLockable& lockable);
};

// Waits until the lock is free.
class GBlockingLockStrategy : public GLockStrategy
{
public:
    TUInt32 Lock(GLockable& lockable) override;
};

// Tries once; a busy lock gives GLockable::kLockBusyErr.
class GTryAcquireLockStrategy : public GLockStrategy
{
public:
    TUInt32 Lock(GLockable& lockable) override;
};

// Tries for at most the given number of milliseconds.
class GTryAcquireLockWithTimeoutStrategy : public GLockStrategy
{
public:
    explicit GTryAcquireLockWithTimeoutStrategy(TUInt32 timeoutMilliseconds);
    TUInt32 Lock(GLockable& lockable) override;

private:
    TUInt32 mTimeout;
};

class GScopedLock : private boost::noncopyable
{
public:
    // What callers report (through CHK_LOCK) when IsLocked is false.
    static constexpr TUInt32 kFailedToAcquireLock =
        FM_REGISTERED_ERROR_CODE(GScopedLock, kFailedToAcquireLock);

    // Takes ownership of strategy; null means a GBlockingLockStrategy. With
    // lockAtOnce the lock is taken here (see IsLocked for the outcome).
    GScopedLock(GLockable& lockable, bool lockAtOnce, GLockStrategy* strategy);
    // Releases the lock if this scope holds it.
    ~GScopedLock();

    // Acquires through the strategy unless already held; a failure is logged
    // at Debug under "Lockable". Returns IsLocked().
    bool Lock();
    // Releases if held; a failure is logged at Error and the scope still
    // counts as holding the lock.
    void Unlock();
    bool IsLocked() const { return mLocked; }

private:
    GLockable& mLockable;
    bool mLocked;
    std::unique_ptr<GLockStrategy> mLockStrategy;
};
