// The library pane's renaming in place, creating, removing and menu
// validation, against a bridge that records the requests.
#include <gtest/gtest.h>

#include <algorithm>

#include "GFontManagerConstants.h"
#include "GSystemBeep.h"
#include "LibraryPaneFixture.h"

namespace
{
// Finds an item through the row that shows its name, so a set can be looked up only once its
// library is expanded; the tests call Expand("Local") before asking for "Beta".
std::shared_ptr<GItem> ItemNamed(TestOutlineView& view, const std::string& name)
{
    return view.itemAtRow(view.rowNamed(name));
}

TEST_F(LibraryPaneTest, RenamingTrimsLimitsAndSendsOnlyRealChanges)
{
    struct SCase
    {
        const char* what;
        std::string typed;
        std::vector<std::string> requests;
        std::string nameAfter;
        // Beeps expected from this one case. The beep counter runs on, so it is compared as a
        // difference from the value read just before the edit.
        unsigned long beeps;
    };
    const std::string hundred(100, 'n');
    // The limit is 100 UTF-16 units. In the emoji case, 98 letters plus one character outside the
    // basic plane make 98 + 2 = 100 units and pass, although the UTF-8 string is 102 bytes long; a
    // limit on bytes would refuse it. The no-break space in the first case shows that trimming
    // goes beyond ASCII blanks.
    const SCase cases[] = {
        {"trimmed of blanks and tabs", " \t New name\xC2\xA0 ", {"renameSet:New name"}, "New name", 0},
        {"line breaks kept", "Two\nlines", {"renameSet:Two\nlines"}, "Two\nlines", 0},
        {"100 units accepted", hundred, {"renameSet:" + hundred}, hundred, 0},
        {"101 units refused", hundred + "x", {}, "Beta", 1},
        {"100 units counted in UTF-16",
         std::string(98, 'a') + "\xF0\x9F\x98\x80",
         {"renameSet:" + std::string(98, 'a') + "\xF0\x9F\x98\x80"},
         std::string(98, 'a') + "\xF0\x9F\x98\x80",
         0},
        {"the same name", "Beta", {}, "Beta", 0},
        {"blanks only", "   ", {}, "Beta", 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // New proxies for each case: an accepted rename changes the proxy's name, and the next
        // case has to find "Beta" again.
        pane->setWorkgroupContents(MakeLibraries());
        Expand("Local");
        // Fetched after the contents were replaced, and kept so that the name is read from the
        // same proxy the edit was given.
        const auto beta = std::static_pointer_cast<SetProxy>(ItemNamed(view, "Beta"));
        requests().clear();
        const unsigned long beeps = GSystemBeep::GetCount();
        pane->setObjectValueByItem(c.typed, beta);
        EXPECT_EQ(requests(), c.requests);
        EXPECT_EQ(beta->name(), c.nameAfter);
        EXPECT_EQ(GSystemBeep::GetCount() - beeps, c.beeps);
        // The re-read once the rename's command ended.
        mMainThread->RunPending();
    }
}

TEST_F(LibraryPaneTest, AnEmptyEditedValueIsRefused)
{
    Expand("Local");
    // An empty text is turned down by the validity check itself. Blanks alone are covered in the
    // rename test above, where the edit goes through to setObjectValueByItem and simply leaves the
    // name as it was.
    EXPECT_FALSE(pane->controlIsValidObject("", ItemNamed(view, "Beta")));
    EXPECT_TRUE(requests().empty());
}

TEST_F(LibraryPaneTest, AnUnsavedSetIsRenamedWithoutARequest)
{
    // The set is given a parent library but no ID. Its new name therefore goes straight onto the
    // proxy, and the bridge records nothing.
    auto fresh = std::make_shared<SetProxy>();
    fresh->setParentWorkgroupID(1);
    pane->setObjectValueByItem("Fresh", fresh);
    EXPECT_EQ(fresh->name(), "Fresh");
    EXPECT_TRUE(requests().empty());
}

// A rename handed on to an agent that does not take it yet: the row shows
// the new name at once and through the re-read at the edit's end. An edit
// begun before the rename's command ended stays open when it ends, and that
// edit's end reads the names the store kept: the new one, or the old one
// after a refusal.
TEST_F(LibraryPaneTest, ARenamedRowShowsItsNewNameUntilStoredAndKeepsAnEditBegunMeanwhile)
{
    struct SCase
    {
        const char* what;
        bool library;
        TUInt32 id;
        std::string typed;
        // Whether the store took the name. A refusal is played by leaving storedName empty, so the
        // re-read brings the fixture's old name.
        bool stored;
    };
    const SCase cases[] = {
        {"a set, stored", false, 12, "Other", true},
        {"a set, refused", false, 12, "Other", false},
        {"a library, stored", true, 2, "Renamed", true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Looks the item up by ID at each use, because a re-read replaces the proxies; a pointer
        // kept from before would go on showing the old object's name.
        const auto row = [&]() -> std::shared_ptr<GItem>
        {
            if (c.library)
                return pane->getWorkgroupWithID(c.id);
            return pane->getSetWithID(c.id);
        };
        const auto nameOf = [&](const std::shared_ptr<GItem>& item)
        {
            return c.library ? std::static_pointer_cast<WorkgroupProxy>(item)->name()
                             : std::static_pointer_cast<SetProxy>(item)->name();
        };
        // What the store holds, which each re-read brings.
        std::string storedName;
        // MakeLibraries builds the original names each time, so a stored rename has to be laid
        // over the new proxy here. With storedName empty the original name stands.
        host.onReload = [&]
        {
            pane->setWorkgroupContents(MakeLibraries());
            if (const auto item = row(); item && !storedName.empty())
            {
                if (c.library)
                    std::static_pointer_cast<WorkgroupProxy>(item)->setName(storedName);
                else
                    std::static_pointer_cast<SetProxy>(item)->setName(storedName);
            }
        };
        // Undoes the previous case's rename before oldName is read, without going through
        // onReload, which is not needed for the starting state.
        pane->setWorkgroupContents(MakeLibraries());
        Expand("Local");
        const std::string oldName = nameOf(row());
        // Held commands stay unanswered until RunHeldCommands, which opens the gap between the
        // request and its result that this test looks into.
        host.bridge->holdCommands = true;

        // The active and inactive calls bracket the rename as a real edit would. The edit's end is
        // what brings the first re-read, run by RunPending.
        pane->textFieldBecameActive();
        pane->setObjectValueByItem(c.typed, row());
        pane->textFieldBecameInactive();
        mMainThread->RunPending();
        ASSERT_TRUE(row());
        // The proxy still has the old name while the row's text is already the new one, so the
        // shown text cannot come from the proxy's name alone in this state.
        EXPECT_EQ(oldName, nameOf(row())) << "the fixture's store took the name early";
        EXPECT_EQ(c.typed, pane->presentationForItem(row()).text) << "the row went back to the stored name";

        // The second edit must begin before the held commands run; otherwise there would be no
        // open edit for the command's end to disturb.
        pane->textFieldBecameActive();
        // Set before the commands run, so that a re-read from here on finds the store's final
        // answer.
        if (c.stored)
            storedName = c.typed;
        // Drops the reload of the first edit, so the count below covers only what the command's
        // end causes.
        host.calls.clear();
        host.bridge->RunHeldCommands();
        mMainThread->RunPending();
        EXPECT_TRUE(pane->isInInlineEditMode()) << "the re-read ended the edit";
        EXPECT_EQ(0, std::count(host.calls.begin(), host.calls.end(), "reloadWorkgroupsAndSets"));

        // Ending the edit lets the postponed re-read happen. After it the row's text and the
        // proxy's name have to agree, whichever way the command ended.
        pane->textFieldBecameInactive();
        mMainThread->RunPending();
        EXPECT_EQ(c.stored ? c.typed : oldName, pane->presentationForItem(row()).text);
        EXPECT_EQ(c.stored ? c.typed : oldName, nameOf(row()));
    }
}

TEST_F(LibraryPaneTest, LibraryNamesSwapTheStoredNames)
{
    mStrings->Set("Localizable", "SystemFontsWkgp", "System Fonts");
    mStrings->Set("Localizable", "Font Library", "My Fonts");
    struct SCase
    {
        std::string typed;
        std::string stored;
    };
    // The mapping runs in opposite directions for the two names. The translated system name is
    // stored as its constant, while the default library's constant is stored as its translation. A
    // name that matches neither passes unchanged.
    const SCase cases[] = {
        {"System Fonts", GFontManagerConstants::GetSystemFontsWorkgroupNameStr()},
        {GFontManagerConstants::GetDefaultLibraryNameStr(), "My Fonts"},
        {"Plain", "Plain"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.typed);
        const auto library = std::static_pointer_cast<WorkgroupProxy>(ItemNamed(view, "Second"));
        requests().clear();
        pane->setObjectValueByItem(c.typed, library);
        EXPECT_EQ(requests(), std::vector<std::string>{"renameLibrary:" + c.stored});
        // The next case finds the row by "Second", so the name is put back on the proxy.
        library->setName("Second");
    }
}

TEST_F(LibraryPaneTest, ALibraryRenamedHereIsAnnouncedOnItsNextChange)
{
    const auto library = std::static_pointer_cast<WorkgroupProxy>(ItemNamed(view, "Second"));
    pane->setObjectValueByItem("Renamed", library);
    // Observed only from after the rename, so the one notification counted below comes from the
    // change and not from the edit.
    auto renamed = Observe("Notification_WorkgroupWasRenamed");
    GNotification change;
    change.name = "Notification_WorkgroupChanged";
    change.sender = host.bridge.get();
    change.userInfo = GDictionary::Make();
    // ID 2 is "Second", the library renamed above; the pane matches the change to its own rename
    // by this ID.
    change.userInfo->Set("kWorkgroupChangeNotification_WorkgroupID", GDictValue::UInt32(2));
    GNotificationCenter::Default().Post(change);
    EXPECT_EQ(renamed->size(), 1u);
    // Cleared: the next change of the same name says nothing.
    GNotificationCenter::Default().Post(change);
    EXPECT_EQ(renamed->size(), 1u);
}

TEST_F(LibraryPaneTest, RowsThatCannotBeRenamed)
{
    // Library 1 is "Local". Being read-only in the bridge does not stop its name or its sets'
    // names from being edited, as the first two cases expect.
    host.bridge->readOnly.insert(1);
    Expand("Local");
    struct SCase
    {
        std::string name;
        bool editable;
    };
    const SCase cases[] = {{"Local", true}, {"Beta", true}, {"System", false}, {"Google", false}, {"Typekit", false}};
    for (const auto& c : cases)
        EXPECT_EQ(pane->shouldEditItem(ItemNamed(view, c.name)), c.editable) << c.name;
    EXPECT_FALSE(pane->shouldEditItem(view.itemAtRow(view.rowNamed("Google") - 1)));
    // Made with the third argument true and belonging to no shown library, so the refusal depends
    // on the set itself rather than on where it sits.
    auto locked = MakeSmartSet(99, "Built in", true);
    EXPECT_FALSE(pane->shouldEditItem(locked));
}

TEST_F(LibraryPaneTest, RemovalDecisionsByLibraryTypeAndSelection)
{
    struct SCase
    {
        const char* what;
        std::vector<std::string> select;
        bool deep;  // deleteFromWorkgroup: rather than delete:
        unsigned long beeps;
        size_t alerts;
        std::vector<std::string> requests;
    };
    // A refused removal beeps and shows no alert, while the Google library gives neither beep,
    // alert nor request. Where an alert is expected, no answer is queued for it, and the request
    // that follows shows that this counts as confirming.
    const SCase cases[] = {
        {"the system library", {"System"}, false, 1, 0, {}},
        {"the Typekit library", {"Typekit"}, false, 1, 0, {}},
        {"a local library (two local ones shown)", {"Local"}, false, 0, 1, {"deleteLibrary:Local"}},
        {"sets, plain delete", {"Alpha", "Beta"}, false, 0, 1, {"deleteSets:Alpha,Beta"}},
        {"sets, deep delete", {"Alpha", "Beta"}, true, 0, 1, {"deepDelete:Alpha,Beta"}},
        {"a smart set from the library list", {"Recent"}, false, 0, 1, {"deleteSets:Recent"}},
        {"the Google library selected", {"Google"}, false, 0, 0, {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Each case removes something, so the list is rebuilt and expanded again before the
        // selection is made by name.
        pane->setWorkgroupContents(MakeLibraries());
        Expand("Local");
        Select(c.select);
        requests().clear();
        // Shown() keeps the alerts of earlier cases, so only the growth in its size belongs to
        // this one.
        const size_t alerts = mAlerts->Shown().size();
        const unsigned long beeps = GSystemBeep::GetCount();
        if (c.deep)
            pane->deleteFromWorkgroup();
        else
            pane->deleteSelection();
        EXPECT_EQ(GSystemBeep::GetCount() - beeps, c.beeps);
        EXPECT_EQ(mAlerts->Shown().size() - alerts, c.alerts);
        EXPECT_EQ(requests(), c.requests);
    }
}

TEST_F(LibraryPaneTest, TheLastLocalLibraryIsNeverDeleted)
{
    // Without this, a re-read would bring back the standard list with its second local library and
    // undo the set-up.
    host.onReload = nullptr;
    auto libraries = MakeLibraries();
    // Index 1 is "Second", the only other library of type 3. System, Google and Typekit remain and
    // do not count as local ones, so deleting "Local" beeps where the two-library case above asks.
    libraries.erase(libraries.begin() + 1);
    pane->setWorkgroupContents(libraries);
    Select({"Local"});
    const unsigned long beeps = GSystemBeep::GetCount();
    pane->deleteSelection();
    EXPECT_EQ(GSystemBeep::GetCount() - beeps, 1u);
    EXPECT_TRUE(requests().empty());
}

TEST_F(LibraryPaneTest, ARefusedLibraryRemovalIsShown)
{
    Select({"Local"});
    // The request is still recorded before it fails, so the refusal shows up as a second alert and
    // not as a missing request.
    host.bridge->failNext = true;
    const size_t alerts = mAlerts->Shown().size();
    pane->deleteSelection();
    mMainThread->RunPending();
    EXPECT_EQ(requests(), std::vector<std::string>{"deleteLibrary:Local"});
    // The confirmation, then the refusal.
    EXPECT_EQ(mAlerts->Shown().size() - alerts, 2u);
}

TEST_F(LibraryPaneTest, ACancelledRemovalRemovesNothing)
{
    Expand("Local");
    Select({"Beta"});
    // Queues 1 as the answer to the confirmation, which the pane takes as a cancel. With nothing
    // queued the removal would go ahead, as in the tests above.
    mAlerts->Answer({1});
    pane->deleteSelection();
    EXPECT_TRUE(requests().empty());
}

TEST_F(LibraryPaneTest, DeleteMenuTitlesAndEnabling)
{
    struct SCase
    {
        const char* what;
        std::vector<std::string> select;
        WorkgroupAndSetBaseController::EPaneAction action;
        std::optional<std::string> title;
        bool enabled;
    };
    typedef WorkgroupAndSetBaseController W;
    // Title and enabling are decided separately: Google gets a title but stays disabled, while
    // adding to one set is enabled with no title of its own. An empty title means that validation
    // returned no key.
    const SCase cases[] = {
        {"two sets", {"Alpha", "Beta"}, W::kAction_Delete, "DeleteSets", true},
        {"one set", {"Beta"}, W::kAction_Delete, "DeleteSet", true},
        {"a smart set", {"Recent"}, W::kAction_Delete, "DeleteSmartSearch", true},
        {"a local library with two shown", {"Local"}, W::kAction_Delete, "DeleteLibrary", true},
        {"the system library", {"System"}, W::kAction_Delete, std::nullopt, false},
        {"Google", {"Google"}, W::kAction_DeleteFromWorkgroup, "DeleteLibrary", false},
        {"sets from the library", {"Beta"}, W::kAction_DeleteFromWorkgroup, "DeleteFromLibrary", true},
        {"add to a set with two rows", {"Alpha", "Beta"}, W::kAction_AddFontsToSet, std::nullopt, false},
        {"add to a set with one row", {"Beta"}, W::kAction_AddFontsToSet, std::nullopt, true},
        {"edit one set", {"Beta"}, W::kAction_EditSetOrSmartSearch, "EditSetMenu", true},
        {"edit two sets", {"Alpha", "Beta"}, W::kAction_EditSetOrSmartSearch, std::nullopt, false},
    };
    Expand("Local");
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        Select(c.select);
        const auto answer = pane->validateMenuItem(c.action);
        EXPECT_EQ(answer.titleKey, c.title);
        EXPECT_EQ(answer.enabled, c.enabled);
    }
}

TEST_F(LibraryPaneTest, ShouldEnableDeleteMenuByCurrentLibraryType)
{
    struct SCase
    {
        TSInt32 type;
        bool librarySelected;
        bool readOnly;
        bool enabled;
    };
    // Type 8 shows why the selection matters: with the library itself selected the menu is off,
    // with one of its sets selected it is on. Type 11 depends on the read-only flag instead, and
    // types 4, 5, 6 and 9 are off here without it.
    const SCase cases[] = {
        {0, true, false, true},   {1, true, false, true},   {2, false, false, true},  {7, true, false, true},
        {100, true, false, true}, {3, false, false, true},  {3, true, false, true},   {10, true, false, true},
        {8, true, false, false},  {8, false, false, true},  {11, false, false, true}, {11, false, true, false},
        {4, false, false, false}, {6, false, false, false}, {9, false, false, false}, {5, false, false, false},
    };
    Expand("Local");
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.type);
        // Both choices leave "Local" as the current library, since "Beta" belongs to it, so the
        // type set next applies in either case.
        Select({c.librarySelected ? "Local" : "Beta"});
        pane->currentWorkgroup()->setWorkgroupType(c.type);
        host.bridge->readOnly.clear();
        if (c.readOnly)
            host.bridge->readOnly.insert(1);
        EXPECT_EQ(pane->shouldEnableDeleteMenu(), c.enabled);
        // Back to the fixture's type 3, so the next case makes its selection under an ordinary
        // local library.
        pane->currentWorkgroup()->setWorkgroupType(3);
    }
}

TEST_F(LibraryPaneTest, NewLibrariesTakeTheFirstFreeNumber)
{
    mStrings->Set("Localizable", "NewLibraryName", "Library");
    host.onReload = nullptr;
    auto libraries = MakeLibraries();
    libraries[0]->setName("Library 1");
    libraries[1]->setName("Library 3");
    pane->setWorkgroupContents(libraries);
    // The list shows numbers 1 and 3, and the bridge also refuses 2. The pane therefore asks for
    // 2, the first number free in its list, is turned down, skips 3 without asking and gets 4.
    host.bridge->takenNames.insert("Library 2");
    pane->createLibrary(3);
    EXPECT_EQ(requests(), (std::vector<std::string>{"addANewLibrary:Library 2", "addANewLibrary:Library 4"}));
}

TEST_F(LibraryPaneTest, AFailedCreateLeavesTheRequestOpenUntilASetOpens)
{
    host.bridge->failNext = true;
    // The create reports failure, yet the pane goes on counting itself as adding a set. Opening a
    // set for editing, even an existing one such as "Beta", is what ends that state.
    EXPECT_FALSE(pane->createANewStaticSet({}));
    EXPECT_TRUE(pane->addingANewStaticSet());
    Expand("Local");
    pane->putItemInInlineEditMode(ItemNamed(view, "Beta"));
    EXPECT_FALSE(pane->addingANewStaticSet());
    EXPECT_EQ(view.editingRow, view.rowNamed("Beta"));
}

TEST_F(LibraryPaneTest, ActivationToggleOnlyForSetsAndByLibraryType)
{
    Expand("Local");
    const auto beta = std::static_pointer_cast<SetProxy>(ItemNamed(view, "Beta"));
    pane->fontActivationToggleOnRow(view.rowNamed("Local"), false);
    // Other calls may have been recorded by then, so only the latest one is checked for being an
    // activation.
    EXPECT_TRUE(host.calls.empty() || host.calls.back().rfind("changeActivation", 0) != 0);
    beta->setActivationState(0);
    pane->fontActivationToggleOnRow(view.rowNamed("Beta"), false);
    // Stops the test here if nothing was recorded, since back() on an empty vector is undefined.
    ASSERT_FALSE(host.calls.empty());
    EXPECT_EQ(host.calls.back(), "changeActivation:Beta:3");
    // A preview-only library only deactivates.
    pane->currentWorkgroup()->setWorkgroupType(100);
    host.calls.clear();
    // With type 100, a set in state 0 gets no call at all, although the same toggle asked for
    // state 3 above. Only from state 3 does it act, and then it asks for 0.
    pane->fontActivationToggleOnRow(view.rowNamed("Beta"), false);
    EXPECT_TRUE(host.calls.empty());
    beta->setActivationState(3);
    pane->fontActivationToggleOnRow(view.rowNamed("Beta"), false);
    EXPECT_EQ(host.calls, std::vector<std::string>{"changeActivation:Beta:0"});
}

TEST_F(LibraryPaneTest, TypeSelectSkipsSeparatorsAndSwallowsTheDeleteKeys)
{
    // The key is reported as handled, but the selection stays on "Local", so it neither deletes
    // nor starts a search.
    EXPECT_TRUE(pane->keyDown(WorkgroupAndSetBaseController::kKeyCode_Delete, "\x7f", 0, 1.0));
    EXPECT_EQ(view.selectedNames(), std::vector<std::string>{"Local"});
    EXPECT_TRUE(pane->keyDown(0, "t", 0, 2.0));
    EXPECT_EQ(view.selectedNames(), std::vector<std::string>{"Typekit"});
    // Two seconds after the "t", so "g" begins a new search; joined to the earlier key it would
    // look for "tg", which no library's name begins with.
    EXPECT_TRUE(pane->keyDown(0, "g", 0, 4.0));
    EXPECT_EQ(view.selectedNames(), std::vector<std::string>{"Google"});
}
}  // namespace

namespace
{
TEST_F(LibraryPaneTest, TheEndOfAnAddActivatesTemporaryFontsAndShowsProblems)
{
    struct SCase
    {
        const char* what;
        TUInt32 library;
        TUInt32 location;
        bool problems;
        std::vector<std::string> requests;
        bool sheet;
    };
    // Only location 1 leads to an activation request. The last case uses that location too, so its
    // empty list comes from library 77 not being in the pane.
    const SCase cases[] = {
        {"temporary fonts, one already active", 1, 1, false, {"activateFonts:7,9:3", "startFilling"}, false},
        {"copied into the vault", 1, 2, false, {"startFilling"}, false},
        {"with files that could not be added", 2, 0, true, {"startFilling"}, true},
        {"a library not shown", 77, 1, false, {}, false},
    };
    // Font 8 is active already, so of the added fonts 7, 8 and 9 only 7 and 9 are requested.
    host.bridge->activeFontIDs = {8};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        requests().clear();
        host.calls.clear();
        GNotification done;
        done.name = "Notification_FontAddingDone";
        done.userInfo = GDictionary::Make();
        done.userInfo->Set("Notification_TheWorkgroupID", GDictValue::UInt32(c.library));
        done.userInfo->Set("Notification_AddFontLocation", GDictValue::UInt32(c.location));
        done.userInfo->Set("Notification_AddedFontIDs",
                           GDictValue::Array({GDictValue::UInt32(7), GDictValue::UInt32(8), GDictValue::UInt32(9)}));
        done.userInfo->Set("Notification_FontAddErrorDidOccur", GDictValue::Bool(c.problems));
        // One empty dictionary is enough to stand for a problem font; the sheet is expected
        // without any details in it.
        std::vector<GDictValue> corrupt;
        if (c.problems)
            corrupt.push_back(GDictValue::Dictionary(GDictionary::Make()));
        done.userInfo->Set("Notification_CorruptFonts", GDictValue::Array(corrupt));
        GNotificationCenter::Default().Post(done);
        EXPECT_EQ(requests(), c.requests);
        EXPECT_EQ(std::count(host.calls.begin(), host.calls.end(), "problemFontsSheet"), c.sheet ? 1 : 0);
    }
}
}  // namespace

namespace
{
// With the program's English translation, every text the pane's alerts,
// new names and menu titles look up has one: no user meets a bare key.
TEST_F(LibraryPaneTest, EveryTextThePaneShowsHasItsEnglishText)
{
    // Taking the missing keys right after loading throws away those noted during set-up, before
    // the English texts were there.
    mStrings->LoadEnglish();
    (void)mStrings->TakeMissing();
    typedef WorkgroupAndSetBaseController W;
    struct SCase
    {
        const char* what;
        std::vector<std::string> select;
        std::function<void()> run;
    };
    const SCase cases[] = {
        {"removing sets", {"Alpha", "Beta"}, [this] { pane->deleteSelection(); }},
        {"removing sets with their fonts", {"Alpha", "Beta"}, [this] { pane->deleteFromWorkgroup(); }},
        {"removing a smart set", {"Recent"}, [this] { pane->deleteSelection(); }},
        {"deleting a library", {"Local"}, [this] { pane->deleteSelection(); }},
        {"a set in the system library", {"System"}, [this] { pane->createANewStaticSet({}); }},
        {"a new library's name", {"Local"}, [] { (void)WorkgroupController::getNewWorkgroupName(2); }},
        {"a corrupt-fonts check", {"Local"}, [] { PostCorruptFontsCheckDone(1, {}); }},
        {"the delete titles",
         {"Beta"},
         [this]
         {
             // Validation returns only the title's key, so each key is looked up here to have a
             // missing one noted.
             for (const W::EPaneAction action : {W::kAction_Delete, W::kAction_DeleteFromWorkgroup,
                                                 W::kAction_EditSetOrSmartSearch, W::kAction_AddFontsToSet})
                 if (const auto title = pane->validateMenuItem(action).titleKey)
                     (void)GLocalizedStrings::Get(*title);
         }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        pane->setWorkgroupContents(MakeLibraries());
        Expand("Local");
        Select(c.select);
        c.run();
        // Taking the set also empties it, so a missing key is reported under the case that looked
        // it up.
        EXPECT_EQ(mStrings->TakeMissing(), std::set<std::string>{});
    }
}
}  // namespace

// A library New Library made is selected and opened for its name; one that
// appears from elsewhere (fontctl, another program) only joins the list.
TEST_F(LibraryPaneTest, OnlyTheLibraryMadeHereOpensForRenaming)
{
    mStrings->Set("Localizable", "NewLibraryName", "Library");
    struct SCase
    {
        const char* what;
        bool madeHere;
        TUInt32 id;
        const char* name;
    };
    const SCase cases[] = {{"made with fontctl", false, 6, "Made Elsewhere"}, {"made by New Library", true, 7, "Library 1"}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::string name = c.name;
        const TUInt32 id = c.id;
        // Captures the ID and name by value, because the host keeps this function after the loop's
        // locals are gone.
        host.onReload = [this, id, name]
        {
            auto libraries = MakeLibraries();
            libraries.push_back(MakeLibrary(id, name, 3));
            pane->setWorkgroupContents(libraries);
        };
        // Gives both cases a known current library: for the one made elsewhere, staying on
        // "Second" is the proof that the selection was left alone.
        Select({"Second"});
        view.editingRow = -1;
        // Comes before the notification, as the pane can tell its own library from a foreign one
        // only if it has already asked for it. With no "Library 1" in the list, that is the name
        // it asks for, matching the case.
        if (c.madeHere)
            pane->createLibrary(3);
        GNotification added;
        added.name = "Notification_WorkgroupAdded";
        added.sender = host.bridge.get();
        added.userInfo = GDictionary::Make();
        added.userInfo->Set("kWorkgroupChangeNotification_WorkgroupID", GDictValue::UInt32(id));
        pane->handleWorkgroupAddedNotification(added);
        // Must hold first: for the library made here, a missing row could equal the untouched
        // editingRow of -1 and let the next check pass.
        ASSERT_GE(view.rowNamed(name), 0);
        EXPECT_EQ(c.madeHere ? view.rowNamed(name) : -1, view.editingRow);
        ASSERT_TRUE(pane->currentWorkgroup());
        EXPECT_EQ(c.madeHere ? name : std::string("Second"), pane->currentWorkgroup()->name());
        // Closes the edit that the new library opened, since re-reads are put off for as long as
        // one is open.
        pane->setIsInInlineEditMode(false);
    }
}
