#include "GimpInterface.h"

#include "GimpExtension.h"
#include "PanelManager.h"

GimpInterface* GimpInterface::Get()
{
    return static_cast<GimpInterface*>(HostAppInterface::GetHostAppInterface());
}

HostAppInterface* HostAppInterface::GetHostAppInterface()
{
    // Never destroyed: notifications may be delivered until the process ends.
    static HostAppInterface* const sInterface = new GimpInterface();
    return sInterface;
}

// GIMP has no panel of host events: the panel reaches the plug-in through
// its socket only.
uint32_t PanelManager::RegisterPlugPlug(SDKPlugPlug*)
{
    return 0;
}

void GimpInterface::RebuildWorkgroupsMenu()
{
    GimpExtension::RebuildMenus();
    PanelHostAppInterface::RebuildWorkgroupsMenu();
}

void GimpInterface::SetIsOnline(bool online)
{
    PanelHostAppInterface::SetIsOnline(online);
    GimpExtension::RebuildMenus();
}
