#pragma once

// QtShellDialogs: the start-up's and the archive commands' dialogs on Qt:
// the schema dialog (Upgrade, the default; Quit, also Escape; back up
// first), the archive save panel (suffix "lumerabackup", its Cancel reading
// "Quit" at start-up) and the restore open panel. The panels are Qt's own,
// not the desktop's, so their buttons keep our texts. Each runs modally.
//
// Main thread only.

#include "AppDelegateServices.h"

class QtShellDialogs : public IShellDialogs
{
public:
    // 1 Upgrade, 2 Quit, 3 back up first.
    int runSchemaMismatchDialog() override;
    std::optional<std::string> runArchiveSavePanel(const std::string& folder, const std::string& title,
                                                   const std::string& proposedName, bool quitInsteadOfCancel) override;
    std::optional<std::string> runRestoreOpenPanel(const std::string& folder, const std::string& title) override;
};
