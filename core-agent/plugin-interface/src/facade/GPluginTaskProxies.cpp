/*
 * Unpacks the SDK's task reports into plain values and hands them to an observer. Progress and
 * error reports go through private Forward methods whose error codes end in the log, since the
 * SDK's handlers return nothing. The last error code, the finish code and the waiter's condition
 * share one mutex, because a waiting thread may read them while reports arrive. At the end the
 * finish code is stored first, then the observer is told, then the waiter is woken.
 */
#include "GPluginTaskProxies.h"

#include "CoreErrorCodes.h"
#include "GAgentConstants.h"
#include "GAgentIF.h"
#include "GCheck.h"
#include "GFontManagerConstants.h"
#include "GKVTree.h"
#include "GPluginCommon.h"
#include "GValue.h"

using PluginInterface::LogId;

namespace
{
const GLogger::LoggingLevel kError = GLogger::kLoggingLevel_Error;

// The one unsigned 32-bit item under key: 0 and found false when the value
// is missing or of another shape; a read failure is returned.
TUInt32 ReadSingleUInt32(const GKVTree& data, const std::string& key, TUInt32& value, bool& found)
{
    found = false;
    const GValue* pValue = data.GetValuePtrForKey(key);
    if (pValue == nullptr || pValue->GetValueType() != GValue::kValueType_ulong || pValue->GetCount() != 1)
        return 0;
    // Reading into a local keeps the caller's value unchanged unless the read succeeds.
    unsigned int read = 0;
    CHK_ERR(kError, LogId(), pValue->GetULongValue(read, 0u));
    value = read;
    found = true;
    return 0;
}

// Drops the found mark, so a report without an id gives font id 0 and still succeeds.
TUInt32 ReadFontID(const GKVTree& data, TUInt32& fontID)
{
    fontID = 0;
    bool found = false;
    return ReadSingleUInt32(data, GFontManagerConstants::GetNotificationDataKey_FontActivationChange_id(), fontID,
                            found);
}
// The outcome of a task's finishing record: "success.ok" and a record
// without an action (a task ended here) are no fault.
TUInt32 FinishCodeOf(const GErrorInfo& errorInfo)
{
    static const std::string kFaultPrefix = "fault.";
    std::string action;
    (void)errorInfo.GetErrorCode(action);
    // An empty or shorter action compares as unequal and counts as no fault.
    if (action.compare(0, kFaultPrefix.size(), kFaultPrefix) != 0)
        return 0;
    GKVTree data;
    TUInt32 code = 0;
    bool hasCode = false;
    // Failures to read the data are ignored here, because the fault itself must still be reported.
    if (errorInfo.GetErrorData(data) == 0)
        (void)ReadSingleUInt32(data, GAgentConstants::kStrMsgData_TModuleErrorCode, code, hasCode);
    // A code of 0 inside a fault would read as success, so it falls through to the fallback codes.
    if (hasCode && code != 0)
        return code;
    return action == GAgentConstants::kStrFault_shuttingDown ? GAgentIF::kShutdown
                                                             : static_cast<TUInt32>(CoreErrorCodes::kError);
}
}  // namespace

// The proxy must not be empty, as the handlers use it untested. Without a condition, finishing
// wakes nobody.
GFontActivationTaskProxyDelegate::GFontActivationTaskProxyDelegate(
    const boost::shared_ptr<GPluginFontActivationTaskProxy>& proxy)
    : taskProxy(proxy)
{
}

GFontActivationTaskProxyDelegate::GFontActivationTaskProxyDelegate(
    const boost::shared_ptr<GPluginFontActivationTaskProxy>& proxy, const std::shared_ptr<GCondition>& condition)
    : taskProxy(proxy), waiterCondition(condition)
{
}

GFontActivationTaskProxyDelegate::~GFontActivationTaskProxyDelegate() = default;

void GFontActivationTaskProxyDelegate::HandleTaskStarted()
{
    taskProxy->HandleTaskStarted();
}

void GFontActivationTaskProxyDelegate::HandleProgressNotification(const GProgressInfo& progressInfo)
{
    (void)ForwardProgress(progressInfo);
}

TUInt32 GFontActivationTaskProxyDelegate::ForwardProgress(const GProgressInfo& progressInfo)
{
    // These stay 0 when a getter fails, whereas unreadable data drops the whole report.
    unsigned int value = 0;
    unsigned int maximum = 0;
    (void)progressInfo.GetValue(value);
    (void)progressInfo.GetMaximum(maximum);
    GKVTree progressData;
    CHK_ERR(kError, LogId(), progressInfo.GetData(progressData));
    TUInt32 fontID = 0;
    CHK_ERR(kError, LogId(), ReadFontID(progressData, fontID));
    taskProxy->HandleProgressNotification(value, maximum, fontID);
    return 0;
}

void GFontActivationTaskProxyDelegate::HandleError(const GErrorInfo& errorInfo)
{
    (void)ForwardError(errorInfo);
}

TUInt32 GFontActivationTaskProxyDelegate::ForwardError(const GErrorInfo& errorInfo)
{
    std::string errorCodeName;
    std::string errorDescription;
    (void)errorInfo.GetErrorCode(errorCodeName);
    (void)errorInfo.GetErrorDescription(errorDescription);
    GKVTree errorData;
    CHK_ERR(kError, LogId(), errorInfo.GetErrorData(errorData));
    TUInt32 fontID = 0;
    CHK_ERR(kError, LogId(), ReadFontID(errorData, fontID));
    TUInt32 code = 0;
    bool hasCode = false;
    CHK_ERR(kError, LogId(), ReadSingleUInt32(errorData, GAgentConstants::kStrMsgData_TModuleErrorCode, code, hasCode));
    if (hasCode)
    {
        // Stored before the observer runs, and the lock ends with this block, so the observer can
        // call GetLastErrorCode without deadlock. A report without a code keeps the earlier one:
        // 5, then none, still reads 5.
        std::lock_guard<std::mutex> guard(mLock);
        mLastErrorCode = code;
    }
    // Both texts are locals, so the observer must copy what it keeps.
    taskProxy->HandleError(errorCodeName.c_str(), errorDescription.c_str(), fontID);
    return 0;
}

void GFontActivationTaskProxyDelegate::HandleTaskFinished(const GErrorInfo& errorInfo)
{
    // The finishing record's outcome is kept apart from the last error
    // code, which only the task's error reports set.
    const TUInt32 finishCode = FinishCodeOf(errorInfo);
    {
        std::lock_guard<std::mutex> guard(mLock);
        mFinishCode = finishCode;
    }
    taskProxy->HandleTaskFinished(finishCode);
    std::shared_ptr<GCondition> condition;
    {
        // Taking the condition out under the lock allows one broadcast at most. Broadcasting after
        // the lock is released lets the woken thread read the finish code at once, and the local
        // pointer keeps the condition alive if UnlinkCondition runs meanwhile.
        std::lock_guard<std::mutex> guard(mLock);
        condition.swap(waiterCondition);
    }
    if (condition)
        CHK_ERR_LOG(kError, LogId(), condition->Broadcast());
}

TUInt32 GFontActivationTaskProxyDelegate::GetLastErrorCode() const
{
    std::lock_guard<std::mutex> guard(mLock);
    return mLastErrorCode;
}

TUInt32 GFontActivationTaskProxyDelegate::GetFinishCode() const
{
    std::lock_guard<std::mutex> guard(mLock);
    return mFinishCode;
}

void GFontActivationTaskProxyDelegate::UnlinkCondition()
{
    // If the finishing handler has already taken the condition, this changes nothing and the
    // broadcast still happens.
    std::lock_guard<std::mutex> guard(mLock);
    waiterCondition.reset();
}
