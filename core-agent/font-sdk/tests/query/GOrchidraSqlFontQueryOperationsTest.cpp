// The SQL operations that work through the font query.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "CoreErrorCodes.h"
#include "FmTestSandbox.h"
#include "GFileSystem.h"
#include "GFontQuery.h"
#include "GOrchidraConfig.h"
#include "GSystem.h"
#include "QueryTestSupport.h"

namespace
{
typedef GOrchidraSql S;
}  // namespace

class GOrchidraSqlFontQueryOperationsTest : public QueryLibraryTest
{
protected:
    // Gives the status as text, so the tests compare it with strings such as "7".
    std::string Status(int face)
    {
        return Text("SELECT status FROM FontActivation WHERE face_id = " + std::to_string(face));
    }
};

TEST_F(GOrchidraSqlFontQueryOperationsTest, FamilyGroupsOfAQueryIgnoreWordsInItsText)
{
    // The name and the search text both contain SQL keywords, so turning the font query into one
    // for family groups must not mistake quoted text for clauses of the statement.
    Exec("UPDATE FontFace SET display_name = 'ORDER FROM GROUP BY' WHERE id = 3;");
    GFontQuery query;
    query.FilterByQuickSearchText("ORDER FROM GROUP", {GFontQuery::kQuickSearchFilter_DisplayName});
    ASSERT_EQ(0u, query.AddColumn(GOrchidraColumnID::GetWorkgroupNameColumnName()));
    ASSERT_EQ(0u, query.AddColumn(GOrchidraColumnID::GetDisplayNameColumnName(), GSqliteQuery::eAscending));
    query.SetPagingOptions(0, 1);
    // The 9 is a leftover that the call has to replace, not append to.
    std::vector<TUInt32> groups{9};
    ASSERT_EQ(0u, S::GetFamilyGroupIDsFromFontQuery(m_db, query, groups));
    EXPECT_EQ(IdList({2}), groups);

    GFontQuery library;
    library.FilterByFontsInWorkgroups({2});
    // The query needs at least one column before its groups can be fetched; which column it is
    // does not matter to the result, as the next call shows.
    EXPECT_EQ(GSqliteQuery::kNoColumnsAdded, S::GetFamilyGroupIDsFromFontQuery(m_db, library, groups));
    ASSERT_EQ(0u, library.AddColumn(GOrchidraColumnID::GetPostscriptNameColumnName()));
    ASSERT_EQ(0u, S::GetFamilyGroupIDsFromFontQuery(m_db, library, groups));
    // The order of the groups is not part of what is tested, so they are sorted before the
    // comparison.
    std::sort(groups.begin(), groups.end());
    EXPECT_EQ(IdList({1, 2}), groups);
    GFontQuery none;
    // No face has id 99. That is a success with an empty result, and the two groups from the
    // previous call must be gone.
    none.FontsByIds({99});
    ASSERT_EQ(0u, none.AddColumn(GOrchidraColumnID::GetFontFaceIdColumnName()));
    ASSERT_EQ(0u, S::GetFamilyGroupIDsFromFontQuery(m_db, none, groups));
    EXPECT_TRUE(groups.empty());
}

TEST_F(GOrchidraSqlFontQueryOperationsTest, FontFilePathsPutVaultFilesBelowTheRoot)
{
    const std::string root = "/V";
    std::string dizovari;
    std::string printer;
    // The file of face 1 is stored relative to the vault and gets the root in front, while the
    // files of face 6 below are absolute and come back as they are.
    ASSERT_EQ(0u, S::GetFontFilePaths(m_db, root, 1, false, false, dizovari, printer));
    EXPECT_EQ("/V/A/alpha.ttf", dizovari);
    EXPECT_EQ("", printer);
    ASSERT_EQ(0u, S::GetFontFilePaths(m_db, root, 6, false, false, dizovari, printer));
    EXPECT_EQ("/tmp/obrien.pfb", dizovari);
    EXPECT_EQ("/tmp/obrien.afm", printer);
    // With the first flag set the printer path comes back empty, although the same face gave an
    // .afm file just before.
    ASSERT_EQ(0u, S::GetFontFilePaths(m_db, root, 6, true, false, dizovari, printer));
    EXPECT_EQ("", printer);
    ASSERT_EQ(0u, S::GetFontFilePaths(m_db, root, 3, true, true, dizovari, printer));
    std::string designFolder;
    ASSERT_EQ(0u, GOrchidraConfig::GetDesignFontsDirectory(root, designFolder));
    // With the second flag the file is expected under the design fonts folder, in a subfolder
    // named after the process id. The id differs from run to run, so the expected path is put
    // together here.
    EXPECT_EQ(designFolder + "/" + std::to_string(GSystem::OSGetProcessIdentifier()) + "/G/beta.otf", dizovari);

    std::string path = "left over";
    ASSERT_EQ(0u, S::GetActivationPathForFont(m_db, root, 4, path));
    EXPECT_EQ("/typekit/beta50.otf", path);
    // An unknown face also clears the path, so the one found for face 4 does not linger.
    EXPECT_EQ(CoreErrorCodes::kNotFound, S::GetActivationPathForFont(m_db, root, 99, path));
    EXPECT_EQ("", path);

    Exec("DELETE FROM FontFaceFile WHERE FontFace_id = 5;");
    // A face without files is no error here, just an empty path; GetActivationPathForFont turns
    // the same state into kFatalError.
    ASSERT_EQ(0u, S::GetFontFilePaths(m_db, root, 5, false, false, dizovari, printer));
    EXPECT_EQ("", dizovari);
    EXPECT_EQ(CoreErrorCodes::kFatalError, S::GetActivationPathForFont(m_db, root, 5, path));
    // Face 6 already has its .pfb and .afm files, so this link makes three, which is refused.
    Exec("INSERT INTO FontFaceFile (FontFace_id, AssetFile_id) VALUES (6, 1);");
    EXPECT_EQ(CoreErrorCodes::kNotSupported, S::GetFontFilePaths(m_db, root, 6, false, false, dizovari, printer));
    // Joined to /V this path would climb out of the vault root, so it must fail instead of being
    // returned.
    Exec("UPDATE AssetFile SET local_path = '../../etc/passwd' WHERE id = 1;");
    EXPECT_EQ(GFileSystem::kInvalidPath, S::GetFontFilePaths(m_db, root, 1, false, false, dizovari, printer));
}

TEST_F(GOrchidraSqlFontQueryOperationsTest, FilePathsOfManyFacesAreThoseOfEachFace)
{
    // The states of the one-face test: as set up, a face without files, a
    // face with three files, a vault path climbing out of the root.
    const char* const kChanges[] = {
        "",
        "DELETE FROM FontFaceFile WHERE FontFace_id = 5;",
        "INSERT INTO FontFaceFile (FontFace_id, AssetFile_id) VALUES (6, 1);",
        "UPDATE AssetFile SET local_path = '../../etc/passwd' WHERE id = 1;",
    };
    const std::set<TUInt32> faces{1, 2, 3, 4, 5, 6, 99};
    // The changes pile up, since nothing is undone between rounds: the last round has all three in
    // force. The empty first entry tests the library as set up.
    for (const char* change : kChanges)
    {
        if (*change != '\0')
            Exec(change);
        // The entry for 42 must disappear; if it stayed, the map would hold 8 entries instead of
        // the 7 faces asked for.
        std::map<TUInt32, S::SFontFilePaths> paths{{42, S::SFontFilePaths()}};
        ASSERT_EQ(0u, S::GetFontFilePathsForFaces(m_db, "/V", faces, paths)) << change;
        ASSERT_EQ(faces.size(), paths.size()) << change;
        for (TUInt32 face : faces)
        {
            std::string dizovari;
            std::string printer;
            const TUInt32 err = S::GetFontFilePaths(m_db, "/V", face, false, false, dizovari, printer);
            // The call for many faces succeeds as a whole and puts each face's failure in its own
            // entry, so face 99 or a bad path does not spoil the others. Paths are compared only
            // where there was no error.
            EXPECT_EQ(err, paths[face].error) << change << " face " << face;
            if (err == 0)
            {
                EXPECT_EQ(dizovari, paths[face].dizovariPath) << change << " face " << face;
                EXPECT_EQ(printer, paths[face].printerPath) << change << " face " << face;
            }
        }
    }
}

TEST_F(GOrchidraSqlFontQueryOperationsTest, MissingFilesMarkTheirFacesAndTheirNeighbours)
{
    // Faces 4 and 5 in a folder that exists; 5's file is gone.
    const std::string folder = FmTestMakeTempFolder("fonts");
    std::ofstream(folder + "/a.ttf") << "x";
    Exec("UPDATE AssetFile SET local_path = " + Quoted(folder + "/a.ttf") + " WHERE id = 4;"
         "UPDATE AssetFile SET local_path = " + Quoted(folder + "/b.ttf") + " WHERE id = 5;");
    std::vector<TUInt32> faces{42};
    // Face 4 is marked although a.ttf exists, because its file is the one reported missing. Face 5
    // follows as a neighbour whose file is really absent, and face 1, outside this folder, keeps
    // its status.
    ASSERT_EQ(0u, S::SetAssetFileAsMissing(m_db, 4, faces));
    EXPECT_EQ(IdList({4, 5}), faces);
    EXPECT_EQ("7", Status(4));
    EXPECT_EQ("7", Status(5));
    EXPECT_EQ("4", Status(1));

    // A folder that has gone away with its volume: every face below it.
    ASSERT_EQ(0u, S::SetAssetFileAsMissing(m_db, 2, faces));
    EXPECT_EQ(IdList({2}), faces);
    EXPECT_EQ("7", Status(2));

    // Missing already: the faces, nothing changed.
    Exec("UPDATE FontActivation SET activationID = 5 WHERE face_id = 6;");
    ASSERT_EQ(0u, S::SetAssetFileAsMissing(m_db, 7, faces));
    EXPECT_EQ(IdList({6}), faces);
    // The 5 set above serves as a marker: it is still there, so the activation row was left alone.
    EXPECT_EQ("5", Text("SELECT activationID FROM FontActivation WHERE face_id = 6"));

    // This file belongs to no face, so there is nothing to mark: the call reports kNotFound and
    // empties the list that still held face 6.
    Exec("INSERT INTO AssetFile (id, local_path, local_dir, file_size, isDizovariFile) VALUES (9, '/x', '/', 1, 1);");
    EXPECT_EQ(CoreErrorCodes::kNotFound, S::SetAssetFileAsMissing(m_db, 9, faces));
    EXPECT_TRUE(faces.empty());
}
