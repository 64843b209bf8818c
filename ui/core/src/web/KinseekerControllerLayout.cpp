// The similar-font panel's layout: shown, hidden, animated, deferred while
// the window's views move, and checked again when an animation ends.

#include "KinseekerController.h"

#include <algorithm>
#include <cmath>

#include "FontPreviewCachedInfo.h"
#include "FontPreviewCell.h"
#include "FontPreviewLayoutCache.h"
#include "GMainThread.h"
#include "GUserDefaults.h"

namespace
{
// One show at a time in the process; a show from inside a show returns.
bool sShowInProgress = false;

// The constructor sets the flag without looking at it, so a guard may be built only once the flag
// was found clear: a nested guard would clear the outer show's mark on leaving. The destructor
// clears it on each return path of the show.
struct SShowGuard
{
    SShowGuard() { sShowInProgress = true; }
    ~SShowGuard() { sShowInProgress = false; }
};
}  // namespace

// Each duration, nullopt included, gets a one-byte allocation of its own, whose address is the key
// for posting and cancelling a deferred show. The byte's value is not used. The map owns it, so
// the address stays the same from call to call.
const void* KinseekerController::ShowTarget(TDuration duration)
{
    std::unique_ptr<char>& target = mShowTargets[duration];
    if (!target)
        target = std::make_unique<char>(0);
    return target.get();
}

// Kept apart from the show targets, so that cancelling a waiting show leaves a waiting hide alone,
// and the reverse.
const void* KinseekerController::HideTarget(TDuration duration)
{
    std::unique_ptr<char>& target = mHideTargets[duration];
    if (!target)
        target = std::make_unique<char>(0);
    return target.get();
}

// Drops to 0 as soon as a hide gets under way, because mKinseekerVisible is cleared before the
// frames move.
double KinseekerController::currentUIHeight()
{
    return !mTornDown && mIsInKinseekerMode && mKinseekerVisible ? mView.panelFrame().height : 0;
}

bool KinseekerController::isAnimatingViews()
{
    return !mTornDown && mHasAnimation && mView.isAnimating();
}

// Without a matched font the panel is as tall as its controls. Otherwise it gets the height it
// wants, capped at half the space left. With a parent of 600 and a list minimum of 100 the cap is
// 250: a wanted 180 stays 180, a wanted 300 becomes 250.
float KinseekerController::panelHeight(const SPreviewRect& parent, const SPreviewRect& controls)
{
    if (!mCurrentFontProxyMatch)
        return static_cast<float>(controls.height);
    IPreviewDelegate* delegate = mHost.previewDelegate();
    FontPreviewCachedInfo* layout =
        delegate ? delegate->getCachedInfoForFontProxy(mCurrentFontProxyMatch, true) : nullptr;
    const float rowHeight = layout ? layout->rowHeight() : 0.0f;
    const float wanted = rowHeight +
                         static_cast<float>(FontPreviewCell::previewCellAdditionalRowHeightBeyondPreviewText()) +
                         mOriginalMatchedViewHeight;
    float available = static_cast<float>(parent.height);
    if (mHost.isFontListShowing())
        available -= mHost.fontListMinHeight();
    return std::min(available * 0.5f, wanted);
}

void KinseekerController::ApplyPendingPreviewConfigToggle()
{
    if (!mTogglePreviewConfig)
        return;
    // Cleared before the call, so that a layout started from inside it finds nothing pending and
    // does not toggle a second time.
    mTogglePreviewConfig = false;
    mHost.respondToShowHidePreviewConfigButton(static_cast<const IKinseekerPane*>(this));
}

void KinseekerController::showContainerViewWithAnimation(TDuration duration)
{
    if (mTornDown)
        return;
    // While views move, the whole request is retried after kDeferralMs and reads the frames afresh
    // then. Without a shared main thread nothing is posted and the request is dropped.
    if (mHost.isAnimatingOrDraggingViews())
    {
        if (const auto mainThread = GMainThread::GetShared())
        {
            mainThread->CancelDelayed(ShowTarget(duration));
            mainThread->CancelDelayed(ShowTarget(std::nullopt));
            mainThread->PostDelayed(kDeferralMs, ShowTarget(duration),
                                    [this, duration] { showContainerViewWithAnimation(duration); });
        }
        return;
    }
    // Tested after the deferral, so a nested request that arrives while views move is queued, not
    // lost.
    if (sShowInProgress)
        return;
    const SShowGuard guard;

    mKinseekerVisible = true;
    // Only noted here. The toggle is carried out once the frames are in place: further down when
    // they are set at once, in animationDidEnd when they are animated.
    if (mHost.showingPreviewConfigPanel())
        mTogglePreviewConfig = true;
    mHost.hidePreviewHeader();

    const SPreviewRect parent = mView.parentFrame();
    const SPreviewRect controls = mView.controlsFrame();
    const SPreviewRect list = mView.listAreaFrame();
    const SPreviewRect panel = mView.panelFrame();
    const float height = panelHeight(parent, controls);
    // With a parent height of 600 and a panel height of 180, the panel starts at y 421 and the
    // list is 420 tall. The two heights add up to the parent's, the sum that animationDidEnd
    // tests.
    const SPreviewRect newPanel{panel.x, parent.height - height + 1, parent.width, height};
    const SPreviewRect newList{list.x, list.y, parent.width, parent.height - height};

    // Only the list's height decides: a change in width alone is applied without animation.
    if (!duration || std::fabs(static_cast<float>(list.height - newList.height)) < kAnimationThreshold)
    {
        mView.setFrames(newPanel, newList);
        ApplyPendingPreviewConfigToggle();
        return;
    }
    mHasAnimation = true;
    mView.animateFrames(newPanel, newList, *duration);
}

void KinseekerController::hideContainerViewWithAnimation(TDuration duration)
{
    if (mTornDown)
        return;
    if (mHost.isAnimatingOrDraggingViews())
    {
        if (const auto mainThread = GMainThread::GetShared())
        {
            mainThread->CancelDelayed(HideTarget(std::nullopt));
            mainThread->PostDelayed(kDeferralMs, HideTarget(duration),
                                    [this, duration] { hideContainerViewWithAnimation(duration); });
        }
        return;
    }
    // The mode and the visible flag change before the header and the frames, so code called from
    // those later steps already sees the panel as hidden.
    setIsInKinseekerMode(false);
    mKinseekerVisible = false;
    if (mHost.showingPreviewConfigPanel())
        mTogglePreviewConfig = true;
    mHost.showPreviewHeader();

    const SPreviewRect parent = mView.parentFrame();
    const SPreviewRect panel = mView.panelFrame();
    const SPreviewRect list = mView.listAreaFrame();
    // The panel keeps its height and moves down by it: from y 421 with height 180 to y 601, past
    // the end of a parent 600 tall.
    const SPreviewRect newPanel{panel.x, panel.y + panel.height, parent.width, panel.height};
    const SPreviewRect newList{list.x, list.y, parent.width, parent.height};
    if (duration)
    {
        mHasAnimation = true;
        mView.animateFrames(newPanel, newList, *duration);
    }
    else
    {
        mView.setFrames(newPanel, newList);
        // Applied now, as a show without animation does; left pending it
        // would flip the configuration panel at some later, unrelated end.
        ApplyPendingPreviewConfigToggle();
    }

    GNotification reload;
    reload.name = kReloadFontsInFontPaneNotification;
    reload.sender = mHost.agentNotificationSender();
    GNotificationCenter::Default().Post(reload);
    setCurrentFontProxyMatch(nullptr);
    updateMenuItem(mKinseekerMenuItem, false);
}

void KinseekerController::animationDidEnd()
{
    if (mTornDown)
        return;
    // The slider value is restored before the query and redrawn after it. The flag set at the end
    // keeps later animation ends from repeating the work.
    if (mHasAnimation && !mPerformedSliderRequery && mIsInKinseekerMode)
    {
        mView.setSliderIntegerValue(GUserDefaults::Standard().GetInteger(kAccuracySliderValueKey));
        performRequery();
        mView.redrawSliderNow();
        mPerformedSliderRequery = true;
    }
    ApplyPendingPreviewConfigToggle();

    const SPreviewRect parent = mView.parentFrame();
    const SPreviewRect list = mView.listAreaFrame();
    // Views may have been resized during the animation, so the result is compared with the
    // parent's present size. A correction passes nullopt, which sets the frames directly and
    // starts no further animation.
    if (mKinseekerVisible)
    {
        const SPreviewSize matched = mView.matchedFontViewParentSize();
        if (!(parent.width == matched.width && parent.height == list.height + matched.height))
            showContainerViewWithAnimation(std::nullopt);
    }
    else if (!(parent.width == list.width && parent.height == list.height))
        hideContainerViewWithAnimation(std::nullopt);
}

// Polls every kMouseUpPollMs until the button is up, then shows with animation. The cancel before
// each post keeps a single poll waiting, however many callers ask.
void KinseekerController::delayedShowContainerViewWithAnimationUntilMouseUp()
{
    if (mTornDown)
        return;
    if (mHost.isMouseButtonDown())
    {
        if (const auto mainThread = GMainThread::GetShared())
        {
            mainThread->CancelDelayed(&mMouseUpTarget);
            mainThread->PostDelayed(kMouseUpPollMs, &mMouseUpTarget,
                                    [this] { delayedShowContainerViewWithAnimationUntilMouseUp(); });
        }
        return;
    }
    showContainerViewWithAnimation(kAnimationSeconds);
}
