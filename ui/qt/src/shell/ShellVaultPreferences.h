#pragma once

// ShellVaultPreferences: the vault preferences of the running program, on
// the shared main window's agent bridge and Qt's panels: the controls of the
// preferences window and of the wizard's vault page, and the login view's
// create and select operations, which have no window.
//
// Main thread only.

#include <memory>
#include <string>

class QWidget;
class VaultPreferencesView;
class VaultPreferenceController;

class ShellVaultPreferences
{
public:
    static VaultPreferencesView* makeControls(QWidget* parent);
    // The preferences window makes its vault controls here.
    static void installInPreferencesWindow();
    // A controller with no view: its panels and alerts are application modal.
    static std::shared_ptr<VaultPreferenceController> makeWindowlessController();
};
