// Recycling: the schedule on 120-second boundaries, disabling, passes, and
// what a pass removes.

#include "AssetTestSupport.h"

#include <thread>

#include "CoreErrorCodes.h"
#include "FcTestSupport.h"
#include "GOrchidraAssetRef.h"
#include "GOrchidraAssetCoordinator.h"
#include "GScopedLock.h"
#include "GTaskManager.h"

namespace
{
typedef GOrchidraAssetManager M;

class FcRecycleTest : public FcAssetTest
{
protected:
    void SetUp() override
    {
        FcAssetTest::SetUp();
        mTaskManager.SetClock([this] { return mNow.load(); });
        Manager().SetClock([this] { return mNow.load(); });
        Manager().SetTaskManager(&mTaskManager);
    }
    void TearDown() override
    {
        mTaskManager.UnscheduleTask(M::kRecycleAssetsTaskName);
        FcAssetTest::TearDown();
    }
    TUInt64 ScheduledTime()
    {
        const TTaskHandlerPtr handler = mTaskManager.GetTaskHandlerForTaskID(M::kRecycleAssetsTaskName);
        return handler ? handler->GetExecutionTime() : 0;
    }

    std::atomic<TUInt64> mNow{120ull * 1000};
    GTaskManager mTaskManager;  // not started: nothing runs by itself
};

// A manager whose candidate collection waits at a gate, to hold a pass open.
class FcHeldPassManager : public GOrchidraAssetManager
{
public:
    TUInt32 GetAssetsToRecycle(std::vector<TUInt32>& assets) override
    {
        mEntered.Open();
        mRelease.Wait();
        return GOrchidraAssetManager::GetAssetsToRecycle(assets);
    }
    FcGate mEntered, mRelease;
};

// A manager whose decision always says delete, as one taken just before a
// client activated the font would.
class FcRacingDecisionManager : public GOrchidraAssetManager
{
public:
    TUInt32 GetRecyclingActionForAssetID(TUInt32, ERecyclingAction& action) override
    {
        action = kRecyclingAction_DeleteFileAndRow;
        return 0;
    }
};
}  // namespace

TEST_F(FcRecycleTest, TheTaskRunsOnTheBoundariesOf120Seconds)
{
    mNow = 120ull * 1000 + 40;
    ASSERT_EQ(0u, Manager().ScheduleRepeatingRecycleAssetsTask());
    EXPECT_EQ(120ull * 1001, ScheduledTime());
    EXPECT_EQ(CoreErrorCodes::kItemAlreadyExists, Manager().ScheduleRepeatingRecycleAssetsTask());
    ASSERT_EQ(0u, mTaskManager.UnscheduleTask(M::kRecycleAssetsTaskName));
    mNow = 120ull * 1000;
    ASSERT_EQ(0u, Manager().ScheduleRepeatingRecycleAssetsTask());
    EXPECT_EQ(120ull * 1001, ScheduledTime());

    // A pass that starts on its boundary and ends 50 s later is next due on
    // the following boundary.
    const TTaskHandlerPtr handler = mTaskManager.GetTaskHandlerForTaskID(M::kRecycleAssetsTaskName);
    mNow = 120ull * 1001 + 50;
    handler->HandleTask();
    EXPECT_EQ(120ull * 1002, ScheduledTime());

    // Soon: 10 s from now unless due earlier.
    mNow = 120ull * 1002 - 4;
    ASSERT_EQ(0u, Manager().ExecuteRecycleAssetsTaskSoon());
    EXPECT_EQ(120ull * 1002, ScheduledTime());
    mNow = 120ull * 1001 + 40;
    ASSERT_EQ(0u, Manager().ExecuteRecycleAssetsTaskSoon());
    EXPECT_EQ(120ull * 1001 + 50, ScheduledTime());
}

TEST_F(FcRecycleTest, DisablingNestsAndOnlyTheLastEnableAsksForAPass)
{
    AddVaultFace(1, 10);
    Exec("UPDATE AssetFile SET deleted = 1 WHERE id = 10; DELETE FROM FontFaceFile;");
    ASSERT_EQ(0u, Manager().Disable());
    ASSERT_EQ(0u, Manager().Disable());
    EXPECT_EQ(0u, Manager().RecycleAssets());  // disabled: nothing removed
    EXPECT_EQ(1, Number("SELECT COUNT(*) FROM AssetFile"));
    ASSERT_EQ(0u, Manager().Enable());
    EXPECT_FALSE(Manager().IsRecycleAssetTaskScheduled());
    ASSERT_EQ(0u, Manager().Enable());
    EXPECT_TRUE(Manager().IsRecycleAssetTaskScheduled());
    EXPECT_EQ(mNow.load() + 10, ScheduledTime());
    EXPECT_EQ(CoreErrorCodes::kIndexOutOfRange, Manager().Enable());

    ASSERT_EQ(0u, Manager().RecycleAssets());
    EXPECT_EQ(0, Number("SELECT COUNT(*) FROM AssetFile"));
    EXPECT_EQ(0u, Manager().StopRecyclingAssets());
}

TEST_F(FcRecycleTest, ASecondPassIsBusyAndAStopEndsTheFirst)
{
    FcHeldPassManager held;
    TUInt32 firstResult = 99;
    std::thread first([&] {
        GSqliteDatabaseConnMgr::GetSharedInstance().CacheDatabaseConnection(mDb);
        firstResult = held.RecycleAssets();
        GSqliteDatabaseConnMgr::GetSharedInstance().RemoveConnection();
    });
    held.mEntered.Wait();
    EXPECT_EQ(M::kBusy, held.RecycleAssets());
    std::thread stopper([&] { EXPECT_EQ(0u, held.StopRecyclingAssets()); });
    held.mRelease.Open();
    first.join();
    stopper.join();
    EXPECT_EQ(0u, firstResult);
}

TEST_F(FcRecycleTest, APassRemovesDeletedUnusedFilesOnly)
{
    const std::string unused = AddVaultFace(1, 10);
    const std::string held = AddVaultFace(2, 20, "Held.ttf");
    const std::string kept = FmTestMakeTempFolder("kept") + "/Kept.ttf";
    ASSERT_EQ(0u, GFileSystem::OSCopyFileTo(GFileSystemSpec(kDejaVuSans), GFileSystemSpec(kept)));
    AddFace(3, "Kept", 2);
    AddAsset(30, kept, true, true);
    Link(3, 30);
    const std::string alive = AddVaultFace(4, 40, "Alive.ttf");
    // The faces of deleted assets are gone from the library already.
    Exec("DELETE FROM FontFaceFile WHERE AssetFile_id IN (10, 30);");
    Exec("UPDATE AssetFile SET deleted = 1 WHERE id IN (10, 20, 30)");

    GOrchidraAssetRef reference;
    ASSERT_EQ(0u, reference.Retain(20, kAcquireAssetHint_Activate));
    ASSERT_EQ(0u, Manager().RecycleAssets());
    // Deleted and unused: file (and its emptied folder) and row gone.
    EXPECT_FALSE(GFileSystem::OSDoesFileExist(GFileSystemSpec(unused)));
    EXPECT_FALSE(GFileSystem::OSDoesDirectoryExist(GFileSystemSpec(mVault + "/TT/Sample/Face1")));
    EXPECT_EQ(0, Number("SELECT COUNT(*) FROM AssetFile WHERE id = 10"));
    // Held by a reference: both stay, for a later pass.
    EXPECT_TRUE(GFileSystem::OSDoesFileExist(GFileSystemSpec(held)));
    EXPECT_EQ(1, Number("SELECT COUNT(*) FROM AssetFile WHERE id = 20"));
    // Kept in place: the user's file stays, the row goes.
    EXPECT_TRUE(GFileSystem::OSDoesFileExist(GFileSystemSpec(kept)));
    EXPECT_EQ(0, Number("SELECT COUNT(*) FROM AssetFile WHERE id = 30"));
    // Not deleted: untouched.
    EXPECT_TRUE(GFileSystem::OSDoesFileExist(GFileSystemSpec(alive)));

    // Activated meanwhile: the exclusive check keeps file and row.
    ASSERT_EQ(0u, reference.Release());
    Exec("INSERT INTO FontActivation (id, face_id, user_id, status, activationID) VALUES (1, 2, NULL, '1', 9);"
         "INSERT INTO FontActivationFile (FontActivation_id, AssetFile_id) VALUES (1, 20);");
    {
        // The decision raced with the activation: the exclusive check finds it.
        FcRacingDecisionManager racing;
        ASSERT_EQ(0u, racing.RecycleAssetID(20));
    }
    EXPECT_TRUE(GFileSystem::OSDoesFileExist(GFileSystemSpec(held)));
    EXPECT_EQ(1, Number("SELECT COUNT(*) FROM AssetFile WHERE id = 20"));
    EXPECT_TRUE(Flag(20, "isReady"));

    // A file already gone: the row goes all the same.
    Exec("DELETE FROM FontActivationFile; DELETE FROM FontActivation; DELETE FROM FontFaceFile WHERE AssetFile_id = 20;");
    ASSERT_EQ(0u, GFileSystem::OSDeleteFile(GFileSystemSpec(held)));
    ASSERT_EQ(0u, Manager().RecycleAssetID(20));
    EXPECT_EQ(0, Number("SELECT COUNT(*) FROM AssetFile WHERE id = 20"));

    // A busy asset is passed over without waiting.
    Exec("UPDATE AssetFile SET deleted = 1 WHERE id = 40; DELETE FROM FontFaceFile WHERE AssetFile_id = 40;");
    M::TCoordinatorPtr coordinator;
    ASSERT_EQ(0u, Manager().GetAssetCoordinator(40, coordinator));
    auto fileMutex = coordinator->GetFileOperationMutexPtr();
    TUInt32 busyResult = 0;
    FcGate locked, done;
    std::thread holder([&] {
        fileMutex->Lock();
        locked.Open();
        done.Wait();
        fileMutex->Unlock();
    });
    locked.Wait();
    busyResult = Manager().RecycleAssetID(40);
    done.Open();
    holder.join();
    EXPECT_EQ(GScopedLock::kFailedToAcquireLock, busyResult);
    EXPECT_TRUE(GFileSystem::OSDoesFileExist(GFileSystemSpec(alive)));
    ASSERT_EQ(0u, Manager().ReleaseAssetCoordinator(coordinator));
}

TEST_F(FcRecycleTest, StandaloneCandidatesAreTheDeletedAssets)
{
    AddVaultFace(1, 10);
    AddVaultFace(2, 20, "B.ttf");
    AddVaultFace(3, 30, "C.ttf");
    Exec("UPDATE AssetFile SET deleted = 1 WHERE id IN (30, 10)");
    std::vector<TUInt32> candidates{7};
    ASSERT_EQ(0u, Manager().GetAssetsToRecycle(candidates));
    EXPECT_EQ((std::vector<TUInt32>{10, 30}), candidates);
    // The recycler decides while holding the asset.
    M::TCoordinatorPtr held;
    ASSERT_EQ(0u, Manager().GetAssetCoordinator(20, held));
    M::ERecyclingAction action = M::kRecyclingAction_DeleteFileAndRow;
    ASSERT_EQ(0u, Manager().GetRecyclingActionForAssetID(20, action));
    EXPECT_EQ(M::kRecyclingAction_None, action);
    ASSERT_EQ(0u, Manager().ReleaseAssetCoordinator(held));
}
