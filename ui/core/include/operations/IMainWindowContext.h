#pragma once

// IMainWindowContext: what the operations and the agent bridge ask of the
// main window: its window (for sheets), its libraries, its UI state, the
// user's global permissions, and the window that lists activation
// conflicts. The main window installs it once it exists; until then there is
// none, and alerts run modally. Main thread only.

#include <memory>
#include <string>
#include <vector>

#include "GDictionary.h"
#include "GSharedService.h"
#include "GTypes.h"

class WorkgroupProxy;

class IMainWindowContext
{
public:
    virtual ~IMainWindowContext() = default;

    // The window handle sheets are shown on; null when it has none.
    virtual void* GetWindow() = 0;
    virtual GDictionaryPtr uiStateDictionary() = 0;
    // The library selected in the main window, or null.
    virtual std::shared_ptr<WorkgroupProxy> currentWorkgroupIfSelected() = 0;
    // The library pane's library of that id, or null.
    virtual std::shared_ptr<WorkgroupProxy> getWorkgroupWithID(TUInt32 workgroupID) = 0;
    // NO when the key is absent.
    virtual bool userGlobalPermissionForKey(const std::string& key) = 0;
    // Fonts not activated, then fonts activated over a conflict; modal.
    virtual void showCantActivateWindowWithConflicts(const std::vector<TUInt32>& notActivated,
                                                     const std::vector<TUInt32>& activatedOverConflict) = 0;
    // The answer of the sheet saying a chosen file is not the missing font
    // of the id (0 for its default button, "locate the font again").
    virtual void fontDoesNotMatchSheetDidEnd(TUInt32 /*fontID*/, int /*returnCode*/) {}
};

class GMainWindowContext : public GSharedService<IMainWindowContext>
{
};
