// The trace log: nothing is written until it is started, then indented
// lines in the logs folder; long messages are cut, not overflowed.

#include <gtest/gtest.h>
#include <unistd.h>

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
    EXPECT_EQ("during 2\n", ReadWholeFile(path));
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
