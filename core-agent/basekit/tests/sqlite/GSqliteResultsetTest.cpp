#include "GSqliteResultset.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <sstream>

#include "CoreErrorCodes.h"
#include "FmTestSandbox.h"
#include "GDateTime.h"
#include "GFileSystemSpec.h"
#include "GSqliteDatabase.h"
#include "GUuid.h"

namespace
{
class GSqliteResultsetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const std::string folder = FmTestMakeTempFolder("rs");
        ASSERT_EQ(0u, mDb.Open(GFileSystemSpec(folder + "/rs.db"), false));
    }

    // One row, one column holding `text` (or NULL when text is null).
    void QueryOne(const char* text)
    {
        ASSERT_EQ(0u, mDb.ExecQuery(&mRs, "SELECT ?1 AS v",
                                    GSqliteBindValues(1, GSqliteBindValue(text))));
        ASSERT_EQ(1u, mRs.GetRowCount());
    }

    GSqliteDatabase mDb;
    GSqliteResultset mRs;
};
}  // namespace

TEST_F(GSqliteResultsetTest, ReadsNumbersAsTheConvertersDefine)
{
    const struct
    {
        const char* text;
        unsigned int u32;
        int s32;
        unsigned long long u64;
        unsigned short u16;
    } cases[] = {
        {"abc", 0, 0, 0, 0},
        {"12abc", 12, 12, 12, 12},
        {" 7", 7, 7, 7, 7},
        {"-1", 4294967295u, -1, 18446744073709551615ull, 65535},
        {"4294967296", 0, 0, 4294967296ull, 0},
        {"70000", 70000, 70000, 70000, 4464},
        {"2147483648", 2147483648u, -2147483647 - 1, 2147483648ull, 0},
    };
    for (const auto& c : cases)
    {
        QueryOne(c.text);
        unsigned int u32 = 1;
        int s32 = 1;
        unsigned long long u64 = 1;
        unsigned short u16 = 1;
        EXPECT_EQ(0u, mRs.GetValue(0, 0u, u32));
        EXPECT_EQ(0u, mRs.GetValue(0, std::string("v"), s32));
        EXPECT_EQ(0u, mRs.GetValue(0, 0u, u64));
        EXPECT_EQ(0u, mRs.GetValue(0, 0u, u16));
        EXPECT_EQ(c.u32, u32) << c.text;
        EXPECT_EQ(c.s32, s32) << c.text;
        EXPECT_EQ(c.u64, u64) << c.text;
        EXPECT_EQ(c.u16, u16) << c.text;
    }
    char forty[] = "40000";
    char* raw = forty;
    TSInt16 s16 = 0;
    EXPECT_EQ(0u, GSqliteResultset::RawValueToSInt16(raw, s16));
    EXPECT_EQ(-25536, s16);
}

TEST_F(GSqliteResultsetTest, ReadsFlagsStrictly)
{
    const struct
    {
        const char* text;
        TUInt32 err;
        bool value;
    } cases[] = {
        {"1", 0, true}, {"t", 0, true}, {"0", 0, false},
        {"", CoreErrorCodes::kInvalidParam, false},
        {"10", CoreErrorCodes::kInvalidParam, false},
        {"true", CoreErrorCodes::kInvalidParam, false},
    };
    for (const auto& c : cases)
    {
        QueryOne(c.text);
        bool value = !c.value;
        EXPECT_EQ(c.err, mRs.GetValue(0, 0u, value)) << c.text;
        EXPECT_EQ(c.value, value) << c.text;
    }
}

TEST_F(GSqliteResultsetTest, NullCellsAndBadIndexesFailWithoutTouchingOutputs)
{
    ASSERT_EQ(0u, mDb.ExecNonQuery("CREATE TABLE t (Id INTEGER, v TEXT, v2 TEXT);"
                                   "INSERT INTO t VALUES (1, 'a', 'x');"
                                   "INSERT INTO t VALUES (2, NULL, 'y');"));
    ASSERT_EQ(0u, mDb.ExecQuery("SELECT Id, v, v2, v AS v2 FROM t ORDER BY Id", &mRs));
    ASSERT_EQ(2u, mRs.GetRowCount());
    ASSERT_EQ(4u, mRs.GetColumnCount());

    char* raw = reinterpret_cast<char*>(1);
    EXPECT_EQ(0u, mRs.GetRawValue(1, std::string("v"), raw));
    EXPECT_EQ(nullptr, raw);
    std::string text = "keep";
    EXPECT_EQ(CoreErrorCodes::kNullPointer, mRs.GetValue(1, std::string("v"), text));
    EXPECT_EQ("keep", text);
    bool flag = true;
    EXPECT_EQ(CoreErrorCodes::kNullPointer, mRs.GetValue(1, 1u, flag));
    EXPECT_FALSE(flag);
    int mode = 5;
    EXPECT_EQ(CoreErrorCodes::kNullPointer, GSqliteResultset::GetEnumValue(mRs, 1, std::string("v"), mode));
    EXPECT_EQ(5, mode);

    // Names are exact; of two equal names the first is found.
    unsigned int index = 9;
    EXPECT_EQ(CoreErrorCodes::kNotFound, mRs.GetColumnIndex("id", index));
    EXPECT_EQ(0u, mRs.GetColumnIndex("v2", index));
    EXPECT_EQ(2u, index);
    // A bad row is reported before a bad column name.
    EXPECT_EQ(CoreErrorCodes::kIndexOutOfRange, mRs.GetValue(2, std::string("nope"), text));
    EXPECT_EQ(CoreErrorCodes::kInvalidParam, mRs.GetValue(0, 4u, text));

    std::vector<std::string> column;
    EXPECT_EQ(CoreErrorCodes::kNullPointer, mRs.GetColumnAsTUTF8StringVector("v", column));
    EXPECT_EQ(std::vector<std::string>{"a"}, column);
    std::vector<TUInt32> ids;
    EXPECT_EQ(0u, mRs.GetColumnAsTUInt32Vector(0u, ids));
    EXPECT_EQ((std::vector<TUInt32>{1, 2}), ids);
    EXPECT_EQ(CoreErrorCodes::kInvalidParam, mRs.GetColumnAsTUInt32Vector(7u, ids));
    EXPECT_EQ(2u, ids.size());
    std::set<std::string> names;
    EXPECT_EQ(0u, mRs.GetColumnAsTUTF8StringSet("v2", names));
    EXPECT_EQ((std::set<std::string>{"x", "y"}), names);

    // A view taken before Release fails its checks afterwards.
    GSqliteRow row;
    GSqliteColumn col;
    ASSERT_EQ(0u, mRs.GetRowByIndex(0, row));
    ASSERT_EQ(0u, mRs.GetColumnByName("Id", col));
    mRs.Release();
    mRs.Release();
    EXPECT_EQ(CoreErrorCodes::kInvalidParam, row.GetRawValueByIndex(0, raw));
    EXPECT_EQ(CoreErrorCodes::kIndexOutOfRange, col.GetRawValueByIndex(0, raw));
    EXPECT_TRUE(mRs.GetColumnNames().empty());
}

TEST_F(GSqliteResultsetTest, ReadsDatesUuidsAndPaths)
{
    ASSERT_EQ(0u, mDb.ExecNonQuery("CREATE TABLE d (ts TEXT DEFAULT CURRENT_TIMESTAMP, u TEXT);"
                                   "INSERT INTO d (u) VALUES ('abcdefab-1234-5678-9abc-def012345678');"
                                   "INSERT INTO d VALUES ('2016-05-09T07:03:05Z', '');"
                                   "INSERT INTO d VALUES ('2016-05-09 07:03:05', 'short');"));
    ASSERT_EQ(0u, mDb.ExecQuery("SELECT ts, u FROM d ORDER BY rowid", &mRs));

    // SQLite's own timestamp form, as a CURRENT_TIMESTAMP default writes it.
    GDateTime now;
    ASSERT_EQ(0u, mRs.GetValue(0, std::string("ts"), now));
    EXPECT_GE(now.GetYear(), 2024);
    GDateTime iso;
    ASSERT_EQ(0u, mRs.GetValue(1, 0u, iso));
    GDateTime blank;
    ASSERT_EQ(0u, mRs.GetValue(2, 0u, blank));
    EXPECT_EQ(iso.GetAsISO8601String(true), blank.GetAsISO8601String(true));
    EXPECT_EQ("2016-05-09T07:03:05.000Z", blank.GetAsISO8601String(true));

    GUuid uuid;
    ASSERT_EQ(0u, mRs.GetValue(0, std::string("u"), uuid));
    GUuid empty;
    ASSERT_EQ(0u, mRs.GetValue(1, 1u, empty));
    EXPECT_EQ(GUuid::kEmptyUuid, empty);
    EXPECT_EQ(GUuid::kInvalidUUIDFormat, mRs.GetValue(2, 1u, uuid));

    ASSERT_EQ(0u, mDb.ExecQuery("SELECT '/tmp/some folder/file.otf'", &mRs));
    GFileSystemSpec path;
    ASSERT_EQ(0u, mRs.GetValue(0, 0u, path));
    EXPECT_EQ("/tmp/some folder/file.otf", path.GetFullPath());
}

TEST_F(GSqliteResultsetTest, WritesEscapedXml)
{
    ASSERT_EQ(0u, mDb.ExecQuery("SELECT 'a<b & \"c\"' AS \"x<y\", NULL AS n", &mRs));
    std::ostringstream os;
    mRs.WriteToXMLStream(os, "", true, 0);
    EXPECT_EQ("<results-set row-count=\"1\"> \n"
              "\t<row> \n"
              "\t\t<column name=\"x&lt;y\">a&lt;b &amp; &quot;c&quot;</column> \n"
              "\t\t<column name=\"n\">{null}</column> \n"
              "\t</row> \n"
              "</results-set> \n",
              os.str());

    ASSERT_EQ(0u, mDb.ExecQuery("SELECT 1 WHERE 0", &mRs));
    std::ostringstream empty;
    mRs.WriteToXMLStream(empty, "p:", false, 3);
    EXPECT_EQ("<p:results-set row-count=\"0\"> </p:results-set> ", empty.str());
}

TEST_F(GSqliteResultsetTest, TakesOverSqliteTables)
{
    sqlite3* raw = nullptr;
    ASSERT_EQ(SQLITE_OK, sqlite3_open(":memory:", &raw));
    char** table = nullptr;
    int rows = 0;
    int cols = 0;
    ASSERT_EQ(SQLITE_OK, sqlite3_get_table(raw, "SELECT 1 AS a, 'two' AS b", &table, &rows, &cols,
                                           nullptr));
    GSqliteResultset rs;
    EXPECT_EQ(CoreErrorCodes::kInvalidParam, rs.Initialize(nullptr, 1, 1));
    ASSERT_EQ(0u, rs.Initialize(table, rows, cols));
    EXPECT_EQ((std::vector<std::string>{"a", "b"}), rs.GetColumnNames());
    std::string b;
    EXPECT_EQ(0u, rs.GetValue(0, std::string("b"), b));
    EXPECT_EQ("two", b);
    sqlite3_close(raw);
}
