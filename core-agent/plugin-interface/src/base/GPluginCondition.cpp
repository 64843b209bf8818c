#include "GPluginCondition.h"

#include "GCheck.h"
#include "GCondition.h"
#include "GPluginCommon.h"
#include "GScopedLock.h"
#include "GSemaphore.h"

using PluginInterface::LogId;

namespace
{
const GLogger::LoggingLevel kError = GLogger::kLoggingLevel_Error;
const GLogger::LoggingLevel kDebug = GLogger::kLoggingLevel_Debug;
}  // namespace

struct GPluginCondition::Impl
{
    GCondition condition;
};

GPluginCondition::GPluginCondition() : pImpl(new Impl)
{
}

GPluginCondition::~GPluginCondition() = default;

TUInt32 GPluginCondition::Wait()
{
    CHK_NULL(kError, LogId(), pImpl, CoreErrorCodes::kNullPointer);
    CHK_ERR(kDebug, LogId(), pImpl->condition.Wait());
    return 0;
}

TUInt32 GPluginCondition::TimedWait(unsigned int waitMilliseconds)
{
    CHK_NULL(kError, LogId(), pImpl, CoreErrorCodes::kNullPointer);
    CHK_ERR(kDebug, LogId(), pImpl->condition.TimedWait(waitMilliseconds));
    return 0;
}

TUInt32 GPluginCondition::Signal()
{
    CHK_NULL(kError, LogId(), pImpl, CoreErrorCodes::kNullPointer);
    CHK_ERR(kDebug, LogId(), pImpl->condition.Signal());
    return 0;
}

TUInt32 GPluginCondition::Broadcast()
{
    CHK_NULL(kError, LogId(), pImpl, CoreErrorCodes::kNullPointer);
    CHK_ERR(kDebug, LogId(), pImpl->condition.Broadcast());
    return 0;
}

void GPluginCondition::Reset()
{
    if (pImpl == nullptr)
    {
        CHK_NULL_LOG(kError, LogId(), pImpl, CoreErrorCodes::kNullPointer);
        return;
    }
    (void)pImpl->condition.Reset();
}

struct GPluginSemaphore::Impl
{
    explicit Impl(int count) : pSemaphore(new GSemaphore(count)) {}
    std::unique_ptr<GSemaphore> pSemaphore;
};

GPluginSemaphore::GPluginSemaphore(int initialCount) : pImpl(new Impl(initialCount))
{
}

GPluginSemaphore::~GPluginSemaphore() = default;

TUInt32 GPluginSemaphore::Wait()
{
    CHK_NULL(kError, LogId(), pImpl, CoreErrorCodes::kNullPointer);
    CHK_ERR(kDebug, LogId(), pImpl->pSemaphore->Wait());
    return 0;
}

TUInt32 GPluginSemaphore::TimedWait(unsigned int waitMilliseconds)
{
    CHK_NULL(kError, LogId(), pImpl, CoreErrorCodes::kNullPointer);
    CHK_ERR(kDebug, LogId(), pImpl->pSemaphore->TimedWait(waitMilliseconds));
    return 0;
}

void GPluginSemaphore::Post()
{
    if (pImpl == nullptr)
    {
        CHK_NULL_LOG(kError, LogId(), pImpl, CoreErrorCodes::kNullPointer);
        return;
    }
    (void)pImpl->pSemaphore->Post();
}

GPluginMutex::GPluginMutex() : mMutex(new GMutex())
{
}

GPluginMutex::~GPluginMutex() = default;

GMutex& GPluginMutex::GetMutex()
{
    return *mMutex;
}

GPluginScopedLock::GPluginScopedLock(GPluginMutex& mutex)
    : mLock(new GScopedLock(mutex.GetMutex(), true, new GBlockingLockStrategy()))
{
}

GPluginScopedLock::~GPluginScopedLock() = default;
