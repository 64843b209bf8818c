#pragma once

// GFontconfigIncludedFolders: what a loaded fontconfig configuration reads
// of the folders of fragments it includes, as fontconfig itself lists them
// (FcConfigGetConfigDirs, FcConfigGetConfigFiles), never by reading its XML.
// A folder an include names but that is missing is not among them:
// fontconfig records only what it read. Any thread, one configuration per
// thread at a time.

#include <fontconfig/fontconfig.h>

#include <string>
#include <vector>

class GFontconfigIncludedFolders
{
public:
    // Whether config reads the fragment at file in folder: the folder is
    // among its included folders or the file among its files, known by
    // device and inode whatever links lead there. False when either cannot
    // be looked at.
    static bool Reads(FcConfig* config, const std::string& folder, const std::string& file);

    // The included folders of the user's own, in the order fontconfig read
    // them: folders the process's user owns in the home or an XDG base
    // folder, where the start's checks of the folders above the agent's
    // own reach; never the system's (/etc, /usr), whose fragments every
    // user reads.
    static std::vector<std::string> GetUsersOwn(FcConfig* config);
};
