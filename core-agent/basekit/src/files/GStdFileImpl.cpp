#include "GStdFileImpl.h"

#include <algorithm>
#include <cerrno>
#include <sys/types.h>
#include <unistd.h>

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GFileSystem.h"
#include "GLogger.h"

namespace {

const char* const kLogId = "FileSystem";

} // namespace

GStdFileImpl::GStdFileImpl() : mpFile(nullptr)
{
}

GStdFileImpl::~GStdFileImpl()
{
    (void)Close();
}

std::string GStdFileImpl::GetModeString(int nMode)
{
    const bool bRead = (nMode & GFile::eRead) != 0;
    const bool bWrite = (nMode & GFile::eWrite) != 0;
    const bool bTruncate = (nMode & GFile::eTruncate) != 0;
    const bool bAppend = (nMode & GFile::eAppend) != 0;
    const char* base = "";
    if (bRead && !bWrite)
        base = "r";
    else if (!bRead && bWrite)
        base = bTruncate ? "w" : "a";
    else if (bRead && bWrite)
        base = bTruncate ? "w+" : (bAppend ? "a+" : "r+");
    return std::string(base) + OSGetModeString(nMode);
}

TUInt32 GStdFileImpl::Open(const GFileSystemSpec& fileSpec, int nMode)
{
    if (IsOpen())
        (void)Close();
    const std::string strMode = GetModeString(nMode);
    errno = 0;
    mpFile = OSOpen(fileSpec, strMode);
    CHK_COND(GLogger::kLoggingLevel_Debug, kLogId,
             ((mpFile == NULL) && ((nMode & GFile::eRead) != 0) && (errno == ENOENT)), GFileSystem::kFileNotFound);
    // A FIFO or a device at the name: no file to open.
    CHK_COND(GLogger::kLoggingLevel_Debug, kLogId, ((mpFile == NULL) && (errno == ENOTSUP)), GFileSystem::kInvalidPath);
    CHK_COND(GLogger::kLoggingLevel_Debug, kLogId, (mpFile == NULL), GFile::kOpenFailed);
    mFSSpec = fileSpec;
    return 0;
}

TUInt32 GStdFileImpl::Close()
{
    CHK_COND(GLogger::kLoggingLevel_Debug, kLogId, !IsOpen(), GFile::kFileNotOpen);
    FILE* pFile = mpFile;
    // The stream is gone after fclose whatever it returns; never touch it again.
    mpFile = nullptr;
    mFSSpec = GFileSystemSpec();
    if (fclose(pFile) != 0)
    {
        // What was still buffered met a full disk: said as a write says it.
        CHK_COND(GLogger::kLoggingLevel_Error, kLogId, errno == ENOSPC, GFileSystem::kDirectoryFull);
        CHK_FAIL(GLogger::kLoggingLevel_Debug, kLogId, CoreErrorCodes::kError);
    }
    return 0;
}

bool GStdFileImpl::IsOpen()
{
    return mpFile != nullptr;
}

TUInt32 GStdFileImpl::GetFileSize(TUInt64& nSizeInBytes)
{
    CHK_COND(GLogger::kLoggingLevel_Debug, kLogId, !IsOpen(), GFile::kFileNotOpen);
    const off_t nCurrentPosition = ftello(mpFile);
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, 0 != fseeko(mpFile, 0, SEEK_END), CoreErrorCodes::kError);
    const off_t nEnd = ftello(mpFile);
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, 0 != fseeko(mpFile, nCurrentPosition, SEEK_SET),
             CoreErrorCodes::kError);
    nSizeInBytes = TUInt64(nEnd);
    return 0;
}

TUInt32 GStdFileImpl::SetFileSize(const TUInt64 nSizeInBytes)
{
    CHK_COND(GLogger::kLoggingLevel_Debug, kLogId, !IsOpen(), GFile::kFileNotOpen);
    return OSSetFileSize(nSizeInBytes);
}

TUInt32 GStdFileImpl::SetFilePosition(int nOrigin, TUInt64 nOffset)
{
    CHK_COND(GLogger::kLoggingLevel_Debug, kLogId, !IsOpen(), GFile::kFileNotOpen);
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, nOrigin < 0 || nOrigin >= 3, CoreErrorCodes::kInvalidParam);
    static const int kWhence[3] = {SEEK_SET, SEEK_CUR, SEEK_END};
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId,
             0 != fseeko(mpFile, static_cast<off_t>(static_cast<TSInt64>(nOffset)), kWhence[nOrigin]),
             CoreErrorCodes::kError);
    return 0;
}

TUInt32 GStdFileImpl::GetFilePosition(TUInt64& nPosition)
{
    CHK_COND(GLogger::kLoggingLevel_Debug, kLogId, !IsOpen(), GFile::kFileNotOpen);
    const off_t pos = ftello(mpFile);
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, pos < 0, CoreErrorCodes::kError);
    nPosition = TUInt64(pos);
    return 0;
}

TUInt32 GStdFileImpl::Read(TUInt64 nCount, std::vector<TByte>& vOutBytes)
{
    CHK_COND(GLogger::kLoggingLevel_Debug, kLogId, !IsOpen(), GFile::kFileNotOpen);
    TUInt64 nFileSize = 0;
    TUInt64 nFilePointerPos = 0;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GetFileSize(nFileSize));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GetFilePosition(nFilePointerPos));
    const TUInt64 nLeft = (nFilePointerPos >= nFileSize) ? 0 : nFileSize - nFilePointerPos;
    vOutBytes.clear();
    vOutBytes.resize(size_t(std::min(nCount, nLeft)), 0);
    if (vOutBytes.empty())
        return 0;
    const size_t nRead = fread(vOutBytes.data(), 1, vOutBytes.size(), mpFile);
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, nRead != vOutBytes.size() && 0 != ferror(mpFile),
             CoreErrorCodes::kError);
    return 0;
}

TUInt32 GStdFileImpl::Write(const char* arrBytes, TUInt64 nArraySize)
{
    if (nArraySize == 0)
        return 0;
    errno = 0;
    const size_t nWritten = fwrite(arrBytes, 1, size_t(nArraySize), mpFile);
    if (nWritten == nArraySize)
        return 0;
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, errno == ENOSPC, GFileSystem::kDirectoryFull);
    CHK_FAIL(GLogger::kLoggingLevel_Error, kLogId, CoreErrorCodes::kError);
    return 0;
}

TUInt32 GStdFileImpl::Flush()
{
    CHK_COND(GLogger::kLoggingLevel_Debug, kLogId, !IsOpen(), GFile::kFileNotOpen);
    if (fflush(mpFile) != 0)
    {
        CHK_COND(GLogger::kLoggingLevel_Error, kLogId, errno == ENOSPC, GFileSystem::kDirectoryFull);
        CHK_FAIL(GLogger::kLoggingLevel_Error, kLogId, CoreErrorCodes::kError);
    }
    return 0;
}
