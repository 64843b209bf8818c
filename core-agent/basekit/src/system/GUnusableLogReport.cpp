#include "GUnusableLogReport.h"

#include <atomic>
#include <cerrno>
#include <cstring>

#include "CoreErrorCodes.h"
#include "GFileLogAppender.h"
#include "GFileSystem.h"
#include "GProcessInfo.h"

void GUnusableLogReport::Watch(GFileLogAppender& appender, const GFileSystemSpec& logFile)
{
    // A folder that is there may still take no file (its mode, its owner, a
    // read-only mount); the appender stays and tries again at every line.
    if (appender.PrepareForBytes(0) != CoreErrorCodes::kSuccess)
        Tell(logFile, appender.GetOpenErrno());
    // A full disk still opens an existing log: its first write tells.
    appender.SetWriteFailureHandler([](const GFileSystemSpec& file, int writeErrno) { Tell(file, writeErrno); });
}

void GUnusableLogReport::Tell(const GFileSystemSpec& logFile, int fileErrno)
{
    // Once per process: logging is set up again once the configuration is read.
    static std::atomic<bool> sTold{false};
    if (sTold.exchange(true))
        return;
    GFileSystemSpec folder(logFile);
    folder.RemoveLastPathComponent();
    std::string problem = GFileSystem::OSDescribeFolderProblem(folder);
    if (problem.empty() && fileErrno == ENOTSUP)
        problem = logFile.GetFullPath() + " is not a plain file";
    else if (problem.empty())
        problem = fileErrno != 0 ? logFile.GetFullPath() + ": " + std::strerror(fileErrno) : "it cannot be made";
    GProcessInfo::TellUserOnStderr("cannot write its log in " + folder.GetFullPath() + " (" + problem +
                                   "); it goes on without a log.");
}
