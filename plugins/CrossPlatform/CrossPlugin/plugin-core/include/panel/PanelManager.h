#pragma once

// PanelManager: the one process-wide owner of the host font panel's links.
// Each link is a TressoryPanel with a transport: a FlashPanel (a local TCP
// socket on 127.0.0.1) made by OpenSocket, or an HTMLPanel (host panel
// events) that a host build adds through its RegisterPlugPlug. Every
// operation fans out to all panels in the set's order (by address); the first
// panel that fails ends the fan-out, its code is logged once here and
// returned, and the next call starts again with the first panel.
//
// A host adapter that shows the panel calls, on its main thread:
//   once at start-up        OpenSocket()
//   when its binding loads  RegisterPlugPlug(binding)
//   from its timer or idle  SelectSocket(false), then PopNotifications()
//   when the panel asks     GetSocketPort()
// and forwards the Push..., SendFontImages and CheckForTypekit calls from its
// HostAppInterface while agent notifications are handled.
//
// RegisterPlugPlug is declared here and defined by each module, as
// HostAppInterface::GetHostAppInterface is: a module that shows an HTML
// panel creates one over the binding, registers its handler and adds it
// with AddPanel; libPluginKernel's body keeps nothing and answers 0.
//
// Panels are never removed or destroyed; the manager itself lives until the
// process ends. No lock: only the creation of the instance is guarded; every
// operation belongs on the host's main thread.

#include <cstdint>
#include <set>

#include "CoreFoundationLite.h"
#include "HostAppInterface.h"

class SDKPlugPlug;
class TressoryPanel;

class PanelManager
{
public:
    PanelManager() = default;
    PanelManager(const PanelManager&) = delete;
    PanelManager& operator=(const PanelManager&) = delete;
    virtual ~PanelManager() = default;

    static PanelManager& GetSharedInstance();

    // Adds one more socket panel and asks every panel to open its socket
    // (a panel already listening keeps its socket).
    uint32_t OpenSocket();
    // Polls without waiting: accepts, reads and dispatches, writes queued
    // output. closeListeningSocket stops listening once a panel connected.
    uint32_t SelectSocket(bool closeListeningSocket);
    uint32_t SetEnabled(bool enabled);
    // Sends every panel's queued notifications.
    uint32_t PopNotifications();

    uint32_t PushLoggedInStateChangedNotification(EServerType serverType);
    uint32_t PushOnlineStateChangedNotification(bool isOnline);
    uint32_t PushGoogleWebFontsEnabledNotificaton(bool enabled);
    uint32_t PushFontActivatedNotification(uint32_t fontID);
    uint32_t PushFontDeactivatedNotification(uint32_t fontID);
    uint32_t PushFontMissingNotification(uint32_t fontID);
    uint32_t PushFontNonCompliantNotification(uint32_t fontID);
    uint32_t PushBulkReplicationProgressNotification(CFDictionaryRef details);
    uint32_t PushBulkReplicationStoppedNotification();
    uint32_t PushIncrementalReplicationProgressNotification(CFDictionaryRef details);
    uint32_t PushIncrementalReplicationStoppedNotification();
    uint32_t PushGoogleReplicationProgressNotification(CFDictionaryRef details);
    uint32_t PushGoogleReplicationStoppedNotification();
    uint32_t PushFontServerReplicationProgressNotification(CFDictionaryRef details);
    uint32_t PushFontServerReplicationStoppedNotification();
    uint32_t PushDataChangedNotification();
    uint32_t PushSmartListsChangedNotification();
    uint32_t PushOfflineDownloadFinishedNotification();
    uint32_t PushTypekitEnabledNotification(bool enabled);
    // fontPNGs: font id (number) -> {"pngBytes", "pngFilename", "2xPNGFilename"}.
    uint32_t SendFontImages(CFDictionaryRef fontPNGs);

    // The first panel's non-zero port: a socket panel's port, or 2147483647
    // while the plug-in is not connected to the agent; 0 without one.
    int32_t GetSocketPort();
    // Each panel asks the agent for the user's libraries and queues 64 or 65.
    void CheckForTypekit();

    // Defined by each module (see above).
    uint32_t RegisterPlugPlug(SDKPlugPlug* plugPlug);
    // Takes a panel into the set for good; a null or known panel changes nothing.
    void AddPanel(TressoryPanel* panel);

private:
    std::set<TressoryPanel*> mPanels;
};
