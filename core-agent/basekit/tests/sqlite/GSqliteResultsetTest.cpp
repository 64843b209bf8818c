/*
 * Runs queries through GSqliteDatabase and reads the cells back through GSqliteResultset, checking
 * conversions, error codes, XML output and large results. The fixture holds one database and one
 * result set; a test fills mRs with ExecQuery and then reads by row and by column index or name.
 * Several tests query into mRs again without releasing it first, so a new result has to replace
 * the old one. Two tests hand a table from sqlite3_get_table to Initialize instead, which also
 * gives SQLite's own text to compare with.
 */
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
// googletest builds a new fixture object for each TEST_F, so no rows or results carry over from
// one test to the next.
class GSqliteResultsetTest : public ::testing::Test
{
protected:
    // A fatal failure here makes googletest skip the test body, so the tests can rely on an open
    // database.
    void SetUp() override
    {
        const std::string folder = FmTestMakeTempFolder("rs");
        ASSERT_EQ(0u, mDb.Open(GFileSystemSpec(folder + "/rs.db"), false));
    }

    // One row, one column holding `text` (or NULL when text is null).
    void QueryOne(const char* text)
    {
        // The text is bound rather than pasted into the SQL, so it needs no quoting and a null
        // pointer can stand for NULL. A failed ASSERT returns from this helper only; the calling
        // test goes on.
        ASSERT_EQ(0u, mDb.ExecQuery(&mRs, "SELECT ?1 AS v",
                                    GSqliteBindValues(1, GSqliteBindValue(text))));
        ASSERT_EQ(1u, mRs.GetRowCount());
    }

    // Declared before mRs, so C++ destroys the result set first, while the database object still
    // exists.
    GSqliteDatabase mDb;
    GSqliteResultset mRs;
};
}  // namespace

// Number reads take the leading number and ignore what follows, giving 0 with a success code when
// there is none. Values too large for the target keep their low bits.
TEST_F(GSqliteResultsetTest, ReadsNumbersAsTheConvertersDefine)
{
    // Read "70000" as 16 bits and 70000 - 65536 = 4464 is left; "4294967296" is 2^32, so its low
    // 32 bits are 0 and only the 64-bit read keeps it. "-1" wraps to the largest value of each
    // unsigned type.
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
        // The outputs start at 1, so in the "abc" row a getter that reported success without
        // writing its output would be noticed.
        unsigned int u32 = 1;
        int s32 = 1;
        unsigned long long u64 = 1;
        unsigned short u16 = 1;
        EXPECT_EQ(0u, mRs.GetValue(0, 0u, u32));
        // This one read goes by column name, the others by index, so both ways to a cell are
        // covered.
        EXPECT_EQ(0u, mRs.GetValue(0, std::string("v"), s32));
        EXPECT_EQ(0u, mRs.GetValue(0, 0u, u64));
        EXPECT_EQ(0u, mRs.GetValue(0, 0u, u16));
        EXPECT_EQ(c.u32, u32) << c.text;
        EXPECT_EQ(c.s32, s32) << c.text;
        EXPECT_EQ(c.u64, u64) << c.text;
        EXPECT_EQ(c.u16, u16) << c.text;
    }
    // 40000 does not fit a signed 16-bit integer; 40000 - 65536 = -25536.
    char forty[] = "40000";
    char* raw = forty;
    TSInt16 s16 = 0;
    EXPECT_EQ(0u, GSqliteResultset::RawValueToSInt16(raw, s16));
    EXPECT_EQ(-25536, s16);
}

// Unlike numbers, a flag must match as a whole text: "10" and "true" fail although their first
// characters alone would be accepted.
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
        // Starts as the opposite of the expected value, which proves that the failing reads write
        // too: for "true" it starts as true and must end as false.
        bool value = !c.value;
        EXPECT_EQ(c.err, mRs.GetValue(0, 0u, value)) << c.text;
        EXPECT_EQ(c.value, value) << c.text;
    }
}

// A NULL cell is no error for a raw read, but typed reads answer kNullPointer. Text and enum
// outputs then keep their value, while a flag is set to false.
TEST_F(GSqliteResultsetTest, NullCellsAndBadIndexesFailWithoutTouchingOutputs)
{
    ASSERT_EQ(0u, mDb.ExecNonQuery("CREATE TABLE t (Id INTEGER, v TEXT, v2 TEXT);"
                                   "INSERT INTO t VALUES (1, 'a', 'x');"
                                   "INSERT INTO t VALUES (2, NULL, 'y');"));
    // Two columns are called v2: index 2 is the table's own, index 3 is v under another name. They
    // differ in both rows, so a lookup that took the wrong one would show.
    ASSERT_EQ(0u, mDb.ExecQuery("SELECT Id, v, v2, v AS v2 FROM t ORDER BY Id", &mRs));
    ASSERT_EQ(2u, mRs.GetRowCount());
    ASSERT_EQ(4u, mRs.GetColumnCount());

    // A non-null start value proves that the read stores nullptr for the NULL cell instead of
    // leaving the pointer alone.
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
    // Index 4 is one past the last of the four columns. A bad column index gives kInvalidParam, a
    // bad row kIndexOutOfRange.
    EXPECT_EQ(CoreErrorCodes::kInvalidParam, mRs.GetValue(0, 4u, text));

    std::vector<std::string> column;
    // The NULL in the second row fails the call, yet the "a" from the first row stays in the
    // vector, so after an error the output may hold part of a column.
    EXPECT_EQ(CoreErrorCodes::kNullPointer, mRs.GetColumnAsTUTF8StringVector("v", column));
    EXPECT_EQ(std::vector<std::string>{"a"}, column);
    std::vector<TUInt32> ids;
    EXPECT_EQ(0u, mRs.GetColumnAsTUInt32Vector(0u, ids));
    EXPECT_EQ((std::vector<TUInt32>{1, 2}), ids);
    // A column index out of range is refused before the output is changed: both ids from the
    // previous call are still there.
    EXPECT_EQ(CoreErrorCodes::kInvalidParam, mRs.GetColumnAsTUInt32Vector(7u, ids));
    EXPECT_EQ(2u, ids.size());
    std::set<std::string> names;
    // This succeeds only because "v2" means index 2; index 3 holds a NULL.
    EXPECT_EQ(0u, mRs.GetColumnAsTUTF8StringSet("v2", names));
    EXPECT_EQ((std::set<std::string>{"x", "y"}), names);

    // A view taken before Release fails its checks afterwards.
    GSqliteRow row;
    GSqliteColumn col;
    ASSERT_EQ(0u, mRs.GetRowByIndex(0, row));
    ASSERT_EQ(0u, mRs.GetColumnByName("Id", col));
    mRs.Release();
    // A second Release on an empty result set must do no harm.
    mRs.Release();
    // The views look at the result set's present size: for the row view the column index has
    // become invalid, for the column view the row index.
    EXPECT_EQ(CoreErrorCodes::kInvalidParam, row.GetRawValueByIndex(0, raw));
    EXPECT_EQ(CoreErrorCodes::kIndexOutOfRange, col.GetRawValueByIndex(0, raw));
    EXPECT_TRUE(mRs.GetColumnNames().empty());
}

TEST_F(GSqliteResultsetTest, ReadsDatesUuidsAndPaths)
{
    // The first row leaves ts to its default; the other two hold the same moment, once in ISO form
    // and once in SQLite's form with a blank.
    ASSERT_EQ(0u, mDb.ExecNonQuery("CREATE TABLE d (ts TEXT DEFAULT CURRENT_TIMESTAMP, u TEXT);"
                                   "INSERT INTO d (u) VALUES ('abcdefab-1234-5678-9abc-def012345678');"
                                   "INSERT INTO d VALUES ('2016-05-09T07:03:05Z', '');"
                                   "INSERT INTO d VALUES ('2016-05-09 07:03:05', 'short');"));
    ASSERT_EQ(0u, mDb.ExecQuery("SELECT ts, u FROM d ORDER BY rowid", &mRs));

    // SQLite's own timestamp form, as a CURRENT_TIMESTAMP default writes it.
    GDateTime now;
    ASSERT_EQ(0u, mRs.GetValue(0, std::string("ts"), now));
    // Only the year can be checked, as the value is the time of the run; the machine's clock must
    // stand at 2024 or later.
    EXPECT_GE(now.GetYear(), 2024);
    GDateTime iso;
    ASSERT_EQ(0u, mRs.GetValue(1, 0u, iso));
    GDateTime blank;
    ASSERT_EQ(0u, mRs.GetValue(2, 0u, blank));
    // The form with a blank names no time zone and is read as UTC, so it equals the text ending in
    // Z.
    EXPECT_EQ(iso.GetAsISO8601String(true), blank.GetAsISO8601String(true));
    EXPECT_EQ("2016-05-09T07:03:05.000Z", blank.GetAsISO8601String(true));

    GUuid uuid;
    ASSERT_EQ(0u, mRs.GetValue(0, std::string("u"), uuid));
    GUuid empty;
    // An empty text is a valid empty uuid, while a text of the wrong shape is a format error.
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
    // Column names need escaping as much as cell values, so both carry special characters here.
    // NULL is written as {null}, which sets it apart from an empty text.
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
    // With false as third argument the line breaks and tabs go away and only the blank after each
    // tag stays. The prefix goes into opening and closing tags alike.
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
    // The array starts with the column names, which the row count leaves out: one row of two
    // columns gives the four pointers a, b, 1, two.
    ASSERT_EQ(SQLITE_OK, sqlite3_get_table(raw, "SELECT 1 AS a, 'two' AS b", &table, &rows, &cols,
                                           nullptr));
    GSqliteResultset rs;
    EXPECT_EQ(CoreErrorCodes::kInvalidParam, rs.Initialize(nullptr, 1, 1));
    // The test never calls sqlite3_free_table, since the result set takes the table over here.
    ASSERT_EQ(0u, rs.Initialize(table, rows, cols));
    EXPECT_EQ((std::vector<std::string>{"a", "b"}), rs.GetColumnNames());
    std::string b;
    EXPECT_EQ(0u, rs.GetValue(0, std::string("b"), b));
    EXPECT_EQ("two", b);
    sqlite3_close(raw);
}

// Cells keep their SQLite type; every reading of an integer cell must give
// what reading its decimal text gives, error codes included.
TEST_F(GSqliteResultsetTest, IntegerCellsReadAsTheirDecimalText)
{
    // The values sit at the edges of the integer types. 65536 + 3 leaves 3 in 16 bits and
    // 4294967296 + 7 leaves 7 in 32 bits. The smallest 64-bit number is written as a difference
    // because its digits alone do not fit a signed literal.
    const long long numbers[] = {0,           1,          9,          10,         -1,
                                 -5,          65536 + 3,  2147483647, 2147483648, 4294967296 + 7,
                                 -2147483648, (-9223372036854775807 - 1), 9223372036854775807};
    for (long long n : numbers)
    {
        SCOPED_TRACE(n);
        // One bound number comes back twice: column 0 as an integer cell, column 1 as its text. In
        // the arrays below, index 0 is the value under test and index 1 the reference.
        ASSERT_EQ(0u, mDb.ExecQuery(&mRs, "SELECT ?1 AS i, CAST(?1 AS TEXT) AS t",
                                    GSqliteBindValues(1, GSqliteBindValue(n))));
        unsigned int u32[2] = {1, 1};
        int s32[2] = {1, 1};
        unsigned long long u64[2] = {1, 1};
        unsigned short u16[2] = {1, 1};
        bool flag[2] = {true, true};
        std::string text[2];
        TUInt32 flagErr[2] = {0, 0};
        for (unsigned int col = 0; col < 2; ++col)
        {
            EXPECT_EQ(0u, mRs.GetValue(0, col, u32[col]));
            EXPECT_EQ(0u, mRs.GetValue(0, col, s32[col]));
            EXPECT_EQ(0u, mRs.GetValue(0, col, u64[col]));
            EXPECT_EQ(0u, mRs.GetValue(0, col, u16[col]));
            EXPECT_EQ(0u, mRs.GetValue(0, col, text[col]));
            // The code is collected instead of being expected to be 0, because a number such as 10
            // is refused as a flag; both columns just have to agree.
            flagErr[col] = mRs.GetValue(0, col, flag[col]);
        }
        EXPECT_EQ(u32[1], u32[0]);
        EXPECT_EQ(s32[1], s32[0]);
        EXPECT_EQ(u64[1], u64[0]);
        EXPECT_EQ(u16[1], u16[0]);
        EXPECT_EQ(text[1], text[0]);
        EXPECT_EQ(std::to_string(n), text[0]);
        EXPECT_EQ(flagErr[1], flagErr[0]);
        EXPECT_EQ(flag[1], flag[0]);

        // By name, as a column of values and as a raw text pointer too.
        unsigned int byName = 0;
        EXPECT_EQ(0u, mRs.GetValue(0, std::string("i"), byName));
        EXPECT_EQ(u32[1], byName);
        std::vector<TUInt64> wide;
        EXPECT_EQ(0u, mRs.GetColumnAsTUInt64Vector("i", wide));
        EXPECT_EQ(std::vector<TUInt64>{u64[1]}, wide);
        char* raw = nullptr;
        ASSERT_EQ(0u, mRs.GetRawValue(0, 0u, raw));
        ASSERT_NE(nullptr, raw);
        EXPECT_STREQ(text[1].c_str(), raw);
        // The text stays where it is for later reads.
        char* again = nullptr;
        ASSERT_EQ(0u, mRs.GetRawValue(0, std::string("i"), again));
        EXPECT_EQ(raw, again);
        // Asking for the raw text must not spoil the cell for later integer reads.
        EXPECT_EQ(0u, mRs.GetValue(0, 0u, s32[0]));
        EXPECT_EQ(s32[1], s32[0]);
    }
}

TEST_F(GSqliteResultsetTest, RealsAndBlobsReadAsSqliteRendersThem)
{
    // The blob has a zero byte after "AB", where sqlite3_get_table's C string ends, so the typed
    // cell has to end there too.
    ASSERT_EQ(0u, mDb.ExecQuery("SELECT 2.5 AS r, -0.75 AS n, 1e20 AS big, X'41420043' AS b", &mRs));
    sqlite3* raw = nullptr;
    ASSERT_EQ(SQLITE_OK, sqlite3_open(":memory:", &raw));
    char** table = nullptr;
    int rows = 0;
    int cols = 0;
    ASSERT_EQ(SQLITE_OK, sqlite3_get_table(raw, "SELECT 2.5 AS r, -0.75 AS n, 1e20 AS big, X'41420043' AS b",
                                           &table, &rows, &cols, nullptr));
    GSqliteResultset plain;
    ASSERT_EQ(0u, plain.Initialize(table, rows, cols));
    for (unsigned int col = 0; col < 4; ++col)
    {
        SCOPED_TRACE(col);
        std::string ours;
        std::string theirs;
        EXPECT_EQ(0u, mRs.GetValue(0, col, ours));
        EXPECT_EQ(0u, plain.GetValue(0, col, theirs));
        EXPECT_EQ(theirs, ours);
        // The start values differ, so two getters that wrote nothing would not pass as equal.
        unsigned int u = 7;
        unsigned int v = 8;
        EXPECT_EQ(0u, mRs.GetValue(0, col, u));
        EXPECT_EQ(0u, plain.GetValue(0, col, v));
        EXPECT_EQ(v, u);
    }
    sqlite3_close(raw);
}

namespace
{
// Short texts, and now and then one larger than a storage block.
size_t TextSize(int row)
{
    // Row 53 gives 3 bytes, row 50 an empty text and row 997 gives 100997 bytes.
    return row % 997 == 0 ? 100000 + static_cast<size_t>(row) : static_cast<size_t>(row % 50);
}
}  // namespace

TEST_F(GSqliteResultsetTest, LargeResultsKeepEveryCellAndText)
{
    // Past several storage blocks, with texts of every size up to 100 KiB.
    ASSERT_EQ(0u, mDb.ExecNonQuery("CREATE TABLE big (n INTEGER, s TEXT)"));
    const int kRowsToWrite = 20000;
    // One transaction around all inserts spares a commit to disk for each of the 20000 rows.
    ASSERT_EQ(0u, mDb.ExecNonQuery("BEGIN"));
    for (int i = 0; i < kRowsToWrite; ++i)
    {
        GSqliteBindValues params;
        params.push_back(GSqliteBindValue(i));
        // Length and letter both depend on the row, so a text that ended up in another row is
        // noticed: row 27 holds 27 times "b".
        params.push_back(GSqliteBindValue(std::string(TextSize(i), static_cast<char>('a' + i % 26))));
        ASSERT_EQ(0u, mDb.ExecNonQuery("INSERT INTO big VALUES (?1, ?2)", params));
    }
    ASSERT_EQ(0u, mDb.ExecNonQuery("COMMIT"));
    ASSERT_EQ(0u, mDb.ExecQuery("SELECT n, s FROM big ORDER BY n", &mRs));
    ASSERT_EQ(static_cast<unsigned int>(kRowsToWrite), mRs.GetRowCount());
    for (unsigned int row = 0; row < mRs.GetRowCount(); ++row)
    {
        unsigned int n = 0;
        std::string s;
        ASSERT_EQ(0u, mRs.GetValue(row, 0u, n));
        ASSERT_EQ(0u, mRs.GetValue(row, std::string("s"), s));
        ASSERT_EQ(row, n);
        ASSERT_EQ(std::string(TextSize(static_cast<int>(row)), static_cast<char>('a' + row % 26)), s) << row;
    }
}
