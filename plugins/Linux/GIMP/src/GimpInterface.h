#pragma once

// GimpInterface: the GIMP adapter's host callback object, through which the
// plug-in core reports the agent's events while the resident extension
// delivers its notifications. A library change registers the library
// submenu again; activations are recorded for the core's waits.

#include "HostAppInterface.h"

class GimpInterface : public HostAppInterface
{
public:
    static GimpInterface* Get();

    void RebuildWorkgroupsMenu() override;
    void SetIsOnline(bool online) override;
    void FontActivated(UInt32 fontID) override;
    bool FontActivationRecognized(UInt32 fontID) override;
    void FontDeactivated(UInt32 fontID) override;
};
