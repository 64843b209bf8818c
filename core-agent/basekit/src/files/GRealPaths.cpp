#include "GRealPaths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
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
    // The parts are taken in turn by this thread and by kept threads that
    // help; this thread waits only for parts a helper has begun, so work
    // queued ahead of a helper never holds it up. A helper that starts after
    // the last part was taken finds nothing to do.
    struct SParts
    {
        std::atomic<size_t> next{0};
        std::mutex lock;
        std::condition_variable allDone;
        size_t done = 0;
    };
    const std::shared_ptr<SParts> shared = std::make_shared<SParts>();
    const std::vector<std::string>* const in = &paths;
    std::vector<std::string>* const out = &real;
    const auto work = [shared, in, out, parts]
    {
        for (size_t part = shared->next++; part < parts; part = shared->next++)
        {
            // Whole runs of the list, not every n-th path: a listing holds a
            // folder's files together, and each part keeps its own folders.
            GRealPaths own;
            const size_t end = in->size() * (part + 1) / parts;
            for (size_t i = in->size() * part / parts; i < end; ++i)
                (*out)[i] = own.Of((*in)[i]);
            std::lock_guard<std::mutex> guard(shared->lock);
            if (++shared->done == parts)
                shared->allDone.notify_all();
        }
    };
    for (size_t helper = 1; helper < parts; ++helper)
        GKeptThreads::Post(work);
    work();
    std::unique_lock<std::mutex> lock(shared->lock);
    shared->allDone.wait(lock, [&] { return shared->done == parts; });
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
