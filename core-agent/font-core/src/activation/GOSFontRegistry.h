#pragma once

// GOSFontRegistry: how the agent makes font files active for every
// application of the user. On Linux the OS's font registry is fontconfig:
// a file is registered by a symbolic link in one of the agent's link folders,
// which one generated conf.d fragment lists, and becomes visible to clients
// once the fontconfig cache of the link's folder is rebuilt.
//
// Layout: <agent data folder>/active/<scope>/<shard>/, scope "temporary"
// (emptied at every Start and Stop, so temporary activations end with the
// agent) or "permanent"; 256 shards chosen by a hash of the file's real
// path, so that a change rebuilds the cache of a few small folders rather
// than of every active font; a file registered alone while the agent runs
// goes to a small folder instead (kAddedFolderName). The shard folders are
// made once at Start and never removed. The fragment
// "50-corvanta-<product>-active.conf" (fontconfig reads only names that
// start with a digit) in the user's fontconfig conf.d folder, or in the
// user's own one that the user's set-up reads instead (GetFolders), lists
// only the shard folders that hold a link, so that every
// fontconfig client of the machine pays nothing for empty ones; it is
// rewritten, atomically, at Start and by NotifyChanged when a shard gets its
// first link or loses its last. An activation's rewrite that fails (a full
// disk, a read-only mount) takes back the links made and removed since the
// last notification (NotifyChangedOrPutBack): no link stays that fontconfig
// cannot see. So too while the fragment cannot be written: a start puts the
// links it moved into shards back where the fragment in place lists them
// (it reads which folders that file lists), and a registration first tries
// the write again, then links only into listed folders (a file's own shard,
// else the scope's added folders, however full) or fails without a link.
//
// A file is registered as a whole (fontconfig has no way to disable one
// face of a file): every face of it becomes visible. Files in a system font
// folder are visible already and get no link; unregistering removes only
// links of ours to the file's real path, so files of the system or of other
// programs are never touched. Tokens name a face as (real path, face index)
// through a stable hash: never 0 and never all bits set, the same in every
// process, so a stored token still means the same face after a restart.
//
// Registration and unregistration change only the link folders; the caches
// are rebuilt by NotifyChanged, once for all changes since the last call,
// shard by shard in parallel. A registration places its files in the added
// folders in the order given, so that a document opened again links its
// files into the folders they had; an added folder that holds again what it
// held at one of its last builds, and that the fragment does not list
// meanwhile, gets that build's cache back instead of a scan of its fonts.
// The faces of a file are read once while the file stays as it was.
// BeginRebuild may start that rebuild earlier, in the background, so that it
// overlaps the caller's database work. A
// rebuild of many folders runs in processes of the cache builder program,
// each over a part of them, when the registry has one (the shared
// registry's lies beside the running program): fontconfig maps and unmaps
// every font it reads, and threads of one process doing so wait on each
// other. A part whose builder cannot start or fails is rebuilt in this
// process, as smaller rebuilds are. All
// operations may be called from any thread; a lock per shard number guards
// the links of that shard in both scopes, so that files of different shards
// are linked at once, and one lock the set of changed shards. Failures log
// under "FontManager".

#include <memory>
#include <string>
#include <vector>

#include "GErrorCodeTable.h"
#include "GFileSystemSpec.h"
#include "GFontActivationTableDef.h"
#include "GFontFaceTableDef.h"
#include "GOrchidraActivationTypes.h"
#include "GOrchidraConfig.h"
#include "GTypes.h"

class GOSFontRegistry
{
public:
    enum EScope : TUInt32
    {
        kScope_Temporary = 0,
        kScope_Permanent = 1,
    };

    // One face of a registered file as fontconfig reads it (named instances
    // of variable fonts are not faces of their own).
    struct SFace
    {
        std::string postScriptName;  // empty when the face has none
        TUInt32 faceIndex = 0;
        TActivationToken token = 0;
    };

    static constexpr TUInt32 kShardCount = 256;
    // A file registered on its own, or among the few of a request, while
    // the agent runs gets its link in <scope>/added/<nn>/, folders filled
    // one after another, so that its rebuild rescans a few fonts rather than
    // whole shards, and a request's folders are rebuilt in parallel; the
    // next Start moves those links into their shards. Once the added folders
    // of a scope took that many links, links go to their shards; once every
    // link of a scope's added folders is gone, they fill again from the first.
    static constexpr const char* kAddedFolderName = "added";
    static constexpr TUInt32 kAddedFolderCount = 16;
    static constexpr TUInt32 kLinksPerAddedFolder = 8;
    // A temporary registration of at most that many files (a document's
    // fonts) may use the added folders; a permanent one of at most
    // kLinksPerAddedFolder.
    static constexpr size_t kMaxFilesForAddedFolders = 64;
    static constexpr const char* kActiveFolderName = GOrchidraConfig::kActiveFolderName;
    static constexpr const char* kTemporaryScopeName = "temporary";
    static constexpr const char* kPermanentScopeName = "permanent";
    static constexpr const char* kCacheBuilderName = "TypewardenCacheBuilder";

    virtual ~GOSFontRegistry() = default;

    // Where a registry keeps its links and writes its fragment, and the
    // other folders of fragments of the user's own that fontconfig reads
    // (GFontconfigIncludedFolders::GetUsersOwn), from which its start
    // removes a fragment of ours that an earlier choice of folder left.
    struct SFolders
    {
        GFileSystemSpec activeFolder;
        GFileSystemSpec confFile;
        std::vector<std::string> formerConfFolders;
    };

    // The registry of the process: the fontconfig one, started on first use
    // in the folders UseFoldersForSharedInstance handed on, else in those
    // GetFolders chooses, unless SetSharedInstance installed another.
    static std::shared_ptr<GOSFontRegistry> GetSharedInstance();
    // Replaces the process's registry (tests) and forgets folders handed
    // on; null goes back to fontconfig.
    static void SetSharedInstance(const std::shared_ptr<GOSFontRegistry>& registry);
    // The folders the agent's start chose (GetFolders) for its check of the
    // user's folders, for the shared registry to start in: the start loads
    // the user's fontconfig set-up once, and checks the folder it writes.
    // Before the first GetSharedInstance.
    static void UseFoldersForSharedInstance(const SFolders& folders);
    // A fontconfig registry over its own folders (tests, benchmarks); not
    // started. Without a cache builder program every rebuild runs in this
    // process. Its start removes a fragment of ours from
    // formerConfFolders (GFontconfigFragment::RemoveFormer).
    static std::shared_ptr<GOSFontRegistry> CreateFontconfigRegistry(
        const GFileSystemSpec& activeFolder, const GFileSystemSpec& confFile,
        const GFileSystemSpec& cacheBuilder = GFileSystemSpec(),
        const std::vector<std::string>& formerConfFolders = std::vector<std::string>());
    // The default folders: <agent data folder>/active and the fragment in
    // $XDG_CONFIG_HOME/fontconfig/conf.d.
    static TUInt32 GetDefaultFolders(GFileSystemSpec& activeFolder, GFileSystemSpec& confFile);
    // The folders in use: the default ones, but for a user whose fontconfig
    // set-up (loaded once, as the user's applications load it) does not
    // read the default fragment's folder and reads folders of fragments of
    // the user's own (GFontconfigIncludedFolders::GetUsersOwn), the fragment
    // in the one of them that holds it already, else in the first; the
    // user's others that it reads are the former ones. A missing default
    // folder is made for the load (fontconfig records only folders it read)
    // and goes again, with the folders above it made with it, while empty,
    // when the fragment goes to one of the user's. With none of the
    // user's the default stays (CheckListed then says fontconfig does not
    // read it); so it does, with no former folder, while
    // CheckDefaultConfFileKind or CheckEnvironmentConfFile would refuse, as
    // loading the set-up then could wait for good.
    static TUInt32 GetFolders(SFolders& folders);
    // Something other than a file or a folder at the default fragment's name
    // (a FIFO, a device; through a link too) would hold fontconfig's own
    // reading of conf.d for good, in the agent and in every application:
    // GFileSystem::kInvalidPath then, else 0. So is an active folder on a
    // read-only disk, where no activation could ever be made. Asked before
    // anything loads a fontconfig configuration.
    static TUInt32 CheckDefaultConfFileKind();
    // The file FONTCONFIG_FILE names, resolved as fontconfig resolves it
    // (a relative name in FONTCONFIG_PATH's folders, then /etc/fonts), or ""
    // when it names none that exists.
    static std::string GetEnvironmentConfFile();
    // fontconfig reads that file whole, and waits for good on a FIFO or
    // reads a device without end: GFileSystem::kInvalidPath for one that is
    // not a regular file of at most kMaxEnvironmentConfFileBytes, else 0.
    // Asked before anything loads a fontconfig configuration.
    static TUInt32 CheckEnvironmentConfFile();
    static constexpr TUInt64 kMaxEnvironmentConfFileBytes = 4 * 1024 * 1024;

    // Schedules the agent's tasks that start the registry as soon as the
    // task manager runs (emptying the temporary scope) and stop it while the
    // task manager shuts down; before the task manager starts.
    static TUInt32 ScheduleAgentStartAndStop();

    // ---- The system's font folders ----
    // Read once, then kept; any thread. Failures log under "FontAdderHandler",
    // the intake of fonts that classifies its files by these folders.
    // The existing system font folders: the user's, the computer's (local),
    // the network's (none here) and the system's, in that order.
    static TUInt32 OSGetSystemFontPaths(std::vector<std::string>& paths);
    // kLocationType_SystemUser, _SystemLocal, _SystemNetwork or _System for a
    // path strictly inside one of those folders (the first kind that holds
    // it), kLocationType_SystemUnknown for any other path.
    static TUInt32 OSGetSystemFontLocation(const std::string& path, EFontLocationType& location);
    // The kind of system folder that holds path, or kLocationType_Typekit for
    // a Typekit file in none of them.
    static TUInt32 GetSystemFontLocation(const std::string& path, EFontLocationType& location);
    // The same with the Typekit fonts folder read by the caller
    // (GetTypekitFontsFolder), once for the thousands of files of a scan.
    static TUInt32 GetSystemFontLocation(const std::string& path, const GFileSystemSpec& typekitFolder,
                                         EFontLocationType& location);
    // True when path lies inside the Typekit fonts folder.
    static bool IsTypekitFont(const std::string& path);
    // The Typekit fonts folder; empty (logged) when it cannot be told.
    static GFileSystemSpec GetTypekitFontsFolder();

    // The scope a mode's links live in: temporary for the automatic and
    // temporary modes, permanent for the others.
    static EScope GetScopeForMode(EActivationMode mode);
    // The token of one face of a file, from its real path.
    static TActivationToken MakeToken(const std::string& realPath, TUInt32 faceIndex);

    // Makes the folders and the fragment and empties the temporary scope.
    // When the fragment cannot be written the start fails (its code, logged)
    // but keeps every link in a folder the fragment in place lists.
    virtual TUInt32 Start() = 0;
    // Empties the temporary scope and rebuilds the caches.
    virtual TUInt32 Stop() = 0;
    // Registers the file in the scope and lists its faces (emptied first).
    // A file registered already keeps its link, moved to the permanent scope
    // when that is asked for. GFontActivationManager::kOSFileSystemError for a
    // file that does not exist, kOSActivationError for one that holds no font,
    // cannot be linked, or (the fragment not writable) whose link no listed
    // folder takes; nothing changes then, but that such a link of the scope
    // that no client sees is removed.
    virtual TUInt32 RegisterFile(const GFileSystemSpec& file, EScope scope, std::vector<SFace>& faces) = 0;
    // One file of RegisterFiles, with what RegisterFile gave for it.
    struct SFileRegistration
    {
        GFileSystemSpec file;
        std::vector<SFace> faces;
        TUInt32 result = 0;
    };
    // RegisterFile for each file, its result and faces in its entry; the
    // fontconfig registry reads the files in parallel.
    virtual void RegisterFiles(std::vector<SFileRegistration>& files, EScope scope);
    // Removes the links of both scopes to the file; 0 also when there were none.
    virtual TUInt32 UnregisterFile(const GFileSystemSpec& file) = 0;
    // Whether a link of ours names the file.
    virtual bool IsFileRegistered(const GFileSystemSpec& file) = 0;
    // Rebuilds the fontconfig caches of the folders changed since the last
    // call, then rewrites the fragment if the set of shards holding a link
    // changed; 0 when nothing changed. On return every change made before
    // the call is in the caches, also one a rebuild begun by BeginRebuild or
    // by another thread's call holds.
    virtual TUInt32 NotifyChanged() = 0;
    // NotifyChanged for an activation, which fontconfig must see: when the
    // fragment cannot be written (its write, sync or rename fails) and so
    // would leave out a folder that got its first link since the last call
    // of either, the links made and removed since then are put back as they
    // were and their caches rebuilt; then kOSActivationError (logged), with
    // problem one sentence naming the file and why. Otherwise as
    // NotifyChanged, problem empty.
    virtual TUInt32 NotifyChangedOrPutBack(std::string& problem)
    {
        problem.clear();
        return NotifyChanged();
    }
    // Starts rebuilding, on a thread of its own, the caches of the folders
    // changed so far; the next NotifyChanged waits for it, rebuilds what
    // changed since and writes the fragment. Nothing while a rebuild begun
    // here still runs: its folders then wait for the next call. The
    // fragment is never written here.
    virtual void BeginRebuild() {}
    // The scope folders, parents of the shard folders.
    virtual std::vector<GFileSystemSpec> GetScopeFolders() const = 0;
    // Whether the OS's font clients see what the link folders hold: the
    // fragment is in place (written again when its last write failed or it
    // is gone) in a folder this process can write, so that the fragment can
    // list a shard's first link. 0, or kOSActivationError (logged) with
    // problem one sentence naming the path and why.
    virtual TUInt32 CheckListed(std::string& problem)
    {
        problem.clear();
        return 0;
    }

    // The sentence the start of the process's registry gave when it failed
    // (its active folder unusable), which every later activation repeats;
    // empty when it started. Set before the registry is shared.
    const std::string& GetStartProblem() const { return mStartProblem; }
    void SetStartProblem(const std::string& sentence) { mStartProblem = sentence; }

private:
    std::string mStartProblem;
};
