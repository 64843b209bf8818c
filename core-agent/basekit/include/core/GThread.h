#pragma once

// The one thread class of the system: an entry function and its argument run
// on a detached POSIX thread, a name, a small state machine through which the
// owner asks the thread to stop, and the function's result.
//
// Workers are loops that return once ShouldContinueRunning turns false.
// Owners call StopThread(false) to ask for a stop and StopThread(true) (or
// destroy the object) to ask and wait; never on the object's own thread,
// which would wait for itself. Completion is seen through the object's done
// condition and state; the OS thread is never joined.
//
// Every GThread of a process is listed in a process-wide registry. The first
// thread that touches the registry is registered as "Main Thread". Lock
// order: the registry lock before an object's lock.
//
// OS thread names are cut to 15 bytes (at a character boundary), the most
// Linux keeps. The process's main thread keeps its OS name, which on Linux is
// the process name shown by ps and top.

#include "GBarrier.h"
#include "GCondition.h"
#include "GMutex.h"
#include "GTypes.h"

#include <boost/noncopyable.hpp>

#include <cstddef>
#include <memory>
#include <string>

enum EThreadState : TUInt32
{
    kThreadState_NotYetStarted = 0,
    kThreadState_Starting = 1,
    kThreadState_Running = 2,
    kThreadState_RequestingStop = 3,
    kThreadState_Finished = 4
};

class GThread : private boost::noncopyable
{
public:
    using enum EThreadState;
    typedef unsigned int (*ThreadEntryProcPtr)(GThread* thread);

    // State kThreadState_NotYetStarted, named "Thread <n>", registered.
    GThread(ThreadEntryProcPtr entry, void* argument);
    // StopThread(true), then leaves the registry.
    virtual ~GThread();

    // Starts the thread from kThreadState_NotYetStarted or
    // kThreadState_Finished and returns once it has begun; does nothing in
    // the other states.
    void StartThread();
    void RunThread();
    // StartThread, then waits for the entry function; returns its result, or
    // the wait's error code.
    unsigned int RunSynchronously();
    // Asks a started thread to stop (kThreadState_RequestingStop); with wait
    // true, also waits until it has finished.
    void StopThread(bool wait);

    // True exactly while the state is kThreadState_Running.
    bool ShouldContinueRunning() const;

    EThreadState GetThreadState() const;
    void SetThreadState(EThreadState state);
    unsigned int GetResult() const;
    void SetResult(unsigned int result);
    std::string GetName() const;
    // Also renames the OS thread when called on the thread itself.
    void SetName(const std::string& name);
    ThreadEntryProcPtr GetEntryProcPtr() const;
    void SetEntryProcPtr(ThreadEntryProcPtr entry);
    void* GetArgumentPtr() const;
    void SetArgumentPtr(void* argument);
    // The OS thread handle while the thread runs, else null.
    void* GetOSData() const;
    void SetOSData(void* osData);

    static const std::string& GetMainThreadName();
    // The registered object of the calling thread, or null.
    static GThread* GetCurrentThreadObject();
    static void* GetCurrentThread();
    // Both null, or both the same OS thread.
    static bool AreThreadsEqual(void* a, void* b);
    // "" on a thread without an object.
    static std::string GetCurrentThreadName();
    // Renames the calling thread's object, or only the OS thread without one.
    static void SetCurrentThreadName(const std::string& name);
    // Registered objects, the main-thread object included.
    static size_t ThreadCount();

    static void* PthreadInternal(void* object);

    static TUInt64 OSGetCurrentThreadIdentifier();
    static void* OSGetCurrentThread();
    static void* OSGetPthreadFromOSData(void* osData);
    static void OSThreadingSetup();
    static void OSSetCurrentThreadName(const std::string& name);
    static void OSThreadSetup();
    static void OSThreadCleanup();

private:
    // Creates the detached OS thread running PthreadInternal; 0 or a code.
    TUInt32 OSCreateDetachedThread();

    mutable GRecursiveMutex mLock;
    ThreadEntryProcPtr mEntryProcPtr;
    void* mArgumentPtr;
    std::string mName;
    void* mOSData;
    EThreadState mThreadState;
    unsigned int mResult;
    // Made anew for every run: a late signal of the previous run can never
    // end the wait for the next one, and the running thread keeps its own
    // reference, so the condition outlives the object if need be.
    std::shared_ptr<GCondition> mDoneCondition;
    // Made anew at every start; both parties hold a reference while they meet.
    std::shared_ptr<GBarrier> mStartupBarrier;
};
