// The main window's geometry rules: divider limits, resizing, collapse and
// expand moves, saved sizes, the panel tiling and the preview-mode panel
// decisions.
#include <gtest/gtest.h>

#include <cmath>

#include "MainWindowLayout.h"

using namespace MainWindowLayout;

// Calls the layout functions with plain numbers and rectangles and compares what comes back; no
// window, pane or controller is built. Most tests walk a table of cases and attach the case name
// to the assertion, so a failure says which row broke. Old frames, sizes or flags go in and new
// ones come out, and nothing is carried from one call to the next. In the rectangles y grows
// downwards, and T is the divider thickness, set to 1 so that it shows up in the expected sums.
TEST(MainWindowLayoutTest, DividerLimitsOfTheThreeSplits)
{
    const double T = 1.0;
    struct SCase
    {
        const char* name;
        double got;
        double want;
    };
    const SRect left{0, 0, 250, 700};
    // The right pane's width is W minus the minimum width, held between 204 and 400: 1400 - 800 =
    // 600 is cut to 400, 900 - 800 = 100 is raised to 204, and 1100 - 800 = 300 stands. Its
    // divider then sits one thickness further left. The font and library splits take no thickness
    // off: 600 - 160 = 440 and 500 - 170 = 330.
    const SCase cases[] = {
        {"left pane at least 204", mainSplitMinDivider0(left), 204},
        {"right pane at most W - min width, clamped high", mainSplitMinDivider1(1400, 800, T), 1400 - 400 - T},
        {"right pane at most W - min width, clamped low", mainSplitMinDivider1(900, 800, T), 900 - 204 - T},
        {"right pane at most W - min width, in range", mainSplitMinDivider1(1100, 800, T), 1100 - 300 - T},
        {"left pane at most 300 with room", mainSplitMaxDivider0(left, 1400, 250, false, 800), 300},
        {"left pane narrower near the minimum width", mainSplitMaxDivider0(left, 1000, 250, false, 800), 250},
        {"never under 204", mainSplitMaxDivider0(left, 900, 300, false, 800), 204},
        {"a collapsed right pane leaves room", mainSplitMaxDivider0(left, 1000, 250, true, 800), 300},
        {"right pane at least 204", mainSplitMaxDivider1(1200, T, false, 1100), 1200 - 204 - T},
        {"an animation's proposal stands", mainSplitMaxDivider1(1200, T, true, 1100), 1100},
        {"a proposal inside the minimum stands", constrainMin(250, 204), 250},
        {"a proposal inside the maximum stands", constrainMax(250, 300), 250},
        {"font split keeps 160 on top", fontSplitMinDivider(600), 160},
        {"and 160 below", fontSplitMaxDivider(600), 440},
        {"library split keeps 160 on top", librarySplitMinDivider(500), 160},
        {"and 170 below", librarySplitMaxDivider(500), 330},
    };
    for (const SCase& c : cases)
        EXPECT_DOUBLE_EQ(c.want, c.got) << c.name;
    // Of the main split's three panes the right one alone may collapse. For the font split the
    // flag decides, and true refuses.
    EXPECT_FALSE(mainSplitCanCollapse(0));
    EXPECT_FALSE(mainSplitCanCollapse(1));
    EXPECT_TRUE(mainSplitCanCollapse(2));
    EXPECT_TRUE(fontSplitCanCollapse(false));
    EXPECT_FALSE(fontSplitCanCollapse(true));
}

TEST(MainWindowLayoutTest, WideningTheWindowWidensOnlyTheMiddlePane)
{
    const double T = 1.0;
    SMainSplitFrames old;
    old.left = {0, 0, 250, 700};
    old.middle = {251, 0, 600, 700};
    old.right = {852, 0, 248, 700};
    // The old frames fill 1100 exactly: 250 + 1 + 600 + 1 + 248. At 1300 the side panes keep their
    // widths, so the middle gets 1300 - 250 - 248 - 2 = 800, and the height follows the new 720.
    const SMainSplitFrames wider = mainSplitResize(old, 1100, 1300, 720, T, false, false, false, 800);
    EXPECT_DOUBLE_EQ(250, wider.left.w);
    EXPECT_DOUBLE_EQ(800, wider.middle.w);
    EXPECT_DOUBLE_EQ(248, wider.right.w);
    EXPECT_DOUBLE_EQ(720, wider.middle.h);
    EXPECT_DOUBLE_EQ(wider.middle.x + wider.middle.w + T, wider.right.x);
    // A collapsed right pane has no width.
    const SMainSplitFrames collapsed = mainSplitResize(old, 1100, 1300, 720, T, true, true, false, 800);
    EXPECT_DOUBLE_EQ(0, collapsed.right.w);
}

TEST(MainWindowLayoutTest, AFontSplitPaneUnder160IsRaisedAtTheOthersCost)
{
    struct SCase
    {
        const char* name;
        SStackedPanes old;
        double oldHeight, height;
        bool topCollapsed, bottomCollapsed;
        SStackedPanes want;
    };
    // The two panes share the height less one divider, so 600 leaves 599. Growing to 1200 leaves
    // 1199, split in the old ratio: 599.5 each. A pane of 100 is raised to 160 and the other drops
    // to 599 - 160 = 439. A collapsed pane must keep its 0; applying the 160 floor to it would
    // open it again.
    const SCase cases[] = {
        {"proportional", {299.5, 299.5}, 600, 1200, false, false, {599.5, 599.5}},
        {"top raised", {100, 499}, 600, 600, false, false, {160, 439}},
        {"bottom raised", {499, 100}, 600, 600, false, false, {439, 160}},
        {"a collapsed top stays", {0, 599}, 600, 600, true, false, {0, 599}},
    };
    for (const SCase& c : cases)
    {
        const SStackedPanes got = fontSplitResize(c.old, c.oldHeight, c.height, 1.0, c.topCollapsed, c.bottomCollapsed);
        EXPECT_DOUBLE_EQ(c.want.top, got.top) << c.name;
        EXPECT_DOUBLE_EQ(c.want.bottom, got.bottom) << c.name;
    }
}

TEST(MainWindowLayoutTest, CollapseAndExpandMovesAndTheirSizes)
{
    struct SCase
    {
        const char* name;
        SDividerMove got;
        SDividerMove want;
    };
    // A move holds the divider's start and end positions. Collapsing pane 0 runs from its far
    // edge, 0 + 300, back to 0; pane 2 runs from 900 to 900 + 250 = 1150. Expanding pane 2 starts
    // at 851 + 1199 = 2050 and goes left by 250 to 1800. Pane 0 starts at 0, where going left
    // would give -300, so it goes right to 300 instead.
    const SCase cases[] = {
        {"the first pane collapses to its origin", collapseMove(0, 0, 300), {300, 0}},
        {"another pane to its far edge", collapseMove(2, 900, 250), {900, 1150}},
        {"the right pane expands leftwards", expandMove(2, 851, 1199, 250), {2050, 1800}},
        {"the first pane expands rightwards when left is no room", expandMove(0, 0, 0, 300), {0, 300}},
    };
    for (const SCase& c : cases)
    {
        EXPECT_DOUBLE_EQ(c.want.start, c.got.start) << c.name;
        EXPECT_DOUBLE_EQ(c.want.end, c.got.end) << c.name;
    }
    // Two dividers serve three panes: panes 0 and 1 share divider 0, and pane 2 has divider 1.
    EXPECT_EQ(0, dividerIndexForPane(0));
    EXPECT_EQ(0, dividerIndexForPane(1));
    EXPECT_EQ(1, dividerIndexForPane(2));
    // Halfway through the move is 900 + 0.5 * 250 = 1025.
    EXPECT_DOUBLE_EQ(1025, dividerAt({900, 1150}, 0.5));

    struct SSize
    {
        const char* name;
        std::vector<float> saved;
        double current;
        double want;
    };
    // The right pane of a 1200-point split whose divider 1 may go no
    // further left than 800: its widest allowed width.
    const SSize sizes[] = {
        {"the saved size", {250, 650, 290}, 0, 290},
        {"else the current size", {250, 650}, 220, 220},
        {"else the widest the limits allow", {}, 0, 400},
    };
    // The lookup is for pane 2, so a saved record of two entries has nothing for it and the
    // current 220 is used. A current size of 0 counts as no size, which leaves the widest allowed:
    // 1200 - 800 = 400.
    for (const SSize& c : sizes)
        EXPECT_DOUBLE_EQ(c.want, expandSize(c.saved, 2, c.current, 1200, 800, 300)) << c.name;
}

TEST(MainWindowLayoutTest, SizesAreSavedOnlyWhileEveryPaneIsOpen)
{
    struct SCase
    {
        const char* name;
        std::vector<float> previous;
        std::vector<double> panes;
        std::optional<std::vector<float>> want;
    };
    // No value means that the old record stays as it is. Without that, the size of a pane about to
    // vanish would replace the one it should reopen with. A pane of 99 already counts as not open,
    // even though it still has some width.
    const SCase cases[] = {
        {"all open", {}, {250, 600, 250}, std::vector<float>{250, 600, 250}},
        {"a longer record keeps its tail", {1, 2, 3, 4}, {250, 600, 250}, std::vector<float>{250, 600, 250, 4}},
        {"a 99-point pane keeps the old record", {250, 600, 250}, {250, 751, 99}, std::nullopt},
        {"a hidden pane counts 0", {250, 600, 250}, {250, 850, 0}, std::nullopt},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(c.want, savedDimensions(c.previous, c.panes)) << c.name;
}

TEST(MainWindowLayoutTest, ThePanelSlidesAlongTheBottomOfTheMiddlePane)
{
    const SRect middle{0, 0, 600, 800};
    const SRect area{0, 0, 600, 400};
    const SRect web{0, 0, 600, 400};
    // The web view's superview over the thumbnail strip, 30 down the pane.
    const SRect webInMiddle{0, 30, 600, 400};
    // The shown panel ends at the pane's bottom: 800 - 120 = 680. The preview starts one below the
    // 20 given, at 21, and loses the panel's 120 as well.
    const STiling shown = tileFrames(true, false, middle, 120, area, 20, false, web, webInMiddle);
    EXPECT_EQ((SRect{0, 680, 600, 120}), shown.panel);
    EXPECT_EQ((SRect{0, 21, 600, 400 - 21 - 120}), shown.preview);
    EXPECT_EQ(web, shown.web);
    const STiling hidden = tileFrames(false, false, middle, 120, area, 20, true, web, webInMiddle);
    // Hidden, the panel is parked 10 below the pane's bottom edge, at 810, and keeps its size.
    EXPECT_EQ((SRect{0, 810, 600, 120}), hidden.panel);
    EXPECT_EQ(area, hidden.preview);
    // Swapped: the panel fills the room the web view gives up, above the strip.
    const STiling thumbnails = tileFrames(true, true, middle, 120, area, 20, true, web, webInMiddle);
    // The web view shrinks to 400 - 120 = 280. The panel is placed in the middle pane's
    // coordinates, so its top is the superview's 30 plus 280 = 310, and the preview keeps its
    // whole area.
    EXPECT_EQ((SRect{0, 0, 600, 280}), thumbnails.web);
    EXPECT_EQ((SRect{0, 310, 600, 120}), thumbnails.panel);
    EXPECT_EQ(area, thumbnails.preview);
    EXPECT_EQ((SRect{0, 810, 600, 120}), tileFrames(false, true, middle, 120, area, 20, true, web, webInMiddle).panel);

    EXPECT_DOUBLE_EQ(0.25, panelAnimationSeconds(false));
    EXPECT_DOUBLE_EQ(1.5, panelAnimationSeconds(true));
}

TEST(MainWindowLayoutTest, TheSplitPercentageAndItsFloor)
{
    // The share is the first pane's part of the whole: 300 of 400 is 75. A height of 0 must give 0
    // and not a division by zero.
    EXPECT_DOUBLE_EQ(50, fontPreviewPercent(600, 300, 300, false));
    EXPECT_DOUBLE_EQ(75, fontPreviewPercent(400, 300, 100, true));
    EXPECT_DOUBLE_EQ(0, fontPreviewPercent(0, 0, 0, false));
    EXPECT_DOUBLE_EQ(300, dividerForPercent(600, 50));
    EXPECT_TRUE(isValidRect({0, 0, 10, 10}));
    EXPECT_FALSE(isValidRect({0, std::nan(""), 10, 10}));
    // 10 percent of 600 is 60, which is raised to the 160 floor.
    EXPECT_DOUBLE_EQ(160, dividerForPercent(600, 10));
}

TEST(MainWindowLayoutTest, PreviewModesShowAndHideThePanelAndUndoWhatTheyDid)
{
    struct SCase
    {
        const char* name;
        std::optional<TSInt64> mode;
        bool webNow;
        SPanelFlags before;
        EPanelAction action;
        SPanelFlags after;  // before the toggle runs
    };
    // The flags are, in order: panel shown, shown by mode 3, hidden by a web mode. With a toggle
    // the first flag keeps its old value, since the toggle itself flips it later. With a plain
    // tile nothing flips it afterwards, so web mode 4 has already cleared it and set the third.
    // That third flag is what brings the panel back on leaving the web modes; with the panel
    // hidden beforehand it stays clear.
    const SCase cases[] = {
        {"mode 3 shows a hidden panel", 3, false, {false, false, false}, kPanel_Toggle, {false, true, false}},
        {"9 counts as 3", 9, false, {false, false, false}, kPanel_Toggle, {false, true, false}},
        {"-1 counts as 3", -1, false, {false, false, false}, kPanel_Toggle, {false, true, false}},
        {"none counts as 3", std::nullopt, false, {false, false, false}, kPanel_Toggle, {false, true, false}},
        {"mode 3 with the panel shown tiles", 3, false, {true, false, false}, kPanel_Tile, {true, false, false}},
        {"leaving 3 hides what it showed", 1, false, {true, true, false}, kPanel_Toggle, {true, false, false}},
        {"web mode 4 hides the panel", 4, true, {true, false, false}, kPanel_Tile, {false, false, true}},
        {"web mode 5 with it hidden leaves it", 5, true, {false, false, false}, kPanel_Tile, {false, false, false}},
        {"back from the web shows it again", 0, false, {false, false, true}, kPanel_Toggle, {false, false, false}},
    };
    for (const SCase& c : cases)
    {
        // The mode is normalized first, so 9, -1 and no mode at all reach the decision as 3.
        const SPanelDecision d = previewModeChanged(normalizedPreviewMode(c.mode), c.webNow, true, c.before);
        EXPECT_EQ(c.action, d.action) << c.name;
        EXPECT_EQ(c.after, d.flags) << c.name;
    }
    // A press clears the flag its result contradicts.
    EXPECT_EQ((SPanelFlags{true, true, false}), afterPanelButton({false, true, true}));
    // This press hides the panel, so "shown by mode 3" goes and "hidden by a web mode" stays; the
    // press above shows it and does the reverse.
    EXPECT_EQ((SPanelFlags{false, false, true}), afterPanelButton({true, true, true}));
}
