#pragma once

// AppDelegate: the application's start and end. The program makes it first
// (initialize registers the defaults), then the event loop's first two calls
// are applicationWillFinishLaunching and applicationDidFinishLaunching.
//
// Start-up: a wrong agent running is offered a restart; the SDK starts in
// standalone mode, retried 30 times 1 s apart while the agent's service is
// unavailable; a schema mismatch asks whether to upgrade (under a progress
// window, the upgrade on a thread of its own), to quit, or to back up first;
// any other fatal code ends in one alert and termination. Then the agent is
// launched when it is not running (before the main window, whose bridge
// links to it at once; nothing starts it on demand), the plug-in prompt
// offered, the standalone set-up done, the crash reports scanned, and the
// main-window gate runs 0.1 s later.
//
// The gate (newMainWindow) decides each time a main window is asked for:
// the wizard, the login window or the main window. Files opened with the
// application wait for one 1 s timer tick after the last one and go into
// the temporary-fonts library once start-up has finished; after 60 ticks
// without it they stay queued until another file is opened.
//
// End: the teardown runs once, at the first of applicationWillTerminate and
// the destructor, in the order of GTeardownTable; the agent keeps running.
// restartApplication starts the relaunch helper with the program's path and
// this pid, then terminates.
//
// Main thread only, except forgetConnectionThenNewMainWindow,
// reportInstalledPlugins (whose work runs on a worker) and the upgrade's
// background half.

#include <any>
#include <atomic>
#include <ctime>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "AppDelegateServices.h"
#include "IAppDelegate.h"
#include "IApplicationShell.h"
#include "OrchidraErrors.h"
#include "ShellWindows.h"

class CoreAgentController;
class PluginInstaller;
class ProgressDialogController;

class AppDelegate : public IAppDelegate, public IApplicationShell, public std::enable_shared_from_this<AppDelegate>
{
public:
    // Codes the start-up tells apart.
    static constexpr TUInt32 kServiceUnavailable = 0x0300100E;
    static constexpr TUInt32 kMissingHost = 0x0400100E;
    static constexpr TUInt32 kSchemaVersionMismatch = 0x02001013;
    static constexpr TUInt32 kAgentRunningInWrongMode = 0x03002005;
    static constexpr TUInt32 kCannotUpgrade = 0x01002009;
    static constexpr TUInt32 kVaultInUse = 0x02002008;
    static constexpr TUInt32 kFatalError = 0x02000000;

    // The SDK initialisation's retry while the agent's service is missing.
    static constexpr int kInitializeAttempts = 30;
    static constexpr unsigned kInitializeRetryMs = 1000;
    // How long the start waits for the agent's first answer before its
    // window says that the agent does not answer.
    static constexpr unsigned kAgentAnswerWaitMs = 1500;
    // Files opened with the application: the timer and its give-up count.
    static constexpr unsigned kIconDropTickMs = 1000;
    static constexpr int kIconDropFailsafeLimit = 60;
    // The gate after the crash-report scan; deferred archive and restore.
    static constexpr unsigned kGateDelayMs = 100;
    static constexpr unsigned kDeferredActionMs = 100;
    static constexpr unsigned kAutoInstallDelayMs = 200;

    // User defaults.
    static const char* const kShowFirstLaunchWizardKey;    // "showFirstLaunchWizard"
    static const char* const kWizardPageKey;               // "WizardPage"
    static const char* const kPluginInstallerKey;          // "pluginInstallerKey"
    static const char* const kPrintInfoDefaultsKey;        // "PrintInfoDefaults"
    static const char* const kOpenPluginManagerKey;        // "OpenPluginManagerAtLaunch"
    static const char* const kWizardEnableGoogleFontsKey;  // "WizardEnableGoogleFonts"
    static const char* const kBackupDirKey;                // "BackupDir"
    static const char* const kRestoreDirKey;               // "RestoreDir"
    // The send-profile choice of the old update framework, moved once into
    // the metrics preference.
    static const char* const kOldSendProfileInfoKey;    // "SUSendProfileInfo"
    static const char* const kLoggedOutNotification;    // "Notification_LoggedOutFromTressoryServer"
    static const char* const kLoginFailedNotification;  // "Notification_LoginFailedTressory"
    // The archive files' suffix and the crash-report service's identifier
    // of this program.
    static const char* const kArchiveExtension;        // "lumerabackup"
    static const char* const kCrashServiceIdentifier;  // "aaaa0001bbbb0001cccc0001dddd0001"

    struct SServices
    {
        std::shared_ptr<IStartupSdk> sdk;
        std::shared_ptr<IShellDialogs> dialogs;
        std::shared_ptr<IShellProcess> process;
        std::shared_ptr<IShellWindows> windows;         // may be null
        std::shared_ptr<IPrintSettingsStore> printing;  // may be null
        std::shared_ptr<IFontDropTarget> dropTarget;    // may be null
        // Makes the shared main window controller once the SDK has started
        // (the toolkit half); unset in tests that make their own.
        std::function<void()> makeMainWindow;
        // Builds that controller's window, once; later calls do nothing.
        // Unset when makeMainWindow builds the window as well.
        std::function<void()> assembleMainWindow;
        // The upgrade's background half in place of the SDK's upgrading
        // initialisation (tests); nullopt stores no result.
        std::function<std::optional<TUInt32>()> upgradeWork;
        // The installer of this run; none when unset.
        std::function<std::shared_ptr<PluginInstaller>()> makePluginInstaller;
    };

    // Class initialisation: registers the application's defaults. Once per
    // process; later calls do nothing.
    static void initialize();

    // initialize, then the delegate with its login window made and hidden,
    // observing the logout notification; installed as GAppDelegate and
    // GApplicationShell.
    static std::shared_ptr<AppDelegate> create(SServices services);
    ~AppDelegate() override;
    AppDelegate(const AppDelegate&) = delete;
    AppDelegate& operator=(const AppDelegate&) = delete;

    // ---- Start-up ----
    void applicationWillFinishLaunching();
    void applicationDidFinishLaunching();
    TUInt32 initializeSDKAndUpgradeDB(bool upgrade);
    // The start's initialisation (without upgrade) on a worker thread: past
    // kAgentAnswerWaitMs a window says that the agent does not answer, until
    // it does; its Cancel quits. On the calling thread where there is no
    // main thread or no progress window (AppDelegateAgentWait.cpp).
    TUInt32 initializeSDKWaitingForTheAgent();
    // The gate's login state did not come in time: until it comes, the
    // same window says that the agent does not answer (its Cancel quits),
    // unless the main window was shown already; then the gate goes on past
    // its schema check.
    void waitForTheLoginState();
    void loginStateCame();
    // The schema check of the gate and of standaloneSetup, asked anew each
    // time: `decide` has the outcome at once, or once it comes; meanwhile
    // the same window says that the agent does not answer, as above, and a
    // check asked again (a reopen) goes with the one on its way.
    typedef std::function<void(bool inSync, const OrchidraErrors::TError& error)> FSchemaDecision;
    void checkSchemaVersions(CoreAgentController& bridge, FSchemaDecision decide);
    void launchAgentIfNotRunning();
    void checkPluginManager();
    void standaloneSetup();
    void firstLaunchCompleted();
    void continueApplicationDidFinishLaunching();
    void checkForCrashLogs();

    // ---- Recovery ----
    void restartCorrectAgent(const std::string& runningAgentPath);
    // The start's check of the schema versions failed: the versions differ,
    // or (an error given) the agent never answered the check.
    void alertUserOfIncompatableCoreAndTellAppToStopSoon(const OrchidraErrors::TError& unanswered);
    int schemaMismatchDialog();
    TUInt32 databaseUpgradeWithIndeterminateProgress();
    // The path shown for a running agent: the application bundle around it,
    // else the path itself.
    static std::string displayPathOfAgent(const std::string& path);

    // ---- The gate, login and opened files ----
    void newMainWindow() override;
    void forgetConnectionThenNewMainWindow() override;
    // Runs the gate; NO.
    bool applicationShouldHandleReopen(bool hasVisibleWindows);
    void finishedFirstLaunchWizard() override;
    void reportInstalledPlugins() override;
    void closePluginManager() override;
    // notification: YES for the server's logout notification, NO for a
    // direct call.
    void loggedOutOfTressory(bool fromNotification, const std::any& notificationObject = {});
    void logOutTressory() override;
    void syncFonts() override;
    bool applicationOpenFile(const std::string& path);
    void addFontsViaIconDrop();

    // ---- End ----
    void applicationWillTerminate();
    void prepareToBeDeallocated();
    void restartApplication() override;
    void tellAgentToDieDieDie() override;
    void terminate() override;

    // ---- Archive and restore ----
    void archiveToFolder() override;
    void archivesToFolder(bool quitInsteadOfCancel);
    void archiveWithCandidateFolders(const std::vector<std::string>& candidates, const std::string& prefsKey);
    std::optional<std::string> openArchiveSaveFolderAtPath(const std::string& folder, const std::string& title,
                                                           bool quitInsteadOfCancel);
    bool showArchiveAlert();
    void doArchive(const std::string& path);
    void restoreArchive() override;
    std::optional<std::string> archivePath();
    void doRestore(const std::string& path);
    // "Tressory-<local time as %Y-%m-%dT%H-%M-%S>.lumerabackup".
    static std::string defaultArchiveName(std::time_t when);
    // YES when folder is the candidate or lies below it, by path components.
    static bool isFolderInside(const std::string& folder, const std::string& candidate);

    // ---- IApplicationShell ----
    void LaunchAgentIfNotRunning() override { launchAgentIfNotRunning(); }
    void Terminate() override { terminate(); }
    void RestartApplication() override { restartApplication(); }
    TUInt32 DoDBUpgrade() override { return databaseUpgradeWithIndeterminateProgress(); }
    void ContinueStartup() override { applicationDidFinishLaunching(); }
    void CheckForUpdates() override {}

    std::shared_ptr<PluginInstaller> pluginInstaller() const override { return mPluginInstaller; }
    std::shared_ptr<IPluginManagerWindow> pluginInstallController() const { return mPluginInstallController; }
    std::shared_ptr<ILoginWindow> tressoryLoginWindowController() const { return mLoginWindow; }

    // State the tests and the other steps read.
    bool coreAgentRunning() const { return mCoreAgentRunning; }
    bool loggedIn() const { return mLoggedIn; }
    bool displayingBadStateError() const { return mDisplayingBadStateError; }
    bool isArchivingFromDatabaseUpgradeDialog() const { return mArchivingFromUpgradeDialog; }
    bool exiting() const { return mExiting; }
    bool launchSequenceReady() const { return mLaunchSequenceReady; }
    bool replicationStartedOnce() const { return mReplicationStartedOnce; }
    int iconDropFailsafeCount() const { return mIconDropFailsafeCount; }
    std::vector<std::string> pathsOfFontsToAdd() const { return mPathsOfFontsToAdd; }
    bool addingFontsTimerRunning() const { return mAddingFontsTimerRunning; }

private:
    // The window that says the agent does not answer, while the gate waits
    // for the login state or the schema check (AppDelegateAgentWait.cpp).
    void showTheAgentWait();
    void hideTheAgentWait();
    // The gate past its schema check.
    void newMainWindowInSync();
    explicit AppDelegate(SServices services);

    void showVaultAlertAndTerminate(TUInt32 code);
    // Where a panel opens when no remembered folder exists: the Documents
    // folder, else the home; "" when neither exists.
    std::string defaultArchiveFolder();
    // Tells the user why the archive or restore cannot go on.
    void showArchiveRefusal(const char* informativeKey);
    void ensureMainWindow();
    void postMainWindowAssembly();
    void scheduleIconDropTick();
    void stopIconDropTimer();
    void joinCrashReportScan();
    void joinPluginReport();

    SServices mServices;
    std::shared_ptr<PluginInstaller> mPluginInstaller;
    std::shared_ptr<IPluginManagerWindow> mPluginInstallController;
    std::shared_ptr<ILoginWindow> mLoginWindow;
    std::shared_ptr<IApplicationMenus> mMenus;
    std::shared_ptr<CoreAgentController> mArchivingCoreAgentController;
    std::vector<std::string> mPathsOfFontsToAdd;
    std::string mWrongAgentPath;
    std::shared_ptr<int> mIconDropTimerToken;
    std::shared_ptr<void> mLogoutObserver;
    // The crash-report scan checkForCrashLogs started, joined at the end.
    std::thread mCrashReportScan;
    // The window of waitForTheLoginState while it is up; main thread.
    std::shared_ptr<ProgressDialogController> mLoginStateWait;
    bool mAwaitingLoginState = false;
    // The last plug-in report reportInstalledPlugins started (each joins the
    // one before), joined at the end, after which none starts; the lock
    // since a report may be asked for off the main thread.
    std::mutex mPluginReportLock;
    std::thread mPluginReport;
    bool mPluginReportsEnded = false;
    // What waits for the schema check on its way; main thread.
    FSchemaDecision mAwaitingSchemaCheck;

    bool mDisplayingBadStateError = false;
    bool mCoreAgentRunning = false;
    bool mArchivingFromUpgradeDialog = false;
    bool mLoggedIn = false;
    bool mExiting = false;
    bool mLaunchSequenceReady = false;
    bool mReplicationStartedOnce = false;
    bool mIncompatibleAlertShown = false;
    bool mAddingFontsTimerRunning = false;
    int mIconDropFailsafeCount = 0;
};
