#pragma once

// ArchiveVaultProgressDialogController: the progress dialog of a vault
// archive or restore. It follows the archiver's task (through a
// GProgressDialogTaskProxy), shows each step's text, cancels through its
// agent controller, and when the task ends closes, has the archiver
// released, shows the task's error and decides what the application does:
//
// - an archive made before a database upgrade (exitWhenDone NO) that
//   succeeded runs the upgrade and lets the start-up go on; an upgrade that
//   fails shows its error and ends the process with status 1;
// - any other end (an error, a cancel, a restore, exitWhenDone) restarts
//   the application, the agent relaunched first when exitWhenDone is set.
//
// Errors are shown modally and always (unexpected codes too); a restore
// words five archiver codes its own way, and from the step that changes the
// vault path on it cannot be cancelled. A cancelled task shows nothing.
// Main thread.

#include <memory>

#include "IOperationHost.h"
#include "ProgressDialogController.h"

class ArchiveVaultProgressDialogController : public ProgressDialogController, public IProgressCancel
{
public:
    // The dialog is its own delegate; the controller stays alive with it.
    static std::shared_ptr<ArchiveVaultProgressDialogController> create(
        const std::shared_ptr<IOperationHost>& coreAgentController, bool exitWhenDone);

    unsigned declaredHooks() const override;
    void taskStarted() override;
    void taskContinuesWithCurrentValues(const GDictionaryPtr& values) override;
    void taskFinished(const GDictionaryPtr& error) override;

    void doCancel(ProgressDialogController& dialog) override;
    bool shouldCloseOnFinish(ProgressDialogController& dialog) override;

    // Any thread: shows the agent code's error (on the main thread, waiting).
    void showErrorAlert(TUInt32 code);

    const std::shared_ptr<IOperationHost>& coreAgentController() const { return mCoreAgentController; }
    bool unarchiving() const { return mUnarchiving; }
    void setUnarchiving(bool unarchiving) { mUnarchiving = unarchiving; }
    bool exitWhenDone() const { return mExitWhenDone; }
    void setExitWhenDone(bool exitWhenDone) { mExitWhenDone = exitWhenDone; }

private:
    void ShowErrorAlertNow(TUInt32 code);

    std::shared_ptr<IOperationHost> mCoreAgentController;
    bool mUnarchiving = false;
    bool mExitWhenDone = false;
};
