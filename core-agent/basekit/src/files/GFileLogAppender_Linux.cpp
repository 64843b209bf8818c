#include <cerrno>
#include <fcntl.h>
#include <new>
#include <unistd.h>

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GFileLogAppender.h"
#include "GLogger.h"

namespace
{
const char* const kLogId = "Logger";

// Drops a stream that did not open, so that the next line tries again.
struct SDropUnopenedStream
{
    std::unique_ptr<std::ofstream>& stream;
    ~SDropUnopenedStream()
    {
        if (stream && !stream->is_open())
        {
            stream.reset();
        }
    }
};
} // namespace

TUInt32 GFileLogAppender::OSInitLogFile()
{
    // Logs are private to the user: a new file is made 0600 before the stream
    // opens it (the stream itself would use the umask's mode).
    const int fd = ::open(mLogFileSpec.GetFullPath().c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    mOpenErrno = fd >= 0 ? 0 : errno;
    if (fd >= 0)
    {
        ::close(fd);
    }
    mLogFile.reset(new (std::nothrow) std::ofstream(mLogFileSpec.GetFullPath().c_str(),
                                                    std::ios::out | std::ios::app | std::ios::binary));
    CHK_NULL(GLogger::kLoggingLevel_Error, kLogId, mLogFile.get(), CoreErrorCodes::kNullPointer);
    SDropUnopenedStream dropUnopened{mLogFile};
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, !mLogFile->is_open(), CoreErrorCodes::kError);
    // Continue an existing log and count it against the limit.
    mLogFile->seekp(0, std::ios::end);
    const std::streamoff size = mLogFile->tellp();
    mBytesWritten = size > 0 ? static_cast<TUInt64>(size) : 0;
    return CoreErrorCodes::kSuccess;
}
