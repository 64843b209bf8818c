/*
 * Lays out, scrolls, selects and drags the rows of a list, stacked top to bottom or, in horizontal
 * mode, side by side as a strip of tiles. Scrolling moves by whole rows: mVisibleRows holds the
 * top row and the number of rows laid out from it, and mVisibleRowRects holds their rectangles in
 * the same order. A length of 0 stands for a layout still to be built, so a scroll zeroes it and
 * calcVisibleRowRects fills it again on the next read. Mouse and key handlers work out a set of
 * rows and pass it to the selection methods, which redraw and post notifications. Contents come
 * from the data source, while the host supplies redraws, timers and drags.
 */
#include "NListView.h"

#include <algorithm>
#include <cmath>

#include "FontPreviewCachedInfo.h"
#include "FontProxies.h"
#include "GNotificationCenter.h"
#include "GSystemBeep.h"

// Posted when the rows or their heights may have changed, by reloadData, noteNumberOfRowsChanged
// and noteHeightOfRowsWithIndexesChanged.
const char* const NListView::kNListViewListChangedNotification = "NListViewListChangedNotification";
// The constant's name says "Changed"; its value, which observers match, "Change".
const char* const NListView::kNListViewSelectionDidChangedNotification = "NListViewSelectionDidChangeNotification";
// Posted by superviewFrameChanged. setFrame and ourFrameChanged renew the layout without posting
// it.
const char* const NListView::kNListViewFrameDidChangeNotification = "NListViewFrameDidChangeNotification";

namespace
{
// Corner radii and side inset of a strip tile's selection box.
constexpr double kStripSelectionInset = 3;

// Both ends are included and may come in either order, so a drag upwards needs no special case:
// (5, 2) and (2, 5) both give 2, 3, 4, 5.
TListIndexSet RowsFromTo(TSInt64 a, TSInt64 b)
{
    TListIndexSet rows;
    for (TSInt64 row = std::min(a, b); row <= std::max(a, b); ++row)
        rows.insert(row);
    return rows;
}
}  // namespace

NListView::NListView(const SPreviewRect& frame) : mFrame(frame)
{
    updateUseDynamicRowHeights();
}

NListView::~NListView()
{
    prepareToBeDeallocated();
}

// The cell is duplicated, but the delegate pointer is shared, and going through setDelegate also
// registers that delegate for the copy's own notifications. The data source and the selection are
// not carried over.
std::unique_ptr<NListView> NListView::copy() const
{
    auto result = std::make_unique<NListView>(mFrame);
    if (mCell)
        result->setCell(mCell->copyCell());
    result->mBackgroundColor = mBackgroundColor;
    result->mIntercellSpacing = mIntercellSpacing;
    result->mEnabled = mEnabled;
    result->setDelegate(mDelegate);
    result->calcVisibleRowRects();
    return result;
}

void NListView::prepareToBeDeallocated()
{
    if (mTornDown)
        return;
    // Set before the work starts, so an explicit call followed by the destructor tears down once.
    mTornDown = true;
    GNotificationCenter::Default().RemoveObserver(this);
    // Has to run while mDelegate is still set, because the registrations are looked up by that
    // pointer. The handlers hold raw pointers to this list and its delegate, so they must not
    // outlive either.
    removeDelegateNotificationObservering();
    mDelegate = nullptr;
    mDataSource = nullptr;
    mSelectedRows.clear();
    mVisibleRows = {};
    mVisibleRowRects.clear();
    mCell.reset();
    if (mAutoScrollTimerRunning && mHost != nullptr)
        mHost->stopAutoScrollTimer();
    mAutoScrollTimerRunning = false;
    mRowsDragged.clear();
    mDragSelectOriginalSelection.clear();
}

// ---- Configuration ----

void NListView::setDataSource(INListViewDataSource* dataSource)
{
    mDataSource = dataSource;
    reloadData();
}

void NListView::setDelegate(INListViewDelegate* delegate)
{
    // The old delegate is unregistered before the pointer is replaced; afterwards its
    // registrations could no longer be found.
    removeDelegateNotificationObservering();
    mDelegate = delegate;
    installDelegateNotificationObservering();
    updateUseDynamicRowHeights();
}

// Registers the delegate just for the notifications it answers to, with this list as the object.
// What the delegate answers is asked once here, so a later change takes effect at the next
// setDelegate.
void NListView::installDelegateNotificationObservering()
{
    if (mDelegate == nullptr)
        return;
    INListViewDelegate* delegate = mDelegate;
    GNotificationCenter& center = GNotificationCenter::Default();
    if (delegate->answers(INListViewDelegate::kCall_ListChanged))
        center.AddObserver(delegate, kNListViewListChangedNotification, this,
                           [this, delegate](const GNotification&) { delegate->listViewListChanged(*this); });
    if (delegate->answers(INListViewDelegate::kCall_SelectionDidChange))
        center.AddObserver(delegate, kNListViewSelectionDidChangedNotification, this,
                           [this, delegate](const GNotification&) { delegate->listViewSelectionDidChange(*this); });
    if (delegate->answers(INListViewDelegate::kCall_FrameDidChange))
        center.AddObserver(delegate, kNListViewFrameDidChangeNotification, this,
                           [this, delegate](const GNotification&) { delegate->listViewFrameDidChange(*this); });
}

// Removes all three names, including those the delegate never registered for, so it need not ask
// again what the delegate answers.
void NListView::removeDelegateNotificationObservering()
{
    if (mDelegate == nullptr)
        return;
    GNotificationCenter& center = GNotificationCenter::Default();
    for (const char* name : {kNListViewListChangedNotification, kNListViewSelectionDidChangedNotification,
                             kNListViewFrameDidChangeNotification})
        center.RemoveObserver(mDelegate, name, this);
}

// Caches whether the delegate gives row heights, since heightOfRow runs for each row laid out in
// vertical mode. The cache is renewed by the constructor, setDelegate and setRowHeight.
void NListView::updateUseDynamicRowHeights()
{
    mUsesDynamicRowHeights = mDelegate != nullptr && mDelegate->answers(INListViewDelegate::kCall_HeightOfRow);
}

void NListView::setRowHeight(float height)
{
    mRowHeight = height;
    updateUseDynamicRowHeights();
}

void NListView::setIntercellSpacing(SPreviewSize spacing)
{
    mIntercellSpacing = spacing;
    markLayoutStale();
    setNeedsDisplay();
}

void NListView::setHorizontalMode(bool horizontal, float aspectRatio)
{
    mIsHorizontalMode = horizontal;
    mHorizontalModeAspectRatio = aspectRatio;
}

void NListView::setAllowsMultipleSelection(bool allows)
{
    // Going from many to one keeps the anchor row of the last click, or the lowest selected row if
    // there is no anchor: with 2, 5 and 9 selected and no anchor, row 2 stays.
    if (!allows && mAllowsMultipleSelection && mSelectedRows.size() >= 2)
    {
        const TSInt64 keep = mLastSelectedRow != kNoAnchor ? mLastSelectedRow : *mSelectedRows.begin();
        selectRowIndexes({keep}, false);
    }
    mAllowsMultipleSelection = allows;
}

void NListView::setAllowsEmptySelection(bool allows)
{
    mAllowsEmptySelection = allows;
    // The rule that something is selected takes effect at once, by selecting row 0 and bringing it
    // into view.
    if (!allows && selectedRow() == -1)
    {
        selectRowIndexes({0}, false);
        scrollRowToBeVisible(0);
    }
}

// ---- Value ----

void NListView::setIntegerValue(TSInt64 value)
{
    // Read before anything moves. It builds a missing layout, so the delegate gets a real old
    // range and the clamp below has a row count to work with.
    const SListRange oldRange = rangeOfVisibleRows();
    const TSInt64 count = numberOfRows();
    value = std::max<TSInt64>(value, 0);
    // A value past the end is pulled back by the number of rows laid out: with 10 rows, 4 of them
    // laid out, asking for 12 gives 10 + 1 - 4 = 7. If only one row or none was laid out the
    // result equals count, which fails the next test and leaves the top row where it is.
    if (count > 0 && value >= count)
        value = oldRange.length != 0 ? count + 1 - static_cast<TSInt64>(oldRange.length) : count;
    if (value < count || count == 0)
    {
        mVisibleRows = {static_cast<TUInt64>(value), 0};
        mVisibleRowRects.clear();
        setNeedsDisplay();
    }
    // Told on each call, even when the top row did not move, so the delegate must compare ranges
    // itself if it cares about real changes.
    if (mDelegate != nullptr && mDelegate->answers(INListViewDelegate::kCall_RangeChange))
        mDelegate->rangeChangeForListView(*this, oldRange);
}

// Moves the top row as setIntegerValue does, but ignores a value out of range instead of clamping
// it, and does not report a range change to the delegate.
void NListView::takeIntegerValueFrom(TSInt64 value)
{
    if (value < 0 || value >= numberOfRows())
        return;
    mVisibleRows = {static_cast<TUInt64>(value), 0};
    mVisibleRowRects.clear();
    setNeedsDisplay();
}

// ---- Rows and geometry ----

TSInt64 NListView::numberOfRows() const
{
    // A missing data source or a negative answer counts as no rows, so callers can rely on a count
    // of 0 or more.
    return mDataSource != nullptr
               ? std::max<TSInt64>(mDataSource->numberOfRowsInListView(const_cast<NListView&>(*this)), 0)
               : 0;
}

// The usual way to read the layout: it builds one if none stands. Code that reads mVisibleRows
// directly gets whatever is there, possibly a length of 0.
SListRange NListView::rangeOfVisibleRows()
{
    if (mVisibleRows.length == 0 && numberOfRows() > 0)
        calcVisibleRowRects();
    return mVisibleRows;
}

bool NListView::isRowVisible(TSInt64 row) const
{
    const TSInt64 top = static_cast<TSInt64>(mVisibleRows.location);
    return row >= top && row < top + static_cast<TSInt64>(mVisibleRows.length);
}

SPreviewRect NListView::grownBySpacing(const SPreviewRect& rect) const
{
    return {rect.x - mIntercellSpacing.width, rect.y - mIntercellSpacing.height,
            rect.width + 2 * mIntercellSpacing.width, rect.height + 2 * mIntercellSpacing.height};
}

// An empty list counts as completely visible, which keeps the scrolling code from trying to move
// it. Rows outside the list are not visible.
bool NListView::isRowCompletelyVisible(TSInt64 row)
{
    const TSInt64 count = numberOfRows();
    if (count == 0)
        return true;
    if (row < 0 || row >= count)
        return false;
    rangeOfVisibleRows();
    if (!isRowVisible(row))
        return false;
    // Layout starts at the top row, so just the far edge can be cut off and only that edge is
    // compared. The rectangle includes the spacing, which must fit as well: with spacing 2 and a
    // view ending at 100, a row ending at 99 reaches 101 and fails.
    const SPreviewRect full = rectForRow(row, true);
    if (full.IsEmpty())
        return false;
    const SPreviewRect b = bounds();
    return mIsHorizontalMode ? b.MaxX() >= full.MaxX() : b.MaxY() >= full.MaxY();
}

TSInt64 NListView::rowAtPoint(SListPoint point)
{
    if (!inside(bounds(), point))
        return -1;
    rangeOfVisibleRows();
    // Rectangles are grown by the spacing, so the gaps belong to rows too. Neighbours then overlap
    // and the first match wins: with spacing 2 and height 20, row 0 spans 2 to 22 and row 1 spans
    // 24 to 44, and a click at 23 hits row 0.
    for (size_t slot = 0; slot < mVisibleRowRects.size(); ++slot)
        if (inside(grownBySpacing(mVisibleRowRects[slot]), point))
            return static_cast<TSInt64>(mVisibleRows.location + slot);
    return -1;
}

// Gives the rectangle from the current layout without building one, hence an empty result for a
// row that is not laid out. With wantFullRect the spacing around the row is included, as hit
// testing and redrawing need it.
SPreviewRect NListView::rectForRow(TSInt64 row, bool wantFullRect) const
{
    if (!isRowVisible(row))
        return {};
    const size_t slot = static_cast<size_t>(row - static_cast<TSInt64>(mVisibleRows.location));
    if (slot >= mVisibleRowRects.size())
        return {};
    return wantFullRect ? grownBySpacing(mVisibleRowRects[slot]) : mVisibleRowRects[slot];
}

// The flag is a by-product of layout, so the layout has to be current before it is read.
bool NListView::needsVerticalScroller()
{
    calcVisibleRowRects();
    return mNeedsVerticalScroller;
}

bool NListView::needsHorizontalScroller()
{
    calcVisibleRowRects();
    return mNeedsHorizontalScroller;
}

float NListView::heightOfRow(TSInt64 row)
{
    if (mUsesDynamicRowHeights && mDelegate != nullptr)
        return mDelegate->listViewHeightOfRow(*this, row);
    return mRowHeight;
}

// Places one tile of the strip. The top tile takes its height from the delegate and its width from
// height times aspect ratio; each later tile copies the size of the one before it. With height 50,
// ratio 1.5, spacing 4 and a view starting at 0, tile one runs from 4 to 79 and tile two starts at
// 87. The rectangles of the earlier tiles must already exist.
SPreviewRect NListView::horizontalModeRectForIdx(TSInt64 row)
{
    const SPreviewRect b = bounds();
    const double sw = mIntercellSpacing.width;
    const double sh = mIntercellSpacing.height;
    const TSInt64 top = static_cast<TSInt64>(mVisibleRows.location);
    if (row == top)
    {
        // Horizontal mode asks the delegate whether or not it answers.
        const float height = mDelegate != nullptr ? mDelegate->listViewHeightOfRow(*this, row) : 0.0f;
        return {b.x + sw, b.y + sh + kHorizontalModeTopInset, static_cast<double>(height * mHorizontalModeAspectRatio),
                height - kHorizontalModeTopInset};
    }
    const SPreviewRect& p = mVisibleRowRects[static_cast<size_t>(row - 1 - top)];
    // Once the previous tile reaches past the view, this one is not placed. The range is cut to
    // end before it, and the zero rectangle tells the caller to stop.
    if (!inside(b, {p.MaxX(), p.y}))
    {
        mVisibleRows.length = static_cast<TUInt64>(row - top);
        mVisibleRowRects.resize(mVisibleRows.length);
        return {};
    }
    return {p.MaxX() + 2 * sw, p.y, p.width, p.height};
}

// Computes and stores the rectangle of one row and stretches mVisibleRows to include it. Each row
// is placed from its predecessor, so rows must be laid out in ascending order from the top one.
SPreviewRect NListView::updateRowRect(TSInt64 row)
{
    const TSInt64 top = static_cast<TSInt64>(mVisibleRows.location);
    const SPreviewRect b = bounds();
    SPreviewRect rect;
    // Refuses a row that would leave a hole: the row may already have a slot or be the next to be
    // added, no further.
    if (row < top || row - top > static_cast<TSInt64>(mVisibleRowRects.size()))
        return {};
    if (mIsHorizontalMode)
    {
        rect = horizontalModeRectForIdx(row);
        if (rect.IsZero())
            return rect;
    }
    else if (row == top)
        rect = {b.x + mIntercellSpacing.width, b.y + mIntercellSpacing.height, b.width - 2 * mIntercellSpacing.width,
                heightOfRow(row)};
    else
    {
        const SPreviewRect& p = mVisibleRowRects[static_cast<size_t>(row - 1 - top)];
        // A row is placed as long as its predecessor ended inside the view, so the last one may be
        // cut off. In a view 100 high with spacing 2 and height 20, rows start at 2, 24, 46, 68
        // and 90; the fifth ends at 110, so a sixth is refused and the length is 5.
        if (!inside(b, {p.x, p.MaxY()}))
        {
            mVisibleRows.length = static_cast<TUInt64>(row - top);
            mVisibleRowRects.resize(mVisibleRows.length);
            return {};
        }
        rect = {p.x, p.MaxY() + mIntercellSpacing.height, p.width, heightOfRow(row)};
    }
    // An empty rectangle is returned without being stored, and calcVisibleRowRects ends the layout
    // at that row.
    if (rect.IsEmpty())
        return rect;
    const size_t slot = static_cast<size_t>(row - top);
    if (slot < mVisibleRowRects.size())
        mVisibleRowRects[slot] = rect;
    else
        mVisibleRowRects.push_back(rect);
    mVisibleRows.length = static_cast<TUInt64>(row + 1 - top);
    return rect;
}

// Rebuilds the layout from the top row on. A nonzero length counts as current and returns at once,
// which makes repeated calls cheap; whoever changes the geometry must therefore mark the layout
// stale first.
void NListView::calcVisibleRowRects()
{
    const TSInt64 count = numberOfRows();
    if (count > 0 && mVisibleRows.length != 0)
        return;
    mVisibleRowRects.clear();
    mVisibleRows.length = 0;
    mNeedsVerticalScroller = false;
    mNeedsHorizontalScroller = false;
    if (count <= 0)
        return;
    for (TSInt64 row = static_cast<TSInt64>(mVisibleRows.location); row < count; ++row)
        if (updateRowRect(row).IsEmpty())
            break;
    const TSInt64 laidOut = static_cast<TSInt64>(mVisibleRows.length);
    if (laidOut == 0)
        return;
    // Fewer rows laid out than exist means some are out of view, which includes any list not
    // scrolled to its start: 10 rows with top row 3 give at most 7. If all are laid out, the last
    // one may still stick out past the edge, so its end is checked too.
    bool needed = laidOut < count;
    if (laidOut == count)
    {
        const SPreviewRect& last = mVisibleRowRects.back();
        const SPreviewRect b = bounds();
        needed = mIsHorizontalMode ? last.MaxX() > b.MaxX() : last.MaxY() > b.MaxY();
    }
    mNeedsVerticalScroller = needed;
    mNeedsHorizontalScroller = needed;
}

void NListView::calcVisibleRowRectsForTextSize(float size)
{
    const TSInt64 count = numberOfRows();
    // Goes through the whole list, not just the visible part, so rows scrolled to later also have
    // previews at the new size.
    for (TSInt64 row = 0; row < count && mDataSource != nullptr; ++row)
    {
        const auto font = std::dynamic_pointer_cast<FontProxy>(mDataSource->listViewObjectValueForRow(*this, row));
        if (FontPreviewCachedInfo* entry = mDataSource->getCachedInfoForFontProxy(font, true))
            entry->updatePreviewTextSize(size);
    }
    // Zeroing the length is what makes the next call do the layout; it also returns the list to
    // the top.
    mVisibleRows = {0, 0};
    calcVisibleRowRects();
}

void NListView::markRowForUpdate(TSInt64 row)
{
    rangeOfVisibleRows();
    if (isRowVisible(row) && mHost != nullptr)
        mHost->setNeedsDisplayInRect(rectForRow(row, true));
}

// ---- Changes ----

void NListView::reloadData()
{
    deselectAll(this);
    setIntegerValue(0);
    setNeedsDisplay();
    postNotification(kNListViewListChangedNotification);
}

void NListView::noteNumberOfRowsChanged()
{
    const TSInt64 count = numberOfRows();
    // Rectangles of rows that are gone must not outlive them.
    markLayoutStale();
    if (integerValue() != 0 && integerValue() >= count)
        setIntegerValue(0);
    // The set is ordered, so its last element tells whether any selected row is gone. With 2, 7
    // and 9 selected and 8 rows left, just 9 is dropped. The rows to drop are copied into a set of
    // their own, because deselectRowIndexes erases from mSelectedRows while it walks them.
    if (!mSelectedRows.empty() && *mSelectedRows.rbegin() >= count)
    {
        if (*mSelectedRows.begin() < count)
            deselectRowIndexes(TListIndexSet(mSelectedRows.lower_bound(count), mSelectedRows.end()));
        else
            deselectAll(nullptr);
    }
    setNeedsDisplay();
    postNotification(kNListViewListChangedNotification);
}

// The indexes are not used: each row is placed from the one before it, so one changed height can
// shift all rows below and the whole layout is dropped.
void NListView::noteHeightOfRowsWithIndexesChanged(const TListIndexSet&)
{
    markLayoutStale();
    postNotification(kNListViewListChangedNotification);
    setNeedsDisplay();
}

// ---- Scrolling ----

void NListView::scrollLineUp()
{
    if (!isLastRowCompletelyVisible() && integerValue() != numberOfRows() - 1)
        setIntegerValue(integerValue() + 1);
}

void NListView::scrollLineDown()
{
    if (integerValue() > 0)
        setIntegerValue(integerValue() - 1);
}

// Moves the top row back for as long as the last row stays fully shown, but not below floor, so
// the view ends filled. With 10 rows, 4 fitting and top row 8, it tries 7 and 6, sees row 9 cut
// off at 5 and returns to 6. The delegate also hears of the steps tried in between.
void NListView::backOffWhileLastRowCompletelyVisible(TSInt64 floor)
{
    TSInt64 top = integerValue();
    while (top > floor)
    {
        setIntegerValue(top - 1);
        calcVisibleRowRects();
        if (!isLastRowCompletelyVisible())
        {
            setIntegerValue(top);
            calcVisibleRowRects();
            return;
        }
        --top;
    }
}

void NListView::scrollPageUp()
{
    const TSInt64 count = numberOfRows();
    const TSInt64 top = integerValue();
    if (top == count - 1 || isLastRowCompletelyVisible())
        return;
    const TSInt64 laidOut = static_cast<TSInt64>(rangeOfVisibleRows().length);
    // The last row laid out becomes the new top, since it may have been cut off: top 0 with 5 rows
    // laid out goes to 4. With a single row laid out that sum would not move at all, so the step
    // is one row.
    TSInt64 next = laidOut == 1 ? top + 1 : top + laidOut - 1;
    if (next >= count)
    {
        next = top + laidOut / 2;
        if (next == top)
            ++next;
    }
    setIntegerValue(next);
    calcVisibleRowRects();
    // A page may overshoot the end and leave blank space; backing off fills it, though never to
    // before the row where this page started.
    if (isLastRowCompletelyVisible() || next == count - 1)
        backOffWhileLastRowCompletelyVisible(top);
}

void NListView::scrollPageDown()
{
    const TSInt64 laidOut = static_cast<TSInt64>(rangeOfVisibleRows().length);
    // Clamped at the start of the list: top row 3 with 5 rows laid out gives -3, so 0.
    setIntegerValue(std::max<TSInt64>(0, integerValue() - laidOut - 1));
}

void NListView::scrollToValue(TSInt64 value)
{
    if (value < 0 || value >= numberOfRows())
        return;
    setIntegerValue(value);
    calcVisibleRowRects();
    // Near the end the requested row may not stay on top, because the list is pulled back until
    // the last row sits at the far edge.
    if (value >= 1 && isLastRowCompletelyVisible())
        backOffWhileLastRowCompletelyVisible(0);
}

void NListView::scrollRowToBeVisible(TSInt64 row, bool postNotification)
{
    if (row < 0 || row >= numberOfRows())
        return;
    const SListRange range = rangeOfVisibleRows();
    const TSInt64 top = static_cast<TSInt64>(range.location);
    if (isRowVisible(row))
    {
        // A row cut off at the far edge is moved by one step. If it is the top row already, it is
        // too large for the view and scrolling could not show more of it.
        if (!isRowCompletelyVisible(row) && row != top)
            setIntegerValue(top + 1);
        return;
    }
    if (row < top)
        setIntegerValue(row);
    else
    {
        // Starts with the row near the middle of the view, then corrects by measuring, since row
        // heights may differ.
        TSInt64 next = std::max<TSInt64>(row - static_cast<TSInt64>(range.length) / 2, 0);
        setIntegerValue(next);
        calcVisibleRowRects();
        if (!isRowCompletelyVisible(row))
        {
            while (next < row)
            {
                setIntegerValue(++next);
                calcVisibleRowRects();
                if (isRowVisible(row))
                    break;
            }
        }
        else
        {
            // Goes back while the row stays fully shown, so it ends near the far edge. With 4 rows
            // fitting, 5 laid out and row 50 wanted, it starts at 48, accepts 47, finds row 50 cut
            // off at 46 and returns to 47.
            while (next > 0)
            {
                setIntegerValue(next - 1);
                calcVisibleRowRects();
                if (!isRowCompletelyVisible(row))
                {
                    setIntegerValue(next);
                    calcVisibleRowRects();
                    break;
                }
                --next;
            }
        }
    }
    // Reached only if the row was out of view at the start; the early return above posts nothing.
    // The parameter hides the method of the same name, hence the explicit this.
    if (postNotification)
        this->postNotification(kNListViewSelectionDidChangedNotification);
}

// ---- Selection ----

void NListView::selectAll()
{
    TListIndexSet rows;
    const TSInt64 count = numberOfRows();
    // Rows arrive in ascending order, so the hint at the end makes each insertion constant time on
    // average.
    for (TSInt64 row = 0; row < count; ++row)
        rows.insert(rows.end(), row);
    selectRowIndexes(rows, false);
}

// The sender picks the mode. With this list as sender the selection is just cleared, for callers
// that select or report something themselves. Any other sender gets the full treatment: a
// notification, or row 0 selected when an empty selection is not allowed.
void NListView::deselectAll(const void* sender)
{
    if (!mSelectedRows.empty())
    {
        // Must come before the clear, because it walks the very set that is being emptied.
        redisplayRows(mSelectedRows);
        mSelectedRows.clear();
    }
    if (sender == this)
        return;
    if (mAllowsEmptySelection)
        postNotification(kNListViewSelectionDidChangedNotification);
    else
    {
        selectRowIndexes({0}, false);
        scrollRowToBeVisible(0);
    }
}

// Replaces the selection, or adds to it with extend. In single-selection mode a request to extend,
// or one for several rows, is dropped without a notification. Otherwise one is posted even if the
// selection ends up the same.
void NListView::selectRowIndexes(const TListIndexSet& rows, bool extend)
{
    if (!mAllowsMultipleSelection && (extend || rows.size() > 1))
        return;
    // Passing this keeps deselectAll from selecting row 0 and calling back here without end. It
    // also empties mSelectedRows before rows is read, so rows must never be that set itself.
    if (!(mAllowsMultipleSelection && extend))
        deselectAll(this);
    redisplayRows(rows);
    mSelectedRows.insert(rows.begin(), rows.end());
    postNotification(kNListViewSelectionDidChangedNotification);
}

void NListView::deselectRow(TSInt64 row)
{
    if (!isRowSelected(row))
        return;
    // Refuses to remove the last selected row when an empty selection is not allowed.
    if (!mAllowsEmptySelection && mSelectedRows.size() < 2)
        return;
    redisplayRows({row});
    mSelectedRows.erase(row);
    postNotification(kNListViewSelectionDidChangedNotification);
}

void NListView::deselectRowIndexes(const TListIndexSet& rows)
{
    if (mSelectedRows.empty())
        return;
    redisplayRows(rows);
    for (TSInt64 row : rows)
        mSelectedRows.erase(row);
    if (!mAllowsEmptySelection && mSelectedRows.empty())
        return;
    postNotification(kNListViewSelectionDidChangedNotification);
}

// ---- Frame and focus ----

void NListView::setFrame(const SPreviewRect& frame)
{
    mFrame = frame;
    markLayoutStale();
    calcVisibleRowRects();
}

void NListView::superviewFrameChanged()
{
    postNotification(kNListViewFrameDidChangeNotification);
}

void NListView::ourFrameChanged()
{
    markLayoutStale();
}

bool NListView::becomeFirstResponder()
{
    mIsFirstResponder = true;
    setNeedsDisplay();
    return true;
}

bool NListView::resignFirstResponder()
{
    mIsFirstResponder = false;
    setNeedsDisplay();
    return true;
}

// ---- Drawing ----

void NListView::removeAllTrackingAreas()
{
    // Tool tips and tracking areas are left alone while the host is tracking an event.
    if (mHost != nullptr && mHost->inEventTrackingMode())
        return;
    if (mHost != nullptr)
        mHost->removeAllToolTips();
    if (mCell)
        mCell->removeAllTrackingAreasFromView(*this);
}

void NListView::viewWillMoveToWindow(bool hasWindow)
{
    if (!hasWindow)
        removeAllTrackingAreas();
}

// Works out what a repaint has to show instead of painting itself: the result lists the rows, and
// draw, if given, is called for each as it is prepared. The background and drop box are filled in
// even when there are no rows to show.
NListView::SDrawing NListView::drawRect(const SPreviewRect& dirty, const std::function<void(const SDrawnRow&)>& draw)
{
    SDrawing drawing;
    removeAllTrackingAreas();
    drawing.background = mBackgroundColor;
    // Without a host there is no window to ask, so focus alone decides.
    drawing.activeSelection = mIsFirstResponder && (mHost == nullptr || mHost->isKeyAndMain());
    if (mHighlighted)
    {
        drawing.drawDropBox = true;
        drawing.dropBox = {dirty.x + 1, dirty.y + 1, dirty.width - 2, dirty.height - 2};
    }
    if (mDataSource == nullptr || !mDataSource->answersRowQuestions())
        return drawing;
    if (!mUsesDynamicRowHeights && mRowHeight == 0)
        return drawing;
    const SListRange range = rangeOfVisibleRows();
    if (range.length == 0)
        return drawing;
    for (size_t slot = 0; slot < mVisibleRowRects.size(); ++slot)
    {
        // This refers into mVisibleRowRects and is used again below for the cell frame, so the
        // data source and the cell must not cause a new layout when they are called in between.
        const SPreviewRect& rect = mVisibleRowRects[slot];
        if (rect.IsEmpty())
            continue;
        SDrawnRow row;
        row.row = static_cast<TSInt64>(range.location + slot);
        row.item = mDataSource->listViewObjectValueForRow(*this, row.row);
        row.selected = isRowSelected(row.row);
        // One cell serves all rows. Its value and highlight are those of the current row only
        // until the next pass, so draw has to use the cell while it is being called.
        if (mCell)
            mCell->setObjectValue(row.item);
        if (row.selected && drawsSelectionRect())
        {
            SPreviewRect full = grownBySpacing(rect);
            if (!full.IsEmpty())
            {
                if (mIsHorizontalMode)
                {
                    // The box is narrowed on both sides: a tile 75 wide with spacing 4 grows to
                    // 83, and taking 3 off each side leaves 77.
                    full.x += kStripSelectionInset;
                    full.width -= 2 * kStripSelectionInset;
                    row.roundedSelection = true;
                }
                row.selectionRect = full;
            }
        }
        row.cellFrame = rect;
        if (mIsHorizontalMode)
        {
            row.cellFrame.y += kHorizontalModeCellInset;
            row.cellFrame.height -= kHorizontalModeCellInset;
        }
        if (mCell)
            mCell->setHighlighted(row.selected);
        if (draw)
            draw(row);
        drawing.rows.push_back(std::move(row));
    }
    return drawing;
}

// ---- Mouse ----

void NListView::mouseDown(const SListMouseEvent& event)
{
    if (mHost != nullptr)
        mHost->makeFirstResponder();
    const TSInt64 row = rowAtPoint(event.location);
    mEventRowHit = row;
    if (row != -1)
    {
        mEventLocalMouseDownPt = event.location;
        mEventModifierKeys = event.modifierFlags;
        mMouseDown = true;
        return;
    }
    // A press on no row leaves mMouseDown unset, so drags that follow are ignored. The selection
    // is cleared without a notification.
    if (mAllowsEmptySelection)
        deselectAll(this);
    else
        beep();
}

// The first events decide between drag and drop and a selection drag. On the row that was pressed,
// enough sideways movement starts drag and drop, less movement waits, or selects if Shift is held;
// reaching another row selects. With mVerticalMotionCanBeginDrag set, it is drag and drop in every
// case.
void NListView::mouseDragged(const SListMouseEvent& event)
{
    if (!mMouseDown)
        return;
    const SListPoint q = event.location;
    const TSInt64 row = rowAtPoint(q);
    const TSInt64 hit = mEventRowHit;
    const bool shift = (mEventModifierKeys & SListMouseEvent::kShiftKeyMask) != 0;
    if (!mAreDragging)
    {
        bool selectionDrag = false;
        if (mVerticalMotionCanBeginDrag)
            selectionDrag = false;
        else if (row == hit)
        {
            if (std::fabs(mEventLocalMouseDownPt.x - q.x) >= kDragStartDistance)
                selectionDrag = false;
            else if (!shift)
                return;
            else
                selectionDrag = true;
        }
        else
            selectionDrag = true;
        if (!selectionDrag)
        {
            mIsSelectionDrag = false;
            startDragAndDrop(event);
            return;
        }
        mIsSelectionDrag = true;
        // Taken once, when the drag starts. dragSelect works from this copy with Shift or Command,
        // so rows the pointer has left again return to their former state.
        mDragSelectOriginalSelection = mSelectedRows;
        if (mHost != nullptr)
            mHost->startAutoScrollTimer();
        mAutoScrollTimerRunning = true;
        mAreDragging = true;
    }
    if (!mIsSelectionDrag)
        return;
    TSInt64 target = row;
    const SPreviewRect b = bounds();
    if (!inside(b, q))
    {
        const bool above = q.y < b.y;
        const bool below = q.y >= b.MaxY();
        if (above || below)
        {
            const double distance = above ? b.y - q.y : q.y - b.MaxY();
            // The further outside the pointer is, the faster it scrolls: one row for each full 10
            // points, at least one and at most kMaxAutoScrollRows. Without the cap, 5 points give
            // 1 row, 12 give 1 and 35 give 3.
            TSInt64 steps = distance / 10 > 1.0 ? static_cast<TSInt64>(std::trunc(distance / 10)) : 1;
            steps = std::min(steps, kMaxAutoScrollRows);
            for (TSInt64 i = 0; i < steps; ++i)
            {
                if (above)
                    scrollLineDown();
                else
                    scrollLineUp();
            }
            // Outside the view the pointer is on no row, so after scrolling the selection reaches
            // to the first or last row laid out.
            const SListRange range = rangeOfVisibleRows();
            target =
                above ? static_cast<TSInt64>(range.location) : static_cast<TSInt64>(range.location + range.length) - 1;
        }
        if (mHost != nullptr)
            mHost->displayIfNeeded();
    }
    dragSelect(event, target);
}

void NListView::dragSelect(const SListMouseEvent&, TSInt64 target)
{
    const SListRange range = rangeOfVisibleRows();
    // No row under the pointer, as in the blank space after the last row, counts as the last row
    // laid out.
    if (target == -1)
        target = static_cast<TSInt64>(range.location + range.length) - 1;
    const TSInt64 hit = mEventRowHit;
    const bool shift = (mEventModifierKeys & SListMouseEvent::kShiftKeyMask) != 0;
    const bool command = (mEventModifierKeys & SListMouseEvent::kCommandKeyMask) != 0;
    const TListIndexSet spanned = RowsFromTo(hit, target);
    const bool hitWasSelected = mDragSelectOriginalSelection.count(hit) != 0;
    if (!shift && !command)
    {
        selectRowIndexes(mAllowsMultipleSelection ? spanned : TListIndexSet{target}, false);
        return;
    }
    if (command)
    {
        // The last selected row is never dragged away.
        if (!mAllowsEmptySelection && hitWasSelected && mSelectedRows.size() == 1 &&
            spanned.count(*mSelectedRows.begin()) != 0)
            return;
        if (!mAllowsMultipleSelection)
        {
            if (mAllowsEmptySelection && hitWasSelected)
                deselectRow(hit);
            else
                selectRowIndexes({target}, false);
            return;
        }
        // The pressed row decides for the whole span. Starting from 2, 3 and 7, pressing 3 and
        // dragging to 5 removes 3 to 5 and leaves 2 and 7; pressing 4 instead adds 4 and 5.
        TListIndexSet rows = mDragSelectOriginalSelection;
        for (TSInt64 spannedRow : spanned)
        {
            if (hitWasSelected)
                rows.erase(spannedRow);
            else
                rows.insert(spannedRow);
        }
        selectRowIndexes(rows, false);
        return;
    }
    if (!mAllowsMultipleSelection)
    {
        selectRowIndexes({target}, false);
        return;
    }
    TListIndexSet rows = mDragSelectOriginalSelection;
    // Shift extends from the last clicked row, or from row 0 without one. With 1 selected at the
    // start, anchor 4 and target 7, the result is 1, 4, 5, 6 and 7.
    const TListIndexSet extension = RowsFromTo(mLastSelectedRow == kNoAnchor ? 0 : mLastSelectedRow, target);
    rows.insert(extension.begin(), extension.end());
    selectRowIndexes(rows, false);
}

void NListView::startDragAndDrop(const SListMouseEvent& event)
{
    if ((mLocalDragFlags == 0 && mGlobalDragFlags == 0) || mEventRowHit == -1 || mDataSource == nullptr ||
        !mDataSource->answersWriteRows() || mHost == nullptr)
        return;
    // Dragging a selected row takes the whole selection along; an unselected one goes alone and
    // the selection stays as it is.
    const TListIndexSet rows = isRowSelected(mEventRowHit) ? mSelectedRows : TListIndexSet{mEventRowHit};
    IListPasteboard& pasteboard = mHost->dragPasteboard();
    const bool written = mDataSource->listViewWriteRowsWithIndexes(*this, rows, pasteboard);
    // Remembered for namesOfPromisedFilesDroppedAtDestination, which may be asked after the
    // selection has changed.
    mRowsDragged = rows;
    if (!written)
        return;
    SListPoint offset;
    const SListDragImage image = mDataSource->listViewDragImageForRowsWithIndexes(*this, rows, event, offset);
    const SListPoint mouse = mHost->mouseLocation();
    mHost->dragImage(image, {mouse.x + offset.x, mouse.y + offset.y}, event, pasteboard);
}

// Repeats the latest drag event while the pointer rests outside the view, so scrolling goes on
// without mouse movement. Inside the view, ordinary drag events are enough.
void NListView::autoscrollTimerCallback()
{
    if (mHost == nullptr)
        return;
    const std::optional<SListMouseEvent> event = mHost->currentEvent();
    if (event && event->type == SListMouseEvent::kType_LeftMouseDragged && !inside(bounds(), event->location))
        mouseDragged(*event);
}

// Completes a click that did not become a selection drag. Command toggles the row, Shift adds a
// range, and Command wins if both are held. A double click goes to the delegate and leaves the
// selection alone.
void NListView::mouseUp(const SListMouseEvent& event)
{
    const TSInt64 hit = mEventRowHit;
    const bool shift = (mEventModifierKeys & SListMouseEvent::kShiftKeyMask) != 0;
    const bool command = (mEventModifierKeys & SListMouseEvent::kCommandKeyMask) != 0;
    if (!mAreDragging && !mBlockSelection && hit != -1)
    {
        if (event.clickCount == 2)
        {
            if (mDelegate != nullptr && mDelegate->answers(INListViewDelegate::kCall_RowDoubleClicked))
                mDelegate->listViewRowDoubleClicked(*this, hit);
        }
        else if (!shift && !command)
        {
            // Clicking the one selected row changes nothing but still posts, so observers hear
            // about each plain click.
            if (mSelectedRows.size() == 1 && isRowSelected(hit))
                postNotification(kNListViewSelectionDidChangedNotification);
            else
            {
                selectRowIndexes({hit}, false);
                mLastSelectedRow = hit;
            }
        }
        else if (command)
        {
            if (isRowSelected(hit))
            {
                if (mSelectedRows.size() == 1 && !mAllowsEmptySelection)
                    beep();
                else
                {
                    deselectRow(hit);
                    if (mSelectedRows.empty())
                        mLastSelectedRow = kNoAnchor;
                }
            }
            else
            {
                if (!mAllowsMultipleSelection)
                    deselectAll(this);
                // The extend flag follows the mode because selectRowIndexes rejects extending in
                // single-selection mode.
                selectRowIndexes({hit}, mAllowsMultipleSelection);
                mLastSelectedRow = hit;
            }
        }
        else if (!mAllowsMultipleSelection)
            selectRowIndexes({hit}, false);
        else if (mLastSelectedRow != kNoAnchor)
        {
            // Adds the rows between the anchor and the click and keeps those already selected. The
            // anchor does not move: from anchor 3, Shift-clicking 6 and then 1 leaves 1 to 6
            // selected.
            TListIndexSet added;
            for (TSInt64 row : RowsFromTo(mLastSelectedRow, hit))
                if (!isRowSelected(row))
                    added.insert(row);
            selectRowIndexes(added, true);
        }
        else
            selectRowIndexes(RowsFromTo(0, hit), true);
    }
    // Comes last because it resets mAreDragging, which the click handling above depends on.
    mouseDownEndedCleanup();
    if (mAutoScrollTimerRunning && mHost != nullptr)
        mHost->stopAutoScrollTimer();
    mAutoScrollTimerRunning = false;
}

void NListView::mouseDownEndedCleanup()
{
    mMouseDown = false;
    mAreDragging = false;
    mBlockSelection = false;
    mIsSelectionDrag = false;
    mDragSelectOriginalSelection.clear();
}

// Returns the row for a context menu, or -1 if the event does not ask for one or hits no row.
// Control with the left button counts as a right click. An unselected row becomes the only
// selected one, while a selected row keeps the others, so the menu can apply to all of them.
TSInt64 NListView::menuForEvent(const SListMouseEvent& event)
{
    const bool contextual = event.type == SListMouseEvent::kType_RightMouseDown ||
                            (event.type == SListMouseEvent::kType_LeftMouseDown &&
                             (event.modifierFlags & SListMouseEvent::kControlKeyMask) != 0);
    if (!contextual)
        return -1;
    if (mHost != nullptr)
        mHost->makeFirstResponder();
    mEventRowHit = rowAtPoint(event.location);
    if (mEventRowHit != -1 && !isRowSelected(mEventRowHit))
        selectRowIndexes({mEventRowHit}, false);
    return mEventRowHit;
}

// ---- Drags ----

void NListView::setDraggingSourceOperationMask(TUInt64 mask, bool local)
{
    if (local)
        mLocalDragFlags = mask;
    else
        mGlobalDragFlags = mask;
}

SListDragImage NListView::dragImageForRowsWithIndexes(const TListIndexSet& rows, const SListMouseEvent& event,
                                                      SListPoint& offset)
{
    if (mDelegate != nullptr && mDelegate->answers(INListViewDelegate::kCall_DragImage))
    {
        SListDragImage image = mDelegate->listViewDragImageForRowsWithIndexes(*this, rows, event, offset);
        if (!image.IsEmpty())
            return image;
    }
    // Used when the delegate offers no image or an empty one; the name is AppKit's for the
    // application's icon.
    SListDragImage icon;
    icon.imageName = "NSApplicationIcon";
    return icon;
}

// No value means that promised files are not supported, as opposed to an empty list of names.
std::optional<std::vector<std::string>> NListView::namesOfPromisedFilesDroppedAtDestination(
    const std::string& destination)
{
    if (mDataSource == nullptr || !mDataSource->answersPromisedFiles())
        return std::nullopt;
    return mDataSource->listViewNamesOfPromisedFilesDroppedAtDestination(*this, destination, mRowsDragged);
}

void NListView::draggedImageEnded(SListPoint, TUInt64)
{
    mouseDownEndedCleanup();
}

TUInt64 NListView::draggingEntered(const SListDropInfo& info)
{
    const TUInt64 operation = mDelegate != nullptr && mDelegate->answers(INListViewDelegate::kCall_ValidateDrop)
                                  ? mDelegate->validateDrop(info)
                                  : 0;
    // An operation of 0 refuses the drop, so the box appears only for drops the delegate would
    // take.
    if (operation != 0)
        drawBox(true);
    return operation;
}

void NListView::draggingExited()
{
    drawBox(false);
}

bool NListView::performDragOperation(const SListDropInfo& info)
{
    return mDelegate != nullptr && mDelegate->answers(INListViewDelegate::kCall_AcceptDrop) &&
           mDelegate->acceptDrop(info);
}

void NListView::draggingEnded()
{
    drawBox(false);
}

void NListView::drawBox(bool draw)
{
    // Repeated calls with the same state cause no redraw, so draggingExited and draggingEnded may
    // both switch the box off.
    if (draw == mHighlighted)
        return;
    mHighlighted = draw;
    setNeedsDisplay();
}

// ---- Keys ----

bool NListView::keyDown(const SListKeyEvent& event)
{
    if (mDelegate != nullptr && mDelegate->answers(INListViewDelegate::kCall_ShouldHandleKeyDown) &&
        !mDelegate->shouldHandleKeyDown(event))
        return true;
    if (event.charactersIgnoringModifiers.size() != 1)
        return false;
    switch (event.charactersIgnoringModifiers[0])
    {
        case SListKeyEvent::kUpArrowFunctionKey:
            moveUp();
            return true;
        case SListKeyEvent::kDownArrowFunctionKey:
            moveDown();
            return true;
        case SListKeyEvent::kLeftArrowFunctionKey:
            moveLeft();
            return true;
        case SListKeyEvent::kRightArrowFunctionKey:
            moveRight();
            return true;
        default:
            return false;
    }
}

// Up and down step through rows in a vertical list and page through a strip; left and right do the
// reverse. The closing notification is posted for paging too, so selection observers also hear of
// moves that left the selection alone.
void NListView::moveUp()
{
    if (mIsHorizontalMode)
        scrollPageDown();
    else
        moveUpDown(true);
    postNotification(kNListViewSelectionDidChangedNotification);
}

void NListView::moveDown()
{
    if (mIsHorizontalMode)
        scrollPageUp();
    else
        moveUpDown(false);
    postNotification(kNListViewSelectionDidChangedNotification);
}

void NListView::moveLeft()
{
    if (mIsHorizontalMode)
        moveUpDown(true);
    else
        scrollPageDown();
    postNotification(kNListViewSelectionDidChangedNotification);
}

void NListView::moveRight()
{
    if (mIsHorizontalMode)
        moveUpDown(false);
    else
        scrollPageUp();
    postNotification(kNListViewSelectionDidChangedNotification);
}

void NListView::moveUpDown(bool up)
{
    const TSInt64 count = numberOfRows();
    const TSInt64 lastRow = count > 0 ? count - 1 : 0;
    // With nothing selected, up starts at the first row and down at the last.
    if (mSelectedRows.empty())
    {
        const TSInt64 target = up ? 0 : lastRow;
        selectRowIndexes({target}, false);
        scrollRowToBeVisible(target);
        return;
    }
    const TSInt64 first = *mSelectedRows.begin();
    const TSInt64 last = *mSelectedRows.rbegin();
    // Shift grows the selection by one row at the edge and fills any holes: 3 and 7 selected,
    // moving up, gives 2 to 7. In single-selection mode the extension is refused and only the
    // scrolling happens.
    if (mHost != nullptr && mHost->isShiftKeyDown())
    {
        if (up)
        {
            const TSInt64 start = std::max<TSInt64>(first - 1, 0);
            scrollRowToBeVisible(start);
            selectRowIndexes(RowsFromTo(start, last), true);
        }
        else
        {
            const TSInt64 end = std::min(last + 1, lastRow);
            scrollRowToBeVisible(end);
            selectRowIndexes(RowsFromTo(first, end), true);
        }
        return;
    }
    // Without Shift, several rows shrink to one next to the block: from 3, 4 and 5, up gives 2 and
    // down gives 6. At either end of the list the edge row stays selected.
    const TSInt64 target = up ? (first == 0 ? 0 : first - 1) : (last == lastRow ? last : last + 1);
    selectRowIndexes({target}, false);
    scrollRowToBeVisible(target);
}

// Items stay enabled unless the delegate chooses to decide.
bool NListView::validateMenuItem(const std::string& action)
{
    if (mDelegate != nullptr && mDelegate->answers(INListViewDelegate::kCall_ValidateMenuItem))
        return mDelegate->validateMenuItem(action);
    return true;
}

// ---- Helpers ----

void NListView::postNotification(const char* name)
{
    GNotification notice;
    notice.name = name;
    notice.sender = this;
    notice.object = this;
    GNotificationCenter::Default().Post(notice);
}

// Uses the layout as it stands and builds none. With a length of 0 the loop has nothing to visit.
void NListView::redisplayRows(const TListIndexSet& rows)
{
    if (mHost == nullptr)
        return;
    // Only laid-out rows are drawn: walk those, not a selection of 100k.
    const TSInt64 top = static_cast<TSInt64>(mVisibleRows.location);
    const TSInt64 end = top + static_cast<TSInt64>(mVisibleRows.length);
    for (auto it = rows.lower_bound(top); it != rows.end() && *it < end; ++it)
        mHost->setNeedsDisplayInRect(rectForRow(*it, true));
}

void NListView::setNeedsDisplay()
{
    if (mHost != nullptr)
        mHost->setNeedsDisplay();
}

void NListView::beep()
{
    if (mHost != nullptr)
        mHost->beep();
    else
        GSystemBeep::Beep();
}
