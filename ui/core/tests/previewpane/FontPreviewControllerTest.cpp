/*
 * Drives a FontPreviewController over a real list view, with fakes standing in for its window and
 * view and for the font agent's bridge. The base fixture builds and wakes the pane. Each test
 * feeds it font lists, scrolls, keys, drops or notifications, then reads the result from the list,
 * from the layout cache or from what the fakes recorded. Delayed work runs only when a test
 * advances the main-thread clock and runs what is pending, so both steps are needed before a
 * deferred effect can be checked. A derived fixture adds floating previews, which must be attached
 * before the pane wakes.
 */
#include <gtest/gtest.h>

#include "../UiTestSupport.h"
#include "../previews/FloatingPreviewFakes.h"
#include "../previews/PreviewTestSupport.h"
#include "FloatingPreviewContent.h"
#include "FontPreviewController.h"
#include "GUserDefaults.h"
#include "LibraryProxies.h"
#include "PreviewActivationManager.h"

namespace
{
// Plays two roles, the pane's owner and the host of its layout cache. Tests steer the answers by
// setting the public fields, and the commands the pane sends out are appended to vectors or
// counted.
class FakePaneOwner : public IPreviewPaneOwner, public IPreviewLayoutCacheHost
{
public:
    const void* notificationSender() override { return this; }
    // The agent's sender is the address of a member and the window's is the object itself, so the
    // two never compare equal and a test can post as either one.
    const void* agentNotificationSender() override { return &agentToken; }
    IPreviewLayoutCacheHost* layoutCacheHost() override { return this; }
    std::shared_ptr<PreviewActivationManager> previewActivationManager() override { return manager; }
    std::shared_ptr<WorkgroupProxy> currentOrMostRecentWorkgroup() override { return workgroup; }
    bool shouldPreviewPaneRespondToChangeNotification() override { return true; }
    bool isAnimatingOrDraggingViews() override { return animating; }
    void updateKinseekerView(const std::shared_ptr<FontProxy>&, bool) override {}
    // Records one entry per font, not one per call, so a call with an empty list leaves no trace.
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
    // The question is recorded before it is answered, so a refused delete still shows which action
    // the pane asked about.
    bool shouldEnableDeleteMenuForFontProxySelection(const TMainWindowItemList&, const std::string& action) override
    {
        askedDeletes.push_back(action);
        return allowDelete;
    }
    bool validateMenuItemWithProxySelection(const std::string&, const TMainWindowItemList&) override { return true; }
    // Separate from currentWorkgroup() so that a test can change or clear the selected library on
    // its own. SetUp points both at the same one.
    std::shared_ptr<WorkgroupProxy> currentWorkgroupIfSelected() override { return selectedWorkgroup; }
    std::shared_ptr<WorkgroupProxy> currentWorkgroup() override { return workgroup; }
    std::vector<std::shared_ptr<SetProxy>> selectedSets() override { return sets; }
    std::vector<std::shared_ptr<GItem>> librarySelectedItems() override { return libraryItems; }
    bool isProblemFontsWindowVisible() override { return problemFontsVisible; }
    bool shouldAllowAddOfFilesToWorkgroup(const WorkgroupProxy&, bool temporary) override
    {
        askedTemporary.push_back(temporary);
        return allowAdd;
    }
    std::optional<bool> workgroupCanCollectForOutput(const WorkgroupProxy&) override { return canCollect; }
    bool isVaultPrefAddInPlace() override { return addInPlace; }
    void addFontFiles(const std::vector<std::string>& paths, TUInt32 workgroupID, std::optional<TUInt32> setID,
                      TSInt32 location) override
    {
        adds.push_back({paths, workgroupID, setID, location});
    }
    // Ignores the key and the library: canDelete alone decides for every question.
    bool userWorkgroupPermissionForKey(const std::string&, TUInt32) override { return canDelete; }
    void presentPermissionsAlert(const std::string& key) override { alerts.push_back(key); }
    void beep() override { ++beeps; }
    // Adds up fonts rather than calls, so asking twice for the same font would show as a higher
    // total.
    void fillInFontInformationForProxies(const std::vector<std::shared_ptr<FontProxy>>& fonts) override
    {
        filled += fonts.size();
    }
    void openFindMissingFontDialogForFontID(TUInt32 fontID) override { missingDialogs.push_back(fontID); }
    bool isCommandKeyDown() override { return ctrl; }
    bool isOptionKeyDown() override { return alt; }

    // IPreviewLayoutCacheHost
    std::vector<std::string> alternativePreviews() override { return {}; }
    SColorComponents previewBackgroundColor() override { return {1, 1, 1, 1}; }
    SColorComponents previewForegroundColor() override { return {0, 0, 0, 1}; }
    SColorComponents previewSelectedBackgroundColor() override { return {0, 0, 1, 1}; }
    SColorComponents selectedControlColor() override { return {0, 0, 1, 1}; }

    struct SAdd
    {
        std::vector<std::string> paths;
        TUInt32 workgroupID;
        std::optional<TUInt32> setID;
        TSInt32 location;
    };
    // Set by the fixture before the pane is built and released only after the pane is gone.
    std::shared_ptr<PreviewActivationManager> manager;
    std::shared_ptr<WorkgroupProxy> workgroup;
    // Only its address is used, as the agent's sender; the value is never read.
    int agentToken = 0;
    std::shared_ptr<WorkgroupProxy> selectedWorkgroup;
    std::vector<std::shared_ptr<SetProxy>> sets;
    std::vector<std::shared_ptr<GItem>> libraryItems;
    bool animating = false;
    bool allowDelete = true;
    bool allowAdd = true;
    bool canCollect = false;
    bool addInPlace = false;
    bool canDelete = true;
    bool problemFontsVisible = false;
    bool ctrl = false;
    bool alt = false;
    std::vector<std::pair<TUInt32, TSInt32>> activations;
    std::vector<std::pair<TUInt32, bool>> favorites;
    std::vector<std::string> askedDeletes;
    std::vector<bool> askedTemporary;
    std::vector<SAdd> adds;
    std::vector<std::string> alerts;
    int beeps = 0;
    size_t filled = 0;
    std::vector<TUInt32> missingDialogs;
};

// Reports a visible list and keeps what the pane tells it. Each installCell() call appends its
// flag, so the last element is the kind of cell now in use.
class FakePaneView : public IPreviewPaneView
{
public:
    bool isListHidden() override { return false; }
    void showNoFontsToShowView(bool show) override { noFontsShown = show; }
    bool isListFirstResponder() override { return firstResponder; }
    void updateScrollerRanges() override {}
    void installCell(bool thumbnails) override { cells.push_back(thumbnails); }
    void setNeedsDisplay() override {}

    bool noFontsShown = false;
    bool firstResponder = false;
    std::vector<bool> cells;
};

// Makes a library from the two values the tests vary: the identifier, which tells one library from
// another, and the type, which decides about drops and refused deletes.
std::shared_ptr<WorkgroupProxy> Library(TUInt32 id, TSInt32 type)
{
    auto workgroup = std::make_shared<WorkgroupProxy>();
    workgroup->setWorkgroupID(id);
    workgroup->setWorkgroupType(type);
    return workgroup;
}

// Gives every test an awake pane in mode 3, over a list 600 wide and 400 high, with library 7 of
// type 2 both current and selected.
class FontPreviewControllerTest : public UiServicesTest
{
protected:
    void SetUp() override
    {
        UiServicesTest::SetUp();
        PreviewActivationManager::resetSettings();
        // The stored mode has to be in place before the pane is built and woken. The standard
        // defaults outlive a single test, so TearDown removes the key again.
        GUserDefaults::Standard().SetString("current_preview_mode", "3");
        mBridge = std::make_shared<FakePreviewBridge>();
        mOwner.manager = PreviewActivationManager::create(mBridge);
        mOwner.workgroup = Library(7, 2);
        mOwner.selectedWorkgroup = mOwner.workgroup;
        mList = std::make_unique<NListView>(SPreviewRect{0, 0, 600, 400});
        // The pane is built on the owner, the view and the list, so all three must exist first and
        // outlive it.
        mPane = std::make_unique<FontPreviewController>(mOwner, mView, *mList);
        // Called between construction and waking, because a derived fixture may have to hand the
        // pane something that it needs by the time it wakes.
        BeforeAwake();
        mPane->awakeFromNib();
        // Runs whatever waking the pane has queued, so that no test starts with leftover work.
        mMainThread->RunPending();
    }
    // What a test gives the pane before it wakes.
    virtual void BeforeAwake() {}
    void TearDown() override
    {
        // The pane is told to let go while its list and the activation manager still exist. Only
        // then are the pane, the list and the manager released, in the reverse of the order they
        // were made.
        mPane->prepareToBeDeallocated();
        mPane.reset();
        mList.reset();
        mOwner.manager->prepareToBeDeallocated();
        mOwner.manager.reset();
        GUserDefaults::Standard().Remove("current_preview_mode");
        UiServicesTest::TearDown();
    }
    // Makes fonts with the consecutive identifiers first to first + count - 1. Fonts(11, 100)
    // holds 11 to 110, so a font's row is its identifier minus first.
    TMainWindowItemList Fonts(TUInt32 first, TUInt32 count)
    {
        TMainWindowItemList fonts;
        for (TUInt32 id = first; id < first + count; ++id)
        {
            // Adding 100000 keeps the digits at one width, so the names sort and search like the
            // identifiers: font 1 is PS100001 and font 30 is PS100030.
            auto font = MakeFont(id, "PS" + std::to_string(100000 + id));
            font->setFontPlatformType(2);
            fonts.push_back(font);
        }
        return fonts;
    }
    // Lists the selection by identifier rather than by row, so that it can be compared across
    // lists in which the same font sits at another row.
    std::vector<TUInt32> SelectedIDs()
    {
        std::vector<TUInt32> ids;
        for (const auto& item : mPane->itemProxiesForSelection(nullptr))
            ids.push_back(item->coreAgentID());
        return ids;
    }
    // The list's scroll value is the index of its top row, which is looked up in the displayed
    // fonts. The list must not be empty, and the top item must be a font, since the cast is
    // unchecked.
    TUInt32 TopID()
    {
        const auto& shown = *mPane->previewsDataSourceCache().displayedFontsList();
        return static_cast<FontProxy&>(*shown.at(mList->integerValue())).coreAgentID();
    }

    FakePaneOwner mOwner;
    FakePaneView mView;
    std::shared_ptr<FakePreviewBridge> mBridge;
    std::unique_ptr<NListView> mList;
    std::unique_ptr<FontPreviewController> mPane;
};
}  // namespace

TEST_F(FontPreviewControllerTest, ReplacingTheFontsKeepsTopRowAndSelectionWithinALibrary)
{
    // Row n holds font n + 1 here, so scrolling to row 30 puts font 31 on top and rows 31 and 35
    // select fonts 32 and 36.
    mPane->setNewPreviewListFontProxies(Fonts(1, 100));
    mList->scrollToValue(30);
    mList->selectRowIndexes({31, 35}, false);
    ASSERT_EQ(TopID(), 31u);

    // The same library: fonts 11 to 110 still hold the top font and both
    // selected ones, which stay where they were.
    mPane->setNewPreviewListFontProxies(Fonts(11, 100));
    // Font 31 has moved from row 30 to row 20. Keeping the old scroll value would show font 41
    // instead, so the pane has to find the row again by font.
    EXPECT_EQ(TopID(), 31u);
    EXPECT_EQ(SelectedIDs(), (std::vector<TUInt32>{32, 36}));

    // An equal list changes nothing, not even a selection made meanwhile.
    mList->selectRowIndexes({40}, false);
    mPane->setNewPreviewListFontProxies(Fonts(11, 100));
    // Row 40 of a list that starts at font 11 is font 51. Restoring the earlier selection would
    // bring back 32 and 36.
    EXPECT_EQ(SelectedIDs(), std::vector<TUInt32>{51});
    EXPECT_EQ(TopID(), 31u);

    // The top font gone: the list starts at the top; the selection stays.
    mPane->setNewPreviewListFontProxies(Fonts(40, 100));
    // The list now begins at font 40, so font 31 has no row to return to, while font 51 is still
    // there, at row 11.
    EXPECT_EQ(mList->integerValue(), 0);
    EXPECT_EQ(SelectedIDs(), std::vector<TUInt32>{51});

    // Another library: back to the top.
    mList->scrollToValue(20);
    // Row 20 shows font 60, which the next list holds as well, at row 15. It is therefore the
    // change of library, not a missing font, that sends the list to the top.
    mOwner.workgroup = Library(8, 2);
    mPane->setNewPreviewListFontProxies(Fonts(45, 100));
    EXPECT_EQ(mList->integerValue(), 0);
}

TEST_F(FontPreviewControllerTest, ReplacementsWaitWhileViewsMove)
{
    mOwner.animating = true;
    mPane->setNewPreviewListFontProxies(Fonts(1, 5));
    EXPECT_EQ(mList->numberOfRows(), 0);
    // The first delay ends while the views are still moving. The replacement must then be put off
    // again rather than dropped or applied, or the last expectation would fail.
    mMainThread->Advance(100);
    mMainThread->RunPending();
    EXPECT_EQ(mList->numberOfRows(), 0);
    mOwner.animating = false;
    mMainThread->Advance(100);
    mMainThread->RunPending();
    EXPECT_EQ(mList->numberOfRows(), 5);
}

TEST_F(FontPreviewControllerTest, AListWaitingForTheViewsNeverReplacesALaterOne)
{
    // A list deferred while views move, then a later one: given at once when
    // the views have stopped, or deferred as well.
    struct SCase
    {
        // Names the case in a failure's trace.
        const char* name;
        bool laterWaits;
    };
    const SCase cases[] = {{"later list at once", false}, {"later list deferred too", true}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Starts each case from two rows. The first case leaves seven behind, which would
        // otherwise let the second pass without any replacement.
        mPane->setNewPreviewListFontProxies(Fonts(1, 2));
        mOwner.animating = true;
        // This one-font list is the one that must never appear once the seven-font list has been
        // given.
        mPane->setNewPreviewListFontProxies(Fonts(1, 1));
        mOwner.animating = c.laterWaits;
        mPane->setNewPreviewListFontProxies(Fonts(1, 7));
        mOwner.animating = false;
        // Several delays pass, so that a stale list still waiting would have time to land on top
        // of the later one and show up as a single row.
        for (int turn = 0; turn < 3; ++turn)
        {
            mMainThread->Advance(100);
            mMainThread->RunPending();
        }
        EXPECT_EQ(mList->numberOfRows(), 7);
    }
}

TEST_F(FontPreviewControllerTest, ThumbnailsTakeTheirSizeFromThePane)
{
    mPane->enterThumbnailMode(4);
    EXPECT_TRUE(mPane->isThumbnailMode());
    EXPECT_EQ(mView.cells.back(), true);
    // The expected numbers fit a text size of a fifth of the pane's height, cut to a whole number
    // and never below 5, and a row 10 lower than the pane. Height 123 gives 24 and 113; height 20
    // would give 4, so it is raised to 5, with a row of 10.
    struct SCase
    {
        double height;
        float textSize;
        float rowHeight;
    };
    for (const SCase c : {SCase{100, 20, 90}, SCase{20, 5, 10}, SCase{123, 24, 113}})
    {
        SCOPED_TRACE(c.height);
        mList->setFrame({0, 0, 600, c.height});
        mPane->previewTableFrameChange();
        EXPECT_EQ(mPane->previewsDataSourceCache().previewTextSize(), c.textSize);
        EXPECT_EQ(mPane->listViewHeightOfRow(*mList, 0), c.rowHeight);
    }
    // An empty list says so in thumbnail mode only.
    mPane->setNewPreviewListFontProxies(TMainWindowItemList{});
    EXPECT_TRUE(mView.noFontsShown);
    // With no rows there is nothing to select, so the menu item is off.
    EXPECT_FALSE(mPane->validateMenuItem("selectAll:"));
    mPane->enterThumbnailMode(3);
    // The empty list is given again after the change of mode, so that the message is decided
    // afresh for a mode that does not show it.
    mPane->setNewPreviewListFontProxies(TMainWindowItemList{});
    EXPECT_FALSE(mView.noFontsShown);
    // A row past the end gets the minimum height.
    EXPECT_EQ(mPane->listViewHeightOfRow(*mList, 0), 44);
}

TEST_F(FontPreviewControllerTest, ScrollingCancelsPendingRowsLeftBehindAndPreloadsAhead)
{
    const auto fonts = Fonts(1, 100);
    // Leaves every activation unanswered, so a font stays in the pending set until the pane
    // cancels it. That makes the set a direct record of what scrolling cancels.
    for (const auto& font : fonts)
        mBridge->modes[font->coreAgentID()] = FakePreviewBridge::kMode_Pending;
    mPane->setNewPreviewListFontProxies(fonts);
    auto& cache = mPane->previewsDataSourceCache();
    for (const auto& font : fonts)
        cache.getCachedInfoForFontProxy(std::static_pointer_cast<FontProxy>(font), true);
    // All hundred must be pending at the start, or the cancellations below would prove nothing.
    // Font identifiers are the row plus one throughout.
    ASSERT_EQ(cache.pendingFontIDs().size(), 100u);

    mList->scrollToValue(40);
    // Lets the delayed work of the first scroll run before the list moves on, so that the two
    // scrolls are handled as separate steps.
    mMainThread->Advance(100);
    mMainThread->RunPending();
    mList->scrollToValue(50);
    // Rows 0 to 49 are cancelled; the rest stay pending.
    for (TUInt32 row = 0; row < 100; ++row)
        EXPECT_EQ(cache.pendingFontIDs().count(row + 1), row >= 50 ? 1u : 0u) << row;

    // Back up to 40: the rows after the visible ones (sparing the one just
    // after them) are cancelled; once the list rests, rows 30 to 39, whose
    // activations were cancelled before, are asked for again.
    mMainThread->Advance(100);
    mMainThread->RunPending();
    mList->scrollToValue(40);
    const SListRange range = mList->rangeOfVisibleRows();
    // If six rows were visible at 40, they would be rows 40 to 45, row 46 would be spared, and the
    // check would begin at 41 + 6 = 47.
    for (TUInt32 row = 41 + static_cast<TUInt32>(range.length); row < 100; ++row)
        EXPECT_EQ(cache.pendingFontIDs().count(row + 1), 0u) << row;
    // Cancelling happens at once but asking again waits for the delay, so font 31 at row 30 is not
    // pending yet.
    EXPECT_EQ(cache.pendingFontIDs().count(30 + 1), 0u);
    mMainThread->Advance(100);
    mMainThread->RunPending();
    for (TUInt32 row = 30; row < 40; ++row)
        EXPECT_EQ(cache.pendingFontIDs().count(row + 1), 1u) << row;
    // Preloading reaches ten rows above the top one and no further: row 30 is asked for, row 29 is
    // not.
    EXPECT_EQ(cache.pendingFontIDs().count(29 + 1), 0u);

    // A list that moved on before the delay preloads only where it rests.
    mList->scrollToValue(60);
    // Moves on before the clock advances, so the stop at 60 never counts as a rest. Row 78, below
    // that stop, stays unasked, while row 5, just above the final top row 10, is asked for again.
    mList->scrollToValue(10);
    mMainThread->Advance(100);
    mMainThread->RunPending();
    EXPECT_EQ(cache.pendingFontIDs().count(78 + 1), 0u);
    EXPECT_EQ(cache.pendingFontIDs().count(5 + 1), 1u);
}

TEST_F(FontPreviewControllerTest, DropsAddFilesByLibraryTypeAndModifiers)
{
    SListDropInfo drop;
    drop.fileNames = {"/tmp/a.otf"};
    // One library to drop on: its type, whether a set is selected, whether the library can collect
    // for output, and whether the drop is then accepted.
    struct SCase
    {
        TSInt32 type;
        bool sets;
        bool collect;
        bool accepted;
    };
    // Types 1, 2, 3, 10 and 100 take files as they are, and 0, 4, 7, 8 and 9 refuse them. Type 11
    // needs a selected set or the ability to collect, and either one is enough.
    for (const SCase c : {SCase{1, false, false, true}, SCase{2, false, false, true}, SCase{3, false, false, true},
                          SCase{10, false, false, true}, SCase{100, false, false, true}, SCase{0, false, false, false},
                          SCase{4, false, false, false}, SCase{7, false, false, false}, SCase{8, false, false, false},
                          SCase{9, false, false, false}, SCase{11, false, false, false}, SCase{11, true, false, true},
                          SCase{11, false, true, true}})
    {
        SCOPED_TRACE(c.type);
        mOwner.selectedWorkgroup = Library(5, c.type);
        mOwner.sets = c.sets ? std::vector<std::shared_ptr<SetProxy>>{std::make_shared<SetProxy>()}
                             : std::vector<std::shared_ptr<SetProxy>>{};
        mOwner.canCollect = c.collect;
        EXPECT_EQ(mPane->validateDrop(drop), c.accepted ? 1u : 0u);
    }
    mOwner.selectedWorkgroup = Library(5, 2);
    // Type 2 accepted the same drop above, so the refusal comes from the problem fonts window
    // alone.
    mOwner.problemFontsVisible = true;
    EXPECT_EQ(mPane->validateDrop(drop), 0u);
    mOwner.problemFontsVisible = false;

    struct SLocation
    {
        bool ctrl;
        bool alt;
        bool inPlace;
        TSInt32 location;
    };
    // Ctrl always gives location 1, whatever Alt and the preference say. Without it the preference
    // chooses 0 for in place and 2 otherwise, and Alt swaps the two: preference on with Alt gives
    // 2, preference off with Alt gives 0.
    for (const SLocation c :
         {SLocation{true, true, false, 1}, SLocation{true, false, true, 1}, SLocation{false, false, true, 0},
          SLocation{false, false, false, 2}, SLocation{false, true, true, 2}, SLocation{false, true, false, 0}})
    {
        mOwner.ctrl = c.ctrl;
        mOwner.alt = c.alt;
        mOwner.addInPlace = c.inPlace;
        ASSERT_TRUE(mPane->acceptDrop(drop));
        EXPECT_EQ(mOwner.adds.back().location, c.location);
        // Ctrl also marks the add as temporary in the permission question, so the question and the
        // location must agree.
        EXPECT_EQ(mOwner.askedTemporary.back(), c.ctrl);
    }
    // One selected set receives the fonts.
    auto set = std::make_shared<SetProxy>();
    set->setCoreAgentID(77);
    // The set comes from the library list's selected items. The owner's own list of selected sets
    // is empty at this point.
    mOwner.libraryItems = {set};
    ASSERT_TRUE(mPane->acceptDrop(drop));
    EXPECT_EQ(mOwner.adds.back().setID, std::optional<TUInt32>(77));
    // A refused permission or no library adds nothing.
    mOwner.allowAdd = false;
    // The permission is put back to nothing afterwards, so the next refusal has two grounds; a
    // null library must in any case be handled without being dereferenced.
    EXPECT_FALSE(mPane->acceptDrop(drop));
    mOwner.selectedWorkgroup = nullptr;
    EXPECT_FALSE(mPane->acceptDrop(drop));
}

TEST_F(FontPreviewControllerTest, DeletesPostOnlyWhatTheWindowAllows)
{
    mPane->setNewPreviewListFontProxies(Fonts(1, 10));
    mList->selectRowIndexes({2}, false);
    const auto deletes = Observe(FontPreviewController::kDeleteFontsNotification);
    // One press of delete: what the owner answers, then whether a notification is posted, how
    // often the pane beeps and whether the permissions alert appears.
    struct SCase
    {
        const char* name;
        bool alt;
        bool allowed;
        bool permission;
        TSInt32 type;
        bool posted;
        int beeps;
        bool alert;
    };
    // A refusal is silent in type 2 but beeps in types 4 and 8. When the permission is missing as
    // well, the alert takes the place of the beep.
    const std::vector<SCase> cases = {
        {"delete", false, true, true, 2, true, 0, false},
        {"remove from library", true, true, true, 2, true, 0, false},
        {"refused in a personal library", false, false, true, 2, false, 0, false},
        {"refused in the system fonts", false, false, true, 4, false, 1, false},
        {"refused in web fonts", false, false, true, 8, false, 1, false},
        {"without permission", false, false, false, 2, false, 0, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Clears what the previous case left, since these recordings only grow. The asked actions
        // are not cleared, so only the last of them is read.
        deletes->clear();
        mOwner.beeps = 0;
        mOwner.alerts.clear();
        mOwner.alt = c.alt;
        mOwner.allowDelete = c.allowed;
        mOwner.canDelete = c.permission;
        mOwner.workgroup = Library(7, c.type);
        mPane->deleteSelection();
        // Alt turns the delete into a removal from the library. It changes the action the window
        // is asked about and the flag in the posted notification, and the two must match.
        EXPECT_EQ(mOwner.askedDeletes.back(), c.alt ? "deleteFromWorkgroup:" : "delete:");
        ASSERT_EQ(deletes->size(), c.posted ? 1u : 0u);
        if (c.posted)
        {
            EXPECT_EQ(deletes->back().userInfo->GetBool(FontPreviewController::kRemoveFontFromWorkgroupKey), c.alt);
        }
        EXPECT_EQ(mOwner.beeps, c.beeps);
        EXPECT_EQ(mOwner.alerts.size(), c.alert ? 1u : 0u);
    }
    // The key's removal from the library asks the window's rule first.
    deletes->clear();
    // The last case leaves canDelete false, and the removal further down is still posted. The
    // permission therefore does not stop a delete that the window allows.
    mOwner.allowDelete = false;
    mPane->deleteFromWorkgroup();
    EXPECT_TRUE(deletes->empty());
    mOwner.allowDelete = true;
    mPane->deleteFromWorkgroup();
    ASSERT_EQ(deletes->size(), 1u);
    // Alt is up here, so the flag comes from the command itself and not from the modifier key.
    EXPECT_TRUE(deletes->back().userInfo->GetBool(FontPreviewController::kRemoveFontFromWorkgroupKey));
    EXPECT_EQ(deletes->back().sender, &mOwner);
    // The Delete and Forward Delete keys delete.
    deletes->clear();
    mOwner.alt = false;
    for (const char32_t key : {SListKeyEvent::kBackspaceCharacter, SListKeyEvent::kDeleteFunctionKey})
    {
        SListKeyEvent event;
        event.charactersIgnoringModifiers = std::u32string(1, key);
        // False means that the pane has used the key and the list must not handle it as well.
        EXPECT_FALSE(mPane->shouldHandleKeyDown(event));
    }
    EXPECT_EQ(deletes->size(), 2u);
}

TEST_F(FontPreviewControllerTest, TypingFindsFontsByPostScriptName)
{
    // The names run from PS100001 to PS100050, so a search has to read nearly the whole name to
    // tell two fonts apart.
    auto fonts = Fonts(1, 50);
    // Fonts not read from the agent yet are filled in before the search.
    for (TUInt32 row = 0; row < 20; ++row)
        std::static_pointer_cast<FontProxy>(fonts[row])->setCached(false);
    // The family bears the same name as font 1 and is put ahead of it, so a search that looked at
    // families would stop at row 0.
    auto family = std::make_shared<FamilyProxy>();
    family->setCoreAgentID(999);
    family->setPostScriptName("PS100001");
    // Moves every font down by one, so that font n now sits at row n.
    fonts.insert(fonts.begin(), family);
    mPane->setNewPreviewListFontProxies(fonts);
    // Sends one key event with a chosen time and returns true if the pane took it. The time
    // decides whether the text continues the previous search or starts a new one.
    auto type = [this](const std::string& text, double time)
    {
        SListKeyEvent event;
        event.charactersIgnoringModifiers = std::u32string(text.begin(), text.end());
        event.platformEvent = time;
        return !mPane->shouldHandleKeyDown(event);
    };
    EXPECT_TRUE(type("P", 1.0));
    // Comes 0.1 after the first key, so the two join into PS100030.
    EXPECT_TRUE(type("S100030", 1.1));
    // The family's row has no string: the font of that name wins.
    EXPECT_EQ(SelectedIDs(), std::vector<TUInt32>{30});
    // Font 30 is at row 30, because the family takes row 0. The match is scrolled to the top, not
    // just into view.
    EXPECT_EQ(mList->integerValue(), 30);
    // Two key events have been searched by now and the total is still 20, so the unread fonts are
    // filled in once and not again for each key.
    EXPECT_EQ(mOwner.filled, 20u);
    // Comes 3.9 after the last key, so the search starts over. Joined to the earlier text it would
    // match nothing.
    EXPECT_TRUE(type("PS100001", 5.0));
    EXPECT_EQ(SelectedIDs(), std::vector<TUInt32>{1});
    // Ctrl (the command key) leaves keys to the window.
    SListKeyEvent shortcut;
    shortcut.charactersIgnoringModifiers = U"a";
    shortcut.modifierFlags = SListMouseEvent::kCommandKeyMask;
    EXPECT_TRUE(mPane->shouldHandleKeyDown(shortcut));
}

TEST_F(FontPreviewControllerTest, SelectingAnItemKeepsAnEqualSelection)
{
    mPane->setNewPreviewListFontProxies(Fonts(1, 30));
    const auto selections = Observe(FontPreviewController::kFontSelectedNotification);
    // A new object with the same identifier, so the item has to be matched by what it is and not
    // by its address.
    mPane->selectItem(MakeFont(12));
    EXPECT_EQ(SelectedIDs(), std::vector<TUInt32>{12});
    // Rows 11 and 3 are fonts 12 and 4. Selecting font 12 must narrow this to one row, even though
    // that font is already selected.
    mList->selectRowIndexes({11, 3}, false);
    mPane->selectItem(MakeFont(12));
    EXPECT_EQ(SelectedIDs(), std::vector<TUInt32>{12});
    // A family of the same identifier is another item.
    auto family = std::make_shared<FamilyProxy>();
    family->setCoreAgentID(12);
    mPane->selectItem(family);
    // An item that is not in the list clears the selection instead of leaving the old one in
    // place.
    EXPECT_TRUE(SelectedIDs().empty());
    // Program selections are not reported; the user's are (with focus).
    EXPECT_TRUE(selections->empty());
    // Until now the list had no focus, which is why the direct row selection further up was not
    // reported either.
    mView.firstResponder = true;
    mList->selectRowIndexes({4}, false);
    EXPECT_EQ(selections->size(), 1u);
}

TEST_F(FontPreviewControllerTest, ATilesSelectionEndsWithTheWebModes)
{
    mPane->setNewPreviewListFontProxies(Fonts(1, 10));
    mList->selectRowIndexes({3}, false);
    // Between text modes a row stays selected.
    mPane->enterThumbnailMode(2);
    EXPECT_EQ(1u, mList->selectedRowIndexesRef().size());
    mPane->enterThumbnailMode(4);
    mList->selectRowIndexes({5}, false);
    // Entering the mode that is already on must not count as leaving it, so the tile stays
    // selected.
    mPane->enterThumbnailMode(4);
    EXPECT_EQ(1u, mList->selectedRowIndexesRef().size());
    mPane->enterThumbnailMode(2);
    EXPECT_TRUE(mList->selectedRowIndexesRef().empty());
}

TEST_F(FontPreviewControllerTest, RowActionsGoToTheWindow)
{
    auto fonts = Fonts(1, 3);
    // The double click further down depends on this mode: row 1, font 2, opens the missing font
    // dialog, while row 0 has no such mode and does not.
    std::static_pointer_cast<FontProxy>(fonts[1])->setActivationMode(7);
    mPane->setNewPreviewListFontProxies(fonts);
    mPane->activateDeactivateFontForRow(0, 3);
    // No fonts means nothing for the window to do, so only the first call appears among the
    // activations.
    mPane->activateDeactivateFontFromProxies({}, 4);
    mPane->setFontIsFavorite(std::static_pointer_cast<FontProxy>(fonts[2]), true);
    EXPECT_EQ(mOwner.activations, (std::vector<std::pair<TUInt32, TSInt32>>{{1, 3}}));
    EXPECT_EQ(mOwner.favorites, (std::vector<std::pair<TUInt32, bool>>{{3, true}}));
    mPane->listViewRowDoubleClicked(*mList, 0);
    mPane->listViewRowDoubleClicked(*mList, 1);
    EXPECT_EQ(mOwner.missingDialogs, std::vector<TUInt32>{2});
}

TEST_F(FontPreviewControllerTest, RedrawRequestsVisibleFontsAgainAndMarksTheOthers)
{
    // Every font refused (as while offline): a redraw asks the agent again
    // for the visible rows only and marks the others to ask when drawn.
    const auto fonts = Fonts(1, 60);
    for (const auto& font : fonts)
        mBridge->modes[font->coreAgentID()] = FakePreviewBridge::kMode_Refused;
    mPane->setNewPreviewListFontProxies(fonts);
    auto& cache = mPane->previewsDataSourceCache();
    // Asks once for every font, so that each has a cache entry with a refused request before the
    // redraw.
    for (const auto& font : fonts)
        cache.getCachedInfoForFontProxy(std::static_pointer_cast<FontProxy>(font), true);
    const SListRange visible = mList->rangeOfVisibleRows();
    // Both groups must have rows, or one branch of the loop below would never run.
    ASSERT_GT(visible.length, 0u);
    ASSERT_LT(visible.length, 60u);
    // The bridge's counter already holds the requests made above, so only the difference belongs
    // to the redraw.
    const int before = mBridge->activations;
    mPane->redrawDisplayedFonts();
    // A visible font is asked for once or, laying its text out, twice.
    EXPECT_GE(mBridge->activations - before, static_cast<int>(visible.length));
    EXPECT_LE(mBridge->activations - before, 2 * static_cast<int>(visible.length));
    for (TUInt32 row = 0; row < 60; ++row)
    {
        const bool shown = row >= visible.location && row < visible.location + visible.length;
        FontPreviewCachedInfo* entry = cache.infoForID(row + 1);
        ASSERT_NE(entry, nullptr) << row;
        // A status of -1 marks an entry that has to ask again when it is next drawn. The visible
        // ones have just asked, so theirs must be something else.
        if (shown)
            EXPECT_NE(entry->lastFontRequestStatus(), -1) << row;
        else
            EXPECT_EQ(entry->lastFontRequestStatus(), -1) << row;
    }
}

TEST_F(FontPreviewControllerTest, AgentChangesReachTheVisibleRowsFromTheBridgeOnly)
{
    auto fonts = Fonts(1, 30);
    mPane->setNewPreviewListFontProxies(fonts);
    auto post = [](const char* name, const void* sender, const GDictionaryPtr& info)
    {
        GNotification notification;
        notification.name = name;
        notification.sender = sender;
        notification.userInfo = info;
        GNotificationCenter::Default().Post(notification);
    };
    // Builds the agent's message for one font. The array starts with an empty dictionary, so the
    // pane has to pass over an entry without an identifier and still reach the real one.
    auto activation = [](TUInt32 id, TSInt32 mode)
    {
        auto change = GDictionary::Make();
        change->Set(FontPreviewController::kActivationFontIDKey, GDictValue::UInt32(id));
        change->Set(FontPreviewController::kActivationModeKey, GDictValue::Int32(mode));
        auto info = GDictionary::Make();
        info->Set(FontPreviewController::kFontInfoArrayKey,
                  GDictValue::Array({GDictValue::Dictionary(GDictionary::Make()), GDictValue::Dictionary(change)}));
        return info;
    };
    // The same object that the pane's list holds, so a change the pane applies can be read here
    // directly.
    auto& first = static_cast<FontProxy&>(*fonts[0]);
    // The window's sender is not the agent's: ignored.
    post(FontPreviewController::kFontActivationChangedNotification, &mOwner, activation(1, 4));
    EXPECT_EQ(first.activationMode(), 0);
    post(FontPreviewController::kFontActivationChangedNotification, &mOwner.agentToken, activation(1, 4));
    EXPECT_EQ(first.activationMode(), 4);

    auto favourite = GDictionary::Make();
    favourite->Set(FontPreviewController::kChangeFontIDKey, GDictValue::UInt32(1));
    favourite->Set(FontPreviewController::kChangeNewIsFavoriteKey, GDictValue::Bool(true));
    // Posted with no sender and still applied, unlike the activation change, which was ignored
    // when it came from the window.
    post(FontPreviewController::kFontInformationChangedNotification, nullptr, favourite);
    EXPECT_TRUE(first.isFavorite());
}

namespace
{
// The pane with floating previews of their own layouts over stand-in windows.
class FloatingPreviewsInPaneTest : public FontPreviewControllerTest
{
protected:
    // The content and the manager refer to each other, so the content gets its pointer after both
    // are built. The pane must have the manager before it wakes, which is why this happens here
    // and not after SetUp.
    void BeforeAwake() override
    {
        mContent.setManager(&mManager);
        mPane->setFloatingPreviewsManager(&mManager);
    }
    // What the panel posts when the window asks for its settings.
    void Settings(TSInt32 mode, double size, const std::string& text)
    {
        auto info = GDictionary::Make();
        info->Set(PreviewConfigController::kCurrentPreviewModeKey, GDictValue::Int32(mode));
        info->Set(PreviewConfigController::kCurrentPreviewSizeKey, GDictValue::Double(size));
        info->Set(PreviewConfigController::kCurrentPreviewStringKey, GDictValue::String(text));
        Post(PreviewConfigController::kPreviewSyncSettingsNotification, mOwner.notificationSender(), info);
    }
    static void Post(const char* name, const void* sender, const GDictionaryPtr& info)
    {
        GNotification notification;
        notification.name = name;
        notification.sender = sender;
        notification.userInfo = info;
        GNotificationCenter::Default().Post(notification);
    }
    // Imitates dragging a font out of the pane: an image 30 wide and 100 high is dropped at the
    // given point.
    void Drop(TUInt32 id, SPreviewPoint at = {100, 100})
    {
        auto font = MakeFont(id, "PS" + std::to_string(id));
        font->setFontPlatformType(2);
        mManager.dragCreateFloatingPreviewImage({30, 100}, at, {font});
    }
    // The font must have a floating preview already, since the controller is dereferenced without
    // a check.
    IFloatingPreviewWindow& WindowOf(TUInt32 id) { return *mManager.windowControllerForFontID(id)->window(); }

    // The manager is built from the platform and the content, so it has to be declared after them.
    // TearDown has released the pane, which was given the manager's address, before these members
    // are destroyed.
    FloatingFakes::FakePlatform mPlatform;
    FloatingPreviewContent mContent;
    FloatingPreviewsManager mManager{mPlatform, mContent};
};
}  // namespace

TEST_F(FloatingPreviewsInPaneTest, WindowsFollowThePaneSettingsButWrapAtTheirOwnWidth)
{
    // The owner has two base classes, so it is cast to the host base to compare the same kind of
    // pointer.
    EXPECT_EQ(mManager.masterController(), static_cast<IPreviewLayoutCacheHost*>(&mOwner));
    const std::string text = "Sphinx of black quartz, judge my vow";
    Settings(3, 24, text);
    Drop(1);
    FontPreviewCachedInfo* entry = mContent.infoForID(1);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(mContent.previewText(), text);
    EXPECT_FLOAT_EQ(mContent.previewTextSize(), 24);
    ASSERT_TRUE(entry->cachedNSFont());
    // A drag image narrower than 40 gives the default width; the height is
    // the laid-out text's plus the header and gaps.
    EXPECT_DOUBLE_EQ(WindowOf(1).frame().width, 200);
    EXPECT_FLOAT_EQ(entry->textContainerWidth(), 200);
    const double at24 = WindowOf(1).frame().height;
    // The header and gaps take 24, so the window is the height of the laid-out text plus 24.
    EXPECT_DOUBLE_EQ(at24, entry->rowHeightNoGenerate() + 24);
    EXPECT_GT(at24, 24 + 24);

    Settings(3, 48, text);
    const double at48 = WindowOf(1).frame().height;
    // Doubling the text size from 24 to 48 must add more than 24 to the window, so the text was
    // really laid out again.
    EXPECT_GT(at48, at24 + 24);
    // The pane's width does not reach the floating previews.
    mList->setFrame({0, 0, 900, 400});
    mPane->listViewFrameDidChange(*mList);
    EXPECT_FLOAT_EQ(entry->textContainerWidth(), 200);
    // Their own window's width does: a paragraph wider, in fewer lines.
    Settings(2, 24, text + " " + text);
    const double narrow = WindowOf(1).frame().height;
    SPreviewRect wide = WindowOf(1).frame();
    wide.width = 900;
    WindowOf(1).setFrame(wide, false);
    // The resize is reported first, so that the new width is known when the layout is then done
    // again.
    mManager.windowControllerForFontID(1)->windowDidResize();
    mManager.windowControllerForFontID(1)->reloadDataAndRelayoutWindow();
    EXPECT_FLOAT_EQ(entry->textContainerWidth(), 900);
    // At 900 wide the same text must lose more than 24 in height, that is at least one line of
    // this size.
    EXPECT_LT(WindowOf(1).frame().height, narrow - 24);
    // The window changes height without moving: y is still the 100 it was dropped at.
    EXPECT_DOUBLE_EQ(WindowOf(1).frame().y, 100);

    // The pane's colours redraw the window at once.
    auto& window = static_cast<FloatingFakes::FakeWindow&>(WindowOf(1));
    const int before = window.redisplays;
    mPane->setBackgroundColor({0.9, 1, 0.9, 1});
    mPane->setForegroundColor({0.5, 0, 0, 1});
    // One redraw for each colour, and neither waits for the main thread's pending work.
    EXPECT_EQ(window.redisplays, before + 2);
}

TEST_F(FloatingPreviewsInPaneTest, MenuItemsAndCommandsFollowTheFloatingPreviews)
{
    struct SItem
    {
        const char* action;
        bool enabled;
        const char* titleKey;
    };
    const char* const show = "showHideAllFloatingPreviews:";
    const char* const merge = "mergeUnMergeFloatingPreviews:";
    const char* const next = "nextMergedFloatingPreview:";
    const char* const previous = "previousMergedFloatingPreview:";
    const char* const close = "closeAllFloatingPreviews:";
    const char* const parent = "floatingPreviewsParentMenu:";
    // Checks state and title for a list of menu items. The stage name is printed with a failure,
    // as the same actions come back at several stages.
    auto check = [&](const char* stage, const std::vector<SItem>& items)
    {
        for (const SItem& item : items)
        {
            const MenuValidation::SAnswer answer = mPane->shouldEnableFloatingPreviewsMenuItem(item.action);
            EXPECT_EQ(answer.enabled, item.enabled) << stage << " " << item.action;
            EXPECT_EQ(answer.titleKey, item.titleKey) << stage << " " << item.action;
        }
    };
    // With no floating previews every item is off, but the two items with changing titles must
    // still have one.
    check("none", {{show, false, "ShowAll"},
                   {merge, false, "Merge"},
                   {next, false, ""},
                   {previous, false, ""},
                   {close, false, ""},
                   {parent, false, ""}});
    Drop(1);
    check("one",
          {{show, true, "HideAll"}, {merge, false, "Merge"}, {next, false, ""}, {close, true, ""}, {parent, true, ""}});
    // A single command both hides and shows. The menu title names what it will do next, so it
    // reads ShowAll once the windows are hidden.
    EXPECT_TRUE(mPane->performFloatingPreviewCommand(show));
    EXPECT_FALSE(WindowOf(1).isVisible());
    check("hidden", {{show, true, "ShowAll"}});
    // A drop while all are hidden shows them first.
    Drop(2, {400, 100});
    EXPECT_TRUE(WindowOf(1).isVisible());
    // Merging needs at least two previews, and stepping through them needs them merged.
    check("two", {{show, true, "HideAll"}, {merge, true, "Merge"}, {next, false, ""}, {previous, false, ""}});
    EXPECT_TRUE(mPane->performFloatingPreviewCommand(merge));
    check("merged", {{merge, true, "Unmerge"}, {next, true, ""}, {previous, true, ""}});
    EXPECT_TRUE(mPane->performFloatingPreviewCommand(next));
    // The merged previews start at index 0, so one step forward gives 1 and one step back returns
    // to 0.
    EXPECT_EQ(mManager.curMergedControllerIndex(), 1u);
    EXPECT_TRUE(mPane->performFloatingPreviewCommand(previous));
    EXPECT_EQ(mManager.curMergedControllerIndex(), 0u);
    // An action that is not about floating previews is turned down, so a caller can tell that it
    // was not handled here.
    EXPECT_FALSE(mPane->performFloatingPreviewCommand("delete:"));
    EXPECT_FALSE(mPane->shouldEnableFloatingPreviewsMenuItem("delete:").enabled);
    EXPECT_TRUE(mPane->performFloatingPreviewCommand(close));
    EXPECT_EQ(mManager.countOfFloatingPreviews(), 0u);
    // Closing the windows must also empty the content's cache, or the entries would outlive the
    // previews they were made for.
    EXPECT_EQ(mContent.entryCount(), 0u);
    check("closed", {{show, false, "ShowAll"}, {next, false, ""}, {close, false, ""}});
}

TEST_F(FloatingPreviewsInPaneTest, TheAgentsDeletionsAndThePanesTeardownCloseThem)
{
    Settings(3, 24, "Abc");
    Drop(1);
    Drop(2, {400, 100});
    auto deleted = [](TUInt32 id)
    {
        auto info = GDictionary::Make();
        info->Set(FloatingPreviewsManager::kFontsDeletedKey, GDictValue::Array({GDictValue::UInt32(id)}));
        return info;
    };
    // Only the agent's deletions count.
    Post(FloatingPreviewsManager::kFontsDeletedNotification, mOwner.notificationSender(), deleted(1));
    EXPECT_EQ(mManager.countOfFloatingPreviews(), 2u);
    // The same message as before with the agent as sender. Only font 1 goes, both its window and
    // its cached layout; font 2 stays.
    Post(FloatingPreviewsManager::kFontsDeletedNotification, &mOwner.agentToken, deleted(1));
    EXPECT_EQ(mManager.countOfFloatingPreviews(), 1u);
    EXPECT_FALSE(mManager.windowControllerForFontID(1));
    EXPECT_FALSE(mContent.infoForID(1));

    // Offline drops the layouts; online lays them out again.
    auto online = [](bool state)
    {
        auto info = GDictionary::Make();
        info->Set(FloatingPreviewsManager::kOnlineStateKey, GDictValue::Bool(state));
        return info;
    };
    ASSERT_TRUE(mContent.infoForID(2)->textStorage());
    Post(FloatingPreviewsManager::kOnlineOfflineChangeNotification, &mOwner.agentToken, online(false));
    // The entry itself stays while offline and only its laid-out text is dropped, so there is
    // something to lay out again when the agent is back.
    EXPECT_FALSE(mContent.infoForID(2)->textStorage());
    Post(FloatingPreviewsManager::kOnlineOfflineChangeNotification, &mOwner.agentToken, online(true));
    EXPECT_TRUE(mContent.infoForID(2)->textStorage());

    // The fixture calls this once more in TearDown, so a second call on a pane that has already
    // let go must do no harm.
    mPane->prepareToBeDeallocated();
    EXPECT_EQ(mManager.countOfFloatingPreviews(), 0u);
    // Both pointers to the owner are cleared, because the manager and the content live on after
    // the pane is gone.
    EXPECT_EQ(mManager.masterController(), nullptr);
    EXPECT_EQ(mContent.masterController(), nullptr);
}

TEST_F(FloatingPreviewsInPaneTest, ThumbnailModesGiveTheirTextButNotTheirSize)
{
    Settings(3, 36, "Abc");
    EXPECT_FLOAT_EQ(mContent.previewTextSize(), 36);
    // The web modes show thumbnails of "Abg123" sized from the pane's height.
    mPane->enterThumbnailMode(4);
    mPane->previewTableFrameChange();
    // The list is 400 high, which gives thumbnails a size of 80, clearly different from the 36 in
    // the settings.
    ASSERT_FLOAT_EQ(mPane->previewsDataSourceCache().previewTextSize(), 80);
    Settings(4, 36, "");
    EXPECT_EQ(mContent.previewMode(), 4);
    EXPECT_EQ(mContent.previewText(), FontPreviewController::kThumbnailPreviewText);
    // The size stays the 36 from the settings. Taking the pane's 80 would tie the floating windows
    // to the height of the pane.
    EXPECT_FLOAT_EQ(mContent.previewTextSize(), 36);
}
