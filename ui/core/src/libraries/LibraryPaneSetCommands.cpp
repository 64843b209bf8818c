/*
 * Carries out a library pane's set commands and the follow-up work once fonts have been added.
 * Creating a set takes two steps: a request to the bridge raises mAddingANewStaticSet, and the
 * later notification, accepted only while that flag is up, puts the set into its library's list,
 * reloads the pane and opens the inline editor. Deleting a set goes from the request through a
 * suppressible alert to the deletion, which reads the selection afresh. Callbacks that may run
 * later hold a weak reference to mAlive and do nothing once it has expired.
 */
#include "LibraryPaneSetCommands.h"

#include <algorithm>

#include "AddFontOperation.h"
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

bool LibraryPaneSetCommands::createANewStaticSet(const std::vector<TUInt32>& fontIDs)
{
    // An open inline edit is cancelled first, even if the command then stops at the checks below.
    mPane.handleCancelIfInInlineEditMode();
    if (!mPane.mCurrentWorkgroup || !mPane.bridge())
        return false;
    const TSInt32 type = mPane.mCurrentWorkgroup->workgroupType();
    // Libraries of types 4 and 9 take no new static set. The user gets a sheet naming the library,
    // and the flag below is not raised. deleteOfSetOrWorkgroupRequested turns away the same two
    // types, but with a beep.
    if (type == 4 || type == 9)
    {
        SAlert alert;
        alert.messageText = GLocalizedStrings::Get("CantCreateSetsInLibrary");
        // Only the first %1 is replaced, and a text without one is shown as it is. The check is
        // needed because std::string::replace throws when it is given npos as the position.
        const size_t at = alert.messageText.find("%1");
        if (at != std::string::npos)
            alert.messageText.replace(at, 2, mPane.mCurrentWorkgroup->name());
        alert.buttons = {GLocalizedStrings::Get("OK")};
        if (auto presenter = GAlertPresenter::Get())
            presenter->BeginSheet(alert, mPane.mHost ? mPane.mHost->window() : nullptr, nullptr);
        return false;
    }
    // Raised before the bridge is called, so that a creation notification arriving during the call
    // already finds it set. handleNewSetCreated ignores notifications while it is false.
    mPane.mAddingANewStaticSet = true;
    auto set = std::make_shared<SetProxy>();
    TError error;
    // The host is a bare pointer and the callback may run after the pane is gone, so the pointer
    // is used only while mAlive still has an owner.
    std::weak_ptr<int> alive = mPane.mAlive;
    ILibraryPaneHost* host = mPane.mHost;
    mPane.bridge()->addAStaticTopLevelSet(
        set, mPane.mCurrentWorkgroup->workgroupID(), fontIDs,
        [alive, host]
        {
            if (alive.lock() && host)
                host->getFontListAndDisplay();
        },
        &error);
    mPane.ShowError(error);
    mPane.refreshUserInterfaceAfterInlineEditModeFinishes();
    // True means that the bridge reported no error. The set enters the pane's own lists later, in
    // handleNewSetCreated.
    return !error;
}

// Types 3 and 10 qualify outright. Type 11 qualifies only if there is a bridge and it does not
// report the library as read-only. Null gives false, which lets createANewAppSet pass the current
// library without testing it first.
bool LibraryPaneSetCommands::canCreateAppSetForWorkgroup(const WorkgroupProxy* workgroup) const
{
    if (!workgroup)
        return false;
    const TSInt32 type = workgroup->workgroupType();
    if (type == 3 || type == 10)
        return true;
    return type == 11 && mPane.bridge() && !mPane.bridge()->workgroupIsReadOnly(workgroup);
}

void LibraryPaneSetCommands::createANewAppSet(const std::string& appIdentifier, const std::string& name)
{
    mPane.handleCancelIfInInlineEditMode();
    if (!canCreateAppSetForWorkgroup(mPane.mCurrentWorkgroup.get()) || !mPane.bridge())
        return;
    mPane.mAddingANewStaticSet = true;
    auto set = std::make_shared<SetProxy>();
    set->setAppIdentifier(appIdentifier);
    set->setName(name);
    mPane.bridge()->addAppSet(set, mPane.mCurrentWorkgroup->workgroupID());
    mPane.refreshUserInterfaceAfterInlineEditModeFinishes();
}

void LibraryPaneSetCommands::handleNewSetCreated(const GNotification& notification)
{
    const GDictValue* setID =
        notification.userInfo ? notification.userInfo->Get("kStaticSetChangeNotification_SetID") : nullptr;
    if (!setID || !setID->IsNumber() || !mPane.mAddingANewStaticSet || !mPane.bridge())
        return;
    // A notification without a workgroup ID is still handled; 0 is passed to the lookup in its
    // place.
    const GDictValue* workgroupID = notification.userInfo->Get("kStaticSetChangeNotification_WorkgroupID");
    TError error;
    const auto set = mPane.bridge()->getSetProxyWithCoreAgentID(setID->GetUInt32(),
                                                                workgroupID ? workgroupID->GetUInt32() : 0, &error);
    if (error || !set)
        return;
    if (const auto library = mPane.getWorkgroupWithID(set->parentWorkgroupID()))
    {
        // Works on a copy of the list, which goes back to the library with the set at its sorted
        // place; app sets and static sets are separate lists. It has to happen before the reload
        // below, which is to show the new set. For a library the pane does not know, this step is
        // skipped and the rest still runs.
        TSets sets = set->isAppSet() ? library->appSetsInWorkgroup() : library->staticSetsInWorkgroup();
        SetProxy::addSetProxyToSortedArray(set, sets);
        if (set->isAppSet())
            library->setAppSetsInWorkgroup(sets);
        else
            library->setStaticSetsInWorkgroup(sets);
    }
    // The order matters: the set needs a row before it can be edited, and the notification comes
    // last so that it carries the selection as it stands after both steps.
    mPane.reloadTableDataAndRestoreCurrentWorkgroupAndExpansionAndSelectionStates(true);
    mPane.putItemInInlineEditMode(set);
    mPane.postNotificationNameIfTableIsMostRecentFirstResponder(
        "Notification_SetSelected",
        OneEntry("Notification_User_Info_SelectedSetsArray", ObjectArray(mPane.selectedSets())));
}

void LibraryPaneSetCommands::deleteOfSetOrWorkgroupRequested()
{
    const TSInt32 type = mPane.currentType();
    if (type == 4 || type == 9)
    {
        GSystemBeep::Beep();
        return;
    }
    const TWorkgroups workgroups = mPane.selectedWorkgroups();
    // In a type 11 library a selected workgroup does not lead to a library deletion: control goes
    // on to the sets, and ends silently if none is selected. For the other types exactly one
    // workgroup is handed to the deep delete, while two or more only beep.
    if (!workgroups.empty() && type != 11)
    {
        if (workgroups.size() > 1)
            GSystemBeep::Beep();
        else
            mPane.deepDeleteOfSetOrWorkgroupRequested();
        return;
    }
    std::string messageKey;
    const TSets smartSets = mPane.selectedSmartSets();
    if (!smartSets.empty())
    {
        // One unlocked smart set is enough to go on. With two locked and one unlocked the alert
        // appears, and doDeleteOfSets then passes on just the unlocked one.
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
        if (mPane.selectedSets().empty())
            return;
        if (type == 11 && mPane.currentIsReadOnly())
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
        alert.messageText.replace(at, 2, mPane.mCurrentWorkgroup ? mPane.mCurrentWorkgroup->name() : std::string());
    alert.informativeText = GLocalizedStrings::Get("RemoveSetsFromWorkgroupInfo");
    alert.buttons = {GLocalizedStrings::Get("Remove"), GLocalizedStrings::Get("Cancel")};
    // The answer may come after the pane is gone, so the weak reference is tested before anything
    // is called through this.
    std::weak_ptr<int> alive = mPane.mAlive;
    GDialogSuppression::Get()->RunSuppressionAlert(alert, mPane.mHost ? mPane.mHost->window() : nullptr,
                                                   "kDeleteSetFromLibrarySuppressionKey",
                                                   [this, alive](int returnCode)
                                                   {
                                                       if (alive.lock())
                                                           continueDeleteSetsWithReturnCode(returnCode);
                                                   });
}

void LibraryPaneSetCommands::continueDeleteSetsWithReturnCode(int returnCode)
{
    if (returnCode == IDialogSuppression::kSheetFirstButtonReturn)
        doDeleteOfSets();
}

// Reads the selection at the time of the answer, not of the request. Locked smart sets are
// filtered out here because the request lets a mixed selection through.
void LibraryPaneSetCommands::doDeleteOfSets()
{
    TSets sets;
    for (const auto& set : mPane.selectedSets())
        if (!(set->kind() == GItem::kItem_SmartSetProxy && static_cast<const SmartSetProxy&>(*set).isLocked()))
            sets.push_back(set);
    if (!mPane.bridge())
        return;
    TError error;
    mPane.bridge()->deleteSets(sets, &error);
    mPane.ShowError(error);
}

// Gives an alert only for types 3 and 10; an empty result tells the caller that there is no
// deletion to confirm for this library.
std::optional<SAlert> LibraryPaneSetCommands::createDeleteLibraryAlert(const WorkgroupProxy& workgroup) const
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

// Handles the report in a fixed order: activate what is still inactive, start filling in the font
// proxies, then show the problem files. A report without a workgroup ID, or for a library this
// pane does not hold, is ignored. An activation error is shown but does not stop the later steps.
void LibraryPaneSetCommands::addingOfFontsFinished(const GNotification& notification)
{
    const GDictionaryPtr report = notification.userInfo;
    const GDictValue* id = report ? report->Get("Notification_TheWorkgroupID") : nullptr;
    if (!id || !mPane.getWorkgroupWithID(id->GetUInt32()) || !mPane.bridge())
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
        const std::vector<TUInt32> inactive = mPane.bridge()->getFontIDsNotActivated(added, &error);
        mPane.ShowError(error);
        if (!error && !inactive.empty())
        {
            // Both overrides stay false when there is no host to supply them.
            bool overrideSystem = false;
            bool overrideConflict = false;
            if (mPane.mHost)
                mPane.mHost->overrideSystemOverrideConflict(&overrideSystem, &overrideConflict);
            TError activation;
            mPane.bridge()->activateFontIDs(inactive, 3, overrideSystem, overrideConflict, &activation);
            mPane.ShowError(activation);
        }
    }
    mPane.bridge()->startFillingInOfFontProxies();
    const GDictValue* corrupt = report->Get("Notification_CorruptFonts");
    if (report->GetBool("Notification_FontAddErrorDidOccur") && corrupt && corrupt->GetArray() &&
        !corrupt->GetArray()->empty() && mPane.mHost)
        mPane.mHost->runProblemFontsSheet(report);
}

// Goes on only for return code 1 and a report with at least one problem row. The files are added
// later, once the host has delivered a set for them.
void LibraryPaneSetCommands::errorAddingFontsWarningDidEnd(int returnCode, const GDictionaryPtr& report)
{
    const GDictValue* rows = report ? report->Get("Notification_CorruptFonts") : nullptr;
    if (returnCode != 1 || !rows || !rows->GetArray() || rows->GetArray()->empty())
        return;
    // Only files the agent could read a face from; the others would fail again.
    std::set<std::string> fileNames;
    // Several rows may carry the same original file; the std::set keeps its name once.
    for (const GDictValue& row : *rows->GetArray())
        if (const GDictionaryPtr record = row.GetDictionary();
            record && record->GetBool(AddFontOperation::kCanAddInPlaceKey))
            fileNames.insert(record->GetString(AddFontOperation::kOriginalFontKey));
    // A temporary add is tried again as temporary, any other left in place.
    const TSInt32 location = report->GetUInt32("Notification_AddFontLocation") == 1 ? 1 : 0;
    const GDictValue* id = report->Get("Notification_TheWorkgroupID");
    const std::shared_ptr<WorkgroupProxy> workgroup = id ? mPane.getWorkgroupWithID(id->GetUInt32()) : nullptr;
    if (!workgroup || !mPane.mHost)
        return;
    // File names, library and location are captured by value because the report and these locals
    // may be gone when the host delivers the set. A null set adds nothing.
    std::weak_ptr<int> alive = mPane.mAlive;
    mPane.mHost->createSetForProblemFonts(
        workgroup,
        [this, alive, fileNames, workgroup, location](const std::shared_ptr<SetProxy>& set)
        {
            if (alive.lock() && set)
                mPane.addCorruptFontsToSet(set, fileNames, workgroup, location);
        });
}
