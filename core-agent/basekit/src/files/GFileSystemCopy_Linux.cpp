// Copies on Linux: one file into a folder, and whole folder trees with a
// stop callback.
//
// There is no copyfile here, so the tree copy is our own walk. It copies
// data, extended attributes (where the target file system holds them),
// permissions and times of every item, recreates symbolic links as links
// (never following one, so a copy cannot leave its tree or loop), and
// carries each item's AppleDouble sidecar with it. Access-denied and
// no-space errors end the copy; other failures are logged, the copy goes
// on, and the first of them is the result, so a partial copy never reports
// success. The stop callback is asked before every item and between the
// pieces of a large file. A file whose copy fails or stops half way is
// removed; everything completed before stays. A single file copied on its
// own goes through a temporary beside its place (GDurableFile), so its name
// never holds a torn copy.

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "CoreErrorCodes.h"
#include "GAppleDoubleStore.h"
#include "GCheck.h"
#include "GDurableFile.h"
#include "GFileErrno.h"
#include "GFileSystem.h"
#include "GKeptThreads.h"
#include "GLogger.h"
#include "GScopedFd.h"

namespace {

const char* const kLogId = "FileSystem";

// The piece of a file copied between two stop checks: small enough that a
// stop is honoured quickly, large enough that the checks cost nothing.
const size_t kCopyChunkSize = 1 << 20;

// Bounds the attribute names and values read from an untrusted source.
const size_t kMaxXattrListSize = 1 << 16;
const size_t kMaxXattrValueSize = 1 << 16;

GFileSystemSpec MakeSpec(const std::string& strPath)
{
    GFileSystemSpec spec;
    (void)spec.SetFullPath(strPath);
    return spec;
}

// Copies extended attributes from one item to another; attributes the
// target cannot hold (unsupported, or a namespace we may not write) are
// passed over. The three calls read and write by descriptor or by path.
template <typename TList, typename TGet, typename TSet>
int CopyXattrsWith(TList list, TGet get, TSet set)
{
    std::vector<char> names(kMaxXattrListSize);
    const ssize_t nList = list(names.data(), names.size());
    if (nList < 0)
        return (errno == ENOTSUP || errno == ERANGE) ? 0 : errno;
    std::vector<char> value(kMaxXattrValueSize);
    for (ssize_t pos = 0; pos < nList;) {
        const char* szName = &names[pos];
        pos += ::strnlen(szName, nList - pos) + 1;
        const ssize_t nValue = get(szName, value.data(), value.size());
        if (nValue < 0)
            continue;
        if (set(szName, value.data(), static_cast<size_t>(nValue)) != 0 && errno != ENOTSUP &&
            errno != EPERM && errno != EACCES)
            return errno;
    }
    return 0;
}

int CopyXattrs(int inFd, int outFd)
{
    return CopyXattrsWith([&](char* p, size_t n) { return ::flistxattr(inFd, p, n); },
                          [&](const char* k, void* v, size_t n) { return ::fgetxattr(inFd, k, v, n); },
                          [&](const char* k, const void* v, size_t n) { return ::fsetxattr(outFd, k, v, n, 0); });
}

// By path, never following a link (folders).
int CopyXattrs(const std::string& strSrc, const std::string& strDst)
{
    const char* szSrc = strSrc.c_str();
    const char* szDst = strDst.c_str();
    return CopyXattrsWith([&](char* p, size_t n) { return ::llistxattr(szSrc, p, n); },
                          [&](const char* k, void* v, size_t n) { return ::lgetxattr(szSrc, k, v, n); },
                          [&](const char* k, const void* v, size_t n) { return ::lsetxattr(szDst, k, v, n, 0); });
}

// Asked between the pieces of a file; true stops the copy.
typedef bool (*TStopCheck)(void* pContext);

// Copies the data of the open regular file in (its status st) into the open
// file out, then its attributes, mode and times. Returns 0 or an errno
// (ECANCELED when stopped).
int CopyOpenFile(int in, const struct stat& st, int out, TStopCheck pfnStop, void* pContext)
{
    int err = 0;
    bool bKernelCopy = true;
    std::vector<char> buffer;
    TUInt64 nCopied = 0;
    for (;;) {
        // Between pieces only: the item's start was asked already.
        if (pfnStop != nullptr && nCopied > 0 && nCopied < static_cast<TUInt64>(st.st_size) &&
            pfnStop(pContext)) {
            err = ECANCELED;
            break;
        }
        ssize_t nDone = -1;
        if (bKernelCopy) {
            nDone = ::copy_file_range(in, nullptr, out, nullptr, kCopyChunkSize, 0);
            if (nDone < 0 && (errno == EXDEV || errno == EINVAL || errno == ENOSYS ||
                              errno == EOPNOTSUPP || errno == EBADF)) {
                bKernelCopy = false;
                buffer.resize(kCopyChunkSize);
                continue;
            }
        } else {
            nDone = ::read(in, buffer.data(), buffer.size());
            for (ssize_t nWritten = 0; nDone > 0 && nWritten < nDone;) {
                const ssize_t n = ::write(out, buffer.data() + nWritten, nDone - nWritten);
                if (n < 0) {
                    if (errno == EINTR)
                        continue;
                    nDone = -1;
                    break;
                }
                nWritten += n;
            }
        }
        if (nDone < 0) {
            if (errno == EINTR)
                continue;
            err = errno;
            break;
        }
        if (nDone == 0)
            break;
        nCopied += static_cast<TUInt64>(nDone);
    }

    // Attributes before the mode: a read-only mode would refuse them.
    if (err == 0)
        err = CopyXattrs(in, out);
    if (err == 0 && ::fchmod(out, st.st_mode & 0777) != 0)
        err = errno;
    if (err == 0) {
        const struct timespec times[2] = {st.st_atim, st.st_mtim};
        if (::futimens(out, times) != 0)
            err = errno;
    }
    return err;
}


// Copies one regular file to a new path (never replacing anything) with its
// attributes, mode and times. Returns 0 or an errno (ECANCELED when
// stopped); on failure the new file is removed.
int CopyFileData(const std::string& strSrc, const std::string& strDst, TStopCheck pfnStop,
                 void* pContext)
{
    GScopedFd in;
    struct stat st;
    // The source is a regular file (ENOTSUP for anything else).
    int err = OpenRegularFile(strSrc, O_RDONLY, in, st);
    if (err != 0)
        return err;
    GScopedFd out(::open(strDst.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (out.Get() < 0)
        return errno;
    err = CopyOpenFile(in.Get(), st, out.Get(), pfnStop, pContext);
    const int closeErr = out.Close();
    if (err == 0)
        err = closeErr;
    if (err != 0)
        ::unlink(strDst.c_str());
    return err;
}

// The file copy's mapping of an errno to a code.
TUInt32 MapFileCopyErrno(int err)
{
    switch (err) {
    case 0:
        return 0;
    case EACCES:
    case EPERM:
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GFileSystem::kFileIsLocked);
        break;
    case ENOSPC:
    case EDQUOT:
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GFileSystem::kDiskFull);
        break;
    case EMLINK:
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GFileSystem::kDirectoryFull);
        break;
    case EEXIST:
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GFileSystem::kFileOrDirectoryAlreadyExists);
        break;
    case EIO:
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GFileSystem::kIOError);
        break;
    default:
        break;
    }
    const int copyErr = err;
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, copyErr != 0, CoreErrorCodes::kError);
    return 0;
}

// The folder copy's mapping of an errno to a code.
TUInt32 MapTreeCopyErrno(int err)
{
    switch (err) {
    case 0:
        return 0;
    case ENOMEM:
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, CoreErrorCodes::kOutOfMemory);
        break;
    case EACCES:
    case EPERM:
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GFileSystem::kFileIsLocked);
        break;
    case EROFS:
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GFileSystem::kReadOnlyFileSystem);
        break;
    case EINVAL:
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, CoreErrorCodes::kInvalidParam);
        break;
    case ENOSPC:
    case EDQUOT:
    case ERANGE:
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GFileSystem::kDirectoryFull);
        break;
    case ENOTSUP:
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, CoreErrorCodes::kNotSupported);
        break;
    case ECANCELED:
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, CoreErrorCodes::kStopped);
        break;
    default:
        break;
    }
    GLogger::GetSharedInstance().LogError(kLogId, "copyfile error: %d (%s)", err, std::strerror(err));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, CoreErrorCodes::kError);
    return 0;
}

} // namespace

// What one folder copy's engine tells about its progress, and how the stop
// callback and the errors that end a copy are decided.
class GDirectoryCopyCallbackWrapper
{
public:
    enum EStage
    {
        kStageStart = 1,
        kStageError = 3
    };
    enum EAnswer
    {
        kContinue = 0,
        kQuit = 2
    };

    GDirectoryCopyCallbackWrapper(bool (*pfnStop)(void*), void* pContext)
        : mpfnStop(pfnStop), mpContext(pContext)
    {
    }

    // Called at the start of every item (stage start) and for every failure
    // (stage error, with its errno). Access-denied and no-space errors and a
    // stop request answer quit and are recorded.
    static int InternalCopyfileCallback(int nStage, int nErrno, void* pCtx)
    {
        auto* pSelf = static_cast<GDirectoryCopyCallbackWrapper*>(pCtx);
        if (nStage == kStageError &&
            (nErrno == EACCES || nErrno == EPERM || nErrno == ENOSPC || nErrno == EDQUOT)) {
            if (pSelf != nullptr)
                pSelf->mRecordedErrno = nErrno;
            return kQuit;
        }
        if (nStage == kStageStart && pSelf != nullptr && pSelf->mpfnStop != nullptr &&
            pSelf->mpfnStop(pSelf->mpContext)) {
            pSelf->mRecordedErrno = ECANCELED;
            return kQuit;
        }
        return kContinue;
    }

    // Between the pieces of one file.
    static bool ShouldStopWithinFile(void* pCtx)
    {
        auto* pSelf = static_cast<GDirectoryCopyCallbackWrapper*>(pCtx);
        if (pSelf->mpfnStop == nullptr || !pSelf->mpfnStop(pSelf->mpContext))
            return false;
        pSelf->mRecordedErrno = ECANCELED;
        return true;
    }

    TSInt32 mRecordedErrno = 0;
    bool (*mpfnStop)(void*);
    void* mpContext;
};

namespace {

// The walk of one folder copy.
class GTreeCopier
{
public:
    GTreeCopier(GDirectoryCopyCallbackWrapper& wrapper, const GFileSystem::TLeaveOut& leaveOut)
        : mWrapper(wrapper), mLeaveOut(leaveOut)
    {
    }

    // False once the copy must end (stop or a quitting error).
    bool CopyFolder(const std::string& strSrc, const std::string& strDst)
    {
        if (!Start())
            return false;
        struct stat st;
        if (::lstat(strSrc.c_str(), &st) != 0)
            return Failed(strSrc, errno);
        if (::mkdir(strDst.c_str(), 0700) != 0)
            return Failed(strDst, errno);

        std::vector<std::string> names;
        DIR* pDir = ::opendir(strSrc.c_str());
        if (pDir == nullptr)
            return Failed(strSrc, errno);
        errno = 0;
        while (struct dirent* pEntry = ::readdir(pDir)) {
            const std::string name = pEntry->d_name;
            if (name != "." && name != "..")
                names.push_back(name);
        }
        const int readErr = errno;
        ::closedir(pDir);
        if (readErr != 0 && !Failed(strSrc, readErr))
            return false;
        std::sort(names.begin(), names.end());

        for (const std::string& name : names) {
            // A sidecar travels with its item, right after it.
            if (GAppleDoubleStore::IsSidecarName(name) &&
                std::binary_search(names.begin(), names.end(), name.substr(2)))
                continue;
            // An item left out takes its sidecar along, as a copied one does.
            if (mLeaveOut && mLeaveOut(MakeSpec(strSrc + "/" + name)))
                continue;
            if (!CopyItem(strSrc + "/" + name, strDst + "/" + name))
                return false;
        }

        // Mode and times last, so that filling the folder changes neither.
        const int xattrErr = CopyXattrs(strSrc, strDst);
        if (xattrErr != 0 && !Failed(strDst, xattrErr))
            return false;
        if (::chmod(strDst.c_str(), st.st_mode & 0777) != 0 && !Failed(strDst, errno))
            return false;
        const struct timespec times[2] = {st.st_atim, st.st_mtim};
        if (::utimensat(AT_FDCWD, strDst.c_str(), times, AT_SYMLINK_NOFOLLOW) != 0 &&
            !Failed(strDst, errno))
            return false;
        return true;
    }

    // The errno to report: the one that ended the copy, else the first
    // failure passed over, else 0.
    int GetResultErrno() const
    {
        return mWrapper.mRecordedErrno != 0 ? mWrapper.mRecordedErrno : mFirstErrno;
    }

    // A code to report that is no errno (a sidecar the store could not copy).
    TUInt32 GetFirstStoreCode() const { return mFirstStoreCode; }

private:
    bool Start()
    {
        return GDirectoryCopyCallbackWrapper::InternalCopyfileCallback(
                   GDirectoryCopyCallbackWrapper::kStageStart, 0, &mWrapper) ==
               GDirectoryCopyCallbackWrapper::kContinue;
    }

    // Logs one failure; false when it ends the copy.
    bool Failed(const std::string& strPath, int err)
    {
        GLogger::GetSharedInstance().LogError(kLogId, "OSCopyDirectory: '%s' not copied: %d (%s)",
                                              strPath.c_str(), err, std::strerror(err));
        if (GDirectoryCopyCallbackWrapper::InternalCopyfileCallback(
                GDirectoryCopyCallbackWrapper::kStageError, err, &mWrapper) ==
            GDirectoryCopyCallbackWrapper::kQuit)
            return false;
        if (mFirstErrno == 0)
            mFirstErrno = err;
        return true;
    }

    bool CopyItem(const std::string& strSrc, const std::string& strDst)
    {
        struct stat st;
        if (::lstat(strSrc.c_str(), &st) != 0)
            return Failed(strSrc, errno);

        if (S_ISDIR(st.st_mode)) {
            if (!CopyFolder(strSrc, strDst))
                return false;
        } else {
            if (!Start())
                return false;
            int err = 0;
            if (S_ISLNK(st.st_mode)) {
                err = CopyLink(strSrc, strDst);
            } else if (S_ISREG(st.st_mode)) {
                err = CopyFileData(strSrc, strDst, &GDirectoryCopyCallbackWrapper::ShouldStopWithinFile,
                                   &mWrapper);
                if (err == ECANCELED)
                    return false;
            } else {
                err = ENOTSUP; // devices, pipes and sockets are not copied
            }
            if (err != 0)
                return Failed(strSrc, err);
        }

        CarrySidecar(MakeSpec(strSrc), MakeSpec(strDst));
        return true;
    }

public:
    // Copies the item's sidecar beside its copy; a failure is remembered.
    void CarrySidecar(const GFileSystemSpec& src, const GFileSystemSpec& dst)
    {
        const TUInt32 sidecarErr = GAppleDoubleStore::CopySidecar(src, dst);
        if (sidecarErr != 0) {
            GLogger::GetSharedInstance().LogError(kLogId, "OSCopyDirectory: sidecar of '%s' not copied",
                                                  src.GetFullPath().c_str());
            if (mFirstStoreCode == 0)
                mFirstStoreCode = sidecarErr;
        }
    }

private:
    static int CopyLink(const std::string& strSrc, const std::string& strDst)
    {
        std::vector<char> target(PATH_MAX + 1);
        const ssize_t n = ::readlink(strSrc.c_str(), target.data(), target.size());
        if (n < 0)
            return errno;
        if (static_cast<size_t>(n) >= target.size())
            return ENAMETOOLONG;
        if (::symlink(std::string(target.data(), n).c_str(), strDst.c_str()) != 0)
            return errno;
        return 0;
    }

    GDirectoryCopyCallbackWrapper& mWrapper;
    const GFileSystem::TLeaveOut& mLeaveOut;
    int mFirstErrno = 0;
    TUInt32 mFirstStoreCode = 0;
};

std::string Canonical(const std::string& strPath)
{
    char resolved[PATH_MAX];
    return ::realpath(strPath.c_str(), resolved) != nullptr ? std::string(resolved) : std::string();
}

} // namespace

TUInt32 GFileSystem::OSCopyFile(const GFileSystemSpec& src, const GFileSystemSpec& dstFolder, bool bSync)
{
    GFileSystemSpec target = dstFolder;
    target.AppendPathComponent(src.GetLastPathComponent());
    const bool bDstExists = OSDoesFileExist(target) || OSDoesDirectoryExist(target);

    CHK_COND(GLogger::kLoggingLevel_Info, kLogId, !OSDoesFileExist(src), GFileSystem::kFileNotFound);
    if (!OSDoesDirectoryExist(dstFolder)) {
        (void)OSCreateDirectory(dstFolder, true);
    } else {
        CHK_COND(GLogger::kLoggingLevel_Info, kLogId, bDstExists,
                 GFileSystem::kFileOrDirectoryAlreadyExists);
    }
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, OSCopyFileTo(src, target, bSync));
    return 0;
}

TUInt32 GFileSystem::OSCopyFileTo(const GFileSystemSpec& src, const GFileSystemSpec& dstFile, bool bSync)
{
    GScopedFd in;
    struct stat st;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            MapFileCopyErrno(OpenRegularFile(src.GetFullPath(), O_RDONLY, in, st)));
    GDurableFile out;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, out.Create(dstFile));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            MapFileCopyErrno(CopyOpenFile(in.Get(), st, out.GetDescriptor(), nullptr, nullptr)));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            out.Commit(GDurableFile::kNoReplace, bSync ? GDurableFile::kSyncAlways : GDurableFile::kSyncWhenReplacing));

    // A copy without its fork would be a damaged font: take it back.
    const TUInt32 sidecarErr = GAppleDoubleStore::CopySidecar(src, dstFile);
    if (sidecarErr != 0)
        (void)OSDeleteFile(dstFile);
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, sidecarErr);
    return 0;
}

TUInt32 GFileSystem::OSSyncFileSystem(const GFileSystemSpec& path)
{
    GScopedFd fd(::open(path.GetFullPath().c_str(), O_RDONLY | O_CLOEXEC));
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, fd.Get() < 0, GFileSystem::kFileNotFound);
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, ::syncfs(fd.Get()) != 0, CoreErrorCodes::kError);
    return 0;
}

namespace
{
// Syncs waited for at once by OSSyncPaths: enough for the journal to gather
// a batch's files and folders into few commits.
constexpr size_t kSyncWaiters = 8;
}  // namespace

TUInt32 GFileSystem::OSSyncPaths(const std::vector<GFileSystemSpec>& paths)
{
    std::deque<GScopedFd> open;
    TUInt32 err = 0;
    for (const GFileSystemSpec& path : paths)
    {
        const int fd = ::open(path.GetFullPath().c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0 && errno == ENOENT)
            continue;
        if (fd < 0)
        {
            CHK_COND_LOG(GLogger::kLoggingLevel_Error, kLogId, fd < 0, GFileSystem::kFileNotFound);
            err = GFileSystem::kFileNotFound;
            continue;
        }
        open.emplace_back(fd);
        struct stat st;
        // Only a file's pages can be written back ahead; a folder's entries
        // go with the journal.
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode))
            (void)::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
    }
    // Waited for from a few threads at once: the journal then commits the
    // syncs that arrive together in one go instead of one after the other.
    // The first failed sync's errno, so that a full or failing disk is
    // told as such.
    std::atomic<int> failedErrno{0};
    GKeptThreads::RunParts(open.size(), kSyncWaiters - 1,
                           [&](size_t i)
                           {
                               int rc = 0;
                               while ((rc = ::fdatasync(open[i].Get())) != 0 && errno == EINTR)
                               {
                               }
                               if (rc != 0)
                               {
                                   const int syncErr = errno;
                                   CHK_COND_LOG(GLogger::kLoggingLevel_Error, kLogId, rc != 0,
                                                GetFileSystemCodeForErrno(syncErr));
                                   int none = 0;
                                   (void)failedErrno.compare_exchange_strong(none, syncErr != 0 ? syncErr : EIO);
                               }
                           });
    if (failedErrno != 0 && err == 0)
        err = GetFileSystemCodeForErrno(failedErrno);
    return err;
}

TUInt32 GFileSystem::OSCopyDirectory(const GFileSystemSpec& src, const GFileSystemSpec& dst,
                                     bool (*pfnStop)(void*), void* pContext, const TLeaveOut& leaveOut)
{
    GDirectoryCopyCallbackWrapper wrapper(pfnStop, pContext);

    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, !GFileSystem::OSDoesDirectoryExist(src),
             GFileSystem::kDirectoryNotFound);
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId,
             GFileSystem::OSDoesFileExist(dst) || GFileSystem::OSDoesDirectoryExist(dst),
             GFileSystem::kFileOrDirectoryAlreadyExists);

    // A copy into its own source would find itself and never end.
    GFileSystemSpec dstParent = dst;
    dstParent.RemoveLastPathComponent();
    const std::string canonicalSrc = Canonical(src.GetFullPath());
    const std::string canonicalParent = Canonical(dstParent.GetFullPath());
    const std::string canonicalDst =
        (canonicalParent == "/" ? std::string() : canonicalParent) + "/" + dst.GetLastPathComponent();
    const std::string srcPrefix = canonicalSrc == "/" ? canonicalSrc : canonicalSrc + "/";
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId,
             !canonicalSrc.empty() && !canonicalParent.empty() &&
                 canonicalDst.compare(0, srcPrefix.size(), srcPrefix) == 0,
             CoreErrorCodes::kInvalidParam);

    GTreeCopier copier(wrapper, leaveOut);
    if (copier.CopyFolder(src.GetFullPath(), dst.GetFullPath()))
        copier.CarrySidecar(src, dst);
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, MapTreeCopyErrno(copier.GetResultErrno()));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, copier.GetFirstStoreCode());
    return 0;
}
