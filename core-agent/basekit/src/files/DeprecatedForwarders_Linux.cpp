// Linux half of the older OS call forwarders. The File Manager references,
// forks and catalogue fields run over the file layer and the AppleDouble
// sidecar store; the Resource Manager reads resource maps (read only); the
// other calls report failure in their own convention.

#include "DeprecatedForwarders.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>
#include <vector>

#include "GAppleDoubleStore.h"
#include "GFile.h"
#include "GFileSystem.h"
#include "GFileSystemSpec.h"
#include "GFileSystem_Mac.h"
#include "GResourceMap.h"
#include "GUnicodeCodec.h"

namespace {

// ---- References ----------------------------------------------------------------
// An FSRef names an existing item by a number into a process-wide table of
// paths; the table only grows, by one entry per distinct path.

const UInt32 kRefMagic = 0x47465352; // "GFSR"

class GRefTable
{
public:
    static GRefTable& Get()
    {
        static GRefTable* table = new GRefTable();
        return *table;
    }

    void Make(const std::string& path, FSRef* ref)
    {
        std::lock_guard<std::mutex> lock(mMutex);
        auto it = mIDs.find(path);
        UInt64 id;
        if (it == mIDs.end()) {
            id = mPaths.size();
            mPaths.push_back(path);
            mIDs.emplace(path, id);
        } else {
            id = it->second;
        }
        std::memset(ref, 0, sizeof(FSRef));
        std::memcpy(ref->hidden, &kRefMagic, sizeof kRefMagic);
        std::memcpy(ref->hidden + 8, &id, sizeof id);
    }

    bool Path(const FSRef* ref, std::string& path)
    {
        if (ref == nullptr)
            return false;
        UInt32 magic;
        UInt64 id;
        std::memcpy(&magic, ref->hidden, sizeof magic);
        std::memcpy(&id, ref->hidden + 8, sizeof id);
        std::lock_guard<std::mutex> lock(mMutex);
        if (magic != kRefMagic || id >= mPaths.size())
            return false;
        path = mPaths[id];
        return true;
    }

private:
    std::mutex mMutex;
    std::vector<std::string> mPaths;
    std::unordered_map<std::string, UInt64> mIDs;
};

OSErr ErrnoToOSErr(int err)
{
    switch (err) {
    case ENOENT:
    case ENOTDIR:
        return fnfErr;
    case EEXIST:
        return dupFNErr;
    case EACCES:
    case EPERM:
    case EROFS:
        return permErr;
    case ENOSPC:
    case EDQUOT:
        return dskFulErr;
    default:
        return ioErr;
    }
}

OSErr CodeToOSErr(TUInt32 code)
{
    switch (code) {
    case 0:
        return noErr;
    case GFileSystem::kFileNotFound:
    case GFileSystem::kDirectoryNotFound:
        return fnfErr;
    case GFileSystem::kFileOrDirectoryAlreadyExists:
        return dupFNErr;
    case GFileSystem::kDiskFull:
        return dskFulErr;
    case GFileSystem::kDirectoryFull:
        return dirFulErr;
    case GFileSystem::kFileIsLocked:
        return fLckdErr;
    case GFileSystem::kReadOnlyFileSystem:
        return permErr;
    case GFileSystem::kMoveFailed:
        return badMovErr;
    default:
        return ioErr;
    }
}

// The resource fork's name, as the OS reports it.
const char16_t kResourceForkName[] = u"RESOURCE_FORK";
const UniCharCount kResourceForkNameLength = 13;

bool IsResourceForkName(UniCharCount length, const UniChar* name)
{
    return length == kResourceForkNameLength && name != nullptr &&
           std::memcmp(name, kResourceForkName, length * sizeof(UniChar)) == 0;
}

bool IsDataForkName(UniCharCount length)
{
    return length == 0;
}

// ---- Forks ---------------------------------------------------------------------

struct SFork
{
    GFileSystemSpec item;
    bool bResource = false;
    int nDataFd = -1;
    SInt8 nPermissions = fsRdPerm;
    SInt64 nMark = 0;
};

class GForkTable
{
public:
    static GForkTable& Get()
    {
        static GForkTable* table = new GForkTable();
        return *table;
    }

    FSIORefNum Add(std::unique_ptr<SFork> fork)
    {
        std::lock_guard<std::mutex> lock(mMutex);
        const FSIORefNum ref = mNext++;
        mForks.emplace(ref, std::move(fork));
        return ref;
    }

    std::unique_ptr<SFork> Remove(FSIORefNum ref)
    {
        std::lock_guard<std::mutex> lock(mMutex);
        auto it = mForks.find(ref);
        if (it == mForks.end())
            return nullptr;
        std::unique_ptr<SFork> fork = std::move(it->second);
        mForks.erase(it);
        return fork;
    }

    // Runs fn on the fork under the table's lock (forks are small records;
    // the I/O they do is short).
    template <typename F>
    OSErr With(FSIORefNum ref, F fn)
    {
        std::lock_guard<std::mutex> lock(mMutex);
        auto it = mForks.find(ref);
        if (it == mForks.end())
            return rfNumErr;
        return fn(*it->second);
    }

private:
    std::mutex mMutex;
    FSIORefNum mNext = 1;
    std::map<FSIORefNum, std::unique_ptr<SFork>> mForks;
};

OSErr ForkSize(SFork& fork, SInt64& size)
{
    if (fork.bResource) {
        TUInt64 n = 0;
        if (GAppleDoubleStore::GetResourceForkSize(fork.item, n) != 0)
            return ioErr;
        size = SInt64(n);
        return noErr;
    }
    struct stat st;
    if (::fstat(fork.nDataFd, &st) != 0)
        return ErrnoToOSErr(errno);
    size = st.st_size;
    return noErr;
}

OSErr ResolvePosition(SFork& fork, UInt16 mode, SInt64 offset, SInt64& pos)
{
    SInt64 base = 0;
    switch (mode & 3) {
    case fsAtMark:
        pos = fork.nMark;
        return noErr;
    case fsFromStart:
        base = 0;
        break;
    case fsFromMark:
        base = fork.nMark;
        break;
    case fsFromLEOF: {
        const OSErr err = ForkSize(fork, base);
        if (err != noErr)
            return err;
        break;
    }
    }
    pos = base + offset;
    return pos < 0 ? -40 /* posErr */ : noErr;
}

// ---- Handles and the Resource Manager ---------------------------------------------

struct SHandleBlock
{
    Ptr pData; // first member: a Handle points here
    Size nSize;
};

struct SResourceInfo
{
    ResFileRefNum nFile;
    GResourceMap::SResource resource;
    bool bLoaded;
};

struct SResFile
{
    GResourceMap map;
    std::map<std::pair<TUInt32, TSInt16>, Handle> handles;
};

class GResourceState
{
public:
    static GResourceState& Get()
    {
        static GResourceState* state = new GResourceState();
        return *state;
    }

    std::recursive_mutex mMutex;
    std::unordered_map<Handle, SHandleBlock*> mHandles;
    std::unordered_map<Handle, SResourceInfo> mResources;
    std::map<ResFileRefNum, std::unique_ptr<SResFile>> mFiles;
    ResFileRefNum mCurrent = -1;
    ResFileRefNum mNext = 2;
    OSErr mError = noErr;
    bool mLoad = true;
};

Handle NewHandleLocked(GResourceState& st, const std::vector<TByte>& data)
{
    SHandleBlock* block = new SHandleBlock{nullptr, Size(data.size())};
    block->pData = static_cast<Ptr>(std::malloc(data.empty() ? 1 : data.size()));
    if (block->pData == nullptr) {
        delete block;
        return nullptr;
    }
    if (!data.empty())
        std::memcpy(block->pData, data.data(), data.size());
    Handle h = &block->pData;
    st.mHandles[h] = block;
    return h;
}

void DisposeHandleLocked(GResourceState& st, Handle h)
{
    auto it = st.mHandles.find(h);
    if (it == st.mHandles.end())
        return;
    std::free(it->second->pData);
    delete it->second;
    st.mHandles.erase(it);
    st.mResources.erase(h);
}

SResFile* CurrentFileLocked(GResourceState& st)
{
    auto it = st.mFiles.find(st.mCurrent);
    return it == st.mFiles.end() ? nullptr : it->second.get();
}

Handle ResourceHandleLocked(GResourceState& st, const GResourceMap::SResource& res)
{
    SResFile* file = CurrentFileLocked(st);
    const auto key = std::make_pair(res.nType, res.nID);
    auto found = file->handles.find(key);
    if (found != file->handles.end())
        return found->second;
    std::vector<TByte> data;
    if (st.mLoad && file->map.GetResourceData(res, data) != 0) {
        st.mError = mapReadErr;
        return nullptr;
    }
    Handle h = NewHandleLocked(st, data);
    if (h == nullptr) {
        st.mError = memFullErr;
        return nullptr;
    }
    st.mResources[h] = SResourceInfo{st.mCurrent, res, st.mLoad};
    file->handles[key] = h;
    st.mError = noErr;
    return h;
}

OSErr OpenResFile(const FSRef* ref, bool bResourceFork, ResFileRefNum& outRef)
{
    std::string path;
    if (!GRefTable::Get().Path(ref, path))
        return paramErr;
    const GFileSystemSpec spec(path);
    std::vector<TByte> bytes;
    const TUInt32 readErr = bResourceFork ? GAppleDoubleStore::ReadResourceFork(spec, bytes) : GFile::Read(spec, bytes);
    if (readErr != 0)
        return readErr == GFileSystem::kFileNotFound ? fnfErr : ioErr;
    if (bytes.empty())
        return eofErr;
    auto file = std::make_unique<SResFile>();
    if (file->map.SetFromBytes(bytes) != 0)
        return mapReadErr;
    GResourceState& st = GResourceState::Get();
    std::lock_guard<std::recursive_mutex> lock(st.mMutex);
    outRef = st.mNext++;
    st.mFiles.emplace(outRef, std::move(file));
    st.mCurrent = outRef;
    return noErr;
}

std::string UTF16ToUTF8(const UniChar* name, UniCharCount length)
{
    std::string out;
    if (name == nullptr || !GUnicodeCodec::UTF16ToUTF8(reinterpret_cast<const char16_t*>(name), length, out))
        return std::string();
    return out;
}

void FillHFSName(const std::string& utf8, HFSUniStr255* out)
{
    std::u16string units;
    if (!GUnicodeCodec::UTF8ToUTF16(utf8.data(), utf8.size(), units))
        units.clear();
    out->length = UInt16(std::min<size_t>(units.size(), 255));
    std::memcpy(out->unicode, units.data(), out->length * sizeof(UniChar));
}

} // namespace

extern "C" {

// ---- ATS: no font registry of this kind exists here -------------------------------

OSStatus DeprecatedATSFontSetGlobalAutoActivationSetting(ATSFontAutoActivationSetting)
{
    return unimpErr;
}

CFRunLoopSourceRef DeprecatedATSCreateFontQueryRunLoopSource(CFIndex, CFIndex, ATSFontQueryCallback,
                                                             const ATSFontQuerySourceContext*)
{
    return nullptr;
}

OSStatus DeprecatedATSFontIteratorCreate(ATSFontContext, const ATSFontFilter*, void*, ATSOptionFlags,
                                         ATSFontIterator*)
{
    return unimpErr;
}

OSStatus DeprecatedATSFontIteratorNext(ATSFontIterator, ATSFontRef*)
{
    return unimpErr;
}

OSStatus DeprecatedATSFontIteratorReset(ATSFontContext, const ATSFontFilter*, void*, ATSOptionFlags, ATSFontIterator*)
{
    return unimpErr;
}

OSStatus DeprecatedATSFontIteratorRelease(ATSFontIterator*)
{
    return unimpErr;
}

OSStatus DeprecatedATSFontFindFromContainer(ATSFontContainerRef, ATSOptionFlags, ItemCount, ATSFontRef[],
                                            ItemCount* oCount)
{
    if (oCount != nullptr)
        *oCount = 0;
    return unimpErr;
}

OSStatus DeprecatedATSFontGetContainer(ATSFontRef, ATSOptionFlags, ATSFontContainerRef*)
{
    return unimpErr;
}

OSStatus DeprecatedATSFontGetFileReference(ATSFontRef, FSRef*)
{
    return unimpErr;
}

OSStatus DeprecatedATSFontGetContainerFromFileReference(const FSRef*, ATSFontContext, ATSOptionFlags,
                                                        ATSFontContainerRef*)
{
    return unimpErr;
}

OSStatus DeprecatedATSFontGetName(ATSFontRef, ATSOptionFlags, CFStringRef*)
{
    return unimpErr;
}

OSStatus DeprecatedATSFontGetPostScriptName(ATSFontRef, ATSOptionFlags, CFStringRef*)
{
    return unimpErr;
}

OSStatus DeprecatedATSFontNotify(ATSFontNotifyAction, void*)
{
    return unimpErr;
}

OSStatus DeprecatedATSFontActivateFromFileReference(const FSRef*, ATSFontContext, ATSFontFormat, void*,
                                                    ATSOptionFlags, ATSFontContainerRef*)
{
    return unimpErr;
}

Boolean DeprecatedATSFontIsEnabled(ATSFontRef)
{
    return false;
}

OSStatus DeprecatedATSFontSetEnabled(ATSFontRef, ATSOptionFlags, Boolean)
{
    return unimpErr;
}

OSStatus DeprecatedATSFontDeactivate(ATSFontContainerRef, void*, ATSOptionFlags)
{
    return unimpErr;
}

// ---- Pascal strings, authorisation, window server, URLs -------------------------------

short DeprecatedPLstrcmp(ConstStr255Param str1, ConstStr255Param str2)
{
    // Byte order of the common length, then the shorter string first.
    const unsigned n1 = str1 ? str1[0] : 0;
    const unsigned n2 = str2 ? str2[0] : 0;
    const int c = (n1 && n2) ? std::memcmp(str1 + 1, str2 + 1, std::min(n1, n2)) : 0;
    if (c != 0)
        return c < 0 ? -1 : 1;
    return n1 == n2 ? 0 : (n1 < n2 ? -1 : 1);
}

OSStatus DeprecatedAuthorizationExecuteWithPrivileges(AuthorizationRef, const char*, AuthorizationFlags, char* const*,
                                                      FILE** communicationsPipe)
{
    if (communicationsPipe != nullptr)
        *communicationsPipe = nullptr;
    return errAuthorizationInternal;
}

CFMachPortRef DeprecatedCGWindowServerCFMachPort(void)
{
    return nullptr;
}

CFURLRef DeprecatedCFURLCreateFromFSRef(CFAllocatorRef, const FSRef*)
{
    return nullptr;
}

Boolean DeprecatedCFURLGetFSRef(CFURLRef, FSRef*)
{
    return false;
}

// ---- File Manager -----------------------------------------------------------------------

OSStatus DeprecatedFSPathMakeRef(const UInt8* path, FSRef* ref, Boolean* isDirectory)
{
    if (path == nullptr || ref == nullptr)
        return paramErr;
    const char* text = reinterpret_cast<const char*>(path);
    struct stat st;
    if (::stat(text, &st) != 0)
        return ErrnoToOSErr(errno);
    if (isDirectory != nullptr)
        *isDirectory = S_ISDIR(st.st_mode);
    // The text as given when it is a full path (a spec built from text would
    // strip quote characters that may belong to a name).
    std::string full = text;
    if (!GFileSystem::OSIsValidFullPath(full))
        full = GFileSystemSpec(full).GetFullPath();
    GRefTable::Get().Make(full, ref);
    return noErr;
}

OSStatus DeprecatedFSRefMakePath(const FSRef* ref, UInt8* path, UInt32 pathBufferSize)
{
    std::string text;
    if (path == nullptr || !GRefTable::Get().Path(ref, text))
        return paramErr;
    if (text.size() + 1 > pathBufferSize)
        return -2110; // buffer too small
    std::memcpy(path, text.c_str(), text.size() + 1);
    return noErr;
}

OSErr DeprecatedFSGetResourceForkName(HFSUniStr255* resourceForkName)
{
    if (resourceForkName == nullptr)
        return paramErr;
    resourceForkName->length = UInt16(kResourceForkNameLength);
    std::memcpy(resourceForkName->unicode, kResourceForkName, kResourceForkNameLength * sizeof(UniChar));
    return noErr;
}

OSErr DeprecatedFSOpenFork(const FSRef* ref, UniCharCount forkNameLength, const UniChar* forkName, SInt8 permissions,
                           FSIORefNum* forkRefNum)
{
    std::string path;
    if (forkRefNum == nullptr || !GRefTable::Get().Path(ref, path))
        return paramErr;
    auto fork = std::make_unique<SFork>();
    fork->item = GFileSystemSpec(path);
    fork->nPermissions = permissions == fsCurPerm ? SInt8(fsRdWrPerm) : permissions;
    if (IsResourceForkName(forkNameLength, forkName)) {
        fork->bResource = true;
        if (!GFileSystem::OSDoesFileExist(fork->item))
            return fnfErr;
    } else if (IsDataForkName(forkNameLength)) {
        const int flags = (fork->nPermissions & fsWrPerm) ? ((fork->nPermissions & fsRdPerm) ? O_RDWR : O_WRONLY)
                                                          : O_RDONLY;
        fork->nDataFd = ::open(path.c_str(), flags | O_CLOEXEC);
        if (fork->nDataFd < 0)
            return ErrnoToOSErr(errno);
    } else {
        return -1420; // errFSBadForkName
    }
    *forkRefNum = GForkTable::Get().Add(std::move(fork));
    return noErr;
}

OSErr DeprecatedFSCloseFork(FSIORefNum forkRefNum)
{
    std::unique_ptr<SFork> fork = GForkTable::Get().Remove(forkRefNum);
    if (!fork)
        return rfNumErr;
    if (fork->nDataFd >= 0 && ::close(fork->nDataFd) != 0)
        return ioErr;
    return noErr;
}

OSErr DeprecatedFSGetForkSize(FSIORefNum forkRefNum, SInt64* forkSize)
{
    if (forkSize == nullptr)
        return paramErr;
    return GForkTable::Get().With(forkRefNum, [&](SFork& fork) { return ForkSize(fork, *forkSize); });
}

OSErr DeprecatedFSSetForkSize(FSIORefNum forkRefNum, UInt16 positionMode, SInt64 positionOffset)
{
    return GForkTable::Get().With(forkRefNum, [&](SFork& fork) -> OSErr {
        if (!(fork.nPermissions & fsWrPerm))
            return wrPermErr;
        SInt64 size = 0;
        const OSErr err = ResolvePosition(fork, positionMode, positionOffset, size);
        if (err != noErr)
            return err;
        if (fork.bResource) {
            if (GAppleDoubleStore::SetResourceForkSize(fork.item, TUInt64(size)) != 0)
                return ioErr;
        } else if (::ftruncate(fork.nDataFd, size) != 0) {
            return ErrnoToOSErr(errno);
        }
        if (fork.nMark > size)
            fork.nMark = size;
        return noErr;
    });
}

OSErr DeprecatedFSGetForkPosition(FSIORefNum forkRefNum, SInt64* position)
{
    if (position == nullptr)
        return paramErr;
    return GForkTable::Get().With(forkRefNum, [&](SFork& fork) {
        *position = fork.nMark;
        return OSErr(noErr);
    });
}

OSErr DeprecatedFSSetForkPosition(FSIORefNum forkRefNum, UInt16 positionMode, SInt64 positionOffset)
{
    return GForkTable::Get().With(forkRefNum, [&](SFork& fork) -> OSErr {
        SInt64 pos = 0;
        SInt64 size = 0;
        OSErr err = ResolvePosition(fork, positionMode, positionOffset, pos);
        if (err == noErr)
            err = ForkSize(fork, size);
        if (err != noErr)
            return err;
        if (pos > size)
            return eofErr;
        fork.nMark = pos;
        return noErr;
    });
}

OSErr DeprecatedFSReadFork(FSIORefNum forkRefNum, UInt16 positionMode, SInt64 positionOffset, ByteCount requestCount,
                           void* buffer, ByteCount* actualCount)
{
    if (actualCount != nullptr)
        *actualCount = 0;
    if (buffer == nullptr && requestCount > 0)
        return paramErr;
    return GForkTable::Get().With(forkRefNum, [&](SFork& fork) -> OSErr {
        if (!(fork.nPermissions & fsRdPerm))
            return -53; // fnOpnErr: not open for reading
        SInt64 pos = 0;
        const OSErr err = ResolvePosition(fork, positionMode, positionOffset, pos);
        if (err != noErr)
            return err;
        size_t got = 0;
        if (fork.bResource) {
            std::vector<TByte> bytes;
            if (GAppleDoubleStore::ReadResourceFork(fork.item, TUInt64(pos), requestCount, bytes) != 0)
                return ioErr;
            got = bytes.size();
            if (got > 0)
                std::memcpy(buffer, bytes.data(), got);
        } else {
            while (got < requestCount) {
                const ssize_t n = ::pread(fork.nDataFd, static_cast<char*>(buffer) + got, requestCount - got,
                                          off_t(pos + SInt64(got)));
                if (n < 0 && errno == EINTR)
                    continue;
                if (n < 0)
                    return ErrnoToOSErr(errno);
                if (n == 0)
                    break;
                got += size_t(n);
            }
        }
        fork.nMark = pos + SInt64(got);
        if (actualCount != nullptr)
            *actualCount = got;
        return got < requestCount ? OSErr(eofErr) : OSErr(noErr);
    });
}

OSErr DeprecatedFSWriteFork(FSIORefNum forkRefNum, UInt16 positionMode, SInt64 positionOffset, ByteCount requestCount,
                            const void* buffer, ByteCount* actualCount)
{
    if (actualCount != nullptr)
        *actualCount = 0;
    if (buffer == nullptr && requestCount > 0)
        return paramErr;
    return GForkTable::Get().With(forkRefNum, [&](SFork& fork) -> OSErr {
        if (!(fork.nPermissions & fsWrPerm))
            return wrPermErr;
        SInt64 pos = 0;
        const OSErr err = ResolvePosition(fork, positionMode, positionOffset, pos);
        if (err != noErr)
            return err;
        if (fork.bResource) {
            if (GAppleDoubleStore::WriteResourceFork(fork.item, TUInt64(pos), static_cast<const TByte*>(buffer),
                                                     requestCount) != 0)
                return ioErr;
        } else {
            size_t put = 0;
            while (put < requestCount) {
                const ssize_t n = ::pwrite(fork.nDataFd, static_cast<const char*>(buffer) + put, requestCount - put,
                                           off_t(pos + SInt64(put)));
                if (n < 0 && errno == EINTR)
                    continue;
                if (n <= 0)
                    return ErrnoToOSErr(n < 0 ? errno : ENOSPC);
                put += size_t(n);
            }
        }
        fork.nMark = pos + SInt64(requestCount);
        if (actualCount != nullptr)
            *actualCount = requestCount;
        return noErr;
    });
}

OSErr DeprecatedFSFlushFork(FSIORefNum forkRefNum)
{
    return GForkTable::Get().With(forkRefNum, [](SFork& fork) -> OSErr {
        if (fork.nDataFd >= 0 && ::fsync(fork.nDataFd) != 0)
            return ErrnoToOSErr(errno);
        return noErr;
    });
}

OSErr DeprecatedFSCreateFork(const FSRef* ref, UniCharCount forkNameLength, const UniChar* forkName)
{
    std::string path;
    if (!GRefTable::Get().Path(ref, path))
        return paramErr;
    if (IsDataForkName(forkNameLength))
        return errFSForkExists;
    if (!IsResourceForkName(forkNameLength, forkName))
        return -1420; // errFSBadForkName
    const GFileSystemSpec item(path);
    if (GAppleDoubleStore::HasSidecar(item))
        return errFSForkExists;
    return GAppleDoubleStore::CreateResourceFork(item) == 0 ? OSErr(noErr) : OSErr(ioErr);
}

OSErr DeprecatedFSCreateResourceFork(const FSRef* ref, UniCharCount forkNameLength, const UniChar* forkName, UInt32)
{
    return DeprecatedFSCreateFork(ref, forkNameLength, forkName);
}

OSErr DeprecatedFSCreateFileUnicode(const FSRef* parentRef, UniCharCount nameLength, const UniChar* name,
                                    FSCatalogInfoBitmap, const FSCatalogInfo*, FSRef* newRef, FSSpecPtr)
{
    std::string parent;
    if (!GRefTable::Get().Path(parentRef, parent))
        return paramErr;
    const std::string leaf = UTF16ToUTF8(name, nameLength);
    // One name, never a path.
    if (leaf.empty() || leaf == "." || leaf == ".." || leaf.find('/') != std::string::npos)
        return -37; // bdNamErr
    GFileSystemSpec spec(parent);
    spec.AppendPathComponent(leaf);
    const int fd = ::open(spec.GetFullPath().c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return ErrnoToOSErr(errno);
    ::close(fd);
    if (newRef != nullptr)
        GRefTable::Get().Make(spec.GetFullPath(), newRef);
    return noErr;
}

OSErr DeprecatedFSGetCatalogInfo(const FSRef* ref, FSCatalogInfoBitmap whichInfo, FSCatalogInfo* catalogInfo,
                                 HFSUniStr255* outName, FSSpecPtr, FSRef* parentRef)
{
    std::string path;
    if (!GRefTable::Get().Path(ref, path))
        return paramErr;
    struct stat st;
    if (::stat(path.c_str(), &st) != 0)
        return ErrnoToOSErr(errno);
    const GFileSystemSpec item(path);
    if (catalogInfo != nullptr) {
        if (whichInfo & kFSCatInfoNodeFlags)
            // Linux has no Finder lock, so the locked bit is never set.
            catalogInfo->nodeFlags = S_ISDIR(st.st_mode) ? UInt16(kFSNodeIsDirectoryMask) : UInt16(0);
        if (whichInfo & kFSCatInfoFinderInfo) {
            std::vector<TByte> info;
            if (GAppleDoubleStore::ReadFinderInfo(item, info) != 0)
                return ioErr;
            std::memcpy(catalogInfo->finderInfo, info.data(), sizeof catalogInfo->finderInfo);
        }
    }
    if (outName != nullptr)
        FillHFSName(item.GetLastPathComponent(), outName);
    if (parentRef != nullptr) {
        GFileSystemSpec parent = item;
        parent.RemoveLastPathComponent();
        GRefTable::Get().Make(parent.GetFullPath(), parentRef);
    }
    return noErr;
}

OSErr DeprecatedFSSetCatalogInfo(const FSRef* ref, FSCatalogInfoBitmap whichInfo, const FSCatalogInfo* catalogInfo)
{
    std::string path;
    if (catalogInfo == nullptr || !GRefTable::Get().Path(ref, path))
        return paramErr;
    const GFileSystemSpec item(path);
    if (!GFileSystem::OSDoesFileExist(item) && !GFileSystem::OSDoesDirectoryExist(item))
        return fnfErr;
    // Node flags: the lock has no Linux counterpart, so there is nothing to write.
    if (whichInfo & kFSCatInfoFinderInfo) {
        const std::vector<TByte> info(catalogInfo->finderInfo, catalogInfo->finderInfo + 16);
        if (GAppleDoubleStore::WriteFinderInfo(item, info) != 0)
            return ioErr;
    }
    return noErr;
}

OSErr DeprecatedFSUnlinkObject(const FSRef* ref)
{
    std::string path;
    if (!GRefTable::Get().Path(ref, path))
        return paramErr;
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0)
        return ErrnoToOSErr(errno);
    if ((S_ISDIR(st.st_mode) ? ::rmdir(path.c_str()) : ::unlink(path.c_str())) != 0)
        return errno == ENOTEMPTY ? OSErr(-47) /* fBsyErr */ : ErrnoToOSErr(errno);
    return GAppleDoubleStore::DeleteSidecar(GFileSystemSpec(path)) == 0 ? OSErr(noErr) : OSErr(ioErr);
}

OSStatus DeprecatedFSMoveObjectSync(const FSRef* source, const FSRef* destDir, CFStringRef destName, FSRef* target,
                                    OptionBits)
{
    std::string from;
    std::string to;
    if (destName != nullptr || !GRefTable::Get().Path(source, from) || !GRefTable::Get().Path(destDir, to))
        return paramErr;
    const GFileSystemSpec src(from);
    const GFileSystemSpec dstFolder(to);
    const TUInt32 code = GFileSystem::OSDoesDirectoryExist(src) ? GFileSystem::OSMoveDirectory(src, dstFolder)
                                                                : GFileSystem::OSMoveFile(src, dstFolder);
    if (code == 0 && target != nullptr) {
        GFileSystemSpec moved = dstFolder;
        moved.AppendPathComponent(src.GetLastPathComponent());
        GRefTable::Get().Make(moved.GetFullPath(), target);
    }
    return CodeToOSErr(code);
}

OSStatus DeprecatedFSCopyObjectSync(const FSRef* source, const FSRef* destDir, CFStringRef destName, FSRef* target,
                                    OptionBits)
{
    std::string from;
    std::string to;
    if (destName != nullptr || !GRefTable::Get().Path(source, from) || !GRefTable::Get().Path(destDir, to))
        return paramErr;
    const GFileSystemSpec src(from);
    GFileSystemSpec copy(to);
    copy.AppendPathComponent(src.GetLastPathComponent());
    const TUInt32 code = GFileSystem::OSDoesDirectoryExist(src)
                             ? GFileSystem::OSCopyDirectory(src, copy, nullptr, nullptr)
                             : GFileSystem::OSCopyFile(src, GFileSystemSpec(to));
    if (code == 0 && target != nullptr)
        GRefTable::Get().Make(copy.GetFullPath(), target);
    return CodeToOSErr(code);
}

OSErr DeprecatedFSFindFolder(FSVolumeRefNum vRefNum, OSType folderType, Boolean createFolder, FSRef* foundRef)
{
    if (foundRef == nullptr)
        return paramErr;
    GFileSystemSpec folder;
    const TUInt32 code = GFileSystem_Mac::FSFindFolderToFileSystemSpec(vRefNum, folderType, createFolder != 0, folder);
    if (code != 0)
        return code == GFileSystem::kFileNotFound ? OSErr(fnfErr) : OSErr(ioErr);
    GRefTable::Get().Make(folder.GetFullPath(), foundRef);
    return noErr;
}

// ---- Gestalt, events ------------------------------------------------------------------------

OSErr DeprecatedGestalt(OSType, SInt32* response)
{
    if (response != nullptr)
        *response = 0;
    return gestaltUndefSelectorErr;
}

Boolean DeprecatedWaitNextEvent(EventMask, EventRecord* theEvent, UInt32, RgnHandle)
{
    if (theEvent != nullptr)
        std::memset(theEvent, 0, sizeof *theEvent); // a null event
    return false;
}

// ---- Memory Manager handles ------------------------------------------------------------------

void DeprecatedDisposeHandle(Handle h)
{
    GResourceState& st = GResourceState::Get();
    std::lock_guard<std::recursive_mutex> lock(st.mMutex);
    auto res = st.mResources.find(h);
    if (res != st.mResources.end()) {
        auto file = st.mFiles.find(res->second.nFile);
        if (file != st.mFiles.end())
            file->second->handles.erase(std::make_pair(res->second.resource.nType, res->second.resource.nID));
    }
    DisposeHandleLocked(st, h);
}

Size DeprecatedGetHandleSize(Handle h)
{
    GResourceState& st = GResourceState::Get();
    std::lock_guard<std::recursive_mutex> lock(st.mMutex);
    auto it = st.mHandles.find(h);
    return it == st.mHandles.end() ? 0 : it->second->nSize;
}

void DeprecatedSetHandleSize(Handle h, Size newSize)
{
    GResourceState& st = GResourceState::Get();
    std::lock_guard<std::recursive_mutex> lock(st.mMutex);
    auto it = st.mHandles.find(h);
    if (it == st.mHandles.end() || newSize < 0)
        return;
    Ptr p = static_cast<Ptr>(std::realloc(it->second->pData, newSize == 0 ? 1 : size_t(newSize)));
    if (p == nullptr)
        return;
    if (newSize > it->second->nSize)
        std::memset(p + it->second->nSize, 0, size_t(newSize - it->second->nSize));
    it->second->pData = p;
    it->second->nSize = newSize;
}

// ---- Resource Manager (read only) ---------------------------------------------------------------

ResFileRefNum DeprecatedFSOpenResFile(const FSRef* ref, SInt8)
{
    ResFileRefNum refNum = -1;
    const OSErr err = OpenResFile(ref, true, refNum);
    GResourceState& st = GResourceState::Get();
    std::lock_guard<std::recursive_mutex> lock(st.mMutex);
    st.mError = err;
    return err == noErr ? refNum : ResFileRefNum(-1);
}

OSErr DeprecatedFSOpenResourceFile(const FSRef* ref, UniCharCount forkNameLength, const UniChar* forkName, SInt8,
                                   ResFileRefNum* refNum)
{
    if (refNum == nullptr)
        return paramErr;
    *refNum = -1;
    OSErr err;
    if (IsResourceForkName(forkNameLength, forkName))
        err = OpenResFile(ref, true, *refNum);
    else if (IsDataForkName(forkNameLength))
        err = OpenResFile(ref, false, *refNum);
    else
        err = -1420; // errFSBadForkName
    GResourceState& st = GResourceState::Get();
    std::lock_guard<std::recursive_mutex> lock(st.mMutex);
    st.mError = err;
    return err;
}

void DeprecatedCloseResFile(ResFileRefNum refNum)
{
    GResourceState& st = GResourceState::Get();
    std::lock_guard<std::recursive_mutex> lock(st.mMutex);
    auto it = st.mFiles.find(refNum);
    if (it == st.mFiles.end()) {
        st.mError = resFNotFound;
        return;
    }
    for (auto& entry : it->second->handles)
        DisposeHandleLocked(st, entry.second);
    st.mFiles.erase(it);
    if (st.mCurrent == refNum)
        st.mCurrent = st.mFiles.empty() ? ResFileRefNum(-1) : st.mFiles.rbegin()->first;
    st.mError = noErr;
}

void DeprecatedUseResFile(ResFileRefNum refFile)
{
    GResourceState& st = GResourceState::Get();
    std::lock_guard<std::recursive_mutex> lock(st.mMutex);
    if (st.mFiles.count(refFile) == 0) {
        st.mError = resFNotFound;
        return;
    }
    st.mCurrent = refFile;
    st.mError = noErr;
}

OSErr DeprecatedResError(void)
{
    GResourceState& st = GResourceState::Get();
    std::lock_guard<std::recursive_mutex> lock(st.mMutex);
    return st.mError;
}

void DeprecatedSetResLoad(Boolean load)
{
    GResourceState& st = GResourceState::Get();
    std::lock_guard<std::recursive_mutex> lock(st.mMutex);
    st.mLoad = load != 0;
}

ResourceIndex DeprecatedCount1Types(void)
{
    GResourceState& st = GResourceState::Get();
    std::lock_guard<std::recursive_mutex> lock(st.mMutex);
    SResFile* file = CurrentFileLocked(st);
    st.mError = file ? noErr : resFNotFound;
    return file ? ResourceIndex(file->map.CountTypes()) : ResourceIndex(0);
}

void DeprecatedGet1IndType(ResType* theType, ResourceIndex index)
{
    if (theType == nullptr)
        return;
    *theType = 0;
    GResourceState& st = GResourceState::Get();
    std::lock_guard<std::recursive_mutex> lock(st.mMutex);
    SResFile* file = CurrentFileLocked(st);
    TUInt32 type = 0;
    if (file == nullptr || index < 1 || file->map.GetIndType(TUInt32(index), type) != 0) {
        st.mError = file ? resNotFound : resFNotFound;
        return;
    }
    *theType = type;
    st.mError = noErr;
}

ResourceCount DeprecatedCount1Resources(ResType theType)
{
    GResourceState& st = GResourceState::Get();
    std::lock_guard<std::recursive_mutex> lock(st.mMutex);
    SResFile* file = CurrentFileLocked(st);
    st.mError = file ? noErr : resFNotFound;
    return file ? ResourceCount(file->map.CountResources(theType)) : ResourceCount(0);
}

Handle DeprecatedGet1IndResource(ResType theType, ResourceIndex index)
{
    GResourceState& st = GResourceState::Get();
    std::lock_guard<std::recursive_mutex> lock(st.mMutex);
    SResFile* file = CurrentFileLocked(st);
    GResourceMap::SResource res;
    if (file == nullptr || index < 1 || file->map.GetIndResource(theType, TUInt32(index), res) != 0) {
        st.mError = file ? resNotFound : resFNotFound;
        return nullptr;
    }
    return ResourceHandleLocked(st, res);
}

Handle DeprecatedGet1Resource(ResType theType, ResID theID)
{
    GResourceState& st = GResourceState::Get();
    std::lock_guard<std::recursive_mutex> lock(st.mMutex);
    SResFile* file = CurrentFileLocked(st);
    GResourceMap::SResource res;
    if (file == nullptr || file->map.GetResource(theType, theID, res) != 0) {
        st.mError = file ? resNotFound : resFNotFound;
        return nullptr;
    }
    return ResourceHandleLocked(st, res);
}

void DeprecatedGetResInfo(Handle theResource, ResID* theID, ResType* theType, Str255 name)
{
    GResourceState& st = GResourceState::Get();
    std::lock_guard<std::recursive_mutex> lock(st.mMutex);
    auto it = st.mResources.find(theResource);
    if (it == st.mResources.end()) {
        st.mError = resNotFound;
        return;
    }
    const GResourceMap::SResource& res = it->second.resource;
    if (theID != nullptr)
        *theID = res.nID;
    if (theType != nullptr)
        *theType = res.nType;
    if (name != nullptr) {
        const size_t n = res.bHasName ? std::min<size_t>(res.strName.size(), 255) : 0;
        name[0] = static_cast<unsigned char>(n);
        std::memcpy(name + 1, res.strName.data(), n);
    }
    st.mError = noErr;
}

void DeprecatedLoadResource(Handle theResource)
{
    GResourceState& st = GResourceState::Get();
    std::lock_guard<std::recursive_mutex> lock(st.mMutex);
    auto it = st.mResources.find(theResource);
    if (it == st.mResources.end()) {
        st.mError = resNotFound;
        return;
    }
    if (it->second.bLoaded) {
        st.mError = noErr;
        return;
    }
    auto file = st.mFiles.find(it->second.nFile);
    std::vector<TByte> data;
    if (file == st.mFiles.end() || file->second->map.GetResourceData(it->second.resource, data) != 0) {
        st.mError = mapReadErr;
        return;
    }
    SHandleBlock* block = st.mHandles[theResource];
    Ptr p = static_cast<Ptr>(std::realloc(block->pData, data.empty() ? 1 : data.size()));
    if (p == nullptr) {
        st.mError = memFullErr;
        return;
    }
    if (!data.empty())
        std::memcpy(p, data.data(), data.size());
    block->pData = p;
    block->nSize = Size(data.size());
    it->second.bLoaded = true;
    st.mError = noErr;
}

void DeprecatedReleaseResource(Handle theResource)
{
    GResourceState& st = GResourceState::Get();
    std::lock_guard<std::recursive_mutex> lock(st.mMutex);
    if (st.mResources.count(theResource) == 0) {
        st.mError = resNotFound;
        return;
    }
    DeprecatedDisposeHandle(theResource);
    st.mError = noErr;
}

// Resource files are opened read only here: changes are refused as the OS
// refuses them on a file opened without write permission.
void DeprecatedChangedResource(Handle)
{
    GResourceState& st = GResourceState::Get();
    std::lock_guard<std::recursive_mutex> lock(st.mMutex);
    st.mError = wrPermErr;
}

void DeprecatedSetResInfo(Handle, ResID, ConstStr255Param)
{
    GResourceState& st = GResourceState::Get();
    std::lock_guard<std::recursive_mutex> lock(st.mMutex);
    st.mError = wrPermErr;
}

void DeprecatedRemoveResource(Handle)
{
    GResourceState& st = GResourceState::Get();
    std::lock_guard<std::recursive_mutex> lock(st.mMutex);
    st.mError = wrPermErr;
}

// ---- C library ---------------------------------------------------------------------------------

char* DeprecatedTmpnam(char* s)
{
    // A predictable name in a shared folder invites another user to plant a
    // file there first; callers make temporary files with mkstemp or
    // GAutoTempFolder instead. Failure, in tmpnam's convention.
    if (s != nullptr)
        s[0] = '\0';
    return nullptr;
}

} // extern "C"
