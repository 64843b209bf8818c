#pragma once

// GActivationCollaborators: what the refresh of the active-font list needs
// of layers above activation, registered by them at start-up: the
// system-fonts manager's rules, the intake of new system font files and the
// removal of faces from a library. Without a registration the refresh skips
// the first two and cannot remove faces (kNotInitialized).
//
// Registration belongs before the agent's task manager runs; the calls run
// on the refreshing task thread.

#include <memory>
#include <string>
#include <vector>

#include "GTypes.h"

class GActivationCollaborators
{
public:
    virtual ~GActivationCollaborators() = default;

    static std::shared_ptr<GActivationCollaborators> Get();
    // Null removes the registration.
    static void Set(const std::shared_ptr<GActivationCollaborators>& collaborators);

    // The system-fonts manager enforces its rules.
    virtual TUInt32 ManageSystemFonts() = 0;
    // Takes the files into the system-fonts library, in no set, corrupt
    // files left out, nothing sent to a font server.
    virtual TUInt32 AddSystemFonts(const std::vector<std::string>& files, TUInt32 systemLibraryID) = 0;
    // Removes the faces from the libraries in the local database (with
    // their rows that nothing else needs).
    virtual TUInt32 DeleteFontsFromWorkgroupsInLocalDB(const std::vector<TUInt32>& faceIDs,
                                                       const std::vector<TUInt32>& libraryIDs) = 0;
};
