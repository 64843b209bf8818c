/*
 * Checks a logger through the text that reaches its appenders and through its level getters. Most
 * tests build an SLoggerFixture, log through its private logger and compare the captured lines,
 * usually after Bodies() has cut off the time stamps, which change from run to run. Others use
 * small appenders that count deletions, record a tag or log again from inside a call. The shared
 * logger lives on between tests, so the test that adds an appender to it must also take that
 * appender away.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <regex>
#include <string>
#include <thread>

#include "GCheck.h"
#include "GKVTree.h"
#include "GLogCapture.h"
#include "GLogger.h"
#include "GValue.h"

namespace
{
// A private logger with one capturing appender.
struct SLoggerFixture
{
    GLogger logger;
    std::shared_ptr<SCapturedLines> sink = std::make_shared<SCapturedLines>();
    // The logger takes over the raw pointer and deletes the appender itself, while the sink stays
    // reachable from the fixture through its shared pointer.
    SLoggerFixture() { logger.SetAppender("capture", new GCaptureAppender(sink)); }
    std::vector<std::string> Bodies()
    {
        // Only the stamp is removed. The line break stays, so expected bodies end in \n.
        std::vector<std::string> bodies;
        for (const std::string& line : sink->Get())
            bodies.push_back(StripTimeStamp(line));
        return bodies;
    }
};

// Logs through the shared logger from inside its own appender.
class GReentrantAppender : public GLogAppender
{
public:
    explicit GReentrantAppender(std::shared_ptr<SCapturedLines> sink) : mSink(std::move(sink)) {}
    // Both nested calls come before the sink's mutex is taken. std::mutex is not recursive, so a
    // nested line that did get back here would otherwise meet a lock its own thread already holds.
    void Log(const std::string& line) override
    {
        GLogger::GetSharedInstance().LogError("Inner", "nested %d", 1);
        // Log returns void, so the check sits in a lambda of its own that returns a TUInt32.
        auto failingCheck = []() -> TUInt32 {
            CHK_COND(GLogger::kLoggingLevel_Error, "Inner", true, 0x01000000u);
            return 0;
        };
        failingCheck();
        std::lock_guard<std::mutex> guard(mSink->lock);
        mSink->lines.push_back(line);
    }

private:
    std::shared_ptr<SCapturedLines> mSink;
};

// Counts destructions in an int owned by the test. It is held by reference, so the int must
// outlive every appender, including those the logger deletes in its own destructor.
class GCountingAppender : public GLogAppender
{
public:
    explicit GCountingAppender(int& deletions) : mDeletions(deletions) {}
    ~GCountingAppender() override { ++mDeletions; }
    void Log(const std::string&) override {}

private:
    int& mDeletions;
};
} // namespace

TEST(GLoggerTest, LineCarriesTimeStampIdentifierAndLevel)
{
    SLoggerFixture f;
    f.logger.LogError("Miscellaneous", "value %d of %s", 42, "x");
    f.logger.LogString("plain %s", "text");
    const auto lines = f.sink->Get();
    // An ASSERT rather than an EXPECT, because the lines are indexed below and a short vector
    // would be read past its end.
    ASSERT_EQ(lines.size(), 2u);
    // regex_match must cover the whole string, so this fixes the tabs between the fields, the
    // three millisecond digits, the closing Z and the single line break at the end.
    const std::regex leveled(
        R"(\[\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z\]\t\[Miscellaneous\]\t\[Error\]\tvalue 42 of x\n)");
    EXPECT_TRUE(std::regex_match(lines[0], leveled)) << lines[0];
    // LogString writes neither identifier nor level: the message follows the stamp directly.
    const std::regex plain(R"(\[\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z\]\tplain text\n)");
    EXPECT_TRUE(std::regex_match(lines[1], plain)) << lines[1];
}

TEST(GLoggerTest, FreshLoggerWritesErrorAndWarningOnly)
{
    SLoggerFixture f;
    f.logger.LogError("A", "e");
    f.logger.LogWarning("A", "w");
    f.logger.LogInfo("A", "i");
    f.logger.LogDebug("A", "d");
    // None and Invalid are settings, not levels a message can have, so a message logged at either
    // one is dropped.
    f.logger.Log("A", GLogger::kLoggingLevel_None, "n");
    f.logger.Log("A", GLogger::kLoggingLevel_Invalid, "x");
    EXPECT_EQ(f.Bodies(), (std::vector<std::string>{"[A]\t[Error]\te\n", "[A]\t[Warning]\tw\n"}));
}

// The level is looked up without regard to case, but the line shows the identifier as the call
// spelled it. The IPC line is missing because that identifier has no level of its own and falls
// back to the default, which stops Debug.
TEST(GLoggerTest, IdentifierLevelsIgnoreCaseAndLinesKeepCallersSpelling)
{
    SLoggerFixture f;
    f.logger.SetLoggingLevelForIdentifier("Database", GLogger::kLoggingLevel_Debug);
    f.logger.LogDebug("Database", "1");
    f.logger.LogDebug("DATABASE", "2");
    f.logger.LogDebug("database", "3");
    f.logger.LogDebug("IPC", "4");
    EXPECT_EQ(f.Bodies(), (std::vector<std::string>{"[Database]\t[Debug]\t1\n", "[DATABASE]\t[Debug]\t2\n",
                                                    "[database]\t[Debug]\t3\n"}));
    EXPECT_EQ(f.logger.GetLoggingLevelForIdentifier("dAtAbAsE"), GLogger::kLoggingLevel_Debug);
}

// An identifier's own level wins over the default in both directions: Own still writes Info under
// a default of None, and Broken, set to Invalid, loses even its errors.
TEST(GLoggerTest, DefaultNoneSilencesAllButOwnLevels)
{
    SLoggerFixture f;
    f.logger.SetDefaultLoggingLevel(GLogger::kLoggingLevel_None);
    f.logger.SetLoggingLevelForIdentifier("Own", GLogger::kLoggingLevel_Info);
    f.logger.SetLoggingLevelForIdentifier("Broken", GLogger::kLoggingLevel_Invalid);
    f.logger.LogError("Other", "no");
    f.logger.LogInfo("Own", "yes");
    f.logger.LogError("Broken", "no");
    EXPECT_EQ(f.Bodies(), (std::vector<std::string>{"[Own]\t[Info]\tyes\n"}));
    EXPECT_FALSE(f.logger.ShouldLog("Other", GLogger::kLoggingLevel_Error));
    EXPECT_TRUE(f.logger.ShouldLog("Own", GLogger::kLoggingLevel_Info));
    // A message of level None is refused even for an identifier that has a working level.
    EXPECT_FALSE(f.logger.ShouldLog("Own", GLogger::kLoggingLevel_None));

    // The reset clears the identifiers' own levels as well as the default, so Own reports the
    // fresh default of Warning and no longer Info.
    f.logger.ResetAllLoggingLevels();
    EXPECT_EQ(f.logger.GetDefaultLoggingLevel(), GLogger::kLoggingLevel_Warning);
    EXPECT_EQ(f.logger.GetLoggingLevelForIdentifier("Own"), GLogger::kLoggingLevel_Warning);
}

// The level check skips its lock while no identifier is set high enough;
// it must follow every change, down as well as up.
TEST(GLoggerTest, LevelChecksFollowRaisedAndLoweredLevels)
{
    SLoggerFixture f;
    EXPECT_FALSE(f.logger.ShouldLog("IPC", GLogger::kLoggingLevel_Debug));
    // Set as ipc and asked for as IPC, so the check has to ignore case too.
    f.logger.SetLoggingLevelForIdentifier("ipc", GLogger::kLoggingLevel_Debug);
    EXPECT_TRUE(f.logger.ShouldLog("IPC", GLogger::kLoggingLevel_Debug));
    // One raised identifier must not open the level for others: Database still follows the
    // default.
    EXPECT_FALSE(f.logger.ShouldLog("Database", GLogger::kLoggingLevel_Debug));
    // An own level may also lie below the default. IPC now refuses Warning, while Other, on the
    // default, still passes it.
    f.logger.SetLoggingLevelForIdentifier("IPC", GLogger::kLoggingLevel_Error);
    EXPECT_FALSE(f.logger.ShouldLog("IPC", GLogger::kLoggingLevel_Debug));
    EXPECT_FALSE(f.logger.ShouldLog("IPC", GLogger::kLoggingLevel_Warning));
    EXPECT_TRUE(f.logger.ShouldLog("Other", GLogger::kLoggingLevel_Warning));

    GKVTree tree;
    tree.SetValueForKey(GValue(std::string("Info")), "Database");
    // Loading a tree is a second way to raise a level, and the reset below a second way to lower
    // it. The quick check has to notice both.
    f.logger.SetLoggingLevelsFromKVTree(tree);
    EXPECT_TRUE(f.logger.ShouldLog("database", GLogger::kLoggingLevel_Info));
    f.logger.ResetAllLoggingLevels();
    EXPECT_FALSE(f.logger.ShouldLog("Database", GLogger::kLoggingLevel_Info));
    EXPECT_TRUE(f.logger.ShouldLog("Database", GLogger::kLoggingLevel_Warning));
}

TEST(GLoggerTest, LevelWordsAndNames)
{
    struct SCase
    {
        const char* word;
        GLogger::LoggingLevel level;
    };
    // Words match in any case, and warn is accepted beside warning. An unknown word such as
    // verbose gives Invalid rather than some usable level.
    const SCase cases[] = {{"warn", GLogger::kLoggingLevel_Warning},    {"WARNING", GLogger::kLoggingLevel_Warning},
                           {"Warning", GLogger::kLoggingLevel_Warning}, {"debug", GLogger::kLoggingLevel_Debug},
                           {"none", GLogger::kLoggingLevel_None},       {"ERROR", GLogger::kLoggingLevel_Error},
                           {"Info", GLogger::kLoggingLevel_Info},       {"verbose", GLogger::kLoggingLevel_Invalid},
                           {"", GLogger::kLoggingLevel_Invalid}};
    for (const SCase& c : cases)
        EXPECT_EQ(GLogger::StringToLevel(c.word), c.level) << c.word;
    EXPECT_EQ(GLogger::LevelToString(GLogger::kLoggingLevel_Info), "Info");
    EXPECT_EQ(GLogger::LevelToString(static_cast<GLogger::LoggingLevel>(7)), "");
    EXPECT_EQ(GLogger::LevelToString(GLogger::kLoggingLevel_Invalid), "");
}

TEST(GLoggerTest, LevelsFromTreeSkipNonStringsAndUnknownWords)
{
    SLoggerFixture f;
    // Set before the load, to show that an entry the load skips leaves the earlier level in place
    // instead of clearing it.
    f.logger.SetLoggingLevelForIdentifier("Checksum", GLogger::kLoggingLevel_Info);
    GKVTree tree;
    // The key default sets the logger's default level. The other keys are taken as identifiers.
    tree.SetValueForKey(GValue(std::string("Error")), "default");
    tree.SetValueForKey(GValue(std::string("debug")), "IPC");
    tree.SetValueForKey(GValue(static_cast<TUInt32>(3)), "Checksum");
    // An unknown word sets nothing, so HTTP later reports the new default, Error, and not Invalid.
    tree.SetValueForKey(GValue(std::string("verbose")), "HTTP");
    f.logger.SetLoggingLevelsFromKVTree(tree);
    EXPECT_EQ(f.logger.GetDefaultLoggingLevel(), GLogger::kLoggingLevel_Error);
    EXPECT_EQ(f.logger.GetLoggingLevelForIdentifier("ipc"), GLogger::kLoggingLevel_Debug);
    EXPECT_EQ(f.logger.GetLoggingLevelForIdentifier("Checksum"), GLogger::kLoggingLevel_Info);
    EXPECT_EQ(f.logger.GetLoggingLevelForIdentifier("HTTP"), GLogger::kLoggingLevel_Error);
}

TEST(GLoggerTest, LongMessagesAreWrittenWhole)
{
    SLoggerFixture f;
    // Each size writes two lines, eight in all. Index 4 is therefore the LogString line of the
    // third size, 300, and index 7 the LogError line of the last, 5000. The bar after the message
    // shows that the end was not cut off.
    for (size_t size : {255u, 256u, 300u, 5000u})
    {
        const std::string message(size, 'm');
        f.logger.LogString("%s", message.c_str());
        f.logger.LogError("Long", "%s|", message.c_str());
    }
    const auto bodies = f.Bodies();
    ASSERT_EQ(bodies.size(), 8u);
    EXPECT_EQ(bodies[4], std::string(300, 'm') + "\n");
    EXPECT_EQ(bodies[7], "[Long]\t[Error]\t" + std::string(5000, 'm') + "|\n");
}

TEST(GLoggerTest, PercentSignsInIdentifierAreLiteral)
{
    SLoggerFixture f;
    f.logger.SetDefaultLoggingLevel(GLogger::kLoggingLevel_Debug);
    // Only the second argument is a format. Were the identifier used as one too, its %s would take
    // an argument meant for the message and its %n would write through a pointer that was never
    // passed.
    f.logger.LogError("%s%n", "%s", "safe");
    EXPECT_EQ(f.Bodies(), (std::vector<std::string>{"[%s%n]\t[Error]\tsafe\n"}));
}

TEST(GLoggerTest, LogFromInsideAnAppenderIsDroppedWithoutDeadlock)
{
    auto sink = std::make_shared<SCapturedLines>();
    GLogger& shared = GLogger::GetSharedInstance();
    shared.SetAppender("reentrant", new GReentrantAppender(sink));
    shared.LogError("Outer", "outer");
    // The shared logger outlives this test, so the appender has to go, or it would also handle
    // lines logged by later tests.
    shared.SetAppender("reentrant", nullptr);
    const auto lines = sink->Get();
    // One line means that neither nested call came back to the appender, since each delivery would
    // have added a line to the sink.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(StripTimeStamp(lines[0]), "[Outer]\t[Error]\touter\n");
}

TEST(GLoggerTest, AppendersAreOwnedReplacedAndRemoved)
{
    int deletions = 0;
    {
        GLogger logger;
        // Removing an identifier that was never set is allowed and changes nothing.
        logger.SetAppender("a", nullptr);
        EXPECT_EQ(logger.GetAppender("a"), nullptr);
        GCountingAppender* first = new GCountingAppender(deletions);
        logger.SetAppender("a", first);
        EXPECT_EQ(logger.GetAppender("a"), first);
        // Setting the appender that is already there must not delete it, or the logger would keep
        // a dangling pointer.
        logger.SetAppender("a", first);
        EXPECT_EQ(deletions, 0);
        // Replacing deletes the old appender (1), setting null deletes the new one (2), and
        // RemoveAllAppenders deletes b and c (4).
        logger.SetAppender("a", new GCountingAppender(deletions));
        EXPECT_EQ(deletions, 1);
        logger.SetAppender("a", nullptr);
        EXPECT_EQ(deletions, 2);
        EXPECT_EQ(logger.GetAppender("a"), nullptr);
        logger.SetAppender("b", new GCountingAppender(deletions));
        logger.SetAppender("c", new GCountingAppender(deletions));
        logger.RemoveAllAppenders();
        EXPECT_EQ(deletions, 4);
        // Left in place on purpose: the logger's destructor deletes it at the end of the block,
        // which makes the fifth deletion.
        logger.SetAppender("d", new GCountingAppender(deletions));
    }
    EXPECT_EQ(deletions, 5);
}

TEST(GLoggerTest, AppendersRunInIdentifierOrder)
{
    GLogger logger;
    auto sink = std::make_shared<SCapturedLines>();
    // A local class cannot use the test's local variables, so the sink and tag are handed over as
    // fields. Log records the tag instead of the line, which leaves the order of the calls in the
    // sink.
    struct STagAppender : GLogAppender
    {
        std::shared_ptr<SCapturedLines> sink;
        std::string tag;
        void Log(const std::string&) override
        {
            std::lock_guard<std::mutex> guard(sink->lock);
            sink->lines.push_back(tag);
        }
    };
    // Registered out of order, so the expected result can't come from the order of registration.
    // These tags sort alike with or without regard to case, so the test does not settle which rule
    // applies.
    for (const char* tag : {"zeta", "Alpha", "beta"})
    {
        STagAppender* appender = new STagAppender();
        appender->sink = sink;
        appender->tag = tag;
        logger.SetAppender(tag, appender);
    }
    logger.LogError("X", "x");
    EXPECT_EQ(sink->Get(), (std::vector<std::string>{"Alpha", "beta", "zeta"}));
}

TEST(GLoggerTest, ConcurrentLinesAreWrittenWhole)
{
    SLoggerFixture f;
    std::vector<std::thread> threads;
    // The fixture is shared by reference and t is copied, since the loop goes on changing it. All
    // threads are joined before the lines are read.
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&f, t]() {
            for (int i = 0; i < 200; ++i)
                f.logger.LogError("T", "thread %d line %d", t, i);
        });
    for (std::thread& thread : threads)
        thread.join();
    const auto bodies = f.Bodies();
    ASSERT_EQ(bodies.size(), 1600u);
    // 8 threads of 200 lines give 1600 bodies. Pieces of two lines mixed together would fail this
    // pattern, while the order between threads is left open.
    const std::regex whole(R"(\[T\]\t\[Error\]\tthread \d line \d+\n)");
    for (const std::string& body : bodies)
        ASSERT_TRUE(std::regex_match(body, whole)) << body;
}

TEST(GLoggerTest, SharedInstanceIsOneObject)
{
    EXPECT_EQ(&GLogger::GetSharedInstance(), &GLogger::GetSharedInstance());
    EXPECT_EQ(GLogger::GetSharedInstance().GetDefaultLoggingIdentifier(), "default");
    EXPECT_EQ(GLogger::GetDefaultAppenderIdentifier(), "default");
}

TEST(GLoggerTest, DefaultAppenderWritesLinesToStandardOutput)
{
    GLogger logger;
    logger.OSRegisterDefaultAppender();
    // dynamic_cast gives null for a missing appender as well as for one of another type, so this
    // covers both.
    ASSERT_NE(dynamic_cast<GStdOutLogAppender*>(logger.GetAppender(GLogger::GetDefaultAppenderIdentifier())),
              nullptr);
    testing::internal::CaptureStdout();
    logger.LogError("Out", "to %s", "stdout");
    // Pushes out what stdio still buffers, so the line is in the capture when it ends.
    std::fflush(stdout);
    const std::string output = testing::internal::GetCapturedStdout();
    // A stamp such as 2026-01-01T00:00:00.000Z has exactly 24 characters.
    const std::regex line(R"(\[[0-9T:.Z-]{24}\]\t\[Out\]\t\[Error\]\tto stdout\n)");
    EXPECT_TRUE(std::regex_match(output, line)) << output;
}
