/*
 * Packs a folder tree into a zip archive and unpacks one again, using minizip over streams on file
 * descriptors. Compressing lists the tree, estimates whether the result stays readable, writes one
 * entry after another into a temporary, then completes, verifies and commits it. Extracting walks
 * the archive twice: the first pass checks names, types and declared sizes, the second writes.
 * mpOutput and mpInput hold the streams minizip works on and have to outlive its handles. A
 * refusal leaves its text in mRefusalReason, which callers can fetch after the error code.
 */
#include "GZipDirectory.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <set>

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GDurableFile.h"
#include "GFile.h"
#include "GFileSystem.h"
#include "GStringUtils.h"
#include "GThread.h"
#include "GZipDirectoryInternal.h"

namespace {
const char* const kLogId = "Miscellaneous";
const GLogger::LoggingLevel kLevel = GLogger::kLoggingLevel_Error;

const std::string kDSStoreFileName(".DS_Store");
// With the slash it is put before an entry's path; kMacResourceForkFolderName below has none,
// because it is compared with a single path component.
const std::string kMacResourceForkZipPath("__MACOSX/");
const std::string kMacResourceFileNamePreAppender("._");
const std::string kMacResourceForkFolderName("__MACOSX");

// Hosts whose "version made by" puts a POSIX mode in the high 16 bits of the
// external attributes: Unix and OS X.
const unsigned kZipHostUnix = 3;
const unsigned kZipHostOSX = 19;

// minizip's reader takes no size or place from a large-file (zip64) field,
// and its writer puts there every one of 0xFFFFFFFF or more: an archive read
// back holds only entries that start and end below this offset.
const TUInt64 kMaxReadableArchiveBytes = 0xFFFFFFFFULL;
// One more than kMaxReadableArchiveBytes (4294967296 against 4294967295). The lower value decides
// whether an archive is refused; this one picks the wording that blames a single file.
const TUInt64 kFourGiB = 4ULL * 1024 * 1024 * 1024;
// What an entry's local header takes beyond its name: 30 bytes and the
// zip64 extra field the writer adds to a large entry, with room to spare.
const TUInt64 kEntryRecordBytes = 64;
// What an AppleDouble image holds beyond the resource fork: its header, the
// Finder information and the sidecar's other entries, with room to spare.
const TUInt64 kAppleDoubleOverheadBytes = 4096;

// Polled before each entry, so a stop request takes effect between entries and not inside one.
// Logged at debug level because a stop is no error. The thread must not be null; CompressInto and
// Extract check that before their loops.
TUInt32 CheckContinue(GThread* thread)
{
    CHK_COND(GLogger::kLoggingLevel_Debug, kLogId, !thread->ShouldContinueRunning(), CoreErrorCodes::kStopped);
    return 0;
}

} // namespace

// Logs the reason, keeps it for GetRefusalReason and returns the error code, so that a check can
// refuse and leave in one statement.
TUInt32 GZipDirectory::RefuseEntry(const char* reason, const std::string& name)
{
    GLogger::GetSharedInstance().LogError(kLogId, "Refusing zip entry '%s': %s", name.c_str(), reason);
    mRefusalReason = "the entry '" + name + "' is refused: " + reason;
    return CoreErrorCodes::kError;
}

// bAlone says that this one file is too large by itself; otherwise the path names the item at
// which the running total went over. Both cases return the same code, so callers tell them apart
// by the text.
TUInt32 GZipDirectory::RefuseArchive(const std::string& path, bool bAlone)
{
    mRefusalReason = bAlone ? "the file '" + path + "' is 4 GiB or more: archives cannot hold files of 4 GiB or more"
                            : "the files to archive come to 4 GiB or more with '" + path +
                                  "': archives cannot hold files of 4 GiB or more, alone or together";
    GLogger::GetSharedInstance().LogError(kLogId, "Refusing to archive: %s", mRefusalReason.c_str());
    return GFile::kFileTooLarge;
}

const std::string& GZipDirectory::GetRefusalReason() const
{
    return mRefusalReason;
}

GZipDirectory::GZipDirectory()
    : mnMaxExtractedBytes(kDefaultMaxExtractedBytes), mnMaxEntryCount(kDefaultMaxEntryCount), mnExtractedBytes(0)
{
}

// Keeps the temporary and the stream that writes to its descriptor together. It lives on the heap
// because minizip keeps the address of stream until the archive is closed.
struct GZipDirectory::SArchiveOutput
{
    GDurableFile file;
    GZipDirectoryInternal::SArchiveStream stream;
};

// Defined here, after SArchiveOutput is complete: the pointer that owns it could not delete it
// where the type is only declared.
GZipDirectory::~GZipDirectory() = default;

// One buffer serves entry after entry instead of an allocation for each. Its content is whatever
// the last user left, so go by the count a read returns, not by size().
std::vector<TByte>& GZipDirectory::StreamBuffer()
{
    if (mvStreamBuffer.size() != GZipDirectoryInternal::kStreamChunkSize)
        mvStreamBuffer.resize(GZipDirectoryInternal::kStreamChunkSize);
    return mvStreamBuffer;
}

void GZipDirectory::SetExtractionLimits(TUInt64 nMaxExtractedBytes, TUInt64 nMaxEntryCount)
{
    mnMaxExtractedBytes = nMaxExtractedBytes;
    mnMaxEntryCount = nMaxEntryCount;
}

// ---- Compressing -------------------------------------------------------------

TUInt32 GZipDirectory::Compress(const GFileSystemSpec& sourceDirectory, const GFileSystemSpec& destFile)
{
    return CompressInto(sourceDirectory, destFile, false);
}

TUInt32 GZipDirectory::CompressReplacing(const GFileSystemSpec& sourceDirectory, const GFileSystemSpec& destFile)
{
    return CompressInto(sourceDirectory, destFile, true);
}

TUInt32 GZipDirectory::CheckFitsArchive(const GFileSystemSpec& sourceDirectory, const GFileSystem::TLeaveOut& leaveOut,
                                        const TSizeOf& sizeOf)
{
    // A dry run of the size check that CompressInto makes: nothing is written. Items for which
    // leaveOut answers true are not counted, so the caller has to leave out the same ones when it
    // archives.
    std::vector<GFileSystemSpec> fileSpecs;
    CHK_ERR(kLevel, kLogId, GFileSystem::GetFolderContents(sourceDirectory, true, fileSpecs));
    if (leaveOut)
        fileSpecs.erase(std::remove_if(fileSpecs.begin(), fileSpecs.end(), leaveOut), fileSpecs.end());
    return CheckItemsFitArchive(sourceDirectory, fileSpecs, sizeOf);
}

TUInt32 GZipDirectory::CheckItemsFitArchive(const GFileSystemSpec& sourceDirectory,
                                            const std::vector<GFileSystemSpec>& fileSpecs, const TSizeOf& sizeOf)
{
    mRefusalReason.clear();
    // Set anew by each check. After a refusal it covers just the items up to the one that was
    // refused, or up to the one before it if that file is too large alone.
    mCheckedBytes = 0;
    // Where the entries would end at the most: deflate's worst case for each
    // item's bytes and its records. An item whose size cannot be read is left
    // to the writing, which fails on it anyway.
    TUInt64 nEnd = 0;
    for (const GFileSystemSpec& item : fileSpecs)
    {
        // Skipped here as in CompressInto; the two loops have to agree on what is archived or the
        // estimate is off.
        if (item.GetLastPathComponent() == kDSStoreFileName)
            continue;
        std::string name;
        CHK_ERR(kLevel, kLogId, sourceDirectory.GetSubPathFromSpec(item, name));
        TUInt64 nData = 0;
        TUInt64 nWithFork = 0;
        // A size given by sizeOf stands for the item as a whole, so no fork entry is counted for
        // it. Otherwise the sizes are read from disk, and a folder stays at 0 and costs its
        // records alone.
        if (sizeOf && sizeOf(item, nData))
            nWithFork = nData;
        else if (!GFileSystem::OSDoesDirectoryExist(item) &&
                 (GFileSystem::OSGetFileSizeWithoutResourceFork(item, nData) != 0 ||
                  GFileSystem::OSGetFileSize(item, nWithFork) != 0))
            nData = nWithFork = 0;
        // Such a file would fail the total below as well, but here the message can name it as the
        // sole cause. It also has to come before the casts to uLong, which is 32 bits wide on some
        // platforms.
        if (nData >= kFourGiB)
            return RefuseArchive(item.GetFullPath(), true);
        // The plain bytes of data and fork, without the allowances that go into nEnd.
        mCheckedBytes += std::max(nData, nWithFork);
        // The extra 1 is the slash a folder's name gets. A file "a.txt" of 1000 bytes adds 64 + 5
        // + 1 and compressBound(1000).
        nEnd += kEntryRecordBytes + name.size() + 1 + compressBound(static_cast<uLong>(nData));
        // The fork becomes an entry of its own under __MACOSX. With 1000 bytes of data and 1300
        // with the fork, 300 + 4096 = 4396 bytes go into compressBound here.
        if (nWithFork > nData)
            nEnd += kEntryRecordBytes + kMacResourceForkZipPath.size() + name.size() +
                    kMacResourceFileNamePreAppender.size() +
                    compressBound(static_cast<uLong>(nWithFork - nData + kAppleDoubleOverheadBytes));
        // Tested after every item, so the message names the one that crossed the limit and nEnd
        // starts each round below 4 GiB.
        if (nEnd >= kMaxReadableArchiveBytes)
            return RefuseArchive(item.GetFullPath(), false);
    }
    return 0;
}

TUInt32 GZipDirectory::CompressInto(const GFileSystemSpec& sourceDirectory, const GFileSystemSpec& destFile,
                                    bool bReplace)
{
    GThread* thread = GThread::GetCurrentThreadObject();
    CHK_COND(kLevel, kLogId, !GFileSystem::OSDoesDirectoryExist(sourceDirectory), GFileSystem::kDirectoryNotFound);
    GFileSystemSpec destDirectory = destFile;
    destDirectory.RemoveLastPathComponent();
    CHK_COND(kLevel, kLogId, !GFileSystem::OSDoesDirectoryExist(destDirectory), GFileSystem::kDirectoryNotFound);
    // An early answer that saves the work of archiving. bReplace is handed to Commit as well,
    // since a file can appear at the name while the archive is written.
    CHK_COND(kLevel, kLogId, !bReplace && GFileSystem::OSDoesFileExist(destFile),
             GFileSystem::kFileOrDirectoryAlreadyExists);
    CHK_NULL(kLevel, kLogId, thread, CoreErrorCodes::kNullPointer);

    // Listed before OpenZipFile creates its temporary; with a destination inside the source folder
    // the archive would otherwise pick up its own unfinished output.
    std::vector<GFileSystemSpec> fileSpecs;
    CHK_ERR(kLevel, kLogId, GFileSystem::GetFolderContents(sourceDirectory, true, fileSpecs));
    CHK_ERR(kLevel, kLogId, CheckItemsFitArchive(sourceDirectory, fileSpecs));

    void* zf = nullptr;
    CHK_ERR(kLevel, kLogId, OpenZipFile(destFile, zf));

    // From here on a failure sets this variable and jumps to CHK_EXIT instead of returning,
    // because the minizip handle and the temporary have to be dealt with on each path.
    TUInt32 CHK_ERR_VAR = 0;
    // Counts zip entries, not files: a file with a fork makes two. The end records and the
    // verification are given this number, so each successful AddFileToZip needs its increment.
    TUInt64 nEntries = 0;
    // The sidecar names of each folder, listed once: an item whose folder
    // holds no sidecar for it has no fork to look up.
    std::map<std::string, std::set<std::string>> sidecarsByFolder;
    for (auto iter = fileSpecs.begin(); iter != fileSpecs.end(); ++iter)
    {
        CHK_ERR_EXIT(GLogger::kLoggingLevel_Debug, kLogId, CheckContinue(thread));
        if (iter->GetLastPathComponent() == kDSStoreFileName)
            continue;
        CHK_ERR_EXIT(kLevel, kLogId, AddFileToZip(sourceDirectory, *iter, false, zf));
        ++nEntries;
        GFileSystemSpec folder = *iter;
        folder.RemoveLastPathComponent();
        // Looked up by full folder path: a folder of 10000 files is listed once, and each file
        // then costs a set lookup.
        auto sidecars = sidecarsByFolder.find(folder.GetFullPath());
        if (sidecars == sidecarsByFolder.end())
            sidecars = sidecarsByFolder
                           .emplace(folder.GetFullPath(), GZipDirectoryInternal::ListSidecarNames(folder.GetFullPath()))
                           .first;
        const bool bMayHaveFork =
            sidecars->second.count(kMacResourceFileNamePreAppender + iter->GetLastPathComponent()) != 0;
        // Forks of folders are not archived: a folder entry carries no data.
        if (bMayHaveFork && !GFileSystem::OSDoesDirectoryExist(*iter) && GFileSystem::OSHasResourceFork(*iter))
        {
            CHK_ERR_EXIT(kLevel, kLogId, AddFileToZip(sourceDirectory, *iter, true, zf));
            ++nEntries;
        }
    }

CHK_EXIT:
    {
        // Closing is needed after a failure too, to release what minizip holds. An earlier error
        // is kept; the close error counts only when there was none.
        const TUInt32 closeErr = CloseZipFile(zf);
        CHK_ERR_LOG(kLevel, kLogId, closeErr);
        // A null zf means zipClose itself succeeded and closeErr comes from the stream. If zf is
        // still set, zipClose failed.
        if (CHK_ERR_VAR == 0)
            CHK_ERR_VAR = zf == nullptr ? closeErr : CoreErrorCodes::kOutOfMemory;
    }
    // A failed write is the cause, whatever minizip made of it.
    if (mpOutput && mpOutput->stream.error != 0)
        CHK_ERR_VAR = GZipDirectoryInternal::MapErrno(mpOutput->stream.error);
    const int fd = mpOutput ? mpOutput->file.GetDescriptor() : -1;
    // The order matters: the end records complete the archive, the verification reads the
    // completed file, and only then does Commit put it at its name. Each step runs only if
    // everything before it succeeded.
    if (CHK_ERR_VAR == 0)
        CHK_ERR_VAR = GZipDirectoryInternal::AddZip64EndRecords(fd, nEntries);
    if (CHK_ERR_VAR == 0)
        CHK_ERR_VAR = GZipDirectoryInternal::VerifyArchive(fd, nEntries);
    if (CHK_ERR_VAR == 0)
        CHK_ERR_VAR = mpOutput->file.Commit(bReplace ? GDurableFile::kReplace : GDurableFile::kNoReplace);
    // A failed archive leaves nothing: its temporary goes with the output.
    mpOutput.reset();
    return CHK_ERR_VAR;
}

TUInt32 GZipDirectory::OpenZipFile(const GFileSystemSpec& destFile, void*& zf)
{
    // A new temporary of our own, never whatever (a link too) is at the name.
    std::unique_ptr<SArchiveOutput> output(new SArchiveOutput);
    CHK_ERR(kLevel, kLogId, output->file.Create(destFile));
    // The stream borrows the descriptor; the durable file keeps owning it.
    output->stream.fd = output->file.GetDescriptor();
    zlib_filefunc64_def functions = GZipDirectoryInternal::ArchiveStreamFunctions();
    // The first argument is normally a path. minizip passes it unread to the open function, so the
    // stream object can travel in its place.
    zf = zipOpen2_64(&output->stream, APPEND_STATUS_CREATE, nullptr, &functions);
    CHK_NULL(kLevel, kLogId, zf, CoreErrorCodes::kNullPointer);
    // Moving the pointer leaves the object where it is, so the stream address minizip holds stays
    // valid. On the failures above, output goes out of scope and takes the temporary with it.
    mpOutput = std::move(output);
    return 0;
}

TUInt32 GZipDirectory::AddFileToZip(const GFileSystemSpec& baseFolder, const GFileSystemSpec& fileSpec,
                                    bool bResourceFork, void*& zf)
{
    // Writes one entry from start to end: time, name, source, data, then the size check. A return
    // in the middle leaves the entry open in minizip; CompressInto then closes the archive and
    // drops the temporary.
    zip_fileinfo zi;
    std::memset(&zi, 0, sizeof(zi));
    CHK_ERR(kLevel, kLogId, OSGetZipFileTime(fileSpec, zi));

    const bool bIsFolder = GFileSystem::OSDoesDirectoryExist(fileSpec);
    GFileSystemSpec workingSpec = fileSpec;
    // workingSpec serves to build the entry's name. The fork is read through fileSpec, the file it
    // belongs to.
    if (bResourceFork && !bIsFolder)
    {
        const std::string name = kMacResourceFileNamePreAppender + fileSpec.GetLastPathComponent();
        workingSpec.RemoveLastPathComponent().AppendPathComponent(name);
    }
    // For "sub/a.txt" the data entry is "sub/a.txt" and the fork entry "__MACOSX/sub/._a.txt"; a
    // folder "sub" becomes "sub/". ExtractFile relies on these forms to tell the three apart.
    std::string fileSubPath;
    CHK_ERR(kLevel, kLogId, baseFolder.GetSubPathFromSpec(workingSpec, fileSubPath));
    if (bIsFolder)
        fileSubPath += "/";
    else if (bResourceFork)
        fileSubPath = kMacResourceForkZipPath + fileSubPath;
    // Entry names have to be relative: ReadEntry refuses one that starts with a slash, so the
    // archive could not be extracted here.
    const size_t nameStart = fileSubPath.find_first_not_of("/\\");
    fileSubPath = nameStart == std::string::npos ? std::string() : fileSubPath.substr(nameStart);

    // The entry's bytes: none for a folder, the AppleDouble image (small)
    // for a fork, the data fork streamed from an open file otherwise.
    std::vector<TByte> fileBytes;
    GScopedFd source;
    TUInt64 nSourceSize = 0;
    if (bResourceFork && !bIsFolder)
    {
        CHK_ERR(kLevel, kLogId, OSReadResourceForkAsAppleDouble(fileSpec, fileBytes));
        nSourceSize = fileBytes.size();
    }
    else if (!bIsFolder)
    {
        CHK_ERR(kLevel, kLogId, GZipDirectoryInternal::OpenForReading(fileSpec, source, nSourceSize));
    }

    // Has to be settled before any data is written, because the local header goes first and must
    // already have room for the large sizes. It rests on the size found when the file was opened.
    const int zip64 = nSourceSize >= GZipDirectoryInternal::kZip64EntryThreshold ? 1 : 0;
    // The negative window bits select raw deflate without a zlib header, which is what a zip entry
    // holds.
    int error = zipOpenNewFileInZip3_64(zf, fileSubPath.c_str(), &zi, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                        Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY,
                                        nullptr, 0, zip64);
    CHK_COND(kLevel, kLogId, error != ZIP_OK, CoreErrorCodes::kError);

    if (!fileBytes.empty())
    {
        error = zipWriteInFileInZip(zf, fileBytes.data(), static_cast<unsigned>(fileBytes.size()));
        CHK_COND(kLevel, kLogId, error != ZIP_OK, CoreErrorCodes::kOutOfMemory);
    }
    else if (source.Get() >= 0)
    {
        std::vector<TByte>& chunk = StreamBuffer();
        TUInt64 nStreamed = 0;
        // Reads until the end of the file and not up to nSourceSize, so a file that changes its
        // length meanwhile is stored as it was read. An empty file ends the loop in its first
        // round.
        for (;;)
        {
            ssize_t nRead = 0;
            CHK_ERR(kLevel, kLogId, GZipDirectoryInternal::ReadChunk(source.Get(), chunk, nRead));
            if (nRead == 0)
                break;
            error = zipWriteInFileInZip(zf, chunk.data(), static_cast<unsigned>(nRead));
            CHK_COND(kLevel, kLogId, error != ZIP_OK, CoreErrorCodes::kOutOfMemory);
            nStreamed += static_cast<TUInt64>(nRead);
        }
        // The larger of the opening size and the bytes read goes into the check below: a grown
        // file counts with its growth, a shrunken one with its former size.
        nSourceSize = std::max(nSourceSize, nStreamed);
    }
    error = zipCloseFileInZip(zf);
    CHK_COND(kLevel, kLogId, error != ZIP_OK, CoreErrorCodes::kOutOfMemory);
    // The check before writing estimated; here is where the entry really
    // ends (a file that grew meanwhile included), before the archive is kept.
    if (nSourceSize >= kMaxReadableArchiveBytes || (mpOutput && mpOutput->stream.position >= kMaxReadableArchiveBytes))
        return RefuseArchive(fileSpec.GetFullPath(), nSourceSize >= kFourGiB);
    return 0;
}

// Does nothing for a null handle. When zipClose fails, zf stays set purely as a sign for
// CompressInto, not as a handle to use again.
TUInt32 GZipDirectory::CloseZipFile(void*& zf)
{
    if (zf == nullptr)
        return 0;
    const int error = zipClose(zf, nullptr);
    CHK_COND(kLevel, kLogId, error != ZIP_OK, CoreErrorCodes::kOutOfMemory);
    zf = nullptr;
    // minizip's codes miss a write that failed before: ask the stream.
    const int writeError = mpOutput ? mpOutput->stream.error : 0;
    CHK_COND(kLevel, kLogId, writeError != 0, GZipDirectoryInternal::MapErrno(writeError));
    return 0;
}

// ---- Extracting --------------------------------------------------------------

TUInt32 GZipDirectory::OpenArchive(const GFileSystemSpec& zipFile, void*& uf)
{
    // Success with uf still null means an archive without entries, so callers test uf after
    // testing the error. With a handle, mpInput keeps the descriptor and stream alive until the
    // caller has closed uf.
    uf = nullptr;
    std::unique_ptr<SArchiveInput> input(new SArchiveInput);
    CHK_ERR(kLevel, kLogId, GZipDirectoryInternal::OpenArchiveForReading(zipFile, input->fd));
    input->stream.fd = input->fd.Get();
    zlib_filefunc64_def functions = GZipDirectoryInternal::ArchiveStreamFunctions();
    uf = unzOpen2_64(&input->stream, &functions);
    // minizip cannot open an archive without entries; for the caller it is
    // one with nothing in it.
    if (uf == nullptr && GZipDirectoryInternal::IsEmptyZipArchive(input->fd.Get()))
        return 0;
    CHK_NULL(kLevel, kLogId, uf, CoreErrorCodes::kNullPointer);
    mpInput = std::move(input);
    return 0;
}

// An entry's name as ReadEntry accepted it: not empty, not absolute and without a ".." component.
// components can still be empty, as for "./". The two flags can both be set, for a folder below
// __MACOSX.
struct GZipDirectory::SEntryName
{
    std::string text;                    // backslashes turned into "/"
    std::vector<std::string> components; // without empty and "." components
    bool bFolder = false;
    bool bResourceFork = false;
};

TUInt32 GZipDirectory::ReadEntry(void* uf, unz_file_info64& fileInfo, SEntryName& name)
{
    // The one gate for names on the way to the disk: CheckArchive runs it over the whole archive
    // first, and ExtractFile runs it again on each entry it is about to write.
    std::memset(&fileInfo, 0, sizeof(fileInfo));
    char szName[kMaxEntryNameSize];
    std::memset(szName, 0, sizeof(szName));
    const int error = unzGetCurrentFileInfo64(uf, &fileInfo, szName, sizeof(szName), nullptr, 0, nullptr, 0);
    CHK_COND(kLevel, kLogId, error != UNZ_OK, CoreErrorCodes::kError);

    // minizip ends the name with a NUL only if it is shorter than the buffer, so a name that fills
    // it is refused before szName is used as a C string.
    if (fileInfo.size_filename >= kMaxEntryNameSize)
        return RefuseEntry("name too long", std::string(szName, kMaxEntryNameSize - 1));
    name.text.assign(szName, fileInfo.size_filename);
    // A name "a.txt", a NUL and ".exe" has size 10 but a C string length of 5: readers could
    // disagree on what the file is called.
    if (std::strlen(szName) != fileInfo.size_filename)
        return RefuseEntry("NUL byte in name", szName);
    // Has to come before the tests below, so that a path written with backslashes meets the same
    // checks for a leading slash and for "..".
    name.text = GStringUtils::StringReplace(name.text, "\\", "/");
    if (name.text.empty())
        return RefuseEntry("empty name", name.text);
    if (name.text[0] == '/')
        return RefuseEntry("absolute path", name.text);

    name.components.clear();
    size_t start = 0;
    // The <= lets a name that ends in a slash run one last round with an empty component, which is
    // dropped. "a//b/" gives "a", "", "b" and "", and leaves a and b.
    while (start <= name.text.size())
    {
        size_t end = name.text.find('/', start);
        if (end == std::string::npos)
            end = name.text.size();
        const std::string component = name.text.substr(start, end - start);
        if (component == "..")
            return RefuseEntry("'..' component", name.text);
        if (!component.empty() && component != ".")
            name.components.push_back(component);
        start = end + 1;
    }

    // minizip leaves the large-file (zip64) marker where it could not read
    // the size from the entry's extra field: neither the cap nor the copy
    // could be checked against the size it stands for.
    const ZPOS64_T kZip64Marker = 0xFFFFFFFFULL;
    if (fileInfo.uncompressed_size == kZip64Marker || fileInfo.compressed_size == kZip64Marker)
        return RefuseEntry("its size is written in a large-file (zip64) form this reader cannot read; unpack the "
                           "archive with unzip and archive it again",
                           name.text);

    // The high byte of "version made by" is the host: 0x0314 gives 3, Unix. A symbolic link with
    // mode 0120777 has 0xA1FF in the upper half of external_fa. Entries without file type bits
    // pass, as not every archiver writes them.
    const unsigned host = static_cast<unsigned>(fileInfo.version >> 8) & 0xFF;
    const mode_t mode = static_cast<mode_t>((fileInfo.external_fa >> 16) & 0xFFFF);
    if ((host == kZipHostUnix || host == kZipHostOSX) && (mode & S_IFMT) != 0 && !S_ISREG(mode) && !S_ISDIR(mode))
        return RefuseEntry("link, device, pipe or socket", name.text);

    name.bFolder = name.text.back() == '/';
    // More than one component is needed: "__MACOSX/" by itself is a plain folder,
    // "__MACOSX/._a.txt" is a fork.
    name.bResourceFork = name.components.size() > 1 && name.components[0] == kMacResourceForkFolderName;
    return 0;
}

TUInt32 GZipDirectory::CheckArchive(void* uf, TUInt64& nDeclaredBytes)
{
    // Walks the whole archive without inflating anything. The sum is that of the declared sizes,
    // handed out only when each entry has passed. A count or sum equal to its limit is still
    // accepted.
    nDeclaredBytes = 0;
    unz_global_info64 gi;
    std::memset(&gi, 0, sizeof(gi));
    int error = unzGetGlobalInfo64(uf, &gi);
    CHK_COND(kLevel, kLogId, error != UNZ_OK, CoreErrorCodes::kError);
    CHK_COND(kLevel, kLogId, gi.number_entry > mnMaxEntryCount, CoreErrorCodes::kError);
    if (gi.number_entry == 0)
        return 0;

    TUInt64 nBytes = 0;
    error = unzGoToFirstFile(uf);
    CHK_COND(kLevel, kLogId, error != UNZ_OK, CoreErrorCodes::kError);
    for (ZPOS64_T i = 0; i < gi.number_entry; ++i)
    {
        unz_file_info64 fileInfo;
        SEntryName name;
        CHK_ERR(kLevel, kLogId, ReadEntry(uf, fileInfo, name));
        // Compared with what is left of the cap instead of adding first: nBytes never exceeds the
        // cap, so the subtraction cannot wrap, while a sum with a huge declared size could. With a
        // cap of 100 and 70 counted, an entry of 40 is over the 30 left.
        const bool bOverCap = fileInfo.uncompressed_size > mnMaxExtractedBytes - nBytes;
        CHK_COND(kLevel, kLogId, bOverCap, CoreErrorCodes::kError);
        nBytes += fileInfo.uncompressed_size;
        // Past the last entry minizip answers with an end-of-list code, which would count as a
        // failure here.
        if (i + 1 < gi.number_entry)
        {
            error = unzGoToNextFile(uf);
            CHK_COND(kLevel, kLogId, error != UNZ_OK, CoreErrorCodes::kError);
        }
    }
    // Puts the cursor back for Extract, whose loop starts at the current entry.
    error = unzGoToFirstFile(uf);
    CHK_COND(kLevel, kLogId, error != UNZ_OK, CoreErrorCodes::kError);
    nDeclaredBytes = nBytes;
    return 0;
}

TUInt32 GZipDirectory::GetExtractedSize(const GFileSystemSpec& zipFile, TUInt64& nBytes)
{
    nBytes = 0;
    mRefusalReason.clear();
    void* uf = nullptr;
    CHK_ERR(kLevel, kLogId, OpenArchive(zipFile, uf));
    if (uf == nullptr)
        return 0;
    const TUInt32 err = CheckArchive(uf, nBytes);
    // minizip still reaches the stream while it closes, so mpInput is let go after unzClose, here
    // as in Extract and HasFolder.
    unzClose(uf);
    mpInput.reset();
    if (err != 0)
        nBytes = 0;
    CHK_ERR(kLevel, kLogId, err);
    return 0;
}

TUInt32 GZipDirectory::Extract(const GFileSystemSpec& zippedFile, const GFileSystemSpec& destFolder)
{
    GThread* thread = GThread::GetCurrentThreadObject();
    CHK_COND(kLevel, kLogId, !GFileSystem::OSDoesFileExist(zippedFile), GFileSystem::kFileNotFound);
    CHK_COND(kLevel, kLogId, !GFileSystem::OSDoesDirectoryExist(destFolder), GFileSystem::kDirectoryNotFound);
    CHK_NULL(kLevel, kLogId, thread, CoreErrorCodes::kNullPointer);

    void* uf = nullptr;
    CHK_ERR(kLevel, kLogId, OpenArchive(zippedFile, uf));
    // An archive without entries has nothing to write, but the staging folder is cleared as at the
    // end of a normal run.
    if (uf == nullptr)
        return OSDeleteStagingFolder(destFolder);
    mnExtractedBytes = 0;
    mRefusalReason.clear();

    TUInt32 CHK_ERR_VAR = 0;
    TUInt64 nDeclaredBytes = 0;
    unz_global_info64 gi;
    std::memset(&gi, 0, sizeof(gi));
    int error = unzGetGlobalInfo64(uf, &gi);
    CHK_COND_EXIT(kLevel, kLogId, error != UNZ_OK, CoreErrorCodes::kError);
    // The full check comes before the first write, so a bad name or size in the last entry is
    // found while nothing has been extracted.
    CHK_ERR_EXIT(kLevel, kLogId, CheckArchive(uf, nDeclaredBytes));
    for (ZPOS64_T i = 0; i < gi.number_entry; ++i)
    {
        CHK_ERR_EXIT(GLogger::kLoggingLevel_Debug, kLogId, CheckContinue(thread));
        CHK_ERR_EXIT(kLevel, kLogId, ExtractFile(destFolder, uf));
        if (i + 1 < gi.number_entry)
        {
            error = unzGoToNextFile(uf);
            CHK_COND_EXIT(kLevel, kLogId, error != UNZ_OK, CoreErrorCodes::kError);
        }
    }
    CHK_ERR_EXIT(kLevel, kLogId, OSDeleteStagingFolder(destFolder));

CHK_EXIT:
    unzClose(uf);
    mpInput.reset();
    return CHK_ERR_VAR;
}

TUInt32 GZipDirectory::ExtractFile(const GFileSystemSpec& destFolder, void*& uf)
{
    unz_file_info64 file_info;
    SEntryName name;
    CHK_ERR(kLevel, kLogId, ReadEntry(uf, file_info, name));
    // A name such as "./" has no components left and stands for destFolder itself, which exists
    // already.
    if (name.components.empty() || name.components.back() == kDSStoreFileName)
        return 0;

    GFileSystemSpec outputFile = destFolder;
    for (const std::string& component : name.components)
        outputFile.AppendPathComponent(component);

    // Tested before the fork case, because a folder below __MACOSX carries both flags and has no
    // data to unpack.
    if (name.bFolder)
    {
        int fd = -1;
        CHK_ERR(kLevel, kLogId, OSOpenConfinedFolder(destFolder, name.components, name.components.size(), true, fd));
        ::close(fd);
        return 0;
    }

    // A fork's AppleDouble image is first written as an ordinary file at its own __MACOSX path,
    // then unpacked from there onto the real file below.
    CHK_ERR(kLevel, kLogId, OSWriteEntryData(destFolder, name.components, uf));

    if (name.bResourceFork)
    {
        // Undoes the naming of AddFileToZip: "__MACOSX/sub/._a.txt" loses its first component and
        // the "._", which leaves "sub/a.txt". There is a last component to take, since
        // bResourceFork requires at least two.
        std::vector<std::string> realComponents(name.components.begin() + 1, name.components.end());
        std::string fileName = realComponents.back();
        // find gives 0 only when the name begins with "._". A fork without that prefix, or with
        // nothing after it, names no real file and fails.
        CHK_COND(kLevel, kLogId, fileName.find(kMacResourceFileNamePreAppender) != 0, CoreErrorCodes::kError);
        fileName = fileName.substr(kMacResourceFileNamePreAppender.size());
        CHK_COND(kLevel, kLogId, fileName.empty(), CoreErrorCodes::kError);
        realComponents.back() = fileName;
        // realComponents was derived after ReadEntry and is a different place from the one just
        // written, so it gets its own check before the unpacking touches it.
        CHK_ERR(kLevel, kLogId, OSCheckConfinedItem(destFolder, realComponents));
        GFileSystemSpec realOutputFile = destFolder;
        for (const std::string& component : realComponents)
            realOutputFile.AppendPathComponent(component);
        CHK_ERR(kLevel, kLogId, OSUnPackAppleDouble(outputFile, realOutputFile));
        // The time below then goes to the real file and not to the sidecar.
        outputFile = realOutputFile;
    }

    // Done last, because writing data or a fork would move the modification time again. Entries
    // with a declared size of 0 keep the time of their creation here.
    if (file_info.uncompressed_size != 0)
        CHK_ERR(kLevel, kLogId, OSSetZipFileTime(outputFile, file_info));
    return 0;
}

// ---- Looking for a folder ------------------------------------------------------

TUInt32 GZipDirectory::HasFolder(const GFileSystemSpec& zipFile, const std::string& folderName, bool& bHasFolder)
{
    // Finds explicit folder entries only: "docs" matches an entry "docs/", but not an archive that
    // holds just "docs/a.txt". The comparison is case-sensitive and takes the whole path, so
    // folderName is given without a trailing slash.
    const std::string target = GStringUtils::StringReplace(folderName, "\\", "/");
    bHasFolder = false;
    void* uf = nullptr;
    CHK_ERR(kLevel, kLogId, OpenArchive(zipFile, uf));
    if (uf == nullptr)
        return 0;

    TUInt32 CHK_ERR_VAR = 0;
    unz_global_info64 gi;
    std::memset(&gi, 0, sizeof(gi));
    int error = unzGetGlobalInfo64(uf, &gi);
    CHK_COND_EXIT(kLevel, kLogId, error != UNZ_OK, CoreErrorCodes::kError);
    for (ZPOS64_T i = 0; i < gi.number_entry; ++i)
    {
        unz_file_info64 fileInfo;
        std::memset(&fileInfo, 0, sizeof(fileInfo));
        char szName[kMaxEntryNameSize];
        std::memset(szName, 0, sizeof(szName));
        // One byte less than the buffer, so the zero from the memset stays at the end and szName
        // is terminated even for a longer name, which is cut and not refused here.
        error = unzGetCurrentFileInfo64(uf, &fileInfo, szName, sizeof(szName) - 1, nullptr, 0, nullptr, 0);
        CHK_COND_EXIT(kLevel, kLogId, error != UNZ_OK, CoreErrorCodes::kError);
        std::string entryName = GStringUtils::StringReplace(szName, "\\", "/");
        if (!entryName.empty() && entryName.back() == '/')
        {
            entryName.pop_back();
            if (entryName == target)
            {
                bHasFolder = true;
                break;
            }
        }
        if (i + 1 < gi.number_entry)
        {
            error = unzGoToNextFile(uf);
            CHK_COND_EXIT(kLevel, kLogId, error != UNZ_OK, CoreErrorCodes::kError);
        }
    }

CHK_EXIT:
    unzClose(uf);
    mpInput.reset();
    if (CHK_ERR_VAR != 0)
        bHasFolder = false;
    return CHK_ERR_VAR;
}
