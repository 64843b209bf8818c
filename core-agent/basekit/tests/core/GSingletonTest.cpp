/*
 * Checks that GSingleton builds one instance per type on first use, also when many threads ask at
 * once, tries again after a constructor threw, and still gives a usable object while the process
 * exits. The small structs count, slow down or fail their own construction to make this visible.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

#include "GSingleton.h"

namespace
{
std::atomic<int> gSlowConstructions{0};

struct SSlowToBuild
{
    SSlowToBuild()
    {
        ++gSlowConstructions;
        // The sleep keeps construction open while other threads arrive. ready is set last, so a
        // thread handed the object too early would find it false.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ready = true;
    }
    bool ready = false;
};

struct SOther
{
    int value = 7;
};

std::atomic<int> gThrowsLeft{1};
struct SThrowsOnce
{
    SThrowsOnce()
    {
        // The first construction reads 1 and throws; the second reads 0 and succeeds.
        if (gThrowsLeft-- > 0)
            throw std::runtime_error("first construction fails");
    }
};
} // namespace

TEST(GSingletonTest, ConcurrentFirstCallsShareOneInstance)
{
    std::vector<std::thread> threads;
    std::vector<SSlowToBuild*> seen(16, nullptr);
    for (size_t t = 0; t < seen.size(); ++t)
        threads.emplace_back([&seen, t]() { seen[t] = &GSingleton<SSlowToBuild>::GetSharedInstance(); });
    for (std::thread& thread : threads)
        thread.join();
    for (SSlowToBuild* instance : seen)
    {
        EXPECT_EQ(instance, seen[0]);
        EXPECT_TRUE(instance->ready);
    }
    EXPECT_EQ(gSlowConstructions, 1);
}

TEST(GSingletonTest, ClassesHaveIndependentInstances)
{
    SOther& other = GSingleton<SOther>::GetSharedInstance();
    EXPECT_EQ(other.value, 7);
    EXPECT_NE(static_cast<void*>(&other), static_cast<void*>(&GSingleton<SSlowToBuild>::GetSharedInstance()));
}

TEST(GSingletonTest, ThrowingConstructorIsRetriedOnNextCall)
{
    EXPECT_THROW(GSingleton<SThrowsOnce>::GetSharedInstance(), std::runtime_error);
    SThrowsOnce* first = &GSingleton<SThrowsOnce>::GetSharedInstance();
    EXPECT_EQ(first, &GSingleton<SThrowsOnce>::GetSharedInstance());
}

namespace
{
struct SUsedAtExit
{
    int value = 11;
};

void UseAtExit()
{
    // Registered before the instance existed, so it runs after the statics
    // made by its creation are destroyed.
    if (GSingleton<SUsedAtExit>::GetSharedInstance().value != 11)
        std::_Exit(3);
    std::_Exit(0);
}
} // namespace

TEST(GSingletonTest, InstanceStillUsableInExitHandlers)
{
    // The exit code tells the outcome: 4 if the handler did not run, 3 if it read a wrong value, 0
    // if it read 11.
    EXPECT_EXIT(
        {
            std::atexit(&UseAtExit);
            GSingleton<SUsedAtExit>::GetSharedInstance().value = 11;
            std::exit(4);
        },
        ::testing::ExitedWithCode(0), "");
}
