// The main window's controller with fake panes on the fake agent: the UI
// state it builds, when an attribute change reloads the list, the stages
// of a list result (stale, web mode, moving views, teardown, a missing
// font gone), quick-search flags, replication and task-error flags, and
// the problem-fonts queue.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "AddFontOperation.h"
#include "CoreErrorCodes.h"
#include "DialogSuppressionUtils.h"
#include "FmHoldClock.h"
#include "FontListConstants.h"
#include "GErrorCodeTable.h"
#include "GOrchidraPreferences.h"
#include "GOrchidraFacadeConstants.h"
#include "GUserDefaults.h"
#include "MainWindowController.h"
#include "MainWindowKinseekerCommand.h"
#include "MainWindowTestSupport.h"
#include "OperationQueue.h"
#include "ProblemFontsWindowController.h"
#include "UIStateCompare.h"
#include "bridge/BridgeTestSupport.h"

namespace
{
typedef GOrchidraServerFacadeConstants V;

// SetUp attaches the fakes but does not assemble the window, so tests of the UI state, the focus
// or a command run without a query thread. Tests that need lists call Assemble or
// AssembleAndShowTheFirstList themselves. Main-thread work waits until the test turns mMainThread,
// which lets a test stop between two stages.
class MainWindowControllerTest : public BridgeTest
{
public:
    // The base comes first because MakeWindow already runs mMainThread and creates the bridge.
    void SetUp() override
    {
        BridgeTest::SetUp();
        MakeWindow();
    }
    // The reverse of SetUp: DropWindow still needs the base's main thread to run what the teardown
    // left waiting.
    void TearDown() override
    {
        DropWindow();
        BridgeTest::TearDown();
    }
    // A fresh window, panes and bridge for the next case of a table.
    void ResetWindow()
    {
        DropWindow();
        MakeWindow();
    }
    // The shared window goes first, while its bridge and the operation queue's users still exist,
    // then the queue, then the test's own references. The pending turns run last, so leftovers of
    // this window are used up here and do not run into the next case.
    void DropWindow()
    {
        MainWindowController::prepareSharedInstanceToBeDeallocated();
        OperationQueue::prepareToBeDeallocated();
        mWindow.reset();
        mBridge.reset();
        mMainThread->RunPending();
    }
    // Returns void because the ASSERT macros leave the function with a plain return. Such a
    // failure ends only MakeWindow, not the test that called it.
    void MakeWindow()
    {
        // User defaults are shared by the whole process. A sort column left by an earlier test
        // would otherwise enter this window's UI state.
        for (const char* key :
             {MainWindowController::kForceQuerySortOrderOverrideKey,
              MainWindowController::kForceQuerySortAscendingOverrideKey, MainWindowController::kCurrentSortColumnKey,
              MainWindowController::kSortIsAscendingKey, MainWindowController::kPreviewConfigButtonKey})
            GUserDefaults::Standard().Remove(key);
        mBridge = CoreAgentController::create();
        ASSERT_TRUE(mBridge);
        mWindow = MainWindowController::createSharedInstance(mBridge);
        ASSERT_TRUE(mWindow);
        mView = std::make_shared<FakeMainWindowView>();
        mFonts = std::make_shared<FakeFontPane>();
        mLibraries = std::make_shared<FakeLibraryPane>();
        mSmartSets = std::make_shared<FakeSmartSetPane>();
        mFind = std::make_shared<FakeFindEditor>();
        mPreviews = std::make_shared<FakePreviewPane>();
        mConfig = std::make_shared<FakePreviewConfig>();
        mBackend = std::make_shared<FakeListBackend>();
        // Every pane is attached before the focus is set further down, because a new responder
        // asks for a refresh and the refresh reads the panes.
        mWindow->setView(mView);
        mWindow->setFontPane(mFonts);
        mWindow->setLibraryPane(mLibraries);
        mWindow->setSmartSetPane(mSmartSets);
        mWindow->setFindEditor(mFind);
        mWindow->setPreviewPane(mPreviews);
        mWindow->setPreviewConfig(mConfig);
        mWindow->setListQueryBackend(mBackend);
        // Library 1 is both the selection and the current library, and it is the same object, so
        // tests can compare pointers as well as ids. Any other id in a state must come from what
        // the test arranged.
        mLibraries->selected = {FakeLibraryPane::Library(1)};
        mLibraries->current = mLibraries->selected.front();
        mWindow->setMostRecentWorkgroupFirstResponder(mLibraries.get());
        // The new responder's refresh waits for a turn; taken now, before
        // there is a query thread, it asks for nothing, and the assembly's
        // own refresh is the only one.
        mMainThread->RunPending();
    }
    // Assembles the window with the query thread quick.
    void Assemble()
    {
        mWindow->awakeFromNib();
        mWindow->queryController()->setQuerySpacingMs(0);
    }
    // Assembles the window and waits until the list its assembly asked for
    // is shown. The query thread may already be waiting out the default
    // spacing when Assemble makes it quick, so that list can come as much
    // later; a test that then arranges the backend or counts the queries
    // must not race it.
    bool AssembleAndShowTheFirstList()
    {
        Assemble();
        return TurnUntil([&] { return !mFonts->shown.empty(); });
    }
    // Recalculates first, since the snapshot only gives what the last calculation left. Must be
    // called on the main thread; from another one the snapshot turns null.
    std::shared_ptr<const GDictionary> State()
    {
        mWindow->recalculate_uiStateDictionary();
        return mWindow->uiStateSnapshot();
    }
    // A family whose member fonts were fetched under the state.
    static std::shared_ptr<FamilyProxy> Family(TUInt32 id, const GDictionary& state, size_t fonts = 1)
    {
        auto family = std::make_shared<FamilyProxy>();
        family->setCoreAgentID(id);
        TFontProxyList members;
        for (size_t i = 0; i < fonts; ++i)
            members.push_back(std::make_shared<FontProxy>());
        family->setFontsInFamily(members, state);
        return family;
    }
    // The condition never holds, so the main thread is turned until the time is up. Tests use it
    // to give an unwanted query or display the chance to happen before they check that it did not.
    bool TurnFor(unsigned ms)
    {
        return TurnUntil([] { return false; }, ms);
    }

    std::shared_ptr<CoreAgentController> mBridge;
    // The test's own reference: the window can still be questioned after the shared instance has
    // let go of it.
    std::shared_ptr<MainWindowController> mWindow;
    std::shared_ptr<FakeMainWindowView> mView;
    std::shared_ptr<FakeFontPane> mFonts;
    std::shared_ptr<FakeLibraryPane> mLibraries;
    std::shared_ptr<FakeSmartSetPane> mSmartSets;
    std::shared_ptr<FakeFindEditor> mFind;
    std::shared_ptr<FakePreviewPane> mPreviews;
    std::shared_ptr<FakePreviewConfig> mConfig;
    std::shared_ptr<FakeListBackend> mBackend;
};

// Gives 0 when the state names no library. Tests for a missing library ask for the key instead,
// which tells absence from a library numbered 0.
TUInt32 LibraryIn(const GDictionary& state)
{
    return UIStateWorkgroupID(state, FontList::kCurrentWorkgroupKey).value_or(0);
}
}  // namespace

// Each case starts with a new window, changes one thing and looks at the state built from it. The
// window is not assembled: building the state needs only the panes and the user defaults.
TEST_F(MainWindowControllerTest, TheUIStateFollowsTheFocusedListTheFindAndTheSort)
{
    struct SCase
    {
        const char* name;
        std::function<void(MainWindowControllerTest&)> arrange;
        std::function<void(const GDictionary&)> check;
    };
    const SCase cases[] = {
        {"smart-set focus gives the find editor's library",
         [](MainWindowControllerTest& t)
         {
             // The library pane still has library 1 selected, so 7 can only come from the find
             // editor.
             t.mFind->library = FakeLibraryPane::Library(7);
             t.mWindow->setMostRecentWorkgroupFirstResponder(t.mSmartSets.get());
         },
         [](const GDictionary& s) { EXPECT_EQ(7u, LibraryIn(s)); }},
        {"smart-set focus without a find library has none",
         [](MainWindowControllerTest& t) { t.mWindow->setMostRecentWorkgroupFirstResponder(t.mSmartSets.get()); },
         [](const GDictionary& s) { EXPECT_FALSE(s.Contains(FontList::kCurrentWorkgroupKey)); }},
        {"an empty library selection has no library key",
         [](MainWindowControllerTest& t) { t.mLibraries->selected.clear(); },
         [](const GDictionary& s) { EXPECT_FALSE(s.Contains(FontList::kCurrentWorkgroupKey)); }},
        {"find mode takes the find's library, smart set and criteria",
         [](MainWindowControllerTest& t)
         {
             // The focus stays on the library pane here. Find mode alone makes the find's library
             // 9 win over the selected 1.
             t.mFind->state = IFindEditor::kUIState_Find;
             t.mFind->library = FakeLibraryPane::Library(9);
             t.mFind->find = std::make_shared<SmartSetProxy>();
             t.mFind->criteria = std::vector<GDictValue>{GDictValue::Dictionary(GDictionary::Make())};
         },
         [](const GDictionary& s)
         {
             EXPECT_EQ(9u, LibraryIn(s));
             EXPECT_TRUE(s.Contains(FontList::kCurrentFindSmartSetProxyKey));
             EXPECT_TRUE(s.Contains(MainWindowController::kFindCriteriaKey));
             // The criteria must also be in the family part, the part that tells whether a
             // family's stored fonts still fit. Without them there, families fetched for other
             // criteria would pass as current.
             const GDictionaryPtr family = s.Get(FontList::kFamilyViewKey)->GetDictionary();
             EXPECT_TRUE(family->Contains(MainWindowController::kFindCriteriaKey));
         }},
        {"descending has no ascending key",
         [](MainWindowControllerTest&)
         {
             // A false direction is written by leaving the key out, so readers of the state must
             // take a missing key as descending.
             GUserDefaults::Standard().SetString(MainWindowController::kCurrentSortColumnKey, "family");
             GUserDefaults::Standard().SetBool(MainWindowController::kSortIsAscendingKey, false);
         },
         [](const GDictionary& s)
         {
             EXPECT_EQ("family", s.GetString(FontList::kCurrentColumnBeingSortedKey));
             EXPECT_FALSE(s.Contains(FontList::kSortIsAscendingKey));
         }},
        {"the web override wins over the stored sort",
         [](MainWindowControllerTest&)
         {
             // Stored and overriding values differ in both column and direction, so the case fails
             // if only one half of the override is applied.
             GUserDefaults& d = GUserDefaults::Standard();
             d.SetString(MainWindowController::kCurrentSortColumnKey, "family");
             d.SetBool(MainWindowController::kSortIsAscendingKey, false);
             d.SetString(MainWindowController::kForceQuerySortOrderOverrideKey, "menuName");
             d.SetBool(MainWindowController::kForceQuerySortAscendingOverrideKey, true);
         },
         [](const GDictionary& s)
         {
             EXPECT_EQ("menuName", s.GetString(FontList::kCurrentColumnBeingSortedKey));
             EXPECT_TRUE(s.GetBool(FontList::kSortIsAscendingKey));
         }},
        {"an empty quick search sends the chosen field with an empty text",
         [](MainWindowControllerTest& t) { t.mWindow->setUpQuickFlagDictionary(); },
         [](const GDictionary& s)
         {
             // No field was chosen in this window, so the flag for "All" comes from
             // setUpQuickFlagDictionary itself.
             EXPECT_EQ("", s.GetString(FontList::kQuickSearchTextKey));
             EXPECT_TRUE(s.Get(FontList::kSearchStringParametersKey)->GetDictionary()->GetBool("All"));
         }},
        {"the optional columns come from the font pane",
         [](MainWindowControllerTest& t)
         {
             t.mFonts->addedBy = true;
             t.mFonts->location = true;
         },
         [](const GDictionary& s)
         {
             // Date added was not switched on while the two others were, which catches a flag that
             // lands under the wrong column's key.
             EXPECT_FALSE(s.GetBool(FontList::kShowingDateAddedColumn));
             EXPECT_TRUE(s.GetBool(MainWindowController::kShowingAddedByColumn));
             EXPECT_TRUE(s.GetBool(FontList::kShowingLocationColumn));
         }},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        ResetWindow();
        c.arrange(*this);
        const auto state = State();
        ASSERT_TRUE(state);
        c.check(*state);
        // MakeWindow clears these keys before each case; this also clears them after the last one,
        // so nothing stored here outlives the test.
        for (const char* key : {MainWindowController::kForceQuerySortOrderOverrideKey,
                                MainWindowController::kForceQuerySortAscendingOverrideKey,
                                MainWindowController::kCurrentSortColumnKey, MainWindowController::kSortIsAscendingKey})
            GUserDefaults::Standard().Remove(key);
    }
}

// The sort belongs to the whole state but not to its family part. A new sort must therefore make
// the states differ while the fonts already fetched for families stay valid.
TEST_F(MainWindowControllerTest, ASortChangeKeepsTheFamilyPartAndARefusedStateIsNull)
{
    const auto before = State();
    GUserDefaults::Standard().SetString(MainWindowController::kCurrentSortColumnKey, "foundry");
    const auto after = State();
    EXPECT_FALSE(UIStatesEqual(*before, *after));
    EXPECT_TRUE(UIStateValuesEqual(*before->Get(FontList::kFamilyViewKey), *after->Get(FontList::kFamilyViewKey)));

    std::shared_ptr<const GDictionary> offMain = before;
    // A calculation off the main thread is refused, and the refusal replaces the earlier snapshot
    // with null instead of leaving the old one in place. The join makes sure it is over before the
    // snapshot is read.
    std::thread([&] { mWindow->recalculate_uiStateDictionary(); }).join();
    EXPECT_FALSE(mWindow->uiStateSnapshot());
}

// Each case first sets up what the list depends on, lets the queries of that set-up pass, and only
// then sends the change. A query after that point must come from the change.
TEST_F(MainWindowControllerTest, AttributeChangesReloadOnlyWhenTheListCanDependOnThem)
{
    struct SCase
    {
        const char* name;
        MainWindowController::EAttributeList list;
        TUInt32 changeType;
        std::string text;
        const char* field;
        bool sortedOrSmart;  // the pane sorts by it (foundry, classification) or smart sets are selected
        bool shown;
        bool reload;
        int redraws;
    };
    // The first case has every reason to reload: keywords are being searched and a smart set is
    // selected. It still must not, because of its change type 0; the same search with type 1
    // reloads.
    const SCase cases[] = {
        {"an added keyword never reloads", MainWindowController::kAttributeList_Keyword, 0, "a", "Keyword", true, false,
         false, 0},
        {"a changed keyword while searching keywords", MainWindowController::kAttributeList_Keyword, 1, "a", "Keyword",
         false, false, true, 0},
        {"a changed keyword while searching all", MainWindowController::kAttributeList_Keyword, 1, "a", "All", false,
         false, true, 0},
        {"a changed keyword while searching names", MainWindowController::kAttributeList_Keyword, 1, "a", "Name", false,
         false, false, 0},
        {"nothing in use", MainWindowController::kAttributeList_Style, 2, "", "All", false, false, false, 0},
        {"a style while smart sets are selected", MainWindowController::kAttributeList_Style, 1, "", "All", true, false,
         true, 0},
        {"a foundry while sorted by foundry", MainWindowController::kAttributeList_Foundry, 1, "", "All", true, true,
         true, 0},
        {"a foundry only shown redraws", MainWindowController::kAttributeList_Foundry, 1, "", "All", false, true, false,
         1},
        {"a classification neither sorted nor shown", MainWindowController::kAttributeList_Classification, 1, "", "All",
         false, false, false, 0},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        ResetWindow();
        ASSERT_TRUE(AssembleAndShowTheFirstList());
        const int queriesBefore = mBackend->Queries();
        // The waits that follow are not asserted. They only let the query caused by the new text
        // and field go by, so that it is not counted as the reload under test.
        mWindow->setQuickSearchStringValue(c.text);
        mWindow->quickSearchMenuItemSelected(c.field, true);
        TurnUntil([&] { return mBackend->Queries() > queriesBefore; });
        TurnFor(50);
        const int queries = mBackend->Queries();
        if (c.sortedOrSmart)
        {
            // Foundry and classification depend on the sort column, so the fake pane is told it
            // sorts by them. For the other lists a smart set is selected and focused, which asks
            // for a query of its own that must pass as well.
            if (c.list == MainWindowController::kAttributeList_Foundry)
                mFonts->foundrySorted = true;
            else if (c.list == MainWindowController::kAttributeList_Classification)
                mFonts->classificationSorted = true;
            else
            {
                mSmartSets->smartSets = TMainWindowSetList{std::make_shared<SmartSetProxy>()};
                mWindow->setMostRecentWorkgroupFirstResponder(mSmartSets.get());
                TurnUntil([&] { return mBackend->Queries() > queries; });
                TurnFor(50);
            }
        }
        mFonts->foundryShown = mFonts->classificationShown = c.shown;
        // The baseline, taken as late as possible. Any count above it after the notification is
        // the reload.
        const int settled = mBackend->Queries();
        GNotification change;
        change.userInfo = GDictionary::Make();
        change.userInfo->Set("kFontFaceChangeNotification_ChangeType", GDictValue::UInt32(c.changeType));
        mWindow->attributeListChanged(change, c.list);
        // Long enough for a reload to reach the backend; the cases without one are shown only for
        // this span.
        TurnFor(200);
        EXPECT_EQ(c.reload, mBackend->Queries() > settled);
        // The fake pane is new in each case, so the count starts at 0. A foundry that is only
        // shown gives one redraw and no query; one that is also the sort column gives a query and
        // no separate redraw.
        EXPECT_EQ(c.redraws, mFonts->redraws);
    }
}

// The flags decide what is searched and the marks what the menu shows. They are kept apart on
// purpose here: the flags change at once, the marks for "All" only catch up at validation.
TEST_F(MainWindowControllerTest, QuickSearchFieldsKeepOneFlagAndTheAllMarkUntilValidation)
{
    ASSERT_TRUE(AssembleAndShowTheFirstList());
    // Choosing "All" afterwards takes the keyword flag away again, and "All" ends up set although
    // its call passes false.
    mWindow->quickSearchMenuItemSelected(MainWindowController::kQuickSearchKeywordKey, true);
    mWindow->quickSearchMenuItemSelected(MainWindowController::kQuickSearchAllKey, false);
    const GDictionaryPtr flags = mWindow->quickSearchFlagsDictionary();
    for (const char* key : MainWindowController::quickSearchFieldKeys())
        EXPECT_EQ(std::string(key) == "All", flags->GetBool(key)) << key;
    // "All" clears no marks: both show until the menu is validated.
    EXPECT_TRUE(mView->checks["Keyword"]);
    EXPECT_TRUE(mView->checks["All"]);
    // Validation sets the marks from the flags, so the leftover mark on "Keyword" goes and "All"
    // stays.
    mWindow->validateQuickSearchMenu();
    EXPECT_FALSE(mView->checks["Keyword"]);
    EXPECT_TRUE(mView->checks["All"]);

    // Disabling the search with text in it empties it and refreshes once.
    TurnFor(100);
    mWindow->setQuickSearchStringValue("Gar");
    // Read after the text was set and the earlier queries had 100 ms to pass, so exactly one more
    // query belongs to the disabling.
    const int before = mBackend->Queries();
    mWindow->setQuickSearchIsEnabled(false);
    EXPECT_EQ("", mView->searchText);
    EXPECT_FALSE(mView->searchEnabled);
    // The fallback "x" tells a search text that was emptied from one that is absent: only a
    // present, empty text passes.
    EXPECT_EQ("", mWindow->quickSearchStringValue().value_or("x"));
    TurnFor(300);
    EXPECT_EQ(before + 1, mBackend->Queries());
}

TEST_F(MainWindowControllerTest, AFocusedEmptySearchFieldCountsAQuickSearch)
{
    Assemble();
    // Reads the preference anew at each call, with 0 when nothing was stored, so the test compares
    // a difference and does not depend on earlier uses.
    auto uses = []
    {
        unsigned int value = 0;
        (void)GOrchidraPreferences::GetSharedInstance().GetPrefsValueForKey<unsigned int>(
            GOrchidraPreferences::kNumQuickSearchUses, value, 0u);
        return value;
    };
    // The count is handed on to the agent writes' queue: read once it ran.
    const auto settled = [&]
    {
        bool ran = false;
        // The callback runs after the commands handed on before it. Without this wait the
        // unchanged count after the first call would prove nothing, since its write might still be
        // under way.
        mBridge->afterHandedOnCommands([&] { ran = true; });
        return TurnUntil([&] { return ran; });
    };
    const unsigned int before = uses();
    mWindow->quickSearchFieldDidBecomeFocused(false);
    ASSERT_TRUE(settled());
    EXPECT_EQ(before, uses());
    mWindow->quickSearchFieldDidBecomeFocused(true);
    ASSERT_TRUE(settled());
    EXPECT_EQ(before + 1, uses());
}

// A result passes several stages before its rows reach the pane, and each may turn it away. A
// result turned away must not simply vanish: the window has to ask again, or the list would stay
// out of date.
TEST_F(MainWindowControllerTest, ResultStagesShowOnlyResultsOfTheCurrentState)
{
    struct SCase
    {
        const char* name;
        // The result to hand to the window, built against the current state.
        std::function<CoreAgentController::TItemList(MainWindowControllerTest&, const GDictionary&)> items;
        // Runs before the assembly, so even the first list is requested in the arranged mode. The
        // items are built after it, against the state then current.
        std::function<void(MainWindowControllerTest&)> arrange;
        bool shown;
        bool requeried;
        size_t rows;
    };
    const SCase cases[] = {
        {"fonts are shown",
         [](MainWindowControllerTest&, const GDictionary&) {
             return CoreAgentController::TItemList{std::make_shared<FontProxy>(), std::make_shared<FontProxy>()};
         },
         nullptr, true, false, 2},
        {"families of the state, an empty one left out",
         [](MainWindowControllerTest&, const GDictionary& s) {
             // Three families go in, the second without fonts, and two rows come out.
             return CoreAgentController::TItemList{Family(1, s), Family(2, s, 0), Family(3, s)};
         },
         nullptr, true, false, 2},
        {"a stale first family drops the result",
         [](MainWindowControllerTest&, const GDictionary& s)
         {
             // Only the family part of the copy is changed, to name library 2. Judging the first
             // family is enough to reject the whole result, though the second family fits the
             // state.
             GDictionary older = s;
             auto family = GDictionary::Make();
             family->Set(FontList::kCurrentWorkgroupKey, GDictValue::Object(FakeLibraryPane::Library(2)));
             older.Set(FontList::kFamilyViewKey, GDictValue::Dictionary(family));
             return CoreAgentController::TItemList{Family(1, older), Family(2, s)};
         },
         nullptr, false, true, 0},
        {"a family result in a web mode is asked for again",
         [](MainWindowControllerTest&, const GDictionary& s) { return CoreAgentController::TItemList{Family(1, s)}; },
         [](MainWindowControllerTest& t) { t.mConfig->mode = 4; }, false, true, 0},
        {"fonts in a web mode also reach the preview pane",
         [](MainWindowControllerTest&, const GDictionary&)
         { return CoreAgentController::TItemList{std::make_shared<FontProxy>()}; },
         [](MainWindowControllerTest& t) { t.mConfig->mode = 5; }, true, false, 1},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        ResetWindow();
        if (c.arrange)
            c.arrange(*this);
        ASSERT_TRUE(AssembleAndShowTheFirstList());
        const auto state = State();
        // The new items and the cleared records come after the first list was shown, so what is
        // recorded next belongs to the request below.
        mBackend->SetItems(c.items(*this, *state));
        mFonts->shown.clear();
        mPreviews->lists.clear();
        const int before = mBackend->Queries();
        mWindow->getFontListAndDisplay();
        // The backend keeps giving the same items, so a rejected result shows as extra queries.
        // With 3 queries before, the request makes 4, and a fifth means the window asked again.
        // Either that or a shown list ends the wait.
        ASSERT_TRUE(TurnUntil([&] { return !mFonts->shown.empty() || mBackend->Queries() > before + 1; }));
        EXPECT_EQ(c.shown, !mFonts->shown.empty());
        if (c.shown)
        {
            ASSERT_TRUE(mFonts->shown.front().items);
            EXPECT_EQ(c.rows, mFonts->shown.front().items->size());
            // The web preview works on the list's fonts, so the preview pane must get the same
            // rows. In other modes it must get none.
            if (mConfig->currentModeIsWebPreview())
            {
                ASSERT_EQ(1u, mPreviews->lists.size());
                EXPECT_EQ(c.rows, mPreviews->lists.front().size());
            }
            else
            {
                EXPECT_TRUE(mPreviews->lists.empty());
            }
        }
        if (c.requeried)
        {
            EXPECT_GT(mBackend->Queries(), before + 1);
        }
    }
}

// A find's result handed over while it was current, and prepared once the
// user has typed on: it answers the old text, so it never takes the place
// of the rows of the new one, which are asked for and shown.
TEST_F(MainWindowControllerTest, AResultOfAnEarlierFindNeverReplacesTheRowsOfTheCurrentOne)
{
    ASSERT_TRUE(AssembleAndShowTheFirstList());
    // One smart set serves both texts, so a comparison of the find objects alone would call the
    // two finds equal. Only the criteria tell them apart.
    const auto find = std::make_shared<SmartSetProxy>();
    const auto typed = [&](const char* text)
    {
        auto criterion = GDictionary::Make();
        criterion->Set(FontList::kCriteriaKey, GDictValue::Int32(1));
        criterion->Set(FontList::kOperatorKey, GDictValue::Int32(100));
        criterion->Set(FontList::kRightExpressionKey, GDictValue::String(text));
        mFind->state = IFindEditor::kUIState_Find;
        mFind->find = find;
        mFind->criteria = std::vector<GDictValue>{GDictValue::Dictionary(criterion)};
    };
    // A result as the query thread hands it over: its rows and the state
    // they were queried for.
    const auto resultOf = [&](size_t rows)
    {
        CoreAgentController::TItemList items;
        for (size_t i = 0; i < rows; ++i)
            items.push_back(std::make_shared<FontProxy>());
        auto result = GDictionary::Make();
        result->Set(QueryController::kFontOrFamilyResultArrayKey,
                    GDictValue::Object(std::make_shared<const CoreAgentController::TItemList>(items)));
        // The state travels with the rows and is taken at this moment. The lambda must therefore
        // run after the state was recalculated for the old text and before the new one is typed.
        result->Set(QueryController::kQueriedUIStateKey, GDictValue::Object(mWindow->uiStateSnapshot()));
        return result;
    };
    typed("");
    mWindow->recalculate_uiStateDictionary();
    mFonts->shown.clear();
    // The main thread does not turn yet: the first result's stage waits for
    // it, and the wide one waits behind that, still unprepared.
    mWindow->fontOrFamilyQueryResult(resultOf(1));
    // The row counts name the source of a list: 1 and 3 are results of the empty find, 2 is the
    // answer for "Roman".
    mWindow->fontOrFamilyQueryResult(resultOf(3));
    // Changes the find editor only. The refresh two lines on makes the new text current, while
    // both old results still wait.
    typed("Roman");
    mBackend->SetItems({std::make_shared<FontProxy>(), std::make_shared<FontProxy>()});
    mWindow->getFontListAndDisplay();
    ASSERT_TRUE(TurnUntil([&] { return !mFonts->shown.empty() && mFonts->shown.back().items->size() == 2; }));
    // Gives the second old result time to arrive late. The check after it covers each list shown
    // since the records were cleared, not just the last one.
    TurnFor(100);
    for (const auto& shown : mFonts->shown)
        EXPECT_EQ(2u, shown.items->size()) << "rows of the empty find were shown for \"Roman\"";
    EXPECT_EQ(2u, mFonts->shown.back().items->size());
}

// Showing rows while a divider is dragged would disturb the views, so the result is dropped and a
// new query is due 50 ms later. Time is the test main thread's own clock: 40 ms is too early, 60
// ms is past it.
TEST_F(MainWindowControllerTest, AResultWhileViewsMoveIsAskedForAgainAfterFiftyMilliseconds)
{
    ASSERT_TRUE(AssembleAndShowTheFirstList());
    mBackend->SetItems({std::make_shared<FontProxy>()});
    mFonts->shown.clear();
    mView->dragging = true;
    const int before = mBackend->Queries();
    auto result = GDictionary::Make();
    result->Set(QueryController::kFontOrFamilyResultArrayKey,
                GDictValue::Object(std::make_shared<const CoreAgentController::TItemList>(mBackend->items)));
    // The state must be current when the result is handed over, so that the drag is the only thing
    // that can hold it back.
    mWindow->recalculate_uiStateDictionary();
    mWindow->fontOrFamilyQueryResult(result);
    // Held back while the divider is dragged; asked for once it is due.
    mMainThread->RunPending();
    EXPECT_TRUE(mFonts->shown.empty());
    mMainThread->Advance(40);
    mMainThread->RunPending();
    EXPECT_EQ(before, mBackend->Queries());
    // The drag has to end before the retry falls due, otherwise the new result would be held back
    // in its turn.
    mView->dragging = false;
    mMainThread->Advance(20);
    ASSERT_TRUE(TurnUntil([&] { return !mFonts->shown.empty(); }));
    // The rows must come from a new query and not from the result that was held back.
    EXPECT_GT(mBackend->Queries(), before);
}

// A held notice is acted on late, when the mode it names may no longer be the current one. Acting
// on the mode it carries would lay the window out for a preview that was already left.
TEST_F(MainWindowControllerTest, AModeChangeThatWaitedPastANewerOneLaysNothingOut)
{
    ASSERT_TRUE(AssembleAndShowTheFirstList());
    auto notice = [](TSInt32 mode)
    {
        GNotification notification;
        notification.name = "Notification_PreviewModeChanged";
        notification.userInfo = GDictionary::Make();
        notification.userInfo->Set("currentPreviewMode", GDictValue::Int32(mode));
        GNotificationCenter::Default().Post(notification);
    };
    // The type line's notice waits for a drag; the sample templates come
    // meanwhile, and their notice too.
    mView->dragging = true;
    // Mode 3 is announced during the drag and therefore held. Mode 5 is then set in the
    // configuration and announced after the drag, so it overtakes the first notice.
    notice(3);
    mConfig->mode = 5;
    mConfig->thumbnails = true;
    mView->dragging = false;
    notice(5);
    // Layouts made for the second notice so far are left out; only those that come later can be
    // the doing of the held one.
    const size_t before = mView->tiles.size();
    // Five turns of 20 ms move the clock on by 100 ms, time for the held notice to come due.
    for (int turn = 0; turn < 5; ++turn)
    {
        mMainThread->Advance(20);
        mMainThread->RunPending();
    }
    // The web preview's panel stays hidden: the type line's late notice
    // does not show it.
    for (size_t i = before; i < mView->tiles.size(); ++i)
        EXPECT_FALSE(mView->tiles[i].show) << i;
}

TEST_F(MainWindowControllerTest, TeardownInTheMiddleOfAStageShowsNothing)
{
    ASSERT_TRUE(AssembleAndShowTheFirstList());
    // A family whose member fonts are read on the result queue until the
    // test lets the read end, just before the teardown: no turn of the main
    // thread comes between the two, however loaded the machine.
    class GSlowSource : public IItemSource
    {
    public:
        bool fontsInFamily(const FamilyProxy&, const GDictionary&, TFontProxyList& fonts, GCoreAgentError*) override
        {
            // Tells the test that the read has begun. The wait for its end is bounded at 5000
            // steps of 1 ms, so a test that fails before releasing it does not hang the result
            // queue.
            entered = true;
            for (int waited = 0; !released && waited < 5000; ++waited)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            fonts = {std::make_shared<FontProxy>()};
            return true;
        }
        bool fillInProxy(FontAndFamilyBaseProxy&, GCoreAgentError*) override { return true; }
        bool bulkReplicationInProgress() const override { return false; }
        bool isOnline() const override { return true; }
        // Both flags are atomic because the result queue and the test's thread use them at the
        // same time.
        std::atomic<bool> entered{false};
        std::atomic<bool> released{false};
    };
    auto source = std::make_shared<GSlowSource>();
    // Built with the slow source, so reading this family's fonts goes through the class above. The
    // families from the fixture's helper have no such source.
    auto family = std::make_shared<FamilyProxy>(source);
    const auto state = State();
    // Fetched for another search in the same library: stage 2 reads its
    // fonts again, behind a first family of the current state.
    GDictionary older = *state;
    // A copy of the family part, since the shared one belongs to the current state. The library
    // stays the same and only the search text differs.
    auto part = std::make_shared<GDictionary>(*state->Get(FontList::kFamilyViewKey)->GetDictionary());
    part->Set(FontList::kQuickSearchTextKey, GDictValue::String("older"));
    older.Set(FontList::kFamilyViewKey, GDictValue::Dictionary(part));
    // Fonts stored under the older state do not count for the current one, which forces the read
    // that the test wants to interrupt.
    family->setFontsInFamily({}, older);
    auto result = GDictionary::Make();
    result->Set(QueryController::kFontOrFamilyResultArrayKey,
                GDictValue::Object(std::make_shared<const CoreAgentController::TItemList>(
                    CoreAgentController::TItemList{Family(1, *state), family})));
    mFonts->shown.clear();
    mWindow->fontOrFamilyQueryResult(result);
    ASSERT_TRUE(TurnUntil([&] { return source->entered.load(); }));
    // The read is let go and the window torn down with no main-thread turn between. The stage
    // after the read finds the window gone, whichever of the two threads is quicker.
    source->released = true;
    MainWindowController::prepareSharedInstanceToBeDeallocated();
    // Time for the interrupted stage to finish and, if it wrongly went on, to show its rows.
    TurnFor(400);
    // Earlier refreshes of the assembly may have been shown meanwhile; the
    // result in the middle of its stage never is.
    for (const FakeFontPane::SShown& shown : mFonts->shown)
    {
        if (!shown.items)
            continue;
        for (const auto& item : *shown.items)
        {
            // Compared by pointer: the interrupted family must not be in any list, while lists
            // from earlier refreshes are allowed.
            EXPECT_NE(item, family);
        }
    }
    // The window passes its teardown on to the panes once, and the second call below must not
    // reach them again.
    EXPECT_EQ(1, mFonts->teardowns);
    EXPECT_EQ(1, mLibraries->teardowns);
    // A second teardown does nothing.
    mWindow->prepareToBeDeallocated();
    EXPECT_EQ(1, mFonts->teardowns);
}

// Teardown on the main thread and a result queue that waits for the main thread would block each
// other for good. Teardown has to release the waiting stage, which then must show nothing.
TEST_F(MainWindowControllerTest, AStageWaitingForTheMainThreadIsReleasedByTeardown)
{
    ASSERT_TRUE(AssembleAndShowTheFirstList());
    auto result = GDictionary::Make();
    result->Set(QueryController::kFontOrFamilyResultArrayKey,
                GDictValue::Object(std::make_shared<const CoreAgentController::TItemList>(
                    CoreAgentController::TItemList{std::make_shared<FontProxy>()})));
    // Makes the result fit the current state, so that it gets as far as the stage that needs the
    // main thread.
    mWindow->recalculate_uiStateDictionary();
    mFonts->shown.clear();
    mWindow->fontOrFamilyQueryResult(result);
    // The queue now waits for stage 3 on the main thread, which the test
    // does not turn; teardown must not hang on it.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const FmHoldClock held;
    mWindow->prepareToBeDeallocated();
    // A wide limit: it tells a teardown that returns from one that waits, and says nothing about
    // its speed.
    EXPECT_LT(held.ElapsedMs(), 3000);
    TurnFor(100);
    EXPECT_TRUE(mFonts->shown.empty());
}

// The refresh is what looks for the missing font again. When it cannot be found any more, there is
// nothing left to ask the user about, and the alert has to go away by itself.
TEST_F(MainWindowControllerTest, AMissingFontThatVanishedClosesItsAlert)
{
    ASSERT_TRUE(AssembleAndShowTheFirstList());
    int dismissed = 0;
    mWindow->setDismissMissingFontsAlert([&] { ++dismissed; });
    auto info = GDictionary::Make();
    info->Set("fontFaceID", GDictValue::UInt32(987654));
    info->Set("path", GDictValue::String("/gone.ttf"));
    mWindow->setMissingFontInfo(info);
    // Set before the refresh, since the info names the font that the refresh checks.
    mWindow->getFontListAndDisplay();
    ASSERT_TRUE(TurnUntil([&] { return dismissed > 0; }));
    EXPECT_EQ(1, dismissed);
    // The info goes together with the alert; if it stayed, the next refresh would have the same
    // font to deal with again.
    EXPECT_FALSE(mWindow->missingFontInfo());
}

TEST_F(MainWindowControllerTest, ALibrarySelectionRefreshesOnceForItsTwoNotifications)
{
    Assemble();
    // The library pane tells of its new sets while the window reads them
    // for the library change; each refresh reads the selection once.
    bool posted = false;
    // Runs while the window reads the selected sets, so the set notification arrives in the middle
    // of the library refresh. The posted flag stops the hook from posting again at each later
    // read, which would nest without end.
    mLibraries->onSelectedSets = [&]
    {
        if (posted)
            return;
        posted = true;
        GNotification set;
        set.name = "Notification_SetSelected";
        GNotificationCenter::Default().Post(set);
    };
    const int before = mLibraries->selectionReads;
    GNotification library;
    library.name = "Notification_WorkgroupSelected";
    GNotificationCenter::Default().Post(library);
    // Without this check the single read below would prove nothing, because the nested
    // notification might never have been sent.
    EXPECT_TRUE(posted);
    // Post delivers before it returns, so the count can be read at once. One read for two
    // notifications means the nested one started no refresh.
    EXPECT_EQ(before + 1, mLibraries->selectionReads);
    // A set selection on its own refreshes.
    GNotification set;
    set.name = "Notification_SetSelected";
    GNotificationCenter::Default().Post(set);
    // The merging must end with the library refresh. If the window stayed in that state, later set
    // selections would be ignored.
    EXPECT_EQ(before + 2, mLibraries->selectionReads);
}

TEST_F(MainWindowControllerTest, AssemblyRunsOnceAndTheCountsOfTheQueryReachTheLibraryPane)
{
    Assemble();
    // A second call must not ask the library pane for its contents again, nor start a second set
    // of observers and queries.
    mWindow->awakeFromNib();
    EXPECT_LE(mLibraries->contents, 1);
    auto count = GDictionary::Make();
    count->Set(QueryController::kWorkgroupIDResultKey, GDictValue::UInt32(3));
    count->Set(QueryController::kWorkgroupCountResultKey, GDictValue::UInt32(42));
    mWindow->workgroupCountQueryResult(count);
    // Carries an error and no library or count. It has to be dropped, or the pane would get a
    // count for a library that the result does not name.
    auto failed = GDictionary::Make();
    failed->Set(QueryController::kErrorKey, GDictValue::Object(GCoreAgentError{}));
    mWindow->workgroupCountQueryResult(failed);
    // Two results went in and one count came out: 42 for library 3.
    ASSERT_EQ(1u, mLibraries->counts.size());
    EXPECT_EQ(3u, mLibraries->counts[0].first);
    EXPECT_EQ(42, mLibraries->counts[0].second);
}

// Follows one replication from its first progress to its end, with a synchronisation queued in
// between, and then a refusal by a busy agent. The replicating flag must be clear after each end,
// or the window would go on believing that a replication runs.
TEST_F(MainWindowControllerTest, ReplicationFlagsProgressAndTheCompletionActionRunOnce)
{
    Assemble();
    const TUInt32 kBusy = FM_REGISTERED_ERROR_CODE(GWebFontReplicationManager, kBusy);

    // Progress with zero steps is indeterminate; the end clears the flag.
    auto progress = GDictionary::Make();
    progress->Set(MainWindowController::kReplicationIDKey, GDictValue::UInt32(5));
    progress->Set(MainWindowController::kReplicationNumStepsKey, GDictValue::UInt32(0));
    mWindow->replicationProgress(progress);
    EXPECT_TRUE(mWindow->isReplicating());
    // Progress also enters one operation in the queue, where the user can see it.
    ASSERT_EQ(1u, OperationQueue::sharedInstance()->operationArray().size());

    // A synchronisation queued meanwhile runs once, at the end.
    mWindow->queueGoogleReplication();
    // The agent answers the question whether a replication runs with an error. This must not keep
    // the queued synchronisation from starting.
    mAgent.ReplyWithCode(V::GetMessageActionString_getIsReplicationRunning(), CoreErrorCodes::kError);
    auto finished = GDictionary::Make();
    finished->Set(MainWindowController::kReplicationIDKey, GDictValue::UInt32(5));
    mWindow->replicationTaskFinished(finished);
    // The queued action is taken out before or as it runs, so that the end of the replication it
    // starts does not find it again.
    EXPECT_FALSE(mWindow->hasReplicationFinishedBlock());
    EXPECT_TRUE(mAgent.WaitForAction(V::GetMessageActionString_replicateWebFontData(), 1, 5000));
    // Set again, this time for the queued synchronisation that the end has just started.
    EXPECT_TRUE(mWindow->isReplicating());
    // Its own end runs nothing more.
    mWindow->replicationTaskFinished(finished);
    EXPECT_FALSE(mWindow->isReplicating());
    TurnFor(100);
    // Still the one request from before: ending the queued synchronisation started no other.
    EXPECT_EQ(1u, mAgent.GetReceivedWithAction(V::GetMessageActionString_replicateWebFontData()).size());

    struct SCase
    {
        const char* name;
        TUInt32 code;
        bool shown;
    };
    const SCase cases[] = {
        {"busy is no error", kBusy, false},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Refuses the request itself with the case's code; the replies below are for the questions
        // that may follow the refusal.
        mAgent.ReplyWithCode(V::GetMessageActionString_replicateWebFontData(), c.code);
        if (c.code == kBusy)
        {
            // A busy agent is one that already replicates, so it has to say so consistently: yes
            // to whether it runs, and a mode for what it runs.
            GKVTree running;
            running.SetValueForKey(GValue(true), V::GetOptionsKeyString_isReplicationRunning());
            running.SetValueForKey(GValue(0u), "TModuleErrorCode");
            mAgent.ReplyWithData(V::GetMessageActionString_getIsReplicationRunning(), running);
            GKVTree mode;
            mode.SetValueForKey(GValue(5u), V::GetOptionsKeyString_replicationMode());
            mode.SetValueForKey(GValue(0u), "TModuleErrorCode");
            mAgent.ReplyWithData(V::GetMessageActionString_getCurrentReplicationMode(), mode);
        }
        else
            mAgent.ReplyWithCode(V::GetMessageActionString_getIsReplicationRunning(), CoreErrorCodes::kError);
        // Alerts add up over the test, so only the growth during this case counts.
        const size_t alerts = mAlerts->Shown().size();
        mWindow->handleSynchronizeWebFonts();
        // Handed on: the flag clears once the agent's refusal came.
        EXPECT_TRUE(TurnUntil([&] { return !mWindow->isReplicating(); }));
        EXPECT_EQ(c.shown, mAlerts->Shown().size() > alerts);
    }
}

// Some codes describe an expected situation, such as a stop or a server in standby, and an alert
// for them would only disturb. The flag and the task still end as with any other error.
TEST_F(MainWindowControllerTest, AReplicationErrorIsShownUnlessFiltered)
{
    Assemble();
    struct SCase
    {
        const char* name;
        TUInt32 code;
        bool shown;
    };
    // Two codes that sound alike are treated differently: a failed connection to the host is
    // silent, while a failed connection to the server is shown. Keep them apart when the filter
    // changes.
    const SCase cases[] = {
        {"standby", FM_REGISTERED_ERROR_CODE(GZephorErrorCodes, kServerStandbyMode), false},
        {"unknown master font", FM_REGISTERED_ERROR_CODE(GZephorErrorCodes, kUnknownMasterFont), false},
        {"the stop code it was given", CoreErrorCodes::kStopped, false},
        {"bad request", FM_REGISTERED_ERROR_CODE(GFontServerProxy, kBadRequest), false},
        {"no connection", FM_REGISTERED_ERROR_CODE(GHTTP, kFailedToConnectToHost), false},
        {"no server", FM_REGISTERED_ERROR_CODE(GZephorErrorCodes, kServerConnectFailed), true},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        const size_t before = mAlerts->Shown().size();
        auto finished = GDictionary::Make();
        GCoreAgentError error;
        error.code = c.code;
        error.message = "failed";
        // The error object in the result is what marks the end as a failure; there is no separate
        // flag.
        finished->Set(MainWindowController::kReplicationErrorKey, GDictValue::Object(error));
        mWindow->replicationTaskFinished(finished);
        EXPECT_EQ(c.shown, mAlerts->Shown().size() > before);
    }
}

// A failing server can make many tasks fail at once. While one sheet is open, further errors are
// dropped and not queued, so the user does not have to answer a row of them.
TEST_F(MainWindowControllerTest, TaskErrorsShowOneAtATimeAndGenericServerErrorsNotAtAll)
{
    Assemble();
    // The generic text that the window looks for. The first report below contains it after "Oops:
    // ", so a match on the whole message would miss it.
    mStrings->Set("VDSErrors", "VDSErrorDescription", "The server reported an error.");
    // The sheet stays until the test answers it.
    class GHeldSheets : public UiScriptedAlerts
    {
    public:
        void BeginSheet(const SAlert& alert, void*, FDone done) override
        {
            shown.push_back(alert.messageText);
            // Keeping the callback is what holds the sheet open; calling it later is the user's
            // answer.
            pending = std::move(done);
        }
        std::vector<std::string> shown;
        FDone pending;
    };
    auto sheets = std::make_shared<GHeldSheets>();
    GAlertPresenter::Install(sheets);
    auto report = [&](const std::string& message)
    {
        auto info = GDictionary::Make();
        GCoreAgentError error;
        error.code = CoreErrorCodes::kError;
        error.message = message;
        info->Set(Operation::kNotification_ErrorDictKey, GDictValue::Object(error));
        mWindow->operationTaskErrorHappened(info);
    };
    report("Oops: The server reported an error.");
    EXPECT_TRUE(sheets->shown.empty());
    // A filtered error must leave the flag alone. If it were set without a sheet, nothing would
    // clear it and "first" would not be shown.
    EXPECT_FALSE(mWindow->currentlyDisplayingTaskError());
    report("first");
    // Reported while "first" is still open, so it is dropped. After the answer the next sheet is
    // "third", which shows that "second" was not kept for later.
    report("second");
    ASSERT_EQ(1u, sheets->shown.size());
    EXPECT_EQ("first", sheets->shown[0]);
    sheets->pending(0);
    report("third");
    ASSERT_EQ(2u, sheets->shown.size());
    EXPECT_EQ("third", sheets->shown[1]);
    // Answers the last sheet too, so that the window is not torn down with one open.
    sheets->pending(0);
}

TEST_F(MainWindowControllerTest, TheServerUnavailableSheetClosesAfterFifteenSeconds)
{
    Assemble();
    auto presented = GDictionary::Make();
    GCoreAgentError error;
    error.code = FM_REGISTERED_ERROR_CODE(GZephorErrorCodes, kServerConnectFailed);
    presented->Set("Error", GDictValue::Object(error));
    // The error's code starts the timer, which closes the sheet in case the user does not.
    mWindow->didPresentErrorSheet(presented);
    EXPECT_TRUE(mWindow->isServerAlertTimerRunning());
    // 14,900 ms is just short of the fifteen seconds and the next 200 ms bring it to 15,100. The
    // clock is the test's, so nothing really waits.
    mMainThread->Advance(14900);
    mMainThread->RunPending();
    EXPECT_EQ(0, mView->errorSheetCloses);
    mMainThread->Advance(200);
    mMainThread->RunPending();
    EXPECT_EQ(1, mView->errorSheetCloses);
    // The timer must end with the one closing; a repeating one would close later sheets.
    EXPECT_FALSE(mWindow->isServerAlertTimerRunning());
}

// Reports are worked off one at a time and in order. The next one begins when the last is
// answered, unless a dialog is open over the sheet, and then only when that dialog has closed.
TEST_F(MainWindowControllerTest, ProblemReportsQueueAndWaitForAnOpenDialog)
{
    class GFakeSheet : public IProblemFontsView
    {
    public:
        // The test sets this to pretend that a dialog is open; the controller asks for it before
        // it begins the next sheet.
        bool isModalDialogOpen() override { return modal; }
        void beginSheet() override { ++begun; }
        void endSheet() override { ++ended; }
        void revealFile(const std::string& path) override { revealed.push_back(path); }
        bool modal = false;
        int begun = 0, ended = 0;
        std::vector<std::string> revealed;
    };
    auto sheet = std::make_shared<GFakeSheet>();
    const auto problems = mWindow->problemFontsWindowController();
    problems->setView(sheet);
    mStrings->Set("Localizable", "MissingPrinterFile", "Printer file missing");
    auto report = [](std::vector<std::pair<std::string, std::string>> rows)
    {
        auto info = GDictionary::Make();
        std::vector<GDictValue> values;
        for (const auto& row : rows)
        {
            auto dictionary = GDictionary::Make();
            dictionary->Set("reason", GDictValue::String(row.first));
            dictionary->Set("OriginalFont", GDictValue::String(row.second));
            // Only rows with the reason "Corrupt" may be added in place, so a report's mix of
            // reasons decides whether the sheet offers it.
            dictionary->Set(AddFontOperation::kCanAddInPlaceKey, GDictValue::Bool(row.first == "Corrupt"));
            values.push_back(GDictValue::Dictionary(dictionary));
        }
        info->Set(AddFontOperation::kNotification_CorruptFonts, GDictValue::Array(values));
        return info;
    };
    // Looked up and not written out, because the reason in a row is the localised text. The string
    // set above has to be there first.
    const std::string missing = GLocalizedStrings::Get("MissingPrinterFile");
    // The reasons sort as "Corrupt", then "Printer file missing", while the paths would sort the
    // other way round. Row 0 being /b.ttf thus shows that the reason decides.
    const auto first = report({{"Corrupt", "/b.ttf"}, {missing, "/a.pfb"}});
    const auto second = report({{missing, "/c.pfb"}});
    problems->runProblemFontsSheetWithContextInfo(first);
    problems->runProblemFontsSheetWithContextInfo(second);
    // The second report has to wait, so a single sheet has begun.
    EXPECT_EQ(1, sheet->begun);
    // One of the first report's two rows allows it, and that is enough for the whole sheet.
    EXPECT_TRUE(problems->canAddInPlace());
    // Sorted by reason; a double click reveals its file, outside the rows nothing.
    problems->handleProblemFontTableDoubleClick(0);
    // Row 5 is past the two rows and must reveal nothing, as a double click below the last row
    // would.
    problems->handleProblemFontTableDoubleClick(5);
    ASSERT_EQ(1u, sheet->revealed.size());
    EXPECT_EQ("/b.ttf", sheet->revealed[0]);

    // The second waits for a dialog opened over the first.
    sheet->modal = true;
    // Answers the first report at once. The second would follow directly, but the open dialog
    // holds it back.
    problems->addButtonPressed();
    EXPECT_EQ(1, sheet->begun);
    ASSERT_EQ(1u, mLibraries->answers.size());
    EXPECT_EQ(ProblemFontsWindowController::kAddInPlaceReturnCode, mLibraries->answers[0].first);
    // The answer carries the very dictionary the report came with, which is how the library pane
    // knows what is being answered.
    EXPECT_EQ(first, mLibraries->answers[0].second);
    sheet->modal = false;
    // The open dialog stopped the second sheet from beginning, so its closing must be reported, or
    // that sheet would never come.
    problems->modalDialogDidClose();
    EXPECT_EQ(2, sheet->begun);
    // The second report has no row that can be added in place, so there is nothing to decide and
    // the button just reads "OK".
    EXPECT_FALSE(problems->canAddInPlace());
    EXPECT_EQ("OK", problems->doNotAddButtonTitle());
    problems->doNotAddButtonPressed();
    EXPECT_EQ(second, mLibraries->answers[1].second);
    // Clear only after both reports were answered.
    EXPECT_FALSE(problems->operationInProgress());
}

// Several detections of a corrupt font may follow one another, and the alert must not pile up.
TEST_F(MainWindowControllerTest, TheCorruptFontAlertShowsOnce)
{
    Assemble();
    const size_t before = mAlerts->Shown().size();
    mWindow->corruptMissingFontDetected();
    mWindow->corruptMissingFontDetected();
    EXPECT_EQ(before + 1, mAlerts->Shown().size());
}

// Several questions about the current library differ only when the smart-set list has the focus:
// the selected one becomes null, the most recent one stays library 1, and the one for a smart
// search comes from the find editor, here 4.
TEST_F(MainWindowControllerTest, TheFocusedListDecidesTheSelectedLibrary)
{
    EXPECT_EQ(mLibraries->current, mWindow->currentWorkgroupIfSelected());
    EXPECT_EQ(1u, mWindow->currentOrSmartSearchWorkgroupID());
    mFind->library = FakeLibraryPane::Library(4, 4);
    mWindow->setMostRecentWorkgroupFirstResponder(mSmartSets.get());
    EXPECT_FALSE(mWindow->currentWorkgroupIfSelected());
    EXPECT_EQ(mLibraries->current, mWindow->currentOrMostRecentWorkgroup());
    EXPECT_EQ(4u, mWindow->currentOrSmartSearchWorkgroupID());
    EXPECT_FALSE(mWindow->isCurrentlySelectedWorkgroupSystemWorkgroup());
}

// The shared pointer goes at teardown, yet the window lives on through the test's reference and
// must say that it is torn down and no longer hold the bridge. The fixture's own teardown then
// asks for the same again, which has to do nothing.
TEST_F(MainWindowControllerTest, TheSharedInstanceIsRemadeAfterItsTeardown)
{
    EXPECT_EQ(mWindow, MainWindowController::sharedInstanceNoCreate());
    MainWindowController::prepareSharedInstanceToBeDeallocated();
    EXPECT_FALSE(MainWindowController::sharedInstanceNoCreate());
    EXPECT_TRUE(mWindow->isTornDown());
    EXPECT_FALSE(mWindow->coreAgentController());
}

// The similar-font command: where its font comes from, and when the same
// command closes the view instead.
TEST_F(MainWindowControllerTest, TheSimilarFontCommandTakesItsFontAndClosesForTheMatchedOne)
{
    typedef MainWindowKinseekerCommand C;
    const auto font = [](TUInt32 id)
    {
        auto made = std::make_shared<FontProxy>();
        made->setCoreAgentID(id);
        return made;
    };
    // Ids stand for fonts, and the expected text is what the view was told: "enter" with the
    // font's id, "enter none" for a search without a new font, or "exit".
    struct SCase
    {
        const char* name;
        C::ESender sender;
        std::vector<TUInt32> fontList, previewList;
        bool previewListFocused;
        TUInt32 matched;  // 0: the view is closed
        bool familyFirst;
        const char* expected;
    };
    // Closing needs both a menu or toolbar and the matched font: font 1 while 1 is matched gives
    // "exit" from a menu but "enter 1" from the font list. The focused list's font comes first,
    // then the font list's, then the preview list's, and last the matched font.
    const SCase cases[] = {
        {"a menu opens the view for the font list's font",
         C::kSender_MenuOrToolbar,
         {1, 2},
         {},
         false,
         0,
         false,
         "enter 1"},
        {"the menu again for the matched font closes it", C::kSender_MenuOrToolbar, {1}, {}, false, 1, false, "exit"},
        {"the menu for another font searches for it", C::kSender_MenuOrToolbar, {2}, {}, false, 1, false, "enter 2"},
        {"the font list following its selection never closes",
         C::kSender_FontPane,
         {1},
         {},
         false,
         1,
         false,
         "enter 1"},
        {"the focused preview list's font opens from a menu",
         C::kSender_MenuOrToolbar,
         {2},
         {3},
         true,
         0,
         false,
         "enter 3"},
        {"a preview font with the font list's update searches the matched font again",
         C::kSender_FontPane,
         {2},
         {3},
         true,
         1,
         false,
         "enter none"},
        {"without a list's font the matched font counts, so the menu closes",
         C::kSender_MenuOrToolbar,
         {},
         {},
         false,
         1,
         false,
         "exit"},
        {"the preview list's selection when the font list has none",
         C::kSender_MenuOrToolbar,
         {},
         {4},
         false,
         0,
         false,
         "enter 4"},
        {"another sender searches the matched font again", C::kSender_Other, {2}, {}, false, 1, false, "enter none"},
        {"a family first is no font", C::kSender_MenuOrToolbar, {}, {}, false, 0, true, "enter none"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        ResetWindow();
        auto view = std::make_shared<FakeKinseekerPane>();
        // Attached after the reset, because the new window knows nothing of the pane of the case
        // before.
        mWindow->setKinseekerPane(view);
        for (TUInt32 id : c.fontList)
            mFonts->selected.push_back(font(id));
        // Built here and not in the table because a family needs the state of the window made for
        // this case.
        if (c.familyFirst)
            mFonts->selected.push_back(Family(9, *State()));
        for (TUInt32 id : c.previewList)
            mPreviews->selected.push_back(font(id));
        // Focus is told by the list's token, so the same two selections can give different fonts.
        mWindow->setMostRecentFontFirstResponder(c.previewListFocused ? mPreviews->tableViewToken()
                                                                      : mFonts->tableViewToken());
        // A matched font exists only while the view shows, so one number sets both; 0 leaves the
        // view closed.
        view->showing = c.matched != 0;
        if (c.matched != 0)
            view->matched = font(c.matched);
        C::kinseeker(*mWindow, c.sender);
        // The whole list is compared, so a second call to the view would fail the case too.
        EXPECT_EQ(view->calls, std::vector<std::string>{c.expected});
    }
    // A set selected in the focused library pane: its library is selected first.
    ResetWindow();
    auto view = std::make_shared<FakeKinseekerPane>();
    mWindow->setKinseekerPane(view);
    // MakeWindow gave the focus to the library pane, which is what makes its selected set count
    // here.
    mFonts->selected = {font(5)};
    auto set = std::make_shared<SetProxy>();
    set->setCoreAgentID(40);
    mLibraries->sets = TMainWindowSetList{set};
    C::kinseeker(*mWindow, C::kSender_MenuOrToolbar);
    EXPECT_EQ(mLibraries->selectedLibraries, std::vector<std::shared_ptr<WorkgroupProxy>>{mLibraries->current});
    EXPECT_EQ(view->calls, std::vector<std::string>{"enter 5"});
    // Not while the smart-set list had the focus.
    mLibraries->selectedLibraries.clear();
    // The set is still selected in the library pane; only the focus has moved, and the command
    // must leave that pane's selection alone.
    mWindow->setMostRecentWorkgroupFirstResponder(mSmartSets.get());
    C::kinseeker(*mWindow, C::kSender_MenuOrToolbar);
    EXPECT_TRUE(mLibraries->selectedLibraries.empty());

    view->calls.clear();
    // Closes directly, with neither sender nor font to decide about.
    C::closeKinseeker(*mWindow);
    EXPECT_EQ(view->calls, std::vector<std::string>{"exit"});
}

namespace
{
// Ticks the do-not-show-again box of every sheet it shows.
class TickingSheets : public IAlertPresenter
{
public:
    int RunModal(const SAlert&) override { return 0; }
    void BeginSheet(const SAlert& alert, void*, FDone done) override
    {
        shown.push_back(alert.messageText);
        // The box is written before the callback runs, since the callback is where its value can
        // be read. A false tick is written too, so the box never keeps a value from before.
        if (alert.suppressionButton)
            *alert.suppressionButton = tick;
        // The sheet answers itself at once, so the command under test does not stop at it. An
        // alert may come without a callback.
        if (done)
            done(0);
    }
    bool tick = false;
    std::vector<std::string> shown;
};
}  // namespace

// While the agent indexes, the similar-font command says so, and searches
// anyway; the font list's updates and an open view never bring the notice.
TEST_F(MainWindowControllerTest, TheSimilarFontCommandGivesTheIndexingNoticeAndGoesOn)
{
    typedef MainWindowKinseekerCommand C;
    // The suppression is a user default, and a tick left by an earlier run would hide the notice.
    GUserDefaults::Standard().Remove(C::kIndexingSuppressionKey);
    DialogSuppressionUtils::Install();
    auto sheets = std::make_shared<TickingSheets>();
    GAlertPresenter::Install(sheets);
    Assemble();
    auto view = std::make_shared<FakeKinseekerPane>();
    mWindow->setKinseekerPane(view);
    auto font = std::make_shared<FontProxy>();
    font->setCoreAgentID(7);
    mFonts->selected = {font};
    // The bridge hands the notification on to the main thread, so the pending turns must run
    // before the window's flag can be read.
    const auto progress = [&]
    {
        mBridge->handleKinseekerIndexingProgressNotification(GDictionary::Make());
        mMainThread->RunPending();
    };
    mStrings->LoadEnglish();
    const std::string notice = mStrings->Lookup("Localizable", "KinseekerIndexingInProgress");
    // Lookup gives the key itself for a text it lacks. Without this check a missing translation
    // would compare equal to itself further down.
    EXPECT_NE(notice, "KinseekerIndexingInProgress");

    struct SCase
    {
        const char* name;
        bool indexing;
        C::ESender sender;
        bool showing;
        bool noticed;
    };
    // The notice needs three things at once: indexing, a sender other than the font list, and a
    // closed view. The last two cases each take one of them away.
    const SCase cases[] = {
        {"not indexing", false, C::kSender_MenuOrToolbar, false, false},
        {"the menu while indexing", true, C::kSender_MenuOrToolbar, false, true},
        {"another sender while indexing", true, C::kSender_Other, false, true},
        {"the font list's update", true, C::kSender_FontPane, false, false},
        {"the view already showing", true, C::kSender_MenuOrToolbar, true, false},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The window is kept across the cases, so each one sets the indexing state anew and does
        // not rely on the one before.
        if (c.indexing)
            progress();
        else
        {
            mBridge->handleKinseekerIndexingStoppedNotification();
            mMainThread->RunPending();
        }
        EXPECT_EQ(c.indexing, mWindow->kinseekerIndexing());
        sheets->shown.clear();
        view->calls.clear();
        view->showing = c.showing;
        C::kinseeker(*mWindow, c.sender);
        EXPECT_EQ(sheets->shown.size(), c.noticed ? 1u : 0u);
        if (c.noticed && !sheets->shown.empty())
        {
            EXPECT_EQ(sheets->shown.front(), notice);
        }
        // The command goes on either way.
        EXPECT_EQ(view->calls.size(), 1u);
    }

    // Ticking the box: the notice stops appearing; the search still runs.
    view->showing = false;
    // The agent still counts as indexing from the last case, so both commands below qualify for
    // the notice. The first shows it and stores the tick, the second finds the stored tick: one
    // sheet, but two searches.
    sheets->tick = true;
    sheets->shown.clear();
    view->calls.clear();
    C::kinseeker(*mWindow, C::kSender_MenuOrToolbar);
    C::kinseeker(*mWindow, C::kSender_MenuOrToolbar);
    EXPECT_EQ(sheets->shown.size(), 1u);
    EXPECT_TRUE(GUserDefaults::Standard().GetBool(C::kIndexingSuppressionKey));
    EXPECT_EQ(view->calls, (std::vector<std::string>{"enter 7", "enter 7"}));

    // The suppression utility and the presenter are installed for the whole process, so both are
    // put back before the next test.
    DialogSuppressionUtils::prepareToBeDeallocated();
    GAlertPresenter::Install(mAlerts);
}
