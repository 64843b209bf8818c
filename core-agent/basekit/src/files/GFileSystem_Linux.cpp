// Linux half of GFileSystem: queries, the folder walk, and creating,
// deleting, moving and renaming (path texts come from GPathText).

#include "GFileSystem.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "CoreErrorCodes.h"
#include "GAppleDoubleStore.h"
#include "GCheck.h"
#include "GFileErrno.h"
#include "GLogger.h"
#include "GPathText.h"
#include "GStringUtils.h"

namespace {

const char* const kLogId = "FileSystem";
const size_t kCopyChunk = 256 * 1024;

// One status read tells file from folder; existence follows a final link.
// eKindOther: neither a regular file nor a folder (a FIFO, a socket, a
// device), which exists as a file but has no bytes of its own to read.
enum EKind
{
    eKindNone,
    eKindFile,
    eKindFolder,
    eKindOther
};

EKind KindOf(const std::string& path)
{
    struct stat st;
    if (path.empty() || ::stat(path.c_str(), &st) != 0)
        return eKindNone;
    return S_ISDIR(st.st_mode) ? eKindFolder : S_ISREG(st.st_mode) ? eKindFile : eKindOther;
}

bool IsSymlink(const std::string& path)
{
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

// The folder's entries but "." and "..", in directory order. Sidecars
// (regular files named "._...") are left out unless bWithSidecars is set.
// With pTypes, each entry's d_type too (DT_UNKNOWN where the file system
// does not tell).
TUInt32 GetDirectoryContents(const GFileSystemSpec& sourceDir, std::vector<GFileSystemSpec>& dirContents,
                             bool bWithSidecars, std::vector<unsigned char>* pTypes = nullptr)
{
    dirContents.clear();
    if (pTypes)
        pTypes->clear();
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, !GFileSystem::OSDoesDirectoryExist(sourceDir),
             GFileSystem::kDirectoryNotFound);
    DIR* dir = ::opendir(sourceDir.GetFullPath().c_str());
    if (dir == nullptr)
        return 0;
    const int dfd = ::dirfd(dir);
    // An entry's path is the folder's and its name: a name from the folder
    // holds no separator, so only the joined path is checked.
    const std::string folderPath = sourceDir.GetFullPath();
    const std::string base = folderPath == "/" ? std::string() : folderPath;
    while (struct dirent* ent = ::readdir(dir)) {
        const char* name = ent->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
            continue;
        if (!bWithSidecars && GAppleDoubleStore::IsSidecarName(name)) {
            bool bRegular = ent->d_type == DT_REG;
            if (ent->d_type == DT_UNKNOWN) {
                struct stat st;
                bRegular = ::fstatat(dfd, name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode);
            }
            if (bRegular)
                continue;
        }
        dirContents.push_back(sourceDir);
        (void)dirContents.back().SetFullPath(base + "/" + name);
        if (pTypes)
            pTypes->push_back(ent->d_type);
    }
    CHK_COND_LOG(GLogger::kLoggingLevel_Warning, kLogId, ::closedir(dir) == -1, CoreErrorCodes::kError);
    return 0;
}

TUInt32 MapMoveErrno(int err)
{
    switch (err) {
    case ENOSPC:
    case EDQUOT:
        return GFileSystem::kDiskFull;
    case EINVAL:
        return GFileSystem::kMoveFailed;
    case EACCES:
    case EPERM:
    case EBUSY:
        return GFileSystem::kFileIsLocked;
    case EROFS:
        return GFileSystem::kReadOnlyFileSystem;
    case EEXIST:
    case ENOTEMPTY:
        return GFileSystem::kFileOrDirectoryAlreadyExists;
    case EMLINK:
        return GFileSystem::kDirectoryFull;
    default:
        return CoreErrorCodes::kError;
    }
}

// Renames without ever replacing an existing item. Falls back to link and
// unlink for files on file systems without RENAME_NOREPLACE. Returns 0 or
// the errno of the failure.
int RenameNoReplace(const std::string& from, const std::string& to)
{
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    int err = errno;
    if (err != EINVAL && err != ENOSYS)
        return err;
    struct stat st;
    if (::lstat(from.c_str(), &st) != 0)
        return errno;
    if (!S_ISDIR(st.st_mode)) {
        if (::link(from.c_str(), to.c_str()) != 0)
            return errno;
        return ::unlink(from.c_str()) == 0 ? 0 : errno;
    }
    // A folder: EINVAL here means a move into its own subtree, or a file
    // system without the flag; only the latter gets a checked plain rename.
    if (::lstat(to.c_str(), &st) == 0)
        return EEXIST;
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

TUInt32 CopyRegularFile(const std::string& from, const std::string& to, mode_t mode)
{
    int in = ::open(from.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (in < 0)
        return MapMoveErrno(errno);
    int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode & 07777);
    if (out < 0) {
        const int err = errno;
        ::close(in);
        return MapMoveErrno(err);
    }
    std::vector<char> buf(kCopyChunk);
    TUInt32 result = 0;
    for (;;) {
        ssize_t got = ::read(in, buf.data(), buf.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            if (got < 0)
                result = MapMoveErrno(errno);
            break;
        }
        const char* p = buf.data();
        while (got > 0) {
            ssize_t put = ::write(out, p, size_t(got));
            if (put < 0 && errno == EINTR)
                continue;
            if (put <= 0) {
                result = MapMoveErrno(put < 0 ? errno : ENOSPC);
                break;
            }
            p += put;
            got -= put;
        }
        if (result != 0)
            break;
    }
    ::close(in);
    if (::close(out) != 0 && result == 0)
        result = MapMoveErrno(errno);
    if (result != 0)
        ::unlink(to.c_str());
    return result;
}

// Copies an item (file, link or whole folder with every sidecar inside) to
// a path that must not exist yet; used for moves across file systems.
TUInt32 CopyTree(const std::string& from, const std::string& to)
{
    struct stat st;
    if (::lstat(from.c_str(), &st) != 0)
        return MapMoveErrno(errno);
    if (S_ISLNK(st.st_mode)) {
        std::vector<char> target(PATH_MAX + 1);
        const ssize_t n = ::readlink(from.c_str(), target.data(), PATH_MAX);
        if (n < 0)
            return MapMoveErrno(errno);
        return ::symlink(std::string(target.data(), size_t(n)).c_str(), to.c_str()) == 0 ? 0 : MapMoveErrno(errno);
    }
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    if (S_ISREG(st.st_mode)) {
        const TUInt32 err = CopyRegularFile(from, to, st.st_mode);
        // A moved item keeps its times.
        if (err == 0)
            ::utimensat(AT_FDCWD, to.c_str(), times, 0);
        return err;
    }
    if (!S_ISDIR(st.st_mode))
        return CoreErrorCodes::kError;
    if (::mkdir(to.c_str(), 0700) != 0)
        return MapMoveErrno(errno);
    DIR* dir = ::opendir(from.c_str());
    if (dir == nullptr)
        return MapMoveErrno(errno);
    TUInt32 result = 0;
    while (struct dirent* ent = ::readdir(dir)) {
        if (std::strcmp(ent->d_name, ".") == 0 || std::strcmp(ent->d_name, "..") == 0)
            continue;
        result = CopyTree(from + "/" + ent->d_name, to + "/" + ent->d_name);
        if (result != 0)
            break;
    }
    ::closedir(dir);
    if (result == 0) {
        ::chmod(to.c_str(), st.st_mode & 07777);
        ::utimensat(AT_FDCWD, to.c_str(), times, 0);
    }
    return result;
}

void RemoveTreeQuietly(const std::string& path)
{
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0)
        return;
    if (S_ISDIR(st.st_mode)) {
        if (DIR* dir = ::opendir(path.c_str())) {
            while (struct dirent* ent = ::readdir(dir))
                if (std::strcmp(ent->d_name, ".") != 0 && std::strcmp(ent->d_name, "..") != 0)
                    RemoveTreeQuietly(path + "/" + ent->d_name);
            ::closedir(dir);
        }
        ::rmdir(path.c_str());
    } else {
        ::unlink(path.c_str());
    }
}

// Deletes everything in the open folder fd (taken over and closed) by
// names relative to it: every entry's status is read without following a
// link and every subfolder is opened with O_NOFOLLOW, so a link, wherever
// it stands, is removed as a link and nothing outside the tree is touched.
// An entry gone meanwhile (a sidecar deleted with its item) is no failure.
TUInt32 EmptyFolderAt(int fd)
{
    DIR* dir = ::fdopendir(fd);
    if (dir == nullptr) {
        ::close(fd);
        return CoreErrorCodes::kError;
    }
    TUInt32 result = 0;
    while (result == 0) {
        errno = 0;
        struct dirent* ent = ::readdir(dir);
        if (ent == nullptr) {
            if (errno != 0)
                result = CoreErrorCodes::kError;
            break;
        }
        const char* name = ent->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
            continue;
        struct stat st;
        if (::fstatat(fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno != ENOENT)
                result = CoreErrorCodes::kError;
            continue;
        }
        if (S_ISDIR(st.st_mode)) {
            const int sub = ::openat(fd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (sub < 0) {
                result = CoreErrorCodes::kError;
                break;
            }
            result = EmptyFolderAt(sub);
            if (result == 0 && ::unlinkat(fd, name, AT_REMOVEDIR) != 0 && errno != ENOENT)
                result = CoreErrorCodes::kError;
        } else if (::unlinkat(fd, name, 0) != 0 && errno != ENOENT) {
            result = CoreErrorCodes::kError;
        }
    }
    ::closedir(dir);
    return result;
}

// Whether a new name may be given to an item within its folder.
bool IsAcceptableNewName(const std::string& name)
{
    return !name.empty() && name != "." && name.find('/') == std::string::npos &&
           name.find("..") == std::string::npos && name.find('\0') == std::string::npos;
}

TUInt32 RenameCommon(const GFileSystemSpec& src, const std::string& newName)
{
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId,
             !GFileSystem::OSDoesFileExist(src) && !GFileSystem::OSDoesDirectoryExist(src), GFileSystem::kFileNotFound);
    // A new name is one name: never a path, never a way out of the folder.
    CHK_TRUE(GLogger::kLoggingLevel_Error, kLogId, IsAcceptableNewName(newName), GFileSystem::kInvalidPath);
    GFileSystemSpec dst = src;
    dst.RemoveLastPathComponent().AppendPathComponent(newName);
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId,
             0 == GStringUtils::OSCompareStringsNoCase(GStringUtils::kStringEncoding_UTF8,
                                                       src.GetLastPathComponent().c_str(), newName.c_str()),
             GFileSystem::kFileOrDirectoryAlreadyExists);
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, GFileSystem::OSDoesFileExist(dst),
             GFileSystem::kFileOrDirectoryAlreadyExists);
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, GFileSystem::OSDoesDirectoryExist(dst),
             GFileSystem::kFileOrDirectoryAlreadyExists);
    // The sidecar goes with the item; an orphan sidecar at the target would
    // otherwise be merged into the renamed item.
    const bool bSidecar = GAppleDoubleStore::HasSidecar(src);
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, GAppleDoubleStore::HasSidecar(dst),
             GFileSystem::kFileOrDirectoryAlreadyExists);

    const int err = RenameNoReplace(src.GetFullPath(), dst.GetFullPath());
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, err != 0,
             (err == EEXIST || err == ENOTEMPTY) ? GFileSystem::kFileOrDirectoryAlreadyExists : CoreErrorCodes::kError);
    if (bSidecar) {
        const TUInt32 sidecarErr = GAppleDoubleStore::MoveSidecar(src, dst);
        if (sidecarErr != 0) {
            // Put the item back, so that it and its fork stay together.
            (void)RenameNoReplace(dst.GetFullPath(), src.GetFullPath());
            CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, sidecarErr);
        }
    }
    return 0;
}

// Whether the folder `inner` is `outer` or lies below it, by real paths.
bool IsSameOrInside(const std::string& outer, const std::string& inner)
{
    char* realOuter = ::realpath(outer.c_str(), nullptr);
    char* realInner = ::realpath(inner.c_str(), nullptr);
    bool bInside = false;
    if (realOuter != nullptr && realInner != nullptr) {
        const GFileSystemSpec outerSpec(realOuter);
        const GFileSystemSpec innerSpec(realInner);
        bInside = outerSpec == innerSpec || outerSpec.IsSubpath(innerSpec);
    }
    std::free(realOuter);
    std::free(realInner);
    return bInside;
}

TUInt32 MoveCommon(const GFileSystemSpec& src, const GFileSystemSpec& dstFolder)
{
    GFileSystemSpec dst = dstFolder;
    dst.AppendPathComponent(src.GetLastPathComponent());
    const bool bDstExists = GFileSystem::OSDoesFileExist(dst) || GFileSystem::OSDoesDirectoryExist(dst) ||
                            IsSymlink(dst.GetFullPath());
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId,
             !GFileSystem::OSDoesFileExist(src) && !GFileSystem::OSDoesDirectoryExist(src), GFileSystem::kFileNotFound);
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, bDstExists, GFileSystem::kFileOrDirectoryAlreadyExists);
    const bool bSidecar = GAppleDoubleStore::HasSidecar(src);
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, bSidecar && GAppleDoubleStore::HasSidecar(dst),
             GFileSystem::kFileOrDirectoryAlreadyExists);
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GFileSystem::EnsureDirectory(dstFolder));
    const bool bSrcIsFolder = !IsSymlink(src.GetFullPath()) && GFileSystem::OSDoesDirectoryExist(src);
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId,
             bSrcIsFolder && IsSameOrInside(src.GetFullPath(), dstFolder.GetFullPath()), GFileSystem::kMoveFailed);

    const int moveErr = RenameNoReplace(src.GetFullPath(), dst.GetFullPath());
    if (moveErr == EXDEV) {
        // Another file system: copy, and delete the source only once the
        // whole copy is in place.
        const TUInt32 copyErr = CopyTree(src.GetFullPath(), dst.GetFullPath());
        if (copyErr != 0) {
            RemoveTreeQuietly(dst.GetFullPath());
            CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, copyErr);
        }
        if (bSidecar) {
            const TUInt32 sidecarErr = GAppleDoubleStore::CopySidecar(src, dst);
            if (sidecarErr != 0) {
                RemoveTreeQuietly(dst.GetFullPath());
                CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, sidecarErr);
            }
        }
        if (bSrcIsFolder)
            CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GFileSystem::OSDeleteDirectory(src, true));
        else
            CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GFileSystem::OSDeleteFile(src));
        return 0;
    }
    if (moveErr != 0) {
        const TUInt32 code = MapMoveErrno(moveErr);
        CHK_COND(code == CoreErrorCodes::kError ? GLogger::kLoggingLevel_Debug : GLogger::kLoggingLevel_Error, kLogId,
                 moveErr != 0, code);
    }
    if (bSidecar) {
        const TUInt32 sidecarErr = GAppleDoubleStore::MoveSidecar(src, dst);
        if (sidecarErr != 0) {
            (void)RenameNoReplace(dst.GetFullPath(), src.GetFullPath());
            CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, sidecarErr);
        }
    }
    return 0;
}

} // namespace

// ---- Path texts ------------------------------------------------------------

std::string GFileSystem::OSGetPathSeparator()
{
    return GPathText::kSeparatorText;
}

bool GFileSystem::OSIsPartialPath(const std::string& strPath)
{
    return GPathText::IsPartialPath(strPath);
}

bool GFileSystem::OSIsValidFullPath(std::string& strPath)
{
    return GPathText::MakeValidFullPath(strPath);
}

TUInt32 GFileSystem::OSExpandPath(std::string& strPath)
{
    return GPathText::ExpandPath(strPath);
}

GFileSystemSpec GFileSystem::OSGetCWD()
{
    GFileSystemSpec cwd;
    (void)cwd.SetFullPath(GPathText::GetCWD());
    return cwd;
}

// ---- Queries and walking -------------------------------------------------------

bool GFileSystem::OSDoesFileExist(const GFileSystemSpec& fsFile)
{
    const EKind kind = KindOf(fsFile.GetFullPath());
    return kind == eKindFile || kind == eKindOther;
}

bool GFileSystem::OSDoesDirectoryExist(const GFileSystemSpec& fsFolder)
{
    return KindOf(fsFolder.GetFullPath()) == eKindFolder;
}

bool GFileSystem::OSDoesDirectoryExist(const std::string& strFolder)
{
    return !strFolder.empty() && OSDoesDirectoryExist(GFileSystemSpec(strFolder));
}

bool GFileSystem::OSDoesDirectoryExist(const char* szFolder)
{
    return szFolder != nullptr && OSDoesDirectoryExist(std::string(szFolder));
}

bool GFileSystem::OSIsSymbolicLink(const GFileSystemSpec& fsItem)
{
    return IsSymlink(fsItem.GetFullPath());
}

bool GFileSystem::OSIsExecutableFile(const GFileSystemSpec& fsFile)
{
    return OSDoesFileExist(fsFile) && ::access(fsFile.GetFullPath().c_str(), X_OK) == 0;
}

std::string GFileSystem::OSDescribeFolderProblem(const GFileSystemSpec& fsFolder)
{
    // The folder, else the nearest ancestor that can be looked at: a
    // missing folder is made inside it.
    std::string path = fsFolder.GetFullPath();
    while (!path.empty()) {
        struct stat info;
        if (::stat(path.c_str(), &info) == 0) {
            if (!S_ISDIR(info.st_mode))
                return path + ": " + std::strerror(ENOTDIR);
            if (::access(path.c_str(), W_OK | X_OK) != 0)
                return path + ": " + std::strerror(errno);
            return std::string();
        }
        // A dangling link takes the name: no folder can be made there.
        struct stat link;
        if (::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
            char target[PATH_MAX];
            const ssize_t length = ::readlink(path.c_str(), target, sizeof target);
            return path + ": a link to " +
                   (length > 0 ? std::string(target, static_cast<size_t>(length)) : std::string("nothing")) +
                   ", which is missing";
        }
        // Missing, or behind an ancestor that is a file or may not be
        // entered: that ancestor is named.
        const std::string::size_type slash = path.rfind('/');
        if (slash == std::string::npos || slash == 0)
            break;
        path.erase(slash);
    }
    return std::string();
}

TUInt32 GFileSystem::OSCheckCanRead(const GFileSystemSpec& fsItem)
{
    // Non-blocking: a FIFO given by name must not wait for a writer.
    const int fd = ::open(fsItem.GetFullPath().c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return GetFileSystemCodeForErrno(errno);
    ::close(fd);
    return 0;
}

TUInt32 GFileSystem::OSEnumFolderContents(const GFileSystemSpec& fsStartFolder, GEnumFolderContentsCallback& callback,
                                          bool bRecursive)
{
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, !OSDoesDirectoryExist(fsStartFolder),
             GFileSystem::kDirectoryNotFound);
    bool bSkip = false;
    CHK_COND(GLogger::kLoggingLevel_None, kLogId, !callback.OnFolderFound(fsStartFolder, bSkip),
             GFileSystem::kEnumFolderContentsCanceled);
    if (bSkip)
        return 0;
    std::vector<GFileSystemSpec> dirContents;
    std::vector<unsigned char> types;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GetDirectoryContents(fsStartFolder, dirContents, false, &types));
    for (size_t i = 0; i < dirContents.size(); ++i) {
        const GFileSystemSpec& fsCurrent = dirContents[i];
        const std::string path = fsCurrent.GetFullPath();
        // The folder listing already tells files and folders apart; only a
        // link (to follow) or an entry of unknown type needs a status read.
        // Only regular files are handed on: reading a FIFO would wait for a
        // writer, and sockets and devices hold no file's bytes.
        const bool bPlainFolder = types[i] == DT_DIR;
        const EKind kind = types[i] == DT_REG ? eKindFile : bPlainFolder ? eKindFolder : KindOf(path);
        if (kind == eKindFile) {
            CHK_COND(GLogger::kLoggingLevel_None, kLogId, !callback.OnFileFound(fsCurrent),
                     GFileSystem::kEnumFolderContentsCanceled);
        } else if (kind == eKindFolder) {
            struct stat st;
            if (bRecursive && (bPlainFolder || (::lstat(path.c_str(), &st) == 0 && !S_ISLNK(st.st_mode)))) {
                CHK_ERR(GLogger::kLoggingLevel_None, kLogId, OSEnumFolderContents(fsCurrent, callback, true));
            } else {
                bSkip = false;
                CHK_COND(GLogger::kLoggingLevel_None, kLogId, !callback.OnFolderFound(fsCurrent, bSkip),
                         GFileSystem::kEnumFolderContentsCanceled);
            }
        } else {
            struct stat st;
            if (::lstat(path.c_str(), &st) != 0) {
                GLogger::GetSharedInstance().LogWarning(
                    kLogId, "OSEnumFolderContents: skipping file '%s', with lstat errno=%d", path.c_str(), errno);
            } else if (!(S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode) || S_ISLNK(st.st_mode) ||
                         S_ISSOCK(st.st_mode))) {
                GLogger::GetSharedInstance().LogWarning(kLogId, "OSEnumFolderContents: skipping file '%s'",
                                                        path.c_str());
            }
        }
    }
    return 0;
}

TUInt32 GFileSystem::OSGetFileSize(const GFileSystemSpec& fsFile, TUInt64& nSize)
{
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, !OSDoesFileExist(fsFile), GFileSystem::kFileNotFound);
    const std::string fullPath = fsFile.GetFullPath();
    struct stat statBuf;
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, 0 != lstat(fullPath.c_str(), &statBuf), CoreErrorCodes::kNotFound);
    TUInt64 nForkSize = 0;
    // A damaged or unreadable sidecar counts as no fork, as a missing one does.
    if (GAppleDoubleStore::GetResourceForkSize(fsFile, nForkSize) != 0)
        nForkSize = 0;
    nSize = TUInt64(statBuf.st_size) + nForkSize;
    return 0;
}

TUInt32 GFileSystem::OSGetFileSizeWithoutResourceFork(const GFileSystemSpec& fsFile, TUInt64& nSize)
{
    nSize = 0;
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, !OSDoesFileExist(fsFile), GFileSystem::kFileNotFound);
    const std::string fullPath = fsFile.GetFullPath();
    struct stat statBuf;
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, 0 != lstat(fullPath.c_str(), &statBuf), CoreErrorCodes::kNotFound);
    nSize = TUInt64(statBuf.st_size);
    return 0;
}

bool GFileSystem::OSHasResourceFork(const GFileSystemSpec& fsFile)
{
    TUInt64 nForkSize = 0;
    return KindOf(fsFile.GetFullPath()) != eKindNone && GAppleDoubleStore::GetResourceForkSize(fsFile, nForkSize) == 0 &&
           nForkSize > 0;
}

// ---- Creating, deleting, moving, renaming -------------------------------------------

TUInt32 GFileSystem::OSCreateDirectory(const GFileSystemSpec& dirSpec, bool bRecursive)
{
    if (OSDoesFileExist(dirSpec) || OSDoesDirectoryExist(dirSpec))
        return GFileSystem::kFileOrDirectoryAlreadyExists;
    if (bRecursive) {
        GFileSystemSpec parent = dirSpec;
        parent.RemoveLastPathComponent();
        if (!parent.GetFullPath().empty()) {
            const TUInt32 err = OSCreateDirectory(parent, true);
            if (err != 0 && err != GFileSystem::kFileOrDirectoryAlreadyExists)
                return err;
        }
    }
    errno = 0;
    if (::mkdir(dirSpec.GetFullPath().c_str(), 0700) == 0)
        return 0;
    switch (errno) {
    case EACCES:
    case EPERM:
        return GFileSystem::kFileIsLocked;
    case EROFS:
        return GFileSystem::kReadOnlyFileSystem;
    case ENOSPC:
    case EDQUOT:
        return GFileSystem::kDirectoryFull;
    case EEXIST:
        // Made by someone else meanwhile (a concurrent recursive create).
        return GFileSystem::kFileOrDirectoryAlreadyExists;
    case ENOENT: {
        // The folder above is there but takes no new entries (/proc, /sys):
        // a place that cannot be written, not an unknown failure.
        GFileSystemSpec parent = dirSpec;
        parent.RemoveLastPathComponent();
        return OSDoesDirectoryExist(parent) ? GFileSystem::kFileIsLocked : CoreErrorCodes::kError;
    }
    case ENAMETOOLONG:
        return GFileSystem::kInvalidPath;
    default:
        return CoreErrorCodes::kError;
    }
}

TUInt32 GFileSystem::OSDeleteFile(const GFileSystemSpec& fileSpec)
{
    const std::string path = fileSpec.GetFullPath();
    struct stat st;
    // The item itself, never a link's target: a dangling link is deletable.
    if (path.empty() || ::lstat(path.c_str(), &st) != 0) {
        if (path.empty() || errno == ENOENT || errno == ENOTDIR)
            return GFileSystem::kFileNotFound;
        CHK_FAIL(GLogger::kLoggingLevel_Debug, kLogId, CoreErrorCodes::kError);
    }
    const int rc = S_ISDIR(st.st_mode) ? ::rmdir(path.c_str()) : ::unlink(path.c_str());
    CHK_COND(GLogger::kLoggingLevel_Debug, kLogId, rc != 0, CoreErrorCodes::kError);
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GAppleDoubleStore::DeleteSidecar(fileSpec));
    return 0;
}

TUInt32 GFileSystem::OSDeleteDirectory(const GFileSystemSpec& dirSpec, bool bRecursive)
{
    CHK_COND(GLogger::kLoggingLevel_Debug, kLogId, !OSDoesDirectoryExist(dirSpec), GFileSystem::kDirectoryNotFound);
    // A link to a folder goes as a link: its target is not ours to empty.
    if (IsSymlink(dirSpec.GetFullPath())) {
        CHK_COND(GLogger::kLoggingLevel_Debug, kLogId, ::unlink(dirSpec.GetFullPath().c_str()) != 0,
                 CoreErrorCodes::kError);
        return 0;
    }
    if (bRecursive) {
        // Opened without following a link, so that a folder swapped for a
        // link after the look above is refused rather than emptied.
        const int fd =
            ::open(dirSpec.GetFullPath().c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        CHK_COND(GLogger::kLoggingLevel_Debug, kLogId, fd < 0, CoreErrorCodes::kError);
        CHK_ERR(GLogger::kLoggingLevel_Debug, kLogId, EmptyFolderAt(fd));
    } else {
        std::vector<GFileSystemSpec> dirContents;
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GetDirectoryContents(dirSpec, dirContents, true));
        std::vector<GFileSystemSpec> visible;
        std::vector<GFileSystemSpec> sidecars;
        for (const GFileSystemSpec& entry : dirContents) {
            if (GAppleDoubleStore::IsSidecarName(entry.GetLastPathComponent()) && !IsSymlink(entry.GetFullPath()) &&
                OSDoesFileExist(entry))
                sidecars.push_back(entry);
            else
                visible.push_back(entry);
        }
        const bool dsStoreFlag = visible.size() == 1 && visible[0].GetLastPathComponent() == ".DS_Store";
        CHK_COND(GLogger::kLoggingLevel_Debug, kLogId, (visible.size() >= 1) && !dsStoreFlag,
                 GFileSystem::kDirectoryNotEmpty);
        if (dsStoreFlag)
            CHK_ERR(GLogger::kLoggingLevel_Debug, kLogId, OSDeleteFile(visible[0]));
        // What is left are sidecars without their items.
        for (const GFileSystemSpec& sidecar : sidecars)
            if (::unlink(sidecar.GetFullPath().c_str()) != 0 && errno != ENOENT)
                CHK_FAIL(GLogger::kLoggingLevel_Debug, kLogId, CoreErrorCodes::kError);
    }
    CHK_COND(GLogger::kLoggingLevel_Debug, kLogId, rmdir(dirSpec.GetFullPath().c_str()) == -1, CoreErrorCodes::kError);
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GAppleDoubleStore::DeleteSidecar(dirSpec));
    return 0;
}

TUInt32 GFileSystem::OSRenameFile(const GFileSystemSpec& src, const std::string& newFileName)
{
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, !OSDoesFileExist(src), GFileSystem::kFileNotFound);
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, RenameCommon(src, newFileName));
    return 0;
}

TUInt32 GFileSystem::OSRenameDirectory(const GFileSystemSpec& src, const std::string& newDirectoryName)
{
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, !OSDoesDirectoryExist(src), GFileSystem::kDirectoryNotFound);
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, RenameCommon(src, newDirectoryName));
    return 0;
}

TUInt32 GFileSystem::OSMoveFile(const GFileSystemSpec& src, const GFileSystemSpec& dst)
{
    CHK_COND(GLogger::kLoggingLevel_Debug, kLogId, !OSDoesFileExist(src), GFileSystem::kFileNotFound);
    CHK_ERR(GLogger::kLoggingLevel_Debug, kLogId, MoveCommon(src, dst));
    return 0;
}

TUInt32 GFileSystem::OSMoveDirectory(const GFileSystemSpec& src, const GFileSystemSpec& dstFolder)
{
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, !OSDoesDirectoryExist(src), GFileSystem::kDirectoryNotFound);
    CHK_ERR(GLogger::kLoggingLevel_Debug, kLogId, MoveCommon(src, dstFolder));
    return 0;
}
