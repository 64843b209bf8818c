/*
 * Exercises the lookups that lead from a file or folder path to font faces, their activation and
 * their type. The fixture stores vault files by their path below the vault and others by their
 * full path, and most tests turn on that difference. Faces are asked for one file at a time and
 * for many files in one call, and the two answers are compared with each other. Output containers
 * are often filled beforehand or reused, which shows whether a call replaces, empties or leaves
 * them.
 */
#include <algorithm>
#include <filesystem>

#include "CoreErrorCodes.h"
#include "GFileSystemSpec.h"
#include "GOrchidraColumnID.h"
#include "GSqliteResultset.h"
#include "GSystem.h"
#include "OrchidraSqlTestSupport.h"

typedef GOrchidraSql S;

// Faces 1-3 in the vault's collection file c/Family.ttc; face 4 left in
// place at a full path.
class GOrchidraSqlActivationFilesTest : public OrchidraSqlFaceTest
{
protected:
    void SetUp() override
    {
        // The base fixture is set up first; the faces and files below are added on top of it.
        OrchidraSqlFaceTest::SetUp();
        ASSERT_EQ(0u, GOrchidraConfig::GetVaultDirectory(m_strVault));
        std::filesystem::create_directories(m_strVault);  // a vault that exists
        for (int face = 1; face <= 3; ++face)
            AddFaceAt(face, 1);
        // The last argument is the stored type word, which TheTypeIsTheStoredWordOfTheFace expects
        // back as kFontType_OpenTypePostscript.
        AddFaceAt(4, 2, "", "OpenType - PS");
        AddAssetFile(10, "c/Family.ttc");
        AddAssetFile(40, "/home/u/Fonts/Font.otf");
        // Three faces share one file, so a lookup of that path has to return three entries.
        for (int face = 1; face <= 3; ++face)
            LinkFile(face, 10);
        LinkFile(4, 40);
    }

    // Parallel lists: index i stands for the same face in all four.
    struct SFaces
    {
        std::vector<std::string> names;
        std::vector<TActivationToken> tokens;
        std::vector<TUInt32> ids, modes;
    };

    // Hands the lists on as they are, so a reused SFaces shows whether old entries are replaced.
    TUInt32 Faces(const std::string& path, SFaces& faces)
    {
        return S::GetFacesForActivationFile(m_db, GFileSystemSpec(path), faces.names, faces.tokens,
                                            faces.ids, faces.modes);
    }

    std::string m_strVault;
};

// For "/V" and process 1234 the path is "/V/P/1234". An empty vault path is refused.
TEST_F(GOrchidraSqlActivationFilesTest, TheProcessFontPathLiesInTheDesignFontsFolder)
{
    std::string path;
    ASSERT_EQ(0u, S::GetProcessFontPath("/V", path));
    EXPECT_EQ("/V/P/" + std::to_string(GSystem::OSGetProcessIdentifier()), path);
    EXPECT_EQ(CoreErrorCodes::kInvalidParam, S::GetProcessFontPath("", path));
}

// Vault files are found by their path below the vault, others by their
// full path; the activation columns are the implicit user's.
TEST_F(GOrchidraSqlActivationFilesTest, FacesOfAFileInAndOutOfTheVault)
{
    AddServer(1);
    AddUser(6, 1, false, "USER-6");
    // The top bit of the token is set, so it lies beyond the signed 64-bit range and would show a
    // loss of bits on the way through the database.
    ASSERT_EQ(0u, S::SetActivationState(m_db, 2, kActivationMode_userPermanent, 0xF000000000000002ULL));
    // This row belongs to user 6, not to the implicit user, so face 3 must read as not activated
    // below.
    ASSERT_EQ(0u, S::SetActivationState(m_db, 6, 3, kActivationMode_userTemporary, 5));
    SFaces faces;
    ASSERT_EQ(0u, Faces(m_strVault + "/c/Family.ttc", faces));
    // The loop indexes the lists by this size, so a wrong count has to stop the test here.
    ASSERT_EQ(3u, faces.ids.size());
    for (size_t i = 0; i < faces.ids.size(); ++i)
    {
        SCOPED_TRACE(faces.ids[i]);
        EXPECT_EQ("PS" + std::to_string(faces.ids[i]), faces.names[i]);
        EXPECT_EQ(faces.ids[i] == 2 ? 0xF000000000000002ULL : 0u, faces.tokens[i]);
        // 4 is the stored number of kActivationMode_userPermanent; a face without a row of this
        // user reads as 0.
        EXPECT_EQ(faces.ids[i] == 2 ? 4u : 0u, faces.modes[i]);
    }

    // The three vault faces from the call before must be gone, leaving face 4 alone.
    ASSERT_EQ(0u, Faces("/home/u/Fonts/Font.otf", faces));
    EXPECT_EQ((std::vector<TUInt32>{4}), faces.ids);
    EXPECT_EQ(CoreErrorCodes::kNotFound, Faces(m_strVault + "/c/Other.ttc", faces));
    // Not finding the file also empties all four lists.
    EXPECT_TRUE(faces.ids.empty() && faces.names.empty() && faces.tokens.empty() && faces.modes.empty());
    // The stored relative text alone is not a vault path.
    EXPECT_EQ(CoreErrorCodes::kNotFound, Faces("/elsewhere/c/Family.ttc", faces));
}

// Many files through one statement answer as each alone: their faces in
// the order the file lists them (not by id), paths JSON must escape and bytes
// that are no UTF-8 matched as stored, a file named twice answered twice,
// one without faces empty.
TEST_F(GOrchidraSqlActivationFilesTest, ManyFilesAnswerAsEachAlone)
{
    AddServer(1);
    AddUser(6, 1, false, "USER-6");
    for (int face = 5; face <= 9; ++face)
        AddFaceAt(face, 2);
    AddAssetFile(50, "c/Mixed.ttc");
    // Linked in the order 7, 5, 6, so that an answer sorted by id would be noticed.
    for (int face : {7, 5, 6})
        LinkFile(face, 50);
    const std::string quoted = "/f/q\"uo\\te\n\x01 [x].otf";
    // The bytes ff and fe occur in no UTF-8 text, so the path cannot pass through a text
    // conversion unchanged by luck.
    const std::string notUtf8 = "/f/\xff\xfe\xed\xa0\x80.otf";
    AddAssetFile(80, quoted);
    AddAssetFile(90, notUtf8);
    LinkFile(8, 80);
    LinkFile(9, 90);
    ASSERT_EQ(0u, S::SetActivationState(m_db, 5, kActivationMode_userPermanent, 0xF000000000000005ULL));
    ASSERT_EQ(0u, S::SetActivationState(m_db, 9, kActivationMode_userTemporary, 9));
    ASSERT_EQ(0u, S::SetActivationState(m_db, 6, 7, kActivationMode_userTemporary, 7));  // another user's

    // The positions matter below: 0 and 6 are the same file, 2 has no faces, and 3 is the path
    // that is not UTF-8.
    const std::vector<std::string> paths = {m_strVault + "/c/Mixed.ttc",  quoted,
                                            m_strVault + "/c/Other.ttc",  notUtf8,
                                            m_strVault + "/c/Family.ttc", "/home/u/Fonts/Font.otf",
                                            m_strVault + "/c/Mixed.ttc"};
    std::vector<GFileSystemSpec> files;
    for (const std::string& path : paths)
        files.emplace_back(path);
    GFileSystemSpec vault;
    TUInt32 userID = 0;
    // Reads the vault folder and the implicit user once; the batch call takes both as arguments.
    ASSERT_EQ(0u, S::GetActivationFileContext(m_db, vault, userID));
    // Starts with one stale entry; the result must have exactly one entry for each of the seven
    // paths.
    std::vector<S::SActivationFileFaces> many(1);
    ASSERT_EQ(0u, S::GetFacesForActivationFiles(m_db, vault, userID, files, many));
    ASSERT_EQ(paths.size(), many.size());
    EXPECT_EQ((std::vector<TUInt32>{7, 5, 6}), many[0].faceIDs);
    // Face 5 is permanently active. Face 6 has a row of user 7 alone, so it counts as 0 here.
    EXPECT_EQ((std::vector<TUInt32>{0, 4, 0}), many[0].modes);
    for (size_t i = 0; i < paths.size(); ++i)
    {
        SCOPED_TRACE(paths[i]);
        SFaces alone;
        const TUInt32 err = Faces(paths[i], alone);
        // Asked alone, a file without faces is kNotFound; in the batch it is an empty entry and
        // the call still succeeds.
        EXPECT_EQ(paths[i].find("Other") != std::string::npos ? CoreErrorCodes::kNotFound : 0u, err);
        EXPECT_EQ(alone.ids, many[i].faceIDs);
        EXPECT_EQ(alone.names, many[i].postscriptNames);
        EXPECT_EQ(alone.tokens, many[i].tokens);
        EXPECT_EQ(alone.modes, many[i].modes);
    }
    // States the answer itself, since the loop merely compares the two calls with each other.
    EXPECT_EQ((std::vector<TUInt32>{9}), many[3].faceIDs);
    EXPECT_EQ((std::vector<TActivationToken>{9}), many[3].tokens);

    // No files is a success that empties the result.
    ASSERT_EQ(0u, S::GetFacesForActivationFiles(m_db, vault, userID, {}, many));
    EXPECT_TRUE(many.empty());
}

// Folder names are matched from the path's start and byte for byte: their
// quotes, "%" and "_" match only themselves.
TEST_F(GOrchidraSqlActivationFilesTest, FacesBelowAFolder)
{
    AddFaceAt(5, 2);
    AddFaceAt(6, 2);
    AddFaceAt(7, 2);
    AddFaceAt(8, 2);
    AddAssetFile(50, "/f/it's 100%_x/Five.otf");
    AddAssetFile(60, "/f/it's 100ab_x/sub/Six.otf");   // "%" and "_" as wildcards would match
    AddAssetFile(70, "/F/IT'S 100%_X/Seven.otf");      // another folder on Linux
    AddAssetFile(80, "/mnt/f/it's 100%_x/Eight.otf");  // contains the folder further on
    LinkFile(5, 50);
    LinkFile(6, 60);
    LinkFile(7, 70);
    LinkFile(8, 80);
    // The stale 99 must disappear on success.
    std::set<TUInt32> ids{99};
    ASSERT_EQ(0u, S::FontFacesWithAssetsInDir(m_db, "/f/it's 100%_x", ids));
    EXPECT_EQ((std::set<TUInt32>{5}), ids);
    // A trailing slash makes no difference to the result.
    ASSERT_EQ(0u, S::FontFacesWithAssetsInDir(m_db, "/f/it's 100%_x/", ids));
    EXPECT_EQ((std::set<TUInt32>{5}), ids);
    ASSERT_EQ(0u, S::FontFacesWithAssetsInDir(m_db, "/f", ids));
    EXPECT_EQ((std::set<TUInt32>{5, 6}), ids);  // sub-folders too
    ids = {99};
    // "/f/it" begins the stored paths but ends inside a folder name, so nothing matches. Unlike
    // the file lookup, this failure leaves the output as it was.
    EXPECT_EQ(CoreErrorCodes::kNotFound, S::FontFacesWithAssetsInDir(m_db, "/f/it", ids));
    EXPECT_EQ((std::set<TUInt32>{99}), ids);
    EXPECT_EQ(CoreErrorCodes::kInvalidParam, S::FontFacesWithAssetsInDir(m_db, "", ids));
}

TEST_F(GOrchidraSqlActivationFilesTest, TheTypeIsTheStoredWordOfTheFace)
{
    EFontType type = kFontType_Unknown;
    ASSERT_EQ(0u, S::GetFontTypeFromPath(m_db, GFileSystemSpec("/home/u/Fonts/Font.otf"), type));
    EXPECT_EQ(kFontType_OpenTypePostscript, type);
    // Faces 1-3 are linked to this file and GetFacesForActivationFile finds them by the same path,
    // but the type lookup answers kNotFound.
    EXPECT_EQ(CoreErrorCodes::kNotFound,
              S::GetFontTypeFromPath(m_db, GFileSystemSpec(m_strVault + "/c/Family.ttc"), type));
}

// Any number of paths: SQLite refuses an OR chain of 1,000 terms.
TEST_F(GOrchidraSqlActivationFilesTest, FontRecordsOfManyPaths)
{
    GSqliteResultset rs;
    // Gives the result set one row, to see that an empty path list succeeds without touching it.
    ASSERT_EQ(0u, Db().ExecQuery(&rs, std::string("SELECT 1;")));
    ASSERT_EQ(0u, S::GetGFontActivationManagerResultSetFromPaths(m_db, {}, rs));
    EXPECT_EQ(1u, rs.GetRowCount());  // left as it was

    std::vector<std::string> paths;
    // Exceeds the limit of 1,000 terms, and each path has a quote that must not end an SQL text
    // early.
    for (int i = 0; i < 1500; ++i)
        paths.push_back("/nowhere/" + std::to_string(i) + "'s.otf");
    paths.push_back("/home/u/Fonts/Font.otf");
    // This call takes paths as they are stored, so the vault file is named without the vault
    // folder.
    paths.push_back("c/Family.ttc");
    // An asset file without a face adds no row: 1,503 paths give the 4 rows of faces 1-4.
    AddAssetFile(90, "/orphan.otf");
    paths.push_back("/orphan.otf");
    ASSERT_EQ(0u, S::SetActivationState(m_db, 4, kActivationMode_userTemporary, 9));
    ASSERT_EQ(0u, S::GetGFontActivationManagerResultSetFromPaths(m_db, paths, rs));
    ASSERT_EQ(4u, rs.GetRowCount());
    std::vector<TUInt32> ids;
    ASSERT_EQ(0u, rs.GetColumnAsTUInt32Vector(GOrchidraColumnID::GetFontFaceIdColumnName(), ids));
    // Sorted here so that the test does not depend on the order of the rows.
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ((std::vector<TUInt32>{1, 2, 3, 4}), ids);
    for (unsigned int r = 0; r < rs.GetRowCount(); ++r)
    {
        TUInt32 id = 0;
        std::string mode, foundry;
        ASSERT_EQ(0u, rs.GetValue(r, GOrchidraColumnID::GetFontFaceIdColumnName(), id));
        char* raw = nullptr;
        // The raw value tells NULL, a face without an activation row, from a stored 0.
        ASSERT_EQ(0u, rs.GetRawValue(r, GOrchidraColumnID::GetActivationModeColumnName(), raw));
        EXPECT_EQ(id == 4 ? std::string("3") : std::string("{null}"), raw ? raw : "{null}");
        ASSERT_EQ(0u, rs.GetValue(r, GOrchidraColumnID::GetFoundryColumnName(), foundry));
        EXPECT_EQ("Foundry", foundry);
    }
}
