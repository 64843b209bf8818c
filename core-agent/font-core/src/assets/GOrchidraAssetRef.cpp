/*
 * Ties a hold on one asset's coordinator to the lifetime of an object. Both Retain overloads go
 * the same way: give up the earlier hold, join through the asset manager, then acquire the file,
 * by ID or from a record already read. The coordinator pointer is the only state they share, and
 * Release, GetID and GetFileSpec take null to mean that nothing is held.
 */
#include "GOrchidraAssetRef.h"

#include "CoreErrorCodes.h"
#include "GAssetStoreInternal.h"
#include "GOrchidraAssetCoordinator.h"
#include "GOrchidraAssetManager.h"

using namespace GAssetStoreInternal;

namespace
{
const char* const kLog = GOrchidraAssetManager::kLogId;
}  // namespace

GOrchidraAssetRef::GOrchidraAssetRef() = default;

GOrchidraAssetRef::~GOrchidraAssetRef()
{
    CHK_ERR_LOG(kError, kLog, Release());
}

GOrchidraAssetManager& GOrchidraAssetRef::GetAssetManager() const
{
    return GOrchidraAssetManager::GetSharedInstance();
}

TUInt32 GOrchidraAssetRef::Retain(TUInt32 assetID, EAcquireAssetHint hint)
{
    // Must come before the join, which writes into the same pointer: overwriting it would lose the
    // old hold without telling the manager.
    CHK_ERR(kError, kLog, Release());
    CHK_ERR(kError, kLog, GetAssetManager().GetAssetCoordinator(assetID, mAssetCoordinator));
    CHK_NULL(kError, kLog, mAssetCoordinator, CoreErrorCodes::kNullPointer);
    // Acquisition's expected refusals are its own to log.
    CHK_ERR(kNone, kLog, AcquireAssetFile(hint));
    return 0;
}

TUInt32 GOrchidraAssetRef::Retain(const GOrchidraSql::SFaceAssetFile& file, EAcquireAssetHint hint,
                                  const std::shared_ptr<GOrchidraFileVault>& vault)
{
    CHK_ERR(kError, kLog, Release());
    CHK_ERR(kError, kLog, GetAssetManager().GetAssetCoordinator(file, mAssetCoordinator));
    CHK_NULL(kError, kLog, mAssetCoordinator, CoreErrorCodes::kNullPointer);
    // Goes straight to the manager, so an override of the virtual AcquireAssetFile affects only
    // the overload that takes an ID.
    CHK_ERR(kNone, kLog, GetAssetManager().AcquireAssetFile(file, hint, vault));
    return 0;
}

TUInt32 GOrchidraAssetRef::Release()
{
    if (!mAssetCoordinator)
        return 0;
    CHK_ERR(kError, kLog, GetAssetManager().ReleaseAssetCoordinator(mAssetCoordinator));
    return 0;
}

TUInt32 GOrchidraAssetRef::GetID() const
{
    return mAssetCoordinator ? mAssetCoordinator->GetAssetID() : 0;
}

TUInt32 GOrchidraAssetRef::GetFileSpec(GFileSystemSpec& fileSpec) const
{
    CHK_NULL(kError, kLog, mAssetCoordinator, CoreErrorCodes::kNotInitialized);
    CHK_ERR(kError, kLog, mAssetCoordinator->GetFileSpec(fileSpec));
    return 0;
}

TUInt32 GOrchidraAssetRef::AcquireAssetFile(EAcquireAssetHint hint) const
{
    return GetAssetManager().AcquireAssetFile(GetID(), hint);
}
