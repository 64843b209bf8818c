/*
 * Checks how long a temporary table lives when scoped objects create it from a table definition.
 * Objects with the same table name on one connection share the table, and the first of them to end
 * drops it. A real table of that name must come through untouched, which the tests check by
 * counting rows under names qualified with "temp" or "main".
 */
#include "GScopedSqliteTempTable.h"

#include <gtest/gtest.h>

#include "FmTestSandbox.h"
#include "GFileSystemSpec.h"
#include "GSqliteColumnDef.h"
#include "GSqliteDatabase.h"
#include "GSqliteResultset.h"
#include "GSqliteTableDef.h"

namespace
{
// Gives 9999 when the query fails, so a missing table can be told from an empty one, which gives
// 0.
unsigned int CountRows(GSqliteDatabase& db, const std::string& table)
{
    GSqliteResultset rs;
    if (db.ExecQuery(&rs, "SELECT count(*) FROM " + table) != 0)
        return 9999;
    unsigned int n = 0;
    EXPECT_EQ(0u, rs.GetValue(0, 0u, n));
    return n;
}
}  // namespace

TEST(GScopedSqliteTempTableTest, LivesForTheScopeAndIsSharedByName)
{
    boost::shared_ptr<GSqliteDatabase> db(new GSqliteDatabase());
    ASSERT_EQ(0u, db->Open(GFileSystemSpec(FmTestMakeTempFolder("tmp") + "/t.db"), false));
    boost::shared_ptr<GSqliteTableDef> def(new GSqliteTableDef("Scratch"));
    def->AddColumnDef(new GSqliteIntColumnDef("n", GSqliteColumnDef::kNullCriteria_AllowNull,
                                              GSqliteColumnDef::kUniqueCriteria_NotUnique));
    {
        GScopedSqliteTempTable first(def, db);
        ASSERT_EQ(0u, db->ExecNonQuery("INSERT INTO Scratch VALUES (1)"));
        {
            GScopedSqliteTempTable second(def, db);
            // The row put in before the second object existed is still there: the second one
            // joined the table and did not create it anew.
            EXPECT_EQ(1u, CountRows(*db, "Scratch"));
        }
        // The first object to end dropped the table for both.
        EXPECT_NE(0u, db->ExecNonQuery("INSERT INTO Scratch VALUES (2)"));
    }
    // Asks for the temporary table by its full name; the query fails because nothing is left of
    // it.
    EXPECT_EQ(9999u, CountRows(*db, "temp.Scratch"));
}

// A real table of the same name is never dropped by a scratch table.
TEST(GScopedSqliteTempTableTest, NeverDropsAMainTableOfTheSameName)
{
    boost::shared_ptr<GSqliteDatabase> db(new GSqliteDatabase());
    ASSERT_EQ(0u, db->Open(GFileSystemSpec(FmTestMakeTempFolder("tmp2") + "/t.db"), false));
    ASSERT_EQ(0u, db->ExecNonQuery("CREATE TABLE Scratch (n INTEGER); INSERT INTO Scratch VALUES (7);"));
    boost::shared_ptr<GSqliteTableDef> def(new GSqliteTableDef("Scratch"));
    def->AddColumnDef(new GSqliteIntColumnDef("n", GSqliteColumnDef::kNullCriteria_AllowNull,
                                              GSqliteColumnDef::kUniqueCriteria_NotUnique));
    {
        // Runs twice so that both a first scratch table and one made after an earlier drop are
        // tried beside the real table.
        GScopedSqliteTempTable scratch(def, db);
    }
    {
        GScopedSqliteTempTable scratch(def, db);
    }
    // SQLite looks up a bare name among temporary tables first, so "main." is needed to be sure of
    // counting the real table's row.
    EXPECT_EQ(1u, CountRows(*db, "main.Scratch"));

    boost::shared_ptr<GSqliteDatabase> none;
    // Without a database there is nothing to create or drop; the object must still be built and
    // destroyed without harm.
    GScopedSqliteTempTable nothing(def, none);
    EXPECT_FALSE(nothing.GetDatabase());
}
