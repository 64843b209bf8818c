// Linux half of GStdFileImpl: the binary mode suffix, the stream open and
// the size change by path.

#include "GStdFileImpl.h"

#include <fcntl.h>
#include <unistd.h>

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GLogger.h"

namespace {

const char* const kLogID = "FileSystem";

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
    return fopen(path.c_str(), strMode.c_str());
}

TUInt32 GStdFileImpl::OSSetFileSize(const TUInt64 nSizeInBytes)
{
    CHK_COND(GLogger::kLoggingLevel_Error, kLogID,
             (truncate(mFSSpec.GetFullPath().c_str(), static_cast<off_t>(nSizeInBytes)) != 0), CoreErrorCodes::kError);
    return 0;
}
