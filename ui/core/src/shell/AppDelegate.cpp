// The delegate's life and its start-up sequence, up to the gate.
#include "AppDelegate.h"

#include <thread>

#include "CoreAgentController.h"
#include "GCrashReportUploader.h"
#include "GErrorCodeRegistry.h"
#include "GLocalizedStrings.h"
#include "GMainThread.h"
#include "GNotificationCenter.h"
#include "GSerialWorkQueue.h"
#include "GUserDefaults.h"
#include "IAlertPresenter.h"
#include "MainWindowController.h"
#include "PluginInstaller.h"
#include "StandalonePreferencesDefaults.h"
#include "StringUtils.h"

#include "CrashReportProcessor.h"

const char* const AppDelegate::kShowFirstLaunchWizardKey = "showFirstLaunchWizard";
const char* const AppDelegate::kWizardPageKey = "WizardPage";
const char* const AppDelegate::kPluginInstallerKey = "pluginInstallerKey";
const char* const AppDelegate::kPrintInfoDefaultsKey = "PrintInfoDefaults";
const char* const AppDelegate::kOpenPluginManagerKey = "OpenPluginManagerAtLaunch";
const char* const AppDelegate::kWizardEnableGoogleFontsKey = "WizardEnableGoogleFonts";
const char* const AppDelegate::kBackupDirKey = "BackupDir";
const char* const AppDelegate::kRestoreDirKey = "RestoreDir";
const char* const AppDelegate::kOldSendProfileInfoKey = "SUSendProfileInfo";
const char* const AppDelegate::kArchiveExtension = "lumerabackup";
const char* const AppDelegate::kCrashServiceIdentifier = "aaaa0001bbbb0001cccc0001dddd0001";
const char* const AppDelegate::kLoggedOutNotification = "Notification_LoggedOutFromTressoryServer";
const char* const AppDelegate::kLoginFailedNotification = "Notification_LoginFailedTressory";

namespace
{
std::string Text(const std::string& key)
{
    return GLocalizedStrings::Get(key);
}

int RunAlert(const SAlert& alert)
{
    const std::shared_ptr<IAlertPresenter> presenter = GAlertPresenter::Get();
    return presenter ? presenter->RunModal(alert) : 0;
}

SAlert MakeAlert(const std::string& message, const std::string& informative, std::vector<std::string> buttons)
{
    SAlert alert;
    alert.messageText = message;
    alert.informativeText = informative;
    alert.buttons = std::move(buttons);
    return alert;
}
}  // namespace

void AppDelegate::initialize()
{
    static std::once_flag once;
    std::call_once(once, [] { StandalonePreferencesDefaults::registerDefaults(); });
}

std::shared_ptr<AppDelegate> AppDelegate::create(SServices services)
{
    initialize();
    std::shared_ptr<AppDelegate> delegate(new AppDelegate(std::move(services)));
    if (delegate->mServices.windows)
        delegate->mLoginWindow = delegate->mServices.windows->makeLoginWindow();
    if (delegate->mLoginWindow)
        delegate->mLoginWindow->orderOut();
    const std::weak_ptr<AppDelegate> weak = delegate;
    GNotificationCenter::Default().AddObserver(
        delegate.get(), kLoggedOutNotification, nullptr,
        [weak](const GNotification& notification)
        {
            if (const std::shared_ptr<AppDelegate> self = weak.lock())
                self->loggedOutOfTressory(true, notification.object);
        },
        GNotificationCenter::kDelivery_MainThread);
    GAppDelegate::Install(delegate);
    GApplicationShell::Install(delegate);
    return delegate;
}

AppDelegate::AppDelegate(SServices services) : mServices(std::move(services)) {}

AppDelegate::~AppDelegate()
{
    prepareToBeDeallocated();
}

// ---- Will finish launching ----

void AppDelegate::applicationWillFinishLaunching()
{
    mServices.sdk->initializeRuntimeAndLog();
    mDisplayingBadStateError = false;
    mServices.sdk->initThreadInstance();
}

// ---- SDK initialisation ----

TUInt32 AppDelegate::initializeSDKAndUpgradeDB(bool upgrade)
{
    TUInt32 code = kServiceUnavailable;
    for (int attempt = 0; attempt < kInitializeAttempts; ++attempt)
    {
        code = mServices.sdk->initialize(upgrade);
        if (code != kServiceUnavailable)
            return code;
        mServices.process->sleepMs(kInitializeRetryMs);
    }
    return code;
}

// ---- Did finish launching ----

void AppDelegate::applicationDidFinishLaunching()
{
    bool wrongAgent = false;
    std::string runningPath;
    const TUInt32 wrongErr = mServices.sdk->getIsRunningWrongAgent(wrongAgent, runningPath);
    if (wrongErr != 0)
        CoreAgentController::logString(
            StringUtils::stringWithFormat("restarting agent - error determining correct agent (%s), continuing anyway",
                                          {GetNameForErrorCode(wrongErr)}));
    mWrongAgentPath = runningPath;
    if (wrongAgent)
    {
        CoreAgentController::logString(
            StringUtils::stringWithFormat("Found wrong agent running at path (%s)", {runningPath}));
        restartCorrectAgent(runningPath);
        return;
    }

    TUInt32 code = initializeSDKWaitingForTheAgent();
    bool upgraded = false;
    if (code == kSchemaVersionMismatch)
    {
        switch (schemaMismatchDialog())
        {
            case 1:
                code = databaseUpgradeWithIndeterminateProgress();
                upgraded = true;
                break;
            case 3:
                mArchivingFromUpgradeDialog = true;
                (void)GUserDefaults::Standard().SetBool(kShowFirstLaunchWizardKey, false);
                archivesToFolder(true);
                return;
            default:
                mServices.process->exitNow(0);
                return;
        }
    }
    else if (code == kMissingHost)
    {
        (void)RunAlert(MakeAlert(Text("InvalidHostsError"), "", {Text("Quit")}));
        mServices.process->exitNow(0);
        return;
    }
    else if (code != 0)
    {
        CoreAgentController::logString(StringUtils::stringWithFormat(
            "An error occurred initializing the agent: %u (%s)\n", {code, GetNameForErrorCode(code)}));
    }

    // Our crash reports go up only with the user's consent to metrics.
    GCrashReportUploader::SSettings crashSettings = GCrashReportUploader::GetSettings();
    crashSettings.uploadAllowed = mServices.sdk->sendMetrics();
    GCrashReportUploader::SetSettings(crashSettings);

    bool agentLaunched = false;
    if (code == 0)
    {
        mCoreAgentRunning = true;
        // Nothing starts the agent on demand on this platform, and a relaunch
        // after an agent restart, a vault change, an archive or a restore
        // finds it stopped: the main window's bridge links to it at once.
        launchAgentIfNotRunning();
        agentLaunched = true;
        ensureMainWindow();
        // Only on the way to the gate: an agent restart links through the
        // controller alone, and widgets built then would call the agent
        // being stopped and hold up the program's end.
        postMainWindowAssembly();
    }
    else if (code == kAgentRunningInWrongMode)
    {
        CoreAgentController::logString("Agent running in wrong mode!");
        restartCorrectAgent(mWrongAgentPath);
        if (mExiting)
            return;
    }
    else
    {
        showVaultAlertAndTerminate(code);
        return;
    }

    if (upgraded || mServices.sdk->isWizardHidden())
    {
        (void)GUserDefaults::Standard().SetBool(kShowFirstLaunchWizardKey, false);
        (void)GUserDefaults::Standard().Remove(kWizardPageKey);
    }

    if (!agentLaunched)
        launchAgentIfNotRunning();

    mPluginInstaller =
        mServices.makePluginInstaller ? mServices.makePluginInstaller() : std::shared_ptr<PluginInstaller>();
    if (mServices.windows)
        mPluginInstallController = mServices.windows->makePluginManagerWindow(mPluginInstaller);
    if (mServices.windows && !mMenus)
        mMenus = mServices.windows->makeApplicationMenus();
    try
    {
        checkPluginManager();
    }
    catch (const std::exception& exception)
    {
        CoreAgentController::logString(
            StringUtils::stringWithFormat("checkPluginManager failed with exception %@", {exception.what()}));
    }
    if (mExiting)
        return;
    standaloneSetup();
}

void AppDelegate::ensureMainWindow()
{
    if (!MainWindowController::sharedInstanceNoCreate() && mServices.makeMainWindow)
        mServices.makeMainWindow();
}

void AppDelegate::postMainWindowAssembly()
{
    if (!mServices.assembleMainWindow)
        return;
    // The window's widgets are built while the start-up waits for the gate,
    // not before that wait; the gate builds them itself if it comes first.
    const std::weak_ptr<AppDelegate> weak = weak_from_this();
    if (const std::shared_ptr<GMainThread> mainThread = GMainThread::GetShared())
        mainThread->PostDelayed(0, this,
                                [weak]
                                {
                                    if (const std::shared_ptr<AppDelegate> self = weak.lock())
                                        self->mServices.assembleMainWindow();
                                });
}

void AppDelegate::showVaultAlertAndTerminate(TUInt32 code)
{
    const std::string vaultPath = mServices.sdk->getFontVaultPath();
    CoreAgentController::logString(StringUtils::stringWithFormat("SDK initialization failure (%s), vault path = %@",
                                                                 {GetNameForErrorCode(code), vaultPath}));
    // A folder of the user's that stops the start is named with what to do;
    // the generic text would only send the user looking.
    const std::string refusal = mServices.sdk->describeStartRefusal(code);
    if (!refusal.empty())
    {
        CoreAgentController::logString(refusal);
        (void)RunAlert(MakeAlert("", refusal, {Text("Quit")}));
        terminate();
        return;
    }
    std::string key;
    if (code == kCannotUpgrade)
        key = "CouldNotUpgradeDatabase";
    else if (code == kVaultInUse)
        key = "CouldNotOpenVaultInUseLaunchPrefs";
    else if (code == kMissingHost)
        key = "InvalidHostsError";
    else
        key = vaultPath.empty() ? "CouldNotOpenVaultLaunchPrefsNoPath" : "CouldNotOpenVaultLaunchPrefs";
    const std::string message =
        vaultPath.empty() ? Text(key) : StringUtils::stringWithFormatPositional(Text(key), vaultPath);
    (void)RunAlert(MakeAlert("", message, {Text("Quit")}));
    terminate();
}

void AppDelegate::launchAgentIfNotRunning()
{
    const TUInt32 err = mServices.sdk->launchCoreAgentProcess();
    if (err != 0)
        CoreAgentController::logString(StringUtils::stringWithFormat("Failed to launch agent!, err = %u", {err}));
}

void AppDelegate::checkPluginManager()
{
    GUserDefaults& defaults = GUserDefaults::Standard();
    bool needsUpdate = false;
    if (defaults.GetBool(kOpenPluginManagerKey))
    {
        (void)defaults.Remove(kOpenPluginManagerKey);
        if (mPluginInstaller)
            needsUpdate = !mPluginInstaller->externalComponentsToUpdate().empty();
    }
    else
    {
        const bool toUpdate = mPluginInstaller && !mPluginInstaller->externalComponentsToUpdate().empty();
        const bool toRemove = mPluginInstaller && !mPluginInstaller->obsoleteComponentsToRemove().empty();
        if (!toUpdate && !toRemove)
        {
            (void)defaults.SetInteger(kPluginInstallerKey, 0);
            return;
        }
        needsUpdate = toUpdate;
    }
    if (!mPluginInstallController)
    {
        (void)defaults.SetInteger(kPluginInstallerKey, 0);
        return;
    }
    const int answer = mPluginInstallController->runInstallOrUpdatePluginConfirmAlert(needsUpdate);
    if (answer == 1000)
    {
        // Under the first-start wizard the window would only wait hidden
        // behind it: the plug-ins are installed at once, and the wizard's
        // plug-in page shows them.
        const std::shared_ptr<IFirstLaunchWizard> wizard =
            mServices.windows ? mServices.windows->firstLaunchWizard() : nullptr;
        if (wizard && wizard->showAtLaunch())
        {
            if (mPluginInstaller)
                (void)mPluginInstaller->autoInstallAllPlugins();
        }
        else
            mPluginInstallController->launchWithAutoInstall(true);
        (void)defaults.SetInteger(kPluginInstallerKey, 1);
    }
    else if (answer == 1001)
    {
        (void)defaults.SetInteger(kPluginInstallerKey, 0);
        terminate();
    }
    else
        (void)defaults.SetInteger(kPluginInstallerKey, 0);
}

void AppDelegate::standaloneSetup()
{
    GUserDefaults& defaults = GUserDefaults::Standard();
    // The send-profile choice of the old update framework becomes the
    // metrics choice the agent and the plug-ins read.
    if (!mServices.sdk->metricsFlagExists() && defaults.HasStoredValue(kOldSendProfileInfoKey))
    {
        const bool send = defaults.GetBool(kOldSendProfileInfoKey);
        (void)defaults.Remove(kOldSendProfileInfoKey);
        mServices.sdk->setSendMetrics(send);
    }

    const std::shared_ptr<MainWindowController> main = MainWindowController::sharedInstanceNoCreate();
    const std::shared_ptr<CoreAgentController> bridge = main ? main->coreAgentController() : nullptr;
    const std::weak_ptr<AppDelegate> weak = weak_from_this();
    const FSchemaDecision decide =
        [weak, known = bridge != nullptr](bool inSync, const CoreAgentController::TError& error)
    {
        const std::shared_ptr<AppDelegate> self = weak.lock();
        if (!self)
            return;
        if (inSync && !error)
        {
            self->firstLaunchCompleted();
            return;
        }
        CoreAgentController::logString(
            StringUtils::stringWithFormat("standaloneSetup - Schema versions are out of sync with error: %@",
                                          {error ? error->message : std::string(known ? "" : "no agent bridge")}));
        self->alertUserOfIncompatableCoreAndTellAppToStopSoon(error);
    };
    if (bridge)
        checkSchemaVersions(*bridge, decide);
    else
        decide(false, CoreAgentController::TError());
}

void AppDelegate::firstLaunchCompleted()
{
    const std::shared_ptr<IFirstLaunchWizard> wizard =
        mServices.windows ? mServices.windows->firstLaunchWizard() : nullptr;
    const bool wizardAtLaunch = wizard && wizard->showAtLaunch();
    if (!wizardAtLaunch && GUserDefaults::Standard().GetInteger(kPluginInstallerKey) == 1 && mPluginInstallController)
    {
        const std::weak_ptr<AppDelegate> weak = weak_from_this();
        if (const std::shared_ptr<GMainThread> mainThread = GMainThread::GetShared())
            mainThread->PostDelayed(kAutoInstallDelayMs, this,
                                    [weak]
                                    {
                                        if (const std::shared_ptr<AppDelegate> self = weak.lock())
                                            if (self->mPluginInstallController)
                                                self->mPluginInstallController->launchWithAutoInstall(true);
                                    });
    }
    continueApplicationDidFinishLaunching();
}

void AppDelegate::continueApplicationDidFinishLaunching()
{
    GUserDefaults& defaults = GUserDefaults::Standard();
    if (mServices.printing)
    {
        const std::string stored = defaults.GetString(kPrintInfoDefaultsKey);
        if (stored.empty() || !mServices.printing->restore(stored))
            (void)defaults.SetString(kPrintInfoDefaultsKey, mServices.printing->archive());
    }

    const std::shared_ptr<MainWindowController> main = MainWindowController::sharedInstanceNoCreate();
    const std::shared_ptr<CoreAgentController> bridge = main ? main->coreAgentController() : nullptr;
    if (bridge)
    {
        // Handed on, and its result dropped: a stopped agent holds no start.
        CoreAgentController* controller = bridge.get();
        bridge->handOnCommand([controller](CoreAgentController::TError*)
                              { return controller->refreshActivatedFontsWithError(nullptr); },
                              false);
    }
    checkForCrashLogs();
    if (bridge)
        bridge->setAppLanguage(mServices.process->preferredLanguage());
}

void AppDelegate::checkForCrashLogs()
{
    const std::shared_ptr<MainWindowController> main = MainWindowController::sharedInstanceNoCreate();
    const std::shared_ptr<CoreAgentController> bridge = main ? main->coreAgentController() : nullptr;
    if (bridge)
    {
        joinCrashReportScan();
        mCrashReportScan = CrashReportProcessor::processCrashReportsWithCoreAgentController(bridge);
    }
    mLaunchSequenceReady = true;
    const std::weak_ptr<AppDelegate> weak = weak_from_this();
    if (const std::shared_ptr<GMainThread> mainThread = GMainThread::GetShared())
        mainThread->PostDelayed(kGateDelayMs, this,
                                [weak]
                                {
                                    if (const std::shared_ptr<AppDelegate> self = weak.lock())
                                        self->newMainWindow();
                                });
}
