#pragma once

// LibraryPanePart: the base of a library pane's parts (its selection state,
// bridge notifications, name editor, set commands and menus). A part is
// made by its pane, lives as long as it and works on the pane's state; it
// names the pane's types as the pane does. Main thread only, as the pane.

#include "WorkgroupAndSetBaseController.h"

class LibraryPanePart
{
public:
    typedef WorkgroupAndSetBaseController::TItem TItem;
    typedef WorkgroupAndSetBaseController::TSets TSets;
    typedef WorkgroupAndSetBaseController::TWorkgroups TWorkgroups;
    typedef WorkgroupAndSetBaseController::TError TError;
    typedef WorkgroupAndSetBaseController::TProxyDictionary TProxyDictionary;
    typedef WorkgroupAndSetBaseController::EPaneAction EPaneAction;

    explicit LibraryPanePart(WorkgroupAndSetBaseController& pane) : mPane(pane) {}
    LibraryPanePart(const LibraryPanePart&) = delete;
    LibraryPanePart& operator=(const LibraryPanePart&) = delete;

protected:
    WorkgroupAndSetBaseController& mPane;
};
