/*
 * Runs an entry function on a detached thread and lets other threads start it, ask it to stop and
 * wait for its end. A process-wide manager lists the GThread objects, including one made for the
 * main thread on first use, so the current thread can be found by its handle. StartThread and
 * PthreadInternal meet at a two-party barrier; waiters for the end use a condition made anew for a
 * run. An object's mLock guards its fields and the manager's mLock guards the list; where both are
 * held, the manager's is taken first.
 */
#include "GThread.h"

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GScopedLock.h"

#include <algorithm>
#include <atomic>
#include <vector>

namespace
{
// Every GThread object of the process, in order of construction. Created on
// first use, never destroyed.
class GInternalThreadMgr
{
public:
    static GInternalThreadMgr& GetSharedInstance();

    GRecursiveMutex mLock;
    std::vector<GThread*> mThreads;
    TSInt32 mThreadCounter = 0;
    std::atomic<bool> mHasMainThread{false};
};

GInternalThreadMgr& GInternalThreadMgr::GetSharedInstance()
{
    static GMutex sCreationLock;
    static std::atomic<GInternalThreadMgr*> sInstance{nullptr};

    // This acquire load pairs with the release store below, so a thread that sees the pointer also
    // sees the finished object. The second load, under the lock, keeps two first callers from
    // creating two managers.
    GInternalThreadMgr* instance = sInstance.load(std::memory_order_acquire);
    if (instance == nullptr)
    {
        GScopedLock lock(sCreationLock, true, nullptr);
        CHK_LOCK_LOG(GLogger::kLoggingLevel_Error, "Miscellaneous", lock);
        instance = sInstance.load(std::memory_order_acquire);
        if (instance == nullptr)
        {
            instance = new GInternalThreadMgr();
            sInstance.store(instance, std::memory_order_release);
        }
    }
    if (instance->mHasMainThread.load(std::memory_order_acquire))
        return *instance;

    // The lock has to be recursive: the GThread constructor below calls back into this function
    // and then takes mLock again on the same thread.
    GScopedLock lock(instance->mLock, true, nullptr);
    CHK_LOCK_LOG(GLogger::kLoggingLevel_Error, "Miscellaneous", lock);
    if (!instance->mHasMainThread.load(std::memory_order_acquire))
    {
        // Set first: the main-thread object's own constructor comes back here.
        instance->mHasMainThread.store(true, std::memory_order_release);
        GThread::OSThreadingSetup();
        // The thread that gets here first is recorded as the main thread, so the first use of any
        // GThread should come from there.
        GThread* mainThread = new GThread(nullptr, nullptr);
        mainThread->SetOSData(GThread::OSGetCurrentThread());
        mainThread->SetName(GThread::GetMainThreadName());
        mainThread->SetThreadState(kThreadState_Running);
    }
    return *instance;
}
}  // namespace

GThread::GThread(ThreadEntryProcPtr entry, void* argument)
    : mEntryProcPtr(entry),
      mArgumentPtr(argument),
      mOSData(nullptr),
      mThreadState(kThreadState_NotYetStarted),
      mResult(0),
      mDoneCondition(std::make_shared<GCondition>())
{
    GInternalThreadMgr& manager = GInternalThreadMgr::GetSharedInstance();
    GScopedLock lock(manager.mLock, true, nullptr);
    CHK_LOCK_LOG(GLogger::kLoggingLevel_Error, "Miscellaneous", lock);
    if (!lock.IsLocked())
        return;
    ++manager.mThreadCounter;
    // The main-thread object takes number 1 before it is renamed, so the first object made by a
    // caller is normally "Thread 2". Numbers are not reused after an object is destroyed.
    mName = "Thread " + std::to_string(manager.mThreadCounter);
    if (std::find(manager.mThreads.begin(), manager.mThreads.end(), this) == manager.mThreads.end())
        manager.mThreads.push_back(this);
}

GThread::~GThread()
{
    // The run must be over before the object leaves the list and its memory goes, since the
    // running thread still works on its fields.
    StopThread(true);
    GInternalThreadMgr& manager = GInternalThreadMgr::GetSharedInstance();
    GScopedLock lock(manager.mLock, true, nullptr);
    CHK_LOCK_LOG(GLogger::kLoggingLevel_Error, "Miscellaneous", lock);
    if (lock.IsLocked())
        manager.mThreads.erase(std::remove(manager.mThreads.begin(), manager.mThreads.end(), this),
                               manager.mThreads.end());
}

void GThread::StartThread()
{
    std::shared_ptr<GBarrier> startupBarrier;
    {
        GScopedLock lock(mLock, true, nullptr);
        CHK_LOCK_LOG(GLogger::kLoggingLevel_Error, "Miscellaneous", lock);
        if (!lock.IsLocked())
            return;
        // A finished object may be started again; a call during a start, a run or a requested stop
        // does nothing.
        if (mThreadState != kThreadState_NotYetStarted && mThreadState != kThreadState_Finished)
            return;
        mThreadState = kThreadState_Starting;
        // Two parties, the caller and the new thread. StartThread therefore returns after the new
        // thread has stored its handle and settled whether it will run the entry.
        mStartupBarrier = std::make_shared<GBarrier>(2);
        // A new condition per run keeps waiters of an earlier run, who hold their own reference,
        // apart from this one.
        mDoneCondition = std::make_shared<GCondition>();

        // Created with mLock held: the new thread's first step takes the same lock, so it cannot
        // go on until this block has ended.
        const TUInt32 createError = OSCreateDetachedThread();
        CHK_ERR_LOG(GLogger::kLoggingLevel_Error, "Miscellaneous", createError);
        if (createError != CoreErrorCodes::kSuccess)
        {
            // No thread will ever meet us or finish: end the run here so that
            // neither this call nor waiters on the done condition hang.
            mThreadState = kThreadState_Finished;
            mOSData = nullptr;
            mDoneCondition->Broadcast();
            return;
        }
        startupBarrier = mStartupBarrier;
    }
    CHK_ERR_LOG(GLogger::kLoggingLevel_Error, "Miscellaneous", startupBarrier->Wait());
}

void GThread::RunThread()
{
    StartThread();
}

// If the object is already running, StartThread does nothing and this waits for the run in
// progress, then returns that run's result.
unsigned int GThread::RunSynchronously()
{
    StartThread();
    std::shared_ptr<GCondition> doneCondition;
    {
        GScopedLock lock(mLock, true, nullptr);
        doneCondition = mDoneCondition;
    }
    CHK_ERR(GLogger::kLoggingLevel_Error, "Miscellaneous", doneCondition->Wait());
    return GetResult();
}

// Stopping is a request: the state changes and ShouldContinueRunning turns false, but the entry
// has to poll for it and return by itself.
void GThread::StopThread(bool wait)
{
    std::shared_ptr<GCondition> doneCondition;
    {
        GScopedLock lock(mLock, true, nullptr);
        CHK_LOCK_LOG(GLogger::kLoggingLevel_Error, "Miscellaneous", lock);
        if (!lock.IsLocked())
            return;
        if (mThreadState == kThreadState_NotYetStarted || mThreadState == kThreadState_Finished)
            return;
        doneCondition = mDoneCondition;
        mThreadState = kThreadState_RequestingStop;
    }
    if (wait)
    {
        // Waits without mLock, which PthreadInternal needs in order to mark the run finished;
        // holding it here would deadlock.
        CHK_ERR_LOG(GLogger::kLoggingLevel_Error, "Miscellaneous", doneCondition->Wait());
    }
}

void* GThread::PthreadInternal(void* object)
{
    GThread* thread = static_cast<GThread*>(object);
    if (thread == nullptr)
        return nullptr;

    // Copies made under the lock. The condition is still needed after the object may have been
    // destroyed, and the name is used once the lock is released.
    std::shared_ptr<GCondition> doneCondition;
    std::shared_ptr<GBarrier> startupBarrier;
    std::string name;
    bool runEntry = false;
    {
        GScopedLock lock(thread->mLock, true, nullptr);
        CHK_LOCK_LOG(GLogger::kLoggingLevel_Error, "Miscellaneous", lock);
        doneCondition = thread->mDoneCondition;
        startupBarrier = thread->mStartupBarrier;
        name = thread->mName;
        thread->mOSData = OSGetCurrentThread();
        // A stop asked for before this point means the entry is never run.
        if (thread->mThreadState == kThreadState_Starting)
        {
            thread->mThreadState = kThreadState_Running;
            runEntry = true;
        }
    }
    // Named outside the object lock: a failure is logged, and the logger
    // must not run under a thread object's lock.
    if (!name.empty())
        OSSetCurrentThreadName(name);

    CHK_ERR_LOG(GLogger::kLoggingLevel_Error, "Miscellaneous", startupBarrier->Wait());
    startupBarrier.reset();

    if (runEntry)
    {
        OSThreadSetup();
        // The entry receives the GThread itself, not mArgumentPtr, which it can fetch with
        // GetArgumentPtr. With a null entry the thread ends at once and mResult keeps its previous
        // value.
        const ThreadEntryProcPtr entry = thread->GetEntryProcPtr();
        if (entry != nullptr)
            thread->SetResult(entry(thread));
    }

    {
        GScopedLock lock(thread->mLock, true, nullptr);
        CHK_LOCK_LOG(GLogger::kLoggingLevel_Error, "Miscellaneous", lock);
        thread->mThreadState = kThreadState_Finished;
        OSThreadCleanup();
        thread->mOSData = nullptr;
    }
    // From here on the object may already be gone; only our own reference to
    // the condition is used. Every waiter is released, not just one.
    CHK_ERR_LOG(GLogger::kLoggingLevel_Error, "Miscellaneous", doneCondition->Broadcast());
    return nullptr;
}

bool GThread::ShouldContinueRunning() const
{
    return GetThreadState() == kThreadState_Running;
}

EThreadState GThread::GetThreadState() const
{
    GScopedLock lock(mLock, true, nullptr);
    return mThreadState;
}

void GThread::SetThreadState(EThreadState state)
{
    GScopedLock lock(mLock, true, nullptr);
    mThreadState = state;
}

unsigned int GThread::GetResult() const
{
    GScopedLock lock(mLock, true, nullptr);
    return mResult;
}

void GThread::SetResult(unsigned int result)
{
    GScopedLock lock(mLock, true, nullptr);
    mResult = result;
}

std::string GThread::GetName() const
{
    GScopedLock lock(mLock, true, nullptr);
    return mName;
}

// Only a thread renaming itself changes its OS name. A rename from another thread updates mName
// alone, which PthreadInternal passes to the OS when the next run starts.
void GThread::SetName(const std::string& name)
{
    bool onOwnThread = false;
    {
        GScopedLock lock(mLock, true, nullptr);
        mName = name;
        onOwnThread = AreThreadsEqual(mOSData, OSGetCurrentThread());
    }
    if (onOwnThread)
        OSSetCurrentThreadName(name);
}

GThread::ThreadEntryProcPtr GThread::GetEntryProcPtr() const
{
    GScopedLock lock(mLock, true, nullptr);
    return mEntryProcPtr;
}

void GThread::SetEntryProcPtr(ThreadEntryProcPtr entry)
{
    GScopedLock lock(mLock, true, nullptr);
    mEntryProcPtr = entry;
}

void* GThread::GetArgumentPtr() const
{
    GScopedLock lock(mLock, true, nullptr);
    return mArgumentPtr;
}

void GThread::SetArgumentPtr(void* argument)
{
    GScopedLock lock(mLock, true, nullptr);
    mArgumentPtr = argument;
}

void* GThread::GetOSData() const
{
    GScopedLock lock(mLock, true, nullptr);
    return mOSData;
}

void GThread::SetOSData(void* osData)
{
    GScopedLock lock(mLock, true, nullptr);
    mOSData = osData;
}

const std::string& GThread::GetMainThreadName()
{
    static const std::string sMainThreadName("Main Thread");
    return sMainThreadName;
}

// Compares the caller's handle with that of each listed object, taking the object's mLock while
// holding the manager's. Code that holds an object's mLock must therefore not call in here.
// Objects not running have a null handle and do not match, even if the system reuses an old one.
// Returns null for a thread not run by a GThread.
GThread* GThread::GetCurrentThreadObject()
{
    GInternalThreadMgr& manager = GInternalThreadMgr::GetSharedInstance();
    GScopedLock lock(manager.mLock, true, nullptr);
    CHK_LOCK_LOG(GLogger::kLoggingLevel_Error, "Miscellaneous", lock);
    if (!lock.IsLocked())
        return nullptr;
    void* current = OSGetCurrentThread();
    for (GThread* thread : manager.mThreads)
    {
        if (AreThreadsEqual(thread->GetOSData(), current))
            return thread;
    }
    return nullptr;
}

void* GThread::GetCurrentThread()
{
    return OSGetCurrentThread();
}

std::string GThread::GetCurrentThreadName()
{
    GThread* thread = GetCurrentThreadObject();
    return thread != nullptr ? thread->GetName() : std::string();
}

void GThread::SetCurrentThreadName(const std::string& name)
{
    GThread* thread = GetCurrentThreadObject();
    if (thread != nullptr)
        thread->SetName(name);
    else
        OSSetCurrentThreadName(name);
}

// Counts objects, not running threads: the main-thread object and those not started or already
// finished are included.
size_t GThread::ThreadCount()
{
    GInternalThreadMgr& manager = GInternalThreadMgr::GetSharedInstance();
    GScopedLock lock(manager.mLock, true, nullptr);
    CHK_LOCK_LOG(GLogger::kLoggingLevel_Error, "Miscellaneous", lock);
    return manager.mThreads.size();
}
