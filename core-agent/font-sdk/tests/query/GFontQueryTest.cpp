/*
 * Checks which faces GFontQuery selects, what SQL it builds and which values its columns return.
 * Most cases set filters on a fresh query, run it on the fixture library and compare face ids;
 * others compare parts of the statement or the query plan, where equal rows could hide a changed
 * join or a lost index. Outside smart lists the filters narrow each other, while in a smart list
 * the containers add up and the platform limits the total. The client mode tests log a user in
 * first, since the limit to that user's libraries is part of the statement that is built.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "CoreErrorCodes.h"
#include "GFontQuery.h"
#include "GSmartSetQuery.h"
#include "GSqliteResultset.h"
#include "QueryTestSupport.h"

namespace
{
typedef GFontQuery F;
// Puts the filters of one case on a query, so that a table row can hold them as a lambda.
typedef std::function<void(F&)> TSetup;

// The text with every run of blanks as one blank: statements are compared
// by their words and signs, not by the builder's spacing.
std::string Squeezed(const std::string& text)
{
    // Only spaces are joined; tabs and line breaks stay. A run at the start becomes one blank and
    // is not removed, so expected texts may begin or end with a blank.
    std::string out;
    for (char c : text)
        if (c != ' ' || out.empty() || out.back() != ' ')
            out += c;
    return out;
}

// Both sides are squeezed, so an expected part may be written with any number of blanks, but not
// with none where the statement has one.
bool Contains(const std::string& text, const std::string& part)
{
    return Squeezed(text).find(Squeezed(part)) != std::string::npos;
}

const char* const kFaceSideJoin = " LEFT OUTER JOIN FontFaceWorkgroup ON FontFace.id = FontFaceWorkgroup.FontFace_id ";
const char* const kLibrarySideJoin =
    " LEFT OUTER JOIN FontWorkgroup ON FontFaceWorkgroup.FontWorkgroup_id = FontWorkgroup.id ";
// Has no LEFT OUTER in front, so tests can add it. The plain text is also found inside the outer
// join, so proving an inner join takes a second check that the outer form is absent.
const char* const kUserJoin = " JOIN FontWorkgroupUser ON FontFaceWorkgroup.FontWorkgroup_id = "
                              "FontWorkgroupUser.FontWorkgroup_id ";
}  // namespace

class GFontQueryTest : public QueryLibraryTest
{
protected:
    // A new query for each call keeps the filters of one case out of the next.
    std::vector<TUInt32> Faces(const TSetup& setup)
    {
        F query;
        setup(query);
        return Ids(query);
    }

    // A smart set stored by plain SQL.
    void StoreSmartSet(int id, const std::string& xml)
    {
        // Plain SQL bypasses the checks of GSmartSetQuery, which lets a test store a set with a
        // target that can't be read.
        Exec("INSERT INTO FontSmartSet (id, name, query_terms) VALUES (" + std::to_string(id) +
             ", 'S" + std::to_string(id) + "', " + Quoted(xml) + ");");
    }
};

TEST_F(GFontQueryTest, FiltersAndOptionsSelectTheirFaces)
{
    typedef std::vector<F::EQuickSearchFilter> Filters;
    const Filters all{F::kQuickSearchFilter_FullName,       F::kQuickSearchFilter_DisplayName,
                      F::kQuickSearchFilter_PostscriptName, F::kQuickSearchFilter_Classification,
                      F::kQuickSearchFilter_Family,         F::kQuickSearchFilter_Foundry,
                      F::kQuickSearchFilter_AddedBy,        F::kQuickSearchFilter_FontType,
                      F::kQuickSearchFilter_Keyword};
    // Text and filters are captured by value, because the inner lambda runs after the parameters
    // of this call are gone.
    auto search = [](const std::string& text, Filters filters)
    { return [text, filters](F& q) { q.FilterByQuickSearchText(text, filters); }; };
    // Sets form a tree: 10 holds face 1, 11 holds face 2 and 12 holds face 4, with 11 under 10 and
    // 12 under 11, so tree 11 gives faces 2 and 4. Quick search text is taken literally: a_p finds
    // nothing, although an underscore used as a wildcard would match inside "alpha", and 50% finds
    // the one face with that text. An empty text or an empty field list sets no filter, rather
    // than one that nothing meets.
    const struct
    {
        const char* name;
        TSetup setup;
        std::vector<TUInt32> faces;
    } cases[] = {
        {"no filter", [](F&) {}, {1, 2, 3, 4, 5, 6}},
        {"library 1", [](F& q) { q.FilterByFontsInWorkgroups({1}); }, {1, 2, 4, 6}},
        {"libraries 1 and 2", [](F& q) { q.FilterByFontsInWorkgroups({2, 1}); }, {1, 2, 3, 4, 6}},
        {"family group 2", [](F& q) { q.FilterByFontsInFamilyGroups({2}); }, {3, 4}},
        {"set tree 10", [](F& q) { q.FilterByFontsInSets(std::vector<TUInt32>{10}, true); }, {1, 2, 4}},
        {"set 10 alone", [](F& q) { q.FilterByFontsInSets(std::vector<TUInt32>{10}, false); }, {1}},
        {"set tree 11", [](F& q) { q.FilterByFontsInSets(std::set<TUInt32>{11}, true); }, {2, 4}},
        {"sets replace sets",
         [](F& q)
         {
             // The second call replaces the first, so only face 3 of set 20 is left; the two sets
             // are neither united nor intersected.
             q.FilterByFontsInSets(std::vector<TUInt32>{10}, true);
             q.FilterByFontsInSets(std::vector<TUInt32>{20}, false);
         },
         {3}},
        {"library and set", [](F& q)
         {
             // Outside a smart list both filters must hold: faces 1, 2, 4 and 6 of the library and
             // 1, 2 and 4 of the tree leave 1, 2 and 4.
             q.FilterByFontsInWorkgroups({1});
             q.FilterByFontsInSets(std::vector<TUInt32>{10}, true);
         },
         {1, 2, 4}},
        {"face ids", [](F& q) { q.FontsByIds({5, 3}); }, {3, 5}},
        {"other platform left out", [](F& q) { q.SetFiltersToCurrentPlatform(true); }, {1, 3, 4, 5, 6}},
        {"smart list: library or sets", [](F& q)
         {
             // In a smart list one container is enough: faces 2 and 3 of library 2 and 1, 2 and 4
             // of the tree give 1 to 4.
             q.SetIsSmartListQuery(true);
             q.FilterByFontsInWorkgroups({2});
             q.FilterByFontsInSets(std::vector<TUInt32>{10}, true);
         },
         {1, 2, 3, 4}},
        {"smart list and platform", [](F& q)
         {
             // The platform applies to the union: library 2 and set 12 give faces 2, 3 and 4, and
             // face 2 is dropped as one of the other platform.
             q.SetIsSmartListQuery(true);
             q.SetFiltersToCurrentPlatform(true);
             q.FilterByFontsInWorkgroups({2});
             q.FilterByFontsInSets(std::vector<TUInt32>{12}, true);
         },
         {3, 4}},
        {"empty smart list and platform", [](F& q)
         {
             // A smart list without containers limits nothing by itself, so the platform alone
             // decides.
             q.SetIsSmartListQuery(true);
             q.SetFiltersToCurrentPlatform(true);
         },
         {1, 3, 4, 5, 6}},
        {"quick search display name", search("alpha", {F::kQuickSearchFilter_DisplayName}), {1, 2, 5}},
        {"quick search wildcards are literal", search("a_p", all), {}},
        {"quick search percent", search("50%", all), {4}},
        {"quick search quote", search("'", {F::kQuickSearchFilter_DisplayName}), {6}},
        {"quick search injection", search("x' OR 1=1 --", all), {}},
        {"quick search family", search("Beta", {F::kQuickSearchFilter_Family}), {3, 4}},
        {"quick search foundry", search("adobe", {F::kQuickSearchFilter_Foundry}), {3, 4}},
        {"quick search classification", search("serif", {F::kQuickSearchFilter_Classification}), {3, 4}},
        {"quick search keyword", search("100%", {F::kQuickSearchFilter_Keyword}), {3}},
        {"quick search added by", search("bob", {F::kQuickSearchFilter_AddedBy}), {2}},
        {"quick search type", search("OpenType", {F::kQuickSearchFilter_FontType}), {3, 4}},
        {"quick search PostScript", search("regular", {F::kQuickSearchFilter_PostscriptName}), {1, 3, 5}},
        {"quick search full name", search("bold full", {F::kQuickSearchFilter_FullName}), {2}},
        {"quick search any field", search("disp", all), {1}},
        {"quick search twice the field",
         search("alpha", {F::kQuickSearchFilter_DisplayName, F::kQuickSearchFilter_DisplayName}), {1, 2, 5}},
        {"quick search whole text", search("Alpha Sans", all), {}},
        {"empty quick search", search("", all), {1, 2, 3, 4, 5, 6}},
        {"quick search without fields", search("alpha", {}), {1, 2, 3, 4, 5, 6}},
        {"quick search and library",
         [](F& q)
         {
             // Faces 1, 2 and 5 have the text and 1, 2, 4 and 6 are in the library, which leaves 1
             // and 2.
             q.FilterByFontsInWorkgroups({1});
             q.FilterByQuickSearchText("alpha", {F::kQuickSearchFilter_DisplayName});
         },
         {1, 2}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.faces, Faces(c.setup));
    }
}

// A name found anywhere in the text: the names with an index of their own
// are read from it, not from every face row; the rows are the table's above.
TEST_F(GFontQueryTest, NameSearchesReadTheNamesIndexInsteadOfEveryFace)
{
    // A null index marks a name without one of its own. The full name search must then show up as
    // a plain scan of the face table, which also proves that the check for a scan can find one.
    const struct
    {
        F::EQuickSearchFilter filter;
        const char* index;
    } cases[] = {
        {F::kQuickSearchFilter_DisplayName, "FontFace_display_name_nocase_idx"},
        {F::kQuickSearchFilter_PostscriptName, "FontFace_postscript_name"},
        {F::kQuickSearchFilter_FullName, nullptr},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.filter);
        F query;
        ASSERT_EQ(0u, query.AddColumn(GOrchidraColumnID::GetFontFaceIdColumnName()));
        ASSERT_EQ(0u, query.AddColumn(GOrchidraColumnID::GetFullNameColumnName()));
        query.FilterByFontsInWorkgroups({1});
        // The quote in the text has to be escaped for the statement to be prepared at all. The
        // rows do not matter here, only the plan.
        query.FilterByQuickSearchText("alp'ha", {c.filter});
        const std::vector<std::string> steps = PlanOf(query);
        const std::string sql = SqlOf(query);
        // SQLite writes COVERING INDEX when the index alone supplies what a step needs. The test
        // relies on the wording of the plan, which SQLite does not promise to keep between
        // releases.
        const bool bThroughIndex =
            c.index != nullptr &&
            std::any_of(steps.begin(), steps.end(),
                        [&](const std::string& step)
                        { return step.find(std::string("COVERING INDEX ") + c.index) != std::string::npos; });
        // The step is compared as a whole, because a scan through an index also begins with SCAN
        // FontFace.
        const bool bScansFaces =
            std::any_of(steps.begin(), steps.end(), [](const std::string& step) { return step == "SCAN FontFace"; });
        EXPECT_EQ(c.index != nullptr, bThroughIndex) << sql;
        EXPECT_EQ(c.index == nullptr, bScansFaces) << sql;
    }
}

// A find's name condition that no index seek can serve reads the name's
// index as the quick search does; the others stay plain conditions.
TEST_F(GFontQueryTest, FindNameConditionsThatCannotSeekReadTheNamesIndex)
{
    // A text looked for anywhere in a name gives an index no starting point, so reading the whole
    // index is the best it can do, and that holds for the negated form too. Matches and StartsWith
    // fix the beginning of the name and are left as plain conditions.
    const struct
    {
        EQueryOperator op;
        bool throughIndex;
    } cases[] = {{kQueryOperator_Contains, true},
                 {kQueryOperator_NotContains, true},
                 {kQueryOperator_Matches, false},
                 {kQueryOperator_StartsWith, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.op);
        // The set is tied to library 1, so the name condition is tested together with a library
        // condition.
        boost::shared_ptr<GSmartSetQuery> smartSet(new GSmartSetQuery(kFontMatchCriteria_All, true));
        smartSet->AddWorkgroupID(1);
        ASSERT_EQ(0u, smartSet->AddQueryTerm(kQueryTarget_DisplayName, c.op, "alp'ha"));
        F query;
        ASSERT_EQ(0u, query.AddColumn(GOrchidraColumnID::GetFontFaceIdColumnName()));
        ASSERT_EQ(0u, query.AddSmartSet(smartSet));
        const std::vector<std::string> steps = PlanOf(query);
        const std::string sql = SqlOf(query);
        const bool bThroughIndex =
            std::any_of(steps.begin(), steps.end(),
                        [](const std::string& step)
                        { return step.find("COVERING INDEX FontFace_display_name_nocase_idx") != std::string::npos; });
        EXPECT_EQ(c.throughIndex, bThroughIndex) << sql;
    }
}

TEST_F(GFontQueryTest, StatementsHaveTheJoinsAndConditionsOfTheirFilters)
{
    {
        F query;
        // With one column of the face table and no filter, there must be neither a join nor a
        // WHERE.
        ASSERT_EQ(0u, query.AddColumn(GOrchidraColumnID::GetDisplayNameColumnName()));
        EXPECT_EQ("SELECT DISTINCT FontFace.display_name AS FontFace__display_name FROM FontFace ",
                  Squeezed(SqlOf(query)));
        // Clear takes the columns away as well, and a query without columns gives an error, not an
        // empty statement.
        query.Clear();
        std::string sql;
        EXPECT_EQ(GSqliteQuery::kNoColumnsAdded, query.GetSqlString(sql));
    }
    F library;
    // Only the statement is looked at, so the libraries 3 and 5 need not exist.
    library.FilterByFontsInWorkgroups({3, 5});
    ASSERT_EQ(0u, library.AddColumn(GOrchidraColumnID::GetFontFaceIdColumnName()));
    std::string sql = SqlOf(library);
    EXPECT_TRUE(Contains(sql, " WHERE  ( FontWorkgroup.id IN ( 3, 5 ) ) ")) << sql;
    EXPECT_TRUE(Contains(sql, kFaceSideJoin)) << sql;
    EXPECT_TRUE(Contains(sql, kLibrarySideJoin)) << sql;
    EXPECT_FALSE(Contains(sql, "FontWorkgroupUser")) << sql;
    EXPECT_EQ(sql, SqlOf(library)) << "a second build gives the same statement";

    // A condition on the joined library rows would also hide the other libraries of a face, and
    // its name column could no longer tell one library from several. With that column present the
    // limit therefore moves into a subquery on face ids.
    ASSERT_EQ(0u, library.AddColumn(GOrchidraColumnID::GetWorkgroupNameColumnName()));
    sql = SqlOf(library);
    EXPECT_TRUE(Contains(sql, "FontFace.id IN ( SELECT FontFaceWorkgroup.FontFace_id AS "
                              "FontFaceWorkgroup__FontFace_id FROM FontFaceWorkgroup WHERE ( "
                              "FontFaceWorkgroup.FontWorkgroup_id IN ( 3, 5 ) ) ) "))
        << sql;

    F sets;
    sets.FilterByFontsInSets(std::vector<TUInt32>{10}, true);
    ASSERT_EQ(0u, sets.AddColumn(GOrchidraColumnID::GetFontFaceIdColumnName()));
    sql = SqlOf(sets);
    // The tree is resolved while the statement is built: asking for set 10 puts the ids 10, 11 and
    // 12 into the text.
    EXPECT_TRUE(Contains(sql, "FontSet.id IN ( 10, 11, 12 )")) << sql;
    EXPECT_TRUE(Contains(sql, "  JOIN FontFaceSet ON FontFace.id = FontFaceSet.FontFace_id ")) << sql;
    // The join also ties the set to the library of the face's own row. Without that, a face in two
    // libraries would be paired with the set once for each of them.
    EXPECT_TRUE(Contains(sql, "  JOIN FontSet ON FontFaceSet.FontSet_id = FontSet.id AND ( "
                              "FontSet.workgroup_id = FontFaceWorkgroup.FontWorkgroup_id ) "))
        << sql;
    // A library filter on the same query turns the set join into an outer one. The result stays
    // the intersection, as the case "library and set" above shows.
    sets.FilterByFontsInWorkgroups({1});
    sql = SqlOf(sets);
    EXPECT_TRUE(Contains(sql, " LEFT OUTER JOIN FontFaceSet ")) << sql;

    // Smart list with every container: one OR group; the platform around it.
    boost::shared_ptr<GSmartSetQuery> spSmartSet(new GSmartSetQuery());
    spSmartSet->AddQueryTerm(kQueryTarget_DisplayName, kQueryOperator_Matches, "x");
    // A set with two libraries repeats its terms for each of them, so the condition below holds
    // the display name test twice, once beside library 1 and once beside library 2.
    spSmartSet->AddWorkgroupID(1);
    spSmartSet->AddWorkgroupID(2);
    F smartList;
    smartList.SetIsSmartListQuery(true);
    smartList.FilterByFontsInWorkgroups({1, 2});
    smartList.FilterByFontsInSets(std::vector<TUInt32>{20}, false);
    ASSERT_EQ(0u, smartList.AddSmartSet(spSmartSet));
    smartList.SetFiltersToCurrentPlatform(true);
    ASSERT_EQ(0u, smartList.AddColumn(GOrchidraColumnID::GetFontFaceIdColumnName()));
    sql = SqlOf(smartList);
    const std::string where = Squeezed(sql.substr(sql.find(" WHERE ")));
    // The nesting is what matters: AND binds tighter than OR in SQL, so without the bracket around
    // the three containers the platform would limit only the last one. The circumflex is the
    // escape sign for wildcards in the LIKE patterns.
    EXPECT_EQ(" WHERE ( ( ( FontWorkgroup.id IN ( 1, 2 ) ) OR ( ( ( "
              "FontFaceWorkgroup.FontWorkgroup_id = 1 ) AND ( FontFace.display_name LIKE 'x' "
              "ESCAPE('^') ) ) OR ( ( FontFaceWorkgroup.FontWorkgroup_id = 2 ) AND ( "
              "FontFace.display_name LIKE 'x' ESCAPE('^') ) ) ) OR ( FontSet.id IN ( 20 ) ) ) "
              "AND ( FontFace.platform NOT IN ( 0 ) ) ) ",
              where);
}

TEST_F(GFontQueryTest, ClientModesLimitToTheLoggedInUsersLibraries)
{
    // From here on the statements carry the limit to the logged-in user, whose only visible faces
    // are those of library 1.
    LogInClient();
    F none;
    ASSERT_EQ(0u, none.AddColumn(GOrchidraColumnID::GetFontFaceIdColumnName()));
    const std::string sql = SqlOf(none);
    EXPECT_TRUE(Contains(sql, "FontWorkgroupUser.User_id = (SELECT COALESCE ( ")) << sql;
    EXPECT_TRUE(Contains(sql, kFaceSideJoin)) << sql;
    EXPECT_TRUE(Contains(sql, std::string(" LEFT OUTER") + kUserJoin)) << sql;
    // Faces 3 and 5 are not in library 1, so they disappear although no filter was set.
    EXPECT_EQ(IdList({1, 2, 4, 6}), Ids(none));

    F library;
    library.FilterByFontsInWorkgroups({2});
    ASSERT_EQ(0u, library.AddColumn(GOrchidraColumnID::GetFontFaceIdColumnName()));
    // With a library filter the user join is an inner one; the second check is needed because the
    // inner text is also part of the outer form.
    EXPECT_TRUE(Contains(SqlOf(library), std::string(" ") + kUserJoin)) << SqlOf(library);
    EXPECT_FALSE(Contains(SqlOf(library), std::string(" LEFT OUTER") + kUserJoin));
    // Face 2 is in library 2 and visible to the user through library 1, yet it is not found: the
    // limit is on the library row, not on the face.
    EXPECT_EQ(IdList({}), Ids(library));

    // The override lifts the limit altogether, and face 5, which is in neither library 1 nor
    // library 2, is back.
    EXPECT_EQ(IdList({1, 2, 3, 4, 5, 6}),
              Faces([](F& q) { q.SetOverrideLimitQueriesToLoggedInUser(true); }));
    F overridden;
    overridden.SetOverrideLimitQueriesToLoggedInUser(true);
    ASSERT_EQ(0u, overridden.AddColumn(GOrchidraColumnID::GetFontFaceIdColumnName()));
    EXPECT_FALSE(Contains(SqlOf(overridden), "FontWorkgroupUser"));

    // Smart lists of every shape keep the limit.
    boost::shared_ptr<GSmartSetQuery> spAnn(new GSmartSetQuery());
    // Outside client modes this term finds faces 1 and 3. Face 3 is in library 2 only, so the
    // limit must leave just face 1.
    spAnn->AddQueryTerm(kQueryTarget_AddedBy, kQueryOperator_Matches, "ann");
    // Containers are joined by OR in a smart list, so a limit placed inside one of them could be
    // bypassed through another. Each shape checks that the limit surrounds the whole group.
    const struct
    {
        const char* name;
        TSetup setup;
        std::vector<TUInt32> faces;
    } shapes[] = {
        {"libraries", [](F& q) { q.FilterByFontsInWorkgroups({1, 2}); }, {1, 2, 4, 6}},
        {"sets of another user's library",
         [](F& q) { q.FilterByFontsInSets(std::vector<TUInt32>{20}, true); }, {}},
        {"sets", [](F& q) { q.FilterByFontsInSets(std::vector<TUInt32>{10}, true); }, {1, 2, 4}},
        {"smart sets alone", [&](F& q) { q.AddSmartSet(spAnn); }, {1}},
        {"smart sets and libraries", [&](F& q)
         {
             // Library 2 would add faces 2 and 3, but the user has no part in that library.
             q.AddSmartSet(spAnn);
             q.FilterByFontsInWorkgroups({2});
         },
         {1}},
        {"smart sets and sets", [&](F& q)
         {
             // Set 20 holds face 3 of the other user's library, so it adds nothing.
             q.AddSmartSet(spAnn);
             q.FilterByFontsInSets(std::vector<TUInt32>{20}, true);
         },
         {1}},
        {"nothing", [](F&) {}, {1, 2, 4, 6}},
    };
    for (const auto& c : shapes)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.faces, Faces([&](F& q)
                                 {
                                     // The flag is set for each shape here, so a row of the table
                                     // holds just its containers.
                                     q.SetIsSmartListQuery(true);
                                     c.setup(q);
                                 }));
    }
}

TEST_F(GFontQueryTest, ColumnsReadJoinedAndComputedValues)
{
    F query;
    query.FontsByIds({1, 2, 3, 4, 5});
    for (const std::string& id :
         {GOrchidraColumnID::GetFontFaceIdColumnName(), GOrchidraColumnID::GetScannedFoundryColumnName(),
          GOrchidraColumnID::GetWorkgroupNameColumnName(), GOrchidraColumnID::GetActivationStateColumnName(),
          GOrchidraColumnID::GetFontIsFavoriteColumnName(),
          GOrchidraColumnID::GetLocalPathSubbingVaultColumnName(),
          GOrchidraColumnID::GetIsLicensedColumnName(), GOrchidraColumnID::GetFamilyColumnName(),
          GOrchidraColumnID::GetFontStyleColumnName()})
        ASSERT_EQ(0u, query.AddColumn(id)) << id;
    // Adding the id column again moves it to the end and gives it the ascending sort, which fixes
    // the order of the rows for the comparison.
    query.AddColumn(GOrchidraColumnID::GetFontFaceIdColumnName(), GSqliteQuery::eAscending);
    GSqliteResultset rs;
    ASSERT_EQ(0u, m_db->ExecQuery(query, rs));
    // Values are read by column name, so this list sets the order of the values in the expected
    // rows.
    const std::vector<std::string> columns = {
        "FontFoundry__value",      "FontWorkgroup__name", "FontActivation__status",
        "Favorite__isFavorite",    "AssetFile__local_path", "FontFaceLicense__FontFace_id",
        "FontFamily__value",       "FontStyle__style",      "FontFace__id"};
    TestRows rows;
    for (unsigned int row = 0; row < rs.GetRowCount(); ++row)
    {
        std::vector<std::string> values;
        for (const std::string& column : columns)
        {
            char* raw = nullptr;
            EXPECT_EQ(0u, rs.GetRawValue(row, column, raw)) << column;
            // A null pointer stands for SQL NULL and gets a mark of its own, which keeps it apart
            // from an empty text.
            values.push_back(raw ? raw : "{null}");
        }
        rows.push_back(values);
    }
    const std::string multiple = F::GetMultipleWorkgroupsName();
    // The path column shows a marker such as |Vault or |Google for managed files and the real path
    // for the rest. The licence column is a flag despite its name: face 3 gives 1, not its id. The
    // activation column here is the stored status, and 0 for face 5, which has none.
    EXPECT_EQ((TestRows{{"Acme", "Personal", "4", "1", "|Vault", "0", "Alpha", "{null}", "1"},
                        {"Acme", multiple, "1", "0", "/fonts/alpha-bold.ttf", "0", "Alpha", "Bold", "2"},
                        {"Adobe Systems", "Shared", "8", "0", "|Google", "1", "Beta", "{null}", "3"},
                        {"Adobe Systems", "Personal", "2", "0", "|Typekit", "0", "Beta", "{null}", "4"},
                        {"Acme", multiple, "0", "0", "/usr/share/fonts/alpha.ttf", "0", "Alpha", "{null}",
                         "5"}}),
              rows);
}

TEST_F(GFontQueryTest, ColumnRulesForJoinsFlagsAndOtherTables)
{
    F query;
    ASSERT_EQ(0u, query.AddColumn(GOrchidraColumnID::GetDisplayNameColumnName()));
    ASSERT_EQ(0u, query.AddColumn(GOrchidraColumnID::GetFamilyColumnName()));
    ASSERT_EQ(0u, query.AddColumn(GOrchidraColumnID::GetFamilyUuidColumnName()));
    ASSERT_EQ(0u, query.AddColumn(GOrchidraColumnID::GetDisplayNameColumnName()));
    std::string sql = SqlOf(query);
    // Counts joins by the capital J, which works because no name in this statement has one. Two
    // columns of the family table must share a single join.
    EXPECT_EQ(1u, std::count(sql.begin(), sql.end(), 'J')) << sql;
    // Four adds leave three columns: the repeated display name is not doubled but moves to the
    // end.
    ASSERT_EQ(3u, query.GetColumnSpecs().size());
    EXPECT_EQ(GOrchidraColumnID::GetDisplayNameColumnName(), query.GetColumnSpecs().back().strColumnId);

    F sets;
    ASSERT_EQ(0u, sets.AddColumn(GOrchidraColumnID::GetSetNameColumnName()));
    ASSERT_EQ(0u, sets.AddColumn(GOrchidraColumnID::GetFontFaceIdColumnName(), GSqliteQuery::eAscending));
    // Face 2 is a member of set 11 only through library 1, its other
    // library row finds no set.
    TestRows setRows = RowsOf(sets);
    // Face 2 has two rows with the same id, and the sort by id leaves their order open. Sorting
    // the texts settles it and puts {null} last, since the brace comes after the letters.
    std::sort(setRows.begin(), setRows.end());
    EXPECT_EQ((TestRows{{"Set 10", "1"}, {"Set 11", "2"}, {"Set 12", "4"}, {"Set 20", "3"},
                        {"{null}", "2"}, {"{null}", "5"}, {"{null}", "6"}}),
              setRows);

    F server;
    // The server table has no link to a face, so it is listed beside the face table with a comma
    // and no join condition.
    ASSERT_EQ(0u, server.AddColumn(GOrchidraColumnID::GetServerAddressColumnName()));
    EXPECT_TRUE(Contains(SqlOf(server), " FROM FontFace ,  Server ")) << SqlOf(server);

    // Only main files with the dizovari option: face 6 has a printer file too.
    F files;
    files.FontsByIds({6});
    ASSERT_EQ(0u, files.AddColumn(GOrchidraColumnID::GetLocalPathColumnName()));
    // Without the option both files of face 6 give a row.
    EXPECT_EQ(2u, RowsOf(files).size());
    files.SetLimitLocalPathQueriesToDizovariFiles(true);
    EXPECT_EQ((TestRows{{"/tmp/obrien.pfb"}}), RowsOf(files));
    F noPathColumn;
    // Without a path column the option must neither drop the face nor cause an error.
    noPathColumn.SetLimitLocalPathQueriesToDizovariFiles(true);
    noPathColumn.FontsByIds({6});
    EXPECT_EQ(IdList({6}), Ids(noPathColumn));
}

TEST_F(GFontQueryTest, PerUserColumnsReadTheLoggedInUsersRowsInClientModes)
{
    LogInClient();
    // Both rows belong to user 1, the one the client modes read for.
    SetActivation(1, kActivationMode_userTemporary, 1);
    Exec("INSERT INTO Favorite (FontFace_id, User_id, is_favorite) VALUES (2, 1, 1);");
    F query;
    query.FontsByIds({1, 2});
    ASSERT_EQ(0u, query.AddColumn(GOrchidraColumnID::GetActivationStateColumnName()));
    ASSERT_EQ(0u, query.AddColumn(GOrchidraColumnID::GetFontIsFavoriteColumnName()));
    ASSERT_EQ(0u, query.AddColumn(GOrchidraColumnID::GetFontFaceIdColumnName(), GSqliteQuery::eAscending));
    // Face 1 shows 3, the temporary mode stored for this user, where the query without a client
    // login above shows 4. Its favourite mark is 0 here because that mark is not this user's, and
    // face 2 is a favourite only through the row inserted above.
    EXPECT_EQ((TestRows{{"3", "0", "1"}, {"0", "1", "2"}}), RowsOf(query));
    F overridden;
    overridden.SetOverrideLimitQueriesToLoggedInUser(true);
    ASSERT_EQ(0u, overridden.AddColumn(GOrchidraColumnID::GetFontIsFavoriteColumnName()));
    // The subselect that looks up the user begins with these words, so their absence shows that
    // the override covers per-user columns too, not just the library limit.
    EXPECT_FALSE(Contains(SqlOf(overridden), "SELECT COALESCE")) << SqlOf(overridden);
}

TEST_F(GFontQueryTest, ColumnIdsFromCallersAreSchemaColumnsOrComputedOnes)
{
    // An id must name a known table and one of its columns, because it becomes part of the
    // statement as it stands and can't be bound as a value. SQLite's own sqlite_master and the
    // star are refused like any other unknown name.
    const char* const refused[] = {"FontFace",
                                   "FontFace__id FROM User; --",
                                   "FontFace__nonexistent",
                                   "Nope__id",
                                   "FontFace__display_name) ; DROP TABLE FontFace; --",
                                   "sqlite_master__sql",
                                   "FontFace__*"};
    for (const char* id : refused)
    {
        SCOPED_TRACE(id);
        F query;
        EXPECT_EQ(CoreErrorCodes::kInvalidParam, query.AddColumn(id));
        EXPECT_TRUE(query.GetColumnSpecs().empty());
    }
    // Six rows show that the table is still there and untouched.
    EXPECT_EQ(6, Count("FontFace"));
}

TEST_F(GFontQueryTest, SmartSetsAreLoadedBoundAndGrouped)
{
    // Set 1 names library 2 itself, and the tabs between the elements must not disturb the
    // reading. Set 2 names no library. Set 3 has a target that does not exist.
    StoreSmartSet(1, "<custom-find criteria=\"Any\"> <query-term target=\"added-by\" "
                     "operator=\"Matches\" value=\"ann\" />\t<workgroup-ids>\t\t<id>2</id>\t"
                     "</workgroup-ids></custom-find>");
    StoreSmartSet(2, "<custom-find criteria=\"Any\"> <query-term target=\"family\" "
                     "operator=\"Matches\" value=\"Beta\" /></custom-find>");
    StoreSmartSet(3, "<custom-find criteria=\"Any\"> <query-term target=\"nonsense\" "
                     "operator=\"Matches\" value=\"x\" /></custom-find>");

    F bound;
    ASSERT_EQ(0u, bound.FilterByFontsInSmartSets({1, 2}, {}));
    // A set without a library is reported as 0. Set 1 finds face 3, the one of Ann's faces 1 and 3
    // that is in library 2, and set 2 finds 3 and 4, so together they give 3 and 4.
    EXPECT_EQ(IdList({0, 2}), bound.GetWorkgroupIdsFromSmartSets());
    EXPECT_EQ(IdList({3, 4}), Ids(bound));

    F extra;
    // The second list adds to the set's own library: with 1 and 2 both allowed, faces 1 and 3 are
    // found.
    ASSERT_EQ(0u, extra.FilterByFontsInSmartSets({1}, {1}));
    EXPECT_EQ(IdList({1, 2}), extra.GetWorkgroupIdsFromSmartSets());
    EXPECT_EQ(IdList({1, 3}), Ids(extra));
    F cleared;
    // With a 0 in the list the set's own library 2 is dropped and only the given library 1
    // remains; the repeated 1 counts once.
    ASSERT_EQ(0u, cleared.FilterByFontsInSmartSets({1}, {1, 0, 1}));
    EXPECT_EQ(IdList({1}), cleared.GetWorkgroupIdsFromSmartSets());

    F failing;
    EXPECT_EQ(CoreErrorCodes::kNotFound, failing.FilterByFontsInSmartSets({2, 99, 1}, {}));
    // The sets before the unknown id stay in the query: set 2 was added, which the 0 shows, while
    // set 1 after it was never reached. A caller should not run the query after this error.
    EXPECT_EQ(IdList({0}), failing.GetWorkgroupIdsFromSmartSets());
    F badWord;
    EXPECT_EQ(CoreErrorCodes::kInvalidParam, badWord.FilterByFontsInSmartSets({3}, {}));
    // A null pointer is refused with the same code as unreadable terms.
    EXPECT_EQ(CoreErrorCodes::kInvalidParam, badWord.AddSmartSet(F::TSmartSetPtr()));
}

TEST_F(GFontQueryTest, QuickSearchRefusesAnUnknownField)
{
    F query;
    // The filter call itself reports nothing. The unknown field comes to light when the statement
    // is built, and one such field spoils the search although the other is valid.
    query.FilterByQuickSearchText("a", {F::kQuickSearchFilter_DisplayName, F::kQuickSearchFilter_Unknown});
    // A column is needed so that the error below can't be the one for a query without columns.
    ASSERT_EQ(0u, query.AddColumn(GOrchidraColumnID::GetFontFaceIdColumnName()));
    std::string sql;
    EXPECT_EQ(CoreErrorCodes::kNotSupported, query.GetSqlString(sql));
    // Names are read in any case but only as whole words; what is not recognised becomes the
    // unknown value, which the build then refuses.
    EXPECT_EQ(F::kQuickSearchFilter_Family, F::StringToQuickSearchFilterEnum("family"));
    EXPECT_EQ(F::kQuickSearchFilter_Unknown, F::StringToQuickSearchFilterEnum("Families"));
    EXPECT_EQ("Keyword", F::QuickSearchFilterEnumToString(F::kQuickSearchFilter_Keyword));
}
