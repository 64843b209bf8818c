// Races the library must survive (run under the thread sanitizer too).

#include <gtest/gtest.h>

#include <atomic>
#include <barrier>
#include <thread>
#include <vector>

#include "CorvantaPluginInterface.h"
#include "GFakeAgent.h"
#include "GOrchidraConfig.h"
#include "GOrchidraSdk.h"
#include "GPluginFacade.h"

namespace
{
TEST(PluginConcurrencyTest, TwoFirstFacadeCallsMakeOneFacade)
{
    // The first call of this process, made by two threads at once.
    std::barrier start(2);
    CorvantaPluginFacadeRef seen[2] = {nullptr, nullptr};
    std::thread first([&] {
        // Both threads wait here until the other has arrived, so that their first calls overlap as
        // closely as possible. Each writes a slot of its own, and the slots are read only after
        // both joins, so they need no lock.
        start.arrive_and_wait();
        seen[0] = GetPluginFacadeInstance();
    });
    std::thread second([&] {
        start.arrive_and_wait();
        seen[1] = GetPluginFacadeInstance();
    });
    first.join();
    second.join();
    ASSERT_NE(seen[0], nullptr);
    EXPECT_EQ(seen[0], seen[1]);
    EXPECT_EQ(GetPluginFacadeInstance(), seen[0]);
}

std::atomic<int> gPreviewCalls{0};
uint32_t CountPreviews(int32_t kind, void*)
{
    if (kind == kCorvantaCallbackKind_PreviewPNGsRendered)
    {
        ++gPreviewCalls;
        // Giving up the processor inside the callback widens the time in which the main thread can
        // unregister while a delivery is still running.
        std::this_thread::yield();
    }
    return 0;
}

TEST(PluginConcurrencyTest, UnregisteringWhilePreviewsAreDeliveredIsSafe)
{
    GFakeAgent agent;
    ASSERT_EQ(agent.Start(), 0u);
    ASSERT_EQ(GOrchidraSdk::Initialize(GOrchidraConfig::eStandalone, GOrchidraSdk::kDatabaseUpgrade_None, true,
                                       GOrchidraSdk::kSDKHostType_InDesign, 19),
              0u);
    CorvantaPluginFacadeRef facade = GetPluginFacadeInstance();
    ASSERT_EQ(RegisterForNotifications(facade, CountPreviews), 0u);

    GFontManagerFacade::TPNGMap map;
    map[1].first.first = {1, 2, 3};
    std::atomic<bool> done{false};
    // The render thread's side: each batch goes to whichever delegate is
    // registered at that moment, or is dropped.
    std::thread renderer([&] {
        while (!done)
            (void)GPluginFacade::PNGPreviewRenderedCallback(map);
    });
    for (int round = 0; round < 20; ++round)
    {
        EXPECT_EQ(UnregisterForNotifications(facade, nullptr), 0u);
        EXPECT_EQ(RegisterForNotifications(facade, CountPreviews), 0u);
    }
    // The renderer loops until it sees this flag, so it has to be set before the join, which would
    // otherwise wait forever.
    done = true;
    renderer.join();
    EXPECT_GT(gPreviewCalls.load(), 0);
    EXPECT_EQ(UnregisterForNotifications(facade, nullptr), 0u);
    // Taken once the callback is unregistered and the renderer has ended, so nothing else can
    // raise the counter. The delivery made by hand below must then be refused with a code and
    // leave the count as it is.
    const int after = gPreviewCalls.load();
    EXPECT_EQ(GPluginFacade::PNGPreviewRenderedCallback(map), 0x05000000u) << "no host registered: dropped";
    EXPECT_EQ(gPreviewCalls.load(), after);
}
}  // namespace
