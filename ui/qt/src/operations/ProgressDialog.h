#pragma once

// ProgressDialog: the progress dialog's window (a title and a message
// label, a busy bar and a Cancel button) for a ProgressDialogController.
// RunModal is an application-modal exec(), inside which the main thread
// keeps serving other threads' calls, so a task's callbacks can end it.
// Cancel goes to the controller. GUI thread only.

#include <memory>

#include <QDialog>

#include "ProgressDialogController.h"

class QLabel;
class QProgressBar;
class QPushButton;

class ProgressDialog : public QDialog, public IProgressDialogView
{
public:
    explicit ProgressDialog(QWidget* parent = nullptr);
    ~ProgressDialog() override;

    // A controller whose window is a new dialog, owned by the controller
    // (so it has no parent widget that would delete it too).
    static std::shared_ptr<ProgressDialogController> MakeController();
    void setController(const std::weak_ptr<ProgressDialogController>& controller) { mController = controller; }

    void RunModal() override;
    void StopModalAndHide() override;
    bool IsVisible() const override;
    void SetBarAnimating(bool animating) override;
    void SetCancelEnabled(bool enabled) override;
    void HideCancelButton() override;
    void SetWindowTitle(const std::string& text) override;
    void SetTitle(const std::string& text) override;
    void SetMessage(const std::string& text) override;

    QLabel* titleLabel() const { return mTitle; }
    QLabel* messageLabel() const { return mMessage; }
    QProgressBar* progressBar() const { return mBar; }
    QPushButton* cancelButton() const { return mCancel; }

protected:
    // Escape and the window's close ask to cancel, as the button does.
    void reject() override;

private:
    QLabel* mTitle;
    QLabel* mMessage;
    QProgressBar* mBar;
    QPushButton* mCancel;
    std::weak_ptr<ProgressDialogController> mController;
    bool mInModalLoop = false;
};
