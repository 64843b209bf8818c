#pragma once

// GDurableFile: the one way the system writes a file into place.
//
// The new content goes to a temporary file in the target's folder, named
// "._cvtmp-<target name>-<random>" (a sidecar-like name, so folder walks do
// not show it), created O_CREAT|O_EXCL|O_NOFOLLOW with mode 0600 and locked
// (flock) for as long as it is written. Commit checks the file's fsync,
// renames it over the target (or, with kNoReplace, onto a free name only)
// and syncs the folder, so after a crash or a kill the target holds either
// its old or its new complete content, never a torn one. Every write, the
// sync, the close (before the rename) and the rename are checked; on any
// failure the temporary is removed and the code returned, the target untouched
// unless the rename already happened (then only the folder sync failed).
//
// A temporary whose lock nobody holds belongs to a writer that died:
// Create removes those of the same target name first (a look through the
// folder, which CreateAt, for writers of many files in one folder, leaves
// out), and the owner of a folder removes all of them with
// RemoveStaleTemporaries when it starts.
//
// The target may be missing, a file or a link (the link is replaced, never
// followed); a folder there gives kFileOrDirectoryAlreadyExists and anything
// else (a device, a pipe, a socket) kInvalidPath, before anything is written.
//
// Codes: GFileSystem::kDirectoryFull (no space, quota), kFileIsLocked (no
// permission), kReadOnlyFileSystem, kDirectoryNotFound (no such folder),
// kFileOrDirectoryAlreadyExists (kNoReplace and the name is taken),
// CoreErrorCodes::kError for other failures (I/O errors among them). Logged
// under "FileSystem". One object serves one file on one thread at a time.

#include <string>
#include <vector>

#include "GFileSystemSpec.h"
#include "GTypes.h"

class GDurableFile
{
public:
    enum EPlacement
    {
        kReplace,  // an existing target is replaced in one rename
        kNoReplace // an existing target is never replaced
    };

    enum ESync
    {
        kSyncAlways,       // the file and its folder are synced
        kSyncWhenReplacing, // only when a file is replaced: for bulk writers
                            // (extraction) whose new files lose nothing on a
                            // crash, as their source is still there
        kSyncNever,         // never: for files made again at each start (a
                            // generated page), where only the rename's
                            // all-or-nothing matters
        kSyncDataOnly       // the file's data (fdatasync), not the folder: for
                            // files others read whose previous complete
                            // content is fine after a crash, but an empty or
                            // cut-off new one is not (file systems that
                            // allocate late can leave one behind the rename)
    };

    GDurableFile();
    GDurableFile(const GDurableFile&) = delete;
    GDurableFile& operator=(const GDurableFile&) = delete;
    // Discards a temporary that was not committed.
    ~GDurableFile();

    // Starts new content for target; its folder must exist. A file started
    // before and not committed is discarded first.
    TUInt32 Create(const GFileSystemSpec& target);
    // The same for the name strName inside the folder open as nFolderFd (for
    // writers that reach their folder without following links), without the
    // look for stale temporaries; the descriptor is duplicated, the caller
    // keeps its own.
    TUInt32 CreateAt(int nFolderFd, const std::string& strName);

    // The temporary's descriptor, open for writing (and reading), or -1.
    int GetDescriptor() const { return mFd; }
    // Writes all bytes at the current position, retrying short writes.
    TUInt32 Write(const void* pBytes, size_t nCount);
    // Syncs, puts the file in place and syncs the folder (see above). The
    // object is then empty again.
    TUInt32 Commit(EPlacement ePlacement = kReplace, ESync eSync = kSyncAlways);
    // Removes the temporary; the target is left as it was.
    void Discard();
    // The OS error (errno) of the last call that failed, EISDIR for a folder
    // at the target; 0 when none failed since Create. For messages.
    int GetLastErrno() const { return mLastErrno; }

    // Writes the bytes as the whole new content of target (Create, Write,
    // Commit). pnOsError, when given, receives the OS error of a failure
    // (GetLastErrno), 0 on success.
    static TUInt32 WriteFile(const GFileSystemSpec& target, const std::string& strBytes,
                             EPlacement ePlacement = kReplace, int* pnOsError = nullptr,
                             ESync eSync = kSyncAlways);
    static TUInt32 WriteFile(const GFileSystemSpec& target, const std::vector<TByte>& vBytes,
                             EPlacement ePlacement = kReplace, int* pnOsError = nullptr,
                             ESync eSync = kSyncAlways);

    // Whether a file name is that of a temporary of this class.
    static bool IsTemporaryName(const std::string& strName);
    // Removes the temporaries in the folder whose writers are gone (nobody
    // holds their lock); those still being written stay. 0 also when the
    // folder does not exist.
    static TUInt32 RemoveStaleTemporaries(const GFileSystemSpec& folder);

private:
    TUInt32 CreateInFolder(const std::string& strName);
    static TUInt32 WriteBytes(const GFileSystemSpec& target, const void* pBytes, size_t nCount,
                              EPlacement ePlacement, int* pnOsError, ESync eSync);

    int mFolderFd;
    int mFd;
    int mLastErrno = 0;
    std::string mTempName;
    std::string mTargetName;
};
