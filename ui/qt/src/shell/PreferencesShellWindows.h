#pragma once

// The windows of the preferences, the wizard, the login and the menus as
// the application delegate opens them (ShellWindows.h): the toolkit half's
// shell-windows maker hands these out.
//
// Main thread only.

#include <memory>

#include "ShellWindows.h"

class QMenuBar;

class PreferencesShellWindows
{
public:
    // The shared preferences window, made on first show.
    static std::shared_ptr<IPreferencesWindow> preferencesWindow();
    // The wizard over its Qt window (the maker installed on first use).
    static std::shared_ptr<IFirstLaunchWizard> firstLaunchWizard();
    static std::shared_ptr<ILoginWindow> makeLoginWindow();
    // The menus on the bar (a new one when null, kept by the handle; a
    // given bar stays its window's).
    static std::shared_ptr<IApplicationMenus> makeApplicationMenus(QMenuBar* bar = nullptr);
};
