#pragma once

// QtShellWindows: the windows the application delegate opens, made by the
// Qt half: the login window, the plug-in manager over the run's installer
// (its offer alert answering 1000 for Install, 1001 for the second button),
// the wizard, the preferences and the menus. The menus go on the main
// window's bar when one exists, else on a bar of their own.
//
// Main thread only.

#include <memory>

#include "ShellWindows.h"

class PluginWindowController;

class QtShellWindows : public IShellWindows
{
public:
    // The offer alert's answers as the delegate reads them.
    static constexpr int kInstallAnswer = 1000;
    static constexpr int kSecondButtonAnswer = 1001;

    std::shared_ptr<ILoginWindow> makeLoginWindow() override;
    std::shared_ptr<IPluginManagerWindow> makePluginManagerWindow(
        const std::shared_ptr<PluginInstaller>& installer) override;
    std::shared_ptr<IFirstLaunchWizard> firstLaunchWizard() override;
    std::shared_ptr<IPreferencesWindow> preferencesWindow() override;
    std::shared_ptr<IApplicationMenus> makeApplicationMenus() override;
    void closeWindowsForLogout() override;

    // The manager's controller behind a window made here (tests).
    static PluginWindowController* controllerOf(IPluginManagerWindow& window);
};
