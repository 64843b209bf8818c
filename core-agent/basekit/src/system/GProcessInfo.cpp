#include "GProcessInfo.h"

#include <cstdio>

#include "GCheck.h"

namespace
{
const char* const kLogId = "Miscellaneous";
}

void GProcessInfo::TellUserOnStderr(const std::string& sentence)
{
    std::string processName;
    (void)OSGetCurrentProcessName(processName);
    // One write: lines of threads saying something at once stay whole.
    const std::string line = processName + ": " + sentence + "\n";
    (void)!std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

TUInt32 GProcessInfo::GetCurrentProcessFolder(GFileSystemSpec& folder)
{
    GFileSystemSpec spec;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, OSGetCurrentProcessPath(spec));
    spec.RemoveLastPathComponent();
    folder = spec;
    return 0;
}

TUInt32 GProcessInfo::GetFileBesideCurrentProcess(const std::string& fileName, GFileSystemSpec& fileSpec)
{
    GFileSystemSpec spec;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GetCurrentProcessFolder(spec));
    spec.AppendPathComponent(fileName);
    fileSpec = spec;
    return 0;
}
