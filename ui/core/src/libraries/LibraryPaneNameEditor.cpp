/*
 * Carries an inline rename from the click to the stored name. An accepted text is written to the
 * proxy, handed to the bridge and kept in mPendingNames, which nameShown consults before the
 * proxy. When the bridge reports the command as ended, the entry is marked and a refresh is queued
 * on the main thread; that refresh drops marked entries and reloads the lists. The pane's inline
 * edit flag holds reloads off while a field is open, so it has to be cleared before the refresh
 * reloads.
 */
#include "LibraryPaneNameEditor.h"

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

// Besides answering, it resets the host's main menu delete title when the item may be edited.
// Kinds not tested here, other than separators, are editable.
bool LibraryPaneNameEditor::shouldEditItem(const TItem& item)
{
    if (!item || item->kind() == GItem::kItem_LineSeparatorProxy)
        return false;
    if (mPane.IsKind(item, GItem::kItem_WorkgroupProxy))
    {
        const TSInt32 type = std::static_pointer_cast<WorkgroupProxy>(item)->workgroupType();
        if (type == 4 || type == 8 || type == 9 || type == 11)
            return false;
    }
    else if (mPane.IsKind(item, GItem::kItem_SetProxy))
    {
        const auto workgroup = mPane.getWorkgroupWithID(std::static_pointer_cast<SetProxy>(item)->parentWorkgroupID());
        // A set whose library isn't found gets type -1, which matches no refusal below, so it
        // stays editable.
        const TSInt32 type = workgroup ? workgroup->workgroupType() : -1;
        if (type == 4 || type == 9)
            return false;
        // Sets in a type 11 library can be renamed when it is writable, though the library itself
        // can't.
        if (type == 11 && mPane.bridge() && mPane.bridge()->workgroupIsReadOnly(workgroup.get()))
            return false;
    }
    else if (mPane.IsKind(item, GItem::kItem_SmartSetProxy))
    {
        if (std::static_pointer_cast<SmartSetProxy>(item)->isLocked())
            return false;
    }
    if (mPane.mHost)
        mPane.mHost->setDeleteMainMenuItemTitleToDelete();
    return true;
}

void LibraryPaneNameEditor::putItemInInlineEditMode(const TItem& given)
{
    if (!mPane.mTableView || !given)
        return;
    std::shared_ptr<WorkgroupProxy> library;
    if (mPane.IsSetOrSmartSet(given.get()))
        library = mPane.getWorkgroupWithID(std::static_pointer_cast<SetProxy>(given)->parentWorkgroupID());
    if (mPane.IsKind(given, GItem::kItem_SetProxy))
        mPane.mAddingANewStaticSet = false;
    // The caller may hold a proxy from before a reload; the table knows rows only for the proxies
    // it shows now.
    const TItem item = itemShownFor(given);
    if (library)
        mPane.mTableView->expandItem(library);
    const TSInt64 row = item ? mPane.mTableView->rowForItem(item.get()) : -1;
    if (row < 0)
        return;
    const std::vector<TSInt64> selected = mPane.mTableView->selectedRowIndexes();
    // A row that is already part of the selection leaves it as it is; otherwise the row replaces
    // the selection.
    if (std::find(selected.begin(), selected.end(), row) == selected.end())
        mPane.mTableView->selectRowIndexes({row}, false);
    // Set before the editor opens, so that a reload arriving in between doesn't replace the row.
    mPane.setIsInInlineEditMode(true);
    mPane.mTableView->editRow(row, true);
}

// Looks up by ID, so the result is null when the item is no longer listed. Other kinds are
// returned unchanged.
LibraryPaneNameEditor::TItem LibraryPaneNameEditor::itemShownFor(const TItem& given) const
{
    if (mPane.IsKind(given, GItem::kItem_WorkgroupProxy))
        return mPane.getWorkgroupWithID(std::static_pointer_cast<WorkgroupProxy>(given)->workgroupID());
    if (mPane.IsKind(given, GItem::kItem_SetProxy))
        return mPane.getSetWithID(std::static_pointer_cast<SetProxy>(given)->coreAgentID());
    if (mPane.IsKind(given, GItem::kItem_SmartSetProxy))
        return mPane.getSmartSetProxyWithID(std::static_pointer_cast<SetProxy>(given)->coreAgentID());
    return given;
}

void LibraryPaneNameEditor::textFieldBecameActive()
{
    mPane.setIsInInlineEditMode(true);
}

void LibraryPaneNameEditor::textFieldBecameInactive()
{
    refreshUserInterfaceAfterInlineEditModeFinishes();
    mPane.setIsInInlineEditMode(false);
}

// Only an empty text is refused. True means the editor may close, not that a rename took place:
// setObjectValueByItem can still ignore the value.
bool LibraryPaneNameEditor::controlIsValidObject(const std::string& value, const TItem& item)
{
    if (value.empty())
        return false;
    setObjectValueByItem(value, item);
    return true;
}

void LibraryPaneNameEditor::setObjectValueByItem(const std::string& value, const TItem& item)
{
    const std::string name = mPane.trimmedName(value);
    const bool isSet = item && mPane.IsSetOrSmartSet(item.get());
    // Compared with the shown name, pending ones included. If A was renamed to B and that command
    // hasn't ended, entering B again sends nothing, while entering A sends a rename back.
    if (name.empty() || !mPane.bridge() || !(isSet || mPane.IsKind(item, GItem::kItem_WorkgroupProxy)) ||
        name == nameShown(item))
        return;
    if (!VDCLimitTextFormatter(WorkgroupAndSetBaseController::kMaxNameLength).isValidString(name))
    {
        GSystemBeep::Beep();
        return;
    }
    // The bridge hands the rename on and shows a refusal itself; the names
    // read once its command ended are the stored ones.
    if (isSet)
    {
        auto set = std::static_pointer_cast<SetProxy>(item);
        set->setName(name);
        // A set not loaded from the database takes the new name in its proxy and goes no further:
        // no command, no pending entry.
        if (item->kind() == GItem::kItem_SmartSetProxy)
            mPane.bridge()->renameSmartSet(static_cast<SmartSetProxy&>(*set));
        else if (set->loadedFromDatabase())
        {
            mPane.bridge()->renameSet(set);
            // A reload during the edit may have put another proxy in the list, so the listed one
            // gets the name too.
            if (const auto own = mPane.getSetWithID(set->coreAgentID()))
                own->setName(name);
        }
        else
            return;
        KeepPendingUntilStored(item, name);
        return;
    }
    // Two names are swapped before storing: the localized system fonts name becomes its constant,
    // and the default library constant becomes its localized text. The pending entry holds the
    // swapped form, so the row shows that one.
    std::string stored = name;
    if (stored == GLocalizedStrings::Get("SystemFontsWkgp"))
        stored = GFontManagerConstants::GetSystemFontsWorkgroupNameStr();
    if (stored == GFontManagerConstants::GetDefaultLibraryNameStr())
        stored = GLocalizedStrings::Get("Font Library");
    auto workgroup = std::static_pointer_cast<WorkgroupProxy>(item);
    workgroup->setName(stored);
    mPane.bridge()->renameLibrary(workgroup);
    // Read and cleared by the pane's handler for library updates, which then announces the rename.
    mPane.mRenamedLibrary = true;
    KeepPendingUntilStored(item, stored);
}

// Kind and ID together survive a reload that replaces the proxies, and keep a set and a library
// with the same number apart. The item must not be null.
LibraryPaneNameEditor::TNameKey LibraryPaneNameEditor::KeyOf(const TItem& item) const
{
    if (mPane.IsKind(item, GItem::kItem_WorkgroupProxy))
        return {GItem::kItem_WorkgroupProxy, std::static_pointer_cast<WorkgroupProxy>(item)->workgroupID()};
    if (mPane.IsKind(item, GItem::kItem_SmartSetProxy))
        return {GItem::kItem_SmartSetProxy, std::static_pointer_cast<SetProxy>(item)->coreAgentID()};
    return {GItem::kItem_SetProxy, std::static_pointer_cast<SetProxy>(item)->coreAgentID()};
}

std::string LibraryPaneNameEditor::nameShown(const TItem& item) const
{
    if (!item)
        return std::string();
    const auto pending = mPendingNames.find(KeyOf(item));
    if (pending != mPendingNames.end())
        return pending->second.name;
    if (mPane.IsKind(item, GItem::kItem_WorkgroupProxy))
        return std::static_pointer_cast<WorkgroupProxy>(item)->name();
    return std::static_pointer_cast<SetProxy>(item)->name();
}

void LibraryPaneNameEditor::KeepPendingUntilStored(const TItem& item, const std::string& name)
{
    const TNameKey key = KeyOf(item);
    // Tells renames of the same row apart. If a second rename, serial 2, replaces the entry of
    // serial 1, the end of the first command finds 2, not 1, and leaves the newer name pending.
    const TUInt64 serial = ++mLastSerial;
    mPendingNames[key] = SPendingName{name, serial, false};
    std::weak_ptr<int> alive = mPane.mAlive;
    mPane.bridge()->afterHandedOnCommands(
        [this, alive, key, serial]
        {
            // This part dies with its pane, so no member may be touched once the token has
            // expired.
            if (!alive.lock())
                return;
            const auto pending = mPendingNames.find(key);
            if (pending != mPendingNames.end() && pending->second.serial == serial)
                pending->second.ended = true;
            // An edit begun meanwhile stays open: its end reads the names.
            if (!mPane.mIsInInlineEditMode)
                deferredRefreshUserInterfaceAfterInlineEditModeFinishes();
        });
}

void LibraryPaneNameEditor::handleCancelIfInInlineEditMode()
{
    cancelInlineEditModeAndRefresh(false);
}

void LibraryPaneNameEditor::cancelInlineEditModeAndRefresh(bool refresh)
{
    // Stops when there was no edit to cancel, so no needless reload follows.
    if (!mPane.mTableView || !mPane.mTableView->cancelEditing())
        return;
    if (refresh)
        refreshUserInterfaceAfterInlineEditModeFinishes();
}

void LibraryPaneNameEditor::refreshUserInterfaceAfterInlineEditModeFinishes()
{
    // This run does the work of a queued refresh, so that one is dropped rather than reloading a
    // second time.
    cancelRefreshUserInterfaceAfterInlineEditModeFinishes();
    // Ended entries go before the reload, so their rows show the names read from the store;
    // entries still waiting stay and cover whatever is read.
    for (auto it = mPendingNames.begin(); it != mPendingNames.end();)
        it = it->second.ended ? mPendingNames.erase(it) : std::next(it);
    const double position = mPane.mTableView ? mPane.mTableView->scrollPosition() : 0;
    // The reload returns at once while the flag is set, so it is cleared first.
    mPane.setIsInInlineEditMode(false);
    mPane.reloadWorkgroupsAndSetsFromDatabaseRestoringSelectionState();
    mPane.refreshCurrentProxies();
    if (mPane.mTableView)
        mPane.mTableView->setScrollPosition(position);
}

void LibraryPaneNameEditor::deferredRefreshUserInterfaceAfterInlineEditModeFinishes()
{
    auto mainThread = GMainThread::GetShared();
    if (!mainThread || mPane.mClosedDown)
        return;
    std::weak_ptr<int> alive = mPane.mAlive;
    // Posted under mRefreshTarget, the handle by which the cancel function finds it. The token is
    // tested again when it runs, as the pane may be gone by then.
    mainThread->PostDelayed(0, mPane.mRefreshTarget,
                            [this, alive]
                            {
                                if (alive.lock())
                                    refreshUserInterfaceAfterInlineEditModeFinishes();
                            });
}

void LibraryPaneNameEditor::cancelRefreshUserInterfaceAfterInlineEditModeFinishes()
{
    if (auto mainThread = GMainThread::GetShared())
        mainThread->CancelDelayed(mPane.mRefreshTarget);
}
