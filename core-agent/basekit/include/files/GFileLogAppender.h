#pragma once

// GFileLogAppender: the log appender that writes a rolling file. It belongs
// to the files layer; the logger (GLogger.h) knows it only as a GLogAppender.
// Log runs under the logger's appender lock, so one appender sees one line
// at a time whichever thread logs; the other calls belong to the owner's
// thread, before it installs the appender.
#include <functional>
#include <string>

#include "GFileSystemSpec.h"
#include "GLogger.h"
#include "GTypes.h"

// Appends lines to a file that rolls over by size: when a line would take the
// file past maxBytes, the file becomes backup 1 (debug.log -> debug1.log),
// older backups move up one number and the oldest beyond numBackups goes.
// The file is opened on the first line; an existing file is continued and
// counted against the limit. Only a regular file is taken: anything else at
// the name (a FIFO, a device, a folder) is refused without waiting. Failures
// lose the line and are retried with the next one; the first write that
// fails (a full disk) is handed to the failure handler, once.
class GFileLogAppender : public GLogAppender
{
public:
    GFileLogAppender(const GFileSystemSpec& logFileSpec, TUInt64 maxBytes, TUInt32 numBackups);
    ~GFileLogAppender() override;

    void Log(const std::string& logMessage) override;

    // Opens the file if needed and rolls over when byteCount more bytes
    // would pass the limit. Returns 0 or the open failure's code.
    TUInt32 PrepareForBytes(TUInt64 byteCount);
    // Opens the file for appending. Returns 0 or CoreErrorCodes::kError
    // (then no file is kept).
    TUInt32 OSInitLogFile();
    // The OS error (errno) of the last open that failed, 0 once one opened;
    // ENOTSUP when something other than a file stands at the name.
    int GetOpenErrno() const { return mOpenErrno; }
    // Called (under the logger's appender lock, so it must not log) with the
    // log file and the errno of the first line that could not be written.
    typedef std::function<void(const GFileSystemSpec& logFile, int writeErrno)> TWriteFailureHandler;
    void SetWriteFailureHandler(const TWriteFailureHandler& handler) { mWriteFailureHandler = handler; }

    // The file's name with k inserted before its last '.' (or at the end).
    static GFileSystemSpec GetNumberedFileSpec(const GFileSystemSpec& fileSpec, TUInt32 k);

private:
    GFileSystemSpec mLogFileSpec;
    TUInt64 mMaxBytes;
    TUInt32 mNumBackups;
    // Writes all bytes to the open file; 0 or the errno of the write.
    int OSWriteBytes(const std::string& bytes);
    void OSCloseLogFile();

    int mFd = -1;
    TUInt64 mBytesWritten;
    int mOpenErrno = 0;
    bool mWriteFailureTold = false;
    TWriteFailureHandler mWriteFailureHandler;
};
