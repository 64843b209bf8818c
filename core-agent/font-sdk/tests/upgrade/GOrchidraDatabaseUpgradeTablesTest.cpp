#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "CoreErrorCodes.h"
#include "GFontFaceTableDef.h"
#include "GFontSetTableDef.h"
#include "GOrchidraDatabaseUpgradeManager.h"
#include "GSqliteColumnDef.h"
#include "GSqliteTableDef.h"
#include "OrchidraSqlTestSupport.h"

namespace
{
typedef GOrchidraDatabaseUpgradeManager M;
typedef std::map<std::string, std::string> TDefaults;

// The rebuilt table of the cases: "Sample" with an id, a name (unique when
// asked), a count and, when asked, an "extra" column of the given type.
std::unique_ptr<GSqliteTableDef> SampleDef(bool uniqueName, const std::string& extraType, bool keepGone)
{
    std::unique_ptr<GSqliteTableDef> def(new GSqlitePrimaryKeyTableDef("Sample"));
    def->AddColumnDef(new GSqliteStringColumnDef(
        "name", GSqliteColumnDef::kNullCriteria_AllowNull,
        uniqueName ? GSqliteColumnDef::kUniqueCriteria_Unique : GSqliteColumnDef::kUniqueCriteria_NotUnique));
    def->AddColumnDef(new GSqliteIntColumnDef("count", GSqliteColumnDef::kNullCriteria_AllowNull,
                                              GSqliteColumnDef::kUniqueCriteria_NotUnique));
    if (keepGone)
        def->AddColumnDef(new GSqliteStringColumnDef("gone", GSqliteColumnDef::kNullCriteria_AllowNull,
                                                     GSqliteColumnDef::kUniqueCriteria_NotUnique));
    if (extraType == "INTEGER")
        def->AddColumnDef(new GSqliteIntColumnDef("extra", GSqliteColumnDef::kNullCriteria_AllowNull,
                                                  GSqliteColumnDef::kUniqueCriteria_NotUnique));
    else if (extraType == "TEXT")
        def->AddColumnDef(new GSqliteStringColumnDef("extra", GSqliteColumnDef::kNullCriteria_AllowNull,
                                                     GSqliteColumnDef::kUniqueCriteria_NotUnique));
    return def;
}

class UpgradeTablesTest : public OrchidraSqlTest
{
protected:
    void SetUp() override
    {
        OrchidraSqlTest::SetUp();
        Exec("PRAGMA legacy_alter_table = ON;");
        Exec("CREATE TABLE Sample (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT, count INTEGER, gone TEXT);"
             "INSERT INTO Sample VALUES (1, 'a', 5, 'x'), (3, 'it''s', 7, 'y');"
             "CREATE INDEX Sample_count_idx ON Sample (count);");
    }

    TestRows Triggers(const std::string& condition)
    {
        return QueryRows(Db(), "SELECT name, sql FROM sqlite_master WHERE type = 'trigger' AND " + condition +
                                   " ORDER BY name;");
    }

    M m_manager;
};

TEST_F(UpgradeTablesTest, ReplaceTableCopiesRowsWithDefaultsAsTheCasesSay)
{
    struct SCase
    {
        const char* name;
        bool uniqueName;
        const char* extraType;
        bool keepGone;
        TDefaults defaults;
        bool succeeds;
        const char* rowsQuery;
        TestRows rows;
    };
    const std::string nul = M::kNULLColumnValueString;
    const SCase cases[] = {
        {"a constraint only: rows and ids as they were", true, "", true, {}, true,
         "SELECT id, name, count, gone FROM Sample ORDER BY id", {{"1", "a", "5", "x"}, {"3", "it's", "7", "y"}}},
        {"the NULL default", false, "TEXT", false, {{"extra", nul}}, true,
         "SELECT id, extra IS NULL FROM Sample ORDER BY id", {{"1", "1"}, {"3", "1"}}},
        {"\"0\" in an integer column is the number 0", false, "INTEGER", false, {{"extra", "0"}}, true,
         "SELECT id, extra, typeof(extra) FROM Sample ORDER BY id", {{"1", "0", "integer"}, {"3", "0", "integer"}}},
        {"the empty text", false, "TEXT", false, {{"extra", ""}}, true,
         "SELECT id, extra, typeof(extra) FROM Sample ORDER BY id", {{"1", "", "text"}, {"3", "", "text"}}},
        {"a quote and a percent sign kept", false, "TEXT", false, {{"extra", "O'Brien 100%"}}, true,
         "SELECT extra FROM Sample ORDER BY id", {{"O'Brien 100%"}, {"O'Brien 100%"}}},
        {"a default overwrites an old column", false, "", false, {{"count", "9"}}, true,
         "SELECT id, count FROM Sample ORDER BY id", {{"1", "9"}, {"3", "9"}}},
        {"an old column the new table lacks is left behind", false, "", false, {}, true,
         "SELECT group_concat(name) FROM pragma_table_info('Sample')", {{"id,name,count"}}},
        {"a new column without default or old column fails", false, "TEXT", false, {}, false,
         "SELECT id, name, count, gone FROM Sample ORDER BY id", {{"1", "a", "5", "x"}, {"3", "it's", "7", "y"}}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        SetUp();
        const std::string before = QueryText(Db(), "SELECT sql FROM sqlite_master WHERE name = 'Sample'");
        std::unique_ptr<GSqliteTableDef> def = SampleDef(c.uniqueName, c.extraType, c.keepGone);
        const TUInt32 err = m_manager.ReplaceTable(m_spDb, "Sample", *def, c.defaults);
        EXPECT_EQ(c.succeeds, err == 0) << err;
        EXPECT_EQ(c.rows, QueryRows(Db(), c.rowsQuery));
        EXPECT_EQ(0, QueryNumber(Db(), "SELECT COUNT(*) FROM sqlite_master WHERE name LIKE '%_upgrade'"));
        if (!c.succeeds)
        {
            EXPECT_EQ(before, QueryText(Db(), "SELECT sql FROM sqlite_master WHERE name = 'Sample'"));
            EXPECT_EQ(1, QueryNumber(Db(), "SELECT COUNT(*) FROM sqlite_master WHERE name = 'Sample_count_idx'"));
        }
    }
}

// The copy holds every row to the new table's CHECK constraints, on the
// values as the new columns store them, and fails as SQLite's own check
// fails; afterwards the table checks its inserts again.
TEST_F(UpgradeTablesTest, ReplaceTableHoldsEveryRowToTheNewChecks)
{
    struct SCase
    {
        const char* name;
        const char* before;  // run on the old table first
        std::vector<std::string> names;
        std::vector<std::string> counts;  // "count" becomes a TEXT column
        const char* extraCheck;
        bool succeeds;
    };
    const SCase cases[] = {
        {"every value in its list", "", {"a", "it's"}, {"5", "7"}, "", true},
        {"one row outside a list fails the copy", "", {"a", "it's"}, {"5"}, "", false},
        {"NULL passes a check", "UPDATE Sample SET count = NULL WHERE id = 3;", {"a", "it's"}, {"5"}, "", true},
        {"a bracket in a listed text ends no check", "UPDATE Sample SET name = 'b)' WHERE id = 1;", {"b)", "it's"},
         {"5", "7"}, "", true},
        {"a value outside a list after a bracketed one fails", "", {"b)", "it's"}, {"5", "7"}, "", false},
        {"a bracket in a comment ends no check", "", {"a", "it's"}, {"5", "7"}, "id > 0 /* ) */", true},
        {"a check after a comment still holds", "", {"a", "it's"}, {"5", "7"}, "id -- )\n > 1", false},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        SetUp();
        Exec(c.before);
        const TestRows rowsBefore = QueryRows(Db(), "SELECT id, name, count FROM Sample ORDER BY id");
        const std::string before = QueryText(Db(), "SELECT sql FROM sqlite_master WHERE name = 'Sample'");
        GSqlitePrimaryKeyTableDef def("Sample");
        def.AddColumnDef(new GSqliteStringColumnDef("name", GSqliteColumnDef::kNullCriteria_AllowNull,
                                                    GSqliteColumnDef::kUniqueCriteria_NotUnique));
        def.AddColumnDef(new GSqliteStringColumnDef("count", GSqliteColumnDef::kNullCriteria_AllowNull,
                                                    GSqliteColumnDef::kUniqueCriteria_NotUnique));
        def.AddCheckConstraint(GSqliteInCheckConstraint("name_constraint", "name", c.names));
        def.AddCheckConstraint(GSqliteInCheckConstraint("count_constraint", "count", c.counts));
        if (*c.extraCheck != '\0')
            def.AddCheckConstraint(GSqliteCheckConstraint("extra_constraint", c.extraCheck));

        const TUInt32 err = m_manager.ReplaceTable(m_spDb, "Sample", def, TDefaults());
        if (c.succeeds)
        {
            ASSERT_EQ(0u, err);
            EXPECT_EQ(rowsBefore, QueryRows(Db(), "SELECT id, name, count FROM Sample ORDER BY id"));
            EXPECT_EQ(GSqliteDatabase::kConstraintViolation,
                      m_spDb->ExecNonQuery("INSERT INTO Sample (name, count) VALUES ('a', '6');"));
            EXPECT_EQ(GSqliteDatabase::kConstraintViolation,
                      m_spDb->ExecNonQuery("UPDATE Sample SET name = 'z' WHERE id = 3;"));
        }
        else
        {
            EXPECT_EQ(GSqliteDatabase::kConstraintViolation, err);
            EXPECT_EQ(before, QueryText(Db(), "SELECT sql FROM sqlite_master WHERE name = 'Sample'"));
            EXPECT_EQ(rowsBefore, QueryRows(Db(), "SELECT id, name, count FROM Sample ORDER BY id"));
        }
        EXPECT_EQ(0, QueryNumber(Db(), "SELECT COUNT(*) FROM sqlite_master WHERE name LIKE '%_upgrade'"));
    }
}

// Rebuilding FontFace keeps its guard triggers as they were and touches
// none of FontFaceSet, whose name FontFace begins.
TEST_F(UpgradeTablesTest, ReplaceTableRestoresOnlyTheTablesOwnGuardTriggers)
{
    const TestRows faceGuards = Triggers("name LIKE 'fkc_%' AND sql LIKE '% ON FontFace %'");
    const TestRows setTriggers = Triggers("tbl_name = 'FontFaceSet'");
    ASSERT_FALSE(faceGuards.empty());
    ASSERT_FALSE(setTriggers.empty());

    GFontFaceTableDef faceDef;
    ASSERT_EQ(0u, m_manager.ReplaceTable(m_spDb, GFontFaceTableDef::GetTableName(), faceDef, TDefaults()));

    EXPECT_EQ(faceGuards, Triggers("name LIKE 'fkc_%' AND sql LIKE '% ON FontFace %'"));
    EXPECT_EQ(setTriggers, Triggers("tbl_name = 'FontFaceSet'"));
    EXPECT_EQ("ok", QueryText(Db(), "PRAGMA integrity_check"));
}

// Renaming a table for its rebuild must leave other tables' references and
// guard triggers naming it: otherwise they name the dropped "_upgrade" copy
// and every insert into FontFaceSet fails afterwards.
TEST_F(UpgradeTablesTest, FaceSetsTakeRowsAfterFontFaceIsRebuiltOnlyWithLegacyRenames)
{
    const struct
    {
        bool legacy;
        bool insertWorks;
    } cases[] = {{true, true}, {false, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.legacy ? "legacy_alter_table on" : "legacy_alter_table off");
        SetUp();
        Exec(c.legacy ? "PRAGMA legacy_alter_table = ON;" : "PRAGMA legacy_alter_table = OFF;");
        AddFaces(1, 1);
        AddLibrary(1, kWorkgroupType_LocalPersonal);
        AddSet(1, 1);
        GFontFaceTableDef faceDef;
        ASSERT_EQ(0u, m_manager.ReplaceTable(m_spDb, GFontFaceTableDef::GetTableName(), faceDef, TDefaults()));
        EXPECT_EQ(c.insertWorks,
                  m_spDb->ExecNonQuery("INSERT INTO FontFaceSet (FontFace_id, FontSet_id) VALUES (1, 1);") == 0);
    }
}

TEST_F(UpgradeTablesTest, AddTableCreatesTheTableItsTriggersGuardsAndIndexes)
{
    GSqliteLookupTableDef def("SampleLink", "Sample", "FontFace", "id", "id");
    ASSERT_EQ(0u, m_manager.AddTable(m_spDb, def));
    EXPECT_EQ(1, QueryNumber(Db(), "SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = 'SampleLink'"));
    EXPECT_EQ(1, QueryNumber(Db(), "SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND tbl_name = "
                                   "'SampleLink' AND sql IS NOT NULL"));
    // Two NOT NULL keys: insert and update guards on the link, delete guards
    // on both sides.
    EXPECT_EQ(6, QueryNumber(Db(), "SELECT COUNT(*) FROM sqlite_master WHERE type = 'trigger' AND name LIKE "
                                   "'fkc_%' AND sql LIKE '%SampleLink%'"));
    EXPECT_NE(0u, m_spDb->ExecNonQuery("INSERT INTO SampleLink (Sample_id, FontFace_id) VALUES (1, 99);"));
}

TEST_F(UpgradeTablesTest, DropTriggersByPatternDropsEveryMatchAndRefusesNone)
{
    Exec("CREATE TRIGGER t_one AFTER INSERT ON Sample BEGIN SELECT 'marker'; END;"
         "CREATE TRIGGER t_two AFTER UPDATE ON Sample BEGIN SELECT 'marker'; END;"
         "CREATE TRIGGER t_three AFTER DELETE ON Sample BEGIN SELECT 'marker'; END;");
    const long long all = QueryNumber(Db(), "SELECT COUNT(*) FROM sqlite_master WHERE type = 'trigger'");

    EXPECT_EQ(CoreErrorCodes::kNotFound, M::DropAllTriggersByPartialSqlMatch(m_spDb, "%no such text%"));
    EXPECT_EQ(all, QueryNumber(Db(), "SELECT COUNT(*) FROM sqlite_master WHERE type = 'trigger'"));

    ASSERT_EQ(0u, M::DropAllTriggersByPartialSqlMatch(m_spDb, "%'marker'%"));
    EXPECT_EQ(all - 3, QueryNumber(Db(), "SELECT COUNT(*) FROM sqlite_master WHERE type = 'trigger'"));
    EXPECT_EQ(0, QueryNumber(Db(), "SELECT COUNT(*) FROM sqlite_master WHERE name LIKE 't\\_%' ESCAPE '\\'"));
}

TEST_F(UpgradeTablesTest, PrimitivesRefuseAMissingConnection)
{
    M::TDatabasePtr none;
    std::unique_ptr<GSqliteTableDef> def = SampleDef(false, "", false);
    EXPECT_EQ(CoreErrorCodes::kInvalidParam, m_manager.ReplaceTable(none, "Sample", *def, TDefaults()));
    EXPECT_EQ(CoreErrorCodes::kInvalidParam, m_manager.AddTable(none, *def));
    EXPECT_EQ(CoreErrorCodes::kInvalidParam, M::DropAllTriggersByPartialSqlMatch(none, "%"));
}
}  // namespace
