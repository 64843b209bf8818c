/*
 * Passes calls both ways between the main window and its panes, so that each side depends on an
 * interface and not on the other's class. A pane's request enters the host, which hands font
 * adding to the font commands and smart-set editing to the find editor. A window's request enters
 * one of the two adapters, which hands it to the pane it refers to. The host is built first and
 * given its collaborators afterwards through setters. Those links and the adapters' references own
 * nothing, so lifetimes have to be kept in order from outside.
 */
#pragma once

// The library and smart-set panes wired into the main window: the window as
// the panes ask it (MainWindowLibraryPaneHost, over the controller held
// weakly) and the panes as the window sees them (its ILibraryPane and
// ISmartSetPane). The window's assembly makes one of each. Main thread only.

#include <memory>

#include "FindAndSmartSetController.h"
#include "ILibraryPaneHost.h"
#include "MainWindowFontCommands.h"
#include "MainWindowController.h"
#include "MainWindowPanes.h"
#include "PermissionsController.h"
#include "SmartSetController.h"
#include "WorkgroupController.h"

// Until the setters have run, the list pointer is null and the requests that need the find editor
// or the font commands do nothing. This lets the host exist before those objects do.
class MainWindowLibraryPaneHost : public ILibraryPaneHost
{
public:
    explicit MainWindowLibraryPaneHost(const std::weak_ptr<MainWindowController>& window);

    // The library list (the smart-set pane hands the focus to it).
    void setLibraryOutlineView(ILibraryOutlineView* view) { mLibraryView = view; }
    // The find editor and the font commands the panes hand work to (null: none).
    void setFindEditor(FindAndSmartSetController* find) { mFind = find; }
    void setFontCommands(MainWindowFontCommands* commands) { mCommands = commands; }

    std::shared_ptr<ILibraryPaneBridge> paneBridge() override;
    std::shared_ptr<PermissionsController> permissionsController() override { return mPermissions; }
    void* window() override;
    const ILibraryOutlineView* mostRecentWorkgroupFirstResponder() override;
    void setMostRecentWorkgroupFirstResponder(const ILibraryOutlineView* view) override;
    // Null until setLibraryOutlineView has been called, so callers have to test the result.
    ILibraryOutlineView* libraryOutlineView() override { return mLibraryView; }
    void saveApplicationState() override;
    GDictionaryPtr fontPaneSelectionDictionary() override;
    void restoreFontPaneSelection(const GDictionaryPtr& selection) override;
    void clearFontSelectionInformation() override;
    void updatePreviewPaneHeaderText() override;
    void setDeleteMainMenuItemTitleToDelete() override {}
    void reloadWorkgroupsAndSets() override;
    void getFontListAndDisplay() override;
    void addRequestToQueue(const QueryController::SRequest& request) override;
    void activateSelectedItemsDefaultForContainer(WorkgroupAndSetBaseController& pane) override;
    void deactivateSelectedItemsForContainer(WorkgroupAndSetBaseController& pane) override;
    void changeActivationOfSelectedSets(const std::vector<std::shared_ptr<SetProxy>>& sets, TSInt32 mode) override;
    // Runs the same command as the window's own add actions: temporary false with checkForSets
    // true equals addFonts(), and true with true equals addFontsTemporarily(). Without font
    // commands the request is dropped and the caller gets no sign of it.
    void handleAddFonts(bool temporary, bool checkForSets) override
    {
        if (mCommands)
            mCommands->handleAddFonts(temporary, checkForSets);
    }
    void overrideSystemOverrideConflict(bool* overrideSystem, bool* overrideConflict) override;
    void runProblemFontsSheet(const GDictionaryPtr& report) override;
    void createSetForProblemFonts(const std::shared_ptr<WorkgroupProxy>& library,
                                  std::function<void(const std::shared_ptr<SetProxy>&)> callback) override;
    // Silently does nothing while no find editor is set; the caller cannot tell that from an
    // opened editor.
    void editSmartSet(const std::shared_ptr<SmartSetProxy>& smartSet) override
    {
        if (mFind)
            mFind->editSmartSet(smartSet);
    }
    // The flag is not remembered here: a value sent while no find editor is set is lost and is not
    // replayed when one arrives.
    void setFindEditorListensForSelection(bool listens) override
    {
        if (mFind)
            mFind->setShouldListenForSelectionNotifications(listens);
    }
    void exitFindMode() override
    {
        if (mFind)
            mFind->exitFindMode();
    }
    void setInfoPaneObserving(bool) override {}

private:
    // Does not keep the controller alive, so each use has to lock it and handle a null result.
    std::weak_ptr<MainWindowController> mWindow;
    std::shared_ptr<ILibraryPaneBridge> mBridge;
    // Handed out as a shared pointer, yet the controller itself keeps a bare ILibraryPaneHost
    // pointer. A copy must therefore not be used after that host is gone.
    std::shared_ptr<PermissionsController> mPermissions;
    ILibraryOutlineView* mLibraryView = nullptr;
    FindAndSmartSetController* mFind = nullptr;
    MainWindowFontCommands* mCommands = nullptr;
};

// Keeps no copy of the pane's state, so the answers it forwards are the pane's current ones. The
// pane must outlive the adapter, since a reference cannot be cleared or pointed elsewhere.
class LibraryPaneAdapter : public ILibraryPane
{
public:
    explicit LibraryPaneAdapter(WorkgroupController& pane) : mPane(pane) {}
    // Gives a modifiable pane even from a const adapter, because constness does not extend through
    // the reference member.
    WorkgroupController& pane() const { return mPane; }

    TListViewToken tableViewToken() override { return mPane.tableView(); }
    TMainWindowWorkgroupList selectedWorkgroups() override { return mPane.selectedWorkgroups(); }
    std::optional<TMainWindowSetList> selectedSets() override;
    std::shared_ptr<WorkgroupProxy> currentWorkgroup() override { return mPane.currentWorkgroup(); }
    void selectWorkgroup(const std::shared_ptr<WorkgroupProxy>& workgroup) override
    {
        mPane.selectWorkgroup(workgroup);
    }
    std::shared_ptr<WorkgroupProxy> getWorkgroupWithID(TUInt32 id) override { return mPane.getWorkgroupWithID(id); }
    void setWorkgroupContents(const TMainWindowWorkgroupList& workgroups) override
    {
        mPane.setWorkgroupContents(workgroups);
    }
    // The value comes first and the id second, here and in setSetActivationState. Both are
    // integers, so swapped arguments would still compile.
    void setWorkgroupFontCount(TSInt64 count, TUInt32 id) override { mPane.setWorkgroupFontCount(count, id); }
    void setSetActivationState(TSInt32 state, TUInt32 id) override { mPane.setSetActivationState(state, id); }
    // Set ids (decimal text) to states.
    void processSetActivationChanges(const GDictionaryPtr& userInfo) override;
    void reloadTableDataAndRestoreCurrentWorkgroupAndExpansionAndSelectionStates(bool restore) override
    {
        mPane.reloadTableDataAndRestoreCurrentWorkgroupAndExpansionAndSelectionStates(restore);
    }
    void reloadWorkgroupsAndSetsFromDatabaseRestoringSelectionState() override
    {
        mPane.reloadWorkgroupsAndSetsFromDatabaseRestoringSelectionState();
    }
    void restoreSelectionInformation() override { mPane.restoreSelectionInformation(); }
    void errorAddingFontsWarningDidEnd(int returnCode, const GDictionaryPtr& report) override
    {
        mPane.errorAddingFontsWarningDidEnd(returnCode, report);
    }
    // Has to be called explicitly while the pane still exists; destroying the adapter does not
    // trigger it.
    void prepareToBeDeallocated() override { mPane.prepareToBeDeallocated(); }

private:
    WorkgroupController& mPane;
};

// Has the same lifetime rule as LibraryPaneAdapter, with a smaller surface: the list's token, its
// selection and the teardown call.
class SmartSetPaneAdapter : public ISmartSetPane
{
public:
    explicit SmartSetPaneAdapter(SmartSetController& pane) : mPane(pane) {}

    TListViewToken tableViewToken() override { return mPane.tableView(); }
    std::optional<TMainWindowSetList> selectedSmartSets() override { return mPane.selectedSmartSets(); }
    void prepareToBeDeallocated() override { mPane.prepareToBeDeallocated(); }

private:
    SmartSetController& mPane;
};
