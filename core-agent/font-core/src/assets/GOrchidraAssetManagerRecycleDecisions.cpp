// Which assets a recycling pass looks at, and what it does with each.

#include "GOrchidraAssetManager.h"

#include "CoreErrorCodes.h"
#include "GAgentAppController.h"
#include "GAssetStoreInternal.h"
#include "GOrchidraSql.h"

#include <functional>

using namespace GAssetStoreInternal;

namespace
{
const char* const kLog = GOrchidraAssetManager::kLogId;
typedef GServerUserTableDef G;

// Runs a read of the SQL layer on the thread's connection, which must exist.
TUInt32 ReadWith(GOrchidraAssetManager& manager, const std::function<TUInt32(GOrchidraAssetManager::TDatabasePtr&)>& read)
{
    // The error check and the null check are separate, so a connection call that reports success
    // but leaves the pointer empty still ends in kNullPointer before the read can use it.
    GOrchidraAssetManager::TDatabasePtr db;
    CHK_ERR(kError, kLog, manager.GetDatabase(db));
    CHK_NULL(kError, kLog, db, CoreErrorCodes::kNullPointer);
    CHK_ERR(kError, kLog, read(db));
    return 0;
}

// For these two reasons GetVaultCacheSetting answers KeepCached without looking at the user's own
// setting, so a shutdown of this kind adds none of the current user's ready or non-local assets to
// the pass.
bool IsShutdownKeepingCache(TUInt32 reason)
{
    return reason == GAgentAppController::kShutdownReason_Other ||
           reason == GAgentAppController::kShutdownReason_ChangingVault;
}
}  // namespace

// Gathers IDs in a set, so an asset found by several queries is listed once, and the result comes
// out in ascending order: marked for delete {7, 3} and ready {3, 9} give {3, 7, 9}. The output is
// filled only at the end, so a failure on the way returns it empty, not half built.
TUInt32 GOrchidraAssetManager::GetAssetsToRecycle(std::vector<TUInt32>& assets)
{
    assets.clear();
    std::set<TUInt32> candidates;
    GLogger& logger = GLogger::GetSharedInstance();
    // Reused for each query below. This works because each of the readers called here clears the
    // list before it fills it; a reader that appended would carry IDs over and inflate the logged
    // counts.
    std::vector<TUInt32> ids;
    CHK_ERR(kError, kLog, GetAssetsMarkedForDelete(ids));
    logger.Log(kLog, kInfo, "Asset recycler found %u files marked for delete", static_cast<unsigned>(ids.size()));
    candidates.insert(ids.begin(), ids.end());

    bool bIsClient = false;
    CHK_ERR(kError, kLog, GetIsClient(bIsClient));
    if (bIsClient)
    {
        G::EVaultCacheMode mode = G::eVaultCache_KeepCached;
        const TUInt32 err = GetVaultCacheSetting(mode);
        // kNotFound, which GetCurrentUserID passes on when there is no logged-in user, skips only
        // the current user's part. The pass still goes on to the assets of the other users. Any
        // other error ends it.
        if (err != CoreErrorCodes::kNotFound)
        {
            CHK_ERR(kError, kLog, err);
            switch (mode)
            {
            case G::eVaultCache_KeepAvailable:
                CHK_ERR(kError, kLog, GetAssetsNotLocal(ids));
                logger.Log(kLog, kInfo, "Asset recycler found %u files not local", static_cast<unsigned>(ids.size()));
                candidates.insert(ids.begin(), ids.end());
                break;
            case G::eVaultCache_KeepCached:
                break;
            case G::eVaultCache_Recycle:
                CHK_ERR(kError, kLog, GetAssetsMarkedReady(ids));
                logger.Log(kLog, kInfo, "Asset recycler found %u files ready", static_cast<unsigned>(ids.size()));
                candidates.insert(ids.begin(), ids.end());
                break;
            // A mode not listed here fails the whole pass, so a new cache mode needs its own case
            // before recycling works with it.
            default:
                CHK_FAIL(kError, kLog, CoreErrorCodes::kNotSupported);
            }
        }
        G::EVaultCacheMode othersMode = G::eVaultCache_KeepCached;
        CHK_ERR(kError, kLog, GetVaultCacheModeForUsersNotLoggedIn(othersMode));
        CHK_ERR(kError, kLog, GetAssetsForUsersNotLoggedIn(true, ids));
        logger.Log(kLog, kInfo, "Asset recycler found %u files marked ready for users not logged in",
                   static_cast<unsigned>(ids.size()));
        candidates.insert(ids.begin(), ids.end());
    }
    assets.assign(candidates.begin(), candidates.end());
    logger.Log(kLog, kInfo, "Asset recycler found %u total files to recycle", static_cast<unsigned>(assets.size()));
    return 0;
}

// The caller must already hold the asset's coordinator once. GetIsAssetFileInUse expects that hold
// besides its own and returns kNotFound when it is absent. The action is set to None first, so a
// failed check never leaves a delete decision behind.
TUInt32 GOrchidraAssetManager::GetRecyclingActionForAssetID(TUInt32 assetID, ERecyclingAction& action)
{
    GLogger& logger = GLogger::GetSharedInstance();
    const bool bTrace = logger.ShouldLog(kLog, kDebug);
    action = kRecyclingAction_None;
    bool bInUse = false, bPreviewOnly = false, bDeleted = false;
    // Passing false asks for no exclusive transaction, so writers are not fenced off and the
    // answer describes this moment only.
    CHK_ERR(kError, kLog, GetIsAssetFileInUse(assetID, false, bInUse, bPreviewOnly));
    CHK_ERR(kError, kLog, GetIsAssetMarkedForDeletion(assetID, bDeleted));
    if (bTrace)
        logger.Log(kLog, kDebug, "Recycling decision for asset id = %u: in use = %u, preview only = %u, deleted = %u",
                   assetID, static_cast<unsigned>(bInUse), static_cast<unsigned>(bPreviewOnly),
                   static_cast<unsigned>(bDeleted));
    // Both conditions are needed: a deleted asset that is still in use keeps its file and row, and
    // an unused asset that is not marked for deletion is left alone too.
    if (!bInUse && bDeleted)
        action = kRecyclingAction_DeleteFileAndRow;
    if (bTrace)
        logger.Log(kLog, kDebug, "Recycling action for asset id = %u: %u", assetID, static_cast<unsigned>(action));
    return 0;
}

TUInt32 GOrchidraAssetManager::GetVaultCacheSetting(G::EVaultCacheMode& mode)
{
    // Tested before the database is touched, so during such a shutdown the answer needs neither a
    // connection nor a logged-in user.
    if (IsShutdownKeepingCache(GetShutdownReason()))
    {
        mode = G::eVaultCache_KeepCached;
        return 0;
    }
    TDatabasePtr db;
    CHK_ERR(kError, kLog, GetDatabase(db));
    TUInt32 userID = 0;
    CHK_ERR(kInfo, kLog, GetCurrentUserID(userID));
    CHK_ERR(kError, kLog, GOrchidraSql::GetVaultCacheSetting(db, userID, mode));
    return 0;
}

// Reduces many users' settings to one mode. A single Recycle decides it, and anything else counts
// as KeepCached: {KeepCached, Recycle, KeepAvailable} stops at the second entry with Recycle,
// while {KeepAvailable} or an empty list gives KeepCached.
TUInt32 GOrchidraAssetManager::GetVaultCacheModeForUsersNotLoggedIn(G::EVaultCacheMode& mode)
{
    mode = G::eVaultCache_KeepCached;
    std::vector<TUInt32> modes;
    CHK_ERR(kError, kLog, GetVaultCacheSettingForAllUsersNotLoggedIn(modes));
    for (TUInt32 each : modes)
    {
        if (each == G::eVaultCache_Recycle)
        {
            mode = G::eVaultCache_Recycle;
            break;
        }
    }
    return 0;
}

// Unlike the asset list readers below, this does not clear the list itself;
// GetVaultCacheModeForUsersNotLoggedIn passes in an empty one.
TUInt32 GOrchidraAssetManager::GetVaultCacheSettingForAllUsersNotLoggedIn(std::vector<TUInt32>& modes)
{
    return ReadWith(*this, [&](TDatabasePtr& db) { return GOrchidraSql::GetVaultCacheSettingForAllUsers(db, true, modes); });
}

TUInt32 GOrchidraAssetManager::DoesAssetBelongToCurrentUser(TUInt32 assetID, bool& bBelongs)
{
    return ReadWith(*this, [&](TDatabasePtr& db) { return GOrchidraSql::DoesAssetBelongToCurrentUser(db, assetID, bBelongs); });
}

TUInt32 GOrchidraAssetManager::GetShutdownReason()
{
    return GAgentAppController::GetSharedInstance().GetShutdownReason();
}

TUInt32 GOrchidraAssetManager::GetAssetsForCurrentUser(bool bReady, std::vector<TUInt32>& assets)
{
    // Cleared before the connection is fetched, so a failure there leaves an empty list and not
    // the caller's earlier contents.
    assets.clear();
    return ReadWith(*this, [&](TDatabasePtr& db) { return GOrchidraSql::GetAssetsForCurrentUser(db, bReady, false, assets); });
}

TUInt32 GOrchidraAssetManager::GetAssetsForUsersNotLoggedIn(bool bReady, std::vector<TUInt32>& assets)
{
    assets.clear();
    return ReadWith(*this, [&](TDatabasePtr& db) { return GOrchidraSql::GetAssetsNotForCurrentUser(db, bReady, false, assets); });
}

TUInt32 GOrchidraAssetManager::GetAssetsMarkedForDelete(std::vector<TUInt32>& assets)
{
    assets.clear();
    return ReadWith(*this, [&](TDatabasePtr& db) { return GOrchidraSql::GetAssetsMarkedForDelete(db, assets); });
}

// "Not local" means the current user's assets that are not ready. Assets of other users are not
// covered.
TUInt32 GOrchidraAssetManager::GetAssetsNotLocal(std::vector<TUInt32>& assets)
{
    return GetAssetsForCurrentUser(false, assets);
}

TUInt32 GOrchidraAssetManager::GetAssetsMarkedReady(std::vector<TUInt32>& assets)
{
    return GetAssetsForCurrentUser(true, assets);
}

// Writes userID only on success, so after kNotFound the caller's value is unchanged. That code is
// logged at debug level because having nobody logged in is an ordinary state.
TUInt32 GOrchidraAssetManager::GetCurrentUserID(TUInt32& userID)
{
    TDatabasePtr db;
    CHK_ERR(kError, kLog, GetDatabase(db));
    unsigned int id = 0;
    const TUInt32 err = GOrchidraSql::GetLoggedInUserID(db, id);
    CHK_ERR(err == CoreErrorCodes::kNotFound ? kDebug : kError, kLog, err);
    userID = id;
    return 0;
}

// Sets no default of its own: if the connection fails, bDeleted keeps the caller's value.
// Initialize it before the call, as GetRecyclingActionForAssetID does.
TUInt32 GOrchidraAssetManager::GetIsAssetMarkedForDeletion(TUInt32 assetID, bool& bDeleted)
{
    return ReadWith(*this, [&](TDatabasePtr& db) { return GOrchidraSql::IsAssetFileDeleted(db, assetID, bDeleted); });
}

TUInt32 GOrchidraAssetManager::GetIsAssetReady(TUInt32 assetID, bool& bReady)
{
    return ReadWith(*this, [&](TDatabasePtr& db) { return GOrchidraSql::IsAssetFileReady(db, assetID, bReady); });
}

// Having no logged-in user is reported as an error code here, not as a plain false, so callers
// must check the code before they rely on the flag.
TUInt32 GOrchidraAssetManager::GetIsAssetPermActiveForCurrentUser(TUInt32 assetID, bool& bPermActive)
{
    bPermActive = false;
    TUInt32 userID = 0;
    CHK_ERR(kInfo, kLog, GetCurrentUserID(userID));
    TDatabasePtr db;
    CHK_ERR(kError, kLog, GetDatabase(db));
    CHK_ERR(kError, kLog, GOrchidraSql::IsAssetPermActiveForUser(db, assetID, userID, bPermActive));
    return 0;
}

TUInt32 GOrchidraAssetManager::GetIsAssetInLocalPersonalWorkgroup(TUInt32 assetID, bool& bInLocalPersonal)
{
    return ReadWith(*this, [&](TDatabasePtr& db) { return GOrchidraSql::IsAssetFileInLocalPersonalWorkgroup(db, assetID, bInLocalPersonal); });
}
