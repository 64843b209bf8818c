// The panel manager: the fan-out of every panel-wide call.

#include "PanelManager.h"

#include <new>

#include "CoreErrorCodes.h"
#include "FlashPanel.h"
#include "GCheck.h"
#include "GSingleton.h"

namespace
{
// Passes one call on to all registered panels, so callers need not know how many there are or
// which transport they use. Panels enter the set through AddPanel or OpenSocket; the calls that
// return an error code then walk it with PANEL_FAN_OUT, which itself returns and so has to be the
// last statement of a method. An empty set gives 0. A panel that fails keeps the panels after it
// from getting that call. GetSocketPort and CheckForTypekit have loops of their own, as their
// panel methods return no error code.
const char* const kLogID = "Miscellaneous";
}

PanelManager& PanelManager::GetSharedInstance()
{
    return GSingleton<PanelManager>::GetSharedInstance();
}

// Calls the panel operation on every panel in set order; the first failure
// is logged with the call's text and ends the fan-out.
#define PANEL_FAN_OUT(call)                                             \
    do                                                                  \
    {                                                                   \
        for (auto it = mPanels.begin(); it != mPanels.end(); ++it)      \
            CHK_ERR(GLogger::kLoggingLevel_Error, kLogID, (*it)->call); \
        return 0;                                                       \
    } while (0)

void PanelManager::AddPanel(TressoryPanel* panel)
{
    // Null is kept out here because the loops call through each pointer without testing it. Adding
    // the same panel twice leaves one entry.
    if (panel != nullptr)
        mPanels.insert(panel);
}

// Each call adds a further FlashPanel and then opens all panels, those registered earlier
// included. The new panel stays in the set even if its own OpenSocket fails.
uint32_t PanelManager::OpenSocket()
{
    // The nothrow form gives null when memory runs out, so the failure leaves as an error code
    // instead of an exception.
    FlashPanel* flashPanel = new (std::nothrow) FlashPanel();
    CHK_NULL(GLogger::kLoggingLevel_Error, kLogID, flashPanel, CoreErrorCodes::kNullPointer);
    mPanels.insert(flashPanel);
    PANEL_FAN_OUT(OpenSocket());
}

uint32_t PanelManager::SelectSocket(bool closeListeningSocket)
{
    PANEL_FAN_OUT(SelectSocket(closeListeningSocket));
}

uint32_t PanelManager::SetEnabled(bool enabled)
{
    PANEL_FAN_OUT(SetEnabled(enabled));
}

uint32_t PanelManager::PopNotifications()
{
    PANEL_FAN_OUT(PopNotifications());
}

// One fan-out per notification, argument passed on unchanged.
#define PANEL_FAN_OUT_0(name)     \
    uint32_t PanelManager::name() \
    {                             \
        PANEL_FAN_OUT(name());    \
    }
#define PANEL_FAN_OUT_1(name, type, argument)  \
    uint32_t PanelManager::name(type argument) \
    {                                          \
        PANEL_FAN_OUT(name(argument));         \
    }

// The macro uses one name for both the method defined here and the panel method it calls, so the
// spelling has to match in both classes.
PANEL_FAN_OUT_1(PushLoggedInStateChangedNotification, EServerType, serverType)
PANEL_FAN_OUT_1(PushOnlineStateChangedNotification, bool, isOnline)
PANEL_FAN_OUT_1(PushGoogleWebFontsEnabledNotificaton, bool, enabled)
PANEL_FAN_OUT_1(PushFontActivatedNotification, uint32_t, fontID)
PANEL_FAN_OUT_1(PushFontDeactivatedNotification, uint32_t, fontID)
PANEL_FAN_OUT_1(PushFontMissingNotification, uint32_t, fontID)
PANEL_FAN_OUT_1(PushFontNonCompliantNotification, uint32_t, fontID)
PANEL_FAN_OUT_1(PushBulkReplicationProgressNotification, CFDictionaryRef, details)
PANEL_FAN_OUT_0(PushBulkReplicationStoppedNotification)
PANEL_FAN_OUT_1(PushIncrementalReplicationProgressNotification, CFDictionaryRef, details)
PANEL_FAN_OUT_0(PushIncrementalReplicationStoppedNotification)
PANEL_FAN_OUT_1(PushGoogleReplicationProgressNotification, CFDictionaryRef, details)
PANEL_FAN_OUT_0(PushGoogleReplicationStoppedNotification)
PANEL_FAN_OUT_1(PushFontServerReplicationProgressNotification, CFDictionaryRef, details)
PANEL_FAN_OUT_0(PushFontServerReplicationStoppedNotification)
PANEL_FAN_OUT_0(PushDataChangedNotification)
PANEL_FAN_OUT_0(PushSmartListsChangedNotification)
PANEL_FAN_OUT_0(PushOfflineDownloadFinishedNotification)
PANEL_FAN_OUT_1(PushTypekitEnabledNotification, bool, enabled)
PANEL_FAN_OUT_1(SendFontImages, CFDictionaryRef, fontPNGs)

#undef PANEL_FAN_OUT_0
#undef PANEL_FAN_OUT_1
#undef PANEL_FAN_OUT

int32_t PanelManager::GetSocketPort()
{
    // The first panel with a port other than 0 answers for all; 0 means that no panel has one.
    for (TressoryPanel* panel : mPanels)
    {
        const int32_t port = panel->GetSocketPort();
        if (port != 0)
            return port;
    }
    return 0;
}

void PanelManager::CheckForTypekit()
{
    for (TressoryPanel* panel : mPanels)
        panel->CheckForTypekit();
}
