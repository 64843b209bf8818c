/*
 * Keeps one task's scheduling state and lets several threads read and change it. Each accessor
 * takes mLock for its own call, so two calls in a row may see values from different moments;
 * SetSchedulingTimes exists to change both times, and if wanted the active flag, in one step. The
 * setters report a failed lock to the caller, while the getters log it and fall back to a neutral
 * value.
 */
#include "GTaskHandler.h"

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GScopedLock.h"
#include "GStringUtils.h"
#include "GTaskManager.h"

namespace
{
const char* const kLogId = "TaskManager";
}

GTaskHandler::GTaskHandler(const std::string& taskID)
    : mTaskID(GStringUtils::OSToLowerCase(taskID)),
      mExecutionTime(GTaskManager::kExecutionTime_AtShutdown),
      mRepeatInterval(GTaskManager::kRepeatInterval_NoRepeat),
      mIsActive(false)
{
}

GTaskHandler::~GTaskHandler() = default;

TUInt64 GTaskHandler::GetExecutionTime() const
{
    GScopedLock lock(mLock, true, nullptr);
    CHK_LOCK_LOG(GLogger::kLoggingLevel_Error, kLogId, lock);
    return lock.IsLocked() ? mExecutionTime : 0;
}

TUInt64 GTaskHandler::GetRepeatInterval() const
{
    GScopedLock lock(mLock, true, nullptr);
    CHK_LOCK_LOG(GLogger::kLoggingLevel_Error, kLogId, lock);
    return lock.IsLocked() ? mRepeatInterval : 0;
}

bool GTaskHandler::IsShutdownTask() const
{
    return GetExecutionTime() == GTaskManager::kExecutionTime_AtShutdown;
}

bool GTaskHandler::IsRepeatingTask() const
{
    return GetRepeatInterval() != GTaskManager::kRepeatInterval_NoRepeat;
}

bool GTaskHandler::IsActive() const
{
    GScopedLock lock(mLock, true, nullptr);
    CHK_LOCK_LOG(GLogger::kLoggingLevel_Error, kLogId, lock);
    return lock.IsLocked() && mIsActive;
}

TUInt32 GTaskHandler::SetIsActive(bool isActive)
{
    GScopedLock lock(mLock, true, nullptr);
    CHK_LOCK(GLogger::kLoggingLevel_Error, kLogId, lock);
    mIsActive = isActive;
    return CoreErrorCodes::kSuccess;
}

TUInt32 GTaskHandler::SetSchedulingTimes(TUInt64 executionTime, TUInt64 repeatInterval, bool clearActive)
{
    GScopedLock lock(mLock, true, nullptr);
    CHK_LOCK(GLogger::kLoggingLevel_Error, kLogId, lock);
    mExecutionTime = executionTime;
    mRepeatInterval = repeatInterval;
    if (clearActive)
    {
        // SetIsActive locks mLock a second time on this thread, which works because the mutex is
        // recursive. The times are already stored here, so if this step fails they stay changed.
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, SetIsActive(false));
    }
    return CoreErrorCodes::kSuccess;
}

void GTaskHandler::HandleStoppedBeforeRun()
{
}
