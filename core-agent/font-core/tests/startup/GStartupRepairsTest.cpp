// Start-up repairs of fixture databases: wrong locations, fonts found again,
// the retired web-font library.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "CoreErrorCodes.h"
#include "FcStartupTestSupport.h"
#include "GFontWorkgroupTableDef.h"

namespace
{
class GStartupRepairsTest : public FcStartupDatabaseTest
{
protected:
    void SetUp() override
    {
        FcStartupDatabaseTest::SetUp();
        GFileSystemSpec vault;
        ASSERT_EQ(0u, GOrchidraConfig::GetVaultDirectory(vault));
        m_vault = vault.GetFullPath();
    }

    int Location(TUInt32 face) { return std::stoi(Text("SELECT fontLocation FROM FontFace WHERE id = " + std::to_string(face))); }

    // A file of the test inside the vault (relative) or outside (absolute).
    std::string VaultFile(const std::string& relative)
    {
        const std::string full = m_vault + "/" + relative;
        std::filesystem::create_directories(std::filesystem::path(full).parent_path());
        std::ofstream(full) << "font";
        return relative;
    }

    void AddLibrary(int id, int type)
    {
        Exec("INSERT INTO FontWorkgroup (id, name, type, createdBy, creation_date, modifiedBy, modification_date) "
             "VALUES (" + std::to_string(id) + ", 'Library', '" + std::to_string(type) + "', '--', '', '--', '');");
    }

    std::string m_vault;
};
}  // namespace

TEST_F(GStartupRepairsTest, WrongLocationsArePutRight)
{
    AddFace(1, "VaultAbsolute", CopyFont("DejaVuSans.ttf", "a.ttf"), kLocationType_Vault);
    AddFace(2, "LeftInPlaceRelative", "x/b.ttf", kLocationType_LeftInPlace);
    AddFace(3, "VaultRelative", "x/c.ttf", kLocationType_Vault);
    AddFace(4, "LeftInPlaceAbsolute", CopyFont("DejaVuSans.ttf", "d.ttf"), kLocationType_LeftInPlace);
    AddFace(5, "TemporaryRelative", "x/e.ttf", kLocationType_LeftInPlaceTemporary);
    // A path that climbs out of the vault is never taken for a vault file.
    AddFace(6, "Climbing", "../../f.ttf", kLocationType_LeftInPlace);
    FcTestStartup startup;
    EXPECT_EQ(0u, startup.HandleFontFaceMarkedWithWrongLocation());
    EXPECT_EQ(kLocationType_LeftInPlace, Location(1));
    EXPECT_EQ(kLocationType_Vault, Location(2));
    EXPECT_EQ(kLocationType_Vault, Location(3));
    EXPECT_EQ(kLocationType_LeftInPlace, Location(4));
    EXPECT_EQ(kLocationType_LeftInPlaceTemporary, Location(5));
    EXPECT_EQ(kLocationType_LeftInPlace, Location(6));
    EXPECT_EQ(std::vector<TUInt32>{1}, m_managers->moved);

    // Nothing wrong: nothing moves.
    m_managers->moved.clear();
    Exec("UPDATE FontFace SET fontLocation = '2' WHERE id = 1;");
    EXPECT_EQ(0u, startup.HandleFontFaceMarkedWithWrongLocation());
    EXPECT_TRUE(m_managers->moved.empty());
}

TEST_F(GStartupRepairsTest, FontsFoundAgainLoseTheMissingStateForEveryUser)
{
    LogIn(1);
    AddFace(1, "Back", VaultFile("f/back.ttf"), kLocationType_Vault);
    AddFace(2, "StillGone", "f/gone.ttf", kLocationType_Vault);
    AddFace(3, "LeftInPlace", CopyFont("DejaVuSans.ttf", "lip.ttf"), kLocationType_LeftInPlace);
    AddFace(4, "TwoFiles", "f/first-gone.ttf", kLocationType_Vault);
    VaultFile("f/second.ttf");
    Exec("INSERT INTO AssetFile (id, local_path, local_dir, file_size, isDizovariFile, isReady) VALUES "
         "(40, 'f/second.ttf', 'f', 1, 0, 1);"
         "INSERT INTO FontFaceFile (FontFace_id, AssetFile_id) VALUES (4, 40);");
    // A relative path that climbs out of the vault names no vault file,
    // even where a file of that name exists.
    CopyFont("DejaVuSans.ttf", "escaped.ttf");
    const std::string climbing =
        std::filesystem::relative(m_folder + "/escaped.ttf", m_vault).string();
    ASSERT_NE(std::string::npos, climbing.find(".."));
    AddFace(5, "Escaping", climbing, kLocationType_Vault);
    for (TUInt32 face : {1, 2, 3, 4, 5})
        SetUserActivation(face, 1, kActivationMode_missing);
    SetUserActivation(1, 2, kActivationMode_missing);
    SetUserActivation(2, 2, kActivationMode_missing);

    FcTestStartup startup;
    EXPECT_EQ(0u, startup.HandleMissingFonts());
    EXPECT_EQ(kActivationMode_inactive, UserMode(1, 1));
    EXPECT_EQ(kActivationMode_inactive, UserMode(1, 2));
    EXPECT_EQ(kActivationMode_missing, UserMode(2, 1));
    EXPECT_EQ(kActivationMode_missing, UserMode(2, 2));
    EXPECT_EQ(kActivationMode_missing, UserMode(3, 1));
    EXPECT_EQ(kActivationMode_inactive, UserMode(4, 1));
    EXPECT_EQ(kActivationMode_missing, UserMode(5, 1));

    // No face to clear: the database is not opened for writing.
    EXPECT_EQ(0u, startup.ClearMissingFlag({}));
}

TEST_F(GStartupRepairsTest, RetiredWebFontLibraryIsRemovedWithItsSession)
{
    LogIn(1);
    FcTestStartup startup;
    // Not installed: nothing is deleted, not even the session.
    EXPECT_EQ(0u, startup.RemoveNimbraIfInstalled());
    EXPECT_EQ("1", Text("SELECT COUNT(*) FROM ServerSession"));
    EXPECT_TRUE(m_managers->Calls().empty());

    AddLibrary(5, kWorkgroupType_MasterNimbra);
    AddLibrary(6, kWorkgroupType_QuillchestDeprecated);
    AddLibrary(7, kWorkgroupType_QuillchestDeprecated);
    AddFace(1, "Web", CopyFont("DejaVuSans.ttf", "web.ttf"), kLocationType_Cloud);
    Exec("DELETE FROM FontFaceWorkgroup WHERE FontFace_id = 1;"
         "INSERT INTO FontFaceWorkgroup (FontFace_id, FontWorkgroup_id) VALUES (1, 5);");
    EXPECT_EQ(0u, startup.RemoveNimbraIfInstalled());
    EXPECT_EQ(std::vector<TUInt32>{1}, m_managers->deletedFonts);
    EXPECT_EQ((std::vector<TUInt32>{6, 7, 5}), m_managers->deletedFromWorkgroups);
    EXPECT_EQ("0", Text("SELECT COUNT(*) FROM ServerSession"));
    EXPECT_EQ("0", Text("SELECT COUNT(*) FROM FontWorkgroup WHERE type IN ('5', '6')"));
    EXPECT_EQ("1", Text("SELECT COUNT(*) FROM FontWorkgroup"));

    // A master library without faces: the libraries still go.
    AddLibrary(5, kWorkgroupType_MasterNimbra);
    m_managers->deletedFonts.clear();
    EXPECT_EQ(0u, startup.RemoveNimbraIfInstalled());
    EXPECT_TRUE(m_managers->deletedFonts.empty());
    EXPECT_EQ("0", Text("SELECT COUNT(*) FROM FontWorkgroup WHERE type = '5'"));
}
