// Linux half of GStdFileImpl: the binary mode suffix, the stream open and
// the size change by path.

#include "GStdFileImpl.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GLogger.h"
#include "GScopedFd.h"

namespace {

const char* const kLogId = "FileSystem";

// Opens the path with the access and creation flags of the stream mode and
// keeps it only for a regular file: a FIFO at a file's name would otherwise
// hold the open for good (no signal handler runs in a blocked open), and a
// folder or a device is no file either. A new file is its user's alone
// (0600), also under a umask of 000, where fopen would make it 0666 less
// the umask.
FILE* OpenRegular(const std::string& path, const std::string& strMode)
{
    const bool update = strMode.find('+') != std::string::npos;
    int flags = update ? O_RDWR : O_RDONLY;
    if (strMode[0] != 'r')
        flags = (update ? O_RDWR : O_WRONLY) | O_CREAT | (strMode[0] == 'w' ? O_TRUNC : O_APPEND);
    GScopedFd fd;
    struct stat st = {};
    int err = OpenRegularFile(path, flags | O_NOCTTY, fd, st);
    // A folder opens for reading on Linux: said as what it is.
    if (err == ENOTSUP && S_ISDIR(st.st_mode))
        err = EISDIR;
    // Reads and writes of the file then wait as a file's do.
    const int fl = err == 0 ? ::fcntl(fd.Get(), F_GETFL) : -1;
    if (err == 0 && (fl == -1 || ::fcntl(fd.Get(), F_SETFL, fl & ~O_NONBLOCK) != 0))
        err = errno;
    FILE* file = err == 0 ? fdopen(fd.Get(), strMode.c_str()) : nullptr;
    if (file != nullptr)
    {
        (void)fd.Release();
        return file;
    }
    if (err == 0)
        err = errno;
    fd.Reset();
    errno = err;
    return nullptr;
}

} // namespace

std::string GStdFileImpl::OSGetModeString(int)
{
    // "e": the descriptor is not inherited by programs this process starts.
    return "be";
}

FILE* GStdFileImpl::OSOpen(const GFileSystemSpec& fileSpec, const std::string& strMode)
{
    const std::string path = fileSpec.GetFullPath();
    if (path.empty() || strMode.empty() || strMode[0] == 'b')
        return nullptr;
    return OpenRegular(path, strMode);
}

TUInt32 GStdFileImpl::OSSetFileSize(const TUInt64 nSizeInBytes)
{
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId,
             (truncate(mFSSpec.GetFullPath().c_str(), static_cast<off_t>(nSizeInBytes)) != 0), CoreErrorCodes::kError);
    return 0;
}
