#pragma once

// GNameServerCommits: the commits of the name-server file, counted as they
// happen. A client that pings a service it has just started looks for the
// service's name and, between looks, waits here: the wait ends when a
// registration's transaction ends, not after a fixed pause that outlasts a
// quick start. A wait never lasts longer than asked, so every limit of the
// caller stays as it was; where the folder cannot be watched it is a plain
// sleep.
//
// One watch for the process, made at the first use and kept: making and
// closing a watch costs milliseconds of the kernel's time, more than the
// pause it would shorten. Any thread: one waiter at a time polls the watch
// and wakes the others.

#include <boost/noncopyable.hpp>

#include <condition_variable>
#include <mutex>
#include <string>

#include "GFileSystemSpec.h"
#include "GTypes.h"

class GNameServerCommits : private boost::noncopyable
{
public:
    // The watch of the name-server file the process uses.
    static GNameServerCommits& GetShared();

    explicit GNameServerCommits(const GFileSystemSpec& nameServerFile);
    ~GNameServerCommits();

    // Commits seen so far (0 while not watching).
    TUInt64 GetCount();
    // Waits up to nMs ms for the count to pass nSeen; true once it has.
    bool WaitForCommitAfter(TUInt64 nSeen, TUInt32 nMs);
    // Whether commits are watched; false when a wait is a plain sleep.
    bool IsWatching() const { return mFd >= 0; }

private:
    // Reads the pending events into the count; wakes the waiters when it grew.
    void DrainEventsLocked();

    std::mutex mLock;
    std::condition_variable mChanged;
    int mFd;
    std::string mFileName;
    TUInt64 mCount;
    // A waiter is in poll() on the descriptor (one at a time).
    bool mbPolling;
};
