#include "GimpInterface.h"

#include "GimpExtension.h"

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

void GimpInterface::RebuildWorkgroupsMenu()
{
    GimpExtension::RebuildMenus();
}

void GimpInterface::SetIsOnline(bool)
{
    // The online item's label follows the state.
    GimpExtension::RebuildMenus();
}

void GimpInterface::FontActivated(UInt32 fontID)
{
    mActivatedFontIDs.insert(fontID);
}

bool GimpInterface::FontActivationRecognized(UInt32 fontID)
{
    return mActivatedFontIDs.count(fontID) != 0;
}

void GimpInterface::FontDeactivated(UInt32 fontID)
{
    mActivatedFontIDs.erase(fontID);
}
