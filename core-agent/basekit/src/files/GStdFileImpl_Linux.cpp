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
    FILE* file = fopen(path.c_str(), strMode.c_str());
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
