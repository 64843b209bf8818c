// Agent events passed on to the font panel.

#include "PanelHostAppInterface.h"

#include "PanelManager.h"

namespace
{
// Hands each agent event to the shared PanelManager, fetched anew for every call, and discards the
// results, so a failed push never reaches the agent's side. The one piece of state kept here is
// mActivatedFontIDs, which FontActivated and FontDeactivated update before they notify and
// FontActivationRecognized reads.
PanelManager& Panels()
{
    return PanelManager::GetSharedInstance();
}
}  // namespace

void PanelHostAppInterface::RebuildWorkgroupsMenu()
{
    Panels().CheckForTypekit();
}

void PanelHostAppInterface::HandlePanelDataChanged()
{
    (void)Panels().PushDataChangedNotification();
}

// Only the server type is forwarded; the logged-in flag is left unnamed and does not travel with
// the notification.
void PanelHostAppInterface::SetLoggedInState(bool, EServerType serverType)
{
    (void)Panels().PushLoggedInStateChangedNotification(serverType);
}

void PanelHostAppInterface::SetIsOnline(bool online)
{
    (void)Panels().PushOnlineStateChangedNotification(online);
}

// The id is recorded before the push, so a query made during the notification already finds it. A
// repeated activation is pushed again.
void PanelHostAppInterface::FontActivated(UInt32 fontID)
{
    mActivatedFontIDs.insert(fontID);
    (void)Panels().PushFontActivatedNotification(fontID);
}

// Answers from the ids recorded here, without asking the agent. If font 7 is activated twice and
// deactivated once, the answer is false, because erase removes the id entirely.
bool PanelHostAppInterface::FontActivationRecognized(UInt32 fontID)
{
    return mActivatedFontIDs.count(fontID) != 0;
}

void PanelHostAppInterface::FontDeactivated(UInt32 fontID)
{
    mActivatedFontIDs.erase(fontID);
    (void)Panels().PushFontDeactivatedNotification(fontID);
}

// Leaves mActivatedFontIDs alone, so an id recorded earlier still counts as recognized until
// FontDeactivated arrives.
void PanelHostAppInterface::DesignActivationFailedComplianceCheck(UInt32 fontID)
{
    (void)Panels().PushFontNonCompliantNotification(fontID);
}

void PanelHostAppInterface::FontMissing(UInt32 fontID)
{
    (void)Panels().PushFontMissingNotification(fontID);
}

void PanelHostAppInterface::BulkReplicationProgress(CFDictionaryRef progress)
{
    (void)Panels().PushBulkReplicationProgressNotification(progress);
}

void PanelHostAppInterface::BulkReplicationStopped()
{
    (void)Panels().PushBulkReplicationStoppedNotification();
}

void PanelHostAppInterface::IncrementalReplicationProgress(CFDictionaryRef progress)
{
    (void)Panels().PushIncrementalReplicationProgressNotification(progress);
}

void PanelHostAppInterface::IncrementalReplicationStopped()
{
    (void)Panels().PushIncrementalReplicationStoppedNotification();
}

void PanelHostAppInterface::GoogleReplicationProgress(CFDictionaryRef progress)
{
    (void)Panels().PushGoogleReplicationProgressNotification(progress);
}

void PanelHostAppInterface::GoogleReplicationStopped()
{
    (void)Panels().PushGoogleReplicationStoppedNotification();
}

void PanelHostAppInterface::GoogleWebFontsEnabled(bool enabled)
{
    (void)Panels().PushGoogleWebFontsEnabledNotificaton(enabled);
}

void PanelHostAppInterface::FontServerReplicationProgress(CFDictionaryRef progress)
{
    (void)Panels().PushFontServerReplicationProgressNotification(progress);
}

void PanelHostAppInterface::FontServerReplicationStopped()
{
    (void)Panels().PushFontServerReplicationStoppedNotification();
}

// The panels expect font numbers as keys and a dictionary per font: FlashPanel reads the image
// bytes from it, HTMLPanel the file names. Entries of other types are skipped there.
void PanelHostAppInterface::PreviewPNGsRendered(CFDictionaryRef images)
{
    (void)Panels().SendFontImages(images);
}

void PanelHostAppInterface::SmartListsChanged()
{
    (void)Panels().PushSmartListsChangedNotification();
}

void PanelHostAppInterface::OfflineDownloadFinished()
{
    (void)Panels().PushOfflineDownloadFinishedNotification();
}
