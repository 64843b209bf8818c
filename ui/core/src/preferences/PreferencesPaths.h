#pragma once

// Small path rules the installer's files share.

#include <string>
#include <vector>

namespace PreferencesPaths
{
// Tilde expanded, "." and ".." and repeated separators folded (lexically).
std::string standardize(const std::string& path);
std::string join(const std::string& folder, const std::string& rest);
std::string lastComponent(const std::string& path);
std::string parent(const std::string& path);
bool exists(const std::string& path);
bool isDirectory(const std::string& path);
// An absolute XDG variable, else home + the default.
std::string xdgFolder(const char* variable, const char* homeDefault);
// $XDG_DATA_HOME/corvanta.
std::string appSupportFolder();
// GIMP2_DIRECTORY, else $XDG_CONFIG_HOME/GIMP/2.10.
std::string gimpFolder();
// $XDG_DATA_HOME, then the folders of $XDG_DATA_DIRS (default
// /usr/local/share:/usr/share).
std::vector<std::string> dataFolders();

// The keys of a desktop entry's main group that the installer and the
// program list read: the first of each untranslated key; the last MimeType.
struct SDesktopEntry
{
    std::string name;
    std::string icon;
    std::string exec;
    std::string mimeTypes;
    bool hidden = false;
};
SDesktopEntry readDesktopEntry(const std::string& path);

// The desktop entries below the "applications" folders, in order: in each
// folder every name ending in ".desktop" (".desktop" alone is none), by
// their paths compared component by component (each folder's names sorted
// bytewise, a subfolder's names at its own name's place); an entry whose
// id (its path below its folder) an earlier one had is passed over. Links
// to folders are not followed; a subfolder that cannot be read is passed
// over.
std::vector<SDesktopEntry> readDesktopEntriesBelow(const std::vector<std::string>& folders);
}  // namespace PreferencesPaths
