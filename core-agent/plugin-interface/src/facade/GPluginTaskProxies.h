#pragma once

// The carriers of an agent task's reports into the plug-in interface.
//
// GPluginFontActivationTaskProxy is the observer a caller inside the library
// derives from; its handlers do nothing. GFontActivationTaskProxyDelegate is
// the task proxy the facade hands to the SDK: it turns the SDK's report
// records into calls of the observer (with the font id of the report's "id"
// value, 0 without one), keeps the last "TModuleErrorCode" an error report
// carried, and on the task's end broadcasts the condition of a waiting
// call. The condition is shared with the waiting call, so a report that
// comes after a call with a time limit gave up touches nothing released.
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
    virtual void HandleTaskFinished() {}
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
    // Drops the link to the waiter's condition; later reports signal nothing.
    void UnlinkCondition();

private:
    TUInt32 ForwardProgress(const GProgressInfo& progressInfo);
    TUInt32 ForwardError(const GErrorInfo& errorInfo);

    boost::shared_ptr<GPluginFontActivationTaskProxy> taskProxy;
    mutable std::mutex mLock;
    TUInt32 mLastErrorCode = 0;
    std::shared_ptr<GCondition> waiterCondition;
};
