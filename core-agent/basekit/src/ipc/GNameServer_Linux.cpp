// Where the name-server file lives on Linux, and its mode. The runtime
// folder is 0700 and the file 0600: the ports in it tell any reader where to
// reach the user's services, and a writer could redirect them.

#include "GNameServer.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GFileSystem.h"
#include "GLogger.h"

namespace {

const char* const kLogId = "IPC";

// 0 when nothing is at the path or it is a regular file of ours, now 0600.
TUInt32 CheckFileOwnerAndMode(const std::string& strPath)
{
    struct stat st;
    if (::lstat(strPath.c_str(), &st) != 0)
        return errno == ENOENT ? 0 : CoreErrorCodes::kError;
    if (!S_ISREG(st.st_mode) || st.st_uid != ::geteuid())
        return CoreErrorCodes::kError;
    if ((st.st_mode & 0777) != 0600 && ::chmod(strPath.c_str(), 0600) != 0)
        return CoreErrorCodes::kError;
    return 0;
}

} // namespace

TUInt32 GNameServer::OSGetKeyValueDatabaseFileSpec(GFileSystemSpec& fileSpec)
{
    if (mNameServerFileSpec == GFileSystemSpec::GetEmptyFileSpec()) {
        GLogger::GetSharedInstance().LogWarning(kLogId, "Name server path not set, using default");
        GFileSystemSpec folder;
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GFileSystem::OSGetUsersRuntimeDirectory(folder));
        folder.AppendPathComponent(GetPreferredNameServerFileName());
        mNameServerFileSpec = folder;
    }
    // Another user's file (or a link planted in its place) is never used.
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            CheckFileOwnerAndMode(mNameServerFileSpec.GetFullPath()));
    fileSpec = mNameServerFileSpec;
    return 0;
}

void GNameServer::OSSecureNameServerFile()
{
    if (mFileSecured.load())
        return;
    GFileSystemSpec fileSpec;
    if (GetKeyValueDatabaseFileSpec(fileSpec) == 0)
        mFileSecured.store(true);
}
