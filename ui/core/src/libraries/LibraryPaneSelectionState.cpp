/*
 * Keeps the selection, expansion and current library stable across reloads and launches, and tells
 * the rest of the program what is selected. A selection change is first saved as a key-value tree,
 * written as XML to the user defaults and cached in the pane, and then announced. A reload takes
 * the saved tree aside, rebuilds the lists, puts the tree back and restores from it.
 * mIsRestoringSelection marks selection changes caused by the restore, so they don't switch
 * libraries or refresh fonts as a user's click would.
 */
#include "LibraryPaneSelectionState.h"

#include <algorithm>

#include "FontManagerAlgorithms.h"
#include "GFontManagerConstants.h"
#include "GLocalizedStrings.h"
#include "GMainThread.h"
#include "GSystemBeep.h"
#include "GUserDefaults.h"
#include "IDialogSuppression.h"
#include "LibraryPaneValues.h"
#include "OrchidraErrors.h"
#include "PermissionsController.h"
#include "TextFormatters.h"

using namespace LibraryPaneValues;

namespace
{
const char* const kRowsKey = "rows";
}  // namespace

void LibraryPaneSelectionState::postNotificationNameIfTableIsMostRecentFirstResponder(const std::string& name,
                                                                                      const GDictionaryPtr& userInfo)
{
    // Where several tables exist, only the one used last speaks, so observers don't receive
    // competing selections.
    if (!mPane.mHost || !mPane.mTableView || mPane.mHost->mostRecentWorkgroupFirstResponder() != mPane.mTableView)
        return;
    GNotification notification;
    notification.name = name;
    notification.sender = &mPane;
    notification.userInfo = userInfo;
    GNotificationCenter::Default().Post(notification);
}

// Saving comes first because it also makes the selected row's library the current one, which the
// notifications then build on.
void LibraryPaneSelectionState::outlineViewSelectionDidChange()
{
    saveSelectionInformation();
    sendSelectionNotifications();
}

void LibraryPaneSelectionState::sendSelectionNotifications()
{
    if (mPane.mClosedDown)
        return;
    const bool restoring = mPane.mIsRestoringSelection;
    const TWorkgroups workgroups = mPane.selectedWorkgroups();
    // The first selected library becomes current; with none selected the current one stays. During
    // a restore no switch is made.
    std::shared_ptr<WorkgroupProxy> follow = workgroups.empty() ? mPane.mCurrentWorkgroup : workgroups.front();
    if (follow && !restoring && follow != mPane.mCurrentWorkgroup)
        mPane.setCurrentWorkgroupWithID(follow->workgroupID());

    // While the nib is loading, the selection isn't the user's yet, so it is neither stored nor
    // announced.
    if (!mPane.mAwakingFromNib && mPane.mTableView)
    {
        GKVTree rows;
        std::vector<unsigned int> indexes;
        for (TSInt64 row : mPane.mTableView->selectedRowIndexes())
            indexes.push_back(static_cast<unsigned int>(row));
        rows.SetValueForKey(GValue(indexes), kRowsKey);
        std::string text;
        // A result of 0 means success; otherwise the previously stored rows are kept.
        if (rows.WriteToXMLText(text, false) == 0)
            GUserDefaults::Standard().SetString(WorkgroupAndSetBaseController::kSelectionIndexSetKey, text);
        mPane.clearAllSmartSetCounts();

        const TSets sets = mPane.selectedSets();
        // Libraries take precedence: with a library and a set both selected, just the library
        // notification is posted.
        if (!workgroups.empty())
        {
            if (!restoring && workgroups.front()->workgroupType() == 4 && mPane.bridge())
            {
                TError error;
                // A failure is shown to the user, yet the selection is still announced below.
                if (!mPane.bridge()->refreshActivatedFontsWithError(&error))
                    mPane.ShowError(error);
            }
            postNotificationNameIfTableIsMostRecentFirstResponder(
                "Notification_WorkgroupSelected",
                OneEntry("Notification_User_Info_SelectedWorkgroupsArray", ObjectArray(workgroups)));
        }
        else if (!sets.empty())
        {
            postNotificationNameIfTableIsMostRecentFirstResponder(
                "Notification_SetSelected", OneEntry("Notification_User_Info_SelectedSetsArray", ObjectArray(sets)));
        }
        else if (mPane.selectedSmartSets().empty() && !restoring && mPane.mItemIsCollapsing)
        {
            if (mPane.mCurrentWorkgroup)
            {
                const TUInt32 id = mPane.mCurrentWorkgroup->workgroupID();
                mPane.PostDelayed([this, id] { mPane.selectWorkgroupWithID(id); });
            }
        }
        else if (!mPane.mTableView->allowsEmptySelection() && mPane.mTableView->numberOfRows() > 0 &&
                 mPane.mEmptySelectionRetries < WorkgroupAndSetBaseController::kEmptySelectionRetries)
        {
            // A passing state while the list refills; a list without rows
            // stays empty, so the retry stops there, and so it does after
            // a few tries for a list whose rows are left unselected.
            ++mPane.mEmptySelectionRetries;
            mPane.PostDelayed([this] { sendSelectionNotifications(); });
        }
        // Any real selection gives the next empty phase its full number of retries.
        if (!workgroups.empty() || !sets.empty() || !mPane.selectedSmartSets().empty())
            mPane.mEmptySelectionRetries = 0;
    }
    // The collapse mark applies to one selection change; left set, a later empty selection would
    // be taken for a collapse.
    mPane.mItemIsCollapsing = false;
    GNotification save;
    save.name = "Notification_SaveApplicationState";
    save.sender = &mPane;
    GNotificationCenter::Default().Post(save);
}

// Builds one tree per set with its ID, expanded and selected flags, going down into children.
// Callers pass no ID sets; the recursion passes them on, so the table is scanned once. For set 5,
// expanded, with child 7 selected, the entry of 5 says expanded and not selected and holds a child
// entry 7 marked selected.
std::vector<GValue::TreePtr> LibraryPaneSelectionState::getSetStateInformation(
    const TSets& sets, const std::set<TUInt32>* expandedIDs, const std::set<TUInt32>* selectedIDs) const
{
    std::set<TUInt32> expanded;
    std::set<TUInt32> selected;
    // If either pointer is missing, both are rebuilt from the table. The locals they then point to
    // live until the whole recursion has returned.
    if (!expandedIDs || !selectedIDs)
    {
        if (mPane.mTableView)
        {
            const std::vector<TSInt64> rows = mPane.mTableView->selectedRowIndexes();
            const std::set<TSInt64> selectedRows(rows.begin(), rows.end());
            for (TSInt64 row = 0, count = mPane.mTableView->numberOfRows(); row < count; ++row)
            {
                const TItem item = mPane.mTableView->itemAtRow(row);
                // Rows of other kinds are passed over, so their IDs can't be mistaken for those of
                // sets.
                if (!mPane.IsKind(item, GItem::kItem_SetProxy))
                    continue;
                const TUInt32 id = std::static_pointer_cast<SetProxy>(item)->coreAgentID();
                if (mPane.mTableView->isItemExpanded(item.get()))
                    expanded.insert(id);
                if (selectedRows.count(row))
                    selected.insert(id);
            }
        }
        expandedIDs = &expanded;
        selectedIDs = &selected;
    }
    std::vector<GValue::TreePtr> trees;
    for (const auto& set : sets)
    {
        auto tree = boost::shared_ptr<GKVTree>(new GKVTree());
        const TUInt32 id = set->coreAgentID();
        const bool isExpanded = expandedIDs->count(id) != 0;
        tree->SetValueForKey(GValue(static_cast<unsigned int>(id)), WorkgroupAndSetBaseController::kSetIDKey);
        tree->SetValueForKey(GValue(isExpanded), WorkgroupAndSetBaseController::kSetIsExpandedKey);
        tree->SetValueForKey(GValue(selectedIDs->count(id) != 0), WorkgroupAndSetBaseController::kSetIsSelectedKey);
        const TSets children = set->children();
        // Children of a collapsed set are left out, so their state isn't remembered.
        if (isExpanded && !children.empty())
            tree->SetValueForKey(GValue(getSetStateInformation(children, expandedIDs, selectedIDs)),
                                 WorkgroupAndSetBaseController::kSetArrayOfChildrenKey);
        trees.push_back(tree);
    }
    return trees;
}

void LibraryPaneSelectionState::saveSelectionInformation()
{
    if (!mPane.mShouldWeSaveAndRestoreSelection || !mPane.mTableView)
        return;
    std::shared_ptr<WorkgroupProxy> workgroup;
    TUInt32 id = 0;
    const TItem item = mPane.mTableView->itemAtRow(mPane.mTableView->selectedRow());
    // A set leads to its parent library and a library to itself. Without such a row the ID stays 0
    // and the current library is used.
    if (mPane.IsSetOrSmartSet(item.get()))
        id = std::static_pointer_cast<SetProxy>(item)->parentWorkgroupID();
    else if (mPane.IsKind(item, GItem::kItem_WorkgroupProxy))
        id = std::static_pointer_cast<WorkgroupProxy>(item)->workgroupID();
    workgroup = id != 0 ? mPane.getWorkgroupWithID(id) : mPane.mCurrentWorkgroup;

    GKVTree state;
    // When the ID names no listed library, just the smart set IDs are saved.
    if (workgroup)
    {
        mPane.setCurrentWorkgroup(workgroup);
        TSets staticSets;
        TSets appSets;
        // Sets are gathered from all the listed libraries, not only the current one, so expansion
        // elsewhere is kept too.
        for (const auto& library : mPane.workgroupContents())
        {
            const TSets s = library->staticSetsInWorkgroup();
            staticSets.insert(staticSets.end(), s.begin(), s.end());
            const TSets a = library->appSetsInWorkgroup();
            appSets.insert(appSets.end(), a.begin(), a.end());
        }
        state.SetValueForKey(GValue(static_cast<unsigned int>(workgroup->workgroupID())),
                             WorkgroupAndSetBaseController::kWorkgroupIDKey);
        state.SetValueForKey(GValue(mPane.getWorkgroupStateInformation()),
                             WorkgroupAndSetBaseController::kWorkgroupInformationArrayKey);
        state.SetValueForKey(GValue(getSetStateInformation(staticSets)),
                             WorkgroupAndSetBaseController::kWorkgroupStaticSetInformationArrayKey);
        state.SetValueForKey(GValue(getSetStateInformation(appSets)),
                             WorkgroupAndSetBaseController::kWorkgroupAppSetInformationArrayKey);
    }
    std::vector<unsigned int> smartSetIDs;
    for (const auto& selected : mPane.selectedItems())
        if (mPane.IsKind(selected, GItem::kItem_SmartSetProxy))
            smartSetIDs.push_back(std::static_pointer_cast<SetProxy>(selected)->coreAgentID());
    // Written even when empty, so smart sets selected earlier don't come back on restore.
    state.SetValueForKey(GValue(smartSetIDs), WorkgroupAndSetBaseController::kSmartSetSelectedIDArrayKey);
    storeSelectionState(&state);
}

// Returns the cached tree, reading the defaults on first use only. The tree is shared with the
// cache, so callers must not change it.
GValue::TreePtr LibraryPaneSelectionState::savedSelectionState() const
{
    if (mPane.mSavedStateKnown)
        return mPane.mSavedState;
    // Set before reading, so a missing or unreadable value is remembered as null and not parsed
    // again on each call.
    mPane.mSavedStateKnown = true;
    GUserDefaults& defaults = GUserDefaults::Standard();
    if (!defaults.HasStoredValue(mPane.mSelectionStatePrefsKey))
        return nullptr;
    const std::string text = defaults.GetString(mPane.mSelectionStatePrefsKey);
    auto tree = boost::shared_ptr<GKVTree>(new GKVTree());
    if (text.empty() || tree->SetFromXMLBuffer(text.data(), text.size()) != 0)
        return nullptr;
    mPane.mSavedState = tree;
    return tree;
}

// Replaces both the stored text and the cache; null removes the stored value.
void LibraryPaneSelectionState::storeSelectionState(const GKVTree* state)
{
    GUserDefaults& defaults = GUserDefaults::Standard();
    mPane.mSavedStateKnown = true;
    mPane.mSavedState.reset();
    if (!state)
    {
        defaults.Remove(mPane.mSelectionStatePrefsKey);
        return;
    }
    std::string text;
    if (state->WriteToXMLText(text, false) == 0)
    {
        defaults.SetString(mPane.mSelectionStatePrefsKey, text);
        // A copy, because the caller's tree may be a local, as in saveSelectionInformation.
        mPane.mSavedState = boost::shared_ptr<GKVTree>(new GKVTree(*state));
    }
}

void LibraryPaneSelectionState::restoreSelectionInformation()
{
    if (mPane.mIsInInlineEditMode)
        return;
    // Stays set while the selection is rebuilt, so that sendSelectionNotifications can tell these
    // changes from the user's.
    mPane.mIsRestoringSelection = true;
    if (mPane.mShouldWeSaveAndRestoreSelection)
        mPane.saveAndRestoreSelection();
    mPane.mIsRestoringSelection = false;
}

// Collects the rows to select without selecting them. Saved entries are matched by ID to the
// current proxies; if entry 5 holds a selected child 7 now shown at row 3, then 3 is added.
void LibraryPaneSelectionState::restoreSetSelectionStates(const GValue* tree, bool isStatic, std::set<TSInt64>& rows,
                                                          const TProxyDictionary* dictionary) const
{
    if (!tree || !mPane.mTableView)
        return;
    TProxyDictionary made;
    // Built at the top level alone and handed down, so nested calls reuse it.
    if (!dictionary)
    {
        for (const auto& library : mPane.workgroupContents())
            mPane.proxyDictionaryForSetIDs(made,
                                           isStatic ? library->staticSetsInWorkgroup() : library->appSetsInWorkgroup());
        dictionary = &made;
    }
    for (unsigned int i = 0; i < tree->GetCount(); ++i)
    {
        GValue::TreePtr entry;
        if (tree->GetKVTreeValuePtr(entry, i) != 0 || !entry)
            continue;
        const auto id = TreeID(*entry, WorkgroupAndSetBaseController::kSetIDKey);
        const auto found = id ? dictionary->find(*id) : dictionary->end();
        // A set deleted since the save is skipped together with its saved children.
        if (found == dictionary->end())
            continue;
        if (TreeBool(*entry, WorkgroupAndSetBaseController::kSetIsSelectedKey))
        {
            const TSInt64 row = mPane.mTableView->rowForItem(found->second.get());
            // A set inside a collapsed parent has no row and can't be selected, so expansion has
            // to be restored beforehand.
            if (row >= 0)
                rows.insert(row);
        }
        // An entry without children yields a null value, which ends the recursion at the first
        // test.
        restoreSetSelectionStates(entry->GetValuePtrForKey(WorkgroupAndSetBaseController::kSetArrayOfChildrenKey),
                                  isStatic, rows, dictionary);
    }
}

void LibraryPaneSelectionState::reloadTableDataAndRestoreCurrentWorkgroupAndExpansionAndSelectionStates(bool restore)
{
    if (!mPane.mTableView)
        return;
    const double position = mPane.mTableView->scrollPosition();
    // The old rows vanish during the reload, so an empty selection is allowed until the new ones
    // are in.
    mPane.mTableView->setAllowsEmptySelection(true);
    // Taken out before new ones go in, so separators don't pile up with each reload. Both steps
    // precede reloadData, which reads the resulting list.
    mPane.removeSeperators();
    mPane.insertSeperators();
    mPane.mTableView->reloadData();
    mPane.mTableView->setAllowsEmptySelection(false);
    if (restore)
    {
        restoreSelectionInformation();
        postNotificationNameIfTableIsMostRecentFirstResponder("Notification_WorkgroupReloaded", nullptr);
    }
    // Tested again because the restore and its notification run other code in between.
    if (mPane.mTableView)
        mPane.mTableView->setScrollPosition(position);
}

void LibraryPaneSelectionState::reloadWorkgroupsAndSetsFromDatabaseRestoringSelectionState()
{
    if (mPane.mIsInInlineEditMode || !mPane.mHost)
        return;
    // Saved first, so the state taken aside below matches what is on screen.
    mPane.mHost->saveApplicationState();
    // Must be held here: reloading can change the selection and so overwrite the saved state. This
    // share also keeps the tree alive when storeSelectionState resets the cache that points to the
    // same tree.
    const GValue::TreePtr kept = savedSelectionState();
    const GDictionaryPtr fontSelection = mPane.mHost->fontPaneSelectionDictionary();
    mPane.reloadData();
    // Puts back the state from before the reload, which the restore then reads; a null state
    // clears the stored value.
    storeSelectionState(kept.get());
    restoreSelectionInformation();
    // Comes after the library selection, on which the fonts listed depend.
    mPane.mHost->restoreFontPaneSelection(fontSelection);
    postNotificationNameIfTableIsMostRecentFirstResponder("Notification_WorkgroupReloaded", nullptr);
}
