#include "GProgressDialogTaskProxy.h"

#include "GMainThread.h"

GProgressDialogTaskProxy::GProgressDialogTaskProxy(const std::shared_ptr<ProgressDialogController>& dialog,
                                                   const std::weak_ptr<IOperationHost>& coreAgentController)
    : GMacOrchidraTaskProxy(dialog, coreAgentController), mDialog(dialog)
{
}

GProgressDialogTaskProxy::~GProgressDialogTaskProxy()
{
    // The task lets go of its proxy on the agent link's thread, often after
    // everything else has let go of the dialog; the dialog's window is a
    // widget, which may only be destroyed on the main thread.
    const std::shared_ptr<GMainThread> mainThread = GMainThread::GetShared();
    if (mDialog && mainThread && !mainThread->IsMainThread())
        (void)mainThread->Post([dialog = std::move(mDialog)]() mutable { dialog.reset(); });
}
