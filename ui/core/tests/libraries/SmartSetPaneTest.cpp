// The smart-set pane: its list, saved selection, creation, the editor it
// opens and closes, and the selections of the library list that clear it.
#include <gtest/gtest.h>

#include "GSystemBeep.h"
#include "GUserDefaults.h"
#include "LibraryPaneTestSupport.h"
#include "SmartSetController.h"

namespace
{
class SmartSetPaneTest : public UiServicesTest
{
protected:
    void SetUp() override
    {
        UiServicesTest::SetUp();
        // The selection is saved in the user defaults, which outlast a test; without this an
        // earlier test's choice could be restored here.
        GUserDefaults::Standard().Remove(SmartSetController::kSelectionStatePrefsKey);
        // The true argument makes set 1 the locked one. The ids 1 to 3 sit in rows 0 to 2, and the
        // tests mix both kinds of number.
        host.bridge->smartSets = {MakeSmartSet(1, "Built in", true), MakeSmartSet(2, "Mine"), MakeSmartSet(3, "Other")};
        pane = std::make_unique<SmartSetController>(&host);
        view.setPane(pane.get());
        // Pane and view need each other, and both links have to be in place before awakeFromNib
        // fills the list.
        pane->setTableView(&view);
        host.libraryView = &libraryView;
        // The pane asks the host which list spoke last; by default it is this one.
        host.mostRecent = &view;
        pane->awakeFromNib();
    }
    void TearDown() override
    {
        // Destroys the pane while the views, the host and the services it refers to still exist.
        pane.reset();
        UiServicesTest::TearDown();
    }
    // Sends a notification through the default centre, as the application would. The user info
    // exists even without an id; only the id key is left out then.
    void Post(const std::string& name, std::optional<TUInt32> id, const void* sender)
    {
        GNotification n;
        n.name = name;
        n.sender = sender;
        n.userInfo = GDictionary::Make();
        if (id)
            n.userInfo->Set("kFontFaceSmartSetChangeNotification_SmartSetID", GDictValue::UInt32(*id));
        GNotificationCenter::Default().Post(n);
    }

    RecordingPaneHost host;
    TestOutlineView view;
    TestOutlineView libraryView;
    std::unique_ptr<SmartSetController> pane;
};

TEST_F(SmartSetPaneTest, RowsShowNoCountsAndLockedPictures)
{
    ASSERT_EQ(view.numberOfRows(), 3);
    // Row 0 holds the locked set, which must not be editable; row 1 holds one of the user's own.
    const auto locked = pane->presentationForItem(view.itemAtRow(0));
    EXPECT_EQ(locked.image, "LockedSmartSet");
    EXPECT_FALSE(locked.editable);
    EXPECT_FALSE(locked.showCount);
    const auto mine = pane->presentationForItem(view.itemAtRow(1));
    EXPECT_EQ(mine.image, "SetPaneSetSmart");
    EXPECT_TRUE(mine.editable);
    EXPECT_FALSE(mine.showCount);
}

TEST_F(SmartSetPaneTest, SavedSelectionRestoresOrFallsBackToTheFirst)
{
    // Row 2 is "Other" with id 3, which becomes the saved selection.
    view.selectRowIndexes({2}, false);
    Post("Notification_SmartSetChanged", 3, nullptr);
    EXPECT_EQ(view.selectedNames(), std::vector<std::string>{"Other"});
    // Id 3 is gone from the source now, so the saved selection cannot be met and the first row is
    // taken. Each of the two reloads adds one findDeaf and findListens pair to the host's calls.
    host.bridge->smartSets = {MakeSmartSet(1, "Built in", true), MakeSmartSet(2, "Mine")};
    Post("Notification_SmartSetChanged", 3, nullptr);
    EXPECT_EQ(view.selectedNames(), std::vector<std::string>{"Built in"});
    // The editor did not follow the reload's selection changes.
    EXPECT_EQ(host.calls, (std::vector<std::string>{"findDeaf", "findListens", "findDeaf", "findListens"}));
}

TEST_F(SmartSetPaneTest, ADeletedSmartSetClosesTheEditorOnTheNextPass)
{
    struct SCase
    {
        TUInt32 id;
        bool closes;
    };
    // Id 77 is not in the list and must leave the editor alone; id 3 is listed and must close it.
    for (const SCase c : {SCase{77, false}, SCase{3, true}})
    {
        SCOPED_TRACE(c.id);
        host.calls.clear();
        Post("Notification_SmartSetDeleted", c.id, host.bridge.get());
        // Nothing may reach the host while the notification is still being delivered; the work
        // waits for RunPending.
        EXPECT_TRUE(host.calls.empty());
        mMainThread->RunPending();
        EXPECT_EQ(!host.calls.empty() && host.calls.back() == "exitFindMode", c.closes);
    }
    // The test leaves set 3 in the bridge's list, so the row went through the deletion notice
    // itself.
    EXPECT_EQ(view.numberOfRows(), 2);
}

TEST_F(SmartSetPaneTest, AnEmptyListHandsTheFocusToTheLibraryList)
{
    // With no rows left there is nothing to select here, so the library view becomes first
    // responder.
    pane->setSmartSets({});
    EXPECT_TRUE(libraryView.firstResponder);
}

TEST_F(SmartSetPaneTest, ALibrarySelectionElsewhereClearsTheSmartSetSelection)
{
    view.selectRowIndexes({1}, false);
    // While this list spoke last it keeps its selection.
    Post("Notification_WorkgroupSelected", std::nullopt, &libraryView);
    EXPECT_EQ(view.selectedNames(), std::vector<std::string>{"Mine"});
    // The same notification as before, but now the other list spoke last, and that decides whether
    // this selection is cleared.
    host.mostRecent = &libraryView;
    Post("Notification_WorkgroupSelected", std::nullopt, &libraryView);
    EXPECT_TRUE(view.selectedNames().empty());
    // The table has to allow an empty selection for the clearing to hold.
    EXPECT_TRUE(view.allowsEmptySelection());
}

TEST_F(SmartSetPaneTest, RemovingSkipsLockedSmartSets)
{
    struct SCase
    {
        std::vector<TSInt64> rows;
        unsigned long beeps;
        std::vector<std::string> requests;
    };
    // Row 0 is locked. Alone it gives one beep and no request; together with row 1 there is no
    // beep and the request names "Mine" alone.
    const SCase cases[] = {
        {{0}, 1, {}},
        {{0, 1}, 0, {"deleteSets:Mine"}},
    };
    for (const auto& c : cases)
    {
        view.selectRowIndexes(c.rows, false);
        host.bridge->requests.clear();
        // The beep counter keeps running, so the test looks at the difference and not at the
        // total.
        const unsigned long beeps = GSystemBeep::GetCount();
        pane->deleteSelection();
        EXPECT_EQ(GSystemBeep::GetCount() - beeps, c.beeps);
        EXPECT_EQ(host.bridge->requests, c.requests);
    }
}

TEST_F(SmartSetPaneTest, TheEditCommandReadsShowForLockedAndEditForTheUsers)
{
    typedef WorkgroupAndSetBaseController W;
    view.selectRowIndexes({0}, false);
    EXPECT_EQ(pane->validateMenuItem(W::kAction_EditSetOrSmartSearch).titleKey, "ShowSmartSetMenu");
    EXPECT_TRUE(pane->validateMenuItem(W::kAction_EditSetOrSmartSearch).enabled);
    view.selectRowIndexes({1}, false);
    EXPECT_EQ(pane->validateMenuItem(W::kAction_EditSetOrSmartSearch).titleKey, "EditSmartSetMenu");
    // Two selected rows disable the command, even though each row alone has a title for it.
    view.selectRowIndexes({0, 1}, false);
    EXPECT_FALSE(pane->validateMenuItem(W::kAction_EditSetOrSmartSearch).enabled);
    view.selectRowIndexes({1}, false);
    EXPECT_EQ(pane->validateMenuItem(W::kAction_Delete).titleKey, "DeleteSmartSearch");
}

TEST_F(SmartSetPaneTest, ANewSmartSetOpensItsNameOrItsConditions)
{
    for (bool showConditions : {false, true})
    {
        SCOPED_TRACE(showConditions);
        auto made = MakeSmartSet(9, "Untitled");
        // The set is listed before the notice arrives, so the pane can find and select its row.
        host.bridge->smartSets.push_back(made);
        EXPECT_TRUE(pane->createNewSmartSet(made, showConditions));
        EXPECT_TRUE(pane->isAddingSmartSet());
        // Clears the editing row and the calls left from creation or from the previous round, so
        // what follows can come only from the notice.
        view.editingRow = -1;
        host.calls.clear();
        Post("Notification_NewSmartSetAddedToDatabase", 9, host.bridge.get());
        EXPECT_EQ(view.selectedNames(), std::vector<std::string>{"Untitled"});
        // With conditions asked for, the editor opens last; otherwise the new row goes into name
        // editing.
        if (showConditions)
            EXPECT_EQ(host.calls.back(), "editSmartSet:Untitled");
        else
            EXPECT_EQ(view.editingRow, view.rowNamed("Untitled"));
        EXPECT_FALSE(pane->isAddingSmartSet());
        // Puts the source back to three sets and ends name editing, so the second round starts
        // like the first.
        host.bridge->smartSets.pop_back();
        pane->setIsInInlineEditMode(false);
    }
}

// New Smart Set is handed on: the agent's answer may come before its notice
// of the new set, or after it. Either way the set opens for its name once,
// and what comes second leaves it so.
TEST_F(SmartSetPaneTest, ANewSmartSetOpensOnceWhicheverOfTheAnswerAndTheNoticeComesFirst)
{
    for (bool answerFirst : {true, false})
    {
        SCOPED_TRACE(answerFirst);
        auto made = MakeSmartSet(9, "Untitled");
        EXPECT_TRUE(pane->createNewSmartSet(made, false));
        EXPECT_TRUE(pane->isAddingSmartSet()) << "the set was taken as made before the agent answered";
        // The bridge keeps the agent's answer as a callback, which the test calls when it wants.
        // Without it the answer could not be placed before or after the notice.
        ASSERT_TRUE(host.bridge->smartSetAdded);
        // Made by the agent: listed from now on.
        host.bridge->smartSets.push_back(made);
        // Reset so that a row number here must come from the first of the two events.
        view.editingRow = -1;
        if (answerFirst)
            host.bridge->smartSetAdded();
        else
            Post("Notification_NewSmartSetAddedToDatabase", 9, host.bridge.get());
        EXPECT_EQ(view.selectedNames(), std::vector<std::string>{"Untitled"});
        EXPECT_EQ(view.editingRow, view.rowNamed("Untitled"));
        EXPECT_FALSE(pane->isAddingSmartSet());
        // Now the event that was left out. The set is no longer being added, so this one must
        // neither close the editor nor move it.
        if (answerFirst)
            Post("Notification_NewSmartSetAddedToDatabase", 9, host.bridge.get());
        else
            host.bridge->smartSetAdded();
        EXPECT_EQ(view.editingRow, view.rowNamed("Untitled")) << "what came second closed the editor";
        host.bridge->smartSets.pop_back();
        // Drops the old callback, so the check in the next round proves that a new one was handed
        // over.
        host.bridge->smartSetAdded = nullptr;
        pane->setIsInInlineEditMode(false);
    }
}
}  // namespace
