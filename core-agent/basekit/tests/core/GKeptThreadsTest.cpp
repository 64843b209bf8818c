#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

#include "GKeptThreads.h"

// Work one after the other runs on the threads kept from before, never on a
// thread started and ended for it (a few may start while the last one is
// on its way back to waiting).
TEST(GKeptThreadsTest, WorkInTurnRunsOnTheSameKeptThreads)
{
    std::set<std::thread::id> ran;
    for (int i = 0; i < 200; ++i)
        ran.insert(GKeptThreads::Async([] { return std::this_thread::get_id(); }).get());
    EXPECT_LE(ran.size(), static_cast<size_t>(GKeptThreads::kMaxThreads));
    EXPECT_EQ(0u, ran.count(std::this_thread::get_id()));
}

// Work posted while every kept thread is busy still starts at once, up to
// the limit, and past it runs as threads come free: none is lost or run twice.
TEST(GKeptThreadsTest, BusyThreadsAreJoinedByNewOnesUpToTheLimitAndNoWorkIsLost)
{
    constexpr unsigned int kBlocked = GKeptThreads::kMaxThreads / 2;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<unsigned int> started{0};
    std::vector<std::future<void>> blocked;
    for (unsigned int i = 0; i < kBlocked; ++i)
        blocked.push_back(GKeptThreads::Async(
            [&, released]
            {
                ++started;
                released.wait();
            }));
    // All of them run together, each on a thread of its own.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (started < kBlocked && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(kBlocked, started.load());

    std::atomic<int> runs{0};
    std::vector<std::future<int>> counted;
    for (int i = 0; i < 3 * static_cast<int>(GKeptThreads::kMaxThreads); ++i)
        counted.push_back(GKeptThreads::Async(
            [&runs, i]
            {
                ++runs;
                return i;
            }));
    for (int i = 0; i < static_cast<int>(counted.size()); ++i)
        EXPECT_EQ(i, counted[static_cast<size_t>(i)].get());
    EXPECT_EQ(static_cast<int>(counted.size()), runs.load());
    release.set_value();
    for (std::future<void>& f : blocked)
        f.get();
}

// A part that throws, on the caller's thread or a helper's, stops the parts
// not yet begun and reaches the caller, and only once every begun part is
// over: nothing runs a part of a call that has returned.
TEST(GKeptThreadsTest, APartThatThrowsReachesTheCallerAfterTheBegunPartsAreOver)
{
    constexpr size_t kParts = 64;
    for (size_t failing : {size_t(0), size_t(5), kParts - 1})
    {
        std::atomic<int> running{0};
        std::atomic<int> ranAfterReturn{0};
        std::atomic<bool> returned{false};
        EXPECT_THROW(GKeptThreads::RunParts(kParts, 4,
                                            [&](size_t i)
                                            {
                                                ++running;
                                                std::this_thread::sleep_for(std::chrono::milliseconds(2));
                                                if (returned)
                                                    ++ranAfterReturn;
                                                --running;
                                                if (i == failing)
                                                    throw std::runtime_error("part failed");
                                            }),
                     std::runtime_error)
            << "part " << failing;
        returned = true;
        EXPECT_EQ(0, running.load()) << "part " << failing;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_EQ(0, ranAfterReturn.load()) << "part " << failing;
    }
}
