#include "DesktopEntryReader.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <unordered_set>

#include "GSerialWorkQueue.h"
#include "GSmallFile.h"

namespace
{
constexpr size_t kMaxEntryBytes = 1 << 20;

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

// Entries are small: read whole into the stack and parsed there; a larger
// one spills to the heap. Anyone may leave a FIFO or a device under an
// entry's name; an entry larger than the bound is no launcher's.
SEntry ReadOpenDesktopEntry(int fd)
{
    char buffer[8192];
    std::string spilled;
    const std::optional<std::string_view> text = GReadSmallFile(fd, kMaxEntryBytes, buffer, spilled);
    return text ? ParseDesktopEntry(*text) : SEntry{};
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

using SFolder = std::shared_ptr<DIR>;
}  // namespace

// One batch of reads, shared by the caller and the helpers that wake in
// time; whoever drops it last closes its folders. The caller never waits
// for a helper: once none is left to start, it reads again itself each
// entry a helper has not finished (one a busy machine may have stopped in
// the middle), and a late helper's result is thrown away with the batch.
class DesktopEntryReader::SReadBatch
{
public:
    struct SRead
    {
        size_t place;
        SFolder folder;
        std::string name;
    };

    explicit SReadBatch(std::vector<SRead> reads)
        : mReads(std::move(reads)), mResults(mReads.size()), mDone(new std::atomic<bool>[mReads.size()])
    {
        for (size_t i = 0; i < mReads.size(); ++i)
            mDone[i].store(false, std::memory_order_relaxed);
    }

    bool allStarted() const { return mNext.load(std::memory_order_relaxed) >= mReads.size(); }

    void readSome()
    {
        for (size_t i = mNext.fetch_add(1, std::memory_order_relaxed); i < mReads.size();
             i = mNext.fetch_add(1, std::memory_order_relaxed))
        {
            mResults[i] = readOne(i);
            mDone[i].store(true, std::memory_order_release);
        }
    }

    // The caller's end: every entry in its place.
    void finish(std::vector<SEntry>& entries)
    {
        readSome();
        for (size_t i = 0; i < mReads.size(); ++i)
            entries[mReads[i].place] = mDone[i].load(std::memory_order_acquire) ? std::move(mResults[i]) : readOne(i);
    }

private:
    SEntry readOne(size_t i) const
    {
        const SRead& read = mReads[i];
        return ReadOpenDesktopEntry(GOpenSmallFile(::dirfd(read.folder.get()), read.name.c_str()));
    }

    const std::vector<SRead> mReads;
    std::vector<SEntry> mResults;
    const std::unique_ptr<std::atomic<bool>[]> mDone;
    std::atomic<size_t> mNext{0};
};

namespace
{
using SReadBatch = DesktopEntryReader::SReadBatch;

// Threads that help with the reads, started once and kept for the
// process's life: each thread's exit frees its stack's pages, which costs
// every core a flush of its address cache, more than the reads it helped
// with.
class SReadHelpers
{
public:
    // Starts reading the batch on up to `count` helpers; the caller's
    // finish() reads the rest. Each helper wakes the next, so that the
    // caller pays for one wake, which costs more than a read; a helper that
    // wakes late, or while another caller's batch keeps it, finds little or
    // nothing left.
    static std::shared_ptr<SReadBatch> start(std::vector<SReadBatch::SRead> reads, size_t count)
    {
        const auto batch = std::make_shared<SReadBatch>(std::move(reads));
        // A forked child has none of the helpers, and a queue's lock may
        // have been held at the fork: the child reads alone.
        count = ::getpid() == pool().process ? std::min(count, pool().helpers.size()) : 0;
        if (count > 0)
            wake(batch, 0, count);
        return batch;
    }

private:
    static void wake(const std::shared_ptr<SReadBatch>& batch, size_t helper, size_t count)
    {
        (void)pool().helpers[helper]->Post(
            [batch, helper, count]()
            {
                if (helper + 1 < count && !batch->allStarted())
                    wake(batch, helper + 1, count);
                batch->readSome();
            });
    }

    struct SPool
    {
        pid_t process = ::getpid();
        std::vector<std::unique_ptr<GSerialWorkQueue>> helpers;
    };

    static const SPool& pool()
    {
        static const SPool pool = []()
        {
            SPool made;
            try
            {
                while (made.helpers.size() + 1 < DesktopEntryReader::kMaxThreads)
                    made.helpers.push_back(std::make_unique<GSerialWorkQueue>("desktop-entries"));
            }
            catch (const std::system_error&)
            {
                // No more threads to be had: the callers read with fewer.
            }
            return made;
        }();
        return pool;
    }
};

// The walk lists names and gives each entry its place in the result; the
// reads fill the places afterwards, several at once. A folder stays open
// while a read needs it; after kFoldersPerBatch folders the listed entries
// are read before the walk goes on, so a wide tree holds few descriptors.
class SEntryWalk
{
public:
    explicit SEntryWalk(unsigned threads) : mThreads(std::max(1u, threads)) {}

    std::vector<SEntry> entries;
    SSeenIDs seen;

    // Lists the entries below the open folder, which it owns.
    void list(int fd, const std::string& below)
    {
        DIR* opened = ::fdopendir(fd);
        if (opened == nullptr)
        {
            (void)::close(fd);
            return;
        }
        const SFolder folder(opened, ::closedir);
        std::vector<std::pair<std::string, unsigned char>> names;
        while (const dirent* entry = ::readdir(opened))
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
                    mReads.push_back({entries.size() - 1, folder, isFolder ? name : std::move(name)});
                }
            }
            if (!isFolder)
                continue;
            const int sub = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (sub >= 0)
                list(sub, below + name + "/");
        }
        if (++mFolders >= kFoldersPerBatch)
            readListed();
    }

    // Reads the listed entries into their places.
    void readListed()
    {
        if (const std::shared_ptr<SReadBatch> batch = startListed())
            batch->finish(entries);
    }

    // Starts reading the listed entries on the helpers; none when no entry
    // was listed.
    std::shared_ptr<SReadBatch> startListed()
    {
        mFolders = 0;
        if (mReads.empty())
            return nullptr;
        // A helper is worth waking for a few dozen reads.
        const size_t helpers = std::min<size_t>(mThreads - 1, mReads.size() / kReadsPerThread);
        std::shared_ptr<SReadBatch> batch = SReadHelpers::start(std::move(mReads), helpers);
        mReads.clear();
        return batch;
    }

private:
    static constexpr size_t kFoldersPerBatch = 64;
    static constexpr size_t kReadsPerThread = 32;
    const unsigned mThreads;
    std::vector<SReadBatch::SRead> mReads;
    size_t mFolders = 0;
};
}  // namespace

DesktopEntryReader::SEntry DesktopEntryReader::read(const std::string& path)
{
    return ReadOpenDesktopEntry(GOpenSmallFile(AT_FDCWD, path.c_str()));
}

unsigned DesktopEntryReader::defaultThreads()
{
    static const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, kMaxThreads);
    return threads;
}

std::vector<DesktopEntryReader::SEntry> DesktopEntryReader::readBelow(const std::vector<std::string>& folders,
                                                                      unsigned threads)
{
    return startBelow(folders, threads).take();
}

DesktopEntryReader::SStarted DesktopEntryReader::startBelow(const std::vector<std::string>& folders, unsigned threads)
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
    SStarted started;
    started.mBatch = walk.startListed();
    started.mEntries = std::move(walk.entries);
    return started;
}

std::vector<DesktopEntryReader::SEntry> DesktopEntryReader::SStarted::take()
{
    if (mBatch)
        mBatch->finish(mEntries);
    mBatch.reset();
    return std::move(mEntries);
}
