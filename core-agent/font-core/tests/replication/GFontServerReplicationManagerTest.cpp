// The counted pause that user changes of server libraries hold while
// replication waits.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "CoreErrorCodes.h"
#include "GFontServerReplicationManager.h"

TEST(GFontServerReplicationManagerTest, ReplicationWaitsUntilTheLastPauseIsRestarted)
{
    GFontServerReplicationManager manager;
    EXPECT_EQ(0u, manager.CheckTaskThreadStoppingOrPaused());
    ASSERT_EQ(0u, manager.Pause());
    ASSERT_EQ(0u, manager.Pause());
    EXPECT_EQ(2u, manager.GetPauseCount());

    // The waiter cannot return before the second restart.
    std::atomic<bool> secondRestart{false};
    std::thread user([&] {
        // The spin ends once the main thread counts as a waiter inside
        // CheckTaskThreadStoppingOrPaused. Without it both restarts could run before that call,
        // which would then find no pause and return 0 instead of kPaused.
        while (manager.GetWaiterCount() == 0)
            std::this_thread::yield();
        EXPECT_EQ(0u, manager.Restart());
        EXPECT_EQ(1u, manager.GetWaiterCount());
        // The flag has to be set before the second Restart: that call can wake the main thread at
        // once, and a later store would race with the load that follows the wait.
        secondRestart = true;
        EXPECT_EQ(0u, manager.Restart());
    });
    EXPECT_EQ(GFontServerReplicationManager::kPaused, manager.CheckTaskThreadStoppingOrPaused());
    EXPECT_TRUE(secondRestart.load());
    user.join();
    EXPECT_EQ(0u, manager.GetWaiterCount());

    // A restart without a pause leaves the count at 0.
    EXPECT_EQ(0u, manager.Restart());
    EXPECT_EQ(0u, manager.GetPauseCount());
    EXPECT_EQ(0u, manager.CheckTaskThreadStoppingOrPaused());
}

TEST(GFontServerReplicationManagerTest, WithoutAnEngineMirroringIsRefusedAndRunsScheduleNothing)
{
    GFontServerReplicationManager& shared = GFontServerReplicationManager::GetSharedInstance();
    EXPECT_EQ(0u, shared.RunReplicationInNewThread());
    auto replacement = std::make_shared<GFontServerReplicationManager>();
    GFontServerReplicationManager::SetSharedInstance(replacement);
    EXPECT_EQ(replacement.get(), &GFontServerReplicationManager::GetSharedInstance());
    // Resetting to null still leaves a manager for GetSharedInstance to return. The local
    // shared_ptr keeps the replacement alive, so the different address cannot be a reused one.
    GFontServerReplicationManager::SetSharedInstance(nullptr);
    EXPECT_NE(replacement.get(), &GFontServerReplicationManager::GetSharedInstance());
}
