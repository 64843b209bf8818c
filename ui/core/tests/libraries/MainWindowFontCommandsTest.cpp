/*
 * Runs the real font commands of the main window against a recording bridge and a host made of
 * plain fields. A test sets the selection and the library type, queues the answers to alerts and
 * panels, calls a command and compares the recorded strings. Panels are answered during the call,
 * so an answer must be set before the command runs. Rights come from the separate pane host, whose
 * permissions controller is handed to the commands.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "DesktopEntryFile.h"
#include "FontListConstants.h"
#include "GSystemBeep.h"
#include "GUserDefaults.h"
#include "LibraryPaneTestSupport.h"
#include "MainWindowFontCommands.h"
#include "SmartSetConditionViewController.h"
#include "UiFileTraps.h"
#include "UiTestSupport.h"

namespace
{
// The bridge of the drop tests would do; the commands need only these.
class RecordingBridge : public ILibraryCommandsBridge
{
public:
    // Returns true so that a recorder can log and report success in one statement. Failure is
    // arranged separately, through Fail.
    bool Ok(const std::string& request)
    {
        requests.push_back(request);
        return true;
    }
    bool addFontIdsToWorkgroup(const std::vector<TUInt32>&, TUInt32, TError*) override { return Ok("addFontIds"); }
    bool addFontIdsToSet(const std::vector<TUInt32>&, const std::shared_ptr<SetProxy>&, TError*) override
    {
        return Ok("addFontIdsToSet");
    }
    bool moveFontIds(const std::vector<TUInt32>&, const TSets&, const std::shared_ptr<SetProxy>&, TError*) override
    {
        return Ok("moveFontIds");
    }
    bool moveStaticSetsToWorkgroup(const TSets&, TUInt32, TError*) override { return Ok("moveStaticSets"); }
    bool moveSetsToSet(const TSets&, const std::shared_ptr<SetProxy>&, TError*) override { return Ok("moveSets"); }
    bool copySetsToWorkgroup(const TSets&, TUInt32, TError*) override { return Ok("copySets"); }
    bool copySetsToSet(const TSets&, const std::shared_ptr<SetProxy>&, TError*) override { return Ok("copySets"); }
    void addFontFiles(const std::vector<std::string>&, TUInt32, std::optional<TUInt32>, TSInt32, bool, bool) override
    {
        Ok("addFontFiles");
    }
    bool isVaultPrefAddInPlace() override { return false; }
    // Things are recorded by number, not by name. One font sent to /out from library 1 gives
    // "export:1:/out:1", with ":available" added when unavailable fonts are to be left out.
    void exportThings(const ExportFontOperation::TThings& things, const std::string& folder, TUInt32 id,
                      bool ignore) override
    {
        Ok("export:" + std::to_string(things.size()) + ":" + folder + ":" + std::to_string(id) +
           (ignore ? ":available" : ""));
    }
    bool deleteFontsFromSets(const TFonts& fonts, const TSets& sets, TError* error) override
    {
        // The refusal is checked before recording, so the list then holds "refused" in place of
        // the deletion. This is the one method here that honours failNext.
        if (Fail(error))
            return false;
        return Ok("deleteFromSets:" + std::to_string(fonts.size()) + ":" + RecordingPaneBridge::Names(sets));
    }
    bool deleteFontsFromWorkgroup(const TFonts& fonts, TUInt32 id, TError*) override
    {
        return Ok("deleteFromLibrary:" + std::to_string(fonts.size()) + ":" + std::to_string(id));
    }
    bool deleteFontsFromAllWorkgroups(const TFonts& fonts, TError*) override
    {
        return Ok("deleteEverywhere:" + std::to_string(fonts.size()));
    }
    bool askContinueForInPlaceAndTempFontUsageInTheCloud(TSInt32 type) override
    {
        // The question is recorded even when the answer is no, so a test can tell a declined
        // question from one that was not asked.
        Ok("askCloud:" + std::to_string(type));
        return continueInCloud;
    }
    void shareTressoryWorkgroup(TUInt32 id) override { Ok("share:" + std::to_string(id)); }
    void unshareTressoryWorkgroup(TUInt32 id) override { Ok("unshare:" + std::to_string(id)); }
    void setFontsFavorite(const TFonts& fonts, bool favorite) override
    {
        std::string ids;
        for (const auto& font : fonts)
            ids += (ids.empty() ? "" : ",") + std::to_string(font->coreAgentID());
        Ok(std::string(favorite ? "favorite:" : "unfavorite:") + ids);
    }
    std::shared_ptr<FontProxy> getFontProxyFromFontID(TUInt32 id) override
    {
        // Using find keeps a lookup from adding an empty entry; an unknown ID gives null.
        const auto found = fonts.find(id);
        return found == fonts.end() ? nullptr : found->second;
    }
    bool repairFontWithID(TUInt32 id, const std::string& path, bool others) override
    {
        return Ok("repair:" + std::to_string(id) + ":" + path + (others ? ":others" : ""));
    }
    bool repairAllFontsWithFilesInDirectory(const std::string& folder) override { return Ok("repairAll:" + folder); }
    bool removeAllTemporaryFonts(TError*) override { return Ok("removeAllTemporaryFonts"); }
    bool corruptFontsCheck(const std::vector<std::shared_ptr<GItem>>& items, std::optional<TUInt32> id,
                           TError*) override
    {
        return Ok("corruptCheck:" + std::to_string(items.size()) + ":" + (id ? std::to_string(*id) : "-"));
    }
    // True when the request is refused (once, after failNext).
    bool Fail(TError* error)
    {
        if (!failNext)
            return false;
        // The flag is used up even when the caller passes no error pointer, unlike in the pane
        // bridge's Request.
        failNext = false;
        if (error)
            *error = GCoreAgentError{0x0b000001, "refused", ""};
        requests.push_back("refused");
        return true;
    }

    std::vector<std::string> requests;
    bool continueInCloud = true;
    bool failNext = false;
    std::map<TUInt32, std::shared_ptr<FontProxy>> fonts;
};

// The current library and the focused one are separate fields. Clearing focused models a selection
// in another list: the library ID becomes 0 while the current library is still known.
class FakeCommandsHost : public IFontCommandsHost
{
public:
    void* window() override { return nullptr; }
    std::shared_ptr<WorkgroupProxy> currentOrMostRecentWorkgroup() override { return current; }
    std::shared_ptr<WorkgroupProxy> currentWorkgroupIfSelected() override { return focused; }
    TUInt32 currentOrSmartSearchWorkgroupID() override { return focused ? focused->workgroupID() : 0; }
    bool isCurrentlySelectedWorkgroupSystemWorkgroup() override { return current && current->workgroupType() == 4; }
    bool isFindShowing() override { return findShowing; }
    GDictionaryPtr uiStateDictionary() override { return GDictionary::Make(); }
    TWorkgroups selectedWorkgroups() override { return workgroups; }
    TSets selectedStaticSets() override { return staticSets; }
    TSets selectedAppSets() override { return appSets; }
    // Static sets come before application sets, and a recorded deletion lists them in that order,
    // as in "Beta,Writer".
    TSets selectedSets() override
    {
        TSets all = staticSets;
        all.insert(all.end(), appSets.begin(), appSets.end());
        return all;
    }
    bool ifAllowedAddFiles(const std::vector<std::string>& paths, const std::shared_ptr<WorkgroupProxy>& library,
                           const std::shared_ptr<SetProxy>& set, bool temporary) override
    {
        // A dash stands for no set, so "add:1:Local:-" is one file added to the library itself.
        // The library pointer is used unchecked, so a command must not get here without one.
        calls.push_back("add:" + std::to_string(paths.size()) + ":" + library->name() + ":" +
                        (set ? set->name() : "-") + (temporary ? ":temporary" : ""));
        return true;
    }
    bool createANewStaticSet(const std::vector<TUInt32>& ids) override
    {
        std::string text;
        for (TUInt32 id : ids)
            text += (text.empty() ? "" : ",") + std::to_string(id);
        calls.push_back("newSet:" + text);
        return true;
    }
    void createANewAppSet(const std::string& identifier, const std::string& name, TUInt32 id) override
    {
        calls.push_back("appSet:" + identifier + ":" + name + ":" + std::to_string(id));
    }
    void createLibrary(TSInt32 type) override { calls.push_back("createLibrary:" + std::to_string(type)); }
    void editSetOrSmartSearch() override { calls.push_back("edit"); }
    TSets selectedSmartSets() override { return smartSets; }
    bool createNewSmartSet(const std::shared_ptr<SmartSetProxy>& smartSet, bool show) override
    {
        newSmartSet = smartSet;
        calls.push_back(show ? "newSmartSet:shown" : "newSmartSet");
        return true;
    }
    std::vector<std::shared_ptr<FontProxy>> fontsInFamily(const std::shared_ptr<FamilyProxy>& family) override
    {
        // A family that was not registered gets an empty member list, so a test must fill members
        // before it toggles such a family.
        return members[family.get()];
    }
    void redrawFontTable() override { calls.push_back("redraw"); }
    bool sortingByLocation() override { return byLocation; }
    void getFontListAndDisplay() override { calls.push_back("requery"); }
    void redrawPreviewFonts() override { calls.push_back("redrawPreviews"); }
    GDictionaryPtr missingFontInfo() override { return missing; }
    void setMissingFontInfo(const GDictionaryPtr& info) override { missing = info; }
    void runOpenPanel(const SOpenPanel& panel, FPanelDone done) override
    {
        // The panel is stored before the callback runs, so its settings can be checked whatever
        // the command does with the answer. The callback runs before this returns, with no wait
        // for a user.
        panels.push_back(panel);
        if (done)
            done(answer);
    }
    void revealInFileManager(const std::vector<std::string>& paths, bool selectFile) override
    {
        // Only the latest call is kept. A test that expects no call has to clear the list first.
        revealed = paths;
        revealedFile = selectFile;
    }
    bool isMissingFontsWindowVisible() override { return missingVisible; }
    void showMissingFontsWindow() override { missingVisible = true; }
    void hideMissingFontsWindow() override { missingVisible = false; }

    std::shared_ptr<WorkgroupProxy> current, focused;
    TWorkgroups workgroups;
    TSets staticSets, appSets, smartSets;
    bool findShowing = false, byLocation = false, missingVisible = false, revealedFile = false;
    std::vector<std::string> calls, revealed;
    std::vector<SOpenPanel> panels;
    // Braced values in the tests give, in order, whether OK was chosen, the chosen paths and the
    // state of the panel's box.
    SOpenPanelResult answer;
    GDictionaryPtr missing;
    std::shared_ptr<SmartSetProxy> newSmartSet;
    std::map<const FamilyProxy*, std::vector<std::shared_ptr<FontProxy>>> members;
};

std::shared_ptr<FontProxy> Font(TUInt32 id, TSInt32 locationType = 1, bool favorite = false,
                                const std::string& location = "")
{
    auto font = std::make_shared<FontProxy>();
    font->setCoreAgentID(id);
    font->setLocationType(locationType);
    font->setIsFavorite(favorite);
    font->setLocation(location);
    return font;
}

// The state is 1 when all members are favourites, 0 when none are and -1 when they are mixed. It
// is simply set here, so a test that needs real members gives them to the host.
std::shared_ptr<FamilyProxy> Family(TSInt64 favoriteState)
{
    auto family = std::make_shared<FamilyProxy>();
    family->setFavoriteState(favoriteState);
    return family;
}

void Touch(const std::string& path, const std::string& text = "x")
{
    // Opening for output creates or empties the file but makes no folders, so the tests create the
    // folder first.
    std::ofstream(path) << text;
}
}  // namespace

class MainWindowFontCommandsTest : public UiServicesTest
{
protected:
    void SetUp() override
    {
        UiServicesTest::SetUp();
        local = MakeLibrary(1, "Local", 3);
        host.current = local;
        host.focused = local;
        host.workgroups = {local};
        // The rights are granted for library 1, the ID given to Local. A test takes one away by
        // erasing its pair from the pane host's bridge.
        for (const char* key :
             {PermissionsController::kCanAddFontsKey, PermissionsController::kCanDeleteFontsFromWorkgroupKey,
              PermissionsController::kCanModifyAnySharedSetsKey, PermissionsController::kCanExportFontsKey})
            paneHost.bridge->grantedWorkgroupKeys.insert({1, key});
        commands = std::make_unique<MainWindowFontCommands>(&host, bridge, paneHost.permissions);
        // HOME has to be set by now, since a string cannot be built from a null pointer. The
        // result of creating the folder is ignored, so a folder that already exists does no harm.
        folder = std::string(std::getenv("HOME")) + "/commands";
        ::mkdir(folder.c_str(), 0700);
    }
    void TearDown() override
    {
        // The commands go first, while the services that the base class set up still stand.
        commands.reset();
        UiServicesTest::TearDown();
    }
    size_t AlertCount() { return mAlerts->Shown().size(); }

    RecordingPaneHost paneHost;
    FakeCommandsHost host;
    std::shared_ptr<RecordingBridge> bridge = std::make_shared<RecordingBridge>();
    std::unique_ptr<MainWindowFontCommands> commands;
    std::shared_ptr<WorkgroupProxy> local;
    std::string folder;
};

// The target follows from the selection. Smart sets and an open find delete everywhere, static and
// application sets lose just their membership, and the rest goes to the library. The flag turns a
// set's case into a library deletion, but does not change a smart set's.
TEST_F(MainWindowFontCommandsTest, DeletingFontsByWhatIsSelected)
{
    auto beta = MakeSet(12, "Beta", 1);
    auto writer = MakeSet(13, "Writer", 1);
    writer->setAppIdentifier("writer.desktop");
    auto shared = MakeSet(15, "Shared", 1);
    shared->setSetType(1);
    struct SCase
    {
        const char* what;
        std::function<void()> arrange;
        bool removeFromLibrary;
        // Button 0 confirms and button 1 cancels. An empty list marks cases where no alert is
        // expected to need an answer.
        std::vector<int> answers;  // the buttons chosen in the alerts, in order
        std::vector<std::string> requests;
        // The selection is reset after a removal from sets alone. A deletion from a library or
        // from everywhere leaves the callback uncalled.
        bool selectionReset;
    };
    const std::vector<SCase> cases = {
        {"a smart set selected, whatever the flag",
         [&] { host.smartSets = {MakeSmartSet(14, "Recent")}; },
         true,
         {0},
         {"deleteEverywhere:2"},
         false},
        {"the find open with a library selected",
         [&] { host.findShowing = true; },
         false,
         {0},
         {"deleteEverywhere:2"},
         false},
        {"a static and an application set: removed from both",
         [&] { host.staticSets = {beta}, host.appSets = {writer}; },
         false,
         {},
         {"deleteFromSets:2:Beta,Writer"},
         true},
        {"an application set alone", [&] { host.appSets = {writer}; }, false, {}, {"deleteFromSets:2:Writer"}, true},
        {"a set with the flag: from the library",
         [&] { host.staticSets = {beta}; },
         true,
         {0},
         {"deleteFromLibrary:2:1"},
         false},
        {"the library", [] {}, false, {0}, {"deleteFromLibrary:2:1"}, false},
        {"the library, cancelled", [] {}, false, {1}, {}, false},
        {"the All Server Fonts library",
         [&] { local->setWorkgroupType(0); },
         false,
         {0},
         {"deleteFromLibrary:2:1"},
         false},
        {"two libraries selected",
         [&] {
             // One request names one library, so with two selected nothing is sent and no
             // confirmation is needed.
             host.workgroups = {local, MakeLibrary(2, "Second", 3)};
         },
         false,
         {},
         {},
         false},
        {"a shared set without the right",
         [&]
         {
             // Beta alone could be edited, but the shared set beside it needs a right that is
             // missing. The command is refused as a whole, with no partial removal from Beta.
             host.staticSets = {beta, shared};
             paneHost.bridge->grantedWorkgroupKeys.erase({1, PermissionsController::kCanModifyAnySharedSetsKey});
         },
         false,
         {0},
         {},
         false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        host.smartSets.clear();
        host.staticSets.clear();
        host.appSets.clear();
        host.findShowing = false;
        host.workgroups = {local};
        local->setWorkgroupType(3);
        // The last case takes this right away, and other cases alter the type or the selection.
        // Restoring everything before the arrange step keeps the cases independent of their order.
        paneHost.bridge->grantedWorkgroupKeys.insert({1, PermissionsController::kCanModifyAnySharedSetsKey});
        c.arrange();
        bridge->requests.clear();
        mAlerts->Answer(c.answers);
        bool reset = false;
        commands->deleteFonts({Font(1), Font(2)}, c.removeFromLibrary, [&] { reset = true; });
        EXPECT_EQ(bridge->requests, c.requests);
        EXPECT_EQ(reset, c.selectionReset);
    }
}

TEST_F(MainWindowFontCommandsTest, TheServerLibraryHasItsOwnAlertAndTheSystemLibraryBeeps)
{
    mAlerts->Answer({0});
    // A made-up text under one key shows which key the alert looked up, without depending on the
    // English wording.
    mStrings->Set("Localizable", "RemoveFontsFromAllServerWorkgroupMessage", "From the server?");
    host.focused = nullptr;  // the smart-set list had focus: no focused library
    commands->deleteFonts({Font(1)}, false, nullptr);
    ASSERT_FALSE(mAlerts->Shown().empty());
    EXPECT_EQ(mAlerts->Shown().back().alert.messageText, "From the server?");

    local->setWorkgroupType(4);
    // The beep count runs on across tests, so the difference is compared and not the total.
    const unsigned long beeps = GSystemBeep::GetCount();
    bridge->requests.clear();
    commands->deleteFonts({Font(1)}, false, nullptr);
    EXPECT_EQ(GSystemBeep::GetCount() - beeps, 1u);
    EXPECT_TRUE(bridge->requests.empty());
}

TEST_F(MainWindowFontCommandsTest, AFailedRemovalFromSetsKeepsTheSelection)
{
    host.staticSets = {MakeSet(12, "Beta", 1)};
    bridge->failNext = true;
    bool reset = false;
    commands->deleteFonts({Font(1)}, false, [&] { reset = true; });
    // The callback makes the window drop its font selection. After a refusal the fonts are still
    // in the set, so it must not run.
    EXPECT_FALSE(reset);
    EXPECT_EQ(bridge->requests, std::vector<std::string>{"refused"});
}

// One selected set, static or application, receives the files; with two there is no single target
// and the library takes them. The cloud question depends on both the type and the temporary
// command, so a permanent add to type 10 asks nothing.
TEST_F(MainWindowFontCommandsTest, AddingFontsTargetsOneSelectedSetAndAsksBeforeTemporaryCloudAdds)
{
    auto alpha = MakeSet(10, "Alpha", 1), beta = MakeSet(12, "Beta", 1), writer = MakeSet(13, "Writer", 1);
    struct SCase
    {
        const char* what;
        IFontCommandsHost::TSets staticSets, appSets;
        bool temporary;
        TSInt32 type;
        std::vector<std::string> requests;
        std::vector<std::string> calls;
    };
    const std::vector<SCase> cases = {
        {"one static set", {beta}, {}, false, 3, {}, {"add:1:Local:Beta"}},
        {"two static sets: the library", {alpha, beta}, {}, false, 3, {}, {"add:1:Local:-"}},
        {"one application set", {}, {writer}, false, 3, {}, {"add:1:Local:Writer"}},
        {"temporary into a cloud library", {}, {}, true, 10, {"askCloud:10"}, {"add:1:Local:-:temporary"}},
        {"permanent into a cloud library", {}, {}, false, 10, {}, {"add:1:Local:-"}},
        {"temporary into a team library", {}, {}, true, 11, {"askCloud:11"}, {"add:1:Local:-:temporary"}},
    };
    host.answer = {true, {"/fonts/a.ttf"}, false};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        host.staticSets = c.staticSets;
        host.appSets = c.appSets;
        local->setWorkgroupType(c.type);
        host.calls.clear();
        bridge->requests.clear();
        c.temporary ? commands->addFontsTemporarily() : commands->addFonts();
        EXPECT_EQ(bridge->requests, c.requests);
        EXPECT_EQ(host.calls, c.calls);
        ASSERT_FALSE(host.panels.empty());
        EXPECT_EQ(host.panels.back().kind, SOpenPanel::kKind_AddFonts);
        EXPECT_TRUE(host.panels.back().multiple);
        EXPECT_GE(host.panels.back().minimumWidth, 800);
    }
    // Declining the cloud question opens nothing; so does a missing right.
    bridge->continueInCloud = false;
    local->setWorkgroupType(10);
    // No new panel may open from here on. The first command stops at the declined question. The
    // second asks no such question, so it is the missing right that stops it.
    const size_t panels = host.panels.size();
    commands->addFontsTemporarily();
    paneHost.bridge->grantedWorkgroupKeys.erase({1, PermissionsController::kCanAddFontsKey});
    commands->addFonts();
    EXPECT_EQ(host.panels.size(), panels);
}

TEST_F(MainWindowFontCommandsTest, ApplicationSetsByLibraryTypeAndDesktopFile)
{
    const std::string apps = folder + "/applications";
    ::mkdir(apps.c_str(), 0700);
    ::mkdir((apps + "/org").c_str(), 0700);
    // The second Name belongs to an action group and must not replace the application's own. The
    // set's identifier is the path below the applications folder with slashes turned into dashes:
    // org/writer.desktop becomes org-writer.desktop.
    Touch(apps + "/org/writer.desktop",
          "[Desktop Entry]\nType=Application\nName=Text Writer\nExec=writer\n"
          "[Desktop Action New]\nName=New Document\n");
    // With no Name entry the name comes from the file itself, without its extension, so
    // plain.desktop gives "plain".
    Touch(apps + "/plain.desktop", "[Desktop Entry]\nExec=plain\n");
    struct SCase
    {
        const char* what;
        TSInt32 type;
        std::string chosen;
        std::vector<std::string> calls;
        // Types that refuse must show an alert and create nothing, while the accepted types show
        // none. Comparing the count before and after keeps alerts of earlier cases out of it.
        bool alert;
    };
    const SCase cases[] = {
        {"a desktop file's Name", 3, apps + "/org/writer.desktop", {"appSet:org-writer.desktop:Text Writer:1"}, false},
        {"no Name: the file name", 10, apps + "/plain.desktop", {"appSet:plain.desktop:plain:1"}, false},
        {"an executable", 11, "/usr/bin/gimp", {"appSet:gimp:gimp:1"}, false},
        {"a global library refuses", 1, "", {}, true},
        {"My Fonts refuses", 7, "", {}, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        local->setWorkgroupType(c.type);
        host.calls.clear();
        host.answer = {true, {c.chosen}, false};
        const size_t alerts = AlertCount();
        commands->createAppSet();
        EXPECT_EQ(host.calls, c.calls);
        EXPECT_EQ(AlertCount() > alerts, c.alert);
    }
    // The panel opens where the last application was chosen.
    EXPECT_EQ(MainWindowFontCommands::selectAppStartFolder(), "/usr/bin");
    // The folder is a stored preference, so it is removed to keep it from affecting a later panel.
    GUserDefaults::Standard().Remove(MainWindowFontCommands::kCreateAppSetPathKey);
}

// A desktop file chosen for an application set that is a FIFO or past an
// entry's bound is not waited on nor read: the set is named by the file, as
// for one that cannot be read.
TEST_F(MainWindowFontCommandsTest, AnApplicationChosenAsAFifoOrPastTheBoundIsNamedByItsFile)
{
    const std::string chosen = folder + "/applications/trap.desktop";
    const std::optional<std::pair<std::string, std::string>> byFile = std::make_pair("trap.desktop", "trap");
    for (const EUiFileTrap kind : kUiFileTraps)
    {
        SCOPED_TRACE(UiFileTrapName(kind));
        UiPlaceFileTrap(kind, chosen, "[Desktop Entry]\nName=Big Writer\n", DesktopEntryFile::kMaxBytes);
        // The read runs under a time limit and gives no value if it is still waiting. The path is
        // captured by copy, so the function does not depend on this test's variables.
        const auto identity =
            UiReadWithin([chosen] { return MainWindowFontCommands::appSetIdentifierAndName(chosen); }, {chosen});
        ASSERT_TRUE(identity) << "the choice waits on a FIFO";
        EXPECT_EQ(byFile, *identity);
    }
}

TEST_F(MainWindowFontCommandsTest, NewSetsTakeTheFontsTheLibraryAccepts)
{
    struct SCase
    {
        TSInt32 location;
        std::vector<TSInt32> accepting;
    };
    // Each row names a font's location type and the library types that accept it. A font at
    // location 2 may go into types 3, 10 and 11, while one at location 4 goes nowhere.
    const SCase cases[] = {
        {1, {0, 1, 2, 3, 7, 10, 11, 100}},
        {2, {3, 10, 11}},
        {3, {3, 10, 11}},
        {12, {3, 10, 11}},
        {10, {1, 2, 3, 10, 11}},
        {4, {}},
        {8, {}},
        {9, {}},
        {11, {}},
        {0, {}},
    };
    // All ten locations are tried against these fourteen types, 140 pairs in all. Types in no
    // accepting list, such as -1 and 5, check that a value the rule does not name is refused.
    const TSInt32 types[] = {-1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 100};
    for (const auto& c : cases)
        for (TSInt32 type : types)
        {
            SCOPED_TRACE(std::to_string(c.location) + " in " + std::to_string(type));
            const bool accepted = std::find(c.accepting.begin(), c.accepting.end(), type) != c.accepting.end();
            EXPECT_EQ(MainWindowFontCommands::canAddSelectedFont(c.location, type), accepted);
        }

    // From a selection: families skipped, refused fonts skipped, none beeps.
    commands->createStaticSetFromSelection({Font(1, 1), Family(0), Font(2, 2), Font(3, 11)});
    // Type 0 takes location 1 but not location 2, so the same two fonts that both went into the
    // type 3 library now give a set with font 1 alone.
    local->setWorkgroupType(0);
    commands->createStaticSetFromSelection({Font(1, 1), Font(2, 2)});
    const unsigned long beeps = GSystemBeep::GetCount();
    commands->createStaticSetFromSelection({Font(3, 11), Font(4, 5)});
    // Two sets are made and the third selection makes none. A selection with no acceptable font
    // beeps instead of creating an empty set.
    EXPECT_EQ(host.calls, (std::vector<std::string>{"newSet:1,2", "newSet:1"}));
    EXPECT_EQ(GSystemBeep::GetCount() - beeps, 1u);
}

TEST_F(MainWindowFontCommandsTest, FavouriteStateAndToggle)
{
    typedef MainWindowFontCommands C;
    EXPECT_EQ(C::favoriteStateForItems({}), 0);
    EXPECT_EQ(C::favoriteStateForItems({Font(1, 1, true), Font(2, 1, true)}), 1);
    EXPECT_EQ(C::favoriteStateForItems({Font(1, 1, false)}), 0);
    EXPECT_EQ(C::favoriteStateForItems({Font(1, 1, true), Font(2, 1, false)}), -1);
    EXPECT_EQ(C::favoriteStateForItems({Family(-1)}), -1);
    EXPECT_EQ(C::favoriteStateForItems({Family(1), Font(2, 1, true)}), 1);
    // A family without favourites beside a favourite font counts as mixed. An empty selection, or
    // an item that is neither font nor family, gives 0.
    EXPECT_EQ(C::favoriteStateForItems({Family(0), Font(2, 1, true)}), -1);
    EXPECT_EQ(C::favoriteStateForItems({MakeSet(1, "set", 1)}), 0);

    auto family = Family(-1);
    // A mixed family is replaced by its members when toggled. As the selection as a whole is
    // mixed, all of it becomes favourite: fonts 1, 7 and 8 are sent, including 1 and 7, which
    // already were.
    host.members[family.get()] = {Font(7, 1, true), Font(8, 1, false)};
    commands->toggleFavorite({Font(1, 1, true), family});
    auto all = Family(1);
    host.members[all.get()] = {Font(9, 1, true)};
    // Everything selected is a favourite, so the toggle turns it off. The IDs keep the order of
    // the selection, with the family's font 9 before font 2.
    commands->toggleFavorite({all, Font(2, 1, true)});
    EXPECT_EQ(bridge->requests, (std::vector<std::string>{"favorite:1,7,8", "unfavorite:9,2"}));
}

TEST_F(MainWindowFontCommandsTest, SetsLibrariesAndSharingCommands)
{
    commands->createSmartSet();
    ASSERT_TRUE(host.newSmartSet);
    // A new smart set starts with exactly one condition, its right side blank, so the editor has a
    // row to show.
    ASSERT_EQ(host.newSmartSet->smartSetCriteriaArray().size(), 1u);
    const auto& condition = *host.newSmartSet->smartSetCriteriaArray().front();
    EXPECT_EQ(condition.GetUInt32(FontList::kCriteriaKey), 1u);
    EXPECT_EQ(condition.GetUInt32(FontList::kOperatorKey), 300u);
    EXPECT_EQ(condition.GetString(FontList::kRightExpressionKey), "");
    commands->newLibrary();
    // Sharing does nothing for type 3 and works for type 10; unsharing follows the same rule. Four
    // calls therefore leave just one request of each kind.
    commands->shareLibrary();
    local->setWorkgroupType(10);
    commands->shareLibrary();
    commands->unshareLibrary();
    local->setWorkgroupType(3);
    commands->unshareLibrary();
    EXPECT_EQ(host.calls, (std::vector<std::string>{"newSmartSet:shown", "createLibrary:3"}));
    EXPECT_EQ(bridge->requests, (std::vector<std::string>{"share:1", "unshare:1"}));
}

TEST_F(MainWindowFontCommandsTest, MissingFontsWindowAndLocatePanel)
{
    auto first = GDictionary::Make();
    first->Set(MainWindowFontCommands::kFontFaceIDKey, GDictValue::UInt32(5));
    auto second = GDictionary::Make();
    second->Set(MainWindowFontCommands::kFontFaceIDKey, GDictValue::UInt32(6));
    commands->handleMissingFontsDetected(first);
    // The second report arrives while the first is still open and must not replace it, so the
    // window goes on describing the first font.
    commands->handleMissingFontsDetected(second);
    EXPECT_TRUE(host.missingVisible);
    EXPECT_EQ(host.missing, first);
    commands->dismissMissingFontsAlert();
    // With the window switched off, a later report just redraws the font table. Switching it on
    // again afterwards keeps that choice from reaching the cases below.
    commands->toggleShowMissingFontsDialog(false);
    host.calls.clear();
    commands->handleMissingFontsDetected(second);
    EXPECT_FALSE(host.missingVisible);
    EXPECT_EQ(host.calls, std::vector<std::string>{"redraw"});
    commands->toggleShowMissingFontsDialog(true);

    // The old folder is gone: the panel opens in the nearest parent there is.
    const std::string file = folder + "/Found.ttf";
    Touch(file);
    // Neither "gone" nor "deeper" exists, so the search for a start folder climbs past both and
    // stops at the test's own folder.
    bridge->fonts[5] = Font(5, 2, false, folder + "/gone/deeper/Lost.ttf");
    GUserDefaults::Standard().Remove(MainWindowFontCommands::kMissingFontsAutorepairButtonStateKey);
    struct SCase
    {
        const char* what;
        SOpenPanelResult answer;
        std::vector<std::string> requests;
        unsigned long beeps;
    };
    // A chosen file repairs one font, with ":others" when the box is ticked. A chosen folder goes
    // to a different request that takes no box state. A path that does not exist beeps and repairs
    // nothing, while cancelling is silent.
    const SCase cases[] = {
        {"a file, the box ticked", {true, {file}, true}, {"repair:5:" + file + ":others"}, 0},
        {"a file, the box cleared", {true, {file}, false}, {"repair:5:" + file}, 0},
        {"a folder, whatever the box", {true, {folder}, true}, {"repairAll:" + folder}, 0},
        {"a path that is not there", {true, {folder + "/nothing"}, true}, {}, 1},
        {"cancelled", {false, {}, false}, {}, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        bridge->requests.clear();
        host.answer = c.answer;
        const unsigned long beeps = GSystemBeep::GetCount();
        commands->openFindMissingFontDialogForFontID(5);
        EXPECT_EQ(bridge->requests, c.requests);
        EXPECT_EQ(GSystemBeep::GetCount() - beeps, c.beeps);
        EXPECT_EQ(host.missing, nullptr);
        const SOpenPanel& panel = host.panels.back();
        EXPECT_EQ(panel.kind, SOpenPanel::kKind_Locate);
        EXPECT_EQ(panel.startFolder, folder);
        ASSERT_TRUE(panel.accessoryEnabledFor);
        // The box applies to a single file, so it is enabled for a file and disabled for a folder.
        EXPECT_TRUE(panel.accessoryEnabledFor(file));
        EXPECT_FALSE(panel.accessoryEnabledFor(folder));
    }
    // The box's last state chosen with OK is kept (ticked in the folder case).
    EXPECT_EQ(GUserDefaults::Standard().GetString(MainWindowFontCommands::kMissingFontsAutorepairButtonStateKey), "1");
}

TEST_F(MainWindowFontCommandsTest, RevealingShowsFilesOrTheirFolders)
{
    const std::string a = folder + "/a", b = folder + "/b";
    ::mkdir(a.c_str(), 0700);
    ::mkdir(b.c_str(), 0700);
    for (const std::string& f : {a + "/1.ttf", a + "/2.ttf", b + "/3.otf"})
        Touch(f);
    // The path exists, so when this font is left out the cause is its activation mode and not its
    // file.
    auto missing = Font(9, 2, false, a + "/1.ttf");
    missing->setActivationMode(FontProxy::kActivationMode_missing);
    commands->revealFilesInFinder(
        {Font(1, 2, false, a + "/1.ttf"), Font(2, 3, false, a + "/2.ttf"), Font(3, 2, false, b + "/3.otf")});
    // Three files in two folders give the two folders, each listed once, and no file is to be
    // picked out.
    EXPECT_EQ(host.revealed, (std::vector<std::string>{a, b}));
    EXPECT_FALSE(host.revealedFile);
    // Font 4 is dropped for its location type and the last one as missing. One file is left, so
    // that file itself is shown and selected.
    commands->revealFilesInFinder({Font(1, 2, false, a + "/1.ttf"), Font(4, 1, false, a + "/2.ttf"), missing});
    EXPECT_EQ(host.revealed, (std::vector<std::string>{a + "/1.ttf"}));
    EXPECT_TRUE(host.revealedFile);
    // The host keeps the last list it was given, so it is emptied to make a call that does not
    // come visible. All three fonts drop out: types 1 and 11 are not revealed, and the third file
    // does not exist.
    host.revealed.clear();
    commands->revealFilesInFinder(
        {Font(4, 1, false, a + "/2.ttf"), Font(5, 11, false, b + "/3.otf"), Font(6, 2, false, folder + "/none.ttf")});
    EXPECT_TRUE(host.revealed.empty());
}

TEST_F(MainWindowFontCommandsTest, TemporaryFontsCorruptionAndCollecting)
{
    mAlerts->Answer({0});
    commands->removeAllTemporaryFonts();
    commands->checkForCorruption({Font(1), Font(2)});
    // An empty selection sends nothing, which is why one corruption request is expected and not
    // two.
    commands->checkForCorruption({});
    host.answer = {true, {folder}, false};
    commands->collectFontsForOutput({Font(1)});
    // The context carries a font proxy and a bare font ID side by side, and both count as things
    // to export. Confirming the alert sends the same export again, told to leave out what is
    // unavailable.
    auto context = GDictionary::Make();
    context->Set(ExportFontOperation::kProxiesToExportKey,
                 GDictValue::Object(ExportFontOperation::TThings{std::shared_ptr<GItem>(Font(1)), TUInt32(2)}));
    context->Set(ExportFontOperation::kExportDestinationFolderKey, GDictValue::String(folder));
    context->Set(ExportFontOperation::kWorkgroupIDExportingFromKey, GDictValue::UInt32(1));
    mAlerts->Answer({0});
    commands->unavailableFontToExportDetected(context);
    EXPECT_EQ(bridge->requests,
              (std::vector<std::string>{"removeAllTemporaryFonts", "corruptCheck:2:1", "export:1:" + folder + ":1",
                                        "export:2:" + folder + ":1:available"}));
    const SOpenPanel& panel = host.panels.back();
    EXPECT_EQ(panel.kind, SOpenPanel::kKind_Collect);
    EXPECT_FALSE(panel.chooseFiles);
    EXPECT_TRUE(panel.canCreateFolders);
}

// Every text the commands' alerts and panels, the condition rows' menus and
// the find bar look up has its English text.
TEST_F(MainWindowFontCommandsTest, EveryTextLookedUpHasItsEnglishText)
{
    mStrings->LoadEnglish();
    // Reading the set of missing keys also empties it, so the check at the end covers the lookups
    // made from here on.
    mStrings->TakeMissing();
    // Cancelling lets each panel open, and so look up its texts, without the command going on to
    // do its work.
    host.answer = {false, {}, false};
    local->setWorkgroupType(3);
    commands->deleteFonts({Font(1)}, false, nullptr);
    host.smartSets = {MakeSmartSet(14, "Recent")};
    commands->deleteFonts({Font(1)}, false, nullptr);
    host.smartSets.clear();
    // The type is changed to bring up the server library's own wording; the two deletions before
    // it cover the plain library and the smart set.
    local->setWorkgroupType(0);
    commands->deleteFonts({Font(1)}, false, nullptr);
    // Type 3 opens the panel, and types 1 and 7 show their refusals, so the texts of all three
    // outcomes are looked up.
    for (TSInt32 type : {3, 1, 7})
    {
        local->setWorkgroupType(type);
        commands->createAppSet();
    }
    commands->addFonts();
    commands->addFontsTemporarily();
    host.staticSets = {MakeSet(12, "Beta", 1)};
    commands->addFonts();
    // Without a focused library the command may choose other words, so the same call is made with
    // and without one.
    host.focused = nullptr;
    commands->addFonts();
    host.focused = local;
    bridge->fonts[5] = Font(5, 2, false, folder + "/Lost.ttf");
    commands->openFindMissingFontDialogForFontID(5);
    commands->removeAllTemporaryFonts();
    commands->collectFontsForOutput({Font(1)});
    commands->unavailableFontToExportDetected(GDictionary::Make());
    // The menus' titles are read from the controller's own tables, so a criterion or operator
    // added there is checked without a change here.
    for (const auto& criterion : SmartSetConditionViewController::kCriteria())
        GLocalizedStrings::Get(criterion.titleKey);
    for (const auto& menu : SmartSetConditionViewController::kOperatorMenus())
        for (const auto& entry : menu.entries)
            GLocalizedStrings::Get(entry.titleKey);
    for (const auto& type : SmartSetConditionViewController::kFontTypeTags())
        GLocalizedStrings::Get(type.titleKey);
    for (const char* key : {"Find", "CloseFind", "FindFonts", "All", "%@ (current)", "SaveFindAsSmartSet",
                            "MatchAllConditions", "MatchAnyCondition", "MatchConditionsFormat"})
        GLocalizedStrings::Get(key);
    // Comparing with an empty set, and not just testing for emptiness, makes a failure print the
    // keys that lack a text.
    EXPECT_EQ(mStrings->TakeMissing(), std::set<std::string>());
}
