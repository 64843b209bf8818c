/*
 * Drives the preference controls that create, select or reset the font vault and that stop the
 * core. A vault change passes through a fixed chain: a path is chosen where one is needed, the
 * user confirms, the agent is shut down, the vault operation runs, and the application restarts
 * whether or not it worked. Panels and alerts answer through callbacks that hold a bare pointer to
 * the controller, so it must stay alive until they have answered.
 */
#include "VaultPreferenceController.h"

#include <sys/stat.h>

#include "GLocalizedStrings.h"
#include "GMainThread.h"
#include "IAlertPresenter.h"
#include "IAppDelegate.h"

const char* const VaultPreferenceController::kVaultExtension = "lumeravault";

namespace
{
std::string Text(const char* key)
{
    return GLocalizedStrings::Get(key);
}

// A sheet on the window, or an application-modal alert without one; the
// answer in the classic numbering (1000 for the first button).
void Ask(const SAlert& alert, void* window, std::function<void(int)> done)
{
    // Without a presenter the callback is never called, so a confirmation counts as not given.
    const std::shared_ptr<IAlertPresenter> presenter = GAlertPresenter::Get();
    if (!presenter)
        return;
    // The sheet's callback keeps its own copy of done, since the answer may come after this
    // function has returned. RunModal hands back its answer directly, so done then runs before the
    // return.
    if (window != nullptr)
        presenter->BeginSheet(alert, window, [done](int index) { done(1000 + index); });
    else
        done(1000 + presenter->RunModal(alert));
}

// "/Users/a/Main.lumeravault" gives "/Users/a". For "/Main" the slash is at 0 and one character is
// kept, giving "/" instead of an empty string. A name without a slash gives an empty string.
std::string Folder(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash == 0 ? 1 : slash);
}

std::string LastComponent(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}
}  // namespace

VaultPreferenceController::VaultPreferenceController(std::shared_ptr<IVaultOperations> operations,
                                                     std::shared_ptr<IVaultPanels> panels,
                                                     std::shared_ptr<IVaultPreferenceView> view)
    : mOperations(std::move(operations)), mPanels(std::move(panels)), mView(std::move(view))
{
}

// An in-place setting that can't be read shows as copying into the vault, as does a stored false.
// Without a known vault path the text field keeps what it had.
void VaultPreferenceController::refreshDefaults()
{
    if (!mView)
        return;
    const std::optional<bool> inPlace = mOperations->addFontsLeftInPlace();
    mView->selectAddFontsModeTag(inPlace && *inPlace ? kLeaveInPlaceTag : kCopyIntoVaultTag);
    if (const std::optional<std::string> path = mOperations->fontVaultPath())
        mView->setVaultPathText(*path);
}

void VaultPreferenceController::fontAddOptionsChanged()
{
    if (mView)
        mOperations->setAddFontsLeftInPlace(mView->selectedAddFontsModeTag() == kLeaveInPlaceTag);
}

void VaultPreferenceController::handleNewButtonPressed()
{
    if (mView)
        handleCreateNewVault(mView->vaultPathText(), mView->window());
}

void VaultPreferenceController::handleSelectButtonPressed()
{
    if (mView)
        handleSelectVault(mView->vaultPathText(), mView->window());
}

void VaultPreferenceController::handleCreateNewVault(const std::string& path, void* window)
{
    mPanels->beginNewVaultPanel(Folder(path), LastComponent(path), window,
                                [this, window](std::optional<std::string> chosen)
                                {
                                    // A cancelled panel or an empty path ends here, before any
                                    // confirmation and with the agent still running.
                                    if (!chosen || chosen->empty())
                                        return;
                                    const std::string target = *chosen;
                                    confirmThen(window,
                                                [this, target, window] { runChange(kChange_Create, target, window); });
                                });
}

void VaultPreferenceController::handleSelectVault(const std::string& path, void* window)
{
    mPanels->beginSelectVaultPanel(
        Folder(path), LastComponent(path), window,
        [this, window](std::optional<std::string> chosen)
        {
            if (!chosen || chosen->empty())
                return;
            const std::string target = *chosen;
            confirmThen(window, [this, target, window] { runChange(kChange_Select, target, window); });
        });
}

void VaultPreferenceController::handleDefaultButtonPressed()
{
    void* window = mView ? mView->window() : nullptr;
    confirmThen(window,
                [this, window]
                {
                    // The default folder is looked up after the confirmation, so a missing one
                    // ends the action without shutting down the agent.
                    const std::optional<std::string> folder = mOperations->defaultVaultFolder();
                    if (!folder || folder->empty())
                        return;
                    runChange(kChange_Default, *folder, window);
                });
}

// Asks before a change that ends in a restart. The button order matters: Restart comes first and
// so matches kFirstButton, while any other answer drops the change.
void VaultPreferenceController::confirmThen(void* window, std::function<void()> change)
{
    SAlert alert;
    alert.style = SAlert::kStyle_Critical;
    alert.messageText = Text("ChangeVaultConfirmationMessage");
    alert.buttons = {Text("Restart"), Text("Cancel")};
    Ask(alert, window,
        [change](int answer)
        {
            if (answer == kFirstButton)
                change();
        });
}

// Shuts the agent down before touching the vault. After that there is no way back to the page
// without a restart, so success restarts at once and failure restarts when its alert is dismissed.
void VaultPreferenceController::runChange(EChange change, const std::string& path, void* window)
{
    (void)mOperations->shutdownAgentChangingVault(true, true);
    bool done = false;
    const char* failure = "FailedToCreateVault";
    switch (change)
    {
        case kChange_Create:
            done = mOperations->createFontVault(path);
            break;
        case kChange_Select:
            done = mOperations->setFontVaultPath(path);
            failure = "InvalidVaultSelectionMsg";
            break;
        case kChange_Default:
        {
            struct stat info;
            // Anything already at the default path is taken over as the vault; if stat fails for
            // whatever reason, a vault is created there. Both outcomes keep the
            // "FailedToCreateVault" text if the operation fails.
            done = ::stat(path.c_str(), &info) == 0 ? mOperations->setFontVaultPath(path)
                                                    : mOperations->createFontVault(path);
            break;
        }
    }
    if (done)
    {
        restartApplication();
        return;
    }
    SAlert alert;
    alert.style = SAlert::kStyle_Critical;
    alert.messageText = Text(failure);
    Ask(alert, window, [this](int) { restartApplication(); });
}

void VaultPreferenceController::handleStartStopChange()
{
    SAlert alert;
    alert.style = SAlert::kStyle_Critical;
    alert.messageText = Text("StopCoreConfirmationMessage");
    alert.buttons = {Text("StopButtonTitle"), Text("Cancel")};
    Ask(alert, mView ? mView->window() : nullptr,
        [](int answer)
        {
            if (answer != kFirstButton)
                return;
            // The agent is told to stop first, and the application terminates after
            // kTerminateDelayMs. The delegate is fetched again when the delay ends, because it may
            // be gone by then. Without a shared main thread no termination is scheduled.
            const std::shared_ptr<IAppDelegate> delegate = GAppDelegate::Get();
            if (!delegate)
                return;
            delegate->tellAgentToDieDieDie();
            if (const std::shared_ptr<GMainThread> mainThread = GMainThread::GetShared())
                mainThread->PostDelayed(kTerminateDelayMs, nullptr,
                                        []
                                        {
                                            if (const std::shared_ptr<IAppDelegate> d = GAppDelegate::Get())
                                                d->terminate();
                                        });
        });
}

void VaultPreferenceController::restartApplication()
{
    if (const std::shared_ptr<IAppDelegate> delegate = GAppDelegate::Get())
        delegate->restartApplication();
}
