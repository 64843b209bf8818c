/*
 * Ties an operation to a progress dialog: it becomes the dialog's delegate, ends the dialog when
 * the task fails or finishes, and stops itself when the dialog is cancelled.
 */
#include "ProgressDialogOperation.h"

ProgressDialogOperation::~ProgressDialogOperation()
{
    ReleaseDialog();
}

void ProgressDialogOperation::ReleaseDialog()
{
    // Another operation may have become the delegate since; its claim is left alone.
    if (mDialog && mDialog->delegate().get() == static_cast<IProgressCancel*>(this))
        mDialog->setDelegate({});
    mDialog.reset();
}

// A non-null dialog needs this operation to be owned by a shared pointer already, so not from a
// constructor; null just detaches.
void ProgressDialogOperation::setProgressDialogController(const std::shared_ptr<ProgressDialogController>& dialog)
{
    ReleaseDialog();
    mDialog = dialog;
    if (mDialog)
        mDialog->setDelegate(std::static_pointer_cast<ProgressDialogOperation>(shared_from_this()));
}

void ProgressDialogOperation::doCancel(ProgressDialogController& dialog)
{
    dialog.end();
    stopOperation();
}

bool ProgressDialogOperation::shouldCloseOnFinish(ProgressDialogController&)
{
    return true;
}

void ProgressDialogOperation::taskErrorHappened(const GDictionaryPtr& error)
{
    if (mDialog)
        mDialog->end();
    Operation::taskErrorHappened(error);
}

void ProgressDialogOperation::taskFinished(const GDictionaryPtr& error)
{
    if (mDialog)
        mDialog->end();
    Operation::taskFinished(error);
}
