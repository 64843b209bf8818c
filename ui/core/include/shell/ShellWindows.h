#pragma once

// ShellWindows: the windows the application delegate opens, as it sees
// them. The toolkit half builds them and hands them over through
// IShellWindows before start-up; any of them may be missing (null), and the
// delegate then skips what it would do with it: no wizard means the wizard
// is neither showing nor shown at launch, no login window means the gate's
// login paths only order the main window out, no plug-in manager means no
// plug-in prompt.
//
// Main thread only.

#include <memory>

#include "GTypes.h"

class PluginInstaller;

// The first-launch wizard (one per process).
class IFirstLaunchWizard
{
public:
    virtual ~IFirstLaunchWizard() = default;
    // YES while its window is open.
    virtual bool showing() const = 0;
    // YES when "showFirstLaunchWizard" asks for it at launch.
    virtual bool showAtLaunch() const = 0;
    // Opens the wizard at its stored page; it calls the delegate's
    // finishedFirstLaunchWizard when it ends.
    virtual void launchWithPluginInstaller(const std::shared_ptr<PluginInstaller>& installer) = 0;
};

// The account login window.
class ILoginWindow
{
public:
    virtual ~ILoginWindow() = default;
    virtual void showWindow() = 0;
    // Shows the window for a login state of the agent other than 1.
    virtual void showWindowWithLoginState(TUInt32 loginState) = 0;
    virtual void orderOut() = 0;
    virtual bool isVisible() const = 0;
};

// The plug-in manager window.
class IPluginManagerWindow
{
public:
    virtual ~IPluginManagerWindow() = default;
    // Runs the install-or-update confirmation modally: 1000 for the first
    // button (install), 1001 for the second (quit), anything else for none.
    virtual int runInstallOrUpdatePluginConfirmAlert(bool componentsNeedUpdate) = 0;
    virtual void launchWithAutoInstall(bool install) = 0;
    virtual void close() = 0;
};

// The preferences window (one per process, made on first show).
class IPreferencesWindow
{
public:
    virtual ~IPreferencesWindow() = default;
    virtual void showWindow() = 0;
    virtual void close() = 0;
};

// The application's menus; the delegate keeps them for its life. Their
// commands reach the delegate through IAppDelegate.
class IApplicationMenus
{
public:
    virtual ~IApplicationMenus() = default;
};

// The maker the toolkit half installs before start-up.
class IShellWindows
{
public:
    virtual ~IShellWindows() = default;
    virtual std::shared_ptr<ILoginWindow> makeLoginWindow() = 0;
    virtual std::shared_ptr<IPluginManagerWindow> makePluginManagerWindow(
        const std::shared_ptr<PluginInstaller>& installer) = 0;
    virtual std::shared_ptr<IFirstLaunchWizard> firstLaunchWizard() = 0;
    virtual std::shared_ptr<IPreferencesWindow> preferencesWindow() = 0;
    virtual std::shared_ptr<IApplicationMenus> makeApplicationMenus() = 0;
    // The windows a logout closes besides the main window and the plug-in
    // manager: the floating previews, the glyph windows, the activity window.
    virtual void closeWindowsForLogout() = 0;
};
