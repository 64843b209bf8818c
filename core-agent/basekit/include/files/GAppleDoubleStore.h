#pragma once

// GAppleDoubleStore: resource forks and Finder information on Linux.
//
// Linux file systems have no resource fork, and extended attributes cannot
// hold a real one (ext4 refuses values over about 4 KB). So the fork and the
// Finder information of an item "<folder>/<name>" live in an AppleDouble
// file "<folder>/._<name>" beside it, the format macOS itself writes on
// foreign volumes: a big-endian header (magic 0x00051607, version
// 0x00020000, 16 filler bytes, entry count) and a table of entries (id,
// offset, length). Entry 9 is the Finder information (32 bytes, of which
// the first 16 are the Finder info proper), entry 2 the resource fork.
//
// The store writes sidecars in one canonical layout in which the resource
// fork is the last entry, so positioned writes and size changes of the fork
// work in place. A sidecar written elsewhere (any valid layout) is read as
// it is and rewritten to the canonical layout before the first in-place
// change. Sidecars from outside are untrusted: every offset and length is
// checked against the file's size and a bad sidecar gives an error, never a
// crash; so does one that is no regular file (a FIFO, a device), which is
// never waited on or read. Whole rewrites go through a temporary file and a rename, so a
// reader never sees half a sidecar.
//
// All operations are static and keep no state; the item must exist (a file
// or a folder; a missing item gives GFileSystem::kFileNotFound). An item
// without a sidecar has an empty resource fork and zero Finder information.
// Concurrent changes of one item from several threads are not coordinated,
// as for any file. Everything logs under "FileSystem".

#include <string>
#include <vector>

#include "GFileSystemSpec.h"
#include "GTypes.h"

class GAppleDoubleStore
{
public:
    static const TUInt32 kMagic = 0x00051607;
    static const TUInt32 kVersion = 0x00020000;
    static const TUInt32 kEntryResourceFork = 2;
    static const TUInt32 kEntryFinderInfo = 9;
    // Bytes of the Finder information entry as macOS writes it (FInfo plus FXInfo).
    static const size_t kFinderInfoEntrySize = 32;
    // A sidecar with more entries than this is refused as damaged; macOS
    // writes two or three.
    static const TUInt32 kMaxEntries = 64;

    GAppleDoubleStore() = delete;

    // "<folder>/._<name>" for "<folder>/<name>"; the empty value for the
    // empty value or the root.
    static GFileSystemSpec GetSidecarSpec(const GFileSystemSpec& item);
    // Whether a file name is that of a sidecar ("._" and at least one more byte).
    static bool IsSidecarName(const std::string& strName);
    // Whether a sidecar file exists beside the item.
    static bool HasSidecar(const GFileSystemSpec& item);

    // ---- Resource fork ---------------------------------------------------------
    // 0 when there is no sidecar or it holds no fork.
    static TUInt32 GetResourceForkSize(const GFileSystemSpec& item, TUInt64& nSize);
    // The whole fork (empty when none).
    static TUInt32 ReadResourceFork(const GFileSystemSpec& item, std::vector<TByte>& vBytes);
    // At most nCount bytes from nOffset; fewer (or none) at the end.
    static TUInt32 ReadResourceFork(const GFileSystemSpec& item, TUInt64 nOffset, TUInt64 nCount,
                                    std::vector<TByte>& vBytes);
    // Replaces the whole fork (an empty vector leaves an empty fork).
    static TUInt32 WriteResourceFork(const GFileSystemSpec& item, const std::vector<TByte>& vBytes);
    // Writes nCount bytes at nOffset, extending the fork (zero-filled) as
    // needed; nCount 0 writes nothing.
    static TUInt32 WriteResourceFork(const GFileSystemSpec& item, TUInt64 nOffset,
                                     const TByte* pBytes, TUInt64 nCount);
    // Truncates or extends (with zero bytes) the fork.
    static TUInt32 SetResourceForkSize(const GFileSystemSpec& item, TUInt64 nSize);
    // Makes sure a sidecar with a (possibly empty) fork entry exists.
    static TUInt32 CreateResourceFork(const GFileSystemSpec& item);

    // ---- Finder information ----------------------------------------------------
    // Sets vFinderInfo to the 16 bytes of Finder information (zeros when none).
    static TUInt32 ReadFinderInfo(const GFileSystemSpec& item, std::vector<TByte>& vFinderInfo);
    // vFinderInfo must hold exactly 16 bytes (CoreErrorCodes::kInvalidParam).
    static TUInt32 WriteFinderInfo(const GFileSystemSpec& item, const std::vector<TByte>& vFinderInfo);

    // ---- Carrying the sidecar with its item -----------------------------------
    // Removes the item's sidecar; 0 when there is none.
    static TUInt32 DeleteSidecar(const GFileSystemSpec& item);
    // Moves the sidecar of src to that of dst without replacing anything
    // (kFileOrDirectoryAlreadyExists); copies then deletes across file
    // systems. 0 when src has no sidecar. src need not exist any more.
    static TUInt32 MoveSidecar(const GFileSystemSpec& src, const GFileSystemSpec& dst);
    // Copies the sidecar of src to that of dst, never replacing one; 0 when
    // src has none.
    static TUInt32 CopySidecar(const GFileSystemSpec& src, const GFileSystemSpec& dst);

    // ---- The format itself (for AppleSingle and zip users) --------------------
    // One entry of an AppleDouble (or AppleSingle) byte string.
    struct SEntry
    {
        TUInt32 nID;
        std::vector<TByte> vData;
    };
    // Parses an AppleDouble (nMagic kMagic) or AppleSingle (0x00051600)
    // image, checking every bound; CoreErrorCodes::kError when damaged.
    static TUInt32 ParseImage(const std::vector<TByte>& vImage, TUInt32 nExpectedMagic,
                              std::vector<SEntry>& vEntries);
    // The canonical image of the entries: Finder information first, the
    // resource fork last, the others in between in the given order.
    static std::vector<TByte> BuildImage(const std::vector<SEntry>& vEntries, TUInt32 nMagic);
};
