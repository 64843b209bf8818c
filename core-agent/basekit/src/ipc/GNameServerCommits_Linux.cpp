// The name-server commits on Linux: an inotify watch on the file's folder
// (the file's journal comes and goes, the folder stays).

#include "GNameServerCommits.h"

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <limits>

#include "GDeadline.h"
#include "GNameServer.h"
#include "GSystem.h"

namespace {

// A commit removes the file's rollback journal (in WAL mode it writes the
// log); a file may be renamed into place. Not the writes of the file before
// that, when a look would meet the writer's lock; nor IN_CLOSE_WRITE: every
// look opens the file for writing and closes it unchanged.
constexpr uint32_t kCommitEvents = IN_DELETE | IN_MODIFY | IN_MOVED_TO;

} // namespace

GNameServerCommits& GNameServerCommits::GetShared()
{
    // Made once and kept for the process's life (see the header).
    static GNameServerCommits* sShared = [] {
        GFileSystemSpec file;
        if (GNameServer::GetSharedInstance().GetKeyValueDatabaseFileSpec(file) != 0)
            file = GFileSystemSpec::GetEmptyFileSpec();
        return new GNameServerCommits(file);
    }();
    return *sShared;
}

GNameServerCommits::GNameServerCommits(const GFileSystemSpec& nameServerFile)
    : mFd(-1), mFileName(nameServerFile.GetLastPathComponent()), mCount(0), mbPolling(false)
{
    GFileSystemSpec folder = nameServerFile;
    folder.RemoveLastPathComponent();
    if (mFileName.empty() || folder.GetFullPath().empty())
        return;
    mFd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (mFd >= 0 && ::inotify_add_watch(mFd, folder.GetFullPath().c_str(), kCommitEvents) < 0) {
        ::close(mFd);
        mFd = -1;
    }
}

GNameServerCommits::~GNameServerCommits()
{
    if (mFd >= 0)
        ::close(mFd);
}

void GNameServerCommits::DrainEventsLocked()
{
    const TUInt64 nBefore = mCount;
    alignas(inotify_event) char buffer[4096];
    for (;;) {
        const ssize_t nRead = ::read(mFd, buffer, sizeof(buffer));
        if (nRead <= 0)
            break;
        for (ssize_t pos = 0; pos + static_cast<ssize_t>(sizeof(inotify_event)) <= nRead;) {
            const inotify_event* event = reinterpret_cast<const inotify_event*>(buffer + pos);
            const std::string name = event->len > 0 ? std::string(event->name) : std::string();
            // An overflow may have hidden a commit.
            const bool bCommit = (event->mask & IN_Q_OVERFLOW) != 0 ||
                                 (name == mFileName + "-journal" && (event->mask & IN_DELETE) != 0) ||
                                 (name == mFileName + "-wal" && (event->mask & IN_MODIFY) != 0) ||
                                 (name == mFileName && (event->mask & IN_MOVED_TO) != 0);
            if (bCommit)
                ++mCount;
            pos += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
    if (mCount != nBefore)
        mChanged.notify_all();
}

TUInt64 GNameServerCommits::GetCount()
{
    if (!IsWatching())
        return 0;
    std::lock_guard<std::mutex> guard(mLock);
    // While a waiter polls, the events are its to read: read here, they
    // would leave it asleep in poll. It counts them as soon as they come.
    if (!mbPolling)
        DrainEventsLocked();
    return mCount;
}

bool GNameServerCommits::WaitForCommitAfter(TUInt64 nSeen, TUInt32 nMs)
{
    if (!IsWatching()) {
        GSystem::OSSleep(nMs);
        return false;
    }
    const GDeadlineClock::time_point until = GDeadlineIn(nMs);
    std::unique_lock<std::mutex> lock(mLock);
    for (;;) {
        if (!mbPolling)
            DrainEventsLocked();
        if (mCount != nSeen)
            return true;
        const TUInt32 nLeft = GRemainingMs(until);
        if (nLeft == 0)
            return false;
        if (mbPolling) {
            // Another waiter polls; it tells when it counted or gave up.
            mChanged.wait_until(lock, until);
            continue;
        }
        // One waiter at a time polls the descriptor, the others wait for its word.
        mbPolling = true;
        lock.unlock();
        pollfd entry{mFd, POLLIN, 0};
        const int nWait = static_cast<int>(std::min<TUInt32>(nLeft, std::numeric_limits<int>::max()));
        const bool bBroken = ::poll(&entry, 1, nWait) < 0 && errno != EINTR;
        lock.lock();
        mbPolling = false;
        DrainEventsLocked();
        // A waiter whose pause outlasts this one's polls next.
        mChanged.notify_all();
        if (bBroken) {
            lock.unlock();
            GSystem::OSSleep(GRemainingMs(until));
            return false;
        }
    }
}
