// The attributes pane's states over the selected fonts, its coalescing,
// busy indicator, reloads and teardown.

#include <thread>

#include "GUserDefaults.h"

#include "InfoTestSupport.h"

namespace
{
// Checks how the pane turns the cached fonts of a selection into row states, and when it does or
// skips that work. Tests select fonts, let the queued steps run, and read the states from the pane
// and the counters from the fake host and view. Deferred work is timed by the fake main thread,
// which moves on when a test calls Advance and then RunPending. The keywords Alpha, Beta and Gamma
// are shown from the start, so a test on another type switches the popup itself.
class AttributePaneStatesTest : public AttributePaneTest
{
protected:
    void SetUp() override
    {
        AttributePaneTest::SetUp();
        mPane->awakeFromNibEarly();
        ShowKeywords();
    }
};

TEST_F(AttributePaneStatesTest, RowStatesFollowTheSelectedFonts)
{
    struct SCase
    {
        const char* name;
        TSInt32 type;
        // Fonts: keyword ids, style ids, classification; cached in the bridge or not.
        struct SFont
        {
            std::set<TUInt32> keywords;
            TUInt32 classification;
            // False leaves the font selected but unknown to the host's cache.
            bool inCache;
        };
        std::vector<SFont> fonts;
        bool asFamilies;
        std::map<TSInt64, AttributeInfoController::ERowState> expected;  // row -> state
    };
    using S = AttributeInfoController;
    // A row is on when all counted fonts carry the attribute, mixed when some do, off when none
    // does. In the first case keyword 1 is on two of three fonts and keyword 2 on one, so both are
    // mixed. A font missing from the cache leaves the total as well, so two of two gives on. A
    // cached font without a classification stays in the total, so two of three gives mixed.
    const SCase cases[] = {
        {"two of three carry it: mixed",
         kAttributeType_Keyword,
         {{{1}, 0, true}, {{1, 2}, 0, true}, {{}, 0, true}},
         false,
         {{0, S::kRowState_Mixed}, {1, S::kRowState_Mixed}, {2, S::kRowState_Off}}},
        {"all carry it: on",
         kAttributeType_Keyword,
         {{{1}, 0, true}, {{1}, 0, true}, {{1, 3}, 0, true}},
         false,
         {{0, S::kRowState_On}, {2, S::kRowState_Mixed}}},
        {"none carries it: off",
         kAttributeType_Keyword,
         {{{}, 0, true}, {{}, 0, true}},
         false,
         {{0, S::kRowState_Off}}},
        {"a font missing from the cache is not counted",
         kAttributeType_Keyword,
         {{{1}, 0, true}, {{1}, 0, true}, {{}, 0, false}},
         false,
         {{0, S::kRowState_On}}},
        {"a single-valued type counts each font once, none adds nothing",
         kAttributeType_Classification,
         {{{}, 11, true}, {{}, 11, true}, {{}, 0, true}},
         false,
         {{0, S::kRowState_Mixed}, {1, S::kRowState_Off}}},
        {"families count over all their fonts",
         kAttributeType_Keyword,
         {{{1}, 0, true}, {{1}, 0, true}, {{1, 2}, 0, true}},
         true,
         {{0, S::kRowState_On}, {1, S::kRowState_Mixed}}},
    };
    mHost->SetList(kAttributeType_Classification,
                   {MakeAttribute<ClassificationProxy>(11, "Serif"), MakeAttribute<ClassificationProxy>(12, "Sans")});
    ASSERT_TRUE(mPane->reloadAttributeArrayDataForType(kAttributeType_Classification));
    // Runs on across the cases: a selection of the same font identifiers is not counted again, so
    // reused ones could leave the states of the case before.
    TUInt32 nextID = 100;
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        mView.popup = c.type;
        mPane->saveCurrentAttributeMenu();
        TMainWindowItemList selection;
        std::vector<std::shared_ptr<FontProxy>> fonts;
        for (const auto& spec : c.fonts)
        {
            auto font = MakeFont(nextID++, spec.keywords, {}, spec.classification);
            if (spec.inCache)
                mHost->Cache(font);
            fonts.push_back(font);
        }
        if (c.asFamilies)
        {
            // Splits the three fonts into a family of two and a family of one. Keyword 1 is on
            // three of three fonts; keyword 2 is on the single font of the second family, one of
            // three, and so mixed.
            auto first = std::make_shared<FamilyProxy>();
            first->setCoreAgentID(nextID++);
            first->setFontsInFamily({fonts[0], fonts[1]}, GDictionary());
            auto second = std::make_shared<FamilyProxy>();
            second->setCoreAgentID(nextID++);
            second->setFontsInFamily({fonts[2]}, GDictionary());
            selection = {first, second};
        }
        else
            selection.assign(fonts.begin(), fonts.end());
        SelectFonts(selection);
        ASSERT_TRUE(mPane->currentAttributeStatesDictionary().has_value());
        for (const auto& [row, state] : c.expected)
            EXPECT_EQ(mPane->getStateOfRow(row), state) << "row " << row;
        // The uncached font can keep the pane waiting, so a disabled column is accepted as long as
        // the pane still counts as busy.
        EXPECT_TRUE(mPane->stateColumnEnabled() || mPane->shouldSpin());
    }
}

TEST_F(AttributePaneStatesTest, TheSameSelectionAgainIsNotCountedAgain)
{
    auto a = MakeFont(1, {1});
    auto b = MakeFont(2, {2});
    mHost->Cache(a);
    mHost->Cache(b);
    SelectFonts({a, b});
    // Each count of the states reads the cache, so an unchanged number of reads shows that nothing
    // was counted again.
    const size_t reads = mHost->CacheReads();
    EXPECT_GT(reads, 0u);
    // New item objects of the same fonts are the same selection.
    SelectFonts({a->copy(), b->copy()});
    EXPECT_EQ(mHost->CacheReads(), reads);
    EXPECT_EQ(mPane->getStateOfRow(0), AttributeInfoController::kRowState_Mixed);
}

TEST_F(AttributePaneStatesTest, NoFontsLeaveEveryRowOffAndTheStateColumnDisabled)
{
    // With no fonts there is nothing to assign to or revert, so both controls have to be off as
    // well as the row.
    SelectFonts({});
    EXPECT_EQ(mPane->getStateOfRow(0), AttributeInfoController::kRowState_Off);
    EXPECT_FALSE(mPane->stateColumnEnabled());
    EXPECT_FALSE(mView.revertEnabled);
}

TEST_F(AttributePaneStatesTest, AnotherTypeShowsNoStatesUntilItsOwnAreCounted)
{
    // Each type numbers its attributes from 1: keyword 1 on every font is
    // not style 1.
    mHost->SetList(kAttributeType_Style, {MakeAttribute<StyleProxy>(1, "Bold"), MakeAttribute<StyleProxy>(2, "Book")});
    ASSERT_TRUE(mPane->reloadAttributeArrayDataForType(kAttributeType_Style));
    // Style 1 is on neither font and style 2 on the first only, so once counted the rows read off
    // and mixed. Keyword 1 is on both, so a keyword state left in row 0 would show as on.
    auto a = MakeFont(1, {1}, {2});
    auto b = MakeFont(2, {1}, {});
    mHost->Cache(a);
    mHost->Cache(b);
    SelectFonts({a, b});
    ASSERT_EQ(mPane->getStateOfRow(0), AttributeInfoController::kRowState_On);

    // The style rows are listed at once; until their own states are
    // counted, none shows the keywords' state and no box can be clicked.
    mView.popup = kAttributeType_Style;
    mPane->saveCurrentAttributeMenu();
    EXPECT_EQ(mPane->getStateOfRow(0), AttributeInfoController::kRowState_Off);
    EXPECT_FALSE(mPane->stateColumnEnabled());

    // Counts the styles directly, without waiting for a selection or a queued step. Only after
    // that may the boxes be clicked.
    ASSERT_TRUE(mPane->calculateCurrentAttributeStateDictionary());
    EXPECT_EQ(mPane->getStateOfRow(0), AttributeInfoController::kRowState_Off);
    EXPECT_EQ(mPane->getStateOfRow(1), AttributeInfoController::kRowState_Mixed);
    EXPECT_TRUE(mPane->stateColumnEnabled());
}

TEST_F(AttributePaneStatesTest, SystemAndTypekitLibrariesDisableRevertUntilTheTableSelectionChanges)
{
    mView.popup = kAttributeType_Style;
    mPane->saveCurrentAttributeMenu();
    auto font = MakeFont(1);
    mHost->Cache(font);
    for (TSInt32 type : {4, 9})
    {
        SCOPED_TRACE(type);
        mHost->workgroup = std::make_shared<WorkgroupProxy>();
        mHost->workgroup->setWorkgroupType(type);
        // A new identifier for each type, 14 and then 19, makes this a new selection; one of the
        // same fonts would not be worked through again.
        auto selected = MakeFont(static_cast<TUInt32>(10 + type));
        mHost->Cache(selected);
        SelectFonts({selected});
        EXPECT_FALSE(mView.revertEnabled);
        // The disabling lasts only until the rows' selection changes, even though the library is
        // still the same.
        mPane->tableViewSelectionDidChange();
        EXPECT_TRUE(mView.revertEnabled);
    }
    mHost->workgroup->setWorkgroupType(2);
    auto personal = MakeFont(30);
    mHost->Cache(personal);
    SelectFonts({personal});
    EXPECT_TRUE(mView.revertEnabled);
}

TEST_F(AttributePaneStatesTest, FiveChangesWithinTheDeferralCauseOneRecomputation)
{
    auto font = MakeFont(1, {1});
    mHost->Cache(font);
    SelectFonts({font});
    const size_t reads = mHost->CacheReads();
    GNotification changed;
    changed.name = "Notification_FontInformationChanged";
    // Five notices 60 ms apart take 300 ms, which is still inside the 333 ms deferral, so no read
    // may have happened when the loop ends.
    for (int i = 0; i < 5; ++i)
    {
        GNotificationCenter::Default().Post(changed);
        mMainThread->Advance(60);
        mMainThread->RunPending();
    }
    Drain();
    EXPECT_EQ(mHost->CacheReads(), reads) << "nothing before 0.333 s";
    mMainThread->Advance(AttributeInfoController::kFontChangeDeferralMs);
    mMainThread->RunPending();
    Drain();
    // One font is selected, so one count of the states costs one read. Five separate counts would
    // give five.
    EXPECT_EQ(mHost->CacheReads(), reads + 1);
    // Another second shows that none of the five notices left a timer of its own behind.
    mMainThread->Advance(1000);
    mMainThread->RunPending();
    Drain();
    EXPECT_EQ(mHost->CacheReads(), reads + 1);
}

TEST_F(AttributePaneStatesTest, ABusyPeriodShorterThanTheDelayNeverShowsTheSpinner)
{
    auto font = MakeFont(1, {1});
    mHost->Cache(font);
    SelectFonts({font});
    // Lets the first selection's busy period and its delay run out, so that the counter cleared
    // below holds only what the next selection causes.
    mMainThread->Advance(1000);
    mMainThread->RunPending();
    mView.spinnerStarts = 0;
    ASSERT_FALSE(mPane->shouldSpin());

    // A new selection makes the pane busy; it is counted within 0.1 s.
    auto other = MakeFont(2, {2});
    mHost->Cache(other);
    SelectFonts({other});
    mMainThread->Advance(100);
    mMainThread->RunPending();
    // Goes past the moment the spinner would have been due. The busy period ended before it, so
    // the pending start must come to nothing.
    mMainThread->Advance(AttributeInfoController::kSpinnerDelayMs);
    mMainThread->RunPending();
    EXPECT_EQ(mView.spinnerStarts, 0);
    EXPECT_FALSE(mView.spinning);

    // A font the cache has not filled keeps it busy past the delay.
    auto unfilled = MakeFont(3, {1}, {}, 0, 0, false);
    mHost->Cache(unfilled);
    SelectFonts({unfilled});
    // The font is cached but not filled, so its states cannot be completed and the pane is still
    // busy when the delay ends.
    mMainThread->Advance(AttributeInfoController::kSpinnerDelayMs + 10);
    mMainThread->RunPending();
    EXPECT_TRUE(mView.spinning);
    // The pane does not just wait: it has asked the host to fill the font.
    EXPECT_GT(mHost->fills.load(), 0);
}

TEST_F(AttributePaneStatesTest, ReloadsKeepTheSelectionByIdentifierAndSkipAListBeingEdited)
{
    auto font = MakeFont(1, {2});
    mHost->Cache(font);
    SelectFonts({font});
    mView.selection = {1};  // "Beta"
    // Beta moves from row 1 to row 2. The selection has to follow identifier 2; a kept row number
    // would now select Alpha.
    mHost->SetList(kAttributeType_Keyword,
                   {MakeAttribute<KeywordProxy>(3, "Gamma"), MakeAttribute<KeywordProxy>(1, "Alpha"),
                    MakeAttribute<KeywordProxy>(2, "Beta")});
    mPane->reloadAttributeListOfType(kAttributeType_Keyword);
    Drain();
    EXPECT_EQ(mView.selection, std::vector<TSInt64>{2});
    EXPECT_EQ(mPane->nameAtRow(0), "Gamma");

    // Gone from the list: row 0.
    mHost->SetList(kAttributeType_Keyword, {MakeAttribute<KeywordProxy>(3, "Gamma")});
    mPane->reloadAttributeListOfType(kAttributeType_Keyword);
    Drain();
    EXPECT_EQ(mView.selection, std::vector<TSInt64>{0});

    // While a name is edited its list stays as it is.
    mPane->setIsInInlineEditMode(true);
    const int fetches = mHost->listFetches.load();
    // The host's list is emptied, so a reload that went through would leave no rows. The pane must
    // not even fetch it: the fetch count stays, and Gamma is still listed.
    mHost->SetList(kAttributeType_Keyword, {});
    mPane->reloadAttributeListOfType(kAttributeType_Keyword);
    Drain();
    EXPECT_EQ(mHost->listFetches.load(), fetches);
    EXPECT_EQ(mPane->numberOfRows(), 1);
}

TEST_F(AttributePaneStatesTest, AStoredTypeOutsideTheListsReadsAsClassifications)
{
    // One value above the range of types, one below it, and one that is not a number.
    for (const char* stored : {"7", "-1", "x"})
    {
        SCOPED_TRACE(stored);
        GUserDefaults::Standard().SetString(AttributeInfoController::kAttributePopupIndexPrefKey, stored);
        auto pane = AttributeInfoController::create(mHost);
        FakeAttributesView view;
        // Starts away from 0, so the later check shows that the pane itself moved the popup to
        // classifications.
        view.popup = 3;
        pane->setView(&view);
        pane->awakeFromNibEarly();
        EXPECT_EQ(pane->currentlySelectedAttributeType(), kAttributeType_Classification);
        EXPECT_EQ(view.popup, 0);
        // The pane holds a plain pointer to the local view, which is destroyed before the pane, so
        // it is torn down while the view still exists.
        pane->prepareToBeDeallocated();
    }
}

// A step waiting for the main thread when the pane is torn down is
// released unrun; later steps and notifications do nothing.
TEST_F(AttributePaneStatesTest, TeardownReleasesAWaitingStepAndRunsNothingAfterwards)
{
    auto font = MakeFont(1, {1});
    mHost->Cache(font);
    mHost->SetSelection({font});
    GNotification selected;
    selected.name = "Notification_FontSelected";
    GNotificationCenter::Default().Post(selected);
    // The step now waits for the main thread, which does not turn.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const int reloads = mView.reloads;
    mPane->prepareToBeDeallocated();
    EXPECT_TRUE(mPane->isClosing());
    // The waiting step would run now if teardown had left it in place. The notices posted after it
    // check that the pane no longer reacts to them.
    mMainThread->RunPending();
    GNotificationCenter::Default().Post(selected);
    GNotification changed;
    changed.name = "Notification_FontInformationChanged";
    GNotificationCenter::Default().Post(changed);
    // Runs past the deferral of font changes, so a timer started by the second notice would show
    // up as a reload.
    mMainThread->Advance(1000);
    mMainThread->RunPending();
    EXPECT_EQ(mView.reloads, reloads);
    EXPECT_FALSE(mPane->currentAttributeStatesDictionary().has_value());
}

TEST_F(AttributePaneStatesTest, NamesAreLookedUpAndAMissReloadsTheList)
{
    EXPECT_EQ(mPane->keywordWithID(2), std::optional<std::string>("Beta"));
    EXPECT_EQ(mPane->keywordWithID(0), std::nullopt);
    const int fetches = mHost->listFetches.load();
    // The host's list changes without a word to the pane. Looking up identifier 4 misses in the
    // old list, causes exactly one fetch, and finds Delta in the new one.
    mHost->SetList(kAttributeType_Keyword, {MakeAttribute<KeywordProxy>(4, "Delta")});
    EXPECT_EQ(mPane->keywordWithID(4), std::optional<std::string>("Delta"));
    EXPECT_EQ(mHost->listFetches.load(), fetches + 1);
    // Still missing after a reload, an identifier gives no name rather than a failure.
    EXPECT_EQ(mPane->keywordWithID(99), std::nullopt);
}
}  // namespace
