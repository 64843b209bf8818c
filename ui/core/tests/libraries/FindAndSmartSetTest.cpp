/*
 * Drives a FindAndSmartSetController against two fakes, one for the bar's views and one for the
 * window around it, and checks the resulting rows, frames, state number and host calls. Animations
 * do not run by themselves: the view fake queues them, and a test ends them through EndOne or
 * EndAll, which move the views and report back to the controller. Frames read before the queue is
 * drained are therefore still the old ones. The host fake is steered through its public fields and
 * logs many of its calls as text. The fixture builds fakes, controller and two libraries anew for
 * each test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "FindAndSmartSetController.h"
#include "GUserDefaults.h"
#include "LibraryPaneTestSupport.h"
#include "UiTestSupport.h"

namespace
{
typedef IFindBarView::EFrame EFrame;
// The height of one condition row, used for every expected frame below: the header is one row
// higher than its conditions, so one condition gives 52 and three give 104.
constexpr double kRowHeight = 26;

// The bar's views as frames; animations wait until the test ends them,
// and then jump to their end frames.
class FakeFindBarView : public IFindBarView
{
public:
    // The closed layout. In the parent y grows upward, so the edit bar and header at y 400 lie
    // just above its top edge, out of sight, while the list fills the whole height. The expected
    // end frames in the tests are worked out from these numbers.
    FakeFindBarView()
    {
        frames[kFrame_Parent] = {0, 0, 600, 400};
        frames[kFrame_EditBar] = {0, 400, 600, 30};
        frames[kFrame_SearchHeader] = {0, 400, 600, 2 * kRowHeight};
        frames[kFrame_Container] = {0, 0, 600, 401};
        frames[kFrame_Placeholder] = {10, 40, 580, kRowHeight};
    }
    // Uses at(), so asking for a frame that was never set throws instead of quietly answering an
    // empty rectangle.
    SFindBarRect frame(EFrame f) const override { return frames.at(f); }
    void setFrame(EFrame f, const SFindBarRect& rect) override { frames[f] = rect; }
    bool isEditBarVisible() const override { return editBarVisible; }
    void setEditBarVisible(bool visible) override { editBarVisible = visible; }
    void setSearchHeaderVisible(bool visible) override { headerVisible = visible; }
    void setSaveButtonEnabled(bool enabled) override { saveEnabled = enabled; }
    void setSaveButtonVisible(bool visible, bool) override { saveVisible = visible; }
    void setEditBarTitle(const std::string& title) override { this->title = title; }
    void setShowHideButton(const std::string& image, bool) override { showHideImage = image; }
    void setMatchPopup(TSInt64, bool enabled) override { matchEnabled = enabled; }
    void setWorkgroupPopup(const std::vector<SPopupEntry>& entries, TSInt64 selected) override
    {
        popup = entries;
        popupSelected = selected;
    }
    void setFindMenuItemTitle(const std::string& key) override { menuTitle = key; }
    // Rows are keyed by the address of their controller and not owned. Adding a row that is
    // already there just replaces its frame.
    void addRowView(SmartSetConditionViewController& row, const SFindBarRect& f) override { rows[&row] = f; }
    void removeRowView(const SmartSetConditionViewController& row) override { rows.erase(&row); }
    // Throws for a row whose view was removed or never added, so a controller that measures such a
    // row fails the test.
    SFindBarRect rowFrame(const SmartSetConditionViewController& row) const override { return rows.at(&row); }
    void setRowFrame(const SmartSetConditionViewController& row, const SFindBarRect& f) override { rows[&row] = f; }
    // Only queues the animation. The views keep their present frames until the test ends it, which
    // lets a test send commands in the middle of a movement.
    void startAnimation(TAnimation id, const std::vector<STarget>& targets, double seconds, ECurve curve) override
    {
        running.push_back({id, targets, seconds, curve});
    }
    // Drops the animation without moving its views to their end frames and without calling
    // animationDidEnd; an unknown id changes nothing.
    void stopAnimation(TAnimation id) override
    {
        running.erase(std::remove_if(running.begin(), running.end(), [&](const SRunning& r) { return r.id == id; }),
                      running.end());
    }
    // Ends the oldest running animation: its views take their end frames.
    void EndOne(FindAndSmartSetController& controller)
    {
        ASSERT_FALSE(running.empty());
        // Copied and taken off the queue before the controller hears of the end: animationDidEnd
        // may start a follow-up animation, which appends to the same vector and would invalidate a
        // reference into it.
        const SRunning r = running.front();
        running.erase(running.begin());
        for (const STarget& t : r.targets)
        {
            if (t.row)
            {
                // A row can lose its view while its animation is still queued. Without this check
                // the assignment through operator[] would put the removed row back into the map.
                if (rows.count(t.row))
                    rows[t.row] = t.end;
            }
            else
                frames[t.frame] = t.end;
        }
        controller.animationDidEnd(r.id);
    }
    void EndAll(FindAndSmartSetController& controller)
    {
        // Ending one animation may start the next, so the loop runs until the queue is empty. The
        // guard stops after 20 rounds, so a controller that keeps starting animations makes a test
        // fail rather than hang.
        for (int guard = 0; !running.empty() && guard < 20; ++guard)
            EndOne(controller);
    }

    struct SRunning
    {
        TAnimation id;
        std::vector<STarget> targets;
        double seconds;
        ECurve curve;
    };
    std::map<EFrame, SFindBarRect> frames;
    std::map<const SmartSetConditionViewController*, SFindBarRect> rows;
    std::vector<SRunning> running;
    bool editBarVisible = false, headerVisible = false, saveEnabled = false, saveVisible = true, matchEnabled = true;
    std::string title, showHideImage, menuTitle;
    std::vector<SPopupEntry> popup;
    TSInt64 popupSelected = -1;
};

// The window's side of the controller. A test sets the plain fields to choose the answers, and
// reads calls, queries and finds to see what the controller asked for. The calls are logged in
// order, so comparing two copies of the log shows whether anything happened in between.
class FakeFindHost : public IFindEditorHost
{
public:
    bool isAnimatingOrDraggingViews() override { return animating; }
    // The focused library and the current or most recent one are separate answers, so a test can
    // change the current one alone, as the library popup test does.
    std::shared_ptr<WorkgroupProxy> currentWorkgroupIfSelected() override { return focused; }
    std::shared_ptr<WorkgroupProxy> currentOrMostRecentWorkgroup() override { return current; }
    std::vector<std::shared_ptr<WorkgroupProxy>> workgroupContents() override { return libraries; }
    void selectWorkgroupWithID(TUInt32 id) override { calls.push_back("select:" + std::to_string(id)); }
    void makeLibraryListFirstResponder() override { calls.push_back("libraryFocus"); }
    void cancelOperation() override { calls.push_back("cancelOperation"); }
    void setQuickSearchIsEnabled(bool enabled) override { quickSearch = enabled; }
    void showPreviewHeader() override { previewHeader = true; }
    void hidePreviewHeader() override { previewHeader = false; }
    bool showingPreviewConfigPanel() override { return false; }
    void respondToShowHidePreviewConfigButton() override {}
    void getFontListAndDisplay() override { ++queries; }
    bool isEditingInSearchHeader() override { return false; }
    void makeFontsTableFirstResponder() override {}
    void handleEsc() override { calls.push_back("handleEsc"); }
    std::vector<std::shared_ptr<SetProxy>> selectedSmartSets() override { return smartSets; }
    bool smartSetListHasFocus() override { return smartSetFocus; }
    void editSelectedSmartSet() override
    {
        calls.push_back("editSelectedSmartSet");
        if (onEdit)
            onEdit();
    }
    bool createNewSmartSet(const std::shared_ptr<SmartSetProxy>&, bool) override { return createAnswer; }
    void incrementNumFinds() override { ++finds; }
    // Logs the set's name and reports success without storing anything; what the edited proxy
    // itself holds has to be checked on the proxy.
    bool updateSmartSet(SmartSetProxy& smartSet, TError*) override
    {
        calls.push_back("updateSmartSet:" + smartSet.name());
        return true;
    }
    // Answers the same two names for any criterion and logs which one was asked, so a test can
    // tell a fetch from a list that was never requested.
    CoreAgentController::TNameList namesForCriterion(TSInt64 criterion, TError*) override
    {
        calls.push_back("names:" + std::to_string(criterion));
        return std::vector<std::string>{"One", "Two"};
    }
    void presentError(const TError&) override { calls.push_back("error"); }

    bool animating = false, quickSearch = true, previewHeader = true, smartSetFocus = false, createAnswer = true;
    int queries = 0, finds = 0;
    std::shared_ptr<WorkgroupProxy> focused, current;
    std::vector<std::shared_ptr<WorkgroupProxy>> libraries;
    std::vector<std::shared_ptr<SetProxy>> smartSets;
    std::vector<std::string> calls;
    std::function<void()> onEdit;
};

// Builds one search condition as the controller keeps it: criterion, operator and text under the
// FontList keys. The criterion is also the tag that the row's popup shows, so Condition(3, 300,
// "x") gives a row whose popup tag is 3.
GDictionaryPtr Condition(TSInt32 criterion, TSInt32 op, const std::string& text)
{
    auto d = GDictionary::Make();
    d->Set(FontList::kCriteriaKey, GDictValue::Int32(criterion));
    d->Set(FontList::kOperatorKey, GDictValue::Int32(op));
    d->Set(FontList::kRightExpressionKey, GDictValue::String(text));
    return d;
}
}  // namespace

class FindAndSmartSetTest : public UiServicesTest
{
protected:
    void SetUp() override
    {
        UiServicesTest::SetUp();
        // The defaults are shared by the whole process, and a stored row limit would change how
        // many rows can be added, so it is removed before the controller exists.
        GUserDefaults::Standard().Remove(FindAndSmartSetController::kMaxFindCriteriaKey);
        local = MakeLibrary(1, "Local", 3);
        second = MakeLibrary(2, "Second", 3);
        // The host gets its libraries before awakeFromNib, so the controller finds them from its
        // first question on.
        host.libraries = {local, second};
        host.current = local;
        host.focused = local;
        controller = std::make_unique<FindAndSmartSetController>(&host, &view);
        controller->awakeFromNib();
    }
    void TearDown() override
    {
        // The controller holds raw pointers to host and view, and it goes before the services of
        // the base fixture are torn down.
        controller.reset();
        UiServicesTest::TearDown();
    }
    // Opens the find and ends its animations, so the caller starts from settled frames. Without
    // criteria the controller supplies its own single empty row.
    void OpenFind(const std::optional<FindAndSmartSetController::TCriteria>& criteria = std::nullopt)
    {
        controller->enterFindModeEditingSmartSet(false, criteria);
        view.EndAll(*controller);
    }
    SmartSetConditionViewController& RowAt(size_t i) { return *controller->conditionRows().at(i); }
    // The y of the row views in the order of the conditions; unlike in the parent, a larger y here
    // means further down.
    std::vector<double> RowYs()
    {
        std::vector<double> ys;
        for (const auto& row : controller->conditionRows())
            ys.push_back(view.rowFrame(*row).y);
        return ys;
    }
    // Delivers a selection the way the window would: the notification carries all the sets, while
    // the host's list gets the smart sets alone. The host is filled first so that both sources
    // agree when setClick runs. The handler is called directly, without the notification centre.
    void PostSetSelection(const std::vector<std::shared_ptr<SetProxy>>& sets)
    {
        host.smartSets.clear();
        std::vector<GDictValue> values;
        for (const auto& set : sets)
        {
            values.push_back(GDictValue::Object(set));
            if (set->kind() == GItem::kItem_SmartSetProxy)
                host.smartSets.push_back(set);
        }
        auto info = GDictionary::Make();
        info->Set("Notification_User_Info_SelectedSetsArray", GDictValue::Array(values));
        GNotification n;
        n.name = "Notification_SetSelected";
        n.userInfo = info;
        controller->setClick(n);
    }

    FakeFindHost host;
    FakeFindBarView view;
    std::unique_ptr<FindAndSmartSetController> controller;
    std::shared_ptr<WorkgroupProxy> local, second;
};

TEST_F(FindAndSmartSetTest, TheFirstFindShowsOneEmptyRowInAHeaderTwoRowsHigh)
{
    OpenFind();
    EXPECT_EQ(controller->currentFindAndSmartSetUIState(), 1);
    ASSERT_EQ(controller->conditionRows().size(), 1u);
    ASSERT_TRUE(controller->criteria());
    ASSERT_EQ(controller->criteria()->size(), 1u);
    EXPECT_EQ(controller->criteria()->front()->GetUInt32(FontList::kCriteriaKey), 1u);
    EXPECT_EQ(controller->criteria()->front()->GetString(FontList::kRightExpressionKey), "");
    EXPECT_DOUBLE_EQ(view.frames[IFindBarView::kFrame_SearchHeader].height, 2 * kRowHeight);
    EXPECT_FALSE(controller->saveButtonEnabled());
    EXPECT_FALSE(host.quickSearch);
    EXPECT_FALSE(host.previewHeader);
    EXPECT_EQ(host.finds, 1);
    EXPECT_EQ(view.menuTitle, "CloseFind");
    // The bars' end frames: the edit bar one point above its editing place,
    // the header right below it, the list under the header.
    const auto& f = view.frames;
    // The bar is 30 high in a parent of 400 and ends at 372. The header of two rows, 52 high, then
    // lies at 320, and the list, which starts at 0, is 320 high.
    EXPECT_DOUBLE_EQ(f.at(IFindBarView::kFrame_EditBar).y, 400 - 30 + 2);
    EXPECT_DOUBLE_EQ(f.at(IFindBarView::kFrame_SearchHeader).y, 372 - 2 * kRowHeight);
    EXPECT_DOUBLE_EQ(f.at(IFindBarView::kFrame_Container).height, 372 - 2 * kRowHeight);
}

// Walks one controller through a chain of events. State 1 holds while the find or the smart-set
// editor is open, 2 when it is closed and a smart set is selected in the focused list, and 0
// otherwise. The order of the steps matters: each starts from the state and the host fields that
// the one before left.
TEST_F(FindAndSmartSetTest, StatesFollowEveryEvent)
{
    auto recent = MakeSmartSet(14, "Recent");
    auto other = MakeSmartSet(15, "Other");
    struct SStep
    {
        const char* what;
        std::function<void()> event;
        TSInt32 state;
    };
    const std::vector<SStep> steps = {
        {"a smart set selected with the smart-set list focused",
         [&]
         {
             host.smartSetFocus = true;
             PostSetSelection({recent});
         },
         2},
        {"a library clicked", [&] { controller->workgroupClick(GNotification()); }, 0},
        {"the find opened", [&] { OpenFind(); }, 1},
        {"the find closed with a smart set selected and focused",
         [&]
         {
             // smartSetFocus is still true from the first step, so closing the find lands in state
             // 2 rather than 0.
             host.smartSets = {recent};
             controller->exitFindMode();
             view.EndAll(*controller);
         },
         2},
        {"the smart set opened for editing",
         [&]
         {
             controller->editSmartSet(recent);
             view.EndAll(*controller);
         },
         1},
        {"the smart set already edited selected again", [&] { PostSetSelection({recent}); }, 1},
        {"a plain find opened while the smart set was edited",
         [&]
         {
             controller->enterFindModeEditingSmartSet(false);
             view.EndAll(*controller);
         },
         1},
        {"a static set selected", [&] { PostSetSelection({MakeSet(10, "Alpha", 1)}); }, 0},
        {"another smart set selected, the list not focused",
         [&]
         {
             host.smartSetFocus = false;
             PostSetSelection({other});
         },
         0},
    };
    for (const auto& step : steps)
    {
        SCOPED_TRACE(step.what);
        step.event();
        // Steps that opened or closed something have already drained the queue; this covers the
        // others and does nothing when it is empty.
        view.EndAll(*controller);
        EXPECT_EQ(controller->currentFindAndSmartSetUIState(), step.state);
    }
}

TEST_F(FindAndSmartSetTest, SelectingTheSmartSetBeingEditedChangesNothing)
{
    auto recent = MakeSmartSet(14, "Recent");
    recent->setSmartSetCriteriaArray({Condition(1, 300, "Dej"), Condition(2, 300, "Sans")});
    host.smartSetFocus = true;
    host.smartSets = {recent};
    controller->editSmartSet(recent);
    view.EndAll(*controller);
    // Snapshots taken after the editor has settled. Rebuilding the rows or asking the host for
    // anything on the second selection would show up as a difference in one of them.
    const auto rows = RowYs();
    const auto calls = host.calls;
    PostSetSelection({recent});
    EXPECT_EQ(RowYs(), rows);
    EXPECT_EQ(host.calls, calls);
    EXPECT_EQ(controller->findSmartSetProxy(), recent);
}

TEST_F(FindAndSmartSetTest, RowLimitsAndButtons)
{
    OpenFind();
    EXPECT_FALSE(RowAt(0).removeButtonEnabled());
    // The button is disabled, but the command is sent anyway: the controller itself has to keep
    // the last row.
    controller->removeCondition(RowAt(0));
    EXPECT_EQ(controller->conditionRows().size(), 1u);
    // From one row, five of the eight additions succeed and the last three run into the limit of
    // six. The animation is ended each time because an addition during one is dropped.
    for (int i = 0; i < 8; ++i)
    {
        controller->addCondition(*controller->conditionRows().back());
        view.EndAll(*controller);
    }
    // Without "maxFindCriteria" six rows at most.
    ASSERT_EQ(controller->conditionRows().size(), 6u);
    for (const auto& row : controller->conditionRows())
    {
        EXPECT_FALSE(row->addButtonEnabled());
        EXPECT_TRUE(row->removeButtonEnabled());
    }
    // One row below the limit is enough to enable the add buttons again.
    controller->removeCondition(RowAt(2));
    view.EndAll(*controller);
    EXPECT_EQ(controller->conditionRows().size(), 5u);
    EXPECT_TRUE(RowAt(0).addButtonEnabled());

    // The limit is read from the defaults at each call, so a new value counts at once. Zero is not
    // taken as a limit and falls back to six.
    GUserDefaults::Standard().SetString(FindAndSmartSetController::kMaxFindCriteriaKey, "2");
    EXPECT_EQ(FindAndSmartSetController::maximumFindConditions(), 2);
    GUserDefaults::Standard().SetString(FindAndSmartSetController::kMaxFindCriteriaKey, "0");
    EXPECT_EQ(FindAndSmartSetController::maximumFindConditions(), 6);
}

TEST_F(FindAndSmartSetTest, AddingDuringTheRowAnimationAddsNothingAndRowsSlide)
{
    OpenFind({{Condition(1, 300, "a"), Condition(2, 300, "b")}});
    ASSERT_EQ(controller->conditionRows().size(), 2u);
    const double headerY = view.frames[IFindBarView::kFrame_SearchHeader].y;
    const double listHeight = view.frames[IFindBarView::kFrame_Container].height;
    const int queries = host.queries;
    controller->addCondition(RowAt(0));
    ASSERT_TRUE(controller->isAnimatingRows());
    // The condition is in the list as soon as the animation starts, and the fonts are queried at
    // once; only the frames lag behind. The second addition is dropped because isAnimatingRows is
    // still true.
    EXPECT_EQ(controller->conditionRows().size(), 3u);
    EXPECT_GT(host.queries, queries);
    controller->addCondition(RowAt(0));
    EXPECT_EQ(controller->conditionRows().size(), 3u);
    view.EndAll(*controller);
    // One more row makes the header 26 higher, and as it hangs from the edit bar its lower edge
    // sinks by 26. The list below gives up the same 26.
    EXPECT_DOUBLE_EQ(view.frames[IFindBarView::kFrame_SearchHeader].y, headerY - kRowHeight);
    EXPECT_DOUBLE_EQ(view.frames[IFindBarView::kFrame_Container].height, listHeight - kRowHeight);
    const double top = view.frames[IFindBarView::kFrame_Placeholder].y;
    EXPECT_EQ(RowYs(), (std::vector<double>{top, top + kRowHeight, top + 2 * kRowHeight}));
    // The inserted row is the new second one; the old second slid down.
    EXPECT_EQ(RowAt(2).contentString(), "b");

    // Removing the first row must undo the geometry exactly: the remaining two close up to the
    // top, and header and list return to the values noted before the addition.
    controller->removeCondition(RowAt(0));
    view.EndAll(*controller);
    EXPECT_EQ(RowYs(), (std::vector<double>{top, top + kRowHeight}));
    EXPECT_DOUBLE_EQ(view.frames[IFindBarView::kFrame_SearchHeader].y, headerY);
    EXPECT_DOUBLE_EQ(view.frames[IFindBarView::kFrame_Container].height, listHeight);
}

TEST_F(FindAndSmartSetTest, FittingThreeRowsToOneAndOneToThree)
{
    OpenFind({{Condition(1, 300, "a"), Condition(2, 300, "b"), Condition(8, 300, "c")}});
    ASSERT_EQ(controller->conditionRows().size(), 3u);
    const double listHeight = view.frames[IFindBarView::kFrame_Container].height;
    // The bar is already open, so nothing slides in: a single linear animation shrinks the header
    // from three rows to one and gives the list 2 * 26 = 52 points.
    controller->enterFindModeEditingSmartSet(false, FindAndSmartSetController::TCriteria{Condition(3, 300, "x")});
    ASSERT_EQ(view.running.size(), 1u);
    EXPECT_EQ(view.running.front().curve, IFindBarView::kCurve_Linear);
    view.EndAll(*controller);
    ASSERT_EQ(controller->conditionRows().size(), 1u);
    EXPECT_EQ(RowAt(0).tagOfConditionPopup(), 3);
    EXPECT_DOUBLE_EQ(view.frames[IFindBarView::kFrame_Container].height, listHeight + 2 * kRowHeight);

    controller->enterFindModeEditingSmartSet(
        false,
        FindAndSmartSetController::TCriteria{Condition(1, 300, "p"), Condition(2, 300, "q"), Condition(15, 300, "r")});
    view.EndAll(*controller);
    ASSERT_EQ(controller->conditionRows().size(), 3u);
    EXPECT_EQ(RowAt(2).contentString(), "r");
    EXPECT_DOUBLE_EQ(view.frames[IFindBarView::kFrame_SearchHeader].height, 4 * kRowHeight);
}

TEST_F(FindAndSmartSetTest, LibraryPopupKeepsCurrentAndFallsBackToAll)
{
    // Popup entries here: 0 stands for all libraries and gives a null query library, 1 is the
    // current library, 2 a separator, and the host's libraries follow, with "Second" at 4.
    OpenFind();
    ASSERT_GE(controller->workgroupPopupEntries().size(), 5u);
    EXPECT_EQ(controller->workgroupPopupEntries()[1].library, local);
    EXPECT_TRUE(controller->workgroupPopupEntries()[2].separator);
    EXPECT_EQ(controller->workgroupPopupSelectedIndex(), 0);
    EXPECT_EQ(controller->workgroupForFindOrSmartSetQuery(), nullptr);

    // Entry 1 is a role, not a fixed library: when the host's current library changes, the
    // selection stays at 1 and the query moves on to "Second".
    controller->workgroupPopupChanged(1);
    host.current = second;
    controller->workgroupChanged(GNotification());
    EXPECT_EQ(controller->workgroupPopupSelectedIndex(), 1);
    EXPECT_EQ(controller->workgroupForFindOrSmartSetQuery(), second);

    controller->workgroupPopupChanged(4);  // "Second" in the list
    EXPECT_EQ(controller->workgroupForFindOrSmartSetQuery(), second);
    // A library chosen from the list is bound to that library. Once it is gone, the selection
    // falls back to entry 0, although the host still names it as current.
    host.libraries = {local};
    controller->workgroupChanged(GNotification());
    EXPECT_EQ(controller->workgroupPopupSelectedIndex(), 0);
    EXPECT_EQ(controller->workgroupForFindOrSmartSetQuery(), nullptr);
}

TEST_F(FindAndSmartSetTest, SaveButtonFollowsEmptyTextsAndSavingAwaitsTheSelection)
{
    OpenFind();
    EXPECT_FALSE(view.saveEnabled);
    RowAt(0).setContentString("Deja");
    EXPECT_TRUE(view.saveEnabled);
    // Criterion 4 leaves the button enabled. Going on to criterion 2 disables it, so the "Deja"
    // typed earlier does not come back.
    RowAt(0).setTagOfConditionPopup(4);
    EXPECT_TRUE(view.saveEnabled);
    RowAt(0).setTagOfConditionPopup(2);
    EXPECT_FALSE(view.saveEnabled);

    // Saving does not finish at once: savingFindAsSmartSet stays true until a selection with the
    // new set arrives. The controller then takes that set as the edited one, hides the save button
    // and remains in state 1.
    controller->saveSmartSet();
    EXPECT_TRUE(controller->savingFindAsSmartSet());
    EXPECT_TRUE(controller->editingSmartSet());
    auto saved = MakeSmartSet(30, "Saved");
    PostSetSelection({saved});
    EXPECT_FALSE(controller->savingFindAsSmartSet());
    EXPECT_FALSE(view.saveVisible);
    EXPECT_EQ(controller->currentFindAndSmartSetUIState(), 1);
}

TEST_F(FindAndSmartSetTest, EditedSmartSetsAreWrittenAndLockedOnesNeverChange)
{
    auto mine = MakeSmartSet(14, "Mine");
    mine->setSmartSetCriteriaArray({Condition(1, 300, "a")});
    controller->editSmartSet(mine);
    view.EndAll(*controller);
    // A change in a row is written straight away, without a save: the host gets the update, and
    // the proxy already holds the new text.
    RowAt(0).setContentString("b");
    EXPECT_NE(std::find(host.calls.begin(), host.calls.end(), "updateSmartSet:Mine"), host.calls.end());
    EXPECT_EQ(mine->smartSetCriteriaArray().front()->GetString(FontList::kRightExpressionKey), "b");

    // The third argument makes the set a locked one. Its row and the match popup are disabled, and
    // entering the editor with other criteria must not overwrite the stored "kept" either.
    auto builtIn = MakeSmartSet(15, "Built in", true);
    builtIn->setSmartSetCriteriaArray({Condition(1, 300, "kept")});
    controller->editSmartSet(builtIn);
    view.EndAll(*controller);
    EXPECT_FALSE(RowAt(0).isUIEnabled());
    EXPECT_FALSE(view.matchEnabled);
    controller->enterFindModeEditingSmartSet(true, FindAndSmartSetController::TCriteria{Condition(2, 300, "new")});
    EXPECT_EQ(builtIn->smartSetCriteriaArray().front()->GetString(FontList::kRightExpressionKey), "kept");
}

TEST_F(FindAndSmartSetTest, CommandsDuringAnAnimationAreIgnoredAndMovesAreWaitedFor)
{
    // A command that meets a moving window is postponed, not lost: nothing starts now, and once
    // the retry time has passed on the main thread's clock the same command opens the bar.
    host.animating = true;
    controller->enterFindModeEditingSmartSet(false);
    EXPECT_TRUE(view.running.empty());
    host.animating = false;
    mMainThread->Advance(FindAndSmartSetController::kShowHideRetryMs);
    mMainThread->RunPending();
    ASSERT_FALSE(view.running.empty());
    // While the bar slides in, adding and fitting do nothing.
    const size_t rows = controller->conditionRows().size();
    controller->addCondition(RowAt(0));
    controller->growOrShrinkToFit({});
    EXPECT_EQ(controller->conditionRows().size(), rows);
    // Closing is ignored as well while the bar slides in, so the state is still 1 afterwards.
    controller->closeFindMode();
    EXPECT_EQ(controller->currentFindAndSmartSetUIState(), 1);
    view.EndAll(*controller);
    controller->keyDown(FindAndSmartSetController::kKeyCode_Escape);
    EXPECT_EQ(host.calls.back(), "handleEsc");
}

TEST_F(FindAndSmartSetTest, ComboBoxListsComeFromTheBridgeForListCriteriaOnly)
{
    OpenFind();
    // Opening may have logged calls of its own; cleared so that the counts cover just the two
    // changes of criterion.
    host.calls.clear();
    RowAt(0).setTagOfConditionPopup(10);
    RowAt(0).setTagOfConditionPopup(2);
    EXPECT_EQ(std::count(host.calls.begin(), host.calls.end(), "names:10"), 1);
    // rfind with position 0 is a test for the prefix, so this counts the name fetches for all
    // criteria. One in total means that criterion 2 asked for none.
    EXPECT_EQ(std::count_if(host.calls.begin(), host.calls.end(),
                            [](const std::string& c) { return c.rfind("names:", 0) == 0; }),
              1);
    RowAt(0).setTagOfConditionPopup(10);
    EXPECT_EQ(RowAt(0).comboBoxItems(), (std::vector<std::string>{"One", "Two"}));
}
