// The system-fonts manager on the sandboxed user's font folder, with the
// real analysis helper telling fonts from other files.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "CoreErrorCodes.h"
#include "FcStartupTestSupport.h"
#include "GFileSystem.h"
#include "GFileSystem_Mac.h"
#include "GOrchidraSql.h"
#include "GShapeforgeConnector.h"
#include "GSystemFontsManager.h"
#include "GUuid.h"
#include "SfMacFonts.h"
#include "SfType1Fonts.h"

namespace fs = std::filesystem;

namespace
{
class FcTestSystemFontsManager : public GSystemFontsManager
{
public:
    std::unique_ptr<GShapeforgeConnector> CreateShapeforgeConnector() override
    {
        return std::make_unique<GShapeforgeConnector>(GFileSystemSpec(FM_SHAPEFORGE_FOLDER));
    }
};

class GSystemFontsManagerTest : public FcStartupDatabaseTest
{
protected:
    void SetUp() override
    {
        FcStartupDatabaseTest::SetUp();
        GFileSystemSpec folder;
        ASSERT_EQ(0u, GFileSystem_Mac::FSFindFolderToFileSystemSpec(GFileSystem_Mac::kUserDomain,
                                                                     GFileSystem_Mac::kFontsFolderType,
                                                                     GFileSystem_Mac::kCreateFolder, folder));
        m_userFonts = folder.GetFullPath();
        GFileSystemSpec vault;
        ASSERT_EQ(0u, GOrchidraConfig::GetVaultDirectory(vault));
        m_vaultParent = fs::path(vault.GetFullPath()).parent_path().string();
        ASSERT_EQ(0u, GFileSystem::OSGetDesktopDirectory(folder));
        m_desktop = folder.GetFullPath();
    }

    // Client mode, user 1 logged in with the setting, and the server's list.
    void UseServer(GServerUserTableDef::ESystemFontManagementSetting setting, const std::vector<std::string>& allowed)
    {
        ASSERT_EQ(0u, GOrchidraConfig::SetProductMode(GOrchidraConfig::eClientServer, true));
        LogIn(1);
        ASSERT_EQ(0u, GOrchidraSql::SetSystemFontManagementSetting(m_db, 1, setting));
        for (const std::string& name : allowed)
            ASSERT_EQ(0u, GOrchidraSql::InsertAllowedSystemFontFileName(m_db, 1, name, GUuid::kEmptyUuid, 0));
    }

    std::string UserFont(const std::string& dejaVu, const std::string& name)
    {
        const std::string target = m_userFonts + "/" + name;
        fs::create_directories(fs::path(target).parent_path());
        fs::copy_file(SfDejaVuFolder() + "/" + dejaVu, target);
        return target;
    }

    // The dated folders of disallowed fonts in a folder.
    std::vector<std::string> DatedFolders(const std::string& folder)
    {
        std::vector<std::string> found;
        if (!fs::is_directory(folder))
            return found;
        for (const fs::directory_entry& entry : fs::directory_iterator(folder))
            if (entry.is_directory() && entry.path().filename().string().rfind("Disallowed Fonts_", 0) == 0)
                found.push_back(entry.path().string());
        return found;
    }

    std::string m_userFonts;
    std::string m_vaultParent;
    std::string m_desktop;
    FcTestSystemFontsManager m_manager;
};
}  // namespace

TEST_F(GSystemFontsManagerTest, NothingHappensWithoutAClientModeSettingOrList)
{
    const std::string font = UserFont("DejaVuSans.ttf", "DejaVuSans.ttf");
    // Standalone.
    EXPECT_EQ(0u, m_manager.ManageSystemFonts());
    // No management.
    UseServer(GServerUserTableDef::eLeaveAlone, {"OTHER.TTF"});
    EXPECT_EQ(0u, m_manager.ManageSystemFonts());
    // An empty list.
    Exec("DELETE FROM AllowedSystemFonts;");
    ASSERT_EQ(0u, GOrchidraSql::SetSystemFontManagementSetting(m_db, 1, GServerUserTableDef::eDelete));
    EXPECT_EQ(0u, m_manager.ManageSystemFonts());
    EXPECT_TRUE(fs::exists(font));
    EXPECT_TRUE(DatedFolders(m_vaultParent).empty());
}

TEST_F(GSystemFontsManagerTest, DeleteSettingRemovesDisallowedFontsOnly)
{
    UseServer(GServerUserTableDef::eDelete, {"DejaVuSans.ttf"});
    const std::string allowed = UserFont("DejaVuSans.ttf", "DejaVuSans.ttf");
    const std::string disallowed = UserFont("DejaVuSerif.ttf", "sub/DejaVuSerif.ttf");
    std::ofstream(m_userFonts + "/notes.txt") << "not a font";
    m_registry->registered[disallowed] = GOSFontRegistry::kScope_Permanent;
    EXPECT_EQ(0u, m_manager.ManageSystemFonts());
    EXPECT_TRUE(fs::exists(allowed));
    EXPECT_FALSE(fs::exists(disallowed));
    EXPECT_TRUE(fs::exists(m_userFonts + "/notes.txt"));
    // Deactivated before it moved, and the dated folder went with the font.
    EXPECT_EQ(0u, m_registry->registered.count(disallowed));
    EXPECT_TRUE(DatedFolders(m_vaultParent).empty());
}

TEST_F(GSystemFontsManagerTest, DesktopSettingKeepsFontsUnderTheirFormerPaths)
{
    UseServer(GServerUserTableDef::eMoveToDesktop, {"KEPT.TTF"});
    const std::string one = UserFont("DejaVuSerif.ttf", "DejaVuSerif.ttf");
    const std::string two = UserFont("DejaVuSansMono.ttf", "deep/er/DejaVuSansMono.ttf");
    EXPECT_EQ(0u, m_manager.ManageSystemFonts());
    EXPECT_FALSE(fs::exists(one));
    EXPECT_FALSE(fs::exists(two));
    const std::vector<std::string> dated = DatedFolders(m_desktop + "/Disallowed Fonts");
    ASSERT_EQ(1u, dated.size());
    EXPECT_TRUE(fs::exists(dated[0] + one));
    EXPECT_TRUE(fs::exists(dated[0] + two));
    EXPECT_TRUE(DatedFolders(m_vaultParent).empty());
}

TEST_F(GSystemFontsManagerTest, NothingDisallowedLeavesNoFolderAndAClashKeepsTheFont)
{
    UseServer(GServerUserTableDef::eMoveToDesktop, {"DEJAVUSANS.TTF"});
    const std::string font = UserFont("DejaVuSans.ttf", "DejaVuSans.ttf");
    EXPECT_EQ(0u, m_manager.ManageSystemFonts());
    EXPECT_TRUE(fs::exists(font));
    EXPECT_TRUE(DatedFolders(m_vaultParent).empty());
    EXPECT_FALSE(fs::exists(m_desktop + "/Disallowed Fonts"));

    // A file of that name already in the mirror folder: the move fails and
    // the font stays where it was.
    const std::string other = UserFont("DejaVuSerif.ttf", "DejaVuSerif.ttf");
    GFileSystemSpec dated(m_vaultParent + "/Disallowed Fonts_x");
    const std::string mirror = dated.GetFullPath() + fs::path(other).parent_path().string();
    fs::create_directories(mirror);
    std::ofstream(mirror + "/DejaVuSerif.ttf") << "x";
    EXPECT_EQ(GFileSystem::kFileOrDirectoryAlreadyExists,
              m_manager.OSDeactivateAndMoveDisallowedFont(GFileSystemSpec(other), dated));
    EXPECT_TRUE(fs::exists(other));

    // A move that fails leaves none of the folders it made.
    GFileSystemSpec fresh(m_vaultParent + "/Disallowed Fonts_y");
    fs::create_directories(fresh.GetFullPath());
    EXPECT_NE(0u, m_manager.OSDeactivateAndMoveDisallowedFont(GFileSystemSpec(m_userFonts + "/absent.ttf"), fresh));
    EXPECT_TRUE(fs::is_empty(fresh.GetFullPath()));
}

TEST_F(GSystemFontsManagerTest, ANewerRunSupersedesTheScanningOne)
{
    // A run that registers while this one scans: this one stops at its
    // next file, and still finishes its dated folder.
    class FcSupersededManager : public FcTestSystemFontsManager
    {
    public:
        // The first look is the listing's, the second the scan's own.
        bool IsTaskStopping() override
        {
            if (++mLooks == 2)
            {
                EXPECT_EQ(0u, AddWaitingThread());
            }
            return false;
        }
        int mLooks = 0;
    } manager;
    UseServer(GServerUserTableDef::eDelete, {"KEPT.TTF"});
    const std::string font = UserFont("DejaVuSerif.ttf", "DejaVuSerif.ttf");
    EXPECT_EQ(CoreErrorCodes::kStopped, manager.ManageSystemFonts());
    EXPECT_TRUE(fs::exists(font));
    EXPECT_TRUE(DatedFolders(m_vaultParent).empty());
    // While a run waits, a new run leaves the work to it at once.
    EXPECT_EQ(CoreErrorCodes::kStopped, m_manager.ManageSystemFonts());
    EXPECT_EQ(0u, GSystemFontsManager::RemoveWaitingThread());
    EXPECT_EQ(0u, m_manager.ManageSystemFonts());
    EXPECT_FALSE(fs::exists(font));
}

TEST_F(GSystemFontsManagerTest, AFoldersFontsListASuitcaseAndEachOfItsPrinterFilesOnce)
{
    // Two bitmap styles, each with its printer file beside the suitcase: the
    // walk finds the printer files and the suitcase names them again.
    const std::string folder = FmTestMakeTempFolder("classic");
    const std::string suitcase = folder + "/Test Sans";
    const std::string bold = folder + "/TestSanBol", italic = folder + "/TestSanIta";
    const std::vector<SSfFondStyle> styles = {{1, 1001, {"-", "Bold"}}, {2, 1002, {"-", "Italic"}}};
    ASSERT_EQ(0u, SfWriteMacFile(suitcase, SfMakeBitmapSuitcase("Test Sans", "TestSans", styles)));
    SSfType1Spec boldSpec, italicSpec;
    italicSpec.fontName = "TestSans-Italic";
    italicSpec.fullName = "Test Sans Italic";
    italicSpec.weight = "Medium";
    ASSERT_EQ(0u, SfWriteMacFile(bold, SfMakeResourceFork(SfMakePostPieces(SfMakeType1(boldSpec), 500))));
    ASSERT_EQ(0u, SfWriteMacFile(italic, SfMakeResourceFork(SfMakePostPieces(SfMakeType1(italicSpec), 500))));

    std::vector<GFileSystemSpec> files;
    ASSERT_EQ(0u, m_manager.GetFontsInPath(GFileSystemSpec(folder), files));
    std::vector<std::string> paths;
    for (const GFileSystemSpec& file : files)
        paths.push_back(file.GetFullPath());
    std::sort(paths.begin(), paths.end());
    EXPECT_EQ(paths, (std::vector<std::string>{suitcase, bold, italic}));
}
