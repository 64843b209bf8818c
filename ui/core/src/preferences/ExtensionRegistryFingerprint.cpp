/*
 * Builds a text from the stat identities of an installed copy's files and its profile's extension
 * records, so that a changed item shows as a different text. take() finds the profile through
 * ProfileFolder(), then adds the paths from RegistryFiles() to a fixed list and writes one line
 * for each path.
 */
#include "ExtensionRegistryFingerprint.h"

#include <dirent.h>

#include <algorithm>
#include <cstring>
#include <cstdlib>
#include <sstream>
#include <vector>

#include "GFileIdentity.h"
#include "GSmallFile.h"
#include "PreferencesPaths.h"

using namespace PreferencesPaths;

namespace
{
const char* const kSysUserConfig = "$SYSUSERCONFIG";

// The profile folder bootstraprc names; empty when it cannot be told.
std::string ProfileFolder(const std::string& programFolder)
{
    if (std::getenv("UserInstallation") != nullptr)
        return std::string();
    // At most 1 MiB is accepted. A file that cannot be read becomes an empty stream, so the loop
    // ends at once and the profile counts as unknown.
    std::istringstream in(GReadSmallFile(join(programFolder, "bootstraprc"), 1 << 20).value_or(""));
    std::string line;
    while (std::getline(in, line))
    {
        // 17 is the length of the prefix. The first line that has it decides the result, even when
        // its value cannot be used.
        if (line.compare(0, 17, "UserInstallation=") != 0)
            continue;
        std::string value = line.substr(17);
        while (!value.empty() && (value.back() == '\r' || value.back() == ' '))
            value.pop_back();
        if (value.compare(0, strlen(kSysUserConfig), kSysUserConfig) != 0)
            return std::string();
        // With the default config folder, "$SYSUSERCONFIG/libreoffice/4" becomes
        // "~/.config/libreoffice/4", the home folder written out. A '$' still left afterwards is a
        // variable this code does not resolve, so the profile counts as unknown.
        value = xdgFolder("XDG_CONFIG_HOME", ".config") + value.substr(strlen(kSysUserConfig));
        return value.find('$') == std::string::npos ? standardize(value) : std::string();
    }
    return std::string();
}

// The registry files below folder/registry (one folder per kind of package).
std::vector<std::string> RegistryFiles(const std::string& folder)
{
    std::vector<std::string> files;
    const std::string registry = join(folder, "registry");
    DIR* list = opendir(registry.c_str());
    if (list == nullptr)
        return files;
    while (const dirent* entry = readdir(list))
    {
        // Skips "." and ".." along with other dot names. The path is listed without checking that
        // the file exists.
        if (entry->d_name[0] != '.')
            files.push_back(join(join(registry, entry->d_name), "backenddb.xml"));
    }
    closedir(list);
    // readdir() promises no order; unsorted, an unchanged folder could give a different
    // fingerprint.
    std::sort(files.begin(), files.end());
    return files;
}
}  // namespace

std::optional<std::string> ExtensionRegistryFingerprint::take(const std::string& programFolder)
{
    const std::string profile = ProfileFolder(programFolder);
    if (profile.empty())
        return std::nullopt;
    const std::string install = parent(programFolder);
    const std::string userCache = join(profile, "user/uno_packages/cache");
    const std::string sharedCache = join(install, "share/uno_packages/cache");
    std::vector<std::string> watched = {programFolder,
                                        join(programFolder, "bootstraprc"),
                                        join(install, "share/extensions"),
                                        join(sharedCache, "uno_packages.pmap"),
                                        join(sharedCache, "uno_packages"),
                                        join(userCache, "uno_packages.pmap"),
                                        join(userCache, "uno_packages"),
                                        join(profile, "user/extensions/shared/lastsynchronized"),
                                        join(profile, "user/extensions/bundled/lastsynchronized")};
    for (const std::string& folder :
         {userCache, join(profile, "user/extensions/shared"), join(profile, "user/extensions/bundled")})
    {
        for (std::string& file : RegistryFiles(folder))
            watched.push_back(std::move(file));
    }

    // Taken once, so that every item is judged against the same moment.
    const timespec now = GFileIdentity::Now();
    std::string fingerprint;
    for (const std::string& path : watched)
    {
        const GFileIdentity identity = GFileIdentity::Of(path);
        // A change this recent may share its time with a later one.
        if (identity.IsRecentAt(now))
            return std::nullopt;
        // The path is written beside the identity, so a registry folder added or removed changes
        // the text as well.
        fingerprint += path + " " + identity.ToString() + "\n";
    }
    return fingerprint;
}
