#pragma once

// IAppDelegate: what the windows below the application's shell ask of the
// application delegate: the first-launch wizard at its end, the plug-in
// manager and the wizard's plug-ins page after a change, the login window
// after a login, the vault preferences for a vault change, the menus for
// their commands. The shell installs the delegate at start-up (GAppDelegate);
// until then Get() answers null and a caller does nothing.
//
// Main thread, except forgetConnectionThenNewMainWindow and
// reportInstalledPlugins, which any thread may call.

#include <memory>
#include <string>

#include "GSharedService.h"

class PluginInstaller;

class IAppDelegate
{
public:
    virtual ~IAppDelegate() = default;

    // The main-window gate: the wizard, the login window or the main window.
    virtual void newMainWindow() = 0;
    // Queues the gate on the main thread without waiting (logout of the
    // main window).
    virtual void forgetConnectionThenNewMainWindow() = 0;
    // The wizard ended by Cancel or Finish.
    virtual void finishedFirstLaunchWizard() = 0;
    // Tells the agent the installed plug-ins and their host programs.
    virtual void reportInstalledPlugins() = 0;
    // Closes the plug-in manager's window when it is open: the wizard's
    // plug-ins page, which does its work, has been left.
    virtual void closePluginManager() = 0;
    // The one installer of this run; null before start-up made it.
    virtual std::shared_ptr<PluginInstaller> pluginInstaller() const = 0;

    // Starts the relaunch helper for this process, then terminates.
    virtual void restartApplication() = 0;
    // Stops the agent (waits up to 15 s to connect, 600 s for the reply);
    // failures are silent.
    virtual void tellAgentToDieDieDie() = 0;
    // The normal termination (the termination messages run).
    virtual void terminate() = 0;

    // Menu commands.
    virtual void logOutTressory() = 0;
    virtual void syncFonts() = 0;
    virtual void archiveToFolder() = 0;
    virtual void restoreArchive() = 0;

    // Update checks belong to the package manager: always YES.
    static bool shouldDisableCheckForUpdates() { return true; }
};

class GAppDelegate : public GSharedService<IAppDelegate>
{
};
