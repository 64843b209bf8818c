#include "GOrchidraAssetCoordinator.h"

#include "CoreErrorCodes.h"
#include "GAssetStoreInternal.h"
#include "GOrchidraAssetManager.h"
#include "GScopedLock.h"

using namespace GAssetStoreInternal;

namespace
{
const char* const kLog = GOrchidraAssetManager::kLogId;
}  // namespace

GOrchidraAssetCoordinator::GOrchidraAssetCoordinator()
    : mInitialized(false), mAssetID(0), mRefCount(0), mFileOperationMutex(std::make_shared<GRecursiveMutex>())
{
}

GOrchidraAssetCoordinator::~GOrchidraAssetCoordinator()
{
    if (mRefCount != 0)
        GLogger::GetSharedInstance().Log(kLog, kWarning, "Non-zero ref count in destructor, asset ID = %d",
                                         static_cast<int>(mAssetID));
}

GOrchidraAssetManager& GOrchidraAssetCoordinator::GetAssetManager() const
{
    return GOrchidraAssetManager::GetSharedInstance();
}

TUInt32 GOrchidraAssetCoordinator::Init(TUInt32 assetID)
{
    std::string path;
    CHK_ERR(kError, kLog, GetAssetManager().GetAssetFileLocalPath(assetID, path));
    CHK_ERR(kError, kLog, Init(assetID, path));
    return 0;
}

TUInt32 GOrchidraAssetCoordinator::Init(TUInt32 assetID, const std::string& localPath)
{
    GScopedLock lock(mMutex, true, nullptr);
    CHK_LOCK(kError, kLog, lock);
    CHK_COND(kError, kLog, mInitialized, CoreErrorCodes::kAlreadyInitialized);
    CHK_ERR(kError, kLog, mLocalFile.SetFullPath(localPath));
    mAssetID = assetID;
    mInitialized = true;
    return 0;
}

TUInt32 GOrchidraAssetCoordinator::GetRefCount(TUInt32& refCount) const
{
    GScopedLock lock(mMutex, true, nullptr);
    CHK_LOCK(kError, kLog, lock);
    CHK_TRUE(kError, kLog, mInitialized, CoreErrorCodes::kNotInitialized);
    refCount = mRefCount;
    return 0;
}

TUInt32 GOrchidraAssetCoordinator::IncrementRefCount()
{
    GScopedLock lock(mMutex, true, nullptr);
    CHK_LOCK(kError, kLog, lock);
    CHK_TRUE(kError, kLog, mInitialized, CoreErrorCodes::kNotInitialized);
    ++mRefCount;
    return 0;
}

TUInt32 GOrchidraAssetCoordinator::DecrementRefCount()
{
    GScopedLock lock(mMutex, true, nullptr);
    CHK_LOCK(kError, kLog, lock);
    CHK_TRUE(kError, kLog, mInitialized, CoreErrorCodes::kNotInitialized);
    CHK_COND(kError, kLog, mRefCount == 0, CoreErrorCodes::kFatalError);
    --mRefCount;
    return 0;
}

TUInt32 GOrchidraAssetCoordinator::GetFileSpec(GFileSystemSpec& fileSpec) const
{
    GScopedLock lock(mMutex, true, nullptr);
    CHK_LOCK(kError, kLog, lock);
    CHK_TRUE(kError, kLog, mInitialized, CoreErrorCodes::kNotInitialized);
    fileSpec = mLocalFile;
    return 0;
}

// ---- The manager's side ------------------------------------------------------

GOrchidraAssetManager::TCoordinatorPtr GOrchidraAssetManager::CreateNewAssetCoordinator()
{
    return std::make_shared<GOrchidraAssetCoordinator>();
}

TUInt32 GOrchidraAssetManager::GetAssetCoordinator(TUInt32 assetID, TCoordinatorPtr& coordinator)
{
    return JoinAssetCoordinator(assetID, nullptr, coordinator);
}

TUInt32 GOrchidraAssetManager::GetAssetCoordinator(const GOrchidraSql::SFaceAssetFile& file,
                                                   TCoordinatorPtr& coordinator)
{
    return JoinAssetCoordinator(file.assetID, &file.localPath, coordinator);
}

TUInt32 GOrchidraAssetManager::JoinAssetCoordinator(TUInt32 assetID, const std::string* localPath,
                                                    TCoordinatorPtr& coordinator)
{
    GScopedLock lock(mAssetCoordinatorMapMutex, true, nullptr);
    CHK_LOCK(kError, kLog, lock);
    auto found = mAssetCoordinatorMap.find(assetID);
    if (found == mAssetCoordinatorMap.end())
    {
        TCoordinatorPtr created = CreateNewAssetCoordinator();
        CHK_NULL(kError, kLog, created, CoreErrorCodes::kNullPointer);
        CHK_ERR(kError, kLog, localPath != nullptr ? created->Init(assetID, *localPath) : created->Init(assetID));
        CHK_ERR(kError, kLog, created->IncrementRefCount());
        mAssetCoordinatorMap[assetID] = created;
        coordinator = created;
        return 0;
    }
    CHK_NULL(kError, kLog, found->second, CoreErrorCodes::kNullPointer);
    CHK_ERR(kError, kLog, found->second->IncrementRefCount());
    coordinator = found->second;
    return 0;
}

TUInt32 GOrchidraAssetManager::ReleaseAssetCoordinator(TCoordinatorPtr& coordinator)
{
    GScopedLock lock(mAssetCoordinatorMapMutex, true, nullptr);
    CHK_LOCK(kError, kLog, lock);
    CHK_NULL(kError, kLog, coordinator, CoreErrorCodes::kInvalidParam);
    auto found = mAssetCoordinatorMap.find(coordinator->GetAssetID());
    CHK_COND(kError, kLog, found == mAssetCoordinatorMap.end(), CoreErrorCodes::kNotFound);
    CHK_ERR(kError, kLog, coordinator->DecrementRefCount());
    TUInt32 refCount = 0;
    CHK_ERR(kError, kLog, coordinator->GetRefCount(refCount));
    if (refCount == 0)
        mAssetCoordinatorMap.erase(found);
    coordinator.reset();
    return 0;
}

TUInt32 GOrchidraAssetManager::GetCoordinatorRefCount(TUInt32 assetID)
{
    GScopedLock lock(mAssetCoordinatorMapMutex, true, nullptr);
    auto found = mAssetCoordinatorMap.find(assetID);
    TUInt32 refCount = 0;
    if (found != mAssetCoordinatorMap.end() && found->second)
        found->second->GetRefCount(refCount);
    return refCount;
}

size_t GOrchidraAssetManager::GetCoordinatorCount()
{
    GScopedLock lock(mAssetCoordinatorMapMutex, true, nullptr);
    return mAssetCoordinatorMap.size();
}
