/*
 * Drives a list view through its public calls and made-up mouse, key and drop events, then checks
 * row layout, scrolling, selection and the notifications sent. Each test gets its list from the
 * fixture's MakeList, which wires it to a host, a row source and a delegate owned by the fixture.
 * Those three are shared by the cases of a test, so loops reset their counters just before the
 * step under test. The expected numbers rest on the default geometry: the first row starts at 1
 * and each next row 1 point below the end of the one before. Rows of 20 points thus start at 1,
 * 22, 43, 64 and 85, and a 100-point frame shows four whole rows and part of a fifth.
 */
#include "NListView.h"
#include "PreviewListTestSupport.h"
#include "UiTestSupport.h"

namespace
{
constexpr TUInt64 kShift = SListMouseEvent::kShiftKeyMask;
constexpr TUInt64 kCommand = SListMouseEvent::kCommandKeyMask;

class NListViewTest : public UiServicesTest
{
protected:
    // A list of count rows of the heights (the last repeats) in a frame of
    // width × height, with the recording host, data source and delegate.
    std::unique_ptr<NListView> MakeList(size_t count, std::vector<float> heights, double height = 100,
                                        double width = 200)
    {
        // Height comes before width in the parameters but after it in the rectangle. A call such
        // as MakeList(20, {100}, 200, 1000) therefore makes a frame 1000 wide and 200 high.
        auto list = std::make_unique<NListView>(SPreviewRect{0, 0, width, height});
        list->setHost(&mHost);
        // The heights go into the shared delegate, not into the list. A second MakeList in the
        // same test therefore also changes what an earlier, still living list would be told.
        mDelegate.heights = std::move(heights);
        list->setDelegate(&mDelegate);
        mRows.SetCount(count);
        list->setDataSource(&mRows);
        return list;
    }
    // Gives the expected sets a type. EXPECT_EQ is built on templates, which cannot deduce a type
    // from a bare braced list such as {3}.
    static TListIndexSet Rows(std::initializer_list<TSInt64> rows) { return TListIndexSet(rows); }

    // Lists get plain pointers to these members. A list made in a test body is destroyed when the
    // body ends, before the fixture, so the pointers stay valid for its whole life.
    RecordingHost mHost;
    RowsDataSource mRows;
    HeightsDelegate mDelegate;
};

// A row is laid out when it starts inside the bounds, even if it ends far below them. With heights
// 40, 60 and 80, row 0 covers 1 to 41, row 1 covers 42 to 102, and row 2 would start at 103, past
// the 100-point edge, so two rectangles come back. A first row of 99 points ends exactly at 100,
// and nothing follows it. Widths are 198 because the 200-point frame loses 1 point on either side.
TEST_F(NListViewTest, LaysOutOnlyTheRowsThatReachIntoTheBounds)
{
    struct SCase
    {
        const char* name;
        size_t count;
        std::vector<float> heights;
        std::vector<SPreviewRect> rects;
        bool scrollers;
    };
    const SCase cases[] = {
        {"40, 60, 80 in 100 points", 3, {40, 60, 80}, {{1, 1, 198, 40}, {1, 42, 198, 60}}, true},
        {"a row ending far below is laid out", 2, {50, 500}, {{1, 1, 198, 50}, {1, 52, 198, 500}}, true},
        {"a predecessor ending at the bottom edge stops the layout", 2, {99, 10}, {{1, 1, 198, 99}}, true},
        {"rows that all fit need no scroller", 3, {20}, {{1, 1, 198, 20}, {1, 22, 198, 20}, {1, 43, 198, 20}}, false},
        {"a row of no height lays out nothing", 3, {0}, {}, false},
    };
    for (const SCase& c : cases)
    {
        auto list = MakeList(c.count, c.heights);
        EXPECT_EQ(c.rects.size(), list->rangeOfVisibleRows().length) << c.name;
        EXPECT_EQ(c.rects, list->visibleRowRects()) << c.name;
        EXPECT_EQ(c.scrollers, list->needsVerticalScroller()) << c.name;
        // Both scroller questions are checked against the same flag: in each of these cases they
        // give the same answer.
        EXPECT_EQ(c.scrollers, list->needsHorizontalScroller()) << c.name;
    }
}

// In horizontal mode tiles run from left to right. The delegate's height of 100 times the ratio
// 1.15 gives the width 115, and the spacing of 9 lies on both sides of a tile, so the step is 9 +
// 115 + 9 = 133 and the second tile starts at 9 + 133 = 142.
TEST_F(NListViewTest, TheStripAsksOneHeightPerPassAndRepeatsTheFirstTile)
{
    auto list = MakeList(20, {100}, 200, 1000);
    list->setIntercellSpacing({9, 0});
    list->setHorizontalMode(true, 1.15f);
    list->noteHeightOfRowsWithIndexesChanged({});
    // Zeroed after the setup calls, so that only questions asked from here on count. The range and
    // both rectangle reads below must share one answer from the delegate.
    mDelegate.heightQuestions = 0;
    const SListRange range = list->rangeOfVisibleRows();
    ASSERT_GE(range.length, 2u);
    EXPECT_EQ((SPreviewRect{9, 6, 115, 94}), list->visibleRowRects()[0]);
    EXPECT_EQ((SPreviewRect{142, 6, 115, 94}), list->visibleRowRects()[1]);
    EXPECT_EQ(1, mDelegate.heightQuestions);
    // The drawn cell sits 10 points lower; the selection box is inset 3.
    list->selectRowIndexes({0}, false);
    // The cell moves from 6 down to 16 and shrinks from 94 to 84, so its bottom stays at 100. The
    // selection box is measured from the whole 133-point tile, not from the cell: 3 points off
    // each side leaves 127, starting at x 3.
    const NListView::SDrawing drawing = list->drawRect(list->bounds());
    EXPECT_EQ((SPreviewRect{9, 16, 115, 84}), drawing.rows[0].cellFrame);
    EXPECT_EQ((SPreviewRect{3, 6, 127, 94}), drawing.rows[0].selectionRect);
    EXPECT_TRUE(drawing.rows[0].roundedSelection);
}

// Row 0 is drawn from 1 to 41 and row 1 from 42. Grown by the 1-point spacing they overlap between
// 41 and 42, and y 41.5 goes to row 0, while 42 is already row 1. The growth also lets the corner
// (0, 0) hit row 0. Points outside the frame give -1, and the bottom edge itself, y 100, counts as
// outside.
TEST_F(NListViewTest, HitTestsGrowEachRowBySpacingAndPreferTheUpperRow)
{
    auto list = MakeList(3, {40, 60, 80});
    struct SCase
    {
        SListPoint point;
        TSInt64 row;
    };
    const SCase cases[] = {
        {{10, 1}, 0}, {{10, 41.5}, 0}, {{10, 42}, 1}, {{10, 99}, 1}, {{0, 0}, 0}, {{10, 100}, -1}, {{-1, 10}, -1},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(c.row, list->rowAtPoint(c.point)) << c.point.x << ", " << c.point.y;
}

TEST_F(NListViewTest, TopRowRequestsAreLimitedAndAlwaysReported)
{
    struct SCase
    {
        TSInt64 request;
        TSInt64 top;
    };
    // Any row that exists is accepted as the top row, even 19, which leaves a single row showing.
    // A negative request becomes 0. A request at or past the count of 20 becomes 16, the top row
    // at which the last four rows fit whole.
    const SCase cases[] = {{40, 16}, {-3, 0}, {7, 7}, {19, 19}, {20, 16}};
    for (const SCase& c : cases)
    {
        auto list = MakeList(20, {20});
        list->setIntegerValue(2);
        ASSERT_EQ(5u, list->rangeOfVisibleRows().length);
        // Setting the top row to 2 may have been reported as well. Clearing here leaves just the
        // report of the request under test, which must carry the old range of five rows from row
        // 2.
        mDelegate.rangeChanges.clear();
        list->setIntegerValue(c.request);
        EXPECT_EQ(c.top, list->integerValue()) << c.request;
        ASSERT_EQ(1u, mDelegate.rangeChanges.size()) << c.request;
        EXPECT_EQ((SListRange{2, 5}), mDelegate.rangeChanges[0]) << "the range before the call";
    }
}

// The method names run against the row numbers: scrollPageDown and scrollLineDown go back towards
// row 0, scrollPageUp and scrollLineUp go on towards the last row. scrollToValue differs from
// setIntegerValue at both ends of its range: 19 of 20 rows gives top row 16 instead of 19, and 20
// is ignored instead of being limited. scrollRowToBeVisible moves just far enough to show the row
// whole: for row 30 the top becomes 27, which puts row 30 at 64 to 84.
TEST_F(NListViewTest, ScrollingByLinesPagesAndValues)
{
    struct SCase
    {
        const char* name;
        size_t count;
        TSInt64 from;
        void (*action)(NListView&);
        TSInt64 top;
    };
    const SCase cases[] = {
        {"page back from 3", 20, 3, [](NListView& l) { l.scrollPageDown(); }, 0},
        {"page back from 20", 40, 20, [](NListView& l) { l.scrollPageDown(); }, 14},
        {"page forward shows the last laid-out row on top", 40, 0, [](NListView& l) { l.scrollPageUp(); }, 4},
        {"page forward near the end backs off", 20, 14, [](NListView& l) { l.scrollPageUp(); }, 16},
        {"page forward with the last row shown does nothing", 20, 16, [](NListView& l) { l.scrollPageUp(); }, 16},
        {"line up", 20, 3, [](NListView& l) { l.scrollLineUp(); }, 4},
        {"line up stops at the last row shown", 20, 16, [](NListView& l) { l.scrollLineUp(); }, 16},
        {"line down", 20, 3, [](NListView& l) { l.scrollLineDown(); }, 2},
        {"line down at row 0", 20, 0, [](NListView& l) { l.scrollLineDown(); }, 0},
        {"scroll to the last row backs off", 20, 0, [](NListView& l) { l.scrollToValue(19); }, 16},
        {"scroll to the last row when all fit", 4, 0, [](NListView& l) { l.scrollToValue(3); }, 0},
        {"scroll to outside is ignored", 20, 5, [](NListView& l) { l.scrollToValue(20); }, 5},
        {"bring a row below into view", 40, 0, [](NListView& l) { l.scrollRowToBeVisible(30); }, 27},
        {"bring a row above into view", 40, 20, [](NListView& l) { l.scrollRowToBeVisible(10); }, 10},
        {"a partly shown row advances one", 40, 0, [](NListView& l) { l.scrollRowToBeVisible(4); }, 1},
    };
    for (const SCase& c : cases)
    {
        auto list = MakeList(c.count, {20});
        list->setIntegerValue(c.from);
        c.action(*list);
        EXPECT_EQ(c.top, list->integerValue()) << c.name;
    }
}

// Each case starts with row 4 selected and counts only the posts of its own action. A request that
// a single-selection list cannot take, two rows or an extension, is refused whole: nothing changes
// and nothing is posted. The argument of deselectAll names the sender, and passing the list itself
// clears the selection without a post. When an empty selection is refused, deselectAll falls back
// to row 0.
TEST_F(NListViewTest, SelectionRulesAndTheirNotifications)
{
    const auto posts = Observe(NListView::kNListViewSelectionDidChangedNotification);
    struct SCase
    {
        const char* name;
        bool multiple;
        bool empty;
        void (*action)(NListView&);
        TListIndexSet selected;
        size_t posts;
    };
    const SCase cases[] = {
        {"two rows on a single-selection list",
         false,
         true,
         [](NListView& l) {
             l.selectRowIndexes({1, 2}, false);
         },
         {4},
         0},
        {"extending a single-selection list", false, true, [](NListView& l) { l.selectRowIndexes({1}, true); }, {4}, 0},
        {"selecting replaces", false, true, [](NListView& l) { l.selectRowIndexes({1}, false); }, {1}, 1},
        {"extending adds",
         true,
         true,
         [](NListView& l) {
             l.selectRowIndexes({1, 2}, true);
         },
         {1, 2, 4},
         1},
        {"deselect all from outside, empty refused",
         false,
         false,
         [](NListView& l) { l.deselectAll(nullptr); },
         {0},
         1},
        {"deselect all from outside", false, true, [](NListView& l) { l.deselectAll(nullptr); }, {}, 1},
        {"deselect all from the list is silent", false, true, [](NListView& l) { l.deselectAll(&l); }, {}, 0},
        {"deselecting the only row, empty refused", false, false, [](NListView& l) { l.deselectRow(4); }, {4}, 0},
        {"deselecting the last rows, empty refused",
         true,
         false,
         [](NListView& l) { l.deselectRowIndexes({4}); },
         {},
         0},
        {"select all on a single-selection list", false, true, [](NListView& l) { l.selectAll(); }, {4}, 0},
        {"select all", true, true, [](NListView& l) { l.selectAll(); }, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, 1},
    };
    for (const SCase& c : cases)
    {
        auto list = MakeList(10, {20});
        list->setAllowsMultipleSelection(c.multiple);
        list->setAllowsEmptySelection(c.empty);
        list->selectRowIndexes({4}, false);
        // Selecting row 4 above can post too, so the record is emptied before the action.
        posts->clear();
        c.action(*list);
        EXPECT_EQ(c.selected, list->selectedRowIndexes()) << c.name;
        EXPECT_EQ(c.posts, posts->size()) << c.name;
    }
}

TEST_F(NListViewTest, ShrinkingAndReloadingKeepOnlyRowsThatExist)
{
    auto list = MakeList(10, {20});
    list->setAllowsMultipleSelection(true);
    list->selectRowIndexes({3, 7}, false);
    list->setIntegerValue(5);
    // The source changes first and the list is told afterwards. Row 7 then no longer exists and
    // leaves the selection, row 3 stays, and the old top row 5 is gone too, so the list returns to
    // row 0.
    mRows.SetCount(5);
    list->noteNumberOfRowsChanged();
    EXPECT_EQ(0, list->integerValue());
    EXPECT_EQ(Rows({3}), list->selectedRowIndexes());

    // Observing starts only now, so that posts from the selection and the shrinking above are not
    // counted with those of reloadData.
    const auto selection = Observe(NListView::kNListViewSelectionDidChangedNotification);
    const auto changes = Observe(NListView::kNListViewListChangedNotification);
    list->reloadData();
    EXPECT_TRUE(list->selectedRowIndexes().empty());
    EXPECT_TRUE(selection->empty()) << "reloading clears silently";
    EXPECT_EQ(1u, changes->size());
}

// A delegate names the calls it wants in answeredCalls, and overriding a method is not enough.
// This one overrides both notification methods but leaves the selection call out of its mask, so
// its selection count must stay 0.
TEST_F(NListViewTest, TheDelegateHearsOnlyTheNotificationsItAnswers)
{
    struct ListeningDelegate : HeightsDelegate
    {
        int changed = 0;
        int selection = 0;
        TUInt32 answeredCalls() const override { return kCall_HeightOfRow | kCall_ListChanged; }
        void listViewListChanged(NListView&) override { ++changed; }
        void listViewSelectionDidChange(NListView&) override { ++selection; }
    } delegate;
    delegate.heights = {20};
    auto list = MakeList(10, {20});
    list->setDelegate(&delegate);
    list->reloadData();
    list->selectRowIndexes({1}, false);
    EXPECT_EQ(1, delegate.changed);
    EXPECT_EQ(0, delegate.selection);
    list->setDelegate(nullptr);
    list->reloadData();
    EXPECT_EQ(1, delegate.changed) << "a removed delegate hears nothing";
    EXPECT_FALSE(list->usesDynamicRowHeights());
}

// After a press at (10, 10) the list must tell a drag of the row from a drag that selects.
// Sideways motion of 5.9 points does neither and 6.0 starts a drag. With shift, or on reaching
// another row, the motion selects instead, unless vertical motion may begin a drag. The host
// counts started drags, while areDragging tells about selecting.
TEST_F(NListViewTest, MotionWithinTheRowStartsADragOnlyFromSixPoints)
{
    struct SCase
    {
        const char* name;
        bool verticalCanDrag;
        SListPoint to;
        TUInt64 flags;
        int drags;
        bool selectionDrag;
    };
    const SCase cases[] = {
        {"5.9 points", false, {15.9, 10}, 0, 0, false},
        {"6.0 points", false, {16, 10}, 0, 1, false},
        {"5.9 points with shift selects", false, {15.9, 10}, kShift, 0, true},
        {"another row selects", false, {10, 50}, 0, 0, true},
        {"vertical motion may drag", true, {10, 50}, 0, 1, false},
    };
    for (const SCase& c : cases)
    {
        auto list = MakeList(10, {20});
        list->setVerticalMotionCanBeginDrag(c.verticalCanDrag);
        list->setDraggingSourceOperationMask(1, false);
        mHost.drags = 0;
        list->mouseDown(MouseAt(10, 10, c.flags));
        list->mouseDragged(MouseAt(c.to.x, c.to.y, c.flags, 1, SListMouseEvent::kType_LeftMouseDragged));
        EXPECT_EQ(c.drags, mHost.drags) << c.name;
        EXPECT_EQ(c.selectionDrag, list->areDragging()) << c.name;
    }
    // Without a mask no drag starts.
    auto list = MakeList(10, {20});
    mHost.drags = 0;
    list->mouseDown(MouseAt(10, 10));
    list->mouseDragged(MouseAt(30, 10, 0, 1, SListMouseEvent::kType_LeftMouseDragged));
    EXPECT_EQ(0, mHost.drags);
}

// Scrolling speeds up with the distance of the pointer from the frame: 5 points move one row, 35
// points three and 200 points seven. The drag event itself scrolls once and a timer tick repeats
// the same step, so from row 20 a pointer 200 points above gives 13, then 6. The case at y 300 is
// 200 points below the 100-point frame.
TEST_F(NListViewTest, DragSelectionAutoScrollsByDistance)
{
    struct SCase
    {
        const char* name;
        double y;
        TSInt64 topAfterEvent;
        TSInt64 topAfterTick;
    };
    const SCase cases[] = {
        {"35 points above", -35, 17, 14},
        {"200 points above", -200, 13, 6},
        {"5 points above", -5, 19, 18},
        {"200 points below", 300, 27, 34},
    };
    for (const SCase& c : cases)
    {
        auto list = MakeList(60, {20});
        list->setVerticalMotionCanBeginDrag(false);
        list->setAllowsMultipleSelection(true);
        list->setIntegerValue(20);
        list->mouseDown(MouseAt(10, 30));
        const SListMouseEvent drag = MouseAt(10, c.y, 0, 1, SListMouseEvent::kType_LeftMouseDragged);
        list->mouseDragged(drag);
        EXPECT_EQ(c.topAfterEvent, list->integerValue()) << c.name;
        // The timer callback takes no event, so the host must hold the current one before the
        // tick.
        mHost.current = drag;
        list->autoscrollTimerCallback();
        EXPECT_EQ(c.topAfterTick, list->integerValue()) << c.name;
        // The selection runs from the pressed row to the row scrolled to.
        const TSInt64 target = c.y < 0 ? c.topAfterTick : c.topAfterTick + 4;
        EXPECT_EQ(target, c.y < 0 ? *list->selectedRowIndexes().begin() : *list->selectedRowIndexes().rbegin())
            << c.name;
        list->mouseUp(MouseAt(10, c.y, 0, 1, SListMouseEvent::kType_LeftMouseUp));
        // The counts add up over all cases, so equality after each one shows that releasing the
        // button left no timer running.
        EXPECT_EQ(mHost.timerStarts, mHost.timerStops) << c.name;
        mHost.current.reset();
    }
}

TEST_F(NListViewTest, ClicksSelectOnMouseUp)
{
    const auto posts = Observe(NListView::kNListViewSelectionDidChangedNotification);
    struct SCase
    {
        const char* name;
        bool multiple;
        bool empty;
        TListIndexSet before;
        TSInt64 anchor;  // clicked first, -1 for none
        double y;
        TUInt64 flags;
        TListIndexSet after;
        int beeps;
    };
    // Rows are 20 points high with 1 point spacing: row r starts at 1 + 21 r.
    const SCase cases[] = {
        {"plain click", true, true, {}, -1, 45, 0, {2}, 0},
        {"plain click on the only selected row", true, true, {}, 2, 45, 0, {2}, 0},
        {"shift-click without anchor", true, true, {}, -1, 66, kShift, {0, 1, 2, 3}, 0},
        {"shift-click from an anchor", true, true, {}, 1, 87, kShift, {1, 2, 3, 4}, 0},
        {"shift-click on a single-selection list", false, true, {}, 1, 87, kShift, {4}, 0},
        {"command-click adds", true, true, {}, 1, 87, kCommand, {1, 4}, 0},
        {"command-click removes", true, true, {}, 1, 24, kCommand, {}, 0},
        {"command-click on the only row, empty refused", true, false, {}, 1, 24, kCommand, {1}, 1},
        {"a press outside every row, empty refused", true, false, {}, 1, 150, 0, {1}, 1},
    };
    for (const SCase& c : cases)
    {
        auto list = MakeList(10, {20}, 120);
        list->setAllowsMultipleSelection(c.multiple);
        if (c.anchor >= 0)
        {
            list->mouseDown(MouseAt(10, 1 + 21.0 * c.anchor + 2));
            list->mouseUp(MouseAt(10, 1 + 21.0 * c.anchor + 2));
        }
        // Set after the anchor click, so the rule is in force for the click under test with the
        // anchor row already selected.
        list->setAllowsEmptySelection(c.empty);
        mHost.beeps = 0;
        posts->clear();
        list->mouseDown(MouseAt(10, c.y, c.flags));
        EXPECT_EQ(c.anchor >= 0 ? Rows({c.anchor}) : TListIndexSet(), list->selectedRowIndexes())
            << c.name << ": nothing is selected on mouse-down";
        list->mouseUp(MouseAt(10, c.y, c.flags));
        EXPECT_EQ(c.after, list->selectedRowIndexes()) << c.name;
        EXPECT_EQ(c.beeps, mHost.beeps) << c.name;
        EXPECT_FALSE(list->isMouseDown()) << c.name;
    }
    auto list = MakeList(10, {20}, 120);
    list->mouseDown(MouseAt(10, 45));
    list->mouseUp(MouseAt(10, 45));
    // The fourth argument is the click count. Only the second press carries 2, so the delegate
    // must hear of row 2 once, not twice.
    list->mouseDown(MouseAt(10, 45, 0, 2));
    list->mouseUp(MouseAt(10, 45, 0, 2));
    EXPECT_EQ(std::vector<TSInt64>{2}, mDelegate.doubleClicked);
}

// A right click on row 2, part of the selection, keeps both selected rows, so a menu can apply to
// them all. A control-click on the unselected row 4 replaces the selection. The return value is
// the clicked row in both cases.
TEST_F(NListViewTest, ContextualClicksSelectAnUnselectedRowFirst)
{
    auto list = MakeList(10, {20}, 120);
    list->setAllowsMultipleSelection(true);
    list->selectRowIndexes({1, 2}, false);
    EXPECT_EQ(2, list->menuForEvent(MouseAt(10, 45, 0, 1, SListMouseEvent::kType_RightMouseDown)));
    EXPECT_EQ(Rows({1, 2}), list->selectedRowIndexes());
    EXPECT_EQ(4, list->menuForEvent(MouseAt(10, 87, SListMouseEvent::kControlKeyMask)));
    EXPECT_EQ(Rows({4}), list->selectedRowIndexes());
}

// With nothing selected, down starts at the last row and up at row 0. At either end the selection
// stays as it is, yet a post is still expected. The shift state is read from the host, not from
// the key event.
TEST_F(NListViewTest, ArrowKeysMoveTheSelection)
{
    const auto posts = Observe(NListView::kNListViewSelectionDidChangedNotification);
    struct SCase
    {
        const char* name;
        TListIndexSet before;
        bool shift;
        char32_t key;
        TListIndexSet after;
    };
    const SCase cases[] = {
        {"down with nothing selected", {}, false, SListKeyEvent::kDownArrowFunctionKey, {5}},
        {"up with nothing selected", {}, false, SListKeyEvent::kUpArrowFunctionKey, {0}},
        {"down", {2}, false, SListKeyEvent::kDownArrowFunctionKey, {3}},
        {"up at row 0", {0}, false, SListKeyEvent::kUpArrowFunctionKey, {0}},
        {"shift down at the last row", {3, 4, 5}, true, SListKeyEvent::kDownArrowFunctionKey, {3, 4, 5}},
        {"shift up", {3, 4, 5}, true, SListKeyEvent::kUpArrowFunctionKey, {2, 3, 4, 5}},
    };
    for (const SCase& c : cases)
    {
        auto list = MakeList(6, {20});
        list->setAllowsMultipleSelection(true);
        list->selectRowIndexes(c.before, false);
        mHost.shift = c.shift;
        posts->clear();
        SListKeyEvent key;
        key.charactersIgnoringModifiers = std::u32string(1, c.key);
        EXPECT_TRUE(list->keyDown(key)) << c.name;
        EXPECT_EQ(c.after, list->selectedRowIndexes()) << c.name;
        EXPECT_FALSE(posts->empty()) << c.name;
    }
    mHost.shift = false;
    // The strip pages with up and down; other keys go up the chain.
    auto strip = MakeList(40, {20}, 100, 100);
    strip->setHorizontalMode(true, 1.0f);
    strip->setIntegerValue(20);
    SListKeyEvent up;
    up.charactersIgnoringModifiers = std::u32string(1, SListKeyEvent::kUpArrowFunctionKey);
    strip->keyDown(up);
    EXPECT_LT(strip->integerValue(), 20);
    SListKeyEvent home;
    home.charactersIgnoringModifiers = std::u32string(1, SListKeyEvent::kHomeFunctionKey);
    // A false result tells the caller that the list did not use the key.
    EXPECT_FALSE(strip->keyDown(home));
}

// The delegate's answer is returned as it is and also decides the highlight: 0 refuses the drop
// and leaves the box dark. The box is the 200 by 100 frame, inset by 1 point on each side.
TEST_F(NListViewTest, DropsBelongToTheDelegateAndLightTheBox)
{
    auto list = MakeList(3, {20});
    SListDropInfo info;
    mDelegate.dropAnswer = 0;
    EXPECT_EQ(0u, list->draggingEntered(info));
    EXPECT_FALSE(list->highlighted());
    mDelegate.dropAnswer = 1;
    EXPECT_EQ(1u, list->draggingEntered(info));
    EXPECT_TRUE(list->highlighted());
    const NListView::SDrawing drawing = list->drawRect({0, 0, 200, 100});
    EXPECT_TRUE(drawing.drawDropBox);
    EXPECT_EQ((SPreviewRect{1, 1, 198, 98}), drawing.dropBox);
    EXPECT_TRUE(list->performDragOperation(info));
    list->draggingExited();
    EXPECT_FALSE(list->highlighted());
}
}  // namespace
