// The similar-font view against a fake search, host and panel: the stored
// settings, the relevance limits, when a search runs again, the header, the
// reactions to library, set and font changes, the matched font's updates,
// teardown, and the panel's layout table.

#include <gtest/gtest.h>

#include "GUserDefaults.h"
#include "KinseekerController.h"
#include "KinseekerFakes.h"
#include "UiTestSupport.h"

using namespace KinseekerFakes;

namespace
{
// Builds the controller on fresh fakes for each test. mStrings and mMainThread come from
// UiServicesTest; delayed calls run when a test advances mMainThread and runs what is pending.
class KinseekerControllerTest : public UiServicesTest
{
protected:
    void SetUp() override
    {
        UiServicesTest::SetUp();
        // The standard defaults are shared by the tests. A slider value of 70 left by one would
        // otherwise replace the first-use value of 50 in the next.
        for (const char* key : {KinseekerController::kAccuracySliderValueKey, KinseekerController::kStyleStateKey,
                                KinseekerController::kClassificationStateKey})
            (void)GUserDefaults::Standard().Remove(key);
        // {0} takes the matched font's name and {1} the number of results, so two results for
        // mFont read "2 like Matched Sans".
        mStrings->Set("Localizable", KinseekerController::kHeaderSingleKey, "Like {0}");
        mStrings->Set("Localizable", KinseekerController::kHeaderPluralKey, "{1} like {0}");
        mStrings->Set("Localizable", KinseekerController::kOpenTitleKey, "Similar Fonts");
        mStrings->Set("Localizable", KinseekerController::kCloseTitleKey, "Close Similar Fonts");
        mController = std::make_unique<KinseekerController>(mHost, mView);
        mController->awakeFromNib();
        mController->updateMenuItem(&mItem, true);
        mHost.answer = [](const SSearch&) { return IKinseekerHost::TFonts{Font(11, "B"), Font(12, "C")}; };
    }
    void TearDown() override
    {
        // Without this the controller would live until the fixture's members are destroyed, which
        // is after UiServicesTest::TearDown has run.
        mController.reset();
        UiServicesTest::TearDown();
    }

    // Enters for the font and ends the show animation.
    void Enter(const std::shared_ptr<FontProxy>& font)
    {
        mController->enterKinseeker(font);
        // The first show animation to end in a test starts a second search. One Enter therefore
        // leaves two searches recorded, which is why tests take the count afterwards as their base
        // and do not assume one.
        EndAnimation();
    }
    // The frames reach their targets before the controller is told, so animationDidEnd sees a view
    // at rest. Tests that need something to happen between the two steps call them separately.
    void EndAnimation()
    {
        mView.FinishAnimation();
        mController->animationDidEnd();
    }
    // Tests check the effects right after this returns, so they rely on delivery during the post.
    // The null default sender is one the controller does not take for the bridge.
    void Post(const char* name, const GDictionaryPtr& userInfo, const void* sender = nullptr)
    {
        GNotification notification;
        notification.name = name;
        notification.sender = sender;
        notification.userInfo = userInfo;
        GNotificationCenter::Default().Post(notification);
    }
    static GDictionaryPtr With(const char* key, GDictValue value)
    {
        GDictionaryPtr info = GDictionary::Make();
        info->Set(key, std::move(value));
        return info;
    }
    static GDictValue Ids(std::vector<TUInt32> ids)
    {
        std::vector<GDictValue> values;
        for (const TUInt32 id : ids)
            values.push_back(GDictValue::UInt32(id));
        return GDictValue::Array(std::move(values));
    }

    // The controller is built from mHost and mView and is declared after them, so it would also be
    // destroyed before them by member order alone.
    FakeHost mHost;
    FakePanelView mView;
    FakeMenuItem mItem;
    std::unique_ptr<KinseekerController> mController;
    const std::shared_ptr<FontProxy> mFont = Font(10, "Matched Sans");
};

TEST_F(KinseekerControllerTest, FirstUseStoresFiftyKeepsTheCheckBoxesAndShowsTheResults)
{
    // Enter is not used here, as ending the animation would add a second search and exactly one is
    // expected below.
    mController->enterKinseeker(mFont);

    EXPECT_TRUE(mController->isShowingKinseeker());
    EXPECT_EQ(mView.slider, 50);
    EXPECT_TRUE(GUserDefaults::Standard().HasStoredValue(KinseekerController::kAccuracySliderValueKey));
    EXPECT_EQ(GUserDefaults::Standard().GetInteger(KinseekerController::kAccuracySliderValueKey), 50);
    // The check boxes have no stored state yet, so the search below uses what the view already
    // shows: style 0 and classification 1.
    EXPECT_FALSE(GUserDefaults::Standard().HasStoredValue(KinseekerController::kStyleStateKey));
    ASSERT_EQ(mHost.searches.size(), 1u);
    const SSearch& search = mHost.searches[0];
    EXPECT_EQ(search.fontID, 10u);
    EXPECT_EQ(search.workgroupID, 7u);
    EXPECT_EQ(search.minimumRelevance, 50);
    EXPECT_FALSE(search.style);
    EXPECT_TRUE(search.classification);
    EXPECT_EQ(search.codepoints, "Hamburgefonstiv");
    EXPECT_EQ(mHost.uses, 1);
    EXPECT_EQ(mHost.cancelFind, 1);
    EXPECT_EQ(mView.header, "2 like Matched Sans");
    EXPECT_EQ(mItem.title, "Similar Fonts");
    EXPECT_EQ(mItem.action, "kinseeker:");
    ASSERT_EQ(mHost.handedOver.size(), 1u);
    EXPECT_EQ(mHost.handedOver[0].first, (std::vector<TUInt32>{11, 12}));
    // The second value is scrollToTop: a new result list starts at its top.
    EXPECT_TRUE(mHost.handedOver[0].second);
    EXPECT_EQ(mView.animations, 1);
    EXPECT_EQ(mView.animationSeconds, 0.25);
    EXPECT_EQ(mController->currentKinseeker(), mFont);
    EXPECT_EQ(mView.matchedFonts.back(), 10u);

    // Stored switches are put back on the next entry.
    mController->exitKinseeker();
    (void)GUserDefaults::Standard().SetInteger(KinseekerController::kStyleStateKey, 1);
    (void)GUserDefaults::Standard().SetInteger(KinseekerController::kClassificationStateKey, 0);
    (void)GUserDefaults::Standard().SetInteger(KinseekerController::kAccuracySliderValueKey, 70);
    // The three values were changed behind the controller's back while the mode was off, so the
    // view can show them only if the entry reads the defaults again.
    mController->enterKinseeker(mFont);
    EXPECT_EQ(mView.style, 1);
    EXPECT_EQ(mView.classification, 0);
    EXPECT_TRUE(mHost.searches.back().style);
    EXPECT_FALSE(mHost.searches.back().classification);
    EXPECT_EQ(mHost.searches.back().minimumRelevance, 70);
}

TEST_F(KinseekerControllerTest, TheMinimumRelevanceIsKeptBetweenTenAndNinety)
{
    Enter(mFont);
    // Each slider value differs from the one before it, starting from the stored 50. An unchanged
    // integer would run no search, and back() would then show the previous row's search.
    const struct
    {
        double slider;
        double relevance;
    } cases[] = {{95, 90}, {3, 10}, {90, 90}, {10, 10}, {42, 42}};
    for (const auto& c : cases)
    {
        mView.slider = c.slider;
        mController->accuracySliderChanged();
        // back() on an empty vector is undefined, so the test stops here if nothing was searched.
        ASSERT_FALSE(mHost.searches.empty());
        EXPECT_EQ(mHost.searches.back().minimumRelevance, c.relevance) << c.slider;
        // The limit applies to the search alone. At 95 the search asks for 90, but 95 is stored,
        // so the slider returns to where the user left it.
        EXPECT_EQ(GUserDefaults::Standard().GetInteger(KinseekerController::kAccuracySliderValueKey),
                  static_cast<TSInt64>(c.slider));
    }
}

TEST_F(KinseekerControllerTest, OnlyAChangedSliderIntegerSearchesWhileCheckBoxesAlwaysDo)
{
    Enter(mFont);
    const size_t before = mHost.searches.size();
    // The view's integer value drops the fraction, so 50.7 compares equal to the stored 50.
    mView.slider = 50.7;  // still 50
    mController->accuracySliderChanged();
    EXPECT_EQ(mHost.searches.size(), before);

    mView.slider = 51;
    mController->accuracySliderChanged();
    EXPECT_EQ(mHost.searches.size(), before + 1);

    // Unchanged state, stored and searched again all the same.
    mController->styleCheckboxChanged();
    EXPECT_EQ(mHost.searches.size(), before + 2);
    EXPECT_EQ(GUserDefaults::Standard().GetInteger(KinseekerController::kStyleStateKey), 0);
    mView.classification = 0;
    mController->classificationCheckboxChanged();
    EXPECT_EQ(mHost.searches.size(), before + 3);
    EXPECT_FALSE(mHost.searches.back().classification);
    EXPECT_EQ(GUserDefaults::Standard().GetInteger(KinseekerController::kClassificationStateKey), 0);
    // Every search counts a use.
    EXPECT_EQ(mHost.uses, static_cast<int>(before) + 3);
}

TEST_F(KinseekerControllerTest, HeadersCountTheResultAndAFailedSearchKeepsTheList)
{
    // Platform type 0 in place of the helper's default 2: the entry runs no search, hands over the
    // font itself as the only row and uses the singular header.
    const auto windowsOnly = Font(20, "Mac Only", 0);
    mController->enterKinseeker(windowsOnly);
    EXPECT_TRUE(mHost.searches.empty());
    EXPECT_EQ(mView.header, "Like Mac Only");
    ASSERT_EQ(mHost.handedOver.size(), 1u);
    EXPECT_EQ(mHost.handedOver[0].first, std::vector<TUInt32>{20});
    mController->exitKinseeker();

    const struct
    {
        std::optional<size_t> results;
        const char* header;
    } cases[] = {{0, "0 like Matched Sans"},
                 {1, "Like Matched Sans"},
                 {2, "2 like Matched Sans"},
                 {std::nullopt, "0 like Matched Sans"}};
    for (const auto& c : cases)
    {
        // The lambda refers to the current row, which lives as long as cases does, and each turn
        // installs a new answer before it enters.
        mHost.answer = [&c](const SSearch&) -> std::optional<IKinseekerHost::TFonts>
        {
            if (!c.results)
                return std::nullopt;
            IKinseekerHost::TFonts fonts;
            for (size_t i = 0; i < *c.results; ++i)
                fonts.push_back(Font(static_cast<TUInt32>(30 + i), "R"));
            return fonts;
        };
        const size_t handed = mHost.handedOver.size();
        // The show animation is not ended in this loop, so the extra search of the first show
        // cannot add a second handover to the count below.
        mController->enterKinseeker(mFont);
        EXPECT_EQ(mView.header, c.header);
        // An empty result and a failed search share the header with 0 but differ here: the empty
        // result is handed over as an empty list, while nullopt hands over nothing and leaves the
        // former rows.
        EXPECT_EQ(mHost.handedOver.size(), handed + (c.results ? 1 : 0));
        mController->exitKinseeker();
    }
}

TEST_F(KinseekerControllerTest, LibrarySelectionSearchesAgainOnlyForAnotherLibrary)
{
    Enter(mFont);
    const size_t before = mHost.searches.size();
    const auto select = [this](TUInt32 id)
    {
        // The host's library changes before the post, so a search started by the notification
        // already finds the new one.
        mHost.workgroup = Library(id);
        Post(KinseekerController::kWorkgroupSelectedNotification,
             With(KinseekerController::kSelectedWorkgroupsKey,
                  GDictValue::Array({GDictValue::Object(std::static_pointer_cast<GItem>(Library(3))),
                                     GDictValue::Object(std::static_pointer_cast<GItem>(Library(id)))})));
    };
    // Library 7 is the one already searched. The message also carries library 3, so another
    // library merely being in the selection does not count. The library objects are new, so they
    // have to be compared by id.
    select(7);
    EXPECT_EQ(mHost.searches.size(), before);
    select(8);
    ASSERT_EQ(mHost.searches.size(), before + 1);
    EXPECT_EQ(mHost.searches.back().workgroupID, 8u);

    // Membership changes of the searched library search again; others not.
    Post(KinseekerController::kFontWorkgroupRelationshipChangedNotification,
         With(KinseekerController::kFontWorkgroupIDKey, GDictValue::UInt32(7)));
    // Library 8 has been the searched one since select(8), so a change in 7 no longer matters.
    EXPECT_EQ(mHost.searches.size(), before + 1);
    Post(KinseekerController::kFontWorkgroupRelationshipChangedNotification,
         With(KinseekerController::kFontWorkgroupIDKey, GDictValue::UInt32(8)));
    EXPECT_EQ(mHost.searches.size(), before + 2);
}

TEST_F(KinseekerControllerTest, DeletionsCloseOrOnlyLayOut)
{
    // Observed from before the entry, so the single reload expected further down also shows that
    // neither the entry nor the deletion of font 12 posted one.
    const auto reloads = Observe(KinseekerController::kReloadFontsInFontPaneNotification);
    Enter(mFont);
    const size_t searches = mHost.searches.size();

    // Another shown result: laid out again, nothing searched.
    const int frames = mView.setFramesCalls;
    // Font 12 counts as shown because the fake host reports the ids last handed over to it. The
    // matched font is 10, so the mode stays on.
    Post(KinseekerController::kFontsDeletedNotification, With(KinseekerController::kDeletedFontIDsKey, Ids({12})));
    EXPECT_TRUE(mController->isShowingKinseeker());
    EXPECT_EQ(mHost.searches.size(), searches);
    EXPECT_EQ(mView.setFramesCalls, frames + 1);

    // A library deleted by someone else than the bridge is not heard.
    Post(KinseekerController::kWorkgroupDeletedNotification,
         With(KinseekerController::kDeletedWorkgroupIDKey, GDictValue::UInt32(7)));
    EXPECT_TRUE(mController->isShowingKinseeker());
    // Sender and id must both fit. The post before had the right library but no sender; this one
    // has the right sender but library 9, while 7 was searched.
    Post(KinseekerController::kWorkgroupDeletedNotification,
         With(KinseekerController::kDeletedWorkgroupIDKey, GDictValue::UInt32(9)), &mHost.bridgeToken);
    EXPECT_TRUE(mController->isShowingKinseeker());
    Post(KinseekerController::kWorkgroupDeletedNotification,
         With(KinseekerController::kDeletedWorkgroupIDKey, GDictValue::UInt32(7)), &mHost.bridgeToken);
    EXPECT_FALSE(mController->isShowingKinseeker());
    ASSERT_EQ(reloads->size(), 1u);
    // The reload goes out under the bridge's token and not under the controller's own address, so
    // observers that filter by that sender receive it.
    EXPECT_EQ((*reloads)[0].sender, &mHost.bridgeToken);
    EXPECT_EQ(mController->currentKinseeker(), nullptr);
    EXPECT_EQ(mItem.action, "kinseeker:");
    EndAnimation();

    // The matched font deleted, before a shown result: closed, and the
    // later id does not lay the panel out as shown again.
    Enter(mFont);
    const int animations = mView.animations;
    // The order of the ids matters. 10 closes the mode, and if the handler then treated 11 as a
    // shown result it would lay the panel out as open again. The one additional animation is the
    // hide.
    Post(KinseekerController::kFontsDeletedNotification, With(KinseekerController::kDeletedFontIDsKey, Ids({10, 11})));
    EXPECT_FALSE(mController->isShowingKinseeker());
    EXPECT_EQ(mView.animations, animations + 1);
    mView.FinishAnimation();
    mHost.animating = false;
    // Gives a show that might still be waiting its chance to run before the hidden state is
    // checked.
    mMainThread->Advance(20);
    mMainThread->RunPending();
    EXPECT_FALSE(mController->isKinseekerVisible());
    // Shown, the panel starts at 500 - 144 + 1 = 357. Hidden, it keeps its height and moves up by
    // 144 to 501, just above the parent's upper edge at 500.
    EXPECT_EQ(mView.panel.y, 357 + 144);

    // A selected set closes.
    Enter(mFont);
    // The empty dictionary is enough; the closing does not depend on which set was selected.
    Post(KinseekerController::kSetSelectedNotification, GDictionary::Make());
    EXPECT_FALSE(mController->isShowingKinseeker());
}

TEST_F(KinseekerControllerTest, UpdatesOfAnotherFontChangeNothing)
{
    Enter(mFont);
    const size_t shown = mView.matchedFonts.size();
    mController->updateKinseekerView(Font(99, "Other"), true);
    EXPECT_EQ(mView.matchedFonts.size(), shown);
    EXPECT_EQ(mController->currentKinseeker(), mFont);

    // The same font as a new object replaces nothing but is shown again.
    const auto updated = Font(10, "Matched Sans");
    mController->updateKinseekerView(updated, true);
    EXPECT_EQ(mView.matchedFonts.size(), shown + 1);
    // This compares pointers. The update was recognized as the same font although it is another
    // object, and the controller still holds the first one.
    EXPECT_EQ(mController->currentKinseeker(), mFont);

    // No font: a redraw only, or a layout.
    mController->updateKinseekerView(nullptr, true);
    EXPECT_EQ(mView.matchedRedisplays, 1);

    // While the mode is off nothing follows.
    mController->exitKinseeker();
    EndAnimation();
    mController->updateKinseekerView(nullptr, true);
    EXPECT_EQ(mView.matchedRedisplays, 1);
}

TEST_F(KinseekerControllerTest, TeardownCancelsEveryDelayedCall)
{
    Enter(mFont);
    // With views moving and the mouse button down the calls below cannot act at once and have to
    // wait as delayed calls. They cover a show with and without a duration, a hide and the wait
    // for the button.
    mHost.animating = true;
    mHost.mouseDown = true;
    mController->showContainerViewWithAnimation(0.25);
    mController->showContainerViewWithAnimation(std::nullopt);
    mController->hideContainerViewWithAnimation(0.25);
    mController->delayedShowContainerViewWithAnimationUntilMouseUp();
    // Proves that something is pending; without it, the -1 after teardown would also hold if
    // nothing had ever been scheduled.
    EXPECT_GE(mMainThread->GetMsUntilNextDelayed(), 0);
    mController->prepareToBeDeallocated();
    EXPECT_EQ(mMainThread->GetMsUntilNextDelayed(), -1);
}

// ---- The panel's layout ----

TEST_F(KinseekerControllerTest, PanelHeights)
{
    // The panel takes the height it wants, 144 with a match, but at most half of the parent's
    // height. A visible font list first takes off its minimum: (500 - 100) / 2 = 200 leaves room
    // for 144, (300 - 100) / 2 = 100 does not.
    const struct
    {
        double parent;
        bool fontList;
        float minimum;
        bool matched;
        float height;
    } cases[] = {
        {500, false, 0, true, 144},   // 80 + 24 + 40; half is 250
        {200, false, 0, true, 100},   // half the area
        {300, true, 100, true, 100},  // (300 - 100) / 2
        {500, true, 100, true, 144},  // the minimum taken off, still room
        {500, false, 0, false, 60},   // no match: the controls' height
    };
    for (const auto& c : cases)
    {
        // A new host, view and controller per row, so no frame or flag of an earlier layout
        // carries over. The controller comes last and is destroyed first.
        FakeHost host;
        FakePanelView view;
        host.fontListShowing = c.fontList;
        host.fontListMinimum = c.minimum;
        view.parent = {0, 0, 600, c.parent};
        view.list = {0, 0, 600, c.parent};
        view.panel = {0, c.parent, 600, 60};
        KinseekerController controller(host, view);
        controller.awakeFromNib();
        if (c.matched)
            controller.setCurrentFontProxyMatch(mFont);
        // Without a duration the frames are set at once, so they can be compared without ending an
        // animation.
        controller.showContainerViewWithAnimation(std::nullopt);
        // The panel starts one point above the end of the list. For 500 and 144 the list is 356
        // high and the panel begins at 357.
        EXPECT_EQ(view.panel, (SPreviewRect{0, c.parent - c.height + 1, 600, c.height})) << c.parent;
        EXPECT_EQ(view.list, (SPreviewRect{0, 0, 600, c.parent - c.height})) << c.parent;
        EXPECT_TRUE(controller.isKinseekerVisible());
        // Showing the container does not enter the mode. It is visible, yet it reports a height
        // only after enterKinseeker, as the resize test shows with 144.
        EXPECT_EQ(controller.currentUIHeight(), 0);  // mode off
    }
}

TEST_F(KinseekerControllerTest, SmallChangesApplyAtOnceFourPointsAnimate)
{
    mController->setCurrentFontProxyMatch(mFont);
    // The new list height is 500 - 144 = 356.
    for (const auto& [current, animates] :
         {std::pair{359.9, false}, std::pair{360.0, true}, std::pair{352.1, false}, std::pair{352.0, true}})
    {
        // The distance to 356 decides, in both directions: 359.9 and 352.1 are 3.9 away and are
        // set directly, 360 and 352 are exactly 4 away and animate.
        mView.list.height = current;
        const int animations = mView.animations;
        const int frames = mView.setFramesCalls;
        mController->showContainerViewWithAnimation(0.25);
        EXPECT_EQ(mView.animations, animations + (animates ? 1 : 0)) << current;
        EXPECT_EQ(mView.setFramesCalls, frames + (animates ? 0 : 1)) << current;
        // Clears the animating flag for the next row. The list height this may restore is
        // overwritten at the top of the loop.
        mView.FinishAnimation();
    }
}

TEST_F(KinseekerControllerTest, ShowsWhileViewsMoveWaitAndLeaveOnePendingCall)
{
    mController->setCurrentFontProxyMatch(mFont);
    mHost.animating = true;
    // The views are moving, so this show becomes a delayed call that looks again later.
    mController->showContainerViewWithAnimation(0.25);
    for (int step = 0; step < 10; ++step)
    {
        mMainThread->Advance(10);
        mMainThread->RunPending();
        // Asked again meanwhile, with the same and with no duration.
        mController->showContainerViewWithAnimation(0.25);
        // Adding both counters catches a layout of either kind, animated or direct.
        EXPECT_EQ(mView.animations + mView.setFramesCalls, 0);
    }
    mMainThread->Advance(5);
    mMainThread->RunPending();
    EXPECT_EQ(mView.animations + mView.setFramesCalls, 0);
    mHost.animating = false;
    mMainThread->Advance(10);
    mMainThread->RunPending();
    // The repeated requests above have merged into one. Had each kept its own delayed call,
    // several layouts would follow now or in the 100 ms below.
    EXPECT_EQ(mView.animations, 1);
    mMainThread->Advance(100);
    mMainThread->RunPending();
    EXPECT_EQ(mView.animations, 1);
    EXPECT_EQ(mView.setFramesCalls, 0);
    // -1 means no delayed call is left, so the waiting call does not keep rescheduling itself once
    // it has run.
    EXPECT_EQ(mMainThread->GetMsUntilNextDelayed(), -1);
}

TEST_F(KinseekerControllerTest, OnlyTheFirstShowAnimationSearchesAgain)
{
    (void)GUserDefaults::Standard().SetInteger(KinseekerController::kAccuracySliderValueKey, 64);
    mController->enterKinseeker(mFont);
    EXPECT_EQ(mHost.searches.size(), 1u);
    mView.slider = 20;  // as a slider that had not taken its value yet
    EndAnimation();
    EXPECT_TRUE(mController->performedSliderRequery());
    ASSERT_EQ(mHost.searches.size(), 2u);
    // 64 and not 20: the extra search takes the stored value, whatever the slider shows at that
    // moment.
    EXPECT_EQ(mHost.searches[1].minimumRelevance, 64);
    EXPECT_EQ(mView.sliderRedraws, 1);

    mController->exitKinseeker();
    EndAnimation();
    Enter(mFont);
    // Two searches from the first entry and one from the second, whose animation end adds none.
    EXPECT_EQ(mHost.searches.size(), 3u);
    EXPECT_EQ(mView.sliderRedraws, 1);
}

TEST_F(KinseekerControllerTest, AResizeDuringTheAnimationLaysOutAtOnce)
{
    // The first show's extra search is over.
    Enter(mFont);
    mController->exitKinseeker();
    EndAnimation();
    mController->enterKinseeker(mFont);
    // animationDidEnd is held back here, unlike in EndAnimation, so that the parent can change
    // between the last frame and the controller's reaction.
    mView.FinishAnimation();
    // The window grew meanwhile.
    mView.parent = {0, 0, 700, 520};
    const int frames = mView.setFramesCalls;
    mController->animationDidEnd();
    EXPECT_EQ(mView.setFramesCalls, frames + 1);
    // The animation ended on frames for a height of 500. The new layout gives 520 - 144 + 1 = 377
    // for the panel and 376 for the list; half of 520 is 260, so the height stays 144.
    EXPECT_EQ(mView.panel, (SPreviewRect{0, 520 - 144 + 1, 700, 144}));
    EXPECT_EQ(mView.list, (SPreviewRect{0, 0, 700, 520 - 144}));
    EXPECT_EQ(mController->currentUIHeight(), 144);

    // Hidden and resized: hidden again at once to the whole area.
    mController->exitKinseeker();
    mView.FinishAnimation();
    mView.parent = {0, 0, 640, 480};
    mController->animationDidEnd();
    EXPECT_EQ(mView.list, (SPreviewRect{0, 0, 640, 480}));
    EXPECT_EQ(mController->currentUIHeight(), 0);
}

TEST_F(KinseekerControllerTest, APendingConfigurationToggleIsApplied)
{
    // The toggle's sender is compared as a raw address. A base class pointer can differ from the
    // object's own address, so the cast to IKinseekerPane has to come before the one to void.
    const void* self = static_cast<const IKinseekerPane*>(mController.get());
    mHost.configPanelShowing = true;
    mController->enterKinseeker(mFont);  // animated: waits for the end
    EXPECT_TRUE(mHost.configToggles.empty());
    EXPECT_TRUE(mController->togglePreviewConfigPending());
    EndAnimation();
    ASSERT_EQ(mHost.configToggles.size(), 1u);
    EXPECT_EQ(mHost.configToggles[0], self);

    // A hide without animation applies it at once.
    mHost.configPanelShowing = true;
    // The fake host turned its flag off with the first toggle, so it had to be set again above for
    // this hide to find the configuration panel open.
    mController->hideContainerViewWithAnimation(std::nullopt);
    EXPECT_EQ(mHost.configToggles.size(), 2u);
    EXPECT_FALSE(mController->togglePreviewConfigPending());
    // Hiding the container also ends the mode, without a call to exitKinseeker.
    EXPECT_FALSE(mController->isShowingKinseeker());
    EXPECT_EQ(mView.list, (SPreviewRect{0, 0, 600, 500}));
}

TEST_F(KinseekerControllerTest, AShowInsideAShowDoesNothing)
{
    mController->setCurrentFontProxyMatch(mFont);
    int nested = 0;
    // The controller hides the preview header in the middle of a show, so this hook asks for
    // another show while the first is still running.
    mHost.onHideHeader = [&]
    {
        ++nested;
        mController->showContainerViewWithAnimation(std::nullopt);
    };
    mController->showContainerViewWithAnimation(std::nullopt);
    // One call means that the inner show returned before it reached the header. Without that guard
    // the hook would call itself without end.
    EXPECT_EQ(nested, 1);
    EXPECT_EQ(mView.setFramesCalls, 1);
    // The flag is cleared at the end: the next show runs.
    mHost.onHideHeader = nullptr;
    mController->showContainerViewWithAnimation(std::nullopt);
    EXPECT_EQ(mView.setFramesCalls, 2);
}
}  // namespace
