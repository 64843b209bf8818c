#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GFileLogAppender.h"
#include "GLogger.h"
#include "GScopedFd.h"

namespace
{
const char* const kLogId = "Logger";
} // namespace

TUInt32 GFileLogAppender::OSInitLogFile()
{
    OSCloseLogFile();
    // Logs are private to the user: a new file is made 0600. Only a regular
    // file of the user's own is taken, opened without waiting (a FIFO at
    // the log's name would hold the start for good) and without following
    // a link (one at the log's name would have the log appended to
    // whatever file it leads to).
    GScopedFd fd;
    struct stat st;
    mOpenErrno =
        OpenRegularFile(mLogFileSpec.GetFullPath(), O_WRONLY | O_CREAT | O_APPEND | O_NOCTTY | O_NOFOLLOW, fd, st);
    if (mOpenErrno == 0 && st.st_uid != ::geteuid())
    {
        fd.Reset();
        mOpenErrno = EPERM;
    }
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, mOpenErrno != 0, CoreErrorCodes::kError);
    const int flags = ::fcntl(fd.Get(), F_GETFL);
    if (flags == -1 || ::fcntl(fd.Get(), F_SETFL, flags & ~O_NONBLOCK) != 0)
        mOpenErrno = errno;
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, mOpenErrno != 0, CoreErrorCodes::kError);
    // Continue an existing log and count it against the limit.
    mBytesWritten = st.st_size > 0 ? static_cast<TUInt64>(st.st_size) : 0;
    mFd = fd.Release();
    return CoreErrorCodes::kSuccess;
}

int GFileLogAppender::OSWriteBytes(const std::string& bytes)
{
    return WriteAll(mFd, bytes.data(), bytes.size());
}

void GFileLogAppender::OSCloseLogFile()
{
    if (mFd >= 0)
        (void)::close(mFd);
    mFd = -1;
}
