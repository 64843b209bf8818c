#pragma once

// A small disk of a test's own (a tmpfs mounted over a folder) and a file
// that fills it: a disk that fills, never the machine's. Mounting needs root.
#include <algorithm>
#include <filesystem>
#include <string>

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/mount.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <gtest/gtest.h>

// A small disk (a tmpfs) a test mounts over a folder, taken away at the
// end: a disk that fills. Needs root.
class ScopedMount
{
public:
    static ScopedMount SmallDisk(const std::string& folder, const std::string& size = "1m")
    {
        std::filesystem::create_directories(folder);
        const std::string options = "size=" + size + ",mode=0700";
        return ScopedMount(folder, ::mount("tmpfs", folder.c_str(), "tmpfs", 0, options.c_str()) == 0);
    }
    ScopedMount(ScopedMount&& other) noexcept : mFolder(std::move(other.mFolder)), mMounted(other.mMounted)
    {
        other.mFolder.clear();
        other.mMounted = false;
    }
    ScopedMount& operator=(ScopedMount&&) = delete;
    ~ScopedMount()
    {
        if (!mFolder.empty())
            (void)::umount2(mFolder.c_str(), MNT_DETACH);
    }
    bool Mounted() const { return mMounted; }

private:
    ScopedMount(const std::string& folder, bool mounted) : mFolder(mounted ? folder : ""), mMounted(mounted) {}
    std::string mFolder;
    bool mMounted = false;
};

// Whether the folder lies on a small disk of the test's own (a tmpfs),
// never the machine's: the only disks a test fills.
inline bool IsOwnSmallDisk(const std::string& folder)
{
    struct statfs disk;
    return ::statfs(folder.c_str(), &disk) == 0 && disk.f_type == TMPFS_MAGIC &&
           static_cast<unsigned long long>(disk.f_blocks) * disk.f_bsize <= 8ull * 1024 * 1024;
}

// The room left on the folder's disk, as a writer there sees it.
inline unsigned long long RoomLeft(const std::string& folder)
{
    struct statvfs disk;
    if (::statvfs(folder.c_str(), &disk) != 0)
        return 0;
    return static_cast<unsigned long long>(disk.f_bavail) * disk.f_frsize;
}

// Writes a file ("filler") into the folder that leaves nRoom bytes (whole
// pages) free on its small disk of the test's own; false when the folder is
// not on one or the room is not what is left.
inline bool LeaveRoom(const std::string& folder, unsigned long long nRoom)
{
    if (!IsOwnSmallDisk(folder) || RoomLeft(folder) < nRoom)
        return false;
    unsigned long long left = RoomLeft(folder) - nRoom;
    const int fd = ::open((folder + "/filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const std::string block(4096, 'x');
    while (fd >= 0 && left > 0)
    {
        const ssize_t put = ::write(fd, block.data(), std::min<unsigned long long>(left, block.size()));
        if (put <= 0)
            break;
        left -= static_cast<unsigned long long>(put);
    }
    if (fd < 0 || ::close(fd) != 0)
        return false;
    return RoomLeft(folder) == nRoom;
}

// Writes a file into the folder until its disk is full; its path. Only
// on a small disk of the test's own (a tmpfs), never the machine's.
inline std::string FillDisk(const std::string& folder)
{
    if (!IsOwnSmallDisk(folder))
    {
        ADD_FAILURE() << folder << " is not on a small disk of the test's own";
        return std::string();
    }
    const std::string filler = folder + "/filler";
    const int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const std::string block(4096, 'x');
    while (fd >= 0 && ::write(fd, block.data(), block.size()) > 0)
    {
    }
    // The last bytes a block left.
    while (fd >= 0 && ::write(fd, block.data(), 1) > 0)
    {
    }
    if (fd >= 0)
        ::close(fd);
    return filler;
}
