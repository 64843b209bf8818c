/*
 * Feeds an outline table with libraries (workgroups) and the sets under them, and keeps its rows,
 * selection, expansion and name editing in step with the bridge. mContents holds the top-level
 * rows, and mCurrentWorkgroup is the library that set actions apply to. Notifications from the
 * bridge lead to a reload from the database or to a delayed refresh of one library's sets, after
 * which the saved selection is put back. Callbacks that may run later hold a weak reference to
 * mAlive and do nothing once the controller is gone. While a name is being edited inline, several
 * handlers drop their work so that the rows are not rebuilt under the editor.
 */
#include "WorkgroupController.h"

#include <algorithm>

#include "CoreErrorCodes.h"
#include "GLocalizedStrings.h"
#include "GMainThread.h"
#include "GSystemBeep.h"
#include "IDialogSuppression.h"
#include "LibraryPaneValues.h"
#include "OrchidraErrors.h"
#include "WorkgroupSetsRefreshController.h"

// The three strings are part of the stored state, not just labels. The two library keys are
// written by getWorkgroupStateInformation and read by restoreWorkgroupExpansionAndSelectionStates,
// so changing a string makes state saved under the old one unreadable.
const char* const WorkgroupController::kSelectionStatePrefsKey = "kApplicationStatePreferenceKey_v2";
const char* const WorkgroupController::kWorkgroupIsExpandedKey = "kWorkgroupIsExpandedKey";
const char* const WorkgroupController::kWorkgroupIsSelectedKey = "kWorkgroupIsSelectedKey";

namespace
{
using namespace LibraryPaneValues;

// Turns a saved array value into a list of trees. A null value gives an empty list, which also
// ends the recursion in restoreSetExpansionStates. Entries that fail to read or hold no tree are
// left out, so the result can be shorter than GetCount().
std::vector<GValue::TreePtr> Trees(const GValue* value)
{
    std::vector<GValue::TreePtr> trees;
    for (unsigned int i = 0; value && i < value->GetCount(); ++i)
    {
        GValue::TreePtr tree;
        if (value->GetKVTreeValuePtr(tree, i) == 0 && tree)
            trees.push_back(tree);
    }
    return trees;
}

// The library types a user may delete; one of them always stays.
bool IsDeletableType(TSInt32 type)
{
    return type == 3 || type == 10 || type == 11;
}
}  // namespace

// mTimerTarget is given its own address as value, a token that no other live controller shares.
// Delayed work is posted and cancelled under that token, so one controller's cancel does not name
// another's timer.
WorkgroupController::WorkgroupController(ILibraryPaneHost* host)
    : WorkgroupAndSetBaseController(host, kWorkgroupColumnIdentifier, kSelectionStatePrefsKey),
      mTimerTarget(&mTimerTarget)
{
}

WorkgroupController::~WorkgroupController()
{
    // Inside a destructor this resolves to this class's own version even if a subclass overrides
    // it. The closedDown() test there makes the call harmless when the owner has already shut the
    // controller down.
    prepareToBeDeallocated();
}

void WorkgroupController::Handle(const GNotification& notification,
                                 void (WorkgroupController::*handler)(const GNotification&))
{
    (this->*handler)(notification);
}

// The added and deleted handlers post the same notification name again with this controller as
// sender. Registering here for the bridge's own sender lets the original notice be told apart from
// that repeat. The replication, set-change and font-check notices are registered without a sender.
void WorkgroupController::registerForNotifications()
{
    WorkgroupAndSetBaseController::registerForNotifications();
    const void* sender = bridge() ? bridge()->notificationSender() : nullptr;
    GNotificationCenter& center = GNotificationCenter::Default();
    center.AddObserver(this, "Notification_WorkgroupChanged", sender,
                       [this](const GNotification& n) { handleWorkgroupUpdatedNotification(n); });
    center.AddObserver(this, "Notification_WorkgroupAdded", sender,
                       [this](const GNotification& n) { handleWorkgroupAddedNotification(n); });
    center.AddObserver(this, "Notification_WorkgroupDeleted", sender,
                       [this](const GNotification& n) { handleWorkgroupDeletedNotification(n); });
    center.AddObserver(this, "Notification_ReplicationProgress", nullptr,
                       [this](const GNotification& n) { handleReplicationProgress(n); });
    center.AddObserver(this, "Notification_ReplicationFinished", nullptr,
                       [this](const GNotification& n) { handleReplicationFinished(n); });
    center.AddObserver(this, "Notification_SetsInWorkgroupChangedNotification", nullptr,
                       [this](const GNotification& n) { handleSetsInWorkgroupChangedNotification(n); });
    center.AddObserver(this, "Notification_CorruptFontsCheckDone", nullptr,
                       [this](const GNotification& n) { corruptFontsCheckDidFinish(n); });
}

// Shuts down in a fixed order: the timer is cancelled first, then the refresher is dropped so that
// nothing can start a new set refresh, then the rows are emptied, and the base class closes after
// that.
void WorkgroupController::prepareToBeDeallocated()
{
    if (closedDown())
        return;
    if (auto mainThread = GMainThread::GetShared())
        mainThread->CancelDelayed(mTimerTarget);
    mTimerAwake = false;
    mSetsRefresher = nullptr;
    setWorkgroupContents(std::nullopt);
    mWorkgroupIDsToRefreshSets.clear();
    mReplicatingWorkgroupID.reset();
    WorkgroupAndSetBaseController::prepareToBeDeallocated();
    // Cleared last on purpose. setWorkgroupContents above makes the table reload, and the table is
    // handed raw item pointers, so the proxies behind them have to stay alive until that reload is
    // over.
    mObjectCache.clear();
}

// ---- Contents ----

void WorkgroupController::setWorkgroupContents(const std::optional<TWorkgroups>& contents)
{
    if (contents)
    {
        // Posted before mContents changes, so an observer that asks this controller for its
        // libraries during the post still gets the old ones. The new ones travel in userInfo.
        GNotification reloaded;
        reloaded.name = "Notification_WorkgroupsReloaded";
        reloaded.userInfo = OneEntry("Notification_WorkgroupsKey", ObjectArray(*contents));
        GNotificationCenter::Default().Post(reloaded);
    }
    // The library is remembered by ID, not by pointer, because the new list may hold different
    // proxy objects for the same library. It must be read before setCurrentWorkgroup(nullptr)
    // clears the member.
    const std::optional<TUInt32> remembered =
        mCurrentWorkgroup ? std::optional<TUInt32>(mCurrentWorkgroup->workgroupID()) : std::nullopt;
    setCurrentWorkgroup(nullptr);
    mContents.clear();
    if (!contents)
    {
        if (mTableView)
            mTableView->reloadData();
        return;
    }
    for (const auto& workgroup : *contents)
    {
        mContents.push_back(workgroup);
        if (remembered && workgroup->workgroupID() == *remembered)
            setCurrentWorkgroup(workgroup);
    }
    // If the remembered library is no longer in the list, or there was none, the first library
    // becomes current.
    if (!mCurrentWorkgroup && !contents->empty())
        setCurrentWorkgroup(contents->front());
    reloadTableDataAndRestoreCurrentWorkgroupAndExpansionAndSelectionStates(true);
}

WorkgroupController::TWorkgroups WorkgroupController::workgroupContents() const
{
    TWorkgroups workgroups;
    // mContents may also hold separator rows, so an index into this result need not be a table
    // row. Callers that need a row ask the table with rowForItem.
    for (const auto& item : mContents)
        if (IsKind(item, GItem::kItem_WorkgroupProxy))
            workgroups.push_back(std::static_pointer_cast<WorkgroupProxy>(item));
    return workgroups;
}

void WorkgroupController::reloadData()
{
    mObjectCache.clear();
    if (mHost)
        mHost->reloadWorkgroupsAndSets();
}

void WorkgroupController::removeSeperators()
{
    // Besides there being nothing to remove, this keeps size() - 1 in the loop from wrapping round
    // to a huge unsigned value when the list is empty.
    if (mContents.size() < 2)
        return;
    // Runs from the end so that an erase shifts just the rows already looked at. Row 0 is not
    // examined; insertSeperators places a separator below a library, so it does not put one there.
    for (size_t i = mContents.size() - 1; i >= 1; --i)
        if (mContents[i] && mContents[i]->kind() == GItem::kItem_LineSeparatorProxy)
            mContents.erase(mContents.begin() + static_cast<std::ptrdiff_t>(i));
}

// Scans from the bottom and puts a line between the ordinary libraries and the web-font ones, and
// between types 8 and 9. For types 3, 8, 9: row 2 sets typekit, row 1 gets a line after it, row 0
// gets a line after it and ends the scan, giving 3, line, 8, line, 9. Existing separators are
// passed over, not reused, so removeSeperators has to run before a repeat call.
void WorkgroupController::insertSeperators()
{
    if (mContents.size() < 2)
        return;
    bool google = false;
    bool typekit = false;
    // Row 0 is looked at too, so a single library above the web-font
    // libraries is still set apart from them.
    for (size_t i = mContents.size(); i-- > 0;)
    {
        if (!IsKind(mContents[i], GItem::kItem_WorkgroupProxy))
            continue;
        const TSInt32 type = std::static_pointer_cast<WorkgroupProxy>(mContents[i])->workgroupType();
        // Points just below row i. It is computed afresh for each row because an insert
        // invalidates vector iterators. Inserting below i leaves the rows still to be visited at
        // their old indexes.
        const auto after = mContents.begin() + static_cast<std::ptrdiff_t>(i) + 1;
        if ((type >= 0 && type <= 4) || type == 7 || type == 10 || type == 11 || type == 100)
        {
            if (google || typekit)
                mContents.insert(after, std::make_shared<LineSeparatorProxy>());
            // The lowest ordinary library marks the border, so rows above it need no line and the
            // scan ends whether or not one was inserted.
            break;
        }
        if (type == 8)
        {
            google = true;
            if (typekit)
                mContents.insert(after, std::make_shared<LineSeparatorProxy>());
        }
        else if (type == 9)
            typekit = true;
    }
}

// ---- Data source ----

void WorkgroupController::Remember(const GItem* parent, TSInt64 index, const TItem& child)
{
    auto& slot = mObjectCache[{parent, index}];
    if (slot == child)
        return;
    // The displaced item moves to a key of its own with a negative index, which childOfItem cannot
    // produce because it rejects negative indexes. With 5 entries in the cache the index is -6.
    // Each move adds an entry, so the next one gets a different number.
    if (slot)
    {
        // A different item under a reused key: keep the one handed out too.
        mObjectCache[{slot.get(), -1 - static_cast<TSInt64>(mObjectCache.size())}] = slot;
    }
    // The slot is looked up again by key instead of going through the reference, since the insert
    // above has changed the container.
    mObjectCache[{parent, index}] = child;
}

// The count must match what childOfItem can deliver: static, smart and app sets for a library,
// nested sets for a set, and the top-level rows for null. Other kinds, smart sets among them, have
// no children.
TSInt64 WorkgroupController::numberOfChildrenOfItem(const GItem* item)
{
    if (!item)
        return static_cast<TSInt64>(mContents.size());
    if (item->kind() == GItem::kItem_WorkgroupProxy)
    {
        const auto& workgroup = static_cast<const WorkgroupProxy&>(*item);
        return static_cast<TSInt64>(workgroup.staticSetsInWorkgroup().size() + workgroup.smartSetsInWorkgroup().size() +
                                    workgroup.appSetsInWorkgroup().size());
    }
    if (item->kind() == GItem::kItem_SetProxy)
        return static_cast<TSInt64>(static_cast<const SetProxy&>(*item).children().size());
    return 0;
}

WorkgroupController::TItem WorkgroupController::childOfItem(TSInt64 index, const GItem* item)
{
    TItem child;
    if (index < 0)
        return child;
    const size_t at = static_cast<size_t>(index);
    if (!item)
    {
        if (at < mContents.size())
            child = mContents[at];
    }
    else if (item->kind() == GItem::kItem_WorkgroupProxy)
    {
        // The children form one run: static sets, then smart sets, then app sets. With 2 static, 1
        // smart and 3 app sets, index 4 is past the static ones, 4 - 2 = 2 is past the smart one,
        // and 4 - 2 - 1 = 1 picks the second app set. Each unsigned subtraction is reached only
        // after the test before it has ruled out a smaller index, so none can wrap.
        const auto& workgroup = static_cast<const WorkgroupProxy&>(*item);
        const TSets statics = workgroup.staticSetsInWorkgroup();
        const TSets smarts = workgroup.smartSetsInWorkgroup();
        const TSets apps = workgroup.appSetsInWorkgroup();
        if (at < statics.size())
            child = statics[at];
        else if (at - statics.size() < smarts.size())
            child = smarts[at - statics.size()];
        else if (at - statics.size() - smarts.size() < apps.size())
            child = apps[at - statics.size() - smarts.size()];
    }
    else if (item->kind() == GItem::kItem_SetProxy)
    {
        const TSets children = static_cast<const SetProxy&>(*item).children();
        if (at < children.size())
            child = children[at];
    }
    // An index past the end leaves child null, and nothing is cached for it.
    if (child)
        Remember(item, index, child);
    return child;
}

bool WorkgroupController::isItemExpandable(const GItem* item) const
{
    if (!item)
        return false;
    if (item->kind() == GItem::kItem_WorkgroupProxy)
        return static_cast<const WorkgroupProxy&>(*item).isExandable();
    if (item->kind() == GItem::kItem_SetProxy || item->kind() == GItem::kItem_SmartSetProxy)
        return static_cast<const SetProxy&>(*item).isExandable();
    return false;
}

bool WorkgroupController::shouldExpandItem(const GItem* item) const
{
    // During the nib phase the answer is yes for whatever is asked, including null. After that,
    // separators and smart sets are refused.
    if (mAwakingFromNib)
        return true;
    return item && item->kind() != GItem::kItem_LineSeparatorProxy && item->kind() != GItem::kItem_SmartSetProxy;
}

// Gathers what a row needs for drawing. A null item or a separator gets the default row. The else
// branch casts to SetProxy for static, app and smart sets alike, so a new item kind that is not a
// SetProxy needs a branch of its own before it.
WorkgroupController::SRowPresentation WorkgroupController::presentationForItem(const TItem& item)
{
    SRowPresentation row;
    if (!item || item->kind() == GItem::kItem_LineSeparatorProxy)
        return row;
    if (IsKind(item, GItem::kItem_WorkgroupProxy))
    {
        const auto workgroup = std::static_pointer_cast<WorkgroupProxy>(item);
        row.image = workgroup->imageForCell();
        row.text = nameShown(item);
        row.count = workgroup->fontCount();
        row.bold = true;
        // The spinner follows mReplicatingWorkgroupID, so the replication handlers set or clear
        // that ID first and then reload the row.
        row.showsProgress = mReplicatingWorkgroupID && *mReplicatingWorkgroupID == workgroup->coreAgentID();
    }
    else
    {
        const auto set = std::static_pointer_cast<SetProxy>(item);
        row.image = set->imageForCell();
        row.text = nameShown(item);
        row.count = set->fontCount();
    }
    row.editable = shouldEditItem(item);
    row.toolTip = row.text;
    return row;
}

TSInt32 WorkgroupController::activationStateForItem(const TItem& item) const
{
    // Smart sets and libraries have a different kind and report 0, the same value as a set whose
    // activation state is not known.
    if (!IsKind(item, GItem::kItem_SetProxy))
        return 0;
    return std::static_pointer_cast<SetProxy>(item)->activationState().value_or(0);
}

// ---- Expanding and collapsing ----

void WorkgroupController::outlineViewItemWillCollapse(const TItem& item, bool commandHeld)
{
    // A collapse counts as such only while selection saving is enabled. During a reload made by
    // this controller the flag is off, so rows folding up as a side effect are not recorded as
    // collapsing.
    mItemIsCollapsing = mShouldWeSaveAndRestoreSelection;
    outlineViewChanging(false, item, commandHeld);
}

void WorkgroupController::outlineViewItemWillExpand(const TItem& item, bool commandHeld)
{
    outlineViewChanging(true, item, commandHeld);
}

// With Command held, opening or closing one set does the same to the top-level static and app sets
// of the current library. Smart sets and nested sets are left as they are.
void WorkgroupController::outlineViewChanging(bool expanding, const TItem& item, bool commandHeld)
{
    if (!commandHeld || !IsKind(item, GItem::kItem_SetProxy) || mCurrentlyExpandingOrCollapsingAllSets ||
        !mCurrentWorkgroup || !mTableView)
        return;
    // expandItem and collapseItem can lead back into the will-expand and will-collapse methods
    // while Command is still held. This flag makes those inner calls return at once instead of
    // starting the sweep again for every set.
    mCurrentlyExpandingOrCollapsingAllSets = true;
    TSets sets = mCurrentWorkgroup->staticSetsInWorkgroup();
    const TSets apps = mCurrentWorkgroup->appSetsInWorkgroup();
    sets.insert(sets.end(), apps.begin(), apps.end());
    for (const auto& set : sets)
    {
        // The table is already changing this item; asking it to do so again from within its own
        // notice is avoided.
        if (set == item)
            continue;
        const bool expanded = mTableView->isItemExpanded(set.get());
        if (expanding && !expanded)
            mTableView->expandItem(set);
        else if (!expanding && expanded)
            mTableView->collapseItem(set);
    }
    mCurrentlyExpandingOrCollapsingAllSets = false;
}

// ---- Look-ups ----

std::shared_ptr<WorkgroupProxy> WorkgroupController::getWorkgroupWithID(std::optional<TUInt32> id) const
{
    if (!id)
        return nullptr;
    for (const auto& item : mContents)
        if (IsKind(item, GItem::kItem_WorkgroupProxy) &&
            std::static_pointer_cast<WorkgroupProxy>(item)->workgroupID() == *id)
            return std::static_pointer_cast<WorkgroupProxy>(item);
    return nullptr;
}

// Depth-first search that tests a set before its children, so on equal IDs the outer set wins. The
// list must not contain null entries, because each one is dereferenced.
std::shared_ptr<SetProxy> WorkgroupController::findSetWithID(TUInt32 id, const TSets& sets)
{
    for (const auto& set : sets)
    {
        if (set->coreAgentID() == id)
            return set;
        if (auto found = findSetWithID(id, set->children()))
            return found;
    }
    return nullptr;
}

// Searches static sets before app sets, library by library, nested sets included. Smart sets are
// not covered; getSmartSetProxyWithID looks those up.
std::shared_ptr<SetProxy> WorkgroupController::getSetWithID(std::optional<TUInt32> id) const
{
    if (!id)
        return nullptr;
    for (const auto& workgroup : workgroupContents())
    {
        if (auto found = findSetWithID(*id, workgroup->staticSetsInWorkgroup()))
            return found;
        if (auto found = findSetWithID(*id, workgroup->appSetsInWorkgroup()))
            return found;
    }
    return nullptr;
}

std::shared_ptr<SetProxy> WorkgroupController::getSmartSetProxyWithID(std::optional<TUInt32> id) const
{
    if (!id)
        return nullptr;
    for (const auto& workgroup : workgroupContents())
        for (const auto& smartSet : workgroup->smartSetsInWorkgroup())
            if (smartSet->coreAgentID() == *id)
                return smartSet;
    return nullptr;
}

// Returns the first library of type 3, or null. This is narrower than localPersonalWorkgroupCount,
// which also counts types 10 and 11.
std::shared_ptr<WorkgroupProxy> WorkgroupController::hasLocalPersonalWorkgroup() const
{
    for (const auto& workgroup : workgroupContents())
        if (workgroup->workgroupType() == 3)
            return workgroup;
    return nullptr;
}

// Counts the libraries that may be deleted. With types 3, 9 and 10 the answer is 2, so
// deepDeleteOfSetOrWorkgroupRequested lets one go; with types 3 and 9 it is 1 and the request is
// refused.
TSInt64 WorkgroupController::localPersonalWorkgroupCount() const
{
    TSInt64 count = 0;
    for (const auto& workgroup : workgroupContents())
        if (IsDeletableType(workgroup->workgroupType()))
            ++count;
    return count;
}

bool WorkgroupController::containsSmartSet(const std::vector<TItem>& items)
{
    return std::any_of(items.begin(), items.end(),
                       [](const TItem& item) { return IsKind(item, GItem::kItem_SmartSetProxy); });
}

// ---- Selection and saved state ----

bool WorkgroupController::shouldSelectItem(const TItem& item, const SEventState& event)
{
    bool answer = false;
    const bool adding = event.shift || event.command;
    if (IsKind(item, GItem::kItem_WorkgroupProxy))
    {
        // The current library stays selectable even with Shift or Command or during a drag, as
        // long as no set is selected. Any other library needs a plain click, so libraries are not
        // added to an existing selection here.
        if (selectedSets().empty() && item == mCurrentWorkgroup)
            answer = true;
        else
            answer = !adding && !event.leftMouseDrag;
    }
    else if (IsSetOrSmartSet(item.get()))
    {
        const auto set = std::static_pointer_cast<SetProxy>(item);
        if (!adding)
            answer = true;
        else if (selectedWorkgroups().empty())
        {
            std::set<TUInt32> libraries;
            for (const auto& selected : selectedItems())
            {
                // Two different libraries already settle the answer, as further IDs cannot bring
                // the size back to 1.
                if (libraries.size() >= 2)
                    break;
                if (IsKind(selected, GItem::kItem_WorkgroupProxy))
                    libraries.insert(std::static_pointer_cast<WorkgroupProxy>(selected)->workgroupID());
                else if (IsSetOrSmartSet(selected.get()))
                    libraries.insert(std::static_pointer_cast<SetProxy>(selected)->parentWorkgroupID());
            }
            libraries.insert(set->parentWorkgroupID());
            answer = libraries.size() == 1;
        }
        // Runs while the click is still being decided. If the set belongs to another library,
        // setCurrentWorkgroupWithID also deselects the other libraries and sets.
        if (answer)
            setCurrentWorkgroupWithID(set->parentWorkgroupID());
    }
    if (answer && mHost)
        mHost->clearFontSelectionInformation();
    return answer;
}

// Returns whether the library exists, not whether the current one changed. Deselecting happens
// only on a real change, so choosing the current library again keeps its selected sets. The
// preview header is updated even when the ID is unknown.
bool WorkgroupController::setCurrentWorkgroupWithID(TUInt32 id)
{
    bool found = false;
    if (const auto workgroup = getWorkgroupWithID(id))
    {
        found = true;
        if (workgroup != mCurrentWorkgroup)
        {
            setCurrentWorkgroup(workgroup);
            deselectOtherWorkgroupsAndSets();
        }
    }
    if (mHost)
        mHost->updatePreviewPaneHeaderText();
    return found;
}

void WorkgroupController::selectWorkgroupWithID(TUInt32 id)
{
    if (mIsInInlineEditMode || !mTableView)
        return;
    if (const auto workgroup = getWorkgroupWithID(id))
    {
        const TSInt64 row = mTableView->rowForItem(workgroup.get());
        if (row >= 0)
            mTableView->selectRowIndexes({row}, false);
    }
}

// App sets share the item kind of static sets and differ only by isAppSet(), so both this method
// and selectedAppSets have to test it. Smart sets have their own kind.
WorkgroupController::TSets WorkgroupController::selectedStaticSets() const
{
    TSets sets;
    for (const auto& item : selectedItems())
        if (IsKind(item, GItem::kItem_SetProxy) && !std::static_pointer_cast<SetProxy>(item)->isAppSet())
            sets.push_back(std::static_pointer_cast<SetProxy>(item));
    return sets;
}

WorkgroupController::TSets WorkgroupController::selectedAppSets() const
{
    TSets sets;
    for (const auto& item : selectedItems())
        if (IsKind(item, GItem::kItem_SetProxy) && std::static_pointer_cast<SetProxy>(item)->isAppSet())
            sets.push_back(std::static_pointer_cast<SetProxy>(item));
    return sets;
}

WorkgroupController::TWorkgroups WorkgroupController::selectedWorkgroups() const
{
    TWorkgroups workgroups;
    for (const auto& item : selectedItems())
        if (IsKind(item, GItem::kItem_WorkgroupProxy))
            workgroups.push_back(std::static_pointer_cast<WorkgroupProxy>(item));
    return workgroups;
}

WorkgroupController::TSets WorkgroupController::selectedSmartSets() const
{
    TSets sets;
    for (const auto& item : selectedItems())
        if (IsKind(item, GItem::kItem_SmartSetProxy))
            sets.push_back(std::static_pointer_cast<SetProxy>(item));
    return sets;
}

// Makes one record per library with its ID, expansion and selection. Records carry the ID and no
// row number, because rows move when items are expanded or libraries come and go. Without a table
// every library is recorded as collapsed and unselected.
std::vector<GValue::TreePtr> WorkgroupController::getWorkgroupStateInformation() const
{
    std::vector<GValue::TreePtr> records;
    std::set<TSInt64> selected;
    if (mTableView)
    {
        const auto rows = mTableView->selectedRowIndexes();
        selected.insert(rows.begin(), rows.end());
    }
    for (const auto& workgroup : workgroupContents())
    {
        auto record = boost::shared_ptr<GKVTree>(new GKVTree());
        // A library without a row gives -1 and is recorded as unselected.
        const TSInt64 row = mTableView ? mTableView->rowForItem(workgroup.get()) : -1;
        record->SetValueForKey(GValue(static_cast<unsigned int>(workgroup->workgroupID())), kWorkgroupIDKey);
        record->SetValueForKey(GValue(mTableView && mTableView->isItemExpanded(workgroup.get())),
                               kWorkgroupIsExpandedKey);
        record->SetValueForKey(GValue(row >= 0 && selected.count(row) != 0), kWorkgroupIsSelectedKey);
        records.push_back(record);
    }
    return records;
}

void WorkgroupController::restoreWorkgroupExpansionAndSelectionStates(const GValue* records)
{
    if (!mTableView)
        return;
    for (const auto& record : Trees(records))
    {
        // A saved library that no longer exists is passed over, and the remaining records are
        // still applied.
        const auto workgroup = getWorkgroupWithID(TreeID(*record, kWorkgroupIDKey));
        if (!workgroup)
            continue;
        // Expanding comes before the row look-up, since opening a library moves the rows below it.
        if (TreeBool(*record, kWorkgroupIsExpandedKey))
            mTableView->expandItem(workgroup);
        if (TreeBool(*record, kWorkgroupIsSelectedKey))
        {
            // Passed true here, unlike the other calls, because rows are selected one at a time
            // and an earlier one must not be replaced.
            const TSInt64 row = mTableView->rowForItem(workgroup.get());
            if (row >= 0)
                mTableView->selectRowIndexes({row}, true);
        }
    }
}

void WorkgroupController::restoreSetExpansionStates(const GValue* records, bool isStatic,
                                                    const TProxyDictionary* dictionary)
{
    if (!mTableView)
        return;
    TProxyDictionary made;
    // The outermost call builds the table from ID to proxy; the nested calls receive it through
    // the parameter, so it is made once and stays alive on this stack frame for the whole
    // recursion.
    if (!dictionary)
    {
        for (const auto& workgroup : workgroupContents())
            proxyDictionaryForSetIDs(made,
                                     isStatic ? workgroup->staticSetsInWorkgroup() : workgroup->appSetsInWorkgroup());
        dictionary = &made;
    }
    for (const auto& record : Trees(records))
    {
        const auto id = TreeID(*record, kSetIDKey);
        const auto found = id ? dictionary->find(*id) : dictionary->end();
        if (found == dictionary->end())
            continue;
        // A parent is expanded before its child records are handled, so that the children have
        // rows by then. If a set is gone, its record is skipped together with the records nested
        // in it.
        if (TreeBool(*record, kSetIsExpandedKey) && !mTableView->isItemExpanded(found->second.get()))
            mTableView->expandItem(found->second);
        restoreSetExpansionStates(record->GetValuePtrForKey(kSetArrayOfChildrenKey), isStatic, dictionary);
    }
}

// Puts back the saved state in dependent steps: expand libraries, expand sets, choose the current
// library, collect rows, then select them in one go. Row numbers are valid only after the
// expanding is done, so collecting them earlier would select the wrong rows.
void WorkgroupController::saveAndRestoreSelection()
{
    if (!mTableView)
        return;
    const GValue::TreePtr state = savedSelectionState();
    const TWorkgroups workgroups = workgroupContents();
    // With no saved state the first library is chosen. It is at row 0, since separators go in
    // below a library.
    if (!state)
    {
        if (workgroups.empty())
            return;
        mIsRestoringSelection = true;
        setCurrentWorkgroupWithID(workgroups.front()->workgroupID());
        mTableView->selectRowIndexes({0}, false);
        mIsRestoringSelection = false;
        return;
    }
    // Switched off while rows open and close, and the host's info pane stops observing as well, so
    // the intermediate states are neither saved nor shown. Both must be switched on again at the
    // end, so an early return added in between would leave them off.
    mShouldWeSaveAndRestoreSelection = false;
    if (mHost)
        mHost->setInfoPaneObserving(false);
    std::set<TSInt64> rows;
    restoreWorkgroupExpansionAndSelectionStates(state->GetValuePtrForKey(kWorkgroupInformationArrayKey));
    restoreSetExpansionStates(state->GetValuePtrForKey(kWorkgroupStaticSetInformationArrayKey), true, nullptr);
    restoreSetExpansionStates(state->GetValuePtrForKey(kWorkgroupAppSetInformationArrayKey), false, nullptr);
    const auto currentID = TreeID(*state, kWorkgroupIDKey);
    if (currentID && setCurrentWorkgroupWithID(*currentID))
    {
        restoreSetSelectionStates(state->GetValuePtrForKey(kWorkgroupStaticSetInformationArrayKey), true, rows,
                                  nullptr);
        restoreSetSelectionStates(state->GetValuePtrForKey(kWorkgroupAppSetInformationArrayKey), false, rows, nullptr);
        restoreSmartSetSelectionStates(state->GetValuePtrForKey(kSmartSetSelectedIDArrayKey), rows);
        // None of the saved sets could be found, or none was selected, so the library's own row is
        // selected instead.
        if (rows.empty() && mCurrentWorkgroup)
        {
            const TSInt64 row = mTableView->rowForItem(mCurrentWorkgroup.get());
            if (row >= 0)
                rows.insert(row);
        }
    }
    else if (!workgroups.empty())
    {
        setCurrentWorkgroupWithID(workgroups.front()->workgroupID());
        const TSInt64 row = mTableView->rowForItem(workgroups.front().get());
        if (row >= 0)
            rows.insert(row);
        postNotificationNameIfTableIsMostRecentFirstResponder(
            "Notification_WorkgroupSelected",
            OneEntry("Notification_User_Info_SelectedWorkgroupsArray",
                     ObjectArray(std::vector<std::shared_ptr<WorkgroupProxy>>{workgroups.front()})));
    }
    mTableView->selectRowIndexes(std::vector<TSInt64>(rows.begin(), rows.end()), false);
    if (mHost)
        mHost->setInfoPaneObserving(true);
    mShouldWeSaveAndRestoreSelection = true;
}

// ---- Editing, creating and removing ----

std::string WorkgroupController::getNewWorkgroupName(TSInt64 index)
{
    return GLocalizedStrings::Get("NewLibraryName") + " " + std::to_string(index);
}

bool WorkgroupController::workgroupNameExists(const std::string& name) const
{
    const TWorkgroups workgroups = workgroupContents();
    return std::any_of(workgroups.begin(), workgroups.end(), [&](const auto& w) { return w->name() == name; });
}

void WorkgroupController::createLibrary(TSInt32 type)
{
    handleCancelIfInInlineEditMode();
    if (!bridge())
        return;
    auto library = std::make_shared<WorkgroupProxy>();
    TError error;
    // Tries numbered names until one is accepted. If the list has numbers 1 and 2, number 3 is
    // offered; if the bridge answers that it already exists, number 4 follows. Any other error, or
    // success, ends the loop. The second check matters because the bridge can know of names that
    // this list does not show.
    for (TSInt64 n = 1;; ++n)
    {
        if (workgroupNameExists(getNewWorkgroupName(n)))
            continue;
        library->setName(getNewWorkgroupName(n));
        // Set before the add, so that a notice arriving during the call can already recognise the
        // library by its name.
        mLibraryMadeHere = library->name();
        // Cleared for each attempt; otherwise the "already exists" answer of a previous name would
        // remain after a later success.
        error.reset();
        if (bridge()->addANewLibrary(library, type, &error) || !error ||
            error->code != CoreErrorCodes::kItemAlreadyExists)
            break;
    }
    refreshUserInterfaceAfterInlineEditModeFinishes();
    ShowError(error);
    // The add is handed on: once it has run the list is read again and the
    // library opened for its name, unless the agent's notice did so first
    // (the notice may come before the library can be read, or while another
    // item's name editor is open, and is then passed over).
    const std::weak_ptr<int> alive = mAlive;
    bridge()->afterHandedOnCommands(
        [this, alive]
        {
            // An empty name means that the notification handler has already opened the library, so
            // the second route has nothing left to do.
            if (!alive.lock() || mLibraryMadeHere.empty())
                return;
            // As a new set does, the new library takes the name editor from
            // an item opened meanwhile.
            handleCancelIfInInlineEditMode();
            reloadWorkgroupsAndSetsFromDatabaseRestoringSelectionState();
            for (const auto& workgroup : workgroupContents())
                if (workgroup->name() == mLibraryMadeHere)
                {
                    openLibraryMadeHere(workgroup);
                    // openLibraryMadeHere has cleared mLibraryMadeHere, so the comparison no
                    // longer has a name to look for and the loop must end.
                    break;
                }
        });
}

void WorkgroupController::openLibraryMadeHere(const std::shared_ptr<WorkgroupProxy>& workgroup)
{
    // Cleared first, so that whichever of the two routes arrives second finds nothing to open.
    mLibraryMadeHere.clear();
    const TSInt32 type = workgroup->workgroupType();
    // Type 3 becomes current, is expanded and gets the name editor. Type 0 or 4 becomes current
    // and is expanded, but its name is not opened. Types 9, 10 and 11 get neither. The editor
    // works on mCurrentWorkgroup, which is why the library is made current first.
    if (type != 9 && type != 10 && type != 11)
    {
        setCurrentWorkgroupWithID(workgroup->workgroupID());
        if (mTableView)
            mTableView->expandItem(workgroup);
    }
    if (type != 0 && type != 4 && type != 9 && type != 10 && type != 11 && mCurrentWorkgroup)
        putItemInInlineEditMode(mCurrentWorkgroup);
}

void WorkgroupController::handleWorkgroupAddedNotification(const GNotification& notification)
{
    if (mIsInInlineEditMode)
        return;
    // Must come before the look-up below: the new library is not in mContents until the list has
    // been read again.
    reloadWorkgroupsAndSetsFromDatabaseRestoringSelectionState();
    const GDictValue* id =
        notification.userInfo ? notification.userInfo->Get("kWorkgroupChangeNotification_WorkgroupID") : nullptr;
    const auto workgroup = id && id->IsNumber() ? getWorkgroupWithID(id->GetUInt32()) : nullptr;
    if (workgroup && !mLibraryMadeHere.empty() && workgroup->name() == mLibraryMadeHere)
        openLibraryMadeHere(workgroup);
    // Passed on only after the reload, so that listeners to this controller find the new list in
    // place. The sender is this controller, which sets it apart from the bridge's notice.
    GNotification again;
    again.name = notification.name;
    again.sender = this;
    again.userInfo = notification.userInfo;
    GNotificationCenter::Default().Post(again);
}

void WorkgroupController::handleWorkgroupDeletedNotification(const GNotification& notification)
{
    if (mIsInInlineEditMode)
        return;
    const GDictValue* id =
        notification.userInfo ? notification.userInfo->Get("kWorkgroupChangeNotification_WorkgroupID") : nullptr;
    // Looked up before the reload, while the library is still in the list. The shared pointer
    // keeps the proxy alive afterwards, so its type can still be read.
    const auto deleted = id && id->IsNumber() ? getWorkgroupWithID(id->GetUInt32()) : nullptr;
    reloadWorkgroupsAndSetsFromDatabaseRestoringSelectionState();
    // When a library of type 9 goes away, no selection notice is sent. For other types, and when
    // the ID is unknown, listeners get the selection as it is after the reload.
    if (!(deleted && deleted->workgroupType() == 9))
        postNotificationNameIfTableIsMostRecentFirstResponder(
            "Notification_WorkgroupSelected",
            OneEntry("Notification_User_Info_SelectedWorkgroupsArray", ObjectArray(selectedWorkgroups())));
    GNotification again;
    again.name = notification.name;
    again.sender = this;
    again.userInfo = notification.userInfo;
    GNotificationCenter::Default().Post(again);
}

// Handles a delete request for the selection. Selected libraries take precedence: if there is one,
// the sets are not considered. The deletion itself happens in the callbacks once the user has
// confirmed.
void WorkgroupController::deepDeleteOfSetOrWorkgroupRequested()
{
    const TSInt32 type = currentType();
    if (type == 4 || type == 9 || (type == 11 && currentIsReadOnly()))
    {
        GSystemBeep::Beep();
        return;
    }
    const TWorkgroups workgroups = selectedWorkgroups();
    std::weak_ptr<int> alive = mAlive;
    if (!workgroups.empty())
    {
        // Just one library can be deleted at a time, and at least one of the deletable types has
        // to remain.
        if (workgroups.size() > 1 || localPersonalWorkgroupCount() < 2)
        {
            GSystemBeep::Beep();
            return;
        }
        cancelInlineEditModeAndRefresh(true);
        const auto library = workgroups.front();
        const auto alert = createDeleteLibraryAlert(*library);
        if (!alert)
            return;
        // The callback holds the library itself, so the answer applies to the library named in the
        // alert even if the selection changes while the sheet is open.
        GDialogSuppression::Get()->RunSuppressionAlert(*alert, mHost ? mHost->window() : nullptr,
                                                       "kDeleteLibrarySuppressionKey",
                                                       [this, alive, library](int returnCode)
                                                       {
                                                           if (alive.lock())
                                                               finishDeleteLibraryWithReturnCode(returnCode, library);
                                                       });
        return;
    }
    if (selectedSets().empty())
        return;
    SAlert alert;
    alert.style = SAlert::kStyle_Warning;
    alert.messageText = GLocalizedStrings::Get("RemoveSetsAndFontsMessage");
    const size_t at = alert.messageText.find("%1");
    // Only the first placeholder is replaced, and 2 is the length of "%1". A translated text
    // without it is shown unchanged.
    if (at != std::string::npos)
        alert.messageText.replace(at, 2, mCurrentWorkgroup ? mCurrentWorkgroup->name() : std::string());
    alert.informativeText = GLocalizedStrings::Get("RemoveSetsAndFontsFromWorkgroupInfo");
    // The order matters: continueDeepDeleteWithReturnCode takes the first button's return code as
    // consent, so "Remove" has to stay in front.
    alert.buttons = {GLocalizedStrings::Get("Remove"), GLocalizedStrings::Get("Cancel")};
    GDialogSuppression::Get()->RunSuppressionAlert(alert, mHost ? mHost->window() : nullptr,
                                                   "kDeleteSetsAndFontsFromWorkgroupSuppressionKey",
                                                   [this, alive](int returnCode)
                                                   {
                                                       if (alive.lock())
                                                           continueDeepDeleteWithReturnCode(returnCode);
                                                   });
}

void WorkgroupController::finishDeleteLibraryWithReturnCode(int returnCode,
                                                            const std::shared_ptr<WorkgroupProxy>& workgroup)
{
    if (returnCode != IDialogSuppression::kSheetFirstButtonReturn || !bridge() || !workgroup)
        return;
    TError error;
    // A refused removal is shown like the pane's other errors.
    if (!bridge()->deleteLibrary(workgroup, &error))
        ShowError(error);
}

void WorkgroupController::continueDeepDeleteWithReturnCode(int returnCode)
{
    if (returnCode == IDialogSuppression::kSheetFirstButtonReturn)
        doDeepDeleteOfSetsAndFonts();
}

void WorkgroupController::doDeepDeleteOfSetsAndFonts()
{
    if (!bridge() || !mCurrentWorkgroup)
        return;
    TError error;
    // The selection and the current library are read when the answer arrives, not when the alert
    // was opened. Static sets are passed on; app sets and smart sets in the selection are not.
    bridge()->deepDeleteFontsAndSetsInSets(selectedStaticSets(), mCurrentWorkgroup->workgroupID(), &error);
    ShowError(error);
}

bool WorkgroupController::canAddSetToWorkgroup(const WorkgroupProxy* workgroup) const
{
    if (!workgroup)
        return false;
    const TSInt32 type = workgroup->workgroupType();
    if (type == 3 || type == 10 || type == 100)
        return true;
    // Type 11 depends on its access rights, which the bridge knows. Without a bridge the answer is
    // no.
    return type == 11 && bridge() && !bridge()->workgroupIsReadOnly(workgroup);
}

// ---- Refresh, spinners and states ----

void WorkgroupController::handleSetsInWorkgroupChangedNotification(const GNotification& notification)
{
    const GDictValue* id =
        notification.userInfo ? notification.userInfo->Get("kStaticSetChangeNotification_WorkgroupID") : nullptr;
    // An ID already waiting is not queued twice, so many changes to one library lead to one
    // refresh. The timer is requested even if the notice carries no ID; it then works off whatever
    // is waiting.
    if (id && id->IsNumber() &&
        std::find(mWorkgroupIDsToRefreshSets.begin(), mWorkgroupIDsToRefreshSets.end(), id->GetUInt32()) ==
            mWorkgroupIDsToRefreshSets.end())
        mWorkgroupIDsToRefreshSets.push_back(id->GetUInt32());
    scheduleRefreshSetsTimer();
}

void WorkgroupController::scheduleRefreshSetsTimer()
{
    // An awake timer is due within 0.1 s already: a burst costs one wake.
    if (mTimerAwake || closedDown())
        return;
    auto mainThread = GMainThread::GetShared();
    if (!mainThread)
        return;
    // Set only once the main thread object is known to exist. Set earlier, a failed attempt would
    // leave the flag on with no timer to clear it, and later requests would all return at the top.
    mTimerAwake = true;
    std::weak_ptr<int> alive = mAlive;
    mainThread->PostDelayed(kRefreshSetsIntervalMs, mTimerTarget,
                            [this, alive]
                            {
                                if (alive.lock())
                                    refreshSetsInWorkgroupTimerFireMethod();
                            });
}

void WorkgroupController::refreshSetsInWorkgroupTimerFireMethod()
{
    // Cleared before the work, so that a change reported during the refresh can start a new timer.
    mTimerAwake = false;
    while (!mWorkgroupIDsToRefreshSets.empty())
    {
        // The ID is copied and removed before the refresher runs, because the refresher may cause
        // new entries in the same vector. Libraries that have since disappeared are dropped
        // silently.
        const TUInt32 id = mWorkgroupIDsToRefreshSets.front();
        mWorkgroupIDsToRefreshSets.erase(mWorkgroupIDsToRefreshSets.begin());
        if (const auto workgroup = getWorkgroupWithID(id))
            if (mSetsRefresher)
                mSetsRefresher(workgroup);
    }
}

void WorkgroupController::newStaticSetsAppSetsAvailable(const GDictionaryPtr& result)
{
    if (!result)
        return;
    const GDictValue* workgroupValue = result->Get(WorkgroupSetsRefreshController::kWorkgroupProxyKey);
    const auto* workgroup = workgroupValue ? workgroupValue->GetObjectAs<std::shared_ptr<WorkgroupProxy>>() : nullptr;
    // With the mouse button down the rows are not touched. The result is dropped, its library
    // queued again and the timer started, so fresh sets are requested later; this repeats for as
    // long as the button is held.
    if (isInMouseDown())
    {
        if (workgroup && *workgroup)
            mWorkgroupIDsToRefreshSets.push_back((*workgroup)->workgroupID());
        scheduleRefreshSetsTimer();
        return;
    }
    const GDictValue* setsValue = result->Get(WorkgroupSetsRefreshController::kSetListKey);
    const auto* sets = setsValue ? setsValue->GetObjectAs<CoreAgentController::TSetList>() : nullptr;
    // A result without a static set list or a library is ignored and the old sets stay. A missing
    // app set list, by contrast, counts as empty and clears the library's app sets.
    if (!sets || !workgroup || !*workgroup)
        return;
    const GDictValue* appsValue = result->Get(WorkgroupSetsRefreshController::kAppSetListKey);
    const auto* apps = appsValue ? appsValue->GetObjectAs<CoreAgentController::TSetList>() : nullptr;
    (*workgroup)->setStaticSetsInWorkgroup(*sets);
    (*workgroup)->setAppSetsInWorkgroup(apps ? *apps : CoreAgentController::TSetList());
    // During name editing the proxies get their new sets but the table is not reloaded, so the
    // open editor keeps its row.
    if (!mIsInInlineEditMode && mTableView)
    {
        // Off during the reload, so that rows closing as a result are not taken for the user's
        // collapsing; the saved selection is then restored once the flag is on again.
        mShouldWeSaveAndRestoreSelection = false;
        mTableView->reloadItem(*workgroup, true);
        mShouldWeSaveAndRestoreSelection = true;
        restoreSelectionInformation();
    }
    postNotificationNameIfTableIsMostRecentFirstResponder("Notification_WorkgroupReloaded", nullptr);
}

void WorkgroupController::refreshCurrentProxies()
{
    if (mCurrentWorkgroup && mSetsRefresher)
        mSetsRefresher(mCurrentWorkgroup);
    postNotificationNameIfTableIsMostRecentFirstResponder("Notification_WorkgroupReloaded", nullptr);
}

void WorkgroupController::handleReplicationProgress(const GNotification& notification)
{
    if (!notification.userInfo || !bridge() || bridge()->isReplicationFinished(notification.userInfo))
        return;
    const GDictValue* id = notification.userInfo->Get("ReplicationLibraryIDKey");
    const auto workgroup = id && id->IsNumber() ? getWorkgroupWithID(id->GetUInt32()) : nullptr;
    // Libraries without a row at present are ignored, and the replicating ID then stays as it was.
    if (!workgroup || !mTableView || mTableView->rowForItem(workgroup.get()) < 0)
        return;
    // There is a single ID, so at most one library shows progress: a newly starting one takes
    // over, and a notice without the starting flag removes the spinner.
    if (notification.userInfo->GetBool("ReplicationLibraryStarting"))
        mReplicatingWorkgroupID = workgroup->coreAgentID();
    else
        mReplicatingWorkgroupID.reset();
    mTableView->reloadItem(workgroup, false);
}

void WorkgroupController::handleReplicationFinished(const GNotification&)
{
    // The library is looked up before the ID is cleared, and the row reloaded after it, because
    // presentationForItem reads the ID to decide on the spinner. With no ID the look-up returns
    // null and nothing is reloaded.
    const auto replicating = getWorkgroupWithID(mReplicatingWorkgroupID);
    mReplicatingWorkgroupID.reset();
    if (replicating && mTableView)
        mTableView->reloadItem(replicating, false);
}

void WorkgroupController::ApplyActivationChanges(const std::shared_ptr<SetProxy>& set,
                                                 const std::map<std::string, TSInt32>& changes)
{
    for (const auto& child : set->children())
        ApplyActivationChanges(child, changes);
    // The map's keys are IDs written as decimal text, so set 42 is looked up as "42". Sets without
    // an entry keep their state, and nested sets are handled separately from their parent.
    const auto found = changes.find(std::to_string(set->coreAgentID()));
    if (found != changes.end())
        set->setActivationState(found->second);
}

void WorkgroupController::processSetActivationChanges(const std::map<std::string, TSInt32>& changes)
{
    // Changes that arrive during name editing are dropped here, not queued.
    if (mIsInInlineEditMode)
        return;
    for (const auto& workgroup : workgroupContents())
    {
        for (const auto& set : workgroup->staticSetsInWorkgroup())
            ApplyActivationChanges(set, changes);
        for (const auto& set : workgroup->appSetsInWorkgroup())
            ApplyActivationChanges(set, changes);
    }
    reloadTableDataAndRestoreCurrentWorkgroupAndExpansionAndSelectionStates(true);
}

void WorkgroupController::clearAllSmartSetCounts()
{
    for (const auto& workgroup : workgroupContents())
        for (const auto& smartSet : workgroup->smartSetsInWorkgroup())
        {
            smartSet->setFontCount(0);
            // The count is set to 0 for hidden smart sets too; only those that currently have a
            // row need redrawing.
            if (mTableView && mTableView->rowForItem(smartSet.get()) >= 0)
                mTableView->reloadItem(smartSet, false);
        }
}

// ---- Problem fonts ----

void WorkgroupController::corruptFontsCheckDidFinish(const GNotification& notification)
{
    const GDictValue* id = notification.userInfo ? notification.userInfo->Get("Notification_TheWorkgroupID") : nullptr;
    const std::shared_ptr<WorkgroupProxy> workgroup =
        id && id->IsNumber() ? getWorkgroupWithID(id->GetUInt32()) : nullptr;
    // Past this point userInfo is known to be non-null, since the library's ID was read from it.
    // The code below relies on that and uses it without a further check.
    if (!workgroup)
        return;
    std::vector<TUInt32> fontIDs;
    if (const GDictValue* ids = notification.userInfo->Get("Notification_CorruptFonts"); ids && ids->GetArray())
        for (const GDictValue& each : *ids->GetArray())
            if (each.IsNumber())
                fontIDs.push_back(each.GetUInt32());
    // The result is shown in both cases, found or not. A set for the fonts is requested only if
    // there are font IDs and a host to create it.
    SAlert alert;
    alert.messageText =
        GLocalizedStrings::Get(fontIDs.empty() ? "ProblemFontsNotFoundMessage" : "ProblemFontsFoundMessage");
    alert.buttons = {GLocalizedStrings::Get("OK")};
    if (auto presenter = GAlertPresenter::Get())
        presenter->BeginSheet(alert, mHost ? mHost->window() : nullptr, nullptr);
    if (fontIDs.empty() || !mHost)
        return;
    std::weak_ptr<int> alive = mAlive;
    // The set arrives through a callback, so the font IDs and the library are captured by value;
    // the locals of this method may be gone by then.
    mHost->createSetForProblemFonts(workgroup,
                                    [this, alive, fontIDs, workgroup](const std::shared_ptr<SetProxy>& set)
                                    {
                                        if (alive.lock() && set)
                                            addCorruptFontsToSet(set, fontIDs, workgroup);
                                    });
}

void WorkgroupController::addCorruptFontsToSet(const std::shared_ptr<SetProxy>& set,
                                               const std::vector<TUInt32>& fontIDs,
                                               const std::shared_ptr<WorkgroupProxy>& workgroup)
{
    if (!set || !workgroup || !bridge())
        return;
    TError error;
    bridge()->addFontIdsToSet(fontIDs, set, &error);
    // After a failed add the library is not read again; the error is shown and the table stays as
    // it is.
    if (error)
    {
        ShowError(error);
        return;
    }
    UpdateLibraryAfterAdding(workgroup);
}

void WorkgroupController::addCorruptFontsToSet(const std::shared_ptr<SetProxy>& set,
                                               const std::set<std::string>& fontFilenames,
                                               const std::shared_ptr<WorkgroupProxy>& workgroup, TSInt32 location)
{
    if (!set || !workgroup || !bridge())
        return;
    // The names come from a std::set, so they are passed on without duplicates and in sorted
    // order. This call has no error argument, and the library is updated in any case.
    bridge()->addFontFiles(std::vector<std::string>(fontFilenames.begin(), fontFilenames.end()),
                           workgroup->workgroupID(), set->coreAgentID(), location, true, false);
    UpdateLibraryAfterAdding(workgroup);
}

// Reads the library's sets again, then reloads its rows, then restores the selection; the rows
// must exist before they can be selected. The bridge is used unchecked, so callers have to test
// bridge() first, as both addCorruptFontsToSet methods do.
void WorkgroupController::UpdateLibraryAfterAdding(const std::shared_ptr<WorkgroupProxy>& workgroup)
{
    TError error;
    bridge()->updateStaticSetsAppSetsInWorkgroup(*workgroup, &error);
    if (error)
    {
        ShowError(error);
        return;
    }
    if (mTableView)
        mTableView->reloadItem(workgroup, true);
    restoreSelectionInformation();
}
