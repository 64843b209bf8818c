/*
 * Makes a ProgressDialog that reports to the given controller and returns it as a shared view.
 */
#include "ProgressDialogViewMaker.h"

#include "ProgressDialog.h"

std::shared_ptr<IProgressDialogView> ProgressDialogViewMaker::MakeView(
    const std::shared_ptr<ProgressDialogController>& dialog)
{
    auto view = std::make_shared<ProgressDialog>();
    view->setController(dialog);
    return view;
}
