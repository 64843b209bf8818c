// The font vault: moving it, making a new one, archiving and restoring it,
// and stopping the agent so the vault can change under it. Thin forwarders
// to the SDK whose failures are logged; the caller tells the user.

#include "CoreAgentController.h"

#include <thread>

#include <boost/make_shared.hpp>

#include "ArchiveVaultProgressDialogController.h"
#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GFileSystemSpec.h"
#include "GLocalizedStrings.h"
#include "GLogger.h"
#include "GMainThread.h"
#include "GOrchidraConfig.h"
#include "GOrchidraDataFacade.h"
#include "GOrchidraFacade.h"
#include "GOrchidraPreferences.h"
#include "GProgressDialogTaskProxy.h"
#include "IProgressDialogViewMaker.h"
#include "OrchidraFacadeWrapper.h"

namespace
{
const char* const kLogId = "AgentInterface";
// The wait's dialog says what the archive's first step says.
const char* const kShuttingDownMessage = "GVaultArchiver_ShuttingDownCore";
// How often the main thread looks at its delayed calls while it waits.
const unsigned kWaitTurnMs = 100;

// The shutdown on a facade of its own, so the controller's wrapper (and a
// relaunch replacing it) play no part.
TUInt32 ShutdownAgentNow(bool changingVault, bool waitingForShutdown)
{
    boost::shared_ptr<GOrchidraFacade> facade;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GOrchidraFacade::CreateInstance(facade));
    const TUInt32 err = facade->ShutdownAgent(changingVault, waitingForShutdown);
    (void)GOrchidraFacade::DeleteInstance(facade);
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, err);
    return CoreErrorCodes::kSuccess;
}
}  // namespace

bool CoreAgentController::isVaultPrefAddInPlace()
{
    bool inPlace = false;
    return GOrchidraPreferences::GetSharedInstance().GetAddFontsLeftInPlace(inPlace) == 0 && inPlace;
}

bool CoreAgentController::setFontVaultPath(const std::string& path)
{
    TUInt32 err = GOrchidraFacade::CloseFontVault();
    CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId, err);
    if (err != 0)
        return false;
    err = GOrchidraFacade::SelectFontVault(GFileSystemSpec(path));
    CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId, err);
    return err == 0;
}

bool CoreAgentController::createFontVault(const std::string& path)
{
    const GFileSystemSpec vault(path);
    TUInt32 err = GOrchidraFacade::CloseFontVault();
    CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId, err);
    if (err == 0)
    {
        err = GOrchidraFacade::CreateFontVault(vault);
        CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId, err);
    }
    if (err == 0)
    {
        err = GOrchidraFacade::SelectFontVault(vault);
        CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId, err);
    }
    return err == 0;
}

std::atomic<int> CoreAgentController::sAgentStopsAsked{0};

bool CoreAgentController::shutdownAgentChangingVault(bool changingVault, bool waitingForShutdown)
{
    struct SAsked
    {
        SAsked() { ++sAgentStopsAsked; }
        ~SAsked() { --sAgentStopsAsked; }
    } const asked;
    const std::shared_ptr<GMainThread> mainThread = GMainThread::GetShared();
    if (!mainThread || !mainThread->IsMainThread() || mainThread->IsTornDown())
        return ShutdownAgentNow(changingVault, waitingForShutdown) == 0;

    // The wait lasts minutes at worst: the main thread goes on serving its
    // calls (and the desktop sees a live window) behind a dialog that
    // cannot be cancelled.
    auto dialog = std::make_shared<ProgressDialogController>();
    GProgressDialogViewMaker::GiveView(dialog);
    dialog->hideCancelButton();
    dialog->setMessage(GLocalizedStrings::Get(kShuttingDownMessage));
    struct SWait
    {
        std::atomic<bool> done{false};
        TUInt32 code = 0;
    };
    auto wait = std::make_shared<SWait>();
    std::thread worker(
        [wait, dialog, mainThread, changingVault, waitingForShutdown]
        {
            wait->code = ShutdownAgentNow(changingVault, waitingForShutdown);
            wait->done.store(true);
            // Queued, so it also ends a modal loop that has yet to begin.
            (void)mainThread->Post([dialog] { dialog->hideWindow(); });
        });
    dialog->start();
    while (!wait->done.load() && !mainThread->IsTornDown())
        (void)mainThread->RunUntil([&] { return wait->done.load(); }, kWaitTurnMs);
    worker.join();
    dialog->hideWindow();
    return wait->code == 0;
}

void CoreAgentController::writeAutoLaunchConfigFileWithCoreAgentPath(const std::string& path)
{
    (void)GOrchidraFacade::WriteCoreAgentAutoLaunchConfigFile(GOrchidraConfig::eStandalone, GFileSystemSpec(path));
}

void CoreAgentController::archiveVaultToPath(const std::string& path, bool exitWhenDone)
{
    const std::shared_ptr<ArchiveVaultProgressDialogController> dialog =
        ArchiveVaultProgressDialogController::create(shared_from_this(), exitWhenDone);
    GProgressDialogViewMaker::GiveView(dialog);
    dialog->setWindowTitle(GLocalizedStrings::Get("VaultArchiveWindowTitle"));
    dialog->setTitle(GLocalizedStrings::Get("VaultArchiveProgressTitle"));
    dialog->setMessage(GLocalizedStrings::Get("VaultArchiveProgressStartMessage"));
    const auto proxy = boost::make_shared<GProgressDialogTaskProxy>(dialog, weak_from_this());
    // Not under the agent-not-running rule: the archiver stops the agent
    // itself. It never starts it again: after an archive the program
    // relaunches it, and a backup before the upgrade leaves a database no
    // agent can open yet (the start-up launches the agent once upgraded).
    const std::shared_ptr<OrchidraFacadeWrapper> wrapper = facadeWrapper();
    const TUInt32 code = wrapper && wrapper->data ? wrapper->data->ArchiveVault(GFileSystemSpec(path), true, proxy)
                                                  : CoreErrorCodes::kNullPointer;
    // Shown as the dialog shows its task's errors: an archiver that still
    // exists is an unexpected code, and the user must hear of it.
    if (code != 0)
        dialog->showErrorAlert(code);
}

void CoreAgentController::restoreArchive(const std::string& path)
{
    const std::shared_ptr<ArchiveVaultProgressDialogController> dialog =
        ArchiveVaultProgressDialogController::create(shared_from_this(), true);
    dialog->setUnarchiving(true);
    GProgressDialogViewMaker::GiveView(dialog);
    dialog->setWindowTitle(GLocalizedStrings::Get("VaultRestoreWindowTitle"));
    dialog->setTitle(GLocalizedStrings::Get("VaultRestoreProgressTitle"));
    dialog->setMessage(GLocalizedStrings::Get("VaultRestoreProgressStartMessage"));
    const auto proxy = boost::make_shared<GProgressDialogTaskProxy>(dialog, weak_from_this());
    const std::shared_ptr<OrchidraFacadeWrapper> wrapper = facadeWrapper();
    const TUInt32 code = wrapper && wrapper->data ? wrapper->data->UnArchiveVault(GFileSystemSpec(path), proxy)
                                                  : CoreErrorCodes::kNullPointer;
    if (code != 0)
        dialog->showErrorAlert(code);
}

void CoreAgentController::cancelVaultArchiver()
{
    if (const std::shared_ptr<OrchidraFacadeWrapper> wrapper = facadeWrapper())
        if (wrapper->data)
            wrapper->data->CancelVaultArchiver();
}

void CoreAgentController::destroyVaultArchiver()
{
    if (const std::shared_ptr<OrchidraFacadeWrapper> wrapper = facadeWrapper())
        if (wrapper->data)
            wrapper->data->DestroyVaultArchiver();
}

bool CoreAgentController::archiveHasInPlaceFonts(const std::string& path)
{
    bool inPlace = false;
    (void)withDataFacade([&](GOrchidraDataFacade& data)
                         { return data.ArchiveHasInPlaceFonts(GFileSystemSpec(path), inPlace); });
    return inPlace;
}
