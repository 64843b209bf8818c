/*
 * Checks the query that returns one row per family group, with columns chosen by the caller's
 * specs. Faces of a group are folded into that row: where they agree the common value is shown,
 * and where they differ most columns show "--". The fixture seeds groups that agree on some
 * columns and differ on others, and its helpers set activation rows and run the query. Further
 * tests call the functions that build pieces of the SQL directly and look up groups by face. The
 * activation state also depends on product mode and logged-in user, so the order of those changes
 * within a test matters.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "CoreErrorCodes.h"
#include "GFontActivationTableDef.h"
#include "GOrchidraColumnID.h"
#include "GOrchidraConfig.h"
#include "GSqliteResultset.h"
#include "OrchidraSqlTestSupport.h"

namespace
{
typedef GOrchidraSql S;
typedef GSqliteQuery::SDataColumnSpec Spec;

// Takes the sort before the alias, the reverse of the Spec constructor, because more tests set a
// sort or nothing than an alias.
Spec Column(const std::string& id, GSqliteQuery::ESortOption sort = GSqliteQuery::eNoSorting,
            const std::string& alias = "")
{
    return Spec(id, alias, sort, false, false);
}

}  // namespace

// A small library: group 1 "Sample" (faces 1, 2 in the vault), group 2
// "Other" (faces 3, 4 sharing one collection file left in place), group 3
// "Third" (faces 5, 6 with files of their own), group 4 without faces.
class GOrchidraSqlFamilyListTest : public OrchidraSqlTest
{
protected:
    void SetUp() override
    {
        OrchidraSqlTest::SetUp();
        // Set again for each test because the activation test switches to client-server mode
        // through a static call.
        ASSERT_EQ(0u, GOrchidraConfig::SetProductMode(GOrchidraConfig::eStandalone, true));
        Exec("INSERT INTO FontFoundry (id, value) VALUES (1, 'Acme'), (2, 'Bolt');"
             "INSERT INTO FontClassification (id, value) VALUES (1, 'Sans'), (2, 'Serif');"
             "INSERT INTO FontFamily (id, value) VALUES (1, 'Sample'), (2, 'Other'), (3, 'Third');"
             "INSERT INTO FamilyGroup (id, foundry_id, family_id, scanned_name, font_type) VALUES "
             "(1, 1, 1, 'Sample', 'TrueType'), (2, 1, 2, 'Other', 'TrueType'), "
             "(3, 1, 3, 'Third', 'TrueType'), (4, 2, 1, 'Empty', 'TrueType');"
             "INSERT INTO FontLicense (id, name, seats, vendor, enforcement_mode) VALUES (1, 'L', 1, 'V', 0);");
        AddLibrary(1, kWorkgroupType_LocalPersonal);
        // Entry 0 is filler so that the face id can be the index: groups[5] is 3.
        const int groups[] = {0, 1, 1, 2, 2, 3, 3};
        for (int face = 1; face <= 6; ++face)
        {
            const int group = groups[face];
            // The group number also serves as family id, so face 3 gets family 2, Other. Face 4
            // alone is linked to foundry 2, which makes group 2 differ in foundry although its
            // FamilyGroup row names foundry 1.
            Exec("INSERT INTO FontFace (id, scanned_foundry_id, scanned_classification_id, family_id, "
                 "scanned_family_group_id, postscript_name, display_name, full_name, win_full_name, "
                 "font_version, type, kerning_chk, glyphseal_chk, legacyGlyphSeal_chk, fontLocation, "
                 "platform, system_font_kind) VALUES (" +
                 std::to_string(face) + ", 1, 1, " + std::to_string(group) + ", " +
                 std::to_string(group) + ", 'PS" + std::to_string(face) + "', 'D', 'F', 'W', '1', "
                 "'TrueType', 0, 0, 0, '" + (group == 1 ? "1" : "2") + "', '2', 0);"
                 "INSERT INTO FontFaceClassification (FontFace_id, FontClassification_id) VALUES (" +
                 std::to_string(face) + ", 1);"
                 "INSERT INTO FontFaceFoundry (FontFace_id, FontFoundry_id) VALUES (" +
                 std::to_string(face) + ", " + (face == 4 ? "2" : "1") + ");");
            AddToLibrary(face, 1);
        }
        // Faces 3 and 4 both point to file 3, hence there is no file 4. Favorite and licence rows
        // are spread to give each outcome: group 1 is favorite for one face of two and licensed
        // for both, group 2 has neither, and group 3 is licensed for face 5 but not face 6.
        Exec("INSERT INTO AssetFile (id, local_path, local_dir, file_size, isDizovariFile) VALUES "
             "(1, 'A/1/a.ttf', 'A/1', 1, 1), (2, 'A/2/b.ttf', 'A/2', 1, 1), "
             "(3, '/fonts/other.ttc', '/fonts', 1, 1), (5, '/fonts/5.ttf', '/fonts', 1, 1), "
             "(6, '/fonts/6.ttf', '/fonts', 1, 1);"
             "INSERT INTO FontFaceFile (FontFace_id, AssetFile_id) VALUES (1, 1), (2, 2), (3, 3), "
             "(4, 3), (5, 5), (6, 6);"
             "INSERT INTO Favorite (FontFace_id, User_id, is_favorite) VALUES (1, 0, 1);"
             "INSERT INTO FontFaceLicense (FontFace_id, FontLicense_id) VALUES (1, 1), (2, 1), (5, 1);");
    }

    // EXPECT is used because ASSERT needs a function returning void; after a failed query the test
    // is marked as failed but still goes on with whatever rows the resultset holds.
    TestRows Data(const std::vector<TUInt32>& groups, const std::vector<Spec>& specs)
    {
        GSqliteResultset rs;
        EXPECT_EQ(0u, S::GetFamilyGroupDataByIDs(m_db, groups, specs, rs));
        return ResultsetRows(rs);
    }

    // Replaces the activation rows of the face for all users, so calls don't add up. Each pair is
    // status first, then user id; an empty list leaves the face without a row.
    void SetActivations(TUInt32 face, std::vector<std::pair<int, int> > statusAndUser)
    {
        Exec("DELETE FROM FontActivation WHERE face_id = " + std::to_string(face));
        for (const auto& a : statusAndUser)
            Exec("INSERT INTO FontActivation (face_id, user_id, status, activationID) VALUES (" +
                 std::to_string(face) + ", " + std::to_string(a.second) + ", '" +
                 std::to_string(a.first) + "', 1);");
    }
};

TEST_F(GOrchidraSqlFamilyListTest, FamilyListOfASmallLibrary)
{
    SetActivations(1, {{kActivationMode_userPermanent, 0}});
    SetActivations(2, {{kActivationMode_system, 0}});
    // Face 4 gets no activation, so group 2 is half active and reports "4", while group 3 has no
    // rows and reports "0".
    SetActivations(3, {{kActivationMode_userTemporary, 0}});
    const std::vector<Spec> specs = {
        Column(GOrchidraColumnID::GetFamilyGroupIDColumnName()),
        Column(GOrchidraColumnID::GetFamilyGroupNameColumnName(), GSqliteQuery::eAscending),
        Column(GOrchidraColumnID::GetFontFaceIdColumnName()),
        Column(GOrchidraColumnID::GetFoundryColumnName()),
        Column(GOrchidraColumnID::GetClassificationColumnName()),
        Column(GOrchidraColumnID::GetFamilyColumnName()),
        Column(GOrchidraColumnID::GetFontIsFavoriteColumnName()),
        Column(GOrchidraColumnID::GetIsLicensedColumnName()),
        Column(GOrchidraColumnID::GetLocalPathSubbingVaultColumnName()),
        Column(GOrchidraColumnID::GetFamilyGroupActivationStateColumnName()),
        Column(GOrchidraColumnID::GetWorkgroupIdColumnName()),
        Column(GOrchidraColumnID::GetWorkgroupNameColumnName()),
    };
    GSqliteResultset rs;
    // The ids are out of order on purpose, since the rows must follow the ascending name. Group 4
    // has no faces and 404 doesn't exist; both yield no row instead of an error.
    ASSERT_EQ(0u, S::GetFamilyGroupDataByIDs(m_db, {4, 3, 1, 2, 404}, specs, rs));
    // The face id spec produces no result column, so twelve specs give eleven names.
    EXPECT_EQ((std::vector<std::string>{"FamilyGroup__id", "FamilyGroup__scanned_name",
                                        "FontFoundry__value", "FontClassification__value",
                                        "FontFamily__value", "Favorite__isFavorite",
                                        "FontFaceLicense__FontFace_id", "AssetFile__local_pathSubbingVault",
                                        "FamilyGroup__activationState", "FontWorkgroup__id",
                                        "FontWorkgroup__name"}),
              rs.GetColumnNames());
    // Group 1 shows "|Vault" although its two faces have different files, while group 3, left in
    // place with two files, shows "--". Its Favorite value is "--" because face 1 is a favorite
    // and face 2 is not.
    const TestRows expected = {
        {"2", "Other", "--", "Sans", "Other", "0", "0", "/fonts/other.ttc", "4", "1", "Library 1"},
        {"1", "Sample", "Acme", "Sans", "Sample", "--", "1", "|Vault", "2", "1", "Library 1"},
        {"3", "Third", "Acme", "Sans", "Third", "0", "--", "--", "0", "1", "Library 1"},
    };
    EXPECT_EQ(expected, ResultsetRows(rs));

    // No ids: no rows, and no failure.
    EXPECT_TRUE(Data({}, specs).empty());
}

TEST_F(GOrchidraSqlFamilyListTest, ActivationStateOfAFamilyFromItsFaces)
{
    const std::vector<Spec> specs = {Column(GOrchidraColumnID::GetFamilyGroupIDColumnName()),
                                     Column(GOrchidraColumnID::GetFamilyGroupActivationStateColumnName())};
    // Two faces whose modes fall in the same class give the number of that class, and otherwise
    // the state is "4". Permanent with system gives "2", since both belong to one class, but
    // permanent with temporary gives "4". A face without a row counts like an inactive one, so -1
    // with inactiveUserPermanent gives "0".
    const struct
    {
        int first, second;  // -1: no activation row
        const char* state;
    } cases[] = {
        {kActivationMode_userPermanent, kActivationMode_userPermanent, "2"},
        {kActivationMode_userPermanent, kActivationMode_system, "2"},
        {kActivationMode_userPermanent, kActivationMode_userTemporary, "4"},
        {kActivationMode_missing, kActivationMode_missing, "1"},
        {kActivationMode_missing, kActivationMode_inactive, "4"},
        {-1, -1, "0"},
        {kActivationMode_inactiveUserPermanent, -1, "0"},
        {kActivationMode_pluginAuto, kActivationMode_designUserTemporary, "3"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.first) + "," + std::to_string(c.second));
        // A negative status becomes an empty list, so the old row is deleted and none is inserted.
        SetActivations(1, c.first < 0 ? std::vector<std::pair<int, int> >() : std::vector<std::pair<int, int> >{{c.first, 0}});
        SetActivations(2, c.second < 0 ? std::vector<std::pair<int, int> >() : std::vector<std::pair<int, int> >{{c.second, 0}});
        EXPECT_EQ((TestRows{{"1", c.state}}), Data({1}, specs));
    }

    // Another user's permanent activation counts in standalone mode only.
    SetActivations(1, {{kActivationMode_userPermanent, 2}});
    SetActivations(2, {{kActivationMode_userPermanent, 2}});
    EXPECT_EQ((TestRows{{"1", "2"}}), Data({1}, specs));
    ASSERT_EQ(0u, GOrchidraConfig::SetProductMode(GOrchidraConfig::eClientServer, true));
    LogIn(1, 1);
    // The rows are the same as in the check before; the mode and the login alone turn "2" into
    // "0".
    EXPECT_EQ((TestRows{{"1", "0"}}), Data({1}, specs));
    SetActivations(1, {{kActivationMode_userPermanent, 2}, {kActivationMode_userTemporary, 1}});
    SetActivations(2, {{kActivationMode_userPermanent, 2}, {kActivationMode_userTemporary, 1}});
    // User 2's permanent rows are still there, but the state comes from user 1's temporary ones,
    // giving "3".
    EXPECT_EQ((TestRows{{"1", "3"}}), Data({1}, specs));
}

TEST_F(GOrchidraSqlFamilyListTest, ColumnSpecsShapeTheStatement)
{
    // An alias names a count column built from the alias.
    EXPECT_EQ((TestRows{{"1", "Sample"}}),
              Data({1}, {Column(GOrchidraColumnID::GetFamilyGroupIDColumnName()),
                         Column(GOrchidraColumnID::GetFamilyGroupNameColumnName(), GSqliteQuery::eNoSorting,
                                GOrchidraColumnID::GetFamilyColumnName())}));
    std::string sql;
    ASSERT_EQ(0u, S::CreateFamilyGroupCount(Column(GOrchidraColumnID::GetFontFaceIdColumnName()), sql, true));
    // Success with empty text is how a column is left out of the statement; this is why the face
    // id is absent from the list's result columns.
    EXPECT_EQ("", sql);
    ASSERT_EQ(0u, S::CreateFamilyGroupCount(Column(GOrchidraColumnID::GetFamilyColumnName()), sql, true));
    // Counting distinct family ids within the group decides the value: a count of 1 shows the
    // name, and every other count, 0 included, falls to '--'.
    EXPECT_EQ(" CASE COUNT (DISTINCT FontFace.family_id) WHEN 1 THEN FontFamily.value ELSE '--' END "
              "FontFamily__value",
              sql);
    std::vector<std::string> joins;
    ASSERT_EQ(0u, S::CreateFamilyGroupJoin(Column(GOrchidraColumnID::GetFontFaceIdColumnName()), joins));
    EXPECT_TRUE(joins.empty());
    ASSERT_EQ(0u, S::CreateFamilyGroupJoin(Column(GOrchidraColumnID::GetFamilyColumnName()), joins));
    EXPECT_EQ(std::vector<std::string>{" JOIN FontFamily ON FontFace.family_id = FontFamily.id "}, joins);
    ASSERT_EQ(0u, S::CreateFamilyGroupJoin(Column(GOrchidraColumnID::GetWorkgroupIdColumnName()), joins));
    EXPECT_EQ(2u, joins.size());

    // Two library columns bring in the link-table joins once.
    EXPECT_EQ((TestRows{{"1", "1", "Library 1"}}),
              Data({1}, {Column(GOrchidraColumnID::GetFamilyGroupIDColumnName()),
                         Column(GOrchidraColumnID::GetWorkgroupIdColumnName()),
                         Column(GOrchidraColumnID::GetWorkgroupNameColumnName())}));

    // Compares the last five characters, the length of " END " with its spaces; the rest of the
    // CASE text is not pinned here.
    EXPECT_EQ(" END ", S::GetFamilyGroupActivationStateCaseSql(false).substr(
                           S::GetFamilyGroupActivationStateCaseSql(false).size() - 5));
    EXPECT_STREQ("1", S::BoolToSqlString(true));
    EXPECT_STREQ("0", S::BoolToSqlString(false));

    std::stringstream ss("x");
    // A stringstream built from a string starts writing at its beginning, so without this move the
    // appended text would overwrite the "x".
    ss.seekp(0, std::ios::end);
    EXPECT_EQ(CoreErrorCodes::kInvalidParam, S::CreateNullCaseColumn("", "c", ss));
    EXPECT_EQ(CoreErrorCodes::kInvalidParam, S::CreateCoalesceColumn("t", "", "0", ss));
    // Both refused calls left the stream as it was, so no half-written column can end up in a
    // statement.
    EXPECT_EQ("x", ss.str());
    ASSERT_EQ(0u, S::CreateCoalesceColumn("Favorite", "is_favorite", "it's", ss));
    // The default is written as an SQL string literal with its quote doubled, so it's becomes
    // 'it''s'.
    EXPECT_EQ("x ( COALESCE(Favorite.is_favorite , 'it''s' )  ) ", ss.str());

    std::string clause = "kept";
    ASSERT_EQ(0u, S::CreateUserLimitedJoinClause("Favorite", "FontFace_id", "User_id", "FontFace", "id",
                                                 false, clause));
    // The earlier content is replaced, not appended to. With the flag false the join has no user
    // condition and matches the rows of all users.
    EXPECT_EQ(" LEFT OUTER JOIN Favorite ON FontFace.id = Favorite.FontFace_id ", clause);
    ASSERT_EQ(0u, S::CreateUserLimitedJoinClause("Favorite", "FontFace_id", "User_id", "FontFace", "id",
                                                 true, clause));
    EXPECT_NE(std::string::npos,
              clause.find("AND ( " ) );
    // The condition must compare against the same user expression that GOrchidraSql hands out, so
    // the expected text is built from that call instead of being spelled out.
    EXPECT_NE(std::string::npos,
              clause.find("Favorite.User_id = " + S::GetLoggedInUserIdOrNoUserIdQuery()));
}

TEST_F(GOrchidraSqlFamilyListTest, RefusesColumnIdsTheSchemaDoesNotDefine)
{
    const std::string bad[] = {
        "FamilyGroup",                        // no "__"
        "FamilyGroup__nosuch",                // no such column
        "Nosuch__id",                         // no such table
        "FamilyGroup__id FROM FontFace; --",  // SQL in an id
        "FontFamily__value) --",
    };
    for (const std::string& id : bad)
    {
        SCOPED_TRACE(id);
        GSqliteResultset rs;
        EXPECT_NE(0u, S::GetFamilyGroupDataByIDs(
                          m_db, {1}, {Column(GOrchidraColumnID::GetFamilyGroupIDColumnName()), Column(id)}, rs));
        // The same id is tried again as the alias of a valid column, because an alias also ends up
        // in the SQL text and needs the same check.
        EXPECT_NE(0u, S::GetFamilyGroupDataByIDs(
                          m_db, {1},
                          {Column(GOrchidraColumnID::GetFamilyGroupIDColumnName()),
                           Column(GOrchidraColumnID::GetFamilyColumnName(), GSqliteQuery::eNoSorting, id)},
                          rs));
        std::string sql = "kept";
        EXPECT_NE(0u, S::CreateFamilyGroupCount(Column(id), sql, true));
        // The two builders differ on failure: the count text keeps its old content, while the join
        // list is emptied.
        EXPECT_EQ("kept", sql);
        std::vector<std::string> joins(1, "kept");
        EXPECT_NE(0u, S::CreateFamilyGroupJoin(Column(id), joins));
        EXPECT_TRUE(joins.empty());
    }
    EXPECT_EQ(6, Number("SELECT COUNT(*) FROM FontFace"));
}

TEST_F(GOrchidraSqlFamilyListTest, FamilyGroupsOfFaces)
{
    std::vector<TUInt32> groups(1, 99);
    // Faces 1 and 2 share group 1, which must come back once; face 4 gives group 2, and the
    // unknown 404 is skipped without an error.
    ASSERT_EQ(0u, S::GetFamilyGroupIDsContainingFonts(m_db, {1, 2, 4, 404}, groups));
    std::sort(groups.begin(), groups.end());
    EXPECT_EQ((std::vector<TUInt32>{1, 2}), groups);
    // An empty list succeeds and clears the output, whereas the missing connection below fails and
    // leaves the output untouched.
    ASSERT_EQ(0u, S::GetFamilyGroupIDsContainingFonts(m_db, {}, groups));
    EXPECT_TRUE(groups.empty());
    boost::shared_ptr<GSqliteDatabase> none;
    groups.assign(1, 7);
    EXPECT_EQ(CoreErrorCodes::kInvalidParam, S::GetFamilyGroupIDsContainingFonts(none, {1}, groups));
    EXPECT_EQ(std::vector<TUInt32>{7}, groups);

    TUInt32 group = 0;
    ASSERT_EQ(0u, S::GetScannedFamilyGroup(m_db, 5, group));
    EXPECT_EQ(3u, group);
    EXPECT_EQ(CoreErrorCodes::kNotFound, S::GetScannedFamilyGroup(m_db, 404, group));
    // A face that isn't found leaves the result of the previous call in place, so callers must
    // look at the return code and not at the value.
    EXPECT_EQ(3u, group);
    std::string name;
    // Group 4 has no faces, so its name must come from the group's own row; the list query above
    // returns nothing for it.
    ASSERT_EQ(0u, S::GetFamilyGroupScannedName(m_db, 4, name));
    EXPECT_EQ("Empty", name);
    EXPECT_EQ(CoreErrorCodes::kNotFound, S::GetFamilyGroupScannedName(m_db, 404, name));
    EXPECT_EQ("Empty", name);
}
