#include "GPluginTaskProxies.h"

#include "GAgentConstants.h"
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
    unsigned int read = 0;
    CHK_ERR(kError, LogId(), pValue->GetULongValue(read, 0u));
    value = read;
    found = true;
    return 0;
}

TUInt32 ReadFontID(const GKVTree& data, TUInt32& fontID)
{
    fontID = 0;
    bool found = false;
    return ReadSingleUInt32(data, GFontManagerConstants::GetNotificationDataKey_FontActivationChange_id(), fontID,
                            found);
}
}  // namespace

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
        std::lock_guard<std::mutex> guard(mLock);
        mLastErrorCode = code;
    }
    taskProxy->HandleError(errorCodeName.c_str(), errorDescription.c_str(), fontID);
    return 0;
}

void GFontActivationTaskProxyDelegate::HandleTaskFinished(const GErrorInfo& errorInfo)
{
    // The finishing record is not read: its outcome reaches neither the
    // observer nor the last error code.
    (void)errorInfo;
    taskProxy->HandleTaskFinished();
    std::shared_ptr<GCondition> condition;
    {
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

void GFontActivationTaskProxyDelegate::UnlinkCondition()
{
    std::lock_guard<std::mutex> guard(mLock);
    waiterCondition.reset();
}
