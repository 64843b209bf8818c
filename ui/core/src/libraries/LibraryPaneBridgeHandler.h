#pragma once

// LibraryPaneBridgeHandler: a library pane's answer to the bridge's data
// notifications: reload the libraries and sets (waiting while a name is
// edited), count again, follow renamed libraries, and keep replaced items
// alive in the deferred-release pool while the list may still show them.

#include "LibraryPanePart.h"

class LibraryPaneBridgeHandler : public LibraryPanePart
{
public:
    using LibraryPanePart::LibraryPanePart;

    void handleReloadWorkgroupsAndSetsFromDatabaseNotification(const GNotification& notification);
    void handleWorkgroupFontRelationshipChangedNotification(const GNotification& notification);
    void handleFontSetRelationshipChangedNotification(const GNotification&);
    void handleWorkgroupUpdatedNotification(const GNotification& notification);
    void handleRefreshUserInterfaceNotification(const GNotification&);
    void deferredReleaseOfObject(const GNotification& notification);
};
