#pragma once

// QtVaultPanels: the vault preferences' two panels on Qt's own file dialog:
// a save panel naming a new "*.lumeravault" vault (the suffix added to a
// bare name) and a folder panel choosing one existing vault, which the
// agent bridge then judges. With a window they are sheets on it (window
// modal, answering through the completion); without one they run
// application modal.
//
// Main thread only.

#include "VaultPreferenceController.h"

class QtVaultPanels : public IVaultPanels
{
public:
    static const char* const kNewPanelName;     // "newVaultPanel"
    static const char* const kSelectPanelName;  // "selectVaultPanel"

    void beginNewVaultPanel(const std::string& folder, const std::string& name, void* window, FDone done) override;
    void beginSelectVaultPanel(const std::string& folder, const std::string& name, void* window, FDone done) override;
};
