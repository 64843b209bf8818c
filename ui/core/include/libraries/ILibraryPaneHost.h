#pragma once

// ILibraryPaneHost: the main window as the library and smart-set panes ask
// it: which list the user worked in last, the window's state and font
// selection, the commands the panes hand over, and the panes' neighbours
// (the find editor, the info pane). Main thread only.

#include <functional>
#include <memory>
#include <vector>

#include "GDictionary.h"
#include "GTypes.h"
#include "LibraryProxies.h"
#include "QueryController.h"

class ILibraryOutlineView;
class ILibraryPaneBridge;
class PermissionsController;
class WorkgroupAndSetBaseController;

class ILibraryPaneHost
{
public:
    virtual ~ILibraryPaneHost() = default;

    virtual std::shared_ptr<ILibraryPaneBridge> paneBridge() = 0;
    virtual std::shared_ptr<PermissionsController> permissionsController() = 0;
    // The window handle sheets go on; null for none.
    virtual void* window() = 0;

    // The library-area list the user worked in last.
    virtual const ILibraryOutlineView* mostRecentWorkgroupFirstResponder() = 0;
    virtual void setMostRecentWorkgroupFirstResponder(const ILibraryOutlineView* view) = 0;
    // The library list (the smart-set pane hands the focus to it).
    virtual ILibraryOutlineView* libraryOutlineView() = 0;

    virtual void saveApplicationState() = 0;
    // The font pane's selection record, kept across a reload.
    virtual GDictionaryPtr fontPaneSelectionDictionary() = 0;
    virtual void restoreFontPaneSelection(const GDictionaryPtr& selection) = 0;
    virtual void clearFontSelectionInformation() = 0;
    virtual void updatePreviewPaneHeaderText() = 0;
    virtual void setDeleteMainMenuItemTitleToDelete() = 0;
    // Reads the libraries again; ends in the library pane's setWorkgroupContents.
    virtual void reloadWorkgroupsAndSets() = 0;
    virtual void getFontListAndDisplay() = 0;
    // The list-query thread's requests.
    virtual void addRequestToQueue(const QueryController::SRequest& request) = 0;

    virtual void activateSelectedItemsDefaultForContainer(WorkgroupAndSetBaseController& pane) = 0;
    virtual void deactivateSelectedItemsForContainer(WorkgroupAndSetBaseController& pane) = 0;
    virtual void changeActivationOfSelectedSets(const std::vector<std::shared_ptr<SetProxy>>& sets, TSInt32 mode) = 0;
    virtual void handleAddFonts(bool temporary, bool checkForSets) = 0;
    // The user's choices of overriding system fonts and conflicts.
    virtual void overrideSystemOverrideConflict(bool* overrideSystem, bool* overrideConflict) = 0;
    // The problem-fonts sheet for an add-fonts report.
    virtual void runProblemFontsSheet(const GDictionaryPtr& report) = 0;
    // A new empty set for problem fonts in the library; the callback gets it
    // once it exists. An error is shown and the callback never runs.
    virtual void createSetForProblemFonts(const std::shared_ptr<WorkgroupProxy>& library,
                                          std::function<void(const std::shared_ptr<SetProxy>&)> callback) = 0;

    // The find and smart-set editor.
    virtual void editSmartSet(const std::shared_ptr<SmartSetProxy>& smartSet) = 0;
    virtual void setFindEditorListensForSelection(bool listens) = 0;
    virtual void exitFindMode() = 0;
    // The info pane stops and starts following selections (around restores).
    virtual void setInfoPaneObserving(bool observing) = 0;
};
