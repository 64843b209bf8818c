#include "DesktopEntryReader.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <string_view>
#include <system_error>
#include <thread>
#include <unordered_set>

namespace
{
using SEntry = DesktopEntryReader::SEntry;

// Only the kept values are copied. A line ends at '\n', as getline splits it.
SEntry ParseDesktopEntry(std::string_view all)
{
    SEntry entry;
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
SEntry ReadOpenDesktopEntry(int fd)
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

// The walk lists names and gives each entry its place in the result; the
// reads fill the places afterwards, several at once. A listed folder stays
// open until its entries are read; past kMaxListedFolders they are read
// before the walk goes on, so a deep tree holds few descriptors.
class SEntryWalk
{
public:
    SEntryWalk(unsigned threads) : mThreads(std::max(1u, threads)) {}
    ~SEntryWalk()
    {
        for (DIR* folder : mListed)
            (void)::closedir(folder);
    }

    std::vector<SEntry> entries;
    SSeenIDs seen;

    // Lists the entries below the open folder, which it owns.
    void list(int fd, const std::string& below)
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
        for (auto& [name, type] : names)
        {
            bool isFolder = type == DT_DIR;
            if (type == DT_UNKNOWN)
            {
                struct stat info;
                isFolder = ::fstatat(fd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(info.st_mode);
            }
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
                {
                    entries.emplace_back();
                    // A folder's name is still needed below to open it.
                    mReads.push_back({entries.size() - 1, fd, isFolder ? name : std::move(name)});
                }
            }
            if (!isFolder)
                continue;
            const int sub = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (sub >= 0)
                list(sub, below + name + "/");
        }
        // Open until its entries are read. Only a folder listed whole is
        // closed early: the folders above it are still being listed.
        mListed.push_back(folder);
        if (mListed.size() >= kMaxListedFolders)
            readListed();
    }

    // Reads the listed entries, then closes the folders listed whole.
    void readListed()
    {
        std::atomic<size_t> next{0};
        const auto readSome = [this, &next]()
        {
            for (size_t i = next.fetch_add(1, std::memory_order_relaxed); i < mReads.size();
                 i = next.fetch_add(1, std::memory_order_relaxed))
            {
                const SRead& read = mReads[i];
                entries[read.place] =
                    ReadOpenDesktopEntry(::openat(read.folder, read.name.c_str(), O_RDONLY | O_CLOEXEC));
            }
        };
        // A thread is worth starting for a few dozen reads.
        const size_t helpers = std::min<size_t>(mThreads - 1, mReads.size() / kReadsPerThread);
        std::vector<std::thread> started;
        started.reserve(helpers);
        for (size_t i = 0; i < helpers; ++i)
        {
            try
            {
                started.emplace_back(readSome);
            }
            catch (const std::system_error&)
            {
                break;  // no thread to be had: this one reads the rest
            }
        }
        readSome();
        for (std::thread& thread : started)
            thread.join();
        mReads.clear();
        for (DIR* folder : mListed)
            (void)::closedir(folder);
        mListed.clear();
    }

private:
    static constexpr size_t kMaxListedFolders = 64;
    static constexpr size_t kReadsPerThread = 32;
    struct SRead
    {
        size_t place;
        int folder;
        std::string name;
    };
    const unsigned mThreads;
    std::vector<SRead> mReads;
    std::vector<DIR*> mListed;
};
}  // namespace

DesktopEntryReader::SEntry DesktopEntryReader::read(const std::string& path)
{
    return ReadOpenDesktopEntry(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
}

unsigned DesktopEntryReader::defaultThreads()
{
    static const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
    return threads;
}

std::vector<DesktopEntryReader::SEntry> DesktopEntryReader::readBelow(const std::vector<std::string>& folders,
                                                                      unsigned threads)
{
    // Each name opened from its open folder: the folder's path is not walked again.
    SEntryWalk walk(threads);
    for (size_t i = 0; i < folders.size(); ++i)
    {
        walk.seen.lookUp = !walk.seen.ids.empty();
        walk.seen.keep = i + 1 < folders.size();
        const int fd = ::open(folders[i].c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd >= 0)
            walk.list(fd, std::string());
    }
    walk.readListed();
    return std::move(walk.entries);
}
