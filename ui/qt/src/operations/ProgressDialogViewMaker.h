#pragma once

// ProgressDialogViewMaker: the windows of the progress dialogs the agent
// bridge opens itself (the vault archive and restore, the wait for the
// agent to quit): each a new ProgressDialog, owned by its controller.
// Installed once by the program (GProgressDialogViewMaker). GUI thread.

#include "IProgressDialogViewMaker.h"

class ProgressDialogViewMaker : public IProgressDialogViewMaker
{
public:
    std::shared_ptr<IProgressDialogView> MakeView(const std::shared_ptr<ProgressDialogController>& dialog) override;
};
