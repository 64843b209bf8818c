#include "GProgressDialogTaskProxy.h"

GProgressDialogTaskProxy::GProgressDialogTaskProxy(const std::shared_ptr<ProgressDialogController>& dialog,
                                                   const std::weak_ptr<IOperationHost>& coreAgentController)
    : GMacOrchidraTaskProxy(dialog, coreAgentController), mDialog(dialog)
{
}

GProgressDialogTaskProxy::~GProgressDialogTaskProxy() = default;
