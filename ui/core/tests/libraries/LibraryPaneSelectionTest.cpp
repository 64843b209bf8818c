// The library pane's selection: what it tells the window and when, the
// selection filter of clicks, and the saved selection across reloads.
#include <gtest/gtest.h>

#include "LibraryPaneFixture.h"

namespace
{
// The expected name depends on two things: the kind of row selected, and whether the host names
// this view as the list used last. When another list was used last, neither notification may go
// out, so a selection made here does not take over from that list.
TEST_F(LibraryPaneTest, SelectionNotificationsFollowTheListTheUserWorkedInLast)
{
    struct SCase
    {
        const char* what;
        std::vector<std::string> select;
        bool mostRecent;
        const char* expected;  // "" for none
    };
    const SCase cases[] = {
        {"a library", {"Second"}, true, "Notification_WorkgroupSelected"},
        {"a set", {"Beta"}, true, "Notification_SetSelected"},
        {"a smart set", {"Recent"}, true, "Notification_SetSelected"},
        {"a library while the smart-set list spoke last", {"Second"}, false, ""},
        {"a set while the smart-set list spoke last", {"Beta"}, false, ""},
    };
    Expand("Local");
    TestOutlineView other;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Starting from Local makes the case's own selection a real change, since the view makes
        // no callback when the selection stays equal. It comes before the observers are added, so
        // its notifications are not counted.
        Select({"Local"});
        host.mostRecent = c.mostRecent ? static_cast<ILibraryOutlineView*>(&view) : &other;
        auto libraries = Observe("Notification_WorkgroupSelected");
        auto sets = Observe("Notification_SetSelected");
        auto saves = Observe("Notification_SaveApplicationState");
        Select(c.select);
        const std::string expected = c.expected;
        EXPECT_EQ(libraries->size(), expected == "Notification_WorkgroupSelected" ? 1u : 0u);
        EXPECT_EQ(sets->size(), expected == "Notification_SetSelected" ? 1u : 0u);
        // Saved for every change, spoken or not.
        EXPECT_EQ(saves->size(), 1u);
        GNotificationCenter::Default().RemoveObserver(this);
    }
}

TEST_F(LibraryPaneTest, SelectingASetMakesItsLibraryCurrent)
{
    Expand("Second");
    Select({"Gamma"});
    ASSERT_TRUE(pane->currentWorkgroup());
    EXPECT_EQ(pane->currentWorkgroup()->workgroupID(), 2u);
}

TEST_F(LibraryPaneTest, TheSystemLibraryIsRefreshedOnlyOutsideRestores)
{
    Select({"System"});
    EXPECT_EQ(std::count(requests().begin(), requests().end(), "refreshActivatedFonts"), 1);
    // Selecting the system library has just recorded one refresh. Clearing the record makes the
    // count at the end cover the reload alone.
    requests().clear();
    // The reload restores the saved selection, which holds the system library.
    pane->reloadWorkgroupsAndSetsFromDatabaseRestoringSelectionState();
    EXPECT_EQ(view.selectedNames(), std::vector<std::string>{"System"});
    EXPECT_EQ(std::count(requests().begin(), requests().end(), "refreshActivatedFonts"), 0);
}

TEST_F(LibraryPaneTest, CollapsingALibraryOverItsSelectedSetSelectsTheLibraryOnTheNextPass)
{
    Expand("Local");
    Select({"Beta"});
    const auto local = view.itemAtRow(view.rowNamed("Local"));
    // The pane is told first, while Beta still has a row and is still selected. The collapse
    // afterwards removes that row, and the view drops Beta from the selection.
    pane->outlineViewItemWillCollapse(local, false);
    // With empty selections refused, the view would pick a fallback row as soon as Beta's row
    // went. Allowing them leaves the selection empty until the pending main-thread work selects
    // Local.
    view.setAllowsEmptySelection(true);
    view.collapseItem(local);
    EXPECT_TRUE(view.selectedNames().empty());
    mMainThread->RunPending();
    EXPECT_EQ(view.selectedNames(), std::vector<std::string>{"Local"});
}

TEST_F(LibraryPaneTest, AnEmptyListRefusingAnEmptySelectionDoesNotSpin)
{
    pane->setWorkgroupContents(WorkgroupAndSetBaseController::TWorkgroups{});
    // The view's fallback needs at least one row, so the selection stays empty here even though
    // empties are refused. Five passes without a second save, and no delayed call left over, show
    // that the pane does not keep rescheduling itself.
    view.setAllowsEmptySelection(false);
    auto saves = Observe("Notification_SaveApplicationState");
    pane->sendSelectionNotifications();
    EXPECT_EQ(saves->size(), 1u);
    for (int pass = 0; pass < 5; ++pass)
        mMainThread->RunPending();
    EXPECT_EQ(saves->size(), 1u);
    EXPECT_EQ(mMainThread->GetMsUntilNextDelayed(), -1);
}

TEST_F(LibraryPaneTest, ClicksAreFilteredByLibraryAndModifiers)
{
    struct SCase
    {
        const char* what;
        std::vector<std::string> before;
        std::string clicked;
        WorkgroupAndSetBaseController::SEventState event;
        bool accepted;
    };
    // The event flags stand for Shift, Ctrl and a drag, in that order. Beta is in library 1 and
    // Gamma in library 2, so Shift on Gamma would mix two libraries and is refused, while a plain
    // click on it replaces the selection and is accepted.
    const SCase cases[] = {
        {"Shift on another library's set", {"Beta"}, "Gamma", {true, false, false}, false},
        {"Shift on the same library's set", {"Beta"}, "Alpha", {true, false, false}, true},
        {"Ctrl on the same library's set", {"Beta"}, "Alpha", {false, true, false}, true},
        {"Shift on a set while a library is selected", {"Local"}, "Beta", {true, false, false}, false},
        {"Ctrl on a library", {"Beta"}, "Second", {false, true, false}, false},
        {"a plain click on a library", {"Beta"}, "Second", {}, true},
        {"a drag over a library", {"Beta"}, "Second", {false, false, true}, false},
        {"the current library again with keys held", {"Local"}, "Local", {true, true, false}, true},
        {"a plain click on a set of another library", {"Beta"}, "Gamma", {}, true},
    };
    Expand("Local");
    Expand("Second");
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The filter judges a click against the present selection, so the starting selection is
        // set again for every case. The test asks for the verdict and does not carry out the
        // click.
        Select(c.before);
        const auto item = view.itemAtRow(view.rowNamed(c.clicked));
        EXPECT_EQ(pane->shouldSelectItem(item, c.event), c.accepted);
    }
}

TEST_F(LibraryPaneTest, SeparatorsAreNeverSelected)
{
    // The name lookup finds libraries and sets but no separators, so the separator is reached as
    // the row just above Google.
    const auto separator = view.itemAtRow(view.rowNamed("Google") - 1);
    ASSERT_EQ(separator->kind(), GItem::kItem_LineSeparatorProxy);
    EXPECT_FALSE(pane->shouldSelectItem(separator, {}));
}

TEST_F(LibraryPaneTest, SavedSelectionRoundTrips)
{
    struct SCase
    {
        const char* what;
        // Order matters: Alpha has no row until Local is open, so Local has to come first for the
        // nested set.
        std::vector<std::string> expand;
        std::vector<std::string> select;
        std::vector<std::string> expected;
    };
    const SCase cases[] = {
        {"a nested set", {"Local", "Alpha"}, {"Alpha child"}, {"Alpha child"}},
        {"two sets", {"Local"}, {"Alpha", "Beta"}, {"Alpha", "Beta"}},
        {"an application set", {"Local"}, {"Writer"}, {"Writer"}},
        {"a smart set", {"Local"}, {"Recent"}, {"Recent"}},
        {"a library", {}, {"Second"}, {"Second"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        for (const auto& name : c.expand)
            Expand(name);
        Select(c.select);
        pane->reloadWorkgroupsAndSetsFromDatabaseRestoringSelectionState();
        EXPECT_EQ(view.selectedNames(), c.expected);
        // The reload read fresh items: the expansion came from the saved state.
        for (const auto& name : c.expand)
            EXPECT_TRUE(view.isItemExpanded(view.itemAtRow(view.rowNamed(name)).get())) << name;
        // Closing Local also makes the view forget the open sets below it, so the next case does
        // not inherit an expanded Alpha.
        Collapse("Local");
    }
}

TEST_F(LibraryPaneTest, SavedSelectionSkipsDeletedSets)
{
    Expand("Local");
    Select({"Alpha", "Beta"});
    // The host runs this inside its reload. The saved state still names Alpha and Beta while the
    // new contents hold Alpha alone, so the restore has to drop one name and keep the other.
    host.onReload = [this]
    {
        auto libraries = MakeLibraries();
        auto statics = libraries[0]->staticSetsInWorkgroup();
        statics.pop_back();  // Beta is gone
        libraries[0]->setStaticSetsInWorkgroup(statics);
        pane->setWorkgroupContents(libraries);
    };
    pane->reloadWorkgroupsAndSetsFromDatabaseRestoringSelectionState();
    EXPECT_EQ(view.selectedNames(), std::vector<std::string>{"Alpha"});
}

TEST_F(LibraryPaneTest, ALostCurrentLibraryGivesTheFirstAnnounced)
{
    Expand("Second");
    Select({"Gamma"});
    host.onReload = [this]
    {
        auto libraries = MakeLibraries();
        // This removes Second, the library of the selected Gamma. Neither the saved set nor its
        // library can be found again, so the pane falls back to Local.
        libraries.erase(libraries.begin() + 1);
        pane->setWorkgroupContents(libraries);
    };
    auto announced = Observe("Notification_WorkgroupSelected");
    pane->reloadWorkgroupsAndSetsFromDatabaseRestoringSelectionState();
    EXPECT_EQ(view.selectedNames(), std::vector<std::string>{"Local"});
    EXPECT_EQ(pane->currentWorkgroup()->workgroupID(), 1u);
    EXPECT_GE(announced->size(), 1u);
}

TEST_F(LibraryPaneTest, AReloadKeepsTheSavedStateAndTheFontSelection)
{
    Expand("Local");
    Select({"Beta"});
    // Rows vanish and come back during a reload, which changes the selection on the way. Comparing
    // the stored text before and after shows that no such passing state is left in the
    // preferences.
    const std::string saved = GUserDefaults::Standard().GetString(WorkgroupController::kSelectionStatePrefsKey);
    view.setScrollPosition(42);
    pane->reloadWorkgroupsAndSetsFromDatabaseRestoringSelectionState();
    EXPECT_EQ(GUserDefaults::Standard().GetString(WorkgroupController::kSelectionStatePrefsKey), saved);
    EXPECT_EQ(host.restoredFontSelection, host.fontSelection);
    EXPECT_EQ(view.scrollPosition(), 42);
}
}  // namespace
