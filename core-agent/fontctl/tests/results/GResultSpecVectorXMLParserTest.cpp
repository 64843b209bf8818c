/*
 * Checks the parser that reads a result-spec XML file into a list of columns with a paging offset
 * and size, and the default column lists of the same class. The parsing tests write their text to
 * a temporary file, call ParseFromFile and look at the return code and at what became of the
 * caller's variables. One test passes a parsed column ID on to the query classes, because the
 * parser itself does not judge IDs.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "FmTestSandbox.h"
#include "GFontQuery.h"
#include "GResultSpecVectorXMLParser.h"

namespace
{
typedef GResultSpecVectorXMLParser P;

std::string WriteSpec(const std::string& text)
{
    const std::string path = FmTestMakeTempFolder("spec") + "/spec.xml";
    // The unnamed stream is closed at the end of this statement, so the text is on disk before the
    // path is returned.
    std::ofstream(path) << text;
    return path;
}

// A refused file leaves the list, offset and size as they were, even when the fault comes late:
// with two paging-options the first is well formed, yet offset stays 99 and not 1.
TEST(GResultSpecVectorXMLParserTest, FilesAndTheirOutcomes)
{
    struct
    {
        const char* text;
        TUInt32 code;
        // In a row with code 0 this is the number of columns read, which replace the caller's; a
        // repeated ID counts twice.
        size_t columns;   // after the call; 1 means the caller's list stayed
        // An offset of "-1" is accepted and wraps to 4294967295, the largest 32-bit value; "007"
        // is read as 7.
        TUInt32 offset;   // after the call; 99 means unchanged
        TUInt32 size;
    } const cases[] = {
        {"<result-spec-vector/>", 0, 0, 99, 99},
        {"<result-spec-vector>text<!-- c --></result-spec-vector>", 0, 0, 99, 99},
        {"<result-spec-vector><column-spec id=\"FontFace__id\"/><column-spec id=\"FontFace__id\"/>"
         "</result-spec-vector>",
         0, 2, 99, 99},
        {"<result-spec-vector><column-spec/><paging-options offset=\"10\" size=\"20\"/></result-spec-vector>", 0, 1,
         10, 20},
        {"<result-spec-vector><paging-options offset=\"-1\" size=\"007\"/></result-spec-vector>", 0, 0, 4294967295u,
         7},
        {"<result-spec-vector><paging-options offset=\"ten\" size=\"20\"/></result-spec-vector>",
         P::kInvalidResultSpecContents, 1, 99, 99},
        {"<result-spec-vector><paging-options offset=\"1\"/></result-spec-vector>", P::kInvalidResultSpecContents, 1,
         99, 99},
        {"<result-spec-vector><paging-options offset=\"1\" size=\"2\"/><paging-options offset=\"1\" size=\"2\"/>"
         "</result-spec-vector>",
         P::kInvalidResultSpecContents, 1, 99, 99},
        {"<Result-Spec-Vector/>", P::kInvalidResultSpecContents, 1, 99, 99},
        {"<result-spec-vector><columns/></result-spec-vector>", P::kInvalidResultSpecContents, 1, 99, 99},
        {"<result-spec-vector>", P::kInvalidResultSpecContents, 1, 99, 99},
        {"", P::kInvalidResultSpecContents, 1, 99, 99},
        // No DTD is loaded and no entity expanded.
        {"<!DOCTYPE r [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><result-spec-vector><column-spec id=\"&e;\"/>"
         "</result-spec-vector>",
         P::kInvalidResultSpecContents, 1, 99, 99},
    };
    for (const auto& c : cases)
    {
        P::TColumnSpecs specs = P::GetDefaultServerColumnSpecs();
        // One column and two 99s are put in beforehand, so that a cleared list (0) or an
        // overwritten number can be told from an untouched one.
        specs.resize(1);
        TUInt32 offset = 99;
        TUInt32 size = 99;
        EXPECT_EQ(c.code, P::ParseFromFile(WriteSpec(c.text), specs, offset, size)) << c.text;
        EXPECT_EQ(c.columns, specs.size()) << c.text;
        EXPECT_EQ(c.offset, offset) << c.text;
        EXPECT_EQ(c.size, size) << c.text;
    }
}

// Sort words match in either case. An unknown or empty word means no sorting and does not fail the
// file.
TEST(GResultSpecVectorXMLParserTest, SortWordsAndAMissingFile)
{
    P::TColumnSpecs specs;
    TUInt32 offset = 0;
    TUInt32 size = 0;
    ASSERT_EQ(0u, P::ParseFromFile(WriteSpec("<result-spec-vector>"
                                             "<column-spec id=\"a__b\" sort-option=\"Descending\"/>"
                                             "<column-spec id=\"c__d\" sort-option=\"ASCENDING\"/>"
                                             "<column-spec id=\"e__f\" sort-option=\"down\"/>"
                                             "<column-spec id=\"g__h\" sort-option=\"\"/>"
                                             "</result-spec-vector>"),
                                   specs, offset, size));
    // Has to stop the test on a mismatch, since the lines below index all four elements.
    ASSERT_EQ(4u, specs.size());
    EXPECT_EQ("a__b", specs[0].strColumnId);
    EXPECT_EQ(GSqliteQuery::eDescending, specs[0].eSort);
    EXPECT_EQ(GSqliteQuery::eAscending, specs[1].eSort);
    EXPECT_EQ(GSqliteQuery::eNoSorting, specs[2].eSort);
    EXPECT_EQ(GSqliteQuery::eNoSorting, specs[3].eSort);

    // Nothing writes none.xml. The result must differ from the code for bad contents, so callers
    // can tell the two apart, and the four columns parsed above must survive.
    const TUInt32 missing = P::ParseFromFile(FmTestMakeTempFolder("spec") + "/none.xml", specs, offset, size);
    EXPECT_NE(0u, missing);
    EXPECT_NE(P::kInvalidResultSpecContents, missing);
    EXPECT_EQ(4u, specs.size());
}

TEST(GResultSpecVectorXMLParserTest, HostileColumnIdIsKeptButNeverReachesTheStatement)
{
    // Begins with a real column name, so a check of the beginning alone would let it pass. It
    // holds no quote, ampersand or angle bracket and can go into the attribute unescaped.
    const std::string hostile = "FontFace__id FROM FontFace; DROP TABLE FontFace; --";
    P::TColumnSpecs specs;
    TUInt32 offset = 0;
    TUInt32 size = 0;
    ASSERT_EQ(0u, P::ParseFromFile(WriteSpec("<result-spec-vector><column-spec id=\"" + hostile +
                                             "\"/></result-spec-vector>"),
                                   specs, offset, size));
    ASSERT_EQ(1u, specs.size());
    EXPECT_EQ(hostile, specs[0].strColumnId);

    // The query layer takes schema identifiers only, and adds nothing else.
    GFontQuery query;
    // The refusal belongs here: ParseFromFile returned 0 and kept the ID word for word.
    EXPECT_NE(0u, GSqliteQuery::AddColumnSpecsToQuery(query, specs));
    std::string sql;
    (void)query.GetSqlString(sql);
    // Looks at the text whatever GetSqlString returned, so a failed call must not leave the ID in
    // it either.
    EXPECT_EQ(std::string::npos, sql.find("DROP")) << sql;
    // A name of the right shape is refused too when the schema has no such column.
    EXPECT_NE(0u, query.AddColumn("FontFace__nosuchcolumn"));
}

TEST(GResultSpecVectorXMLParserTest, DefaultListsHoldTheirColumnsInOrderWithoutSorting)
{
    const P::TColumnSpecs font = P::GetDefaultFontColumnSpecs();
    // Guards the fixed positions 4 and 14 read below.
    ASSERT_EQ(24u, font.size());
    EXPECT_EQ("FontFace__id", font.front().strColumnId);
    EXPECT_EQ("FontFace__display_name", font[4].strColumnId);
    EXPECT_EQ("FontFaceLicense__FontFace_id", font[14].strColumnId);
    EXPECT_EQ("AssetFile__file_size", font.back().strColumnId);
    for (const auto& spec : font)
    {
        EXPECT_EQ(GSqliteQuery::eNoSorting, spec.eSort);
        EXPECT_TRUE(spec.strAlias.empty());
        EXPECT_FALSE(spec.bIsVirtualColumn);
    }
    // For these lists only the length and both ends are pinned; a swap in the middle would go
    // unnoticed.
    struct
    {
        P::TColumnSpecs specs;
        size_t count;
        const char* first;
        const char* last;
    } const lists[] = {
        {P::GetDefaultFamilyGroupColumnSpecs(), 17, "FamilyGroup__id", "FontFace__date_added"},
        {P::GetDefaultWorkgroupColumnSpecs(), 10, "FontWorkgroup__id", "FontWorkgroup__fontCount"},
        {P::GetDefaultSetColumnSpecs(), 17, "FontSet__id", "FontSet__serverAssignedVersion"},
        {P::GetDefaultSmartSetColumnSpecs(), 6, "FontSmartSet__id", "FontSmartSet__serverAssignedVersion"},
        {P::GetDefaultLicenseColumnSpecs(), 5, "FontLicense__id", "FontLicense__serverAssignedVersion"},
        {P::GetDefaultSessionColumnSpecs(), 17, "ServerSession__id", "Server__server_uuid"},
        {P::GetDefaultServerColumnSpecs(), 5, "Server__id", "Server__server_uuid"},
        {P::GetDefaultUserGlobalPermissionColumnSpecs(), 2, "User__isServerAdmin", "User__canChangePassword"},
        {P::GetDefaultUserWorkgroupPermissionColumnSpecs(), 18, "FontWorkgroupUserPermissions__canAddFonts",
         "FontWorkgroupUserPermissions__canCreateServerPermActiveSets"},
    };
    for (const auto& list : lists)
    {
        // front() and back() are undefined on an empty vector, so a wrong count ends the test here
        // and the remaining lists are not looked at.
        ASSERT_EQ(list.count, list.specs.size()) << list.first;
        EXPECT_EQ(list.first, list.specs.front().strColumnId);
        EXPECT_EQ(list.last, list.specs.back().strColumnId);
    }
}
} // namespace
