#include "GResFileImpl_Linux.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include "CoreErrorCodes.h"
#include "GAppleDoubleStore.h"
#include "GCheck.h"
#include "GFileSystem.h"
#include "GLogger.h"

namespace {

const char* const kLogId = "FileSystem";

} // namespace

TUInt32 GResFileImpl_Linux::CreateDataFile(const GFileSystemSpec& fileSpec)
{
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, fileSpec.GetLastPathComponent().empty(),
             CoreErrorCodes::kError);
    GFileSystemSpec parent = fileSpec;
    parent.RemoveLastPathComponent();
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, !GFileSystem::OSDoesDirectoryExist(parent),
             CoreErrorCodes::kInvalidParam);
    const int fd = ::open(fileSpec.GetFullPath().c_str(),
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, fd < 0, GFile::kOpenFailed);
    ::close(fd);
    return 0;
}

TUInt32 GResFileImpl_Linux::Open(const GFileSystemSpec& fileSpec, int nMode)
{
    CHK_TRUE(GLogger::kLoggingLevel_Error, kLogId, ((nMode & GFile::eReadWrite) != 0),
             CoreErrorCodes::kInvalidParam);
    CHK_TRUE(GLogger::kLoggingLevel_Error, kLogId, ((nMode & GFile::eText) == 0),
             CoreErrorCodes::kInvalidParam);
    if (IsOpen())
        Close();

    const bool bWrite = (nMode & GFile::eWrite) != 0;
    // A folder has no resource fork.
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, GFileSystem::OSDoesDirectoryExist(fileSpec),
             GFile::kOpenFailed);
    const bool bExisted = GFileSystem::OSDoesFileExist(fileSpec);
    if (!bExisted) {
        CHK_COND(GLogger::kLoggingLevel_Error, kLogId, !bWrite, GFileSystem::kFileNotFound);
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, CreateDataFile(fileSpec));
    }

    mFSSpec = fileSpec;
    mbOpen = true;
    mbCanRead = (nMode & GFile::eRead) != 0;
    mbCanWrite = bWrite;
    mnMark = 0;

    // As on the OS, emptying the fork needs write access; the fork stays
    // open when that is refused.
    if ((nMode & GFile::eTruncate) != 0 && bExisted) {
        CHK_COND(GLogger::kLoggingLevel_Error, kLogId,
                 !mbCanWrite || GAppleDoubleStore::SetResourceForkSize(mFSSpec, 0) != 0,
                 GFile::kOpenFailed);
    }
    return 0;
}

TUInt32 GResFileImpl_Linux::Close()
{
    CHK_COND(GLogger::kLoggingLevel_Debug, kLogId, !IsOpen(), GFile::kFileNotOpen);
    mbOpen = false;
    mbCanRead = false;
    mbCanWrite = false;
    mnMark = 0;
    return 0;
}

bool GResFileImpl_Linux::IsOpen()
{
    return mbOpen;
}

TUInt32 GResFileImpl_Linux::GetFileSize(TUInt64& nSizeInBytes)
{
    CHK_COND(GLogger::kLoggingLevel_Debug, kLogId, !IsOpen(), GFile::kFileNotOpen);
    TUInt64 nSize = 0;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            GAppleDoubleStore::GetResourceForkSize(mFSSpec, nSize));
    nSizeInBytes = nSize;
    return 0;
}

TUInt32 GResFileImpl_Linux::SetFileSize(const TUInt64 nSizeInBytes)
{
    CHK_COND(GLogger::kLoggingLevel_Debug, kLogId, !IsOpen(), GFile::kFileNotOpen);
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, !mbCanWrite, CoreErrorCodes::kError);
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            GAppleDoubleStore::SetResourceForkSize(mFSSpec, nSizeInBytes));
    return 0;
}

TUInt32 GResFileImpl_Linux::SetFilePosition(int nOrigin, TUInt64 nOffset)
{
    CHK_COND(GLogger::kLoggingLevel_Debug, kLogId, !IsOpen(), GFile::kFileNotOpen);
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, nOrigin < 0 || nOrigin >= 3,
             CoreErrorCodes::kInvalidParam);
    TUInt64 nBase = 0;
    if (nOrigin == GFile::eCurrent) {
        nBase = mnMark;
    } else if (nOrigin == GFile::eEnd) {
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GetFileSize(nBase));
    }
    // The offset is signed; the fork's mark stays between its start and end.
    const TSInt64 nDelta = static_cast<TSInt64>(nOffset);
    TUInt64 nSize = 0;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GetFileSize(nSize));
    const bool bBeforeStart = nDelta < 0 && static_cast<TUInt64>(-(nDelta + 1)) + 1 > nBase;
    const TUInt64 nNewMark = nBase + nOffset; // two's complement wraps as intended
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, bBeforeStart || nNewMark > nSize,
             CoreErrorCodes::kError);
    mnMark = nNewMark;
    return 0;
}

TUInt32 GResFileImpl_Linux::GetFilePosition(TUInt64& nPosition)
{
    CHK_COND(GLogger::kLoggingLevel_Debug, kLogId, !IsOpen(), GFile::kFileNotOpen);
    nPosition = mnMark;
    return 0;
}

TUInt32 GResFileImpl_Linux::Read(TUInt64 nCount, std::vector<TByte>& vOutBytes)
{
    CHK_COND(GLogger::kLoggingLevel_Debug, kLogId, !IsOpen(), GFile::kFileNotOpen);
    if (nCount == 0)
        return 0;
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, !mbCanRead, CoreErrorCodes::kError);
    std::vector<TByte> vBytes;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            GAppleDoubleStore::ReadResourceFork(mFSSpec, mnMark, nCount, vBytes));
    mnMark += vBytes.size();
    vOutBytes.swap(vBytes);
    return 0;
}

TUInt32 GResFileImpl_Linux::Write(const char* arrBytes, TUInt64 nArraySize)
{
    if (nArraySize == 0)
        return 0;
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, !mbCanWrite, CoreErrorCodes::kError);
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            GAppleDoubleStore::WriteResourceFork(mFSSpec, mnMark,
                                                 reinterpret_cast<const TByte*>(arrBytes),
                                                 nArraySize));
    mnMark += nArraySize;
    return 0;
}

TUInt32 GResFileImpl_Linux::Flush()
{
    // Writes reach the sidecar at once; there is nothing buffered here.
    CHK_COND(GLogger::kLoggingLevel_Debug, kLogId, !IsOpen(), GFile::kFileNotOpen);
    return 0;
}
