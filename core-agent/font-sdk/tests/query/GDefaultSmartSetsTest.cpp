/*
 * Checks how the built-in smart sets are created and deleted in FontSmartSet, and how a single
 * smart set row is written. The tests call the code under test on the fixture's m_db and then read
 * the tables back with plain SQL, so the stored rows themselves are compared. The locked rows are
 * the state that links the calls: creation does nothing while one exists, and deletion clears the
 * way for it. The stored sets are also run through GFontQuery to show that their terms select
 * faces.
 */
#include <gtest/gtest.h>

#include "CoreErrorCodes.h"
#include "GDefaultSmartSets.h"
#include "GFontQuery.h"
#include "GOrchidraSql.h"
#include "GSmartSetQuery.h"
#include "QueryTestSupport.h"

namespace
{
typedef GDefaultSmartSets D;
}  // namespace

class GDefaultSmartSetsTest : public QueryLibraryTest
{
protected:
    // Reads the whole table in id order, unlocked rows too, so the order of creation is part of
    // the comparison.
    TestRows Defaults()
    {
        return Rows("SELECT name, query_terms, isLocked, serverAssignedUuid, serverAssignedVersion, "
                    "is_uploaded FROM FontSmartSet ORDER BY id");
    }
};

TEST_F(GDefaultSmartSetsTest, CreatesTheFiveOnceAndTheyFindTheirFonts)
{
    ASSERT_EQ(0u, D::CreateDefaultSmartSets(m_db));
    const TestRows rows = Defaults();
    // The texts are compared character for character, including the blanks inside query_terms.
    const TestRows expected{
        {"Activated (LOCALIZE ME)",
         "<custom-find criteria=\"Any\"> <query-term target=\"activation-state\" operator=\"Matches\" "
         "value=\"Activated\" /></custom-find>",
         "1", "", "0", "0"},
        {"Auto-Activated Fonts (LOCALIZE ME)",
         "<custom-find criteria=\"Any\"> <query-term target=\"activation-state\" operator=\"Contains\" "
         "value=\"AutoActive\" /></custom-find>",
         "1", "", "0", "0"},
        {"Favorite Fonts (LOCALIZE ME)",
         "<custom-find criteria=\"Any\"> <query-term target=\"favorite\" operator=\"Matches\" value=\"1\" "
         "/></custom-find>",
         "1", "", "0", "0"},
        {"Duplicate Fonts (LOCALIZE ME)",
         "<custom-find criteria=\"Any\"> <query-term target=\"duplicates\" operator=\"Matches\" "
         "value=\"FontFace__postscript_name\" /></custom-find>",
         "1", "", "0", "0"},
        {"Recently Added Fonts (LOCALIZE ME)",
         "<custom-find criteria=\"Any\"> <query-term target=\"date-added\" operator=\"Contains\" "
         "value=\"Recent\" /></custom-find>",
         "1", "", "0", "0"}};
    EXPECT_EQ(expected, rows);

    // The call can be repeated: it returns 0 and leaves the five rows as they are.
    ASSERT_EQ(0u, D::CreateDefaultSmartSets(m_db));
    EXPECT_EQ(5, Count("FontSmartSet"));

    // Stored, they read back and select what their names say.
    const std::vector<std::vector<TUInt32> > faces{{1, 2, 4}, {2}, {1}, {1, 5}, {1}};
    // Entry i belongs to the row at offset i. The fourth set, for duplicates, gives faces 1 and 5,
    // which share the PostScript name Alpha-Regular.
    for (TUInt32 i = 0; i < 5; ++i)
    {
        SCOPED_TRACE(i);
        GFontQuery query;
        // The id is looked up by position, so the test does not depend on which ids the inserts
        // were given.
        ASSERT_EQ(0u, query.FilterByFontsInSmartSets({static_cast<TUInt32>(
                                                         Number("SELECT id FROM FontSmartSet ORDER BY id "
                                                                "LIMIT 1 OFFSET " + std::to_string(i)))},
                                                     {}));
        EXPECT_EQ(faces[i], Ids(query));
    }
}

TEST_F(GDefaultSmartSetsTest, AnyLockedSmartSetCountsAsCreated)
{
    // The terms 'x' are no query XML and the name is not a built-in one, yet creation stands back:
    // the locked flag decides.
    Exec("INSERT INTO FontSmartSet (name, query_terms, isLocked) VALUES ('Mine', 'x', 1);");
    ASSERT_EQ(0u, D::CreateDefaultSmartSets(m_db));
    EXPECT_EQ(1, Count("FontSmartSet"));
}

TEST_F(GDefaultSmartSetsTest, DeletingAndCreatingGivesFiveNewRows)
{
    // Deleting before anything was created is no error.
    ASSERT_EQ(0u, D::DeleteDefaultSmartSets(m_db));
    ASSERT_EQ(0u, D::CreateDefaultSmartSets(m_db));
    // One locked set gets a server uuid and an unlocked set joins the table. Deletion must spare
    // the unlocked one and record the uuid of the other in DeletedSmartSets.
    Exec("UPDATE FontSmartSet SET serverAssignedUuid = 'S-1' WHERE name LIKE 'Favorite%';"
         "INSERT INTO FontSmartSet (name, query_terms, isLocked) VALUES ('Unlocked', 'x', 0);");
    // Ids above this maximum tell new rows from old ones that merely survived.
    const long long firstMax = Number("SELECT MAX(id) FROM FontSmartSet WHERE isLocked = 1");
    ASSERT_EQ(0u, D::DeleteDefaultSmartSets(m_db));
    EXPECT_EQ(1, Count("FontSmartSet"));
    EXPECT_EQ(1, Count("DeletedSmartSets WHERE uuid = 'S-1'"));
    ASSERT_EQ(0u, D::CreateDefaultSmartSets(m_db));
    EXPECT_EQ(5, Count("FontSmartSet WHERE isLocked = 1 AND id > " + std::to_string(firstMax)));
}

TEST_F(GDefaultSmartSetsTest, AFailureLeavesNoneOfTheFive)
{
    // A trigger of the test refuses the fourth row.
    Exec("CREATE TRIGGER RefuseDuplicates BEFORE INSERT ON FontSmartSet WHEN NEW.name LIKE 'Duplicate%' "
         "BEGIN SELECT RAISE(ABORT, 'refused'); END;");
    // Three sets come before the refused one. ABORT by itself undoes just the failing statement,
    // so a count of 0 shows that earlier inserts are gone as well.
    EXPECT_NE(0u, D::CreateDefaultSmartSets(m_db));
    EXPECT_EQ(0, Count("FontSmartSet"));
}

TEST_F(GDefaultSmartSetsTest, SmartSetRowsTakeTheirOwnerAndRefuseEmptyInput)
{
    GSmartSetQuery query(kFontMatchCriteria_All, true);
    query.AddQueryTerm(kQueryTarget_FullName, kQueryOperator_Matches, "x");
    // 77 is a marker: a refused insert must leave the caller's id alone.
    unsigned int id = 77;
    EXPECT_EQ(CoreErrorCodes::kInvalidParam, GOrchidraSql::InsertSmartSetRow(m_db, query, "", false, id));
    EXPECT_EQ(77u, id);
    // The 4 comes back below as user_id: the row takes its owner from the login, not from an
    // argument of the insert.
    LogIn(1, 4);
    GDateTime date;
    ASSERT_EQ(0u, date.SetFromSecondsSince1970(1600000000));
    ASSERT_EQ(0u, GOrchidraSql::InsertSmartSetRow(m_db, query, "Mine", false, id, TestUuid(5), 3, date));
    EXPECT_EQ((TestRows{{"Mine", "0", "4", TestUuid(5).GetString(), "3", "0", date.GetAsISO8601String(true)}}),
              Rows("SELECT name, isLocked, user_id, serverAssignedUuid, serverAssignedVersion, is_uploaded, "
                   "date_updated FROM FontSmartSet WHERE id = " + std::to_string(id)));
}
