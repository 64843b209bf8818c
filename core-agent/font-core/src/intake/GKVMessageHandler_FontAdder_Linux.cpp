/*
 * Answers the font adder's system-font questions on Linux by passing two of them to
 * GOSFontRegistry with its codes unchanged, and checks itself that a list of paths to add does not
 * name the file system root.
 */
#include "GKVMessageHandler_FontAdder.h"

#include "GFileSystem.h"
#include "GOSFontRegistry.h"

TUInt32 GKVMessageHandler_FontAdder::OSGetSystemFontPaths(std::vector<std::string>& paths)
{
    return GOSFontRegistry::OSGetSystemFontPaths(paths);
}

TUInt32 GKVMessageHandler_FontAdder::OSGetSystemFontLocation(const std::string& path, EFontLocationType& location)
{
    return GOSFontRegistry::OSGetSystemFontLocation(path, location);
}

bool GKVMessageHandler_FontAdder::OSAreValidFontAdderPaths(const std::vector<std::string>& paths)
{
    // The comparison is with the whole path: "/" refuses the entire list, "/fonts" passes, and so
    // does an empty list.
    for (const std::string& path : paths)
        if (path == GFileSystem::OSGetPathSeparator())
            return false;
    return true;
}
