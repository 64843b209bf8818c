/*
 * Runs the list of smart sets in the library pane: it fetches them through the bridge, serves them
 * as a flat list of rows, and keeps the selection across reloads. Creating a set is asynchronous;
 * the bridge's completion and a notification can arrive in either order, and both lead to the same
 * routine, which selects the new row and opens an editor once. Change and deletion notices rebuild
 * the list, but are ignored during inline editing so that the row being edited is not replaced.
 * The flag mShouldWeSaveAndRestoreSelection is lowered while the controller itself reloads or
 * selects rows.
 */
#include "SmartSetController.h"

#include <algorithm>
#include <map>

#include "GMainThread.h"

const char* const SmartSetController::kEditableColumnIdentifier = "smartSetRow";
const char* const SmartSetController::kSelectionStatePrefsKey = "kSmartSearchState";

namespace
{
// Gives no value when the notification has no user info, no ID or a non-numeric one; callers
// decide what that means.
std::optional<TUInt32> SmartSetID(const GNotification& notification)
{
    const GDictValue* id =
        notification.userInfo ? notification.userInfo->Get("kFontFaceSmartSetChangeNotification_SmartSetID") : nullptr;
    if (!id || !id->IsNumber())
        return std::nullopt;
    return id->GetUInt32();
}
}  // namespace

SmartSetController::SmartSetController(ILibraryPaneHost* host)
    : WorkgroupAndSetBaseController(host, kEditableColumnIdentifier, kSelectionStatePrefsKey)
{
}

SmartSetController::~SmartSetController()
{
    // The observers capture this, so they are removed before any state is torn down.
    GNotificationCenter::Default().RemoveObserver(this);
    mSmartSets.clear();
    prepareToBeDeallocated();
}

void SmartSetController::awakeFromNib()
{
    WorkgroupAndSetBaseController::awakeFromNib();
    reloadSmartSets();
}

void SmartSetController::registerForNotifications()
{
    const void* sender = bridge() ? bridge()->notificationSender() : nullptr;
    GNotificationCenter& center = GNotificationCenter::Default();
    center.AddObserver(this, "Notification_NewSmartSetAddedToDatabase", sender,
                       [this](const GNotification& n) { handleSmartSetAddedToDatabaseNotification(n); });
    center.AddObserver(this, "Notification_SmartSetChanged", nullptr,
                       [this](const GNotification& n) { handleSmartSetChangedNotification(n); });
    center.AddObserver(this, "Notification_SmartSetDeleted", sender,
                       [this](const GNotification& n) { handleSmartSetDeletedNotification(n); });
    center.AddObserver(this, "Notification_WorkgroupSelected", nullptr,
                       [this](const GNotification& n) { handleSelection(n); });
    center.AddObserver(this, "Notification_SetSelected", nullptr,
                       [this](const GNotification& n) { handleSelection(n); });
}

void SmartSetController::setSmartSets(const std::vector<std::shared_ptr<SmartSetProxy>>& smartSets)
{
    mSmartSets = smartSets;
    // An empty list cannot usefully hold the focus, so the focus moves to the library list if this
    // table was the last to have it.
    if (mSmartSets.empty() && mHost && mTableView && mHost->mostRecentWorkgroupFirstResponder() == mTableView)
        if (ILibraryOutlineView* library = mHost->libraryOutlineView())
            library->makeFirstResponder();
}

// The flag is raised to true afterwards whatever it was before, so calling this inside another
// section that lowers it would end that section early.
void SmartSetController::ReloadWithoutSaving()
{
    mShouldWeSaveAndRestoreSelection = false;
    if (mTableView)
        mTableView->reloadData();
    mShouldWeSaveAndRestoreSelection = true;
}

void SmartSetController::reloadSmartSets()
{
    TError error;
    std::optional<std::vector<std::shared_ptr<SmartSetProxy>>> list;
    if (bridge())
        list = bridge()->getListOfSmartSetsWithError(&error);
    // Without a bridge or a returned list, the pane becomes empty and does not keep stale rows.
    // The error is shown after the table has been reloaded.
    setSmartSets(list.value_or(std::vector<std::shared_ptr<SmartSetProxy>>()));
    ReloadWithoutSaving();
    ShowError(error);
}

SmartSetController::TSets SmartSetController::selectedSmartSets() const
{
    TSets sets;
    for (const auto& item : selectedItems())
        if (IsKind(item, GItem::kItem_SmartSetProxy))
            sets.push_back(std::static_pointer_cast<SetProxy>(item));
    return sets;
}

std::shared_ptr<SetProxy> SmartSetController::getSmartSetProxyWithID(std::optional<TUInt32> id) const
{
    if (!id)
        return nullptr;
    for (const auto& smartSet : mSmartSets)
        if (smartSet->coreAgentID() == *id)
            return smartSet;
    return nullptr;
}

TSInt64 SmartSetController::numberOfChildrenOfItem(const GItem* item)
{
    // Only the root, passed as null, has children; a smart set is always a leaf.
    return item ? 0 : static_cast<TSInt64>(mSmartSets.size());
}

SmartSetController::TItem SmartSetController::childOfItem(TSInt64 index, const GItem* item)
{
    if (item || index < 0 || static_cast<size_t>(index) >= mSmartSets.size())
        return nullptr;
    return mSmartSets[static_cast<size_t>(index)];
}

SmartSetController::SRowPresentation SmartSetController::presentationForItem(const TItem& item)
{
    SRowPresentation row;
    if (!IsKind(item, GItem::kItem_SmartSetProxy))
        return row;
    const auto smartSet = std::static_pointer_cast<SmartSetProxy>(item);
    row.text = nameShown(item);
    row.showCount = false;
    row.image = smartSet->isLocked() ? "LockedSmartSet" : "SetPaneSetSmart";
    row.editable = shouldEditItem(item);
    row.toolTip = row.text;
    return row;
}

// Turns saved IDs into row numbers, since rows shift when sets come and go. Unreadable IDs, IDs no
// longer in the list and sets without a row are skipped, and the ordered set of rows removes
// duplicates.
void SmartSetController::restoreSmartSetSelectionStates(const GValue* ids, std::set<TSInt64>& rows) const
{
    if (!ids || !mTableView)
        return;
    std::map<TUInt32, std::shared_ptr<SmartSetProxy>> byID;
    for (const auto& smartSet : mSmartSets)
        byID.emplace(smartSet->coreAgentID(), smartSet);
    for (unsigned int i = 0; i < ids->GetCount(); ++i)
    {
        unsigned int id = 0;
        if (ids->GetULongValue(id, i) != 0)
            continue;
        const auto found = byID.find(id);
        if (found == byID.end())
            continue;
        const TSInt64 row = mTableView->rowForItem(found->second.get());
        if (row >= 0)
            rows.insert(row);
    }
}

void SmartSetController::saveAndRestoreSelection()
{
    const GValue::TreePtr state = savedSelectionState();
    if (!state || !mTableView)
        return;
    mShouldWeSaveAndRestoreSelection = false;
    std::set<TSInt64> rows;
    restoreSmartSetSelectionStates(state->GetValuePtrForKey(kSmartSetSelectedIDArrayKey), rows);
    // If none of the saved sets survives, the first row is selected, so a list with content does
    // not end up without a selection.
    if (rows.empty() && !mSmartSets.empty())
        rows.insert(0);
    mTableView->selectRowIndexes(std::vector<TSInt64>(rows.begin(), rows.end()), false);
    mShouldWeSaveAndRestoreSelection = true;
}

// Starts the creation and returns whether the request was accepted without error; the editor opens
// later. Both flags are set before the bridge is called because its completion or the notification
// may read them at once. A null set or a missing bridge gives false.
bool SmartSetController::createNewSmartSet(const std::shared_ptr<SmartSetProxy>& smartSet, bool showQueryClauses)
{
    handleCancelIfInInlineEditMode();
    mIsAddingSmartSet = true;
    mShowSmartsetQueryClausesInsteadOfInlineEditingTheName = showQueryClauses;
    TError error;
    // The completion may run after this controller is gone, so it tests this weak token before
    // touching this. It holds the smart set itself and reads the ID only when it runs.
    const std::weak_ptr<int> alive = mAlive;
    const bool added = smartSet && bridge() &&
                       bridge()->addANewSmartSet(
                           smartSet, 0,
                           [this, alive, smartSet]
                           {
                               if (alive.lock())
                                   showAddedSmartSet(smartSet->coreAgentID());
                           },
                           &error);
    refreshUserInterfaceAfterInlineEditModeFinishes();
    ShowError(error);
    return added && !error;
}

void SmartSetController::editSetOrSmartSearch()
{
    const TSets selected = selectedSmartSets();
    if (selected.size() != 1 || !bridge())
        return;
    const auto smartSet = std::static_pointer_cast<SmartSetProxy>(selected.front());
    TError error;
    // Details are loaded before the host opens its editor; on an error the editor stays closed.
    bridge()->loadSmartSetDetails(*smartSet, &error);
    if (error)
    {
        ShowError(error);
        return;
    }
    if (mHost)
        mHost->editSmartSet(smartSet);
}

// Opens the editor for a set just created and reports whether it did. It returns false for ID 0,
// for a set not yet in the list and when no creation is pending, which lets showAddedSmartSet call
// it first as a trial.
bool SmartSetController::editAddedSmartSet(TUInt32 id)
{
    const auto smartSet = id ? getSmartSetProxyWithID(id) : nullptr;
    if (!smartSet || !mIsAddingSmartSet || !mTableView)
        return false;
    mTableView->reloadItem(smartSet, true);
    // Selected before the list takes the focus: a list without a
    // selection passes the focus back to the library list, whose
    // selection would then close the new set's editor.
    const TSInt64 row = mTableView->rowForItem(smartSet.get());
    if (row >= 0)
        mTableView->selectRowIndexes({row}, false);
    if (mHost && mHost->mostRecentWorkgroupFirstResponder() != mTableView)
        mTableView->makeFirstResponder();
    if (mShowSmartsetQueryClausesInsteadOfInlineEditingTheName)
        editSetOrSmartSearch();
    else
        putItemInInlineEditMode(smartSet);
    // Ends the pending creation, so the second of the two arrivals cannot open the editor again.
    mIsAddingSmartSet = false;
    return true;
}

void SmartSetController::showAddedSmartSet(TUInt32 id)
{
    // The agent's notice of the new set may come before or after its answer.
    if (mIsInInlineEditMode || editAddedSmartSet(id))
        return;
    // The first attempt fails when the list does not contain the set yet, so the list is fetched
    // again and the attempt repeated.
    reloadSmartSets();
    restoreSelectionInformation();
    (void)editAddedSmartSet(id);
}

void SmartSetController::handleSmartSetAddedToDatabaseNotification(const GNotification& notification)
{
    // A notification without an ID becomes 0, which opens no editor but still refreshes the list.
    showAddedSmartSet(SmartSetID(notification).value_or(0));
}

void SmartSetController::handleSmartSetChangedNotification(const GNotification&)
{
    if (mIsInInlineEditMode)
        return;
    if (mHost)
        mHost->setFindEditorListensForSelection(false);
    reloadSmartSets();
    restoreSelectionInformation();
    if (mHost)
        mHost->setFindEditorListensForSelection(true);
}

void SmartSetController::handleSmartSetDeletedNotification(const GNotification& notification)
{
    if (mIsInInlineEditMode)
        return;
    const auto id = SmartSetID(notification);
    std::vector<std::shared_ptr<SmartSetProxy>> kept;
    bool found = false;
    for (const auto& smartSet : mSmartSets)
    {
        if (id && smartSet->coreAgentID() == *id)
            found = true;
        else
            kept.push_back(smartSet);
    }
    // Whichever smart set the editor showed, it closes on the next pass.
    if (found && mHost)
    {
        // The delayed block captures the host and not this, so it does not depend on the
        // controller still existing; the host must still exist when it runs.
        ILibraryPaneHost* host = mHost;
        PostDelayed([host] { host->exitFindMode(); });
    }
    setSmartSets(kept);
    ReloadWithoutSaving();
    restoreSelectionInformation();
}

void SmartSetController::handleSelection(const GNotification& notification)
{
    // Clears this list's selection when another list takes over. Its own notices are ignored, as
    // are those that come while this table is the most recent responder, since the user is then
    // working here.
    if (notification.sender == this || !mTableView || !mHost)
        return;
    if (mHost->mostRecentWorkgroupFirstResponder() == mTableView)
        return;
    // Empty selection is permitted first, so that the list is free to end up with no row selected.
    mTableView->setAllowsEmptySelection(true);
    mTableView->deselectAll();
}
