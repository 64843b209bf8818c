// Permissions and Finder information on Linux.
//
// Modes are changed on the item itself, never through a symbolic link: the
// item is opened with O_PATH | O_NOFOLLOW, its status read from that
// descriptor, and the new mode applied to the same inode through
// /proc/self/fd, so a link swapped in between cannot redirect the change.
// Linux has no Finder lock, so locking and unlocking are logged no-ops.
// Finder information lives in the AppleDouble sidecar.

#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "CoreErrorCodes.h"
#include "GAppleDoubleStore.h"
#include "GCheck.h"
#include "GFileSystem.h"
#include "GFileSystem_Mac.h"
#include "GLogger.h"
#include "GScopedFd.h"

namespace {

const char* const kLogId = "FileSystem";

// Applies newMode(current mode) to the item at the path, refusing links.
TUInt32 ChangeModeNoFollow(const GFileSystemSpec& fSpec,
                           const std::function<mode_t(mode_t)>& newMode)
{
    GScopedFd fd(::open(fSpec.GetFullPath().c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, fd.Get() < 0, CoreErrorCodes::kError);
    struct stat fileStat;
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, 0 != ::fstat(fd.Get(), &fileStat),
             CoreErrorCodes::kError);
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, S_ISLNK(fileStat.st_mode),
             GFileSystem::kInvalidPath);

    const mode_t mode = newMode(fileStat.st_mode) & 07777;
    const std::string fdPath = "/proc/self/fd/" + std::to_string(fd.Get());
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, 0 != ::chmod(fdPath.c_str(), mode),
             CoreErrorCodes::kError);
    return 0;
}

void LogLockIgnored(const GFileSystemSpec& fSpec, const char* szWhat)
{
    GLogger::GetSharedInstance().LogDebug(
        kLogId, "Linux has no Finder lock; %s of '%s' skipped", szWhat, fSpec.GetFullPath().c_str());
}

} // namespace

TUInt32 GFileSystem_Mac::OSChmodFile(const GFileSystemSpec& fSpec, bool bGrantRead, bool bRevokeRead,
                                     bool bGrantWrite, bool bRevokeWrite, bool applyToCurrentUserOnly)
{
    LogLockIgnored(fSpec, "unlock");
    auto changeBits = [=](mode_t mode) {
        if (bGrantRead || bRevokeRead) {
            const mode_t readBits = applyToCurrentUserOnly ? 0400 : 0444;
            mode = bGrantRead ? (mode | readBits) : (mode & ~readBits);
        }
        if (bGrantWrite || bRevokeWrite) {
            mode_t writeBits = applyToCurrentUserOnly ? 0200 : 0222;
            if (S_ISDIR(mode))
                writeBits = applyToCurrentUserOnly ? 0300 : 0333;
            mode = bGrantWrite ? (mode | writeBits) : (mode & ~writeBits);
        }
        return mode;
    };
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, ChangeModeNoFollow(fSpec, changeBits));
    return 0;
}

TUInt32 GFileSystem::OSMakeFileWritable(const GFileSystemSpec& fSpec)
{
    const bool bFile = OSDoesFileExist(fSpec);
    const bool bFolder = OSDoesDirectoryExist(fSpec);
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, !(bFile || bFolder), GFileSystem::kFileNotFound);
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            GFileSystem_Mac::OSChmodFile(fSpec, true, false, true, false, true));
    return 0;
}

TUInt32 GFileSystem::OSMakeFileWorldWritable(const GFileSystemSpec& fSpec)
{
    // Nothing here is shared between users, so "everybody" becomes the
    // owner alone: 0600 for a file (keeping its owner's execute bit), 0700
    // for a folder, and nothing for group or others.
    const bool bFile = OSDoesFileExist(fSpec);
    const bool bFolder = OSDoesDirectoryExist(fSpec);
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, !(bFile || bFolder), GFileSystem::kFileNotFound);
    LogLockIgnored(fSpec, "unlock");
    auto ownerOnly = [](mode_t mode) {
        if (S_ISDIR(mode))
            return static_cast<mode_t>(0700);
        return static_cast<mode_t>(0600 | (mode & S_IXUSR));
    };
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, ChangeModeNoFollow(fSpec, ownerOnly));
    return 0;
}

TUInt32 GFileSystem::OSMakeFileReadOnly(const GFileSystemSpec& fSpec)
{
    const bool bFile = OSDoesFileExist(fSpec);
    const bool bFolder = OSDoesDirectoryExist(fSpec);
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, !(bFile || bFolder), GFileSystem::kFileNotFound);
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            GFileSystem_Mac::OSChmodFile(fSpec, true, false, false, true, false));
    LogLockIgnored(fSpec, "lock");
    return 0;
}

TUInt32 GFileSystem::OSMakeFileReadable(const GFileSystemSpec& fSpec, bool applyToCurrentUserOnly)
{
    const bool bFile = OSDoesFileExist(fSpec);
    const bool bFolder = OSDoesDirectoryExist(fSpec);
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, !(bFile || bFolder), GFileSystem::kFileNotFound);
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            GFileSystem_Mac::OSChmodFile(fSpec, true, false, false, false, applyToCurrentUserOnly));
    return 0;
}

TUInt32 GFileSystem::OSGetFinderInfo(const GFileSystemSpec& fileSpec, std::vector<TByte>& vFinderInfo)
{
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, !OSDoesFileExist(fileSpec),
             GFileSystem::kFileNotFound);
    std::vector<TByte> vInfo;
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId,
             GAppleDoubleStore::ReadFinderInfo(fileSpec, vInfo) != 0 || vInfo.size() != kFinderInfoSize,
             CoreErrorCodes::kError);
    vFinderInfo.swap(vInfo);
    return 0;
}

TUInt32 GFileSystem::OSSetFinderInfo(const GFileSystemSpec& fileSpec,
                                     const std::vector<TByte>& vFinderInfo)
{
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, !OSDoesFileExist(fileSpec),
             GFileSystem::kFileNotFound);
    CHK_TRUE(GLogger::kLoggingLevel_Error, kLogId, vFinderInfo.size() == kFinderInfoSize,
             CoreErrorCodes::kInvalidParam);
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId,
             GAppleDoubleStore::WriteFinderInfo(fileSpec, vFinderInfo) != 0, CoreErrorCodes::kError);
    return 0;
}
