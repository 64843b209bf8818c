#include "GProcessInfo.h"

#include "GCheck.h"

namespace
{
const char* const kLogId = "Miscellaneous";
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
