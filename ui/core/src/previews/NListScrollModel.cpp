/*
 * Keeps a list view and its two scrollers in step within one frame. Changes of frame or list go
 * through tileViews, which decides which scrollers take space and gives the list the rest.
 * Scrolling by wheel, key or scroller moves the list first and then calls updateScrollerRanges,
 * which reads the position back from the list. The list is thus the source of the scroll position,
 * and the scrollers only mirror it. Notifications from the attached list bring in changes made
 * elsewhere.
 */
#include "NListScrollModel.h"

#include <algorithm>
#include <cmath>

#include "GNotificationCenter.h"

NListScrollModel::NListScrollModel(const SPreviewRect& frame, double scrollerWidth)
    : mFrame(frame), mScrollerWidth(scrollerWidth)
{
    updateScrollerSizeAndLocation();
}

NListScrollModel::~NListScrollModel()
{
    // The observer callbacks capture this, so they must be removed before the object goes.
    GNotificationCenter::Default().RemoveObserver(this);
    setContentView(nullptr);
}

void NListScrollModel::setContentView(NListView* list)
{
    // Attaching the same list again does nothing, which avoids registering its observers twice.
    if (list == mContentView)
        return;
    GNotificationCenter& center = GNotificationCenter::Default();
    if (mContentView != nullptr)
    {
        center.RemoveObserver(this, NListView::kNListViewListChangedNotification, mContentView);
        center.RemoveObserver(this, NListView::kNListViewSelectionDidChangedNotification, mContentView);
    }
    mContentView = list;
    if (list == nullptr)
        return;
    center.AddObserver(this, NListView::kNListViewListChangedNotification, list,
                       [this](const GNotification&) { listChanged(); });
    center.AddObserver(this, NListView::kNListViewSelectionDidChangedNotification, list,
                       [this](const GNotification&) { listSelectionChanged(); });
    // Tiles with the scroller flags as they stand; listChanged is where they are derived from the
    // list's rows and direction.
    tileViews();
    updateScrollerRanges();
}

void NListScrollModel::setFrame(const SPreviewRect& frame)
{
    mFrame = frame;
    tileViews();
    // The list hears of its superview's frame change after the re-tiling.
    if (mContentView != nullptr)
        mContentView->superviewFrameChanged();
}

void NListScrollModel::setAutohidesScrollers(bool autohides)
{
    const bool turnedOff = mAutoHideScrollers && !autohides;
    mAutoHideScrollers = autohides;
    // Only switching autohide off re-tiles at once; switching it on takes effect at the next
    // tiling.
    if (turnedOff && mHasVerticalScroller)
        tileViews();
}

void NListScrollModel::showHideVScroller(bool show)
{
    mVScroller.state = show ? kScroller_Enabled : kScroller_Hidden;
}

void NListScrollModel::showHideHScroller(bool show)
{
    mHScroller.state = show ? kScroller_Enabled : kScroller_Hidden;
}

// Places only the scrollers that are shown; a hidden one keeps its old frame. With bounds of 200
// by 100 and a width of 15, the vertical scroller starts at x 185 and is 99 high.
void NListScrollModel::updateScrollerSizeAndLocation()
{
    const SPreviewRect b = bounds();
    // Single precision, as the scrollers' own width is.
    const double w = static_cast<float>(mScrollerWidth);
    if (mVScroller.IsShown())
        mVScroller.frame = {b.x + b.width - w, b.y, w, b.height - 1};
    if (mHScroller.IsShown())
        mHScroller.frame = {b.x, b.y, b.width, w};
    redisplay();
}

// Settles the scroller states, then gives the list what space is left. With bounds of 200 by 100
// at the origin and a width of 15, a vertical scroller leaves 185 by 100, while a horizontal one
// leaves 200 by 85 starting at y 15.
void NListScrollModel::tileViews()
{
    SPreviewRect area = bounds();
    if (mHasVerticalScroller || mHasHorizontalScroller)
        updateScrollerSizeAndLocation();
    if (mContentView == nullptr)
    {
        // Without a list, an enabled vertical scroller keeps its state if it is already hidden or
        // autohide is off; otherwise both are hidden.
        if (mHasVerticalScroller && (!mVScroller.IsShown() || !mAutoHideScrollers))
            return;
        showHideVScroller(false);
        showHideHScroller(false);
        redisplay();
        return;
    }
    bool verticalTakesSpace = false;
    if (!mHasVerticalScroller)
        mVScroller.state = kScroller_Hidden;
    else if (mContentView->needsVerticalScroller())
    {
        mVScroller.state = kScroller_Enabled;
        verticalTakesSpace = true;
    }
    else if (mVScroller.IsShown())
    {
        // A shown scroller that isn't needed either disappears and gives its width to the list, or
        // stays disabled and keeps its column. One that is already hidden stays so and takes no
        // space.
        mVScroller.state = mAutoHideScrollers ? kScroller_Hidden : kScroller_Disabled;
        verticalTakesSpace = !mAutoHideScrollers;
    }
    const bool horizontalTakesSpace = mHasHorizontalScroller && mContentView->needsHorizontalScroller();
    mHScroller.state = horizontalTakesSpace ? kScroller_Enabled : kScroller_Hidden;
    const double w = static_cast<float>(mScrollerWidth);
    if (verticalTakesSpace)
        area.width -= w;
    if (horizontalTakesSpace)
    {
        area.y += w;
        area.height -= w;
    }
    // The list's frame is set only when the area really differs, so repeated tiling doesn't
    // disturb it.
    if (!(area == mContentFrame))
    {
        mContentFrame = area;
        mContentView->setFrame(area);
    }
    redisplay();
}

void NListScrollModel::updateScrollerRanges()
{
    if (mContentView == nullptr || (!mHasVerticalScroller && !mHasHorizontalScroller))
        return;
    const TSInt64 count = mContentView->numberOfRows();
    const TSInt64 top = mContentView->integerValue();
    double value = 0;
    // Comes first so that a single row at position 0 gives 1.0 rather than reaching the division
    // by count - 1. A list whose last row is fully visible also reads as at the end, whatever its
    // top row.
    if (top == count - 1 || mContentView->isLastRowCompletelyVisible())
        value = 1.0;
    else if (top == 0)
        value = 0;
    else
        value = static_cast<double>(top) / static_cast<double>(count - 1);
    for (SScroller* scroller : {&mVScroller, &mHScroller})
    {
        // Both scrollers get the same value, as the list has a single scroll position.
        scroller->value = value;
        scroller->knobProportion = kKnobProportion;
    }
    redisplay();
}

void NListScrollModel::scrolled(EHitPart hitPart, double value)
{
    if (mContentView == nullptr)
        return;
    const TSInt64 count = mContentView->numberOfRows();
    switch (hitPart)
    {
        case kHitPart_DecrementPage:
            mContentView->scrollPageDown();
            break;
        case kHitPart_Knob:
        case kHitPart_KnobSlot:
        {
            // With live scrolling off, dragging the knob moves nothing and leaves the ranges
            // alone; a click in the slot still scrolls.
            if (hitPart == kHitPart_Knob && !mLiveScrollingEnabled)
                return;
            // Turns the scroller's value into a row: 0.3 with 13 rows is 3.6, rounded to row 4.
            long row = std::lroundf(static_cast<float>(value) * static_cast<float>(count - 1));
            // For an empty list count - 1 is -1, so the upper bound is raised to 0; std::clamp
            // needs a bound no lower than the first.
            row = std::clamp<long>(row, 0, std::max<long>(static_cast<long>(count - 1), 0));
            mContentView->scrollToValue(row);
            break;
        }
        case kHitPart_IncrementPage:
            mContentView->scrollPageUp();
            break;
        case kHitPart_DecrementLine:
            mContentView->scrollLineDown();
            break;
        case kHitPart_IncrementLine:
            mContentView->scrollLineUp();
            break;
        default:
            break;
    }
    // Takes the position back from the list, so the knob settles on where the list really is.
    updateScrollerRanges();
}

void NListScrollModel::scrollWheel(double deltaX, double deltaY)
{
    if (mContentView == nullptr)
        return;
    const float dy = static_cast<float>(deltaY);
    const float hx = mContentView->isHorizontalMode() ? static_cast<float>(deltaX) : 0.0f;
    // The larger movement wins, and a tie goes to the horizontal one. Outside horizontal mode hx
    // is 0, so only deltaY counts.
    const float delta = std::fabs(hx) < std::fabs(dy) ? dy : hx;
    if (delta == 0)
        return;
    // Two rows per unit, against the sign of the delta: 1.5 gives -3.
    TSInt64 step = static_cast<TSInt64>(std::trunc(-2 * delta));
    // A small movement would be truncated to nothing, so it counts as one row: 0.2 gives -0.4,
    // then 0, then -1.
    if (step == 0)
        step = delta > 0 ? -1 : 1;
    const TSInt64 count = mContentView->numberOfRows();
    TSInt64 target = std::min(mContentView->integerValue() + step, count - 1);
    // Applied after the upper limit, so an empty list yields 0 rather than -1.
    target = std::max<TSInt64>(target, 0);
    mContentView->scrollToValue(target);
    updateScrollerRanges();
}

// Returns true only for the four keys handled here; false tells the caller that the event is still
// unused.
bool NListScrollModel::keyDown(const SListKeyEvent& event)
{
    if (event.charactersIgnoringModifiers.size() != 1)
        return false;
    switch (event.charactersIgnoringModifiers[0])
    {
        case SListKeyEvent::kEndFunctionKey:
            doEndKeyPress();
            return true;
        case SListKeyEvent::kHomeFunctionKey:
            doHomeKeyPress();
            return true;
        // The platform's key bindings send the page actions.
        case SListKeyEvent::kPageUpFunctionKey:
            pageUp();
            return true;
        case SListKeyEvent::kPageDownFunctionKey:
            pageDown();
            return true;
        default:
            return false;
    }
}

void NListScrollModel::doHomeKeyPress()
{
    if (mContentView == nullptr)
        return;
    mContentView->scrollRowToBeVisible(0, false);
    updateScrollerRanges();
}

void NListScrollModel::doEndKeyPress()
{
    if (mContentView == nullptr)
        return;
    mContentView->scrollRowToBeVisible(mContentView->numberOfRows() - 1, false);
    updateScrollerRanges();
}

void NListScrollModel::pageUp()
{
    if (mContentView == nullptr)
        return;
    // The same list call as for kHitPart_DecrementPage in scrolled(), so the key and the scroller
    // move the list alike; pageDown matches kHitPart_IncrementPage in the same way.
    mContentView->scrollPageDown();
    updateScrollerRanges();
}

void NListScrollModel::pageDown()
{
    if (mContentView == nullptr)
        return;
    mContentView->scrollPageUp();
    updateScrollerRanges();
}

void NListScrollModel::listChanged()
{
    if (mContentView == nullptr)
        return;
    // A list of one row or none gets no scroller, and a longer one gets only the scroller of its
    // own direction.
    const bool several = mContentView->numberOfRows() > 1;
    mHasVerticalScroller = !mContentView->isHorizontalMode() && several;
    mHasHorizontalScroller = mContentView->isHorizontalMode() && several;
    tileViews();
    updateScrollerRanges();
    // tileViews places the scrollers before it settles their states, so one that has just been
    // shown gets its frame here.
    updateScrollerSizeAndLocation();
}
