#include "GLinuxSenderIPCManagerImpl.h"

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GScopedLock.h"
#include "GSystem.h"

namespace
{
const char* const kLogId = "AgentKernelIPC";
}

GLinuxSenderIPCManagerImpl::GLinuxSenderIPCManagerImpl(const TClock& clock) : mClock(clock), mLastPurge(0)
{
}

GLinuxSenderIPCManagerImpl::~GLinuxSenderIPCManagerImpl()
{
    GScopedLock lock(mLock, true, nullptr);
    CHK_TRUE_LOG(GLogger::kLoggingLevel_Error, kLogId, lock.IsLocked(), GScopedLock::kFailedToAcquireLock);
    mSenders.clear();
}

TUInt64 GLinuxSenderIPCManagerImpl::Now() const
{
    return mClock ? mClock() : GSystem::OSGetSecondsSince1970();
}

TUInt32 GLinuxSenderIPCManagerImpl::GetRecipientIPCSender(const std::string& recipient,
                                                          std::shared_ptr<GIPCSender>& sender)
{
    const TUInt64 now = Now();
    sender.reset();
    GScopedLock lock(mLock, true, nullptr);
    CHK_LOCK(GLogger::kLoggingLevel_Error, kLogId, lock);
    GLogger& logger = GLogger::GetSharedInstance();
    auto it = mSenders.find(recipient);
    if (it != mSenders.end())
    {
        it->second.second = now;
        sender = it->second.first;
        logger.LogDebug(kLogId, "Using IPC sender connection for recipient = %s", recipient.c_str());
    }
    else
    {
        // Connecting under the lock: one connection per recipient even when
        // two threads send to a new client at once.
        auto created = std::make_shared<GIPCSender>(recipient);
        CHK_ERR(GLogger::kLoggingLevel_Debug, kLogId, created->OSConnect());
        mSenders[recipient] = std::make_pair(created, now);
        sender = created;
        logger.LogDebug(kLogId, "Created new IPC sender connection for recipient = %s", recipient.c_str());
    }
    if (now > mLastPurge + kPurgeIntervalSeconds)
        PurgeIdleSenders(now);
    return CoreErrorCodes::kSuccess;
}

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
    return lock.IsLocked() && mSenders.count(recipient) != 0;
}
