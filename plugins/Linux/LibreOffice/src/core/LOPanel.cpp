/*
 * Sets up the panel's socket once and serves it afterwards; one shared flag makes Serve do nothing
 * until Initialize has been called.
 */
#include "LOPanel.h"

#include "PanelHandshake.h"
#include "PanelManager.h"
#include "PluginTraceLog.h"

namespace
{
bool sInitialized = false;
}

uint32_t PanelManager::RegisterPlugPlug(SDKPlugPlug* plugPlug)
{
    return PanelHandshake::RegisterHTMLPanel(plugPlug);
}

void LOPanel::Initialize()
{
    if (sInitialized)
        return;
    // Set before the handshake, whose result is ignored, so a failed one is not repeated by a
    // later call.
    sInitialized = true;
    (void)PanelHandshake::Initialize();
    OutputIndentedAndFormattedString(0, "LOPanel::Initialize(): socket port %d",
                                     static_cast<int>(PanelManager::GetSharedInstance().GetSocketPort()));
}

void LOPanel::Serve()
{
    if (!sInitialized)
        return;
    PanelHandshake::ServePortRequests();
    PanelManager& panels = PanelManager::GetSharedInstance();
    (void)panels.SelectSocket(false);
    (void)panels.PopNotifications();
}
