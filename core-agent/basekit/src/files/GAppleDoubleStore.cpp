#include "GAppleDoubleStore.h"

#include <cerrno>
#include <cstdio>
#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "CoreErrorCodes.h"
#include "GAppleFileFormat.h"
#include "GBigEndian.h"
#include "GCheck.h"
#include "GFileErrno.h"
#include "GDurableFile.h"
#include "GFileSystem.h"
#include "GLogger.h"
#include "GScopedFd.h"

namespace {

const char* const kLogId = "FileSystem";
using GAppleFileFormat::kEntryDescSize;
using GAppleFileFormat::kHeaderSize;
using SEntryDesc = GAppleFileFormat::SEntryDesc;
static_assert(GAppleDoubleStore::kMagic == GAppleFileFormat::kAppleDoubleMagic &&
                  GAppleDoubleStore::kVersion == GAppleFileFormat::kVersion &&
                  GAppleDoubleStore::kMaxEntries == GAppleFileFormat::kMaxEntries,
              "the store speaks the one AppleDouble format");
// Sidecars are read whole only when they must be rewritten; a resource fork
// is at most 16 MiB in the classic format, so this leaves ample room.
const TUInt64 kMaxImageSize = 256ull * 1024 * 1024;
const size_t kCopyChunk = 64 * 1024;

struct SLayout
{
    TUInt64 nFileSize = 0;
    std::vector<SEntryDesc> entries;
};

TUInt32 MapErrno(int err)
{
    return GetFileSystemCodeForErrno(err);
}

bool ItemExists(const GFileSystemSpec& item)
{
    struct stat st;
    return !item.GetFullPath().empty() && ::lstat(item.GetFullPath().c_str(), &st) == 0;
}

bool PReadAll(int fd, TByte* p, size_t n, TUInt64 off)
{
    while (n > 0) {
        ssize_t got = ::pread(fd, p, n, static_cast<off_t>(off));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        p += got;
        n -= size_t(got);
        off += TUInt64(got);
    }
    return true;
}

bool PWriteAll(int fd, const TByte* p, size_t n, TUInt64 off)
{
    while (n > 0) {
        ssize_t put = ::pwrite(fd, p, n, static_cast<off_t>(off));
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return false;
        p += put;
        n -= size_t(put);
        off += TUInt64(put);
    }
    return true;
}

// Reads and checks the header and entry table of an open sidecar.
TUInt32 ReadLayout(int fd, SLayout& layout)
{
    struct stat st;
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, ::fstat(fd, &st) != 0, MapErrno(errno));
    layout.nFileSize = TUInt64(st.st_size);
    const GAppleFileFormat::TReadAt fromFile = [fd](TByte* p, size_t n, TUInt64 nOffset) {
        return PReadAll(fd, p, n, nOffset);
    };
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            GAppleFileFormat::ReadEntryTable(fromFile, layout.nFileSize, GAppleDoubleStore::kMagic,
                                             GAppleDoubleStore::kMagic, layout.entries));
    return 0;
}

const SEntryDesc* FindEntry(const SLayout& layout, TUInt32 nID)
{
    for (const SEntryDesc& d : layout.entries)
        if (d.nID == nID)
            return &d;
    return nullptr;
}

// Opens the item's sidecar; bExists false (and 0) when there is none.
TUInt32 OpenSidecar(const GFileSystemSpec& item, int nFlags, GScopedFd& fd, bool& bExists)
{
    bExists = false;
    CHK_COND(GLogger::kLoggingLevel_Debug, kLogId, !ItemExists(item), GFileSystem::kFileNotFound);
    const std::string path = GAppleDoubleStore::GetSidecarSpec(item).GetFullPath();
    // A sidecar that is a link is never followed: it could point anywhere.
    // One that is no regular file (a FIFO would block the open) is no
    // sidecar of ours and is neither read nor changed.
    struct stat st;
    const int err = OpenRegularFile(path, nFlags | O_NOFOLLOW, fd, st);
    if (err == ENOENT)
        return 0;
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, err != 0, MapErrno(err));
    bExists = true;
    return 0;
}

// All entries of the item's sidecar (none when there is no sidecar).
TUInt32 LoadEntries(const GFileSystemSpec& item, std::vector<GAppleDoubleStore::SEntry>& vEntries)
{
    vEntries.clear();
    GScopedFd fd;
    bool bExists = false;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, OpenSidecar(item, O_RDONLY, fd, bExists));
    if (!bExists)
        return 0;
    SLayout layout;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, ReadLayout(fd.Get(), layout));
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, layout.nFileSize > kMaxImageSize, CoreErrorCodes::kError);
    for (const SEntryDesc& d : layout.entries) {
        GAppleDoubleStore::SEntry e{d.nID, std::vector<TByte>(size_t(d.nLength))};
        CHK_COND(GLogger::kLoggingLevel_Error, kLogId,
                 d.nLength > 0 && !PReadAll(fd.Get(), e.vData.data(), e.vData.size(), d.nOffset),
                 CoreErrorCodes::kError);
        vEntries.push_back(std::move(e));
    }
    return 0;
}

// Replaces the sidecar with the canonical image of the entries, through a
// temporary file in the same folder (GDurableFile: its sidecar-like name
// keeps it out of walks) so that no reader sees a partial file.
TUInt32 StoreEntries(const GFileSystemSpec& item, const std::vector<GAppleDoubleStore::SEntry>& vEntries)
{
    const std::vector<TByte> image = GAppleDoubleStore::BuildImage(vEntries, GAppleDoubleStore::kMagic);
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            GDurableFile::WriteFile(GAppleDoubleStore::GetSidecarSpec(item), image));
    return 0;
}

void SetEntry(std::vector<GAppleDoubleStore::SEntry>& vEntries, TUInt32 nID, std::vector<TByte> vData)
{
    for (GAppleDoubleStore::SEntry& e : vEntries) {
        if (e.nID == nID) {
            e.vData = std::move(vData);
            return;
        }
    }
    vEntries.push_back({nID, std::move(vData)});
}

// Opens the sidecar for an in-place change of the fork; rewrites it to the
// canonical layout (fork last, ending at the end of the file) first when
// needed. On return `fork` describes the fork entry.
TUInt32 OpenForkForChange(const GFileSystemSpec& item, GScopedFd& fd, SEntryDesc& fork)
{
    for (int attempt = 0; attempt < 2; ++attempt) {
        bool bExists = false;
        GScopedFd opened;
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, OpenSidecar(item, O_RDWR, opened, bExists));
        if (bExists) {
            SLayout layout;
            CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, ReadLayout(opened.Get(), layout));
            const SEntryDesc* pFork = FindEntry(layout, GAppleDoubleStore::kEntryResourceFork);
            bool bCanonical = pFork != nullptr && pFork->nOffset + pFork->nLength == layout.nFileSize;
            for (const SEntryDesc& d : layout.entries)
                if (bCanonical && &d != pFork && d.nOffset + d.nLength > pFork->nOffset)
                    bCanonical = false;
            if (bCanonical) {
                fork = *pFork;
                fd.Reset(opened.Release());
                return 0;
            }
        }
        CHK_COND(GLogger::kLoggingLevel_Error, kLogId, attempt > 0, CoreErrorCodes::kError);
        std::vector<GAppleDoubleStore::SEntry> entries;
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, LoadEntries(item, entries));
        bool bHasFork = false;
        for (const auto& e : entries)
            bHasFork = bHasFork || e.nID == GAppleDoubleStore::kEntryResourceFork;
        if (!bHasFork)
            entries.push_back({GAppleDoubleStore::kEntryResourceFork, {}});
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, StoreEntries(item, entries));
    }
    return CoreErrorCodes::kError;
}

TUInt32 UpdateForkLength(int fd, const SEntryDesc& fork, TUInt64 nNewLength)
{
    // The AppleDouble length field is 32 bits wide.
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, fork.nOffset + nNewLength > 0xFFFFFFFFull,
             CoreErrorCodes::kInvalidParam);
    TByte field[4];
    GBigEndian::Write32(field, TUInt32(nNewLength));
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId,
             !PWriteAll(fd, field, 4, kHeaderSize + fork.nTableIndex * kEntryDescSize + 8), MapErrno(errno));
    return 0;
}

TUInt32 CopyFileExclusive(const std::string& from, const std::string& to)
{
    GScopedFd in;
    struct stat st;
    const int err = OpenRegularFile(from, O_RDONLY | O_NOFOLLOW, in, st);
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, err != 0, MapErrno(err));
    int rawOut = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, rawOut < 0, MapErrno(errno));
    GScopedFd out(rawOut);
    std::vector<TByte> buf(kCopyChunk);
    TUInt64 off = 0;
    for (;;) {
        ssize_t got = ::read(in.Get(), buf.data(), buf.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got == 0)
            break;
        if (got < 0 || !PWriteAll(out.Get(), buf.data(), size_t(got), off)) {
            const TUInt32 err = MapErrno(errno);
            ::unlink(to.c_str());
            CHK_FAIL(GLogger::kLoggingLevel_Error, kLogId, err);
        }
        off += TUInt64(got);
    }
    return 0;
}

} // namespace

const TUInt32 GAppleDoubleStore::kMagic;
const TUInt32 GAppleDoubleStore::kVersion;
const TUInt32 GAppleDoubleStore::kEntryResourceFork;
const TUInt32 GAppleDoubleStore::kEntryFinderInfo;
const size_t GAppleDoubleStore::kFinderInfoEntrySize;
const TUInt32 GAppleDoubleStore::kMaxEntries;

GFileSystemSpec GAppleDoubleStore::GetSidecarSpec(const GFileSystemSpec& item)
{
    const std::string name = item.GetLastPathComponent();
    if (name.empty())
        return GFileSystemSpec();
    GFileSystemSpec sidecar = item;
    sidecar.RemoveLastPathComponent();
    sidecar.AppendPathComponent("._" + name);
    return sidecar;
}

bool GAppleDoubleStore::IsSidecarName(const std::string& strName)
{
    return strName.size() > 2 && strName[0] == '.' && strName[1] == '_';
}

bool GAppleDoubleStore::HasSidecar(const GFileSystemSpec& item)
{
    const GFileSystemSpec sidecar = GetSidecarSpec(item);
    struct stat st;
    return !sidecar.GetFullPath().empty() && ::lstat(sidecar.GetFullPath().c_str(), &st) == 0 &&
           S_ISREG(st.st_mode);
}

TUInt32 GAppleDoubleStore::GetResourceForkSize(const GFileSystemSpec& item, TUInt64& nSize)
{
    GScopedFd fd;
    bool bExists = false;
    CHK_ERR(GLogger::kLoggingLevel_Debug, kLogId, OpenSidecar(item, O_RDONLY, fd, bExists));
    nSize = 0;
    if (!bExists)
        return 0;
    SLayout layout;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, ReadLayout(fd.Get(), layout));
    if (const SEntryDesc* pFork = FindEntry(layout, kEntryResourceFork))
        nSize = pFork->nLength;
    return 0;
}

TUInt32 GAppleDoubleStore::ReadResourceFork(const GFileSystemSpec& item, std::vector<TByte>& vBytes)
{
    return ReadResourceFork(item, 0, ~TUInt64(0), vBytes);
}

TUInt32 GAppleDoubleStore::ReadResourceFork(const GFileSystemSpec& item, TUInt64 nOffset, TUInt64 nCount,
                                            std::vector<TByte>& vBytes)
{
    GScopedFd fd;
    bool bExists = false;
    CHK_ERR(GLogger::kLoggingLevel_Debug, kLogId, OpenSidecar(item, O_RDONLY, fd, bExists));
    vBytes.clear();
    if (!bExists)
        return 0;
    SLayout layout;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, ReadLayout(fd.Get(), layout));
    const SEntryDesc* pFork = FindEntry(layout, kEntryResourceFork);
    if (pFork == nullptr || nOffset >= pFork->nLength)
        return 0;
    const TUInt64 n = std::min(nCount, pFork->nLength - nOffset);
    vBytes.resize(size_t(n));
    if (n > 0 && !PReadAll(fd.Get(), vBytes.data(), vBytes.size(), pFork->nOffset + nOffset)) {
        vBytes.clear();
        CHK_FAIL(GLogger::kLoggingLevel_Error, kLogId, CoreErrorCodes::kError);
    }
    return 0;
}

TUInt32 GAppleDoubleStore::WriteResourceFork(const GFileSystemSpec& item, const std::vector<TByte>& vBytes)
{
    std::vector<SEntry> entries;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, LoadEntries(item, entries));
    SetEntry(entries, kEntryResourceFork, vBytes);
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, StoreEntries(item, entries));
    return 0;
}

TUInt32 GAppleDoubleStore::WriteResourceFork(const GFileSystemSpec& item, TUInt64 nOffset, const TByte* pBytes,
                                             TUInt64 nCount)
{
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, pBytes == nullptr && nCount > 0, CoreErrorCodes::kInvalidParam);
    GScopedFd fd;
    SEntryDesc fork{};
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, OpenForkForChange(item, fd, fork));
    if (nCount == 0)
        return 0;
    const TUInt64 end = nOffset + nCount;
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, end < nOffset || fork.nOffset + end > 0xFFFFFFFFull,
             CoreErrorCodes::kInvalidParam);
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId,
             !PWriteAll(fd.Get(), pBytes, size_t(nCount), fork.nOffset + nOffset), MapErrno(errno));
    if (end > fork.nLength)
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, UpdateForkLength(fd.Get(), fork, end));
    return 0;
}

TUInt32 GAppleDoubleStore::SetResourceForkSize(const GFileSystemSpec& item, TUInt64 nSize)
{
    GScopedFd fd;
    SEntryDesc fork{};
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, OpenForkForChange(item, fd, fork));
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, fork.nOffset + nSize > 0xFFFFFFFFull,
             CoreErrorCodes::kInvalidParam);
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, ::ftruncate(fd.Get(), off_t(fork.nOffset + nSize)) != 0,
             MapErrno(errno));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, UpdateForkLength(fd.Get(), fork, nSize));
    return 0;
}

TUInt32 GAppleDoubleStore::CreateResourceFork(const GFileSystemSpec& item)
{
    GScopedFd fd;
    SEntryDesc fork{};
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, OpenForkForChange(item, fd, fork));
    return 0;
}

TUInt32 GAppleDoubleStore::ReadFinderInfo(const GFileSystemSpec& item, std::vector<TByte>& vFinderInfo)
{
    GScopedFd fd;
    bool bExists = false;
    CHK_ERR(GLogger::kLoggingLevel_Debug, kLogId, OpenSidecar(item, O_RDONLY, fd, bExists));
    std::vector<TByte> info(GFileSystem::kFinderInfoSize, 0);
    if (bExists) {
        SLayout layout;
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, ReadLayout(fd.Get(), layout));
        if (const SEntryDesc* p = FindEntry(layout, kEntryFinderInfo)) {
            const size_t n = size_t(std::min<TUInt64>(p->nLength, info.size()));
            CHK_COND(GLogger::kLoggingLevel_Error, kLogId, n > 0 && !PReadAll(fd.Get(), info.data(), n, p->nOffset),
                     CoreErrorCodes::kError);
        }
    }
    vFinderInfo.swap(info);
    return 0;
}

TUInt32 GAppleDoubleStore::WriteFinderInfo(const GFileSystemSpec& item, const std::vector<TByte>& vFinderInfo)
{
    CHK_TRUE(GLogger::kLoggingLevel_Error, kLogId, vFinderInfo.size() == GFileSystem::kFinderInfoSize,
             CoreErrorCodes::kInvalidParam);
    std::vector<SEntry> entries;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, LoadEntries(item, entries));
    std::vector<TByte> entry(kFinderInfoEntrySize, 0);
    for (const SEntry& e : entries)
        if (e.nID == kEntryFinderInfo)
            std::copy(e.vData.begin(), e.vData.begin() + std::min(e.vData.size(), entry.size()), entry.begin());
    std::copy(vFinderInfo.begin(), vFinderInfo.end(), entry.begin());
    SetEntry(entries, kEntryFinderInfo, entry);
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, StoreEntries(item, entries));
    return 0;
}

TUInt32 GAppleDoubleStore::DeleteSidecar(const GFileSystemSpec& item)
{
    const GFileSystemSpec sidecar = GetSidecarSpec(item);
    if (sidecar.GetFullPath().empty())
        return 0;
    if (::unlink(sidecar.GetFullPath().c_str()) != 0 && errno != ENOENT)
        CHK_FAIL(GLogger::kLoggingLevel_Error, kLogId, MapErrno(errno));
    return 0;
}

TUInt32 GAppleDoubleStore::MoveSidecar(const GFileSystemSpec& src, const GFileSystemSpec& dst)
{
    const std::string from = GetSidecarSpec(src).GetFullPath();
    const std::string to = GetSidecarSpec(dst).GetFullPath();
    struct stat st;
    if (from.empty() || ::lstat(from.c_str(), &st) != 0)
        return 0;
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, to.empty(), GFileSystem::kInvalidPath);
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    const int err = errno;
    if (err == EXDEV) {
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, CopyFileExclusive(from, to));
        CHK_COND(GLogger::kLoggingLevel_Error, kLogId, ::unlink(from.c_str()) != 0, MapErrno(errno));
        return 0;
    }
    CHK_FAIL(GLogger::kLoggingLevel_Error, kLogId, MapErrno(err));
    return 0;
}

TUInt32 GAppleDoubleStore::CopySidecar(const GFileSystemSpec& src, const GFileSystemSpec& dst)
{
    const std::string from = GetSidecarSpec(src).GetFullPath();
    const std::string to = GetSidecarSpec(dst).GetFullPath();
    struct stat st;
    if (from.empty() || ::lstat(from.c_str(), &st) != 0)
        return 0;
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, to.empty(), GFileSystem::kInvalidPath);
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, CopyFileExclusive(from, to));
    return 0;
}

TUInt32 GAppleDoubleStore::ParseImage(const std::vector<TByte>& vImage, TUInt32 nExpectedMagic,
                                      std::vector<SEntry>& vEntries)
{
    vEntries.clear();
    std::vector<SEntryDesc> descs;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            GAppleFileFormat::ReadEntryTable(vImage.data(), vImage.size(), nExpectedMagic, nExpectedMagic, descs));
    std::vector<SEntry> out;
    for (const SEntryDesc& d : descs)
        out.push_back({d.nID, std::vector<TByte>(vImage.begin() + d.nOffset, vImage.begin() + d.nOffset + d.nLength)});
    vEntries.swap(out);
    return 0;
}

std::vector<TByte> GAppleDoubleStore::BuildImage(const std::vector<SEntry>& vEntries, TUInt32 nMagic)
{
    std::vector<const SEntry*> order;
    const SEntry* pFinder = nullptr;
    const SEntry* pFork = nullptr;
    for (const SEntry& e : vEntries) {
        if (e.nID == kEntryFinderInfo && pFinder == nullptr)
            pFinder = &e;
        else if (e.nID == kEntryResourceFork && pFork == nullptr)
            pFork = &e;
        else if (e.nID != kEntryFinderInfo && e.nID != kEntryResourceFork)
            order.push_back(&e);
    }
    static const SEntry kEmptyFinder{kEntryFinderInfo, std::vector<TByte>(kFinderInfoEntrySize, 0)};
    order.insert(order.begin(), pFinder ? pFinder : &kEmptyFinder);
    if (pFork)
        order.push_back(pFork);

    std::vector<GAppleFileFormat::SEntryData> data;
    for (const SEntry* e : order)
        data.push_back({e->nID, e->vData.data(), e->vData.size()});
    return GAppleFileFormat::WriteImage(nMagic, data);
}
