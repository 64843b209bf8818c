/*
 * Checks that GFamilyGroupQuery returns one row per family group and sums up the values of the
 * group's faces in each column. The helper builds a query from face ids, libraries and columns,
 * and a table of cases compares its rows; further tests cover refused column ids, the generated
 * SQL and a round trip through XML. The group id is the first column in each case, so a row can be
 * matched to its group whatever the other columns hold.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "CoreErrorCodes.h"
#include "GFamilyGroupQuery.h"
#include "GLibXML.h"
#include "QueryTestSupport.h"

// Family group 1 holds faces 1, 2, 5 and 6 (TrueType, family Alpha), group 2
// faces 3 and 4 (OpenType - PS, family Beta).
class GFamilyGroupQueryTest : public QueryLibraryTest
{
protected:
    // The rows of a family-group query over the faces with the columns,
    // "FamilyGroup__id" first.
    TestRows Groups(const std::vector<std::pair<std::string, GSqliteQuery::ESortOption> >& columns,
                    std::vector<TUInt32> faces = {}, std::vector<TUInt32> libraries = {})
    {
        // Face and library limits narrow the faces before they are summed up, so a group whose
        // faces are all left out has no row. An empty list sets no limit.
        GFamilyGroupQuery query;
        query.FontsByIds(faces);
        query.FilterByFontsInWorkgroups(libraries);
        EXPECT_EQ(0u, query.AddColumn(GOrchidraColumnID::GetFamilyGroupIDColumnName()));
        // Further columns follow the group id in the order given; a failed add names the column in
        // the message.
        for (const auto& column : columns)
            EXPECT_EQ(0u, query.AddColumn(column.first, column.second, true)) << column.first;
        return RowsOf(query);
    }
};

TEST_F(GFamilyGroupQueryTest, ColumnsSumUpTheFacesOfEachGroup)
{
    const GSqliteQuery::ESortOption none = GSqliteQuery::eNoSorting;
    // The name shown when a group's faces have more than one library name. It is asked for instead
    // of spelled out, so the cases do not depend on its wording.
    const std::string multiple = GFontQuery::GetMultipleWorkgroupsName();
    // Values that differ within a group become "--". A library limit picks the faces but not the
    // names: with library 2, group 1 is there through face 2, which is also in library 1, so the
    // name is the one for multiple libraries. The activation value is a code of the group, not the
    // stored status: face 1 alone gives 2, face 2 alone 3, face 3 alone 0, and faces 3 and 4
    // together 4.
    const struct
    {
        const char* name;
        std::vector<std::pair<std::string, GSqliteQuery::ESortOption> > columns;
        std::vector<TUInt32> faces;
        std::vector<TUInt32> libraries;
        // A sorted column gives two values: the lower-cased sort key, then the summed-up value.
        // For faces 1, 2 and 5 the key is alpha-bold ascending and alpha-regular descending, while
        // the value is "--" because the names differ. Descending puts group 2 first, as beta_50%
        // is above alpha-regular.
        TestRows rows;
    } cases[] = {
        {"a shared value or the blank value",
         {{"FontFace__type", none}, {"FontFace__display_name", none}, {"FamilyGroup__scanned_name", none}},
         {},
         {},
         {{"1", "TrueType", "--", "Alpha"}, {"2", "OpenType - PS", "--", "Beta"}}},
        {"one face each", {{"FontFace__display_name", none}, {"FontFamily__value", none}}, {2, 3}, {},
         {{"1", "Alpha Bold", "Alpha"}, {"2", "Beta Regular", "Beta"}}},
        {"earliest date added, in any case", {{"fontface__DATE_ADDED", none}}, {}, {},
         {{"1", "2020-01-02"}, {"2", "2020-01-03"}}},
        {"activation state", {{"FamilyGroup__activationState", none}}, {1, 3}, {}, {{"1", "2"}, {"2", "0"}}},
        {"temporary and mixed", {{"FamilyGroup__activationState", none}}, {2, 3, 4}, {},
         {{"1", "3"}, {"2", "4"}}},
        {"library names of every library row", {{"FontWorkgroup__name", none}}, {}, {2},
         {{"1", multiple}, {"2", "Shared"}}},
        {"library name in another case", {{"fontWorkgroup__name", none}}, {3, 4, 6}, {},
         {{"1", "Personal"}, {"2", multiple}}},
        {"vault marker, one path or blank", {{"AssetFile__local_path", none}}, {1, 2, 3}, {},
         {{"1", "--"}, {"2", "G/beta.otf"}}},
        {"sorted by the smallest name", {{"FontFace__postscript_name", GSqliteQuery::eAscending}},
         {1, 2, 3, 4, 5}, {},
         {{"1", "alpha-bold", "--"}, {"2", "beta-regular", "--"}}},
        {"sorted by the largest name", {{"FontFace__postscript_name", GSqliteQuery::eDescending}},
         {1, 2, 3, 4, 5}, {},
         {{"2", "beta_50%", "--"}, {"1", "alpha-regular", "--"}}},
        {"one PostScript name unsorted", {{"FontFace__postscript_name", none}}, {1, 5}, {},
         {{"1", "Alpha-Regular"}}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.rows, Groups(c.columns, c.faces, c.libraries));
    }
}

TEST_F(GFamilyGroupQueryTest, RefusesColumnIdsThatAreNoSchemaColumns)
{
    // Schema columns are accepted in any case, as fontface__DATE_ADDED above shows, but the
    // computed activation state must be spelled exactly. An id needs both table and column, and
    // text after a valid column name makes the whole id invalid.
    for (const char* id : {"FamilyGroup__ACTIVATIONSTATE", "FontFace__x) ; DROP TABLE FontFace; --",
                           "FamilyGroup__id FROM User --", "FamilyGroup"})
    {
        SCOPED_TRACE(id);
        GFamilyGroupQuery query;
        EXPECT_EQ(CoreErrorCodes::kInvalidParam, query.AddColumn(id));
        // A refused id must leave no trace, or a later build would put its text into the
        // statement.
        EXPECT_TRUE(query.GetColumnSpecs().empty());
    }
}

TEST_F(GFamilyGroupQueryTest, KeepsItsGroupingThroughClearAndXml)
{
    GFamilyGroupQuery query;
    // Clear empties the query but must not take away the grouping, without which each face would
    // give a row of its own.
    query.Clear();
    query.AddDefaultColumns();
    ASSERT_EQ(0u, query.AddColumn(GOrchidraColumnID::GetFamilyGroupIDColumnName()));
    ASSERT_EQ(0u, query.AddColumn("FontFace__date_added"));
    query.FilterByFontsInWorkgroups({2});
    std::string sql = SqlOf(query);
    // Counts the occurrences, because a grouping added again on a later build or after Clear would
    // still pass a plain search.
    EXPECT_EQ(1u, [&] {
        size_t n = 0;
        for (size_t at = sql.find("GROUP BY"); at != std::string::npos; at = sql.find("GROUP BY", at + 1))
            ++n;
        return n;
    }()) << sql;
    EXPECT_NE(std::string::npos, sql.find(" GROUP BY FamilyGroup__id")) << sql;

    std::ostringstream xml;
    query.WriteToXMLStream(xml, "", false, 0);
    GLibXMLDoc doc;
    ASSERT_EQ(0u, GLibXML::ParseString(xml.str(), doc));
    GLibXMLNode root;
    ASSERT_EQ(0u, doc.GetRootElement(root));
    // Reading into a fresh object shows that the grouping does not depend on the state of the
    // query that was written. The rows have just two values, so AddDefaultColumns brought in no
    // column beyond those named here.
    GFamilyGroupQuery read;
    ASSERT_EQ(0u, read.SetFromXMLNode(root));
    EXPECT_EQ((TestRows{{"1", "2020-01-02"}, {"2", "2020-01-03"}}), RowsOf(read));
}
