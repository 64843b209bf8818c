#pragma once

// GOrchidraAssetCoordinator: the one object per asset in use inside the
// agent. It counts its holders (asset references and the asset manager's own
// operations), remembers the asset's absolute local path as read when it was
// made (never refreshed: the next coordinator reads the path afresh), and
// owns the asset's file-operation mutex, under which the file is acquired
// and recycled. The asset manager creates, counts and erases coordinators
// under its coordinator-map lock; the count lives in memory only.
//
// The own mutex guards the fields; GetAssetID and GetFileOperationMutexPtr
// take no lock (neither changes after Init). Failures log under
// "AssetManager".

#include <memory>

#include <boost/noncopyable.hpp>

#include "GFileSystemSpec.h"
#include "GMutex.h"
#include "GTypes.h"

class GOrchidraAssetManager;

class GOrchidraAssetCoordinator : private boost::noncopyable
{
public:
    GOrchidraAssetCoordinator();
    // Warns when holders are left.
    virtual ~GOrchidraAssetCoordinator();

    virtual GOrchidraAssetManager& GetAssetManager() const;

    // Reads the local path; kAlreadyInitialized the second time, the path
    // read's code (kNotFound for an unknown asset) leaves it uninitialised.
    TUInt32 Init(TUInt32 assetID);
    // The same with the path already read (GOrchidraSql::GetFaceAssetFiles).
    TUInt32 Init(TUInt32 assetID, const std::string& localPath);
    std::shared_ptr<GRecursiveMutex> GetFileOperationMutexPtr() const { return mFileOperationMutex; }
    TUInt32 GetAssetID() const { return mAssetID; }
    // kNotInitialized before Init.
    TUInt32 GetRefCount(TUInt32& refCount) const;
    TUInt32 IncrementRefCount();
    // kFatalError at 0 (the count stays 0).
    TUInt32 DecrementRefCount();
    TUInt32 GetFileSpec(GFileSystemSpec& fileSpec) const;

private:
    bool mInitialized;
    TUInt32 mAssetID;
    TUInt32 mRefCount;
    GFileSystemSpec mLocalFile;
    std::shared_ptr<GRecursiveMutex> mFileOperationMutex;
    mutable GMutex mMutex;
};
