#pragma once

// WebPreviewPageLoadingTaskProxy: the task proxy of one page load of the
// web-page preview, so that the load shows as an operation with its
// progress. A stop request from the operation stops the load. The proxy
// holds the controller until it is destroyed; destroyed before its load
// finished, it stops that load, but a finished one never stops the loads
// that came after it. Main thread.

#include <memory>

#include "GMacOrchidraTaskProxy.h"

class Operation;
class WebPreviewController;

class WebPreviewPageLoadingTaskProxy : public GMacOrchidraTaskProxy
{
public:
    WebPreviewPageLoadingTaskProxy(const std::shared_ptr<Operation>& operation,
                                   const std::shared_ptr<WebPreviewController>& controller);
    ~WebPreviewPageLoadingTaskProxy() override;

    void HandleTaskFinished(const GErrorInfo& errorInfo) override;
    TUInt32 StopTask() override;

private:
    std::shared_ptr<WebPreviewController> mController;
    bool mFinished = false;
};
