/*
 * Keeps the fonts this process has activated for previews, counts their references in memory and
 * in a shared database, and keeps fontconfig's application fonts in step. An activation runs under
 * mLock: it opens a database write, adds a reference, adds the file and records a token. A release
 * drops references under mLock and raises a generation number, then one rebuild of the font set
 * runs with mLock free for most of the time. mRebuildLock is taken before mLock, so no caller may
 * ask for a rebuild while holding mLock. Busy locks come back as kLockBusyErr, which the waiting
 * calls retry and the Try call returns.
 */
#include "GFontPreviewActivationManager.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <thread>

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GErrorCodeTable.h"
#include "GFileSystem.h"
#include "GFileSystemSpec.h"
#include "GOrchidraConfig.h"
#include "GOrchidraSdk.h"
#include "GOrchidraSql.h"
#include "GProcessInfo.h"
#include "GScopedLock.h"
#include "GScopedSqliteTransaction.h"
#include "GSfntRenamer.h"
#include "GSqliteDatabase.h"
#include "GSqliteNoBusyWait.h"
#include "GSqliteDatabaseConnMgr.h"
#include "GSystem.h"

namespace
{
const char* const kLogId = "PreviewActivation";
const GLogger::LoggingLevel kErr = GLogger::kLoggingLevel_Error;
const GLogger::LoggingLevel kDebug = GLogger::kLoggingLevel_Debug;
const TUInt32 kFontMissing = FM_REGISTERED_ERROR_CODE(GOrchidraAssetManager, kFontMissing);
// Between two tries of a waiting activation or release, as SQLite's busy
// retry sleeps.
const TUInt32 kBusyRetryMs = 10;
// How long a try waits for another connection's write: the usual short
// writes of the agent end within it, and no user sees it on a window; a
// longer one (an agent stopped inside a write) is left to a waiting caller.
const TUInt32 kTryWaitMs = 100;

typedef boost::shared_ptr<GSqliteDatabase> TDatabasePtr;

TUInt32 ProcessID()
{
    return static_cast<TUInt32>(GSystem::OSGetProcessIdentifier());
}

TUInt32 Connection(TDatabasePtr& db)
{
    CHK_ERR(kErr, kLogId, GSqliteDatabaseConnMgr::GetSharedInstance().GetDatabaseConnection(db, true, false));
    return CoreErrorCodes::kSuccess;
}

// The face's main file, checked to be ready and present.
TUInt32 FaceFile(TDatabasePtr& db, TUInt32 fontFaceID, std::string& path)
{
    std::string vaultRoot, printerPath;
    CHK_ERR(kErr, kLogId, GOrchidraConfig::GetVaultDirectory(vaultRoot));
    const TUInt32 pathErr = GOrchidraSql::GetFontFilePaths(db, vaultRoot, fontFaceID, true, false, path, printerPath);
    // A face without a file is an ordinary answer, so it is logged at debug level; other failures
    // go on to the error-level check below.
    if (pathErr == CoreErrorCodes::kNotFound)
        CHK_ERR(kDebug, kLogId, pathErr);
    CHK_ERR(kErr, kLogId, pathErr);
    TUInt32 fileID = 0, printerID = 0;
    CHK_ERR(kErr, kLogId, GOrchidraSql::GetAssetFileIDsFromFontID(db, fontFaceID, fileID, printerID));
    bool ready = false;
    CHK_ERR(kErr, kLogId, GOrchidraSql::IsAssetFileReady(db, fileID, ready));
    // Two different answers: a file the database does not yet call ready gives kFileNotFound,
    // while one it calls ready but the disk lacks gives kFontMissing.
    CHK_TRUE(kDebug, kLogId, ready, GFileSystem::kFileNotFound);
    CHK_TRUE(kErr, kLogId, GFileSystem::OSDoesFileExist(GFileSystemSpec(path)), kFontMissing);
    return CoreErrorCodes::kSuccess;
}

// Where the design copy of an activation lives, and its names: the family
// gets the token so that two copies never share one.
TUInt32 DesignCopyPath(const std::string& sourcePath, TActivationToken token, std::string& copyPath)
{
    std::string vaultRoot, folder;
    CHK_ERR(kErr, kLogId, GOrchidraConfig::GetVaultDirectory(vaultRoot));
    CHK_ERR(kErr, kLogId, GOrchidraSql::GetProcessFontPath(vaultRoot, folder));
    GFileSystemSpec folderSpec(folder);
    CHK_ERR(kErr, kLogId, GFileSystem::EnsureDirectory(folderSpec));
    // Token 7 and a source ending in Sans.otf give 7-Sans.otf in the process's font folder, so
    // copies of one source don't overwrite each other.
    copyPath = GFileSystemSpec(folder)
                   .AppendPathComponent(std::to_string(token) + "-" + GFileSystemSpec::GetLastPathComponent(sourcePath))
                   .GetFullPath();
    return CoreErrorCodes::kSuccess;
}

// Begins a write, waiting for another connection's for writeWaitMs at most:
// GLockable::kLockBusyErr when it still holds the database. Once begun the
// write lock is ours, so the rest of the write waits on nothing.
TUInt32 BeginWithin(GScopedSqliteTransaction& transaction, TDatabasePtr& db, TUInt32 writeWaitMs)
{
    TUInt32 beginErr = 0;
    {
        // Lives for this block only, so the short wait applies to Begin and not to later
        // statements on the connection.
        GSqliteNoBusyWait noWait(writeWaitMs);
        beginErr = transaction.Begin(db);
    }
    // Turned into the code that a taken mLock also gives, so RetryWhileBusy needs to know only
    // one.
    if (beginErr == GSqliteDatabase::kDatabaseLocked)
        CHK_ERR(kDebug, kLogId, GLockable::kLockBusyErr);
    CHK_ERR(kErr, kLogId, beginErr);
    return CoreErrorCodes::kSuccess;
}

// Runs attempt until it answers other than GLockable::kLockBusyErr (a lock
// of the manager or another connection's write), sleeping between the tries.
TUInt32 RetryWhileBusy(const std::function<TUInt32()>& attempt)
{
    // Tried again and again rather than waited for under the manager's
    // lock: its other callers (a window's among them) go on meanwhile. Each
    // try waits for no write of another connection; the waits are these
    // sleeps between the tries, bounded by the lock limit in all.
    const auto start = std::chrono::steady_clock::now();
    for (;;)
    {
        const TUInt32 err = attempt();
        if (err != GLockable::kLockBusyErr)
            return err;
        // Checked after an attempt, so there is at least one try and a running one is not cut
        // short. When time is up the answer is kDatabaseLocked, so a waiting caller does not see
        // kLockBusyErr.
        if (std::chrono::steady_clock::now() - start >= std::chrono::milliseconds(GSqliteDatabase::kDatabaseLockTimeout))
            CHK_ERR(kErr, kLogId, GSqliteDatabase::kDatabaseLocked);
        std::this_thread::sleep_for(std::chrono::milliseconds(kBusyRetryMs));
    }
}
}  // namespace

GFontPreviewActivationManager& GFontPreviewActivationManager::GetSharedInstance()
{
    static GFontPreviewActivationManager* instance = new GFontPreviewActivationManager();
    return *instance;
}

GFontPreviewActivationManager::GFontPreviewActivationManager() {}

TUInt32 GFontPreviewActivationManager::PreviewActivateFont(TUInt32 fontFaceID, TUInt32 tryNumber,
                                                           bool designActivation, bool isPNGActivation,
                                                           TActivationToken& subToken)
{
    (void)tryNumber;
    (void)isPNGActivation;
    // A write wait of 0 keeps mLock only briefly in each try when another connection is writing.
    return RetryWhileBusy([&] { return TryActivate(fontFaceID, designActivation, subToken, 0); });
}

TUInt32 GFontPreviewActivationManager::TryPreviewActivateFont(TUInt32 fontFaceID, TUInt32 tryNumber,
                                                              bool designActivation, bool isPNGActivation,
                                                              TActivationToken& subToken)
{
    (void)tryNumber;
    (void)isPNGActivation;
    // Once a begin has found the database busy, later tries don't wait until a begin gets another
    // answer. Ten tries against a stuck writer then cost about 100 ms in all instead of 1000.
    return TryActivate(fontFaceID, designActivation, subToken, mWriteHeldElsewhere ? 0 : kTryWaitMs);
}

TUInt32 GFontPreviewActivationManager::TryActivate(TUInt32 fontFaceID, bool designActivation,
                                                   TActivationToken& subToken, TUInt32 writeWaitMs)
{
    // Stays 0 on each failure; ActivateUnderLock sets it only right before it returns success.
    subToken = 0;
    TUInt64 undoGeneration = 0;
    TUInt32 err = CoreErrorCodes::kSuccess;
    {
        // Does not wait for mLock: a caller that must not block gets the busy answer at once.
        GScopedLock lock(mLock, true, new GTryAcquireLockStrategy());
        if (!lock.IsLocked())
            return GLockable::kLockBusyErr;
        err = ActivateUnderLock(fontFaceID, designActivation, subToken, undoGeneration, writeWaitMs);
    }
    // Not zero when a failed activation may have left its file in the font set. The rebuild must
    // wait until mLock is released, because it takes mRebuildLock first. Its own result is not
    // returned; the caller gets the activation's error.
    if (undoGeneration != 0)
        CatchUpApplicationFonts(undoGeneration);
    return err;
}

TUInt32 GFontPreviewActivationManager::ActivateUnderLock(TUInt32 fontFaceID, bool designActivation,
                                                         TActivationToken& subToken, TUInt64& undoGeneration,
                                                         TUInt32 writeWaitMs)
{
    // The caller holds mLock. The file is looked up before the write begins, so a face that can't
    // be used never takes the database's write lock.
    TDatabasePtr db;
    CHK_ERR(kErr, kLogId, Connection(db));
    std::string sourcePath;
    CHK_ERR(kDebug, kLogId, FaceFile(db, fontFaceID, sourcePath));

    GScopedSqliteTransaction transaction;
    const TUInt32 beginErr = BeginWithin(transaction, db, writeWaitMs);
    // Stored before the check below can return, so a busy begin sets it and any other outcome
    // clears it.
    mWriteHeldElsewhere = beginErr == GLockable::kLockBusyErr;
    CHK_ERR(kDebug, kLogId, beginErr);
    TUInt32 refCount = 0;
    TActivationToken storedToken = 0;
    bool pending = true;
    // The database call is not told whether the activation is a design one: its count covers the
    // face and process as a whole. mActivations keeps the two kinds apart, so a face activated
    // once plainly and twice for design makes three calls here but has two entries, with 1 and 2
    // references.
    CHK_ERR(kErr, kLogId,
            GOrchidraSql::AddPreviewActivationReference(db, fontFaceID, ProcessID(), refCount, storedToken, pending));

    for (auto& entry : mActivations)
    {
        // The same face and kind share one entry, token and file, so the font set is left alone.
        if (entry.second.fontFaceID == fontFaceID && entry.second.design == designActivation)
        {
            ++entry.second.references;
            CHK_ERR(kErr, kLogId, transaction.Commit());
            subToken = entry.first;
            return CoreErrorCodes::kSuccess;
        }
    }

    // Only a candidate until the end: with mLastToken at 4 this tries 5, and after a failure the
    // next activation tries 5 again. mLock keeps two activations from using the same number.
    const TActivationToken token = mLastToken + 1;
    SActivation activation;
    activation.fontFaceID = fontFaceID;
    activation.design = designActivation;
    activation.references = 1;
    activation.path = sourcePath;
    if (designActivation)
    {
        // Replaces the source path, so the entry owns a file of its own that may be deleted on
        // release.
        CHK_ERR(kErr, kLogId, DesignCopyPath(sourcePath, token, activation.path));
        const std::string family = "Design " + std::to_string(token);
        CHK_ERR(kErr, kLogId,
                GSfntRenamer::WriteRenamedCopy(sourcePath, family, "Design" + std::to_string(token), activation.path));
    }
    // While a rebuild runs the set is its own: the file is checked now and
    // joins the set when the rebuild ends, as the newest activation.
    const bool joinsAfterRebuild = mRebuilding;
    // mRebuilding changes only under mLock, which is held here, so the choice stays right until
    // the entry is recorded. CatchUpApplicationFonts later adds the file because its token is
    // above the last one it noted.
    TUInt32 err = joinsAfterRebuild ? OSCheckFile(activation.path) : OSActivateFile(activation.path);
    if (err == 0)
        err = GOrchidraSql::UpdatePreviewActivation(db, fontFaceID, ProcessID(), token, token);
    // Committed after the file was accepted, so a font that fontconfig refuses leaves no committed
    // reference.
    if (err == 0)
        err = transaction.Commit();
    if (err != 0)
    {
        // No entry will own this copy, so nothing else would delete it by its path.
        if (designActivation)
            GFileSystem::OSDeleteFile(GFileSystemSpec(activation.path));
        // The file may already be in the current font set. Raising the generation makes the next
        // rebuild necessary, and since no entry names the file, that rebuild leaves it out. A file
        // that was only checked needs none of this.
        if (!joinsAfterRebuild)
            undoGeneration = ++mReleaseGeneration;
        CHK_ERR(kErr, kLogId, err);
    }
    // Recorded only after the commit, when no step that can fail remains.
    mLastToken = token;
    mActivations[token] = activation;
    subToken = token;
    return CoreErrorCodes::kSuccess;
}

TUInt32 GFontPreviewActivationManager::DropReference(TUInt32 fontFaceID, TActivationToken subToken, bool& released,
                                                     std::string& releasedPath)
{
    released = false;
    TDatabasePtr db;
    CHK_ERR(kErr, kLogId, Connection(db));
    GScopedSqliteTransaction transaction;
    // The database comes before the counts in memory. A busy answer therefore leaves both
    // untouched, and the same release can be tried again without dropping twice.
    CHK_ERR(kDebug, kLogId, BeginWithin(transaction, db, 0));
    TUInt32 groupCount = 0;
    TActivationToken storedToken = 0;
    CHK_ERR(kErr, kLogId, GOrchidraSql::GetPreviewActivationRefCount(db, fontFaceID, ProcessID(), groupCount, storedToken));
    if (groupCount > 0)
        CHK_ERR(kErr, kLogId, GOrchidraSql::RemovePreviewActivationReference(db, fontFaceID, ProcessID(), groupCount));
    CHK_ERR(kErr, kLogId, transaction.Commit());

    auto found = mActivations.end();
    // Token 0 picks the face's plain activation; any other value must match both the token and the
    // face. ActivateUnderLock keeps one entry per face and kind, so at most one fits.
    for (auto it = mActivations.begin(); it != mActivations.end(); ++it)
        if (it->second.fontFaceID == fontFaceID && (subToken == 0 ? !it->second.design : it->first == subToken))
            found = it;
    CHK_COND(kDebug, kLogId, found == mActivations.end(), CoreErrorCodes::kNotFound);
    // From 2 references to 1 the file stays active and released stays false; from 1 to 0 the entry
    // goes.
    if (--found->second.references > 0)
        return CoreErrorCodes::kSuccess;
    // Copied out before the erase, which destroys the entry and its string.
    releasedPath = found->second.path;
    mActivations.erase(found);
    released = true;
    // The file is still in fontconfig's set here; the higher number tells CatchUpApplicationFonts
    // that the set is out of date.
    ++mReleaseGeneration;
    return CoreErrorCodes::kSuccess;
}

TUInt32 GFontPreviewActivationManager::DropReferences(const std::vector<SRelease>& releases, size_t& next,
                                                      std::vector<TUInt32>& results, std::vector<bool>& released,
                                                      std::vector<std::string>& paths, TUInt64& generation)
{
    GScopedLock lock(mLock, true, nullptr);
    CHK_LOCK(kErr, kLogId, lock);
    // next belongs to the caller and survives a busy answer. If the second of three releases is
    // busy, next stays at 1, and the retry starts there without dropping the first again.
    for (; next < releases.size(); ++next)
    {
        const SRelease& release = releases[next];
        // Token 0 would pick the plain activation in DropReference, so a design release without a
        // token is refused instead of releasing the wrong font.
        if (release.design && release.subToken == 0)
        {
            CHK_FAIL_LOG(kErr, kLogId, CoreErrorCodes::kInvalidParam);
            results[next] = CoreErrorCodes::kInvalidParam;
            continue;
        }
        bool wasReleased = false;
        const TUInt32 err =
            DropReference(release.fontFaceID, release.design ? release.subToken : 0, wasReleased, paths[next]);
        if (err == GLockable::kLockBusyErr)
            break;
        CHK_ERR_LOG(kErr, kLogId, err);
        results[next] = err;
        released[next] = wasReleased;
    }
    // Read under the same lock as the drops. The number only grows, so it also covers releases
    // made in earlier tries.
    generation = mReleaseGeneration;
    return next < releases.size() ? GLockable::kLockBusyErr : CoreErrorCodes::kSuccess;
}

// Must be called without mLock. It holds mRebuildLock throughout, so rebuilds run one at a time,
// but takes mLock only to copy the state and to finish, which lets activations go on during the
// slow part.
TUInt32 GFontPreviewActivationManager::CatchUpApplicationFonts(TUInt64 generation)
{
    GScopedLock rebuildLock(mRebuildLock, true, nullptr);
    CHK_LOCK(kErr, kLogId, rebuildLock);
    std::vector<std::string> paths;
    TActivationToken lastHeld = 0;
    TUInt64 building = 0;
    {
        GScopedLock lock(mLock, true, nullptr);
        CHK_LOCK(kErr, kLogId, lock);
        // Another caller's rebuild may have covered this release. If releases made 8 and 9 and the
        // caller with 9 rebuilds first, the one with 8 returns here.
        if (mBuiltGeneration >= generation)
            return CoreErrorCodes::kSuccess;
        building = mReleaseGeneration;
        lastHeld = mLastToken;
        for (const auto& entry : mActivations)
            paths.push_back(entry.second.path);
        // Set under the same lock as the copied paths, so an activation is either among them or
        // joins afterwards, never both and never neither.
        mRebuilding = true;
    }
    TUInt32 result = OSSetApplicationFonts(paths);

    GScopedLock lock(mLock, true, nullptr);
    CHK_LOCK(kErr, kLogId, lock);
    // The files activated meanwhile and still held, in token order, as a
    // rebuild from scratch would place them.
    for (auto it = mActivations.upper_bound(lastHeld); it != mActivations.end(); ++it)
        if (OSActivateFile(it->second.path) != CoreErrorCodes::kSuccess)
            result = CoreErrorCodes::kNotSupported;
    // The number noted with the paths, not the present one. If release 10 happened while 9 was
    // being built, storing 9 makes the caller with 10 rebuild again; storing 10 would leave that
    // font active.
    mBuiltGeneration = building;
    mRebuilding = false;
    return result;
}

void GFontPreviewActivationManager::DeactivateFonts(const std::vector<SRelease>& releases, bool isPNGActivation,
                                                    std::vector<TUInt32>& results)
{
    // One result per release, at the same index, which is also what lets the single-font callers
    // read results.front().
    results.assign(releases.size(), CoreErrorCodes::kSuccess);
    std::vector<bool> released(releases.size(), false);
    std::vector<std::string> paths(releases.size());
    TUInt64 generation = 0;
    size_t next = 0;
    const TUInt32 dropErr = RetryWhileBusy(
        [&] { return DropReferences(releases, next, results, released, paths, generation); });
    // Releases not reached share the error that ended the retries. After a full pass next equals
    // the size and nothing is overwritten.
    for (size_t i = next; i < releases.size(); ++i)
        results[i] = dropErr;
    // One rebuild serves every file released above.
    const bool anyReleased = std::find(released.begin(), released.end(), true) != released.end();
    // Runs before any design copy is deleted, so the font set stops naming a file before it
    // disappears.
    const TUInt32 rebuildErr = anyReleased ? CatchUpApplicationFonts(generation) : CoreErrorCodes::kSuccess;
    CHK_ERR_LOG(kErr, kLogId, rebuildErr);
    for (size_t i = 0; i < releases.size(); ++i)
    {
        if (results[i] != CoreErrorCodes::kSuccess)
            continue;
        // The old set may still name the file, so a design copy is left on disk and the caller
        // gets the rebuild's error.
        if (released[i] && rebuildErr != CoreErrorCodes::kSuccess)
        {
            results[i] = rebuildErr;
            continue;
        }
        // A plain activation's path is the source font itself, which must stay on disk.
        if (!releases[i].design)
            continue;
        // A design copy that still has references keeps its file.
        if (released[i])
            results[i] = GFileSystem::OSDeleteFile(GFileSystemSpec(paths[i]));
        CHK_ERR_LOG(kErr, kLogId, results[i]);
        if (results[i] == CoreErrorCodes::kSuccess && !isPNGActivation)
            results[i] = SendActivationNotification();
    }
}

TUInt32 GFontPreviewActivationManager::PreviewDeactivateFont(TUInt32 fontFaceID)
{
    std::vector<TUInt32> results;
    SRelease release;
    release.fontFaceID = fontFaceID;
    DeactivateFonts({release}, false, results);
    return results.front();
}

TUInt32 GFontPreviewActivationManager::DesignDeactivateFont(TUInt32 fontFaceID, TActivationToken subToken,
                                                            bool isPNGActivation)
{
    std::vector<TUInt32> results;
    SRelease release;
    release.fontFaceID = fontFaceID;
    release.subToken = subToken;
    release.design = true;
    DeactivateFonts({release}, isPNGActivation, results);
    return results.front();
}

TUInt32 GFontPreviewActivationManager::DeactivateAllPreviews()
{
    TUInt64 generation = 0;
    {
        GScopedLock lock(mLock, true, nullptr);
        CHK_LOCK(kErr, kLogId, lock);
        // Drops everything, whatever the reference counts. The copies are deleted before the map
        // is cleared, since only the map knows their paths.
        for (const auto& entry : mActivations)
            if (entry.second.design)
                GFileSystem::OSDeleteFile(GFileSystemSpec(entry.second.path));
        // mLastToken is not reset, so a token from before this call can't match a later
        // activation.
        mActivations.clear();
        generation = ++mReleaseGeneration;
    }
    CHK_ERR(kErr, kLogId, CatchUpApplicationFonts(generation));
    CHK_ERR(kErr, kLogId, PreviewActivationCleanup(true));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GFontPreviewActivationManager::PreviewActivationCleanup(bool thisProcessOnly)
{
    TDatabasePtr db;
    CHK_ERR(kErr, kLogId, Connection(db));
    std::vector<TUInt32> gone;
    if (thisProcessOnly)
    {
        gone.push_back(ProcessID());
    }
    else
    {
        std::set<TUInt32> holders, running;
        // Holders are read before the running processes. In the other order, a process that
        // started and registered between the two reads would look gone and lose its references.
        const TUInt32 err = GOrchidraSql::GetAllPreviewActivationProcessIDs(db, holders);
        if (err == CoreErrorCodes::kNotFound)
            return CoreErrorCodes::kSuccess;
        CHK_ERR(kErr, kLogId, err);
        CHK_ERR(kErr, kLogId, GProcessInfo::OSGetAllProcessIDs(running));
        // With holders 10 and 20 and running processes 20 and 30, only 10 is cleaned up.
        for (TUInt32 holder : holders)
            if (running.count(holder) == 0)
                gone.push_back(holder);
        if (gone.empty())
            return CoreErrorCodes::kSuccess;
    }
    GScopedSqliteTransaction transaction;
    CHK_ERR(kErr, kLogId, transaction.Begin(db));
    CHK_ERR(kErr, kLogId, GOrchidraSql::DeletePreviewActivationsForProcessIDs(db, gone));
    CHK_ERR(kErr, kLogId, transaction.Commit());
    return CoreErrorCodes::kSuccess;
}

TUInt32 GFontPreviewActivationManager::SendActivationNotification()
{
    // Only writes a debug line, and none for a silent host; the answer is success either way.
    if (GOrchidraSdk::GetSDKHostType() != GOrchidraSdk::kSDKHostType_Silent)
        GLogger::GetSharedInstance().LogDebug(kLogId, "The process's active fonts changed");
    return CoreErrorCodes::kSuccess;
}

TUInt32 GFontPreviewActivationManager::GetActivatedFontFile(TActivationToken token, std::string& path) const
{
    GScopedLock lock(mLock, true, nullptr);
    CHK_LOCK(kErr, kLogId, lock);
    auto found = mActivations.find(token);
    CHK_COND(kDebug, kLogId, found == mActivations.end(), CoreErrorCodes::kNotFound);
    // Copied under the lock, because a release on another thread may erase the entry right after.
    // The file stays active only while a reference is held.
    path = found->second.path;
    return CoreErrorCodes::kSuccess;
}
