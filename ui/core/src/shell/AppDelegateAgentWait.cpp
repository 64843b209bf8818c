// The start's first request to the agent, off the main thread: an agent
// that is stopped or stuck holds no start without a word.
#include "AppDelegate.h"

#include <atomic>
#include <thread>

#include "CoreAgentController.h"
#include "GLocalizedStrings.h"
#include "GMainThread.h"
#include "IProgressDialogViewMaker.h"
#include "ProgressDialogController.h"

namespace
{
// The window's Cancel quits: the program cannot start without the agent.
class AgentWaitOwner : public IProgressCancel
{
public:
    explicit AgentWaitOwner(std::shared_ptr<IShellProcess> process) : mProcess(std::move(process)) {}
    void doCancel(ProgressDialogController&) override
    {
        CoreAgentController::logString("The agent did not answer the start; the user quit");
        // The request waits on another thread, which only the end releases.
        mProcess->exitNow(0);
    }
    bool shouldCloseOnFinish(ProgressDialogController&) override { return true; }

private:
    const std::shared_ptr<IShellProcess> mProcess;
};

// The window that says the agent does not answer; the owner must outlive it.
std::shared_ptr<ProgressDialogController> AgentWaitDialog(const std::shared_ptr<AgentWaitOwner>& owner)
{
    const auto dialog = std::make_shared<ProgressDialogController>();
    GProgressDialogViewMaker::GiveView(dialog);
    dialog->setDelegate(owner);
    dialog->setWindowTitle(GLocalizedStrings::Get("AgentDoesNotAnswerAtStart"));
    dialog->setTitle(GLocalizedStrings::Get("AgentDoesNotAnswerAtStart"));
    dialog->setMessage(GLocalizedStrings::Get("AgentDoesNotAnswerAtStartInfo"));
    return dialog;
}
}  // namespace

TUInt32 AppDelegate::initializeSDKWaitingForTheAgent()
{
    const std::shared_ptr<GMainThread> mainThread = GMainThread::GetShared();
    if (!mainThread || !mainThread->IsMainThread() || !GProgressDialogViewMaker::Get())
        return initializeSDKAndUpgradeDB(false);
    // Where the two threads meet: the worker stores the code, then queues
    // the window's end, which runs on the main thread once the window is up.
    struct SContext
    {
        std::atomic<bool> done{false};
        std::atomic<TUInt32> code{kFatalError};
        std::shared_ptr<ProgressDialogController> dialog;  // main thread
    };
    const auto context = std::make_shared<SContext>();
    std::thread worker(
        [this, context, mainThread]
        {
            context->code = initializeSDKAndUpgradeDB(false);
            context->done = true;
            (void)mainThread->Post(
                [context]
                {
                    if (context->dialog)
                        context->dialog->hideWindow();
                });
        });
    (void)mainThread->RunUntil([&] { return context->done.load(); }, kAgentAnswerWaitMs);
    if (!context->done)
    {
        CoreAgentController::logString("The agent does not answer the start; waiting for it");
        const auto owner = std::make_shared<AgentWaitOwner>(mServices.process);
        const std::shared_ptr<ProgressDialogController> dialog = AgentWaitDialog(owner);
        context->dialog = dialog;
        dialog->start();
        context->dialog.reset();
    }
    worker.join();
    return context->code;
}

void AppDelegate::waitForTheLoginState()
{
    CoreAgentController::logString("The agent did not answer the login state; the gate waits for it");
    mAwaitingLoginState = true;
    showTheAgentWait();
}

void AppDelegate::showTheAgentWait()
{
    // A window already shown says it in its status bar.
    if (mLoggedIn || mLoginStateWait || !GProgressDialogViewMaker::Get())
        return;
    const std::shared_ptr<GMainThread> mainThread = GMainThread::GetShared();
    if (!mainThread)
        return;
    // Posted: the dialog's loop is not run inside the gate's caller.
    const std::weak_ptr<AppDelegate> weak = weak_from_this();
    (void)mainThread->Post(
        [weak]
        {
            const std::shared_ptr<AppDelegate> self = weak.lock();
            if (!self || !(self->mAwaitingLoginState || self->mAwaitingSchemaCheck) || self->mLoginStateWait ||
                self->mExiting)
                return;
            const auto owner = std::make_shared<AgentWaitOwner>(self->mServices.process);
            const std::shared_ptr<ProgressDialogController> dialog = AgentWaitDialog(owner);
            self->mLoginStateWait = dialog;
            dialog->start();
            if (self->mLoginStateWait == dialog)
                self->mLoginStateWait.reset();
        });
}

void AppDelegate::hideTheAgentWait()
{
    if (const std::shared_ptr<ProgressDialogController> dialog = std::move(mLoginStateWait))
        dialog->hideWindow();
}

void AppDelegate::loginStateCame()
{
    if (!mAwaitingLoginState)
        return;
    mAwaitingLoginState = false;
    if (!mAwaitingSchemaCheck)
        hideTheAgentWait();
    // The state was asked for past the gate's schema check.
    newMainWindowInSync();
}

void AppDelegate::checkSchemaVersions(CoreAgentController& bridge, FSchemaDecision decide)
{
    // One check on its way at a time: the gate it holds runs once it comes.
    if (mAwaitingSchemaCheck)
        return;
    mAwaitingSchemaCheck = std::move(decide);
    const std::weak_ptr<AppDelegate> weak = weak_from_this();
    const auto came = [weak](bool inSync, const OrchidraErrors::TError& error)
    {
        const std::shared_ptr<AppDelegate> self = weak.lock();
        if (!self || !self->mAwaitingSchemaCheck)
            return;
        const FSchemaDecision then = std::move(self->mAwaitingSchemaCheck);
        self->mAwaitingSchemaCheck = nullptr;
        if (!self->mAwaitingLoginState)
            self->hideTheAgentWait();
        if (!self->mExiting)
            then(inSync, error);
    };
    OrchidraErrors::TError error;
    const std::optional<bool> inSync = bridge.askSchemaVersionsInSync(&error, came);
    if (inSync)
    {
        came(*inSync, error);
        return;
    }
    CoreAgentController::logString("The agent did not answer the schema check; the gate waits for it");
    showTheAgentWait();
}
