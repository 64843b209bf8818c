#include "GContentVersionCache.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
GSqliteDatabase::SContentVersion Version(TUInt64 open, TSInt64 data, TSInt64 changes)
{
    GSqliteDatabase::SContentVersion version;
    version.open = open;
    version.data = data;
    version.changes = changes;
    return version;
}
}  // namespace

TEST(GContentVersionCacheTest, AnswersLastWhileTheVersionStays)
{
    GContentVersionCache<std::string, int> cache(8);
    const auto v1 = Version(1, 1, 0);
    EXPECT_FALSE(cache.Find(v1, "a"));
    cache.Keep(v1, "a", 7);
    EXPECT_EQ(7, cache.Find(v1, "a").value_or(-1));
    cache.Keep(v1, "a", 8);
    EXPECT_EQ(8, cache.Find(v1, "a").value_or(-1));

    // Each part of the connection's version counts: another commit elsewhere, a change here.
    for (const auto& other : {Version(1, 2, 0), Version(1, 1, 1)})
    {
        cache.Keep(v1, "a", 7);
        ASSERT_TRUE(cache.Find(v1, "a"));
        EXPECT_FALSE(cache.Find(other, "a"));
        EXPECT_FALSE(cache.Find(v1, "a")) << "going back does not bring the old answers back";
    }
}

TEST(GContentVersionCacheTest, AnAnswerReadAtAnOlderVersionAndOneTooManyAreNotKept)
{
    GContentVersionCache<int, int> cache(2);
    const auto v1 = Version(1, 1, 0), v2 = Version(1, 2, 0);
    EXPECT_FALSE(cache.Find(v1, 1));
    EXPECT_FALSE(cache.Find(v2, 1));  // another thread saw a commit meanwhile
    cache.Keep(v1, 1, 10);
    EXPECT_FALSE(cache.Find(v2, 1));

    cache.Keep(v2, 1, 10);
    cache.Keep(v2, 2, 20);
    cache.Keep(v2, 3, 30);  // over the bound: the others go
    EXPECT_FALSE(cache.Find(v2, 1));
    EXPECT_FALSE(cache.Find(v2, 2));
    EXPECT_EQ(30, cache.Find(v2, 3).value_or(-1));
}

TEST(GContentVersionCacheTest, EachConnectionKeepsItsOwnAnswersAndTheLeastUsedGivesWay)
{
    GContentVersionCache<int, int> cache(8, 2);
    const auto a = Version(1, 1, 0), b = Version(2, 1, 0), c = Version(3, 1, 0);
    EXPECT_FALSE(cache.Find(a, 1));
    cache.Keep(a, 1, 10);
    EXPECT_FALSE(cache.Find(b, 1));
    cache.Keep(b, 1, 11);
    // Threads taking turns, each through its own connection, keep their answers.
    EXPECT_EQ(10, cache.Find(a, 1).value_or(-1));
    EXPECT_EQ(11, cache.Find(b, 1).value_or(-1));
    // A commit seen by one connection drops its answers only.
    EXPECT_FALSE(cache.Find(Version(1, 2, 0), 1));
    EXPECT_EQ(11, cache.Find(b, 1).value_or(-1));

    // A third connection pushes out the one used longest ago (the first).
    cache.Keep(c, 1, 12);
    EXPECT_EQ(11, cache.Find(b, 1).value_or(-1));
    EXPECT_EQ(12, cache.Find(c, 1).value_or(-1));
    EXPECT_FALSE(cache.Find(Version(1, 2, 0), 1));
}
