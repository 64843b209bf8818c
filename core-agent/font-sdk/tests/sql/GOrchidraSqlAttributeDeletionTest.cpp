/*
 * Checks what happens to faces when foundries, styles, keywords or classifications are deleted by
 * local id or by server UUID, and which font families may be cleaned up. Foundries are
 * single-valued, so a face that loses an assigned one falls back to the scanned one, while style
 * and keyword links simply disappear. SetUp prepares the foundry case shared by the first two
 * tests; the others insert their own rows on top of the same two faces.
 */
#include "CoreErrorCodes.h"
#include "OrchidraSqlTestSupport.h"

typedef GOrchidraSql S;

namespace
{
const char* const kOld = "2020-01-01T00:00:00.000Z";
}

// Faces 1 and 2 scanned as foundry 1; foundry 2 (custom) assigned to face 1,
// foundry 3 (locked) assigned to face 2.
class GOrchidraSqlAttributeDeletionTest : public OrchidraSqlFaceTest
{
protected:
    void SetUp() override
    {
        OrchidraSqlFaceTest::SetUp();
        AddFaceAt(1, 1);
        AddFaceAt(2, 1);
        Exec("INSERT INTO FontFoundry (id, value, isLocked, serverAssignedUuid) VALUES "
             "(2, 'Custom', 0, " + Quoted(TestUuid(2).GetString()) + "), (3, 'Locked', 1, '');");
        // The uploaded flags differ, 1 for face 1 and 0 for face 2, so the fallback test can see
        // that each face keeps its own flag and date.
        Exec(std::string("INSERT INTO FontFaceFoundry VALUES (1, 2, 1, '") + kOld + "'), "
             "(2, 3, 0, '" + kOld + "');");
    }

    std::string Assigned(int face)
    {
        return Text("SELECT FontFoundry_id || '/' || uploaded || '/' || date_updated FROM "
                    "FontFaceFoundry WHERE FontFace_id = " + std::to_string(face) + ";");
    }
};

TEST_F(GOrchidraSqlAttributeDeletionTest, FacesFallBackToTheirScannedFoundry)
{
    ASSERT_EQ(0u, S::DeleteCustomFoundries(m_db, {2, 3}));
    // Only the foundry id changes, from 2 to 1; the uploaded flag and the date stay as SetUp wrote
    // them.
    EXPECT_EQ(std::string("1/1/") + kOld, Assigned(1));
    EXPECT_EQ(std::string("1/0/") + kOld, Assigned(2));
    // The locked foundry stays, its faces reverted all the same.
    EXPECT_EQ("3", Text("SELECT group_concat(id) FROM FontFoundry WHERE id > 1;"));
    EXPECT_EQ(0u, S::DeleteCustomFoundries(m_db, {}));
}

TEST_F(GOrchidraSqlAttributeDeletionTest, AScannedFoundryCannotGoAndNothingIsReverted)
{
    // Unlocking foundry 1 makes sure that it is the faces still scanned as it, and not the lock,
    // that stop the deletion.
    Exec("UPDATE FontFoundry SET isLocked = 0 WHERE id = 1;");
    EXPECT_EQ(GSqliteDatabase::kConstraintViolation, S::DeleteCustomFoundries(m_db, {1, 2}));
    // Foundry 2 could have gone by itself, but the call works as a whole: face 1 still has it and
    // all three foundries remain.
    EXPECT_EQ(std::string("2/1/") + kOld, Assigned(1));
    EXPECT_EQ(3, Number("SELECT COUNT(*) FROM FontFoundry;"));
}

TEST_F(GOrchidraSqlAttributeDeletionTest, StylesAndKeywordsGoWithAllTheirLinks)
{
    Exec("INSERT INTO FontStyle (id, style, isLocked) VALUES (1, 'Mine', 0), (2, 'Builtin', 1);");
    Exec("INSERT INTO FontFaceStyle (FontFace_id, FontStyle_id, IsScanned) VALUES "
         "(1, 1, 1), (1, 1, 0), (2, 2, 0);");
    // Style 2 is locked, so deleting it returns 0 yet keeps the style and its link: all three link
    // rows are still there.
    ASSERT_EQ(0u, S::DeleteCustomStyles(m_db, {2}));
    EXPECT_EQ(3, Number("SELECT COUNT(*) FROM FontFaceStyle;"));
    ASSERT_EQ(0u, S::DeleteCustomStyles(m_db, {1, 2}));
    EXPECT_EQ("2", Text("SELECT group_concat(FontStyle_id) FROM FontFaceStyle;"));
    EXPECT_EQ("2", Text("SELECT group_concat(id) FROM FontStyle;"));

    // A face in a library has a font identifier, and the keyword below has a server UUID. Those
    // are what a tombstone is made of, so the final count of 0 shows that deleting a keyword
    // records none.
    AddLibrary(1, kWorkgroupType_LocalPersonal);
    AddToLibrary(1, 1);
    Exec("INSERT INTO FontKeyword (id, keyword, serverAssignedUuid) VALUES (1, 'Warm', " +
         Quoted(TestUuid(1).GetString()) + ");");
    Exec("INSERT INTO FontFaceKeyword (FontFace_id, FontKeyword_id) VALUES (1, 1), (2, 1);");
    ASSERT_EQ(0u, S::DeleteKeywords(m_db, {1}));
    EXPECT_EQ(0, Number("SELECT COUNT(*) FROM FontFaceKeyword;"));
    EXPECT_EQ(0, Number("SELECT COUNT(*) FROM FontKeyword;"));
    EXPECT_EQ(0, Number("SELECT COUNT(*) FROM DeletedFontFaceTag;"));
}

TEST_F(GOrchidraSqlAttributeDeletionTest, RemovalByServerUuid)
{
    EXPECT_EQ(CoreErrorCodes::kInvalidParam, S::RemoveFoundriesByUuid(m_db, {}));
    EXPECT_EQ(CoreErrorCodes::kInvalidParam, S::RemoveStylesByUuid(m_db, {}));
    // A UUID that matches no row is no error, whereas an empty list is refused. The
    // DeleteCustomFoundries call on an empty list, by contrast, succeeds.
    ASSERT_EQ(0u, S::RemoveClassificationsByUuid(m_db, {TestUuid(77)}));
    Exec("INSERT INTO FontStyle (id, style, serverAssignedUuid) VALUES (1, 'S', " +
         Quoted(TestUuid(5).GetString()) + ");");
    Exec("INSERT INTO FontFaceStyle (FontFace_id, FontStyle_id, IsScanned) VALUES (1, 1, 1), (2, 1, 0);");
    ASSERT_EQ(0u, S::RemoveStylesByUuid(m_db, {TestUuid(5), TestUuid(6)}));
    EXPECT_EQ(0, Number("SELECT COUNT(*) FROM FontFaceStyle;"));
    EXPECT_EQ(0, Number("SELECT COUNT(*) FROM FontStyle;"));
    // The column argument has to be a plain name. An expression gives kInvalidParam, not the 0
    // that a UUID without a row would give.
    EXPECT_EQ(CoreErrorCodes::kInvalidParam,
              S::RemoveAttributesAndReferencesByUuid(m_db, "FontStyle", "id", "serverAssignedUuid",
                                                     "FontFaceStyle", "FontStyle_id OR 1",
                                                     {TestUuid(5)}));
}

TEST_F(GOrchidraSqlAttributeDeletionTest, OnlyFamiliesNothingNamesGo)
{
    // Family 2 is named by a family group and family 4 by a face, so each must survive on its own
    // kind of reference; nothing names family 3.
    Exec("INSERT INTO FontFamily (id, value) VALUES (2, 'Grouped'), (3, 'Orphan'), (4, 'Faced');");
    Exec("INSERT INTO FamilyGroup (id, foundry_id, family_id, scanned_name, font_type) VALUES "
         "(2, 1, 2, 'G', 'TrueType');");
    Exec("UPDATE FontFace SET family_id = 4 WHERE id = 2;");
    ASSERT_EQ(0u, S::DeleteUnreferencedFontFamilyRows(m_db));
    // The inner SELECT sorts the ids before they are joined, to give the text a steady order.
    EXPECT_EQ("1,2,4", Text("SELECT group_concat(id) FROM (SELECT id FROM FontFamily ORDER BY id);"));
}
