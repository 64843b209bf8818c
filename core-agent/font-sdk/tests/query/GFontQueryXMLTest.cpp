/*
 * Pins the XML form of a font query in both directions. Queries are built in memory, written to a
 * string and compared byte for byte, then parsed back into fresh queries that are compared by
 * their text or by the faces they select. A table of faulty and odd inputs shows which error
 * reading returns and which filters are already in force at that point. The faces come from the
 * library set up by the base fixture, so the expected id lists depend on its rows.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "CoreErrorCodes.h"
#include "GFontQuery.h"
#include "GLibXML.h"
#include "GSmartSetQuery.h"
#include "QueryTestSupport.h"

namespace
{
typedef GFontQuery F;

std::string Xml(const F& query, bool bPretty, const std::string& prefix = "")
{
    std::ostringstream ss;
    query.WriteToXMLStream(ss, prefix, bPretty, 0);
    return ss.str();
}

// Returns the parser's error before the query is touched, otherwise the result of reading the root
// node. The root check is an EXPECT because gtest's ASSERT macros need a function that returns
// void.
TUInt32 Read(F& query, const std::string& xml)
{
    GLibXMLDoc doc;
    const TUInt32 err = GLibXML::ParseString(xml, doc);
    if (err != 0)
        return err;
    GLibXMLNode root;
    EXPECT_EQ(0u, doc.GetRootElement(root));
    return query.SetFromXMLNode(root);
}

// The search resumes one character after each hit, so overlapping matches count too: "aa" occurs
// twice in "aaa".
size_t Occurrences(const std::string& text, const std::string& part)
{
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}
}  // namespace

class GFontQueryXMLTest : public QueryLibraryTest
{
};

TEST_F(GFontQueryXMLTest, WritesTheFormByteForByte)
{
    F empty;
    // An empty query still writes all its sections. The blank lines inside column-specs and after
    // some of the lists belong to the format being pinned, so a change in whitespace alone fails
    // here.
    EXPECT_EQ("<font-query>\n"
              "\t<paging-options offset=\"0\" size=\"0\"/>\n"
              "\t<column-specs>\n"
              "\n"
              "\t</column-specs>\n"
              "\t<custom-find-queries>\n"
              "\t</custom-find-queries>\n"
              "\t<workgroup-ids>\n"
              "\t</workgroup-ids>\n"
              "\n"
              "\t<family-group-ids>\n"
              "\t</family-group-ids>\n"
              "\n"
              "\t<set-ids>\n"
              "\t</set-ids>\n"
              "\n"
              "\t<smart-set-ids>\n"
              "\t</smart-set-ids>\n"
              "\t<quick-search value=\"\" >\n"
              "\t</quick-search>\n"
              "</font-query>\n",
              Xml(empty, true));

    F query;
    // The size has its top bit set to show how paging is written: 0x80000005 is 2147483653, and as
    // a signed 32-bit number 2147483653 - 4294967296 = -2147483643, which is what the text below
    // contains.
    query.SetPagingOptions(10, 0x80000005u);
    ASSERT_EQ(0u, query.AddColumn(GOrchidraColumnID::GetFontFaceIdColumnName()));
    ASSERT_EQ(0u, query.AddColumn(GOrchidraColumnID::GetDisplayNameColumnName(), GSqliteQuery::eDescending));
    ASSERT_EQ(0u, query.AddColumn(GOrchidraColumnID::GetLocalPathSubbingVaultColumnName()));
    boost::shared_ptr<GSmartSetQuery> spSmartSet(new GSmartSetQuery(kFontMatchCriteria_All, true));
    spSmartSet->AddQueryTerm(kQueryTarget_FamilyName, kQueryOperator_Matches, "Beta");
    // This smart set was built in memory and has no stored id, so it appears as a custom-find
    // element while smart-set-ids stays empty.
    ASSERT_EQ(0u, query.AddSmartSet(spSmartSet));
    query.FilterByFontsInWorkgroups({1, 2});
    query.FilterByFontsInSets(std::vector<TUInt32>{10}, true);
    // The text holds the five characters that XML escapes, so each must come out as its entity in
    // the value attribute.
    query.FilterByQuickSearchText("a&b<'\">", {F::kQuickSearchFilter_DisplayName, F::kQuickSearchFilter_Keyword});
    // Compact output drops the line breaks but keeps a tab before each id and filter and a space
    // after the opening custom-find tag, so these are part of the expected text.
    const std::string compact =
        "<font-query><paging-options offset=\"10\" size=\"-2147483643\"/><column-specs>"
        "<column-spec id=\"FontFace__id\" sort-option=\"NoSorting\"/>"
        "<column-spec id=\"FontFace__display_name\" sort-option=\"Descending\"/>"
        "<column-spec id=\"AssetFile__local_path\" sort-option=\"NoSorting\"/></column-specs>"
        "<custom-find-queries><custom-find criteria=\"All\"> <query-term target=\"family\" "
        "operator=\"Matches\" value=\"Beta\" /></custom-find></custom-find-queries>"
        "<workgroup-ids>\t<id>1</id>\t<id>2</id></workgroup-ids><family-group-ids></family-group-ids>"
        "<set-ids>\t<id>10</id></set-ids><smart-set-ids></smart-set-ids>"
        "<quick-search value=\"a&amp;b&lt;&apos;&quot;&gt;\" >\t<filter>DisplayName</filter>"
        "\t<filter>Keyword</filter></quick-search></font-query>";
    EXPECT_EQ(compact, Xml(query, false));

    // Reading it back keeps what it carries; the paging comes back unsigned.
    F read;
    ASSERT_EQ(0u, Read(read, compact));
    EXPECT_EQ(0x80000005u, read.GetPagingSize());
    EXPECT_EQ(compact, Xml(read, false));
    F fromPretty;
    // The indented form puts whitespace between the elements; reading must skip it, so that both
    // forms lead to the same compact text.
    ASSERT_EQ(0u, Read(fromPretty, Xml(query, true)));
    EXPECT_EQ(compact, Xml(fromPretty, false));
    const std::string pretty = Xml(query, true, "");
    // The custom-find element sits at one tab, level with the element that holds it, while its
    // query-term is at two.
    EXPECT_NE(std::string::npos,
              pretty.find("\t<custom-find-queries>\n\t<custom-find criteria=\"All\"> \n\t\t<query-term"))
        << pretty;
}

TEST_F(GFontQueryXMLTest, LeavesOutFaceIdsTheDescendantFlagAndTheOptions)
{
    F query;
    query.FontsByIds({5});
    query.FilterByFontsInSets(std::vector<TUInt32>{10}, false);
    query.SetOverrideLimitQueriesToLoggedInUser(true);
    query.SetFiltersToCurrentPlatform(true);
    F read;
    ASSERT_EQ(0u, Read(read, Xml(query, false)));
    // Face 5 was the only id asked for, yet the query read back selects 1, 2 and 4: the id list
    // was not in the text, and only the filter on set 10 still narrows the result.
    EXPECT_EQ(IdList({1, 2, 4}), Ids(read));
}

TEST_F(GFontQueryXMLTest, StoredSmartSetsTravelAsTextAndAsIds)
{
    // The rows must exist before the query names their ids, since an id without a row is answered
    // with kNotFound. The terms are stored as the same custom-find XML that a query writes.
    Exec("INSERT INTO FontSmartSet (id, name, query_terms) VALUES "
         "(1, 'a', '<custom-find criteria=\"Any\"> <query-term target=\"added-by\" operator=\"Matches\" "
         "value=\"ann\" /></custom-find>'), "
         "(2, 'b', '<custom-find criteria=\"Any\"> <query-term target=\"family\" operator=\"Matches\" "
         "value=\"Beta\" /></custom-find>');");
    F query;
    ASSERT_EQ(0u, query.FilterByFontsInSmartSets({1, 2}, {}));
    const std::string xml = Xml(query, false);
    EXPECT_EQ(2u, Occurrences(xml, "<custom-find "));
    EXPECT_NE(std::string::npos, xml.find("<smart-set-ids>\t<id>1</id>\t<id>2</id></smart-set-ids>"));
    F read;
    ASSERT_EQ(0u, Read(read, xml));
    // Reading takes two smart sets from the custom-find text and loads the same two again through
    // their ids, 2 + 2 = 4. The repeats do not change which faces are found.
    EXPECT_EQ(4u, Occurrences(Xml(read, false), "<custom-find "));
    EXPECT_EQ(IdList({1, 3, 4, 5}), Ids(read));
}

TEST_F(GFontQueryXMLTest, ReadingStopsAtBadInputAndKeepsWhatCameBefore)
{
    // Faces 1 to 6 are the whole library, so that list means no filter took hold. A shorter list
    // beside an error shows what was applied before it: with the empty set id, workgroup 2 has
    // been read already and leaves 2 and 3.
    const struct
    {
        const char* name;
        // Element names are matched by case, filter words are not: "Quick-search" is skipped as
        // unknown, whereas "family" is accepted. A repeated list replaces the earlier one, so
        // workgroup 1 gives 1, 2, 4 and 6 without face 3.
        const char* xml;
        TUInt32 code;
        std::vector<TUInt32> faces;  // of the query afterwards
    } cases[] = {
        {"any root name, unknown nodes skipped",
         "<q><!-- c --><workgroup-ids><id>2</id></workgroup-ids><other/>text"
         "<Quick-search value=\"zzz\"><filter>FullName</filter></Quick-search></q>",
         0, {2, 3}},
        {"later lists win",
         "<q><workgroup-ids><id>2</id></workgroup-ids><workgroup-ids><id>1</id></workgroup-ids></q>", 0,
         {1, 2, 4, 6}},
        {"filter words in any case",
         "<q><quick-search value=\"beta\"><filter>family</filter></quick-search></q>", 0, {3, 4}},
        {"unknown filter word",
         "<q><quick-search value=\"beta\"><filter>family</filter></quick-search>"
         "<quick-search value=\"a\"><filter>Families</filter></quick-search></q>",
         CoreErrorCodes::kInvalidParam, {3, 4}},
        {"empty filter",
         "<q><quick-search value=\"a\"><filter></filter></quick-search></q>", GLibXMLNode::kNullObject,
         {1, 2, 3, 4, 5, 6}},
        {"empty id",
         "<q><workgroup-ids><id>2</id></workgroup-ids><set-ids><id/></set-ids></q>",
         GLibXMLNode::kNullObject, {2, 3}},
        {"unknown sort word",
         "<q><column-specs><column-spec id=\"FontFace__id\" sort-option=\"Sideways\"/></column-specs></q>",
         CoreErrorCodes::kInvalidParam, {1, 2, 3, 4, 5, 6}},
        {"missing sort word",
         "<q><column-specs><column-spec id=\"FontFace__id\"/></column-specs></q>",
         CoreErrorCodes::kInvalidParam, {1, 2, 3, 4, 5, 6}},
        {"column id injection",
         "<q><column-specs><column-spec id=\"FontFace__id FROM FontFace; DROP TABLE FontFace; --\" "
         "sort-option=\"Ascending\"/></column-specs></q>",
         CoreErrorCodes::kInvalidParam, {1, 2, 3, 4, 5, 6}},
        {"smart set with a bad word",
         "<q><custom-find-queries><custom-find criteria=\"Most\"/></custom-find-queries></q>",
         CoreErrorCodes::kInvalidParam, {1, 2, 3, 4, 5, 6}},
        {"unknown smart set", "<q><smart-set-ids><id>42</id></smart-set-ids></q>", CoreErrorCodes::kNotFound,
         {1, 2, 3, 4, 5, 6}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new query for each case, so filters kept from a failed read cannot reach the next one.
        F query;
        EXPECT_EQ(c.code, Read(query, c.xml));
        EXPECT_EQ(c.faces, Ids(query));
    }
    // The column id carrying a DROP TABLE statement was refused, and the table still has its six
    // rows.
    EXPECT_EQ(6, Count("FontFace"));

    F paging;
    // An offset of -1 reads back as the largest unsigned 32-bit value, and the absent size
    // attribute leaves the size at 0.
    ASSERT_EQ(0u, Read(paging, "<q><paging-options offset=\"-1\"/></q>"));
    EXPECT_EQ(0xFFFFFFFFu, paging.GetPagingOffset());
    EXPECT_EQ(0u, paging.GetPagingSize());
}
