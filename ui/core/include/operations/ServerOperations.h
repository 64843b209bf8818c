#pragma once

// The operations that show the cloud account's work in the activity views:
// the upload of a library being shared, and three that the main window
// makes and feeds itself from the agent's notifications (server
// replication, switching the web-font catalogue off, downloading fonts for
// offline use). Replication and the web-font switch cannot be stopped, so
// the one-line view offers no stop button for them; a download offers one
// that does nothing. Main thread.

#include <memory>

#include "IOperationHost.h"
#include "Operation.h"
#include "ProgressDialogOperation.h"

class UploadOperation : public ProgressDialogOperation
{
public:
    void taskStarted() override;
};

class ReplicationOperation : public Operation
{
public:
    // Replication reports no offline error.
    ReplicationOperation();
    bool shouldBeAllowedToStop() const override { return false; }
    void stopOperation() override {}
};

class DisableGoogleFontsOperation : public Operation
{
public:
    bool shouldBeAllowedToStop() const override { return false; }
    void stopOperation() override {}
};

class DownloadFontsOperation : public Operation
{
public:
    void stopOperation() override {}

    // The controller that started it, not owned.
    std::shared_ptr<IOperationHost> coreAgentController() const { return mCoreAgentController.lock(); }
    void setCoreAgentController(const std::weak_ptr<IOperationHost>& controller) { mCoreAgentController = controller; }

private:
    std::weak_ptr<IOperationHost> mCoreAgentController;
};
