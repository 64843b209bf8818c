#pragma once

// LibraryPaneSetCommands: creating and removing sets, and the end of an add
// of fonts. A new static or app set is made in the current library (not in
// the read-only ones) and put into the editor once the agent made it; a
// removal asks first, with an alert the user may suppress; fonts added for
// the session are activated, and problem files are offered again.

#include "LibraryPanePart.h"

class LibraryPaneSetCommands : public LibraryPanePart
{
public:
    using LibraryPanePart::LibraryPanePart;

    bool createANewStaticSet(const std::vector<TUInt32>& fontIDs);
    bool canCreateAppSetForWorkgroup(const WorkgroupProxy* workgroup) const;
    void createANewAppSet(const std::string& appIdentifier, const std::string& name);
    void handleNewSetCreated(const GNotification& notification);
    void deleteOfSetOrWorkgroupRequested();
    void continueDeleteSetsWithReturnCode(int returnCode);
    void doDeleteOfSets();
    std::optional<SAlert> createDeleteLibraryAlert(const WorkgroupProxy& workgroup) const;
    void addingOfFontsFinished(const GNotification& notification);
    void errorAddingFontsWarningDidEnd(int returnCode, const GDictionaryPtr& report);
};
