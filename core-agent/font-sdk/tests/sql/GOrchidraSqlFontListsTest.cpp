/*
 * Checks functions that pick faces by a rule: duplicates, faces that share assigned attributes,
 * faces fit for indexing, and the plain list of all ids. The duplicate search returns an SQL
 * fragment, which the fixture runs inside a larger statement, while the others fill a container
 * directly. Every test builds its own libraries and faces and then changes one condition at a
 * time, so that a changed id set points at the rule behind it. The indexing test depends on its
 * order, because login, mode and membership carry over from step to step.
 */
#include "CoreErrorCodes.h"
#include "GOrchidraColumnID.h"
#include "GSqliteResultset.h"
#include "OrchidraSqlTestSupport.h"

typedef GOrchidraSql S;

class GOrchidraSqlFontListsTest : public OrchidraSqlFaceTest
{
protected:
    // Nests the fragment in an IN list, so it must select a single column and carry no closing
    // semicolon. The checks are EXPECT because a fatal ASSERT cannot be used in a function that
    // returns a value.
    std::set<TUInt32> Run(const std::string& sql)
    {
        GSqliteResultset rs;
        EXPECT_EQ(0u, Db().ExecQuery(&rs, "SELECT id FROM FontFace WHERE id IN ( " + sql + " );"));
        std::set<TUInt32> ids;
        if (rs.GetRowCount() > 0)
        {
            EXPECT_EQ(0u, rs.GetColumnAsTUInt32Set("id", ids));
        }
        return ids;
    }
};

TEST_F(GOrchidraSqlFontListsTest, DuplicatesByNameOrChecksumInALibraryOrAnywhere)
{
    // Faces 1 to 3 share a name, while 4 and 5 have names of their own and get a common checksum
    // below, so each search has a different answer.
    for (int face = 1; face <= 5; ++face)
        AddFaceAt(face, 1, face <= 3 ? "Same" : "PS" + std::to_string(face));
    Exec("UPDATE FontFace SET glyphseal_chk = 9 WHERE id IN (4, 5);");
    AddLibrary(1, kWorkgroupType_LocalPersonal);
    AddLibrary(2, kWorkgroupType_Personal);
    AddToLibrary(1, 1);
    AddToLibrary(2, 1);
    AddToLibrary(3, 2);
    AddToLibrary(4, 1);
    AddToLibrary(5, 2);

    std::string sql;
    // Library 0 stands for a search across all faces.
    ASSERT_EQ(0u, S::GetFindDuplicatesSql(m_db, GOrchidraColumnID::GetPostscriptNameColumnName(), 0, sql));
    EXPECT_EQ(std::string::npos, sql.find(';'));
    EXPECT_EQ((std::set<TUInt32>{1, 2, 3}), Run(sql));
    // Library 1 holds faces 1, 2 and 4. Face 3 has the same name but sits in library 2, so it
    // drops out.
    ASSERT_EQ(0u, S::GetFindDuplicatesSql(m_db, GOrchidraColumnID::GetPostscriptNameColumnName(), 1, sql));
    EXPECT_EQ((std::set<TUInt32>{1, 2}), Run(sql));
    ASSERT_EQ(0u, S::GetFindDuplicatesSql(m_db, GOrchidraColumnID::GetGlyphsealChecksumColumnName(), 0, sql));
    EXPECT_EQ((std::set<TUInt32>{4, 5}), Run(sql));
    // Library 2 holds faces 3 and 5, and the twin of face 5 is in library 1. Both copies must be
    // in the library to count as duplicates there.
    ASSERT_EQ(0u, S::GetFindDuplicatesSql(m_db, GOrchidraColumnID::GetGlyphsealChecksumColumnName(), 2, sql));
    EXPECT_TRUE(Run(sql).empty());

    sql = "kept";
    // An unknown library and an unsupported column give different codes, and neither touches the
    // output.
    EXPECT_EQ(CoreErrorCodes::kNotFound,
              S::GetFindDuplicatesSql(m_db, GOrchidraColumnID::GetPostscriptNameColumnName(), 9, sql));
    EXPECT_EQ(CoreErrorCodes::kInvalidParam,
              S::GetFindDuplicatesSql(m_db, GOrchidraColumnID::GetFullNameColumnName(), 0, sql));
    EXPECT_EQ("kept", sql);
}

TEST_F(GOrchidraSqlFontListsTest, CandidatesShareAssignedValuesOnly)
{
    AddLibrary(1, kWorkgroupType_LocalPersonal);
    AddLibrary(2, kWorkgroupType_Personal);
    for (int face = 1; face <= 5; ++face)
    {
        AddFaceAt(face, 1);
        AddToLibrary(face, face == 5 ? 2 : 1);
    }
    Exec("INSERT INTO FontClassification (id, value) VALUES (2, 'Serif');");
    Exec("INSERT INTO FontStyle (id, style) VALUES (1, 'Bold'), (2, 'Wide');");
    // Source 1: assigned Serif and Bold. Face 2 shares both, face 3 Bold only
    // as scanned, face 4 Serif only, face 5 both but in library 2.
    Exec("INSERT INTO FontFaceClassification (FontFace_id, FontClassification_id) VALUES "
         "(1, 2), (2, 2), (3, 1), (4, 2), (5, 2);");
    Exec("INSERT INTO FontFaceStyle (FontFace_id, FontStyle_id, IsScanned) VALUES "
         "(1, 1, 0), (2, 1, 0), (2, 2, 0), (3, 1, 1), (5, 1, 0);");
    // Face 1 is always the source. The preset 99 would show up if the call added to the set
    // instead of replacing it.
    auto run = [&](std::vector<TUInt32> libraries, bool bClass, bool bStyles) {
        std::set<TUInt32> ids{99};
        EXPECT_EQ(0u, S::GetFontIDsFromWorkgroupsMatchingClassificationAndStyles(m_db, 1, libraries,
                                                                                bClass, bStyles, ids));
        return ids;
    };
    // With both filters off, the whole library comes back, the source included.
    EXPECT_EQ((std::set<TUInt32>{1, 2, 3, 4}), run({1}, false, false));
    EXPECT_EQ((std::set<TUInt32>{1, 2, 4}), run({1}, true, false));
    EXPECT_EQ((std::set<TUInt32>{1, 2}), run({1}, false, true));
    // Both filters must hold: face 4 lacks the style and face 3 fails both, while face 5 comes in
    // through library 2. The extra style of face 2 does not exclude it.
    EXPECT_EQ((std::set<TUInt32>{1, 2, 5}), run({1, 2}, true, true));
    // A source without an assigned classification matches nothing on it.
    std::set<TUInt32> ids;
    ASSERT_EQ(0u, S::GetFontIDsFromWorkgroupsMatchingClassificationAndStyles(m_db, 3, {1}, false, true, ids));
    EXPECT_TRUE(ids.empty());
    Exec("DELETE FROM FontFaceClassification WHERE FontFace_id = 1;");
    // Faces 2 and 4 still have their classification, but the source has none left to compare with.
    EXPECT_TRUE(run({1}, true, false).empty());

    EXPECT_EQ(CoreErrorCodes::kInvalidParam,
              S::GetFontIDsFromWorkgroupsMatchingClassificationAndStyles(m_db, 1, {}, true, true, ids));
    EXPECT_EQ(CoreErrorCodes::kInvalidParam,
              S::GetFontIDsFromWorkgroupsMatchingClassificationAndStyles(m_db, 0, {1}, true, true, ids));
}

TEST_F(GOrchidraSqlFontListsTest, IndexableFacesByModeAndLogin)
{
    AddLibrary(1, kWorkgroupType_Personal);
    AddLibrary(2, kWorkgroupType_System);
    AddFaceAt(1, 1);
    AddFaceAt(2, 9);  // web
    AddFaceAt(3, 8);
    AddFaceAt(4, 1);
    AddFaceAt(6, 1);
    Exec("UPDATE FontFace SET platform = '0' WHERE id = 4;");  // a Mac resource-fork face: the other platform
    Exec("UPDATE FontFace SET platform = '1' WHERE id = 6;");  // a PFB Type 1 face: native here
    AddToLibrary(1, 1);
    AddToLibrary(2, 1);
    AddToLibrary(3, 2);
    AddToLibrary(4, 1);
    AddToLibrary(6, 1);
    std::set<TUInt32> ids;
    ASSERT_EQ(0u, S::GetIndexableFontsForKinseeker(m_db, ids));
    // Without a login, web face 2 stays out, and so does face 4 for its platform.
    EXPECT_EQ((std::set<TUInt32>{1, 3, 6}), ids);
    LogIn(1, 5);
    ASSERT_EQ(0u, S::GetIndexableFontsForKinseeker(m_db, ids));
    // The login brings in the web face; face 4 remains excluded.
    EXPECT_EQ((std::set<TUInt32>{1, 2, 3, 6}), ids);

    // Client: the user's libraries, none yet.
    SetMode(GOrchidraConfig::eClientServer);
    ASSERT_EQ(0u, S::GetIndexableFontsForKinseeker(m_db, ids));
    EXPECT_TRUE(ids.empty());
    // Links user 5 to library 2, whose one face is 3.
    AddMember(2, 5);
    ASSERT_EQ(0u, S::GetIndexableFontsForKinseeker(m_db, ids));
    EXPECT_EQ((std::set<TUInt32>{3}), ids);
    // No session: the system-fonts library alone, which must exist.
    Logout();
    ASSERT_EQ(0u, S::GetIndexableFontsForKinseeker(m_db, ids));
    EXPECT_EQ((std::set<TUInt32>{3}), ids);
    // Rows that refer to the library go before the library itself.
    Exec("DELETE FROM FontFaceWorkgroup WHERE FontWorkgroup_id = 2; DELETE FROM FontWorkgroupUser; "
         "DELETE FROM FontWorkgroup WHERE id = 2;");
    EXPECT_EQ(CoreErrorCodes::kNotFound, S::GetIndexableFontsForKinseeker(m_db, ids));
    SetMode(GOrchidraConfig::eStandalone);

    std::vector<TUInt32> all{42};
    ASSERT_EQ(0u, S::GetAllFontIDs(m_db, all));
    // No filter applies here, so the web face and the one of the other platform count too.
    EXPECT_EQ(5u, all.size());
    Exec("DELETE FROM FontFaceWorkgroup; DELETE FROM FontFace;");
    ASSERT_EQ(0u, S::GetAllFontIDs(m_db, all));
    EXPECT_TRUE(all.empty());
}
