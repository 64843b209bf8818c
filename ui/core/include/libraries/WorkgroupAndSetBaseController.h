#pragma once

// WorkgroupAndSetBaseController: what the library pane and the smart-set
// pane share. It is the data source and delegate of one outline list
// (ILibraryOutlineView): it keeps the pane's current library, answers
// which items are selected, tells the window what the user selected
// (only while its list is the one the user worked in last), saves the
// selection at every change and restores it after every reload, follows
// the bridge's data notifications, renames rows in place, creates and
// removes sets, and validates the pane's menu commands.
//
// Items are tested by exact class (GItem::kind): a smart set is never taken
// for a static set. While a name is edited in place every reload and every
// refresh the bridge asks for waits; the refresh at the end of the edit
// catches up. Items the bridge replaces stay alive in the deferred-release
// pool until the edit or the mouse press ends, since the list may still
// show them.
//
// The base keeps the wiring, the state and the selection queries; its parts
// beside it in src/libraries do the rest: the saved selection
// (LibraryPaneSelectionState), the bridge's notifications
// (LibraryPaneBridgeHandler), renaming in place (LibraryPaneNameEditor),
// creating and removing sets (LibraryPaneSetCommands) and the menu commands
// (LibraryPaneMenus).
//
// Saved selections are GKVTrees stored under selectionStatePrefsKey as
// their XML text. Main thread only.

#include <any>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "DeleteFromWorkgroupActionProxy.h"
#include "GDictionary.h"
#include "GKVTree.h"
#include "GNotificationCenter.h"
#include "GTypes.h"
#include "ILibraryOutlineView.h"
#include "ILibraryPaneBridge.h"
#include "ILibraryPaneHost.h"
#include "IAlertPresenter.h"
#include "LibraryProxies.h"
#include "TableTypeSelector.h"

class LibraryPaneBridgeHandler;
class LibraryPaneMenus;
class LibraryPaneNameEditor;
class LibraryPaneSelectionState;
class LibraryPaneSetCommands;

class WorkgroupAndSetBaseController : public IDeleteFromWorkgroupTarget
{
public:
    typedef std::shared_ptr<GItem> TItem;
    typedef std::vector<std::shared_ptr<SetProxy>> TSets;
    typedef std::vector<std::shared_ptr<WorkgroupProxy>> TWorkgroups;
    typedef ILibraryPaneBridge::TError TError;

    // Column identifiers of the lists.
    static const char* const kWorkgroupColumnIdentifier;   // "workgroup"
    static const char* const kActivationColumnIdentifier;  // "activation"
    static const char* const kSeparatorColumnIdentifier;   // "separator"
    // Saved-state keys.
    static const char* const kWorkgroupIDKey;
    static const char* const kWorkgroupInformationArrayKey;
    static const char* const kWorkgroupStaticSetInformationArrayKey;
    static const char* const kWorkgroupAppSetInformationArrayKey;
    static const char* const kSmartSetSelectedIDArrayKey;
    static const char* const kSetIDKey;
    static const char* const kSetIsExpandedKey;
    static const char* const kSetIsSelectedKey;
    static const char* const kSetArrayOfChildrenKey;
    static const char* const kSelectionIndexSetKey;  // "workgroup_table_selection_index_set"
    // Names are cut at this many UTF-16 units.
    static constexpr size_t kMaxNameLength = 100;
    // How often an empty selection of a list that needs one is looked at again.
    static constexpr int kEmptySelectionRetries = 20;

    // The commands the panes validate.
    enum EPaneAction
    {
        kAction_EditSetOrSmartSearch,
        kAction_ActivateSelectedSets,
        kAction_DeactivateSelectedSets,
        kAction_Delete,
        kAction_DeleteLibraryContextualMenuHandler,
        kAction_DeleteFromWorkgroup,
        kAction_AddFontsToWorkgroup,
        kAction_AddFontsToSet,
        kAction_AddFontsTemporarily,
        kAction_Other
    };
    struct SMenuValidation
    {
        bool enabled = false;
        // The localisation key of the new title; none keeps the item's.
        std::optional<std::string> titleKey;
    };
    // The modifier state of the event behind a selection change.
    struct SEventState
    {
        bool shift = false;
        bool command = false;  // Ctrl on Linux
        bool leftMouseDrag = false;
    };
    // What a row's cell shows.
    struct SRowPresentation
    {
        std::string image;
        std::string text;
        bool bold = false;
        TSInt64 count = 0;
        bool showCount = true;
        bool editable = false;
        bool showsProgress = false;
        std::string toolTip;
    };

    WorkgroupAndSetBaseController(ILibraryPaneHost* host, const std::string& editableColumnIdentifier,
                                  const std::string& selectionStatePrefsKey);
    ~WorkgroupAndSetBaseController() override;
    WorkgroupAndSetBaseController(const WorkgroupAndSetBaseController&) = delete;
    WorkgroupAndSetBaseController& operator=(const WorkgroupAndSetBaseController&) = delete;

    // ---- Wiring ----
    void setTableView(ILibraryOutlineView* view) { mTableView = view; }
    ILibraryOutlineView* tableView() const { return mTableView; }
    ILibraryPaneHost* host() const { return mHost; }
    virtual void awakeFromNib();
    virtual void registerForNotifications();
    // Once; stops observing and cancels the pane's delayed calls.
    virtual void prepareToBeDeallocated();
    bool closedDown() const { return mClosedDown; }

    std::shared_ptr<WorkgroupProxy> currentWorkgroup() const { return mCurrentWorkgroup; }
    void setCurrentWorkgroup(const std::shared_ptr<WorkgroupProxy>& workgroup) { mCurrentWorkgroup = workgroup; }
    const std::string& editableColumnIdentifier() const { return mEditableColumnIdentifier; }
    const std::string& selectionStatePrefsKey() const { return mSelectionStatePrefsKey; }
    bool isRestoringSelection() const { return mIsRestoringSelection; }
    bool isInInlineEditMode() const { return mIsInInlineEditMode; }
    // Leaving the mode empties the deferred-release pool.
    void setIsInInlineEditMode(bool editing);
    // Also YES while any mouse button is down (installed by the toolkit).
    bool isInMouseDown() const;
    // A press empties the deferred-release pool.
    void setIsInMouseDown(bool down);
    static void setMouseButtonsDownQuery(std::function<bool()> query);
    size_t deferredReleasePoolCount() const { return mDeferredReleasePool.size(); }
    bool addingANewStaticSet() const { return mAddingANewStaticSet; }
    bool itemIsCollapsing() const { return mItemIsCollapsing; }

    // ---- Hooks of the panes ----
    virtual TWorkgroups workgroupContents() const { return {}; }
    virtual std::shared_ptr<WorkgroupProxy> getWorkgroupWithID(std::optional<TUInt32>) const { return nullptr; }
    virtual std::shared_ptr<SetProxy> getSetWithID(std::optional<TUInt32>) const { return nullptr; }
    virtual std::shared_ptr<SetProxy> getSmartSetProxyWithID(std::optional<TUInt32>) const { return nullptr; }
    virtual TSInt64 localPersonalWorkgroupCount() const { return 0; }
    virtual std::vector<GValue::TreePtr> getWorkgroupStateInformation() const { return {}; }
    virtual bool setCurrentWorkgroupWithID(TUInt32) { return false; }
    virtual void selectWorkgroupWithID(TUInt32) {}
    virtual TSets selectedStaticSets() const { return {}; }
    virtual TSets selectedAppSets() const { return {}; }
    virtual TWorkgroups selectedWorkgroups() const { return {}; }
    virtual TSets selectedSmartSets() const { return {}; }
    virtual void removeSeperators() {}
    virtual void insertSeperators() {}
    virtual void reloadData() {}
    virtual void saveAndRestoreSelection() {}
    virtual void refreshCurrentProxies() {}
    virtual void clearAllSmartSetCounts() {}
    virtual void deepDeleteOfSetOrWorkgroupRequested() {}
    virtual bool canActivateOrDeactivate(bool activate, const WorkgroupProxy* workgroup) const;
    // The library pane filters selections; the smart-set pane takes every row.
    virtual bool hasSelectionFilter() const { return false; }
    virtual bool shouldSelectItem(const TItem&, const SEventState&) { return true; }

    // ---- The data source ----
    virtual TSInt64 numberOfChildrenOfItem(const GItem* item) = 0;
    virtual TItem childOfItem(TSInt64 index, const GItem* item) = 0;
    virtual bool isItemExpandable(const GItem* item) const = 0;
    virtual bool shouldExpandItem(const GItem*) const { return false; }
    virtual SRowPresentation presentationForItem(const TItem& item) = 0;
    // The row an empty selection of a list refusing one falls back to.
    TSInt64 rowForEmptySelection() const;

    // ---- Selection ----
    std::vector<TItem> selectedItems() const;
    // Exactly SetProxy or SmartSetProxy, in row order.
    TSets selectedSets() const;
    bool areItemsSelected() const { return !selectedItems().empty(); }
    std::vector<TItem> itemProxiesForSelection() const;
    bool singleWorkgroupSelected() const;
    TSets topLevelSharedSelected() const;
    TSets topLevelPrivateSelected() const;
    TSInt64 rowIndexOfSmartSet(TUInt32 smartSetID) const;
    void selectSmartSetWithIDInCurrentWorkgroup(TUInt32 smartSetID);
    TSInt64 selectRowOfSet(const TItem& item);
    void selectWorkgroup(const std::shared_ptr<WorkgroupProxy>& workgroup);
    void deselectOtherWorkgroupsAndSets();

    // ---- Counts and states ----
    void setWorkgroupFontCount(TSInt64 count, TUInt32 workgroupID);
    void setSetActivationState(TSInt32 state, TUInt32 setID);
    static TSInt64 getFontCountForSetID(TUInt32 setID, const TSets& sets);
    static std::optional<TSInt32> getActivationStateForSetID(TUInt32 setID, const TSets& sets);
    static void copySetCountsAndActivationStateToNewArray(const TSets& newSets, const TSets& oldSets);
    bool isSetInSystemWorkgroup(const SetProxy& set) const;

    // ---- Selection state ----
    void outlineViewSelectionDidChange();
    void sendSelectionNotifications();
    void saveSelectionInformation();
    void restoreSelectionInformation();
    // Sets that are exactly SetProxy count; with no id sets given, both are
    // read from the list's rows.
    std::vector<GValue::TreePtr> getSetStateInformation(const TSets& sets,
                                                        const std::set<TUInt32>* expandedIDs = nullptr,
                                                        const std::set<TUInt32>* selectedIDs = nullptr) const;
    typedef std::map<TUInt32, std::shared_ptr<SetProxy>> TProxyDictionary;
    static void proxyDictionaryForSetIDs(TProxyDictionary& dictionary, const TSets& sets);
    void restoreSetSelectionStates(const GValue* tree, bool isStatic, std::set<TSInt64>& rows,
                                   const TProxyDictionary* dictionary) const;
    virtual void restoreSmartSetSelectionStates(const GValue* ids, std::set<TSInt64>& rows) const;
    void reloadTableDataAndRestoreCurrentWorkgroupAndExpansionAndSelectionStates(bool restore);
    void reloadWorkgroupsAndSetsFromDatabaseRestoringSelectionState();
    // The saved selection; null for none.
    GValue::TreePtr savedSelectionState() const;
    void storeSelectionState(const GKVTree* state);
    void postNotificationNameIfTableIsMostRecentFirstResponder(const std::string& name, const GDictionaryPtr& userInfo);

    // ---- Notifications of the bridge ----
    void handleReloadWorkgroupsAndSetsFromDatabaseNotification(const GNotification& notification);
    void handleWorkgroupFontRelationshipChangedNotification(const GNotification& notification);
    void handleFontSetRelationshipChangedNotification(const GNotification& notification);
    void handleWorkgroupUpdatedNotification(const GNotification& notification);
    void handleRefreshUserInterfaceNotification(const GNotification& notification);
    void deferredReleaseOfObject(const GNotification& notification);

    // ---- Editing in place ----
    bool shouldEditItem(const TItem& item);
    // The name the item's row shows: one renamed here while its store is
    // pending, else the item's own.
    std::string nameShown(const TItem& item) const;
    void putItemInInlineEditMode(const TItem& item);
    // The item the lists show now for the given library, set or smart set
    // (a reload reads new proxies); null once it is gone.
    TItem itemShownFor(const TItem& item) const;
    virtual void editSetOrSmartSearch();
    void textFieldBecameActive();
    void textFieldBecameInactive();
    // The editor's value for the row's item: an empty value is refused.
    bool controlIsValidObject(const std::string& value, const TItem& item);
    void setObjectValueByItem(const std::string& value, const TItem& item);
    // Trims leading and trailing space separators and tabs (not line breaks).
    static std::string trimmedName(const std::string& value);
    void handleCancelIfInInlineEditMode();
    void cancelInlineEditModeAndRefresh(bool refresh);
    void refreshUserInterfaceAfterInlineEditModeFinishes();
    void deferredRefreshUserInterfaceAfterInlineEditModeFinishes();
    void cancelRefreshUserInterfaceAfterInlineEditModeFinishes();

    // ---- Creating and removing ----
    bool createANewStaticSet(const std::vector<TUInt32>& fontIDs);
    void createANewAppSet(const std::string& appIdentifier, const std::string& name);
    bool canCreateAppSetForWorkgroup(const WorkgroupProxy* workgroup) const;
    void handleNewSetCreated(const GNotification& notification);
    void deleteSelection();  // delete: and deleteLibraryContextualMenuHandler:
    void deleteFromWorkgroup() override;
    bool validateDeleteFromWorkgroup() override { return validateMenuItem(kAction_DeleteFromWorkgroup).enabled; }
    void deleteOfSetOrWorkgroupRequested();
    void continueDeleteSetsWithReturnCode(int returnCode);
    void doDeleteOfSets();
    // Libraries of type 3 and 10 only.
    std::optional<SAlert> createDeleteLibraryAlert(const WorkgroupProxy& workgroup) const;
    void addingOfFontsFinished(const GNotification& notification);
    // The problem-fonts sheet's answer for an add report: the add-in-place
    // button (1) adds the files again, into a new problem-fonts set.
    void errorAddingFontsWarningDidEnd(int returnCode, const GDictionaryPtr& report);
    // The library pane's second add of problem files into the set; the
    // smart-set pane has no libraries.
    virtual void addCorruptFontsToSet(const std::shared_ptr<SetProxy>& /*set*/,
                                      const std::set<std::string>& /*fontFilenames*/,
                                      const std::shared_ptr<WorkgroupProxy>& /*workgroup*/, TSInt32 /*location*/)
    {
    }

    // ---- Menus and keys ----
    SMenuValidation validateMenuItem(EPaneAction action) const;
    bool shouldEnableDeleteMenu() const;
    void performAction(EPaneAction action);
    void fontActivationToggleOnRow(TSInt64 row, bool reverseDefaultActivation);
    // Key codes: the Delete keys are swallowed; false for keys the pane does
    // not take (the list's own handling follows).
    static constexpr int kKeyCode_Delete = 51;
    static constexpr int kKeyCode_ForwardDelete = 117;
    bool keyDown(int keyCode, const std::string& characters, TUInt32 modifiers, double timeStamp);
    void typeSelect(const std::string& characters, double timeStamp);
    void reloadTypeSelectData();

protected:
    void ObserveBridge(const std::string& name, void (WorkgroupAndSetBaseController::*handler)(const GNotification&));
    void ObserveAny(const std::string& name, void (WorkgroupAndSetBaseController::*handler)(const GNotification&));
    ILibraryPaneBridge* bridge() const;
    // The current library's type; the smart-set pane's none reads 0.
    TSInt32 currentType() const;
    bool currentIsReadOnly() const;
    static bool IsKind(const TItem& item, GItem::EItemKind kind) { return item && item->kind() == kind; }
    static bool IsSetOrSmartSet(const GItem* item);
    void ShowError(const TError& error) const;
    void PostDelayed(std::function<void()> call);

    ILibraryPaneHost* mHost;
    ILibraryOutlineView* mTableView = nullptr;
    std::shared_ptr<WorkgroupProxy> mCurrentWorkgroup;
    std::string mEditableColumnIdentifier;
    std::string mSelectionStatePrefsKey;
    bool mIsRestoringSelection = false;
    bool mShouldWeSaveAndRestoreSelection = false;
    bool mAwakingFromNib = false;
    bool mItemIsCollapsing = false;
    // Looks again for the selection of a list that refills, a few times only:
    // a list left without one would otherwise keep the main thread busy.
    int mEmptySelectionRetries = 0;
    bool mCurrentlyExpandingOrCollapsingAllSets = false;
    bool mIsInInlineEditMode = false;
    bool mIsInMouseDown = false;
    std::vector<std::any> mDeferredReleasePool;
    bool mRenamedLibrary = false;
    bool mAddingANewStaticSet = false;
    bool mIsAddingSmartSet = false;
    bool mShowSmartsetQueryClausesInsteadOfInlineEditingTheName = false;
    TableTypeSelector mTypeSelector;
    bool mClosedDown = false;
    // Delayed calls aimed at the pane: a token that the pane's end drops.
    std::shared_ptr<int> mAlive = std::make_shared<int>(0);
    const void* mRefreshTarget;
    // The saved state as last stored or read: the stored text of a large
    // library list is read back only once.
    mutable GValue::TreePtr mSavedState;
    mutable bool mSavedStateKnown = false;

private:
    // The pane's parts, one job each; they work on the pane's state above.
    friend class LibraryPaneSelectionState;
    friend class LibraryPaneBridgeHandler;
    friend class LibraryPaneNameEditor;
    friend class LibraryPaneSetCommands;
    friend class LibraryPaneMenus;
    std::unique_ptr<LibraryPaneSelectionState> mSelectionState;
    std::unique_ptr<LibraryPaneBridgeHandler> mBridgeHandler;
    std::unique_ptr<LibraryPaneNameEditor> mNameEditor;
    std::unique_ptr<LibraryPaneSetCommands> mSetCommands;
    std::unique_ptr<LibraryPaneMenus> mMenus;
};
