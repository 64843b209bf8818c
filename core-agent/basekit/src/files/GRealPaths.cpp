#include "GRealPaths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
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
}  // namespace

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
    return mFolders.emplace(folder, Whole(folder)).first->second;
}
