/*
 * Tests FloatingPreviewsManager and its window controllers on fake windows, with a pointer and a
 * clock the tests move themselves. Most tests drop fonts through the manager, act on a controller
 * or the manager, and read the result from the window frames, the visibility and the recorded host
 * calls. The manager's list has the newest or last clicked window first, so an index names a
 * different font after each drop. Fades and deferred work advance only when a test moves the main
 * thread's clock and runs what is pending.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "../UiTestSupport.h"
#include "FloatingPreviewFakes.h"
#include "FloatingPreviews.h"
#include "PreviewTestSupport.h"

namespace
{
using FloatingFakes::FakePlatform;
using FloatingFakes::FakeWindow;

class FakeContent : public IFloatingPreviewContent
{
public:
    void addFont(const std::shared_ptr<FontProxy>& font) override { fonts.insert(font->coreAgentID()); }
    void removeFont(TUInt32 fontID) override { fonts.erase(fontID); }
    // A font without an entry in textHeights has no known height, so its window keeps the size it
    // got from the drop. Tests add an entry only where the height should follow the text.
    std::optional<double> previewTextHeight(TUInt32 fontID, bool) override
    {
        const auto it = textHeights.find(fontID);
        return it == textHeights.end() ? std::nullopt : std::optional<double>(it->second);
    }
    void setTextContainerWidth(TUInt32 fontID, double width) override { widths[fontID] = width; }
    bool hasPreviewText(TUInt32 fontID) override { return fonts.count(fontID) > 0; }

    std::set<TUInt32> fonts;
    std::map<TUInt32, double> textHeights;
    std::map<TUInt32, double> widths;
};

// Writes one entry per font in the order of the calls, and leaves the fonts themselves unchanged.
// A second press on the same preview therefore still sees the font's first activation mode.
class RecordingHost : public IFloatingPreviewsHost
{
public:
    void changeActivationOfFonts(const std::vector<std::shared_ptr<FontProxy>>& fonts, TSInt32 mode) override
    {
        for (const auto& font : fonts)
            activations.emplace_back(font->coreAgentID(), mode);
    }
    void setFontsFavorite(const std::vector<std::shared_ptr<FontProxy>>& fonts, bool favorite) override
    {
        for (const auto& font : fonts)
            favorites.emplace_back(font->coreAgentID(), favorite);
    }
    std::vector<std::pair<TUInt32, TSInt32>> activations;
    std::vector<std::pair<TUInt32, bool>> favorites;
};

class FloatingPreviewsTest : public UiServicesTest
{
protected:
    void SetUp() override
    {
        UiServicesTest::SetUp();
        // The lock is static and outlives the manager, so one left on by an earlier test would
        // carry over into this one.
        FloatingPreviewWindowController::setTransparentLock(false);
        mManager = std::make_unique<FloatingPreviewsManager>(mPlatform, mContent);
        mManager->setHost(&mHost);
    }
    void TearDown() override
    {
        // The manager goes while the services set up by the base class are still there.
        mManager.reset();
        UiServicesTest::TearDown();
    }
    std::shared_ptr<FontProxy> Font(TUInt32 id, TSInt32 mode = 0)
    {
        auto font = MakeFont(id, "Font" + std::to_string(id));
        font->setActivationMode(mode);
        font->setLocationType(1);
        return font;
    }
    // Drops previews of the fonts at the point with a drag image of that size.
    void Drop(std::vector<std::shared_ptr<FontProxy>> fonts, SPreviewPoint at, SPreviewSize image = {150, 60})
    {
        mManager->dragCreateFloatingPreviewImage(image, at, fonts);
    }
    // Looks the window up by its place in the list at this moment. After another drop or a click,
    // the same index can mean another font; windowControllerForFontID is the steady way to follow
    // one.
    SPreviewRect FrameOf(size_t index) { return mManager->windowControllers()[index]->window()->frame(); }
    FakeWindow& WindowOf(size_t index)
    {
        // The cast holds because each window the manager gets was made by FakePlatform.
        return static_cast<FakeWindow&>(*mManager->windowControllers()[index]->window());
    }
    // Moves the clock in slices of 10 and runs pending work after each, so a timer that sets
    // itself again gets its turn on the way. Times are rounded up to a whole slice: 25 gives three
    // slices, that is 30.
    void Step(unsigned ms)
    {
        for (unsigned passed = 0; passed < ms; passed += 10)
        {
            mMainThread->Advance(10);
            mMainThread->RunPending();
        }
    }

    // Declared before mManager, which is built on the platform and the content and must not
    // outlive them.
    FakePlatform mPlatform;
    FakeContent mContent;
    RecordingHost mHost;
    std::unique_ptr<FloatingPreviewsManager> mManager;
};
}  // namespace

TEST_F(FloatingPreviewsTest, DropsMakeOneWindowPerFontAndMoveExistingOnes)
{
    mContent.textHeights = {{1, 40}, {2, 26}};
    Drop({Font(1)}, {100, 100}, {30, 100});
    ASSERT_EQ(mManager->countOfFloatingPreviews(), 1u);
    // A drag image narrower than 40 gives the default 200 × 50, then the
    // height follows the preview: 40 + 24.
    EXPECT_EQ(FrameOf(0), (SPreviewRect{100, 100, 200, 64}));
    EXPECT_EQ(mContent.widths[1], 200);
    EXPECT_TRUE(mManager->tickRunning());

    Drop({Font(2)}, {300, 300}, {150, 10});
    // The image is wide enough but only 10 high, and the default size is used again. The text
    // agrees with it: 26 + 24 = 50.
    EXPECT_EQ(FrameOf(0), (SPreviewRect{300, 300, 200, 50}));

    // A second drop of font 1 moves its window, animated, keeping its size.
    Drop({Font(1)}, {500, 50});
    ASSERT_EQ(mManager->countOfFloatingPreviews(), 2u);
    FloatingPreviewWindowController* first = mManager->windowControllerForFontID(1);
    EXPECT_EQ(first->window()->frame(), (SPreviewRect{500, 50, 200, 64}));
    EXPECT_TRUE(static_cast<FakeWindow*>(first->window())->animated);

    // One drop of several fonts lands them all at the point.
    Drop({Font(3), Font(4)}, {10, 10}, {120, 40});
    EXPECT_EQ(mManager->countOfFloatingPreviews(), 4u);
    EXPECT_EQ(FrameOf(0).x, 10);
    EXPECT_EQ(FrameOf(1).x, 10);
    // The fonts are handled in the order given and each new window goes to the front of the list,
    // so the last one, font 4, has index 0.
    EXPECT_EQ(mManager->windowControllers()[0]->fontProxy()->coreAgentID(), 4u);
}

TEST_F(FloatingPreviewsTest, DropsShowHiddenPreviewsAndUnmergeFirst)
{
    Drop({Font(1)}, {0, 0});
    Drop({Font(2)}, {400, 0});
    mManager->hideAll();
    EXPECT_EQ(mManager->countOfVisibleFloatingPreviews(), 0u);
    // One drop brings back the two hidden previews along with the new one, hence three.
    Drop({Font(3)}, {0, 400});
    EXPECT_EQ(mManager->countOfVisibleFloatingPreviews(), 3u);

    mManager->mergeAllToLargest();
    ASSERT_TRUE(mManager->merged());
    EXPECT_EQ(mManager->countOfVisibleFloatingPreviews(), 1u);
    Drop({Font(4)}, {600, 600});
    EXPECT_FALSE(mManager->merged());
    EXPECT_EQ(mManager->curMergedControllerIndex(), FloatingPreviewsManager::kNotFound);
    EXPECT_EQ(mManager->countOfVisibleFloatingPreviews(), 4u);
    // Merging had moved this window onto the stack; 400 shows that the drop gave it back its own
    // place, not merely its visibility.
    EXPECT_EQ(mManager->windowControllerForFontID(2)->window()->frame().x, 400);
}

TEST_F(FloatingPreviewsTest, MergingStacksAtTheLatestAndUnmergingRestores)
{
    Drop({Font(1)}, {10, 20}, {300, 60});
    Drop({Font(2)}, {500, 400}, {120, 90});
    Drop({Font(3)}, {200, 200}, {100, 50});
    // Copied before merging, because merging overwrites the frames of all three windows. The
    // expected 300 × 90 belongs to none of them: the width is font 1's and the height font 2's.
    const std::vector<SPreviewRect> before = {FrameOf(0), FrameOf(1), FrameOf(2)};
    mManager->mergeAllToLargest();
    // The latest window's top-left corner, the largest width and height.
    for (size_t index = 0; index < 3; ++index)
        EXPECT_EQ(FrameOf(index), (SPreviewRect{200, 200, 300, 90}));
    EXPECT_TRUE(WindowOf(0).visible);
    EXPECT_FALSE(WindowOf(1).visible);
    EXPECT_FALSE(WindowOf(2).visible);
    EXPECT_EQ(mManager->topMergedController(), mManager->windowControllers()[0].get());

    mManager->unmerge();
    for (size_t index = 0; index < 3; ++index)
    {
        EXPECT_EQ(FrameOf(index), before[index]);
        EXPECT_TRUE(WindowOf(index).visible);
    }
    EXPECT_EQ(mManager->topMergedController(), nullptr);
}

TEST_F(FloatingPreviewsTest, PagingThroughAMergedStackWraps)
{
    Drop({Font(1)}, {0, 0});
    Drop({Font(2)}, {0, 0});
    Drop({Font(3)}, {0, 0});
    mManager->next();  // not merged: nothing
    EXPECT_EQ(mManager->curMergedControllerIndex(), 0u);
    mManager->mergeAllToLargest();
    struct SStep
    {
        bool forward;
        size_t index;
    };
    // Going back from index 0 wraps to 2, and going forward from 2 wraps to 0. The last three
    // steps make a full round, and at each stop the other two windows must be hidden.
    for (const SStep step : {SStep{false, 2}, SStep{true, 0}, SStep{true, 1}, SStep{true, 2}, SStep{true, 0}})
    {
        step.forward ? mManager->next() : mManager->previous();
        EXPECT_EQ(mManager->curMergedControllerIndex(), step.index);
        EXPECT_EQ(mManager->curMergedIndexOneBased(), step.index + 1);
        for (size_t index = 0; index < 3; ++index)
            EXPECT_EQ(WindowOf(index).visible, index == step.index);
    }
}

TEST_F(FloatingPreviewsTest, ClosingTheShownWindowOfAStackShowsTheLast)
{
    Drop({Font(1)}, {0, 0});
    Drop({Font(2)}, {0, 0});
    Drop({Font(3)}, {0, 0});
    mManager->mergeAllToLargest();
    // With the newest first, index 2 is font 1, the very font deleted next. Two windows remain, so
    // the index has to drop to 1, which is font 2.
    mManager->previous();  // index 2, the last
    mManager->fontsDeleted({1});
    ASSERT_EQ(mManager->countOfFloatingPreviews(), 2u);
    EXPECT_EQ(mManager->curMergedControllerIndex(), 1u);
    EXPECT_TRUE(WindowOf(1).visible);
    EXPECT_EQ(mManager->topMergedController(), mManager->windowControllers()[1].get());
    EXPECT_EQ(mContent.fonts.count(1), 0u);

    // The close control closes its own window, or all of them while merged.
    mManager->unmerge();
    mManager->windowControllers()[0]->pressCloseControl(false);
    EXPECT_EQ(mManager->countOfFloatingPreviews(), 1u);
    Drop({Font(5)}, {0, 0});
    // The stack is no longer merged, yet both remaining windows close: with true, the control
    // closes them all by itself.
    mManager->windowControllers()[0]->pressCloseControl(true);
    EXPECT_EQ(mManager->countOfFloatingPreviews(), 0u);
    // The tick runs only while there are previews to watch.
    EXPECT_FALSE(mManager->tickRunning());
    EXPECT_TRUE(mContent.fonts.empty());
    mMainThread->RunPending();
}

TEST_F(FloatingPreviewsTest, ClickingBringsAWindowToTheFrontOfTheList)
{
    Drop({Font(1)}, {0, 0});
    Drop({Font(2)}, {0, 0});
    FloatingPreviewWindowController* older = mManager->windowControllerForFontID(1);
    // A press and a release with no movement in between make a click. It is the mouseUp count that
    // tells a single click from a double one.
    older->beginMoveOrTextDrag({5, 5}, false, false);
    older->mouseUp(1);
    EXPECT_EQ(mManager->windowControllers()[0].get(), older);
    EXPECT_FALSE(FloatingPreviewWindowController::transparentLock());

    // A double click sets the double-click size centred, high on its screen.
    older->beginMoveOrTextDrag({5, 5}, false, false);
    older->mouseUp(2);
    const SPreviewRect frame = older->window()->frame();
    EXPECT_DOUBLE_EQ(frame.width, 355.96);
    EXPECT_DOUBLE_EQ(frame.x, (1000 - 355.96) / 2);
    // On the 1000 × 800 screen the window's middle lands at 400 - 200 = 200, a quarter of the way
    // down, and its left edge at 322.02.
    EXPECT_DOUBLE_EQ(frame.y + frame.height / 2, 800 / 2 - 800 / 4);
}

// Both windows follow one drag, so the offset has to suit the whole group. It is shortened along
// the pointer's line, not clipped on each axis, which is why the expected values come from a
// common factor.
TEST_F(FloatingPreviewsTest, SynchronizedMovesStopWithinFivePointsOfTheEdge)
{
    // Two windows; a group move is good while every window shows 40 × 40
    // on the 1000 × 800 screen (the group no longer fits entirely).
    struct SCase
    {
        const char* name;
        SPreviewPoint mouse;
        // The largest offsets each axis allows on its own.
        SPreviewPoint limit;
    };
    // The front window limits the group: it can move at most 1000 - 40 - 400 = 560 to the right
    // and 800 - 40 - 400 = 360 down. Font 1 starts further left and higher and still has room
    // then.
    const std::vector<SCase> cases = {
        // The front window (at 400, 400) must keep 40 points on the screen.
        {"past the right edge", {1900, 420}, {1000 - 40 - 400, 800 - 40 - 400}},
        {"past the bottom edge", {510, 1600}, {1000 - 40 - 400, 800 - 40 - 400}},
        {"past both", {1800, 1500}, {1000 - 40 - 400, 800 - 40 - 400}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Without this, the drops would move the last row's windows, since fonts that already have
        // a preview get no new one.
        mManager->closeAll();
        Drop({Font(1)}, {100, 100}, {200, 50});
        Drop({Font(2)}, {400, 400}, {200, 50});
        // The second argument asks for the synchronized move; the third, used for text drags
        // elsewhere, stays false.
        mManager->windowControllers()[0]->beginMoveOrTextDrag({500, 400}, true, false);
        ASSERT_TRUE(mManager->synchronizedDragging());
        mManager->windowControllers()[0]->mouseDragged(c.mouse);
        const SPreviewRect moved = mManager->windowControllerForFontID(2)->window()->frame();
        const double dx = moved.x - 400;
        const double dy = moved.y - 400;
        // The most that is possible along the pointer's line, and no more.
        const double t = std::min((c.limit.x) / (c.mouse.x - 500), (c.limit.y) / (c.mouse.y - 400));
        const double bestX = (c.mouse.x - 500) * std::min(t, 1.0);
        const double bestY = (c.mouse.y - 400) * std::min(t, 1.0);
        // The upper bounds allow for rounding only, because going past them would take the window
        // too far off the screen. Stopping up to 5 short is accepted.
        EXPECT_LE(dx, bestX + 1e-9);
        EXPECT_LE(dy, bestY + 1e-9);
        EXPECT_GE(dx, bestX - 5);
        EXPECT_GE(dy, bestY - 5);
        // The other window moves by the same offset, so the two stay 300 apart.
        EXPECT_EQ(mManager->windowControllerForFontID(1)->window()->frame().x, 100 + dx);
        mManager->windowControllers()[0]->mouseUp(1);
        EXPECT_FALSE(mManager->synchronizedDragging());
    }
}

TEST_F(FloatingPreviewsTest, MovesAndResizesKeepTheirLimits)
{
    const SPreviewRect screen{0, 0, 1000, 800};
    // Upwards the top edge stops at the visible area; sideways it is free.
    EXPECT_EQ(FloatingPreviewWindowController::movedFrame({100, 100, 200, 50}, {50, 20}, {10, 40}, screen),
              (SPreviewRect{40, 0, 200, 50}));
    EXPECT_EQ(FloatingPreviewWindowController::movedFrame({100, 100, 200, 50}, {-300, 900}, {10, 40}, screen),
              (SPreviewRect{-310, 860, 200, 50}));
    // The pointer asks for 10 × 5 and gets the smallest size, 80 × 30. In the second case the grip
    // offset is added: 395 + 5 - 100 = 300 and 190 + 10 - 100 = 100.
    EXPECT_EQ(FloatingPreviewWindowController::resizedFrame({100, 100, 200, 50}, {110, 105}, {0, 0}),
              (SPreviewRect{100, 100, 80, 30}));
    EXPECT_EQ(FloatingPreviewWindowController::resizedFrame({100, 100, 200, 50}, {395, 190}, {5, 10}),
              (SPreviewRect{100, 100, 300, 100}));
}

// Follows the background's alpha in steps of 50 ms. A fade reversed partway goes on from the
// present value, except that a fade out starts at 0.8 at most and a fade in at 0.2 at least.
TEST_F(FloatingPreviewsTest, FadesTurnMidwayAtTheirLimits)
{
    Drop({Font(1)}, {0, 0});
    FloatingPreviewWindowController& controller = *mManager->windowControllers()[0];
    // Made away from the pointer: fading out from 0 ends at once.
    EXPECT_EQ(controller.fadeState(), FloatingPreviewWindowController::kFade_Idle);
    EXPECT_TRUE(controller.transparent());

    controller.makeOpaque();
    Step(50 * 3);
    EXPECT_NEAR(controller.backgroundAlpha(), 0.4, 1e-5);
    Step(50 * 12);
    EXPECT_FLOAT_EQ(controller.backgroundAlpha(), 1.0f);
    EXPECT_EQ(controller.fadeState(), FloatingPreviewWindowController::kFade_Idle);
    EXPECT_FALSE(controller.transparent());

    controller.makeTransparent();
    Step(50);
    EXPECT_NEAR(controller.backgroundAlpha(), 0.8, 1e-5);
    // Turned while high: a fade in from 0.8 goes on from there...
    controller.makeOpaque();
    EXPECT_NEAR(controller.backgroundAlpha(), 0.8, 1e-5);
    Step(50);
    // ...and a fade out from 0.9 starts no higher than 0.8.
    controller.makeTransparent();
    EXPECT_NEAR(controller.backgroundAlpha(), 0.8, 1e-5);
    // Seven steps of 0.1 take 0.8 down to 0.1. The values are sums of float steps, so they are
    // compared with a tolerance.
    Step(50 * 7);
    EXPECT_NEAR(controller.backgroundAlpha(), 0.1, 1e-5);
    // Turned while low: the fade in starts no lower than 0.2.
    controller.makeOpaque();
    EXPECT_NEAR(controller.backgroundAlpha(), 0.2, 1e-5);
    Step(50 * 12);
    EXPECT_FLOAT_EQ(controller.backgroundAlpha(), 1.0f);
    EXPECT_EQ(controller.fadeState(), FloatingPreviewWindowController::kFade_Idle);
}

TEST_F(FloatingPreviewsTest, OnlyTheFrontWindowUnderThePointerIsOpaque)
{
    Drop({Font(1)}, {100, 100}, {200, 50});
    Drop({Font(2)}, {150, 110}, {200, 50});
    FloatingPreviewWindowController* front = mManager->windowControllerForFontID(2);
    // The point lies in both windows: font 1 covers 100 to 300 by 100 to 150, font 2 covers 150 to
    // 350 by 110 to 160. Only the stacking can decide between them.
    mPlatform.mouse = {160, 120};
    // Called directly in place of waiting for the tick, so the choice is tested without fades or
    // time passing.
    mManager->updateWindowTransparenciesTimerMethod();
    EXPECT_EQ(mManager->controllerOfCurrentNonTransparentWindow(), front);
    // The real stacking decides, not the list: font 1 raised by the system.
    mManager->windowControllerForFontID(1)->window()->orderFront();
    mManager->updateWindowTransparenciesTimerMethod();
    EXPECT_EQ(mManager->controllerOfCurrentNonTransparentWindow(), mManager->windowControllerForFontID(1));
    EXPECT_EQ(front->fadeState(), FloatingPreviewWindowController::kFade_Out);
    // Nothing under the pointer: none is opaque.
    mPlatform.mouse = {900, 900};
    mManager->updateWindowTransparenciesTimerMethod();
    EXPECT_EQ(mManager->controllerOfCurrentNonTransparentWindow(), nullptr);
}

TEST_F(FloatingPreviewsTest, SeveralFontsDroppedUnderThePointerLeaveOneOpaqueWindow)
{
    // Set before the drop, so all three windows appear under the pointer and each could claim to
    // be the opaque one.
    mPlatform.mouse = {120, 120};
    Drop({Font(1), Font(2), Font(3)}, {100, 100}, {200, 50});
    FloatingPreviewWindowController* last = mManager->windowControllerForFontID(3);
    // The fade in never passes full opacity on its way.
    Step(50 * 9);
    EXPECT_LE(last->backgroundAlpha(), 1.0f);
    // Together with the nine steps above this makes 650 ms, enough for the last window to reach 1
    // and the other two to fall back to 0.
    Step(50 * 4);
    // The last one made is in front and the only one faded in.
    EXPECT_EQ(mManager->controllerOfCurrentNonTransparentWindow(), last);
    EXPECT_FLOAT_EQ(last->backgroundAlpha(), 1.0f);
    for (TUInt32 id : {1u, 2u})
    {
        FloatingPreviewWindowController* other = mManager->windowControllerForFontID(id);
        EXPECT_FLOAT_EQ(other->backgroundAlpha(), 0.0f) << id;
        EXPECT_TRUE(other->transparent()) << id;
    }
}

TEST_F(FloatingPreviewsTest, PressesActivateFavouriteAndPrepareTextDrags)
{
    Drop({Font(1, 0)}, {0, 0});
    Drop({Font(2, 4)}, {0, 0});
    mManager->windowControllerForFontID(1)->handleActivationClick(false);
    mManager->windowControllerForFontID(2)->handleActivationClick(false);
    // Alt on a permanent font asks for the temporary mode.
    mManager->windowControllerForFontID(2)->handleActivationClick(true);
    // A plain press turns mode 0 into a request for 3 and mode 4 into a request for 0. With Alt,
    // the font in mode 4 asks for 3 instead.
    EXPECT_EQ(mHost.activations, (std::vector<std::pair<TUInt32, TSInt32>>{{1, 3}, {2, 0}, {2, 3}}));
    mManager->windowControllerForFontID(1)->pressFavoriteButton();
    EXPECT_EQ(mHost.favorites, (std::vector<std::pair<TUInt32, bool>>{{1, true}}));

    // Shift-press: a text drag; only the inactive font is activated, for now.
    const size_t before = mHost.activations.size();
    // The drag needs an active font, so font 1, in mode 0, asks for mode 3 before it starts. Font
    // 2 is already in mode 4 and adds no request, which leaves one new entry in total.
    EXPECT_TRUE(mManager->windowControllerForFontID(1)->beginMoveOrTextDrag({1, 1}, false, true));
    EXPECT_TRUE(mManager->windowControllerForFontID(1)->isTextDragging());
    EXPECT_TRUE(FloatingPreviewWindowController::transparentLock());
    // Ends the first text drag before the second begins; the second one ends through mouseUp
    // instead.
    mManager->windowControllerForFontID(1)->textDragEnded();
    EXPECT_TRUE(mManager->windowControllerForFontID(2)->beginMoveOrTextDrag({1, 1}, false, true));
    mManager->windowControllerForFontID(2)->mouseUp(1);
    ASSERT_EQ(mHost.activations.size(), before + 1);
    EXPECT_EQ(mHost.activations.back(), (std::pair<TUInt32, TSInt32>{1, 3}));
    // Without the preview text the text drag cannot start.
    mContent.fonts.erase(2);
    EXPECT_FALSE(mManager->windowControllerForFontID(2)->beginMoveOrTextDrag({1, 1}, false, true));
}
