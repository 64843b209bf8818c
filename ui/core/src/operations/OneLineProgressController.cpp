/*
 * Shows one queued operation as a single text line with a progress indicator and a stop button.
 * Notifications from the shared OperationQueue decide which operation is current, and value
 * notifications from that operation refresh the line and the indicator. When the current operation
 * leaves the queue, the last one still queued takes over, or the controls fade out after a delay.
 * Nothing is observed until awakeFromNib has run, and the view and indicator are plain pointers
 * that prepareToBeDeallocated clears.
 */
#include "OneLineProgressController.h"

#include "GMainThread.h"
#include "GNotificationCenter.h"
#include "OperationQueue.h"

namespace
{
// Hands back a strong reference, so the operation outlives its removal from the queue. A missing
// dictionary, a missing key or a value of another type all give null.
TOperationPtr OperationOf(const GNotification& notification)
{
    if (!notification.userInfo)
        return nullptr;
    const GDictValue* value = notification.userInfo->Get(OperationQueue::kNotification_TheOperationKey);
    const TOperationPtr* operation = value ? value->GetObjectAs<TOperationPtr>() : nullptr;
    return operation ? *operation : nullptr;
}

bool IsEmpty(const std::optional<std::string>& text)
{
    return !text || text->empty();
}

size_t SharedPrefixLength(const std::string& a, const std::string& b)
{
    size_t length = 0;
    while (length < a.size() && length < b.size() && a[length] == b[length])
        ++length;
    return length;
}

int IntValue(std::optional<TUInt32> value)
{
    return static_cast<int>(value.value_or(0));
}
}  // namespace

OneLineProgressController::OneLineProgressController(IOneLineProgressView* view, IProgressIndicatorView* indicator)
    : mView(view), mIndicator(indicator)
{
}

OneLineProgressController::~OneLineProgressController()
{
    // Both the delayed hide and the observers capture this, so they have to be withdrawn before
    // the object goes.
    prepareToBeDeallocated();
    GNotificationCenter::Default().RemoveObserver(this);
    mCurrentOperation.reset();
}

void OneLineProgressController::awakeFromNib()
{
    if (mView)
        mView->fadeControls(false);
    mUIInIndeterminateState = false;
    // A second wake-up must not register the queue observers again; the fade above is repeated.
    if (mObservingQueue)
        return;
    mObservingQueue = true;
    const std::shared_ptr<OperationQueue> queue = OperationQueue::sharedInstance();
    GNotificationCenter& center = GNotificationCenter::Default();
    center.AddObserver(this, OperationQueue::kNotification_OperationAddedToQueue, queue.get(),
                       [this](const GNotification& n) { operationAddedToQueue(n); });
    center.AddObserver(this, OperationQueue::kNotification_OperationRemovedFromQueue, queue.get(),
                       [this](const GNotification& n) { operationRemovedFromQueue(n); });
}

// Title "Adding" with message "a.otf" gives "Adding: a.otf"; with one of them missing or empty,
// the other stands alone. An empty result tells the refresh to take the line away.
std::string OneLineProgressController::lineText(const std::optional<std::string>& title,
                                                const std::optional<std::string>& message)
{
    if (!IsEmpty(title) && !IsEmpty(message))
        return *title + ": " + *message;
    if (!IsEmpty(title))
        return *title;
    if (!IsEmpty(message))
        return *message;
    return std::string();
}

void OneLineProgressController::ObserveValues(const TOperationPtr& operation)
{
    GNotificationCenter::Default().AddObserver(this, Operation::kNotification_OperationValuesUpdated, operation.get(),
                                               [this](const GNotification& n) { operationValuesWereUpdated(n); });
}

void OneLineProgressController::StopObservingValues(const TOperationPtr& operation)
{
    GNotificationCenter::Default().RemoveObserver(this, Operation::kNotification_OperationValuesUpdated,
                                                  operation.get());
}

// With withState false the indicator keeps its mode and gets just its numbers. With it true, an
// indeterminate operation returns before the numbers are touched, and an unreported flag counts as
// determinate. Unreported numbers become 0.
void OneLineProgressController::FollowIndicator(const Operation& operation, bool withState)
{
    if (!mIndicator)
        return;
    if (withState && operation.isIndeterminate().value_or(false))
    {
        mIndicator->setIsIndeterminate(true);
        return;
    }
    if (withState)
        mIndicator->setIsIndeterminate(false);
    mIndicator->setMaxIntValue(IntValue(operation.maximumValue()));
    mIndicator->setIntValue(IntValue(operation.currentValue()));
}

void OneLineProgressController::operationAddedToQueue(const GNotification& notification)
{
    const TOperationPtr operation = OperationOf(notification);
    if (!operation)
        return;
    // The former operation may still be queued and become current again later, so just its value
    // observer goes, not the operation itself.
    if (mCurrentOperation && mCurrentOperation != operation)
        StopObservingValues(mCurrentOperation);
    mCurrentOperation = operation;
    ObserveValues(operation);
    hideOurControls(false);
    stopButtonHideAndAdjust(!operation->shouldBeAllowedToStop());
    if (mIndicator)
        mIndicator->setMinIntValue(0);
    FollowIndicator(*operation, false);
    // The line comes back with the operation's next values.
    if (mView)
        mView->removeTextLine();
    // With no previous text, the first line of the new operation appears without animation.
    mProgressText.reset();
}

void OneLineProgressController::operationValuesWereUpdated(const GNotification& notification)
{
    // Matching the sender's address keeps an operation that is no longer current from overwriting
    // the line.
    if (mCurrentOperation && notification.sender == mCurrentOperation.get())
        refreshUIObjectsWithCurrentOperationStatus();
}

void OneLineProgressController::refreshUIObjectsWithCurrentOperationStatus()
{
    if (!mCurrentOperation)
        return;
    const std::string text = lineText(mCurrentOperation->titleString(), mCurrentOperation->messageString());
    if (text.empty())
    {
        if (mView)
        {
            mView->removeTextLine();
            mView->setToolTip(std::string());
        }
        mProgressText.reset();
    }
    else
    {
        // Texts that begin alike are replaced without animation, so a running counter or file name
        // doesn't make the line jump. "Adding: a" and "Adding: b" share 8 bytes, so they animate
        // only if 8 is below kSamePrefixLength.
        const bool animated = mProgressText && SharedPrefixLength(*mProgressText, text) < kSamePrefixLength;
        if (mView)
        {
            mView->showTextLine(text, animated);
            mView->setToolTip(text);
        }
        mProgressText = text;
    }
    FollowIndicator(*mCurrentOperation, true);
}

void OneLineProgressController::updateCurrentOperationToLastAddedOperation()
{
    const std::shared_ptr<OperationQueue> queue = OperationQueue::sharedInstance();
    const std::vector<TOperationPtr>& operations = queue->operationArray();
    // addOperation appends, so the back of the array is the newest operation still queued. The
    // queue removes an operation before announcing it, so the one that just ended isn't picked
    // again.
    setCurrentOperation(operations.empty() ? nullptr : operations.back());
    if (!mCurrentOperation)
        return;
    ObserveValues(mCurrentOperation);
    if (mIndicator)
        mIndicator->setMinIntValue(0);
    FollowIndicator(*mCurrentOperation, false);
    refreshUIObjectsWithCurrentOperationStatus();
}

void OneLineProgressController::operationRemovedFromQueue(const GNotification& notification)
{
    const TOperationPtr operation = OperationOf(notification);
    if (operation && operation == mCurrentOperation)
    {
        // The layout is first brought back to a visible stop button, whatever the ended operation
        // needed; the successor then hides it again if it can't be stopped.
        if (!operation->shouldBeAllowedToStop())
            showStopButtonAndMoveProgressRight();
        StopObservingValues(operation);
        updateCurrentOperationToLastAddedOperation();
        if (mCurrentOperation)
        {
            if (!mCurrentOperation->shouldBeAllowedToStop())
                hideStopButtonAndMoveProgressLeft();
            if (mIndicator)
                mIndicator->setIsIndeterminate(mCurrentOperation->isIndeterminate().value_or(false));
        }
        else if (mIndicator)
            mIndicator->setIsIndeterminate(false);
    }
    if (!mCurrentOperation)
    {
        // The pause lets a following operation take over without the controls flickering. Passing
        // this as the owner is what lets CancelDelayed(this) withdraw the call.
        if (const std::shared_ptr<GMainThread> mainThread = GMainThread::GetShared())
            mainThread->PostDelayed(kHideDelayMs, this, [this] { hideOurControls(true); });
    }
}

void OneLineProgressController::hideOurControls(bool hide)
{
    // An operation may have been added while the delayed hide was waiting; the controls then stay.
    if (hide && mCurrentOperation)
        return;
    if (!mView)
        return;
    if (hide)
        mView->setToolTip(std::string());
    mView->fadeControls(!hide);
}

void OneLineProgressController::stopButtonHideAndAdjust(bool hide)
{
    // View changes belong to the main thread. A caller on another thread blocks until the same
    // method has run there.
    const std::shared_ptr<GMainThread> mainThread = GMainThread::GetShared();
    if (mainThread && !mainThread->IsMainThread())
    {
        (void)mainThread->PerformAndWait([this, hide] { stopButtonHideAndAdjust(hide); });
        return;
    }
    if (!mView)
        return;
    mView->setStopButtonHidden(hide);
    // Despite its name, mUIInIndeterminateState holds whether the stop button was last hidden. The
    // text moves only when that changes: with a width of 20, hiding shifts it by -20, hiding again
    // by nothing, and showing by 20. Without the check, repeated calls would push the text further
    // each time.
    if (hide != mUIInIndeterminateState)
    {
        const int width = mView->stopButtonWidth();
        mView->moveTextContainerBy(hide ? -width : width);
    }
    mUIInIndeterminateState = hide;
}

void OneLineProgressController::stopButtonClicked()
{
    // The operation stays current here; it is let go when the queue announces its removal.
    if (mCurrentOperation)
        mCurrentOperation->stopOperation();
}

// Swaps the reference only; adding and removing the value observer is left to the caller.
void OneLineProgressController::setCurrentOperation(const TOperationPtr& operation)
{
    mCurrentOperation = operation;
}

void OneLineProgressController::prepareToBeDeallocated()
{
    // Cancelled before the pointers are cleared, so no delayed hide is left waiting for this
    // object.
    if (const std::shared_ptr<GMainThread> mainThread = GMainThread::GetShared())
        mainThread->CancelDelayed(this);
    mView = nullptr;
    mIndicator = nullptr;
}
