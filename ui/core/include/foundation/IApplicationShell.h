#pragma once

// IApplicationShell: what the agent bridge asks of the application itself:
// launching the agent when it is not running, ending or restarting the
// application, the database upgrade, going on with start-up, and the update
// check. The program's start-up installs it. Called on any thread unless
// said otherwise.

#include "GSharedService.h"
#include "GTypes.h"

class IApplicationShell
{
public:
    virtual ~IApplicationShell() = default;

    // Starts the agent when none runs; failures are only logged.
    virtual void LaunchAgentIfNotRunning() = 0;
    // The normal termination of the application.
    virtual void Terminate() = 0;
    virtual void RestartApplication() = 0;
    // 0, or the upgrade's error code (CoreErrorCodes::kFatalError when it
    // recorded no result).
    virtual TUInt32 DoDBUpgrade() = 0;
    // Main thread: the start-up goes on after a step that waited.
    virtual void ContinueStartup() = 0;
    virtual void CheckForUpdates() = 0;
};

class GApplicationShell : public GSharedService<IApplicationShell>
{
};
