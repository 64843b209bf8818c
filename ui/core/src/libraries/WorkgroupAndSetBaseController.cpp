#include "WorkgroupAndSetBaseController.h"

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

const char* const WorkgroupAndSetBaseController::kWorkgroupColumnIdentifier = "workgroup";
const char* const WorkgroupAndSetBaseController::kActivationColumnIdentifier = "activation";
const char* const WorkgroupAndSetBaseController::kSeparatorColumnIdentifier = "separator";
const char* const WorkgroupAndSetBaseController::kWorkgroupIDKey = "kWorkgroupIDKey";
const char* const WorkgroupAndSetBaseController::kWorkgroupInformationArrayKey = "kWorkgroupInformationArrayKey";
const char* const WorkgroupAndSetBaseController::kWorkgroupStaticSetInformationArrayKey =
    "kWorkgroupStaticSetInformationArrayKey";
const char* const WorkgroupAndSetBaseController::kWorkgroupAppSetInformationArrayKey =
    "kWorkgroupAppSetInformationArrayKey";
const char* const WorkgroupAndSetBaseController::kSmartSetSelectedIDArrayKey = "kSmartSetSelectedIDArrayKey";
const char* const WorkgroupAndSetBaseController::kSetIDKey = "setIDKey";
const char* const WorkgroupAndSetBaseController::kSetIsExpandedKey = "setIsExpandedKey";
const char* const WorkgroupAndSetBaseController::kSetIsSelectedKey = "setIsSelectedKey";
const char* const WorkgroupAndSetBaseController::kSetArrayOfChildrenKey = "setArrayOfChildrenKey";
const char* const WorkgroupAndSetBaseController::kSelectionIndexSetKey = "workgroup_table_selection_index_set";

namespace
{
using namespace LibraryPaneValues;

std::function<bool()> sMouseButtonsDown;

const char* const kRowsKey = "rows";

// Code points that trimming drops: tab and the Unicode space separators.
bool IsTrimmed(char32_t c)
{
    return c == 0x09 || c == 0x20 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x202F ||
           c == 0x205F || c == 0x3000;
}

// The code point at i and its length; a broken byte is itself.
char32_t Decode(const std::string& text, size_t i, size_t& length)
{
    const unsigned char lead = static_cast<unsigned char>(text[i]);
    length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 1;
    if (i + length > text.size())
        length = 1;
    if (length == 1)
        return lead;
    char32_t c = lead & (0x7F >> length);
    for (size_t k = 1; k < length; ++k)
        c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    return c;
}
}  // namespace

WorkgroupAndSetBaseController::WorkgroupAndSetBaseController(ILibraryPaneHost* host,
                                                             const std::string& editableColumnIdentifier,
                                                             const std::string& selectionStatePrefsKey)
    : mHost(host), mEditableColumnIdentifier(editableColumnIdentifier), mSelectionStatePrefsKey(selectionStatePrefsKey),
      mTypeSelector(TableTypeSelector::kDefaultResetIntervalSeconds), mRefreshTarget(&mRefreshTarget)
{
}

WorkgroupAndSetBaseController::~WorkgroupAndSetBaseController()
{
    prepareToBeDeallocated();
}

void WorkgroupAndSetBaseController::awakeFromNib()
{
    mAwakingFromNib = true;
    mShouldWeSaveAndRestoreSelection = true;
    registerForNotifications();
    mAwakingFromNib = false;
    mItemIsCollapsing = false;
}

void WorkgroupAndSetBaseController::ObserveBridge(const std::string& name,
                                                  void (WorkgroupAndSetBaseController::*handler)(const GNotification&))
{
    GNotificationCenter::Default().AddObserver(this, name, bridge() ? bridge()->notificationSender() : nullptr,
                                               [this, handler](const GNotification& n) { (this->*handler)(n); });
}

void WorkgroupAndSetBaseController::ObserveAny(const std::string& name,
                                               void (WorkgroupAndSetBaseController::*handler)(const GNotification&))
{
    GNotificationCenter::Default().AddObserver(this, name, nullptr,
                                               [this, handler](const GNotification& n) { (this->*handler)(n); });
}

void WorkgroupAndSetBaseController::registerForNotifications()
{
    ObserveAny("Notification_FontAddingDone", &WorkgroupAndSetBaseController::addingOfFontsFinished);
    ObserveBridge("Notification_ReloadWorkgroupsAndSetsFromDatabase",
                  &WorkgroupAndSetBaseController::handleReloadWorkgroupsAndSetsFromDatabaseNotification);
    ObserveBridge("Notification_FontWorkgroupRelationshipChanged",
                  &WorkgroupAndSetBaseController::handleWorkgroupFontRelationshipChangedNotification);
    ObserveBridge("Notification_FontSetRelationshipChanged",
                  &WorkgroupAndSetBaseController::handleFontSetRelationshipChangedNotification);
    ObserveAny("Notification_RefreshUserInterface",
               &WorkgroupAndSetBaseController::handleRefreshUserInterfaceNotification);
    ObserveAny(WorkgroupProxy::kDeferredReleaseNotification, &WorkgroupAndSetBaseController::deferredReleaseOfObject);
    ObserveAny("Notification_NewTopLevelSetCreated", &WorkgroupAndSetBaseController::handleNewSetCreated);
}

void WorkgroupAndSetBaseController::prepareToBeDeallocated()
{
    if (mClosedDown)
        return;
    mClosedDown = true;
    GNotificationCenter::Default().RemoveObserver(this);
    if (auto mainThread = GMainThread::GetShared())
    {
        mainThread->CancelDelayed(this);
        mainThread->CancelDelayed(mRefreshTarget);
    }
    mAlive.reset();
    mTableView = nullptr;
    mCurrentWorkgroup.reset();
    mDeferredReleasePool.clear();
}

ILibraryPaneBridge* WorkgroupAndSetBaseController::bridge() const
{
    return mHost ? mHost->paneBridge().get() : nullptr;
}

void WorkgroupAndSetBaseController::ShowError(const TError& error) const
{
    if (error)
        OrchidraErrors::sharedInstance()->shouldStopErrorAlert(error);
}

void WorkgroupAndSetBaseController::PostDelayed(std::function<void()> call)
{
    auto mainThread = GMainThread::GetShared();
    if (!mainThread || mClosedDown)
        return;
    std::weak_ptr<int> alive = mAlive;
    mainThread->PostDelayed(0, this,
                            [alive, call]
                            {
                                if (alive.lock())
                                    call();
                            });
}

void WorkgroupAndSetBaseController::setIsInInlineEditMode(bool editing)
{
    if (editing == mIsInInlineEditMode)
        return;
    mIsInInlineEditMode = editing;
    if (!editing)
        mDeferredReleasePool.clear();
}

bool WorkgroupAndSetBaseController::isInMouseDown() const
{
    return mIsInMouseDown || (sMouseButtonsDown && sMouseButtonsDown());
}

void WorkgroupAndSetBaseController::setIsInMouseDown(bool down)
{
    mIsInMouseDown = down;
    if (down)
        mDeferredReleasePool.clear();
}

void WorkgroupAndSetBaseController::setMouseButtonsDownQuery(std::function<bool()> query)
{
    sMouseButtonsDown = std::move(query);
}

TSInt32 WorkgroupAndSetBaseController::currentType() const
{
    return mCurrentWorkgroup ? mCurrentWorkgroup->workgroupType() : 0;
}

bool WorkgroupAndSetBaseController::currentIsReadOnly() const
{
    return mCurrentWorkgroup && bridge() && bridge()->workgroupIsReadOnly(mCurrentWorkgroup.get());
}

bool WorkgroupAndSetBaseController::IsSetOrSmartSet(const GItem* item)
{
    return item && (item->kind() == GItem::kItem_SetProxy || item->kind() == GItem::kItem_SmartSetProxy);
}

bool WorkgroupAndSetBaseController::canActivateOrDeactivate(bool activate, const WorkgroupProxy* workgroup) const
{
    return workgroup &&
           FontManagerAlgorithms::canActivateOrDeactivateForWorkgroupType(activate, workgroup->workgroupType());
}

TSInt64 WorkgroupAndSetBaseController::rowForEmptySelection() const
{
    if (!mTableView || mTableView->numberOfRows() == 0)
        return -1;
    const TSInt64 row = mCurrentWorkgroup ? mTableView->rowForItem(mCurrentWorkgroup.get()) : -1;
    return row >= 0 ? row : 0;
}

// ---- Selection ----

std::vector<WorkgroupAndSetBaseController::TItem> WorkgroupAndSetBaseController::selectedItems() const
{
    std::vector<TItem> items;
    if (!mTableView)
        return items;
    for (TSInt64 row : mTableView->selectedRowIndexes())
        if (TItem item = mTableView->itemAtRow(row))
            items.push_back(item);
    return items;
}

WorkgroupAndSetBaseController::TSets WorkgroupAndSetBaseController::selectedSets() const
{
    TSets sets;
    for (const auto& item : selectedItems())
        if (IsSetOrSmartSet(item.get()))
            sets.push_back(std::static_pointer_cast<SetProxy>(item));
    return sets;
}

std::vector<WorkgroupAndSetBaseController::TItem> WorkgroupAndSetBaseController::itemProxiesForSelection() const
{
    std::vector<TItem> items;
    const TWorkgroups workgroups = selectedWorkgroups();
    if (!workgroups.empty())
    {
        for (const auto& workgroup : workgroups)
            items.push_back(workgroup);
        return items;
    }
    for (const auto& set : selectedSets())
        items.push_back(set);
    return items;
}

bool WorkgroupAndSetBaseController::singleWorkgroupSelected() const
{
    return selectedWorkgroups().size() == 1 && selectedSets().empty();
}

WorkgroupAndSetBaseController::TSets WorkgroupAndSetBaseController::topLevelSharedSelected() const
{
    TSets sets;
    for (const auto& set : selectedStaticSets())
        if (set->parentSetID() == 0 && set->setType() != 0)
            sets.push_back(set);
    return sets;
}

WorkgroupAndSetBaseController::TSets WorkgroupAndSetBaseController::topLevelPrivateSelected() const
{
    TSets sets;
    for (const auto& set : selectedStaticSets())
        if (set->parentSetID() == 0 && set->setType() != 1)
            sets.push_back(set);
    return sets;
}

TSInt64 WorkgroupAndSetBaseController::rowIndexOfSmartSet(TUInt32 smartSetID) const
{
    if (!mCurrentWorkgroup || !mTableView)
        return -1;
    for (const auto& smartSet : mCurrentWorkgroup->smartSetsInWorkgroup())
        if (smartSet->coreAgentID() == smartSetID)
            return mTableView->rowForItem(smartSet.get());
    return -1;
}

void WorkgroupAndSetBaseController::selectSmartSetWithIDInCurrentWorkgroup(TUInt32 smartSetID)
{
    const TSInt64 row = rowIndexOfSmartSet(smartSetID);
    if (row >= 0 && mTableView)
        mTableView->selectRowIndexes({row}, false);
}

TSInt64 WorkgroupAndSetBaseController::selectRowOfSet(const TItem& item)
{
    if (!mTableView || !item)
        return -1;
    const TSInt64 row = mTableView->rowForItem(item.get());
    if (row >= 0)
        mTableView->selectRowIndexes({row}, false);
    return row;
}

void WorkgroupAndSetBaseController::selectWorkgroup(const std::shared_ptr<WorkgroupProxy>& workgroup)
{
    if (!workgroup)
        return;
    setCurrentWorkgroupWithID(workgroup->workgroupID());
    if (mTableView)
    {
        const TSInt64 row = mTableView->rowForItem(workgroup.get());
        if (row >= 0)
            mTableView->selectRowIndexes({row}, false);
    }
    postNotificationNameIfTableIsMostRecentFirstResponder(
        "Notification_WorkgroupSelected",
        OneEntry("Notification_User_Info_SelectedWorkgroupsArray", ObjectArray(TWorkgroups{workgroup})));
}

void WorkgroupAndSetBaseController::deselectOtherWorkgroupsAndSets()
{
    if (!mTableView || !mCurrentWorkgroup)
        return;
    const TSInt64 row = mTableView->rowForItem(mCurrentWorkgroup.get());
    if (row >= 0)
        mTableView->selectRowIndexes({row}, false);
}

// ---- Counts and states ----

void WorkgroupAndSetBaseController::setWorkgroupFontCount(TSInt64 count, TUInt32 workgroupID)
{
    auto workgroup = getWorkgroupWithID(workgroupID);
    if (!workgroup)
        return;
    workgroup->setFontCount(count);
    if (mTableView)
        mTableView->reloadItem(workgroup, false);
    GNotification notification;
    notification.name = "Notification_WorkgroupCountUpdated";
    notification.sender = this;
    notification.userInfo = OneEntry("Notification_WorkgroupsKey", ObjectArray(TWorkgroups{workgroup}));
    GNotificationCenter::Default().Post(notification);
}

void WorkgroupAndSetBaseController::setSetActivationState(TSInt32 state, TUInt32 setID)
{
    auto set = getSetWithID(setID);
    if (!set)
        return;
    set->setActivationState(state);
    if (mTableView)
        mTableView->reloadItem(set, false);
}

namespace
{
std::shared_ptr<SetProxy> FindSet(TUInt32 setID, const std::vector<std::shared_ptr<SetProxy>>& sets)
{
    for (const auto& set : sets)
    {
        if (set->coreAgentID() == setID)
            return set;
        if (auto found = FindSet(setID, set->children()))
            return found;
    }
    return nullptr;
}
}  // namespace

TSInt64 WorkgroupAndSetBaseController::getFontCountForSetID(TUInt32 setID, const TSets& sets)
{
    const auto set = FindSet(setID, sets);
    return set ? set->fontCount() : 0;
}

std::optional<TSInt32> WorkgroupAndSetBaseController::getActivationStateForSetID(TUInt32 setID, const TSets& sets)
{
    const auto set = FindSet(setID, sets);
    return set ? set->activationState() : std::nullopt;
}

void WorkgroupAndSetBaseController::copySetCountsAndActivationStateToNewArray(const TSets& newSets,
                                                                              const TSets& oldSets)
{
    for (const auto& set : newSets)
    {
        const auto old = FindSet(set->coreAgentID(), oldSets);
        set->setFontCount(old ? old->fontCount() : 0);
        if (old)
            set->setActivationState(old->activationState());
        copySetCountsAndActivationStateToNewArray(set->children(), oldSets);
    }
}

bool WorkgroupAndSetBaseController::isSetInSystemWorkgroup(const SetProxy& set) const
{
    const auto workgroup = getWorkgroupWithID(set.parentWorkgroupID());
    return workgroup && workgroup->workgroupType() == 4;
}

// ---- Selection state ----

void WorkgroupAndSetBaseController::postNotificationNameIfTableIsMostRecentFirstResponder(
    const std::string& name, const GDictionaryPtr& userInfo)
{
    if (!mHost || !mTableView || mHost->mostRecentWorkgroupFirstResponder() != mTableView)
        return;
    GNotification notification;
    notification.name = name;
    notification.sender = this;
    notification.userInfo = userInfo;
    GNotificationCenter::Default().Post(notification);
}

void WorkgroupAndSetBaseController::outlineViewSelectionDidChange()
{
    saveSelectionInformation();
    sendSelectionNotifications();
}

void WorkgroupAndSetBaseController::sendSelectionNotifications()
{
    if (mClosedDown)
        return;
    const bool restoring = mIsRestoringSelection;
    const TWorkgroups workgroups = selectedWorkgroups();
    std::shared_ptr<WorkgroupProxy> follow = workgroups.empty() ? mCurrentWorkgroup : workgroups.front();
    if (follow && !restoring && follow != mCurrentWorkgroup)
        setCurrentWorkgroupWithID(follow->workgroupID());

    if (!mAwakingFromNib && mTableView)
    {
        GKVTree rows;
        std::vector<unsigned int> indexes;
        for (TSInt64 row : mTableView->selectedRowIndexes())
            indexes.push_back(static_cast<unsigned int>(row));
        rows.SetValueForKey(GValue(indexes), kRowsKey);
        std::string text;
        if (rows.WriteToXMLText(text, false) == 0)
            GUserDefaults::Standard().SetString(kSelectionIndexSetKey, text);
        clearAllSmartSetCounts();

        const TSets sets = selectedSets();
        if (!workgroups.empty())
        {
            if (!restoring && workgroups.front()->workgroupType() == 4 && bridge())
            {
                TError error;
                if (!bridge()->refreshActivatedFontsWithError(&error))
                    ShowError(error);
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
        else if (selectedSmartSets().empty() && !restoring && mItemIsCollapsing)
        {
            if (mCurrentWorkgroup)
            {
                const TUInt32 id = mCurrentWorkgroup->workgroupID();
                PostDelayed([this, id] { selectWorkgroupWithID(id); });
            }
        }
        else if (!mTableView->allowsEmptySelection() && mTableView->numberOfRows() > 0 &&
                 mEmptySelectionRetries < kEmptySelectionRetries)
        {
            // A passing state while the list refills; a list without rows
            // stays empty, so the retry stops there, and so it does after
            // a few tries for a list whose rows are left unselected.
            ++mEmptySelectionRetries;
            PostDelayed([this] { sendSelectionNotifications(); });
        }
        if (!workgroups.empty() || !sets.empty() || !selectedSmartSets().empty())
            mEmptySelectionRetries = 0;
    }
    mItemIsCollapsing = false;
    GNotification save;
    save.name = "Notification_SaveApplicationState";
    save.sender = this;
    GNotificationCenter::Default().Post(save);
}

std::vector<GValue::TreePtr> WorkgroupAndSetBaseController::getSetStateInformation(
    const TSets& sets, const std::set<TUInt32>* expandedIDs, const std::set<TUInt32>* selectedIDs) const
{
    std::set<TUInt32> expanded;
    std::set<TUInt32> selected;
    if (!expandedIDs || !selectedIDs)
    {
        if (mTableView)
        {
            const std::vector<TSInt64> rows = mTableView->selectedRowIndexes();
            const std::set<TSInt64> selectedRows(rows.begin(), rows.end());
            for (TSInt64 row = 0, count = mTableView->numberOfRows(); row < count; ++row)
            {
                const TItem item = mTableView->itemAtRow(row);
                if (!IsKind(item, GItem::kItem_SetProxy))
                    continue;
                const TUInt32 id = std::static_pointer_cast<SetProxy>(item)->coreAgentID();
                if (mTableView->isItemExpanded(item.get()))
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
        tree->SetValueForKey(GValue(static_cast<unsigned int>(id)), kSetIDKey);
        tree->SetValueForKey(GValue(isExpanded), kSetIsExpandedKey);
        tree->SetValueForKey(GValue(selectedIDs->count(id) != 0), kSetIsSelectedKey);
        const TSets children = set->children();
        if (isExpanded && !children.empty())
            tree->SetValueForKey(GValue(getSetStateInformation(children, expandedIDs, selectedIDs)),
                                 kSetArrayOfChildrenKey);
        trees.push_back(tree);
    }
    return trees;
}

void WorkgroupAndSetBaseController::saveSelectionInformation()
{
    if (!mShouldWeSaveAndRestoreSelection || !mTableView)
        return;
    std::shared_ptr<WorkgroupProxy> workgroup;
    TUInt32 id = 0;
    const TItem item = mTableView->itemAtRow(mTableView->selectedRow());
    if (IsSetOrSmartSet(item.get()))
        id = std::static_pointer_cast<SetProxy>(item)->parentWorkgroupID();
    else if (IsKind(item, GItem::kItem_WorkgroupProxy))
        id = std::static_pointer_cast<WorkgroupProxy>(item)->workgroupID();
    workgroup = id != 0 ? getWorkgroupWithID(id) : mCurrentWorkgroup;

    GKVTree state;
    if (workgroup)
    {
        setCurrentWorkgroup(workgroup);
        TSets staticSets;
        TSets appSets;
        for (const auto& library : workgroupContents())
        {
            const TSets s = library->staticSetsInWorkgroup();
            staticSets.insert(staticSets.end(), s.begin(), s.end());
            const TSets a = library->appSetsInWorkgroup();
            appSets.insert(appSets.end(), a.begin(), a.end());
        }
        state.SetValueForKey(GValue(static_cast<unsigned int>(workgroup->workgroupID())), kWorkgroupIDKey);
        state.SetValueForKey(GValue(getWorkgroupStateInformation()), kWorkgroupInformationArrayKey);
        state.SetValueForKey(GValue(getSetStateInformation(staticSets)), kWorkgroupStaticSetInformationArrayKey);
        state.SetValueForKey(GValue(getSetStateInformation(appSets)), kWorkgroupAppSetInformationArrayKey);
    }
    std::vector<unsigned int> smartSetIDs;
    for (const auto& selected : selectedItems())
        if (IsKind(selected, GItem::kItem_SmartSetProxy))
            smartSetIDs.push_back(std::static_pointer_cast<SetProxy>(selected)->coreAgentID());
    state.SetValueForKey(GValue(smartSetIDs), kSmartSetSelectedIDArrayKey);
    storeSelectionState(&state);
}

GValue::TreePtr WorkgroupAndSetBaseController::savedSelectionState() const
{
    if (mSavedStateKnown)
        return mSavedState;
    mSavedStateKnown = true;
    GUserDefaults& defaults = GUserDefaults::Standard();
    if (!defaults.HasStoredValue(mSelectionStatePrefsKey))
        return nullptr;
    const std::string text = defaults.GetString(mSelectionStatePrefsKey);
    auto tree = boost::shared_ptr<GKVTree>(new GKVTree());
    if (text.empty() || tree->SetFromXMLBuffer(text.data(), text.size()) != 0)
        return nullptr;
    mSavedState = tree;
    return tree;
}

void WorkgroupAndSetBaseController::storeSelectionState(const GKVTree* state)
{
    GUserDefaults& defaults = GUserDefaults::Standard();
    mSavedStateKnown = true;
    mSavedState.reset();
    if (!state)
    {
        defaults.Remove(mSelectionStatePrefsKey);
        return;
    }
    std::string text;
    if (state->WriteToXMLText(text, false) == 0)
    {
        defaults.SetString(mSelectionStatePrefsKey, text);
        mSavedState = boost::shared_ptr<GKVTree>(new GKVTree(*state));
    }
}

void WorkgroupAndSetBaseController::restoreSelectionInformation()
{
    if (mIsInInlineEditMode)
        return;
    mIsRestoringSelection = true;
    if (mShouldWeSaveAndRestoreSelection)
        saveAndRestoreSelection();
    mIsRestoringSelection = false;
}

void WorkgroupAndSetBaseController::proxyDictionaryForSetIDs(TProxyDictionary& dictionary, const TSets& sets)
{
    for (const auto& set : sets)
    {
        dictionary[set->coreAgentID()] = set;
        proxyDictionaryForSetIDs(dictionary, set->children());
    }
}

void WorkgroupAndSetBaseController::restoreSetSelectionStates(const GValue* tree, bool isStatic,
                                                              std::set<TSInt64>& rows,
                                                              const TProxyDictionary* dictionary) const
{
    if (!tree || !mTableView)
        return;
    TProxyDictionary made;
    if (!dictionary)
    {
        for (const auto& library : workgroupContents())
            proxyDictionaryForSetIDs(made, isStatic ? library->staticSetsInWorkgroup() : library->appSetsInWorkgroup());
        dictionary = &made;
    }
    for (unsigned int i = 0; i < tree->GetCount(); ++i)
    {
        GValue::TreePtr entry;
        if (tree->GetKVTreeValuePtr(entry, i) != 0 || !entry)
            continue;
        const auto id = TreeID(*entry, kSetIDKey);
        const auto found = id ? dictionary->find(*id) : dictionary->end();
        if (found == dictionary->end())
            continue;
        if (TreeBool(*entry, kSetIsSelectedKey))
        {
            const TSInt64 row = mTableView->rowForItem(found->second.get());
            if (row >= 0)
                rows.insert(row);
        }
        restoreSetSelectionStates(entry->GetValuePtrForKey(kSetArrayOfChildrenKey), isStatic, rows, dictionary);
    }
}

void WorkgroupAndSetBaseController::restoreSmartSetSelectionStates(const GValue* ids, std::set<TSInt64>& rows) const
{
    if (!ids || !mCurrentWorkgroup || !mTableView)
        return;
    const TSets smartSets = mCurrentWorkgroup->smartSetsInWorkgroup();
    for (unsigned int i = 0; i < ids->GetCount(); ++i)
    {
        unsigned int id = 0;
        if (ids->GetULongValue(id, i) != 0)
            continue;
        for (const auto& smartSet : smartSets)
            if (smartSet->coreAgentID() == id)
            {
                const TSInt64 row = mTableView->rowForItem(smartSet.get());
                if (row >= 0)
                    rows.insert(row);
            }
    }
}

void WorkgroupAndSetBaseController::reloadTableDataAndRestoreCurrentWorkgroupAndExpansionAndSelectionStates(
    bool restore)
{
    if (!mTableView)
        return;
    const double position = mTableView->scrollPosition();
    mTableView->setAllowsEmptySelection(true);
    removeSeperators();
    insertSeperators();
    mTableView->reloadData();
    mTableView->setAllowsEmptySelection(false);
    if (restore)
    {
        restoreSelectionInformation();
        postNotificationNameIfTableIsMostRecentFirstResponder("Notification_WorkgroupReloaded", nullptr);
    }
    if (mTableView)
        mTableView->setScrollPosition(position);
}

void WorkgroupAndSetBaseController::reloadWorkgroupsAndSetsFromDatabaseRestoringSelectionState()
{
    if (mIsInInlineEditMode || !mHost)
        return;
    mHost->saveApplicationState();
    const GValue::TreePtr kept = savedSelectionState();
    const GDictionaryPtr fontSelection = mHost->fontPaneSelectionDictionary();
    reloadData();
    storeSelectionState(kept.get());
    restoreSelectionInformation();
    mHost->restoreFontPaneSelection(fontSelection);
    postNotificationNameIfTableIsMostRecentFirstResponder("Notification_WorkgroupReloaded", nullptr);
}

// ---- Notifications of the bridge ----

void WorkgroupAndSetBaseController::handleReloadWorkgroupsAndSetsFromDatabaseNotification(
    const GNotification& notification)
{
    if (mIsInInlineEditMode)
        return;
    reloadWorkgroupsAndSetsFromDatabaseRestoringSelectionState();
    GNotification again;
    again.name = notification.name;
    again.sender = this;
    again.userInfo = notification.userInfo;
    GNotificationCenter::Default().Post(again);
}

void WorkgroupAndSetBaseController::handleWorkgroupFontRelationshipChangedNotification(
    const GNotification& notification)
{
    if (mIsInInlineEditMode || !notification.userInfo || !mHost)
        return;
    const GDictValue* id = notification.userInfo->Get("kFontFaceWorkgroupChangeNotification_WorkgroupID");
    const auto workgroup = id && id->IsNumber() ? getWorkgroupWithID(id->GetUInt32()) : nullptr;
    if (!workgroup)
        return;
    QueryController::SRequest request;
    request.kind = QueryController::kRequest_WorkgroupCount;
    request.workgroupID = workgroup->workgroupID();
    request.objectForResults = this;
    mHost->addRequestToQueue(request);
}

void WorkgroupAndSetBaseController::handleFontSetRelationshipChangedNotification(const GNotification&)
{
    if (mIsInInlineEditMode || !mHost)
        return;
    mHost->addRequestToQueue(QueryController::SRequest());
}

void WorkgroupAndSetBaseController::handleWorkgroupUpdatedNotification(const GNotification& notification)
{
    const GDictValue* idValue =
        notification.userInfo ? notification.userInfo->Get("kWorkgroupChangeNotification_WorkgroupID") : nullptr;
    const bool hasID = idValue && idValue->IsNumber();
    bool renamed = false;
    if (hasID && !mIsInInlineEditMode && !mRenamedLibrary && bridge())
    {
        if (const auto workgroup = getWorkgroupWithID(idValue->GetUInt32()))
        {
            const std::string oldName = workgroup->name();
            TError error;
            if (bridge()->fillInWorkgroupInformationForWorkgroupProxy(*workgroup, &error) && !error)
            {
                reloadTableDataAndRestoreCurrentWorkgroupAndExpansionAndSelectionStates(true);
                renamed = workgroup->name() != oldName;
            }
        }
    }
    if (hasID && (renamed || mRenamedLibrary))
    {
        GNotification wasRenamed;
        wasRenamed.name = "Notification_WorkgroupWasRenamed";
        wasRenamed.sender = this;
        wasRenamed.userInfo =
            OneEntry("kWorkgroupChangeNotification_WorkgroupID", GDictValue::UInt32(idValue->GetUInt32()));
        GNotificationCenter::Default().Post(wasRenamed);
    }
    GNotification changed;
    changed.name = "Notification_WorkgroupChanged";
    changed.sender = this;
    changed.userInfo = notification.userInfo;
    GNotificationCenter::Default().Post(changed);
    mRenamedLibrary = false;
}

void WorkgroupAndSetBaseController::handleRefreshUserInterfaceNotification(const GNotification&)
{
    if (!mIsInInlineEditMode)
        refreshUserInterfaceAfterInlineEditModeFinishes();
}

void WorkgroupAndSetBaseController::deferredReleaseOfObject(const GNotification& notification)
{
    if (notification.object.has_value())
        mDeferredReleasePool.push_back(notification.object);
}

// ---- Editing in place ----

bool WorkgroupAndSetBaseController::shouldEditItem(const TItem& item)
{
    if (!item || item->kind() == GItem::kItem_LineSeparatorProxy)
        return false;
    if (IsKind(item, GItem::kItem_WorkgroupProxy))
    {
        const TSInt32 type = std::static_pointer_cast<WorkgroupProxy>(item)->workgroupType();
        if (type == 4 || type == 8 || type == 9 || type == 11)
            return false;
    }
    else if (IsKind(item, GItem::kItem_SetProxy))
    {
        const auto workgroup = getWorkgroupWithID(std::static_pointer_cast<SetProxy>(item)->parentWorkgroupID());
        const TSInt32 type = workgroup ? workgroup->workgroupType() : -1;
        if (type == 4 || type == 9)
            return false;
        if (type == 11 && bridge() && bridge()->workgroupIsReadOnly(workgroup.get()))
            return false;
    }
    else if (IsKind(item, GItem::kItem_SmartSetProxy))
    {
        if (std::static_pointer_cast<SmartSetProxy>(item)->isLocked())
            return false;
    }
    if (mHost)
        mHost->setDeleteMainMenuItemTitleToDelete();
    return true;
}

void WorkgroupAndSetBaseController::putItemInInlineEditMode(const TItem& given)
{
    if (!mTableView || !given)
        return;
    TItem item = given;
    std::shared_ptr<WorkgroupProxy> library;
    if (IsSetOrSmartSet(item.get()))
        library = getWorkgroupWithID(std::static_pointer_cast<SetProxy>(item)->parentWorkgroupID());
    if (IsKind(given, GItem::kItem_WorkgroupProxy))
        item = getWorkgroupWithID(std::static_pointer_cast<WorkgroupProxy>(given)->workgroupID());
    else if (IsKind(given, GItem::kItem_SetProxy))
    {
        item = getSetWithID(std::static_pointer_cast<SetProxy>(given)->coreAgentID());
        mAddingANewStaticSet = false;
    }
    else if (IsKind(given, GItem::kItem_SmartSetProxy))
        item = getSmartSetProxyWithID(std::static_pointer_cast<SetProxy>(given)->coreAgentID());
    if (library)
        mTableView->expandItem(library);
    const TSInt64 row = item ? mTableView->rowForItem(item.get()) : -1;
    if (row < 0)
        return;
    const std::vector<TSInt64> selected = mTableView->selectedRowIndexes();
    if (std::find(selected.begin(), selected.end(), row) == selected.end())
        mTableView->selectRowIndexes({row}, false);
    setIsInInlineEditMode(true);
    mTableView->editRow(row, true);
}

void WorkgroupAndSetBaseController::editSetOrSmartSearch()
{
    const TSets sets = selectedSets();
    if (sets.size() == 1)
        putItemInInlineEditMode(sets.front());
}

void WorkgroupAndSetBaseController::textFieldBecameActive()
{
    setIsInInlineEditMode(true);
}

void WorkgroupAndSetBaseController::textFieldBecameInactive()
{
    refreshUserInterfaceAfterInlineEditModeFinishes();
    setIsInInlineEditMode(false);
}

bool WorkgroupAndSetBaseController::controlIsValidObject(const std::string& value, const TItem& item)
{
    if (value.empty())
        return false;
    setObjectValueByItem(value, item);
    return true;
}

std::string WorkgroupAndSetBaseController::trimmedName(const std::string& value)
{
    size_t begin = 0;
    while (begin < value.size())
    {
        size_t length = 0;
        if (!IsTrimmed(Decode(value, begin, length)))
            break;
        begin += length;
    }
    size_t end = begin;
    for (size_t i = begin; i < value.size();)
    {
        size_t length = 0;
        const bool trimmed = IsTrimmed(Decode(value, i, length));
        i += length;
        if (!trimmed)
            end = i;
    }
    return value.substr(begin, end - begin);
}

void WorkgroupAndSetBaseController::setObjectValueByItem(const std::string& value, const TItem& item)
{
    const std::string name = trimmedName(value);
    const VDCLimitTextFormatter limit(kMaxNameLength);
    TError error;
    if (!name.empty() && item && IsSetOrSmartSet(item.get()) && bridge())
    {
        auto set = std::static_pointer_cast<SetProxy>(item);
        if (name == set->name())
        {
        }
        else if (!limit.isValidString(name))
            GSystemBeep::Beep();
        else
        {
            const std::string oldName = set->name();
            set->setName(name);
            if (item->kind() == GItem::kItem_SmartSetProxy)
                bridge()->renameSmartSet(static_cast<SmartSetProxy&>(*set), &error);
            else if (set->loadedFromDatabase())
            {
                bridge()->renameSet(set, &error);
                const auto own = getSetWithID(set->coreAgentID());
                if (own && own->name() != name)
                    own->setName(name);
            }
            if (error)
                set->setName(oldName);
        }
    }
    else if (!name.empty() && IsKind(item, GItem::kItem_WorkgroupProxy) && bridge())
    {
        auto workgroup = std::static_pointer_cast<WorkgroupProxy>(item);
        if (name == workgroup->name())
        {
        }
        else if (!limit.isValidString(name))
            GSystemBeep::Beep();
        else
        {
            std::string stored = name;
            if (stored == GLocalizedStrings::Get("SystemFontsWkgp"))
                stored = GFontManagerConstants::GetSystemFontsWorkgroupNameStr();
            if (stored == GFontManagerConstants::GetDefaultLibraryNameStr())
                stored = GLocalizedStrings::Get("Font Library");
            const std::string oldName = workgroup->name();
            workgroup->setName(stored);
            if (!bridge()->renameLibrary(workgroup, &error) || error)
                workgroup->setName(oldName);
            else
                mRenamedLibrary = true;
        }
    }
    deferredRefreshUserInterfaceAfterInlineEditModeFinishes();
    ShowError(error);
}

void WorkgroupAndSetBaseController::handleCancelIfInInlineEditMode()
{
    cancelInlineEditModeAndRefresh(false);
}

void WorkgroupAndSetBaseController::cancelInlineEditModeAndRefresh(bool refresh)
{
    if (!mTableView || !mTableView->cancelEditing())
        return;
    if (refresh)
        refreshUserInterfaceAfterInlineEditModeFinishes();
}

void WorkgroupAndSetBaseController::refreshUserInterfaceAfterInlineEditModeFinishes()
{
    cancelRefreshUserInterfaceAfterInlineEditModeFinishes();
    const double position = mTableView ? mTableView->scrollPosition() : 0;
    setIsInInlineEditMode(false);
    reloadWorkgroupsAndSetsFromDatabaseRestoringSelectionState();
    refreshCurrentProxies();
    if (mTableView)
        mTableView->setScrollPosition(position);
}

void WorkgroupAndSetBaseController::deferredRefreshUserInterfaceAfterInlineEditModeFinishes()
{
    auto mainThread = GMainThread::GetShared();
    if (!mainThread || mClosedDown)
        return;
    std::weak_ptr<int> alive = mAlive;
    mainThread->PostDelayed(0, mRefreshTarget,
                            [this, alive]
                            {
                                if (alive.lock())
                                    refreshUserInterfaceAfterInlineEditModeFinishes();
                            });
}

void WorkgroupAndSetBaseController::cancelRefreshUserInterfaceAfterInlineEditModeFinishes()
{
    if (auto mainThread = GMainThread::GetShared())
        mainThread->CancelDelayed(mRefreshTarget);
}

// ---- Creating and removing ----

bool WorkgroupAndSetBaseController::createANewStaticSet(const std::vector<TUInt32>& fontIDs)
{
    handleCancelIfInInlineEditMode();
    if (!mCurrentWorkgroup || !bridge())
        return false;
    const TSInt32 type = mCurrentWorkgroup->workgroupType();
    if (type == 4 || type == 9)
    {
        SAlert alert;
        alert.messageText = GLocalizedStrings::Get("CantCreateSetsInLibrary");
        const size_t at = alert.messageText.find("%1");
        if (at != std::string::npos)
            alert.messageText.replace(at, 2, mCurrentWorkgroup->name());
        alert.buttons = {GLocalizedStrings::Get("OK")};
        if (auto presenter = GAlertPresenter::Get())
            presenter->BeginSheet(alert, mHost ? mHost->window() : nullptr, nullptr);
        return false;
    }
    mAddingANewStaticSet = true;
    auto set = std::make_shared<SetProxy>();
    TError error;
    std::weak_ptr<int> alive = mAlive;
    ILibraryPaneHost* host = mHost;
    bridge()->addAStaticTopLevelSet(
        set, mCurrentWorkgroup->workgroupID(), fontIDs,
        [alive, host]
        {
            if (alive.lock() && host)
                host->getFontListAndDisplay();
        },
        &error);
    ShowError(error);
    refreshUserInterfaceAfterInlineEditModeFinishes();
    return !error;
}

bool WorkgroupAndSetBaseController::canCreateAppSetForWorkgroup(const WorkgroupProxy* workgroup) const
{
    if (!workgroup)
        return false;
    const TSInt32 type = workgroup->workgroupType();
    if (type == 3 || type == 10)
        return true;
    return type == 11 && bridge() && !bridge()->workgroupIsReadOnly(workgroup);
}

void WorkgroupAndSetBaseController::createANewAppSet(const std::string& appIdentifier, const std::string& name)
{
    handleCancelIfInInlineEditMode();
    if (!canCreateAppSetForWorkgroup(mCurrentWorkgroup.get()) || !bridge())
        return;
    mAddingANewStaticSet = true;
    auto set = std::make_shared<SetProxy>();
    set->setAppIdentifier(appIdentifier);
    set->setName(name);
    bridge()->addAppSet(set, mCurrentWorkgroup->workgroupID());
    refreshUserInterfaceAfterInlineEditModeFinishes();
}

void WorkgroupAndSetBaseController::handleNewSetCreated(const GNotification& notification)
{
    const GDictValue* setID =
        notification.userInfo ? notification.userInfo->Get("kStaticSetChangeNotification_SetID") : nullptr;
    if (!setID || !setID->IsNumber() || !mAddingANewStaticSet || !bridge())
        return;
    const GDictValue* workgroupID = notification.userInfo->Get("kStaticSetChangeNotification_WorkgroupID");
    TError error;
    const auto set =
        bridge()->getSetProxyWithCoreAgentID(setID->GetUInt32(), workgroupID ? workgroupID->GetUInt32() : 0, &error);
    if (error || !set)
        return;
    if (const auto library = getWorkgroupWithID(set->parentWorkgroupID()))
    {
        TSets sets = set->isAppSet() ? library->appSetsInWorkgroup() : library->staticSetsInWorkgroup();
        SetProxy::addSetProxyToSortedArray(set, sets);
        if (set->isAppSet())
            library->setAppSetsInWorkgroup(sets);
        else
            library->setStaticSetsInWorkgroup(sets);
    }
    reloadTableDataAndRestoreCurrentWorkgroupAndExpansionAndSelectionStates(true);
    putItemInInlineEditMode(set);
    postNotificationNameIfTableIsMostRecentFirstResponder(
        "Notification_SetSelected", OneEntry("Notification_User_Info_SelectedSetsArray", ObjectArray(selectedSets())));
}

void WorkgroupAndSetBaseController::deleteSelection()
{
    deleteOfSetOrWorkgroupRequested();
}

void WorkgroupAndSetBaseController::deleteFromWorkgroup()
{
    if (selectedSets().size() != selectedSmartSets().size())
        deepDeleteOfSetOrWorkgroupRequested();
    else
        deleteOfSetOrWorkgroupRequested();
}

void WorkgroupAndSetBaseController::deleteOfSetOrWorkgroupRequested()
{
    const TSInt32 type = currentType();
    if (type == 4 || type == 9)
    {
        GSystemBeep::Beep();
        return;
    }
    const TWorkgroups workgroups = selectedWorkgroups();
    if (!workgroups.empty() && type != 11)
    {
        if (workgroups.size() > 1)
            GSystemBeep::Beep();
        else
            deepDeleteOfSetOrWorkgroupRequested();
        return;
    }
    std::string messageKey;
    const TSets smartSets = selectedSmartSets();
    if (!smartSets.empty())
    {
        const bool allLocked =
            std::all_of(smartSets.begin(), smartSets.end(),
                        [](const auto& s) { return static_cast<const SmartSetProxy&>(*s).isLocked(); });
        if (allLocked)
        {
            GSystemBeep::Beep();
            return;
        }
        messageKey = "RemoveSmartSetsMessage";
    }
    else
    {
        if (selectedSets().empty())
            return;
        if (type == 11 && currentIsReadOnly())
        {
            GSystemBeep::Beep();
            return;
        }
        messageKey = "RemoveSetsMessage";
    }
    SAlert alert;
    alert.style = SAlert::kStyle_Warning;
    alert.messageText = GLocalizedStrings::Get(messageKey);
    const size_t at = alert.messageText.find("%1");
    if (at != std::string::npos)
        alert.messageText.replace(at, 2, mCurrentWorkgroup ? mCurrentWorkgroup->name() : std::string());
    alert.informativeText = GLocalizedStrings::Get("RemoveSetsFromWorkgroupInfo");
    alert.buttons = {GLocalizedStrings::Get("Remove"), GLocalizedStrings::Get("Cancel")};
    std::weak_ptr<int> alive = mAlive;
    GDialogSuppression::Get()->RunSuppressionAlert(alert, mHost ? mHost->window() : nullptr,
                                                   "kDeleteSetFromLibrarySuppressionKey",
                                                   [this, alive](int returnCode)
                                                   {
                                                       if (alive.lock())
                                                           continueDeleteSetsWithReturnCode(returnCode);
                                                   });
}

void WorkgroupAndSetBaseController::continueDeleteSetsWithReturnCode(int returnCode)
{
    if (returnCode == IDialogSuppression::kSheetFirstButtonReturn)
        doDeleteOfSets();
}

void WorkgroupAndSetBaseController::doDeleteOfSets()
{
    TSets sets;
    for (const auto& set : selectedSets())
        if (!(set->kind() == GItem::kItem_SmartSetProxy && static_cast<const SmartSetProxy&>(*set).isLocked()))
            sets.push_back(set);
    if (!bridge())
        return;
    TError error;
    bridge()->deleteSets(sets, &error);
    ShowError(error);
}

std::optional<SAlert> WorkgroupAndSetBaseController::createDeleteLibraryAlert(const WorkgroupProxy& workgroup) const
{
    const TSInt32 type = workgroup.workgroupType();
    if (type != 3 && type != 10)
        return std::nullopt;
    SAlert alert;
    alert.style = SAlert::kStyle_Warning;
    alert.messageText = GLocalizedStrings::Get("DeleteLibraryWarning");
    const size_t at = alert.messageText.find("%1");
    if (at != std::string::npos)
        alert.messageText.replace(at, 2, workgroup.name());
    alert.informativeText = GLocalizedStrings::Get("DeleteLibraryInfoText");
    alert.buttons = {GLocalizedStrings::Get("DeleteLibraryButtonTitle"), GLocalizedStrings::Get("Cancel")};
    return alert;
}

void WorkgroupAndSetBaseController::addingOfFontsFinished(const GNotification& notification)
{
    const GDictionaryPtr report = notification.userInfo;
    const GDictValue* id = report ? report->Get("Notification_TheWorkgroupID") : nullptr;
    if (!id || !getWorkgroupWithID(id->GetUInt32()) || !bridge())
        return;
    std::vector<TUInt32> added;
    if (const GDictValue* ids = report->Get("Notification_AddedFontIDs"); ids && ids->GetArray())
        for (const GDictValue& each : *ids->GetArray())
            if (each.IsNumber())
                added.push_back(each.GetUInt32());
    // Temporary fonts the agent left inactive are activated for the session.
    if (report->GetUInt32("Notification_AddFontLocation") == 1 && !added.empty())
    {
        TError error;
        const std::vector<TUInt32> inactive = bridge()->getFontIDsNotActivated(added, &error);
        ShowError(error);
        if (!error && !inactive.empty())
        {
            bool overrideSystem = false;
            bool overrideConflict = false;
            if (mHost)
                mHost->overrideSystemOverrideConflict(&overrideSystem, &overrideConflict);
            TError activation;
            bridge()->activateFontIDs(inactive, 3, overrideSystem, overrideConflict, &activation);
            ShowError(activation);
        }
    }
    bridge()->startFillingInOfFontProxies();
    const GDictValue* corrupt = report->Get("Notification_CorruptFonts");
    if (report->GetBool("Notification_FontAddErrorDidOccur") && corrupt && corrupt->GetArray() &&
        !corrupt->GetArray()->empty() && mHost)
        mHost->runProblemFontsSheet(report);
}

void WorkgroupAndSetBaseController::errorAddingFontsWarningDidEnd(int returnCode, const GDictionaryPtr& report)
{
    const GDictValue* rows = report ? report->Get("Notification_CorruptFonts") : nullptr;
    if (returnCode != 1 || !rows || !rows->GetArray() || rows->GetArray()->empty())
        return;
    // Files whose printer file is missing would fail again.
    const std::string missingPrinterFile = GLocalizedStrings::Get("MissingPrinterFile");
    std::set<std::string> fileNames;
    for (const GDictValue& row : *rows->GetArray())
        if (const GDictionaryPtr record = row.GetDictionary();
            record && record->GetString("reason") != missingPrinterFile)
            fileNames.insert(record->GetString("OriginalFont"));
    // A temporary add is tried again as temporary, any other left in place.
    const TSInt32 location = report->GetUInt32("Notification_AddFontLocation") == 1 ? 1 : 0;
    const GDictValue* id = report->Get("Notification_TheWorkgroupID");
    const std::shared_ptr<WorkgroupProxy> workgroup = id ? getWorkgroupWithID(id->GetUInt32()) : nullptr;
    if (!workgroup || !mHost)
        return;
    std::weak_ptr<int> alive = mAlive;
    mHost->createSetForProblemFonts(workgroup,
                                    [this, alive, fileNames, workgroup, location](const std::shared_ptr<SetProxy>& set)
                                    {
                                        if (alive.lock() && set)
                                            addCorruptFontsToSet(set, fileNames, workgroup, location);
                                    });
}

// ---- Menus and keys ----

WorkgroupAndSetBaseController::SMenuValidation WorkgroupAndSetBaseController::validateMenuItem(EPaneAction action) const
{
    SMenuValidation answer;
    const TSInt32 type = currentType();
    const TSets sets = selectedSets();
    const TSets smartSets = selectedSmartSets();
    const TWorkgroups workgroups = selectedWorkgroups();
    auto permissions = mHost ? mHost->permissionsController() : nullptr;
    switch (action)
    {
        case kAction_EditSetOrSmartSearch:
        {
            const size_t s = smartSets.size();
            const size_t n = selectedStaticSets().size();
            if (s == 1 && n == 0 && type != 4)
            {
                answer.titleKey = static_cast<const SmartSetProxy&>(*smartSets.front()).isLocked() ? "ShowSmartSetMenu"
                                                                                                   : "EditSmartSetMenu";
                answer.enabled = true;
            }
            else if (s == 0 && n == 1 && type != 4)
            {
                answer.titleKey = "EditSetMenu";
                answer.enabled = !(type == 11 && currentIsReadOnly());
            }
            else if (s >= 1)
            {
                answer.titleKey = "ShowSmartSetMenu";
                for (const auto& smartSet : smartSets)
                    if (!static_cast<const SmartSetProxy&>(*smartSet).isLocked())
                        answer.titleKey = "EditSmartSetMenu";
            }
            break;
        }
        case kAction_ActivateSelectedSets:
            answer.enabled = canActivateOrDeactivate(true, mCurrentWorkgroup.get());
            break;
        case kAction_DeactivateSelectedSets:
            answer.enabled = canActivateOrDeactivate(false, mCurrentWorkgroup.get());
            break;
        case kAction_Delete:
        case kAction_DeleteLibraryContextualMenuHandler:
            if (sets.empty() || !workgroups.empty())
            {
                if (type != 4)
                    answer.titleKey = "DeleteLibrary";
            }
            else if (smartSets.size() >= 2)
                answer.titleKey = "DeleteSmartSearches";
            else if (smartSets.size() == 1)
                answer.titleKey = "DeleteSmartSearch";
            else
                answer.titleKey = sets.size() == 1 ? "DeleteSet" : "DeleteSets";
            answer.enabled = shouldEnableDeleteMenu();
            break;
        case kAction_DeleteFromWorkgroup:
        {
            bool enabled = true;
            if (!workgroups.empty())
                answer.titleKey = "DeleteLibrary";
            else if (!selectedStaticSets().empty() || !selectedAppSets().empty())
            {
                answer.titleKey = "DeleteFromLibrary";
                enabled = !currentIsReadOnly();
            }
            else
                answer.titleKey = sets.size() < 2 ? "DeleteSmartSearch" : "DeleteSmartSearches";
            answer.enabled = enabled && shouldEnableDeleteMenu() && type != 8;
            break;
        }
        case kAction_AddFontsToWorkgroup:
            answer.enabled =
                permissions && permissions->shouldAllowAddOfFilesToWorkgroup(mCurrentWorkgroup.get(), false);
            break;
        case kAction_AddFontsToSet:
            answer.enabled = selectedItems().size() == 1 && permissions &&
                             permissions->shouldAllowAddOfFilesToWorkgroup(mCurrentWorkgroup.get(), false);
            break;
        case kAction_AddFontsTemporarily:
            answer.enabled = selectedItems().size() == 1 && permissions &&
                             permissions->shouldAllowTempAddOfFilesToWorkgroup(mCurrentWorkgroup.get(), false);
            break;
        case kAction_Other:
            break;
    }
    return answer;
}

bool WorkgroupAndSetBaseController::shouldEnableDeleteMenu() const
{
    const TSets sets = selectedSets();
    if (!mCurrentWorkgroup)
        return std::any_of(sets.begin(), sets.end(),
                           [](const auto& set) {
                               return !(set->kind() == GItem::kItem_SmartSetProxy &&
                                        static_cast<const SmartSetProxy&>(*set).isLocked());
                           });
    const size_t libraries = selectedWorkgroups().size();
    switch (mCurrentWorkgroup->workgroupType())
    {
        case 0:
        case 1:
        case 2:
        case 7:
        case 100:
            return true;
        case 3:
        case 10:
            if (libraries == 0)
                return !sets.empty();
            if (libraries == 1)
                return localPersonalWorkgroupCount() > 1;
            return false;
        case 8:
            return libraries == 0;
        case 11:
            return !sets.empty() && !currentIsReadOnly();
        default:
            return false;
    }
}

void WorkgroupAndSetBaseController::performAction(EPaneAction action)
{
    switch (action)
    {
        case kAction_EditSetOrSmartSearch:
            editSetOrSmartSearch();
            break;
        case kAction_ActivateSelectedSets:
            if (mHost)
                mHost->activateSelectedItemsDefaultForContainer(*this);
            break;
        case kAction_DeactivateSelectedSets:
            if (mHost)
                mHost->deactivateSelectedItemsForContainer(*this);
            break;
        case kAction_Delete:
        case kAction_DeleteLibraryContextualMenuHandler:
            deleteSelection();
            break;
        case kAction_DeleteFromWorkgroup:
            deleteFromWorkgroup();
            break;
        case kAction_AddFontsToWorkgroup:
            if (mHost)
                mHost->handleAddFonts(false, false);
            break;
        case kAction_AddFontsToSet:
            if (mHost)
                mHost->handleAddFonts(false, true);
            break;
        case kAction_AddFontsTemporarily:
            if (mHost)
                mHost->handleAddFonts(true, true);
            break;
        case kAction_Other:
            break;
    }
}

void WorkgroupAndSetBaseController::fontActivationToggleOnRow(TSInt64 row, bool reverseDefaultActivation)
{
    if (!mTableView || !mHost)
        return;
    const TItem item = mTableView->itemAtRow(row);
    if (!IsSetOrSmartSet(item.get()))
        return;
    const auto set = std::static_pointer_cast<SetProxy>(item);
    const TSInt32 state = static_cast<TSInt32>(static_cast<TUInt32>(set->activationState().value_or(0)));
    const TSInt32 mode = FontManagerAlgorithms::nextSetActivationModeFromState(state, reverseDefaultActivation);
    const auto library = getWorkgroupWithID(set->parentWorkgroupID());
    if (canActivateOrDeactivate(mode != 0, library.get()))
        mHost->changeActivationOfSelectedSets({set}, mode);
}

bool WorkgroupAndSetBaseController::keyDown(int keyCode, const std::string& characters, TUInt32 modifiers,
                                            double timeStamp)
{
    if (keyCode == kKeyCode_Delete || keyCode == kKeyCode_ForwardDelete)
        return true;
    if (TableTypeSelector::useTypeSelectForKeyString(characters, modifiers))
    {
        typeSelect(characters, timeStamp);
        return true;
    }
    return false;
}

void WorkgroupAndSetBaseController::typeSelect(const std::string& characters, double timeStamp)
{
    if (!mTableView)
        return;
    reloadTypeSelectData();
    const TSInt64 row = mTypeSelector.rowForNextCharacter(characters, timeStamp);
    if (row < 0)
        return;
    if (hasSelectionFilter() && !shouldSelectItem(mTableView->itemAtRow(row), SEventState()))
        return;
    mTableView->selectRowIndexes({row}, false);
    mTableView->scrollRowToVisible(row);
}

void WorkgroupAndSetBaseController::reloadTypeSelectData()
{
    std::vector<std::string> strings;
    if (mTableView)
        for (TSInt64 row = 0, count = mTableView->numberOfRows(); row < count; ++row)
        {
            const TItem item = mTableView->itemAtRow(row);
            if (IsKind(item, GItem::kItem_WorkgroupProxy))
                strings.push_back(std::static_pointer_cast<WorkgroupProxy>(item)->name());
            else if (IsSetOrSmartSet(item.get()))
                strings.push_back(std::static_pointer_cast<SetProxy>(item)->name());
            else
                strings.emplace_back();
        }
    mTypeSelector.setAllRowStrings(strings);
}
