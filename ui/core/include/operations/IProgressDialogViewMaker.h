#pragma once

// IProgressDialogViewMaker: makes the window of a progress dialog that the
// agent bridge opens itself (the vault archive, the wait for the agent to
// quit). The toolkit installs it; without one such dialogs run without a
// window and start returns at once. Main thread.

#include <memory>

#include "GSharedService.h"
#include "ProgressDialogController.h"

class IProgressDialogViewMaker
{
public:
    virtual ~IProgressDialogViewMaker() = default;
    // A new window whose Cancel reaches the controller.
    virtual std::shared_ptr<IProgressDialogView> MakeView(const std::shared_ptr<ProgressDialogController>& dialog) = 0;
};

class GProgressDialogViewMaker : public GSharedService<IProgressDialogViewMaker>
{
public:
    // Gives the dialog a window when a maker is installed.
    static void GiveView(const std::shared_ptr<ProgressDialogController>& dialog)
    {
        if (const std::shared_ptr<IProgressDialogViewMaker> maker = Get())
            dialog->setView(maker->MakeView(dialog));
    }
};
