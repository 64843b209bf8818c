#pragma once

// GFileSystem: the static file-system operations of the system.
//
// Paths are GFileSystemSpec values; every operation returns an unsigned
// error code, 0 for success, logged under "FileSystem" where it fails, and
// keeps no state between calls (except the caches of the special folders).
//
// Resource forks and Finder information live in an AppleDouble sidecar
// "._<name>" beside the item (GAppleDoubleStore). Sizes count data plus fork,
// folder walks hide sidecars, and delete, move and rename carry them.
//
// Nothing is ever overwritten or merged: a create, move, rename or copy onto
// an existing item gives kFileOrDirectoryAlreadyExists. Moves and renames
// are atomic no-replace renames (copy then delete across file systems).
//
// Sources: the portable operations in GFileSystem.cpp; queries, walks,
// create/delete/move/rename in GFileSystem_Linux.cpp; special folders,
// permissions, Finder information and copies in their own _Linux sources.
// The path-text rules belong to the path value and live beside it
// (GPathText_Linux.cpp); the path-text operations here answer with them.

#include <functional>
#include <string>
#include <vector>

#include "GErrorCodeTable.h"
#include "GFileSystemSpec.h"
#include "GTypes.h"

// Callback of OSEnumFolderContents. Returning false stops the walk with
// GFileSystem::kEnumFolderContentsCanceled; setting bSkip in OnFolderFound
// keeps the walk out of that folder. Called on the walking thread only.
class GEnumFolderContentsCallback
{
public:
    GEnumFolderContentsCallback() = default;
    GEnumFolderContentsCallback(const GEnumFolderContentsCallback&) = delete;
    GEnumFolderContentsCallback& operator=(const GEnumFolderContentsCallback&) = delete;

    virtual ~GEnumFolderContentsCallback() = default;
    virtual bool OnFileFound(const GFileSystemSpec& fsFile);
    virtual bool OnFolderFound(const GFileSystemSpec& fsFolder, bool& bSkip);
};

class GFileSystem
{
public:
    static const TUInt32 kFileNotFound = FM_REGISTERED_ERROR_CODE(GFileSystem, kFileNotFound);
    static const TUInt32 kDirectoryNotFound = FM_REGISTERED_ERROR_CODE(GFileSystem, kDirectoryNotFound);
    static const TUInt32 kCouldNotDecodeInput = FM_REGISTERED_ERROR_CODE(GFileSystem, kCouldNotDecodeInput);
    static const TUInt32 kFileOrDirectoryAlreadyExists =
        FM_REGISTERED_ERROR_CODE(GFileSystem, kFileOrDirectoryAlreadyExists);
    static const TUInt32 kInvalidPath = FM_REGISTERED_ERROR_CODE(GFileSystem, kInvalidPath);
    static const TUInt32 kDirectoryNotEmpty = FM_REGISTERED_ERROR_CODE(GFileSystem, kDirectoryNotEmpty);
    static const TUInt32 kEnumFolderContentsCanceled =
        FM_REGISTERED_ERROR_CODE(GFileSystem, kEnumFolderContentsCanceled);
    static const TUInt32 kDirectoryFull = FM_REGISTERED_ERROR_CODE(GFileSystem, kDirectoryFull);
    static const TUInt32 kDiskFull = FM_REGISTERED_ERROR_CODE(GFileSystem, kDiskFull);
    static const TUInt32 kFileIsLocked = FM_REGISTERED_ERROR_CODE(GFileSystem, kFileIsLocked);
    // A write refused because the file system is mounted read-only (EROFS).
    static const TUInt32 kReadOnlyFileSystem = FM_REGISTERED_ERROR_CODE(GFileSystem, kReadOnlyFileSystem);
    static const TUInt32 kMoveFailed = FM_REGISTERED_ERROR_CODE(GFileSystem, kMoveFailed);
    static const TUInt32 kInvalidCharacterForFileSystemRepresentation =
        FM_REGISTERED_ERROR_CODE(GFileSystem, kInvalidCharacterForFileSystemRepresentation);
    // The disk failed a read or a write of a file (EIO).
    static const TUInt32 kIOError = FM_REGISTERED_ERROR_CODE(GFileSystem, kIOError);

    // Bytes of Finder information (OSGetFinderInfo, OSSetFinderInfo).
    static const size_t kFinderInfoSize = 16;

    GFileSystem() = delete;

    // ---- Path texts --------------------------------------------------------
    static std::string OSGetPathSeparator();
    // True when the text is empty or does not begin with "/".
    static bool OSIsPartialPath(const std::string& strPath);
    // True for a non-empty text beginning with "/"; then trailing separators
    // are removed in place (a text of separators only becomes "/").
    static bool OSIsValidFullPath(std::string& strPath);
    // Expands a leading "~" or "~user"; a text that is not UTF-8 is read as
    // Mac OS Roman (with a warning). 0 or kInvalidCharacterFor....
    static TUInt32 OSExpandPath(std::string& strPath);
    // The working folder, or the empty value when it cannot be read.
    static GFileSystemSpec OSGetCWD();

    // ---- Queries and walking -----------------------------------------------
    // A copy of the name of the same length with unsafe bytes replaced by "_".
    static std::string ReplaceIllegalFilenameChars(const std::string& strName);
    // Existence follows a final symbolic link; a dangling link is neither.
    // A file is anything but a folder (a FIFO, a socket, a device too).
    static bool OSDoesFileExist(const GFileSystemSpec& fsFile);
    static bool OSDoesDirectoryExist(const GFileSystemSpec& fsFolder);
    // The same for a path text, except that an empty text names no folder
    // (a path value made from it would be the working folder).
    static bool OSDoesDirectoryExist(const std::string& strFolder);
    static bool OSDoesDirectoryExist(const char* szFolder);
    static bool OSIsExecutableFile(const GFileSystemSpec& fsFile);
    // Whether the path itself is a symbolic link (dangling or not).
    static bool OSIsSymbolicLink(const GFileSystemSpec& fsItem);
    // Whether this process may read the file, or list the folder, by opening
    // it for reading: 0, kFileIsLocked (permission denied), kFileNotFound, or
    // kError. Not logged: the caller decides what an unreadable item means.
    static TUInt32 OSCheckCanRead(const GFileSystemSpec& fsItem);
    // Why this process cannot make files in the folder, as "<path>: <reason>"
    // naming the item that stands in the way (the folder, or the nearest
    // ancestor there is: a file, a dangling link, one it may not write or
    // enter); empty when it can, or when the folder can be made. For
    // messages only.
    static std::string OSDescribeFolderProblem(const GFileSystemSpec& fsFolder);
    // Pre-order, depth-first walk; the starting folder is reported first.
    // Links to folders are reported as folders and never entered; sidecars
    // are not reported. Only regular files (or links to them) are reported
    // as files: FIFOs, sockets and devices are passed over. A folder that
    // cannot be opened contributes nothing.
    static TUInt32 OSEnumFolderContents(const GFileSystemSpec& fsStartFolder,
                                        GEnumFolderContentsCallback& callback, bool bRecursive);
    // Everything the walk reports except the starting folder; empty on failure.
    static TUInt32 GetFolderContents(const GFileSystemSpec& startingFolderSpec, bool recursive,
                                     std::vector<GFileSystemSpec>& vContents);
    // Data plus resource fork, in bytes; kFileNotFound for folders.
    static TUInt32 OSGetFileSize(const GFileSystemSpec& fsFile, TUInt64& nSize);
    static TUInt32 OSGetFileSizeWithoutResourceFork(const GFileSystemSpec& fsFile, TUInt64& nSize);
    // True when the item has a resource fork of more than 0 bytes.
    static bool OSHasResourceFork(const GFileSystemSpec& fsFile);

    // ---- Creating, deleting, moving, renaming --------------------------------
    // Folders are created 0700. kFileOrDirectoryAlreadyExists when anything
    // is at the path (not logged); kFileIsLocked where folders may not be
    // made (no permission, a read-only file system, a folder that takes no
    // new entries such as /proc); kInvalidPath for a name too long.
    static TUInt32 OSCreateDirectory(const GFileSystemSpec& dirSpec, bool bRecursive);
    // A folder that only has to be there: made when missing (with its
    // parents when bRecursive), and 0 also when another thread or process
    // made it first. kFileOrDirectoryAlreadyExists only when something else
    // is at the path; otherwise OSCreateDirectory's errors.
    static TUInt32 EnsureDirectory(const GFileSystemSpec& dirSpec, bool bRecursive = true);
    // A file, a link (never its target) or an empty folder, with its sidecar.
    // kFileNotFound (not logged) when nothing is there.
    static TUInt32 OSDeleteFile(const GFileSystemSpec& fileSpec);
    // Without bRecursive the folder must be empty or hold only ".DS_Store"
    // (and sidecars). Links inside are removed as links, never followed; a
    // link to a folder given as dirSpec is removed itself, its target kept.
    static TUInt32 OSDeleteDirectory(const GFileSystemSpec& dirSpec, bool bRecursive);
    // Renames within the same folder. A new name that is empty, holds "/",
    // or is "." or "..", gives kInvalidPath.
    static TUInt32 OSRenameFile(const GFileSystemSpec& src, const std::string& newFileName);
    static TUInt32 OSRenameDirectory(const GFileSystemSpec& src, const std::string& newDirectoryName);
    // Moves the item into dst (the receiving folder, created when missing),
    // keeping its name. kMoveFailed for a folder moved into its own subtree.
    static TUInt32 OSMoveFile(const GFileSystemSpec& src, const GFileSystemSpec& dst);
    static TUInt32 OSMoveDirectory(const GFileSystemSpec& src, const GFileSystemSpec& dstFolder);

    // ---- Special folders ------------------------------------------------------
    static TUInt32 OSGetTempDirectory(GFileSystemSpec& outDir);
    static TUInt32 OSGetSystemAppDataDirectory(GFileSystemSpec& outDir);
    static TUInt32 OSGetUsersAppDataDirectory(GFileSystemSpec& outDir);
    static TUInt32 OSGetUsersAppSupportDirectory(GFileSystemSpec& outDir);
    static TUInt32 OSGetUsersRoamingAppDataDirectory(GFileSystemSpec& outDir);
    // $XDG_STATE_HOME/corvanta/logs, made when missing; on failure outDir
    // still names it when the state folder is known.
    static TUInt32 OSGetUsersLogDirectory(GFileSystemSpec& outDir);
    static TUInt32 OSGetUsersRootDirectory(GFileSystemSpec& outDir);
    static TUInt32 OSGetDesktopDirectory(GFileSystemSpec& outDir);
    static TUInt32 OSGetDocumentsDirectory(GFileSystemSpec& outDir);
    static TUInt32 OSGetSharedUserDirectory(GFileSystemSpec& outDir);
    // The per-user runtime folder (NameServer.db, pid files):
    // $XDG_RUNTIME_DIR/corvanta, else $XDG_STATE_HOME/corvanta/run. Created
    // 0700; an existing one must be a folder (not a link) owned by the user,
    // and is narrowed to 0700. kDirectoryNotFound when it cannot be had.
    static TUInt32 OSGetUsersRuntimeDirectory(GFileSystemSpec& outDir);
    // The paths the lookups above use, made and checked by nothing: for
    // telling the user which folder stops a start ("" without a home).
    static std::string OSGetUsersRuntimeDirectoryPath();
    static std::string OSGetUsersDataHomePath();
    static std::string OSGetUsersConfigHomePath();
    static std::string OSGetUsersLogDirectoryPath();
    // Drops the special folders found so far, so the next lookups read HOME
    // and XDG_* again: for a process (a forked child) that takes on another
    // account's home.
    static void OSForgetSpecialFolders();

    // ---- Permissions and Finder information ----------------------------------
    static TUInt32 OSMakeFileWritable(const GFileSystemSpec& fSpec);
    static TUInt32 OSMakeFileWorldWritable(const GFileSystemSpec& fSpec);
    static TUInt32 OSMakeFileReadOnly(const GFileSystemSpec& fSpec);
    static TUInt32 OSMakeFileReadable(const GFileSystemSpec& fSpec, bool applyToCurrentUserOnly);
    static TUInt32 OSGetFinderInfo(const GFileSystemSpec& fileSpec, std::vector<TByte>& vFinderInfo);
    static TUInt32 OSSetFinderInfo(const GFileSystemSpec& fileSpec, const std::vector<TByte>& vFinderInfo);

    // ---- Copying -------------------------------------------------------------
    // Copies the file into dstFolder under its own name.
    static TUInt32 OSCopyFile(const GFileSystemSpec& src, const GFileSystemSpec& dstFolder, bool bSync = true);
    // Copies the file to the new path dstFile (its folder must exist) with its
    // attributes, mode, times and sidecar, never replacing anything
    // (kFileOrDirectoryAlreadyExists): through a temporary beside dstFile,
    // synced and renamed into place, so a crash or a kill never leaves a torn
    // file under the name. OSCopyFile copies through this.
    // Without bSync (bulk copies into a user's folder, such as an export)
    // nothing is synced: the copy is still never torn, but a power loss may
    // lose it.
    static TUInt32 OSCopyFileTo(const GFileSystemSpec& src, const GFileSystemSpec& dstFile, bool bSync = true);
    // Puts everything written to the file system that holds path on disk: one
    // flush for many files copied without their own sync.
    static TUInt32 OSSyncFileSystem(const GFileSystemSpec& path);
    // Puts the content of these files and folders on disk (a folder's
    // entries with it): the flush of a writer that wrote them without their
    // own sync, costing only what they hold. Writeback of every file starts
    // before the first is waited for, so they share the journal's commits.
    // A path that does not exist has nothing to put on disk and is passed
    // over; kFileNotFound when one cannot be opened, CoreErrorCodes::kError
    // when a sync fails; every path is still tried.
    static TUInt32 OSSyncPaths(const std::vector<GFileSystemSpec>& paths);
    // Whether a walk of a tree leaves the item out; a folder left out takes
    // everything below it along.
    typedef std::function<bool(const GFileSystemSpec& item)> TLeaveOut;
    // Copies the tree to the new folder dst, but for what leaveOut (when
    // set) leaves out; pfnStop(pContext) returning true stops the copy with
    // CoreErrorCodes::kStopped.
    static TUInt32 OSCopyDirectory(const GFileSystemSpec& src, const GFileSystemSpec& dst,
                                   bool (*pfnStop)(void*), void* pContext, const TLeaveOut& leaveOut = TLeaveOut());
};
