#pragma once

// GKVMessageHandler_FontAdder: the agent's intake of font files. This part
// holds the platform's knowledge of the system's font folders: which they
// are, in which of them a file lies, and whether paths chosen for adding
// are acceptable.
//
// The folder table is filled once per process on first use (under a lock,
// retried after a failure) and read without the lock afterwards, so any
// thread may call these. Failures log under "FontAdderHandler".

#include <string>
#include <vector>

#include "GFontFaceTableDef.h"
#include "GTypes.h"

class GKVMessageHandler_FontAdder
{
public:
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
