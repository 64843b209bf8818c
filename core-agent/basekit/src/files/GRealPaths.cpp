#include "GRealPaths.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <climits>
#include <cstdlib>
#include <thread>

#include "GKeptThreads.h"

namespace
{
// Links followed within one path before giving up, as the system does.
constexpr int kMaxLinks = 40;
// Parts of OfAll: below this many paths a part would cost more to hand over
// than to resolve here; the threads are kept ones, shared with other work.
constexpr size_t kMinPathsPerPart = 512;
constexpr size_t kMaxParts = 8;

std::optional<std::string> Whole(const std::string& path)
{
    char resolved[PATH_MAX];
    if (::realpath(path.c_str(), resolved) == nullptr)
        return std::nullopt;
    return std::string(resolved);
}

// File systems where a name has one spelling. On one that folds case or
// keeps short aliases (vfat, exfat, ntfs, cifs), the kernel gives a
// descriptor the spelling of whoever looked the name up first, where
// realpath keeps the caller's: paths hashed into link names must not change
// spelling between an activation and its deactivation.
bool SpellsNamesOneWay(int fd)
{
    struct statfs fs;
    if (::fstatfs(fd, &fs) != 0)
        return false;
    static constexpr unsigned long kTypes[] = {EXT4_SUPER_MAGIC, XFS_SUPER_MAGIC, BTRFS_SUPER_MAGIC,
                                               TMPFS_MAGIC,      OVERLAYFS_SUPER_MAGIC, F2FS_SUPER_MAGIC,
                                               0x2FC12FC1 /* zfs */};
    return std::find(std::begin(kTypes), std::end(kTypes), static_cast<unsigned long>(fs.f_type)) !=
           std::end(kTypes);
}

// The path the kernel gives the open descriptor (the path walked to it,
// links resolved), when it still names the file the descriptor holds;
// nullopt otherwise.
std::optional<std::string> PathOfDescriptor(int fd)
{
    if (!SpellsNamesOneWay(fd))
        return std::nullopt;
    char link[32];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char target[PATH_MAX];
    const ssize_t length = ::readlink(link, target, sizeof target - 1);
    if (length <= 0 || target[0] != '/')
        return std::nullopt;
    const std::string path(target, static_cast<size_t>(length));
    // A file removed since it was opened gets " (deleted)" appended, which
    // a real name may also end with: such a name must lead to the same file.
    static const std::string kRemoved = " (deleted)";
    if (path.size() < kRemoved.size() || path.compare(path.size() - kRemoved.size(), kRemoved.size(), kRemoved) != 0)
        return path;
    struct stat opened;
    struct stat named;
    if (::fstat(fd, &opened) != 0 || ::stat(path.c_str(), &named) != 0 || opened.st_dev != named.st_dev ||
        opened.st_ino != named.st_ino)
        return std::nullopt;
    return path;
}
}  // namespace

std::optional<std::string> GRealPaths::Resolved(const std::string& path, struct stat* status)
{
    const int fd = ::open(path.c_str(), O_PATH | O_CLOEXEC);
    // realpath fails the same way for a part that is missing or no folder;
    // for anything else (a descriptor limit) it is asked.
    if (fd < 0 && (errno == ENOENT || errno == ENOTDIR))
        return std::nullopt;
    std::optional<std::string> resolved;
    if (fd >= 0)
    {
        resolved = PathOfDescriptor(fd);
        if (resolved && status != nullptr && ::fstat(fd, status) != 0)
            resolved.reset();
        ::close(fd);
    }
    if (resolved)
        return resolved;
    resolved = Whole(path);
    if (resolved && status != nullptr && ::stat(resolved->c_str(), status) != 0)
        return std::nullopt;
    return resolved;
}

std::string GRealPaths::Of(const std::string& path)
{
    return Resolve(path, 0).value_or(path);
}

std::vector<std::string> GRealPaths::OfAll(const std::vector<std::string>& paths)
{
    std::vector<std::string> real(paths.size());
    const size_t cores = std::max(1u, std::thread::hardware_concurrency());
    const size_t parts = std::clamp<size_t>(paths.size() / kMinPathsPerPart, 1, std::min(kMaxParts, cores));
    GKeptThreads::RunParts(parts, parts - 1,
                           [&](size_t part)
                           {
                               // Whole runs of the list, not every n-th path: a
                               // listing holds a folder's files together, and
                               // each part keeps its own folders.
                               GRealPaths own;
                               const size_t end = paths.size() * (part + 1) / parts;
                               for (size_t i = paths.size() * part / parts; i < end; ++i)
                                   real[i] = own.Of(paths[i]);
                           });
    return real;
}

std::optional<std::string> GRealPaths::Resolve(const std::string& path, int links)
{
    const size_t slash = path.rfind('/');
    const std::string name = slash == std::string::npos ? std::string() : path.substr(slash + 1);
    if (path.empty() || path[0] != '/' || name.empty() || name == "." || name == "..")
        return Whole(path);
    const std::optional<std::string>& folder = Folder(slash == 0 ? "/" : path.substr(0, slash));
    if (!folder)
        return std::nullopt;
    const std::string joined = (*folder == "/" ? std::string() : *folder) + "/" + name;
    struct stat status;
    if (::lstat(joined.c_str(), &status) != 0)
        return std::nullopt;
    if (!S_ISLNK(status.st_mode))
        return joined;
    char target[PATH_MAX];
    const ssize_t length = ::readlink(joined.c_str(), target, sizeof target - 1);
    if (length < 0 || links >= kMaxLinks)
        return std::nullopt;
    target[length] = '\0';
    return Resolve(target[0] == '/' ? std::string(target) : *folder + "/" + target, links + 1);
}

const std::optional<std::string>& GRealPaths::Folder(const std::string& folder)
{
    const auto known = mFolders.find(folder);
    if (known != mFolders.end())
        return known->second;
    return mFolders.emplace(folder, Resolved(folder)).first->second;
}
