#pragma once

// The plug-in interface's own wait and lock objects over the foundation's:
// GPluginCondition (an event, GCondition), GPluginSemaphore (GSemaphore),
// GPluginMutex (GMutex) and GPluginScopedLock (a GScopedLock held for the
// object's life, blocking until the mutex is free). Each owns what it wraps.
// Code operations give 0x05000000 ("(pImpl) == NULL") without their record
// and log a failing wrapped call at Debug under "PluginInterface". Any
// thread may call, as the wrapped objects allow; not copied.

#include <memory>

#include "GMutex.h"
#include "GTypes.h"

class GScopedLock;

class GPluginCondition
{
public:
    GPluginCondition();
    virtual ~GPluginCondition();
    virtual TUInt32 Wait();
    virtual TUInt32 TimedWait(unsigned int waitMilliseconds);
    TUInt32 Signal();
    TUInt32 Broadcast();
    void Reset();

private:
    GPluginCondition(const GPluginCondition&) = delete;
    GPluginCondition& operator=(const GPluginCondition&) = delete;

    struct Impl;
    std::unique_ptr<Impl> pImpl;
};

class GPluginSemaphore
{
public:
    explicit GPluginSemaphore(int initialCount);
    virtual ~GPluginSemaphore();
    virtual TUInt32 Wait();
    virtual TUInt32 TimedWait(unsigned int waitMilliseconds);
    virtual void Post();

private:
    GPluginSemaphore(const GPluginSemaphore&) = delete;
    GPluginSemaphore& operator=(const GPluginSemaphore&) = delete;

    struct Impl;
    std::unique_ptr<Impl> pImpl;
};

class GPluginMutex
{
public:
    GPluginMutex();
    virtual ~GPluginMutex();
    GMutex& GetMutex();

private:
    GPluginMutex(const GPluginMutex&) = delete;
    GPluginMutex& operator=(const GPluginMutex&) = delete;

    std::unique_ptr<GMutex> mMutex;
};

class GPluginScopedLock
{
public:
    explicit GPluginScopedLock(GPluginMutex& mutex);
    virtual ~GPluginScopedLock();

private:
    GPluginScopedLock(const GPluginScopedLock&) = delete;
    GPluginScopedLock& operator=(const GPluginScopedLock&) = delete;

    std::unique_ptr<GScopedLock> mLock;
};
