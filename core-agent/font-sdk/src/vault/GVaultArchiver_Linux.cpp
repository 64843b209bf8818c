// Operating-system half of the archiver: private temporary folders, the
// private folder of the vault copies and their locks.

#include "GVaultArchiver.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GOrchidraConfig.h"
#include "GVaultArchiverInternal.h"

namespace
{
// A path from the settings is not trusted to be short.
const int kMaxFoldersWalked = 64;

TUInt32 ErrnoToCode(int err)
{
    switch (err)
    {
        case EACCES:
        case EPERM:
            return GFileSystem::kFileIsLocked;
        case EROFS:
            return GFileSystem::kReadOnlyFileSystem;
        case ENOSPC:
        case EDQUOT:
            return GFileSystem::kDirectoryFull;
        case ENOENT:
        case ENOTDIR:
            return GFileSystem::kDirectoryNotFound;
        default:
            return CoreErrorCodes::kError;
    }
}
}  // namespace

TUInt32 GVaultArchiver::OSMakePrivateTempDirectory(const GFileSystemSpec& parent, const std::string& prefix,
                                                   GFileSystemSpec& folder)
{
    GFileSystemSpec pattern(parent);
    pattern.AppendPathComponent(prefix + "XXXXXX");
    const std::string text = pattern.GetFullPath();
    CHK_TRUE(GLogger::kLoggingLevel_Error, GVaultArchiverLogId(), !text.empty(), CoreErrorCodes::kInvalidParam);
    std::vector<char> buffer(text.begin(), text.end());
    buffer.push_back('\0');
    // mkdtemp makes the folder 0700 with a name nobody could have taken first.
    if (mkdtemp(buffer.data()) == nullptr)
    {
        const TUInt32 code = ErrnoToCode(errno);
        CHK_ERR(GLogger::kLoggingLevel_Error, GVaultArchiverLogId(), code);
    }
    CHK_ERR(GLogger::kLoggingLevel_Error, GVaultArchiverLogId(), folder.SetFullPath(buffer.data()));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GVaultArchiver::OSGetPrivateCopiesFolder(GFileSystemSpec& folder, bool create)
{
    GFileSystemSpec tempRoot;
    CHK_ERR(GLogger::kLoggingLevel_Error, GVaultArchiverLogId(), GFileSystem::OSGetTempDirectory(tempRoot));
    GFileSystemSpec candidate(tempRoot);
    candidate.AppendPathComponent("corvanta-vault-archive-" + std::to_string(::geteuid()));
    const std::string path = candidate.GetFullPath();
    if (!create)
    {
        struct stat st;
        CHK_COND(GLogger::kLoggingLevel_Debug, GVaultArchiverLogId(), ::lstat(path.c_str(), &st) != 0 && errno == ENOENT,
                 GFileSystem::kDirectoryNotFound);
    }
    else if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
    {
        const TUInt32 code = ErrnoToCode(errno);
        CHK_ERR(GLogger::kLoggingLevel_Error, GVaultArchiverLogId(), code);
    }
    // The temporary folder may be shared: a folder of that name made by
    // someone else, or a link, is never used.
    struct stat st;
    CHK_COND(GLogger::kLoggingLevel_Error, GVaultArchiverLogId(),
             ::lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid(),
             kPermissionsIssue);
    CHK_COND(GLogger::kLoggingLevel_Error, GVaultArchiverLogId(),
             (st.st_mode & 077) != 0 && ::chmod(path.c_str(), 0700) != 0, kPermissionsIssue);
    folder = candidate;
    return CoreErrorCodes::kSuccess;
}

TUInt32 GVaultArchiver::OSCheckCanWriteInto(const GFileSystemSpec& folder)
{
    // The effective ids and capabilities decide, as they will for the writes.
    if (::faccessat(AT_FDCWD, folder.GetFullPath().c_str(), W_OK | X_OK, AT_EACCESS) == 0)
        return CoreErrorCodes::kSuccess;
    return errno == ENOENT || errno == ENOTDIR ? GFileSystem::kDirectoryNotFound : ErrnoToCode(errno);
}

TUInt32 GVaultArchiver::OSCheckReplaceable(const GFileSystemSpec& file, std::string& what)
{
    what.clear();
    struct stat st;
    if (::lstat(file.GetFullPath().c_str(), &st) != 0)
        return errno == ENOENT ? CoreErrorCodes::kSuccess : ErrnoToCode(errno);
    // A link at the name is replaced itself, never followed: what it leads
    // to stays as it is.
    if (S_ISLNK(st.st_mode))
        return CoreErrorCodes::kSuccess;
    if (S_ISDIR(st.st_mode))
        what = "is a folder";
    else if (!S_ISREG(st.st_mode))
        what = "is no plain file (a pipe, a socket or a device)";
    else if (st.st_uid != ::geteuid())
        what = "belongs to another user (uid " + std::to_string(st.st_uid) + "), not to you";
    return what.empty() ? CoreErrorCodes::kSuccess : GFileSystem::kInvalidPath;
}

TUInt32 GVaultArchiver::OSLockFolder(const GFileSystemSpec& folder, int& outLockFd)
{
    outLockFd = -1;
    const int fd = ::open(folder.GetFullPath().c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    CHK_COND(GLogger::kLoggingLevel_Error, GVaultArchiverLogId(), fd < 0, kPermissionsIssue);
    // A sweep of another run may have taken the folder in the moment before.
    struct stat st;
    const bool locked = ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &st) == 0 && st.st_nlink > 0;
    if (!locked)
        ::close(fd);
    CHK_COND(GLogger::kLoggingLevel_Error, GVaultArchiverLogId(), !locked, kPermissionsIssue);
    outLockFd = fd;
    return CoreErrorCodes::kSuccess;
}

void GVaultArchiver::OSRemoveAbandonedCopies(const GFileSystemSpec& folder, const std::string& prefix)
{
    std::vector<GFileSystemSpec> copies;
    if (DIR* dir = ::opendir(folder.GetFullPath().c_str()))
    {
        while (struct dirent* entry = ::readdir(dir))
        {
            const std::string name = entry->d_name;
            if (name == "." || name == ".." || name.compare(0, prefix.size(), prefix) != 0)
                continue;
            GFileSystemSpec copy(folder);
            copy.AppendPathComponent(name);
            copies.push_back(copy);
        }
        ::closedir(dir);
    }
    for (const GFileSystemSpec& copy : copies)
    {
        const int fd = ::open(copy.GetFullPath().c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            continue;
        // Removed under its lock, so no run can start using it meanwhile.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
        {
            GLogger::GetSharedInstance().LogInfo(GVaultArchiverLogId(), "Removing the abandoned vault copy '%s'",
                                                 copy.GetFullPath().c_str());
            CHK_ERR_LOG(GLogger::kLoggingLevel_Warning, GVaultArchiverLogId(), FixPermissions(copy, true));
            CHK_ERR_LOG(GLogger::kLoggingLevel_Warning, GVaultArchiverLogId(),
                        GFileSystem::OSDeleteDirectory(copy, true));
        }
        ::close(fd);
    }
}

void GVaultArchiver::OSRemovePrivateCopiesFolderIfEmpty()
{
    GFileSystemSpec folder;
    if (OSGetPrivateCopiesFolder(folder, false) != CoreErrorCodes::kSuccess)
        return;
    // Another run's copy keeps it (ENOTEMPTY); that run removes it at its end.
    if (::rmdir(folder.GetFullPath().c_str()) != 0 && errno != ENOTEMPTY && errno != EEXIST && errno != ENOENT)
        GLogger::GetSharedInstance().LogWarning(GVaultArchiverLogId(), "Could not remove the folder '%s' (errno %d)",
                                                folder.GetFullPath().c_str(), errno);
}

TUInt32 GVaultArchiver::OSGetFreeBytes(const GFileSystemSpec& place, TUInt64& freeBytes)
{
    freeBytes = 0;
    // A place still to be made takes its room from the nearest folder above.
    GFileSystemSpec existing(place);
    struct statvfs fs;
    for (int i = 0; ::statvfs(existing.GetFullPath().c_str(), &fs) != 0; ++i)
    {
        CHK_COND(GLogger::kLoggingLevel_Warning, GVaultArchiverLogId(),
                 i >= kMaxFoldersWalked || existing.GetFullPath() == "/" || existing.GetFullPath().empty(),
                 GFileSystem::kDirectoryNotFound);
        existing.RemoveLastPathComponent();
    }
    freeBytes = static_cast<TUInt64>(fs.f_bavail) * fs.f_frsize;
    return CoreErrorCodes::kSuccess;
}

TUInt32 GVaultArchiver::OSLockRestores(int& outLockFd)
{
    outLockFd = -1;
    GFileSystemSpec file;
    CHK_ERR(GLogger::kLoggingLevel_Error, GVaultArchiverLogId(), GOrchidraConfig::GetRuntimeDataFolderSpec(file));
    file.AppendPathComponent("vault-restore.lock");
    const int fd = ::open(file.GetFullPath().c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
    {
        const TUInt32 code = ErrnoToCode(errno);
        CHK_ERR(GLogger::kLoggingLevel_Error, GVaultArchiverLogId(), code);
    }
    int rc = 0;
    while ((rc = ::flock(fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR)
    {
    }
    if (rc != 0)
    {
        const bool busy = errno == EWOULDBLOCK;
        ::close(fd);
        CHK_COND(GLogger::kLoggingLevel_Warning, GVaultArchiverLogId(), busy,
                 FM_REGISTERED_ERROR_CODE(GOrchidraSdk, kVaultInUse));
        CHK_FAIL(GLogger::kLoggingLevel_Error, GVaultArchiverLogId(), CoreErrorCodes::kError);
    }
    outLockFd = fd;
    return CoreErrorCodes::kSuccess;
}
