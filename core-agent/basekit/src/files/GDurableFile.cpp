#include "GDurableFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GFileErrno.h"
#include "GFileSystem.h"
#include "GLogger.h"
#include "GScopedFd.h"

namespace
{
const char* const kLogId = "FileSystem";
const GLogger::LoggingLevel kLevel = GLogger::kLoggingLevel_Error;

const std::string kTempPrefix = "._cvtmp-";
// The target's name is cut to this many bytes inside a temporary's name, so
// that prefix, name and suffix stay below the 255 bytes of a file name.
const size_t kMaxNameInTemp = 180;
// "-" and 16 hexadecimal digits of randomness.
const size_t kSuffixSize = 17;
// A name clash of 64 random bits is never expected; a few tries cover a
// clash with a stale-file sweep that took the new file.
const int kCreateAttempts = 8;

// A missing name while the folder is being opened or written to means the
// folder is gone.
TUInt32 MapErrno(int err)
{
    return err == ENOENT || err == ENOTDIR ? GFileSystem::kDirectoryNotFound : GetFileSystemCodeForErrno(err);
}

// Logs the failed step with its OS error and gives its code.
TUInt32 Failed(const char* szWhat, const std::string& strName, int err)
{
    GLogger::GetSharedInstance().LogError(kLogId, "%s of '%s' failed: %s", szWhat, strName.c_str(),
                                          std::strerror(err));
    return MapErrno(err);
}

std::string TempPrefixFor(const std::string& strName)
{
    return kTempPrefix + strName.substr(0, kMaxNameInTemp) + "-";
}

std::string RandomSuffix()
{
    unsigned char bytes[8] = {0};
    if (::getrandom(bytes, sizeof(bytes), 0) != static_cast<ssize_t>(sizeof(bytes)))
    {
        // No entropy to be had: the time and pid still make a clash unlikely,
        // and O_EXCL turns a clash into another try.
        struct timespec now;
        ::clock_gettime(CLOCK_REALTIME, &now);
        const unsigned long long mix = (static_cast<unsigned long long>(now.tv_nsec) << 20) ^
                                       static_cast<unsigned long long>(::getpid());
        std::memcpy(bytes, &mix, sizeof(bytes));
    }
    char text[17];
    for (size_t i = 0; i < sizeof(bytes); ++i)
        std::snprintf(text + 2 * i, 3, "%02x", bytes[i]);
    return std::string("-") + text;
}

bool IsHexSuffix(const std::string& strName, size_t nAt)
{
    if (strName.size() != nAt + kSuffixSize || strName[nAt] != '-')
        return false;
    for (size_t i = nAt + 1; i < strName.size(); ++i)
        if (!std::isxdigit(static_cast<unsigned char>(strName[i])))
            return false;
    return true;
}

int SyncFile(int fd, bool bDataOnly = false)
{
    while ((bDataOnly ? ::fdatasync(fd) : ::fsync(fd)) != 0)
        if (errno != EINTR)
            return errno;
    return 0;
}

// Renames within the folder without replacing anything; file systems without
// RENAME_NOREPLACE get a link and an unlink, which never replace either.
int RenameNoReplaceAt(int nFolderFd, const std::string& from, const std::string& to)
{
    if (::renameat2(nFolderFd, from.c_str(), nFolderFd, to.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    const int err = errno;
    if (err != EINVAL && err != ENOSYS)
        return err;
    if (::linkat(nFolderFd, from.c_str(), nFolderFd, to.c_str(), 0) != 0)
        return errno;
    return ::unlinkat(nFolderFd, from.c_str(), 0) == 0 ? 0 : errno;
}

// Removes the temporary strName of the folder when its writer is gone: its
// lock is free. A file that is not regular is never ours and stays.
void RemoveIfStale(int nFolderFd, const std::string& strName)
{
    GScopedFd fd(::openat(nFolderFd, strName.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat st;
    if (fd.Get() < 0 || ::fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode))
        return;
    if (::flock(fd.Get(), LOCK_EX | LOCK_NB) != 0)
        return; // still being written
    struct stat now;
    if (::fstatat(nFolderFd, strName.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 && now.st_dev == st.st_dev &&
        now.st_ino == st.st_ino && ::unlinkat(nFolderFd, strName.c_str(), 0) == 0)
        GLogger::GetSharedInstance().LogInfo(kLogId, "Removed the stale temporary '%s'", strName.c_str());
}

// Every temporary of the folder whose name starts with strPrefix (and ends
// with a temporary's suffix) that nobody writes any more.
void RemoveStale(int nFolderFd, const std::string& strPrefix)
{
    const int listFd = ::dup(nFolderFd);
    if (listFd < 0)
        return;
    DIR* dir = ::fdopendir(listFd);
    if (dir == nullptr)
    {
        ::close(listFd);
        return;
    }
    ::rewinddir(dir);
    std::vector<std::string> names;
    while (struct dirent* entry = ::readdir(dir))
    {
        const std::string name = entry->d_name;
        if (name.compare(0, strPrefix.size(), strPrefix) == 0 && GDurableFile::IsTemporaryName(name))
            names.push_back(name);
    }
    ::closedir(dir);
    for (const std::string& name : names)
        RemoveIfStale(nFolderFd, name);
}
} // namespace

GDurableFile::GDurableFile() : mFolderFd(-1), mFd(-1)
{
}

GDurableFile::~GDurableFile()
{
    Discard();
}

TUInt32 GDurableFile::Create(const GFileSystemSpec& target)
{
    Discard();
    mLastErrno = 0;
    const std::string name = target.GetLastPathComponent();
    GFileSystemSpec folder = target;
    folder.RemoveLastPathComponent();
    CHK_COND(kLevel, kLogId, name.empty() || folder.GetFullPath().empty(), GFileSystem::kInvalidPath);
    mFolderFd = ::open(folder.GetFullPath().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (mFolderFd < 0)
    {
        mLastErrno = errno;
        const TUInt32 err = Failed("Opening the folder", folder.GetFullPath(), mLastErrno);
        CHK_ERR(kLevel, kLogId, err);
    }
    // A partial file of an earlier writer of this name never lingers.
    RemoveStale(mFolderFd, TempPrefixFor(name));
    CHK_ERR(kLevel, kLogId, CreateInFolder(name));
    return 0;
}

TUInt32 GDurableFile::CreateAt(int nFolderFd, const std::string& strName)
{
    Discard();
    mLastErrno = 0;
    CHK_COND(kLevel, kLogId, strName.empty() || strName.find('/') != std::string::npos || strName == "." ||
                                 strName == "..",
             GFileSystem::kInvalidPath);
    mFolderFd = ::fcntl(nFolderFd, F_DUPFD_CLOEXEC, 0);
    if (mFolderFd < 0)
    {
        mLastErrno = errno;
        const TUInt32 err = Failed("Taking the folder", strName, mLastErrno);
        CHK_ERR(kLevel, kLogId, err);
    }
    CHK_ERR(kLevel, kLogId, CreateInFolder(strName));
    return 0;
}

TUInt32 GDurableFile::CreateInFolder(const std::string& strName)
{
    // Only a file (or a link, which is replaced, never followed) gives way
    // to the new one: never a folder, a device, a pipe or a socket.
    struct stat existing;
    if (::fstatat(mFolderFd, strName.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0 &&
        !S_ISREG(existing.st_mode) && !S_ISLNK(existing.st_mode))
    {
        GLogger::GetSharedInstance().LogError(kLogId, "'%s' is not a file that can be replaced", strName.c_str());
        mLastErrno = S_ISDIR(existing.st_mode) ? EISDIR : EINVAL;
        const TUInt32 err =
            S_ISDIR(existing.st_mode) ? GFileSystem::kFileOrDirectoryAlreadyExists : GFileSystem::kInvalidPath;
        ::close(mFolderFd);
        mFolderFd = -1;
        CHK_ERR(kLevel, kLogId, err);
    }
    int lastErr = EEXIST;
    for (int attempt = 0; attempt < kCreateAttempts; ++attempt)
    {
        const std::string tempName = TempPrefixFor(strName) + RandomSuffix();
        GScopedFd fd(::openat(mFolderFd, tempName.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (fd.Get() < 0)
        {
            lastErr = errno;
            if (lastErr == EEXIST)
                continue;
            break;
        }
        // Locked at once; a sweep that got in first has the file, and takes
        // it. A file system without locks leaves the file unlocked.
        if (::flock(fd.Get(), LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK)
            continue;
        struct stat st;
        if (::fstat(fd.Get(), &st) != 0 || st.st_nlink == 0)
            continue;
        mFd = fd.Release();
        mTempName = tempName;
        mTargetName = strName;
        return 0;
    }
    mLastErrno = lastErr;
    const TUInt32 err = Failed("Creating a temporary", strName, lastErr);
    ::close(mFolderFd);
    mFolderFd = -1;
    CHK_ERR(kLevel, kLogId, err);
    return err;
}

TUInt32 GDurableFile::Write(const void* pBytes, size_t nCount)
{
    CHK_COND(kLevel, kLogId, mFd < 0, CoreErrorCodes::kInvalidParam);
    CHK_COND(kLevel, kLogId, pBytes == nullptr && nCount > 0, CoreErrorCodes::kInvalidParam);
    const int err = WriteAll(mFd, static_cast<const TByte*>(pBytes), nCount);
    if (err != 0)
    {
        mLastErrno = err;
        const TUInt32 code = Failed("Writing", mTargetName, err);
        CHK_ERR(kLevel, kLogId, code);
    }
    return 0;
}

TUInt32 GDurableFile::Commit(EPlacement ePlacement, ESync eSync)
{
    CHK_COND(kLevel, kLogId, mFd < 0, CoreErrorCodes::kInvalidParam);
    struct stat existing;
    const bool bSync = eSync == kSyncAlways ||
                       (eSync == kSyncWhenReplacing &&
                        ::fstatat(mFolderFd, mTargetName.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0);
    int err = bSync ? SyncFile(mFd) : eSync == kSyncDataOnly ? SyncFile(mFd, true) : 0;
    const char* step = "Syncing";
    if (err == 0)
    {
        // Closed before it takes the name, so a close that fails (a network
        // file system's late write) leaves nothing there; a second
        // descriptor keeps the lock until then, so no sweep takes the file.
        const int lockFd = ::fcntl(mFd, F_DUPFD_CLOEXEC, 0);
        step = "Closing";
        if (lockFd < 0)
            err = errno;
        else
        {
            err = ::close(mFd) == 0 ? 0 : errno;
            mFd = lockFd;
        }
    }
    if (err == 0)
    {
        step = "Renaming into place";
        if (ePlacement == kNoReplace)
            err = RenameNoReplaceAt(mFolderFd, mTempName, mTargetName);
        else if (::renameat(mFolderFd, mTempName.c_str(), mFolderFd, mTargetName.c_str()) != 0)
            err = errno;
    }
    if (err != 0)
    {
        mLastErrno = err;
        const TUInt32 code = Failed(step, mTargetName, err);
        Discard();
        CHK_ERR(kLevel, kLogId, code);
    }
    // In place now: the temporary's name is gone, only the folder entry and
    // the descriptor are left to settle.
    mTempName.clear();
    err = bSync ? SyncFile(mFolderFd) : 0;
    step = "Syncing the folder";
    // Only the lock's descriptor is left: the file's close was checked above.
    ::close(mFd);
    mFd = -1;
    const std::string target = mTargetName;
    Discard();
    if (err != 0)
    {
        mLastErrno = err;
        const TUInt32 code = Failed(step, target, err);
        CHK_ERR(kLevel, kLogId, code);
    }
    return 0;
}

void GDurableFile::Discard()
{
    if (mFd >= 0)
    {
        ::close(mFd);
        mFd = -1;
    }
    if (!mTempName.empty() && mFolderFd >= 0)
        ::unlinkat(mFolderFd, mTempName.c_str(), 0);
    mTempName.clear();
    mTargetName.clear();
    if (mFolderFd >= 0)
    {
        ::close(mFolderFd);
        mFolderFd = -1;
    }
}

TUInt32 GDurableFile::WriteFile(const GFileSystemSpec& target, const std::string& strBytes, EPlacement ePlacement,
                                int* pnOsError, ESync eSync)
{
    return WriteBytes(target, strBytes.data(), strBytes.size(), ePlacement, pnOsError, eSync);
}

TUInt32 GDurableFile::WriteFile(const GFileSystemSpec& target, const std::vector<TByte>& vBytes,
                                EPlacement ePlacement, int* pnOsError, ESync eSync)
{
    return WriteBytes(target, vBytes.data(), vBytes.size(), ePlacement, pnOsError, eSync);
}

TUInt32 GDurableFile::WriteBytes(const GFileSystemSpec& target, const void* pBytes, size_t nCount,
                                 EPlacement ePlacement, int* pnOsError, ESync eSync)
{
    GDurableFile file;
    TUInt32 err = file.Create(target);
    if (err == 0)
        err = file.Write(pBytes, nCount);
    if (err == 0)
        err = file.Commit(ePlacement, eSync);
    if (pnOsError)
        *pnOsError = err == 0 ? 0 : file.GetLastErrno();
    CHK_ERR(kLevel, kLogId, err);
    return 0;
}

bool GDurableFile::IsTemporaryName(const std::string& strName)
{
    if (strName.size() < kTempPrefix.size() + kSuffixSize || strName.compare(0, kTempPrefix.size(), kTempPrefix) != 0)
        return false;
    return IsHexSuffix(strName, strName.size() - kSuffixSize);
}

TUInt32 GDurableFile::RemoveStaleTemporaries(const GFileSystemSpec& folder)
{
    GScopedFd fd(::open(folder.GetFullPath().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.Get() < 0)
    {
        if (errno == ENOENT)
            return 0;
        const TUInt32 err = Failed("Opening the folder", folder.GetFullPath(), errno);
        CHK_ERR(kLevel, kLogId, err);
    }
    RemoveStale(fd.Get(), kTempPrefix);
    return 0;
}
