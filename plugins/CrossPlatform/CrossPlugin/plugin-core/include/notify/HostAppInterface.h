#pragma once

// The host callback interface: how the plug-in core tells the host adapter
// about agent events (logins, libraries, activations, replication, previews).
//
// Each module that links the core has exactly one HostAppInterface, which it
// creates and hands out from its own definition of GetHostAppInterface (the
// core declares that function and never defines it). The base class does
// nothing for every event but RebuildWorkgroupsMenu, which each host must
// provide, and keeps the set of font ids the host has seen activated for the
// implementations that record them.
//
// Threads: called only on the host's main thread (notifications are answered
// there, never on the interface library's thread); the set has no lock.
// Dictionaries passed in belong to the caller and live only for the call.

#include <set>

#include "CoreFoundationLite.h"

// The login server's type, as the agent reports it with a login change.
typedef SInt32 EServerType;

class HostAppInterface
{
public:
    HostAppInterface() = default;
    HostAppInterface(const HostAppInterface&) = delete;
    HostAppInterface& operator=(const HostAppInterface&) = delete;
    virtual ~HostAppInterface() = default;

    // The one host callback object of the module, created on first use and
    // never destroyed; defined by the module, not by the core.
    static HostAppInterface* GetHostAppInterface();

    virtual void RebuildWorkgroupsMenu() = 0;
    virtual void HandlePanelDataChanged() {}
    virtual void SetCanExportFontsForDocument(bool) {}
    virtual bool CanExportFontsForDocument() { return false; }
    virtual void SetMissingFontsDialogNeeded() {}
    virtual void SetLoggedInState(bool /*loggedIn*/, EServerType /*serverType*/) {}
    virtual void SetIsOnline(bool) {}
    virtual void FontActivated(UInt32 /*fontID*/) {}
    virtual bool FontActivationRecognized(UInt32 /*fontID*/) { return false; }
    virtual void DesignActivationFailedComplianceCheck(UInt32 /*fontID*/) {}
    virtual void FontDeactivated(UInt32 /*fontID*/) {}
    virtual void FontMissing(UInt32 /*fontID*/) {}
    virtual void BulkReplicationProgress(CFDictionaryRef /*progress*/) {}
    virtual void BulkReplicationStopped() {}
    virtual void IncrementalReplicationProgress(CFDictionaryRef /*progress*/) {}
    virtual void IncrementalReplicationStopped() {}
    virtual void NimbraReplicationProgress(CFDictionaryRef /*progress*/) {}
    virtual void NimbraReplicationStopped() {}
    virtual void GoogleReplicationProgress(CFDictionaryRef /*progress*/) {}
    virtual void GoogleReplicationStopped() {}
    virtual void GoogleWebFontsEnabled(bool) {}
    virtual void FontServerReplicationProgress(CFDictionaryRef /*progress*/) {}
    virtual void FontServerReplicationStopped() {}
    virtual void PreviewPNGsRendered(CFDictionaryRef /*images*/) {}
    virtual void SmartListsChanged() {}
    virtual void OfflineDownloadFinished() {}

protected:
    // The fonts the host has seen activated.
    std::set<UInt32> mActivatedFontIDs;
};
