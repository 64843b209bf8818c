#pragma once

// ProgressDialogOperation: an operation that may be bound to a progress
// dialog: it becomes the dialog's delegate, a Cancel ends the dialog and
// stops the task, and the task's errors and end end the dialog before the
// base handling. Main thread.

#include <memory>

#include "Operation.h"
#include "ProgressDialogController.h"

class ProgressDialogOperation : public Operation, public IProgressCancel
{
public:
    ~ProgressDialogOperation() override;

    EOperationKind operationKind() const override { return kOperation_ProgressDialog; }

    // Drops the old dialog's delegate when it is this operation.
    void setProgressDialogController(const std::shared_ptr<ProgressDialogController>& dialog);
    const std::shared_ptr<ProgressDialogController>& progressDialogController() const { return mDialog; }

    void doCancel(ProgressDialogController& dialog) override;
    bool shouldCloseOnFinish(ProgressDialogController& dialog) override;
    void taskErrorHappened(const GDictionaryPtr& error) override;
    void taskFinished(const GDictionaryPtr& error) override;

private:
    void ReleaseDialog();

    std::shared_ptr<ProgressDialogController> mDialog;
};
