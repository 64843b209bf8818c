/*
 * Ties one page load to an operation, passing a stop request or an early destruction on to the
 * controller's pageStopLoad.
 */
#include "WebPreviewPageLoadingTaskProxy.h"

#include "Operation.h"
#include "WebPreviewController.h"

WebPreviewPageLoadingTaskProxy::WebPreviewPageLoadingTaskProxy(const std::shared_ptr<Operation>& operation,
                                                               const std::shared_ptr<WebPreviewController>& controller)
    : GMacOrchidraTaskProxy(operation, std::weak_ptr<IOperationHost>()), mController(controller)
{
}

WebPreviewPageLoadingTaskProxy::~WebPreviewPageLoadingTaskProxy()
{
    if (!mFinished && mController)
        mController->pageStopLoad();
    mController.reset();
}

void WebPreviewPageLoadingTaskProxy::HandleTaskFinished(const GErrorInfo& errorInfo)
{
    // Set before the base class runs, so a proxy released during that call already counts as
    // finished in its destructor.
    mFinished = true;
    GMacOrchidraTaskProxy::HandleTaskFinished(errorInfo);
}

TUInt32 WebPreviewPageLoadingTaskProxy::StopTask()
{
    if (mController)
        mController->pageStopLoad();
    (void)GTaskProxy::StopTask();
    return 0;
}
