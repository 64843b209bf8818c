// The program's recoveries and relaunches as processes under Xvfb, driven
// through its real dialogs with the keyboard: a wrong agent restarted from
// the installed path, a database of an older schema (upgrade, backing up
// first), archive and restore of the vault, and a new vault. Each alert and
// panel is captured under build/ui/screenshots/shell.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "GSqliteDatabaseConnMgr.h"
#include "MIPCConnectionFactory.h"
#include "ShellProcessTest.h"

namespace
{
namespace fs = std::filesystem;
using namespace fm_program;

// The application's bare name titles its alerts; the main window adds more.
const char* const kAlertTitle = "Tressory Lumera";
const char* const kArchivePanelTitle = "Choose where to save the archive";
const char* const kRestorePanelTitle = "Choose the archive to restore";
// Points of the preferences window: its toolbar's activation item and the
// vault's New… button in that pane.
const int kActivationItemX = 98;
const int kToolbarItemY = 16;
const int kNewVaultButtonX = 60;
const int kNewVaultButtonY = 122;

// Waits until two pictures of the window a moment apart are the same, the
// last one left at still; false when none held still in the time. The
// pictures are raw pixels, which carry no time of their own (a PNG's
// would tell two of one look apart).
bool HoldsStill(const std::string& display, const std::string& window, const std::string& still, int timeoutMs = 30000)
{
    const std::string first = still + ".first.ppm";
    return EventuallyTrue(
        [&]
        {
            if (!CaptureWindow(display, window, first))
                return false;
            ::usleep(300 * 1000);
            return CaptureWindow(display, window, still) && fm_program::Slurp(first) == fm_program::Slurp(still);
        },
        timeoutMs);
}

// Waits until the window has left the screen.
bool Gone(const std::string& display, const std::string& window, int timeoutMs = 30000)
{
    return EventuallyTrue([&] { return !IsShown(display, window); }, timeoutMs);
}

// The archives in the folder.
std::vector<std::string> Archives(const std::string& folder)
{
    std::vector<std::string> found;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error))
        if (entry.path().extension() == ".lumerabackup")
            found.push_back(entry.path().string());
    return found;
}

class TressoryLumeraRelaunchTest : public ShellProcessTest
{
protected:
    // The vault's database file, written by fontctl directly, so that no
    // agent link is needed to change its schema number.
    static std::string DatabaseFile()
    {
        // The sandboxed home holds the test's one vault, with its one database.
        std::error_code error;
        for (fs::recursive_directory_iterator it(::getenv("HOME"), error), end; !error && it != end;
             it.increment(error))
            if (it->is_regular_file() && it->path().extension() == ".db" &&
                it->path().parent_path().extension() == ".lumeravault")
                return it->path().string();
        return "";
    }
    static ::testing::AssertionResult SetSchemaVersion(int version)
    {
        const SRun run = RunFontctl(
            {"-sql", "query=no", "db=" + DatabaseFile(), "sql=PRAGMA user_version=" + std::to_string(version)});
        if (run.status == 0)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << run.out << run.err;
    }
    // The first row's value of the column in fontctl's answer, or none.
    static std::optional<std::string> FirstValue(const SRun& run, const std::string& name)
    {
        const std::string column = "\"" + name + "\">";
        const size_t open = run.out.find(column);
        const size_t close = open == std::string::npos ? open : run.out.find("</column>", open);
        if (close == std::string::npos)
            return std::nullopt;
        return run.out.substr(open + column.size(), close - open - column.size());
    }
    static std::string SchemaVersion()
    {
        const SRun run = RunFontctl({"-sql", "query=yes", "db=" + DatabaseFile(), "sql=PRAGMA user_version"});
        return FirstValue(run, "user_version").value_or(run.out + run.err);
    }
    // A private set in the first library, made with fontctl.
    static ::testing::AssertionResult MakeSet(const std::string& name)
    {
        const SRun library = RunFontctl(
            {"-standalone", "-sql", "query=yes", "sql=select min(id) as id from FontWorkgroup where type = 3"});
        const std::optional<std::string> id = FirstValue(library, "id");
        if (!id)
            return ::testing::AssertionFailure() << library.out << library.err;
        const SRun run =
            RunFontctl({"-standalone", "-createTopLevelSet", "name=" + name, "type=private", "workgroupid=" + *id});
        if (run.status == 0)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << run.out << run.err;
    }
    static std::string SetNames()
    {
        const SRun run = RunFontctl({"-standalone", "-sql", "query=yes", "sql=select name from FontSet"});
        return run.out + run.err;
    }

    // An agent of this build started from another path; its pid.
    pid_t StartCopiedAgent()
    {
        const std::string copy = FmTestMakeTempFolder("copied-agent") + "/Typewarden";
        std::error_code error;
        fs::copy_file(FM_TYPEWARDEN_PATH, copy, error);
        if (error)
            return -1;
        std::vector<std::string> args{copy, "-standalone"};
        std::vector<char*> argv;
        for (std::string& arg : args)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        pid_t pid = -1;
        if (::posix_spawn(&pid, copy.c_str(), nullptr, nullptr, argv.data(), environ) != 0)
            return -1;
        const std::string name = FcAgentProcess::AgentReceiverName();
        const bool serving = EventuallyTrue(
            [&]
            {
                const bool registered = MIPCConnectionFactory::sharedInstance().serviceIsRegistered(name);
                MIPCConnectionFactory::sharedInstance().cleanupResources();
                return registered;
            },
            20000);
        return serving ? pid : -1;
    }
};

TEST_F(TressoryLumeraRelaunchTest, AnAgentRunFromACopiedPathIsRestartedFromTheInstalledOne)
{
    const pid_t wrong = StartCopiedAgent();
    ASSERT_GT(wrong, 0);
    ASSERT_EQ(RunningAgent(), wrong);

    ProgramProcess program;
    ASSERT_TRUE(program.Start({}));
    const std::string alert = WaitForWindowNamed(Display(), kAlertTitle);
    ASSERT_FALSE(alert.empty()) << program.Output();
    EXPECT_TRUE(CaptureWindow(Display(), alert, Picture("restart-agent-alert")));
    // No default button: Return does nothing; the focused Restart is pressed.
    ASSERT_TRUE(PressKeys(Display(), alert, "Return"));
    ::usleep(500 * 1000);
    EXPECT_FALSE(program.HasExited());
    EXPECT_EQ(RunningAgent(), wrong);
    ASSERT_TRUE(PressKeys(Display(), alert, "space"));

    // The copied agent is stopped, the program ends and comes back through
    // the relaunch helper; the new program starts the installed agent.
    EXPECT_EQ(WaitForChild(wrong, 30000), 0);
    EXPECT_EQ(program.WaitForExit(30000), 0) << program.Output();
    ASSERT_TRUE(WaitForRelaunchedMainWindow(program, program.Pid()));
    const pid_t relaunched = MainWindowProcess();
    EXPECT_GT(relaunched, 0);
    EXPECT_NE(relaunched, program.Pid());
    EXPECT_EQ(ExecutableOf(relaunched), fs::canonical(FM_TRESSORY_LUMERA_PATH).string());
    pid_t agent = 0;
    EXPECT_TRUE(EventuallyTrue([&] { return (agent = RunningAgent()) != 0; }, 20000));
    EXPECT_NE(agent, wrong);
    EXPECT_EQ(ExecutableOf(agent), fs::canonical(FM_TYPEWARDEN_PATH).string());
    // No restart alert on the installed agent.
    EXPECT_TRUE(WindowsNamed(Display(), kAlertTitle).empty());
}

// A database of an older schema: the schema dialog first. Upgrade runs the
// upgrade under its progress window and goes on to the main window; from a
// version no upgrade starts at, it ends in the vault alert.
TEST_F(TressoryLumeraRelaunchTest, AnOlderSchemaAsksBeforeTheUpgrade)
{
    FcAgentProcess agent;
    ASSERT_TRUE(agent.StartService());

    ASSERT_TRUE(SetSchemaVersion(1010));
    {
        ProgramProcess program;
        ASSERT_TRUE(program.Start({}));
        const std::string dialog = WaitForWindowNamed(Display(), kAlertTitle);
        ASSERT_FALSE(dialog.empty()) << program.Output();
        EXPECT_TRUE(CaptureWindow(Display(), dialog, Picture("schema-dialog")));
        // Upgrade is the default button.
        ASSERT_TRUE(PressKeys(Display(), dialog, "Return"));
        ASSERT_TRUE(Gone(Display(), dialog));
        const std::string progress = WaitForWindowNamed(Display(), "Upgrading Database", 5000);
        if (!progress.empty())
            (void)CaptureWindow(Display(), progress, Picture("upgrade-progress"));
        ASSERT_TRUE(WaitForMainWindow(&program));
        EXPECT_EQ(SchemaVersion(), "1011");
        program.Signal(SIGTERM);
        EXPECT_EQ(program.WaitForExit(30000), 0) << program.Output();
    }

    ASSERT_TRUE(SetSchemaVersion(5));
    {
        ProgramProcess program;
        ASSERT_TRUE(program.Start({}));
        const std::string dialog = WaitForWindowNamed(Display(), kAlertTitle);
        ASSERT_FALSE(dialog.empty()) << program.Output();
        ASSERT_TRUE(PressKeys(Display(), dialog, "Return"));
        ASSERT_TRUE(Gone(Display(), dialog));
        const std::string alert = WaitForWindowNamed(Display(), kAlertTitle);
        ASSERT_FALSE(alert.empty()) << program.Output();
        EXPECT_TRUE(CaptureWindow(Display(), alert, Picture("upgrade-vault-alert")));
        EXPECT_EQ(MainWindows(Display()), 0u);
        ASSERT_TRUE(PressKeys(Display(), alert, "Return"));
        EXPECT_EQ(program.WaitForExit(30000), 0) << program.Output();
        // The database is left as it was: fontctl refuses it too.
        EXPECT_NE(SchemaVersion().find(std::to_string(GSqliteDatabaseConnMgr::kSchemaVersionMismatch)),
                  std::string::npos);
    }
}

// Backing up first opens the archive panel whose Cancel reads Quit: it
// quits and writes nothing; saving there writes the archive, then the
// upgrade runs and the start goes on to the main window.
TEST_F(TressoryLumeraRelaunchTest, BackingUpFirstQuitsOrWritesTheArchiveThenUpgrades)
{
    FcAgentProcess agent;
    ASSERT_TRUE(agent.StartService());
    ASSERT_TRUE(SetSchemaVersion(1010));
    const std::string documents = std::string(::getenv("HOME")) + "/Documents";
    for (const bool save : {false, true})
    {
        SCOPED_TRACE(save ? "save" : "quit");
        ProgramProcess program;
        ASSERT_TRUE(program.Start({}));
        const std::string dialog = WaitForWindowNamed(Display(), kAlertTitle);
        ASSERT_FALSE(dialog.empty()) << program.Output();
        // The backup button follows the default Upgrade.
        ASSERT_TRUE(PressKeys(Display(), dialog, "Tab space"));
        const std::string panel = WaitForWindowNamed(Display(), kArchivePanelTitle);
        ASSERT_FALSE(panel.empty()) << program.Output();
        if (!save)
        {
            EXPECT_TRUE(CaptureWindow(Display(), panel, Picture("archive-quit-panel")));
            ASSERT_TRUE(PressKeys(Display(), panel, "Escape"));
            EXPECT_EQ(program.WaitForExit(30000), 0) << program.Output();
            EXPECT_TRUE(Archives(documents).empty());
            continue;
        }
        // The proposed name in Documents.
        ASSERT_TRUE(PressKeys(Display(), panel, "Return"));
        const std::string progress = WaitForWindowNamed(Display(), "Archive Vault", 10000);
        if (!progress.empty())
            (void)CaptureWindow(Display(), progress, Picture("archive-progress"));
        ASSERT_TRUE(WaitForMainWindow(&program));
        const std::vector<std::string> archives = Archives(documents);
        ASSERT_EQ(archives.size(), 1u);
        EXPECT_EQ(fs::path(archives[0]).filename().string().rfind("Tressory-", 0), 0u);
        EXPECT_GT(fs::file_size(archives[0]), 0u);
        EXPECT_EQ(SchemaVersion(), "1011");
        program.Signal(SIGTERM);
        EXPECT_EQ(program.WaitForExit(30000), 0) << program.Output();
    }
}

// Archive and restore from the File menu: each relaunches the program, and
// the restored vault is the archived one: a set made before the archive is
// there, one made after it is gone.
TEST_F(TressoryLumeraRelaunchTest, ArchiveAndRestoreRelaunchOnTheRestoredVault)
{
    FcAgentProcess agent;
    ASSERT_TRUE(agent.StartService());
    ProgramProcess program;
    ASSERT_TRUE(StartToMainWindow(program));
    const std::string documents = std::string(::getenv("HOME")) + "/Documents";
    ASSERT_TRUE(MakeSet("BeforeArchive"));

    // File ▸ Archive Vault…: the first menu's item after the window's three
    // New items and Add Fonts.
    ASSERT_TRUE(ClickMainWindowAt(18, 12));
    ASSERT_TRUE(PressKeysInMainWindow("Down Down Down Down Down Return"));
    const std::string alert = WaitForWindowNamed(Display(), kAlertTitle);
    ASSERT_FALSE(alert.empty()) << program.Output();
    EXPECT_TRUE(CaptureWindow(Display(), alert, Picture("archive-alert")));
    ASSERT_TRUE(PressKeys(Display(), alert, "Return"));
    const std::string panel = WaitForWindowNamed(Display(), kArchivePanelTitle);
    ASSERT_FALSE(panel.empty()) << program.Output();
    EXPECT_TRUE(CaptureWindow(Display(), panel, Picture("archive-panel")));
    ASSERT_TRUE(PressKeys(Display(), panel, "Return"));
    EXPECT_EQ(program.WaitForExit(60000), 0) << program.Output();
    ASSERT_TRUE(WaitForRelaunchedMainWindow(program, program.Pid()));
    const pid_t afterArchive = MainWindowProcess();
    EXPECT_NE(afterArchive, program.Pid());
    const std::vector<std::string> archives = Archives(documents);
    ASSERT_EQ(archives.size(), 1u);
    ASSERT_TRUE(MakeSet("AfterArchive"));

    // File ▸ Restore Vault…, the archive typed into the panel.
    ASSERT_TRUE(ClickMainWindowAt(18, 12));
    ASSERT_TRUE(PressKeysInMainWindow("Down Down Down Down Down Down Return"));
    const std::string restoreAlert = WaitForWindowNamed(Display(), kAlertTitle);
    ASSERT_FALSE(restoreAlert.empty());
    EXPECT_TRUE(CaptureWindow(Display(), restoreAlert, Picture("restore-alert")));
    ASSERT_TRUE(PressKeys(Display(), restoreAlert, "Return"));
    const std::string restorePanel = WaitForWindowNamed(Display(), kRestorePanelTitle);
    ASSERT_FALSE(restorePanel.empty());
    ASSERT_TRUE(TypeText(Display(), restorePanel, archives[0]));
    EXPECT_TRUE(CaptureWindow(Display(), restorePanel, Picture("restore-panel")));
    ASSERT_TRUE(PressKeys(Display(), restorePanel, "Return"));
    EXPECT_EQ(WaitForChild(afterArchive, 60000), 0);
    ASSERT_TRUE(WaitForRelaunchedMainWindow(program, afterArchive));
    EXPECT_NE(MainWindowProcess(), afterArchive);
    const std::string sets = SetNames();
    EXPECT_NE(sets.find(">BeforeArchive<"), std::string::npos) << sets;
    EXPECT_EQ(sets.find(">AfterArchive<"), std::string::npos) << sets;
}

// A home without a Documents folder: the archive panel opens in the home
// and the archive is written there; the restore panel then opens where the
// archive went, so its bare file name is enough to find it.
TEST_F(TressoryLumeraRelaunchTest, WithoutADocumentsFolderTheArchiveGoesToTheHomeAndIsRestoredFromThere)
{
    const std::string home = ::getenv("HOME");
    fs::remove_all(home + "/Documents");
    FcAgentProcess agent;
    ASSERT_TRUE(agent.StartService());
    ProgramProcess program;
    ASSERT_TRUE(StartToMainWindow(program));
    ASSERT_TRUE(MakeSet("BeforeArchive"));

    ASSERT_TRUE(ClickMainWindowAt(18, 12));
    ASSERT_TRUE(PressKeysInMainWindow("Down Down Down Down Down Return"));
    const std::string alert = WaitForWindowNamed(Display(), kAlertTitle);
    ASSERT_FALSE(alert.empty()) << program.Output();
    ASSERT_TRUE(PressKeys(Display(), alert, "Return"));
    const std::string panel = WaitForWindowNamed(Display(), kArchivePanelTitle);
    ASSERT_FALSE(panel.empty()) << "no archive panel: " << program.Output();
    EXPECT_TRUE(CaptureWindow(Display(), panel, Picture("archive-panel-no-documents")));
    ASSERT_TRUE(PressKeys(Display(), panel, "Return"));
    EXPECT_EQ(program.WaitForExit(60000), 0) << program.Output();
    ASSERT_TRUE(WaitForRelaunchedMainWindow(program, program.Pid()));
    const pid_t afterArchive = MainWindowProcess();
    const std::vector<std::string> archives = Archives(home);
    ASSERT_EQ(archives.size(), 1u);
    EXPECT_GT(fs::file_size(archives[0]), 0u);
    ASSERT_TRUE(MakeSet("AfterArchive"));

    ASSERT_TRUE(ClickMainWindowAt(18, 12));
    ASSERT_TRUE(PressKeysInMainWindow("Down Down Down Down Down Down Return"));
    const std::string restoreAlert = WaitForWindowNamed(Display(), kAlertTitle);
    ASSERT_FALSE(restoreAlert.empty());
    ASSERT_TRUE(PressKeys(Display(), restoreAlert, "Return"));
    const std::string restorePanel = WaitForWindowNamed(Display(), kRestorePanelTitle);
    ASSERT_FALSE(restorePanel.empty());
    ASSERT_TRUE(TypeText(Display(), restorePanel, fs::path(archives[0]).filename().string()));
    EXPECT_TRUE(CaptureWindow(Display(), restorePanel, Picture("restore-panel-no-documents")));
    ASSERT_TRUE(PressKeys(Display(), restorePanel, "Return"));
    EXPECT_EQ(WaitForChild(afterArchive, 60000), 0);
    ASSERT_TRUE(WaitForRelaunchedMainWindow(program, afterArchive));
    const std::string sets = SetNames();
    EXPECT_NE(sets.find(">BeforeArchive<"), std::string::npos) << sets;
    EXPECT_EQ(sets.find(">AfterArchive<"), std::string::npos) << sets;
}

// The files the process holds open inside the folder.
std::vector<std::string> OpenFilesUnder(pid_t pid, const std::string& folder)
{
    std::vector<std::string> open;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error))
    {
        const fs::path target = fs::read_symlink(entry.path(), error);
        if (!error && target.string().rfind(folder + "/", 0) == 0)
            open.push_back(target.string());
    }
    return open;
}

// A new vault from the preferences' activation pane: its panel names it,
// the question's Restart stops the agent and relaunches the program, and
// the agent the new program starts works on the new vault.
TEST_F(TressoryLumeraRelaunchTest, ANewVaultRelaunchesThere)
{
    FcAgentProcess agent;
    ASSERT_TRUE(agent.StartService());
    const std::string oldDatabase = DatabaseFile();
    ASSERT_FALSE(oldDatabase.empty());
    ProgramProcess program;
    ASSERT_TRUE(StartToMainWindow(program));

    // Edit ▸ Preferences…, the menu's last item, then the toolbar's second pane.
    ASSERT_TRUE(ClickMainWindowAt(18, 12));
    ASSERT_TRUE(PressKeysInMainWindow("Right Up Return"));
    const std::string preferences = WaitForWindowNamed(Display(), "Preferences");
    ASSERT_FALSE(preferences.empty()) << program.Output();
    // The activation pane is drawn once a picture of the window holds
    // still and is not the one before the toolbar's click.
    const std::string pictures = FmTestMakeTempFolder("preferences");
    ASSERT_TRUE(HoldsStill(Display(), preferences, pictures + "/before.ppm"));
    ASSERT_TRUE(ClickAt(Display(), preferences, kActivationItemX, kToolbarItemY));
    EXPECT_TRUE(EventuallyTrue(
        [&]
        {
            return HoldsStill(Display(), preferences, pictures + "/shown.ppm") &&
                   fm_program::Slurp(pictures + "/shown.ppm") != fm_program::Slurp(pictures + "/before.ppm");
        },
        30000))
        << "the activation pane is shown";
    EXPECT_TRUE(CaptureWindow(Display(), preferences, Picture("vault-preferences")));
    ASSERT_TRUE(ClickAt(Display(), preferences, kNewVaultButtonX, kNewVaultButtonY));

    const std::string panel = WaitForWindowNamed(Display(), "Choose a name and a place for the new font vault");
    ASSERT_FALSE(panel.empty()) << program.Output();
    // The name field has the focus, so the panel's late selection of the
    // current vault leaves what is typed there alone.
    const std::string target = std::string(::getenv("HOME")) + "/Moved Fonts";
    ASSERT_TRUE(PressKeys(Display(), panel, "ctrl+a BackSpace"));
    ASSERT_TRUE(TypeText(Display(), panel, target));
    EXPECT_TRUE(CaptureWindow(Display(), panel, Picture("new-vault-panel")));
    ASSERT_TRUE(PressKeys(Display(), panel, "Return"));

    // The question has no default button: Restart has the focus.
    const std::string question = WaitForWindowNamed(Display(), kAlertTitle);
    ASSERT_FALSE(question.empty()) << program.Output();
    EXPECT_TRUE(CaptureWindow(Display(), question, Picture("new-vault-question")));
    ASSERT_TRUE(PressKeys(Display(), question, "space"));

    EXPECT_EQ(agent.WaitForExit(30000), 0);
    EXPECT_EQ(program.WaitForExit(60000), 0) << program.Output();
    ASSERT_TRUE(WaitForRelaunchedMainWindow(program, program.Pid()));
    const pid_t relaunched = MainWindowProcess();
    EXPECT_GT(relaunched, 0);
    EXPECT_NE(relaunched, program.Pid());

    // The suffix was added; the new agent holds the new vault's database,
    // and the old vault is left as it was.
    const std::string vault = target + ".lumeravault";
    EXPECT_TRUE(fs::is_directory(vault));
    pid_t newAgent = 0;
    ASSERT_TRUE(EventuallyTrue([&] { return (newAgent = RunningAgent()) != 0; }, 20000));
    EXPECT_NE(newAgent, agent.GetPid());
    EXPECT_TRUE(EventuallyTrue([&] { return !OpenFilesUnder(newAgent, vault).empty(); }, 20000));
    EXPECT_TRUE(OpenFilesUnder(newAgent, fs::path(oldDatabase).parent_path().string()).empty());
    EXPECT_TRUE(fs::exists(oldDatabase));
}
}  // namespace
