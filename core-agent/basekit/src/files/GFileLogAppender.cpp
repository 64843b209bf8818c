#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GFileSystem.h"
#include "GFileLogAppender.h"
#include "GLogger.h"

namespace
{
const char* const kLogId = "Logger";
}

GFileLogAppender::GFileLogAppender(const GFileSystemSpec& logFileSpec, TUInt64 maxBytes,
                                   TUInt32 numBackups)
    : mLogFileSpec(logFileSpec), mMaxBytes(maxBytes), mNumBackups(numBackups), mBytesWritten(0)
{
}

GFileLogAppender::~GFileLogAppender()
{
    OSCloseLogFile();
}

void GFileLogAppender::Log(const std::string& logMessage)
{
    if (logMessage.empty())
    {
        return;
    }
    // The check's line is dropped by the logger, as this runs inside a line
    // write; the line itself is lost and the next one tries again.
    auto write = [this, &logMessage]() -> TUInt32 {
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, PrepareForBytes(logMessage.size()));
        const int writeErrno = OSWriteBytes(logMessage);
        if (writeErrno != 0)
        {
            // A full disk loses every line from now on, silently but for
            // this one word.
            if (!mWriteFailureTold && mWriteFailureHandler)
                mWriteFailureHandler(mLogFileSpec, writeErrno);
            mWriteFailureTold = true;
            return CoreErrorCodes::kError;
        }
        mBytesWritten += logMessage.size();
        return CoreErrorCodes::kSuccess;
    };
    write();
}

GFileSystemSpec GFileLogAppender::GetNumberedFileSpec(const GFileSystemSpec& fileSpec, TUInt32 k)
{
    std::string name = fileSpec.GetLastPathComponent();
    const std::string number = std::to_string(k);
    const std::string::size_type dot = name.rfind('.');
    if (dot == std::string::npos)
    {
        name += number;
    }
    else
    {
        name.insert(dot, number);
    }
    GFileSystemSpec numbered(fileSpec);
    numbered.RemoveLastPathComponent();
    numbered.AppendPathComponent(name);
    return numbered;
}

TUInt32 GFileLogAppender::PrepareForBytes(TUInt64 byteCount)
{
    if (mFd < 0)
    {
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, OSInitLogFile());
    }
    if (mBytesWritten == 0 || mBytesWritten + byteCount <= mMaxBytes)
    {
        return CoreErrorCodes::kSuccess;
    }

    OSCloseLogFile();
    bool logMoved = true;
    if (mNumBackups > 0)
    {
        GFileSystem::OSDeleteFile(GetNumberedFileSpec(mLogFileSpec, mNumBackups));
        for (TUInt32 k = mNumBackups - 1; k >= 1; --k)
        {
            GFileSystem::OSDeleteFile(GetNumberedFileSpec(mLogFileSpec, k + 1));
            GFileSystem::OSRenameFile(GetNumberedFileSpec(mLogFileSpec, k),
                                      GetNumberedFileSpec(mLogFileSpec, k + 1).GetLastPathComponent());
        }
        GFileSystem::OSDeleteFile(GetNumberedFileSpec(mLogFileSpec, 1));
        logMoved = GFileSystem::OSRenameFile(mLogFileSpec,
                                             GetNumberedFileSpec(mLogFileSpec, 1).GetLastPathComponent()) == 0;
    }
    // Without backups the log is discarded; with backups it is deleted only
    // once it has moved, so a failed rename keeps the current log.
    if (mNumBackups == 0 || logMoved)
    {
        GFileSystem::OSDeleteFile(mLogFileSpec);
    }
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, OSInitLogFile());
    return CoreErrorCodes::kSuccess;
}
