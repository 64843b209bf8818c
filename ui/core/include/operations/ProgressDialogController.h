#pragma once

// ProgressDialogController: the state of the modal progress dialog (a
// title, a message, a busy bar and a Cancel button) that any thread may
// drive; the window itself is an IProgressDialogView (ui/qt's
// ProgressDialog).
//
// - start shows the dialog application-modal and returns only when the
//   dialog is hidden again; while it is shown, the main thread keeps
//   serving other threads' calls, so a task's callbacks can end it. Called
//   while shown, it only withdraws a pending deferred close.
// - end closes the dialog when the delegate agrees (shouldCloseOnFinish) or
//   the user cancelled; otherwise it stays. A dialog shown for less than
//   1.5 s on the main thread's clock closes on the next turn of the main
//   thread (a cancellable delayed call), a longer one at once. end always
//   clears cancelled.
// - cancel (the button) shows "Cancelling" and keeps it against later
//   messages until the next end, then asks the delegate to cancel (or ends
//   the dialog when there is none).
//
// Threads: start, end and the three texts hop to the main thread and wait
// there (off it, end only hides the window); cancel and hideCancelButton
// are for the main thread. A subclass that follows a task declares the
// task hooks it implements; the base declares none.

#include <chrono>
#include <memory>
#include <string>

#include "ITaskProxyDelegate.h"

class ProgressDialogController;

// The dialog's window. Main thread only.
class IProgressDialogView
{
public:
    virtual ~IProgressDialogView() = default;

    // Shows the window application-modal and runs its loop until
    // StopModalAndHide; returns then.
    virtual void RunModal() = 0;
    // Stops the bar and the modal loop and hides the window.
    virtual void StopModalAndHide() = 0;
    virtual bool IsVisible() const = 0;
    virtual void SetBarAnimating(bool animating) = 0;
    virtual void SetCancelEnabled(bool enabled) = 0;
    // Hides the button; the window loses the button's height.
    virtual void HideCancelButton() = 0;
    virtual void SetWindowTitle(const std::string& text) = 0;
    virtual void SetTitle(const std::string& text) = 0;
    virtual void SetMessage(const std::string& text) = 0;
};

// The dialog's owner, asked when the user cancels and when the dialog ends.
class IProgressCancel
{
public:
    virtual ~IProgressCancel() = default;
    virtual void doCancel(ProgressDialogController& dialog) = 0;
    virtual bool shouldCloseOnFinish(ProgressDialogController& dialog) = 0;
};

class ProgressDialogController : public ITaskProxyDelegate,
                                 public std::enable_shared_from_this<ProgressDialogController>
{
public:
    typedef std::chrono::steady_clock::time_point TTime;

    // Below this a closing dialog waits one turn, so it never flashes.
    static constexpr std::chrono::milliseconds kMinimumShownTime{1500};

    ProgressDialogController();
    ~ProgressDialogController() override;

    // The window; set once, before start.
    void setView(const std::shared_ptr<IProgressDialogView>& view) { mView = view; }
    const std::shared_ptr<IProgressDialogView>& view() const { return mView; }

    void start();
    void end();
    void hideWindow();
    void cancel();
    void setWindowTitle(const std::string& text);
    void setTitle(const std::string& text);
    void setMessage(const std::string& text);
    void hideCancelButton();

    std::shared_ptr<IProgressCancel> delegate() const { return mDelegate.lock(); }
    void setDelegate(const std::weak_ptr<IProgressCancel>& delegate) { mDelegate = delegate; }
    bool cancelled() const { return mCancelled; }
    TTime startTime() const { return mStartTime; }
    // A deferred close waits for the next turn.
    bool closePending() const { return mClosePending; }

    unsigned declaredHooks() const override { return 0; }

private:
    // Runs the call on the main thread, waiting; false when it did not run.
    bool OnMainThread(const std::function<void()>& call);
    void CancelDeferredClose();

    std::shared_ptr<IProgressDialogView> mView;
    std::weak_ptr<IProgressCancel> mDelegate;
    TTime mStartTime{};
    bool mCancelled = false;
    bool mClosePending = false;
};
