#pragma once

// GZipDirectory packs a folder into a new zip archive and unpacks such an
// archive into an existing folder.
//
// Layout (a stored format: the vault archive and the font upload use it):
// one entry per item below the source folder, under its relative path ("/"
// separated, folders ending in "/"), in walk order; ".DS_Store" files are
// left out. A file with a non-empty resource fork gets, right after its own
// entry, an entry "__MACOSX/<folder>/._<name>" holding an AppleDouble file
// (RFC 1740) with its resource fork and Finder information, read from and
// restored onto the AppleDouble sidecar store (GAppleDoubleStore). Entries
// use deflate; zip64 end records are written where the entry count needs
// them, so archives may pass 65,535 entries. minizip's reader takes no size
// or place from a large-file (zip64) field, so an archive it could not read
// back is never written: a folder holding a file of 4 GiB or more, or whose
// entries would come to 4 GiB or more together, is refused before anything
// is written (CheckFitsArchive).
//
// Extraction treats the archive as untrusted. The archive is opened once,
// without waiting at a pipe, and read only when that descriptor is of a
// regular file. Before anything is written every entry is checked: a name
// that is absolute, holds a ".." component, a NUL byte or is 4096 bytes or
// longer, an entry marked as a symbolic link, device, pipe or socket, more
// entries than the entry cap, or more declared bytes than the size cap
// refuse the whole archive with CoreErrorCodes::kError. minizip's reader
// takes no size or place from a large-file (zip64) field (entries of 4 GiB
// or more, or starting 4 GiB or more in): such an entry is refused in words
// naming it (GetRefusalReason), its size before anything is written, its
// place once its data is not found.
// Files are then created inside the destination only, through folders opened
// without following links, as temporaries (O_EXCL|O_NOFOLLOW, mode 0600;
// folders 0700) renamed into place once complete with the declared size and
// checksum; an existing file at an entry's path is replaced only then, a
// link there is replaced, never followed. Data is streamed in chunks and the bytes actually
// inflated are counted against the size cap too. Of an AppleDouble entry only
// the resource fork and the Finder information are applied: permissions and
// access-control lists from an archive are never applied.
//
// Compress writes the archive to a temporary beside destFile (GDurableFile),
// checks every write of minizip's and the final close itself, reads the
// finished central directory back, and only then syncs it and renames it
// into place: a failed, stopped or killed Compress leaves no archive (and
// CompressReplacing leaves the old one) under the name.
//
// Compress and Extract need a thread object (GThread::GetCurrentThreadObject)
// and check GThread::ShouldContinueRunning before each item; a stop ends them
// with CoreErrorCodes::kStopped, keeping what was already extracted. One object serves
// one call at a time; separate objects may work on separate threads. Logs go
// to "Miscellaneous" (OS error numbers mapped to file-system codes to
// "FileSystem").

#include <minizip/unzip.h>
#include <minizip/zip.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "GFileSystem.h"
#include "GFileSystemSpec.h"
#include "GTypes.h"

class GZipDirectory
{
public:
    // Caps for archives from elsewhere. A vault of 100,000 fonts has a few
    // hundred thousand entries and tens of GiB; a zip bomb has far more.
    static constexpr TUInt64 kDefaultMaxExtractedBytes = 64ULL * 1024 * 1024 * 1024;
    static constexpr TUInt64 kDefaultMaxEntryCount = 2000000;
    // An AppleDouble entry is parsed in memory. Resource-fork offsets are 24
    // bits, so a real fork stays below 16 MiB; the rest is room for the
    // header and other entries.
    static constexpr TUInt64 kMaxAppleDoubleSize = 32ULL * 1024 * 1024;
    // Entry names are read into a buffer of this size (terminator included).
    static constexpr TUInt32 kMaxEntryNameSize = 4096;

    GZipDirectory();
    GZipDirectory(const GZipDirectory&) = delete;
    GZipDirectory& operator=(const GZipDirectory&) = delete;
    ~GZipDirectory();

    // Whether Compress can write sourceDirectory as an archive Extract reads
    // back: no file of 4 GiB or more, and the entries, at deflate's worst
    // case with their records, ending below 4 GiB. GFile::kFileTooLarge
    // otherwise, GetRefusalReason naming the file that does not fit. It only
    // reads sizes, so a caller may ask before it prepares the folder; what
    // leaveOut (when set) leaves out is not counted, and a file sizeOf (when
    // set) gives a size for is counted at that size, for a caller that
    // prepares the folder without it or writes it anew.
    using TSizeOf = std::function<bool(const GFileSystemSpec& file, TUInt64& nSize)>;
    TUInt32 CheckFitsArchive(const GFileSystemSpec& sourceDirectory,
                             const GFileSystem::TLeaveOut& leaveOut = GFileSystem::TLeaveOut(),
                             const TSizeOf& sizeOf = TSizeOf());
    // The bytes (data and resource forks) of the items the last
    // CheckFitsArchive that passed counted: what a copy of them takes.
    TUInt64 GetCheckedBytes() const { return mCheckedBytes; }

    // Writes the new archive destFile holding sourceDirectory. The source
    // must be a folder and destFile's folder must exist (kDirectoryNotFound);
    // an existing destFile is never replaced (kFileOrDirectoryAlreadyExists).
    // A source CheckFitsArchive refuses, or one that grows past it while it
    // is written, fails as it does, leaving no archive.
    TUInt32 Compress(const GFileSystemSpec& sourceDirectory, const GFileSystemSpec& destFile);
    // The same, but an existing destFile (a file) is replaced in one rename
    // once the new archive is complete; until then it stays as it was.
    TUInt32 CompressReplacing(const GFileSystemSpec& sourceDirectory, const GFileSystemSpec& destFile);

    // Unpacks the archive into the existing folder destFolder, restoring
    // resource forks, Finder information and entry times; the staging folder
    // "__MACOSX" of the destination is deleted at the end. A refused archive
    // leaves the destination untouched; a failure while extracting leaves the
    // entries already written. A file that does not open as a zip archive
    // (no readable end of central directory: a cut file) gives
    // CoreErrorCodes::kNullPointer; one this user may not read
    // GFileSystem::kFileIsLocked.
    TUInt32 Extract(const GFileSystemSpec& zippedFile, const GFileSystemSpec& destFolder);
    // Why the last Extract refused an entry of the archive, for the user
    // ("the entry '../x' is refused: '..' component"), or the last Compress
    // or CheckFitsArchive a file; empty when it did not.
    const std::string& GetRefusalReason() const;

    // bHasFolder tells whether the archive holds a folder entry whose name
    // without its one trailing "/" equals folderName (a backslash counts as
    // "/" in both). bHasFolder is false after any failure; the archive's
    // open fails as Extract's does.
    TUInt32 HasFolder(const GFileSystemSpec& zipFile, const std::string& folderName, bool& bHasFolder);

    // nBytes: what Extract would write of the archive's data, the sum of its
    // entries' uncompressed sizes as its central directory declares them.
    // The entries are checked as Extract checks them before it writes (the
    // caps, names and kinds): one it refuses fails here the same way,
    // GetRefusalReason naming it; nBytes is then 0. Nothing is written.
    TUInt32 GetExtractedSize(const GFileSystemSpec& zipFile, TUInt64& nBytes);

    // Replaces the caps Extract applies (the defaults above).
    void SetExtractionLimits(TUInt64 nMaxExtractedBytes, TUInt64 nMaxEntryCount);

    // ---- Steps of the operations above ----------------------------------------
    // zf and uf are minizip's writing and reading handles; null when not open.
    // OpenZipFile starts the new archive's temporary beside destFile; the
    // archive is put in place by Compress once closed and checked.
    TUInt32 OpenZipFile(const GFileSystemSpec& destFile, void*& zf);
    // Adds the item's entry, or with bResourceFork its AppleDouble entry.
    TUInt32 AddFileToZip(const GFileSystemSpec& baseFolder, const GFileSystemSpec& fileSpec,
                         bool bResourceFork, void*& zf);
    // A null handle is success; on success the handle becomes null. Any
    // write that failed since OpenZipFile fails the close.
    TUInt32 CloseZipFile(void*& zf);
    // Extracts the reader's current entry into destFolder (checked as above).
    TUInt32 ExtractFile(const GFileSystemSpec& destFolder, void*& uf);

    // ---- Operating-system half ------------------------------------------------
    // Sets zi's date fields from the local time of the item's modification time.
    TUInt32 OSGetZipFileTime(const GFileSystemSpec& fileSpec, zip_fileinfo& zi);
    // Sets the access and modification times of outputFile (not following a
    // final link) from the entry's local date.
    TUInt32 OSSetZipFileTime(const GFileSystemSpec& outputFile, const unz_file_info64& file_info);
    // The AppleDouble image of the item's sidecar (resource fork, Finder
    // information and any other entries it holds).
    TUInt32 OSReadResourceForkAsAppleDouble(const GFileSystemSpec& fileSpec, std::vector<TByte>& vOutBytes);
    // Applies the resource fork and Finder information of the AppleDouble
    // file outputFile to realOutputFile, then removes outputFile.
    TUInt32 OSUnPackAppleDouble(const GFileSystemSpec& outputFile, const GFileSystemSpec& realOutputFile);

private:
    struct SEntryName;
    // The archive being written: its temporary file and minizip's stream.
    struct SArchiveOutput;
    // The archive being read: its descriptor and minizip's stream over it.
    struct SArchiveInput;

    TUInt32 CompressInto(const GFileSystemSpec& sourceDirectory, const GFileSystemSpec& destFile, bool bReplace);

    // Opens the archive for reading into mpInput and uf. uf stays null for an
    // archive without entries. A name that is no regular file gives
    // GFileSystem::kInvalidPath, one this user may not read
    // GFileSystem::kFileIsLocked, a file that holds no zip
    // CoreErrorCodes::kNullPointer.
    TUInt32 OpenArchive(const GFileSystemSpec& zipFile, void*& uf);
    // Logs and keeps the reason; CoreErrorCodes::kError.
    TUInt32 RefuseEntry(const char* reason, const std::string& name);
    // Logs and keeps why the file at path does not fit an archive (bAlone:
    // by its own size); GFile::kFileTooLarge.
    TUInt32 RefuseArchive(const std::string& path, bool bAlone);
    // CheckFitsArchive over the walk of sourceDirectory already made.
    TUInt32 CheckItemsFitArchive(const GFileSystemSpec& sourceDirectory, const std::vector<GFileSystemSpec>& fileSpecs,
                                 const TSizeOf& sizeOf = TSizeOf());
    // Reads the current entry's record and checked name.
    TUInt32 ReadEntry(void* uf, unz_file_info64& fileInfo, SEntryName& name);
    // Every entry of the archive is acceptable and the caps hold;
    // nDeclaredBytes: the sum of the entries' uncompressed sizes.
    TUInt32 CheckArchive(void* uf, TUInt64& nDeclaredBytes);
    // Streams the current entry's data into the new file at the components
    // below destFolder.
    TUInt32 OSWriteEntryData(const GFileSystemSpec& destFolder, const std::vector<std::string>& vComponents,
                             void* uf);
    // Opens (bCreate: making missing ones 0700) the first nCount components
    // below destFolder as folders without following links; outFd is then open.
    static TUInt32 OSOpenConfinedFolder(const GFileSystemSpec& destFolder,
                                        const std::vector<std::string>& vComponents, size_t nCount,
                                        bool bCreate, int& outFd);
    // Whether the components name an existing file or folder below destFolder
    // reached without links.
    static TUInt32 OSCheckConfinedItem(const GFileSystemSpec& destFolder,
                                       const std::vector<std::string>& vComponents);
    // Deletes destFolder's "__MACOSX" folder when it is a real folder.
    static TUInt32 OSDeleteStagingFolder(const GFileSystemSpec& destFolder);

    // The buffer that entry data passes through, one for all entries.
    std::vector<TByte>& StreamBuffer();

    std::unique_ptr<SArchiveOutput> mpOutput;
    std::unique_ptr<SArchiveInput> mpInput;
    TUInt64 mnMaxExtractedBytes;
    TUInt64 mnMaxEntryCount;
    TUInt64 mnExtractedBytes;
    std::string mRefusalReason;
    TUInt64 mCheckedBytes = 0;
    std::vector<TByte> mvStreamBuffer;
};
