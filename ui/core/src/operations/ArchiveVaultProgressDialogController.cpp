/*
 * Carries a vault archive or restore from its first progress to what the application does next.
 * The task's hooks drive the dialog, and taskFinished does the rest in a fixed order: close,
 * release the archiver, show an error, then continue the start-up or restart. mUnarchiving affects
 * the error texts and when cancelling is barred, while mExitWhenDone affects how the application
 * goes on. Without an agent controller the calls to it are skipped.
 */
#include "ArchiveVaultProgressDialogController.h"

#include <unistd.h>

#include "CoreAgentUtils.h"
#include "CoreErrorCodes.h"
#include "GErrorCodeTable.h"
#include "GLocalizedStrings.h"
#include "GLogger.h"
#include "GMainThread.h"
#include "IApplicationShell.h"
#include "OrchidraErrors.h"

namespace
{
// From this step on a restore has replaced the vault's path: no way back.
const char* const kChangingVaultPath = "GVaultArchiver_ChangingVaultPath";

// Pairs an archiver code with the text that replaces the general message when a restore fails.
struct SRestoreText
{
    TUInt32 code;
    const char* key;
};
const SRestoreText kRestoreTexts[] = {
    {FM_REGISTERED_ERROR_CODE(GVaultArchiver, kRunningOutOfDiskSpace),
     "GVaultArchiver::kRunningOutOfDiskSpace::UnarchiveTitle"},
    {FM_REGISTERED_ERROR_CODE(GVaultArchiver, kPermissionsIssue), "GVaultArchiver::kPermissionsIssue::UnarchiveTitle"},
    {FM_REGISTERED_ERROR_CODE(GVaultArchiver, kInvalidArchive), "VaultRestoreInvalidArchive"},
    {FM_REGISTERED_ERROR_CODE(GVaultArchiver, kInvalidDatabase), "VaultRestoreInvalidDatabase"},
    {FM_REGISTERED_ERROR_CODE(GVaultArchiver, kIncompatibleDatabase), "VaultRestoreIncompatibleDatabase"},
};
// Stops the build when a row is added or removed without the count being changed too.
static_assert(sizeof(kRestoreTexts) / sizeof(kRestoreTexts[0]) == 5, "one row per archiver code a restore words");
}  // namespace

std::shared_ptr<ArchiveVaultProgressDialogController> ArchiveVaultProgressDialogController::create(
    const std::shared_ptr<IOperationHost>& coreAgentController, bool exitWhenDone)
{
    auto dialog = std::make_shared<ArchiveVaultProgressDialogController>();
    // The dialog needs a shared pointer to itself as delegate, which cannot be had inside its
    // constructor; hence this factory.
    dialog->setDelegate(dialog);
    dialog->mCoreAgentController = coreAgentController;
    dialog->mExitWhenDone = exitWhenDone;
    return dialog;
}

unsigned ArchiveVaultProgressDialogController::declaredHooks() const
{
    // One bit for each of the three task hooks overridden here; the two must be kept in step.
    return kHook_TaskStarted | kHook_TaskContinues | kHook_TaskFinished;
}

void ArchiveVaultProgressDialogController::taskStarted()
{
    start();
}

void ArchiveVaultProgressDialogController::taskContinuesWithCurrentValues(const GDictionaryPtr& values)
{
    const std::string message = values ? values->GetString(CoreAgentUtils::kProgressMessageKey) : std::string();
    // The comparison needs the raw key, so the text is translated only afterwards. Nothing here
    // enables cancelling again later.
    if (mUnarchiving && message == kChangingVaultPath && view())
        view()->SetCancelEnabled(false);
    setMessage(message.empty() ? std::string() : GLocalizedStrings::Get(message));
}

void ArchiveVaultProgressDialogController::doCancel(ProgressDialogController&)
{
    // Only asks the archiver to stop; the dialog is closed when the task's end reaches
    // taskFinished.
    if (mCoreAgentController)
        mCoreAgentController->cancelVaultArchiver();
}

bool ArchiveVaultProgressDialogController::shouldCloseOnFinish(ProgressDialogController&)
{
    return true;
}

void ArchiveVaultProgressDialogController::taskFinished(const GDictionaryPtr& error)
{
    // The dialog may be the task's last holder.
    const std::shared_ptr<ProgressDialogController> self = shared_from_this();
    if (mExitWhenDone && mCoreAgentController)
        mCoreAgentController->relaunchOrchidraAgent();
    end();
    if (mCoreAgentController)
        mCoreAgentController->destroyVaultArchiver();
    const TUInt32 code = error ? error->GetUInt32(CoreAgentUtils::kErrorCodeTModuleErrorCodeKey) : 0;
    // A cancel shows no alert, but its code is not 0, so it still leads to the restart at the end.
    if (code != 0 && code != CoreErrorCodes::kStopped)
        showErrorAlert(code);
    const std::shared_ptr<IApplicationShell> shell = GApplicationShell::Get();
    // Code 0 with mExitWhenDone false goes on with the start-up. Code 0 with it true, or any other
    // code with either setting, restarts.
    if (code == 0 && !mExitWhenDone)
    {
        const TUInt32 upgrade = shell ? shell->DoDBUpgrade() : 0;
        if (upgrade != 0)
        {
            // The program cannot run on the old database: say why, and end
            // with a failure status rather than vanish as if all went well.
            showErrorAlert(upgrade);
            // _exit runs no atexit handlers or static destructors, so the log appenders have to be
            // removed by hand first.
            GLogger::GetSharedInstance().RemoveAllAppenders();
            ::_exit(1);
        }
        if (shell)
            shell->ContinueStartup();
        return;
    }
    if (shell)
        shell->RestartApplication();
}

void ArchiveVaultProgressDialogController::showErrorAlert(TUInt32 code)
{
    const std::shared_ptr<GMainThread> mainThread = GMainThread::GetShared();
    // The main thread must not wait for itself, so there the alert is shown directly; the same is
    // done when no main-thread object exists.
    if (!mainThread || mainThread->IsMainThread())
    {
        ShowErrorAlertNow(code);
        return;
    }
    // The captured pointer keeps the dialog alive for the call. Waiting matters, because
    // taskFinished may end the process or restart the application right after the alert.
    const std::shared_ptr<ProgressDialogController> self = shared_from_this();
    (void)mainThread->PerformAndWait([self, this, code] { ShowErrorAlertNow(code); });
}

void ArchiveVaultProgressDialogController::ShowErrorAlertNow(TUInt32 code)
{
    OrchidraErrors::TError error = OrchidraErrors::createCoreAgentErrorWithCode(code);
    if (!error)
        return;
    // Only the message is replaced; the recovery text stays the general one. A code without a row
    // keeps its general message too.
    if (mUnarchiving)
        for (const SRestoreText& text : kRestoreTexts)
            if (text.code == code)
                error->message = GLocalizedStrings::Get(text.key);
    SAlert alert;
    alert.style = SAlert::kStyle_Critical;
    alert.messageText = error->message;
    alert.informativeText = error->recovery;
    alert.buttons.push_back(GLocalizedStrings::Get("OK"));
    (void)OrchidraErrors::sharedInstance()->presentAlertAsSheet(alert, nullptr, error, true);
}
