/*
 * Exercises the GOrchidraSql functions that keep font files in the AssetFile table: storing,
 * finding, moving, marking and deleting them, and the answers derived from their links to faces,
 * libraries, users and activations. The fixture sets up a temporary vault and parent rows for
 * faces. Tests mostly create files with NewFile, tie them to faces with InsertAssetFileLookupRow,
 * then compare a function's outputs or raw SQL reads with expected values. Relative paths stand
 * for vault files and absolute paths for files left in place. Code 0 means success, and outputs
 * often start with a wrong value so that an unwritten one shows.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "CoreErrorCodes.h"
#include "GFileSystem.h"
#include "GOrchidraConfig.h"
#include "GOrchidraPreferences.h"
#include "OrchidraSqlTestSupport.h"

namespace
{
typedef GOrchidraSql S;
}  // namespace

TEST(GOrchidraSqlPathTest, RemovesTheLastComponent)
{
    // One trailing slash is ignored before the cut, so "a/b/c/" gives "a/b" just as "a/b/c" does.
    // With no slash in front of the last name the input comes back unchanged, trailing slash
    // included, while "/name" is cut down to an empty string. Double slashes are not merged:
    // "a//b" is cut at its second slash and leaves "a/".
    const std::pair<const char*, const char*> cases[] = {
        {"a/b/c", "a/b"}, {"a/b/c/", "a/b"}, {"/a/b", "/a"}, {"name", "name"},
        {"name/", "name/"}, {"/name", ""},    {"/name/", ""}, {"/", ""},
        {"", ""},         {"a//b", "a/"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.second, S::RemoveLastPathComponent(c.first)) << c.first;
}

// Fixture for the tests below. m_strVault is the absolute vault folder, which tests put in front
// of a stored relative path to get the path they expect back.
class GOrchidraSqlAssetsTest : public OrchidraSqlTest
{
protected:
    // The vault path is set before a test body runs because relative rows are resolved against it.
    // A failed ASSERT here is a fatal failure in SetUp, so googletest skips the test body.
    void SetUp() override
    {
        OrchidraSqlTest::SetUp();
        ASSERT_EQ(0u, GOrchidraConfig::SetProductMode(GOrchidraConfig::eStandalone, true));
        m_strVault = FmTestMakeTempFolder("vault");
        ASSERT_EQ(0u, GOrchidraPreferences::GetSharedInstance().SetVaultPath(m_strVault));
        AddFaceParents();
    }

    // Short form of the insert, returning the result code so that refused inserts can be checked
    // too. The default size of 100 is what Row shows for a file whose size was not given.
    TUInt32 Insert(const std::string& path, bool bDizovari, bool bVault, TUInt32& id, bool& bExists,
                   TUInt64 size = 100)
    {
        return S::InsertAssetFileRow(m_db, path, bDizovari, bVault, size, id, bExists);
    }
    // Creates a row that must not exist yet and returns its id. The vault flag follows from the
    // path: partial means vault, absolute means outside. bExists starts as true, so an insert that
    // does not write it fails the check. EXPECT is used since ASSERT macros need a function
    // returning void.
    TUInt32 NewFile(const std::string& path, bool bDizovari = true)
    {
        TUInt32 id = 0;
        bool bExists = true;
        EXPECT_EQ(0u, Insert(path, bDizovari, GFileSystem::OSIsPartialPath(path), id, bExists)) << path;
        EXPECT_FALSE(bExists) << path;
        return id;
    }
    // Flattens one AssetFile row into text, with a bar after each of the nine cells, so that one
    // comparison covers the whole row. Empty cells remain visible: a row without the last four
    // values ends in "0|||||", one bar for deleted and four for the empty cells. An unknown id
    // gives an empty string.
    std::string Row(TUInt32 id)
    {
        const TestRows rows = Rows("SELECT local_path, local_dir, file_size, isDizovariFile, deleted, "
                                   "fuid, serverAssignedUuid, font_identifier, mime_type FROM AssetFile "
                                   "WHERE id = " + std::to_string(id));
        std::string text;
        for (const auto& row : rows)
            for (const auto& cell : row)
                text += cell + "|";
        return text;
    }

    std::string m_strVault;
};

TEST_F(GOrchidraSqlAssetsTest, StoresFilesAndReusesTheRowOfTheSameFile)
{
    TUInt32 id = 0;
    bool bExists = true;
    ASSERT_EQ(0u, Insert("Sample Foundry/Sample-Bold/a.otf", true, true, id, bExists));
    EXPECT_FALSE(bExists);
    const TUInt32 vaultMain = id;
    EXPECT_EQ("Sample Foundry/Sample-Bold/a.otf|Sample Foundry/Sample-Bold|100|1|0|||||", Row(id));

    // A vault folder holds one font: another file name with the same flag is
    // that font's main file again, and the row keeps its first name.
    Exec("UPDATE AssetFile SET deleted = 1 WHERE id = " + std::to_string(id));
    GUuid server, fuid;
    ASSERT_EQ(0u, server.Set("11111111-2222-3333-4444-555555555555"));
    ASSERT_EQ(0u, fuid.Set("AAAAAAAA-2222-3333-4444-555555555555"));
    // The row was marked deleted just before, so the 0 expected in the fifth cell shows that
    // storing the file again revives it. Size, fuid, server id and identifier are taken from this
    // call, but local_path stays a.otf.
    ASSERT_EQ(0u, S::InsertAssetFileRow(m_db, "Sample Foundry/Sample-Bold/renamed.otf", true, true, 200,
                                        "base64", server, 4, fuid, "Font:CRV:Id", id, bExists));
    EXPECT_TRUE(bExists);
    EXPECT_EQ(vaultMain, id);
    EXPECT_EQ("Sample Foundry/Sample-Bold/a.otf|Sample Foundry/Sample-Bold|200|1|0|"
              "AAAAAAAA-2222-3333-4444-555555555555|11111111-2222-3333-4444-555555555555|Font:CRV:Id||",
              Row(id));
    // The printer file of that folder is a row of its own.
    const TUInt32 printer = NewFile("Sample Foundry/Sample-Bold/a.pfb", false);
    // The vault key is therefore the folder together with the bDizovari flag, not the folder
    // alone.
    EXPECT_NE(vaultMain, printer);

    // Outside the vault the path is the key.
    const TUInt32 outside = NewFile("/fonts/Left.otf");
    Exec("UPDATE AssetFile SET deleted = 1 WHERE id = " + std::to_string(outside));
    // Same revival as in the vault, with the id found through the full path this time: deleted
    // goes back to 0 and the size from 100 to 300.
    ASSERT_EQ(0u, S::InsertAssetFileRow(m_db, "/fonts/Left.otf", true, false, 300, "applesingle",
                                        server, 9, fuid, "Left:CRV:Id", id, bExists));
    EXPECT_TRUE(bExists);
    EXPECT_EQ(outside, id);
    EXPECT_EQ("/fonts/Left.otf|/fonts|300|1|0|AAAAAAAA-2222-3333-4444-555555555555|"
              "11111111-2222-3333-4444-555555555555|Left:CRV:Id||",
              Row(id));
    // Case matters: another file.
    EXPECT_NE(outside, NewFile("/fonts/left.otf"));

    // The same path as a printer file is refused and changes nothing.
    const std::string before = Row(outside);
    // The size of 999 differs from the stored 300, so a refusal that still updated the row would
    // show up in the comparison with the earlier text.
    EXPECT_EQ(CoreErrorCodes::kError, Insert("/fonts/Left.otf", false, false, id, bExists, 999));
    EXPECT_EQ(before, Row(outside));
    // The four rows are the vault main file, its printer file, Left.otf and left.otf. The two
    // repeated inserts and the refused one added none.
    EXPECT_EQ(4, Number("SELECT COUNT(*) FROM AssetFile"));
}

TEST_F(GOrchidraSqlAssetsTest, PathsAreRelativeToTheVaultAndNeverLeaveIt)
{
    const TUInt32 relative = NewFile("Foundry/Face/face.otf");
    const TUInt32 absolute = NewFile("/usr/share/fonts/face.ttf");
    std::string path;
    ASSERT_EQ(0u, S::GetAssetFileLocalPath(m_db, relative, path));
    EXPECT_EQ(m_strVault + "/Foundry/Face/face.otf", path);
    ASSERT_EQ(0u, S::GetAssetFileLocalPath(m_db, absolute, path));
    EXPECT_EQ("/usr/share/fonts/face.ttf", path);
    // An empty stored path is not an error. It resolves to the vault folder with a slash behind
    // it.
    Exec("UPDATE AssetFile SET local_path = '' WHERE id = " + std::to_string(relative));
    ASSERT_EQ(0u, S::GetAssetFileLocalPath(m_db, relative, path));
    EXPECT_EQ(m_strVault + "/", path);
    EXPECT_EQ(CoreErrorCodes::kNotFound, S::GetAssetFileLocalPath(m_db, 404, path));

    // Moving a row: inside the vault it becomes relative, elsewhere (also a
    // sibling folder whose name starts like the vault's) it stays absolute.
    const struct
    {
        // given is the path handed to SetAssetFileLocalPath; stored and dir are the local_path and
        // local_dir expected afterwards. With a vault at /v, "/v/Other/Face/face.otf" becomes
        // "Other/Face/face.otf" with the folder "Other/Face". "/v-old/face.otf" shares the leading
        // text but not the folder, so the vault comparison has to end at a slash.
        std::string given, stored, dir;
    } moves[] = {
        {m_strVault + "/Other/Face/face.otf", "Other/Face/face.otf", "Other/Face"},
        {"/opt/fonts/face.otf", "/opt/fonts/face.otf", "/opt/fonts"},
        {m_strVault + "-old/face.otf", m_strVault + "-old/face.otf", m_strVault + "-old"},
        {"Already/Relative.otf", "Already/Relative.otf", "Already"},
    };
    // The moves are applied in turn to the same row. The order matters, because the later check
    // for an unchanged row expects the path of the last entry.
    for (const auto& m : moves)
    {
        SCOPED_TRACE(m.given);
        ASSERT_EQ(0u, S::SetAssetFileLocalPath(m_db, relative, m.given));
        EXPECT_EQ(m.stored + "|" + m.dir,
                  Text("SELECT local_path || '|' || local_dir FROM AssetFile WHERE id = " +
                       std::to_string(relative)));
    }
    // The row called absolute already holds this path, and two rows may not share one.
    EXPECT_EQ(GSqliteDatabase::kConstraintViolation,
              S::SetAssetFileLocalPath(m_db, relative, "/usr/share/fonts/face.ttf"));
    EXPECT_EQ(CoreErrorCodes::kNotFound, S::SetAssetFileLocalPath(m_db, 404, "/x.otf"));

    // Relative paths that climb out of the vault are refused going in, and a
    // stored one (a damaged or foreign database) is refused coming out.
    TUInt32 id = 0;
    bool bExists = false;
    // "A/../../x.otf" goes one level down and two up, ending one above the vault, so looking at
    // the first component is not enough. A bare ".." is refused as well.
    for (const std::string& escaping : {std::string("../outside.otf"), std::string("A/../../x.otf"),
                                        std::string("..")})
    {
        SCOPED_TRACE(escaping);
        EXPECT_EQ(GFileSystem::kInvalidPath, Insert(escaping, true, true, id, bExists));
        EXPECT_EQ(GFileSystem::kInvalidPath, S::SetAssetFileLocalPath(m_db, relative, escaping));
    }
    // This path begins with the vault folder, yet what follows is "../etc/passwd". Matching the
    // prefix does not replace the check for climbing out.
    EXPECT_EQ(GFileSystem::kInvalidPath,
              S::SetAssetFileLocalPath(m_db, relative, m_strVault + "/../etc/passwd"));
    // None of the refused moves touched the row; it still has the path from the end of the moves
    // table.
    EXPECT_EQ("Already/Relative.otf",
              Text("SELECT local_path FROM AssetFile WHERE id = " + std::to_string(relative)));
    // Written with plain SQL because SetAssetFileLocalPath would refuse this value.
    Exec("UPDATE AssetFile SET local_path = '../../etc/passwd' WHERE id = " + std::to_string(relative));
    // The old text must be gone after the refusal, so a caller that ignores the result code does
    // not go on with a path from an earlier call.
    path = "stale";
    EXPECT_EQ(GFileSystem::kInvalidPath, S::GetAssetFileLocalPath(m_db, relative, path));
    EXPECT_EQ("", path);
    // A file left in place keeps its absolute path, whatever it holds.
    Exec("UPDATE AssetFile SET local_path = '/fonts/../fonts/x.otf' WHERE id = " + std::to_string(absolute));
    ASSERT_EQ(0u, S::GetAssetFileLocalPath(m_db, absolute, path));
    EXPECT_EQ("/fonts/../fonts/x.otf", path);
    // Still the two files from the start, so the refused inserts left no rows behind.
    EXPECT_EQ(2, Number("SELECT COUNT(*) FROM AssetFile"));
}

TEST_F(GOrchidraSqlAssetsTest, FindsFilesByPathAndFacesByFile)
{
    AddFaceRow(1, "Sample-Bold", kLocationType_Vault);
    AddFaceRow(2, "Sample-Left", kLocationType_LeftInPlace);
    const TUInt32 vaultMain = NewFile("Foundry/Bold/Bold.otf");
    const TUInt32 vaultPrinter = NewFile("Foundry/Bold/Bold.pfb", false);
    const TUInt32 left = NewFile("/fonts/Left.otf");
    ASSERT_EQ(0u, S::InsertAssetFileLookupRow(m_db, 1, vaultMain));
    // Linking the same pair twice succeeds and adds nothing: four calls leave three rows.
    ASSERT_EQ(0u, S::InsertAssetFileLookupRow(m_db, 1, vaultMain));
    ASSERT_EQ(0u, S::InsertAssetFileLookupRow(m_db, 1, vaultPrinter));
    ASSERT_EQ(0u, S::InsertAssetFileLookupRow(m_db, 2, left));
    EXPECT_EQ(3, Number("SELECT COUNT(*) FROM FontFaceFile"));
    // Both ends of a link must exist. The first call names an unknown face, the second an unknown
    // file.
    EXPECT_EQ(GSqliteDatabase::kConstraintViolation, S::InsertAssetFileLookupRow(m_db, 404, left));
    EXPECT_EQ(GSqliteDatabase::kConstraintViolation, S::InsertAssetFileLookupRow(m_db, 2, 404));

    TUInt32 id = 0;
    // Vault lookup goes by folder and flag, as inserting does, so the file name is irrelevant
    // here. For /fonts below the full path counts, including its case.
    ASSERT_EQ(0u, S::GetAssetIDForFileLocalPath(m_db, "Foundry/Bold/AnyName.otf", true, id));
    EXPECT_EQ(vaultMain, id);
    ASSERT_EQ(0u, S::GetAssetIDForFileLocalPath(m_db, "Foundry/Bold/Bold.pfb", false, id));
    EXPECT_EQ(vaultPrinter, id);
    ASSERT_EQ(0u, S::GetAssetIDForFileLocalPath(m_db, "/fonts/Left.otf", true, id));
    EXPECT_EQ(left, id);
    // Neither failure may write the id. The second path is a vault path without a folder, which
    // leaves nothing to look up and counts as a bad parameter, not as a missing file.
    id = 77;
    EXPECT_EQ(CoreErrorCodes::kNotFound, S::GetAssetIDForFileLocalPath(m_db, "/fonts/LEFT.otf", true, id));
    EXPECT_EQ(CoreErrorCodes::kInvalidParam, S::GetAssetIDForFileLocalPath(m_db, "Bold.otf", true, id));
    EXPECT_EQ(77u, id);

    std::string stored = "x";
    bool bExists = true;
    TUInt32 face = 9;
    // Asks whether a file and a face of that name exist and are linked. In the vault a new file
    // name in the same folder still matches, and stored returns the name the row already has.
    ASSERT_EQ(0u, S::DoesAssetFileAndFontFaceExist(m_db, "Foundry/Bold/New.otf", "Sample-Bold", true,
                                                   true, stored, bExists, face));
    EXPECT_TRUE(bExists);
    EXPECT_EQ(1u, face);
    EXPECT_EQ("Foundry/Bold/Bold.otf", stored);
    ASSERT_EQ(0u, S::DoesAssetFileAndFontFaceExist(m_db, "/fonts/Left.otf", "Sample-Left", false, true,
                                                   stored, bExists, face));
    EXPECT_TRUE(bExists);
    EXPECT_EQ(2u, face);
    // The first pair has a file and a face that both exist but are not linked; the second has a
    // file that is unknown. Both are ordinary answers: the code is 0, bExists is false and the
    // other outputs are reset.
    for (const auto& miss : {std::make_pair("/fonts/Left.otf", "Sample-Bold"),
                             std::make_pair("/fonts/Other.otf", "Sample-Left")})
    {
        ASSERT_EQ(0u, S::DoesAssetFileAndFontFaceExist(m_db, miss.first, miss.second, false, true,
                                                       stored, bExists, face));
        EXPECT_FALSE(bExists);
        EXPECT_EQ(0u, face);
        EXPECT_EQ("", stored);
    }
    // Unlike a miss, an empty path or face name is a parameter error and leaves the outputs as
    // they were.
    stored = "kept";
    face = 5;
    EXPECT_EQ(CoreErrorCodes::kInvalidParam,
              S::DoesAssetFileAndFontFaceExist(m_db, "", "Sample-Left", false, true, stored, bExists, face));
    EXPECT_EQ(CoreErrorCodes::kInvalidParam,
              S::DoesAssetFileAndFontFaceExist(m_db, "/fonts/Left.otf", "", false, true, stored, bExists,
                                               face));
    EXPECT_EQ("kept", stored);
    EXPECT_EQ(5u, face);
}

TEST_F(GOrchidraSqlAssetsTest, DeletedMarksAndDeletion)
{
    AddFaceRow(1, "Linked", kLocationType_Vault);
    const TUInt32 linked = NewFile("F/Linked/l.otf");
    const TUInt32 loose = NewFile("F/Loose/l.otf");
    ASSERT_EQ(0u, S::InsertAssetFileLookupRow(m_db, 1, linked));

    bool bDeleted = true;
    ASSERT_EQ(0u, S::IsAssetFileDeleted(m_db, loose, bDeleted));
    EXPECT_FALSE(bDeleted);
    ASSERT_EQ(0u, S::MarkAssetFileDeleted(m_db, loose));
    ASSERT_EQ(0u, S::IsAssetFileDeleted(m_db, loose, bDeleted));
    EXPECT_TRUE(bDeleted);
    // Marking an unknown file reports kNotFound, whereas deleting one further down succeeds.
    EXPECT_EQ(CoreErrorCodes::kNotFound, S::MarkAssetFileDeleted(m_db, 404));
    // Set to true again so that the reset to false on kNotFound can be seen.
    bDeleted = true;
    EXPECT_EQ(CoreErrorCodes::kNotFound, S::IsAssetFileDeleted(m_db, 404, bDeleted));
    EXPECT_FALSE(bDeleted);

    // The link to face 1 blocks the deletion. A file has to lose its face links before its row can
    // go.
    EXPECT_EQ(GSqliteDatabase::kConstraintViolation, S::DeleteAssetFile(m_db, linked));
    ASSERT_EQ(0u, S::DeleteAssetFile(m_db, loose));
    // Deleting a row that is not there counts as done, so a deletion may be repeated.
    ASSERT_EQ(0u, S::DeleteAssetFile(m_db, 404));
    EXPECT_EQ(std::to_string(linked), Text("SELECT group_concat(id) FROM AssetFile"));

    // An empty database pointer is reported as kInvalidParam and is not dereferenced.
    boost::shared_ptr<GSqliteDatabase> none;
    TUInt32 id = 0;
    bool bExists = false;
    std::string path;
    EXPECT_EQ(CoreErrorCodes::kInvalidParam, S::InsertAssetFileRow(none, "/a", true, false, 1, id, bExists));
    EXPECT_EQ(CoreErrorCodes::kInvalidParam, S::GetAssetFileLocalPath(none, linked, path));
    EXPECT_EQ(CoreErrorCodes::kInvalidParam, S::DeleteAssetFile(none, linked));
}

// ---- Readiness and the local flag of faces ----

TEST_F(GOrchidraSqlAssetsTest, FacesAreLocalExactlyWhenAllTheirFilesAreReady)
{
    for (int face = 1; face <= 5; ++face)
        AddFaceRow(face, "Face" + std::to_string(face), kLocationType_Vault);
    const TUInt32 single = NewFile("F/1/a.otf");       // face 1 only
    const TUInt32 screen = NewFile("F/2/a.ffil");      // face 2, with its printer file
    const TUInt32 printer = NewFile("F/2/a.pfb", false);
    const TUInt32 collection = NewFile("F/3/c.ttc");   // faces 3, 4 and 5
    ASSERT_EQ(0u, S::InsertAssetFileLookupRow(m_db, 1, single));
    ASSERT_EQ(0u, S::InsertAssetFileLookupRow(m_db, 2, screen));
    ASSERT_EQ(0u, S::InsertAssetFileLookupRow(m_db, 2, printer));
    for (int face = 3; face <= 5; ++face)
        ASSERT_EQ(0u, S::InsertAssetFileLookupRow(m_db, face, collection));
    // Gives one digit per face in id order, so "11000" reads as faces 1 and 2 local and faces 3 to
    // 5 not.
    auto local = [&]() { return Text("SELECT group_concat(fontIsLocal, '') FROM (SELECT fontIsLocal FROM FontFace ORDER BY id)"); };
    EXPECT_EQ("00000", local());

    ASSERT_EQ(0u, S::SetAssetFileAvailability(m_db, single, true));
    EXPECT_EQ("10000", local());
    // Face 2 also needs its printer file, so one ready file out of two leaves its digit at 0 until
    // the next call.
    ASSERT_EQ(0u, S::SetAssetFileAvailability(m_db, screen, true));
    EXPECT_EQ("10000", local());
    ASSERT_EQ(0u, S::SetAssetFileAvailability(m_db, printer, true));
    EXPECT_EQ("11000", local());
    // One collection file serves three faces, so a single call turns three digits.
    ASSERT_EQ(0u, S::SetAssetFileAvailability(m_db, collection, true));
    EXPECT_EQ("11111", local());
    bool bReady = false;
    ASSERT_EQ(0u, S::IsAssetFileReady(m_db, collection, bReady));
    EXPECT_TRUE(bReady);

    // Marking a file ready again writes no face row.
    Exec("CREATE TEMP TABLE FaceWrites (n INTEGER); INSERT INTO FaceWrites VALUES (0);"
         "CREATE TEMP TRIGGER CountFaceWrites AFTER UPDATE ON FontFace BEGIN "
         "UPDATE FaceWrites SET n = n + 1; END;");
    // The trigger fires for each updated FontFace row even if the value stays the same. A count of
    // 0 therefore shows that no face row was written at all, not merely that no value changed.
    ASSERT_EQ(0u, S::SetAssetFileAvailability(m_db, collection, true));
    EXPECT_EQ(0, Number("SELECT n FROM FaceWrites"));
    ASSERT_EQ(0u, S::SetAssetFileAvailability(m_db, printer, false));
    EXPECT_EQ("10111", local());
    // Losing the printer file writes face 2 alone. The other faces keep their rows untouched.
    EXPECT_EQ(1, Number("SELECT n FROM FaceWrites"));
    ASSERT_EQ(0u, S::IsAssetFileReady(m_db, printer, bReady));
    EXPECT_FALSE(bReady);

    // A file without faces is fine; an unknown file changes nothing.
    const TUInt32 lonely = NewFile("F/9/x.otf");
    ASSERT_EQ(0u, S::SetAssetFileAvailability(m_db, lonely, true));
    EXPECT_EQ(CoreErrorCodes::kNotFound, S::SetAssetFileAvailability(m_db, 404, true));
    bReady = true;
    EXPECT_EQ(CoreErrorCodes::kNotFound, S::IsAssetFileReady(m_db, 404, bReady));
    EXPECT_FALSE(bReady);
}

TEST_F(GOrchidraSqlAssetsTest, UseLibraryAndPlatformOfFiles)
{
    AddFaceRow(1, "Mac", kLocationType_Vault, kPlatform_Mac);
    AddFaceRow(2, "Win", kLocationType_Vault, kPlatform_Win);
    const TUInt32 mac = NewFile("F/1/m.otf");
    const TUInt32 win = NewFile("F/2/w.otf");
    const TUInt32 none = NewFile("F/3/n.otf");
    ASSERT_EQ(0u, S::InsertAssetFileLookupRow(m_db, 1, mac));
    ASSERT_EQ(0u, S::InsertAssetFileLookupRow(m_db, 2, win));

    // Starts with a platform that neither linked file has, so the first check fails if nothing is
    // written.
    EPlatformType platform = kPlatform_CrossPlatform;
    ASSERT_EQ(0u, S::GetPlatformTypeFromAssetID(m_db, mac, platform));
    EXPECT_EQ(kPlatform_Mac, platform);
    ASSERT_EQ(0u, S::GetPlatformTypeFromAssetID(m_db, win, platform));
    EXPECT_EQ(kPlatform_Win, platform);
    // The platform comes from a linked face. A file without faces has none to give, and the output
    // keeps the value of the previous call.
    EXPECT_EQ(CoreErrorCodes::kNotFound, S::GetPlatformTypeFromAssetID(m_db, none, platform));
    EXPECT_EQ(kPlatform_Win, platform);

    AddLibrary(3, kWorkgroupType_LocalPersonal);
    AddLibrary(4, kWorkgroupType_System);
    AddToLibrary(1, 3);
    AddToLibrary(2, 4);
    bool bIn = false;
    ASSERT_EQ(0u, S::IsFontFaceInLocalPersonalWorkgroup(m_db, 1, bIn));
    EXPECT_TRUE(bIn);
    // Face 2 is in the system library and face 404 does not exist. Both give a plain false with
    // code 0.
    for (TUInt32 face : {2u, 404u})
    {
        ASSERT_EQ(0u, S::IsFontFaceInLocalPersonalWorkgroup(m_db, face, bIn));
        EXPECT_FALSE(bIn) << face;
    }
    // The file is judged through its face: mac belongs to face 1, which is in library 3.
    ASSERT_EQ(0u, S::IsAssetFileInLocalPersonalWorkgroup(m_db, mac, bIn));
    EXPECT_TRUE(bIn);
    ASSERT_EQ(0u, S::IsAssetFileInLocalPersonalWorkgroup(m_db, win, bIn));
    EXPECT_FALSE(bIn);

    // Who holds a file: (activation status, activation id) rows and a preview.
    Exec("INSERT INTO FontPreviewActivation (id, fontface_id, processId, activation_token) "
         "VALUES (1, 1, 100, 1);");
    // Each pair in activations is a status and an activation id. A row holds the file only if both
    // count: {4, 0} fails for its zero id and {8, 12} for its status, while {4, 12} and {3, 12}
    // hold it. previewOnly is true just when a preview is the sole holder, so an activation beside
    // the preview turns it off.
    struct
    {
        const char* name;
        std::vector<std::pair<int, int> > activations;
        bool preview, inUse, previewOnly;
    } cases[] = {
        {"nothing", {}, false, false, false},
        {"preview only", {}, true, true, true},
        {"activation and preview", {{4, 12}}, true, true, false},
        {"activation only", {{3, 12}}, false, true, false},
        {"no activation id, inactive user permanent", {{4, 0}, {8, 12}}, false, false, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Clears what the previous case left, so that holders do not add up. The
        // FontPreviewActivation row made before the loop stays, as the preview links refer to its
        // id 1.
        Exec("DELETE FROM FontActivationFile; DELETE FROM FontActivation; "
             "DELETE FROM FontPreviewActivationFile;");
        int user = 0;
        for (const auto& a : c.activations)
        {
            // The counter serves as both activation id and user id, which keeps the rows of one
            // case apart.
            ++user;
            Exec("INSERT INTO FontActivation (id, face_id, user_id, status, activationID) VALUES (" +
                 std::to_string(user) + ", 1, " + std::to_string(user) + ", '" +
                 std::to_string(a.first) + "', " + std::to_string(a.second) + ");"
                 "INSERT INTO FontActivationFile (FontActivation_id, AssetFile_id) VALUES (" +
                 std::to_string(user) + ", " + std::to_string(mac) + ");");
        }
        if (c.preview)
            Exec("INSERT INTO FontPreviewActivationFile (FontPreviewActivation_id, AssetFile_id) "
                 "VALUES (1, " + std::to_string(mac) + ");");
        // Both outputs start as the opposite of the expected answer, so a call that leaves one
        // unwritten fails in every case.
        bool bInUse = !c.inUse;
        bool bPreviewOnly = !c.previewOnly;
        ASSERT_EQ(0u, S::IsAssetFileIDInUse(m_db, mac, bInUse, bPreviewOnly));
        EXPECT_EQ(c.inUse, bInUse);
        EXPECT_EQ(c.previewOnly, bPreviewOnly);
    }
}

// ---- Asset queries ----

TEST_F(GOrchidraSqlAssetsTest, FacesOfFilesAndFilesOfFaces)
{
    for (int face = 1; face <= 3; ++face)
        AddFaceRow(face, "Face" + std::to_string(face), kLocationType_Vault);
    const TUInt32 screen = NewFile("F/1/a.ffil");
    const TUInt32 printer = NewFile("F/1/a.pfb", false);
    const TUInt32 collection = NewFile("F/2/c.ttc");
    ASSERT_EQ(0u, S::InsertAssetFileLookupRow(m_db, 1, screen));
    ASSERT_EQ(0u, S::InsertAssetFileLookupRow(m_db, 1, printer));
    ASSERT_EQ(0u, S::InsertAssetFileLookupRow(m_db, 2, collection));
    ASSERT_EQ(0u, S::InsertAssetFileLookupRow(m_db, 3, collection));

    // The 99 is a leftover that must vanish: results replace the list and are not appended.
    // Sorting keeps the check independent of the order of the rows.
    std::vector<TUInt32> faces(1, 99);
    ASSERT_EQ(0u, S::GetFontFaceIDsFromAssetID(m_db, collection, faces));
    std::sort(faces.begin(), faces.end());
    EXPECT_EQ((std::vector<TUInt32>{2, 3}), faces);
    faces.assign(1, 99);
    // With no face found, the list keeps its old content. GetAssetFileIDsFromFontID below does the
    // opposite and zeroes its outputs.
    EXPECT_EQ(CoreErrorCodes::kNotFound, S::GetFontFaceIDsFromAssetID(m_db, NewFile("F/9/x.otf"), faces));
    EXPECT_EQ(std::vector<TUInt32>{99}, faces);

    TUInt32 main = 7, second = 7;
    ASSERT_EQ(0u, S::GetAssetFileIDsFromFontID(m_db, 1, main, second));
    EXPECT_EQ(screen, main);
    EXPECT_EQ(printer, second);
    ASSERT_EQ(0u, S::GetAssetFileIDsFromFontID(m_db, 2, main, second));
    EXPECT_EQ(collection, main);
    EXPECT_EQ(0u, second);
    // With the main file's link gone the call still succeeds, returning 0 for the missing half.
    // The printer id is not moved up into main.
    Exec("DELETE FROM FontFaceFile WHERE AssetFile_id = " + std::to_string(screen));
    ASSERT_EQ(0u, S::GetAssetFileIDsFromFontID(m_db, 1, main, second));
    EXPECT_EQ(0u, main);
    EXPECT_EQ(printer, second);
    EXPECT_EQ(CoreErrorCodes::kNotFound, S::GetAssetFileIDsFromFontID(m_db, 404, main, second));
    EXPECT_EQ(0u, main);
    EXPECT_EQ(0u, second);
}

TEST_F(GOrchidraSqlAssetsTest, FilesOfTheCurrentUserOthersDownloadsAndDeletions)
{
    // Library 3 is user 1's, 4 the system fonts (with a member row of user
    // 2), 5 user 2's; face 4 is in no library.
    AddServer(1);
    AddUser(1, 1);
    AddUser(2, 1);
    Login(1, 1);
    AddLibrary(3, kWorkgroupType_Personal);
    AddLibrary(4, kWorkgroupType_System);
    AddLibrary(5, kWorkgroupType_Personal);
    AddMember(3, 1);
    AddMember(4, 2);
    AddMember(5, 2);
    // Index 0 is a filler, so that a face id can be used directly as the index.
    const int platforms[] = {0, kPlatform_Mac, kPlatform_Win, kPlatform_CrossPlatform, kPlatform_Mac};
    std::vector<TUInt32> files;
    for (int face = 1; face <= 4; ++face)
    {
        AddFaceRow(face, "Face" + std::to_string(face), kLocationType_Vault, platforms[face]);
        files.push_back(NewFile("F/" + std::to_string(face) + "/f.otf"));
        ASSERT_EQ(0u, S::InsertAssetFileLookupRow(m_db, face, files.back()));
    }
    AddToLibrary(1, 3);
    AddToLibrary(2, 4);
    AddToLibrary(3, 5);
    // Puts the system face into user 2's library as well. Its file must still stay out of the list
    // of files not for the current user.
    AddToLibrary(2, 5);
    const TUInt32 mine = files[0], system = files[1], others = files[2], orphan = files[3];
    for (TUInt32 f : {mine, system, others, orphan})
        ASSERT_EQ(0u, S::SetAssetFileAvailability(m_db, f, true));

    std::vector<TUInt32> ids(1, 99);
    // The orphan counts as not for the current user although nobody else has it either.
    ASSERT_EQ(0u, S::GetAssetsNotForCurrentUser(m_db, true, false, ids));
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ((std::vector<TUInt32>{others, orphan}), ids);
    // Every file was made ready above, so false as the first flag finds nothing and the earlier
    // result is emptied.
    ASSERT_EQ(0u, S::GetAssetsNotForCurrentUser(m_db, false, false, ids));
    EXPECT_TRUE(ids.empty());

    ASSERT_EQ(0u, S::GetAssetsForCurrentUser(m_db, true, false, ids));
    EXPECT_EQ(std::vector<TUInt32>{mine}, ids);  // the system fonts do not count
    ASSERT_EQ(0u, S::GetAssetsForCurrentUser(m_db, false, false, ids));
    EXPECT_TRUE(ids.empty());

    bool belongs = false;
    ASSERT_EQ(0u, S::DoesAssetBelongToCurrentUser(m_db, mine, belongs));
    EXPECT_TRUE(belongs);
    for (TUInt32 f : {system, others, orphan})
    {
        ASSERT_EQ(0u, S::DoesAssetBelongToCurrentUser(m_db, f, belongs));
        EXPECT_FALSE(belongs) << f;
    }
    // Nobody logged in: the no-user id 0, a member of nothing here.
    Logout();
    ASSERT_EQ(0u, S::DoesAssetBelongToCurrentUser(m_db, mine, belongs));
    EXPECT_FALSE(belongs);
    ids.assign(1, 99);
    ASSERT_EQ(0u, S::GetAssetsForCurrentUser(m_db, true, false, ids));
    EXPECT_TRUE(ids.empty());
    // Without a login, mine joins the list as user 1's membership no longer applies. The system
    // file remains excluded.
    ASSERT_EQ(0u, S::GetAssetsNotForCurrentUser(m_db, true, false, ids));
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ((std::vector<TUInt32>{mine, others, orphan}), ids);

    // Downloads: not ready files of a library, without faces this system
    // cannot activate (the Mac face 1 here), marked deleted or not.
    for (TUInt32 f : {mine, system, others})
        ASSERT_EQ(0u, S::SetAssetFileAvailability(m_db, f, false));
    // Marked deleted on purpose: the download list of library 5 must still contain it.
    ASSERT_EQ(0u, S::MarkAssetFileDeleted(m_db, others));
    ASSERT_EQ(0u, S::GetAssetsNotDownloaded(m_db, 5, ids));
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ((std::vector<TUInt32>{system, others}), ids);  // a Windows and a cross-platform face
    ASSERT_EQ(0u, S::GetAssetsNotDownloaded(m_db, 3, ids));
    EXPECT_TRUE(ids.empty());  // face 1 is a Mac face
    // Nothing but the platform of face 1 changes here, so the empty result just above was due to
    // the platform alone.
    Exec("UPDATE FontFace SET platform = '1' WHERE id = 1;");
    ASSERT_EQ(0u, S::GetAssetsNotDownloaded(m_db, 3, ids));
    EXPECT_EQ(std::vector<TUInt32>{mine}, ids);

    ASSERT_EQ(0u, S::MarkAssetFileDeleted(m_db, orphan));
    // others was marked earlier and is not ready, orphan is marked now and is still ready. Both
    // are listed, so readiness plays no part.
    ASSERT_EQ(0u, S::GetAssetsMarkedForDelete(m_db, ids));
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ((std::vector<TUInt32>{others, orphan}), ids);
}

TEST_F(GOrchidraSqlAssetsTest, MissingFontsOfALibrary)
{
    AddLibrary(3, kWorkgroupType_LocalPersonal);
    AddLibrary(4, kWorkgroupType_Personal);
    for (int face = 1; face <= 3; ++face)
        AddFaceRow(face, "Face" + std::to_string(face), kLocationType_Vault);
    AddToLibrary(1, 3);
    AddToLibrary(1, 4);
    AddToLibrary(2, 3);
    AddToLibrary(3, 4);
    // Rows with status 7 are the ones reported as missing. Face 1 has two of them, for users 0 and
    // 5, and face 3 has one; face 2 with status 4 must not appear.
    Exec("INSERT INTO FontActivation (face_id, user_id, status, activationID) VALUES "
         "(1, 0, '7', 0), (1, 5, '7', 0), (2, 0, '4', 1), (3, 0, '7', 0);");
    std::vector<TUInt32> ids(1, 99);
    ASSERT_EQ(0u, S::GetAllMissingFontIDsForWorkgroup(m_db, 3, ids));
    EXPECT_EQ((std::vector<TUInt32>{1, 1}), ids);  // missing for two users
    // Library 0 stands for all libraries, and an id is repeated per user and library: face 1 gives
    // 2 x 2 = 4 entries, face 3 gives 1 x 1 = 1. Callers that need distinct faces have to remove
    // the duplicates.
    ASSERT_EQ(0u, S::GetAllMissingFontIDsForWorkgroup(m_db, 0, ids));
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ((std::vector<TUInt32>{1, 1, 1, 1, 3}), ids);  // two users times two libraries
    // An unknown library is not an error; it gives code 0 and an empty list.
    ASSERT_EQ(0u, S::GetAllMissingFontIDsForWorkgroup(m_db, 404, ids));
    EXPECT_TRUE(ids.empty());
}
