// The per-user runtime folder. Other users must neither read nor plant
// files there (the IPC name server lives in it), so the folder is checked on
// every call rather than cached: a test or a session may change the XDG
// variables, and a folder swapped for someone else's must not be trusted.

#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GFileSystem.h"
#include "GLogger.h"

namespace {

const char* const kLogId = "FileSystem";

std::string AbsoluteEnvValue(const char* szName)
{
    const char* szValue = std::getenv(szName);
    if (szValue == nullptr || szValue[0] != '/')
        return std::string();
    return szValue;
}

std::string RuntimeFolderPath()
{
    const std::string runtime = AbsoluteEnvValue("XDG_RUNTIME_DIR");
    if (!runtime.empty())
        return runtime + "/corvanta";
    std::string state = AbsoluteEnvValue("XDG_STATE_HOME");
    if (state.empty()) {
        const std::string home = AbsoluteEnvValue("HOME");
        if (home.empty())
            return std::string();
        state = home + "/.local/state";
    }
    return state + "/corvanta/run";
}

} // namespace

std::string GFileSystem::OSGetUsersRuntimeDirectoryPath()
{
    return RuntimeFolderPath();
}

TUInt32 GFileSystem::OSGetUsersRuntimeDirectory(GFileSystemSpec& outDir)
{
    const std::string folder = RuntimeFolderPath();
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, folder.empty(), GFileSystem::kDirectoryNotFound);

    struct stat st;
    if (::lstat(folder.c_str(), &st) != 0) {
        GFileSystemSpec spec;
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, spec.SetFullPath(folder));
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GFileSystem::EnsureDirectory(spec));
        CHK_COND(GLogger::kLoggingLevel_Error, kLogId, ::lstat(folder.c_str(), &st) != 0,
                 GFileSystem::kDirectoryNotFound);
    }
    CHK_TRUE(GLogger::kLoggingLevel_Error, kLogId, S_ISDIR(st.st_mode),
             GFileSystem::kDirectoryNotFound);
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, st.st_uid != ::geteuid(),
             GFileSystem::kDirectoryNotFound);
    if ((st.st_mode & 077) != 0)
        CHK_COND(GLogger::kLoggingLevel_Error, kLogId, ::chmod(folder.c_str(), 0700) != 0,
                 CoreErrorCodes::kError);

    GFileSystemSpec found;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, found.SetFullPath(folder));
    outDir = found;
    return 0;
}
