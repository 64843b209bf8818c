/*
 * Takes a snapshot of a file's device, inode, size and modification time, so that a later one can
 * show whether the file changed. Of and OfStatus fill it from a stat result, and equality and the
 * text form use those same fields. A write can leave them all alike, so IsRecentAt tells when a
 * match is too fresh to rely on.
 */
#include "GFileIdentity.h"

#include <sys/stat.h>

namespace
{

constexpr long long kNanosecondsPerSecond = 1000LL * 1000 * 1000;
constexpr long long kSettledNanoseconds = 100LL * 1000 * 1000;
// File systems without sub-second times: a write in the same second as the
// last one keeps the time.
constexpr long long kCoarseSettledNanoseconds = 2 * kNanosecondsPerSecond;

long long Nanoseconds(const timespec& time)
{
    return static_cast<long long>(time.tv_sec) * kNanosecondsPerSecond + time.tv_nsec;
}

}  // namespace

GFileIdentity GFileIdentity::Of(const std::string& path)
{
    struct stat info = {};
    // Any failure of stat, not just a missing file, ends in the default identity.
    if (::stat(path.c_str(), &info) != 0)
        return GFileIdentity();
    return OfStatus(info);
}

GFileIdentity GFileIdentity::OfStatus(const struct stat& info)
{
    GFileIdentity identity;
    identity.exists = true;
    identity.device = info.st_dev;
    identity.inode = info.st_ino;
    identity.size = info.st_size;
    identity.modified = info.st_mtim;
    return identity;
}

timespec GFileIdentity::Now()
{
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return now;
}

bool GFileIdentity::operator==(const GFileIdentity& other) const
{
    if (exists != other.exists)
        return false;
    // Two missing files are equal, whatever their other fields hold.
    return !exists || (device == other.device && inode == other.inode && size == other.size &&
                       modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec);
}

std::string GFileIdentity::ToString() const
{
    if (!exists)
        return "-";
    // Nanoseconds are not zero-padded: 5 s and 7 ns reads 5.7, a key to compare and not a decimal
    // time.
    return std::to_string(device) + ':' + std::to_string(inode) + ':' + std::to_string(size) + ':' +
           std::to_string(modified.tv_sec) + '.' + std::to_string(modified.tv_nsec);
}

std::string GFileIdentity::SignatureEntry(const std::string& path) const
{
    std::string entry = path;
    // A path cannot hold a NUL, so entries joined together keep their borders.
    entry.push_back('\0');
    entry += ToString();
    entry.push_back('\0');
    return entry;
}

bool GFileIdentity::IsRecentAt(const timespec& now) const
{
    if (!exists)
        return false;
    // Zero nanoseconds suggest whole-second times and get the longer window: a file stamped 5.0 s
    // is recent until 7.0 s, one stamped 5.5 s until 5.6 s. A time ahead of now also counts as
    // recent.
    const long long settled = modified.tv_nsec != 0 ? kSettledNanoseconds : kCoarseSettledNanoseconds;
    return Nanoseconds(now) - Nanoseconds(modified) < settled;
}

bool GFileIdentity::IsModifiedBetween(const timespec& from, const timespec& to) const
{
    return exists && Nanoseconds(modified) >= Nanoseconds(from) && Nanoseconds(modified) <= Nanoseconds(to);
}
