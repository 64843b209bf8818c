#pragma once

// GActivationCollaborators: what the refresh of the active-font list and the
// Typekit library need of layers above activation, registered by them at
// start-up: the system-fonts manager's rules, the intake of new system and
// Typekit font files, and the removal of faces and libraries. Without a
// registration the refresh skips the first two, adds nothing, and cannot
// remove anything (kNotInitialized).
//
// Registration belongs before the agent's task manager runs; the calls run
// on the refreshing task thread.

#include <memory>
#include <string>
#include <utility>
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
    // Takes the files into the Typekit library (no set, no corrupt files, no
    // font server) and pairs each new face id with its file.
    virtual TUInt32 AddTypekitFonts(const std::vector<std::string>& files,
                                    std::vector<std::pair<TUInt32, std::string> >& addedFonts) = 0;
    // Removes the faces from every library that holds them.
    virtual TUInt32 DeleteFontsFromLocalDB(const std::vector<TUInt32>& faceIDs) = 0;
    // Deletes a library with its faces.
    virtual TUInt32 DeleteWorkgroupFromLocalDB(TUInt32 libraryID) = 0;
};
