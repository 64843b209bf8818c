/*
 * Checks that timings recorded under a name are gathered and written out as one summary line per
 * name. Samples reach the shared manager either directly through RecordTime or from a GProfiler
 * timer, and WriteTimes writes the summaries and then forgets the samples. The manager is shared
 * by the tests of this process, so the fixture empties it before each one; otherwise line counts
 * and totals would depend on test order.
 */
#include "GProfiler.h"

#include "FmTestSandbox.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <thread>

namespace
{
// A file that does not exist gives no lines, so the test without samples accepts both an absent
// and an empty file.
std::vector<std::string> ReadLines(const std::string& path)
{
    std::ifstream in(path);
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line))
        lines.push_back(line);
    return lines;
}

// The text after the time stamp and its tab.
std::string Body(const std::string& line)
{
    const size_t tab = line.find('\t');
    return tab == std::string::npos ? line : line.substr(tab + 1);
}

class GProfilerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The folder must be set first, since the write that empties the manager goes into it.
        folder = FmTestMakeTempFolder("prof");
        // Forget samples left by earlier tests of this process.
        GProfilerManager::GetSharedInstance().WriteTimes(folder + "/scratch.log");
    }
    std::string folder;
};
} // namespace

TEST_F(GProfilerTest, WritesOneSummaryLinePerIdentifierInOrder)
{
    GProfilerManager& manager = GProfilerManager::GetSharedInstance();
    // "Save" is recorded first but expected second, so the lines are ordered by name, not by first
    // use. For "Load" the total is 10 + 20 + 30 = 60 and the mean 60 / 3 = 20.
    ASSERT_EQ(manager.RecordTime("Save", 5.0), 0u);
    ASSERT_EQ(manager.RecordTime("Load", 10.0), 0u);
    ASSERT_EQ(manager.RecordTime("Load", 20.0), 0u);
    ASSERT_EQ(manager.RecordTime("Load", 30.0), 0u);
    // Times are written as whole numbers, so 0.4 appears as '0', yet the sample still counts in
    // NumSamples.
    ASSERT_EQ(manager.RecordTime("Tiny", 0.4), 0u);
    const std::string path = folder + "/profile.log";
    ASSERT_EQ(manager.WriteTimes(path), 0u);
    const std::vector<std::string> lines = ReadLines(path);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].front(), '[');
    EXPECT_EQ(Body(lines[0]),
              "[Profiler] ['Load'] Total='60' Minimum='10' Maximum='30' Mean='20' NumSamples='3'");
    EXPECT_EQ(Body(lines[1]),
              "[Profiler] ['Save'] Total='5' Minimum='5' Maximum='5' Mean='5' NumSamples='1'");
    EXPECT_EQ(Body(lines[2]),
              "[Profiler] ['Tiny'] Total='0' Minimum='0' Maximum='0' Mean='0' NumSamples='1'");

    // The samples were forgotten: a second write adds nothing.
    ASSERT_EQ(manager.WriteTimes(path), 0u);
    EXPECT_EQ(ReadLines(path).size(), 3u);
}

TEST_F(GProfilerTest, WriteWithoutSamplesWritesNothing)
{
    const std::string path = folder + "/empty.log";
    ASSERT_EQ(GProfilerManager::GetSharedInstance().WriteTimes(path), 0u);
    EXPECT_TRUE(ReadLines(path).empty());
}

TEST_F(GProfilerTest, TimersRecordTheirScopeAndStopTwiceRecordsTwice)
{
    {
        // A timer without a name records at the end of its scope under "Unidentified", which the
        // second line below confirms.
        GProfiler unnamed;
    }
    {
        GProfiler timer("Scoped");
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        // StopTimer records one sample and the destructor records another, hence NumSamples='2'
        // below.
        EXPECT_EQ(timer.StopTimer(), 0u);
    }
    const std::string path = folder + "/timers.log";
    ASSERT_EQ(GProfilerManager::GetSharedInstance().WriteTimes(path), 0u);
    const std::vector<std::string> lines = ReadLines(path);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(Body(lines[0]).find("['Scoped']"), std::string::npos);
    EXPECT_NE(Body(lines[0]).find("NumSamples='2'"), std::string::npos);
    const size_t minimum = Body(lines[0]).find("Minimum='");
    ASSERT_NE(minimum, std::string::npos);
    // The 9 skips the characters of "Minimum='", and stoi stops at the closing quote. Both samples
    // include the 30 ms sleep; expecting 29 leaves a little room for rounding.
    EXPECT_GE(std::stoi(Body(lines[0]).substr(minimum + 9)), 29);
    EXPECT_NE(Body(lines[1]).find("['Unidentified']"), std::string::npos);
}

TEST_F(GProfilerTest, RecordsFromManyThreads)
{
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([] {
            // Four threads with 100 samples of 1.0 each must add up to exactly 400. A lost update
            // would lower the total or the count.
            for (int i = 0; i < 100; ++i)
                GProfilerManager::GetSharedInstance().RecordTime("Threaded", 1.0);
        });
    // The threads must be joined before WriteTimes, or late samples would miss the summary.
    for (std::thread& t : threads)
        t.join();
    const std::string path = folder + "/threads.log";
    ASSERT_EQ(GProfilerManager::GetSharedInstance().WriteTimes(path), 0u);
    const std::vector<std::string> lines = ReadLines(path);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("Total='400'"), std::string::npos);
    EXPECT_NE(lines[0].find("NumSamples='400'"), std::string::npos);
}
