#pragma once

// GVaultArchiver: turns the standalone font vault into one zip file (the
// vault archive) and turns such a file back into the vault in use.
//
// An archive holds a copy of the vault folder (less the web-font vault
// "SA/w", the design-fonts folder "P" and every stored credential) and a
// folder "in-place" with copies of the fonts the library uses from where they
// lie. One archiver serves one request on one archive path; the run happens
// on a worker thread "Vault Archiver" (also when the caller waits for it) and
// reports to the caller's task proxy. Every step is virtual so a subclass can
// replace it.
//
// Archive run: stops the agent, copies the vault (less what
// LeftOutOfArchive leaves out) into a fresh 0700 mkdtemp folder, its
// databases (the font database and the family names) through SQLite's
// backup, each as one committed state with what its write-ahead log holds,
// so that the locks the calling process's own connections hold on them stay
// (closing a descriptor of the copy's own would drop them), removes
// login sessions, stored passwords, session texts and settings whose keys
// name secrets (GSecretNames) from the copied database and vacuums it with
// secure_delete, adds the left-in-place fonts, zips the folder and removes
// it, then starts the agent again. The archive is written beside its name
// and put there by one rename once complete and synced (GZipDirectory), so
// a failed, cancelled or killed run leaves the previous archive, or none,
// never a partial one. A cancelled copy never touches the live vault's
// permissions. Before the agent is stopped the run checks that the
// archive's folder takes it (a folder of the user's may write into, on a
// disk not full) and that its name holds nothing but, at most, a plain
// file of the user's or a link, which is replaced itself (never a folder,
// a pipe, a device or another user's file), that what the copy takes of the vault holds no
// file of 4 GiB or more and no more than an archive can hold (one that
// could not be read back is never written), that the work folder can be
// made in the temporary folder and that the agent would start again (its
// check of the user's folders): one that fails refuses the run in words
// naming the folder or file, with nothing stopped. An agent that does not
// start again after a run is said in the words of its refused start.
//
// Vault copies (which may still hold credentials until they are cleaned) are
// made only inside a private folder of the user's temporary folder
// ("corvanta-vault-archive-<uid>", 0700, owned by the user); each run locks
// its own copy's folder while it lives and removes it on every way out, and
// the private folder with it once no copy is left in it. A run removes,
// before it starts, the copies of runs that were killed (no lock held) and
// the archive temporaries left beside its archive.
//
// Restore: a running agent that would not start again (its check of the
// user's folders), or a disk without room for what the archive's entries
// unpack to (their sizes from its central directory), refuses
// the restore in words before anything is unpacked, as they refuse the
// archive run. The archive is unpacked into a hidden, locked folder beside
// the vault ("." + product + ".restore-XXXXXX"); a restore first removes
// the ones of killed runs (no lock held), and no setting ever names one.
// Once the unpacked vault is checked whole, the running agent is stopped,
// and only then does the folder take its name ("<product>.<n>", one rename
// that never replaces) and the vault preference name it: at no moment does
// an agent serve one vault while the settings name another. A run cancelled
// or failed before the switch changes no setting and removes what it made
// (the unpacked folder, the copies of the left-in-place fonts); its
// client starts the agent again on the vault the settings name.
// The archive is untrusted input.
// Its entries are confined to a new folder beside the vault (GZipDirectory
// refuses the whole archive on any escaping or special entry); its database
// is opened defensively, must carry a schema version within the upgrade
// chain's range (57..1011), must consist of exactly the tables (compared by
// their columns), indexes and triggers of this build's schema (no foreign
// triggers, views or virtual tables; an older file is first upgraded in the
// extracted folder, on a defensive connection, and a file that cannot be is
// refused), and after the left-in-place fonts are repointed every asset
// path must lie inside the new vault or the restore folder; only the files
// of system faces keep their absolute paths, which must be plain (no "." or
// ".." parts): nothing is written to them. The similar-font index the
// archive brings is read like any other file: a bucket that does not read
// whole is dropped, so the agent renders its fonts again. A refused archive
// leaves the current vault and the vault preference as they were. No
// restore, refused or taken, leaves a restore folder that the run made and
// left empty.
//
// Failures are logged under "VaultArchiver". Set-up calls come before the
// run; CancelArchive may come from any thread.

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "GErrorCodeTable.h"
#include "GFileSystem.h"
#include "GFileSystemSpec.h"
#include "GTaskProxy.h"
#include "GThread.h"
#include "GTypes.h"

class GSqliteDatabase;

class GVaultArchiver
{
public:
    static constexpr TUInt32 kRunningOutOfDiskSpace =
        FM_REGISTERED_ERROR_CODE(GVaultArchiver, kRunningOutOfDiskSpace);
    static constexpr TUInt32 kPermissionsIssue = FM_REGISTERED_ERROR_CODE(GVaultArchiver, kPermissionsIssue);
    static constexpr TUInt32 kInvalidArchive = FM_REGISTERED_ERROR_CODE(GVaultArchiver, kInvalidArchive);
    static constexpr TUInt32 kInvalidDatabase = FM_REGISTERED_ERROR_CODE(GVaultArchiver, kInvalidDatabase);
    static constexpr TUInt32 kIncompatibleDatabase =
        FM_REGISTERED_ERROR_CODE(GVaultArchiver, kIncompatibleDatabase);

    // The oldest schema version the database upgrade chain starts from.
    static constexpr TUInt32 kOldestUpgradableSchemaVersion = 57;

    // One left-in-place font file of one face.
    struct SInPlaceInfo
    {
        TUInt32 fontID = 0;
        TUInt32 assetID = 0;
        bool isDizovari = false;
        GFileSystemSpec inputSpec;
        GFileSystemSpec outputSpec;
    };

    // How the archiver asks a running agent to shut down for a vault change:
    // GOrchidraSdk::Initialize installs the facade's ShutdownAgent(changingVault,
    // wait) here for every client.
    // Without one, stopping a running agent fails with
    // CoreErrorCodes::kNotSupported (nothing is copied from a live vault).
    typedef std::function<TUInt32(bool changingVault, bool wait)> TAgentShutdownHandler;
    static void SetAgentShutdownHandler(const TAgentShutdownHandler& handler);

    // How a restore brings an archived database of an older schema up to
    // this build's, in the extracted vault (the database file, the vault
    // folder around it, the file's version): GOrchidraSdk::Initialize
    // installs the upgrade run here. It refuses a version it cannot upgrade
    // with kIncompatibleDatabase before it writes anything. Without one,
    // older archives are refused so.
    typedef std::function<TUInt32(const GFileSystemSpec& database, const GFileSystemSpec& vault, TUInt32 version)>
        TDatabaseUpgradeHandler;
    static void SetDatabaseUpgradeHandler(const TDatabaseUpgradeHandler& handler);

    explicit GVaultArchiver(const GFileSystemSpec& zipFileSpec);
    GVaultArchiver(const GVaultArchiver&) = delete;
    GVaultArchiver& operator=(const GVaultArchiver&) = delete;
    // Stops and waits for a run still going on.
    virtual ~GVaultArchiver();

    virtual void SetSynchronous(bool synchronous);
    virtual void SetTaskProxy(const GTaskProxy::TProxyPtr& taskProxy);
    // Synchronous: the run's code; otherwise 0 at once and the outcome
    // arrives through the task proxy.
    virtual TUInt32 ArchiveVault(bool skipCoreRelaunch);
    virtual void CancelArchive();
    virtual TUInt32 UnArchiveVault();

    virtual TUInt32 StartCore();
    virtual TUInt32 ShutdownCore();
    // A question to the agent (whether it runs, its shutdown) asked on a
    // thread of its own and waited for until it ends or, when cancellable,
    // the run is cancelled: a cancel ends the wait at once with kStopped (an
    // agent that is stopped or stuck answers late or never), the question
    // going on alone and its answer dropped.
    TUInt32 AwaitAgent(const std::function<TUInt32()>& ask, bool cancellable = true);
    // Waits for the questions to the agent a cancel stopped waiting for, if
    // any, to end (their threads joined): a start of the agent after a
    // cancelled run must not find the agent a shutdown still under way is
    // about to end. The process's end waits for them the same way.
    static void AwaitAbandonedAgentQuestion();

    // ---- Archive steps ------------------------------------------------------
    virtual TUInt32 ArchiveVaultInternal();
    virtual TUInt32 CopyVault();
    virtual TUInt32 CollectInPlaceFonts();
    virtual TUInt32 ZipArchive();
    // Removes every stored credential from the database of the vault folder
    // below folder, and vacuums it so no freed page keeps them.
    virtual TUInt32 RemoveNimbraSession(const GFileSystemSpec& folder);
    virtual TUInt32 CreateTempDirectory();
    virtual TUInt32 CleanupTempDirectory();

    // ---- Restore steps ------------------------------------------------------
    virtual TUInt32 GetUnArchiveLocation(GFileSystemSpec& location);
    virtual TUInt32 GetVaultSpec(GFileSystemSpec& vaultSpec);
    virtual TUInt32 UnarchiveVaultInternal();
    virtual TUInt32 UnZipArchive(bool& hasInPlaceFonts);
    // Makes and locks the hidden folder the archive is unpacked into
    // (mNewVaultParentFolder).
    virtual TUInt32 GetNewVaultParentFolder();
    // Gives the unpacked folder its name, "<product>.<n>" with the first n
    // free, in one rename; mNewVaultParentFolder then names it.
    virtual TUInt32 PlaceRestoredVault();
    virtual TUInt32 UpdateInPlaceFonts(const GFileSystemSpec& restoreFolder);
    virtual TUInt32 ChangeVaultPrefPath();
    virtual TUInt32 CleanupUnArchive();
    virtual TUInt32 ValidateArchive();
    virtual TUInt32 IsDatabaseCompatible(boost::shared_ptr<GSqliteDatabase>& database);
    // Upgrades the extracted database of an older version through the
    // installed handler; kIncompatibleDatabase without one or for a version
    // it cannot upgrade, kInvalidDatabase when the upgrade fails.
    virtual TUInt32 UpgradeArchivedDatabase(TUInt32 version);

    virtual GFileSystemSpec GetDatabaseSpec(const GFileSystemSpec& folder, bool inVaultFolder) const;
    // Opens the existing database file below folder on a private connection;
    // database files from archives are opened defensively.
    virtual TUInt32 GetDatabase(const GFileSystemSpec& folder, bool inVaultFolder,
                                boost::shared_ptr<GSqliteDatabase>& database) const;

    static unsigned int RunArchive(GThread* thread);
    static unsigned int RunUnarchive(GThread* thread);
    bool IsCancelled() const;

    // One record per left-in-place face and asset file of the database, in
    // face and asset order, with the place each file takes below
    // inPlaceFolder. Two different files that would get the same place do
    // not share it: the later one goes into a folder named by its own asset
    // id. Nothing is created on disk.
    TUInt32 QueryForInPlaceFonts(boost::shared_ptr<GSqliteDatabase>& database,
                                 const GFileSystemSpec& inPlaceFolder,
                                 std::vector<SInPlaceInfo>& records);

    static TUInt32 ArchiveHasInPlaceFonts(const GFileSystemSpec& archive, bool& hasInPlaceFonts);
    static const std::string& GetInPlaceFontsDirectoryName();  // "in-place"
    static const std::string& GetRestoreFolderName();          // "Tressory Lumera Restore"

    // The stop callback of the vault copy; context is the archiver.
    static bool CopyVaultCancellationCallback(void* context);
    // Walks folder and everything below it: folders become writable; files
    // writable (makeWritable) or readable for their owner.
    static TUInt32 FixPermissions(const GFileSystemSpec& folder, bool makeWritable);

    // Read access for callers and tests.
    const GFileSystemSpec& GetTempDir() const { return mTempDir; }
    const GFileSystemSpec& GetNewVaultParentFolderSpec() const { return mNewVaultParentFolder; }
    const GFileSystemSpec& GetInPlaceFontsLocation() const { return mInPlaceFontsLocation; }

protected:
    // Folds copy-engine codes into the archiver's space and permission codes;
    // a read-only file system, folded into the permission code, is kept in
    // mind for the failure's words.
    TUInt32 MapSpaceAndPermissionError(TUInt32 code);
    // Reports a progress step to the task proxy, if any.
    void ReportProgress(unsigned int value, const std::string& message, bool withRange);
    void ReportFinished(TUInt32 result);
    // For a run that failed for space or permission with no words yet: the
    // first of places (a role and a folder the run writes into) found full
    // or not writable, named, into the failure's description.
    void DescribeWriteFailure(TUInt32 result, const std::vector<std::pair<std::string, GFileSystemSpec>>& places);
    // Every asset path of the restored database lies inside the new vault
    // or the restore folder, but for files of system faces only, which keep
    // their plain absolute paths; kInvalidDatabase otherwise.
    TUInt32 CheckRestoredAssetPaths();
    // Drops every bucket of the restored similar-font index that does not
    // read whole (or is no plain folder); the rest of the index stays.
    TUInt32 DropUnreadableIndexBuckets();
    // The restore folder for in-place fonts (mInPlaceFontsLocation), made
    // when missing (mCreatedRestoreFolder then set).
    TUInt32 MakeInPlaceFontsRestoreFolder();
    // At a restore's end, failed or not: the restore folder goes when this
    // run made it and nothing was put into it.
    void RemoveEmptyRestoreFolder();
    // Removes what killed runs left: their vault copies (no lock held) and the
    // temporaries beside the archive. Every run does this first.
    void RemoveLeftovers();
    // The same for restores: the unpacked folders of killed restores.
    void RemoveAbandonedRestores();
    // The folder the vaults lie in (the default vault's parent); empty when
    // it cannot be told.
    GFileSystemSpec GetVaultsFolder();
    // The name a restore's unpacked folder starts with.
    static std::string GetStagingFolderPrefix();
    // Whether the vaults' disk has room for what the archive's entries
    // unpack to (GZipDirectory::GetExtractedSize) and the margin:
    // kRunningOutOfDiskSpace otherwise, the description naming the folder,
    // the room needed and the room free.
    // Asked before the agent is stopped.
    TUInt32 CheckRestoreRoom();
    // Whether the archive can be written where it goes: its folder exists
    // (else GFileSystem::kDirectoryNotFound), this user may write into it
    // (else kPermissionsIssue), its name is free or a plain file of the
    // user's (else GFileSystem::kInvalidPath) and its disk is not full
    // (else kRunningOutOfDiskSpace); the failure's description names it.
    // An archive run asks before it stops the agent or copies anything.
    TUInt32 CheckArchiveDestination();
    // What no archive takes of the vault folder vaultFolder: the web-font
    // vault and the design fonts, each with all it holds. The vault copy
    // skips it and CheckVaultFitsArchive does not count it, so the check
    // counts exactly what the copy takes.
    static GFileSystem::TLeaveOut LeftOutOfArchive(const GFileSystemSpec& vaultFolder);
    // Whether the vault, less what LeftOutOfArchive leaves out, fits an
    // archive that can be read back (GZipDirectory::CheckFitsArchive), the
    // databases counted as the copy writes them (their pages; their
    // journals, write-ahead logs and indexes not at all):
    // GFile::kFileTooLarge otherwise, the failure's description naming the
    // file. Asked before the agent is stopped, as the destination is.
    TUInt32 CheckVaultFitsArchive();
    // Whether the private folder of the vault copies can be made in the
    // temporary folder (TMPDIR), on a disk with room for what
    // CheckVaultFitsArchive counted: GFileSystem::kDirectoryNotFound,
    // kPermissionsIssue or kRunningOutOfDiskSpace otherwise, the failure's
    // description naming it.
    // Asked before the agent is stopped, as the destination is.
    TUInt32 CheckWorkFolder();
    // Whether the running agent, which the run stops, would start again;
    // GFileSystem::kInvalidPath otherwise (a folder of the user's refuses
    // its start), the failure's description saying which and what to do
    // and that nothing was done (done: "archived", "restored"). Archive
    // and restore ask it before they stop the agent.
    TUInt32 CheckAgentComesBack(const std::string& done);
    // In words, why a start of the agent failed with err.
    static std::string DescribeStartFailure(TUInt32 err);
    // The database consists of exactly the schema objects of its version.
    static TUInt32 CheckDatabaseSchemaObjects(boost::shared_ptr<GSqliteDatabase>& database,
                                              TUInt32 schemaVersion);

    GFileSystemSpec mTempDir;
    GFileSystemSpec mNewVaultParentFolder;
    std::string mOldVaultPath;
    GFileSystemSpec mInPlaceFontsLocation;
    GFileSystemSpec mZipFileSpec;
    std::shared_ptr<GThread> mThread;
    GTaskProxy::TProxyPtr mTaskProxy;
    bool mSynchronous;
    bool mSkipCoreRelaunch;
    // Set when this run created mNewVaultParentFolder, so the clean-up never
    // deletes a folder it did not make.
    bool mCreatedNewVaultParentFolder;
    // Set when this run created the restore folder mInPlaceFontsLocation.
    bool mCreatedRestoreFolder;
    // Set while the vault preference points at the new vault and the old
    // value (which may be empty) is still to be put back.
    bool mVaultPrefChanged;

private:
    // mkdtemp below parent: a new 0700 folder with an unguessable name.
    static TUInt32 OSMakePrivateTempDirectory(const GFileSystemSpec& parent, const std::string& prefix,
                                              GFileSystemSpec& folder);
    // The private folder that holds the vault copies: made 0700 when missing
    // and create is set (else GFileSystem::kDirectoryNotFound); an existing
    // one must be a folder of the user's (not a link).
    static TUInt32 OSGetPrivateCopiesFolder(GFileSystemSpec& folder, bool create);
    // 0 when the agent's start would pass its check of the user's folders
    // (GStartRefusal), else that check's code.
    static TUInt32 CheckAgentCanStart();
    // Removes the private folder once no copy is left in it.
    static void OSRemovePrivateCopiesFolderIfEmpty();
    // Whether this process may make entries in the folder, with the rights
    // the writes will have: 0, GFileSystem::kFileIsLocked or kDirectoryNotFound.
    static TUInt32 OSCheckCanWriteInto(const GFileSystemSpec& folder);
    // Whether the archive may take file's name: 0 when nothing is there, a
    // plain file of this user's or a link (replaced itself); else GFileSystem::kInvalidPath with what is
    // there in words ("is a folder").
    static TUInt32 OSCheckReplaceable(const GFileSystemSpec& file, std::string& what);
    // Locks a run's copy folder for as long as outLockFd stays open.
    static TUInt32 OSLockFolder(const GFileSystemSpec& folder, int& outLockFd);
    // Removes the copy folders inside folder whose names start with prefix
    // and whose runs are gone (unlocked).
    static void OSRemoveAbandonedCopies(const GFileSystemSpec& folder, const std::string& prefix);
    // The bytes this user may still write on the disk of place, or of the
    // nearest folder above it that exists.
    static TUInt32 OSGetFreeBytes(const GFileSystemSpec& place, TUInt64& freeBytes);
    // Takes the user's restore lock (in the runtime folder) for as long as
    // outLockFd stays open, without waiting: GOrchidraSdk::kVaultInUse while
    // another process restores.
    static TUInt32 OSLockRestores(int& outLockFd);

    unsigned int mLastProgressValue;
    bool mRangeSent;
    // Why the run failed, for the caller's report, when more than its code
    // can say (an archive refused for one of its entries).
    std::string mFailureDescription;
    // Held open while mTempDir exists: the lock tells a later run that this
    // copy is in use.
    int mTempDirLockFd;
    // The same for a restore's unpacked folder while it has no name yet.
    int mStagingLockFd;
    // What the vault's copy takes, as CheckVaultFitsArchive counted it.
    TUInt64 mCopyBytes;
    // A write of the run met a read-only file system.
    bool mReadOnlyFileSystem = false;
    // The copies of the left-in-place fonts this restore made, removed when
    // it does not complete.
    GFileSystemSpec mInPlaceCopyFolder;
    // Room left over beyond what a run writes, for its databases' logs and
    // the settings: the start's own full-disk margin.
    static constexpr TUInt64 kRoomMarginBytes = 1024 * 1024;
};
