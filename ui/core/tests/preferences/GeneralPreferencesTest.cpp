/*
 * Drives the general preferences pane and its helpers with real files in a temporary folder and
 * the shared preferences store. The fixture puts the store into a known state and writes small
 * programs with desktop entries; Pane() then reads those entries and wakes a controller on a view
 * that records what it is told. An edit goes through the controller to both the view and the
 * store, and the tests look at both ends. What a pane should find at its start must be written
 * before Pane() is called. The cell geometry at the end needs none of this.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "FmTestSandbox.h"
#include "GOrchidraPreferences.h"
#include "GUserDefaults.h"
#include "PluginInstaller.h"
#include "PrefsAutoActivationAppCell.h"
#include "StandalonePreferencesController.h"
#include "StandalonePreferencesDefaults.h"
#include "bridge/BridgeTestSupport.h"

namespace fs = std::filesystem;

namespace
{
// Stands in for the pane's controls. Rows given to selectApplicationRows come back from
// selectedApplicationRows, as from a table, but the view does not tell the controller of the
// change: a test has to call tableViewSelectionDidChange itself.
class RecordingView : public IGeneralPreferencesView
{
public:
    void reloadApplications() override { ++reloads; }
    std::vector<size_t> selectedApplicationRows() override { return selection; }
    void selectApplicationRows(const std::vector<size_t>& rows) override
    {
        selection = rows;
        ++selectionChanges;
    }
    void setAutoActivationChecked(bool on) override { autoActivationChecked = on; }
    void setApplicationListEnabled(bool enabled) override { listEnabled = enabled; }
    void setRemoveApplicationEnabled(bool enabled) override { removeEnabled = enabled; }
    void setShareProfileChecked(bool on) override { shareProfile = on; }
    void setCheckForUpdatesEnabled(bool enabled, bool on) override
    {
        updateEnabled = enabled;
        updateOn = on;
    }
    void setLibraries(const std::vector<SLibraryChoice>& libraries, std::optional<size_t> selected) override
    {
        popup = libraries;
        popupSelection = selected;
    }

    int reloads = 0;
    // Counts calls rather than differences, so selecting the same rows again would be noticed.
    int selectionChanges = 0;
    std::vector<size_t> selection;
    // removeEnabled here and the two update flags below start as true, so a false found later can
    // only have come from the pane.
    bool autoActivationChecked = false, listEnabled = false, removeEnabled = true, shareProfile = false;
    bool updateEnabled = true, updateOn = true;
    std::vector<SLibraryChoice> popup;
    // Empty when the popup has nothing selected, which is different from row 0.
    std::optional<size_t> popupSelection;
};

class FixedLibraries : public IGeneralPaneLibraries
{
public:
    std::optional<std::vector<SLibraryChoice>> listableLibraries() override { return libraries; }
    // Empty means there is no main window to ask; an empty list means there is one but it has no
    // library to offer. The pane treats the two alike for the stored id, which it leaves alone.
    std::optional<std::vector<SLibraryChoice>> libraries;
};

// The SDK started for its preferences store; the fake agent answers nothing here.
class GeneralPreferencesTest : public BridgeTest
{
protected:
    void SetUp() override
    {
        // The base goes first, since the store used further down belongs to the SDK it starts.
        BridgeTest::SetUp();
        mRoot = FmTestMakeTempFolder("general-pane");
        fs::create_directories(mRoot + "/bin");
        fs::create_directories(mRoot + "/applications");
        mWriter = Program("Writer", "fixture-writer");
        mDraw = Program("Draw", "fixture-draw");
        // A program without a desktop entry. Its name sorts after Draw and Writer, which the row
        // numbers in the tests rely on.
        mUnnamed = mRoot + "/bin/zz-tool";
        Write(mUnnamed, "#!/bin/sh\n", true);
        mDocument = mRoot + "/letter.odt";
        Write(mDocument, "text", false);
        GOrchidraPreferences& store = GOrchidraPreferences::GetSharedInstance();
        // Every test begins with activation on, an empty list and metrics on, whatever the store
        // held before.
        ASSERT_EQ(store.SetAutoActivationEnabled(true), 0u);
        ASSERT_EQ(store.SetAutoActivationWhiteList({}), 0u);
        ASSERT_EQ(store.SetSendMetrics(true), 0u);
        (void)GUserDefaults::Standard().Remove(StandalonePreferencesDefaults::kLibraryIDToAddViaDockKey);
        mLibraries = std::make_shared<FixedLibraries>();
    }

    // The mode is set outright, so the process's umask does not matter. The temporary stream is
    // closed at the end of its statement, before chmod. The parent folder must exist already: the
    // stream would fail without a word.
    static void Write(const std::string& path, const std::string& text, bool executable)
    {
        std::ofstream(path) << text;
        chmod(path.c_str(), executable ? 0755 : 0644);
    }
    // An executable with a desktop entry naming it.
    std::string Program(const std::string& name, const std::string& file)
    {
        // Path, icon and entry name all come from the file argument: "fixture-writer" gives
        // bin/fixture-writer, the icon fixture-writer-icon and fixture-writer.desktop. The
        // translated name follows the plain one, so a reader that took the last name found would
        // answer "Ignored".
        const std::string path = mRoot + "/bin/" + file;
        Write(path, "#!/bin/sh\n", true);
        Write(mRoot + "/applications/" + file + ".desktop",
              "[Desktop Entry]\nType=Application\nName=" + name + "\nName[de]=Ignored\nIcon=" + file +
                  "-icon\nExec=" + path + " %U\n",
              false);
        return path;
    }
    // Reads the desktop entries at this moment, so files written later are not in the pane's
    // index. awakeFromNib does the first filling of the view. The pane works on mView, which as a
    // member of the fixture outlives a pane held by a test.
    std::unique_ptr<StandalonePreferencesController> Pane()
    {
        auto pane = std::make_unique<StandalonePreferencesController>(
            mView, mLibraries, AppDesktopEntries::readFolders({mRoot + "/applications"}));
        pane->awakeFromNib();
        return pane;
    }
    // Reads the store itself, so a change the pane made only in its own rows would not pass.
    static std::vector<std::string> Stored()
    {
        std::vector<std::string> paths;
        EXPECT_EQ(GOrchidraPreferences::GetSharedInstance().GetAutoActivationWhiteList(paths), 0u);
        return paths;
    }

    std::string mRoot, mWriter, mDraw, mUnnamed, mDocument;
    RecordingView mView;
    std::shared_ptr<FixedLibraries> mLibraries;
};

TEST_F(GeneralPreferencesTest, RecordsTakeTheDesktopEntrysNameAndIconElseTheFileName)
{
    const AppDesktopEntries entries = AppDesktopEntries::readFolders({mRoot + "/applications"});
    const auto writer = PrefsAutoActivationApp::initWithAutoActivationAppPath(mWriter, entries);
    ASSERT_TRUE(writer);
    EXPECT_EQ(writer->name(), "Writer");
    EXPECT_EQ(writer->iconName(), "fixture-writer-icon");
    // No entry names this program, so the record falls back to the file name and the default icon.
    const auto tool = PrefsAutoActivationApp::initWithAutoActivationAppPath(mUnnamed, entries);
    ASSERT_TRUE(tool);
    EXPECT_EQ(tool->name(), "zz-tool");
    EXPECT_EQ(tool->iconName(), AppDesktopEntries::kDefaultIconName);
    // An empty path gives no record at all instead of one with an empty name.
    EXPECT_FALSE(PrefsAutoActivationApp::initWithAutoActivationAppPath("", entries));
    EXPECT_TRUE(PrefsAutoActivationApp::nameCompare(*writer, *tool));
}

TEST_F(GeneralPreferencesTest, EntriesAreIndexedByTheResolvedProgram)
{
    // Exec lines through a linked folder, a linked file, "..", a missing
    // file, and a launcher whose binary lies beside it.
    fs::create_directory_symlink(mRoot + "/bin", mRoot + "/linked-bin");
    fs::create_symlink(mDraw, mRoot + "/bin/draw-link");
    // A script and a binary that differ only by ".bin": the entry that names the script must be
    // found for either of them.
    Write(mRoot + "/bin/office", "#!/bin/sh\n", true);
    Write(mRoot + "/bin/office.bin", "", true);
    const std::pair<std::string, std::string> execs[] = {
        {"via-folder", mRoot + "/linked-bin/fixture-writer"}, {"via-file", mRoot + "/bin/draw-link"},
        {"via-dots", mRoot + "/linked-bin/../bin/zz-tool"},   {"missing", mRoot + "/linked-bin/missing"},
        {"launcher", mRoot + "/linked-bin/office"},
    };
    // A folder of its own, because the fixture's applications folder has entries for the same
    // programs and would answer in place of these.
    const std::string folder = mRoot + "/linked-applications";
    fs::create_directories(folder);
    for (const auto& [name, exec] : execs)
        Write(folder + "/" + name + ".desktop", "[Desktop Entry]\nName=" + name + "\nExec=" + exec + " %U\n", false);
    const AppDesktopEntries entries = AppDesktopEntries::readFolders({folder});
    // The programs are asked for by their plain paths under bin, while the Exec lines above reach
    // them by a link or a detour. The lookup succeeds only if both sides are resolved to the same
    // file.
    const std::pair<std::string, std::string> cases[] = {
        {mWriter, "via-folder"},
        {mDraw, "via-file"},
        {mUnnamed, "via-dots"},
        {mRoot + "/bin/office", "launcher"},
        {mRoot + "/bin/office.bin", "launcher"},
    };
    for (const auto& [program, name] : cases)
    {
        const AppDesktopEntries::SEntry* entry = entries.entryForProgram(program);
        ASSERT_NE(entry, nullptr) << program;
        EXPECT_EQ(entry->name, name);
    }
    EXPECT_EQ(entries.size(), 5u);
}

TEST_F(GeneralPreferencesTest, EntriesAreReadInPathOrderAndAsWritten)
{
    // Subfolders sorted by component: "a" before "a-b", though '-' sorts
    // before '/' as text; the first entry of a program names it.
    const std::string folder = mRoot + "/ordered-applications";
    fs::create_directories(folder + "/a");
    fs::create_directories(folder + "/a-b");
    // Written before the entry in "a", so neither the order of creation nor a plain text sort
    // would give the expected name.
    Write(folder + "/a-b/writer.desktop", "[Desktop Entry]\nName=from a-b\nExec=" + mWriter + "\n", false);
    // A last line without its end.
    Write(folder + "/a/writer.desktop", "[Desktop Entry]\nName=from a\nExec=" + mWriter, false);
    // Only the main group's untranslated keys.
    Write(folder + "/draw.desktop",
          "# comment\n[Desktop Entry]\nName[de]=Zeichnen\nName=Draw\nIcon=draw-icon\nExec=" + mDraw +
              " %F\n[Desktop Action new]\nName=New Drawing\nIcon=new-icon\n",
          false);
    // Hidden, and a file with no extension at all.
    Write(folder + "/hidden.desktop", "[Desktop Entry]\nName=Hidden\nHidden=true\nExec=" + mUnnamed + "\n", false);
    Write(folder + "/.desktop", "[Desktop Entry]\nName=No extension\nExec=" + mUnnamed + "\n", false);
    // The action group in draw.desktop comes after the main one with its own Name and Icon, so a
    // reader that ignored groups would end with "New Drawing".
    const AppDesktopEntries entries = AppDesktopEntries::readFolders({folder});
    // Writer and Draw: the two entries for the writer make one program, and the last two files add
    // none.
    EXPECT_EQ(entries.size(), 2u);
    const AppDesktopEntries::SEntry* writer = entries.entryForProgram(mWriter);
    ASSERT_NE(writer, nullptr);
    EXPECT_EQ(writer->name, "from a");
    const AppDesktopEntries::SEntry* draw = entries.entryForProgram(mDraw);
    ASSERT_NE(draw, nullptr);
    EXPECT_EQ(draw->name, "Draw");
    EXPECT_EQ(draw->iconName, "draw-icon");
    // Both the hidden entry and the file called just ".desktop" name this program, so finding
    // nothing shows that neither was taken.
    EXPECT_EQ(entries.entryForProgram(mUnnamed), nullptr);
}

TEST_F(GeneralPreferencesTest, EntriesAreFoundWholeAndOnceAcrossFolders)
{
    // An entry longer than one read, a folder named like an entry, a linked
    // folder (not followed), and one id in several folders (the first wins;
    // a subfolder's entry is an id of its own).
    const std::string first = mRoot + "/first-applications", second = mRoot + "/second-applications";
    fs::create_directories(first + "/tools.desktop");
    fs::create_directories(second + "/sub");
    // Name and Exec stand behind 20000 characters of comment, so a reader that stopped after its
    // first block would find neither.
    Write(first + "/long.desktop",
          "[Desktop Entry]\n" + std::string(20000, '#') + "\nName=Long\nExec=" + mWriter + "\n", false);
    Write(first + "/tools.desktop/draw.desktop", "[Desktop Entry]\nName=Draw in folder\nExec=" + mDraw + "\n", false);
    // Has the same id as the first folder's long.desktop and must be dropped, although it names a
    // different program.
    Write(second + "/long.desktop", "[Desktop Entry]\nName=Hidden by the first\nExec=" + mUnnamed + "\n", false);
    Write(second + "/sub/long.desktop", "[Desktop Entry]\nName=Below\nExec=" + mUnnamed + "\n", false);
    // If the link were followed, the fixture's entries below "linked" would come before
    // long.desktop and tools.desktop, and the programs would be called "Writer" and "Draw".
    fs::create_directory_symlink(mRoot + "/applications", first + "/linked");
    // A third folder: the middle folder's ids hide its entries too.
    const std::string third = mRoot + "/third-applications";
    fs::create_directories(third + "/sub");
    Write(mRoot + "/bin/third", "#!/bin/sh\n", true);
    // Shares the id sub/long.desktop with the second folder, not with the first, so ids must be
    // collected from each folder on the way.
    Write(third + "/sub/long.desktop", "[Desktop Entry]\nName=Third\nExec=" + mRoot + "/bin/third\n", false);
    const AppDesktopEntries entries = AppDesktopEntries::readFolders({first, second, third});
    const std::pair<std::string, std::string> cases[] = {
        {mWriter, "Long"}, {mDraw, "Draw in folder"}, {mUnnamed, "Below"}};
    for (const auto& [program, name] : cases)
    {
        const AppDesktopEntries::SEntry* entry = entries.entryForProgram(program);
        ASSERT_NE(entry, nullptr) << program;
        EXPECT_EQ(entry->name, name);
    }
    // Long, Draw in folder and Below; the third folder's program would make it four.
    EXPECT_EQ(entries.size(), 3u);
}

TEST_F(GeneralPreferencesTest, AnExecLinesFirstWordIsTheProgram)
{
    const std::string spaced = mRoot + "/bin/my tool";
    Write(spaced, "#!/bin/sh\n", true);
    // Blanks and tabs before the first word are skipped. Quotes may enclose the whole word or just
    // a part, as in fixture-"wri"ter, and are removed, while a space inside them belongs to the
    // path. A line with no word gives an empty program.
    const std::pair<std::string, std::string> cases[] = {
        {mWriter, mWriter},
        {mWriter + " %U", mWriter},
        {" \t" + mWriter + "\t--new-window %F", mWriter},
        {"\"" + mWriter + "\" %U", mWriter},
        {mRoot + "/bin/fixture-\"wri\"ter --x", mWriter},
        {"\"" + spaced + "\" --x", spaced},
        {"", ""},
        {" \t ", ""},
    };
    // Shared by all the cases, so the answers must be the same with whatever earlier calls left in
    // it as without it.
    PluginInstaller::SResolvedFolders folders;
    for (const auto& [exec, program] : cases)
    {
        EXPECT_EQ(PluginInstaller::programOfExec(exec), program) << exec;
        EXPECT_EQ(PluginInstaller::programOfExec(exec, &folders), program) << exec;
    }
}

TEST_F(GeneralPreferencesTest, ChosenFilesBecomeTheProgramsTheAgentSees)
{
    // A launcher whose binary lies beside it, and a link to the writer.
    Write(mRoot + "/bin/office", "#!/bin/sh\n", true);
    Write(mRoot + "/bin/office.bin", "", true);
    fs::create_symlink(mWriter, mRoot + "/bin/writer-link");
    // The chosen entry leads in two steps to the program: its quoted Exec line gives bin/office,
    // and the office.bin beside that is the one expected.
    Write(mRoot + "/office.desktop", "[Desktop Entry]\nName=Office\nExec=\"" + mRoot + "/bin/office\" --writer %U\n",
          false);
    // A link gives its target and a launcher gives the binary beside it, whether the launcher or
    // its entry was chosen. The document is not executable and the last path does not exist, so
    // both give no program.
    const std::pair<std::string, std::optional<std::string>> cases[] = {
        {mWriter, mWriter},
        {mRoot + "/bin/writer-link", mWriter},
        {mRoot + "/office.desktop", mRoot + "/bin/office.bin"},
        {mRoot + "/bin/office", mRoot + "/bin/office.bin"},
        {mRoot + "/applications/fixture-draw.desktop", mDraw},
        {mDocument, std::nullopt},
        {mRoot + "/missing", std::nullopt},
    };
    for (const auto& [file, program] : cases)
        EXPECT_EQ(AppDesktopEntries::programForChosenFile(file), program) << file;
}

TEST_F(GeneralPreferencesTest, ListEditsFollowTheirEdgeRules)
{
    // Stored with zz-tool first, so the pane has to sort the rows by itself to show Writer at row
    // 0.
    ASSERT_EQ(GOrchidraPreferences::GetSharedInstance().SetAutoActivationWhiteList({mUnnamed, mWriter}), 0u);
    auto pane = Pane();
    ASSERT_EQ(pane->numberOfRows(), 2u);
    EXPECT_EQ(pane->applicationAtRow(0)->name(), "Writer");  // sorted by name
    EXPECT_TRUE(mView.listEnabled);
    // The list is enabled but no row is selected, so there is nothing to remove.
    EXPECT_FALSE(mView.removeEnabled);
    EXPECT_FALSE(mView.updateEnabled);
    EXPECT_FALSE(mView.updateOn);

    // A listed path: no sorting, reloading or selecting.
    const int reloads = mView.reloads;
    // The path is asked to be selected too, yet a path already in the list must leave both the
    // rows and the selection untouched.
    pane->addAutoActivationApplicationPaths({mWriter}, true);
    EXPECT_EQ(mView.reloads, reloads);
    EXPECT_EQ(mView.selectionChanges, 0);

    // Two programs and a document dropped: both taken, both selected, stored.
    ASSERT_TRUE(pane->validateDrop(true));
    // The third path is an entry for the writer, which is listed already: it adds no row, but its
    // row is selected along with the new one. The document is left out without spoiling the drop.
    EXPECT_TRUE(pane->acceptDrop({mDraw, mDocument, mRoot + "/applications/fixture-writer.desktop"}));
    ASSERT_EQ(pane->numberOfRows(), 3u);
    // Sorted by name the rows are Draw, Writer and zz-tool, so the two dropped programs are rows 0
    // and 1.
    EXPECT_EQ(mView.selection, (std::vector<size_t>{0, 1}));  // Draw, Writer
    EXPECT_EQ(Stored(), (std::vector<std::string>{mDraw, mWriter, mUnnamed}));
    // A drop is refused when none of its files leads to a program.
    EXPECT_FALSE(pane->acceptDrop({mDocument}));
    EXPECT_FALSE(pane->validateDrop(false));

    // Removing the selection stores the rest.
    pane->tableViewSelectionDidChange();
    EXPECT_TRUE(mView.removeEnabled);
    // Rows 0 and 1 go together, so only zz-tool is left in the store.
    pane->removeApplication();
    EXPECT_EQ(Stored(), std::vector<std::string>{mUnnamed});
    EXPECT_TRUE(mView.selection.empty());
    EXPECT_FALSE(mView.removeEnabled);

    // Off: the list, add and remove are disabled and drops refused.
    mView.selection = {0};
    // A row is selected at this point, so the disabled remove button below comes from activation
    // being off and not from an empty selection.
    pane->autoActivationButtonPressed(false);
    EXPECT_FALSE(mView.listEnabled);
    EXPECT_FALSE(mView.removeEnabled);
    EXPECT_FALSE(pane->validateDrop(true));
    // Refused here as well, without relying on validateDrop having been asked first.
    EXPECT_FALSE(pane->acceptDrop({mDraw}));
    // Starts as true, so the false expected below must have been read from the store.
    bool enabled = true;
    ASSERT_EQ(GOrchidraPreferences::GetSharedInstance().GetAutoActivationEnabled(enabled), 0u);
    EXPECT_FALSE(enabled);

    // The panel's choice is added selected and stored.
    pane->autoActivationButtonPressed(true);
    pane->addApplicationPanelDidEnd({mRoot + "/applications/fixture-draw.desktop"});
    // zz-tool is still there: switching activation off and on again does not empty the list.
    EXPECT_EQ(Stored(), (std::vector<std::string>{mDraw, mUnnamed}));
    EXPECT_EQ(mView.selection, std::vector<size_t>{0});
}

TEST_F(GeneralPreferencesTest, MetricsBoxMirrorsTheStoreAndWarningsResetClearsTheMissingFontsChoice)
{
    ASSERT_EQ(GOrchidraPreferences::GetSharedInstance().SetSendMetrics(false), 0u);
    auto pane = Pane();
    EXPECT_FALSE(mView.shareProfile);
    pane->shareProfileChanged(true);
    // Starts as false, so the true expected below must come from the store.
    bool metrics = false;
    ASSERT_EQ(GOrchidraPreferences::GetSharedInstance().GetSendMetrics(metrics), 0u);
    EXPECT_TRUE(metrics);

    ASSERT_EQ(GUserDefaults::Standard().SetBool(StandalonePreferencesDefaults::kSuppressMissingFontsAlertKey, true),
              0u);
    pane->disableUserWarningsButtonPressed();
    // The true passed as second argument cannot be the source of a false answer, so the button has
    // changed what was stored.
    EXPECT_FALSE(GUserDefaults::Standard().GetBool(StandalonePreferencesDefaults::kSuppressMissingFontsAlertKey, true));
}

TEST_F(GeneralPreferencesTest, LibrariesPopupRepairsTheStoredLibraryAndKeepsEqualNames)
{
    GUserDefaults& defaults = GUserDefaults::Standard();
    const char* key = StandalonePreferencesDefaults::kLibraryIDToAddViaDockKey;

    // No main window: empty, the stored id left alone.
    ASSERT_EQ(defaults.SetInteger(key, 77), 0u);
    auto pane = Pane();
    EXPECT_TRUE(mView.popup.empty());
    EXPECT_EQ(defaults.GetInteger(key), 77);

    // No listable library: nothing stored.
    mLibraries->libraries = std::vector<SLibraryChoice>{};
    pane->reloadWorkgroups();
    // With an empty list there is no first library to fall back on: nothing is selected and the
    // stored 77 must survive.
    EXPECT_EQ(mView.popupSelection, std::nullopt);
    EXPECT_EQ(defaults.GetInteger(key), 77);

    // A stored id that matches none is replaced by the first library's.
    mLibraries->libraries = std::vector<SLibraryChoice>{{5, "Fonts"}, {9, "Fonts"}, {12, "Other"}};
    // The notice alone has to reload the popup; it is checked right after the post, with no turn
    // of the main thread between.
    GNotificationCenter::Default().Post({"Notification_WorkgroupAdded", nullptr, {}, nullptr});
    ASSERT_EQ(mView.popup.size(), 3u);
    EXPECT_EQ(mView.popup[0].workgroupID, 5u);
    EXPECT_EQ(mView.popup[1].workgroupID, 9u);
    // Two libraries may have the same name, so rows are told apart by id and must not be merged.
    EXPECT_EQ(mView.popup[1].name, "Fonts");
    // 77 is not among 5, 9 and 12, so row 0 is selected and its id 5 is written back.
    EXPECT_EQ(mView.popupSelection, 0u);
    EXPECT_EQ(defaults.GetInteger(key), 5);

    // A matching id is selected; choosing stores its own id.
    ASSERT_EQ(defaults.SetInteger(key, 12), 0u);
    pane->reloadWorkgroups();
    EXPECT_EQ(mView.popupSelection, 2u);
    // Row 1 has the same name as row 0, but its own id 9 is stored. A lookup by name would have
    // stored 5.
    pane->addToLibraryChanged(1);
    EXPECT_EQ(defaults.GetInteger(key), 9);

    // Torn down, the notifications reach it no more.
    pane->prepareToBeDeallocated();
    // An empty list would clear the popup if the notice still reached the pane, so three remaining
    // rows show that it does not.
    mLibraries->libraries = std::vector<SLibraryChoice>{};
    GNotificationCenter::Default().Post({"Notification_WorkgroupDeleted", nullptr, {}, nullptr});
    EXPECT_EQ(mView.popup.size(), 3u);
}
}  // namespace

namespace
{
TEST(AppCellGeometryTest, IconsScaleToTheRowAndTheTextFollowsTheirSlice)
{
    struct SCase
    {
        const char* name;
        // The icon's own size before scaling; empty for an application without an icon.
        std::optional<PrefsAutoActivationAppCell::SSize> icon;
        std::optional<SCellRect> iconRect;
        double textX;
    };
    const SCellRect frame{0, 0, 200, 18};
    // An 18 high row leaves 1 above and below, so an icon slice is 16 high and begins at x 5. A 64
    // by 32 icon is halved to 32 wide, and the text starts 5 after it: 5 + 32 + 5 = 42. The 12
    // wide icon is not enlarged, giving 5 + 12 + 5 = 22, though its slice is still 16 high.
    // Without an icon the text starts at 0.
    const SCase cases[] = {
        {"128 in 18 scales to 16", PrefsAutoActivationAppCell::SSize{128, 128}, SCellRect{5, 1, 16, 16}, 26},
        {"12 keeps its width", PrefsAutoActivationAppCell::SSize{12, 12}, SCellRect{5, 1, 12, 16}, 22},
        {"a wide icon keeps its ratio", PrefsAutoActivationAppCell::SSize{64, 32}, SCellRect{5, 1, 32, 16}, 42},
        {"no icon", std::nullopt, std::nullopt, 0},
    };
    for (const SCase& c : cases)
    {
        const SAppCellLayout layout = PrefsAutoActivationAppCell::layout(frame, c.icon);
        // Ends the test if only one side has an icon, since the comparisons below read layout.icon
        // without asking again.
        ASSERT_EQ(layout.icon.has_value(), c.iconRect.has_value()) << c.name;
        if (c.iconRect)
        {
            EXPECT_EQ(layout.icon->x, c.iconRect->x) << c.name;
            EXPECT_EQ(layout.icon->y, c.iconRect->y) << c.name;
            EXPECT_EQ(layout.icon->width, c.iconRect->width) << c.name;
            EXPECT_EQ(layout.icon->height, c.iconRect->height) << c.name;
        }
        EXPECT_EQ(layout.text.x, c.textX) << c.name;
        // The text takes the rest of the row up to its right edge: starting at 26 it is 174 wide,
        // without an icon the full 200.
        EXPECT_EQ(layout.text.x + layout.text.width, 200) << c.name;
    }
}
}  // namespace
