#include "GOSFontRegistry.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>
#include <thread>
#include <unordered_map>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GChecksum.h"
#include "GDurableFile.h"
#include "GErrorCodeRegistry.h"
#include "GFile.h"
#include "GFileIdentity.h"
#include "GFileSystem.h"
#include "GFileSystem_Mac.h"
#include "GFontActivationManager.h"
#include "GFontFile.h"
#include "GFontconfigConfigPool.h"
#include "GFontconfigFragment.h"
#include "GFontconfigIncludedFolders.h"
#include "GKeptThreads.h"
#include "GMutex.h"
#include "GOrchidraConfig.h"
#include "GProcessInfo.h"
#include "GProcessManager.h"
#include "GRealPaths.h"
#include "GScopedLock.h"
#include "GThread.h"

namespace
{
const char* const kLogId = "FontManager";
// Rebuilding a shard's cache reads every font of it with FreeType; a few
// threads, or builder processes, keep a large change well under a second
// without flooding the machine.
constexpr unsigned int kMaxRescanThreads = 8;
// A rebuild of fewer folders per builder process runs in this process,
// where a kept configuration spares each process the load of its own.
constexpr size_t kMinFoldersPerBuilder = 8;
// The caches of its earlier contents kept per added folder, for a document
// closed and opened again, and the bytes all of them may take: a folder of
// kLinksPerAddedFolder Latin fonts has a cache of some tens of KB, one of
// CJK fonts or large collections hundreds of KB (their character sets), so
// 2 MB keeps the last builds of a few documents' folders while the agent
// stays small; past it the earliest kept go, and a larger one is not kept.
constexpr size_t kBuiltCachesPerFolder = 4;
constexpr size_t kMaxBuiltCacheBytes = 2 * 1024 * 1024;
// The bytes the kept faces of files may take: some thousand files of a face
// or two, the faces of the last few documents' files, fewer of large
// collections; past it they are read again. A library activated whole is
// read once anyway, and holding its faces would grow the agent by megabytes.
constexpr size_t kMaxKnownFacesBytes = 256 * 1024;
// What the map's node and the strings' own allocations add to an entry.
constexpr size_t kKnownFacesEntryOverhead = 96;
// Room for the hash prefix within NAME_MAX.
constexpr size_t kMaxLinkBaseNameLength = 200;
// The fontconfig file as the agent writes it: a line of at most PATH_MAX
// for each shard and added folder of both scopes, under 3 MB; a larger file
// is none of ours and is not read.
constexpr off_t kMaxFragmentBytes = 4 * 1024 * 1024;

// Runs part(0) .. part(count - 1) each on a thread of its own, and a single
// part on the caller's thread: for a lone request's file or folder a thread
// would only add its start and the join to the wait.
void RunParts(unsigned int count, const std::function<void(unsigned int)>& part)
{
    if (count <= 1)
    {
        part(0);
        return;
    }
    std::vector<std::thread> threads;
    for (unsigned int t = 0; t < count; ++t)
        threads.emplace_back(part, t);
    for (std::thread& thread : threads)
        thread.join();
}

std::string RealPathOf(const std::string& path)
{
    return GRealPaths::Resolved(path).value_or(std::string());
}

std::string HexOf(TUInt64 value, int digits)
{
    char text[17];
    snprintf(text, sizeof text, "%0*llx", digits, static_cast<unsigned long long>(value));
    return text;
}

TUInt64 PathHash(const std::string& realPath)
{
    std::vector<TByte> hash;
    (void)GChecksumUtils::GetSHA256(std::vector<TByte>(realPath.begin(), realPath.end()), hash);
    TUInt64 value = 0;
    for (size_t i = 0; i < 8 && i < hash.size(); ++i)
        value = (value << 8) | hash[i];
    return value;
}

// Whether the file lies in one of the OS's font folders, which fontconfig
// lists already.
bool IsInSystemFontFolder(const std::string& realPath)
{
    // Resolved once, as the folder list itself is read once: a start-up
    // registers thousands of files.
    static std::mutex sLock;
    static std::vector<std::string> sResolved;
    static bool sbResolved = false;
    std::lock_guard<std::mutex> guard(sLock);
    if (!sbResolved)
    {
        if (GOSFontRegistry::OSGetSystemFontPaths(sResolved) != 0)
            return false;
        for (std::string& folder : sResolved)
        {
            const std::string real = RealPathOf(folder);
            if (!real.empty())
                folder = real;
        }
        sbResolved = true;
    }
    for (const std::string& base : sResolved)
        if (realPath.size() > base.size() + 1 && realPath.compare(0, base.size(), base) == 0 &&
            realPath[base.size()] == '/')
            return true;
    return false;
}

// FreeType's reads of a file, by pread: FT_New_Face maps the whole file, and
// when the threads of a large registration open files at once, mapping and
// unmapping wait on the process's address-space lock and on TLB shootdowns
// longer than reading the few tables a face's names need takes.
unsigned long ReadFileAt(FT_Stream stream, unsigned long offset, unsigned char* buffer, unsigned long count)
{
    // A count of 0 is a seek; non-zero answers an error.
    if (count == 0)
        return offset <= stream->size ? 0 : 1;
    unsigned long done = 0;
    while (done < count)
    {
        const ssize_t got = ::pread(static_cast<int>(stream->descriptor.value), buffer + done, count - done,
                                    static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        done += static_cast<unsigned long>(got);
    }
    return done;
}

bool HasValidCache(const std::string& folder, FcConfig* config)
{
    FcCache* cache = FcDirCacheLoad(reinterpret_cast<const FcChar8*>(folder.c_str()), config, nullptr);
    if (cache == nullptr)
        return false;
    FcDirCacheUnload(cache);
    return true;
}

// fontconfig writes a cache into the first of its cache folders that it can
// write, and makes that folder when it is missing. Rebuilds that start at
// once race to make it, and each one that loses writes into the next folder
// of the list instead (for root the system's /var/cache/fontconfig), where
// its cache goes stale unseen once the link folder changes again; fc-cache
// then fails on that folder. So the first folder is made before they start.
void MakeFirstCacheFolder()
{
    const GFontconfigConfigPool::SLease config(GFontconfigConfigPool::GetShared());
    if (config.Get() == nullptr)
        return;
    FcStrList* folders = FcConfigGetCacheDirs(config.Get());
    if (folders == nullptr)
        return;
    if (const FcChar8* first = FcStrListNext(folders))
    {
        const GFileSystemSpec folder(reinterpret_cast<const char*>(first));
        if (!GFileSystem::OSDoesDirectoryExist(folder))
        {
            const TUInt32 made = GFileSystem::EnsureDirectory(folder);
            CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId, made);
            if (made == 0)
                (void)FcCacheCreateTagFile(config.Get());
        }
    }
    FcStrListDone(folders);
}

// Runs jobs one after another, in the order given, on one thread kept for
// them and started with the first job. A thread made for each rebuild, just
// after a registration's own threads had ended, was often placed by the
// scheduler on the busy caller's processor and waited there for
// milliseconds before it ran; a kept thread sleeping between jobs is woken
// onto an idle one. Destruction runs the jobs still queued, so every result
// handed out is set.
class GSerialJobRunner
{
public:
    GSerialJobRunner() = default;
    GSerialJobRunner(const GSerialJobRunner&) = delete;
    GSerialJobRunner& operator=(const GSerialJobRunner&) = delete;

    ~GSerialJobRunner()
    {
        {
            std::lock_guard<std::mutex> guard(mLock);
            mClosing = true;
        }
        mChanged.notify_all();
        if (mThread.joinable())
            mThread.join();
    }

    std::shared_future<TUInt32> Run(std::function<TUInt32()> job)
    {
        std::packaged_task<TUInt32()> task(std::move(job));
        std::shared_future<TUInt32> result = task.get_future().share();
        {
            std::lock_guard<std::mutex> guard(mLock);
            mJobs.push_back(std::move(task));
            if (!mThread.joinable())
                mThread = std::thread([this] { RunJobs(); });
        }
        mChanged.notify_one();
        return result;
    }

private:
    void RunJobs()
    {
        GThread::SetCurrentThreadName("Font cache rebuilds");
        std::unique_lock<std::mutex> guard(mLock);
        for (;;)
        {
            mChanged.wait(guard, [this] { return mClosing || !mJobs.empty(); });
            if (mJobs.empty())
                return;
            std::packaged_task<TUInt32()> job = std::move(mJobs.front());
            mJobs.pop_front();
            guard.unlock();
            job();
            guard.lock();
        }
    }

    std::mutex mLock;
    std::condition_variable mChanged;
    std::deque<std::packaged_task<TUInt32()>> mJobs;  // under mLock
    bool mClosing = false;                             // under mLock
    std::thread mThread;
};

class GFontconfigRegistry : public GOSFontRegistry
{
public:
    GFontconfigRegistry(const GFileSystemSpec& activeFolder, const GFileSystemSpec& confFile,
                        const std::string& cacheBuilder, const std::vector<std::string>& formerConfFolders)
        : mActiveFolder(activeFolder),
          mConfFile(confFile),
          mCacheBuilder(cacheBuilder),
          mFormerConfFolders(formerConfFolders)
    {
        // The fragment names only folders: a rewrite of it, which a first
        // link of a folder brings, need not load the set-up again.
        GFontconfigConfigPool::GetShared().IgnoreFile(mConfFile.GetFullPath());
    }

    TUInt32 Start() override
    {
        // Empty shards are listed nowhere, so they need no cache.
        for (TUInt32 scope : {kScope_Temporary, kScope_Permanent})
            for (TUInt32 shard = 0; shard < kShardCount; ++shard)
            {
                const GFileSystemSpec folder(ShardFolder(static_cast<EScope>(scope), shard));
                CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GFileSystem::EnsureDirectory(folder));
            }
        for (TUInt32 scope : {kScope_Temporary, kScope_Permanent})
            for (TUInt32 n = 0; n < kAddedFolderCount; ++n)
            {
                const GFileSystemSpec folder(AddedFolder(static_cast<EScope>(scope), n));
                CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GFileSystem::EnsureDirectory(folder));
            }
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, EmptyTemporaryScope());
        {
            // What a failed fragment below takes back is the move alone.
            std::lock_guard<std::mutex> guard(mLinkChangesLock);
            mLinkChanges.clear();
        }
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, MoveAddedLinksToTheirShards());
        // A fragment that cannot be written fails the start, but only after
        // the caches of what is linked are rebuilt: in-process clients and a
        // later rewrite of the fragment still find them.
        TUInt32 fragmentErr = 0;
        {
            std::set<std::string> listed = FoldersHoldingLinks();
            GScopedLock fragmentLock(mFragmentLock, true, nullptr);
            CHK_LOCK(GLogger::kLoggingLevel_Error, kLogId, fragmentLock);
            fragmentErr = WriteConfFragment(listed);
            CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId, fragmentErr);
            // The file left in place lists what it listed before: that is
            // what every fontconfig client sees until a write succeeds.
            if (fragmentErr != 0)
                listed = FoldersListedOnDisk();
            // A fragment of ours that an earlier choice of folder left where
            // fontconfig still reads it would list our folders beside this
            // one for good, and what it listed then; it goes only once this
            // one lists what is linked.
            else
                (void)GFontconfigFragment::RemoveFormer(mFormerConfFolders, mConfFile.GetFullPath(), OurLinkFolders(),
                                                        static_cast<size_t>(kMaxFragmentBytes));
            mListedFolders.swap(listed);
        }
        std::vector<SLinkChange> moves;
        {
            std::lock_guard<std::mutex> guard(mLinkChangesLock);
            moves.swap(mLinkChanges);
        }
        // The links moved into shards the file does not list go back to the
        // added folders it lists; a later start or request that can write
        // the file moves or lists them.
        if (fragmentErr != 0)
        {
            CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId, PutBack(moves));
            RecallAddedLinks(kScope_Permanent);
        }
        // Listed folders whose cache is missing or stale (a crash, a first start).
        {
            const GFontconfigConfigPool::SLease config(GFontconfigConfigPool::GetShared());
            CHK_NULL(GLogger::kLoggingLevel_Error, kLogId, config.Get(), GFontActivationManager::kOSActivationError);
            std::vector<std::string> stale;
            for (const std::string& folder : mListedFolders)
                if (!HasValidCache(folder, config.Get()))
                    stale.push_back(folder);
            CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, MarkChanged(stale));
        }
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, NotifyChanged());
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, fragmentErr);
        return 0;
    }

    TUInt32 CheckListed(std::string& problem) override
    {
        problem.clear();
        GFileSystemSpec confFolder(mConfFile);
        confFolder.RemoveLastPathComponent();
        GScopedLock fragmentLock(mFragmentLock, true, nullptr);
        CHK_LOCK(GLogger::kLoggingLevel_Error, kLogId, fragmentLock);
        RelistIfUnwrittenLocked();
        const std::string folderProblem = GFileSystem::OSDescribeFolderProblem(confFolder);
        if (!mbFragmentWritten || !folderProblem.empty())
        {
            problem = ListingProblemLocked(folderProblem);
            CHK_FAIL(GLogger::kLoggingLevel_Error, kLogId, GFontActivationManager::kOSActivationError);
        }
        problem = UnreadFragmentProblem(confFolder);
        CHK_COND(GLogger::kLoggingLevel_Error, kLogId, !problem.empty(), GFontActivationManager::kOSActivationError);
        return 0;
    }

    // Why fontconfig, loaded as the user's applications load it (this
    // process's environment is theirs), does not read the fragment; "" when
    // it does, or while the fragment is missing (the write's own problem).
    std::string UnreadFragmentProblem(const GFileSystemSpec& confFolder) const
    {
        struct stat st;
        if (::stat(confFolder.GetFullPath().c_str(), &st) != 0 || ::stat(mConfFile.GetFullPath().c_str(), &st) != 0)
            return std::string();
        const GFontconfigConfigPool::SLease config(GFontconfigConfigPool::GetShared());
        if (config.Get() == nullptr ||
            GFontconfigIncludedFolders::Reads(config.Get(), confFolder.GetFullPath(), mConfFile.GetFullPath()))
            return std::string();
        const char* named = std::getenv("FONTCONFIG_FILE");
        return "Applications cannot see activated fonts: fontconfig, as your applications load it, does not read " +
               confFolder.GetFullPath() + ", where the fontconfig file " + mConfFile.GetFullPath() + " lists them" +
               (named != nullptr && *named != '\0'
                    ? std::string(" (its set-up is the one FONTCONFIG_FILE names, ") + named + ")"
                    : std::string()) +
               "; include that folder in your fontconfig set-up.";
    }

    TUInt32 Stop() override
    {
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, EmptyTemporaryScope());
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, NotifyChanged());
        return 0;
    }

    TUInt32 RegisterFile(const GFileSystemSpec& file, EScope scope, std::vector<SFace>& faces) override
    {
        std::vector<SFileRegistration> files(1);
        files[0].file = file;
        RegisterFiles(files, scope, true);
        faces.swap(files[0].faces);
        return files[0].result;
    }

    void RegisterFiles(std::vector<SFileRegistration>& files, EScope scope) override
    {
        // A temporary request's files (a document's fonts, which its closing
        // takes away again) go to the added folders, a few small folders
        // rebuilt in parallel, rather than to as many shards; permanent ones,
        // which the next start moves into their shards, only as few as one
        // added folder takes; a large registration (the start's) goes to the
        // shards.
        RegisterFiles(files, scope,
                      files.size() <= (scope == kScope_Temporary ? kMaxFilesForAddedFolders : kLinksPerAddedFolder));
    }

    // Reads the files' faces and finds those that need a link, in parallel;
    // gives the added folders' places to those in the request's order, so
    // that the same request links the same files into the same folders
    // (whose caches then come back); then links them, in parallel, a folder
    // on one thread: each link made or removed holds its folder's lock in
    // the kernel, and threads linking into one folder only queue there.
    // Kept threads do it: a registration's threads made and ended each time
    // cost it about as much as its links.
    void RegisterFiles(std::vector<SFileRegistration>& files, EScope scope, bool bMayUseAdded)
    {
        if (files.empty())
            return;
        const std::optional<std::set<std::string>> fixed = FixedListing();
        // Reading a file's faces is most of a registration and needs no lock.
        const size_t threads = std::min<size_t>(
            std::max(1u, std::min(kMaxRescanThreads, std::thread::hardware_concurrency())), files.size());
        const size_t helpers = threads - 1;
        std::vector<SPreparedFile> prepared(files.size());
        GKeptThreads::RunParts(files.size(), helpers,
                               [&](size_t i)
                               {
                                   prepared[i].onlyInto = fixed ? &*fixed : nullptr;
                                   files[i].result = Prepare(files[i].file, scope, prepared[i]);
                               });
        if (fixed)
            PlaceInListedFolders(scope, *fixed, prepared);
        else if (bMayUseAdded)
            ReserveAddedPlaces(scope, prepared);
        const std::vector<std::vector<size_t>> byFolder = LinkFolders(prepared);
        GKeptThreads::RunParts(byFolder.size(), std::min(helpers, byFolder.size()),
                               [&](size_t part)
                               {
                                   for (const size_t i : byFolder[part])
                                   {
                                       if (files[i].result == 0)
                                           files[i].result = prepared[i].bUnseen ? LeaveUnseen(scope, prepared[i])
                                                                                 : Link(scope, prepared[i]);
                                       if (prepared[i].addedPlace != kNoAddedPlace)
                                           ReleaseAddedPlace(scope);
                                       files[i].faces.clear();
                                       if (files[i].result == 0)
                                           files[i].faces.swap(prepared[i].faces);
                                   }
                               });
    }

    // No place in an added folder: the link goes to its shard.
    static constexpr TUInt32 kNoAddedPlace = ~static_cast<TUInt32>(0);

    // A file of a registration between its reading and its linking.
    struct SPreparedFile
    {
        std::string realPath;
        TUInt64 hash = 0;
        bool bNeedsLink = false;
        TUInt32 addedPlace = kNoAddedPlace;
        std::vector<SFace> faces;
        // While the fontconfig file cannot be written, the folders it lists,
        // the only ones a link is seen in; null otherwise.
        const std::set<std::string>* onlyInto = nullptr;
        // No folder it lists takes the link.
        bool bUnseen = false;
    };

    // The files of a registration by the folder their link goes to: those
    // of one added folder together, in order, each other one on its own
    // (its shard, chosen by a hash, is rarely another's).
    static std::vector<std::vector<size_t>> LinkFolders(const std::vector<SPreparedFile>& prepared)
    {
        std::vector<std::vector<size_t>> parts;
        std::map<TUInt32, size_t> partOfAdded;
        for (size_t i = 0; i < prepared.size(); ++i)
        {
            if (prepared[i].addedPlace == kNoAddedPlace)
            {
                parts.push_back({i});
                continue;
            }
            const auto [part, bNew] = partOfAdded.emplace(prepared[i].addedPlace / kLinksPerAddedFolder, parts.size());
            if (bNew)
                parts.emplace_back();
            parts[part->second].push_back(i);
        }
        return parts;
    }

    // The file's real path and faces, and whether it needs a link of the
    // scope (one in a system font folder never does; a permanent link
    // outlives a temporary request; a temporary one moves up for a
    // permanent request).
    TUInt32 Prepare(const GFileSystemSpec& file, EScope scope, SPreparedFile& prepared)
    {
        prepared.realPath = RealPathOf(file.GetFullPath());
        CHK_COND(GLogger::kLoggingLevel_Error, kLogId, prepared.realPath.empty(),
                 GFontActivationManager::kOSFileSystemError);
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, FacesOf(prepared.realPath, prepared.faces));
        if (IsInSystemFontFolder(prepared.realPath))
            return 0;
        prepared.hash = PathHash(prepared.realPath);
        std::lock_guard<std::mutex> shardGuard(ShardLock(prepared.hash));
        prepared.bNeedsLink = NeedsLink(scope, prepared);
        return 0;
    }

    static EScope OtherScope(EScope scope)
    {
        return scope == kScope_Temporary ? kScope_Permanent : kScope_Temporary;
    }

    // Caller holds the shard lock of the file's hash.
    bool NeedsLink(EScope scope, const SPreparedFile& prepared)
    {
        const std::string own = FindLink(scope, prepared.hash, prepared.realPath);
        // One in a folder the fontconfig file does not list is seen by no
        // client: it moves to a folder the file lists.
        if (!own.empty())
            return prepared.onlyInto != nullptr && prepared.onlyInto->count(FolderOf(own)) == 0;
        return !(scope == kScope_Temporary &&
                 !FindLink(OtherScope(scope), prepared.hash, prepared.realPath).empty());
    }

    // The folders the fontconfig file lists when its last write failed,
    // which no registration may leave; none when it was written.
    // A registration first tries the write again, which lists what the
    // folders hold then.
    std::optional<std::set<std::string>> FixedListing()
    {
        // Read without the lock, which a rewrite holds through its sync.
        if (mbFragmentWritten)
            return std::nullopt;
        GScopedLock fragmentLock(mFragmentLock, true, nullptr);
        if (!fragmentLock.IsLocked())
            return std::nullopt;
        RelistIfUnwrittenLocked();
        if (mbFragmentWritten)
            return std::nullopt;
        return mListedFolders;
    }

    // Writes the fragment again, listing every folder that holds a link,
    // when its last write failed or it is gone. Caller holds mFragmentLock.
    void RelistIfUnwrittenLocked()
    {
        struct stat info;
        if (mbFragmentWritten && ::stat(mConfFile.GetFullPath().c_str(), &info) == 0 && S_ISREG(info.st_mode))
            return;
        std::set<std::string> listed = FoldersHoldingLinks();
        if (WriteConfFragment(listed) == 0)
            mListedFolders.swap(listed);
    }

    // While the fontconfig file cannot be written: a file whose shard the
    // file lists is linked there, any other in the scope's added folders it
    // lists, in turn, however many each then holds; one that neither takes
    // is left unseen.
    void PlaceInListedFolders(EScope scope, const std::set<std::string>& listed, std::vector<SPreparedFile>& prepared)
    {
        std::vector<TUInt32> addedListed;
        for (TUInt32 n = 0; n < kAddedFolderCount; ++n)
            if (listed.count(AddedFolder(scope, n)) != 0)
                addedListed.push_back(n);
        std::lock_guard<std::mutex> guard(mAddedLock);
        size_t next = 0;
        for (SPreparedFile& file : prepared)
        {
            if (!file.bNeedsLink || listed.count(ShardFolder(scope, static_cast<TUInt32>(file.hash % kShardCount))) != 0)
                continue;
            if (addedListed.empty())
            {
                file.bUnseen = true;
                continue;
            }
            const TUInt32 folder = addedListed[next++ % addedListed.size()];
            file.addedPlace = folder * kLinksPerAddedFolder;
            ++mAddedReserved[scope];
            // Later lone files, once the file can be written, start after it.
            mAddedSlots[scope] = std::max(mAddedSlots[scope], (folder + 1) * kLinksPerAddedFolder);
        }
    }

    // A file no listed folder takes: not registered, and a link of the
    // scope to it that no client sees goes, so that none appears unrecorded
    // once the fontconfig file lists its folder.
    TUInt32 LeaveUnseen(EScope scope, const SPreparedFile& prepared)
    {
        {
            std::lock_guard<std::mutex> shardGuard(ShardLock(prepared.hash));
            const std::string own = FindLink(scope, prepared.hash, prepared.realPath);
            if (!own.empty() && NeedsLink(scope, prepared) && RemoveLink(scope, own, prepared.realPath))
                CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, MarkChanged({FolderOf(own)}));
        }
        GLogger::GetSharedInstance().LogError(
            kLogId, "Not activated, as no folder the fontconfig file lists can take it: %s", prepared.realPath.c_str());
        CHK_FAIL(GLogger::kLoggingLevel_Error, kLogId, GFontActivationManager::kOSActivationError);
    }

    // Gives the files that need a link the next places of the scope's
    // added folders, in their order, while there are any.
    void ReserveAddedPlaces(EScope scope, std::vector<SPreparedFile>& prepared)
    {
        std::lock_guard<std::mutex> guard(mAddedLock);
        for (SPreparedFile& file : prepared)
            if (file.bNeedsLink && mAddedSlots[scope] < kAddedFolderCount * kLinksPerAddedFolder)
            {
                file.addedPlace = mAddedSlots[scope]++;
                ++mAddedReserved[scope];
            }
    }

    // A place ReserveAddedPlaces gave is linked or will never be: once the
    // scope has neither links nor places given out in its added folders,
    // they fill again from the first.
    void ReleaseAddedPlace(EScope scope)
    {
        std::lock_guard<std::mutex> guard(mAddedLock);
        --mAddedReserved[scope];
        ResetAddedPlacesIfIdleLocked(scope);
    }

    // Caller holds mAddedLock.
    void ResetAddedPlacesIfIdleLocked(EScope scope)
    {
        if (mAddedLinks[scope].empty() && mAddedReserved[scope] == 0)
            mAddedSlots[scope] = 0;
    }

    // Links a prepared file, unless another registration did meanwhile.
    TUInt32 Link(EScope scope, SPreparedFile& prepared)
    {
        if (!prepared.bNeedsLink)
            return 0;
        std::lock_guard<std::mutex> shardGuard(ShardLock(prepared.hash));
        if (!NeedsLink(scope, prepared))
            return 0;
        const EScope other = OtherScope(scope);
        // A link of the scope here is one no client sees, which the new one replaces.
        const std::string unseenLink = FindLink(scope, prepared.hash, prepared.realPath);
        const std::string otherLink = FindLink(other, prepared.hash, prepared.realPath);
        std::string made;
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
                MakeLink(scope, prepared.hash, prepared.realPath, prepared.addedPlace, made));
        std::vector<std::string> changed{FolderOf(made)};
        if (!unseenLink.empty() && unseenLink != made && RemoveLink(scope, unseenLink, prepared.realPath))
            changed.push_back(FolderOf(unseenLink));
        if (!otherLink.empty() && RemoveLink(other, otherLink, prepared.realPath))
            changed.push_back(FolderOf(otherLink));
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, MarkChanged(changed));
        return 0;
    }

    // The faces of a file, read once while the file stays as it was (its
    // change time too, which a rewrite in place moves though it keep size
    // and modification time): a document opened again brings the same files.
    TUInt32 FacesOf(const std::string& realPath, std::vector<SFace>& faces)
    {
        faces.clear();
        const GFileIdentity identity = ChangeOf(realPath);
        {
            std::lock_guard<std::mutex> guard(mKnownFacesLock);
            const std::unordered_map<std::string, SKnownFaces>::const_iterator known = mKnownFaces.find(realPath);
            if (known != mKnownFaces.end() && identity.exists && known->second.identity == identity)
            {
                faces = known->second.faces;
                return 0;
            }
        }
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, QueryFaces(realPath, faces));
        // What was read while the file was changing may be half old, half new.
        if (!identity.exists || identity.IsRecentAt(GFileIdentity::Now()) ||
            ChangeOf(realPath) != identity)
            return 0;
        size_t bytes = kKnownFacesEntryOverhead + sizeof(SKnownFaces) + realPath.size();
        for (const SFace& face : faces)
            bytes += sizeof(SFace) + face.postScriptName.size();
        std::lock_guard<std::mutex> guard(mKnownFacesLock);
        const std::unordered_map<std::string, SKnownFaces>::iterator old = mKnownFaces.find(realPath);
        if (old != mKnownFaces.end())
        {
            mKnownFacesBytes -= old->second.bytes;
            mKnownFaces.erase(old);
        }
        if (mKnownFacesBytes + bytes > kMaxKnownFacesBytes)
        {
            mKnownFaces.clear();
            mKnownFacesBytes = 0;
        }
        if (bytes <= kMaxKnownFacesBytes)
        {
            mKnownFaces[realPath] = SKnownFaces{identity, faces, bytes};
            mKnownFacesBytes += bytes;
        }
        return 0;
    }

    TUInt32 UnregisterFile(const GFileSystemSpec& file) override
    {
        // A file gone from disk is unlinked by the path it was linked under.
        std::string realPath = RealPathOf(file.GetFullPath());
        if (realPath.empty())
            realPath = file.GetFullPath();
        const TUInt64 hash = PathHash(realPath);
        std::lock_guard<std::mutex> shardGuard(ShardLock(hash));
        for (EScope scope : {kScope_Temporary, kScope_Permanent})
        {
            const std::string link = FindLink(scope, hash, realPath);
            if (link.empty())
                continue;
            CHK_COND(GLogger::kLoggingLevel_Error, kLogId, !RemoveLink(scope, link, realPath) && errno != ENOENT,
                     GFontActivationManager::kOSDeactivationError);
            CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, MarkChanged({FolderOf(link)}));
        }
        return 0;
    }

    bool IsFileRegistered(const GFileSystemSpec& file) override
    {
        std::string realPath = RealPathOf(file.GetFullPath());
        if (realPath.empty())
            realPath = file.GetFullPath();
        const TUInt64 hash = PathHash(realPath);
        std::lock_guard<std::mutex> shardGuard(ShardLock(hash));
        return !FindLink(kScope_Temporary, hash, realPath).empty() ||
               !FindLink(kScope_Permanent, hash, realPath).empty();
    }

    TUInt32 NotifyChanged() override
    {
        std::string problem;
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, NotifyChanged(false, problem));
        return 0;
    }

    TUInt32 NotifyChangedOrPutBack(std::string& problem) override
    {
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, NotifyChanged(true, problem));
        return 0;
    }

    // With bPutBack, a fragment that cannot list a new folder takes back the
    // link changes since the last call (see NotifyChangedOrPutBack).
    TUInt32 NotifyChanged(bool bPutBack, std::string& problem)
    {
        problem.clear();
        std::vector<SLinkChange> changes;
        {
            std::lock_guard<std::mutex> guard(mLinkChangesLock);
            changes.swap(mLinkChanges);
        }
        bool bLeftOut = false;
        const TUInt32 result = RebuildAndList(bLeftOut);
        if (result == 0 || !bLeftOut || !bPutBack)
            return result;
        // A link no fontconfig client can see is no activation: the links go
        // back to how the fragment lists them, and the caches with them.
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, PutBack(changes));
        CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId, RebuildAndList(bLeftOut));
        {
            GFileSystemSpec confFolder(mConfFile);
            confFolder.RemoveLastPathComponent();
            const std::string folderProblem = GFileSystem::OSDescribeFolderProblem(confFolder);
            GScopedLock fragmentLock(mFragmentLock, true, nullptr);
            CHK_LOCK(GLogger::kLoggingLevel_Error, kLogId, fragmentLock);
            problem = ListingProblemLocked(folderProblem);
        }
        GLogger::GetSharedInstance().LogError(kLogId, "%s", problem.c_str());
        CHK_FAIL(GLogger::kLoggingLevel_Error, kLogId, GFontActivationManager::kOSActivationError);
    }

    // The rebuilds of every change so far, then the fragment; bLeftOut when
    // the fragment could not be written to list a folder that now holds a
    // link.
    TUInt32 RebuildAndList(bool& bLeftOut)
    {
        bLeftOut = false;
        std::vector<std::shared_ptr<SRebuild>> rebuilds;
        // Copies of their futures, each waited on by this thread alone.
        std::vector<std::shared_future<TUInt32>> results;
        {
            std::lock_guard<std::mutex> guard(mRebuildLock);
            (void)StartRebuildLocked();
            // Every rebuild started so far, this call's and those that may
            // have taken changes made before this call.
            rebuilds = mRebuilds;
            for (const std::shared_ptr<SRebuild>& rebuild : rebuilds)
                results.push_back(rebuild->result);
        }
        if (rebuilds.empty())
            return 0;
        TUInt32 result = 0;
        std::vector<std::string> changed;
        for (size_t i = 0; i < rebuilds.size(); ++i)
        {
            const std::shared_ptr<SRebuild>& rebuild = rebuilds[i];
            const TUInt32 rebuilt = results[i].get();
            if (result == 0)
                result = rebuilt;
            changed.insert(changed.end(), rebuild->folders.begin(), rebuild->folders.end());
        }
        if (result == 0)
            result = UpdateConfFragment(changed, bLeftOut);
        {
            // Done and in the fragment: later calls need not wait for them.
            std::lock_guard<std::mutex> guard(mRebuildLock);
            for (const std::shared_ptr<SRebuild>& rebuild : rebuilds)
                mRebuilds.erase(std::remove(mRebuilds.begin(), mRebuilds.end(), rebuild), mRebuilds.end());
        }
        return result;
    }

    void BeginRebuild() override
    {
        std::lock_guard<std::mutex> guard(mRebuildLock);
        // One at a time: a request that registers group after group would
        // otherwise rescan a shard for each of its links.
        for (const std::shared_ptr<SRebuild>& rebuild : mRebuilds)
            if (rebuild->result.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
                return;
        (void)StartRebuildLocked();
    }

    std::vector<GFileSystemSpec> GetScopeFolders() const override
    {
        return {GFileSystemSpec(ScopeFolder(kScope_Permanent)), GFileSystemSpec(ScopeFolder(kScope_Temporary))};
    }

private:
    // A rebuild of the caches of the folders drained from mChangedFolders.
    struct SRebuild
    {
        std::vector<std::string> folders;
        std::shared_future<TUInt32> result;
    };

    // Drains the changed folders into a rebuild on the rebuild thread; it
    // starts once every rebuild started before it has ended, so that a
    // folder changed again meanwhile is never left with an older scan's
    // cache. Null when nothing changed. Caller holds mRebuildLock.
    std::shared_ptr<SRebuild> StartRebuildLocked()
    {
        std::vector<std::string> folders;
        {
            GScopedLock lock(mLock, true, nullptr);
            if (!lock.IsLocked())
                return nullptr;
            folders.assign(mChangedFolders.begin(), mChangedFolders.end());
            mChangedFolders.clear();
        }
        if (folders.empty())
            return nullptr;
        std::shared_ptr<SRebuild> rebuild = std::make_shared<SRebuild>();
        rebuild->folders = folders;
        rebuild->result = mRebuildRunner.Run([this, folders] { return RebuildFolders(folders); });
        mRebuilds.push_back(rebuild);
        return rebuild;
    }

    // A cache this registry built, with what its folder held then: the
    // entries with the files they name, the folder's time, which the cache
    // took as its stamp, the latest change among them, the set-up it was
    // built under (its scan-time rules shape the cache), and the cache file
    // as fontconfig wrote it, with its mode.
    struct SBuiltCache
    {
        std::string contents;
        size_t entries = 0;
        timespec modified{};
        GFileIdentity newest;
        std::string configStamp;
        std::string cacheFile;
        mode_t cacheMode = 0644;
        std::vector<TByte> cacheBytes;
        size_t bytes = 0;   // about what it takes, once kept
        TUInt64 keptAt = 0; // the order of keeping
    };

    // A rebuild's job, on the rebuild thread. A folder left empty leaves
    // the fragment, so its cache is never read; one that holds again what
    // it held at one of its last builds gets that cache back.
    TUInt32 RebuildFolders(const std::vector<std::string>& folders)
    {
        std::vector<std::string> scanned;
        // Of the scanned added folders, what they held before the scan;
        // none for the shards, whose caches are not kept.
        std::vector<std::unique_ptr<SBuiltCache>> states;
        {
            // One configuration for the checks, given back before the scans
            // take theirs; its stamp is fixed while it is leased.
            const GFontconfigConfigPool::SLease config(GFontconfigConfigPool::GetShared());
            const std::string configStamp = ConfigStampOf(config.Get());
            for (const std::string& folder : folders)
            {
                if (!HoldsEntry(folder) ||
                    (config.Get() != nullptr && ReuseBuiltCache(folder, config.Get(), configStamp)))
                    continue;
                std::unique_ptr<SBuiltCache> state;
                if (config.Get() != nullptr && IsAddedFolder(folder))
                {
                    state = std::make_unique<SBuiltCache>();
                    state->configStamp = configStamp;
                    // One that cannot be read is still scanned, just not kept.
                    if (state->configStamp.empty() || !StateOf(folder, *state))
                        state.reset();
                }
                scanned.push_back(folder);
                states.push_back(std::move(state));
            }
        }
        const timespec scannedAt = GFileIdentity::Now();
        const TUInt32 result = RebuildCaches(scanned, mCacheBuilder);
        if (result != 0 || scanned.empty())
            return result;
        const GFontconfigConfigPool::SLease config(GFontconfigConfigPool::GetShared());
        const std::string configStamp = ConfigStampOf(config.Get());
        for (size_t i = 0; i < scanned.size() && config.Get() != nullptr; ++i)
        {
            // A folder changed during its scan may be cached half old, half
            // new, and a file changed just before it may change again under
            // the same times: that cache is not kept; nor one the set-up
            // changed under, whose scan-time rules may differ.
            SBuiltCache after;
            if (states[i] && !states[i]->newest.IsRecentAt(scannedAt) && StateOf(scanned[i], after) &&
                after.contents == states[i]->contents && SameTime(after.modified, states[i]->modified) &&
                configStamp == states[i]->configStamp && ReadCacheFile(scanned[i], config.Get(), *states[i]))
                KeepBuiltCache(scanned[i], std::move(*states[i]));
        }
        return result;
    }

    // Whether the folder is one of the added folders, whose few links a
    // document's fonts are: only their caches are kept, a few small ones.
    bool IsAddedFolder(const std::string& folder) const
    {
        for (EScope scope : {kScope_Temporary, kScope_Permanent})
        {
            const std::string added = ScopeFolder(scope) + "/" + kAddedFolderName + "/";
            if (folder.compare(0, added.size(), added) == 0)
                return true;
        }
        return false;
    }

    // Keeps a built cache among the few of its folder; of a full set the
    // one of fewest entries goes, the earlier of equals: a document's
    // closing takes its links away one by one, which rebuilds the folder
    // for each part left, and its next opening links them all again.
    void KeepBuiltCache(const std::string& folder, SBuiltCache built)
    {
        built.bytes = built.cacheBytes.size() + built.contents.size() + built.cacheFile.size() + sizeof built;
        if (built.bytes > kMaxBuiltCacheBytes)
            return;
        std::vector<SBuiltCache>& kept = mBuiltCaches[folder];
        const std::vector<SBuiltCache>::iterator same = std::find_if(
            kept.begin(), kept.end(), [&built](const SBuiltCache& old) { return old.contents == built.contents; });
        if (same != kept.end())
            ForgetBuiltCache(kept, same);
        if (kept.size() >= kBuiltCachesPerFolder)
            ForgetBuiltCache(kept, std::min_element(kept.begin(), kept.end(),
                                                    [](const SBuiltCache& a, const SBuiltCache& b)
                                                    { return a.entries < b.entries; }));
        built.keptAt = ++mBuiltCacheCount;
        mBuiltCacheBytes += built.bytes;
        kept.push_back(std::move(built));
        // The earliest kept of any folder go first; never the one just kept.
        while (mBuiltCacheBytes > kMaxBuiltCacheBytes)
        {
            std::vector<SBuiltCache>* oldestFolder = nullptr;
            std::vector<SBuiltCache>::iterator oldest;
            for (std::pair<const std::string, std::vector<SBuiltCache>>& caches : mBuiltCaches)
                for (std::vector<SBuiltCache>::iterator it = caches.second.begin(); it != caches.second.end(); ++it)
                    if (oldestFolder == nullptr || it->keptAt < oldest->keptAt)
                    {
                        oldestFolder = &caches.second;
                        oldest = it;
                    }
            ForgetBuiltCache(*oldestFolder, oldest);
        }
    }

    void ForgetBuiltCache(std::vector<SBuiltCache>& kept, std::vector<SBuiltCache>::iterator built)
    {
        mBuiltCacheBytes -= built->bytes;
        kept.erase(built);
    }

    // A document closed and opened again takes its fonts away and links the
    // same files again under the same names: a cache built before describes
    // the folder then, but for the folder's time, which fontconfig checks.
    // Putting that cache back and setting the time back makes it valid
    // again, instead of reading every font of the folder once more. Only
    // for a folder the fragment does not list now: a client that read it
    // since that build read other contents at a later time, and would take
    // the older time for no change; the fragment that lists it again then
    // tells every client to reload. False when the folder is to be scanned.
    // configStamp: config's, as ConfigStampOf gives it.
    bool ReuseBuiltCache(const std::string& folder, FcConfig* config, const std::string& configStamp)
    {
        const std::map<std::string, std::vector<SBuiltCache>>::const_iterator kept = mBuiltCaches.find(folder);
        if (kept == mBuiltCaches.end())
            return false;
        SBuiltCache now;
        if (!StateOf(folder, now))
            return false;
        const std::vector<SBuiltCache>::const_iterator built =
            std::find_if(kept->second.begin(), kept->second.end(), [&now, &configStamp](const SBuiltCache& old)
                         { return old.contents == now.contents && old.configStamp == configStamp; });
        if (configStamp.empty() || built == kept->second.end())
            return false;
        GScopedLock fragmentLock(mFragmentLock, true, nullptr);
        if (!fragmentLock.IsLocked() || mListedFolders.count(folder) != 0)
            return false;
        // The cache file as fontconfig made it, readable by every client;
        // the folder's own time set, never that of what a link there names.
        GDurableFile cache;
        const timespec times[2] = {{0, UTIME_OMIT}, built->modified};
        if (cache.Create(GFileSystemSpec(built->cacheFile)) != 0 ||
            ::fchmod(cache.GetDescriptor(), built->cacheMode) != 0 ||
            cache.Write(built->cacheBytes.data(), built->cacheBytes.size()) != 0 ||
            cache.Commit(GDurableFile::kReplace, GDurableFile::kSyncNever) != 0 ||
            ::utimensat(AT_FDCWD, folder.c_str(), times, AT_SYMLINK_NOFOLLOW) != 0)
            return false;
        // A link made or removed meanwhile changed the folder before its
        // time was set back; a later one sets a new time of its own.
        SBuiltCache after;
        if (StateOf(folder, after) && after.contents == now.contents && HasValidCache(folder, config))
            return true;
        // Scanned then, under a time newer than any client's last look.
        const timespec fresh[2] = {{0, UTIME_OMIT}, {0, UTIME_NOW}};
        (void)::utimensat(AT_FDCWD, folder.c_str(), fresh, AT_SYMLINK_NOFOLLOW);
        return false;
    }

    // The folder's entries (name, the file a link names, that file's
    // identity and its change time, which a rewrite that keeps size and
    // modification time still moves), sorted, its modification time and
    // the latest change among those files (the folder's own time, which
    // its links set just before a scan, counts not: its entries are
    // compared themselves); false when it cannot be read.
    static bool StateOf(const std::string& folder, SBuiltCache& state)
    {
        struct stat info;
        std::vector<std::string> entries;
        if (::stat(folder.c_str(), &info) != 0 || ListFolder(folder, entries) != 0)
            return false;
        std::sort(entries.begin(), entries.end());
        state.contents.clear();
        state.newest = GFileIdentity();
        for (const std::string& entry : entries)
        {
            const GFileIdentity changed = ChangeOf(entry);
            state.contents += entry;
            state.contents.push_back('\0');
            state.contents += LinkTarget(entry);
            state.contents.push_back('\0');
            state.contents += changed.ToString();
            state.contents.push_back('\n');
            if (changed.exists && (!state.newest.exists || !IsEarlier(changed.modified, state.newest.modified)))
                state.newest = changed;
        }
        state.entries = entries.size();
        state.modified = info.st_mtim;
        return true;
    }

    // The file's identity with its change time (links followed) in place of
    // its modification time: utimensat cannot set it back, so a rewrite that
    // keeps size and modification time still changes it. Missing when the
    // file is gone meanwhile.
    static GFileIdentity ChangeOf(const std::string& path)
    {
        struct stat info;
        if (::stat(path.c_str(), &info) != 0)
            return GFileIdentity();
        GFileIdentity identity = GFileIdentity::OfStatus(info);
        identity.modified = info.st_ctim;
        return identity;
    }

    // A short stamp of the set-up a configuration of the pool was loaded
    // from; empty when it cannot be trusted.
    static std::string ConfigStampOf(FcConfig* config)
    {
        const std::string signature = GFontconfigConfigPool::GetShared().StampOf(config);
        return signature.empty() ? std::string() : HexOf(PathHash(signature), 16);
    }

    static bool IsEarlier(const timespec& a, const timespec& b)
    {
        return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
    }

    // The cache file fontconfig wrote for the folder, read into built;
    // false when there is no valid one.
    static bool ReadCacheFile(const std::string& folder, FcConfig* config, SBuiltCache& built)
    {
        FcChar8* file = nullptr;
        FcCache* cache = FcDirCacheLoad(reinterpret_cast<const FcChar8*>(folder.c_str()), config, &file);
        if (cache == nullptr)
            return false;
        FcDirCacheUnload(cache);
        if (file == nullptr)
            return false;
        built.cacheFile = reinterpret_cast<const char*>(file);
        FcStrFree(file);
        struct stat info;
        if (::stat(built.cacheFile.c_str(), &info) != 0)
            return false;
        built.cacheMode = info.st_mode & 07777;
        return GFile::Read(GFileSystemSpec(built.cacheFile), built.cacheBytes) == 0 && !built.cacheBytes.empty();
    }

    static bool SameTime(const timespec& a, const timespec& b)
    {
        return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
    }

    // Forced: each cache is rebuilt from its folder as it is now, in
    // builder processes for many folders.
    static TUInt32 RebuildCaches(const std::vector<std::string>& folders, const std::string& builder)
    {
        // One folder has one writer.
        if (folders.size() > 1)
            MakeFirstCacheFolder();
        const size_t builders =
            builder.empty() ? 0 : std::min<size_t>(kMaxRescanThreads, folders.size() / kMinFoldersPerBuilder);
        if (builders < 2)
            return RebuildCachesHere(folders);
        std::vector<std::vector<std::string>> parts(builders);
        for (size_t i = 0; i < folders.size(); ++i)
            parts[i % builders].push_back(folders[i]);
        std::vector<std::unique_ptr<GProcessManager>> processes(builders);
        for (size_t p = 0; p < builders; ++p)
        {
            processes[p] = std::make_unique<GProcessManager>();
            if (processes[p]->SetExecutablePath(GFileSystemSpec(builder)) != 0 ||
                processes[p]->SetArguments(parts[p]) != 0 || processes[p]->Launch() != 0)
                processes[p].reset();
        }
        std::vector<std::string> left;
        for (size_t p = 0; p < builders; ++p)
        {
            int exitCode = -1;
            if (processes[p] && processes[p]->WaitUntilExit() == 0 && processes[p]->GetExitCode(exitCode) == 0 &&
                exitCode == 0)
                continue;
            GLogger::GetSharedInstance().LogWarning(
                kLogId, "The font cache builder did not rebuild %zu folders (status %d); rebuilding them here",
                parts[p].size(), exitCode);
            left.insert(left.end(), parts[p].begin(), parts[p].end());
        }
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, RebuildCachesHere(left));
        return 0;
    }

    // Shard by shard in parallel threads of this process.
    static TUInt32 RebuildCachesHere(const std::vector<std::string>& folders)
    {
        if (folders.empty())
            return 0;
        const unsigned int threadCount =
            std::min<unsigned int>(kMaxRescanThreads, static_cast<unsigned int>(folders.size()));
        std::vector<TUInt32> results(threadCount, 0);
        RunParts(threadCount,
                 [&](unsigned int t)
                 {
                     // Each thread its own configuration: fontconfig objects are
                     // not shared between threads here.
                     const GFontconfigConfigPool::SLease config(GFontconfigConfigPool::GetShared());
                     if (config.Get() == nullptr)
                     {
                         results[t] = GFontActivationManager::kOSActivationError;
                         return;
                     }
                     for (size_t i = t; i < folders.size(); i += threadCount)
                     {
                         FcCache* cache =
                             FcDirCacheRead(reinterpret_cast<const FcChar8*>(folders[i].c_str()), FcTrue, config.Get());
                         if (cache == nullptr)
                             results[t] = GFontActivationManager::kOSActivationError;
                         else
                             FcDirCacheUnload(cache);
                     }
                 });
        for (TUInt32 result : results)
            CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, result);
        return 0;
    }

    // Rewrites the fragment when one of the changed folders got its first
    // link or lost its last; after the rebuild, so that a client that reads
    // the new fragment finds the new folders' caches.
    // bLeftOut when the fragment could not be written and a folder it should
    // now list is not listed.
    TUInt32 UpdateConfFragment(const std::vector<std::string>& changed, bool& bLeftOut)
    {
        GScopedLock lock(mFragmentLock, true, nullptr);
        CHK_LOCK(GLogger::kLoggingLevel_Error, kLogId, lock);
        std::set<std::string> listed(mListedFolders);
        for (const std::string& folder : changed)
        {
            if (HoldsEntry(folder))
                listed.insert(folder);
            else
                listed.erase(folder);
        }
        if (listed == mListedFolders)
            return 0;
        const TUInt32 err = WriteConfFragment(listed);
        if (err != 0)
            bLeftOut = std::any_of(listed.begin(), listed.end(),
                                   [this](const std::string& folder) { return mListedFolders.count(folder) == 0; });
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, err);
        mListedFolders.swap(listed);
        return 0;
    }

    // The sentence for a fragment that cannot be written: why, from the
    // folder's problem when there is one, else from the last write's
    // failure. Caller holds mFragmentLock.
    std::string ListingProblemLocked(const std::string& folderProblem) const
    {
        const std::string reason = !folderProblem.empty()   ? folderProblem
                                   : !mFragmentProblem.empty() ? mFragmentProblem
                                                               : GetNameForErrorCode(mFragmentErr);
        return "Applications cannot see activated fonts: the fontconfig file " + mConfFile.GetFullPath() +
               " cannot be written (" + reason + ").";
    }

    // One link made or removed since the last NotifyChanged.
    struct SLinkChange
    {
        EScope scope = kScope_Temporary;
        std::string link;
        std::string realPath;
        bool bMade = false;
    };

    // Records a link made or removed, for PutBack.
    void NoteLinkChange(EScope scope, const std::string& link, const std::string& realPath, bool bMade)
    {
        std::lock_guard<std::mutex> guard(mLinkChangesLock);
        mLinkChanges.push_back(SLinkChange{scope, link, realPath, bMade});
    }

    // Undoes the changes, the last first: a link made goes (if it still is
    // ours), a link removed comes back; their folders are marked changed.
    // Caller holds neither mLock nor a shard lock.
    TUInt32 PutBack(const std::vector<SLinkChange>& changes)
    {
        std::vector<std::string> folders;
        TUInt32 result = 0;
        for (std::vector<SLinkChange>::const_reverse_iterator it = changes.rbegin(); it != changes.rend(); ++it)
        {
            std::lock_guard<std::mutex> shardGuard(ShardLock(PathHash(it->realPath)));
            bool bDone = true;
            if (it->bMade)
                bDone = !IsOurLink(it->link, it->realPath) || ::unlink(it->link.c_str()) == 0;
            else if (!IsOurLink(it->link, it->realPath))
                bDone = ::symlink(it->realPath.c_str(), it->link.c_str()) == 0;
            if (!bDone)
            {
                GLogger::GetSharedInstance().LogWarning(kLogId, "Could not put back the link %s (%s)",
                                                        it->link.c_str(), std::strerror(errno));
                result = GFontActivationManager::kOSActivationError;
                continue;
            }
            if (IsAddedFolder(FolderOf(it->link)))
            {
                std::lock_guard<std::mutex> guard(mAddedLock);
                if (it->bMade)
                {
                    const std::map<std::string, std::string>::iterator added = mAddedLinks[it->scope].find(it->realPath);
                    if (added != mAddedLinks[it->scope].end() && added->second == it->link)
                        mAddedLinks[it->scope].erase(added);
                    ResetAddedPlacesIfIdleLocked(it->scope);
                }
                else
                    mAddedLinks[it->scope][it->realPath] = it->link;
            }
            folders.push_back(FolderOf(it->link));
        }
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, MarkChanged(folders));
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, result);
        return 0;
    }

    static bool HoldsEntry(const std::string& folder)
    {
        DIR* dir = ::opendir(folder.c_str());
        if (dir == nullptr)
            return false;
        bool bHolds = false;
        while (struct dirent* entry = ::readdir(dir))
            if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            {
                bHolds = true;
                break;
            }
        ::closedir(dir);
        return bHolds;
    }

    std::string ScopeFolder(EScope scope) const
    {
        GFileSystemSpec folder(mActiveFolder);
        folder.AppendPathComponent(scope == kScope_Temporary ? kTemporaryScopeName : kPermanentScopeName);
        return folder.GetFullPath();
    }

    std::string ShardFolder(EScope scope, TUInt32 shard) const { return ScopeFolder(scope) + "/" + HexOf(shard, 2); }

    std::string AddedFolder(EScope scope, TUInt32 n) const
    {
        return ScopeFolder(scope) + "/" + kAddedFolderName + "/" + HexOf(n, 2);
    }

    static std::string LinkName(TUInt64 hash, const std::string& realPath)
    {
        std::string base = GFileSystemSpec(realPath).GetLastPathComponent();
        if (base.size() > kMaxLinkBaseNameLength)
            base = base.substr(base.size() - kMaxLinkBaseNameLength);
        return HexOf(hash, 16) + "-" + base;
    }

    // The link's place in its shard.
    std::string LinkPath(EScope scope, TUInt64 hash, const std::string& realPath) const
    {
        return ShardFolder(scope, static_cast<TUInt32>(hash % kShardCount)) + "/" + LinkName(hash, realPath);
    }

    // Our link to the file in the scope, in its shard or in an added
    // folder; empty for none. Caller holds the shard lock of hash.
    std::string FindLink(EScope scope, TUInt64 hash, const std::string& realPath)
    {
        std::string link = LinkPath(scope, hash, realPath);
        if (IsOurLink(link, realPath))
            return link;
        std::lock_guard<std::mutex> guard(mAddedLock);
        const std::map<std::string, std::string>::const_iterator it = mAddedLinks[scope].find(realPath);
        if (it != mAddedLinks[scope].end() && IsOurLink(it->second, realPath))
            return it->second;
        return std::string();
    }

    // Links the file in the scope: at its place in the added folders when
    // it has one, else in its shard. Caller holds the shard lock of hash.
    TUInt32 MakeLink(EScope scope, TUInt64 hash, const std::string& realPath, TUInt32 addedPlace, std::string& link)
    {
        link = addedPlace != kNoAddedPlace
                   ? AddedFolder(scope, addedPlace / kLinksPerAddedFolder) + "/" + LinkName(hash, realPath)
                   : LinkPath(scope, hash, realPath);
        // Whatever holds the name goes; only then, as a name is mostly free
        // and each removal holds the folder's lock like the link.
        bool bMade = ::symlink(realPath.c_str(), link.c_str()) == 0;
        if (!bMade && errno == EEXIST)
        {
            (void)::unlink(link.c_str());
            bMade = ::symlink(realPath.c_str(), link.c_str()) == 0;
        }
        CHK_TRUE(GLogger::kLoggingLevel_Error, kLogId, bMade, GFontActivationManager::kOSActivationError);
        NoteLinkChange(scope, link, realPath, true);
        if (addedPlace != kNoAddedPlace)
        {
            std::lock_guard<std::mutex> guard(mAddedLock);
            mAddedLinks[scope][realPath] = link;
        }
        return 0;
    }

    // Removes a link FindLink gave; false, with errno, when unlink fails.
    // Caller holds the shard lock of the file's hash.
    bool RemoveLink(EScope scope, const std::string& link, const std::string& realPath)
    {
        if (::unlink(link.c_str()) != 0)
            return false;
        NoteLinkChange(scope, link, realPath, false);
        std::lock_guard<std::mutex> guard(mAddedLock);
        const std::map<std::string, std::string>::iterator it = mAddedLinks[scope].find(realPath);
        if (it != mAddedLinks[scope].end() && it->second == link)
        {
            mAddedLinks[scope].erase(it);
            // Every added folder of the scope is empty again: they fill anew
            // from the first, so that documents opened and closed in turn
            // keep their links out of the shards.
            ResetAddedPlacesIfIdleLocked(scope);
        }
        return true;
    }

    // At Start: the permanent links of the added folders go to their
    // shards, and the added folders are filled again from the first.
    // Caller holds neither mLock nor a shard lock.
    TUInt32 MoveAddedLinksToTheirShards()
    {
        for (TUInt32 n = 0; n < kAddedFolderCount; ++n)
        {
            const std::string folder = AddedFolder(kScope_Permanent, n);
            std::vector<std::string> links;
            if (ListFolder(folder, links) != 0)
                continue;
            for (const std::string& link : links)
            {
                const std::string realPath = LinkTarget(link);
                if (realPath.empty())
                    continue;
                const TUInt64 hash = PathHash(realPath);
                std::lock_guard<std::mutex> shardGuard(ShardLock(hash));
                const std::string moved = LinkPath(kScope_Permanent, hash, realPath);
                const bool bThere = IsOurLink(moved, realPath);
                const bool bDone = bThere ? ::unlink(link.c_str()) == 0 : ::rename(link.c_str(), moved.c_str()) == 0;
                if (!bDone)
                {
                    GLogger::GetSharedInstance().LogWarning(kLogId, "Could not move the link %s into its shard (%s)",
                                                            link.c_str(), std::strerror(errno));
                    continue;
                }
                // Noted as a removal and a making, which PutBack undoes.
                NoteLinkChange(kScope_Permanent, link, realPath, false);
                if (!bThere)
                    NoteLinkChange(kScope_Permanent, moved, realPath, true);
                CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, MarkChanged({folder, FolderOf(moved)}));
            }
        }
        RecallAddedLinks(kScope_Permanent);
        return 0;
    }

    // The links the scope's added folders hold now, as the added folders'
    // record, and their places given out up to the last folder holding one:
    // after a start, links that could not move (or were put back) are still
    // found and removed by their file, and no new link takes their place.
    // Caller holds neither mLock nor a shard lock.
    void RecallAddedLinks(EScope scope)
    {
        std::map<std::string, std::string> links;
        TUInt32 slots = 0;
        for (TUInt32 n = 0; n < kAddedFolderCount; ++n)
        {
            std::vector<std::string> entries;
            if (ListFolder(AddedFolder(scope, n), entries) != 0)
                continue;
            for (const std::string& entry : entries)
            {
                const std::string realPath = LinkTarget(entry);
                if (realPath.empty())
                    continue;
                links[realPath] = entry;
                slots = (n + 1) * kLinksPerAddedFolder;
            }
        }
        std::lock_guard<std::mutex> guard(mAddedLock);
        mAddedLinks[scope].swap(links);
        mAddedSlots[scope] = slots;
        ResetAddedPlacesIfIdleLocked(scope);
    }

    // The path a symbolic link names; empty when it is none.
    static std::string LinkTarget(const std::string& link)
    {
        char target[PATH_MAX];
        const ssize_t length = ::readlink(link.c_str(), target, sizeof target - 1);
        return length > 0 ? std::string(target, static_cast<size_t>(length)) : std::string();
    }

    static bool IsOurLink(const std::string& link, const std::string& realPath) { return LinkTarget(link) == realPath; }

    // The lock of the links in the shard a path hash picks, in both scopes.
    std::mutex& ShardLock(TUInt64 hash) { return mShardLocks[hash % kShardCount]; }

    static std::string FolderOf(const std::string& link) { return link.substr(0, link.rfind('/')); }

    // Records changed folders for the next rebuild.
    TUInt32 MarkChanged(const std::vector<std::string>& folders)
    {
        GScopedLock lock(mLock, true, nullptr);
        CHK_LOCK(GLogger::kLoggingLevel_Error, kLogId, lock);
        mChangedFolders.insert(folders.begin(), folders.end());
        return 0;
    }

    // Caller holds neither mLock nor a shard lock.
    TUInt32 EmptyTemporaryScope()
    {
        for (TUInt32 shard = 0; shard < kShardCount; ++shard)
        {
            const std::string folder = ShardFolder(kScope_Temporary, shard);
            std::lock_guard<std::mutex> shardGuard(mShardLocks[shard]);
            if (RemoveLinksIn(folder))
                CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, MarkChanged({folder}));
        }
        // Under the added folders' lock, which guards their places: they are
        // given out from the first again.
        std::lock_guard<std::mutex> guard(mAddedLock);
        for (TUInt32 n = 0; n < kAddedFolderCount; ++n)
        {
            const std::string folder = AddedFolder(kScope_Temporary, n);
            if (RemoveLinksIn(folder))
                CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, MarkChanged({folder}));
        }
        mAddedLinks[kScope_Temporary].clear();
        ResetAddedPlacesIfIdleLocked(kScope_Temporary);
        return 0;
    }

    // Removes the links of the folder, and nothing else of anybody's;
    // whether one was removed.
    static bool RemoveLinksIn(const std::string& folder)
    {
        std::vector<std::string> links;
        if (ListFolder(folder, links) != 0)
            return false;
        bool bRemoved = false;
        for (const std::string& link : links)
        {
            struct stat info;
            if (::lstat(link.c_str(), &info) == 0 && S_ISLNK(info.st_mode) && ::unlink(link.c_str()) == 0)
                bRemoved = true;
        }
        return bRemoved;
    }

    static TUInt32 ListFolder(const std::string& folder, std::vector<std::string>& entries)
    {
        DIR* dir = ::opendir(folder.c_str());
        if (dir == nullptr)
            return CoreErrorCodes::kNotFound;
        while (struct dirent* entry = ::readdir(dir))
        {
            const std::string name = entry->d_name;
            if (name != "." && name != "..")
                entries.push_back(folder + "/" + name);
        }
        ::closedir(dir);
        return 0;
    }

    // The shard and added folders of both scopes that hold an entry: those
    // the fragment lists.
    std::set<std::string> FoldersHoldingLinks() const
    {
        std::set<std::string> listed;
        for (EScope scope : {kScope_Temporary, kScope_Permanent})
        {
            for (TUInt32 shard = 0; shard < kShardCount; ++shard)
                if (HoldsEntry(ShardFolder(scope, shard)))
                    listed.insert(ShardFolder(scope, shard));
            // A link that could not be moved into its shard stays listed where it is.
            for (TUInt32 n = 0; n < kAddedFolderCount; ++n)
                if (HoldsEntry(AddedFolder(scope, n)))
                    listed.insert(AddedFolder(scope, n));
        }
        return listed;
    }

    // The link folders of ours that the fontconfig file in place lists:
    // those fontconfig clients see. Empty when it is missing, not a regular
    // file, too large or unreadable. Caller holds mFragmentLock.
    std::set<std::string> FoldersListedOnDisk() const
    {
        std::set<std::string> listed;
        // The open that reads it takes only a regular file, without waiting
        // on a FIFO or a device at the name.
        struct stat info;
        GFile file;
        std::string text;
        if (::stat(mConfFile.GetFullPath().c_str(), &info) != 0 || !S_ISREG(info.st_mode) ||
            info.st_size > kMaxFragmentBytes || file.Open(mConfFile, GFile::eRead) != 0 || file.Read(text) != 0)
            return listed;
        const std::set<std::string> ours = OurLinkFolders();
        for (const std::string& folder : GFontconfigFragment::ListedFolders(text).value_or(std::vector<std::string>()))
            if (ours.count(folder) != 0)
                listed.insert(folder);
        return listed;
    }

    // Every shard and added folder of both scopes, listed or not.
    std::set<std::string> OurLinkFolders() const
    {
        std::set<std::string> ours;
        for (EScope scope : {kScope_Temporary, kScope_Permanent})
        {
            for (TUInt32 shard = 0; shard < kShardCount; ++shard)
                ours.insert(ShardFolder(scope, shard));
            for (TUInt32 n = 0; n < kAddedFolderCount; ++n)
                ours.insert(AddedFolder(scope, n));
        }
        return ours;
    }

    // Caller holds mFragmentLock.
    TUInt32 WriteConfFragment(const std::set<std::string>& folders)
    {
        mFragmentProblem.clear();
        const TUInt32 err = WriteConfFragmentFile(folders);
        mbFragmentWritten = err == 0;
        mFragmentErr = err;
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, err);
        return 0;
    }

    // Caller holds mFragmentLock.
    TUInt32 WriteConfFragmentFile(const std::set<std::string>& folders)
    {
        const std::optional<std::string> text = GFontconfigFragment::Compose(folders);
        CHK_COND(GLogger::kLoggingLevel_Error, kLogId, !text, CoreErrorCodes::kOutOfMemory);
        GFileSystemSpec confFolder(mConfFile);
        confFolder.RemoveLastPathComponent();
        const TUInt32 folderErr = GFileSystem::EnsureDirectory(confFolder);
        if (folderErr != 0)
        {
            mFragmentProblem = GFileSystem::OSDescribeFolderProblem(confFolder);
            if (mFragmentProblem.empty())
                mFragmentProblem = confFolder.GetFullPath() + ": " + GetNameForErrorCode(folderErr);
            CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, folderErr);
        }
        // The file's data is synced before the rename, as a file system that
        // allocates late (XFS, f2fs, ext4 with noauto_da_alloc) may otherwise
        // leave the renamed name empty or cut off after a crash, and every
        // fontconfig client would then list none of our folders until the
        // agent writes it again. The folder is not synced: a crash that
        // loses the rename leaves the previous complete fragment.
        int osErr = 0;
        const TUInt32 err =
            GDurableFile::WriteFile(mConfFile, *text, GDurableFile::kReplace, &osErr, GDurableFile::kSyncDataOnly);
        if (err != 0)
        {
            // What the OS said of the step that failed: a full disk by name.
            mFragmentProblem = osErr != 0 ? std::strerror(osErr) : GetNameForErrorCode(err);
            CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, err);
        }
        return 0;
    }

    // The faces of a file by FreeType alone: fontconfig's own query would
    // also compute every face's character set, which registration needs not.
    static TUInt32 QueryFaces(const std::string& realPath, std::vector<SFace>& faces)
    {
        // Opened only as a regular file and without waiting: a FIFO left
        // under a font's name would otherwise hold the registration.
        GFontFile file;
        FT_Library library = nullptr;
        CHK_COND(GLogger::kLoggingLevel_Error, kLogId, file.Open(realPath) != 0 || FT_Init_FreeType(&library) != 0,
                 GFontActivationManager::kOSActivationError);
        FT_Long count = 1;
        for (FT_Long index = 0; index < count; ++index)
        {
            // A stream of its own for each face, alive until the face is done.
            FT_StreamRec stream;
            std::memset(&stream, 0, sizeof stream);
            stream.size = static_cast<unsigned long>(file.GetSize());
            stream.descriptor.value = file.GetDescriptor();
            stream.read = ReadFileAt;
            FT_Open_Args args;
            std::memset(&args, 0, sizeof args);
            args.flags = FT_OPEN_STREAM;
            args.stream = &stream;
            FT_Face face = nullptr;
            if (FT_Open_Face(library, &args, index, &face) != 0)
                break;
            count = face->num_faces;
            SFace found;
            found.faceIndex = static_cast<TUInt32>(index);
            const char* name = FT_Get_Postscript_Name(face);
            if (name != nullptr)
                found.postScriptName = name;
            found.token = MakeToken(realPath, found.faceIndex);
            faces.push_back(found);
            FT_Done_Face(face);
        }
        FT_Done_FreeType(library);
        CHK_COND(GLogger::kLoggingLevel_Error, kLogId, faces.empty(), GFontActivationManager::kOSActivationError);
        return 0;
    }

    const GFileSystemSpec mActiveFolder;
    const GFileSystemSpec mConfFile;
    // The cache builder program's path; empty for none.
    const std::string mCacheBuilder;
    // The other folders of the user's that fontconfig reads, where a start
    // removes a fragment of ours.
    const std::vector<std::string> mFormerConfFolders;
    // Each guards the links of its shard number in both scopes, so that
    // registrations of files in different shards link at once; taken
    // before mLock, never after it.
    std::array<std::mutex, kShardCount> mShardLocks;
    // Guards mChangedFolders.
    GMutex mLock;
    std::set<std::string> mChangedFolders;
    // Taken after mLock, never before it.
    GMutex mFragmentLock;
    // The shard folders the fragment lists: those that held a link when it
    // was last written.
    std::set<std::string> mListedFolders;
    // Whether the last write of the fragment succeeded, and else its code
    // and why in words (the item in the way, or what the OS said); written
    // under mFragmentLock, and the flag also read without it.
    std::atomic<bool> mbFragmentWritten{false};
    TUInt32 mFragmentErr = 0;
    std::string mFragmentProblem;
    // The links made and removed since the last NotifyChanged; taken after
    // a shard lock, never before one.
    std::mutex mLinkChangesLock;
    std::vector<SLinkChange> mLinkChanges;
    // Guards mAddedLinks, mAddedSlots and mAddedReserved; taken after a
    // shard lock and before mLock.
    std::mutex mAddedLock;
    // Per scope, the file of each link in an added folder, the next free
    // place there, counted from the first added folder, and the places
    // given to a registration and not yet linked or given up.
    std::array<std::map<std::string, std::string>, 2> mAddedLinks;
    std::array<TUInt32, 2> mAddedSlots{};
    std::array<TUInt32, 2> mAddedReserved{};
    // Taken before mLock, never after it.
    std::mutex mRebuildLock;
    // Rebuilds started and not yet seen to their end by a NotifyChanged.
    std::vector<std::shared_ptr<SRebuild>> mRebuilds;
    // Per folder, the caches built here that may come back; only the
    // rebuild thread uses them.
    std::map<std::string, std::vector<SBuiltCache>> mBuiltCaches;
    size_t mBuiltCacheBytes = 0;
    TUInt64 mBuiltCacheCount = 0;
    // Faces read from files, by real path, with the file's identity then.
    struct SKnownFaces
    {
        GFileIdentity identity;
        std::vector<SFace> faces;
        size_t bytes = 0;  // about what the entry takes
    };
    std::mutex mKnownFacesLock;
    std::unordered_map<std::string, SKnownFaces> mKnownFaces;  // under mKnownFacesLock
    size_t mKnownFacesBytes = 0;                                // under mKnownFacesLock
    // Last, so that it ends first: its jobs use the members above.
    GSerialJobRunner mRebuildRunner;
};

// One sentence on stderr and in the log: what the registry's start failed
// at, with the path and the reason where it can tell.
void ReportStartFailure(GOSFontRegistry& registry, const GFileSystemSpec& activeFolder, TUInt32 startErr)
{
    std::string sentence;
    (void)registry.CheckListed(sentence);
    if (sentence.empty())
    {
        // The folder or the first of its scopes that is in the way.
        std::string problem = GFileSystem::OSDescribeFolderProblem(activeFolder);
        for (const char* scope : {GOSFontRegistry::kPermanentScopeName, GOSFontRegistry::kTemporaryScopeName})
        {
            GFileSystemSpec scopeFolder(activeFolder);
            scopeFolder.AppendPathComponent(scope);
            if (problem.empty())
                problem = GFileSystem::OSDescribeFolderProblem(scopeFolder);
        }
        sentence = "Activating fonts may fail: the font registry could not start (" +
                   (problem.empty() ? GetNameForErrorCode(startErr) : problem) + ").";
        // Its folders were not made: an activation would fail without words.
        // What the fontconfig file lacks, its own check says each time.
        registry.SetStartProblem(sentence);
    }
    GProcessInfo::TellUserOnStderr(sentence);
    GLogger::GetSharedInstance().LogError(kLogId, "%s", sentence.c_str());
}

GMutex& SharedRegistryLock()
{
    static GMutex lock;
    return lock;
}

std::shared_ptr<GOSFontRegistry>& SharedRegistry()
{
    static std::shared_ptr<GOSFontRegistry> registry;
    return registry;
}

// The folders handed on for the shared registry's start; under
// SharedRegistryLock.
std::optional<GOSFontRegistry::SFolders>& HandedFolders()
{
    static std::optional<GOSFontRegistry::SFolders> folders;
    return folders;
}
}  // namespace

std::shared_ptr<GOSFontRegistry> GOSFontRegistry::GetSharedInstance()
{
    GScopedLock lock(SharedRegistryLock(), true, nullptr);
    std::shared_ptr<GOSFontRegistry>& registry = SharedRegistry();
    if (!registry)
    {
        SFolders folders;
        if (HandedFolders())
            folders = *HandedFolders();
        else
            CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId, GetFolders(folders));
        // The cache builder beside the agent, where it is installed.
        GFileSystemSpec builder;
        if (GProcessInfo::GetFileBesideCurrentProcess(kCacheBuilderName, builder) == 0 &&
            ::access(builder.GetFullPath().c_str(), X_OK) != 0)
            builder = GFileSystemSpec();
        std::shared_ptr<GOSFontRegistry> created =
            CreateFontconfigRegistry(folders.activeFolder, folders.confFile, builder, folders.formerConfFolders);
        // A registry that cannot start still answers; its calls fail one by
        // one. The user hears of it at once, not at the first activation.
        const TUInt32 startErr = created->Start();
        CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId, startErr);
        if (startErr != 0)
            ReportStartFailure(*created, folders.activeFolder, startErr);
        registry = created;
    }
    return registry;
}

void GOSFontRegistry::SetSharedInstance(const std::shared_ptr<GOSFontRegistry>& registry)
{
    GScopedLock lock(SharedRegistryLock(), true, nullptr);
    SharedRegistry() = registry;
    HandedFolders().reset();
}

void GOSFontRegistry::UseFoldersForSharedInstance(const SFolders& folders)
{
    GScopedLock lock(SharedRegistryLock(), true, nullptr);
    HandedFolders() = folders;
}

std::shared_ptr<GOSFontRegistry> GOSFontRegistry::CreateFontconfigRegistry(
    const GFileSystemSpec& activeFolder, const GFileSystemSpec& confFile, const GFileSystemSpec& cacheBuilder,
    const std::vector<std::string>& formerConfFolders)
{
    return std::make_shared<GFontconfigRegistry>(activeFolder, confFile, cacheBuilder.GetFullPath(),
                                                 formerConfFolders);
}

TUInt32 GOSFontRegistry::GetDefaultFolders(GFileSystemSpec& activeFolder, GFileSystemSpec& confFile)
{
    GFileSystemSpec dataFolder;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GOrchidraConfig::GetAgentDataDirectory(dataFolder));
    dataFolder.AppendPathComponent(kActiveFolderName);
    // Where fontconfig reads the user's fragments: $XDG_CONFIG_HOME as the
    // user names it, not where a link at the settings folder inside it
    // leads.
    const std::string configPath = GFileSystem::OSGetUsersConfigHomePath();
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, configPath.empty(), GFileSystem::kDirectoryNotFound);
    GFileSystemSpec configHome;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, configHome.SetFullPath(configPath));
    configHome.AppendPathComponent(GOrchidraConfig::kFontconfigFragmentsFolder);
    configHome.AppendPathComponent("50-corvanta-" + GOrchidraConfig::GetProductName(false) + "-active.conf");
    activeFolder = dataFolder;
    confFile = configHome;
    return 0;
}

namespace
{
// The log's line when what stands at the fragment's name would hold
// fontconfig's reading of its folder for good (something other than a file
// or a folder, through a link too); "" when nothing does.
std::string ConfFileKindProblem(const GFileSystemSpec& confFile)
{
    struct stat st;
    if (::stat(confFile.GetFullPath().c_str(), &st) != 0 || S_ISREG(st.st_mode) || S_ISDIR(st.st_mode))
        return std::string();
    return "The fontconfig file is not a plain file: " + confFile.GetFullPath();
}

// The same for the file FONTCONFIG_FILE names: one that fontconfig would
// wait on, read without end, or, missing or unreadable, replace by a set-up
// of its own that lists none of the active folders, so that no activation
// would be seen.
std::string EnvironmentConfFileProblem()
{
    const std::string file = GOSFontRegistry::GetEnvironmentConfFile();
    struct stat st;
    if (file.empty() || (::stat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
                         static_cast<TUInt64>(st.st_size) <= GOSFontRegistry::kMaxEnvironmentConfFileBytes &&
                         ::faccessat(AT_FDCWD, file.c_str(), R_OK, AT_EACCESS) == 0))
        return std::string();
    return "The fontconfig file FONTCONFIG_FILE names is no readable plain file of at most " +
           std::to_string(GOSFontRegistry::kMaxEnvironmentConfFileBytes) + " bytes: " + file;
}
}  // namespace

namespace
{
// The folders EnsureDirectory made for a folder that was missing, deepest
// first; none when it was there or could not be made. They go again at the
// end of its scope.
class GMadeFolders
{
public:
    ~GMadeFolders() { RemoveIfEmpty(); }

    explicit GMadeFolders(const GFileSystemSpec& folder)
    {
        struct stat st;
        for (GFileSystemSpec missing(folder); !missing.GetFullPath().empty() && missing.GetFullPath() != "/" &&
                                              ::lstat(missing.GetFullPath().c_str(), &st) != 0 && errno == ENOENT;
             missing.RemoveLastPathComponent())
            mFolders.push_back(missing.GetFullPath());
        if (!mFolders.empty() && GFileSystem::EnsureDirectory(folder) != 0)
        {
            RemoveIfEmpty();
            mFolders.clear();
        }
    }

private:
    // Removes them, each only while empty: what another process put in one
    // meanwhile stays, with the folders above it.
    void RemoveIfEmpty() const
    {
        for (const std::string& folder : mFolders)
            if (::rmdir(folder.c_str()) != 0)
                break;
    }

    std::vector<std::string> mFolders;
};
}  // namespace

TUInt32 GOSFontRegistry::GetFolders(SFolders& folders)
{
    folders.formerConfFolders.clear();
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GetDefaultFolders(folders.activeFolder, folders.confFile));
    GFileSystemSpec& confFile = folders.confFile;
    // Loading the set-up would wait for good on what these checks refuse
    // (the start is refused then anyway), and would read whole a file at the
    // default fragment's name larger than any fragment of ours, which the
    // registry's start replaces before it loads one.
    struct stat st;
    if (!ConfFileKindProblem(confFile).empty() || !EnvironmentConfFileProblem().empty() ||
        (::stat(confFile.GetFullPath().c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > kMaxFragmentBytes))
        return CoreErrorCodes::kSuccess;
    GFileSystemSpec defaultFolder(confFile);
    defaultFolder.RemoveLastPathComponent();
    // fontconfig records only the folders it read, so whether it reads a
    // default folder that is not there yet cannot be told: it is made for
    // the load alone and goes again after it, with the folders above it
    // made with it. A start refused after this look leaves the user's
    // set-up as it was; the fragment's write makes the chosen folder.
    const GMadeFolders made(defaultFolder);
    // A load of its own, not one the pool keeps: a kept configuration
    // loaded while the default folder was missing would not read it.
    const std::unique_ptr<FcConfig, void (*)(FcConfig*)> config(FcInitLoadConfig(), FcConfigDestroy);
    if (config == nullptr)
        return CoreErrorCodes::kSuccess;
    const std::vector<std::string> own = GFontconfigIncludedFolders::GetUsersOwn(config.get());
    std::string chosen = defaultFolder.GetFullPath();
    // None of the user's read while the default is not: the default stays,
    // and every activation says that fontconfig does not read it.
    if (!GFontconfigIncludedFolders::Reads(config.get(), defaultFolder.GetFullPath(), confFile.GetFullPath()) &&
        !own.empty())
    {
        // The folder that holds the fragment already, so that a start finds
        // the links the last one listed; else the first fontconfig reads.
        const std::string name = confFile.GetLastPathComponent();
        chosen = own.front();
        for (const std::string& folder : own)
        {
            if (::lstat((folder + "/" + name).c_str(), &st) == 0)
            {
                chosen = folder;
                break;
            }
        }
        GFileSystemSpec file;
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, file.SetFullPath(chosen));
        file.AppendPathComponent(name);
        confFile = file;
    }
    // Another name of the chosen folder is told apart where its fragment
    // would go (GFontconfigFragment::RemoveFormer), once the folder exists.
    for (const std::string& folder : own)
        if (folder != chosen)
            folders.formerConfFolders.push_back(folder);
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOSFontRegistry::CheckDefaultConfFileKind()
{
    GFileSystemSpec activeFolder;
    GFileSystemSpec confFile;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GetDefaultFolders(activeFolder, confFile));
    struct stat st;
    // On a read-only disk no link could ever be made or removed there.
    if (::stat(activeFolder.GetFullPath().c_str(), &st) == 0 && S_ISDIR(st.st_mode) &&
        ::faccessat(AT_FDCWD, activeFolder.GetFullPath().c_str(), W_OK, AT_EACCESS) != 0 && errno == EROFS)
    {
        GLogger::GetSharedInstance().LogError(kLogId, "The active fonts folder is on a read-only disk: %s",
                                              activeFolder.GetFullPath().c_str());
        CHK_FAIL(GLogger::kLoggingLevel_Error, kLogId, GFileSystem::kInvalidPath);
    }
    const std::string problem = ConfFileKindProblem(confFile);
    if (problem.empty())
        return CoreErrorCodes::kSuccess;
    GLogger::GetSharedInstance().LogError(kLogId, "%s", problem.c_str());
    CHK_FAIL(GLogger::kLoggingLevel_Error, kLogId, GFileSystem::kInvalidPath);
}

std::string GOSFontRegistry::GetEnvironmentConfFile()
{
    const char* named = std::getenv("FONTCONFIG_FILE");
    if (named == nullptr || *named == '\0')
        return std::string();
    const std::string name(named);
    std::vector<std::string> candidates;
    if (name[0] == '/')
        candidates.push_back(name);
    else if (name[0] == '~')
    {
        const char* home = std::getenv("HOME");
        if (home != nullptr)
            candidates.push_back(std::string(home) + name.substr(1));
    }
    else
    {
        const char* path = std::getenv("FONTCONFIG_PATH");
        std::istringstream folders(path != nullptr ? path : "");
        for (std::string folder; std::getline(folders, folder, ':');)
            if (!folder.empty())
                candidates.push_back(folder + "/" + name);
        candidates.push_back("/etc/fonts/" + name);
    }
    for (const std::string& candidate : candidates)
    {
        struct stat st;
        if (::lstat(candidate.c_str(), &st) == 0)
            return candidate;
    }
    // None is there: the first place fontconfig looks is the one to name.
    return candidates.empty() ? std::string() : candidates.front();
}

TUInt32 GOSFontRegistry::CheckEnvironmentConfFile()
{
    const std::string problem = EnvironmentConfFileProblem();
    if (problem.empty())
        return CoreErrorCodes::kSuccess;
    GLogger::GetSharedInstance().LogError(kLogId, "%s", problem.c_str());
    CHK_FAIL(GLogger::kLoggingLevel_Error, kLogId, GFileSystem::kInvalidPath);
}

void GOSFontRegistry::RegisterFiles(std::vector<SFileRegistration>& files, EScope scope)
{
    for (SFileRegistration& entry : files)
        entry.result = RegisterFile(entry.file, scope, entry.faces);
}

GOSFontRegistry::EScope GOSFontRegistry::GetScopeForMode(EActivationMode mode)
{
    switch (mode)
    {
    case kActivationMode_pluginAuto:
    case kActivationMode_globalAuto:
    case kActivationMode_userTemporary:
    case kActivationMode_designPluginAuto:
    case kActivationMode_designUserTemporary:
        return kScope_Temporary;
    default:
        return kScope_Permanent;
    }
}

TActivationToken GOSFontRegistry::MakeToken(const std::string& realPath, TUInt32 faceIndex)
{
    const TActivationToken token = PathHash(realPath + '\0' + std::to_string(faceIndex));
    // 0 means no token and all ones a mode recorded without registration.
    if (token == 0 || token == ~static_cast<TActivationToken>(0))
        return 1;
    return token;
}
