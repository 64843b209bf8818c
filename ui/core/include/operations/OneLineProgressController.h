#pragma once

// OneLineProgressController: the main window's one line of progress. It
// shows the operation added to the OperationQueue last: its progress in the
// indicator, a stop button when the operation may be stopped, and
// "title: message" as a middle-elided text line. It follows the queue and
// the current operation through their notifications only.
//
// Rules it keeps (the view only draws):
// - an added operation always becomes the current one; when it leaves, the
//   last operation still queued does; with none left the controls fade out
//   half a second later, unless another arrives meanwhile;
// - a text that shares fewer than eleven leading characters with the line
//   it replaces pushes in with an animation; a longer shared start (the same
//   title, a growing message) replaces the line in place;
// - hiding the stop button moves the text left by the button's width,
//   showing it moves the text back, once per change of state.
//
// Main thread only. The views are not owned; prepareToBeDeallocated drops
// them (and cancels the pending hide) before they go.

#include <optional>
#include <string>

#include "IProgressIndicatorView.h"
#include "Operation.h"

struct GNotification;

// What the one-line progress draws. Main thread only.
class IOneLineProgressView
{
public:
    virtual ~IOneLineProgressView() = default;

    // Fades the text container, the indicator and the stop button in
    // (visible) or out, together.
    virtual void fadeControls(bool visible) = 0;
    // Replaces the text line (or adds the first one) with a new one of the
    // text; animated pushes it in from the bottom.
    virtual void showTextLine(const std::string& text, bool animated) = 0;
    virtual void removeTextLine() = 0;
    // The text container's tool tip; the empty text clears it.
    virtual void setToolTip(const std::string& text) = 0;
    virtual void setStopButtonHidden(bool hidden) = 0;
    virtual int stopButtonWidth() const = 0;
    // Moves the text container horizontally (negative: left).
    virtual void moveTextContainerBy(int dx) = 0;
};

class OneLineProgressController
{
public:
    // The delay between the last operation leaving and the fade-out.
    static constexpr unsigned kHideDelayMs = 500;
    // Texts sharing at least this many leading characters replace each
    // other without the push animation.
    static constexpr size_t kSamePrefixLength = 11;

    // Both views must outlive the controller or its prepareToBeDeallocated.
    OneLineProgressController(IOneLineProgressView* view, IProgressIndicatorView* indicator);
    ~OneLineProgressController();
    OneLineProgressController(const OneLineProgressController&) = delete;
    OneLineProgressController& operator=(const OneLineProgressController&) = delete;

    // Hides the controls and starts observing the shared queue.
    void awakeFromNib();

    void operationAddedToQueue(const GNotification& notification);
    void operationRemovedFromQueue(const GNotification& notification);
    void operationValuesWereUpdated(const GNotification& notification);

    void refreshUIObjectsWithCurrentOperationStatus();
    void updateCurrentOperationToLastAddedOperation();
    // Hiding does nothing while an operation is current.
    void hideOurControls(bool hide);
    void stopButtonHideAndAdjust(bool hide);
    void hideStopButtonAndMoveProgressLeft() { stopButtonHideAndAdjust(true); }
    void showStopButtonAndMoveProgressRight() { stopButtonHideAndAdjust(false); }
    void stopButtonClicked();

    void setCurrentOperation(const TOperationPtr& operation);
    const TOperationPtr& currentOperation() const { return mCurrentOperation; }
    // The text of the line shown; nullopt when there is none.
    const std::optional<std::string>& progressText() const { return mProgressText; }
    bool uiInIndeterminateState() const { return mUIInIndeterminateState; }

    // Cancels the pending hide and drops the views.
    void prepareToBeDeallocated();

    // The line's text for a title and a message: "title: message", or
    // whichever is not empty; the empty text for neither.
    static std::string lineText(const std::optional<std::string>& title, const std::optional<std::string>& message);

private:
    void ObserveValues(const TOperationPtr& operation);
    void StopObservingValues(const TOperationPtr& operation);
    void FollowIndicator(const Operation& operation, bool withState);

    IOneLineProgressView* mView;
    IProgressIndicatorView* mIndicator;
    TOperationPtr mCurrentOperation;
    std::optional<std::string> mProgressText;
    bool mUIInIndeterminateState = false;
    bool mObservingQueue = false;
};
