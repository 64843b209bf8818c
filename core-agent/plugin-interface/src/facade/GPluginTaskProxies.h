#pragma once

// The carriers of an agent task's reports into the plug-in interface.
//
// GPluginFontActivationTaskProxy is the observer a caller inside the library
// derives from; its handlers do nothing. GFontActivationTaskProxyDelegate is
// the task proxy the facade hands to the SDK: it turns the SDK's report
// records into calls of the observer (with the font id of the report's "id"
// value, 0 without one), keeps the last "TModuleErrorCode" an error report
// carried and the outcome of the finishing record, and on the task's end
// broadcasts the condition of a waiting call. The finishing record is the
// agent's reply, or the one the link makes up when the agent is gone: a
// task the agent did not carry out ends in a fault, never in success. The
// condition is shared with the waiting call, so a report that comes after a
// call with a time limit gave up touches nothing released.
// The handlers run on the SDK thread that delivers the reports.

#include <memory>
#include <mutex>

#include <boost/shared_ptr.hpp>

#include "GCondition.h"
#include "GTaskProxy.h"
#include "GTypes.h"

class GPluginFontActivationTaskProxy
{
public:
    virtual ~GPluginFontActivationTaskProxy() = default;
    virtual void HandleTaskStarted() {}
    // finishCode: 0 when the agent answered the task as done, else the
    // fault's code (GFontActivationTaskProxyDelegate::GetFinishCode).
    virtual void HandleTaskFinished(TUInt32 finishCode) { (void)finishCode; }
    virtual void HandleProgressNotification(TUInt32 value, TUInt32 maximum, TUInt32 fontID)
    {
        (void)value;
        (void)maximum;
        (void)fontID;
    }
    virtual void HandleError(const char* errorCodeName, const char* errorDescription, TUInt32 fontID)
    {
        (void)errorCodeName;
        (void)errorDescription;
        (void)fontID;
    }
};

class GFontActivationTaskProxyDelegate : public GTaskProxy
{
public:
    explicit GFontActivationTaskProxyDelegate(const boost::shared_ptr<GPluginFontActivationTaskProxy>& taskProxy);
    GFontActivationTaskProxyDelegate(const boost::shared_ptr<GPluginFontActivationTaskProxy>& taskProxy,
                                     const std::shared_ptr<GCondition>& waiterCondition);
    ~GFontActivationTaskProxyDelegate() override;

    void HandleTaskStarted() override;
    void HandleTaskFinished(const GErrorInfo& errorInfo) override;
    void HandleProgressNotification(const GProgressInfo& progressInfo) override;
    void HandleError(const GErrorInfo& errorInfo) override;

    TUInt32 GetLastErrorCode() const;
    // 0 until the task finished, and when its finishing record is no fault;
    // else the fault's "TModuleErrorCode", GAgentIF::kShutdown for the
    // agent's shutdown, CoreErrorCodes::kError for another fault.
    TUInt32 GetFinishCode() const;
    // Drops the link to the waiter's condition; later reports signal nothing.
    void UnlinkCondition();

private:
    TUInt32 ForwardProgress(const GProgressInfo& progressInfo);
    TUInt32 ForwardError(const GErrorInfo& errorInfo);

    boost::shared_ptr<GPluginFontActivationTaskProxy> taskProxy;
    mutable std::mutex mLock;
    TUInt32 mLastErrorCode = 0;
    TUInt32 mFinishCode = 0;
    std::shared_ptr<GCondition> waiterCondition;
};
