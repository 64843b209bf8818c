/*
 * Checks how a plug-in result set reads cells of an in-memory SQLite query as numbers, booleans
 * and text. Fill runs a query with two rows and three columns into the fixture's result set, and
 * the tests then read cells by index or by name. They check the returned code and the output
 * variable together, since a failing read may or may not change its output.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "GPluginFontQuery.h"
#include "GPluginResultset.h"
#include "GSqliteDatabase.h"
#include "GSqliteResultset.h"

namespace
{
class GPluginResultsetTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_EQ(0u, mDb.OpenInMemoryDatabase()); }

    // Two rows of three columns: the cell of row 0 column "v" is text.
    void Fill(const char* text)
    {
        // Null gives an SQL NULL, which is not the same as the empty string. Other text goes
        // between quotes unescaped, so it must not contain a single quote.
        const std::string value = text == nullptr ? "NULL" : "'" + std::string(text) + "'";
        ASSERT_EQ(0u, mDb.ExecQuery(&mRs.GetSqliteResultset(),
                                    "SELECT " + value + " AS v, 2 AS w, 'x' AS Name UNION ALL SELECT 'b', 3, 'y'"));
        ASSERT_EQ(2u, mRs.GetRowCount());
    }

    GSqliteDatabase mDb;
    GPluginResultset mRs;
};

TEST_F(GPluginResultsetTest, CellsConvertAsTheSqliteLayerReadsThem)
{
    // Numbers follow their leading digits and wrap to the target's width: -1 becomes 65535 as a
    // short, and 70000 becomes 70000 - 65536 = 4464. Booleans are stricter: 12abc reads as 12 but
    // is refused as a boolean.
    const struct
    {
        const char* text;
        TUInt32 uintCode;
        unsigned int uintValue;
        TUInt32 ushortCode;
        unsigned short ushortValue;
        TUInt32 boolCode;
        bool boolValue;
    } cases[] = {
        {"-1", 0, 4294967295u, 0, 65535, 0x04000000, false},
        {"12abc", 0, 12, 0, 12, 0x04000000, false},
        {"abc", 0, 0, 0, 0, 0x04000000, false},
        {"70000", 0, 70000, 0, 4464, 0x04000000, false},
        {"0", 0, 0, 0, 0, 0, false},
        {"1", 0, 1, 0, 1, 0, true},
        {"Y", 0, 0, 0, 0, 0, true},
        {"10", 0, 10, 0, 10, 0x04000000, false},
        {"", 0, 0, 0, 0, 0x04000000, false},
        {nullptr, 0x05000000, 77, 0x05000000, 77, 0x05000000, false},
    };
    for (const auto& c : cases)
    {
        Fill(c.text);
        const std::string name = c.text == nullptr ? "NULL" : c.text;
        // The start values show what gets written. A NULL cell leaves both numbers at 77, while
        // the boolean turns from true to false even when its read fails.
        unsigned int u = 77;
        unsigned short s = 77;
        bool b = true;
        EXPECT_EQ(mRs.GetValue(0, 0u, u), c.uintCode) << name;
        EXPECT_EQ(u, c.uintValue) << name;
        EXPECT_EQ(mRs.GetValue(0, "v", s), c.ushortCode) << name;
        EXPECT_EQ(s, c.ushortValue) << name;
        EXPECT_EQ(mRs.GetValue(0, "v", b), c.boolCode) << name;
        EXPECT_EQ(b, c.boolValue) << name;
        // Starts as a non-null dummy, so a null afterwards must have been stored by the call,
        // which returns 0 for a NULL cell too.
        char* raw = reinterpret_cast<char*>(1);
        EXPECT_EQ(mRs.GetRawValue(0, 0u, raw), 0u) << name;
        EXPECT_EQ(raw == nullptr, c.text == nullptr) << name;
    }
}

TEST_F(GPluginResultsetTest, RowsColumnsAndNamesAreCheckedBeforeTheCell)
{
    unsigned int value = 5;
    EXPECT_EQ(mRs.GetRowCount(), 0u);
    EXPECT_EQ(mRs.GetValue(0, 0u, value), 0x0C000000u) << "an empty result set";
    Fill("Helvetica");
    const struct
    {
        unsigned int row;
        const char* column;  // null: by index 3
        TUInt32 code;
    } cases[] = {
        {2, "v", 0x0C000000}, {0, nullptr, 0x04000000}, {0, "nope", 0x07000000}, {0, "", 0x04000000},
        {0, "name", 0x07000000},  // names are compared with their case
    };
    for (const auto& c : cases)
    {
        std::string text = "unchanged";
        EXPECT_EQ(c.column == nullptr ? mRs.GetValue(c.row, 3u, text) : mRs.GetValue(c.row, c.column, text), c.code)
            << (c.column ? c.column : "index 3");
        EXPECT_EQ(text, "unchanged");
    }
    char buffer[4] = "zz";
    // Four bytes hold three characters and the terminator, so the text is cut to "Hel" and the
    // call still returns 0.
    EXPECT_EQ(mRs.GetValue(0, "v", buffer, sizeof(buffer)), 0u);
    EXPECT_STREQ(buffer, "Hel");
    EXPECT_EQ(mRs.GetValue(0, "nope", buffer, sizeof(buffer)), 0x07000000u);
    EXPECT_STREQ(buffer, "Hel");
    mRs.Release();
    EXPECT_EQ(mRs.GetRowCount(), 0u);
    EXPECT_EQ(mRs.GetValue(0, 0u, value), 0x0C000000u) << "a released result set";
    char* none = nullptr;
    EXPECT_EQ(GPluginResultset::RawValueToTUInt32(none, value), 0x05000000u);
}
}  // namespace
