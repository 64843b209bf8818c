#pragma once

// NListView: the model of the preview pane's virtual list. It shows the rows
// of a data source either as a vertical list of rows of varying height or,
// in horizontal mode, as one strip of equal tiles. It never lays out all
// rows: from its top row on it measures only the rows that reach into its
// bounds and caches their rectangles until the layout goes stale (a frame
// or spacing change, a height change, any move of the top row). The scroll
// position is the top row (the list's integer value), never a pixel offset,
// so 100,000 rows cost what the visible ones cost.
//
// The model holds the rows, top row, rectangle cache, layout pass, hit
// tests, scrolling, selection, notifications and the mouse, drag and key
// rules; the toolkit half (NListViewWidget) paints, maps its events to the
// S-records below and runs the drags, drops and the 0.2 s auto-scroll timer
// through INListViewHost. Selection by the mouse happens on mouse-up, so a
// press can still become a drag.
//
// Coordinates are the list's own, flipped: y grows downwards. A point lies
// inside a rectangle when minX <= x < maxX and minY <= y < maxY.
//
// Notifications (default centre, the list's address as sender and as the
// object): kNListViewListChangedNotification on reloadData,
// noteNumberOfRowsChanged and noteHeightOfRowsWithIndexesChanged;
// kNListViewSelectionDidChangedNotification on every selection change, the
// arrow-key moves and a scrollRowToBeVisible that scrolls and posts;
// kNListViewFrameDidChangeNotification on superviewFrameChanged.
//
// Main thread only. Data source and delegate are not owned: their owner
// detaches them (setDataSource(nullptr), setDelegate(nullptr)) or calls
// prepareToBeDeallocated before they go.

#include <any>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "ColorUtils.h"
#include "GTypes.h"
#include "PreviewGeometry.h"

class FontPreviewCachedInfo;
class FontProxy;
class GItem;
class NListView;

typedef std::set<TSInt64> TListIndexSet;

struct SListPoint
{
    double x = 0;
    double y = 0;
    bool operator==(const SListPoint& other) const = default;
};

struct SListRange
{
    TUInt64 location = 0;
    TUInt64 length = 0;
    bool operator==(const SListRange& other) const = default;
};

// A mouse event as the list reads it: the platform's modifier bits
// (shift 17, control 18, command 20; Ctrl stands for command, Alt for
// option), click count and type.
struct SListMouseEvent
{
    enum EType : TSInt32
    {
        kType_LeftMouseDown = 1,
        kType_LeftMouseUp = 2,
        kType_RightMouseDown = 3,
        kType_LeftMouseDragged = 6
    };
    static constexpr TUInt64 kShiftKeyMask = 1ull << 17;
    static constexpr TUInt64 kControlKeyMask = 1ull << 18;
    static constexpr TUInt64 kAlternateKeyMask = 1ull << 19;
    static constexpr TUInt64 kCommandKeyMask = 1ull << 20;

    SListPoint location;
    TUInt64 modifierFlags = 0;
    TSInt32 clickCount = 1;
    EType type = kType_LeftMouseDown;
};

// A key event: the characters without modifiers and the modifier bits.
struct SListKeyEvent
{
    static constexpr char32_t kHomeFunctionKey = 0xF729;
    static constexpr char32_t kEndFunctionKey = 0xF72B;
    static constexpr char32_t kUpArrowFunctionKey = 0xF700;
    static constexpr char32_t kDownArrowFunctionKey = 0xF701;
    static constexpr char32_t kLeftArrowFunctionKey = 0xF702;
    static constexpr char32_t kRightArrowFunctionKey = 0xF703;
    static constexpr char32_t kPageUpFunctionKey = 0xF72C;
    static constexpr char32_t kPageDownFunctionKey = 0xF72D;
    static constexpr char32_t kBackspaceCharacter = 0x7F;   // key code 51
    static constexpr char32_t kDeleteFunctionKey = 0xF728;  // key code 117

    std::u32string charactersIgnoringModifiers;
    TUInt64 modifierFlags = 0;
    // The toolkit's own event, for a delegate that reads more of it.
    std::any platformEvent;
};

// A drag pasteboard: types declared with an owner that provides their data
// when a reader first asks, and data set at once.
class IListPasteboardOwner;
class IListPasteboard
{
public:
    virtual ~IListPasteboard() = default;
    virtual void declareTypes(const std::vector<std::string>& types, IListPasteboardOwner* owner) = 0;
    virtual void setData(const std::string& data, const std::string& type) = 0;
};

class IListPasteboardOwner
{
public:
    virtual ~IListPasteboardOwner() = default;
    virtual void pasteboardProvideDataForType(IListPasteboard& pasteboard, const std::string& type) = 0;
};

// A drag image: a resource name and a badge count (the toolkit draws it).
struct SListDragImage
{
    std::string imageName;
    TSInt64 badgeCount = 0;
    double width = 0;
    double height = 0;
    bool IsEmpty() const { return imageName.empty(); }
};

// What a drop offers the list's delegate.
struct SListDropInfo
{
    std::vector<std::string> fileNames;
    std::vector<std::string> types;
    SListPoint location;
    TUInt64 sourceOperationMask = 0;
    std::any platformInfo;
};

class INListViewDataSource
{
public:
    virtual ~INListViewDataSource() = default;
    // Drawing needs the first two; the others are optional.
    virtual bool answersRowQuestions() const { return true; }
    virtual TSInt64 numberOfRowsInListView(NListView& list) = 0;
    virtual std::shared_ptr<GItem> listViewObjectValueForRow(NListView& list, TSInt64 row) = 0;
    // Only calcVisibleRowRectsForTextSize asks it, building the layout.
    virtual FontPreviewCachedInfo* getCachedInfoForFontProxy(const std::shared_ptr<FontProxy>& font, bool build)
    {
        (void)font;
        (void)build;
        return nullptr;
    }
    virtual bool answersWriteRows() const { return false; }
    virtual bool listViewWriteRowsWithIndexes(NListView& list, const TListIndexSet& rows, IListPasteboard& pasteboard)
    {
        (void)list;
        (void)rows;
        (void)pasteboard;
        return false;
    }
    // The image to drag; may set the offset (preset to 0, 0).
    virtual SListDragImage listViewDragImageForRowsWithIndexes(NListView& list, const TListIndexSet& rows,
                                                               const SListMouseEvent& event, SListPoint& offset)
    {
        (void)list;
        (void)rows;
        (void)event;
        (void)offset;
        return {};
    }
    virtual bool answersPromisedFiles() const { return false; }
    virtual std::optional<std::vector<std::string>> listViewNamesOfPromisedFilesDroppedAtDestination(
        NListView& list, const std::string& destination, const TListIndexSet& rows)
    {
        (void)list;
        (void)destination;
        (void)rows;
        return std::nullopt;
    }
};

// Every call is optional: a delegate says which it answers (the platform's
// respondsToSelector:), and an unanswered one has the default behaviour.
class INListViewDelegate
{
public:
    enum ECall : TUInt32
    {
        kCall_HeightOfRow = 1u << 0,
        kCall_RangeChange = 1u << 1,
        kCall_ListChanged = 1u << 2,
        kCall_SelectionDidChange = 1u << 3,
        kCall_FrameDidChange = 1u << 4,
        kCall_RowDoubleClicked = 1u << 5,
        kCall_ShouldHandleKeyDown = 1u << 6,
        kCall_DragImage = 1u << 7,
        kCall_ValidateDrop = 1u << 8,
        kCall_AcceptDrop = 1u << 9,
        kCall_ValidateMenuItem = 1u << 10
    };
    virtual ~INListViewDelegate() = default;
    virtual TUInt32 answeredCalls() const = 0;
    bool answers(ECall call) const { return (answeredCalls() & call) != 0; }

    virtual float listViewHeightOfRow(NListView& list, TSInt64 row)
    {
        (void)list;
        (void)row;
        return 0;
    }
    virtual void rangeChangeForListView(NListView& list, SListRange oldRange)
    {
        (void)list;
        (void)oldRange;
    }
    virtual void listViewListChanged(NListView& list) { (void)list; }
    virtual void listViewSelectionDidChange(NListView& list) { (void)list; }
    virtual void listViewFrameDidChange(NListView& list) { (void)list; }
    virtual void listViewRowDoubleClicked(NListView& list, TSInt64 row)
    {
        (void)list;
        (void)row;
    }
    // False when the delegate consumed the key itself.
    virtual bool shouldHandleKeyDown(const SListKeyEvent& event)
    {
        (void)event;
        return true;
    }
    virtual SListDragImage listViewDragImageForRowsWithIndexes(NListView& list, const TListIndexSet& rows,
                                                               const SListMouseEvent& event, SListPoint& offset)
    {
        (void)list;
        (void)rows;
        (void)event;
        (void)offset;
        return {};
    }
    // A drag operation mask, 0 to refuse.
    virtual TUInt64 validateDrop(const SListDropInfo& info)
    {
        (void)info;
        return 0;
    }
    virtual bool acceptDrop(const SListDropInfo& info)
    {
        (void)info;
        return false;
    }
    virtual bool validateMenuItem(const std::string& action)
    {
        (void)action;
        return true;
    }
};

// The row cell as the list drives it: object value, highlight, drawing
// (done by the host, which knows the painter) and its tracking areas.
class INListViewCell
{
public:
    virtual ~INListViewCell() = default;
    virtual void setObjectValue(const std::shared_ptr<GItem>& item) = 0;
    virtual void setHighlighted(bool highlighted) = 0;
    virtual void removeAllTrackingAreasFromView(NListView& list) { (void)list; }
    virtual std::shared_ptr<INListViewCell> copyCell() const = 0;
};

// What the list asks of the toolkit view that shows it.
class INListViewHost
{
public:
    virtual ~INListViewHost() = default;
    virtual void setNeedsDisplay() = 0;
    virtual void setNeedsDisplayInRect(const SPreviewRect& rect) = 0;
    // Paints what is marked now (the drag selection follows the pointer).
    virtual void displayIfNeeded() = 0;
    virtual void makeFirstResponder() = 0;
    // Whether the list has focus in the main, key window.
    virtual bool isKeyAndMain() const { return true; }
    virtual void beep() = 0;
    // The repeating auto-scroll timer (kAutoScrollInterval) and its end.
    virtual void startAutoScrollTimer() = 0;
    virtual void stopAutoScrollTimer() = 0;
    // The application's current event (for the timer tick), if any.
    virtual std::optional<SListMouseEvent> currentEvent() const { return std::nullopt; }
    // Shift held in the current event (the arrow keys' extension).
    virtual bool isShiftKeyDown() const { return false; }
    // The mouse now, in list coordinates.
    virtual SListPoint mouseLocation() const { return {}; }
    // Runs the drag to its end; the toolkit then calls draggedImageEnded.
    virtual void dragImage(const SListDragImage& image, SListPoint at, const SListMouseEvent& event,
                           IListPasteboard& pasteboard) = 0;
    // The drag pasteboard the next drag writes to.
    virtual IListPasteboard& dragPasteboard() = 0;
    // Tool tips and tracking areas recorded while painting, cleared before
    // each paint outside the event-tracking mode.
    virtual bool inEventTrackingMode() const { return false; }
    virtual void removeAllToolTips() {}
};

class NListView
{
public:
    static const char* const kNListViewListChangedNotification;          // "NListViewListChangedNotification"
    static const char* const kNListViewSelectionDidChangedNotification;  // "NListViewSelectionDidChangeNotification"
    static const char* const kNListViewFrameDidChangeNotification;       // "NListViewFrameDidChangeNotification"
    static constexpr TSInt64 kNoAnchor = std::numeric_limits<TSInt64>::max();
    static constexpr double kDragStartDistance = 6.0;
    static constexpr double kAutoScrollInterval = 0.2;
    static constexpr TSInt64 kMaxAutoScrollRows = 7;
    static constexpr double kHorizontalModeTopInset = 6;
    static constexpr double kHorizontalModeCellInset = 10;

    explicit NListView(const SPreviewRect& frame);
    virtual ~NListView();
    NListView(const NListView&) = delete;
    NListView& operator=(const NListView&) = delete;
    // Same frame, a copy of the cell, background, spacing, enabled state and
    // delegate; then a layout pass. Not the data source, selection, top row,
    // row height, mode, drag masks or flags.
    std::unique_ptr<NListView> copy() const;
    // Leaves every notification, detaches delegate, data source and cell,
    // stops the timer; later calls do nothing.
    void prepareToBeDeallocated();

    // Configuration.
    void setHost(INListViewHost* host) { mHost = host; }
    INListViewHost* host() const { return mHost; }
    void setDataSource(INListViewDataSource* dataSource);
    INListViewDataSource* dataSource() const { return mDataSource; }
    void setDelegate(INListViewDelegate* delegate);
    INListViewDelegate* delegate() const { return mDelegate; }
    void setCell(const std::shared_ptr<INListViewCell>& cell) { mCell = cell; }
    const std::shared_ptr<INListViewCell>& cell() const { return mCell; }
    void setBackgroundColor(const SColorComponents& color) { mBackgroundColor = color; }
    const SColorComponents& backgroundColor() const { return mBackgroundColor; }
    void setRowHeight(float height);
    float rowHeight() const { return mRowHeight; }
    void setIntercellSpacing(SPreviewSize spacing);
    SPreviewSize intercellSpacing() const { return mIntercellSpacing; }
    void setHorizontalMode(bool horizontal, float aspectRatio);
    bool isHorizontalMode() const { return mIsHorizontalMode; }
    float horizontalModeAspectRatio() const { return mHorizontalModeAspectRatio; }
    void setAllowsMultipleSelection(bool allows);
    bool allowsMultipleSelection() const { return mAllowsMultipleSelection; }
    void setAllowsEmptySelection(bool allows);
    bool allowsEmptySelection() const { return mAllowsEmptySelection; }
    void setEnabled(bool enabled) { mEnabled = enabled; }
    bool isEnabled() const { return mEnabled; }
    virtual bool drawsSelectionRect() const { return true; }
    void updateUseDynamicRowHeights();
    bool usesDynamicRowHeights() const { return mUsesDynamicRowHeights; }

    // Value: the top row.
    TSInt64 integerValue() const { return static_cast<TSInt64>(mVisibleRows.location); }
    void setIntegerValue(TSInt64 value);
    void takeIntegerValueFrom(TSInt64 value);

    // Rows and geometry.
    TSInt64 numberOfRows() const;
    SListRange rangeOfVisibleRows();
    // The range as it stands, without a layout pass.
    SListRange visibleRowsNoLayout() const { return mVisibleRows; }
    bool isRowVisible(TSInt64 row) const;
    bool isRowCompletelyVisible(TSInt64 row);
    bool isLastRowCompletelyVisible() { return isRowCompletelyVisible(numberOfRows() - 1); }
    TSInt64 rowAtPoint(SListPoint point);
    SPreviewRect rectForRow(TSInt64 row, bool wantFullRect) const;
    bool needsVerticalScroller();
    bool needsHorizontalScroller();
    void calcVisibleRowRects();
    void calcVisibleRowRectsForTextSize(float size);
    SPreviewRect horizontalModeRectForIdx(TSInt64 row);
    SPreviewRect updateRowRect(TSInt64 row);
    void markRowForUpdate(TSInt64 row);

    // Changes.
    void reloadData();
    void noteNumberOfRowsChanged();
    void noteHeightOfRowsWithIndexesChanged(const TListIndexSet& rows);

    // Scrolling (up and down name the movement of the content).
    void scrollLineUp();
    void scrollLineDown();
    void scrollPageUp();
    void scrollPageDown();
    void scrollToValue(TSInt64 value);
    void scrollRowToBeVisible(TSInt64 row) { scrollRowToBeVisible(row, true); }
    void scrollRowToBeVisible(TSInt64 row, bool postNotification);

    // Selection. The sender of deselectAll matters: the list itself clears
    // silently.
    void selectAll();
    void deselectAll(const void* sender);
    void selectRowIndexes(const TListIndexSet& rows, bool extend);
    TListIndexSet selectedRowIndexes() const { return mSelectedRows; }
    const TListIndexSet& selectedRowIndexesRef() const { return mSelectedRows; }
    void deselectRow(TSInt64 row);
    void deselectRowIndexes(const TListIndexSet& rows);
    TSInt64 selectedRow() const { return mLastSelectedRow == kNoAnchor ? -1 : mLastSelectedRow; }
    TSInt64 lastSelectedRow() const { return mLastSelectedRow; }
    bool isRowSelected(TSInt64 row) const { return mSelectedRows.count(row) != 0; }
    TSInt64 numberOfSelectedRows() const { return static_cast<TSInt64>(mSelectedRows.size()); }

    // Frame and focus.
    const SPreviewRect& frame() const { return mFrame; }
    SPreviewRect bounds() const { return {0, 0, mFrame.width, mFrame.height}; }
    void setFrame(const SPreviewRect& frame);
    void superviewFrameChanged();
    void ourFrameChanged();
    bool becomeFirstResponder();
    bool resignFirstResponder();
    bool isFirstResponder() const { return mIsFirstResponder; }

    // Drawing: what the host paints, slot by slot.
    struct SDrawnRow
    {
        TSInt64 row = -1;
        std::shared_ptr<GItem> item;
        SPreviewRect cellFrame;
        bool selected = false;
        // The selection box (empty for none), rounded in horizontal mode.
        SPreviewRect selectionRect;
        bool roundedSelection = false;
    };
    struct SDrawing
    {
        SColorComponents background;
        std::vector<SDrawnRow> rows;
        // Selection colour: active (focused in the key window) or inactive.
        bool activeSelection = false;
        bool drawDropBox = false;
        SPreviewRect dropBox;
    };
    // Runs the drawing rules for the dirty rectangle: clears the tracking
    // areas (outside the event-tracking mode), lays out, and for each drawn
    // slot sets the cell's object and highlight before the host paints it
    // (draw is called once per row, in slot order).
    SDrawing drawRect(const SPreviewRect& dirty, const std::function<void(const SDrawnRow&)>& draw = nullptr);
    void removeAllTrackingAreas();
    void viewWillMoveToWindow(bool hasWindow);
    bool highlighted() const { return mHighlighted; }

    // Mouse, drag and keys.
    virtual void mouseDown(const SListMouseEvent& event);
    virtual void mouseDragged(const SListMouseEvent& event);
    virtual void mouseUp(const SListMouseEvent& event);
    void autoscrollTimerCallback();
    void mouseDownEndedCleanup();
    // The row the menu is for (selected first when it was not); -1 for none.
    TSInt64 menuForEvent(const SListMouseEvent& event);
    void setVerticalMotionCanBeginDrag(bool can) { mVerticalMotionCanBeginDrag = can; }
    bool verticalMotionCanBeginDrag() const { return mVerticalMotionCanBeginDrag; }
    void setDraggingSourceOperationMask(TUInt64 mask, bool local);
    TUInt64 draggingSourceOperationMaskForLocal(bool local) const { return local ? mLocalDragFlags : mGlobalDragFlags; }
    void setRowsDragged(const TListIndexSet& rows) { mRowsDragged = rows; }
    const TListIndexSet& rowsDragged() const { return mRowsDragged; }
    SListDragImage dragImageForRowsWithIndexes(const TListIndexSet& rows, const SListMouseEvent& event,
                                               SListPoint& offset);
    std::optional<std::vector<std::string>> namesOfPromisedFilesDroppedAtDestination(const std::string& destination);
    virtual void draggedImageEnded(SListPoint at, TUInt64 operation);
    TUInt64 draggingEntered(const SListDropInfo& info);
    void draggingExited();
    bool prepareForDragOperation() { return true; }
    bool performDragOperation(const SListDropInfo& info);
    void draggingEnded();
    void drawBox(bool draw);
    // True when the key was handled (by the delegate, or an arrow here);
    // false passes it up (the scroll view takes Home, End and the pages).
    bool keyDown(const SListKeyEvent& event);
    void moveUp();
    void moveDown();
    void moveLeft();
    void moveRight();
    void moveUpDown(bool up);
    bool validateMenuItem(const std::string& action);

    // Mouse tracking state, for the subclass and the tests.
    bool isMouseDown() const { return mMouseDown; }
    bool areDragging() const { return mAreDragging; }
    bool isSelectionDrag() const { return mIsSelectionDrag; }
    void setBlockSelection(bool block) { mBlockSelection = block; }
    bool blockSelection() const { return mBlockSelection; }
    TSInt64 eventRowHit() const { return mEventRowHit; }
    SListPoint eventLocalMouseDownPt() const { return mEventLocalMouseDownPt; }
    TUInt64 eventModifierKeys() const { return mEventModifierKeys; }
    const std::vector<SPreviewRect>& visibleRowRects() const { return mVisibleRowRects; }
    bool isTornDown() const { return mTornDown; }

protected:
    void postNotification(const char* name);
    void redisplayRows(const TListIndexSet& rows);
    void setNeedsDisplay();
    void beep();
    // The drag-and-drop half of mouseDragged, for a drag that is not a
    // selection drag (far enough sideways on the clicked row, or any motion
    // where vertical motion may begin a drag): the selection, or the clicked
    // row alone when it is not selected, written to the drag pasteboard and
    // dragged.
    void startDragAndDrop(const SListMouseEvent& event);

private:
    void installDelegateNotificationObservering();
    void removeDelegateNotificationObservering();
    void markLayoutStale() { mVisibleRows.length = 0; }
    float heightOfRow(TSInt64 row);
    bool inside(const SPreviewRect& rect, SListPoint point) const
    {
        return rect.x <= point.x && point.x < rect.MaxX() && rect.y <= point.y && point.y < rect.MaxY();
    }
    SPreviewRect grownBySpacing(const SPreviewRect& rect) const;
    void backOffWhileLastRowCompletelyVisible(TSInt64 floor);
    void dragSelect(const SListMouseEvent& event, TSInt64 target);

    INListViewHost* mHost = nullptr;
    INListViewDataSource* mDataSource = nullptr;
    INListViewDelegate* mDelegate = nullptr;
    std::shared_ptr<INListViewCell> mCell;
    SPreviewRect mFrame;
    SPreviewSize mIntercellSpacing{1.0, 1.0};
    TListIndexSet mSelectedRows;
    TListIndexSet mRowsDragged;
    SListRange mVisibleRows;
    std::vector<SPreviewRect> mVisibleRowRects;
    TSInt64 mLastSelectedRow = kNoAnchor;
    float mRowHeight = 0;
    bool mMouseDown = false;
    bool mAreDragging = false;
    bool mBlockSelection = false;
    bool mIsSelectionDrag = false;
    SListPoint mEventLocalMouseDownPt;
    TUInt64 mEventModifierKeys = 0;
    TSInt64 mEventRowHit = -1;
    TListIndexSet mDragSelectOriginalSelection;
    bool mAutoScrollTimerRunning = false;
    bool mIsFirstResponder = false;
    bool mUsesDynamicRowHeights = false;
    bool mNeedsVerticalScroller = false;
    bool mNeedsHorizontalScroller = false;
    bool mAllowsMultipleSelection = false;
    bool mAllowsEmptySelection = true;
    bool mVerticalMotionCanBeginDrag = true;
    bool mIsHorizontalMode = false;
    bool mHighlighted = false;
    bool mEnabled = true;
    bool mTornDown = false;
    SColorComponents mBackgroundColor{1, 1, 1, 1};
    TUInt64 mLocalDragFlags = 0;
    TUInt64 mGlobalDragFlags = 0;
    float mHorizontalModeAspectRatio = 1;
};
