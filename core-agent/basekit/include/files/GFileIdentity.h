#pragma once

// GFileIdentity: what a path named on disk at one moment: its device, inode,
// size and modification time, or that nothing was there. Readers that keep
// what they read from a file compare it later to see whether the file was
// replaced, written or (for a folder) gained or lost an entry.
//
// A change made moments before a read may or may not be in what was read,
// and a file system with a coarse clock can stamp two writes alike, so what
// was read while a file's time was that recent is not to be kept.

#include <sys/stat.h>
#include <sys/types.h>

#include <ctime>
#include <string>

struct GFileIdentity
{
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};

    // The path's identity now, links followed; a path that cannot be read
    // counts as missing.
    static GFileIdentity Of(const std::string& path);
    // The identity a status read gives.
    static GFileIdentity OfStatus(const struct stat& info);

    // The real-time clock, as file times are stamped.
    static timespec Now();

    bool operator==(const GFileIdentity& other) const;
    bool operator!=(const GFileIdentity& other) const { return !(*this == other); }

    // "device:inode:size:seconds.nanoseconds", or "-" when missing.
    std::string ToString() const;
    // The path and ToString, each ended by a NUL: one path's part of a
    // signature of several, which no path or identity can run into.
    std::string SignatureEntry(const std::string& path) const;

    // Whether the path changed too close before `now` for a read at `now`
    // to be trusted: under 100 ms, or under 2 s when the file system keeps
    // whole seconds only. A missing path is never recent.
    bool IsRecentAt(const timespec& now) const;
    // Whether the path was modified at or after `from` and not after `to`
    // (both from Now), as a change between the two is; a later time is a
    // clock set back since. The kernel stamps some changes from a clock that
    // trails Now() by up to a tick, so one made in the tick after `from`
    // can bear a time before it. A missing path never was.
    bool IsModifiedBetween(const timespec& from, const timespec& to) const;
};
