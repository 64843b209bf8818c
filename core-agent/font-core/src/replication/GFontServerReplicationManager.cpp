/*
 * Counts pauses of replication and makes callers wait them out; the operations that would need an
 * engine only log or answer with a fixed value. Pause and Restart change one count under mLock,
 * and the check methods wait on mRestarted until it is 0, then still answer kPaused so that the
 * caller learns of the pause. A second counter, which only grows, lets a server read be bracketed
 * by BeginServerRead and CheckNoPauseSince, called in that order with the same variable. The
 * shared manager sits behind a lock of its own.
 */
#include "GFontServerReplicationManager.h"

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GLogger.h"
#include "GOrchidraServerFacade.h"
#include "GTaskManager.h"

namespace
{
const char* const kLogId = "FontServerReplicationManager";

std::mutex& InstanceLock()
{
    static std::mutex lock;
    return lock;
}

std::shared_ptr<GFontServerReplicationManager>& Installed()
{
    static std::shared_ptr<GFontServerReplicationManager> installed;
    return installed;
}
}  // namespace

// The reference keeps nothing alive: once SetSharedInstance replaces the manager, the old one
// lasts only as long as somebody else owns it.
GFontServerReplicationManager& GFontServerReplicationManager::GetSharedInstance()
{
    std::lock_guard<std::mutex> guard(InstanceLock());
    std::shared_ptr<GFontServerReplicationManager>& installed = Installed();
    if (!installed)
        installed = std::make_shared<GFontServerReplicationManager>();
    return *installed;
}

void GFontServerReplicationManager::SetSharedInstance(const std::shared_ptr<GFontServerReplicationManager>& manager)
{
    std::lock_guard<std::mutex> guard(InstanceLock());
    Installed() = manager;
}

GFontServerReplicationManager::GFontServerReplicationManager() = default;
GFontServerReplicationManager::~GFontServerReplicationManager() = default;

TUInt32 GFontServerReplicationManager::Pause()
{
    std::lock_guard<std::mutex> guard(mLock);
    ++mPauseCount;
    ++mPausesTaken;
    return CoreErrorCodes::kSuccess;
}

TUInt32 GFontServerReplicationManager::Restart()
{
    std::lock_guard<std::mutex> guard(mLock);
    // With two pauses held, the first Restart goes from 2 to 1 and wakes nobody; the second
    // reaches 0 and wakes the waiters. The test for a count above 0 comes first, so an extra
    // Restart cannot wrap the unsigned count.
    if (mPauseCount > 0 && --mPauseCount == 0)
        mRestarted.notify_all();
    return CoreErrorCodes::kSuccess;
}

TUInt32 GFontServerReplicationManager::CheckTaskThreadStoppingOrPaused()
{
    return CheckTaskThreadStoppingOrPaused(nullptr);
}

TUInt32 GFontServerReplicationManager::CheckTaskThreadStoppingOrPaused(const std::function<void()>& beforeWaiting)
{
    {
        std::unique_lock<std::mutex> guard(mLock);
        if (mPauseCount > 0)
        {
            if (beforeWaiting)
            {
                // The pause may end while the lock is open; the wait below then returns at once,
                // and the answer is still kPaused.
                guard.unlock();
                beforeWaiting();
                guard.lock();
            }
            ++mWaiters;
            // The condition is tested again under the lock on each wakeup, so a new pause taken
            // before the waiter runs keeps it waiting.
            mRestarted.wait(guard, [this] { return mPauseCount == 0; });
            --mWaiters;
            CHK_FAIL(GLogger::kLoggingLevel_Debug, kLogId, kPaused);
        }
    }
    CHK_COND(GLogger::kLoggingLevel_Debug, kLogId, GTaskManager::GetSharedInstance().IsCurrentTaskThreadStopping(),
             CoreErrorCodes::kStopped);
    return CoreErrorCodes::kSuccess;
}

TUInt32 GFontServerReplicationManager::BeginServerRead(TUInt64& pausesTaken)
{
    {
        std::lock_guard<std::mutex> guard(mLock);
        pausesTaken = mPausesTaken;
    }
    // Noted before the check: a pause taken in between changes the count,
    // and one released in between ended before the server is read.
    return CheckTaskThreadStoppingOrPaused();
}

TUInt32 GFontServerReplicationManager::CheckNoPauseSince(TUInt64 pausesTaken)
{
    std::lock_guard<std::mutex> guard(mLock);
    // If BeginServerRead noted 4 and a pause came and went, mPauseCount is 0 again but
    // mPausesTaken is 5, which gives kPaused.
    CHK_COND(GLogger::kLoggingLevel_Debug, kLogId, mPauseCount > 0 || mPausesTaken != pausesTaken, kPaused);
    return CoreErrorCodes::kSuccess;
}

// No replication engine in this build: there is nothing to schedule.
TUInt32 GFontServerReplicationManager::RunReplicationInNewThread()
{
    GLogger::GetSharedInstance().Log(kLogId, GLogger::kLoggingLevel_Debug, "Scheduling replication");
    return CoreErrorCodes::kSuccess;
}

TUInt32 GFontServerReplicationManager::RegisterTasks()
{
    GLogger::GetSharedInstance().Log(kLogId, GLogger::kLoggingLevel_Debug, "Registering the replication task");
    return CoreErrorCodes::kSuccess;
}

TUInt32 GFontServerReplicationManager::ReplicateData(bool)
{
    CHK_FAIL(GLogger::kLoggingLevel_Info, kLogId, GOrchidraServerFacade::kNotLoggedIn);
}

bool GFontServerReplicationManager::IsReplicationRunning()
{
    return false;
}

TUInt32 GFontServerReplicationManager::SetAttributesFromCollection(const GFontServerAttributesCollection&,
                                                                   const std::string&, const std::string&, bool)
{
    CHK_FAIL(GLogger::kLoggingLevel_Debug, kLogId, CoreErrorCodes::kNotSupported);
}

TUInt32 GFontServerReplicationManager::SetAttributeRelationsFromCollection(
    const GFontServerAttributeRelationsCollection&, const std::string&, const std::string&, const std::string&,
    const std::string&, bool, bool)
{
    CHK_FAIL(GLogger::kLoggingLevel_Debug, kLogId, CoreErrorCodes::kNotSupported);
}

TUInt32 GFontServerReplicationManager::ReplicateSetHierarchy(const std::pair<GUuid, TUInt32>&,
                                                             const GFontServerSetHierarchy&, TUInt32, TUInt32)
{
    CHK_FAIL(GLogger::kLoggingLevel_Debug, kLogId, CoreErrorCodes::kNotSupported);
}

TUInt32 GFontServerReplicationManager::GetPauseCount()
{
    std::lock_guard<std::mutex> guard(mLock);
    return mPauseCount;
}

TUInt32 GFontServerReplicationManager::GetWaiterCount()
{
    std::lock_guard<std::mutex> guard(mLock);
    // A caller is counted only after its beforeWaiting has returned; one still inside it is not
    // included.
    return mWaiters;
}
