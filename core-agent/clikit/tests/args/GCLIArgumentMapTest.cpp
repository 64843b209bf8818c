/*
 * Pins down how argument text becomes values, and how a typed line becomes tokens. Most tests put
 * one text into a map under the name 'v' and read it back through the typed getters. The getters
 * never report a fault here: bad input comes back as 0, false or an empty list, and only
 * ParseTUInt32List tells failure apart by its result.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GCLIArgumentMap.h"
#include "GCLIUtils.h"

namespace
{
GCLIArgumentMap MapOf(const std::string& value)
{
    GCLIArgumentMap map;
    map.SetArg("v", value);
    return map;
}

TEST(GCLIArgumentMapTest, NamesAreFoldedAndMissingGivesNeutralValues)
{
    GCLIArgumentMap map;
    map.SetArg("fontids", "7");
    EXPECT_TRUE(map.DoesArgExist("FontIds"));
    EXPECT_EQ("7", map.GetArgAsString("FONTIDS"));
    EXPECT_FALSE(map.DoesArgExist("other"));
    EXPECT_EQ("", map.GetArgAsString("other"));
    EXPECT_EQ(0u, map.GetArgAsUInt32("other"));
    EXPECT_FALSE(map.GetArgAsBool("other"));
    EXPECT_TRUE(map.GetArgAsTUInt32Vector("other").empty());
}

TEST(GCLIArgumentMapTest, Conversions)
{
    // Numbers are read from the leading digits, so '42abc' is 42, while a value that does not fit
    // the asked type is 0: '-3' is 0 unsigned and -3 signed. Flags ignore case and outer blanks,
    // and '42abc' or '+5' is not true.
    struct
    {
        const char* value;
        TUInt32 u;
        TSInt32 s;
        bool b;
    } const cases[] = {
        {"42abc", 42, 42, false}, {"abc", 0, 0, false}, {" Yes ", 0, 0, true}, {"1", 1, 1, true},
        {"TRUE", 0, 0, true},     {"no", 0, 0, false},  {"+5", 5, 5, false},   {"007", 7, 7, false},
        {"-3", 0, -3, false},     {"0x10", 0, 0, false}, {"4294967295", 4294967295u, 0, false},
        // Out of range reads as 0 instead of wrapping.
        {"4294967296", 0, 0, false}, {"2147483648", 2147483648u, 0, false},
    };
    for (const auto& c : cases)
    {
        const GCLIArgumentMap map = MapOf(c.value);
        EXPECT_EQ(c.u, map.GetArgAsUInt32("v")) << c.value;
        EXPECT_EQ(c.s, map.GetArgAsSInt32("v")) << c.value;
        EXPECT_EQ(c.b, map.GetArgAsBool("v")) << c.value;
    }
}

TEST(GCLIArgumentMapTest, StringLists)
{
    // Empty pieces between commas are dropped, but blanks inside a piece are kept, as ' b' below
    // shows.
    EXPECT_EQ((std::vector<std::string>{"1", "2"}), MapOf("1,,2,").GetArgAsStringVector("v"));
    EXPECT_EQ((std::vector<std::string>{"a", " b"}), MapOf("a, b").GetArgAsStringVector("v"));
    EXPECT_TRUE(MapOf(",,,").GetArgAsStringVector("v").empty());
}

TEST(GCLIArgumentMapTest, NumberLists)
{
    // A range may be written from either end, and '1:2:9' uses just its first two numbers. The
    // range ending at 4294967295 matters because a 32-bit counter tested with <= would wrap there
    // and never stop. '0:1000000' holds 1000001 ids, one over the cap.
    struct
    {
        const char* value;
        bool ok;
        std::vector<TUInt32> ids;
    } const cases[] = {
        {"3:1", true, {1, 2, 3}},
        {"7", true, {7}},
        {"1:2:9", true, {1, 2}},
        {"4,4", true, {4, 4}},
        {"5,1:3,2", true, {5, 1, 2, 3, 2}},
        {"1,:", true, {1}},
        {"4294967293:4294967295", true, {4294967293u, 4294967294u, 4294967295u}},
        {"-1", false, {}},
        {"2,4294967296", false, {}},
        {"0:4294967295", false, {}},
        {"1:1000000", true, {}}, // exactly at the cap, checked by size below
        {"0:1000000", false, {}},
    };
    for (const auto& c : cases)
    {
        std::vector<TUInt32> ids;
        EXPECT_EQ(c.ok, GCLIArgumentMap::ParseTUInt32List(c.value, ids)) << c.value;
        // The row's own list is left empty for this text, so the count is compared instead of a
        // million ids.
        if (std::string(c.value) == "1:1000000")
            EXPECT_EQ(1000000u, ids.size());
        else
            EXPECT_EQ(c.ids, ids) << c.value;
        // The getter must agree with the parser on refused text too, where both give an empty
        // list.
        EXPECT_EQ(ids, MapOf(c.value).GetArgAsTUInt32Vector("v")) << c.value;
    }
    EXPECT_EQ((std::vector<TSInt32>{-2, -1, 0, 1}), MapOf("1:-2").GetArgAsTSInt32Vector("v"));
    EXPECT_TRUE(MapOf("2147483648").GetArgAsTSInt32Vector("v").empty());
}

TEST(GCLIUtilsTest, SplitCommandLine)
{
    using V = std::vector<std::string>;
    // Quotes group words and vanish, and an empty pair still makes a token. A quote that is never
    // closed stays as an ordinary character, so the blank after 'x="open' splits the text. Tabs do
    // not separate tokens.
    struct
    {
        const char* text;
        V tokens;
    } const cases[] = {
        {"-renameSet setId=4 name=\"Body Fonts\"", {"-renameSet", "setId=4", "name=Body Fonts"}},
        {"a  b", {"a", "b"}},
        {"a \"\" b", {"a", "", "b"}},
        {"\"x y\"", {"x y"}},
        {"a\tb", {"a\tb"}},
        {"x=\"say \\\"hi\\\"\"", {"x=say \"hi\""}},
        {"x=\\\"a", {"x=\\\"a"}},
        {"x=\\\\\"a b\"", {"x=\\a b"}},
        {"x=\\\\\\\"a", {"x=\\\\\"a"}},
        {"x=\"open ended", {"x=\"open", "ended"}},
        {"  ", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.tokens, GCLIUtils::SplitCommandLine(c.text)) << c.text;
}
} // namespace
