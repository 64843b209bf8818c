// The missing-family batch under a test clock: one pass with every family,
// 2 s after the last report, never earlier and never twice.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MissingFamilyBatch.h"

namespace
{
using Families = std::vector<std::string>;

TEST(MissingFamilyBatch, ReportsAreTakenTogetherOnceTheyHaveStoppedForTwoSeconds)
{
    // Each step reports a family (non-empty) or asks for the pass, at a time
    // in milliseconds; taken is what the ask hands over.
    struct SStep
    {
        uint64_t at;
        const char* report;
        Families taken;
    };
    const struct
    {
        const char* name;
        std::vector<SStep> steps;
    } cases[] = {
        {"nothing reported, no pass", {{5000, nullptr, {}}}},
        {"one pass with all, in order, 2 s after the last",
         {{1000, "A", {}},
          {1010, "B", {}},
          {1020, "C", {}},
          {2000, nullptr, {}},
          {3019, nullptr, {}},
          {3020, nullptr, {"A", "B", "C"}},
          {4020, nullptr, {}},
          {9000, nullptr, {}}}},
        {"a report before the quiet time is over postpones the pass",
         {{1000, "A", {}}, {2900, "B", {}}, {3000, nullptr, {}}, {4899, nullptr, {}}, {4900, nullptr, {"A", "B"}}}},
        {"a pass taken late still takes everything once",
         {{1000, "A", {}}, {1500, "B", {}}, {60000, nullptr, {"A", "B"}}}},
        {"reports after a pass make a new batch",
         {{1000, "A", {}}, {3000, nullptr, {"A"}}, {3500, "B", {}}, {5000, nullptr, {}}, {5500, nullptr, {"B"}}}},
        {"a family reported twice stays twice", {{0, "A", {}}, {1, "A", {}}, {2001, nullptr, {"A", "A"}}}},
    };
    for (const auto& c : cases)
    {
        MissingFamilyBatch batch;
        for (const SStep& step : c.steps)
        {
            if (step.report != nullptr)
            {
                batch.Add(step.report, step.at);
                EXPECT_FALSE(batch.IsEmpty()) << c.name;
            }
            else
                EXPECT_EQ(batch.TakeIfQuiet(step.at), step.taken) << c.name << " at " << step.at;
        }
    }
}

TEST(MissingFamilyBatch, AClockThatSeemsToGoBackTakesNothing)
{
    MissingFamilyBatch batch;
    batch.Add("A", 10000);
    EXPECT_TRUE(batch.TakeIfQuiet(5000).empty());
    EXPECT_FALSE(batch.IsEmpty());
    EXPECT_EQ(batch.TakeIfQuiet(12000), Families{"A"});
    EXPECT_TRUE(batch.IsEmpty());
}
}  // namespace
