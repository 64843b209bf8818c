// The library pane's rows: separators, look-ups, counts and states carried
// between trees, and the queue that reads a library's sets again.
#include <gtest/gtest.h>

#include "LibraryPaneFixture.h"
#include "WorkgroupSetsRefreshController.h"

namespace
{
// Turns the top-level rows into a string that one comparison can check: a dash for a separator,
// otherwise the library's type number. The kind is tested before the cast because
// static_pointer_cast checks nothing at run time. Types are joined without a delimiter, so a shape
// is unambiguous only while they are single digits.
std::string Shape(const WorkgroupController& pane)
{
    std::string shape;
    for (const auto& row : pane.topLevelRows())
        shape += row->kind() == GItem::kItem_LineSeparatorProxy
                     ? "-"
                     : std::to_string(std::static_pointer_cast<WorkgroupProxy>(row)->workgroupType());
    return shape;
}

TEST_F(LibraryPaneTest, SeparatorsSplitTheUsersLibrariesGoogleAndTypekit)
{
    struct SCase
    {
        std::vector<TSInt32> types;
        const char* shape;
    };
    // Types 3 and 4 form one group, while 8 and 9 each stand alone. A separator goes only between
    // two groups that are both present, so {8, 9} gives "8-9" with no leading dash and {3, 4}
    // gives none at all.
    const SCase cases[] = {
        {{3}, "3"},     {{3, 4, 8, 9}, "34-8-9"}, {{3, 8, 9}, "3-8-9"},  // row 0 is looked at too
        {{3, 4}, "34"}, {{3, 9}, "3-9"},          {{8, 9}, "8-9"},      {{3, 8}, "3-8"},
    };
    host.onReload = nullptr;
    for (const auto& c : cases)
    {
        WorkgroupAndSetBaseController::TWorkgroups libraries;
        TUInt32 id = 1;
        for (TSInt32 type : c.types)
            libraries.push_back(MakeLibrary(id++, "L" + std::to_string(type), type));
        pane->setWorkgroupContents(libraries);
        EXPECT_EQ(Shape(*pane), c.shape);
        // A second reload removes and inserts them again, never doubling.
        pane->reloadTableDataAndRestoreCurrentWorkgroupAndExpansionAndSelectionStates(false);
        EXPECT_EQ(Shape(*pane), c.shape);
    }
}

// Each ID goes through both look-ups, so a row also proves that the other one does not answer. ID
// 11 is found although it is a child of another set; 14 is found only as a smart set, and 99 by
// neither.
TEST_F(LibraryPaneTest, LookUpsFindNestedSetsButNotSmartSets)
{
    struct SCase
    {
        TUInt32 id;
        const char* set;       // getSetWithID
        const char* smartSet;  // getSmartSetProxyWithID
    };
    const SCase cases[] = {
        {11, "Alpha child", ""}, {13, "Writer", ""}, {20, "Gamma", ""}, {14, "", "Recent"}, {99, "", ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.id);
        const auto set = pane->getSetWithID(c.id);
        // The look-up may return null, so the ternary maps that to a string and one comparison
        // covers both found and not found.
        EXPECT_EQ(set ? set->name() : "", c.set);
        const auto smartSet = pane->getSmartSetProxyWithID(c.id);
        EXPECT_EQ(smartSet ? smartSet->name() : "", c.smartSet);
    }
    EXPECT_FALSE(pane->getWorkgroupWithID(std::nullopt));
    EXPECT_EQ(pane->localPersonalWorkgroupCount(), 2);
    // Despite its name this returns the library itself, not a bool; with two local personal
    // libraries present it gives the one with ID 1.
    EXPECT_EQ(pane->hasLocalPersonalWorkgroup()->workgroupID(), 1u);
}

TEST_F(LibraryPaneTest, ALibraryChildPastTheEndIsNoItem)
{
    const auto local = pane->getWorkgroupWithID(1);
    // Valid child indexes run from 0 to 3. The smart set counts as a child and sits at 2, ahead of
    // "Writer" at 3; index 4 equals the count and must give null instead of reading past the end.
    EXPECT_EQ(pane->numberOfChildrenOfItem(local.get()), 4);
    EXPECT_EQ(std::static_pointer_cast<SetProxy>(pane->childOfItem(2, local.get()))->name(), "Recent");
    EXPECT_EQ(std::static_pointer_cast<SetProxy>(pane->childOfItem(3, local.get()))->name(), "Writer");
    EXPECT_FALSE(pane->childOfItem(4, local.get()));
}

TEST_F(LibraryPaneTest, ItemsHandedOutStayOwnedUntilReloadData)
{
    Expand("Local");
    // A weak pointer watches the item without keeping it alive, so the later checks show whether
    // anything else still owns it. "Local" has to be expanded first, or "Beta" has no row to look
    // up.
    const std::weak_ptr<GItem> beta = view.itemAtRow(view.rowNamed("Beta"));
    host.onReload = nullptr;
    // The new contents replace the tree that held the old "Beta", yet the item must survive, since
    // the view may still refer to it. It is let go once the pane and then the view have reloaded.
    pane->setWorkgroupContents(MakeLibraries());
    EXPECT_FALSE(beta.expired());
    pane->reloadData();
    view.reloadData();
    EXPECT_TRUE(beta.expired());
}

// Sets are matched by ID at every depth used here: the new child 2 takes count 7 and state 3 from
// the old child 2, although both lie below set 1.
TEST_F(LibraryPaneTest, CountsAndStatesAreCopiedBetweenTrees)
{
    auto oldChild = MakeSet(2, "child", 1);
    oldChild->setFontCount(7);
    oldChild->setActivationState(3);
    auto oldTree = std::vector<std::shared_ptr<SetProxy>>{MakeSet(1, "top", 1, {oldChild})};
    oldTree[0]->setFontCount(5);
    auto newChild = MakeSet(2, "child", 1);
    auto fresh = MakeSet(3, "fresh", 1);
    fresh->setFontCount(9);
    fresh->setActivationState(4);
    auto newTree = std::vector<std::shared_ptr<SetProxy>>{MakeSet(1, "top", 1, {newChild}), fresh};
    // The new tree is the first argument and is changed in place; the old one is the source. Set 3
    // has no old counterpart, so its count drops from 9 to 0 while its activation state stays 4.
    WorkgroupAndSetBaseController::copySetCountsAndActivationStateToNewArray(newTree, oldTree);
    EXPECT_EQ(newTree[0]->fontCount(), 5);
    EXPECT_EQ(newChild->fontCount(), 7);
    EXPECT_EQ(newChild->activationState(), 3);
    EXPECT_EQ(fresh->fontCount(), 0);
    EXPECT_EQ(fresh->activationState(), 4);
    // ID 2 exists only as a child, so this look-up has to descend into the tree too. An unknown
    // ID, 9 below, gives a result that tests false.
    EXPECT_EQ(WorkgroupAndSetBaseController::getFontCountForSetID(2, oldTree), 7);
    EXPECT_FALSE(WorkgroupAndSetBaseController::getActivationStateForSetID(9, oldTree));
}

// Replaces the pane's set reader with a recorder. Nothing is fetched or handed back by itself, so
// a test that needs a finished read passes a Result to the pane.
class SetRefreshQueueTest : public LibraryPaneTest
{
protected:
    void SetUp() override
    {
        LibraryPaneTest::SetUp();
        pane->setSetsRefresher([this](const std::shared_ptr<WorkgroupProxy>& w) { reads.push_back(w->workgroupID()); });
    }
    void Changed(TUInt32 id)
    {
        GNotification n;
        n.name = "Notification_SetsInWorkgroupChangedNotification";
        n.userInfo = GDictionary::Make();
        n.userInfo->Set("kStaticSetChangeNotification_WorkgroupID", GDictValue::UInt32(id));
        GNotificationCenter::Default().Post(n);
    }
    // Builds the dictionary the pane expects when a read finishes. The app set list is present but
    // empty, so only the static sets differ between calls.
    GDictionaryPtr Result(const std::shared_ptr<WorkgroupProxy>& workgroup, CoreAgentController::TSetList sets)
    {
        auto result = GDictionary::Make();
        result->Set(WorkgroupSetsRefreshController::kSetListKey, GDictValue::Object(sets));
        result->Set(WorkgroupSetsRefreshController::kAppSetListKey,
                    GDictValue::Object(CoreAgentController::TSetList()));
        result->Set(WorkgroupSetsRefreshController::kWorkgroupProxyKey, GDictValue::Object(workgroup));
        return result;
    }
    // Library IDs in the order the pane asked for them, with repeats kept, so a duplicate read
    // would show up.
    std::vector<TUInt32> reads;
};

TEST_F(SetRefreshQueueTest, ABurstCostsOneReadPerLibraryAndSkipsDeletedOnes)
{
    Changed(1);
    Changed(2);
    Changed(1);
    Changed(77);  // not shown
    EXPECT_TRUE(pane->refreshTimerIsAwake());
    // Stops one millisecond short of the interval to prove nothing is read early; the single
    // millisecond below then completes it. Advancing the clock is followed by RunPending each time
    // so that due work gets its turn.
    mMainThread->Advance(WorkgroupController::kRefreshSetsIntervalMs - 1);
    mMainThread->RunPending();
    EXPECT_TRUE(reads.empty());
    mMainThread->Advance(1);
    mMainThread->RunPending();
    // The second change to 1 is merged with the first, and 77 is dropped without a read. The extra
    // parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(reads, (std::vector<TUInt32>{1, 2}));
    EXPECT_FALSE(pane->refreshTimerIsAwake());
    EXPECT_TRUE(pane->workgroupIDsToRefreshSets().empty());
}

TEST_F(SetRefreshQueueTest, ListsHandedBackDuringAMousePressAreReadAgainAfterIt)
{
    const auto local = pane->getWorkgroupWithID(1);
    pane->setIsInMouseDown(true);
    pane->newStaticSetsAppSetsAvailable(Result(local, {MakeSet(30, "New", 1)}));
    // The lists that arrived during the press are not applied: the library keeps its two static
    // sets. It is queued instead, and read again once the press is over and the interval has
    // passed.
    EXPECT_EQ(local->staticSetsInWorkgroup().size(), 2u);
    pane->setIsInMouseDown(false);
    mMainThread->Advance(WorkgroupController::kRefreshSetsIntervalMs);
    mMainThread->RunPending();
    EXPECT_EQ(reads, std::vector<TUInt32>{1});
    pane->newStaticSetsAppSetsAvailable(Result(local, {MakeSet(30, "New", 1)}));
    // An assertion that stops the test, because indexing an empty vector on the next line would be
    // undefined.
    ASSERT_EQ(local->staticSetsInWorkgroup().size(), 1u);
    EXPECT_EQ(local->staticSetsInWorkgroup()[0]->name(), "New");
}

TEST_F(SetRefreshQueueTest, ReplacedSetArraysWaitInThePoolUntilThePressEnds)
{
    const auto local = pane->getWorkgroupWithID(1);
    pane->textFieldBecameActive();
    local->setStaticSetsInWorkgroup({});
    // Replacing the array while a text field is active parks the old one in the pool as a single
    // entry. The count is back to 0 directly after the setIsInMouseDown(true) call, with no timer
    // involved.
    EXPECT_EQ(pane->deferredReleasePoolCount(), 1u);
    pane->setIsInMouseDown(true);
    EXPECT_EQ(pane->deferredReleasePoolCount(), 0u);
}

TEST_F(SetRefreshQueueTest, AChildsStateChangesUnderACollapsedParent)
{
    // Changes are keyed by set ID as text. Set 11 lies under set 10, which is collapsed; its state
    // must change without the parent being expanded to reach it.
    pane->processSetActivationChanges({{"11", 2}, {"12", 3}});
    EXPECT_EQ(pane->getSetWithID(11)->activationState(), 2);
    EXPECT_EQ(pane->getSetWithID(12)->activationState(), 3);
    EXPECT_FALSE(view.isItemExpanded(pane->getSetWithID(10).get()));
}

TEST_F(SetRefreshQueueTest, ReplicationSpinnersFollowTheLibraryBeingReplicated)
{
    auto progress = [this](TUInt32 id, bool starting)
    {
        GNotification n;
        n.name = "Notification_ReplicationProgress";
        n.userInfo = GDictionary::Make();
        n.userInfo->Set("ReplicationLibraryIDKey", GDictValue::UInt32(id));
        n.userInfo->Set("ReplicationLibraryStarting", GDictValue::Bool(starting));
        GNotificationCenter::Default().Post(n);
    };
    progress(2, true);
    EXPECT_EQ(pane->replicatingWorkgroupID(), 2u);
    EXPECT_TRUE(pane->presentationForItem(pane->getWorkgroupWithID(2)).showsProgress);
    progress(77, false);  // not shown: nothing changes
    EXPECT_EQ(pane->replicatingWorkgroupID(), 2u);
    // This notification carries no library ID, so it ends the replication of whichever library is
    // current, here 2.
    GNotification finished;
    finished.name = "Notification_ReplicationFinished";
    GNotificationCenter::Default().Post(finished);
    EXPECT_FALSE(pane->replicatingWorkgroupID());
}

TEST_F(LibraryPaneTest, RowsShowBoldLibrariesAndCounts)
{
    Expand("Local");
    const auto local = pane->getWorkgroupWithID(1);
    local->setFontCount(1234);
    const auto row = pane->presentationForItem(local);
    EXPECT_TRUE(row.bold);
    EXPECT_EQ(row.count, 1234);
    EXPECT_EQ(row.text, "Local");
    EXPECT_FALSE(pane->presentationForItem(pane->getSetWithID(12)).bold);
}
}  // namespace

namespace
{
TEST_F(LibraryPaneTest, AFinishedCorruptionCheckTellsTheUserAndPutsTheFontsFoundIntoANewSet)
{
    struct SCase
    {
        const char* what;
        std::optional<TUInt32> library;
        std::vector<TUInt32> fontIDs;
        bool failAdd;
        std::vector<std::string> messages;
        std::vector<std::string> calls;
        std::vector<std::string> requests;
    };
    // In the first case fonts 5 and 9 lead to a message, a new set in library 2, the add, and then
    // a fresh read of that library's sets. An empty font list still gives a message but stops
    // there, and an unknown or absent library gives nothing.
    const SCase cases[] = {
        {"two corrupt fonts",
         2,
         {5, 9},
         false,
         {"ProblemFontsFoundMessage"},
         {"createSetForProblemFonts:Second"},
         {"addFontIds:5,9:Problems", "updateSets:2"}},
        {"nothing found", 1, {}, false, {"ProblemFontsNotFoundMessage"}, {}, {}},
        {"a library not shown", 77, {5}, false, {}, {}, {}},
        {"no library", std::nullopt, {5}, false, {}, {}, {}},
        // The refused add is shown and the library is not read again.
        {"the add refused",
         1,
         {5},
         true,
         {"ProblemFontsFoundMessage", "refused"},
         {"createSetForProblemFonts:Local"},
         {"addFontIds:5:Problems"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        requests().clear();
        host.calls.clear();
        // Assigned for every case, so a failure armed for one case cannot leak into the next.
        host.bridge->failNext = c.failAdd;
        // Alerts accumulate across the cases, so only those from this index on belong to the
        // current one. The reload counter is compared as a difference for the same reason.
        const size_t shownBefore = mAlerts->Shown().size();
        const int reloadsBefore = view.itemReloads;
        PostCorruptFontsCheckDone(c.library, c.fontIDs);
        std::vector<std::string> messages;
        const auto shown = mAlerts->Shown();
        for (size_t i = shownBefore; i < shown.size(); ++i)
            messages.push_back(shown[i].alert.messageText);
        // The check's own message is a sheet on the window.
        if (shown.size() > shownBefore)
        {
            EXPECT_TRUE(shown[shownBefore].sheet);
        }
        EXPECT_EQ(messages, c.messages);
        EXPECT_EQ(host.calls, c.calls);
        EXPECT_EQ(requests(), c.requests);
        // Two requests mean the add succeeded and the sets were read again, which reloads one
        // item. With a refused add or no add at all, nothing is reloaded.
        EXPECT_EQ(view.itemReloads - reloadsBefore, c.requests.size() == 2 ? 1 : 0);
    }
}

TEST_F(LibraryPaneTest, AddingProblemFilesInPlaceRetriesAllButMissingPrinterFilesIntoANewSet)
{
    struct SCase
    {
        const char* what;
        int returnCode;
        TUInt32 library;
        TUInt32 location;
        std::vector<std::string> calls;
        std::vector<std::string> requests;
    };
    // Shared start of both accepted requests. The paths come out sorted although the report lists
    // b before a, and c.pfm is left out. The digit appended after it is 1 for location 1 and 0 for
    // location 2.
    const char* const added = "addFontFiles:/f/a.otf,/f/b.ttf:1:77:";
    const SCase cases[] = {
        {"declined", 0, 1, 2, {}, {}},
        {"a temporary add stays temporary",
         1,
         1,
         1,
         {"createSetForProblemFonts:Local"},
         {std::string(added) + "1:corrupt:-", "updateSets:1"}},
        {"a vault add is left in place",
         1,
         1,
         2,
         {"createSetForProblemFonts:Local"},
         {std::string(added) + "0:corrupt:-", "updateSets:1"}},
        {"a library not shown", 1, 77, 0, {}, {}},
    };
    // The reason is stored as localized text, not as its key, and only "CorruptFont" rows are
    // marked as addable in place.
    auto row = [](const std::string& path, const std::string& reasonKey)
    {
        auto record = GDictionary::Make();
        record->Set("OriginalFont", GDictValue::String(path));
        record->Set("reason", GDictValue::String(GLocalizedStrings::Get(reasonKey)));
        record->Set("canAddInPlace", GDictValue::Bool(std::string(reasonKey) == "CorruptFont"));
        return GDictValue::Dictionary(record);
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        requests().clear();
        host.calls.clear();
        auto report = GDictionary::Make();
        report->Set("Notification_TheWorkgroupID", GDictValue::UInt32(c.library));
        report->Set("Notification_AddFontLocation", GDictValue::UInt32(c.location));
        report->Set("Notification_CorruptFonts",
                    GDictValue::Array({row("/f/b.ttf", "CorruptFont"), row("/f/c.pfm", "MissingPrinterFile"),
                                       row("/f/a.otf", "CorruptFont")}));
        pane->errorAddingFontsWarningDidEnd(c.returnCode, report);
        EXPECT_EQ(host.calls, c.calls);
        EXPECT_EQ(requests(), c.requests);
    }
    // An empty report adds nothing, whatever the answer.
    host.calls.clear();
    auto empty = GDictionary::Make();
    empty->Set("Notification_TheWorkgroupID", GDictValue::UInt32(1));
    empty->Set("Notification_CorruptFonts", GDictValue::Array({}));
    // The answer is yes and library 1 is shown, so the empty list alone is what prevents a new set
    // from being created.
    pane->errorAddingFontsWarningDidEnd(1, empty);
    EXPECT_TRUE(host.calls.empty());
}
}  // namespace
