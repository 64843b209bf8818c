#include "GSqliteStatementCache.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <vector>

namespace
{
class GSqliteStatementCacheTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_EQ(SQLITE_OK, sqlite3_open(":memory:", &mDb)); }
    void TearDown() override { ASSERT_EQ(SQLITE_OK, sqlite3_close(mDb)); }  // fails while a statement lives

    sqlite3_stmt* Prepare(const std::string& sql)
    {
        sqlite3_stmt* stmt = nullptr;
        EXPECT_EQ(SQLITE_OK, sqlite3_prepare_v2(mDb, sql.c_str(), -1, &stmt, nullptr));
        return stmt;
    }

    sqlite3* mDb = nullptr;
};
}  // namespace

TEST_F(GSqliteStatementCacheTest, KeepsByTextAndLendsEachStatementOnce)
{
    GSqliteStatementCache cache;
    const std::string sql = "SELECT ?1";
    EXPECT_EQ(nullptr, cache.Acquire(sql));
    sqlite3_stmt* stmt = Prepare(sql);
    sqlite3_bind_int(stmt, 1, 42);
    ASSERT_EQ(SQLITE_ROW, sqlite3_step(stmt));
    cache.Release(sql, stmt, true);
    EXPECT_EQ(1u, cache.GetSize());

    // Handed back reset and unbound.
    ASSERT_EQ(stmt, cache.Acquire(sql));
    EXPECT_EQ(nullptr, cache.Acquire(sql));  // in use: a nested run prepares its own
    ASSERT_EQ(SQLITE_ROW, sqlite3_step(stmt));
    EXPECT_EQ(SQLITE_NULL, sqlite3_column_type(stmt, 0));

    // The nested run's statement is finalized, not kept beside the first.
    sqlite3_stmt* nested = Prepare(sql);
    cache.Release(sql, nested, true);
    EXPECT_EQ(1u, cache.GetSize());
    cache.Release(sql, stmt, true);
    EXPECT_EQ(stmt, cache.Acquire(sql));
    cache.Release(sql, stmt, false);
    EXPECT_EQ(0u, cache.GetSize());
}

TEST_F(GSqliteStatementCacheTest, DropsTheLeastRecentlyUsedAndSparesStatementsInUse)
{
    GSqliteStatementCache cache(3);
    std::vector<std::string> texts;
    for (int i = 0; i < 5; ++i)
        texts.push_back("SELECT " + std::to_string(i));
    for (int i = 0; i < 3; ++i)
        cache.Release(texts[i], Prepare(texts[i]), true);
    sqlite3_stmt* busy = cache.Acquire(texts[0]);  // now the most recent, and in use
    ASSERT_NE(nullptr, busy);
    cache.Release(texts[3], Prepare(texts[3]), true);
    EXPECT_EQ(3u, cache.GetSize());
    EXPECT_EQ(nullptr, cache.Acquire(texts[1]));  // the oldest went
    cache.Clear();                                // keeps only what is in use
    EXPECT_EQ(1u, cache.GetSize());
    cache.Release(texts[0], busy, true);
    cache.Release(texts[4], Prepare(texts[4]), true);
    EXPECT_EQ(2u, cache.GetSize());
}

TEST_F(GSqliteStatementCacheTest, KeepsNoStatementWhoseProgramIsLarge)
{
    // A text that carries thousands of ids, as a query for the active faces
    // writes them, beside a short one.
    std::string ids;
    for (int i = 1; i <= 10000; ++i)
        ids += (i > 1 ? "," : "") + std::to_string(i);
    const struct
    {
        const char* name;
        std::string sql;
        size_t kept;
    } cases[] = {
        {"short text", "SELECT ?1 IN (1, 2, 3)", 1},
        {"ten thousand ids", "SELECT ?1 IN (" + ids + ")", 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        GSqliteStatementCache cache;
        sqlite3_stmt* stmt = Prepare(c.sql);
        ASSERT_NE(nullptr, stmt);
        cache.Release(c.sql, stmt, true);
        EXPECT_EQ(c.kept, cache.GetSize());
        EXPECT_EQ(c.kept != 0 ? stmt : nullptr, cache.Acquire(c.sql));
        if (c.kept != 0)
            cache.Release(c.sql, stmt, false);
    }
}
