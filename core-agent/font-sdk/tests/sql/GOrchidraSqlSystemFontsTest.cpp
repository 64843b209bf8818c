/*
 * Exercises the system-font part of the SQL layer against the database the fixture supplies as
 * m_db: which face locations count as system, how a face's system font kind is stored singly and
 * in a batch, and which file names are allowed per server. The tests add their own rows, call the
 * static functions, then compare the returned codes, the outputs and, through raw SQL, the stored
 * rows. A return of 0 is success, and naming a face that does not exist still succeeds.
 */
#include "CoreErrorCodes.h"
#include "OrchidraSqlTestSupport.h"

typedef GOrchidraSql S;

class GOrchidraSqlSystemFontsTest : public OrchidraSqlFaceTest
{
};

TEST_F(GOrchidraSqlSystemFontsTest, SystemLocationsAndKinds)
{
    const struct
    {
        int location;
        bool bSystem;
    } kCases[] = {{3, false}, {4, true}, {6, true}, {8, true}, {9, false}, {1, false}};
    for (size_t i = 0; i < sizeof kCases / sizeof kCases[0]; ++i)
    {
        AddFaceAt(static_cast<int>(i + 1), kCases[i].location);
        // Seeded with the opposite of the expected answer, so a call that returns 0 without
        // writing its output fails the check.
        bool bSystem = !kCases[i].bSystem;
        ASSERT_EQ(0u, S::IsSystemFont(m_db, static_cast<TUInt32>(i + 1), bSystem));
        EXPECT_EQ(kCases[i].bSystem, bSystem) << "location " << kCases[i].location;
    }
    bool bSystem = true;
    ASSERT_EQ(0u, S::IsSystemFont(m_db, 404, bSystem));
    EXPECT_FALSE(bSystem);

    TUInt32 count = 99;
    // Locations 4, 6 and 8 belong to faces 2, 3 and 4, giving 3: the repeated 2 counts once, face
    // 1 at location 3 is not system and 404 matches nothing.
    ASSERT_EQ(0u, S::GetSystemFontCount(m_db, {1, 2, 2, 3, 4, 404}, count));
    EXPECT_EQ(3u, count);
    ASSERT_EQ(0u, S::GetSystemFontCount(m_db, {}, count));
    EXPECT_EQ(0u, count);

    ASSERT_EQ(0u, S::SetSystemFontKind(m_db, 2, kSystemFontKind_Required));
    ASSERT_EQ(0u, S::SetSystemFontKind(m_db, 404, kSystemFontKind_Optional));
    EXPECT_EQ("1", Text("SELECT system_font_kind FROM FontFace WHERE id = 2;"));
    // One row in total has a nonzero kind, so the call for 404 succeeded without touching another
    // face.
    EXPECT_EQ(1, Number("SELECT COUNT(*) FROM FontFace WHERE system_font_kind != 0;"));
}

TEST_F(GOrchidraSqlSystemFontsTest, ABatchOfKindsWritesWhatOneByOneWritesAndOnlyTheRowsThatChange)
{
    for (int face = 1; face <= 4; ++face)
        AddFaceAt(face, kLocationType_System);
    ASSERT_EQ(0u, S::SetSystemFontKind(m_db, 1, kSystemFontKind_Required));
    // Created after face 1 got its kind, so the log starts empty and records only updates made by
    // the batches below.
    ASSERT_EQ(0u, m_db->ExecNonQuery("CREATE TEMP TABLE written ( id INTEGER ) ; CREATE TEMP TRIGGER counted AFTER "
                                     "UPDATE ON FontFace BEGIN INSERT INTO written VALUES ( NEW.id ) ; END ;"));
    // Face 1 keeps its kind, 3 already has it, 4 is not named, 404 does not exist.
    ASSERT_EQ(0u, S::SetSystemFontKinds(m_db, {{1, kSystemFontKind_Required},
                                               {2, kSystemFontKind_Optional},
                                               {3, kSystemFontKind_None},
                                               {404, kSystemFontKind_Required}}));
    EXPECT_EQ("1|3|0|0", Text("SELECT group_concat(system_font_kind, '|') FROM ( SELECT system_font_kind FROM "
                              "FontFace ORDER BY id ) ;"));
    EXPECT_EQ("2", Text("SELECT group_concat(id) FROM written ;"));

    // A face named twice has no kind to keep: nothing is written.
    EXPECT_EQ(CoreErrorCodes::kInvalidParam,
              S::SetSystemFontKinds(m_db, {{3, kSystemFontKind_Required}, {3, kSystemFontKind_Optional}}));
    EXPECT_EQ("0", Text("SELECT system_font_kind FROM FontFace WHERE id = 3 ;"));
    EXPECT_EQ(0u, S::SetSystemFontKinds(m_db, {}));
    EXPECT_EQ(1, Number("SELECT COUNT(*) FROM written ;"));
}

TEST_F(GOrchidraSqlSystemFontsTest, AllowedFileNamesPerServer)
{
    ASSERT_EQ(0u, S::InsertAllowedSystemFontFileName(m_db, 0, "Sample.ttc", GUuid::kEmptyUuid, 0));
    ASSERT_EQ(0u, S::InsertAllowedSystemFontFileName(m_db, 0, "sample.TTC", TestUuid(1), 5));
    ASSERT_EQ(0u, S::InsertAllowedSystemFontFileName(m_db, 7, "Sample.ttc", TestUuid(2), 1));
    ASSERT_EQ(0u, S::InsertAllowedSystemFontFileName(m_db, 0, "Other.otf", GUuid::kEmptyUuid, 0));
    // The second insert differs from the first only in case and is the same entry; the first one's
    // UUID and version stay, not TestUuid(1) and 5.
    EXPECT_EQ("|0", Text("SELECT serverAssignedUuid || '|' || serverAssignedVersion FROM "
                         "AllowedSystemFonts WHERE server_id = 0 AND fileName = 'SAMPLE.TTC';"));
    std::set<std::string> names{"x"};
    ASSERT_EQ(0u, S::GetAllowedSystemFontFileNames(m_db, 0, names));
    EXPECT_EQ((std::set<std::string>{"OTHER.OTF", "SAMPLE.TTC"}), names);
    ASSERT_EQ(0u, S::GetAllowedSystemFontFileNames(m_db, 7, names));
    EXPECT_EQ((std::set<std::string>{"SAMPLE.TTC"}), names);
    ASSERT_EQ(0u, S::GetAllowedSystemFontFileNames(m_db, 8, names));
    EXPECT_TRUE(names.empty());

    ASSERT_EQ(0u, S::DeleteAllowedSystemFontFileName(m_db, 7, "sample.ttc"));
    EXPECT_EQ(0, Number("SELECT COUNT(*) FROM AllowedSystemFonts WHERE server_id = 7;"));
    // Deleting an entry that is already gone succeeds too.
    ASSERT_EQ(0u, S::DeleteAllowedSystemFontFileName(m_db, 7, "sample.ttc"));
    // The empty UUID: every entry made locally.
    ASSERT_EQ(0u, S::DeleteAllowedSystemFontFileName(m_db, GUuid::kEmptyUuid));
    EXPECT_EQ(0, Number("SELECT COUNT(*) FROM AllowedSystemFonts;"));
}
