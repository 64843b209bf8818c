#include "PreferencesPaths.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <unordered_set>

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

std::string parent(const std::string& path)
{
    return fs::path(path).parent_path().string();
}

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
namespace
{
// Only the kept values are copied. A line ends at '\n', as getline splits it.
SDesktopEntry ParseDesktopEntry(std::string_view all)
{
    SDesktopEntry entry;
    bool inMain = false;
    for (size_t begin = 0; begin < all.size();)
    {
        const size_t newline = all.find('\n', begin);
        const size_t end = newline == std::string_view::npos ? all.size() : newline;
        const std::string_view line = all.substr(begin, end - begin);
        begin = end + 1;
        if (!line.empty() && line[0] == '[')
        {
            inMain = line == "[Desktop Entry]";
            continue;
        }
        const size_t equals = line.find('=');
        if (!inMain || equals == std::string_view::npos)
            continue;
        const std::string_view key = line.substr(0, equals);
        const std::string_view value = line.substr(equals + 1);
        if (key == "Name" && entry.name.empty())
            entry.name = value;
        else if (key == "Icon" && entry.icon.empty())
            entry.icon = value;
        else if (key == "Exec" && entry.exec.empty())
            entry.exec = value;
        else if (key == "MimeType")
            entry.mimeTypes = value;
        else if (key == "Hidden" && value == "true")
            entry.hidden = true;
    }
    return entry;
}

// Entries are small: read whole into the stack, parsed there; a larger one
// spills to the heap. A regular file's read comes back short only at its
// end, so a short read saves the one that would find the end.
SDesktopEntry ReadOpenDesktopEntry(int fd)
{
    if (fd < 0)
        return {};
    char buffer[8192];
    size_t used = 0;
    std::string spilled;
    for (;;)
    {
        if (used == sizeof buffer)
        {
            spilled.append(buffer, used);
            used = 0;
        }
        const ssize_t got = ::read(fd, buffer + used, sizeof buffer - used);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        const bool shortRead = static_cast<size_t>(got) < sizeof buffer - used;
        used += static_cast<size_t>(got);
        if (shortRead)
            break;
    }
    (void)::close(fd);
    if (spilled.empty())
        return ParseDesktopEntry(std::string_view(buffer, used));
    spilled.append(buffer, used);
    return ParseDesktopEntry(spilled);
}

bool IsDesktopEntryName(const std::string& name)
{
    static const std::string_view kSuffix = ".desktop";
    return name.size() > kSuffix.size() && std::string_view(name).ends_with(kSuffix);
}

// The ids (paths below their folder) that hide a later folder's entries:
// one folder's ids are all distinct, so only ids seen in an earlier folder
// are looked up, and the last folder's are not kept.
struct SSeenIDs
{
    std::unordered_set<std::string> ids;
    bool lookUp = false, keep = false;
};

// Reads the entries below the open folder, which it closes.
void ReadDesktopEntriesIn(int fd, const std::string& below, SSeenIDs& seen, std::vector<SDesktopEntry>& entries)
{
    DIR* folder = ::fdopendir(fd);
    if (folder == nullptr)
    {
        (void)::close(fd);
        return;
    }
    std::vector<std::pair<std::string, unsigned char>> names;
    while (const dirent* entry = ::readdir(folder))
    {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..")
            names.emplace_back(name, entry->d_type);
    }
    std::sort(names.begin(), names.end());
    for (const auto& [name, type] : names)
    {
        if (IsDesktopEntryName(name))
        {
            bool hidden = false;
            if (seen.lookUp || seen.keep)
            {
                std::string id = below + name;
                hidden = seen.lookUp && seen.ids.count(id) > 0;
                if (!hidden && seen.keep)
                    seen.ids.insert(std::move(id));
            }
            if (!hidden)
                entries.push_back(ReadOpenDesktopEntry(::openat(fd, name.c_str(), O_RDONLY | O_CLOEXEC)));
        }
        bool isFolder = type == DT_DIR;
        if (type == DT_UNKNOWN)
        {
            struct stat info;
            isFolder = ::fstatat(fd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(info.st_mode);
        }
        if (!isFolder)
            continue;
        const int sub = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (sub >= 0)
            ReadDesktopEntriesIn(sub, below + name + "/", seen, entries);
    }
    (void)::closedir(folder);
}
}  // namespace

SDesktopEntry readDesktopEntry(const std::string& path)
{
    return ReadOpenDesktopEntry(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
}

std::vector<SDesktopEntry> readDesktopEntriesBelow(const std::vector<std::string>& folders)
{
    // Each name opened from its open folder: the folder's path is not walked again.
    SSeenIDs seen;
    std::vector<SDesktopEntry> entries;
    for (size_t i = 0; i < folders.size(); ++i)
    {
        seen.lookUp = !seen.ids.empty();
        seen.keep = i + 1 < folders.size();
        const int fd = ::open(folders[i].c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd >= 0)
            ReadDesktopEntriesIn(fd, std::string(), seen, entries);
    }
    return entries;
}
}  // namespace PreferencesPaths
