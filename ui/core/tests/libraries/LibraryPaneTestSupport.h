/*
 * Lets the pane code run in a test without a real list, agent or window. The view pulls its rows
 * from the pane and reports selection changes back to it, so it needs a pane, from the constructor
 * or setPane, before it can show rows. The bridge and the host turn many of their calls into short
 * strings kept in call order, which a test compares with the strings it expects. Refusals,
 * permissions and delayed answers are arranged beforehand through public fields.
 */
#pragma once

// Shared by the library and smart-set pane tests: an outline list that
// flattens the pane's data source the way a tree view does (expansion and
// selection kept by item), a bridge that records every request and answers
// from the test's settings, and a main window that records what the panes
// hand it. Items are made with the helpers at the end.

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "ILibraryOutlineView.h"
#include "ILibraryPaneBridge.h"
#include "ILibraryPaneHost.h"
#include "LibraryProxies.h"
#include "PermissionsController.h"
#include "UiTestSupport.h"
#include "WorkgroupAndSetBaseController.h"

// The rows own their items through shared pointers, while selection and expansion hold plain
// addresses that are compared and not followed. After a rebuild both sets are cut back to the
// items that still have a row.
class TestOutlineView : public ILibraryOutlineView
{
public:
    explicit TestOutlineView(WorkgroupAndSetBaseController* pane = nullptr) : mPane(pane) {}
    void setPane(WorkgroupAndSetBaseController* pane) { mPane = pane; }

    TSInt64 numberOfRows() const override { return static_cast<TSInt64>(mRows.size()); }
    TItem itemAtRow(TSInt64 row) const override
    {
        return row >= 0 && row < numberOfRows() ? mRows[static_cast<size_t>(row)] : nullptr;
    }
    TSInt64 rowForItem(const GItem* item) const override
    {
        for (size_t i = 0; i < mRows.size(); ++i)
            if (mRows[i].get() == item)
                return static_cast<TSInt64>(i);
        return -1;
    }
    // Walking the rows instead of the selected set gives ascending row numbers, whatever the order
    // of selection. Tests can therefore compare the result with a fixed list.
    std::vector<TSInt64> selectedRowIndexes() const override
    {
        std::vector<TSInt64> rows;
        for (size_t i = 0; i < mRows.size(); ++i)
            if (mSelected.count(mRows[i].get()))
                rows.push_back(static_cast<TSInt64>(i));
        return rows;
    }
    TSInt64 selectedRow() const override { return mLastSelected ? rowForItem(mLastSelected) : -1; }
    // The whole new selection is built before it is applied, so several rows cause one callback to
    // the pane. Extending row 1 with rows 2 and 5 gives three selected rows, with row 5 as the
    // last one. Rows out of range are skipped, so without extend a list of such rows acts like a
    // deselect.
    void selectRowIndexes(const std::vector<TSInt64>& rows, bool extend) override
    {
        std::set<const GItem*> next = extend ? mSelected : std::set<const GItem*>();
        const GItem* last = extend ? mLastSelected : nullptr;
        for (TSInt64 row : rows)
            if (TItem item = itemAtRow(row))
            {
                next.insert(item.get());
                last = item.get();
            }
        Change(next, last);
    }
    void deselectAll() override { Change({}, nullptr); }
    // This sets the flag and nothing else. A selection that is already empty stays so until the
    // next change or rebuild that reaches Change.
    void setAllowsEmptySelection(bool allows) override { mAllowsEmpty = allows; }
    bool allowsEmptySelection() const override { return mAllowsEmpty; }

    bool isItemExpanded(const GItem* item) const override { return mExpanded.count(item) != 0; }
    // The pane can refuse twice, by saying the item has nothing to expand or that it should not
    // open now. A refusal changes nothing and is not reported, so a test that depends on the open
    // row has to check for it.
    void expandItem(const TItem& item) override
    {
        if (item && mPane && mPane->isItemExpandable(item.get()) && mPane->shouldExpandItem(item.get()))
        {
            mExpanded.insert(item.get());
            Rebuild();
        }
    }
    void collapseItem(const TItem& item) override
    {
        // The erase tells whether the item was open, so closing a closed item does not rebuild.
        // The rebuild also forgets open items below this one: when Local is reopened, its child
        // sets appear closed.
        if (item && mExpanded.erase(item.get()))
            Rebuild();
    }
    // Selection and expansion survive for items the pane hands out again as the same objects. If
    // it makes new proxies for the same data, both are lost and the pane has to restore them.
    void reloadData() override
    {
        ++reloads;
        Rebuild();
    }
    // The whole tree is rebuilt, whichever item is named. The separate counter lets a test tell
    // this from a full reload.
    void reloadItem(const TItem&, bool) override
    {
        ++itemReloads;
        Rebuild();
    }
    void scrollRowToVisible(TSInt64) override {}
    double scrollPosition() const override { return mScroll; }
    void setScrollPosition(double position) override { mScroll = position; }
    bool isFirstResponder() const override { return firstResponder; }
    void makeFirstResponder() override { firstResponder = true; }
    void editRow(TSInt64 row, bool) override { editingRow = row; }
    bool isEditing() const override { return editingRow >= 0; }
    bool cancelEditing() override
    {
        const bool was = editingRow >= 0;
        editingRow = -1;
        return was;
    }

    // A user's click on a row, through the pane's selection filter.
    bool click(TSInt64 row, WorkgroupAndSetBaseController::SEventState event = {})
    {
        const TItem item = itemAtRow(row);
        // A row out of range is refused without asking the pane, and the filter is consulted only
        // when the pane says it has one. Calls to selectRowIndexes bypass this check, so filtering
        // has to be tested through click or shouldSelectItem.
        if (!item || (mPane->hasSelectionFilter() && !mPane->shouldSelectItem(item, event)))
            return false;
        // Shift and Ctrl both just add the clicked row; no range is filled and nothing is toggled
        // off. Shift on row 5 with row 2 selected gives rows 2 and 5, not 3 and 4.
        selectRowIndexes({row}, event.shift || event.command);
        return true;
    }
    TSInt64 rowNamed(const std::string& name) const
    {
        // The first match in row order wins when names repeat. An item under a closed parent has
        // no row and gives -1. The kind is checked before the cast because a static cast would not
        // notice a wrong type.
        for (size_t i = 0; i < mRows.size(); ++i)
        {
            const auto& item = mRows[i];
            if (item->kind() == GItem::kItem_WorkgroupProxy &&
                std::static_pointer_cast<WorkgroupProxy>(item)->name() == name)
                return static_cast<TSInt64>(i);
            if ((item->kind() == GItem::kItem_SetProxy || item->kind() == GItem::kItem_SmartSetProxy) &&
                std::static_pointer_cast<SetProxy>(item)->name() == name)
                return static_cast<TSInt64>(i);
        }
        return -1;
    }
    std::vector<std::string> selectedNames() const
    {
        std::vector<std::string> names;
        for (TSInt64 row : selectedRowIndexes())
        {
            const auto item = itemAtRow(row);
            if (item->kind() == GItem::kItem_WorkgroupProxy)
                names.push_back(std::static_pointer_cast<WorkgroupProxy>(item)->name());
            else if (item->kind() != GItem::kItem_LineSeparatorProxy)
                names.push_back(std::static_pointer_cast<SetProxy>(item)->name());
        }
        return names;
    }

    int reloads = 0;
    int itemReloads = 0;
    int selectionChanges = 0;
    bool firstResponder = false;
    // A value of -1 means that no row is being edited; isEditing and cancelEditing both rely on
    // it.
    TSInt64 editingRow = -1;

private:
    // Direct selections, deselects and losses in a rebuild all end here. That keeps the rule about
    // empty selections and the callback to the pane in one place.
    void Change(std::set<const GItem*> next, const GItem* last)
    {
        // An empty selection is replaced by the row the pane names for this purpose. With no rows
        // there is nothing to fall back on, so the selection stays empty even when empties are
        // refused.
        if (next.empty() && !mAllowsEmpty && !mRows.empty())
        {
            const TItem fallback = itemAtRow(mPane->rowForEmptySelection());
            next.insert(fallback.get());
            last = fallback.get();
        }
        // An equal selection ends here without a callback, and the last selected item also stays
        // as it was. This also stops the recursion when the pane selects the same rows again from
        // within its callback.
        if (next == mSelected)
            return;
        // The new state must be stored before the pane is called, because the pane can read the
        // selection, or change it again, during the callback.
        mSelected = next;
        mLastSelected = last;
        ++selectionChanges;
        if (mPane)
            mPane->outlineViewSelectionDidChange();
    }
    // Rows are added depth first, so an open item's children directly follow it: Local, its sets,
    // then the next library. A null parent asks for the top level. Children are requested for open
    // items only, and a null child gets no row.
    void Add(const GItem* parent)
    {
        const TSInt64 count = mPane->numberOfChildrenOfItem(parent);
        for (TSInt64 i = 0; i < count; ++i)
        {
            const TItem child = mPane->childOfItem(i, parent);
            if (!child)
                continue;
            mRows.push_back(child);
            if (mExpanded.count(child.get()))
                Add(child.get());
        }
    }
    // The rows come first, because what may stay selected or open is decided by which items now
    // have a row. Expansion is trimmed before the selection, so a callback that rebuilds again
    // finds it up to date.
    void Rebuild()
    {
        mRows.clear();
        if (mPane)
            Add(nullptr);
        std::set<const GItem*> shown;
        for (const auto& row : mRows)
            shown.insert(row.get());
        std::set<const GItem*> kept;
        for (const GItem* item : mSelected)
            if (shown.count(item))
                kept.insert(item);
        // Erasing invalidates the iterator, so the loop goes on from the one that erase returns.
        for (auto it = mExpanded.begin(); it != mExpanded.end();)
            it = shown.count(*it) ? std::next(it) : mExpanded.erase(it);
        // The pane hears of a rebuild only when a selected item has lost its row. If Alpha and
        // then Beta were selected and Beta goes, Alpha stays selected but selectedRow gives -1,
        // because the last selected item is gone.
        if (kept != mSelected)
            Change(kept, kept.count(mLastSelected) ? mLastSelected : nullptr);
    }

    WorkgroupAndSetBaseController* mPane;
    std::vector<TItem> mRows;
    std::set<const GItem*> mSelected;
    const GItem* mLastSelected = nullptr;
    std::set<const GItem*> mExpanded;
    bool mAllowsEmpty = true;
    double mScroll = 0;
};

class RecordingPaneBridge : public ILibraryPaneBridge
{
public:
    const void* notificationSender() const override { return this; }
    bool isTressoryOnline() const override { return online; }
    bool isReplicationFinished(const GDictionaryPtr& userInfo) override
    {
        return userInfo && userInfo->GetBool("finished");
    }
    void renameLibrary(const std::shared_ptr<WorkgroupProxy>& library) override
    {
        requests.push_back("renameLibrary:" + library->name());
    }
    void renameSet(const std::shared_ptr<SetProxy>& set) override { requests.push_back("renameSet:" + set->name()); }
    void renameSmartSet(SmartSetProxy& smartSet) override { requests.push_back("renameSmartSet:" + smartSet.name()); }
    // With holdCommands, the commands handed on have not run (a stopped
    // agent): what follows them waits for RunHeldCommands.
    void afterHandedOnCommands(std::function<void()> then) override
    {
        if (holdCommands)
            heldThens.push_back(std::move(then));
        else
            then();
    }
    void RunHeldCommands()
    {
        // The flag is cleared first, so a continuation that hands on further work has it run at
        // once instead of being held. Swapping the list out lets a continuation touch heldThens
        // without disturbing the loop.
        holdCommands = false;
        std::vector<std::function<void()>> thens;
        thens.swap(heldThens);
        for (const auto& then : thens)
            then();
    }
    bool addANewLibrary(const std::shared_ptr<WorkgroupProxy>& library, TSInt32, TError* error) override
    {
        const std::string name = library->name();
        // A taken name fails with its own error code and leaves failNext untouched. The request is
        // recorded all the same, so a test sees that the attempt was made.
        if (takenNames.count(name))
        {
            requests.push_back("addANewLibrary:" + name);
            if (error)
                *error = GCoreAgentError{0x09000000, "", ""};
            return false;
        }
        return Request("addANewLibrary:" + name, error);
    }
    bool deleteLibrary(const std::shared_ptr<WorkgroupProxy>& library, TError* error) override
    {
        return Request("deleteLibrary:" + library->name(), error);
    }
    // The completion function is neither kept nor run, so a test cannot rely on what would follow
    // it.
    bool addAStaticTopLevelSet(const std::shared_ptr<SetProxy>&, TUInt32 workgroupID, const std::vector<TUInt32>&,
                               std::function<void()>, TError* error) override
    {
        return Request("addAStaticTopLevelSet:" + std::to_string(workgroupID), error);
    }
    void addAppSet(const std::shared_ptr<SetProxy>& set, TUInt32) override
    {
        requests.push_back("addAppSet:" + set->name());
    }
    bool deleteSets(const TSets& sets, TError* error) override { return Request("deleteSets:" + Names(sets), error); }
    bool deepDeleteFontsAndSetsInSets(const TSets& sets, TUInt32, TError* error) override
    {
        return Request("deepDelete:" + Names(sets), error);
    }
    std::shared_ptr<SetProxy> getSetProxyWithCoreAgentID(TUInt32 setID, TUInt32, TError*) override
    {
        const auto found = setsByID.find(setID);
        return found == setsByID.end() ? nullptr : found->second;
    }
    // The name in storedNames plays the part of the stored one and overwrites whatever the proxy
    // holds, for example after a rename that failed. A library without an entry keeps its name,
    // and the call reports success either way.
    bool fillInWorkgroupInformationForWorkgroupProxy(WorkgroupProxy& library, TError*) override
    {
        requests.push_back("fillIn:" + std::to_string(library.workgroupID()));
        const auto found = storedNames.find(library.workgroupID());
        if (found != storedNames.end())
            library.setName(found->second);
        return true;
    }
    bool refreshActivatedFontsWithError(TError* error) override { return Request("refreshActivatedFonts", error); }
    // Returns the fonts missing from activeFontIDs, in the order asked: with 2 active, asking for
    // 1, 2, 3 gives 1, 3. The call is not recorded, so it does not show up in a test's list of
    // requests.
    std::vector<TUInt32> getFontIDsNotActivated(const std::vector<TUInt32>& fontIDs, TError*) override
    {
        std::vector<TUInt32> inactive;
        for (TUInt32 id : fontIDs)
            if (!activeFontIDs.count(id))
                inactive.push_back(id);
        return inactive;
    }
    bool activateFontIDs(const std::vector<TUInt32>& fontIDs, TSInt32 mode, bool, bool, TError* error) override
    {
        return Request("activateFonts:" + Ids(fontIDs) + ":" + std::to_string(mode), error);
    }
    void startFillingInOfFontProxies() override { requests.push_back("startFilling"); }
    bool addFontIdsToSet(const std::vector<TUInt32>& fontIDs, const std::shared_ptr<SetProxy>& set,
                         TError* error) override
    {
        return Request("addFontIds:" + Ids(fontIDs) + ":" + set->name(), error);
    }
    void addFontFiles(const std::vector<std::string>& paths, TUInt32 workgroupID, std::optional<TUInt32> setID,
                      TSInt32 location, bool addCorrupt, bool createTopLevelSets) override
    {
        // Two paths for library 1 with no set, location 2 and only top-level sets wanted give
        // "addFontFiles:/a.ttf,/b.ttf:1:none:2:-:topLevel". Placeholders stand in for absent
        // values, so the fields keep their places.
        std::string files;
        for (const std::string& path : paths)
            files += (files.empty() ? "" : ",") + path;
        requests.push_back("addFontFiles:" + files + ":" + std::to_string(workgroupID) + ":" +
                           (setID ? std::to_string(*setID) : "none") + ":" + std::to_string(location) + ":" +
                           (addCorrupt ? "corrupt" : "-") + ":" + (createTopLevelSets ? "topLevel" : "-"));
    }
    bool updateStaticSetsAppSetsInWorkgroup(WorkgroupProxy& library, TError* error) override
    {
        return Request("updateSets:" + std::to_string(library.workgroupID()), error);
    }
    std::optional<std::vector<std::shared_ptr<SmartSetProxy>>> getListOfSmartSetsWithError(TError*) override
    {
        requests.push_back("getListOfSmartSets");
        return smartSets;
    }
    // The callback is stored before the request is recorded and possibly refused, so smartSetAdded
    // is set after a refusal too. A second call replaces the first one's callback.
    bool addANewSmartSet(const std::shared_ptr<SmartSetProxy>& smartSet, TUInt32, std::function<void()> added,
                         TError* error) override
    {
        // Handed on: the answer comes when the test gives it.
        smartSetAdded = std::move(added);
        return Request("addANewSmartSet:" + smartSet->name(), error);
    }
    bool loadSmartSetDetails(SmartSetProxy& smartSet, TError* error) override
    {
        return Request("loadSmartSetDetails:" + smartSet.name(), error);
    }
    GDictionaryPtr getUserGlobalPermissionsWithError(TError*) override
    {
        requests.push_back("globalPermissions");
        return globalPermissions;
    }
    bool getUserWorkgroupPermissionForKey(const std::string& key, TUInt32 workgroupID, TError*) override
    {
        requests.push_back("permission:" + key);
        // Rights are held as pairs of library and key and are denied unless inserted. Granting a
        // key for library 1 says nothing about library 2.
        return grantedWorkgroupKeys.count({workgroupID, key}) != 0;
    }
    bool workgroupIsReadOnly(const WorkgroupProxy* library) override
    {
        return library && readOnly.count(library->workgroupID());
    }
    std::optional<bool> workgroupCanCollectForOutput(const WorkgroupProxy* library) override
    {
        // The unknown answer is tested first, so a library in both sets counts as not known. A
        // null library gives a plain no, not an unknown.
        if (library && notKnown.count(library->workgroupID()))
            return std::nullopt;
        return library && collectable.count(library->workgroupID());
    }

    static std::string Ids(const std::vector<TUInt32>& fontIDs)
    {
        std::string ids;
        for (TUInt32 id : fontIDs)
            ids += (ids.empty() ? "" : ",") + std::to_string(id);
        return ids;
    }
    static std::string Names(const TSets& sets)
    {
        // A comma goes in once there is text before it, so two sets give "Beta,Writer" and an
        // empty list gives an empty string. Being static, it also serves the recorders that are
        // not this bridge.
        std::string names;
        for (const auto& set : sets)
            names += (names.empty() ? "" : ",") + set->name();
        return names;
    }
    bool Request(const std::string& request, TError* error)
    {
        // Recording comes before the refusal, so a refused request is in the list as well.
        requests.push_back(request);
        // One refusal is used up per setting of failNext. A caller that passes no error pointer is
        // let through, and the refusal then waits for the next caller that does pass one.
        if (failNext && error)
        {
            failNext = false;
            *error = GCoreAgentError{0x0b000001, "refused", ""};
            return false;
        }
        return true;
    }

    std::vector<std::string> requests;
    bool failNext = false;
    bool holdCommands = false;
    std::vector<std::function<void()>> heldThens;
    bool online = true;
    std::set<std::string> takenNames;
    std::set<TUInt32> readOnly;
    std::set<TUInt32> activeFontIDs;
    std::set<TUInt32> collectable;
    // Libraries whose permissions the agent has not answered yet: writable,
    // as the controller counts them, and collecting not known.
    std::set<TUInt32> notKnown;
    std::map<TUInt32, std::string> storedNames;
    std::map<TUInt32, std::shared_ptr<SetProxy>> setsByID;
    std::set<std::pair<TUInt32, std::string>> grantedWorkgroupKeys;
    GDictionaryPtr globalPermissions = GDictionary::Make();
    std::vector<std::shared_ptr<SmartSetProxy>> smartSets;
    // The last New Smart Set's answer, for the test to give.
    std::function<void()> smartSetAdded;
};

class RecordingPaneHost : public ILibraryPaneHost
{
public:
    RecordingPaneHost() : bridge(std::make_shared<RecordingPaneBridge>()) {}

    std::shared_ptr<ILibraryPaneBridge> paneBridge() override { return bridge; }
    std::shared_ptr<PermissionsController> permissionsController() override { return permissions; }
    void* window() override { return nullptr; }
    const ILibraryOutlineView* mostRecentWorkgroupFirstResponder() override { return mostRecent; }
    void setMostRecentWorkgroupFirstResponder(const ILibraryOutlineView* view) override { mostRecent = view; }
    ILibraryOutlineView* libraryOutlineView() override { return libraryView; }
    void saveApplicationState() override { calls.push_back("saveApplicationState"); }
    GDictionaryPtr fontPaneSelectionDictionary() override { return fontSelection; }
    void restoreFontPaneSelection(const GDictionaryPtr& selection) override { restoredFontSelection = selection; }
    void clearFontSelectionInformation() override { calls.push_back("clearFontSelection"); }
    void updatePreviewPaneHeaderText() override {}
    void setDeleteMainMenuItemTitleToDelete() override {}
    // Without onReload the call is recorded and the pane keeps its old contents. A test that wants
    // changed data hands it to the pane from that function, so it arrives in the middle of the
    // reload.
    void reloadWorkgroupsAndSets() override
    {
        calls.push_back("reloadWorkgroupsAndSets");
        if (onReload)
            onReload();
    }
    void getFontListAndDisplay() override { calls.push_back("getFontListAndDisplay"); }
    // Queued requests are stored and not run, so a test can look at each one but gets no font list
    // from it.
    void addRequestToQueue(const QueryController::SRequest& request) override { queued.push_back(request); }
    void activateSelectedItemsDefaultForContainer(WorkgroupAndSetBaseController&) override
    {
        calls.push_back("activateSelected");
    }
    void deactivateSelectedItemsForContainer(WorkgroupAndSetBaseController&) override
    {
        calls.push_back("deactivateSelected");
    }
    void changeActivationOfSelectedSets(const std::vector<std::shared_ptr<SetProxy>>& sets, TSInt32 mode) override
    {
        calls.push_back("changeActivation:" + RecordingPaneBridge::Names(sets) + ":" + std::to_string(mode));
    }
    void handleAddFonts(bool, bool) override {}
    void overrideSystemOverrideConflict(bool*, bool*) override {}
    void runProblemFontsSheet(const GDictionaryPtr&) override { calls.push_back("problemFontsSheet"); }
    // Hands back a new set at once, or none when problemSetRefused.
    void createSetForProblemFonts(const std::shared_ptr<WorkgroupProxy>& library,
                                  std::function<void(const std::shared_ptr<SetProxy>&)> callback) override
    {
        calls.push_back("createSetForProblemFonts:" + (library ? library->name() : std::string()));
        if (!problemSetRefused && callback)
            callback(MakeProblemSet(library ? library->workgroupID() : 0));
    }
    // The fixed ID 77 lets a test recognise this set among those it made itself. With no library
    // the callback receives a set whose library ID is 0.
    static std::shared_ptr<SetProxy> MakeProblemSet(TUInt32 library)
    {
        auto set = std::make_shared<SetProxy>();
        set->setCoreAgentID(77);
        set->setName("Problems");
        set->setParentWorkgroupID(library);
        return set;
    }
    void editSmartSet(const std::shared_ptr<SmartSetProxy>& smartSet) override
    {
        calls.push_back("editSmartSet:" + smartSet->name());
    }
    void setFindEditorListensForSelection(bool listens) override
    {
        calls.push_back(listens ? "findListens" : "findDeaf");
    }
    void exitFindMode() override { calls.push_back("exitFindMode"); }
    void setInfoPaneObserving(bool) override {}

    std::shared_ptr<RecordingPaneBridge> bridge;
    // Declared after the bridge, so the bridge already exists when the controller is made from
    // this host.
    std::shared_ptr<PermissionsController> permissions = std::make_shared<PermissionsController>(this);
    const ILibraryOutlineView* mostRecent = nullptr;
    ILibraryOutlineView* libraryView = nullptr;
    GDictionaryPtr fontSelection = GDictionary::Make();
    GDictionaryPtr restoredFontSelection;
    std::function<void()> onReload;
    bool problemSetRefused = false;
    std::vector<std::string> calls;
    std::vector<QueryController::SRequest> queued;
};

inline std::shared_ptr<WorkgroupProxy> MakeLibrary(TUInt32 id, const std::string& name, TSInt32 type)
{
    auto library = std::make_shared<WorkgroupProxy>();
    library->setWorkgroupID(id);
    library->setName(name);
    library->setWorkgroupType(type);
    return library;
}

// Children are linked both ways, by the parent's ID on the child and by the child in the parent's
// list. The library ID is not passed down, so each child has to be made with the same library as
// its parent.
inline std::shared_ptr<SetProxy> MakeSet(TUInt32 id, const std::string& name, TUInt32 library,
                                         std::vector<std::shared_ptr<SetProxy>> children = {})
{
    auto set = std::make_shared<SetProxy>();
    set->setCoreAgentID(id);
    set->setName(name);
    set->setParentWorkgroupID(library);
    set->setLoadedFromDatabase(true);
    for (const auto& child : children)
    {
        child->setParentSetID(id);
        set->addChildSet(child);
    }
    return set;
}

inline std::shared_ptr<SmartSetProxy> MakeSmartSet(TUInt32 id, const std::string& name, bool locked = false)
{
    auto smartSet = std::make_shared<SmartSetProxy>();
    smartSet->setCoreAgentID(id);
    smartSet->setName(name);
    smartSet->setIsLocked(locked);
    smartSet->setLoadedFromDatabase(true);
    return smartSet;
}

// The corrupt-fonts check's end, as its operation posts it.
inline void PostCorruptFontsCheckDone(std::optional<TUInt32> library, std::vector<TUInt32> fontIDs)
{
    GNotification done;
    done.name = "Notification_CorruptFontsCheckDone";
    done.userInfo = GDictionary::Make();
    // Without a library the key is left out instead of being set to 0, so a receiver can tell a
    // check with no library from one that names a library. The font list is set even when it is
    // empty.
    if (library)
        done.userInfo->Set("Notification_TheWorkgroupID", GDictValue::UInt32(*library));
    std::vector<GDictValue> ids;
    for (TUInt32 id : fontIDs)
        ids.push_back(GDictValue::UInt32(id));
    done.userInfo->Set("Notification_CorruptFonts", GDictValue::Array(ids));
    GNotificationCenter::Default().Post(done);
}
