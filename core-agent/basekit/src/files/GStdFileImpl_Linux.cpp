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

namespace {

const char* const kLogId = "FileSystem";

// A mode that may create the file ("w", "a", with or without "+"), opened by
// hand rather than by fopen, which creates it 0666 less the umask: a file
// this system creates is its user's alone (0600), also under a umask of 000.
FILE* OpenCreating(const std::string& path, const std::string& strMode)
{
    const bool update = strMode.find('+') != std::string::npos;
    const int flags = (update ? O_RDWR : O_WRONLY) | O_CREAT | (strMode[0] == 'w' ? O_TRUNC : O_APPEND);
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC, 0600);
    if (fd < 0)
        return nullptr;
    FILE* file = fdopen(fd, strMode.c_str());
    if (file == nullptr)
    {
        const int openErrno = errno;
        ::close(fd);
        errno = openErrno;
    }
    return file;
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
    FILE* file = strMode[0] == 'r' ? fopen(path.c_str(), strMode.c_str()) : OpenCreating(path, strMode);
    // A folder opens for reading on Linux, but it is not a file: reading it
    // would fail later in ways callers do not expect.
    struct stat st;
    if (file != nullptr && (fstat(fileno(file), &st) != 0 || S_ISDIR(st.st_mode)))
    {
        fclose(file);
        errno = EISDIR;
        return nullptr;
    }
    return file;
}

TUInt32 GStdFileImpl::OSSetFileSize(const TUInt64 nSizeInBytes)
{
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId,
             (truncate(mFSSpec.GetFullPath().c_str(), static_cast<off_t>(nSizeInBytes)) != 0), CoreErrorCodes::kError);
    return 0;
}
