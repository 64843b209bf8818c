/*
 * Turns incoming notifications into work on the shared pane: a reload, a count request queued at
 * the host, or a re-read of one library through the bridge. The reload and update handlers then
 * post onward with the pane as sender. Most of this work is held back while mIsInInlineEditMode is
 * set, because rebuilding rows would disturb the open name editor. The update handler also
 * consumes mRenamedLibrary, which the name editor sets after handing on a rename.
 */
#include "LibraryPaneBridgeHandler.h"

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

void LibraryPaneBridgeHandler::handleReloadWorkgroupsAndSetsFromDatabaseNotification(const GNotification& notification)
{
    if (mPane.mIsInInlineEditMode)
        return;
    mPane.reloadWorkgroupsAndSetsFromDatabaseRestoringSelectionState();
    // Posted after the reload, so observers that listen to this pane find the new proxies already
    // in place.
    GNotification again;
    again.name = notification.name;
    again.sender = &mPane;
    again.userInfo = notification.userInfo;
    GNotificationCenter::Default().Post(again);
}

void LibraryPaneBridgeHandler::handleWorkgroupFontRelationshipChangedNotification(const GNotification& notification)
{
    if (mPane.mIsInInlineEditMode || !notification.userInfo || !mPane.mHost)
        return;
    const GDictValue* id = notification.userInfo->Get("kFontFaceWorkgroupChangeNotification_WorkgroupID");
    // A missing or non-numeric ID, or one the pane doesn't list, ends here without queuing a
    // count.
    const auto workgroup = id && id->IsNumber() ? mPane.getWorkgroupWithID(id->GetUInt32()) : nullptr;
    if (!workgroup)
        return;
    QueryController::SRequest request;
    request.kind = QueryController::kRequest_WorkgroupCount;
    request.workgroupID = workgroup->workgroupID();
    request.objectForResults = &mPane;
    mPane.mHost->addRequestToQueue(request);
}

void LibraryPaneBridgeHandler::handleFontSetRelationshipChangedNotification(const GNotification&)
{
    if (mPane.mIsInInlineEditMode || !mPane.mHost)
        return;
    mPane.mHost->addRequestToQueue(QueryController::SRequest());
}

void LibraryPaneBridgeHandler::handleWorkgroupUpdatedNotification(const GNotification& notification)
{
    const GDictValue* idValue =
        notification.userInfo ? notification.userInfo->Get("kWorkgroupChangeNotification_WorkgroupID") : nullptr;
    const bool hasID = idValue && idValue->IsNumber();
    bool renamed = false;
    // A library renamed in this pane already carries its new name in the proxy, so the re-read is
    // skipped and mRenamedLibrary alone triggers the rename notification below.
    if (hasID && !mPane.mIsInInlineEditMode && !mPane.mRenamedLibrary && mPane.bridge())
    {
        if (const auto workgroup = mPane.getWorkgroupWithID(idValue->GetUInt32()))
        {
            // Copied before the bridge call, which fills in the same proxy and would leave no old
            // name to compare.
            const std::string oldName = workgroup->name();
            TError error;
            if (mPane.bridge()->fillInWorkgroupInformationForWorkgroupProxy(*workgroup, &error) && !error)
            {
                mPane.reloadTableDataAndRestoreCurrentWorkgroupAndExpansionAndSelectionStates(true);
                renamed = workgroup->name() != oldName;
            }
        }
    }
    if (hasID && (renamed || mPane.mRenamedLibrary))
    {
        GNotification wasRenamed;
        wasRenamed.name = "Notification_WorkgroupWasRenamed";
        wasRenamed.sender = &mPane;
        wasRenamed.userInfo =
            OneEntry("kWorkgroupChangeNotification_WorkgroupID", GDictValue::UInt32(idValue->GetUInt32()));
        GNotificationCenter::Default().Post(wasRenamed);
    }
    // Goes out even when the ID is absent or the re-read failed, and after the rename notification
    // when there is one.
    GNotification changed;
    changed.name = "Notification_WorkgroupChanged";
    changed.sender = &mPane;
    changed.userInfo = notification.userInfo;
    GNotificationCenter::Default().Post(changed);
    // Cleared last, since both conditions above read it; left set, it would make the next update
    // count as a rename.
    mPane.mRenamedLibrary = false;
}

void LibraryPaneBridgeHandler::handleRefreshUserInterfaceNotification(const GNotification&)
{
    if (!mPane.mIsInInlineEditMode)
        mPane.refreshUserInterfaceAfterInlineEditModeFinishes();
}

void LibraryPaneBridgeHandler::deferredReleaseOfObject(const GNotification& notification)
{
    // The pool takes a share of the object, so it outlives this notification.
    if (notification.object.has_value())
        mPane.mDeferredReleasePool.push_back(notification.object);
}
