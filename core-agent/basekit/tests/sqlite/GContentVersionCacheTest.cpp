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

    // Each part of the version counts: another open, another commit elsewhere, a change here.
    for (const auto& other : {Version(2, 1, 0), Version(1, 2, 0), Version(1, 1, 1)})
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
