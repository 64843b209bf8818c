#pragma once

// GProgressDialogTaskProxy: a task proxy that reports an agent task straight
// to a progress dialog (the hooks the dialog declares), and keeps the dialog
// alive for as long as the task holds the proxy. A proxy let go of on another
// thread hands its hold on the dialog to the main thread.

#include <memory>

#include "GMacOrchidraTaskProxy.h"
#include "ProgressDialogController.h"

class GProgressDialogTaskProxy : public GMacOrchidraTaskProxy
{
public:
    GProgressDialogTaskProxy(const std::shared_ptr<ProgressDialogController>& dialog,
                             const std::weak_ptr<IOperationHost>& coreAgentController);
    ~GProgressDialogTaskProxy() override;

    const std::shared_ptr<ProgressDialogController>& progressDialogController() const { return mDialog; }

private:
    std::shared_ptr<ProgressDialogController> mDialog;
};
