// The attributes pane's editing actions: clicks in the state column,
// refusals, revert, add, rename and delete.

#include "FmHoldClock.h"
#include "GSystemBeep.h"
#include "InfoTestSupport.h"

namespace
{
// Drives the pane's editing actions through a fake view and a fake host, and compares what the
// user sees with the requests that reach the agent. Most tests load a type's list with ShowType,
// select fonts, act on a row, and Drain the queued work before reading the host's request log. The
// log and the alert list grow throughout a test, so cases compare with counts taken just before
// the action. Completion notices are posted by the tests themselves, because the pane stays busy
// after an accepted assignment until one arrives.
class AttributePaneEditingTest : public AttributePaneTest
{
protected:
    void SetUp() override
    {
        AttributePaneTest::SetUp();
        mPane->awakeFromNibEarly();
        mSuppression = std::make_shared<FakeSuppression>();
        GDialogSuppression::Install(mSuppression);
    }
    void TearDown() override
    {
        // Install is static, so the fake is withdrawn here; left in place, it would go on
        // answering questions for tests that follow this fixture.
        GDialogSuppression::Install(nullptr);
        AttributePaneTest::TearDown();
    }
    // Makes the type the current one and loads its rows at once. The popup is set before
    // saveCurrentAttributeMenu, which takes the type from the view. A failed ASSERT in here leaves
    // only this helper, and the calling test goes on.
    void ShowType(TSInt32 type, TAttributeList list)
    {
        mHost->SetList(type, std::move(list));
        mView.popup = type;
        mPane->saveCurrentAttributeMenu();
        ASSERT_TRUE(mPane->reloadAttributeArrayDataForType(type));
    }
    // Takes the two steps of a click in the state column. assignAttribute has no argument, so the
    // clicked attribute has to be set first.
    void ClickRow(TSInt64 row)
    {
        mPane->setClickedAttribute(mPane->attributeProxyAtRow(row));
        mPane->assignAttribute();
    }
    // Shared with GDialogSuppression while a test runs: tests set the answer and the tick box here
    // and read back which questions were shown.
    std::shared_ptr<FakeSuppression> mSuppression;
};

// Covers the ways a click can turn out: a mixed row goes on, a row on for all goes off, and a
// classification, of which a font has one, can only be replaced and never clicked away.
TEST_F(AttributePaneEditingTest, AClickShowsTheOutcomeAtOnceAndSendsOneRequest)
{
    struct SCase
    {
        const char* name;
        TSInt32 type;
        std::vector<std::shared_ptr<FontProxy>> fonts;
        TSInt64 row;
        const char* request;  // null: nothing sent
        // The states expected right after the click, before any queued work has run.
        std::map<TSInt64, AttributeInfoController::ERowState> shown;
    };
    using S = AttributeInfoController;
    // In the first case fonts 1 and 2 carry keyword 1 and font 3 does not, so the row starts
    // mixed. The click turns it on, and the request names all three fonts, including the two that
    // already carry it.
    const SCase cases[] = {
        {"mixed keyword: on, assigned to all three",
         kAttributeType_Keyword,
         {MakeFont(1, {1}), MakeFont(2, {1}), MakeFont(3)},
         0,
         "assign",
         {{0, S::kRowState_On}}},
        {"style on for all: off, removed",
         kAttributeType_Style,
         {MakeFont(4, {}, {21}), MakeFont(5, {}, {21})},
         0,
         "remove",
         {{0, S::kRowState_Off}}},
        {"classification on for all: nothing changes, nothing sent",
         kAttributeType_Classification,
         {MakeFont(6, {}, {}, 31), MakeFont(7, {}, {}, 31)},
         0,
         nullptr,
         {{0, S::kRowState_On}}},
        {"classification off while another is mixed: this on, the other off",
         kAttributeType_Classification,
         {MakeFont(8, {}, {}, 32), MakeFont(9)},
         0,
         "assign",
         {{0, S::kRowState_On}, {1, S::kRowState_Off}}},
    };
    mHost->SetList(kAttributeType_Style, {MakeAttribute<StyleProxy>(21, "Bold")});
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Row 0 depends on the case. Where nothing is sent it gets identifier 31, which both fonts
        // carry, so it is on for all. Where a request is expected it gets 33, which no font
        // carries, while row 1 (32) is on font 8 only and so mixed; choosing row 0 must then turn
        // row 1 off.
        if (c.type == kAttributeType_Classification)
            ShowType(c.type, {MakeAttribute<ClassificationProxy>(c.row == 0 && c.request ? 33 : 31, "Serif"),
                              MakeAttribute<ClassificationProxy>(32, "Sans")});
        else if (c.type == kAttributeType_Style)
            ShowType(c.type, {MakeAttribute<StyleProxy>(21, "Bold")});
        else
            ShowType(c.type, {MakeAttribute<KeywordProxy>(1, "Alpha")});
        for (const auto& font : c.fonts)
            mHost->Cache(font);
        SelectFonts(TMainWindowItemList(c.fonts.begin(), c.fonts.end()));
        const size_t before = mHost->Requests().size();
        ClickRow(c.row);
        // Read before Drain, so these are the states the click itself set and not the result of a
        // later count.
        for (const auto& [row, state] : c.shown)
            EXPECT_EQ(mPane->getStateOfRow(row), state) << "row " << row;
        Drain();
        const auto requests = mHost->Requests();
        // With no request there will be no completion notice either, so the pane has to leave the
        // busy state by itself.
        if (c.request == nullptr)
        {
            EXPECT_EQ(requests.size(), before);
            EXPECT_FALSE(mPane->currentlyChangingAttributesForFonts()) << "the busy state ends at once";
            continue;
        }
        ASSERT_EQ(requests.size(), before + 1);
        EXPECT_EQ(requests.back().kind, c.request);
        EXPECT_EQ(requests.back().fontIDs.size(), c.fonts.size());
        // The request has gone out, but the pane stays busy until the completion notice; having
        // sent it is not enough.
        EXPECT_TRUE(mPane->currentlyChangingAttributesForFonts());
        EXPECT_FALSE(mPane->stateColumnEnabled()) << "a second click waits";
        // Stands in for the agent's notice, named after the kind of request. It also frees the
        // pane for the next case.
        GNotification done;
        done.name = std::string(c.request) == "assign" ? "Notification_AddAttributeToFontsDone"
                                                       : "Notification_RemoveAttributeFromFontsDone";
        GNotificationCenter::Default().Post(done);
        Drain();
        EXPECT_FALSE(mPane->currentlyChangingAttributesForFonts());
    }
}

// The request carries the fonts of the click, whatever is selected later.
TEST_F(AttributePaneEditingTest, AnAssignmentKeepsTheFontsOfTheClick)
{
    ShowType(kAttributeType_Keyword, {MakeAttribute<KeywordProxy>(1, "Alpha")});
    auto a = MakeFont(1);
    auto b = MakeFont(2);
    mHost->Cache(a);
    mHost->Cache(b);
    SelectFonts({a, b});
    // No Drain follows the click, so the selection changes while the assignment may still be
    // queued. A request that read the selection only when sent would name font 2 alone.
    ClickRow(0);
    // A selection arriving while the request is under way.
    mHost->SetSelection({b});
    GNotification selected;
    selected.name = "Notification_FontSelected";
    GNotificationCenter::Default().Post(selected);
    Drain();
    ASSERT_FALSE(mHost->Requests().empty());
    EXPECT_EQ(mHost->Requests().back().fontIDs, (std::vector<TUInt32>{1, 2}));
}

TEST_F(AttributePaneEditingTest, ARefusedAssignmentIsShownAndEndsTheBusyState)
{
    ShowType(kAttributeType_Keyword, {MakeAttribute<KeywordProxy>(1, "Alpha")});
    auto a = MakeFont(1);
    mHost->Cache(a);
    SelectFonts({a});
    // A refused request brings no completion notice in this test, so the refusal itself has to end
    // the busy state.
    mHost->failNextAssign = true;
    ClickRow(0);
    Drain();
    EXPECT_FALSE(mPane->currentlyChangingAttributesForFonts());
    // The optimistic state stays until the next recomputation.
    EXPECT_EQ(mPane->getStateOfRow(0), AttributeInfoController::kRowState_On);
}

// Each case tries an assignment and then a revert, so the count that should move goes up by two:
// requests where the library allows changes, alerts where it does not.
TEST_F(AttributePaneEditingTest, LibraryTypesAndOfflineRefuseAssignmentAndRevert)
{
    struct SCase
    {
        const char* name;
        // Empty means the selection has no library at all, which is allowed, unlike a library of
        // unknown type -1, which is refused.
        std::optional<TSInt32> libraryType;
        bool online;
        bool allowed;
    };
    const SCase cases[] = {
        {"no library", std::nullopt, true, true},
        {"My Fonts (type 7)", 7, true, false},
        {"unknown type", -1, true, false},
        {"unnamed type 5", 5, true, false},
        {"deprecated type 6", 6, true, false},
        {"System Fonts", 4, true, true},
        {"personal, offline with a service", 2, false, false},
    };
    ShowType(kAttributeType_Style, {MakeAttribute<StyleProxy>(21, "Bold")});
    // The placeholder takes the library's name, so a library called Lib must give the alert text
    // Cannot modify Lib.
    mStrings->Set("Localizable", "CannotModifyAttributesLibrary", "Cannot modify %@");
    auto font = MakeFont(1);
    mHost->Cache(font);
    SelectFonts({font});
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Cleared first, so that a case without a library does not inherit the one before it.
        mHost->workgroup.reset();
        if (c.libraryType)
        {
            mHost->workgroup = std::make_shared<WorkgroupProxy>();
            mHost->workgroup->setWorkgroupType(*c.libraryType);
            mHost->workgroup->setName("Lib");
        }
        mHost->online = c.online;
        const size_t requests = mHost->Requests().size();
        const size_t alerts = mAlerts->Shown().size();
        const int offline = mHost->offlineAlerts.load();
        ClickRow(0);
        Drain();
        // Answers the revert's question with the default button, so that a missing request can
        // only come from the library or the offline check.
        mSuppression->answer = IDialogSuppression::kModalDefaultReturn;
        mPane->revertAttribute();
        Drain();
        if (c.allowed)
        {
            // One request for the assignment and one for the revert, which goes out although the
            // assignment's completion notice has not come yet.
            EXPECT_EQ(mHost->Requests().size(), requests + 2);
            // Ends the busy state begun by the assignment before the next case clicks.
            GNotification done;
            done.name = "Notification_AddAttributeToFontsDone";
            GNotificationCenter::Default().Post(done);
            Drain();
            continue;
        }
        EXPECT_EQ(mHost->Requests().size(), requests);
        // The two refusals are counted in different places: a library's in the alert list, the
        // offline one in the host's own counter. The lower bound of two also guards the read of
        // the last alert.
        if (c.online)
        {
            ASSERT_GE(mAlerts->Shown().size(), alerts + 2);
            EXPECT_EQ(mAlerts->Shown().back().alert.messageText, "Cannot modify Lib");
        }
        else
            EXPECT_EQ(mHost->offlineAlerts.load(), offline + 2);
    }
    // Offline: adding, renaming and deleting still reach the bridge.
    mHost->workgroup.reset();
    mHost->online = false;
    // deleteAttributes works on the view's selection, while the rename is given its row directly.
    mView.selection = {0};
    mPane->setNameOfRow("Heavy", 0);
    // The rename goes out from a thread of its own.
    Drain();
    // The log is read straight after this call without a Drain, so the delete has to be logged
    // before it returns. The Drain above keeps the rename ahead of it.
    mPane->deleteAttributes();
    const auto requests = mHost->Requests();
    ASSERT_GE(requests.size(), 2u);
    EXPECT_EQ(requests[requests.size() - 2].kind, "rename");
    EXPECT_EQ(requests.back().kind, "delete");
}

// Follows one remembered choice through three reverts: the first asks and is cancelled, the second
// goes ahead unasked, and the third, on keywords, sends nothing.
TEST_F(AttributePaneEditingTest, RevertAsksUnlessSuppressedAndCancelStops)
{
    ShowType(kAttributeType_Foundry, {MakeAttribute<FoundryProxy>(41, "Foundry A")});
    auto font = MakeFont(1);
    mHost->Cache(font);
    SelectFonts({font});
    // Counts over the whole log each time, so the expected values are totals for the test and not
    // increases.
    auto reverts = [&]
    {
        size_t n = 0;
        for (const auto& request : mHost->Requests())
            n += request.kind == "revert";
        return n;
    };

    // Cancel with the box ticked: nothing now, no question later.
    mSuppression->answer = IDialogSuppression::kModalAlternateReturn;
    mSuppression->tickBox = true;
    mPane->revertAttribute();
    EXPECT_EQ(mSuppression->shown.size(), 1u);
    EXPECT_EQ(reverts(), 0u);
    // The fake's answer is still cancel, but with the question suppressed nobody is asked, so this
    // revert is sent. The number of questions shown stays at one.
    mPane->revertAttribute();
    EXPECT_EQ(mSuppression->shown.size(), 1u);
    EXPECT_EQ(reverts(), 1u);
    EXPECT_EQ(mHost->Requests().back().type, kAttributeType_Foundry);

    // Keywords have no revert.
    ShowType(kAttributeType_Keyword, {MakeAttribute<KeywordProxy>(1, "Alpha")});
    // The total stays at one: with keywords shown, the call sends no revert.
    mPane->revertAttribute();
    EXPECT_EQ(reverts(), 1u);
}

TEST_F(AttributePaneEditingTest, AddSkipsTakenNamesAndStartsEditingTheNewRow)
{
    mStrings->Set("Localizable", "NewKeywordName", "Keyword");
    ShowType(kAttributeType_Keyword,
             {MakeAttribute<KeywordProxy>(1, "Keyword 1"), MakeAttribute<KeywordProxy>(2, "Keyword 2")});
    // A name the agent knows but the pane's list lacks. Keyword 1 and Keyword 2 are skipped from
    // the list without a request, Keyword 3 is tried and refused, and Keyword 4 is accepted.
    mHost->agentNames = {"Keyword 3"};
    mPane->addAttribute();
    Drain();
    std::vector<std::string> tried;
    for (const auto& request : mHost->Requests())
        if (request.kind == "add")
            tried.push_back(request.name);
    EXPECT_EQ(tried, (std::vector<std::string>{"Keyword 3", "Keyword 4"}));
    ASSERT_EQ(mPane->numberOfRows(), 3);
    EXPECT_EQ(mPane->nameAtRow(2), "Keyword 4");
    // The new keyword is the third row, index 2; it is both selected and open for editing.
    EXPECT_EQ(mView.editedRow, std::optional<TSInt64>(2));
    EXPECT_EQ(mView.selection, std::vector<TSInt64>{2});
}

// An add while the agent is stopped: the row shows at once with its name
// open for typing, and a list reload meanwhile keeps it; the name typed
// over it is kept and, once the agent goes on, sent as the rename of the
// keyword the add made, whether the add's answer came in time or the
// request was carried out after its time-out. No alert.
TEST_F(AttributePaneEditingTest, ANameTypedWhileTheAgentIsStoppedIsSentOnceItAnswers)
{
    mStrings->Set("Localizable", "NewKeywordName", "Keyword");
    // Both rounds end with the same rows and names; only the number of add requests differs.
    for (const bool timesOut : {false, true})
    {
        SCOPED_TRACE(timesOut ? "the add's answer times out" : "the add's answer comes");
        ShowType(kAttributeType_Keyword, {MakeAttribute<KeywordProxy>(1, "Alpha")});
        mHost->agentNames = {"Alpha"};
        const size_t before = mHost->Requests().size();
        const size_t alerts = mAlerts->Shown().size();
        mHost->Stop();
        mHost->timeOutNext = timesOut;
        // The host's call counter shows when the add has reached the stopped agent. The request
        // log is not used for that, as it is read only after Resume.
        const int calls = mHost->calls.load();
        mPane->addAttribute();
        ASSERT_EQ(mPane->numberOfRows(), 2);
        EXPECT_EQ(mPane->nameAtRow(1), "Keyword 1");
        EXPECT_EQ(mView.editedRow, std::optional<TSInt64>(1));
        // The add is out, waiting for the agent, when the name is typed.
        ASSERT_TRUE(TurnUntil([&] { return mHost->calls.load() == calls + 1; }));
        // The add has no answer yet, so the new keyword's identifier cannot be known. The name has
        // to be held back and sent as a rename later.
        mPane->setNameOfRow("Serif Display", 1);
        mPane->reloadAttributeListOfType(kAttributeType_Keyword);
        // Set by a step queued behind the reload, which tells the test that the reload was dealt
        // with while the agent is still stopped. The shared pointer keeps the flag alive for the
        // callback even if a failed ASSERT leaves the test first.
        auto reloaded = std::make_shared<std::atomic<bool>>(false);
        mPane->runAfterQueuedSteps([reloaded] { reloaded->store(true); });
        ASSERT_TRUE(TurnUntil([&] { return reloaded->load(); }));
        ASSERT_EQ(mPane->numberOfRows(), 2);
        EXPECT_EQ(mPane->nameAtRow(1), "Serif Display");
        mHost->Resume();
        Drain();
        // The add (sent again after its time-out), then the rename.
        const auto requests = mHost->Requests();
        // Two requests when the answer comes, add and rename; three when it times out: add, the
        // same add again, rename.
        ASSERT_EQ(requests.size(), before + (timesOut ? 3 : 2));
        // Goes over the new requests except the last, which is the rename. The repeated add still
        // carries Keyword 1 and not the name typed meanwhile.
        for (size_t i = before; i + 1 < requests.size(); ++i)
        {
            EXPECT_EQ(requests[i].kind, "add");
            EXPECT_EQ(requests[i].name, "Keyword 1");
        }
        EXPECT_EQ(requests.back().kind, "rename");
        EXPECT_EQ(requests.back().name, "Serif Display");
        // A rename with identifier 0 would not name the keyword the agent made.
        EXPECT_NE(requests.back().attributeID, 0u);
        ASSERT_EQ(mPane->numberOfRows(), 2);
        EXPECT_EQ(mPane->nameAtRow(1), "Serif Display");
        EXPECT_EQ(mAlerts->Shown().size(), alerts);
    }
}

// A rename while the agent is stopped returns at once with the new name
// shown, and reaches the agent once it goes on.
TEST_F(AttributePaneEditingTest, ARenameWhileTheAgentIsStoppedHoldsNoWindow)
{
    ShowType(kAttributeType_Style, {MakeAttribute<StyleProxy>(21, "Bold")});
    mHost->Stop();
    // Resume comes later on this same thread, so a rename that waited for the agent would hold the
    // test at the next call until it gave up.
    const FmHoldClock held;
    mPane->setNameOfRow("Heavy", 0);
    EXPECT_LT(held.ElapsedMs(), 1000) << "the rename held the window";
    EXPECT_EQ(mPane->nameAtRow(0), "Heavy");
    mHost->Resume();
    Drain();
    const auto requests = mHost->Requests();
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests.back().kind, "rename");
    EXPECT_EQ(requests.back().attributeID, 21u);
    EXPECT_EQ(requests.back().name, "Heavy");
}

// Covers what is stripped from a typed name and which edits are dropped without a request.
TEST_F(AttributePaneEditingTest, RenameTrimsSpacesAndTabsAndIgnoresBlankAndUnchangedNames)
{
    ShowType(kAttributeType_Style,
             {MakeAttribute<StyleProxy>(21, "Bold"), MakeAttribute<StyleProxy>(22, "Fixed", true)});
    struct SCase
    {
        const char* typed;
        TSInt64 row;
        // The name expected in the request, or empty when no request may be sent.
        std::optional<std::string> sent;
    };
    // The cases build on each other, as the list is not reloaded between them. The first leaves
    // row 0 named Heavy, so the second, trimmed to Heavy, is unchanged and sends nothing. In the
    // fourth only the trailing space goes; the line break inside the name stays.
    const SCase cases[] = {
        {"  Heavy\t ", 0, "Heavy"},
        {" Heavy", 0, std::nullopt},  // the name as it is: no rename
        {" \t  ", 0, std::nullopt},
        {"Line\nbreak ", 0, "Line\nbreak"},
        {"Other", 1, std::nullopt},  // locked: the edit is dropped
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.typed);
        const size_t before = mHost->Requests().size();
        mPane->setNameOfRow(c.typed, c.row);
        Drain();
        const auto requests = mHost->Requests();
        if (!c.sent)
        {
            EXPECT_EQ(requests.size(), before);
            continue;
        }
        ASSERT_EQ(requests.size(), before + 1);
        EXPECT_EQ(requests.back().name, *c.sent);
        EXPECT_EQ(mPane->nameAtRow(c.row), *c.sent);
    }
    EXPECT_FALSE(mPane->shouldEditNameOfRow(1));
    EXPECT_TRUE(mPane->shouldEditNameOfRow(0));
    EXPECT_EQ(mHost->menuTitleResets.load(), 1);
}

// The rows selected in one type's list pick nothing in the next one's: a
// deletion right after the switch deletes nothing the user did not choose.
TEST_F(AttributePaneEditingTest, ASwitchOfTypeLeavesNoRowSelected)
{
    mHost->SetList(kAttributeType_Keyword, {MakeAttribute<KeywordProxy>(31, "Headline"),
                                            MakeAttribute<KeywordProxy>(32, "Display")});
    ASSERT_TRUE(mPane->reloadAttributeArrayDataForType(kAttributeType_Keyword));
    ShowType(kAttributeType_Style, {MakeAttribute<StyleProxy>(21, "Bold"), MakeAttribute<StyleProxy>(22, "Italic")});
    // Row 1 exists in both lists, Italic here and Display among the keywords, so an index kept
    // over the switch would select a keyword nobody chose.
    mView.selection = {1};
    mView.popup = kAttributeType_Keyword;
    mPane->attributeMenuItemChosen();
    Drain();
    ASSERT_EQ(mPane->currentlySelectedAttributeType(), kAttributeType_Keyword);
    EXPECT_TRUE(mView.selection.empty());
    EXPECT_TRUE(mPane->selectedAttributes().empty());
    const size_t before = mHost->Requests().size();
    // With no row selected this must send nothing, and both keywords must still be listed.
    mPane->deleteAttributes();
    EXPECT_EQ(mHost->Requests().size(), before);
    EXPECT_EQ(mPane->numberOfRows(), 2);
}

TEST_F(AttributePaneEditingTest, DeleteSelectsTheRowAboveAndKeepsLockedItems)
{
    mStrings->Set("Localizable", "DeleteAttribute", "Delete Style");
    mStrings->Set("Localizable", "DeleteAttributes", "Delete Styles");
    struct SCase
    {
        const char* name;
        std::vector<TSInt64> selected;
        std::vector<TSInt64> selectedAfter;
        std::vector<std::string> remaining;
        bool beeps;
        const char* title;
    };
    // After a deletion the selection moves to the row above the topmost deleted one: deleting 4
    // and 5 selects 3. Row 0 has none above it, so 0 stays selected. With 3 and 2 selected, row 3
    // is locked and kept, row 2 goes, and row 1 is selected.
    const SCase cases[] = {
        {"rows 4 and 5", {4, 5}, {3}, {"S0", "S1", "S2", "S3L"}, false, "Delete Styles"},
        {"row 0", {0}, {0}, {"S1", "S2", "S3L", "S4", "S5"}, false, "Delete Style"},
        {"a locked row with another", {3, 2}, {1}, {"S0", "S1", "S3L", "S4", "S5"}, false, "Delete Styles"},
        {"only a locked row", {3}, {3}, {"S0", "S1", "S2", "S3L", "S4", "S5"}, true, "Delete Style"},
        {"nothing selected", {}, {}, {"S0", "S1", "S2", "S3L", "S4", "S5"}, true, "Delete Style"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Rebuilt for each case, since the deletions of the one before changed the list. S3L is
        // the locked style.
        ShowType(kAttributeType_Style, {MakeAttribute<StyleProxy>(1, "S0"), MakeAttribute<StyleProxy>(2, "S1"),
                                        MakeAttribute<StyleProxy>(3, "S2"), MakeAttribute<StyleProxy>(4, "S3L", true),
                                        MakeAttribute<StyleProxy>(5, "S4"), MakeAttribute<StyleProxy>(6, "S5")});
        mView.selection = c.selected;
        // The title goes by the number of selected rows, locked ones included: rows 3 and 2 give
        // the plural although one style is deleted. No selection gives the singular.
        EXPECT_EQ(mPane->deleteMenuItemTitle(), c.title);
        // The beep counter is static and keeps counting, so the difference is checked: one beep
        // when nothing could be deleted, none when at least one row went.
        const unsigned long beeps = GSystemBeep::GetCount();
        const size_t before = mHost->Requests().size();
        mPane->deleteAttributes();
        EXPECT_EQ(GSystemBeep::GetCount() - beeps, c.beeps ? 1u : 0u);
        if (c.beeps)
        {
            EXPECT_EQ(mHost->Requests().size(), before);
        }
        EXPECT_EQ(mView.selection, c.selectedAfter);
        std::vector<std::string> names;
        for (TSInt64 row = 0; row < mPane->numberOfRows(); ++row)
            names.push_back(mPane->nameAtRow(row));
        EXPECT_EQ(names, c.remaining);
    }
}
}  // namespace
