#pragma once

// MainWindowController: the one main window of the process, without its
// toolkit. It keeps the agent bridge, the list-query thread, the UI state
// of the list, the quick-search state and the layout flags; the panes
// (MainWindowPanes.h) and the window itself (IMainWindowView, built by the
// toolkit half) are handed in by the window's assembly. Every pane reaches
// the others and the bridge through it.
//
// List refresh. Every change that can alter the list ends in
// getFontListAndDisplay: the UI state is recomputed and a refresh request
// queued for the list-query thread. A result comes back on the main thread
// and is prepared on the window's serial result queue (family rows fetch
// their member fonts there); it is handed to the font pane on the main
// thread, the queue waiting, only while the UI state still equals the one
// it was prepared under. A result arriving while views move is dropped and
// asked for again 0.05 s later.
//
// Teardown (prepareToBeDeallocated) runs once, in a fixed order: panes
// first, the preview activation manager, the library pane, the query
// thread, the bridge last. From its start no result reaches a pane: each
// stage tests the tearing-down flag, the result queue drops what it still
// holds, and delayed calls aimed at the controller are cancelled (which
// also releases a result stage waiting for the main thread).
//
// Threads: main thread only, except uiStateDictionary (an atomic snapshot
// any thread may read) and the most-recent-workgroup-responder accessors
// (locked).

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "CoreAgentController.h"
#include "GDictionary.h"
#include "GNotificationCenter.h"
#include "IMainWindowContext.h"
#include "MainWindowLayout.h"
#include "MainWindowPanes.h"

class GSerialWorkQueue;
class PreviewActivationManager;
class PreviewPrinter;
class ProblemFontsWindowController;
class QueryController;
class IMainWindowView;
class IListQueryBackend;

class MainWindowController : public IMainWindowContext, public std::enable_shared_from_this<MainWindowController>
{
public:
    typedef CoreAgentController::TError TError;
    typedef std::function<void()> FBlock;
    typedef std::function<void(const std::vector<TUInt32>&, const std::vector<TUInt32>&)> FCantActivatePresenter;

    // The quick-search fields, in the menu's order.
    static const char* const kQuickSearchAllKey;             // "All"
    static const char* const kQuickSearchPostScriptNameKey;  // "PostScript Name"
    static const char* const kQuickSearchNameKey;            // "Name"
    static const char* const kQuickSearchFamilyKey;          // "Family"
    static const char* const kQuickSearchFoundryKey;         // "Foundry"
    static const char* const kQuickSearchClassificationKey;  // "Classification"
    static const char* const kQuickSearchAddedByKey;         // "Added By"
    static const char* const kQuickSearchFontTypeKey;        // "Font Type"
    static const char* const kQuickSearchKeywordKey;         // "Keyword"
    static const std::vector<const char*>& quickSearchFieldKeys();

    // User defaults of the window.
    static const char* const kPreviewConfigButtonKey;    // "PreviewConfigButtonKey"
    // The view the toolbar's control chose when the window closed: 0 both,
    // 1 the previews only, 2 the list only.
    static const char* const kViewModeKey;  // "MainWindowViewMode"
    static const char* const kPreviouslyLoggedInKey;     // "PreviouslyLoggedIn"
    static const char* const kWindowFrameSaveName;       // "vdc_windowframe_savename"
    static const char* const kFontsTableFontIDArrayKey;  // "kFontsTableFontIDArrayKey"
    static const char* const kFontsTableFamilyArrayKey;  // "kFontsTableFamilyArrayKey"
    static const char* const kForceQuerySortOrderOverrideKey;
    static const char* const kForceQuerySortAscendingOverrideKey;
    static const char* const kCurrentSortColumnKey;  // "currentSortColumn"
    static const char* const kSortIsAscendingKey;    // "sortIsAscendingKey"

    // UI-state keys the items layer does not name.
    static const char* const kFindCriteriaKey;       // "kFindCriteriaKey"
    static const char* const kShowingAddedByColumn;  // "kShowingAddedByColumn"

    // Notifications the window posts.
    static const char* const kMainWindowDoneInitializingNotification;

    // Replication notification keys.
    static const char* const kReplicationIDKey;        // "kReplicationID"
    static const char* const kReplicationModeKey;      // "ReplicationMode"
    static const char* const kReplicationMessageKey;   // "ReplicationMessage"
    static const char* const kReplicationStepKey;      // "ReplicationStep"
    static const char* const kReplicationNumStepsKey;  // "ReplicationNumSteps"
    static const char* const kReplicationErrorKey;     // "kCoreAgentNotificationErrorKey"

    enum EAttributeList
    {
        kAttributeList_Keyword,
        kAttributeList_Style,
        kAttributeList_Foundry,
        kAttributeList_Classification
    };

    // Delays of the deferred calls.
    static constexpr unsigned kViewsMovingRetryMs = 50;
    static constexpr unsigned kLayoutRetryMs = 10;

    // The process's controller: sharedInstance makes one (with a new agent
    // bridge) on first use; sharedInstanceNoCreate never makes one.
    static std::shared_ptr<MainWindowController> sharedInstance();
    static std::shared_ptr<MainWindowController> sharedInstanceNoCreate();
    // Makes the shared controller on the given bridge (the shell and tests);
    // replaces none that exists. Null bridge: a new one is made.
    static std::shared_ptr<MainWindowController> createSharedInstance(
        const std::shared_ptr<CoreAgentController>& bridge);
    // Tears the shared controller down and drops it; the next sharedInstance
    // makes a new one.
    static void prepareSharedInstanceToBeDeallocated();
    static void reloadWorkgroupsAndSetsOfSharedInstance();

    ~MainWindowController() override;
    MainWindowController(const MainWindowController&) = delete;
    MainWindowController& operator=(const MainWindowController&) = delete;

    // Keeps the bridge (makes one for null) and the helpers that need only
    // it. False when no bridge could be made; the controller then has none.
    bool setupWithCoreAgentController(const std::shared_ptr<CoreAgentController>& bridge);

    // The panes and the window, handed in by the assembly before
    // awakeFromNib; each may stay null.
    void setView(const std::shared_ptr<IMainWindowView>& view);
    void setFontPane(const std::shared_ptr<IFontPane>& pane);
    void setLibraryPane(const std::shared_ptr<ILibraryPane>& pane);
    void setSmartSetPane(const std::shared_ptr<ISmartSetPane>& pane);
    void setFindEditor(const std::shared_ptr<IFindEditor>& editor);
    void setPreviewPane(const std::shared_ptr<IPreviewPane>& pane);
    void setPreviewConfig(const std::shared_ptr<IPreviewConfig>& config);
    void setKinseekerPane(const std::shared_ptr<IKinseekerPane>& pane);
    void setInfoPane(const std::shared_ptr<IInfoPane>& pane);
    // The list queries' backend (tests); by default the bridge's.
    void setListQueryBackend(const std::shared_ptr<IListQueryBackend>& backend);
    // Shows the can't-activate window (the toolkit half installs it).
    void setCantActivatePresenter(FCantActivatePresenter presenter);
    // Closes the missing-fonts alert when its font is gone.
    void setDismissMissingFontsAlert(FBlock dismiss);

    // Assembles the window once (a re-entry does nothing) and starts the
    // first list query.
    void awakeFromNib();
    // Shows the window only for a signed-in user.
    void showWindow();
    void prepareToBeDeallocated();
    bool isTornDown() const;
    void adjustMainWindowTitleForOnlineState();

    // Accessors the panes use.
    std::shared_ptr<CoreAgentController> coreAgentController() const;
    std::shared_ptr<IMainWindowView> view() const;
    std::shared_ptr<IFontPane> fontPaneController() const;
    std::shared_ptr<ILibraryPane> workgroupController() const;
    std::shared_ptr<ISmartSetPane> smartSetController() const;
    std::shared_ptr<IFindEditor> findAndSmartSetController() const;
    std::shared_ptr<IPreviewPane> fontPreviewController() const;
    std::shared_ptr<IPreviewConfig> previewConfigController() const;
    std::shared_ptr<IKinseekerPane> kinseekerController() const;
    std::shared_ptr<IInfoPane> infoPaneController() const;
    std::shared_ptr<PreviewActivationManager> previewActivationManager() const;
    std::shared_ptr<QueryController> queryController() const;
    std::shared_ptr<ProblemFontsWindowController> problemFontsWindowController() const;
    std::shared_ptr<PreviewPrinter> previewPrinter() const;

    TMainWindowWorkgroupList selectedWorkgroups();
    std::shared_ptr<WorkgroupProxy> currentOrMostRecentWorkgroup();
    // The library pane's library while the library list had focus last;
    // null while the smart-set list had.
    std::shared_ptr<WorkgroupProxy> currentWorkgroupIfSelected() override;
    TUInt32 currentOrSmartSearchWorkgroupID();
    bool isCurrentlySelectedWorkgroupSystemWorkgroup();
    bool isReplicating() const;

    TListViewToken mostRecentWorkgroupFirstResponder() const;
    // A change of the focused list refreshes the list (on the next turn of
    // the main loop).
    void setMostRecentWorkgroupFirstResponder(TListViewToken list);
    TListViewToken mostRecentFontFirstResponder() const;
    void setMostRecentFontFirstResponder(TListViewToken list);

    // The UI state: an immutable snapshot, null before the first
    // recomputation. Any thread.
    std::shared_ptr<const GDictionary> uiStateSnapshot() const;
    void setUiStateDictionary(const std::shared_ptr<const GDictionary>& state);

    // List refresh.
    void getFontListAndDisplay();
    void recalculate_uiStateDictionary();
    void loadInWorkgroupsToDisplay();
    void reloadWorkgroupsAndSets();
    void saveApplicationState();
    void restoreApplicationState();
    void clearFontSelectionInformation();
    bool shouldReloadAfterAttributeChange();
    bool shouldReloadAfterAttributeChange(bool force, const char* quickSearchFlagsKey);
    void toggleFamilyView();
    void workgroupSelectionChanged();
    void setSelectionChanged();
    // The query thread's results (main thread).
    void fontOrFamilyQueryResult(const GDictionaryPtr& result);
    void workgroupCountQueryResult(const GDictionaryPtr& result);
    void staticSetActivationStateResultQuery(const GDictionaryPtr& result);
    // The missing font being repaired: "fontFaceID" and "path".
    GDictionaryPtr missingFontInfo() const;
    void setMissingFontInfo(const GDictionaryPtr& info);

    // Notification handlers.
    void attributeListChanged(const GNotification& notification, EAttributeList list);
    void corruptMissingFontDetected();
    void handleOnlineOfflineChange();
    void handleUserLogin();
    // The agent's similar-font indexing: progress sets the flag, the stop
    // clears it.
    void kinseekerIndexingProgress();
    void kinseekerIndexingStopped();
    bool kinseekerIndexing() const;

    // Quick search.
    std::optional<std::string> quickSearchStringValue() const;
    void setQuickSearchStringValue(const std::string& text);
    void quickSearchStringValueChanged(const std::string& text);
    void setQuickSearchIsEnabled(bool enabled);
    void quickSearchMenuItemSelected(const char* quickSearchFlagKey, bool clearState);
    GDictionaryPtr quickSearchFlagsDictionary() const;
    void setUpQuickFlagDictionary();
    // The menu's check marks from the flags (all but "All").
    void validateQuickSearchMenu();
    // Focus came to the search field (counts a quick search while empty).
    void quickSearchFieldDidBecomeFocused(bool fieldIsEmpty);

    // Layout (the split views live in the view).
    bool isAnimatingOrDraggingViews();
    bool isPreviewPaneHidden();
    bool isFontListHidden();
    bool shouldPreviewPaneRespondToChangeNotification();
    void showPreviewHeader();
    void hidePreviewHeader();
    void updatePreviewPaneHeaderText();
    void respondToShowHidePreviewConfigButton(const void* sender);
    bool showingPreviewConfigPanel() const;
    double fontPaneMinHeight();
    double fontPreviewZNSplitViewPercent();
    void setFontPreviewZNSplitViewPercent(double percent, bool hidePreviews, bool hideFontList);
    void makeFontsTableFirstResponder();
    void tileFontListAndPreview(bool show, bool animate, bool swapped);
    void previewConfigAnimationDidEnd();
    MainWindowLayout::SPanelFlags panelFlags() const;
    // "Notification_PreviewModeChanged"'s user info ("currentPreviewMode").
    void previewModeChanged(const GDictionaryPtr& userInfo);
    void showPreviews();
    void hidePreviews();
    void showFontList();
    void hideFontList();
    void segmentedControlChanged(int segment);
    // The view mode into the defaults, except in a web-preview mode (whose
    // own layout hides the list); back at the next start, without animation.
    void saveViewMode();
    void restoreViewMode();
    void updateShowHidePreviewsSegmentControlToMatchPreviewVisibility();
    void topSplitSubviewCollapsed();
    void topSplitSubviewExpanded();
    void bottomSplitSubviewCollapsed();
    void bottomSplitSubviewExpanded();
    void rightSplitSubviewCollapsed();
    void rightSplitSubviewExpanded();

    // Replication, web fonts and task errors.
    // The progress of a web-font replication found running, in its mode.
    void startReplicationOperation(TUInt32 mode);
    void replicationProgress(const GDictionaryPtr& userInfo);
    void replicationTaskFinished(const GDictionaryPtr& userInfo);
    void handleDisableGoogleFontsStarted();
    void handleDisableGoogleFontsFinished();
    void handleToggleGoogleWebFonts();
    void queueGoogleReplication();
    bool hasReplicationFinishedBlock() const;
    void handleSynchronizeWebFonts();
    void operationTaskErrorHappened(const GDictionaryPtr& userInfo);
    bool currentlyDisplayingTaskError() const;
    void didPresentErrorSheet(const GDictionaryPtr& userInfo);
    void autoDismissServerUnavailableAlert();
    bool isServerAlertTimerRunning() const;

    // A new empty set named for now in the library (or the current one);
    // the callback runs once it exists. Null on an error, which is shown.
    std::shared_ptr<SetProxy> createSetForProblemFonts(const std::shared_ptr<WorkgroupProxy>& workgroup,
                                                       CoreAgentController::FSetCallback callback);

    // IMainWindowContext
    void* GetWindow() override;
    GDictionaryPtr uiStateDictionary() override;
    std::shared_ptr<WorkgroupProxy> getWorkgroupWithID(TUInt32 workgroupID) override;
    bool userGlobalPermissionForKey(const std::string& key) override;
    void showCantActivateWindowWithConflicts(const std::vector<TUInt32>& notActivated,
                                             const std::vector<TUInt32>& activatedOverConflict) override;

    struct SState;

protected:
    MainWindowController();

private:
    static std::string FormatWithArgument(const std::string& format, const std::string& argument);
    static std::string ShortDateTimeNow();
    bool LoadWorkgroups();
    bool SmartSetsSelected();
    void setUpObservers();
    // The result stages: prepared on the result queue, shown on the main
    // thread while the queue waits.
    void PrepareResult(const GDictionaryPtr& result);
    void HandOverToMainThread(FBlock call);
    void ShowResult(const std::shared_ptr<TMainWindowItemList>& items,
                    const std::shared_ptr<const GDictionary>& uiState, bool stale, bool familyResult);
    void CheckMissingFont();
    void PresentError(const TError& error);

    std::shared_ptr<SState> mState;
    FBlock mDismissMissingFontsAlert;
    FCantActivatePresenter mCantActivatePresenter;
};
