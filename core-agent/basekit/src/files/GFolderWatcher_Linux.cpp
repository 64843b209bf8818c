#include "GFolderWatcher.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <map>

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GFileSystem.h"
#include "GScopedManagedMemory.h"

namespace {
const char* const kLogId = "Miscellaneous";
const GLogger::LoggingLevel kLevel = GLogger::kLoggingLevel_Error;

typedef std::chrono::steady_clock TClock;

const uint32_t kFolderEventMask = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_CLOSE_WRITE | IN_MODIFY |
                                  IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

// The inotify watches of one watcher thread and the folders waiting to be
// reported.
class GInotifyWatchSet
{
public:
    explicit GInotifyWatchSet(int inotifyFd) : mInotifyFd(inotifyFd) {}

    // Watches the folder and every folder below it. Links to folders below
    // a root are not followed (a root itself may be a link).
    TUInt32 AddTree(const std::string& root, bool bIsRoot)
    {
        CHK_ERR(kLevel, kLogId, AddWatch(root, bIsRoot));
        SWalker walker(*this);
        GFileSystem::OSEnumFolderContents(GFileSystemSpec(root), walker, true);
        return 0;
    }

    // The folder of a watch descriptor, or null once it is gone.
    const std::string* FolderOf(int wd) const
    {
        auto it = mFolders.find(wd);
        return it == mFolders.end() ? nullptr : &it->second;
    }

    void Forget(int wd)
    {
        auto it = mFolders.find(wd);
        if (it != mFolders.end())
        {
            mWatches.erase(it->second);
            mFolders.erase(it);
        }
    }

private:
    struct SWalker : public GEnumFolderContentsCallback
    {
        explicit SWalker(GInotifyWatchSet& set) : mSet(set) {}
        bool OnFolderFound(const GFileSystemSpec& fsFolder, bool& bSkip) override
        {
            bSkip = false;
            mSet.AddWatch(fsFolder.GetFullPath(), false);
            return true;
        }
        GInotifyWatchSet& mSet;
    };

    TUInt32 AddWatch(const std::string& folder, bool bIsRoot)
    {
        if (mWatches.count(folder) != 0)
            return 0;
        const int wd = ::inotify_add_watch(mInotifyFd, folder.c_str(),
                                           kFolderEventMask | (bIsRoot ? 0 : IN_DONT_FOLLOW));
        if (wd < 0)
        {
            // A subfolder that vanished or is a link is simply not watched.
            if (!bIsRoot && (errno == ENOENT || errno == ENOTDIR))
                return 0;
            GLogger::GetSharedInstance().Log(kLogId, bIsRoot ? kLevel : GLogger::kLoggingLevel_Warning,
                                             "Cannot watch folder %s: %s", folder.c_str(), std::strerror(errno));
            return CoreErrorCodes::kError;
        }
        // Hard links and bind mounts can give one folder two names; keep the first.
        if (mFolders.count(wd) == 0)
            mFolders[wd] = folder;
        mWatches[folder] = wd;
        return 0;
    }

    int mInotifyFd;
    std::map<int, std::string> mFolders;
    std::map<std::string, int> mWatches;
};

struct SPendingChange
{
    TClock::time_point deadline;
    bool bRecursive;
};

void NoteChange(std::map<std::string, SPendingChange>& pending, const std::string& folder, bool bRecursive)
{
    auto it = pending.find(folder);
    if (it == pending.end())
        pending[folder] = {TClock::now() + std::chrono::milliseconds(GFolderWatcher::kLatencyMilliseconds), bRecursive};
    else
        it->second.bRecursive = it->second.bRecursive || bRecursive;
}

std::string JoinPath(const std::string& folder, const char* name)
{
    return folder == "/" ? folder + name : folder + "/" + name;
}
} // namespace

TUInt32 GFolderWatcher::OSCreateStopSignal()
{
    OSCloseStopSignal();
    const int fd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    CHK_COND(kLevel, kLogId, fd < 0, CoreErrorCodes::kError);
    mStopSignalFd.store(fd);
    return 0;
}

void GFolderWatcher::OSCloseStopSignal()
{
    const int fd = mStopSignalFd.exchange(-1);
    if (fd >= 0)
        ::close(fd);
}

TUInt32 GFolderWatcher::OSStop()
{
    const int stopSignal = mStopSignalFd.load();
    CHK_COND(kLevel, kLogId, stopSignal < 0 || !mWatcherThread, CoreErrorCodes::kNullPointer);
    const uint64_t one = 1;
    const bool bSignalled = ::write(stopSignal, &one, sizeof(one)) == static_cast<ssize_t>(sizeof(one));
    CHK_TRUE(kLevel, kLogId, bSignalled, CoreErrorCodes::kError);
    return 0;
}

TUInt32 GFolderWatcher::OSFolderWatcherThreadFunc()
{
    GScopedManagedMemory pool;
    TUInt32 CHK_ERR_VAR = 0;
    std::map<std::string, SPendingChange> pending;
    alignas(struct inotify_event) char buffer[64 * 1024];

    const int inotifyFd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    GInotifyWatchSet watches(inotifyFd);
    CHK_COND_EXIT(kLevel, kLogId, inotifyFd < 0, CoreErrorCodes::kError);
    for (const GFileSystemSpec& folder : mWatchedFolders)
        CHK_ERR_EXIT(kLevel, kLogId, watches.AddTree(folder.GetFullPath(), true));
    PassStartupBarrier(0);

    for (;;)
    {
        int timeout = -1;
        if (!pending.empty())
        {
            TClock::time_point first = pending.begin()->second.deadline;
            for (const auto& item : pending)
                first = std::min(first, item.second.deadline);
            const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(first - TClock::now());
            timeout = static_cast<int>(std::max<long>(0, wait.count() + 1));
        }

        struct pollfd fds[2] = {{inotifyFd, POLLIN, 0}, {mStopSignalFd.load(), POLLIN, 0}};
        const int ready = ::poll(fds, 2, timeout);
        if (ready < 0 && errno != EINTR)
        {
            CHK_COND_EXIT(kLevel, kLogId, ready < 0, CoreErrorCodes::kError);
        }
        if (ready > 0 && (fds[1].revents & POLLIN) != 0)
            break;

        if (ready > 0 && (fds[0].revents & POLLIN) != 0)
        {
            for (;;)
            {
                const ssize_t length = ::read(inotifyFd, buffer, sizeof(buffer));
                if (length < 0 && errno == EINTR)
                    continue;
                if (length < 0 && errno == EAGAIN)
                    break;
                CHK_COND_EXIT(kLevel, kLogId, length <= 0, CoreErrorCodes::kError);

                for (char* p = buffer; p < buffer + length;)
                {
                    const struct inotify_event* event = reinterpret_cast<const struct inotify_event*>(p);
                    p += sizeof(struct inotify_event) + event->len;

                    if ((event->mask & IN_Q_OVERFLOW) != 0)
                    {
                        // Events were lost: every tree needs a full rescan,
                        // and folders made meanwhile need watches.
                        GLogger::GetSharedInstance().LogDebug(kLogId, "Folder scan needs to be recursive");
                        for (const GFileSystemSpec& folder : mWatchedFolders)
                        {
                            NoteChange(pending, folder.GetFullPath(), true);
                            watches.AddTree(folder.GetFullPath(), true);
                        }
                        continue;
                    }
                    if ((event->mask & IN_UNMOUNT) != 0)
                    {
                        GLogger::GetSharedInstance().LogDebug(kLogId, "Ignoring mount/unmount FSEvent");
                        continue;
                    }
                    const std::string* folderPtr = watches.FolderOf(event->wd);
                    if (folderPtr == nullptr)
                        continue;
                    const std::string folder = *folderPtr;
                    if ((event->mask & IN_IGNORED) != 0)
                    {
                        watches.Forget(event->wd);
                        continue;
                    }
                    if ((event->mask & IN_ISDIR) != 0 && (event->mask & (IN_CREATE | IN_MOVED_TO)) != 0 &&
                        event->len > 0)
                    {
                        // Its contents may predate its watch: report its subtree.
                        const std::string created = JoinPath(folder, event->name);
                        watches.AddTree(created, false);
                        GLogger::GetSharedInstance().LogDebug(kLogId, "Folder scan needs to be recursive");
                        NoteChange(pending, created, true);
                    }
                    NoteChange(pending, folder, false);
                }
            }
        }

        const TClock::time_point now = TClock::now();
        for (auto it = pending.begin(); it != pending.end();)
        {
            if (it->second.deadline > now)
            {
                ++it;
                continue;
            }
            GLogger::GetSharedInstance().LogInfo(kLogId, "FSEvent for path: %s", it->first.c_str());
            OnFolderChanged(GFileSystemSpec(it->first), it->second.bRecursive);
            it = pending.erase(it);
        }
    }

CHK_EXIT:
    if (inotifyFd >= 0)
        ::close(inotifyFd);
    // Start waits for the barrier in every case; a failed setup hands it the code.
    PassStartupBarrier(CHK_ERR_VAR);
    return CHK_ERR_VAR;
}
