#include "GRealPaths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>

namespace
{
// Links followed within one path before giving up, as the system does.
constexpr int kMaxLinks = 40;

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
