#pragma once

// GOrchidraAssetRef: a holder of one asset's file. Retain joins the asset's
// coordinator (its count goes up, so the recycler leaves the file alone) and
// acquires the file (from the vault, or downloaded); Release or destruction
// leaves the coordinator. A reference whose acquisition failed stays joined
// until it is released, so its count stays raised. A reference belongs to
// the thread that uses it; references to one asset on different threads
// share its coordinator. Failures log under "AssetManager".

#include <memory>

#include "GFileSystemSpec.h"
#include "GKVControlMessages.h"
#include "GOrchidraSql.h"
#include "GTypes.h"

class GOrchidraAssetCoordinator;
class GOrchidraFileVault;
class GOrchidraAssetManager;

class GOrchidraAssetRef
{
public:
    GOrchidraAssetRef();
    GOrchidraAssetRef(const GOrchidraAssetRef&) = delete;
    GOrchidraAssetRef& operator=(const GOrchidraAssetRef&) = delete;
    // Releases; a failure is logged only.
    virtual ~GOrchidraAssetRef();

    virtual GOrchidraAssetManager& GetAssetManager() const;

    // Releases what it holds, joins the asset and acquires its file. The
    // acquisition's code is returned with the reference still joined.
    TUInt32 Retain(TUInt32 assetID, EAcquireAssetHint hint);
    // The same for a file read already (GOrchidraSql::GetFaceAssetFiles),
    // checked against the vault given (GOrchidraAssetManager::GetFileVault,
    // read once for many files), or read here when it is null.
    TUInt32 Retain(const GOrchidraSql::SFaceAssetFile& file, EAcquireAssetHint hint,
                   const std::shared_ptr<GOrchidraFileVault>& vault = nullptr);
    // 0 at once when nothing is held.
    TUInt32 Release();
    bool IsRetainingAsset() const { return mAssetCoordinator != nullptr; }
    // 0 when nothing is held.
    TUInt32 GetID() const;
    // The path read when the coordinator was made; kNotInitialized when
    // nothing is held.
    TUInt32 GetFileSpec(GFileSystemSpec& fileSpec) const;
    virtual TUInt32 AcquireAssetFile(EAcquireAssetHint hint) const;

private:
    std::shared_ptr<GOrchidraAssetCoordinator> mAssetCoordinator;
};
