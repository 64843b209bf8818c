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
}  // namespace PreferencesPaths
