/*
 * Checks the value that stands for the state of a file on disk, made of device, inode, size and
 * modification time to the nanosecond. The tests set modification times with utimensat instead of
 * waiting, so the results do not depend on the speed of the machine. One test compares identities
 * taken before and after a change, and the other two ask whether the recorded time is recent or
 * lies within a span. A missing file has an identity of its own, which equals that of another
 * missing file and is neither recent nor within a span.
 */
#include "GFileIdentity.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "FmTestSandbox.h"

namespace
{

// Truncates and rewrites in place, so an existing file keeps its inode and only its size and times
// can give the change away.
void Write(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

void SetTime(const std::string& path, const timespec& time)
{
    // utimensat takes the access time first and the modification time second; both get the same
    // value.
    const timespec times[2] = {time, time};
    ASSERT_EQ(0, ::utimensat(AT_FDCWD, path.c_str(), times, 0)) << path;
}

timespec Before(const timespec& now, long long nanoseconds)
{
    // Works in whole nanoseconds so that the borrow from the seconds comes by itself: {2000000000,
    // 300000000} less 50000000 gives {2000000000, 250000000}. The total is about 2e18 and fits in
    // 64 bits.
    const long long total = static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec - nanoseconds;
    return timespec{static_cast<time_t>(total / 1000000000LL), static_cast<long>(total % 1000000000LL)};
}

}  // namespace

TEST(GFileIdentityTest, EachKindOfChangeGivesAnotherIdentityAndNoChangeTheSame)
{
    const std::string folder = FmTestMakeTempFolder("identity");
    const std::string path = folder + "/file";
    const timespec old = {1000000, 500};
    Write(path, "four");
    SetTime(path, old);
    const GFileIdentity first = GFileIdentity::Of(path);
    ASSERT_TRUE(first.exists);
    EXPECT_EQ(first, GFileIdentity::Of(path));
    // The nanoseconds are printed as a plain number without leading zeros, so 500 appears as
    // ".500".
    EXPECT_EQ(std::to_string(first.device) + ":" + std::to_string(first.inode) + ":4:1000000.500", first.ToString());

    const struct
    {
        // A null function marks the one change that must stay unnoticed; the loop handles it
        // apart.
        const char* change;
        void (*apply)(const std::string& path, const timespec& old);
    } changes[] = {
        {"written, same size and time restored", nullptr},
        {"written longer, time restored",
         [](const std::string& p, const timespec& t)
         {
             Write(p, "fives");
             SetTime(p, t);
         }},
        {"time touched",
         [](const std::string& p, const timespec&) {
             // One nanosecond later than the old time, so the file system must store times that
             // finely.
             SetTime(p, timespec{1000000, 501});
         }},
        {"replaced by a rename, same bytes and time",
         [](const std::string& p, const timespec& t)
         {
             // Both files exist at the same moment, so their inodes must differ, and the rename
             // carries the new inode to the old name.
             Write(p + ".new", "four");
             SetTime(p + ".new", t);
             ASSERT_EQ(0, std::rename((p + ".new").c_str(), p.c_str()));
         }},
        {"removed", [](const std::string& p, const timespec&) { ASSERT_EQ(0, std::remove(p.c_str())); }},
    };
    for (const auto& c : changes)
    {
        // Every round starts from the same content and time. The identity is taken afresh, since
        // the rename or removal of an earlier round can leave another inode behind.
        Write(path, "four");
        SetTime(path, old);
        const GFileIdentity before = GFileIdentity::Of(path);
        if (c.apply == nullptr)
        {
            Write(path, "FOUR");
            SetTime(path, old);
            EXPECT_EQ(before, GFileIdentity::Of(path)) << "the same size and time cannot be told apart";
            continue;
        }
        c.apply(path, old);
        EXPECT_NE(before, GFileIdentity::Of(path)) << c.change;
    }

    const GFileIdentity missing = GFileIdentity::Of(folder + "/none");
    EXPECT_FALSE(missing.exists);
    EXPECT_EQ("-", missing.ToString());
    EXPECT_EQ(missing, GFileIdentity::Of(folder + "/other"));
}

TEST(GFileIdentityTest, AChangeIsRecentFor100MillisecondsOrTwoSecondsOnAWholeSecondClock)
{
    const std::string path = FmTestMakeTempFolder("recent") + "/file";
    Write(path, "x");
    const timespec now = {2000000000, 300000000};
    // With now at .3 seconds, 50 ms ago is recent and 150 ms ago is not. A time with zero
    // nanoseconds gets the wider limit: 1.3 seconds ago is still recent, 3.3 seconds is not. A
    // time in the future counts as recent.
    const struct
    {
        timespec modified;
        bool recent;
    } cases[] = {
        {Before(now, 50000000), true}, {Before(now, 150000000), false}, {{now.tv_sec - 1, 0}, true},
        {{now.tv_sec - 3, 0}, false},  {{now.tv_sec + 5, 1}, true},  // a clock set back since the write
    };
    for (const auto& c : cases)
    {
        SetTime(path, c.modified);
        EXPECT_EQ(c.recent, GFileIdentity::Of(path).IsRecentAt(now)) << c.modified.tv_sec << "." << c.modified.tv_nsec;
    }
    EXPECT_FALSE(GFileIdentity::Of(path + ".none").IsRecentAt(now));
}

// A change between two moments: from the first to the second, both
// included; an earlier time, or a later one (a clock set back), is not.
TEST(GFileIdentityTest, AChangeIsBetweenTwoMomentsFromTheFirstToTheSecond)
{
    const std::string path = FmTestMakeTempFolder("between") + "/file";
    Write(path, "x");
    const timespec from = {2000000000, 300000000};
    const timespec to = {2000000000, 900000000};
    // The bounds are exact to the nanosecond: one before the start or one after the end is
    // outside. The case with zero nanoseconds gets no wider limit here and is outside, 0.3 seconds
    // too early.
    const struct
    {
        timespec modified;
        bool between;
    } cases[] = {
        {{from.tv_sec, 500000000}, true}, {from, true},          {to, true},
        {Before(from, 1), false},         {{from.tv_sec, 0}, false}, {{to.tv_sec, 900000001}, false},
    };
    for (const auto& c : cases)
    {
        SetTime(path, c.modified);
        EXPECT_EQ(c.between, GFileIdentity::Of(path).IsModifiedBetween(from, to))
            << c.modified.tv_sec << "." << c.modified.tv_nsec;
    }
    EXPECT_FALSE(GFileIdentity::Of(path + ".none").IsModifiedBetween(from, to));
}
