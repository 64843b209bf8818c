// Making an asset's file usable on this machine now.

#include "GOrchidraAssetManager.h"

#include "CoreErrorCodes.h"
#include "GAssetStoreInternal.h"
#include "GFileSystem.h"
#include "GOrchidraAssetCoordinator.h"
#include "GFontPlatform.h"
#include "GOrchidraSql.h"
#include "GScopedLock.h"

using namespace GAssetStoreInternal;

namespace
{
// Turns an asset ID into a file that is present on disk, or an error that says why not. The path
// checks the platform first, then takes the asset's file mutex from its coordinator, and then
// splits on whether the file's path lies in the vault. Files outside the vault are used where they
// are or reported missing, while vault files are marked ready or downloaded. A second entry point
// takes facts the caller has already read, answers the common case without a database lookup here,
// and falls back to the full path for everything else.
const char* const kLog = GOrchidraAssetManager::kLogId;

// Expected refusals of the font server are no errors of ours.
GLogger::LoggingLevel LevelForServerRefusal(TUInt32 code)
{
    // The choice affects the log level alone; the refusal code itself still goes back to the
    // caller.
    return code == GOrchidraServerFacade::kNotLoggedIn || code == GOrchidraServerFacade::kOffline ? kInfo : kError;
}
}  // namespace

// An unlisted type, kPlatform_None included, is an error and not merely "incompatible", so callers
// must check the return value before they read bCompatible.
TUInt32 GOrchidraAssetManager::IsPlatformTypeCompatible(EPlatformType platformType, bool& bCompatible)
{
    switch (platformType)
    {
    case kPlatform_Mac:
    case kPlatform_Win:
    case kPlatform_CrossPlatform:
        // The database's rule of which platforms this system can use.
        bCompatible = GFontPlatform::IsNative(platformType);
        return 0;
    default:
        CHK_FAIL(kError, kLog, CoreErrorCodes::kNotSupported);
    }
}

TUInt32 GOrchidraAssetManager::AcquireAssetFile(TUInt32 assetID, EAcquireAssetHint hint)
{
    GLogger::GetSharedInstance().Log(kLog, kInfo, "AcquireAssetFile() - asset ID = %u, hint = %u", assetID,
                                     static_cast<unsigned>(hint));
    TDatabasePtr db;
    CHK_ERR(kError, kLog, GetDatabase(db));
    EPlatformType platformType = kPlatform_None;
    CHK_ERR(kError, kLog, GetPlatformTypeFromAssetID(assetID, platformType));
    bool bCompatible = false;
    CHK_ERR(kError, kLog, IsPlatformTypeCompatible(platformType, bCompatible));
    // Tested before the coordinator is fetched, so an unusable asset costs neither a lock nor a
    // download.
    CHK_TRUE(kDebug, kLog, bCompatible, kFontPlatformIncompatibility);

    TUInt32 CHK_ERR_VAR = 0;
    TCoordinatorPtr coordinator;
    std::shared_ptr<GRecursiveMutex> fileMutex;
    TFileVaultPtr vault;
    GFileSystemSpec assetPath;
    bool bIsClient = false;
    // Held by pointer because the locals must exist before the first jump to CHK_EXIT, while the
    // mutex is known only later. It is declared after fileMutex, which keeps the mutex alive for
    // as long as the lock refers to it.
    std::unique_ptr<GScopedLock> lock;

    CHK_ERR_EXIT(kError, kLog, GetAssetCoordinator(assetID, coordinator));
    fileMutex = coordinator->GetFileOperationMutexPtr();
    CHK_NULL_EXIT(kError, kLog, fileMutex, CoreErrorCodes::kNullPointer);
    // This waits, unlike RecycleAssetID, which gives up on a busy asset. A second caller for the
    // same asset gets in after the first has finished and then finds the file on disk instead of
    // downloading it again.
    lock = std::make_unique<GScopedLock>(*fileMutex, true, new GBlockingLockStrategy());
    CHK_LOCK_EXIT(kError, kLog, *lock);

    vault = GetFileVault();
    CHK_NULL_EXIT(kError, kLog, vault, CoreErrorCodes::kNullPointer);
    CHK_ERR_EXIT(kError, kLog, coordinator->GetFileSpec(assetPath));
    CHK_ERR_EXIT(kError, kLog, GetIsClient(bIsClient));

    if (!vault->IsPathSpecInVault(assetPath))
    {
        if (GFileSystem::OSDoesFileExist(assetPath))
            goto CHK_EXIT;
        // A client gets plain kFileNotFound here and leaves the fonts' state alone; the marking
        // and the broadcast below are for the non-client case.
        CHK_COND_EXIT(kError, kLog, bIsClient, GFileSystem::kFileNotFound);
        // A font kept in place whose file is gone: its fonts are missing.
        std::vector<TUInt32> missingFontIDs;
        CHK_ERR_EXIT(kError, kLog,
                     MarkAssetFontsMissing(db, assetID, GScopedSqliteTransaction::kChangeRecordingMode_InheritOrRecord,
                                           missingFontIDs));
        CHK_ERR_EXIT(kError, "Font Activator", BroadcastFontsMissing(missingFontIDs));
        // The call fails even when marking and broadcasting succeeded, since there is still no
        // file to use.
        CHK_FAIL_EXIT(kError, kLog, kFontMissing);
    }

    if (GFileSystem::OSDoesFileExist(assetPath))
    {
        // Marked ready already: nothing to write (and no write lock to wait
        // for on every use of a file).
        bool bReady = false;
        CHK_ERR_EXIT(kError, kLog, GOrchidraSql::IsAssetFileReady(db, assetID, bReady));
        if (bReady)
            goto CHK_EXIT;
        CHK_ERR_EXIT(kError, kLog,
                     RunStoreWrite(db, [&] { return GOrchidraSql::SetAssetFileAvailability(db, assetID, true); }));
        goto CHK_EXIT;
    }
    {
        bool bIsServerAsset = false;
        CHK_ERR_EXIT(kError, kLog, GetIsFontServerAsset(assetID, bIsServerAsset));
        // With no file on disk, a download is tried if the asset belongs to the font server or
        // this is a client; otherwise there is nowhere to fetch it from.
        CHK_COND_EXIT(kError, kLog, !bIsServerAsset && !bIsClient, GFileSystem::kFileNotFound);
        const TUInt32 loginErr = CheckOnlineState();
        CHK_ERR_EXIT(LevelForServerRefusal(loginErr), kLog, loginErr);
        const TUInt32 downloadErr = DownloadAssetFile(assetID);
        CHK_ERR_EXIT(LevelForServerRefusal(downloadErr), kLog, downloadErr);
    }

CHK_EXIT:
    // The lock goes before the coordinator is handed back, and both happen on success and on
    // failure alike.
    lock.reset();
    if (coordinator)
        CHK_ERR_LOG(kError, kLog, ReleaseAssetCoordinator(coordinator));
    return CHK_ERR_VAR;
}

TUInt32 GOrchidraAssetManager::AcquireAssetFile(const GOrchidraSql::SFaceAssetFile& file, EAcquireAssetHint hint,
                                                const TFileVaultPtr& knownVault)
{
    bool bCompatible = false;
    // Screening the type first keeps an unlisted one from being logged as an error by
    // IsPlatformTypeCompatible.
    const bool bKnownPlatform = file.bOnePlatform && (file.platformType == kPlatform_Mac ||
                                                      file.platformType == kPlatform_Win ||
                                                      file.platformType == kPlatform_CrossPlatform);
    if (file.bReady && bKnownPlatform && IsPlatformTypeCompatible(file.platformType, bCompatible) == 0 &&
        bCompatible)
    {
        // What AcquireAssetFile finds for such a file, under the same lock,
        // and it would write nothing.
        TCoordinatorPtr coordinator;
        CHK_ERR(kError, kLog, GetAssetCoordinator(file, coordinator));
        bool bThere = false;
        {
            // This copy of the pointer keeps the mutex alive until the lock below is gone, and the
            // block ends both before the coordinator is released.
            const std::shared_ptr<GRecursiveMutex> fileMutex = coordinator->GetFileOperationMutexPtr();
            GScopedLock lock(*fileMutex, true, new GBlockingLockStrategy());
            const TFileVaultPtr vault = knownVault ? knownVault : GetFileVault();
            GFileSystemSpec assetPath;
            // A failed lock, a null vault, an unreadable path or an absent file leaves bThere
            // false. None of them is reported here, because the full path below runs into the
            // problem again and returns the proper error.
            bThere = lock.IsLocked() && vault && coordinator->GetFileSpec(assetPath) == 0 &&
                     vault->IsFileInVault(assetPath);
        }
        CHK_ERR(kError, kLog, ReleaseAssetCoordinator(coordinator));
        if (bThere)
            return 0;
    }
    return AcquireAssetFile(file.assetID, hint);
}
