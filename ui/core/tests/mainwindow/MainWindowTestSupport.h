/*
 * Lets controller code run without a real toolkit, panes or database by implementing their
 * interfaces in memory. Calls end up in public counters and vectors, and answers come from public
 * fields that a test fills in beforehand. Few calls feed back into later answers: switching the
 * preview mode and collapsing or expanding a pane do, while selecting a library or entering the
 * similar-font view is merely noted. The list backend guards its data with a lock because queries
 * may come from another thread; the other fakes have no lock and belong to one thread at a time.
 */
#pragma once

// Fake panes and window for the main window's tests: each records what the
// controller asked of it and answers from fields the test sets.

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "FontProxies.h"
#include "IMainWindowView.h"
#include "MainWindowPanes.h"
#include "QueryController.h"

class FakeFontPane : public IFontPane
{
public:
    // Keeps a list together with the UI state that came with it, so a test can match the two. Both
    // are shared pointers to the caller's objects, not deep copies.
    struct SShown
    {
        std::shared_ptr<const TMainWindowItemList> items;
        std::shared_ptr<const GDictionary> uiState;
    };
    void setFontsOrFamiliesToDisplay(const std::shared_ptr<const TMainWindowItemList>& items,
                                     const std::shared_ptr<const GDictionary>& uiState) override
    {
        shown.push_back({items, uiState});
    }
    void saveSelectionInformation() override { ++saves; }
    void restoreSelectionInformation() override { ++restores; }
    void resetSelectionInformation() override { ++resets; }
    // The fake does no falling back from selection to all rows: this returns rows and
    // itemProxiesForSelection returns selected, whatever the UI state says. A test that needs both
    // answers to agree has to fill both.
    TMainWindowItemList itemProxiesForSelectionOrAll(const std::shared_ptr<const GDictionary>&) override
    {
        return rows;
    }
    TMainWindowItemList itemProxiesForSelection(const std::shared_ptr<const GDictionary>&) override { return selected; }
    void updateSelectedAndTotalItemCounts() override {}
    void redrawFontTable() override { ++redraws; }
    // The fake's own address serves as its token, so it differs between live panes and can be
    // compared in a test.
    TListViewToken tableViewToken() override { return this; }
    bool showingDateAdded() override { return dateAdded; }
    bool showingAddedBy() override { return addedBy; }
    bool showingLocation() override { return location; }
    bool showingFoundry() override { return foundryShown; }
    bool showingClassification() override { return classificationShown; }
    bool sortingByFoundry() override { return foundrySorted; }
    bool sortingByClassification() override { return classificationSorted; }
    void prepareToBeDeallocated() override { ++teardowns; }

    std::vector<SShown> shown;
    TMainWindowItemList rows;
    TMainWindowItemList selected;
    // Counters rather than flags, so that a second save or a repeated teardown shows up as 2.
    int saves = 0, restores = 0, resets = 0, redraws = 0, teardowns = 0;
    bool dateAdded = false, addedBy = false, location = false;
    bool foundryShown = false, classificationShown = false, foundrySorted = false, classificationSorted = false;
};

class FakeLibraryPane : public ILibraryPane
{
public:
    TListViewToken tableViewToken() override { return this; }
    TMainWindowWorkgroupList selectedWorkgroups() override
    {
        // Counted so that a test can tell how often the selection was read, not just what was
        // answered.
        ++selectionReads;
        return selected;
    }
    std::optional<TMainWindowSetList> selectedSets() override
    {
        // The hook runs before sets is read, so it can change the answer of this very call or act
        // in the middle of the caller's work. It has to be tested first, since calling an empty
        // std::function throws.
        if (onSelectedSets)
            onSelectedSets();
        return sets;
    }
    std::shared_ptr<WorkgroupProxy> currentWorkgroup() override { return current; }
    // Noted without touching current: a test that expects the selection to take effect must set
    // current itself.
    void selectWorkgroup(const std::shared_ptr<WorkgroupProxy>& workgroup) override
    {
        selectedLibraries.push_back(workgroup);
    }
    // Searches the selected libraries, not the contents last set, so an ID that is present but not
    // selected gives null. The entries must not be null.
    std::shared_ptr<WorkgroupProxy> getWorkgroupWithID(TUInt32 id) override
    {
        for (const auto& each : selected)
            if (each->workgroupID() == id)
                return each;
        return nullptr;
    }
    void setWorkgroupContents(const TMainWindowWorkgroupList& workgroups) override
    {
        ++contents;
        lastContents = workgroups;
    }
    // The pair is stored ID first, the reverse of the parameter order.
    void setWorkgroupFontCount(TSInt64 count, TUInt32 id) override { counts.push_back({id, count}); }
    void setSetActivationState(TSInt32, TUInt32) override {}
    void processSetActivationChanges(const GDictionaryPtr&) override {}
    void reloadTableDataAndRestoreCurrentWorkgroupAndExpansionAndSelectionStates(bool) override { ++reloads; }
    void reloadWorkgroupsAndSetsFromDatabaseRestoringSelectionState() override {}
    void restoreSelectionInformation() override {}
    void errorAddingFontsWarningDidEnd(int returnCode, const GDictionaryPtr& report) override
    {
        answers.push_back({returnCode, report});
    }
    void prepareToBeDeallocated() override { ++teardowns; }

    // Builds a library with just an ID and a type, enough for lookups by ID.
    static std::shared_ptr<WorkgroupProxy> Library(TUInt32 id, TSInt32 type = 2)
    {
        auto library = std::make_shared<WorkgroupProxy>();
        library->setWorkgroupID(id);
        library->setWorkgroupType(type);
        return library;
    }

    // What selectedWorkgroups answers; selectedLibraries below holds what was passed to
    // selectWorkgroup.
    TMainWindowWorkgroupList selected;
    // Starts as a present but empty list, which is not the same answer as no value. A test resets
    // it to get the latter.
    std::optional<TMainWindowSetList> sets = TMainWindowSetList();
    std::vector<std::shared_ptr<WorkgroupProxy>> selectedLibraries;
    std::shared_ptr<WorkgroupProxy> current;
    TMainWindowWorkgroupList lastContents;
    std::vector<std::pair<TUInt32, TSInt64>> counts;
    std::vector<std::pair<int, GDictionaryPtr>> answers;
    std::function<void()> onSelectedSets;
    int contents = 0, reloads = 0, teardowns = 0, selectionReads = 0;
};

class FakeSmartSetPane : public ISmartSetPane
{
public:
    TListViewToken tableViewToken() override { return this; }
    std::optional<TMainWindowSetList> selectedSmartSets() override { return smartSets; }
    // Present but empty at the start, as for the library pane's sets.
    std::optional<TMainWindowSetList> smartSets = TMainWindowSetList();
};

// Starts out with no find under way: state none, null library and find set, and no criteria, which
// differs from an empty criteria list. The fields are independent, so a test that sets a state
// must also set the objects meant to go with it.
class FakeFindEditor : public IFindEditor
{
public:
    TSInt32 currentFindAndSmartSetUIState() override { return state; }
    std::shared_ptr<WorkgroupProxy> workgroupForFindOrSmartSetQuery() override { return library; }
    std::shared_ptr<SmartSetProxy> findSmartSetProxy() override { return find; }
    std::optional<std::vector<GDictValue>> criteriaArray() override { return criteria; }
    bool isAnimatingViews() override { return animating; }

    TSInt32 state = kUIState_None;
    std::shared_ptr<WorkgroupProxy> library;
    std::shared_ptr<SmartSetProxy> find;
    std::optional<std::vector<GDictValue>> criteria;
    bool animating = false;
};

class FakePreviewPane : public IPreviewPane
{
public:
    // Appends every list, empty ones included, so the last entry is what the pane would now show
    // and the size tells how often it was refilled.
    void setNewPreviewListFontProxies(const TMainWindowItemList& items) override { lists.push_back(items); }
    void resetSelectionInformation() override {}
    void redrawDisplayedFonts() override {}
    TMainWindowItemList itemProxiesForSelection(const std::shared_ptr<const GDictionary>&) override { return selected; }
    TListViewToken tableViewToken() override { return this; }
    void prepareToBeDeallocated() override { ++teardowns; }
    std::vector<TMainWindowItemList> lists;
    TMainWindowItemList selected;
    int teardowns = 0;
};

// The similar-font view: records "enter <id>" ("enter none") and "exit".
class FakeKinseekerPane : public IKinseekerPane
{
public:
    // Entering and exiting do not change this answer or the matched font; a test sets both fields
    // to put the view into a state.
    bool isShowingKinseeker() override { return showing; }
    bool isAnimatingViews() override { return false; }
    void exitKinseeker() override { calls.push_back("exit"); }
    void enterKinseeker(const std::shared_ptr<FontProxy>& font) override
    {
        calls.push_back(font ? "enter " + std::to_string(font->coreAgentID()) : "enter none");
    }
    std::shared_ptr<FontProxy> currentKinseeker() override { return matched; }
    // Compares IDs, not pointers, so another proxy object for the same font matches too. The kind
    // is checked before the static cast, because an item of another kind must not be read as a
    // font. A null item or no matched font gives false.
    bool currentlyMatching(const std::shared_ptr<GItem>& item) const override
    {
        return matched && item && item->kind() == GItem::kItem_FontProxy &&
               static_cast<const FontProxy&>(*item).coreAgentID() == matched->coreAgentID();
    }
    bool showing = false;
    std::shared_ptr<FontProxy> matched;
    std::vector<std::string> calls;
};

class FakePreviewConfig : public IPreviewConfig
{
public:
    TSInt32 currentPreviewMode() override { return mode; }
    // Derived from the mode, so switchPreviewModesTo also changes the answers about the preview
    // header and about printing. The thumbnails flag does not follow the mode and is set
    // separately.
    bool currentModeIsWebPreview() override { return mode == 4 || mode == 5; }
    bool currentModeUsesThumbnails() override { return thumbnails; }
    bool currentModeShowsPreviewHeader() override { return !currentModeIsWebPreview(); }
    bool isAnimatingViews() override { return false; }
    void switchPreviewModesTo(TSInt32 next) override { mode = next; }
    // A fixed height, so the case of no height does not arise with this fake.
    std::optional<double> heightForControllerMainView() override { return 120.0; }
    void didShowControllerMainView() override { ++shows; }
    void didHideControllerMainView() override { ++hides; }
    bool canPrintWebPreview() override { return currentModeIsWebPreview(); }
    void printWebPreview() override { ++webPrints; }
    void prepareToBeDeallocated() override { ++teardowns; }
    TSInt32 mode = 0;
    bool thumbnails = false;
    int shows = 0, hides = 0, webPrints = 0, teardowns = 0;
};

class FakeMainWindowView : public IMainWindowView
{
public:
    // One tiling request, with its fields in the order of the call's arguments; the brace
    // initialization in tilePreviewConfigPanel relies on that order.
    struct STile
    {
        bool show;
        bool animate;
        bool swapped;
        double seconds;
    };
    void* sheetWindow() override { return nullptr; }
    void setWindowTitle(const std::string& text) override { title = text; }
    void showAndMakeMain() override { ++showings; }
    void closeWindow() override { ++closes; }
    bool isMainSplitAnimatingOrDragging() override { return dragging; }
    bool isFontSplitAnimatingOrDragging() override { return false; }
    bool isEventTracking() override { return false; }
    bool isShiftKeyDown() override { return shift; }
    bool isPreviewPaneCollapsed() override { return previewCollapsed; }
    bool isFontListCollapsed() override { return listCollapsed; }
    bool isPreviewPaneCollapsing() override { return false; }
    bool isFontListCollapsing() override { return false; }
    // Collapsing and expanding take effect at once and the two "collapsing" answers stay false, so
    // a caller never meets a half-finished animation. The argument of the collapse calls is
    // dropped.
    void expandPreviewPane() override { previewCollapsed = false; }
    void collapsePreviewPane(bool) override { previewCollapsed = true; }
    void expandFontList() override { listCollapsed = false; }
    void collapseFontList(bool) override { listCollapsed = true; }
    double fontSplitHeight() override { return height; }
    double topSplitSubviewHeight() override { return top; }
    // Takes no divider thickness off, so the two parts add up to the full height: 600 with a top
    // of 300 leaves 300.
    double bottomSplitSubviewHeight() override { return height - top; }
    // Just noted: top does not follow, so the two subview heights stay as the test set them.
    void setFontSplitDividerPosition(double position) override { divider = position; }
    double fontSplitMinDividerPosition() override { return 160.0; }
    bool isPreviewConfigPanelAnimating() override { return false; }
    void tilePreviewConfigPanel(bool show, bool animate, bool swapped, double seconds) override
    {
        tiles.push_back({show, animate, swapped, seconds});
    }
    void setPreviewHeaderText(const std::string&) override {}
    void setPreviewHeaderHidden(bool) override {}
    void setSearchFieldText(const std::string& text) override { searchText = text; }
    void setSearchFieldEnabled(bool enabled) override { searchEnabled = enabled; }
    void setSearchMenuItemChecked(const std::string& key, bool checked) override { checks[key] = checked; }
    // Unchecks the keys but keeps them in the map, so a test can still look one up and find false.
    // A key that was never set is not in the map.
    void clearSearchMenuChecks() override
    {
        for (auto& each : checks)
            each.second = false;
    }
    void setViewSegment(std::optional<int> next) override { segment = next; }
    void makeFontsTableFirstResponder() override {}
    void closeErrorSheet() override { ++errorSheetCloses; }

    std::string title;
    std::string searchText;
    // Starts enabled, so that a call disabling the field leaves a visible change.
    bool searchEnabled = true;
    std::map<std::string, bool> checks;
    std::optional<int> segment;
    std::vector<STile> tiles;
    bool dragging = false, shift = false, previewCollapsed = false, listCollapsed = false;
    double height = 600, top = 300, divider = 0;
    int showings = 0, closes = 0, errorSheetCloses = 0;
};

// A list-query backend that answers each refresh with the items the test
// set (any thread).
class FakeListBackend : public IListQueryBackend
{
public:
    // The result is copied from items while the guard is still held, so a concurrent SetItems
    // cannot change the list halfway. The query itself is ignored and the error is left untouched,
    // so the fake does not report a failure.
    CoreAgentController::TItemList listQuery(const CoreAgentController::SListQuery&,
                                             CoreAgentController::TError*) override
    {
        std::lock_guard<std::mutex> guard(lock);
        ++queries;
        return items;
    }
    TUInt32 countOfFontsInWorkgroup(TUInt32, CoreAgentController::TError*) override { return 0; }
    std::optional<TSInt32> activationStateOfSet(TUInt32, CoreAgentController::TError*) override { return 0; }
    // Changes what the next query answers; it starts no refresh itself.
    void SetItems(CoreAgentController::TItemList next)
    {
        std::lock_guard<std::mutex> guard(lock);
        items = std::move(next);
    }
    // Counts list queries alone, not the two lookups above. The lock is needed because a query may
    // be raising the count on another thread.
    int Queries()
    {
        std::lock_guard<std::mutex> guard(lock);
        return queries;
    }
    // Guards items and queries. Both are public, but while queries may be running they should be
    // reached through SetItems and Queries.
    std::mutex lock;
    CoreAgentController::TItemList items;
    int queries = 0;
};
