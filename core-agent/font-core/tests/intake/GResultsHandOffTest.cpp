// One job at a time beside the analysis thread: order, codes, the wait at
// the end.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "GResultsHandOff.h"

namespace
{
TEST(GResultsHandOffTest, JobsRunOneAtATimeInTheirOrderBesideTheCallerAndGiveTheirCodesBack)
{
    GResultsHandOff handOff;
    EXPECT_EQ(0u, handOff.Finish());  // none yet

    std::vector<int> order;
    std::atomic<int> running{0};
    std::atomic<bool> overlapped{false}, onCaller{false};
    const std::thread::id caller = std::this_thread::get_id();
    const auto job = [&](int n)
    {
        return [&, n]() -> TUInt32
        {
            if (++running > 1)
                overlapped = true;
            if (std::this_thread::get_id() == caller)
                onCaller = true;
            // Long enough that the caller starts the next one meanwhile.
            std::this_thread::sleep_for(std::chrono::milliseconds(n % 2 == 0 ? 5 : 0));
            order.push_back(n);
            --running;
            return 100u + n;
        };
    };
    // Each start gives the code of the job before it.
    EXPECT_EQ(0u, handOff.Start(job(0)));
    for (int n = 1; n < 6; ++n)
        EXPECT_EQ(100u + n - 1, handOff.Start(job(n))) << n;
    EXPECT_EQ(105u, handOff.Finish());
    EXPECT_EQ(0u, handOff.Finish());  // given once
    EXPECT_EQ((std::vector<int>{0, 1, 2, 3, 4, 5}), order);
    EXPECT_FALSE(overlapped);
    EXPECT_FALSE(onCaller);
}

TEST(GResultsHandOffTest, TheEndWaitsForTheJobUnderWay)
{
    std::atomic<bool> done{false};
    {
        GResultsHandOff handOff;
        EXPECT_EQ(0u, handOff.Start(
                          [&]() -> TUInt32
                          {
                              std::this_thread::sleep_for(std::chrono::milliseconds(30));
                              done = true;
                              return 0;
                          }));
    }
    EXPECT_TRUE(done);
}
}  // namespace
