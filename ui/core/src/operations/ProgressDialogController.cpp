/*
 * Shows and hides the progress window of a running task, moving the work to the main thread when
 * start(), end() or a text setter is called elsewhere. start() notes the time and runs the window
 * modally; end() asks the delegate whether to close and may put the close off through
 * mClosePending, which a later start() can withdraw. cancel() sets mCancelled, which makes end()
 * close without asking and keeps setMessage() from replacing the cancelling text.
 */
#include "ProgressDialogController.h"

#include "GLocalizedStrings.h"
#include "GMainThread.h"

ProgressDialogController::ProgressDialogController() = default;

ProgressDialogController::~ProgressDialogController()
{
    if (const std::shared_ptr<GMainThread> mainThread = GMainThread::GetShared())
        mainThread->CancelDelayed(this);
}

// Runs the call inline when there is no main thread object or the caller is already on that
// thread; otherwise waits for it there, which is why the setters can capture their text by
// reference.
bool ProgressDialogController::OnMainThread(const std::function<void()>& call)
{
    const std::shared_ptr<GMainThread> mainThread = GMainThread::GetShared();
    if (!mainThread || mainThread->IsMainThread())
    {
        call();
        return true;
    }
    // The dialog lives until the main thread has run the call.
    const std::shared_ptr<ProgressDialogController> self = weak_from_this().lock();
    return mainThread->PerformAndWait([self, &call] { call(); });
}

void ProgressDialogController::CancelDeferredClose()
{
    if (!mClosePending)
        return;
    mClosePending = false;
    if (const std::shared_ptr<GMainThread> mainThread = GMainThread::GetShared())
        mainThread->CancelDelayed(this);
}

void ProgressDialogController::start()
{
    (void)OnMainThread(
        [this]
        {
            const std::shared_ptr<GMainThread> mainThread = GMainThread::GetShared();
            mStartTime = mainThread ? mainThread->GetTime() : std::chrono::steady_clock::now();
            if (!mView)
                return;
            mView->SetBarAnimating(true);
            mView->SetCancelEnabled(true);
            // A window still up from the previous task is reused: its pending close is withdrawn
            // and no second modal loop is entered.
            if (mView->IsVisible())
            {
                CancelDeferredClose();
                return;
            }
            // Keeps the dialog alive for the whole modal loop.
            const std::shared_ptr<IProgressDialogView> view = mView;
            view->RunModal();
        });
}

void ProgressDialogController::end()
{
    const std::shared_ptr<GMainThread> mainThread = GMainThread::GetShared();
    // Off the main thread the window is hidden directly, without the delegate's answer or the
    // minimum shown time.
    if (mainThread && !mainThread->IsMainThread())
    {
        (void)OnMainThread([this] { hideWindow(); });
        return;
    }
    const std::shared_ptr<IProgressCancel> owner = delegate();
    const bool close = mCancelled || (owner && owner->shouldCloseOnFinish(*this));
    if (close)
    {
        const TTime now = mainThread ? mainThread->GetTime() : std::chrono::steady_clock::now();
        // An uncancelled task shorter than kMinimumShownTime closes from a posted call, not inside
        // end(), so a start() that runs first keeps the window up.
        if (!mCancelled && mainThread && now - mStartTime < kMinimumShownTime)
        {
            if (!mClosePending)
            {
                mClosePending = true;
                // Weak, so the queued close does not itself keep the dialog alive.
                const std::weak_ptr<ProgressDialogController> weak = weak_from_this();
                mainThread->PostDelayed(0, this,
                                        [weak]
                                        {
                                            if (const std::shared_ptr<ProgressDialogController> self = weak.lock())
                                            {
                                                self->mClosePending = false;
                                                self->hideWindow();
                                            }
                                        });
            }
        }
        else
        {
            hideWindow();
        }
    }
    // The next task on this dialog starts uncancelled.
    mCancelled = false;
}

void ProgressDialogController::hideWindow()
{
    // A close left queued could hide the window again after a new start().
    CancelDeferredClose();
    if (mView)
    {
        mView->SetBarAnimating(false);
        mView->StopModalAndHide();
    }
}

void ProgressDialogController::cancel()
{
    if (mView)
        mView->SetMessage(GLocalizedStrings::Get("Cancelling"));
    // Set before the delegate runs, because doCancel() may call end(), which reads it to close at
    // once.
    mCancelled = true;
    if (mView)
        mView->SetCancelEnabled(false);
    if (const std::shared_ptr<IProgressCancel> owner = delegate())
        owner->doCancel(*this);
    else
        end();
}

void ProgressDialogController::setWindowTitle(const std::string& text)
{
    (void)OnMainThread(
        [this, &text]
        {
            if (mView)
                mView->SetWindowTitle(text);
        });
}

void ProgressDialogController::setTitle(const std::string& text)
{
    (void)OnMainThread(
        [this, &text]
        {
            if (mView)
                mView->SetTitle(text);
        });
}

void ProgressDialogController::setMessage(const std::string& text)
{
    (void)OnMainThread(
        [this, &text]
        {
            if (mView && !mCancelled)
                mView->SetMessage(text);
        });
}

void ProgressDialogController::hideCancelButton()
{
    if (mView)
        mView->HideCancelButton();
}
