/*
 * Supplies the POSIX half of zipping and unzipping: it opens files, lets minizip work on
 * descriptors, checks finished archives and puts extracted entries on disk. minizip is handed an
 * SArchiveStream as its "path", and its reads, writes and seeks act on the position kept in that
 * struct, not on the descriptor's own offset. A finished archive with more than 65,535 entries may
 * need AddZip64EndRecords before VerifyArchive, which compares the count it reads back. Extraction
 * walks one path component at a time from an open folder, following no link below the destination,
 * and commits an entry's temporary only after its size and checksum were checked.
 */
#include "GZipDirectory.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

#include "CoreErrorCodes.h"
#include "GAppleDoubleStore.h"
#include "GCheck.h"
#include "GDurableFile.h"
#include "GFile.h"
#include "GFileSystem.h"
#include "GZipDirectoryInternal.h"

namespace {
const char* const kLogId = "Miscellaneous";
const char* const kFileSystemLogID = "FileSystem";
const GLogger::LoggingLevel kLevel = GLogger::kLoggingLevel_Error;

// Logs an OS failure: mapped codes under "FileSystem", the rest here.
TUInt32 ReportErrno(int error, const char* what)
{
    // ENOMEM, EACCES and ENOSPC have codes of their own and log under "FileSystem". EIO, for
    // example, becomes kError and logs under "Miscellaneous".
    const TUInt32 code = GZipDirectoryInternal::MapErrno(error);
    GLogger::GetSharedInstance().LogError(code == CoreErrorCodes::kError ? kLogId : kFileSystemLogID,
                                          "%s failed: %s", what, std::strerror(error));
    return code;
}

// One refusal shared by the folder walk and the check of the last item; it names the component so
// that the log shows where the path stopped being acceptable.
TUInt32 ReportLinkOrNonFolder(const std::string& component)
{
    GLogger::GetSharedInstance().LogError(kLogId, "Zip entry path goes through '%s', which is a link or no folder",
                                          component.c_str());
    return CoreErrorCodes::kError;
}

// There is no O_NOFOLLOW here, so the destination folder itself may be reached through a link. The
// ban on links begins with the components below it.
TUInt32 OpenFolder(const GFileSystemSpec& folder, GScopedFd& fd)
{
    fd.Reset(::open(folder.GetFullPath().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.Get() < 0)
        return ReportErrno(errno, "open destination folder");
    return 0;
}

} // namespace

namespace GZipDirectoryInternal {

// Every number outside the three cases gives kError, 0 included, so this is for use after a
// failure and never yields success.
TUInt32 MapErrno(int error)
{
    switch (error)
    {
    case ENOMEM:
        return CoreErrorCodes::kOutOfMemory;
    case EACCES:
        return GFileSystem::kFileIsLocked;
    case ENOSPC:
        return GFileSystem::kDirectoryFull;
    default:
        return CoreErrorCodes::kError;
    }
}

// The size comes from the open descriptor, so it belongs to the file that will be read even if the
// path is replaced meanwhile. A missing file returns kFileNotFound without a log line; other
// failures are logged. nSize is set only on success.
TUInt32 OpenForReading(const GFileSystemSpec& fileSpec, GScopedFd& fd, TUInt64& nSize)
{
    fd.Reset(::open(fileSpec.GetFullPath().c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.Get() < 0)
        return errno == ENOENT ? GFileSystem::kFileNotFound : ReportErrno(errno, "open");
    struct stat st;
    if (::fstat(fd.Get(), &st) != 0)
        return ReportErrno(errno, "fstat");
    nSize = static_cast<TUInt64>(st.st_size);
    return 0;
}

TUInt32 OpenArchiveForReading(const GFileSystemSpec& fileSpec, GScopedFd& fd)
{
    struct stat st;
    const int error = OpenRegularFile(fileSpec.GetFullPath(), O_RDONLY | O_NOCTTY, fd, st);
    // No file holds no zip either.
    if (error == ENOENT)
        return CoreErrorCodes::kNullPointer;
    // ENOTSUP stands for an item that exists but is no regular file, which is why it gets its own
    // message and code instead of going through MapErrno.
    if (error == ENOTSUP)
    {
        GLogger::GetSharedInstance().LogError(kLogId, "The archive '%s' is no regular file",
                                              fileSpec.GetFullPath().c_str());
        return GFileSystem::kInvalidPath;
    }
    if (error != 0)
        return ReportErrno(error, "open archive");
    // Reads of a regular file do not block anyway; the flag goes so that the
    // descriptor is an ordinary one.
    const int flags = ::fcntl(fd.Get(), F_GETFL);
    // The flags are read first and written back without O_NONBLOCK, so the other status flags keep
    // their values.
    if (flags < 0 || ::fcntl(fd.Get(), F_SETFL, flags & ~O_NONBLOCK) != 0)
        return ReportErrno(errno, "fcntl archive");
    return 0;
}

bool IsEmptyZipArchive(int fd)
{
    struct stat st;
    // End record (22 bytes) plus at most a 64 KiB comment.
    const TUInt64 kEndRecordSize = 22;
    if (::fstat(fd, &st) != 0)
        return false;
    const TUInt64 nSize = static_cast<TUInt64>(st.st_size);
    // The comment length is a 16-bit field, so an archive without entries has between 22 and
    // 65,557 bytes. Anything else is ruled out before a byte is read.
    if (nSize < kEndRecordSize || nSize > kEndRecordSize + 0xFFFF)
        return false;
    TByte record[kEndRecordSize];
    if (::pread(fd, record, sizeof(record), 0) != static_cast<ssize_t>(sizeof(record)))
        return false;
    static const TByte kSignature[4] = {'P', 'K', 5, 6};
    if (std::memcmp(record, kSignature, sizeof(kSignature)) != 0)
        return false;
    // Bytes 4 to 19 hold the disk numbers, the entry counts and the size and offset of the central
    // directory. All of them are zero when the end record stands alone at offset 0.
    for (size_t i = 4; i < 20; ++i)
        if (record[i] != 0)
            return false;
    // The comment length is stored low byte first: bytes 5 and 1 mean 5 + 256 = 261, so the file
    // must have exactly 283 bytes. Extra or missing bytes make the answer false.
    return nSize == kEndRecordSize + (record[20] | (record[21] << 8));
}

namespace {
// Signatures are written as the numbers GetLE yields: the file bytes 50 4B 05 06 read low byte
// first are 0x06054b50.
const TUInt32 kEndRecordSignature = 0x06054b50;
const TUInt32 kZip64EndRecordSignature = 0x06064b50;
const TUInt32 kZip64LocatorSignature = 0x07064b50;
const size_t kEndRecordSize = 22;
const size_t kZip64LocatorSize = 20;

// Starts at the highest byte and shifts down to the lowest, so the result does not depend on the
// machine's byte order: the bytes 34 12 give 0x1234. n may be at most 8, or the upper bytes are
// shifted out.
TUInt64 GetLE(const TByte* p, size_t n)
{
    TUInt64 value = 0;
    for (size_t i = n; i > 0; --i)
        value = (value << 8) | p[i - 1];
    return value;
}

// The counterpart of GetLE: 44 in 8 bytes becomes 2C followed by seven zero bytes. n may be at
// most 8, because a shift by 64 bits is undefined.
void PutLE(std::vector<TByte>& out, TUInt64 value, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        out.push_back(static_cast<TByte>(value >> (8 * i)));
}
} // namespace

TUInt32 AddZip64EndRecords(int fd, TUInt64 nEntries)
{
    // Up to 65,534 entries the classic count is exact. The limit is "less than" because 0xFFFF
    // itself is also the marker that sends readers to the zip64 record.
    if (nEntries < 0xFFFF)
        return 0;
    struct stat st;
    if (::fstat(fd, &st) != 0)
        return ReportErrno(errno, "fstat");
    const TUInt64 nSize = static_cast<TUInt64>(st.st_size);
    // CHK_COND is given the condition that means failure, CHK_TRUE the one that means success.
    // Here a file under 42 bytes has no room for the tail read next, and the subtraction below
    // would wrap.
    CHK_COND(kLevel, kLogId, nSize < kEndRecordSize + kZip64LocatorSize, CoreErrorCodes::kError);

    // The archive was written without a comment, so its end record is last.
    TByte tail[kZip64LocatorSize + kEndRecordSize];
    CHK_COND(kLevel, kLogId, ::pread(fd, tail, sizeof(tail), static_cast<off_t>(nSize - sizeof(tail))) !=
                                 static_cast<ssize_t>(sizeof(tail)),
             CoreErrorCodes::kError);
    const TByte* end = tail + kZip64LocatorSize;
    // Offset 20 is the comment length. It must be 0, or the last 22 bytes of the file would not be
    // the end record.
    CHK_COND(kLevel, kLogId, GetLE(end, 4) != kEndRecordSignature || GetLE(end + 20, 2) != 0, CoreErrorCodes::kError);
    if (GetLE(tail, 4) == kZip64LocatorSignature)
        return 0; // minizip wrote them itself

    const TUInt64 nCentralSize = GetLE(end + 12, 4);
    const TUInt64 nCentralOffset = GetLE(end + 16, 4);
    const TUInt64 nEndOffset = nSize - kEndRecordSize;
    // The central directory has to end exactly where the end record begins: offset 1000 and size
    // 500 require the end record at 1500. If the numbers disagree, the archive is left untouched,
    // since they are about to be copied into the new record.
    CHK_COND(kLevel, kLogId, nCentralOffset + nCentralSize != nEndOffset, CoreErrorCodes::kError);

    std::vector<TByte> records;
    PutLE(records, kZip64EndRecordSignature, 4);
    // The zip64 record has 56 bytes, and this field leaves out the signature and itself: 56 - 4 -
    // 8 = 44, the sum of the fields from here to the central directory's offset.
    PutLE(records, 44, 8); // size of the rest of the record
    PutLE(records, 45, 2); // made by: zip 4.5
    PutLE(records, 45, 2); // needed: zip 4.5
    // This disk's number and the number of the disk where the central directory starts; both are 0
    // in an archive of one piece.
    PutLE(records, 0, 4);
    PutLE(records, 0, 4);
    // The entries on this disk, then the entries in total, which are equal for a single disk.
    // These carry the true number that the classic record has no room for.
    PutLE(records, nEntries, 8);
    PutLE(records, nEntries, 8);
    PutLE(records, nCentralSize, 8);
    PutLE(records, nCentralOffset, 8);
    // The locator holds the disk of the zip64 record, its offset and the number of disks. The new
    // record takes the place of the old end record, so its offset is nEndOffset.
    PutLE(records, kZip64LocatorSignature, 4);
    PutLE(records, 0, 4);
    PutLE(records, nEndOffset, 8);
    PutLE(records, 1, 4);
    // The old end record follows last, because readers search for it from the end of the file. Its
    // size and offset fields stay as they were; only the two counts at bytes 8 to 11 change.
    records.insert(records.end(), end, end + kEndRecordSize);
    // The classic counts say "see the zip64 record".
    records[records.size() - kEndRecordSize + 8] = 0xFF;
    records[records.size() - kEndRecordSize + 9] = 0xFF;
    records[records.size() - kEndRecordSize + 10] = 0xFF;
    records[records.size() - kEndRecordSize + 11] = 0xFF;

    // One write covers the old 22 bytes with 56 + 20 + 22 = 98 bytes, so the file grows by 76.
    // Nothing was modified before this point, and a short write counts as a failure.
    CHK_COND(kLevel, kLogId, ::pwrite(fd, records.data(), records.size(), static_cast<off_t>(nEndOffset)) !=
                                 static_cast<ssize_t>(records.size()),
             CoreErrorCodes::kError);
    return 0;
}

std::set<std::string> ListSidecarNames(const std::string& folderPath)
{
    std::set<std::string> names;
    if (DIR* dir = ::opendir(folderPath.c_str())) {
        while (const struct dirent* ent = ::readdir(dir))
            if (GAppleDoubleStore::IsSidecarName(ent->d_name))
                names.insert(ent->d_name);
        ::closedir(dir);
    }
    return names;
}

namespace {
// The "path" pointer itself becomes the stream handle that the other functions receive, so the
// SArchiveStream must outlive the minizip handle. The mode is ignored: the descriptor is already
// open, and nothing is created or truncated here.
voidpf OpenArchiveStream(voidpf, const void* stream, int)
{
    return const_cast<void*>(stream);
}

SArchiveStream& StreamOf(voidpf stream)
{
    return *static_cast<SArchiveStream*>(stream);
}

// Returns fewer bytes than asked at the end of the file, which is no error. A failed read returns
// 0 as well, so only the stream's error field tells the two apart.
uLong ReadArchiveStream(voidpf, voidpf stream, void* buffer, uLong size)
{
    SArchiveStream& s = StreamOf(stream);
    ssize_t n;
    do
        n = ::pread(s.fd, buffer, size, static_cast<off_t>(s.position));
    while (n < 0 && errno == EINTR);
    if (n < 0)
    {
        s.error = s.error != 0 ? s.error : errno;
        return 0;
    }
    s.position += static_cast<TUInt64>(n);
    return static_cast<uLong>(n);
}

// Goes on after a partial write: if 60 of 100 bytes are taken, the next round writes 40 at a
// position 60 further. A result below size means failure.
uLong WriteArchiveStream(voidpf, voidpf stream, const void* buffer, uLong size)
{
    SArchiveStream& s = StreamOf(stream);
    const TByte* p = static_cast<const TByte*>(buffer);
    uLong done = 0;
    while (done < size)
    {
        const ssize_t n = ::pwrite(s.fd, p + done, size - done, static_cast<off_t>(s.position));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
        {
            // The first error is kept, as later ones are often just its consequences. A write of 0
            // bytes sets no errno, so EIO stands in and the loop cannot spin forever.
            s.error = s.error != 0 ? s.error : (n < 0 ? errno : EIO);
            break;
        }
        done += static_cast<uLong>(n);
        s.position += static_cast<TUInt64>(n);
    }
    return done;
}

ZPOS64_T TellArchiveStream(voidpf, voidpf stream)
{
    return StreamOf(stream).position;
}

// Only moves the position in the struct, with no check against the file size. It returns 0 for
// success, not the new position.
long SeekArchiveStream(voidpf, voidpf stream, ZPOS64_T offset, int origin)
{
    SArchiveStream& s = StreamOf(stream);
    switch (origin)
    {
    case ZLIB_FILEFUNC_SEEK_SET:
        s.position = offset;
        return 0;
    // The offset is unsigned and the addition wraps, so a negative distance converted to 64 bits
    // still moves the position back.
    case ZLIB_FILEFUNC_SEEK_CUR:
        s.position += offset;
        return 0;
    case ZLIB_FILEFUNC_SEEK_END:
    {
        // The size is asked for at every such seek, so bytes written since the last one count.
        // With 1000 bytes in the file, offset 0 sets the position to 1000.
        struct stat st;
        if (::fstat(s.fd, &st) != 0)
        {
            s.error = s.error != 0 ? s.error : errno;
            return -1;
        }
        s.position = static_cast<TUInt64>(st.st_size) + offset;
        return 0;
    }
    default:
        return -1;
    }
}

// The descriptor belongs to whoever opened the stream, not to minizip.
int CloseArchiveStream(voidpf, voidpf)
{
    return 0;
}

// The value is sticky: a later successful call does not clear it, so a check after the last
// operation still sees an early failure.
int ArchiveStreamError(voidpf, voidpf stream)
{
    return StreamOf(stream).error;
}
} // namespace

zlib_filefunc64_def ArchiveStreamFunctions()
{
    zlib_filefunc64_def functions;
    functions.zopen64_file = OpenArchiveStream;
    functions.zread_file = ReadArchiveStream;
    functions.zwrite_file = WriteArchiveStream;
    functions.ztell64_file = TellArchiveStream;
    functions.zseek64_file = SeekArchiveStream;
    functions.zclose_file = CloseArchiveStream;
    functions.zerror_file = ArchiveStreamError;
    // The functions take their state from the stream argument and ignore this one, so one table
    // can serve several archives.
    functions.opaque = nullptr;
    return functions;
}

TUInt32 VerifyArchive(int fd, TUInt64 nEntries)
{
    // A new stream starts at position 0, wherever the one that wrote the archive stopped.
    SArchiveStream stream;
    stream.fd = fd;
    zlib_filefunc64_def functions = ArchiveStreamFunctions();
    unzFile uf = unzOpen2_64(&stream, &functions);
    if (uf == nullptr)
    {
        // minizip cannot open an archive without entries; such an archive is
        // its end record alone.
        struct stat st;
        TByte record[22];
        static const TByte kSignature[4] = {'P', 'K', 5, 6};
        // An archive without entries passes only when none were expected and the file is exactly
        // the 22-byte end record.
        const bool bEmpty = nEntries == 0 && ::fstat(fd, &st) == 0 && st.st_size == 22 &&
                            ::pread(fd, record, sizeof(record), 0) == 22 &&
                            std::memcmp(record, kSignature, sizeof(kSignature)) == 0;
        CHK_TRUE(kLevel, kLogId, bEmpty, CoreErrorCodes::kError);
        return 0;
    }
    TUInt32 CHK_ERR_VAR = 0;
    unz_global_info64 gi;
    std::memset(&gi, 0, sizeof(gi));
    int error = unzGetGlobalInfo64(uf, &gi);
    // From here on failures leave through CHK_EXIT, so that uf is closed. A count that differs
    // from nEntries, for instance a saturated 65,535 against 70,000, ends here.
    CHK_COND_EXIT(kLevel, kLogId, error != UNZ_OK || gi.number_entry != nEntries, CoreErrorCodes::kError);
    for (ZPOS64_T i = 0; i < gi.number_entry; ++i)
    {
        // Stepping through the whole directory makes minizip parse each central record, so damage
        // behind a correct count is noticed. The entries' data is not inflated.
        error = i == 0 ? unzGoToFirstFile(uf) : unzGoToNextFile(uf);
        CHK_COND_EXIT(kLevel, kLogId, error != UNZ_OK, CoreErrorCodes::kError);
        unz_file_info64 info;
        error = unzGetCurrentFileInfo64(uf, &info, nullptr, 0, nullptr, 0, nullptr, 0);
        CHK_COND_EXIT(kLevel, kLogId, error != UNZ_OK, CoreErrorCodes::kError);
    }
    // A read error reaches minizip merely as a short read, so the stream's own record of it is
    // looked at as well.
    CHK_COND_EXIT(kLevel, kLogId, stream.error != 0, CoreErrorCodes::kError);

CHK_EXIT:
    // This frees minizip's state only. The close function does nothing, so fd stays open for the
    // caller.
    unzClose(uf);
    return CHK_ERR_VAR;
}

// Reads from the descriptor's own offset and advances it, unlike the archive stream functions. The
// vector keeps its size, so only the first nRead bytes are valid, and it must not be empty, or
// nRead would be 0 as at the end of the file.
TUInt32 ReadChunk(int fd, std::vector<TByte>& chunk, ssize_t& nRead)
{
    do
        nRead = ::read(fd, chunk.data(), chunk.size());
    while (nRead < 0 && errno == EINTR);
    if (nRead < 0)
        return ReportErrno(errno, "read");
    return 0;
}

} // namespace GZipDirectoryInternal

// ---- Times -------------------------------------------------------------------

TUInt32 GZipDirectory::OSGetZipFileTime(const GFileSystemSpec& fileSpec, zip_fileinfo& zi)
{
    struct stat s;
    CHK_COND(kLevel, kLogId, stat(fileSpec.GetFullPath().c_str(), &s) != 0, CoreErrorCodes::kError);
    struct tm local;
    const time_t modified = s.st_mtime;
    // Zip dates carry no time zone, so the local time is stored. The fields go over as struct tm
    // has them, with months from 0 and years from 1900: 2024 goes in as 124.
    struct tm* filedate = ::localtime_r(&modified, &local);
    CHK_NULL(kLevel, kLogId, filedate, CoreErrorCodes::kNullPointer);
    zi.tmz_date.tm_sec = static_cast<uInt>(filedate->tm_sec);
    zi.tmz_date.tm_min = static_cast<uInt>(filedate->tm_min);
    zi.tmz_date.tm_hour = static_cast<uInt>(filedate->tm_hour);
    zi.tmz_date.tm_mday = static_cast<uInt>(filedate->tm_mday);
    zi.tmz_date.tm_mon = static_cast<uInt>(filedate->tm_mon);
    zi.tmz_date.tm_year = static_cast<uInt>(filedate->tm_year);
    return 0;
}

TUInt32 GZipDirectory::OSSetZipFileTime(const GFileSystemSpec& outputFile, const unz_file_info64& file_info)
{
    struct tm newdate;
    std::memset(&newdate, 0, sizeof(newdate));
    newdate.tm_sec = static_cast<int>(file_info.tmu_date.tm_sec);
    newdate.tm_min = static_cast<int>(file_info.tmu_date.tm_min);
    newdate.tm_hour = static_cast<int>(file_info.tmu_date.tm_hour);
    newdate.tm_mday = static_cast<int>(file_info.tmu_date.tm_mday);
    newdate.tm_mon = static_cast<int>(file_info.tmu_date.tm_mon);
    const int year = static_cast<int>(file_info.tmu_date.tm_year);
    // minizip's reader gives the full year where struct tm counts from 1900: 2024 becomes 124,
    // while a value such as 124 is taken as already converted.
    newdate.tm_year = year > 1900 ? year - 1900 : year;
    // Lets mktime work out whether daylight saving time applied on that date. A fixed 0 would
    // shift summer times by an hour.
    newdate.tm_isdst = -1;

    struct timespec times[2];
    times[0].tv_sec = ::mktime(&newdate);
    times[0].tv_nsec = 0;
    times[1] = times[0];
    // Access and modification time get the same value. If the output path is a link, the link's
    // own times are set, not those of its target.
    const int result = ::utimensat(AT_FDCWD, outputFile.GetFullPath().c_str(), times, AT_SYMLINK_NOFOLLOW);
    CHK_COND(kLevel, kLogId, result != 0, CoreErrorCodes::kError);
    return 0;
}

// ---- AppleDouble ---------------------------------------------------------------

TUInt32 GZipDirectory::OSReadResourceForkAsAppleDouble(const GFileSystemSpec& fileSpec,
                                                        std::vector<TByte>& vOutBytes)
{
    vOutBytes.clear();
    const GFileSystemSpec sidecar = GAppleDoubleStore::GetSidecarSpec(fileSpec);
    struct stat st;
    // lstat describes the link itself, so a sidecar that is a link fails the regular-file test.
    // The size limit is tested before the whole file is read into memory. A missing sidecar is an
    // error here, so the caller should know that there is one.
    if (::lstat(sidecar.GetFullPath().c_str(), &st) != 0)
        return ReportErrno(errno, "lstat sidecar");
    CHK_COND(kLevel, kLogId, !S_ISREG(st.st_mode) || static_cast<TUInt64>(st.st_size) > kMaxAppleDoubleSize,
             CoreErrorCodes::kError);

    std::vector<TByte> vSidecar;
    CHK_ERR(kLevel, kLogId, GFile::Read(sidecar, vSidecar));
    // Rebuilt rather than copied, so only a well-formed image goes out.
    std::vector<GAppleDoubleStore::SEntry> vEntries;
    CHK_ERR(kLevel, kLogId, GAppleDoubleStore::ParseImage(vSidecar, GAppleDoubleStore::kMagic, vEntries));
    vOutBytes = GAppleDoubleStore::BuildImage(vEntries, GAppleDoubleStore::kMagic);
    return 0;
}

// Applies an extracted AppleDouble file to the file it belongs to, then deletes it. The image is
// parsed completely before anything is written, so a malformed one changes nothing. Deleting comes
// last: if applying fails, the AppleDouble file is still there, though the fork may already have
// been written.
TUInt32 GZipDirectory::OSUnPackAppleDouble(const GFileSystemSpec& outputFile, const GFileSystemSpec& realOutputFile)
{
    struct stat st;
    if (::lstat(outputFile.GetFullPath().c_str(), &st) != 0)
        return ReportErrno(errno, "lstat AppleDouble entry");
    CHK_COND(kLevel, kLogId, !S_ISREG(st.st_mode) || static_cast<TUInt64>(st.st_size) > kMaxAppleDoubleSize,
             CoreErrorCodes::kError);

    std::vector<TByte> vImage;
    CHK_ERR(kLevel, kLogId, GFile::Read(outputFile, vImage));
    std::vector<GAppleDoubleStore::SEntry> vEntries;
    CHK_ERR(kLevel, kLogId, GAppleDoubleStore::ParseImage(vImage, GAppleDoubleStore::kMagic, vEntries));

    // Only the fork and the Finder information are applied; the extended
    // attributes an archive may carry (access-control lists among them) are not.
    for (const GAppleDoubleStore::SEntry& entry : vEntries)
    {
        if (entry.nID == GAppleDoubleStore::kEntryResourceFork && !entry.vData.empty())
        {
            CHK_ERR(kLevel, kLogId, GAppleDoubleStore::WriteResourceFork(realOutputFile, entry.vData));
        }
        else if (entry.nID == GAppleDoubleStore::kEntryFinderInfo &&
                 entry.vData.size() >= GFileSystem::kFinderInfoSize)
        {
            // Only the first kFinderInfoSize bytes count; longer data is cut and shorter data was
            // skipped above.
            const std::vector<TByte> vFinderInfo(entry.vData.begin(),
                                                 entry.vData.begin() + GFileSystem::kFinderInfoSize);
            bool bAnySet = false;
            for (TByte b : vFinderInfo)
                bAnySet = bAnySet || b != 0;
            // All zeros means that no Finder information is set, so nothing is written for it.
            if (bAnySet)
                CHK_ERR(kLevel, kLogId, GAppleDoubleStore::WriteFinderInfo(realOutputFile, vFinderInfo));
        }
    }

    if (::unlink(outputFile.GetFullPath().c_str()) != 0)
    {
        // Saved at once, because the calls behind the macros below may change errno.
        const int error = errno;
        switch (error)
        {
        case EPERM:
        case EIO:
        case EACCES:
        case EFAULT:
        case EBUSY:
            CHK_FAIL(kLevel, kFileSystemLogID, GFileSystem::kFileIsLocked);
            break;
        case EROFS:
            CHK_FAIL(kLevel, kFileSystemLogID, GFileSystem::kReadOnlyFileSystem);
            break;
        case ENOMEM:
            CHK_FAIL(kLevel, kFileSystemLogID, CoreErrorCodes::kOutOfMemory);
            break;
        default:
            CHK_FAIL(kLevel, kLogId, CoreErrorCodes::kError);
            break;
        }
    }
    return 0;
}

// ---- Confined extraction ------------------------------------------------------

TUInt32 GZipDirectory::OSOpenConfinedFolder(const GFileSystemSpec& destFolder,
                                            const std::vector<std::string>& vComponents, size_t nCount, bool bCreate,
                                            int& outFd)
{
    // Stays -1 on every failure. On success the caller owns the descriptor and has to close it.
    outFd = -1;
    GScopedFd fd;
    CHK_ERR(kLevel, kLogId, OpenFolder(destFolder, fd));
    // nCount lets callers stop before the last component, which may be a file. With 0 the result
    // is the destination folder itself.
    for (size_t i = 0; i < nCount && i < vComponents.size(); ++i)
    {
        const char* component = vComponents[i].c_str();
        // An existing name is no error here; whether it is a real folder is decided by the open
        // that follows.
        if (bCreate && ::mkdirat(fd.Get(), component, 0700) != 0 && errno != EEXIST)
            return ReportErrno(errno, "mkdir");
        // O_NOFOLLOW guards only the last name of a path, so each component is opened by itself,
        // relative to the folder just opened. For "a/b/c", b is looked up in the opened a, even if
        // a has been renamed or replaced since. Each component must therefore be a single name
        // without a slash.
        const int next = ::openat(fd.Get(), component, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (next < 0)
        {
            if (errno == ENOENT)
                return GFileSystem::kFileNotFound;
            if (errno == ELOOP || errno == ENOTDIR)
                return ReportLinkOrNonFolder(vComponents[i]);
            return ReportErrno(errno, "open folder");
        }
        fd.Reset(next);
    }
    outFd = fd.Release();
    return 0;
}

// Looks without creating anything: for the components a, b and c.txt it opens a and b, then
// examines c.txt without following it. Only a regular file or a folder passes.
TUInt32 GZipDirectory::OSCheckConfinedItem(const GFileSystemSpec& destFolder,
                                           const std::vector<std::string>& vComponents)
{
    CHK_COND(kLevel, kLogId, vComponents.empty(), CoreErrorCodes::kInvalidParam);
    int rawFd = -1;
    CHK_ERR(kLevel, kLogId, OSOpenConfinedFolder(destFolder, vComponents, vComponents.size() - 1, false, rawFd));
    GScopedFd parent(rawFd);
    struct stat st;
    if (::fstatat(parent.Get(), vComponents.back().c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? GFileSystem::kFileNotFound : ReportErrno(errno, "stat");
    if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode))
        return ReportLinkOrNonFolder(vComponents.back());
    return 0;
}

TUInt32 GZipDirectory::OSWriteEntryData(const GFileSystemSpec& destFolder,
                                        const std::vector<std::string>& vComponents, void* uf)
{
    // With no components, size() - 1 would wrap around and back() would be undefined.
    CHK_COND(kLevel, kLogId, vComponents.empty(), CoreErrorCodes::kInvalidParam);
    int rawFd = -1;
    // Missing parent folders are created first, and they remain if the entry is refused later.
    CHK_ERR(kLevel, kLogId, OSOpenConfinedFolder(destFolder, vComponents, vComponents.size() - 1, true, rawFd));
    GScopedFd parent(rawFd);

    unz_file_info64 fileInfo;
    std::memset(&fileInfo, 0, sizeof(fileInfo));
    int error = unzGetCurrentFileInfo64(uf, &fileInfo, nullptr, 0, nullptr, 0, nullptr, 0);
    CHK_COND(kLevel, kLogId, error != UNZ_OK, CoreErrorCodes::kError);
    std::string name;
    for (const std::string& component : vComponents)
        name += (name.empty() ? "" : "/") + component;

    // The entry goes to a temporary beside its place and replaces what is
    // there (a file, or a link, which is never followed) only once it is
    // complete and its size and checksum are right: a damaged entry leaves
    // the user's file as it was.
    GDurableFile file;
    CHK_ERR(kLevel, kLogId, file.CreateAt(parent.Get(), vComponents.back()));
    // minizip takes no place from a large-file (zip64) field either: it
    // looks for such an entry at the marker's offset and finds no header.
    if (unzOpenCurrentFilePassword(uf, nullptr) != UNZ_OK)
        return RefuseEntry("its data is not where its record places it: the place is written in a large-file "
                           "(zip64) form this reader cannot read, or the archive is damaged",
                           name);

    TUInt32 CHK_ERR_VAR = 0;
    TUInt64 nWritten = 0;
    std::vector<TByte>& chunk = StreamBuffer();
    for (;;)
    {
        error = unzReadCurrentFile(uf, chunk.data(), static_cast<unsigned>(chunk.size()));
        // The entry is open now, so failures in this loop go through CHK_EXIT, which closes it.
        CHK_COND_EXIT(kLevel, kLogId, error < 0, CoreErrorCodes::kError);
        if (error == 0)
            break;
        // Counted as inflated, whatever the entry headers claim.
        const bool bOverSizeCap = static_cast<TUInt64>(error) > mnMaxExtractedBytes - mnExtractedBytes;
        // Comparing with what is left avoids an overflow in a sum. With a limit of 1000 and 900
        // used, a piece of 100 passes and one of 101 fails before it is written.
        CHK_COND_EXIT(kLevel, kLogId, bOverSizeCap, CoreErrorCodes::kError);
        // A member, so the count carries over from entry to entry, while nWritten covers this
        // entry alone.
        mnExtractedBytes += static_cast<TUInt64>(error);
        nWritten += static_cast<TUInt64>(error);
        CHK_ERR_EXIT(kLevel, kLogId, file.Write(chunk.data(), static_cast<size_t>(error)));
    }
    // minizip checks the checksum only when the declared size was reached.
    if (nWritten != fileInfo.uncompressed_size)
    {
        CHK_ERR_VAR = RefuseEntry(("it inflates to " + std::to_string(nWritten) + " bytes where its header says " +
                                   std::to_string(fileInfo.uncompressed_size))
                                      .c_str(),
                                  name);
        goto CHK_EXIT;
    }
    // minizip reports a wrong checksum only when the entry is closed, so this has to come before
    // Commit.
    error = unzCloseCurrentFile(uf);
    CHK_COND(kLevel, kLogId, error != UNZ_OK, CoreErrorCodes::kError);
    // The entry is already closed, so this failure returns directly; going through CHK_EXIT would
    // close it a second time.
    CHK_ERR(kLevel, kLogId, file.Commit(GDurableFile::kReplace, GDurableFile::kSyncWhenReplacing));
    return 0;

CHK_EXIT:
    unzCloseCurrentFile(uf);
    return CHK_ERR_VAR;
}

// Having no "__MACOSX" folder in the destination counts as success, so this can be called whether
// or not the archive brought one.
TUInt32 GZipDirectory::OSDeleteStagingFolder(const GFileSystemSpec& destFolder)
{
    GFileSystemSpec macTempArea = destFolder;
    macTempArea.AppendPathComponent("__MACOSX");
    struct stat st;
    // A link of that name is not ours to follow.
    if (::lstat(macTempArea.GetFullPath().c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return 0;
    CHK_ERR(kLevel, kLogId, GFileSystem::OSDeleteDirectory(macTempArea, true));
    return 0;
}
