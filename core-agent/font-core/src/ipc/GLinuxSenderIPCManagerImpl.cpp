/*
 * Keeps one shared sender per recipient in a map with the time of its last lookup, and closes
 * those left idle. A lookup reuses or creates the entry under mLock, then connects a new sender
 * outside it. Entries leave by a lookup's purge, a release, a failed connect or the sweeping
 * thread. mSweepLock guards only the stop flag and the start of that thread, and is not held
 * during a sweep.
 */
#include "GLinuxSenderIPCManagerImpl.h"

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GScopedLock.h"
#include "GSystem.h"
#include "GThread.h"

#include <chrono>
#include <system_error>
#include <vector>

namespace
{
const char* const kLogId = "AgentKernelIPC";
}

GLinuxSenderIPCManagerImpl::GLinuxSenderIPCManagerImpl(const TClock& clock) : mClock(clock), mLastPurge(0)
{
}

GLinuxSenderIPCManagerImpl::~GLinuxSenderIPCManagerImpl()
{
    {
        // Setting the flag under the lock keeps the sweeper from testing it, missing the notify
        // and then sleeping a whole interval while the destructor waits.
        std::lock_guard<std::mutex> guard(mSweepLock);
        mStopSweeping = true;
    }
    mSweepWake.notify_all();
    // Joined before mLock is taken: a sweep in progress needs that lock to finish, so joining
    // while holding it would deadlock.
    if (mSweeper.joinable())
        mSweeper.join();
    GScopedLock lock(mLock, true, nullptr);
    CHK_TRUE_LOG(GLogger::kLoggingLevel_Error, kLogId, lock.IsLocked(), GScopedLock::kFailedToAcquireLock);
    mSenders.clear();
}

void GLinuxSenderIPCManagerImpl::StartSweeping()
{
    std::lock_guard<std::mutex> guard(mSweepLock);
    // A second call finds the thread joinable and changes nothing.
    if (mSweeper.joinable() || mStopSweeping)
        return;
    try
    {
        mSweeper = std::thread(
            [this]
            {
                GThread::SetCurrentThreadName("Agent sender sweep");
                std::unique_lock<std::mutex> sweepGuard(mSweepLock);
                while (!mStopSweeping)
                {
                    // The wait gives up mSweepLock while it sleeps. A spurious wake only makes a
                    // sweep come early.
                    mSweepWake.wait_for(sweepGuard, std::chrono::milliseconds(kSweepIntervalMs));
                    if (mStopSweeping)
                        break;
                    // Released for the sweep, so the destructor can set the stop flag while
                    // connections are being examined or closed; the loop sees it once the lock is
                    // held again.
                    sweepGuard.unlock();
                    (void)SweepIdleSenders();
                    sweepGuard.lock();
                }
            });
    }
    catch (const std::system_error&)
    {
        // Idle connections then go with the next lookups' purges.
        CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId, CoreErrorCodes::kError);
    }
}

size_t GLinuxSenderIPCManagerImpl::SweepIdleSenders()
{
    const TUInt64 now = Now();
    // Closed outside the lock: a close that finds acknowledgements unread
    // reads them first.
    std::vector<std::shared_ptr<GIPCSender>> dropped;
    {
        GScopedLock lock(mLock, true, nullptr);
        CHK_LOCK_LOG(GLogger::kLoggingLevel_Error, kLogId, lock);
        if (!lock.IsLocked())
            return 0;
        for (auto it = mSenders.begin(); it != mSenders.end();)
        {
            // A count of 1 means that only the map holds the sender. Lookups copy it under mLock,
            // held here, so the count cannot rise from 1 during the test. A sender still
            // connecting is also held by its creator and is passed over.
            const std::shared_ptr<GIPCSender>& sender = it->second.first;
            // A sender some delivery holds is that delivery's to judge.
            const bool bIdle = sender.use_count() == 1;
            // An entry last used at 100 stays at 110 and is too old at 111. Adding to the stored
            // time, rather than subtracting it from now, avoids an unsigned wrap when the clock
            // has stepped back.
            const bool bTooOld = it->second.second + kIdleSeconds < now;
            if (bIdle && (bTooOld || sender->OSHasPeerEnded()))
            {
                GLogger::GetSharedInstance().LogDebug(kLogId, "Closing IPC sender connection for recipient = %s (%s)",
                                                      it->first.c_str(), bTooOld ? "idle" : "the client ended it");
                // Copied before the erase, because sender refers into the entry being erased; the
                // copy also puts off the close until dropped goes, after the lock is released.
                dropped.push_back(sender);
                it = mSenders.erase(it);
            }
            else
            {
                ++it;
            }
        }
    }
    return dropped.size();
}

// An empty TClock tests false, which selects the system clock.
TUInt64 GLinuxSenderIPCManagerImpl::Now() const
{
    return mClock ? mClock() : GSystem::OSGetSecondsSince1970();
}

// On success sender is the cached or the newly connected one. It is emptied first, so a failed
// connect leaves the caller without a sender.
TUInt32 GLinuxSenderIPCManagerImpl::GetRecipientIPCSender(const std::string& recipient,
                                                          std::shared_ptr<GIPCSender>& sender)
{
    const TUInt64 now = Now();
    sender.reset();
    std::shared_ptr<GIPCSender> created;
    {
        GScopedLock lock(mLock, true, nullptr);
        CHK_LOCK(GLogger::kLoggingLevel_Error, kLogId, lock);
        auto it = mSenders.find(recipient);
        if (it != mSenders.end())
        {
            // Refreshed before the purge below, so the entry just asked for cannot be purged by
            // its own lookup.
            it->second.second = now;
            sender = it->second.first;
            GLogger::GetSharedInstance().LogDebug(kLogId, "Using IPC sender connection for recipient = %s",
                                                  recipient.c_str());
        }
        else
        {
            // Cached before it connects: a second thread sending to the
            // new client meanwhile shares it (the sender keeps one
            // connection of those made at once).
            created = std::make_shared<GIPCSender>(recipient);
            // A client may end once it has its reply.
            created->SetDropWhenReceiverHasGone(true);
            created->SetWaitLimitMs(kClientWaitLimitMs);
            created->SetConnectAttempts(1);
            mSenders[recipient] = std::make_pair(created, now);
        }
        // After a purge at 100, a lookup at 105 skips it and one at 106 runs it. mLastPurge starts
        // at 0, so with the system clock the first lookup purges.
        if (now > mLastPurge + kPurgeIntervalSeconds)
            PurgeIdleSenders(now);
    }
    if (!created)
        return CoreErrorCodes::kSuccess;
    // Outside the lock: connecting to a client that has ended takes every
    // attempt, and the replies to the other clients must not wait for it.
    const TUInt32 err = created->OSConnect();
    if (err != CoreErrorCodes::kSuccess)
    {
        GScopedLock lock(mLock, true, nullptr);
        CHK_LOCK(GLogger::kLoggingLevel_Error, kLogId, lock);
        // The map was unlocked during the connect, so the entry may have been released and
        // replaced by another thread's. Comparing the pointers removes only the sender that failed
        // here.
        auto it = mSenders.find(recipient);
        if (it != mSenders.end() && it->second.first == created)
            mSenders.erase(it);
        CHK_ERR(GLogger::kLoggingLevel_Debug, kLogId, err);
    }
    sender = created;
    GLogger::GetSharedInstance().LogDebug(kLogId, "Created new IPC sender connection for recipient = %s",
                                          recipient.c_str());
    return CoreErrorCodes::kSuccess;
}

// The caller must hold mLock. Unlike the sweep, this goes by age alone: a delivery that still
// holds a purged sender keeps it alive through its own shared pointer, and the next lookup makes a
// new one.
void GLinuxSenderIPCManagerImpl::PurgeIdleSenders(TUInt64 now)
{
    for (auto it = mSenders.begin(); it != mSenders.end();)
    {
        if (it->second.second + kIdleSeconds < now)
        {
            GLogger::GetSharedInstance().LogDebug(kLogId, "Purged IPC sender connection for recipient = %s",
                                                  it->first.c_str());
            it = mSenders.erase(it);
        }
        else
        {
            ++it;
        }
    }
    mLastPurge = Now();
}

// Only the map's reference is dropped, so other holders keep their sender. A recipient that is not
// cached also gives success.
TUInt32 GLinuxSenderIPCManagerImpl::ReleaseRecipientIPCSender(const std::string& recipient)
{
    GScopedLock lock(mLock, true, nullptr);
    CHK_LOCK(GLogger::kLoggingLevel_Error, kLogId, lock);
    mSenders.erase(recipient);
    return CoreErrorCodes::kSuccess;
}

bool GLinuxSenderIPCManagerImpl::HasRecipient(const std::string& recipient)
{
    GScopedLock lock(mLock, true, nullptr);
    CHK_LOCK_LOG(GLogger::kLoggingLevel_Error, kLogId, lock);
    // A lock that could not be taken reads as not cached.
    return lock.IsLocked() && mSenders.count(recipient) != 0;
}
