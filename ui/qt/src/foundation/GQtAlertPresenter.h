#pragma once

// GQtAlertPresenter: the GUI's alerts as QMessageBox. A modal alert runs
// with exec() (application-modal); a sheet is window-modal on the window
// given (a QWidget*) and opened with open(), answering when it closes. The
// buttons keep their order and their texts; Escape chooses the alert's
// escape button: the one it names, else its "Cancel", else the last. The boxes are named "alert", their buttons
// "alertButton0", "alertButton1" ... for tests and screenshots; a do-not-show-again box is the message box's check box
// "suppressionButton". GUI thread only.

#include "IAlertPresenter.h"

class QMessageBox;
class QWidget;

class GQtAlertPresenter : public IAlertPresenter
{
public:
    int RunModal(const SAlert& alert) override;
    void BeginSheet(const SAlert& alert, void* window, FDone done) override;

    // The box for the alert, not yet shown.
    static QMessageBox* MakeBox(const SAlert& alert, QWidget* parent);
    // The index of the button that closed the box; the escape button's for
    // none.
    static int AnswerOf(QMessageBox& box);
};
