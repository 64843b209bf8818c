/*
 * Checks the scroll model that wraps a list view: which scrollers it wants, what they show, and
 * how knob, wheel and keys move the list. The position is the index of the list's top row, not an
 * offset in points. Tests change that row or the row count and read the scrollers, or send input
 * to the model and read the row back. The list, its rows and its delegate belong to the fixture,
 * and the model only gets a pointer to the list.
 */
#include "NListScrollModel.h"
#include "PreviewListTestSupport.h"
#include "UiTestSupport.h"

namespace
{
constexpr double kScrollerWidth = 15;

class NListScrollModelTest : public UiServicesTest
{
protected:
    // A scroll view of 215 × 100 holding a list of count rows of 20 points.
    void Make(size_t count, bool horizontal = false)
    {
        // The list is 200 wide, which is the 215 of the scroll view less the 15 of the scroller.
        // At 20 points a row, five rows fit in the height of 100.
        mList = std::make_unique<NListView>(SPreviewRect{0, 0, 200, 100});
        mList->setHost(&mHost);
        mDelegate.heights = {20};
        mList->setDelegate(&mDelegate);
        if (horizontal)
            mList->setHorizontalMode(true, 1.0f);
        mRows.SetCount(count);
        mScroll = std::make_unique<NListScrollModel>(SPreviewRect{0, 0, 215, 100}, kScrollerWidth);
        mScroll->setContentView(mList.get());
        // Set last, when the list already sits in the scroll model and the row count is in place.
        // Tests read the scrollers straight after Make, with no further update.
        mList->setDataSource(&mRows);
    }
    void TearDown() override
    {
        // The model holds a bare pointer to the list, so it goes before the list does.
        mScroll.reset();
        mList.reset();
        UiServicesTest::TearDown();
    }

    RecordingHost mHost;
    RowsDataSource mRows;
    HeightsDelegate mDelegate;
    std::unique_ptr<NListView> mList;
    std::unique_ptr<NListScrollModel> mScroll;
};

TEST_F(NListScrollModelTest, TheRowCountDecidesWhichScrollerIsWanted)
{
    struct SCase
    {
        const char* name;
        size_t count;
        bool horizontal;
        bool vertical;
        bool horizontalBar;
    };
    // The count alone decides: two rows take 40 of the 100 points and would fit, yet a vertical
    // scroller is wanted. Horizontal mode moves the same rule to the other scroller.
    const SCase cases[] = {
        {"one row", 1, false, false, false},
        {"two rows", 2, false, true, false},
        {"one tile", 1, true, false, false},
        {"two tiles", 2, true, false, true},
    };
    for (const SCase& c : cases)
    {
        Make(c.count, c.horizontal);
        EXPECT_EQ(c.vertical, mScroll->hasVerticalScroller()) << c.name;
        EXPECT_EQ(c.horizontalBar, mScroll->hasHorizontalScroller()) << c.name;
    }
}

TEST_F(NListScrollModelTest, ScrollersShowTheTopRowAsAFraction)
{
    Make(100);
    struct SCase
    {
        TSInt64 top;
        double value;
    };
    // The fraction is the top row over the last row's index: 33 / 99 is a third. Row 96 gives 1.0
    // and not 96 / 99, since rows 96 to 99 need only 80 points and the end of the list is in view.
    const SCase cases[] = {{33, 1.0 / 3.0}, {0, 0}, {99, 1.0}, {96, 1.0}};
    for (const SCase& c : cases)
    {
        mList->setIntegerValue(c.top);
        mScroll->updateScrollerRanges();
        EXPECT_DOUBLE_EQ(c.value, mScroll->verticalScroller().value) << c.top;
        EXPECT_DOUBLE_EQ(0.15, mScroll->verticalScroller().knobProportion) << c.top;
    }
}

TEST_F(NListScrollModelTest, ScrollerHitsMoveTheTopRow)
{
    struct SCase
    {
        const char* name;
        size_t count;
        TSInt64 from;
        NListScrollModel::EHitPart part;
        double value;
        bool live;
        TSInt64 top;
    };
    // The knob value scales the last row's index: 0.5 of 10 is row 5. At 1.0 of 20 rows the top is
    // 16 instead of 19, so that rows 16 to 19 fill the view. Without live scrolling a knob drag is
    // ignored, but a jump in the slot still counts. Page steps differ by direction: 20 to 14 going
    // back, 0 to 4 going on.
    const SCase cases[] = {
        {"knob 0.5 of 11 rows", 11, 0, NListScrollModel::kHitPart_Knob, 0.5, true, 5},
        {"knob at the end backs off", 20, 0, NListScrollModel::kHitPart_Knob, 1.0, true, 16},
        {"knob without live scrolling", 11, 0, NListScrollModel::kHitPart_Knob, 0.5, false, 0},
        {"a jump in the slot", 11, 0, NListScrollModel::kHitPart_KnobSlot, 0.5, false, 5},
        {"page back", 40, 20, NListScrollModel::kHitPart_DecrementPage, 0, true, 14},
        {"page forward", 40, 0, NListScrollModel::kHitPart_IncrementPage, 0, true, 4},
        {"line back", 40, 5, NListScrollModel::kHitPart_DecrementLine, 0, true, 4},
        {"line forward", 40, 5, NListScrollModel::kHitPart_IncrementLine, 0, true, 6},
        {"no part", 40, 5, NListScrollModel::kHitPart_NoPart, 0.9, true, 5},
    };
    for (const SCase& c : cases)
    {
        // A new list and model for each case, so no position or live setting is left from the one
        // before.
        Make(c.count);
        mScroll->setLiveScrollingEnabled(c.live);
        mList->setIntegerValue(c.from);
        mScroll->scrolled(c.part, c.value);
        EXPECT_EQ(c.top, mList->integerValue()) << c.name;
    }
}

TEST_F(NListScrollModelTest, WheelStepsAreTwiceTheDeltaTowardsZero)
{
    struct SCase
    {
        const char* name;
        bool horizontal;
        double dx;
        double dy;
        TSInt64 from;
        TSInt64 top;
    };
    // A positive delta moves back. -2.6 doubles to -5.2 and is cut to five rows; 0.3 doubles to
    // 0.6, which would be cut to nothing, but a delta other than zero moves at least one row. A
    // strip follows whichever of dx and dy is larger in size.
    const SCase cases[] = {
        {"0.3 moves one row back", false, 0, 0.3, 5, 4},
        {"-2.6 moves five rows on", false, 0, -2.6, 0, 5},
        {"-0.2 moves one row on", false, 0, -0.2, 0, 1},
        {"a vertical list ignores dx", false, -3, 0, 5, 5},
        {"a strip takes a mostly horizontal dx", true, -1, 0.5, 5, 7},
        {"a strip takes dy when it is larger", true, -0.1, 1, 5, 3},
        {"never before row 0", false, 0, 10, 3, 0},
    };
    for (const SCase& c : cases)
    {
        Make(40, c.horizontal);
        mList->setIntegerValue(c.from);
        mScroll->scrollWheel(c.dx, c.dy);
        EXPECT_EQ(c.top, mList->integerValue()) << c.name;
    }
}

TEST_F(NListScrollModelTest, AnUnneededVerticalScrollerIsKeptDisabledUnlessAutohiding)
{
    for (const bool autohide : {false, true})
    {
        Make(10);
        mScroll->setAutohidesScrollers(autohide);
        ASSERT_EQ(NListScrollModel::kScroller_Enabled, mScroll->verticalScroller().state);
        EXPECT_EQ(200, mScroll->contentFrame().width);
        mRows.SetCount(2);
        // Changing the count in the data source is not enough: the list has to be told before the
        // scroller's state follows.
        mList->noteNumberOfRowsChanged();
        EXPECT_EQ(autohide ? NListScrollModel::kScroller_Hidden : NListScrollModel::kScroller_Disabled,
                  mScroll->verticalScroller().state)
            << autohide;
        // A disabled scroller keeps its 15 points, while a hidden one gives them back to the
        // content.
        EXPECT_EQ(autohide ? 215 : 200, mScroll->contentFrame().width) << autohide;
    }
    // The horizontal scroller lies along the bottom and is never kept.
    Make(40, true);
    EXPECT_EQ(NListScrollModel::kScroller_Enabled, mScroll->horizontalScroller().state);
    EXPECT_EQ((SPreviewRect{0, 0, 215, 15}), mScroll->horizontalScroller().frame);
    // y grows upwards here: the scroller takes 0 to 15 and the content starts above it with the
    // remaining 85 points.
    EXPECT_EQ((SPreviewRect{0, 15, 215, 85}), mScroll->contentFrame());
}

TEST_F(NListScrollModelTest, HomeAndEndScrollWithoutTouchingTheSelection)
{
    Make(40);
    mList->selectRowIndexes({7}, false);
    mList->setIntegerValue(20);
    // Observing starts after the selection is made, so the post from that change is not counted
    // against the keys.
    const auto posts = Observe(NListView::kNListViewSelectionDidChangedNotification);
    SListKeyEvent home;
    home.charactersIgnoringModifiers = std::u32string(1, SListKeyEvent::kHomeFunctionKey);
    EXPECT_TRUE(mScroll->keyDown(home));
    EXPECT_EQ(0, mList->integerValue());
    SListKeyEvent end;
    end.charactersIgnoringModifiers = std::u32string(1, SListKeyEvent::kEndFunctionKey);
    EXPECT_TRUE(mScroll->keyDown(end));
    // Asks only that the last row is fully visible, leaving open which row ends up on top.
    EXPECT_TRUE(mList->isLastRowCompletelyVisible());
    EXPECT_DOUBLE_EQ(1.0, mScroll->verticalScroller().value);
    EXPECT_EQ(TListIndexSet{7}, mList->selectedRowIndexes());
    // An unchanged selection is not enough: clearing it and selecting row 7 again would look the
    // same but would post.
    EXPECT_TRUE(posts->empty());
}
}  // namespace
