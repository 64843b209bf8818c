/*
 * Checks how a face gets its one foundry or classification, how a replaced value is recorded, and
 * how assigned values are told from scanned ones. Each TEST_P body runs once per entry of kKinds,
 * which supplies the table names for the SQL and pointers to the functions under test. SetUp fills
 * the database, Relate plants relations directly, the function under test runs, and Relation and
 * Tombstones read the tables back as short strings to compare. Replacing a relation can leave a
 * tombstone, which holds the font identifier and the UUID of the old value.
 */
#include <algorithm>

#include "CoreErrorCodes.h"
#include "OrchidraSqlTestSupport.h"

typedef GOrchidraSql S;

namespace
{
// The two single-valued attributes run through the same cases.
struct SKind
{
    // Becomes the suffix of the test name, so it has to be unique within kKinds and made of
    // letters, digits or underscores, as GoogleTest requires.
    const char* name;
    const char* valueTable;
    const char* relationTable;
    const char* relationColumn;
    const char* tombstoneTable;
    const char* scannedColumn;
    // The bool ends up in the relation's uploaded column: assigning value 3 with false reads back
    // as "3/0", with true as "3/1".
    TUInt32 (*assign)(GOrchidraSql::TDatabasePtr&, TUInt32, const std::vector<TUInt32>&, bool,
                      const GDateTime&);
    TUInt32 (*scanned)(GOrchidraSql::TDatabasePtr&, const std::vector<TUInt32>&,
                       std::map<TUInt32, std::vector<TUInt32>>&);
    TUInt32 (*hasAssigned)(GOrchidraSql::TDatabasePtr&, TUInt32, bool&);
};

const SKind kKinds[] = {
    {"foundry", "FontFoundry", "FontFaceFoundry", "FontFoundry_id", "DeletedFontFaceFoundry",
     "scanned_foundry_id", &S::AssignFoundryToFonts, &S::GetScannedFoundriesForFonts,
     &S::GetFontHasAssignedFoundry},
    {"classification", "FontClassification", "FontFaceClassification", "FontClassification_id",
     "DeletedFontFaceClassification", "scanned_classification_id", &S::AssignClassificationToFonts,
     &S::GetScannedClassificationsForFonts, &S::GetFontHasAssignedClassification},
};

const char* const kOld = "2020-01-01T00:00:00.000Z";
}  // namespace

// Faces 1-3 in the vault and a library, face 4 left in place; values 2 (A)
// and 3 (B) known to the server beside the scanned value 1.
class GOrchidraSqlAttributeAssignmentTest : public OrchidraSqlFaceTest,
                                            public ::testing::WithParamInterface<SKind>
{
protected:
    void SetUp() override
    {
        OrchidraSqlFaceTest::SetUp();
        const SKind& k = GetParam();
        Exec(std::string("INSERT INTO ") + k.valueTable + " (id, value, serverAssignedUuid) VALUES "
             "(2, 'A', " + Quoted(TestUuid(21).GetString()) + "), (3, 'B', " +
             Quoted(TestUuid(22).GetString()) + ");");
        AddLibraryFaces(4);
    }

    // The values are positional and must follow the table's column order: face, value, uploaded,
    // date. uploaded defaults to 1 so that a later assignment with false shows as a change to 0.
    void Relate(int face, int value, const std::string& date, int uploaded = 1)
    {
        const SKind& k = GetParam();
        Exec(std::string("INSERT OR REPLACE INTO ") + k.relationTable + " VALUES (" +
             std::to_string(face) + ", " + std::to_string(value) + ", " + std::to_string(uploaded) +
             ", '" + date + "');");
    }

    std::string Relation(int face)
    {
        const SKind& k = GetParam();
        return Text(std::string("SELECT ") + k.relationColumn + " || '/' || uploaded FROM " +
                    k.relationTable + " WHERE FontFace_id = " + std::to_string(face) + ";");
    }

    std::string Identifier(int face)
    {
        std::string id;
        EXPECT_EQ(0u, S::GetFontIdentifierFromFontID(m_db, face, id));
        return id;
    }

    std::string Tombstones()
    {
        std::string text;
        for (const auto& row : Rows(std::string("SELECT font_identifier, uuid FROM ") +
                                    GetParam().tombstoneTable + " ORDER BY id;"))
        {
            // Tells only faces 1 and 2 apart; 0 stands for any other identifier. Moving face 1
            // from value 2 to value 3 reads "1:21", because value 2 carries TestUuid(21).
            const int face = row[0] == Identifier(1) ? 1 : row[0] == Identifier(2) ? 2 : 0;
            const int uuid = row[1] == TestUuid(21).GetString() ? 21 : 22;
            text += (text.empty() ? "" : " ") + std::to_string(face) + ":" + std::to_string(uuid);
        }
        return text;
    }
};

TEST_P(GOrchidraSqlAttributeAssignmentTest, AssigningMovesFacesAndRecordsTheReplacedRelation)
{
    const SKind& k = GetParam();
    Relate(1, 2, kOld);
    // Plants a tombstone for value 3 on face 1, the very value assigned next, so the test can see
    // that assigning it again clears the entry.
    Exec(std::string("INSERT INTO ") + k.tombstoneTable +
         " (font_identifier, uuid, date_updated) VALUES (" + Quoted(Identifier(1)) + ", " +
         Quoted(TestUuid(22).GetString()) + ", '');");
    ASSERT_EQ(0u, k.assign(m_db, 3, {1, 4, 2}, false, GDateTime::kEmptyDateTime));
    EXPECT_EQ("3/0", Relation(1));
    EXPECT_EQ("3/0", Relation(2));  // had no relation: none recorded
    EXPECT_EQ("3/0", Relation(4));
    // A's relation of the vault face is recorded, B's old tombstone cleared;
    // the face left in place records nothing.
    EXPECT_EQ("1:21", Tombstones());
    EXPECT_EQ(1, Number(std::string("SELECT COUNT(DISTINCT date_updated) FROM ") + k.relationTable + ";"));
    // LIMIT 1 is enough because the check before proved that all relations share one date; the
    // tombstone has to carry that same date.
    EXPECT_EQ(Text(std::string("SELECT date_updated FROM ") + k.relationTable + " LIMIT 1;"),
              Text(std::string("SELECT date_updated FROM ") + k.tombstoneTable + ";"));

    // Assigning the current value again rewrites the row and leaves no tombstone.
    ASSERT_EQ(0u, k.assign(m_db, 3, {1}, true, GDateTime(std::string("2030-01-01T00:00:00.000Z"))));
    // The uploaded part went from 0 to 1, which proves the row was rewritten although the value
    // stayed 3.
    EXPECT_EQ("3/1", Relation(1));
    EXPECT_EQ("1:21", Tombstones());
}

TEST_P(GOrchidraSqlAttributeAssignmentTest, ANewerRelationIsKeptAndTheCallGoesOn)
{
    Relate(1, 2, "2099-01-01T00:00:00.000Z");
    Relate(2, 2, kOld);
    // Face 1's relation of 2099 is newer than the 2024 date given, face 2's of 2020 is older.
    // Skipping face 1 is no error: the call returns 0 and still moves face 2.
    ASSERT_EQ(0u, GetParam().assign(m_db, 3, {1, 2}, false,
                                    GDateTime(std::string("2024-01-01T00:00:00.000Z"))));
    EXPECT_EQ("2/1", Relation(1));
    EXPECT_EQ("3/0", Relation(2));
    EXPECT_EQ("2:21", Tombstones());
}

TEST_P(GOrchidraSqlAttributeAssignmentTest, AnUnknownValueChangesNoFace)
{
    Relate(1, 2, kOld);
    EXPECT_EQ(CoreErrorCodes::kNotFound, GetParam().assign(m_db, 99, {2, 1}, false, GDateTime()));
    EXPECT_EQ("2/1", Relation(1));
    // "{none}" is what Text gives when the query finds no row, so face 2 gained no relation.
    EXPECT_EQ("{none}", Relation(2));
    EXPECT_EQ("", Tombstones());
    EXPECT_EQ(0u, GetParam().assign(m_db, 2, {}, false, GDateTime()));
}

TEST_P(GOrchidraSqlAttributeAssignmentTest, ScannedGroupsAndAssignedFlags)
{
    const SKind& k = GetParam();
    Exec(std::string("UPDATE FontFace SET ") + k.scannedColumn + " = 2 WHERE id = 3;");
    // Starts with a stale group 7; the size check after the call shows that old content is
    // dropped, not merged.
    std::map<TUInt32, std::vector<TUInt32>> groups{{7, {7}}};
    // Face 1 is listed twice and 404 does not exist. Neither adds an entry: faces 1 and 2 fall
    // under value 1, face 3 under value 2.
    ASSERT_EQ(0u, k.scanned(m_db, {1, 3, 2, 1, 404}, groups));
    ASSERT_EQ(2u, groups.size());
    std::vector<TUInt32> first = groups[1];
    std::sort(first.begin(), first.end());
    EXPECT_EQ((std::vector<TUInt32>{1, 2}), first);
    EXPECT_EQ((std::vector<TUInt32>{3}), groups[2]);
    ASSERT_EQ(0u, k.scanned(m_db, {}, groups));
    EXPECT_TRUE(groups.empty());

    // Face 1 is related to its own scanned value 1, which does not count as assigned; face 2 is
    // related to 3 while scanned as 1, which does.
    Relate(1, 1, kOld);
    Relate(2, 3, kOld);
    bool bAssigned = true;
    ASSERT_EQ(0u, k.hasAssigned(m_db, 1, bAssigned));
    EXPECT_FALSE(bAssigned);
    ASSERT_EQ(0u, k.hasAssigned(m_db, 2, bAssigned));
    EXPECT_TRUE(bAssigned);
    // A face without a relation and a face that does not exist give the same kNotFound, so callers
    // cannot tell the two apart by the code.
    EXPECT_EQ(CoreErrorCodes::kNotFound, k.hasAssigned(m_db, 3, bAssigned));
    EXPECT_EQ(CoreErrorCodes::kNotFound, k.hasAssigned(m_db, 404, bAssigned));
}

INSTANTIATE_TEST_SUITE_P(Kinds, GOrchidraSqlAttributeAssignmentTest, ::testing::ValuesIn(kKinds),
                         [](const ::testing::TestParamInfo<SKind>& info) {
                             return std::string(info.param.name);
                         });
