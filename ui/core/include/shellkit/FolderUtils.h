#pragma once

// Folder questions of the plug-in installer and the running applications
// the font-cache cleaner asks about. Any thread may call.

#include <optional>
#include <string>
#include <vector>

#include "GTypes.h"

class FolderUtils
{
public:
    // The machine's application data folder (on Linux the user's data
    // folder, PLATFORM.md); none when it cannot be had (logged).
    static std::optional<std::string> getLocalAppSupportDirectory();
    // True when the folder can be listed and holds nothing, or only one item
    // named ".DS_Store"; false otherwise, also when it cannot be listed.
    static bool isEmptyFolderAtPath(const std::string& path);
};

// One running program of the user.
struct SRunningApplication
{
    TUInt32 processID = 0;
    std::string name;  // the executable's file name
    std::string path;  // the executable's path
};

class RunningApplications
{
public:
    // The caller's own processes (same real uid) that are not zombies and
    // whose executable can be read, ascending by process id.
    static std::vector<SRunningApplication> deprecatedLaunchedApplications();
};
