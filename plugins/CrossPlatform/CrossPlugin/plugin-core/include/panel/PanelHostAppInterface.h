#pragma once

// PanelHostAppInterface: a host callback object that passes every agent
// event on to the font panel through the panel manager, and keeps the set
// of fonts the host has seen activated. libPluginKernel's host callback
// object is one; a host adapter that shows the panel derives its own from
// it and calls the base from each override it adds. RebuildWorkgroupsMenu
// asks the panels to check for a Typekit library again.
//
// Main thread only, as every HostAppInterface.

#include "HostAppInterface.h"

class PanelHostAppInterface : public HostAppInterface
{
public:
    void RebuildWorkgroupsMenu() override;
    void HandlePanelDataChanged() override;
    void SetLoggedInState(bool loggedIn, EServerType serverType) override;
    void SetIsOnline(bool online) override;
    void FontActivated(UInt32 fontID) override;
    bool FontActivationRecognized(UInt32 fontID) override;
    void FontDeactivated(UInt32 fontID) override;
    void DesignActivationFailedComplianceCheck(UInt32 fontID) override;
    void FontMissing(UInt32 fontID) override;
    void BulkReplicationProgress(CFDictionaryRef progress) override;
    void BulkReplicationStopped() override;
    void IncrementalReplicationProgress(CFDictionaryRef progress) override;
    void IncrementalReplicationStopped() override;
    void GoogleReplicationProgress(CFDictionaryRef progress) override;
    void GoogleReplicationStopped() override;
    void GoogleWebFontsEnabled(bool enabled) override;
    void FontServerReplicationProgress(CFDictionaryRef progress) override;
    void FontServerReplicationStopped() override;
    void PreviewPNGsRendered(CFDictionaryRef images) override;
    void SmartListsChanged() override;
    void OfflineDownloadFinished() override;
};
