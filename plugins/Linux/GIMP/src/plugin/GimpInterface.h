#pragma once

// GimpInterface: the GIMP adapter's host callback object, through which the
// plug-in core reports the agent's events while the resident extension
// delivers its notifications. Every event goes on to the font panel (the
// base class); a library change or a new online state also registers the
// library submenu and the online item again, and the export permission is
// kept with the image the extension follows.

#include "PanelHostAppInterface.h"

class GimpInterface : public PanelHostAppInterface
{
public:
    static GimpInterface* Get();

    void RebuildWorkgroupsMenu() override;
    void SetIsOnline(bool online) override;
};
