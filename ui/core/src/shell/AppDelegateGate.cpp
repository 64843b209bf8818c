// The main-window gate, the account's logout and sync, and the files opened
// with the application.
#include "AppDelegate.h"

#include <set>
#include <thread>

#include "CoreAgentController.h"
#include "GFontWorkgroupTableDef.h"
#include "GLocalizedStrings.h"
#include "GMainThread.h"
#include "GNotificationCenter.h"
#include "GUserDefaults.h"
#include "IAlertPresenter.h"
#include "IMainWindowView.h"
#include "LibraryProxies.h"
#include "MainWindowController.h"
#include "PlugIn.h"
#include "PluginInstaller.h"
#include "PreviewPrinter.h"
#include "StringUtils.h"

namespace
{
// The bridge belongs to the main window's controller. Asking for it creates neither, so the result
// is null while there is no window, and callers must test it.
std::shared_ptr<CoreAgentController> MainBridge()
{
    const std::shared_ptr<MainWindowController> main = MainWindowController::sharedInstanceNoCreate();
    return main ? main->coreAgentController() : nullptr;
}

void OrderOutMainWindow(const std::shared_ptr<MainWindowController>& main)
{
    if (main && main->view())
        main->view()->closeWindow();
}
}  // namespace

// The one gate to the main window, used at reopen, after the wizard and after a lost connection.
// It assembles the window, then lets the schema check decide between newMainWindowInSync and the
// incompatibility alert. Calls before the launch sequence is ready, or once the end has begun, do
// nothing.
void AppDelegate::newMainWindow()
{
    if (!mLaunchSequenceReady || mExiting)
        return;
    // Must come before the lookup below, which does not create a window of its own.
    if (mServices.assembleMainWindow)
        mServices.assembleMainWindow();

    const std::shared_ptr<MainWindowController> main = MainWindowController::sharedInstanceNoCreate();
    const std::shared_ptr<CoreAgentController> bridge = main ? main->coreAgentController() : nullptr;
    if (main && bridge)
    {
        // The answer may come after the delegate has gone, so the callback holds it weakly.
        const std::weak_ptr<AppDelegate> weak = weak_from_this();
        checkSchemaVersions(
            *bridge,
            [weak](bool inSync, const CoreAgentController::TError& error)
            {
                const std::shared_ptr<AppDelegate> self = weak.lock();
                if (!self)
                    return;
                // An error stops the start even if inSync is true. It is passed on so that the
                // alert can tell an agent that did not answer from one of another version.
                if (!inSync || error)
                {
                    CoreAgentController::logString(StringUtils::stringWithFormat(
                        "Schema versions are out of sync with error: %@", {error ? error->message : std::string()}));
                    self->alertUserOfIncompatableCoreAndTellAppToStopSoon(error);
                    return;
                }
                self->newMainWindowInSync();
            });
        return;
    }
    // A call that arrives while the alert is up has nothing to go on
    // with either: it stops here.
    if (mDisplayingBadStateError)
        return;
    // Set before the modal alert, because running it can let further calls in, and each would put
    // up an alert of its own.
    mDisplayingBadStateError = true;
    SAlert alert;
    alert.messageText = GLocalizedStrings::Get("UnableToStartTressoryLumeraCore");
    alert.informativeText = GLocalizedStrings::Get("StandaloneBadStateAtStartupInformation");
    alert.buttons = {GLocalizedStrings::Get("Quit")};
    if (const std::shared_ptr<IAlertPresenter> presenter = GAlertPresenter::Get())
        (void)presenter->RunModal(alert);
    terminate();
    // Reached if terminate returns to its caller. A later call may then show the alert again.
    mDisplayingBadStateError = false;
}

// Picks what the user sees once the schema is in sync: the first-launch wizard goes first, then
// the login state chooses between the main window and the login window.
void AppDelegate::newMainWindowInSync()
{
    // The window may have gone while the check waited for its answer.
    const std::shared_ptr<MainWindowController> main = MainWindowController::sharedInstanceNoCreate();
    const std::shared_ptr<CoreAgentController> bridge = main ? main->coreAgentController() : nullptr;
    if (!bridge || mExiting)
        return;

    const std::shared_ptr<IFirstLaunchWizard> wizard =
        mServices.windows ? mServices.windows->firstLaunchWizard() : nullptr;
    // While the wizard is up nothing else is shown. finishedFirstLaunchWizard comes back through
    // newMainWindow.
    if (wizard && wizard->showing())
        return;
    if (wizard && wizard->showAtLaunch())
    {
        wizard->launchWithPluginInstaller(mPluginInstaller);
        return;
    }

    const std::weak_ptr<AppDelegate> weak = weak_from_this();
    const std::optional<TUInt32> known = bridge->getLoginState(
        [weak]
        {
            if (const std::shared_ptr<AppDelegate> self = weak.lock())
                self->loginStateCame();
        });
    // No state known yet: neither window is shown in this pass, and waitForTheLoginState takes
    // over.
    if (!known)
    {
        waitForTheLoginState();
        return;
    }
    const TUInt32 state = *known;
    // State 1 is treated as logged in. Any other value goes to the login window, which is given
    // the value.
    if (state == 1)
    {
        mLoggedIn = true;
        // This method runs at each reopen, so the flag keeps a second pass from asking for the
        // replication again.
        if (!mReplicationStartedOnce)
        {
            mReplicationStartedOnce = true;
            bridge->handOnReplicationOfFonts(false);
        }
        if (mLoginWindow)
            mLoginWindow->orderOut();
        // A hidden application keeps its window down. The rest of the logged-in path still runs.
        if (!mServices.process->isApplicationHidden())
            main->showWindow();
        reportInstalledPlugins();
        return;
    }
    // Set on the login path too, although no replication is asked for here: a later pass with
    // state 1 will then not hand one on.
    mReplicationStartedOnce = true;
    if (mLoginWindow)
        mLoginWindow->showWindowWithLoginState(state);
    OrderOutMainWindow(main);
}

void AppDelegate::forgetConnectionThenNewMainWindow()
{
    const std::weak_ptr<AppDelegate> weak = weak_from_this();
    // Posted to the main thread's queue instead of called directly, so the caller's own work is
    // not nested around the assembly of a window.
    if (const std::shared_ptr<GMainThread> mainThread = GMainThread::GetShared())
        (void)mainThread->Post(
            [weak]
            {
                if (const std::shared_ptr<AppDelegate> self = weak.lock())
                    self->newMainWindow();
            });
}

bool AppDelegate::applicationShouldHandleReopen(bool /*hasVisibleWindows*/)
{
    newMainWindow();
    // False tells the system that the reopen has been dealt with and that it need not open a
    // window itself.
    return false;
}

void AppDelegate::finishedFirstLaunchWizard()
{
    // Comes first because it can assemble the main window, and with it the bridge that MainBridge
    // looks for below.
    newMainWindow();
    GUserDefaults& defaults = GUserDefaults::Standard();
    // The wizard's choice is left in the defaults as a one-time message: it is handed on here and
    // then removed, so a later start does not apply it again.
    if (defaults.GetBool(kWizardEnableGoogleFontsKey))
    {
        if (const std::shared_ptr<CoreAgentController> bridge = MainBridge())
            bridge->handOnGoogleWebFontsEnabled(true);
        (void)defaults.Remove(kWizardEnableGoogleFontsKey);
    }
}

// Sends the agent the list of installed plug-ins and of their hosts, from a worker thread. Needs
// both the installer and the bridge; without either, nothing is reported.
void AppDelegate::reportInstalledPlugins()
{
    const std::shared_ptr<PluginInstaller> installer = mPluginInstaller;
    const std::shared_ptr<CoreAgentController> bridge = MainBridge();
    if (!installer || !bridge)
        return;
    // The catalogue may still be loading: a worker waits for it, not the
    // main thread. The end joins it: it holds the bridge and writes the
    // database, which the end releases.
    std::lock_guard<std::mutex> guard(mPluginReportLock);
    // joinPluginReport sets this flag under the same lock before it takes the thread, so no worker
    // can start after the end has collected the last one.
    if (mPluginReportsEnded)
        return;
    // The new worker takes over the previous thread and joins it, so joining the newest one waits
    // for the whole chain. The move also leaves mPluginReport empty: assigning to a std::thread
    // that is still joinable would end the program.
    mPluginReport = std::thread(
        [installer, bridge, previous = std::move(mPluginReport)]() mutable
        {
            // One report at a time, in the order asked.
            if (previous.joinable())
                previous.join();
            std::set<std::string> hostSet, pluginSet;
            std::vector<std::string> hosts, plugins;
            for (const auto& plugin : installer->allPlugins())
            {
                if (!plugin || !plugin->hostApplicationIsInstalled())
                    continue;
                // Only what is known without running a host's own tool
                // (unopkg starts LibreOffice): until the Plug-in Manager has
                // checked, the last report stands.
                const std::optional<bool> installed = plugin->isInstalledIfKnown();
                // One unknown plug-in drops the whole report. A partial list would make the
                // unknown one look uninstalled.
                if (!installed)
                    return;
                // The sets drop repeated names while the vectors keep the installer's order. If
                // two plug-ins share a full name and just the second is installed, the name
                // appears once in hosts and once in plugins.
                if (hostSet.insert(plugin->fullName()).second)
                    hosts.push_back(plugin->fullName());
                if (*installed && pluginSet.insert(plugin->fullName()).second)
                    plugins.push_back(plugin->fullName());
            }
            bridge->setInstalledPlugins(plugins, hosts);
        });
}

void AppDelegate::closePluginManager()
{
    if (mPluginInstallController)
        mPluginInstallController->close();
}

// Takes the interface back to the login window. A logout can be announced more than once, by the
// agent's answer and by a notification, and the mLoggedIn test lets the repeats fall through.
void AppDelegate::loggedOutOfTressory(bool fromNotification, const std::any& notificationObject)
{
    if (!mLoggedIn)
        return;
    // Read before the windows are closed, so that it tells what was on screen when the logout
    // came.
    const bool loginVisible = mLoginWindow && mLoginWindow->isVisible();
    const std::shared_ptr<MainWindowController> main = MainWindowController::sharedInstanceNoCreate();
    if (mServices.windows)
        mServices.windows->closeWindowsForLogout();
    closePluginManager();
    if (main && main->previewPrinter())
        main->previewPrinter()->cancelPrinting();
    OrderOutMainWindow(main);

    const std::shared_ptr<IFirstLaunchWizard> wizard =
        mServices.windows ? mServices.windows->firstLaunchWizard() : nullptr;
    const bool wizardShowing = wizard && wizard->showing();
    // The login-failed notification is for a logout that came from outside, with neither the login
    // window nor the wizard on screen. One the user asked for passes false and posts nothing.
    if (fromNotification && !loginVisible && !wizardShowing)
    {
        GNotification failed;
        failed.name = kLoginFailedNotification;
        failed.object = notificationObject;
        GNotificationCenter::Default().Post(failed);
    }
    if (!loginVisible && !wizardShowing && mLoginWindow)
        mLoginWindow->showWindow();
    mLoggedIn = false;
}

void AppDelegate::logOutTressory()
{
    SAlert alert;
    alert.messageText = GLocalizedStrings::Get("AreYouSureYouWantToLogOut");
    alert.informativeText = GLocalizedStrings::Get("LogoutConfirmationExplaination");
    alert.buttons = {GLocalizedStrings::Get("LogOut"), GLocalizedStrings::Get("Cancel")};
    // Without a presenter the logout is not confirmed, so nothing happens.
    const std::shared_ptr<IAlertPresenter> presenter = GAlertPresenter::Get();
    if (!presenter || presenter->RunModal(alert) != 0)
        return;
    const std::shared_ptr<CoreAgentController> bridge = MainBridge();
    // With no bridge there is no agent to wait for: the windows are closed at once.
    if (!bridge)
    {
        loggedOutOfTressory(false);
        return;
    }
    // The windows go once the agent took the logout: until then the window
    // names it as waiting, and one left unanswered is named in an alert.
    const std::weak_ptr<AppDelegate> weak = weak_from_this();
    bridge->handOnLogOut(
        [weak]
        {
            if (const std::shared_ptr<AppDelegate> self = weak.lock())
                self->loggedOutOfTressory(false);
        });
}

void AppDelegate::syncFonts()
{
    const std::shared_ptr<MainWindowController> main = MainWindowController::sharedInstanceNoCreate();
    if (!main)
        return;
    main->queueGoogleReplication();
    // Passes true, where the automatic start in newMainWindowInSync passes false. The Google
    // replication above is queued even when there is no bridge.
    if (const std::shared_ptr<CoreAgentController> bridge = main->coreAgentController())
        bridge->handOnReplicationOfFonts(true);
}

// ---- Files opened with the application ----

bool AppDelegate::applicationOpenFile(const std::string& path)
{
    // Files opened together arrive one call at a time. Each call restarts the timer, so three
    // files opened in quick succession are gathered and added by one tick.
    mPathsOfFontsToAdd.push_back(path);
    stopIconDropTimer();
    scheduleIconDropTick();
    return true;
}

// Each tick gets a new token. Its address is the key for cancelling the delayed call, and its
// identity tells a current tick from a stale one.
void AppDelegate::scheduleIconDropTick()
{
    const std::shared_ptr<GMainThread> mainThread = GMainThread::GetShared();
    if (!mainThread)
        return;
    mIconDropTimerToken = std::make_shared<int>(0);
    mAddingFontsTimerRunning = true;
    const std::weak_ptr<AppDelegate> weak = weak_from_this();
    const std::weak_ptr<int> token = mIconDropTimerToken;
    mainThread->PostDelayed(kIconDropTickMs, mIconDropTimerToken.get(),
                            [weak, token]
                            {
                                const std::shared_ptr<AppDelegate> self = weak.lock();
                                // A tick whose token was replaced or dropped after it was queued
                                // must not add anything.
                                if (!self || token.expired() || self->mIconDropTimerToken != token.lock())
                                    return;
                                self->addFontsViaIconDrop();
                                // A repeating timer: the next tick unless the
                                // tick ended it.
                                if (self->mAddingFontsTimerRunning && self->mIconDropTimerToken == token.lock())
                                    self->scheduleIconDropTick();
                            });
}

void AppDelegate::stopIconDropTimer()
{
    // Cancelled before the token is released, since its address is the key. The tick is not posted
    // under this, so cancelling the delegate's own calls does not reach it.
    if (mIconDropTimerToken)
        if (const std::shared_ptr<GMainThread> mainThread = GMainThread::GetShared())
            mainThread->CancelDelayed(mIconDropTimerToken.get());
    mIconDropTimerToken.reset();
    mAddingFontsTimerRunning = false;
}

// One tick of the icon-drop timer. It needs waiting paths, a running agent, a bridge, a drop
// target and that target's temporary library. If one is missing, the tick counts as a miss and the
// timer tries again.
void AppDelegate::addFontsViaIconDrop()
{
    const std::shared_ptr<MainWindowController> main = MainWindowController::sharedInstanceNoCreate();
    const std::shared_ptr<CoreAgentController> bridge = main ? main->coreAgentController() : nullptr;
    const std::shared_ptr<IFontDropTarget> target = mServices.dropTarget;
    std::shared_ptr<WorkgroupProxy> library;
    if (!mPathsOfFontsToAdd.empty() && mCoreAgentRunning && bridge && target)
        library = target->temporaryFontsWorkgroup();
    if (!library)
    {
        if (mIconDropFailsafeCount < kIconDropFailsafeLimit)
            ++mIconDropFailsafeCount;
        // With a limit of n, the nth miss stops the timer and sets the count back to 0. The paths
        // stay in the list, so the next opened file starts the timer again and takes them along.
        if (mIconDropFailsafeCount >= kIconDropFailsafeLimit)
        {
            stopIconDropTimer();
            mIconDropFailsafeCount = 0;
        }
        return;
    }

    // Stopped before the questions below, so that no further tick offers the same files while one
    // is being answered.
    stopIconDropTimer();
    bool add = true;
    const TSInt32 type = library->workgroupType();
    // A font server asks the user first. The Cohortia type must also be writable, and a read-only
    // one is refused without asking. Other types add the files straight away.
    if (type == kWorkgroupType_FontServer)
        add = bridge->askContinueForInPlaceAndTempFontUsageInTheCloud(type);
    else if (type == kWorkgroupType_Cohortia)
        add = !bridge->workgroupIsReadOnly(library.get()) &&
              bridge->askContinueForInPlaceAndTempFontUsageInTheCloud(type);
    if (add)
        target->addFilesTemporarily(mPathsOfFontsToAdd, library);
    // Cleared after a refusal too, or the next opened file would bring the refused ones back.
    mPathsOfFontsToAdd.clear();
    mIconDropFailsafeCount = 0;
}
