#include "WorkgroupAndSetBaseController.h"

#include <algorithm>

#include "FontManagerAlgorithms.h"
#include "LibraryPaneBridgeHandler.h"
#include "LibraryPaneMenus.h"
#include "LibraryPaneNameEditor.h"
#include "LibraryPaneSelectionState.h"
#include "LibraryPaneSetCommands.h"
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
      mTypeSelector(TableTypeSelector::kDefaultResetIntervalSeconds), mRefreshTarget(&mRefreshTarget),
      mSelectionState(std::make_unique<LibraryPaneSelectionState>(*this)),
      mBridgeHandler(std::make_unique<LibraryPaneBridgeHandler>(*this)),
      mNameEditor(std::make_unique<LibraryPaneNameEditor>(*this)),
      mSetCommands(std::make_unique<LibraryPaneSetCommands>(*this)), mMenus(std::make_unique<LibraryPaneMenus>(*this))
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
    mSelectionState->postNotificationNameIfTableIsMostRecentFirstResponder(name, userInfo);
}

void WorkgroupAndSetBaseController::outlineViewSelectionDidChange()
{
    mSelectionState->outlineViewSelectionDidChange();
}

void WorkgroupAndSetBaseController::sendSelectionNotifications()
{
    mSelectionState->sendSelectionNotifications();
}

std::vector<GValue::TreePtr> WorkgroupAndSetBaseController::getSetStateInformation(
    const TSets& sets, const std::set<TUInt32>* expandedIDs, const std::set<TUInt32>* selectedIDs) const
{
    return mSelectionState->getSetStateInformation(sets, expandedIDs, selectedIDs);
}

void WorkgroupAndSetBaseController::saveSelectionInformation()
{
    mSelectionState->saveSelectionInformation();
}

GValue::TreePtr WorkgroupAndSetBaseController::savedSelectionState() const
{
    return mSelectionState->savedSelectionState();
}

void WorkgroupAndSetBaseController::storeSelectionState(const GKVTree* state)
{
    mSelectionState->storeSelectionState(state);
}

void WorkgroupAndSetBaseController::restoreSelectionInformation()
{
    mSelectionState->restoreSelectionInformation();
}

void WorkgroupAndSetBaseController::restoreSetSelectionStates(const GValue* tree, bool isStatic,
                                                              std::set<TSInt64>& rows,
                                                              const TProxyDictionary* dictionary) const
{
    mSelectionState->restoreSetSelectionStates(tree, isStatic, rows, dictionary);
}

void WorkgroupAndSetBaseController::reloadTableDataAndRestoreCurrentWorkgroupAndExpansionAndSelectionStates(
    bool restore)
{
    mSelectionState->reloadTableDataAndRestoreCurrentWorkgroupAndExpansionAndSelectionStates(restore);
}

void WorkgroupAndSetBaseController::reloadWorkgroupsAndSetsFromDatabaseRestoringSelectionState()
{
    mSelectionState->reloadWorkgroupsAndSetsFromDatabaseRestoringSelectionState();
}

void WorkgroupAndSetBaseController::proxyDictionaryForSetIDs(TProxyDictionary& dictionary, const TSets& sets)
{
    for (const auto& set : sets)
    {
        dictionary[set->coreAgentID()] = set;
        proxyDictionaryForSetIDs(dictionary, set->children());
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

// ---- Notifications of the bridge ----

void WorkgroupAndSetBaseController::handleReloadWorkgroupsAndSetsFromDatabaseNotification(
    const GNotification& notification)
{
    mBridgeHandler->handleReloadWorkgroupsAndSetsFromDatabaseNotification(notification);
}

void WorkgroupAndSetBaseController::handleWorkgroupFontRelationshipChangedNotification(
    const GNotification& notification)
{
    mBridgeHandler->handleWorkgroupFontRelationshipChangedNotification(notification);
}

void WorkgroupAndSetBaseController::handleFontSetRelationshipChangedNotification(const GNotification& notification)
{
    mBridgeHandler->handleFontSetRelationshipChangedNotification(notification);
}

void WorkgroupAndSetBaseController::handleWorkgroupUpdatedNotification(const GNotification& notification)
{
    mBridgeHandler->handleWorkgroupUpdatedNotification(notification);
}

void WorkgroupAndSetBaseController::handleRefreshUserInterfaceNotification(const GNotification& notification)
{
    mBridgeHandler->handleRefreshUserInterfaceNotification(notification);
}

void WorkgroupAndSetBaseController::deferredReleaseOfObject(const GNotification& notification)
{
    mBridgeHandler->deferredReleaseOfObject(notification);
}

// ---- Editing in place ----

bool WorkgroupAndSetBaseController::shouldEditItem(const TItem& item)
{
    return mNameEditor->shouldEditItem(item);
}

std::string WorkgroupAndSetBaseController::nameShown(const TItem& item) const
{
    return mNameEditor->nameShown(item);
}

void WorkgroupAndSetBaseController::putItemInInlineEditMode(const TItem& given)
{
    mNameEditor->putItemInInlineEditMode(given);
}

WorkgroupAndSetBaseController::TItem WorkgroupAndSetBaseController::itemShownFor(const TItem& given) const
{
    return mNameEditor->itemShownFor(given);
}

void WorkgroupAndSetBaseController::textFieldBecameActive()
{
    mNameEditor->textFieldBecameActive();
}

void WorkgroupAndSetBaseController::textFieldBecameInactive()
{
    mNameEditor->textFieldBecameInactive();
}

bool WorkgroupAndSetBaseController::controlIsValidObject(const std::string& value, const TItem& item)
{
    return mNameEditor->controlIsValidObject(value, item);
}

void WorkgroupAndSetBaseController::setObjectValueByItem(const std::string& value, const TItem& item)
{
    mNameEditor->setObjectValueByItem(value, item);
}

void WorkgroupAndSetBaseController::handleCancelIfInInlineEditMode()
{
    mNameEditor->handleCancelIfInInlineEditMode();
}

void WorkgroupAndSetBaseController::cancelInlineEditModeAndRefresh(bool refresh)
{
    mNameEditor->cancelInlineEditModeAndRefresh(refresh);
}

void WorkgroupAndSetBaseController::refreshUserInterfaceAfterInlineEditModeFinishes()
{
    mNameEditor->refreshUserInterfaceAfterInlineEditModeFinishes();
}

void WorkgroupAndSetBaseController::deferredRefreshUserInterfaceAfterInlineEditModeFinishes()
{
    mNameEditor->deferredRefreshUserInterfaceAfterInlineEditModeFinishes();
}

void WorkgroupAndSetBaseController::cancelRefreshUserInterfaceAfterInlineEditModeFinishes()
{
    mNameEditor->cancelRefreshUserInterfaceAfterInlineEditModeFinishes();
}

void WorkgroupAndSetBaseController::editSetOrSmartSearch()
{
    const TSets sets = selectedSets();
    if (sets.size() == 1)
        putItemInInlineEditMode(sets.front());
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

// ---- Creating and removing ----

bool WorkgroupAndSetBaseController::createANewStaticSet(const std::vector<TUInt32>& fontIDs)
{
    return mSetCommands->createANewStaticSet(fontIDs);
}

bool WorkgroupAndSetBaseController::canCreateAppSetForWorkgroup(const WorkgroupProxy* workgroup) const
{
    return mSetCommands->canCreateAppSetForWorkgroup(workgroup);
}

void WorkgroupAndSetBaseController::createANewAppSet(const std::string& appIdentifier, const std::string& name)
{
    mSetCommands->createANewAppSet(appIdentifier, name);
}

void WorkgroupAndSetBaseController::handleNewSetCreated(const GNotification& notification)
{
    mSetCommands->handleNewSetCreated(notification);
}

void WorkgroupAndSetBaseController::deleteOfSetOrWorkgroupRequested()
{
    mSetCommands->deleteOfSetOrWorkgroupRequested();
}

void WorkgroupAndSetBaseController::continueDeleteSetsWithReturnCode(int returnCode)
{
    mSetCommands->continueDeleteSetsWithReturnCode(returnCode);
}

void WorkgroupAndSetBaseController::doDeleteOfSets()
{
    mSetCommands->doDeleteOfSets();
}

std::optional<SAlert> WorkgroupAndSetBaseController::createDeleteLibraryAlert(const WorkgroupProxy& workgroup) const
{
    return mSetCommands->createDeleteLibraryAlert(workgroup);
}

void WorkgroupAndSetBaseController::addingOfFontsFinished(const GNotification& notification)
{
    mSetCommands->addingOfFontsFinished(notification);
}

void WorkgroupAndSetBaseController::errorAddingFontsWarningDidEnd(int returnCode, const GDictionaryPtr& report)
{
    mSetCommands->errorAddingFontsWarningDidEnd(returnCode, report);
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

// ---- Menus and keys ----

WorkgroupAndSetBaseController::SMenuValidation WorkgroupAndSetBaseController::validateMenuItem(EPaneAction action) const
{
    return mMenus->validateMenuItem(action);
}

bool WorkgroupAndSetBaseController::shouldEnableDeleteMenu() const
{
    return mMenus->shouldEnableDeleteMenu();
}

void WorkgroupAndSetBaseController::performAction(EPaneAction action)
{
    mMenus->performAction(action);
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
