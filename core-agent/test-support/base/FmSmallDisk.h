#pragma once

// A small disk of a test's own (a tmpfs mounted over a folder) and a file
// that fills it: a disk that fills, never the machine's. Mounting needs root.
#include <filesystem>
#include <string>

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/mount.h>
#include <sys/statfs.h>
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

// Writes a file into the folder until its disk is full; its path. Only
// on a small disk of the test's own (a tmpfs), never the machine's.
inline std::string FillDisk(const std::string& folder)
{
    struct statfs disk;
    if (::statfs(folder.c_str(), &disk) != 0 || disk.f_type != TMPFS_MAGIC ||
        static_cast<unsigned long long>(disk.f_blocks) * disk.f_bsize > 8ull * 1024 * 1024)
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
