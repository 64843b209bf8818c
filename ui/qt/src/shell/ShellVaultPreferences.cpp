/*
 * Joins the shell's vault operations to Qt's panels, either under a view with a parent widget or
 * in a bare controller. Each call makes panels of its own.
 */
#include "ShellVaultPreferences.h"

#include "QtVaultPanels.h"
#include "ShellVaultOperations.h"
#include "StandalonePreferencesWindow.h"
#include "VaultPreferencesView.h"

VaultPreferencesView* ShellVaultPreferences::makeControls(QWidget* parent)
{
    return new VaultPreferencesView(MakeShellVaultOperations(), std::make_shared<QtVaultPanels>(), parent);
}

void ShellVaultPreferences::installInPreferencesWindow()
{
    // Only the function is handed over; no view is made here.
    StandalonePreferencesWindow::setVaultControlsMaker(&makeControls);
}

std::shared_ptr<VaultPreferenceController> ShellVaultPreferences::makeWindowlessController()
{
    return std::make_shared<VaultPreferenceController>(MakeShellVaultOperations(), std::make_shared<QtVaultPanels>(),
                                                       nullptr);
}
