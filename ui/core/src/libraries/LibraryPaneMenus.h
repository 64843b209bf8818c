#pragma once

// LibraryPaneMenus: a library pane's menu commands: whether each is enabled
// for the selection and the current library's type and rights, the title
// some take (delete or remove), and running them.

#include "LibraryPanePart.h"

class LibraryPaneMenus : public LibraryPanePart
{
public:
    using LibraryPanePart::LibraryPanePart;

    WorkgroupAndSetBaseController::SMenuValidation validateMenuItem(EPaneAction action) const;
    bool shouldEnableDeleteMenu() const;
    void performAction(EPaneAction action);
};
