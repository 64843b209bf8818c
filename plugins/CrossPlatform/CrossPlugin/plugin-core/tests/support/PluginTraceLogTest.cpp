// The trace log: nothing is written until it is started, then indented
// lines in the logs folder; long messages are cut, not overflowed.

#include <gtest/gtest.h>
#include <time.h>
#include <unistd.h>

#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "PluginCoreTestSupport.h"
#include "PluginTraceLog.h"

TEST(PluginTraceLog, WritesNothingUntilStartedAndNothingAfterStop)
{
    StopLogging();
    const std::string path = PluginCoreLogsFolder() + "/quiet.log";
    InitLogging("quiet.log");
    OutputIndentedAndFormattedString(0, "before %d", 1);
    EXPECT_EQ("", ReadWholeFile(path));
    StartLogging();
    OutputIndentedAndFormattedString(0, "during %d", 2);
    StopLogging();
    OutputIndentedAndFormattedString(0, "after %d", 3);
    EXPECT_EQ("during 2\n", WithoutTimeStamps(ReadWholeFile(path)));
}

// Each line begins with its UTC time to the millisecond, read from the
// clock as it is written: lines of the host and of the agent can be set side
// by side.
TEST(PluginTraceLog, EachLineBeginsWithItsUTCTime)
{
    ScopedTraceCapture trace("stamps.log");
    // The clock the lines are stamped from: time() reads a coarser one that
    // can still show the second before.
    const auto now = []
    {
        timespec clock{};
        clock_gettime(CLOCK_REALTIME, &clock);
        return clock.tv_sec;
    };
    const time_t before = now();
    OutputIndentedAndFormattedString(1, "Entering %s", "Outer");
    OutputIndentedAndFormattedString(-1, "Exiting %s", "Outer");
    const time_t after = now();
    std::istringstream lines(trace.RawText());
    std::string line;
    int count = 0;
    while (std::getline(lines, line))
    {
        ++count;
        ASSERT_GT(line.size(), 25u) << line;
        EXPECT_EQ('Z', line[23]) << line;
        EXPECT_EQ(' ', line[24]) << line;
        tm parts{};
        ASSERT_NE(nullptr, strptime(line.substr(0, 19).c_str(), "%Y-%m-%dT%H:%M:%S", &parts)) << line;
        const time_t stamped = timegm(&parts);
        EXPECT_LE(before, stamped) << line;
        EXPECT_GE(after, stamped) << line;
    }
    EXPECT_EQ(2, count);
    EXPECT_EQ("Entering Outer\nExiting Outer\n", trace.Text());
}

TEST(PluginTraceLog, IndentsTwoBlanksPerLevel)
{
    ScopedTraceCapture trace("levels.log");
    OutputIndentedAndFormattedString(1, "Entering %s()", "Startup");
    OutputIndentedAndFormattedString(1, "Entering %s", "Inner");
    OutputIndentedAndFormattedString(0, "decision %d", 7);
    OutputIndentedAndFormattedString(-1, "Exiting %s", "Inner");
    OutputIndentedAndFormattedString(-1, "Exiting %s()", "Startup");
    EXPECT_EQ("Entering Startup()\n  Entering Inner\n    decision 7\n  Exiting Inner\nExiting Startup()\n",
              trace.Text());
}

// The hot-path form writes the same lines while the log is on, and while it
// is off moves the level exactly as the full call does, so that lines written
// once it is on stand where they would have.
TEST(PluginTraceLog, TheHotPathFormWritesTheSameLinesAndMovesTheLevelWhileOff)
{
    struct SStep
    {
        int levelChange;
        const char* text;
    };
    const std::vector<SStep> steps = {
        {1, "Entering A"}, {1, "Entering B"}, {0, "in B"}, {-1, "Exiting B"}, {1, "Entering C"}};
    auto run = [&](bool hotPath)
    {
        for (const SStep& step : steps)
        {
            if (hotPath)
                PLUGIN_TRACE(step.levelChange, "%s %d", step.text, step.levelChange);
            else
                OutputIndentedAndFormattedString(step.levelChange, "%s %d", step.text, step.levelChange);
        }
    };
    std::string written[2];
    for (int hotPath = 0; hotPath < 2; ++hotPath)
    {
        ScopedTraceCapture trace(hotPath ? "hot.log" : "full.log");
        run(hotPath != 0);
        OutputIndentedAndFormattedString(-1, "Exiting C");
        OutputIndentedAndFormattedString(-1, "Exiting A");
        written[hotPath] = trace.Text();
    }
    EXPECT_EQ("Entering A 1\n  Entering B 1\n    in B 0\n  Exiting B -1\n  Entering C 1\n  Exiting C\nExiting A\n",
              written[0]);
    EXPECT_EQ(written[0], written[1]);

    // Off: nothing written, the level moved by the same steps (+2).
    for (int hotPath = 0; hotPath < 2; ++hotPath)
    {
        StopLogging();
        run(hotPath != 0);
        ScopedTraceCapture trace(hotPath ? "hot-after.log" : "full-after.log");
        OutputIndentedAndFormattedString(0, "here");
        OutputIndentedAndFormattedString(-2, "back");
        EXPECT_EQ("    here\nback\n", trace.Text()) << (hotPath ? "hot path" : "full call");
    }
}

TEST(PluginTraceLog, CutsLongMessagesAt8191Bytes)
{
    ScopedTraceCapture trace("long.log");
    const std::string text(20000, 'x');
    EXPECT_EQ(20000, OutputIndentedAndFormattedString(0, "%s", text.c_str()));
    EXPECT_EQ(std::string(8191, 'x') + "\n", trace.Text());
}

TEST(PluginTraceLog, InitLoggingTakesOnlyAFileName)
{
    StopLogging();
    InitLogging("../escape.log");
    StartLogging();
    OutputIndentedAndFormattedString(0, "where");
    StopLogging();
    EXPECT_NE(0, access((PluginCoreLogsFolder() + "/../escape.log").c_str(), F_OK));
}

TEST(PluginTraceLog, LinesOfManyThreadsStayWhole)
{
    ScopedTraceCapture trace("threads.log");
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back(
            [t]
            {
                for (int i = 0; i < 500; ++i)
                    OutputIndentedAndFormattedString(0, "thread %d line %d %s", t, i,
                                                     std::string(100, 'a' + t).c_str());
            });
    for (auto& thread : threads)
        thread.join();
    std::istringstream lines(trace.Text());
    std::string line;
    int count = 0;
    while (std::getline(lines, line))
    {
        ++count;
        const size_t tail = line.rfind(' ');
        ASSERT_NE(std::string::npos, tail) << line;
        EXPECT_EQ(100u, line.size() - tail - 1) << line;
    }
    EXPECT_EQ(8 * 500, count);
}

TEST(PluginTraceLog, DebugStringsEndInOneLineFeed)
{
    const struct
    {
        std::string text;
        std::string printed;
    } cases[] = {
        {"", "\n"},
        {"plain", "plain\n"},
        {"ended\n", "ended\n"},
        {std::string(8189, 'y'), std::string(8189, 'y') + "\n"},
        {std::string(8190, 'z'), std::string(8190, 'z')},
        {std::string(9000, 'w'), std::string(8191, 'w')},
    };
    for (const auto& c : cases)
    {
        testing::internal::CaptureStdout();
        OutputFormattedDebugString("%s", c.text.c_str());
        EXPECT_EQ(c.printed, testing::internal::GetCapturedStdout()) << c.text.size();
    }
}
