#pragma once

// POSIX helpers shared by the two halves of GZipDirectory.
#include <sys/types.h>
#include <unistd.h>

#include <set>
#include <string>
#include <vector>

#include <minizip/ioapi.h>

#include "GFileSystemSpec.h"
#include "GScopedFd.h"
#include "GZipDirectory.h"
#include "GTypes.h"

namespace GZipDirectoryInternal {

// Data moves between files and minizip in pieces of this size.
const size_t kStreamChunkSize = 256 * 1024;
// An entry this large gets zip64 sizes in its local header. Below the 32-bit
// limit because deflate can grow incompressible data a little.
const TUInt64 kZip64EntryThreshold = 0xF0000000ULL;

// Opens a file for reading and tells its size.
TUInt32 OpenForReading(const GFileSystemSpec& fileSpec, GScopedFd& fd, TUInt64& nSize);
// Reads up to chunk.size() bytes; nRead 0 at the end.
TUInt32 ReadChunk(int fd, std::vector<TByte>& chunk, ssize_t& nRead);
// The names in the folder that are sidecar names ("._..."), from one listing;
// empty when the folder cannot be listed.
std::set<std::string> ListSidecarNames(const std::string& folderPath);
// Opens an archive to read: only a regular file (a link is followed to
// one), checked on the open descriptor, so no name swapped in meanwhile (a
// FIFO, which would wait for a writer) is read. GFileSystem::kInvalidPath
// for anything else, kFileIsLocked for a file this user may not read,
// CoreErrorCodes::kNullPointer (as for a file without a zip) for no file.
TUInt32 OpenArchiveForReading(const GFileSystemSpec& fileSpec, GScopedFd& fd);
// Whether the open file is a zip archive without entries (only the end
// record). minizip's reader cannot open those: it misses an end record at
// offset 0.
bool IsEmptyZipArchive(int fd);
// minizip 1.1 writes zip64 end records only once the central directory lies
// past 4 GiB; with more than 65,535 entries below that it saturates the
// classic count at 0xFFFF, and readers see 65,535 entries. This adds the
// zip64 end record and its locator to the closed archive of nEntries entries
// open as fd when it needs them and has none.
TUInt32 AddZip64EndRecords(int fd, TUInt64 nEntries);

// An archive file minizip reads or writes through a descriptor of ours: every
// write is checked here, because minizip 1.1 does not carry a failed write
// to its later return codes.
struct SArchiveStream
{
    int fd = -1;
    TUInt64 position = 0;
    int error = 0; // the errno of the first failed write, seek or read
};
// minizip's file functions over an SArchiveStream, given to zipOpen2_64 or
// unzOpen2_64 as the "path".
zlib_filefunc64_def ArchiveStreamFunctions();

// Reads the finished archive's central directory back through fd: it must
// open and list exactly nEntries entries. CoreErrorCodes::kError otherwise.
TUInt32 VerifyArchive(int fd, TUInt64 nEntries);
// The file-system code for an OS error number.
TUInt32 MapErrno(int error);

} // namespace GZipDirectoryInternal

struct GZipDirectory::SArchiveInput
{
    GScopedFd fd;
    GZipDirectoryInternal::SArchiveStream stream;
};
