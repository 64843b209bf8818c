#pragma once

// GKVMessageHandler_FontAdder: the agent's intake of font files. This part
// holds the classifiers of font files (the location a face is recorded with,
// Typekit files, the set name of a dropped folder) and the platform's
// knowledge of the system's font folders: which they are, in which of them a
// file lies, and whether paths chosen for adding are acceptable.
//
// The folder table is filled once per process on first use (under a lock,
// retried after a failure) and read without the lock afterwards, so any
// thread may call these. Failures log under "FontAdderHandler".

#include <string>
#include <vector>

#include "GAddFontLocation.h"
#include "GFontFaceTableDef.h"
#include "GTypes.h"

class GKVMessageHandler_FontAdder
{
public:
    // The location type a face added with addLocation is recorded with; for
    // system fonts the kind of system folder that holds fontFilePath, or
    // Typekit for a Typekit file in none of them. kLocationType_Invalid (and
    // 0) for an unknown add location.
    static TUInt32 GetFontLocation(EAddFontLocation addLocation, const std::string& fontFilePath,
                                   EFontLocationType& outFontLocation);
    // True when path lies inside the Typekit fonts folder.
    static bool IsTypekitFont(const std::string& path);
    // The last component of path; kInvalidParam for an empty path.
    static TUInt32 GetSetNameFromPath(const std::string& path, std::string& setName);

    // The existing system font folders: the user's, the computer's (local),
    // the network's (none here) and the system's, in that order.
    static TUInt32 OSGetSystemFontPaths(std::vector<std::string>& paths);
    // kLocationType_SystemUser, _SystemLocal, _SystemNetwork or _System for a
    // path strictly inside one of those folders (the first kind that holds
    // it), kLocationType_SystemUnknown for any other path.
    static TUInt32 OSGetSystemFontLocation(const std::string& path, EFontLocationType& location);
    // False when any path is the root of the file system.
    static bool OSAreValidFontAdderPaths(const std::vector<std::string>& paths);
};
