/*
 * Works out paths as plain strings and finds the user's data and configuration folders from
 * environment variables. Only exists and isDirectory look at the disk. The folder functions build
 * on xdgFolder and join, so a relative XDG variable is ignored throughout.
 */
#include "PreferencesPaths.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace PreferencesPaths
{
namespace fs = std::filesystem;

namespace
{
std::string Home()
{
    const char* home = getenv("HOME");
    return home ? home : "";
}
}  // namespace

// Just "~" and "~/..." are expanded; "~name/x" stays as it is. "/a/./b/../c/" becomes "/a/c/" and
// then loses its last slash, while "/" is kept. Links aren't resolved.
std::string standardize(const std::string& path)
{
    std::string expanded = path;
    if (!expanded.empty() && expanded[0] == '~' && (expanded.size() == 1 || expanded[1] == '/'))
        expanded = Home() + expanded.substr(1);
    std::string result = fs::path(expanded).lexically_normal().string();
    if (result.size() > 1 && result.back() == '/')
        result.pop_back();
    return result;
}

// Puts one slash at the seam: "/a/" with "/b" and "/a" with "b" both give "/a/b". An absolute
// second part is appended and doesn't replace the folder, unlike the slash operator of
// std::filesystem.
std::string join(const std::string& folder, const std::string& rest)
{
    if (folder.empty())
        return rest;
    if (rest.empty())
        return folder;
    if (folder.back() == '/')
        return rest.front() == '/' ? folder + rest.substr(1) : folder + rest;
    return rest.front() == '/' ? folder + rest : folder + "/" + rest;
}

std::string lastComponent(const std::string& path)
{
    std::string trimmed = path;
    while (trimmed.size() > 1 && trimmed.back() == '/')
        trimmed.pop_back();
    const size_t slash = trimmed.rfind('/');
    return slash == std::string::npos ? trimmed : trimmed.substr(slash + 1);
}

// Expects a standardized path: "/a/b" gives "/a", but "/a/b/" would give "/a/b".
std::string parent(const std::string& path)
{
    return fs::path(path).parent_path().string();
}

// The link itself is examined, so a dangling link still exists and can be removed or moved.
bool exists(const std::string& path)
{
    std::error_code error;
    return fs::exists(fs::symlink_status(path, error));
}

bool isDirectory(const std::string& path)
{
    std::error_code error;
    return fs::is_directory(path, error);
}

std::string xdgFolder(const char* variable, const char* homeDefault)
{
    const char* value = getenv(variable);
    if (value != nullptr && value[0] == '/')
        return value;
    return join(Home(), homeDefault);
}

std::string appSupportFolder()
{
    return join(xdgFolder("XDG_DATA_HOME", ".local/share"), "corvanta");
}

std::string gimpFolder()
{
    const char* own = getenv("GIMP2_DIRECTORY");
    if (own != nullptr && own[0] != '\0')
        return own[0] == '/' ? std::string(own) : join(Home(), own);
    return join(xdgFolder("XDG_CONFIG_HOME", ".config"), "GIMP/2.10");
}

std::vector<std::string> dataFolders()
{
    std::vector<std::string> folders{xdgFolder("XDG_DATA_HOME", ".local/share")};
    const char* dirs = getenv("XDG_DATA_DIRS");
    const std::string list = dirs && dirs[0] ? dirs : "/usr/local/share:/usr/share";
    size_t start = 0;
    // For "/a:b" the first pass takes "/a" and moves start to 3; the second finds no colon, ends
    // at 4 and drops the relative "b"; start 5 then ends the loop.
    while (start <= list.size())
    {
        const size_t end = std::min(list.find(':', start), list.size());
        const std::string folder = list.substr(start, end - start);
        if (!folder.empty() && folder[0] == '/')
            folders.push_back(folder);
        start = end + 1;
    }
    return folders;
}
}  // namespace PreferencesPaths
