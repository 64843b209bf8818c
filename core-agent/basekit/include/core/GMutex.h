#pragma once

// Locks of the system. GMutex is a monitor (an OS mutex that guards a hold
// count and an owner, plus a condition on which waiters sleep), so that it can
// report deadlocks by its owner, time out, and, as GRecursiveMutex, be held
// several times by one thread. Ownership is per OS thread: only the owner may
// unlock. Take locks through GScopedLock (GScopedLock.h).
//
// Every operation returns an error code, 0 for success; none throws.
#include <pthread.h>

#include <boost/noncopyable.hpp>

#include "GErrorCodeTable.h"
#include "GTypes.h"

class GLockable : private boost::noncopyable
{
public:
    // The lock is held by another thread (also: a timed wait ran out).
    static constexpr TUInt32 kLockBusyErr = FM_REGISTERED_ERROR_CODE(GLockable, kLockBusyErr);

    // Passed as a timeout: wait without limit.
    static constexpr unsigned int kInfiniteTimeout = 0xFFFFFFFF;

    virtual ~GLockable() {}

    // Blocks until the lock is held by the calling thread.
    virtual TUInt32 Lock() = 0;
    // Takes the lock only if that needs no waiting; else kLockBusyErr.
    virtual TUInt32 TryLock() = 0;
    // Tries for at most ms milliseconds. This default polls TryLock in steps
    // of at most 50 ms and returns kLockBusyErr when the time is used up.
    virtual TUInt32 TryLockWithTimeout(unsigned int ms);
    virtual TUInt32 Unlock() = 0;
};

class GMutex : public GLockable
{
public:
    // The calling thread already holds this (non-recursive) lock, or it
    // releases a lock that it does not hold.
    static constexpr TUInt32 kMutexDeadlockErr = FM_REGISTERED_ERROR_CODE(GMutex, kMutexDeadlockErr);
    // The OS reported an invalid object.
    static constexpr TUInt32 kMutexInvalidErr = FM_REGISTERED_ERROR_CODE(GMutex, kMutexInvalidErr);

    GMutex();
    ~GMutex() override;

    TUInt32 Lock() override;
    TUInt32 TryLock() override;
    // 0 behaves as TryLock, 0xFFFFFFFF as Lock; otherwise the time is a total
    // for the whole call, not per wake-up.
    TUInt32 TryLockWithTimeout(unsigned int ms) override;
    TUInt32 Unlock() override;

protected:
    explicit GMutex(bool recursive);

    // The shared acquisition: timeout 0 never waits, 0xFFFFFFFF waits without
    // limit.
    TUInt32 LockInternal(unsigned int timeout);

private:
    void Init();

    pthread_mutex_t mGuard;
    pthread_cond_t mReleased;
    TSInt32 mHoldCount;
    bool mRecursive;
    pthread_t mOwner;
};

// A GMutex that its owner may take again; each Lock needs its Unlock.
class GRecursiveMutex : public GMutex
{
public:
    GRecursiveMutex();
};
