/*
 * Checks a log appender that writes lines to a file and rolls it over into numbered backups once
 * the next line would take it past a byte limit. Most tests construct it with a path, a limit and
 * a number of backups, log lines of known length and then compare the files on disk byte for byte.
 * The byte sums decide when a roll-over is due, so the lengths and limits in a test belong
 * together. The rest covers files that cannot be opened, a rename that fails, and the way from
 * GLogger through the appender to the file.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>

#include "FmTestSandbox.h"
#include "GFileLogAppender.h"
#include "GFileSystemSpec.h"
#include "GLogger.h"

namespace
{
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool Exists(const std::string& path)
{
    struct stat s;
    return stat(path.c_str(), &s) == 0;
}

// A 60-byte line whose text names it.
std::string Line60(int n)
{
    // 59 characters and the newline make 60 bytes. With a limit of 100 one line fits and a second,
    // at 120, does not, so each further line forces a roll-over.
    std::string line = "line " + std::to_string(n) + " ";
    line.resize(59, '.');
    return line + "\n";
}
} // namespace

TEST(GFileLogAppenderTest, NumberedNamesGoBeforeTheLastDot)
{
    struct SCase
    {
        const char* name;
        TUInt32 k;
        const char* numbered;
    };
    // With two dots only the last one counts, and a name without a dot gets the number at its end.
    const SCase cases[] = {{"debug.log", 1, "debug1.log"},
                           {"debug.log", 12, "debug12.log"},
                           {"notes", 1, "notes1"},
                           {"a.b.log", 2, "a.b2.log"}};
    for (const SCase& c : cases)
    {
        GFileSystemSpec spec(std::string("/tmp/folder/") + c.name);
        EXPECT_EQ(GFileLogAppender::GetNumberedFileSpec(spec, c.k).GetFullPath(),
                  std::string("/tmp/folder/") + c.numbered);
    }
}

TEST(GFileLogAppenderTest, RollsOverIntoFiveBackupsOldestFirstOut)
{
    const std::string folder = FmTestMakeTempFolder("roll");
    const std::string log = folder + "/debug.log";
    {
        // The block ends the appender's life before the files are read. Eight lines cause seven
        // roll-overs.
        GFileLogAppender appender(GFileSystemSpec(log), 100, 5);
        for (int n = 1; n <= 8; ++n)
            appender.Log(Line60(n));
    }
    EXPECT_EQ(ReadFile(log), Line60(8));
    for (int k = 1; k <= 5; ++k)
        EXPECT_EQ(ReadFile(folder + "/debug" + std::to_string(k) + ".log"), Line60(8 - k)) << k;
    EXPECT_FALSE(Exists(folder + "/debug6.log"));
    // The log is readable and writable by its owner alone, also after it was created anew by a
    // roll-over.
    struct stat s;
    ASSERT_EQ(stat(log.c_str(), &s), 0);
    EXPECT_EQ(s.st_mode & 0777, 0600u);
}

TEST(GFileLogAppenderTest, WithoutBackupsTheFileIsEmptiedAtRollOver)
{
    const std::string folder = FmTestMakeTempFolder("nobackup");
    const std::string log = folder + "/plain.log";
    GFileLogAppender appender(GFileSystemSpec(log), 100, 0);
    appender.Log(Line60(1));
    appender.Log(Line60(2));
    appender.Log("");
    EXPECT_EQ(ReadFile(log), Line60(2));
    EXPECT_FALSE(Exists(folder + "/plain1.log"));
}

TEST(GFileLogAppenderTest, ExistingLogIsContinuedAndCounted)
{
    const std::string folder = FmTestMakeTempFolder("existing");
    const std::string log = folder + "/app.log";
    std::ofstream(log) << std::string(90, 'x');
    GFileLogAppender appender(GFileSystemSpec(log), 100, 2);
    appender.Log("0123456789"); // 90 + 10 fits exactly
    EXPECT_EQ(ReadFile(log), std::string(90, 'x') + "0123456789");
    // The file stands at exactly 100 bytes, so a single byte more moves all of it to app1.log.
    appender.Log("y");
    EXPECT_EQ(ReadFile(log), "y");
    EXPECT_EQ(ReadFile(folder + "/app1.log"), std::string(90, 'x') + "0123456789");
}

TEST(GFileLogAppenderTest, LineLongerThanLimitGoesWholeIntoEmptyFile)
{
    const std::string folder = FmTestMakeTempFolder("long");
    const std::string log = folder + "/big.log";
    GFileLogAppender appender(GFileSystemSpec(log), 10, 1);
    const std::string longLine(50, 'L');
    // 50 bytes exceed the limit of 10, but rolling over an empty file would gain nothing, so the
    // line is written whole. The next 6 bytes then find a file past its limit and move it to the
    // backup.
    appender.Log(longLine);
    EXPECT_EQ(ReadFile(log), longLine);
    appender.Log("short\n");
    EXPECT_EQ(ReadFile(log), "short\n");
    EXPECT_EQ(ReadFile(folder + "/big1.log"), longLine);
}

TEST(GFileLogAppenderTest, UnopenableFileLosesLinesUntilItCanBeOpened)
{
    const std::string folder = FmTestMakeTempFolder("later") + "/missing";
    const std::string log = folder + "/late.log";
    GFileLogAppender appender(GFileSystemSpec(log), 1000, 1);
    // The folder does not exist yet, so the open fails. The line is not kept for later: once the
    // folder is there, the file starts with "kept".
    appender.Log("lost\n");
    EXPECT_NE(appender.PrepareForBytes(5), 0u);
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    appender.Log("kept\n");
    EXPECT_EQ(ReadFile(log), "kept\n");
}

TEST(GFileLogAppenderTest, FailedRollOverRenameKeepsTheCurrentLog)
{
    const std::string folder = FmTestMakeTempFolder("stuck");
    const std::string log = folder + "/stuck.log";
    // A non-empty folder where the first backup should go: the rename fails.
    const std::string blocker = folder + "/stuck1.log";
    ASSERT_EQ(mkdir(blocker.c_str(), 0700), 0);
    std::ofstream(blocker + "/inside") << "x";
    GFileLogAppender appender(GFileSystemSpec(log), 100, 1);
    appender.Log(Line60(1));
    appender.Log(Line60(2));
    EXPECT_EQ(ReadFile(log), Line60(1) + Line60(2));
}

TEST(GFileLogAppenderTest, LoggerWritesThroughFileAppender)
{
    const std::string folder = FmTestMakeTempFolder("logger");
    const std::string log = folder + "/via.log";
    {
        // The logger is gone before the file is read, so the check does not hang on when its
        // output reaches the disk.
        GLogger logger;
        logger.SetAppender("file", new GFileLogAppender(GFileSystemSpec(log), 1 << 20, 5));
        logger.LogWarning("Logger", "to %s", "file");
    }
    const std::string text = ReadFile(log);
    // Only the tail of the line is compared; what stands before the first closing bracket is left
    // open.
    EXPECT_NE(text.find("]\t[Logger]\t[Warning]\tto file\n"), std::string::npos) << text;
}

// A FIFO at the log's name: the open returns at once, refused, and the
// lines are lost instead of the logging thread waiting for a reader.
TEST(GFileLogAppenderTest, AFifoAtTheLogsNameIsRefusedWithoutWaiting)
{
    const std::string log = FmTestMakeTempFolder("fifo") + "/debug.log";
    ASSERT_EQ(0, ::mkfifo(log.c_str(), 0600));
    GFileLogAppender appender(GFileSystemSpec(log), 100, 1);
    // Asking for room for 0 bytes tries the open without writing a line. The return value says
    // that it failed, and GetOpenErrno says why.
    EXPECT_NE(0u, appender.PrepareForBytes(0));
    EXPECT_EQ(ENOTSUP, appender.GetOpenErrno());
    appender.Log(Line60(1));
    struct stat s;
    // lstat looks at the name itself: the FIFO must still be there, neither replaced by a regular
    // file nor moved to a backup.
    ASSERT_EQ(0, ::lstat(log.c_str(), &s));
    EXPECT_TRUE(S_ISFIFO(s.st_mode));
}
