#include "FmFaultInjection.h"
#include "FmKillChild.h"
#include "FmTestSandbox.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace
{
int OpenNew(const std::string& path)
{
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
}
} // namespace

TEST(FmFaultInjectionTest, FailsOnlyTheNthMatchingCallBelowTheFolder)
{
    const std::string inside = FmTestMakeTempFolder("in");
    const std::string outside = FmTestMakeTempFolder("out");
    const int a = OpenNew(inside + "/a");
    const int b = OpenNew(outside + "/b");
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    {
        FmScopedFault fault(kFmFaultWrite, 2, ENOSPC, inside);
        EXPECT_EQ(1, ::write(b, "x", 1)); // outside: not counted
        EXPECT_EQ(1, ::write(a, "x", 1));
        errno = 0;
        EXPECT_EQ(-1, ::write(a, "y", 1));
        EXPECT_EQ(ENOSPC, errno);
        EXPECT_TRUE(FmFaultFired());
        EXPECT_EQ(1, ::write(a, "z", 1)); // one fault only
        EXPECT_EQ(0, ::fsync(a));         // not a kind that was armed
    }
    EXPECT_EQ(1, ::write(a, "w", 1));
    ::close(a);
    ::close(b);

    FmFaultArm(kFmFaultAll, 0, EIO, inside);
    ASSERT_EQ(0, std::rename((inside + "/a").c_str(), (inside + "/c").c_str()));
    EXPECT_EQ(1u, FmFaultDisarm());
}

TEST(FmFaultInjectionTest, CoversStreamsAndRenames)
{
    const std::string folder = FmTestMakeTempFolder("io");
    FILE* file = std::fopen((folder + "/f").c_str(), "w");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(3u, std::fwrite("abc", 1, 3, file));
    {
        FmScopedFault fault(kFmFaultWrite, 1, EIO, folder);
        errno = 0;
        EXPECT_EQ(EOF, std::fclose(file)); // closed all the same
        EXPECT_EQ(EIO, errno);
    }
    {
        FmScopedFault fault(kFmFaultRename, 1, EIO, folder);
        EXPECT_NE(0, std::rename((folder + "/f").c_str(), (folder + "/g").c_str()));
    }
    EXPECT_EQ(0, ::access((folder + "/f").c_str(), F_OK));
}

// The child half of KillsAChildAtARandomMoment.
TEST(FmKillChildTest, DISABLED_WaitsToBeKilled)
{
    FmChildReady();
    std::this_thread::sleep_for(std::chrono::seconds(20));
}

TEST(FmKillChildTest, KillsAChildAtARandomMoment)
{
    std::mt19937 rng(7);
    const FmChildOutcome outcome = FmRunChildAndKill("FmKillChildTest.DISABLED_WaitsToBeKilled", {}, 2000, rng);
    EXPECT_TRUE(outcome.bReady);
    EXPECT_TRUE(outcome.bKilled);
}

TEST(FmKillChildTest, RoundsComeFromTheEnvironmentWhenSet)
{
    const char* saved = std::getenv("FM_KILL_ROUNDS");
    const std::string kept = saved != nullptr ? saved : "";
    ASSERT_EQ(0, ::setenv("FM_KILL_ROUNDS", "250", 1));
    EXPECT_EQ(250u, FmKillRounds(3));
    ASSERT_EQ(0, ::unsetenv("FM_KILL_ROUNDS"));
    EXPECT_EQ(3u, FmKillRounds(3));
    if (saved != nullptr)
        ::setenv("FM_KILL_ROUNDS", kept.c_str(), 1);
}
