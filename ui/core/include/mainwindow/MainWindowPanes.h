#pragma once

// The panes of the main window as MainWindowController sees them. Each pane
// controller implements its interface and is handed to the controller by
// the window's assembly (the toolkit half) before the first list query;
// tests hand in fakes. A pane that is not there yet is null, and every call
// the controller makes to it is skipped.
//
// Lists focused by the user are told apart by an opaque token (the pane's
// list view): the library pane's tableViewToken() and the smart-set pane's
// are compared with the controller's mostRecentWorkgroupFirstResponder.
//
// Main thread only. A pane keeps no strong reference to the controller: it
// reaches it through MainWindowController::sharedInstanceNoCreate() or a
// weak pointer. prepareToBeDeallocated runs once, called by the controller
// in its fixed teardown order.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "CoreAgentController.h"
#include "FontProxies.h"
#include "GDictionary.h"
#include "LibraryProxies.h"

typedef CoreAgentController::TItemList TMainWindowItemList;
typedef std::vector<std::shared_ptr<SetProxy>> TMainWindowSetList;
typedef std::vector<std::shared_ptr<WorkgroupProxy>> TMainWindowWorkgroupList;
// An opaque identity of a list view (its address); null for none.
typedef const void* TListViewToken;

// The font and family list (FontPaneController).
class IFontPane
{
public:
    virtual ~IFontPane() = default;

    // Shows the rows (null empties the list) under the UI state they were
    // queried with.
    virtual void setFontsOrFamiliesToDisplay(const std::shared_ptr<const TMainWindowItemList>& items,
                                             const std::shared_ptr<const GDictionary>& uiState) = 0;
    virtual void saveSelectionInformation() = 0;
    virtual void restoreSelectionInformation() = 0;
    virtual void resetSelectionInformation() = 0;
    // The selected rows, or every row when none is selected.
    virtual TMainWindowItemList itemProxiesForSelectionOrAll(const std::shared_ptr<const GDictionary>& uiState) = 0;
    // The selected rows only (none when nothing is selected).
    virtual TMainWindowItemList itemProxiesForSelection(const std::shared_ptr<const GDictionary>& /*uiState*/)
    {
        return {};
    }
    virtual void updateSelectedAndTotalItemCounts() = 0;
    virtual void redrawFontTable() = 0;
    // The list view's token (for mostRecentFontFirstResponder).
    virtual TListViewToken tableViewToken() = 0;

    // Optional columns, read into the UI state.
    virtual bool showingDateAdded() = 0;
    virtual bool showingAddedBy() = 0;
    virtual bool showingLocation() = 0;
    virtual bool showingFoundry() = 0;
    virtual bool showingClassification() = 0;
    virtual bool sortingByFoundry() = 0;
    virtual bool sortingByClassification() = 0;

    // The column menu's pick, forwarded by the window.
    virtual void fontColumnMenuPicked(const std::string& /*columnIdentifier*/) {}
    virtual void prepareToBeDeallocated() = 0;
};

// The library and set list (WorkgroupController).
class ILibraryPane
{
public:
    virtual ~ILibraryPane() = default;

    virtual TListViewToken tableViewToken() = 0;
    virtual TMainWindowWorkgroupList selectedWorkgroups() = 0;
    // The selected static and application sets of the current library;
    // nullopt when the pane gives no array.
    virtual std::optional<TMainWindowSetList> selectedSets() = 0;
    // The library whose fonts are listed, or null.
    virtual std::shared_ptr<WorkgroupProxy> currentWorkgroup() = 0;
    // Selects the library itself (its sets' selection goes).
    virtual void selectWorkgroup(const std::shared_ptr<WorkgroupProxy>& /*workgroup*/) {}
    virtual std::shared_ptr<WorkgroupProxy> getWorkgroupWithID(TUInt32 workgroupID) = 0;

    // A fresh list of libraries read by the window.
    virtual void setWorkgroupContents(const TMainWindowWorkgroupList& workgroups) = 0;
    virtual void setWorkgroupFontCount(TSInt64 count, TUInt32 workgroupID) = 0;
    virtual void setSetActivationState(TSInt32 state, TUInt32 setID) = 0;
    // The user info of a static-set activation change.
    virtual void processSetActivationChanges(const GDictionaryPtr& userInfo) = 0;
    virtual void reloadTableDataAndRestoreCurrentWorkgroupAndExpansionAndSelectionStates(bool restore) = 0;
    virtual void reloadWorkgroupsAndSetsFromDatabaseRestoringSelectionState() = 0;
    virtual void restoreSelectionInformation() = 0;
    // The answer of the problem-fonts sheet for an add report: 1 adds the
    // fonts in place, anything else declines.
    virtual void errorAddingFontsWarningDidEnd(int /*returnCode*/, const GDictionaryPtr& /*report*/) {}
    virtual void prepareToBeDeallocated() = 0;
};

// The smart-set list (SmartSetController).
class ISmartSetPane
{
public:
    virtual ~ISmartSetPane() = default;

    virtual TListViewToken tableViewToken() = 0;
    // The selected smart sets; nullopt when the pane gives no array.
    virtual std::optional<TMainWindowSetList> selectedSmartSets() = 0;
    virtual void prepareToBeDeallocated() {}
};

// The find bar and smart-set condition editor (FindAndSmartSetController).
class IFindEditor
{
public:
    enum EUIState
    {
        kUIState_None = 0,
        kUIState_Find = 1,
        kUIState_SmartSet = 2
    };
    virtual ~IFindEditor() = default;

    virtual TSInt32 currentFindAndSmartSetUIState() = 0;
    // The library that finds and smart sets search, or null.
    virtual std::shared_ptr<WorkgroupProxy> workgroupForFindOrSmartSetQuery() = 0;
    virtual std::shared_ptr<SmartSetProxy> findSmartSetProxy() = 0;
    // The conditions of the find in progress (criteria dictionaries); nullopt for none.
    virtual std::optional<std::vector<GDictValue>> criteriaArray() = 0;
    virtual bool isAnimatingViews() = 0;
};

// The preview list (FontPreviewController).
class IPreviewPane
{
public:
    virtual ~IPreviewPane() = default;

    virtual void setNewPreviewListFontProxies(const TMainWindowItemList& items) = 0;
    virtual void resetSelectionInformation() = 0;
    virtual void redrawDisplayedFonts() = 0;
    virtual TMainWindowItemList itemProxiesForSelection(const std::shared_ptr<const GDictionary>& uiState) = 0;
    virtual TListViewToken tableViewToken() = 0;
    virtual void prepareToBeDeallocated() = 0;
};

// The preview mode, size and text configuration (PreviewConfigController).
// Modes 0 to 3 draw previews; 4 and 5 are the web previews.
class IPreviewConfig
{
public:
    virtual ~IPreviewConfig() = default;

    virtual TSInt32 currentPreviewMode() = 0;
    virtual bool currentModeIsWebPreview() = 0;
    virtual bool currentModeUsesThumbnails() = 0;
    virtual bool currentModeShowsPreviewHeader() = 0;
    virtual bool isAnimatingViews() = 0;
    virtual void switchPreviewModesTo(TSInt32 mode) = 0;
    // From a web mode back to the text mode shown last; nothing in a text mode.
    virtual void returnToTextPreviews() {}
    // The height the configuration panel needs; nullopt when it has no opinion.
    virtual std::optional<double> heightForControllerMainView() = 0;
    virtual void didShowControllerMainView() {}
    virtual void didHideControllerMainView() {}
    virtual void showHidePreviewConfigControls(bool /*show*/, bool /*animate*/) {}
    virtual bool canPrintWebPreview() = 0;
    virtual void printWebPreview() = 0;
    virtual void prepareToBeDeallocated() = 0;
};

// The similar-font search view (KinseekerController).
class IKinseekerPane
{
public:
    virtual ~IKinseekerPane() = default;

    virtual bool isShowingKinseeker() = 0;
    virtual bool isAnimatingViews() = 0;
    virtual void exitKinseeker() = 0;
    // Opens the view for the font (null: the font it matched last).
    virtual void enterKinseeker(const std::shared_ptr<FontProxy>& /*font*/) {}
    // The matched font, null when none.
    virtual std::shared_ptr<FontProxy> currentKinseeker() { return nullptr; }
    // The panel's height while it is shown, else 0.
    virtual double currentUIHeight() { return 0; }
    // Whether the item is exactly the font the view matched.
    virtual bool currentlyMatching(const std::shared_ptr<GItem>& /*item*/) const { return false; }
};

// The info, attribute and inspiration pane (InfoPaneController and its
// attribute and info controllers, seen as one).
class IInfoPane
{
public:
    virtual ~IInfoPane() = default;

    virtual bool lustrelleShowing() = 0;
    virtual void showLustrelle() = 0;
    virtual void unloadLustrelle() = 0;
    virtual void prepareToBeDeallocated() = 0;
};
