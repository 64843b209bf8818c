#pragma once

// POSIX helpers shared by the two halves of GZipDirectory.
#include <sys/types.h>
#include <unistd.h>

#include <set>
#include <string>
#include <vector>

#include "GFileSystemSpec.h"
#include "GTypes.h"

namespace GZipDirectoryInternal {

// Data moves between files and minizip in pieces of this size.
const size_t kStreamChunkSize = 256 * 1024;
// An entry this large gets zip64 sizes in its local header. Below the 32-bit
// limit because deflate can grow incompressible data a little.
const TUInt64 kZip64EntryThreshold = 0xF0000000ULL;

class GScopedFd
{
public:
    GScopedFd() = default;
    explicit GScopedFd(int fd) : mFd(fd) {}
    GScopedFd(const GScopedFd&) = delete;
    GScopedFd& operator=(const GScopedFd&) = delete;
    ~GScopedFd() { Reset(-1); }

    int Get() const { return mFd; }
    void Reset(int fd)
    {
        if (mFd >= 0)
            ::close(mFd);
        mFd = fd;
    }
    int Release()
    {
        const int fd = mFd;
        mFd = -1;
        return fd;
    }

private:
    int mFd = -1;
};

// Creates the empty file, 0600, failing when anything (a link too) is there.
TUInt32 CreateExclusiveFile(const GFileSystemSpec& fileSpec);
// Opens a file for reading and tells its size.
TUInt32 OpenForReading(const GFileSystemSpec& fileSpec, GScopedFd& fd, TUInt64& nSize);
// Reads up to chunk.size() bytes; nRead 0 at the end.
TUInt32 ReadChunk(int fd, std::vector<TByte>& chunk, ssize_t& nRead);
// The names in the folder that are sidecar names ("._..."), from one listing;
// empty when the folder cannot be listed.
std::set<std::string> ListSidecarNames(const std::string& folderPath);
// Whether the file is a zip archive without entries (only the end record).
// minizip's reader cannot open those: it misses an end record at offset 0.
bool IsEmptyZipArchive(const GFileSystemSpec& fileSpec);
// minizip 1.1 writes zip64 end records only once the central directory lies
// past 4 GiB; with more than 65,535 entries below that it saturates the
// classic count at 0xFFFF, and readers see 65,535 entries. This adds the
// zip64 end record and its locator to a closed archive of nEntries entries
// when it needs them and has none.
TUInt32 AddZip64EndRecords(const GFileSystemSpec& fileSpec, TUInt64 nEntries);
// The file-system code for an OS error number.
TUInt32 MapErrno(int error);

} // namespace GZipDirectoryInternal
