// Start-up recovery: a wrong agent, an incompatible agent, a schema
// mismatch and the database upgrade under its progress window.
#include "AppDelegate.h"

#include <atomic>
#include <thread>

#include "CoreAgentController.h"
#include "GErrorCodeRegistry.h"
#include "GLocalizedStrings.h"
#include "GMainThread.h"
#include "GNotificationCenter.h"
#include "IAlertPresenter.h"
#include "IProgressDialogViewMaker.h"
#include "MainWindowController.h"
#include "ProgressDialogController.h"
#include "StringUtils.h"

namespace
{
std::string Text(const std::string& key)
{
    return GLocalizedStrings::Get(key);
}

// Without a presenter the answer is 0, the first button, so a caller that tests for it goes on as
// if that button had been pressed.
int RunAlert(const SAlert& alert)
{
    const std::shared_ptr<IAlertPresenter> presenter = GAlertPresenter::Get();
    return presenter ? presenter->RunModal(alert) : 0;
}

// Looks at the last component alone, and case matters: "/x/Foo.app" passes, "/x/Foo.app/bin" does
// not. A bare ".app" has no name before the dot and does not count, nor does a path ending in a
// slash.
bool HasAppExtension(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    const std::string last = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = last.find_last_of('.');
    return dot != std::string::npos && dot > 0 && last.substr(dot + 1) == "app";
}

// The upgrade cannot be cancelled, and its end always closes the window
// (without an owner that agrees, the window would stay up for good).
class UpgradeProgressOwner : public IProgressCancel
{
public:
    void doCancel(ProgressDialogController&) override {}
    bool shouldCloseOnFinish(ProgressDialogController&) override { return true; }
};

// Trailing slashes are dropped first: "/a/b/" gives "/a", and "/a" gives "/". A name without a
// slash gives an empty string.
std::string WithoutLastComponent(const std::string& path)
{
    std::string trimmed = path;
    while (trimmed.size() > 1 && trimmed.back() == '/')
        trimmed.pop_back();
    const size_t slash = trimmed.find_last_of('/');
    if (slash == std::string::npos)
        return "";
    if (slash == 0)
        return "/";
    return trimmed.substr(0, slash);
}
}  // namespace

// Climbs from the agent's executable to the bundle around it:
// "/Applications/X.app/Contents/MacOS/agent" is shown as "/Applications/X.app". Where no bundle is
// found, as for "/usr/bin/agent", the climb ends at "/" and the full path is shown.
std::string AppDelegate::displayPathOfAgent(const std::string& path)
{
    std::string shown = path;
    // The length test ends the climb: the parent of "/" is "/" again, so without it the loop would
    // not stop.
    while (shown.size() >= 2 && !HasAppExtension(shown))
        shown = WithoutLastComponent(shown);
    return shown.size() < 2 ? path : shown;
}

// Asks whether to replace the running agent. If the user agrees, the agent is shut down and the
// application relaunched; both other outcomes, a refusal and a failed shutdown, end in terminate.
void AppDelegate::restartCorrectAgent(const std::string& runningAgentPath)
{
    const std::string product = Text("TressoryLumeraNoVersion");
    SAlert alert;
    alert.messageText = StringUtils::stringWithFormatPositional(Text("IncompatibleCoreRunningMessageFormat"), product);
    alert.informativeText = StringUtils::stringWithFormatPositional(Text("IncompatibleCoreRunningInfoFormat"), product,
                                                                    displayPathOfAgent(runningAgentPath));
    // No default button: Return must not restart the agent.
    alert.buttons = {Text("RestartTypewarden"), Text("QuitTressoryLumeraNoVersion")};
    alert.noDefaultButton = true;
    if (RunAlert(alert) != 0)
    {
        terminate();
        return;
    }

    // A failure here is logged and passed over: what follows needs a bridge to ask for the
    // shutdown, and the bridge is tested on its own.
    const TUInt32 code = initializeSDKAndUpgradeDB(false);
    if (code != 0)
        CoreAgentController::logString(StringUtils::stringWithFormat(
            "restarting agent - SDK initialization failure (%s), continuing anyway", {GetNameForErrorCode(code)}));
    // The bridge hangs on the main window's controller, so the window must exist before the
    // lookup.
    ensureMainWindow();
    const std::shared_ptr<MainWindowController> main = MainWindowController::sharedInstanceNoCreate();
    const std::shared_ptr<CoreAgentController> bridge = main ? main->coreAgentController() : nullptr;
    if (bridge && bridge->shutdownAgentChangingVault(false, true))
    {
        // This launches the relaunch helper and then terminates, so nothing may follow it but the
        // return.
        restartApplication();
        return;
    }
    CoreAgentController::logString("restarting agent - shutdown failed");
    SAlert failed;
    failed.messageText = Text("FailedToRestartTypewardenTitle");
    failed.informativeText = StringUtils::stringWithFormatPositional(Text("FailedToRestartTypewardenMessage"), product);
    failed.buttons = {Text("Quit")};
    (void)RunAlert(failed);
    terminate();
}

void AppDelegate::alertUserOfIncompatableCoreAndTellAppToStopSoon(const OrchidraErrors::TError& unanswered)
{
    // Several schema checks can fail in turn. The flag is set before the modal alert, so a failure
    // that arrives while it is up does not stack a second one.
    if (mIncompatibleAlertShown)
        return;
    mIncompatibleAlertShown = true;
    SAlert alert;
    alert.messageText = Text("UnableToStartTressoryLumeraCore");
    // An agent that did not answer is no other version: telling the user so
    // would send them after an upgrade that is not there.
    alert.informativeText = Text(unanswered ? "StandaloneBadStateAtStartupInformation"
                                            : "TressoryLumeraDetectsIncompatableTypewardenInfoText");
    alert.buttons = {Text("Quit")};
    (void)RunAlert(alert);
    // Observers and delayed calls go before terminate, so that neither brings the delegate back to
    // work while the application is ending.
    GNotificationCenter::Default().RemoveObserver(this);
    if (const std::shared_ptr<GMainThread> mainThread = GMainThread::GetShared())
        mainThread->CancelDelayed(this);
    terminate();
}

int AppDelegate::schemaMismatchDialog()
{
    const int answer = mServices.dialogs->runSchemaMismatchDialog();
    // Answers 1 and 3 pass through and anything else becomes 2: a dialog that returns 0 or -1
    // counts as 2, and callers have three values to handle.
    return answer == 1 || answer == 3 ? answer : 2;
}

// Runs the upgrade on a worker while the progress window runs here, and returns the worker's code,
// or kFatalError if the work gave none.
TUInt32 AppDelegate::databaseUpgradeWithIndeterminateProgress()
{
    const std::shared_ptr<ProgressDialogController> dialog = std::make_shared<ProgressDialogController>();
    GProgressDialogViewMaker::GiveView(dialog);
    const auto owner = std::make_shared<UpgradeProgressOwner>();
    dialog->setDelegate(owner);
    dialog->hideCancelButton();
    dialog->setWindowTitle(Text("Upgrading Database"));
    dialog->setTitle(Text("Upgrading Database"));
    dialog->setMessage(Text("Please wait while this operation completes."));

    // The context the two threads meet in: the worker writes the code, then
    // queues the end of the window, so an upgrade that returns before the
    // window runs still ends it.
    struct SContext
    {
        // Set after the code is written, so a reader that finds it true also finds the code. It
        // stays false when the work returns an empty value.
        std::atomic<bool> stored{false};
        std::atomic<TUInt32> code{kFatalError};
    };
    const auto context = std::make_shared<SContext>();
    const std::shared_ptr<GMainThread> mainThread = GMainThread::GetShared();
    std::thread worker(
        [this, context, dialog, mainThread]
        {
            // A supplied upgradeWork takes the place of the built-in upgrade.
            const std::optional<TUInt32> code = mServices.upgradeWork
                                                    ? mServices.upgradeWork()
                                                    : std::optional<TUInt32>(initializeSDKAndUpgradeDB(true));
            if (code)
            {
                context->code = *code;
                context->stored = true;
            }
            // The window belongs to the main thread, so the worker queues its end there instead of
            // calling it.
            if (mainThread)
                (void)mainThread->Post([dialog] { dialog->end(); });
        });
    dialog->start();
    // The worker uses this, so it must finish before the method returns, even if the window closed
    // earlier. Destroying a std::thread that is still joinable would also end the program.
    worker.join();
    return context->stored ? context->code.load() : kFatalError;
}
