/*
 * Checks the helpers that add shared groups of columns to a table definition, along with the texts
 * built for count triggers and set types. Each group is added to an in-memory table named T, whose
 * column names, index names and recorded trigger columns are then read back. No database is
 * opened, so it is the definitions that are tested and not their effect in SQL.
 */
#include "GDeletedAttributeBaseTableDef.h"
#include "GFontCountTableDef.h"
#include "GFontSetTableDef.h"
#include "GOrchidraServerBaseTableDef.h"
#include "GUploadedServerTableDef.h"

#include <gtest/gtest.h>

namespace
{
std::vector<std::string> Columns(const GSqliteTableDef& table)
{
    std::vector<std::string> names;
    table.GetColumnNames(names);
    return names;
}

// Keeps the order in which the table holds its index definitions, so the tests pin that order too.
std::vector<std::string> Indexes(const GSqliteTableDef& table)
{
    std::vector<std::string> names;
    for (const auto& spIndex : table.GetIndexDefs())
        names.push_back(spIndex->GetIndexName());
    return names;
}
}  // namespace

TEST(GOrchidraColumnGroupsTest, GroupsAddTheirColumnsAndIndexesInOrder)
{
    // Index names are built from the table name, so T yields "T_server_id_idx". The server_id
    // column comes last, but its index comes first.
    GSqliteTableDef withServer("T");
    GOrchidraServerBaseTableDef::AddServerColumnDefs(withServer, true);
    EXPECT_EQ((std::vector<std::string>{"serverAssignedUuid", "serverAssignedVersion", "server_id"}),
              Columns(withServer));
    EXPECT_EQ((std::vector<std::string>{"T_server_id_idx", "T_serverAssignedUuid_idx"}),
              Indexes(withServer));

    // Without the flag the server_id column and its index both go: three columns become two, and
    // two indexes become one.
    GSqliteTableDef withoutServer("T");
    GOrchidraServerBaseTableDef::AddServerColumnDefs(withoutServer, false);
    EXPECT_EQ(2u, Columns(withoutServer).size());
    EXPECT_EQ(1u, Indexes(withoutServer).size());

    GSqliteTableDef counters("T");
    // With both flags off nothing is added, so the same table can serve for the next call.
    GFontCountTableDef::AddColumnDefs(counters, false, false);
    EXPECT_TRUE(Columns(counters).empty());
    GFontCountTableDef::AddColumnDefs(counters, true, false);
    EXPECT_EQ((std::vector<std::string>{"permActiveFontCount", "tempActiveFontCount"}),
              Columns(counters));

    // The lock column is recorded only with a key.
    GSqliteTableDef locked("T");
    GUploadedServerTableDef::AddColumnDefs(locked, true, "");
    EXPECT_EQ((std::vector<std::string>{"isLocked", "uploaded", "date_updated"}), Columns(locked));
    EXPECT_TRUE(locked.GetInsertRecordingTriggerColumns().empty());
    GSqliteTableDef keyed("T");
    // The key is what a change of new.isLocked is recorded under. With the empty key above, the
    // column exists but goes unrecorded.
    GUploadedServerTableDef::AddColumnDefs(keyed, true, "T__isLocked");
    EXPECT_EQ("T__isLocked", keyed.ConvertRecordingTriggerColumnName("new.isLocked"));
    // Without the lock column the key has no effect, and nothing is recorded.
    GSqliteTableDef unlocked("T");
    GUploadedServerTableDef::AddColumnDefs(unlocked, false, "T__isLocked");
    EXPECT_EQ((std::vector<std::string>{"uploaded", "date_updated"}), Columns(unlocked));
    EXPECT_TRUE(unlocked.GetInsertRecordingTriggerColumns().empty());
}

TEST(GOrchidraColumnGroupsTest, TotalCountTriggerText)
{
    // The text is compared to the last space. The move trigger needs IS NOT because != yields NULL
    // when either side is NULL: if D goes from NULL to 5, the trigger still fires, the decrement
    // matches no row and row 5 gains one.
    EXPECT_EQ("CREATE TRIGGER A_fontCountIncrement_trigger AFTER INSERT ON C FOR EACH ROW  BEGIN  "
              "UPDATE A SET fontCount = fontCount + 1  WHERE A.B = NEW.D; END ; "
              "CREATE TRIGGER A_fontCountDecrement_trigger AFTER DELETE ON C FOR EACH ROW  BEGIN  "
              "UPDATE A SET fontCount = fontCount - 1  WHERE A.B = OLD.D; END ; "
              "CREATE TRIGGER A_fontCountMove_trigger AFTER UPDATE OF D ON C FOR EACH ROW WHEN "
              "OLD.D IS NOT NEW.D BEGIN  UPDATE A SET fontCount = fontCount - 1  WHERE A.B = OLD.D;  "
              "UPDATE A SET fontCount = fontCount + 1  WHERE A.B = NEW.D; END ; ",
              GFontCountTableDef::GetTotalFontCountTriggerSql("A", "B", "C", "D"));
}

// Any case is accepted on the way in, but only one spelling comes out, so "PRIVATE" returns as
// "Private".
TEST(GFontSetTableDefTest, SetTypeTextsIgnoreCase)
{
    EXPECT_EQ(kSetType_Shared, GFontSetTableDef::StringToSetTypeEnum("shared"));
    EXPECT_EQ(kSetType_Private, GFontSetTableDef::StringToSetTypeEnum("PRIVATE"));
    EXPECT_EQ("Shared", GFontSetTableDef::SetTypeEnumToString(kSetType_Shared));
    EXPECT_EQ("Private", GFontSetTableDef::SetTypeEnumToString(kSetType_Private));
}
