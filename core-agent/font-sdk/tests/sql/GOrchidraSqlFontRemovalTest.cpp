/*
 * Checks how faces are removed and moved, and which linked rows must go, stay or come back when a
 * call fails. The first fixture gives four faces a row in nearly every linked table and condenses
 * these rows into a string of counts, so one comparison shows what a deletion touched. Asset files
 * outlive their faces and are then found by a separate search for unreferenced files. The second
 * fixture places one face in a library and a set and writes its position as text before and after
 * each kind of move. Failed deletions and moves are compared with the state before them, since
 * they must leave no partial change.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "CoreErrorCodes.h"
#include "OrchidraSqlTestSupport.h"

namespace
{
typedef GOrchidraSql S;

// Takes a copy and sorts it, for results whose order is not part of the check.
std::vector<TUInt32> Sorted(std::vector<TUInt32> ids)
{
    std::sort(ids.begin(), ids.end());
    return ids;
}
}  // namespace

// Faces 1..4 with every kind of row that names a face: 1 in a local personal
// library, 2 in a font-server and a system library, 3 only in a system
// library, 4 in none (but in a set of library 1).
class GOrchidraSqlFontRemovalTest : public OrchidraSqlTest
{
protected:
    void SetUp() override
    {
        OrchidraSqlTest::SetUp();
        AddFaceParents();
        // No face uses family group 2, which makes it the one that the clean-up of groups must
        // remove.
        Exec("INSERT INTO FamilyGroup (id, foundry_id, family_id, scanned_name, font_type) VALUES "
             "(2, 2, 1, 'Unused', 'TrueType');"
             "INSERT INTO FontStyle (id, style) VALUES (1, 'Bold');"
             "INSERT INTO FontKeyword (id, keyword) VALUES (1, 'kw');"
             "INSERT INTO FontLicense (id, name, seats, vendor, enforcement_mode) VALUES (1, 'L', 1, 'V', 0);");
        AddLibrary(1, kWorkgroupType_LocalPersonal);
        AddLibrary(2, kWorkgroupType_FontServer);
        AddLibrary(3, kWorkgroupType_System);
        Exec("INSERT INTO FontSet (id, workgroup_id, name, lineage, type) VALUES (1, 1, 'Set', '', 0);");
        for (int face = 1; face <= 4; ++face)
        {
            const std::string f = std::to_string(face);
            AddFaceRow(face, "Face" + f, kLocationType_Vault);
            // File and activation get the same id as their face, so one number finds the rows of a
            // face in every table.
            Exec("INSERT INTO AssetFile (id, local_path, local_dir, file_size, isDizovariFile) VALUES (" + f +
                 ", 'F/" + f + "/f.otf', 'F/" + f + "', 1, 1);"
                 "INSERT INTO FontFaceFile (FontFace_id, AssetFile_id) VALUES (" + f + ", " + f + ");"
                 "INSERT INTO FontFaceStyle (FontFace_id, FontStyle_id) VALUES (" + f + ", 1);"
                 "INSERT INTO FontFaceKeyword (FontFace_id, FontKeyword_id) VALUES (" + f + ", 1);"
                 "INSERT INTO FontFaceLicense (FontFace_id, FontLicense_id) VALUES (" + f + ", 1);"
                 "INSERT INTO FontFaceClassification (FontFace_id, FontClassification_id) VALUES (" + f + ", 1);"
                 "INSERT INTO FontFaceFoundry (FontFace_id, FontFoundry_id) VALUES (" + f + ", 1);"
                 "INSERT INTO Favorite (FontFace_id, User_id, is_favorite) VALUES (" + f + ", 0, 1);"
                 "INSERT INTO FontActivation (id, face_id, user_id, status, activationID) VALUES (" + f + ", " +
                 f + ", 0, '4', 1);"
                 "INSERT INTO FontActivationFile (FontActivation_id, AssetFile_id) VALUES (" + f + ", " + f + ");");
        }
        AddToLibrary(1, 1);
        AddToLibrary(2, 2);
        AddToLibrary(2, 3);
        AddToLibrary(3, 3);
        // Membership in a set does not count as membership in a library, so face 4 is still an
        // orphan.
        Exec("INSERT INTO FontFaceSet (FontFace_id, FontSet_id) VALUES (4, 1);");
        // File 9 is linked to no face and is therefore unreferenced from the start.
        Exec("INSERT INTO AssetFile (id, local_path, local_dir, file_size, isDizovariFile) VALUES "
             "(9, 'F/9/loose.otf', 'F/9', 1, 1);");
    }

    // How many rows of each face-related table name the face.
    std::string RowsOf(int face)
    {
        const std::string f = std::to_string(face);
        std::string text;
        // The result has eleven counts: these nine tables in order, then activations, then the
        // face itself. Face 1 starts as "11111110111", where the 0 in eighth place means that it
        // is in no set.
        for (const char* table : {"FontFaceFile", "FontFaceStyle", "FontFaceKeyword", "FontFaceLicense",
                                  "FontFaceClassification", "FontFaceFoundry", "Favorite", "FontFaceSet",
                                  "FontFaceWorkgroup"})
            text += Text(std::string("SELECT COUNT(*) FROM ") + table + " WHERE FontFace_id = " + f);
        text += Text("SELECT COUNT(*) FROM FontActivation WHERE face_id = " + f);
        text += Text("SELECT COUNT(*) FROM FontFace WHERE id = " + f);
        return text;
    }
};

TEST_F(GOrchidraSqlFontRemovalTest, OnlyFacesOfPersonalAndServerLibrariesMayBeDeleted)
{
    std::vector<TUInt32> ids(1, 99);
    ASSERT_EQ(0u, S::GetFontsCanBeDeleted(m_db, {}, ids));
    EXPECT_TRUE(ids.empty());
    // Face 3 is only in a system library, 4 is in none and 404 does not exist, so they drop out.
    // Face 2 qualifies through its font-server library despite also being in a system one, and
    // appears once although it was asked for twice.
    ASSERT_EQ(0u, S::GetFontsCanBeDeleted(m_db, {1, 2, 3, 4, 404, 2}, ids));
    EXPECT_EQ((std::vector<TUInt32>{1, 2}), Sorted(ids));
    AddToLibrary(1, 2);  // in both qualifying libraries: once
    ASSERT_EQ(0u, S::GetFontsCanBeDeleted(m_db, {1}, ids));
    EXPECT_EQ(std::vector<TUInt32>{1}, ids);
    // The memberships stay and just the library type changes, which is enough to disqualify both
    // faces.
    Exec("UPDATE FontWorkgroup SET type = '2' WHERE id IN (1, 2);");
    ASSERT_EQ(0u, S::GetFontsCanBeDeleted(m_db, {1, 2}, ids));
    EXPECT_TRUE(ids.empty());
}

TEST_F(GOrchidraSqlFontRemovalTest, LinkRowsOfFacesAreDeletedByTable)
{
    EXPECT_EQ("11111110111", RowsOf(1));
    // An id without rows is no error.
    ASSERT_EQ(0u, S::DeleteFontFaceStyleRows(m_db, {1, 404}));
    ASSERT_EQ(0u, S::DeleteFontFaceKeywordRows(m_db, {1}));
    ASSERT_EQ(0u, S::DeleteFontFaceLicenseRows(m_db, {1}));
    ASSERT_EQ(0u, S::DeleteFontFaceClassificationRows(m_db, {1}));
    ASSERT_EQ(0u, S::DeleteFontFaceFoundryRows(m_db, {1}));
    // Places two to six are now 0: style, keyword, license, classification and foundry. The file
    // link, the favorite, the membership, the activation and the face remain.
    EXPECT_EQ("10000010111", RowsOf(1));
    // An empty list must delete nothing; a statement that lost its condition would empty the
    // table.
    ASSERT_EQ(0u, S::DeleteFontFaceFileRows(m_db, {}));
    EXPECT_EQ("10000010111", RowsOf(1));
    Exec("DELETE FROM FontActivationFile WHERE FontActivation_id = 1;");
    ASSERT_EQ(0u, S::DeleteFontFaceFileRows(m_db, {1}));
    EXPECT_EQ("00000010111", RowsOf(1));
    // Face 2 is untouched; the 2 in ninth place stands for its two libraries.
    EXPECT_EQ("11111110211", RowsOf(2));
}

TEST_F(GOrchidraSqlFontRemovalTest, OrphanedFacesGoWithEveryRowThatNamesThem)
{
    ASSERT_EQ(0u, S::DeleteOrphanedFonts(m_db));
    EXPECT_EQ("00000000000", RowsOf(4));  // its set membership and activation too
    EXPECT_EQ(0, Number("SELECT COUNT(*) FROM FontActivationFile WHERE FontActivation_id = 4"));
    for (int face = 1; face <= 3; ++face)
        EXPECT_NE("00000000000", RowsOf(face)) << face;
    // Its file and family group stay for the clean-up after it.
    EXPECT_EQ(1, Number("SELECT COUNT(*) FROM AssetFile WHERE id = 4"));
    std::vector<TUInt32> ids(1, 99);
    ASSERT_EQ(0u, S::GetUnReferencedAssetFileIDs(m_db, ids));
    // File 4 lost its last face and joins file 9, which never had one.
    EXPECT_EQ((std::vector<TUInt32>{4, 9}), Sorted(ids));
    // Nothing orphaned: nothing changes.
    ASSERT_EQ(0u, S::DeleteOrphanedFonts(m_db));
    // The second run succeeds with nothing to do, leaving three of the four faces.
    EXPECT_EQ(3, Number("SELECT COUNT(*) FROM FontFace"));
}

TEST_F(GOrchidraSqlFontRemovalTest, FilesOfFacesAndUnusedFilesAndGroups)
{
    Exec("INSERT INTO FontFaceFile (FontFace_id, AssetFile_id) VALUES (2, 1);");  // shared file
    std::set<TUInt32> set;
    // File 1 now belongs to both faces but appears once in the result.
    ASSERT_EQ(0u, S::GetFontFaceAssetIDs(m_db, {1, 2}, set));
    EXPECT_EQ((std::set<TUInt32>{1, 2}), set);
    std::vector<TUInt32> list(1, 99);
    ASSERT_EQ(0u, S::GetFontFaceAssetIDs(m_db, {2, 404}, list));
    EXPECT_EQ((std::vector<TUInt32>{1, 2}), list);
    // Faces without files give kNotFound, and the list is emptied as well. An empty request is
    // treated the same way, not as a bad parameter.
    EXPECT_EQ(CoreErrorCodes::kNotFound, S::GetFontFaceAssetIDs(m_db, {404}, list));
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(CoreErrorCodes::kNotFound, S::GetFontFaceAssetIDs(m_db, {}, set));
    // Face by face: a face without files has no entry.
    std::map<TUInt32, std::vector<TUInt32>> byFace{{99, {99}}};
    // The preset entry 99 must vanish, and file 1 is listed under both of its faces. Unlike the
    // flat lists, this variant accepts an empty request and returns an empty map.
    ASSERT_EQ(0u, S::GetFontFaceAssetIDsByFace(m_db, {2, 1, 404}, byFace));
    EXPECT_EQ((std::map<TUInt32, std::vector<TUInt32>>{{1, {1}}, {2, {1, 2}}}), byFace);
    ASSERT_EQ(0u, S::GetFontFaceAssetIDsByFace(m_db, {}, byFace));
    EXPECT_TRUE(byFace.empty());

    ASSERT_EQ(0u, S::GetUnReferencedAssetFileIDs(m_db, list));
    // Files 1 to 4 are each linked to a face, which leaves 9.
    EXPECT_EQ(std::vector<TUInt32>{9}, list);
    Exec("DELETE FROM AssetFile WHERE id = 9;");
    ASSERT_EQ(0u, S::GetUnReferencedAssetFileIDs(m_db, list));
    EXPECT_TRUE(list.empty());

    ASSERT_EQ(0u, S::DeleteUnreferencedFamilyGroups(m_db));
    // Group 1 survives because the faces use it, and the repeated call finds nothing more to
    // delete.
    EXPECT_EQ("1", Text("SELECT group_concat(id) FROM FamilyGroup"));
    ASSERT_EQ(0u, S::DeleteUnreferencedFamilyGroups(m_db));
    EXPECT_EQ("1", Text("SELECT group_concat(id) FROM FamilyGroup"));
}

TEST_F(GOrchidraSqlFontRemovalTest, FacesAreDeletedWithTheirLinksAllOrNothing)
{
    // An empty list is an error here, whereas deleting link rows accepts one.
    EXPECT_EQ(CoreErrorCodes::kInvalidParam, S::DeleteFontFaceRows(m_db, {}));
    // Still in a library (and activated): refused, and every link stays.
    const std::string before = RowsOf(1);
    // The database refuses because other rows still name the face. Links that the call may already
    // have deleted have to come back with the rollback, which the comparison with the earlier
    // counts proves.
    EXPECT_EQ(GSqliteDatabase::kConstraintViolation, S::DeleteFontFaceRows(m_db, {1}));
    EXPECT_EQ(before, RowsOf(1));

    // As the agent does it: out of libraries and sets, activation gone first.
    Exec("DELETE FROM FontFaceWorkgroup WHERE FontFace_id IN (1, 4);"
         "DELETE FROM FontFaceSet WHERE FontFace_id IN (1, 4);"
         "DELETE FROM FontActivationFile WHERE FontActivation_id IN (1, 4);"
         "DELETE FROM FontActivation WHERE face_id IN (1, 4);");
    Exec("INSERT INTO FontFaceFile (FontFace_id, AssetFile_id) VALUES (2, 1);");  // file 1 shared
    // The style, keyword, file and other links still exist here, so the call has to delete them
    // along with the faces.
    ASSERT_EQ(0u, S::DeleteFontFaceRows(m_db, {1, 4}));
    EXPECT_EQ("00000000000", RowsOf(1));
    EXPECT_EQ("00000000000", RowsOf(4));
    // Files 1 to 4 and the loose file 9.
    EXPECT_EQ(5, Number("SELECT COUNT(*) FROM AssetFile"));  // files stay
    std::vector<TUInt32> ids;
    ASSERT_EQ(0u, S::GetUnReferencedAssetFileIDs(m_db, ids));
    EXPECT_EQ((std::vector<TUInt32>{4, 9}), Sorted(ids));  // file 1 is still face 2's
}

// Library 1 holds sets 1 and 2, library 2 holds set 3; face 1 is in library
// 1 and its set 1.
class GOrchidraSqlMoveFontsTest : public OrchidraSqlTest
{
protected:
    void SetUp() override
    {
        OrchidraSqlTest::SetUp();
        AddFaceParents();
        AddLibrary(1, kWorkgroupType_LocalPersonal);
        AddLibrary(2, kWorkgroupType_Personal);
        AddSet(1, 1);
        AddSet(2, 1);
        AddSet(3, 2);
        // Face 1 is the one that moves. Face 2 gets no membership and serves to show that a move
        // leaves other faces alone.
        AddFaceRow(1, "Face1", kLocationType_Vault);
        AddFaceRow(2, "Face2", kLocationType_Vault);
        AddToLibrary(1, 1);
        AddToSet(1, 1);
    }
    // "<libraries>|<sets>" of face 1.
    std::string Where(int face = 1)
    {
        // The inner ORDER BY fixes the order of the ids, and IFNULL turns the null that
        // group_concat gives for no rows into an empty text. A face in libraries 1 and 2 and set 3
        // reads "1,2|3", and one that is nowhere reads "|".
        const std::string f = std::to_string(face);
        return Text("SELECT IFNULL(group_concat(FontWorkgroup_id), '') FROM (SELECT FontWorkgroup_id FROM "
                    "FontFaceWorkgroup WHERE FontFace_id = " + f + " ORDER BY 1)") + "|" +
               Text("SELECT IFNULL(group_concat(FontSet_id), '') FROM (SELECT FontSet_id FROM FontFaceSet "
                    "WHERE FontFace_id = " + f + " ORDER BY 1)");
    }
};

TEST_F(GOrchidraSqlMoveFontsTest, EachKindOfMoveLeavesTheFacesWhereItSays)
{
    // Sources and destination are set ids or library ids depending on the kind. Moving from set 1
    // to set 3 keeps library 1 and adds library 2, which owns set 3: "1,2|3". Leaving library 1
    // for library 2 also drops the face from set 1: "2|". Going from a library to one of its own
    // sets removes nothing, so the unknown source 404 does no harm and set 1 stays: "1|1,2".
    const struct
    {
        ETypeMoveFont type;
        std::vector<TUInt32> sources;
        TUInt32 destination;
        const char* after;
    } cases[] = {
        {kTypeMoveFont_setToSetSameWorkgroup, {1}, 2, "1|2"},
        {kTypeMoveFont_setToSetDifferentWorkgroup, {1}, 3, "1,2|3"},
        {kTypeMoveFont_setToWorkgroup, {1}, 2, "1,2|"},
        {kTypeMoveFont_workgroupToWorkgroup, {1}, 2, "2|"},
        {kTypeMoveFont_workgroupToSetSameWorkgroup, {404}, 2, "1|1,2"},
        {kTypeMoveFont_workgroupToSetDifferentWorkgroup, {1}, 3, "2|3"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(static_cast<int>(c.type));
        // Every pass starts from the same position, library 1 and set 1, so the order of the cases
        // does not matter.
        Exec("DELETE FROM FontFaceSet; DELETE FROM FontFaceWorkgroup;");
        AddToLibrary(1, 1);
        AddToSet(1, 1);
        ASSERT_EQ(0u, S::MoveFonts(m_db, {1}, c.sources, c.destination, c.type));
        EXPECT_EQ(c.after, Where());
        EXPECT_EQ("|", Where(2));
    }
    // Already in the destination set: one membership.
    Exec("DELETE FROM FontFaceSet; DELETE FROM FontFaceWorkgroup;");
    AddToLibrary(1, 1);
    AddToSet(1, 1);
    AddToSet(1, 2);
    // The face already has the row that the move would add, so the move must drop set 1 without
    // failing on the duplicate or storing it twice.
    ASSERT_EQ(0u, S::MoveFonts(m_db, {1}, {1}, 2, kTypeMoveFont_setToSetSameWorkgroup));
    EXPECT_EQ("1|2", Where());
}

TEST_F(GOrchidraSqlMoveFontsTest, AFailedMoveChangesNothing)
{
    const std::string before = Where();
    // An unknown kind gives kError, which keeps it apart from the kInvalidParam of empty lists.
    EXPECT_EQ(CoreErrorCodes::kError,
              S::MoveFonts(m_db, {1}, {1}, 2, static_cast<ETypeMoveFont>(6)));
    // These five kinds need both faces and sources. The sixth is left out because it succeeds with
    // both lists empty, as checked after the loop.
    for (ETypeMoveFont type : {kTypeMoveFont_setToSetSameWorkgroup, kTypeMoveFont_setToSetDifferentWorkgroup,
                               kTypeMoveFont_setToWorkgroup, kTypeMoveFont_workgroupToWorkgroup,
                               kTypeMoveFont_workgroupToSetDifferentWorkgroup})
    {
        SCOPED_TRACE(static_cast<int>(type));
        EXPECT_EQ(CoreErrorCodes::kInvalidParam, S::MoveFonts(m_db, {}, {1}, 2, type));
        EXPECT_EQ(CoreErrorCodes::kInvalidParam, S::MoveFonts(m_db, {1}, {}, 2, type));
    }
    ASSERT_EQ(0u, S::MoveFonts(m_db, {}, {}, 2, kTypeMoveFont_workgroupToSetSameWorkgroup));
    // A destination set that does not exist: the removal before it is undone.
    EXPECT_EQ(CoreErrorCodes::kNotFound,
              S::MoveFonts(m_db, {1}, {1}, 404, kTypeMoveFont_setToSetSameWorkgroup));
    EXPECT_EQ(CoreErrorCodes::kNotFound,
              S::MoveFonts(m_db, {1}, {1}, 404, kTypeMoveFont_workgroupToSetDifferentWorkgroup));
    // One comparison covers every call above, including the removal from library 1 and set 1 that
    // the last move would have begun with.
    EXPECT_EQ(before, Where());
}
