// Whether an asset's file is in use, inside the agent or in the database.

#include "GOrchidraAssetManager.h"

#include "CoreErrorCodes.h"
#include "GAssetFileTableDef.h"
#include "GAssetStoreInternal.h"
#include "GOrchidraAssetCoordinator.h"
#include "GOrchidraConfig.h"
#include "GOrchidraSql.h"
#include "GProcessInfo.h"
#include "GSqliteDatabase.h"
#include "GSqliteResultset.h"

using namespace GAssetStoreInternal;

namespace
{
const char* const kLog = GOrchidraAssetManager::kLogId;
// The caller and the check itself each hold the coordinator once.
constexpr TUInt32 kOwnHolds = 2;
}  // namespace

// For callers that don't need to know whether the use is only a preview; the flag is dropped.
TUInt32 GOrchidraAssetManager::GetIsAssetFileInUse(TUInt32 assetID, bool bExclusive, bool& bInUse)
{
    bool bPreviewOnly = false;
    return GetIsAssetFileInUse(assetID, bExclusive, bInUse, bPreviewOnly);
}

// Looks at the coordinator's count first and asks the database only when nobody else inside the
// agent holds the asset. With two own holds, a count of 3 means in use at once, 2 goes on to the
// database, and 1 is refused with kNotFound because the caller holds nothing. After an internal
// hit bPreviewOnly is false simply because the database was not asked.
TUInt32 GOrchidraAssetManager::GetIsAssetFileInUse(TUInt32 assetID, bool bExclusive, bool& bInUse,
                                                   bool& bPreviewOnly)
{
    // The exit macros store their code here and jump to CHK_EXIT. The locals stand above the first
    // jump because C++ does not allow a goto to skip their initialization.
    TUInt32 CHK_ERR_VAR = 0;
    bInUse = false;
    bPreviewOnly = false;
    TDatabasePtr db;
    TCoordinatorPtr coordinator;
    TAssetStoreTransaction transaction;
    TUInt32 refCount = 0;
    GLogger& logger = GLogger::GetSharedInstance();

    CHK_ERR_EXIT(kError, kLog, GetDatabase(db));
    // Joining adds the check's own hold, the second of the two expected below. It has to be given
    // back at the exit, or the asset would look used from then on.
    CHK_ERR_EXIT(kError, kLog, GetAssetCoordinator(assetID, coordinator));
    // Begun before the count and the database are read, so that both answers fall inside the same
    // fenced period.
    if (bExclusive)
        CHK_ERR_EXIT(kError, kLog, transaction.BeginExclusive(db, GScopedSqliteTransaction::kChangeRecordingMode_InheritOrRecord));
    CHK_ERR_EXIT(kError, kLog, coordinator->GetRefCount(refCount));
    CHK_COND_EXIT(kError, kLog, refCount < kOwnHolds, CoreErrorCodes::kNotFound);
    if (refCount > kOwnHolds)
    {
        bInUse = true;
        logger.Log(kLog, kDebug, "GetIsAssetFileInUse() - asset (%u) in use internally (refcount = %u)", assetID,
                   refCount);
        goto CHK_EXIT;
    }
    CHK_ERR_EXIT(kError, kLog, GetIsAssetFileInUseInDatabase(assetID, bInUse, bPreviewOnly));
    if (bInUse)
        logger.Log(kLog, kDebug,
                   "GetIsAssetFileInUse() - asset (%u) in use in database, previewOnly = %u, internal refcount = %u",
                   assetID, static_cast<unsigned>(bPreviewOnly), refCount);

// Success and failure both end here, so the transaction and the coordinator are tested before they
// are undone: an early failure may have happened before either existed. False in bInUse means
// unused only together with a return code of 0.
CHK_EXIT:
    logger.Log(kLog, kInfo, "GetIsAssetFileInUse() - asset (%u) in use = %u", assetID, static_cast<unsigned>(bInUse));
    // The check writes nothing; its exclusive transaction only fences writers.
    if (transaction.IsTransactionPending())
        CHK_ERR_LOG(kError, kLog, transaction.Rollback());
    if (coordinator)
        CHK_ERR_LOG(kError, kLog, ReleaseAssetCoordinator(coordinator));
    return CHK_ERR_VAR;
}

TUInt32 GOrchidraAssetManager::GetIsAssetFileInUseInDatabase(TUInt32 assetID, bool& bInUse, bool& bPreviewOnly)
{
    TDatabasePtr db;
    CHK_ERR(kError, kLog, GetDatabase(db));
    CHK_ERR(kError, kLog, GOrchidraSql::IsAssetFileIDInUse(db, assetID, bInUse, bPreviewOnly));
    return 0;
}

// Merges the processes of all configured names into one set. A name with no running process is
// normal and is skipped; any other error stops the loop and leaves the IDs found so far in the
// set.
TUInt32 GOrchidraAssetManager::GetClientProcessIDs(std::set<TUInt32>& processIDs) const
{
    processIDs.clear();
    for (const std::string& name : GOrchidraConfig::GetClientProcessNames())
    {
        std::vector<TUInt32> ids;
        const TUInt32 err = GProcessInfo::OSGetRunningProcessIDsByName(name, ids);
        if (err == CoreErrorCodes::kNotFound)
            continue;
        CHK_ERR(kError, kLog, err);
        processIDs.insert(ids.begin(), ids.end());
    }
    return 0;
}

TUInt32 GOrchidraAssetManager::GetIsAssetFilePreviewedOutsideClient(TUInt32 assetID, bool& bPreviewed) const
{
    bPreviewed = false;
    TDatabasePtr db;
    CHK_ERR(kError, kLog, GetDatabase(db));
    // The IDs are read on every call because client processes come and go; a kept set could count
    // a restarted client as an outside process.
    std::set<TUInt32> clientIDs;
    CHK_ERR(kError, kLog, GetClientProcessIDs(clientIDs));
    CHK_ERR(kError, kLog, GOrchidraSql::IsAssetPreviewedActivatedInOtherProcesses(db, assetID, clientIDs, bPreviewed));
    return 0;
}

TUInt32 GOrchidraAssetManager::DeletePreviewActivationsForAssetID(TUInt32 assetID)
{
    TDatabasePtr db;
    CHK_ERR(kError, kLog, GetDatabase(db));
    CHK_NULL(kError, kLog, db, CoreErrorCodes::kNullPointer);
    CHK_ERR(kError, kLog,
            RunStoreWrite(db, [&] { return GOrchidraSql::DeletePreviewActivationsForAssetID(db, assetID); }));
    return 0;
}

// Only a failure to read the row is an error. A value that can't be fetched from it gives false
// with code 0, the same as a local font.
TUInt32 GOrchidraAssetManager::GetIsFontServerAsset(TUInt32 assetID, bool& bIsServerAsset)
{
    bIsServerAsset = false;
    TDatabasePtr db;
    CHK_ERR(kError, kLog, GetDatabase(db));
    GSqliteResultset rs;
    CHK_ERR(kError, kLog, ReadAssetFileRow(db, GAssetFileTableDef::GetFontIdentifierColumnName(), assetID, rs));
    char* raw = nullptr;
    // A NULL or empty identifier: a local font.
    if (rs.GetRawValue(0, 0u, raw) == 0 && raw != nullptr && raw[0] != '\0')
        bIsServerAsset = true;
    return 0;
}
