// The Typekit library follows its folder; fontconfig is told about the
// folder by the test, as the font-sync service would have it on the OS.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "ActivationTestSupport.h"
#include "CoreErrorCodes.h"
#include "GFontActivationManager.h"
#include "GFontWorkgroupTableDef.h"

namespace
{
typedef GFontActivationManager M;

class GTypekitFontsTest : public ActivationDatabaseTest
{
protected:
    void SetUp() override
    {
        ActivationDatabaseTest::SetUp();
        UseFakeRegistry();
        GFileSystemSpec folder;
        ASSERT_EQ(0u, GOrchidraConfig::OSGetTypekitFontsFolderSpec(folder));
        m_typekit = folder.GetFullPath();
        m_collaborators = std::make_shared<FakeCollaborators>();
        // The intake stands in: a face of the Typekit location in library id
        // 1000 + n for each file.
        m_collaborators->addTypekit = [this](const std::vector<std::string>& files,
                                             std::vector<std::pair<TUInt32, std::string> >& added) {
            for (const std::string& file : files)
            {
                const TUInt32 id = m_nextFace++;
                AddFace(id, "Typekit" + std::to_string(id), file, kLocationType_Typekit);
                const std::string library =
                    Text("SELECT id FROM FontWorkgroup WHERE type = '" + std::to_string(kWorkgroupType_Typekit) + "'");
                Exec("INSERT INTO FontFaceWorkgroup (FontFace_id, FontWorkgroup_id) VALUES (" + std::to_string(id) + ", " +
                     library + ");");
                added.emplace_back(id, file);
            }
        };
        m_collaborators->deleteFaces = [this](const std::vector<TUInt32>& ids) {
            for (TUInt32 id : ids)
                Exec("DELETE FROM FontFaceWorkgroup WHERE FontFace_id = " + std::to_string(id) + ";");
        };
        GActivationCollaborators::Set(m_collaborators);
    }
    void TearDown() override
    {
        M manager(true);
        (void)manager.StopTypekitFolderWatcher();
        GActivationCollaborators::Set(nullptr);
        std::filesystem::remove(m_conf);
        ActivationDatabaseTest::TearDown();
    }
    // The font-sync service's folder as fontconfig knows it.
    void ListFolderForFontconfig()
    {
        std::filesystem::create_directories(m_typekit);
        m_conf = std::string(getenv("XDG_CONFIG_HOME")) + "/fontconfig/conf.d/60-typekit-test.conf";
        std::filesystem::create_directories(std::filesystem::path(m_conf).parent_path());
        std::ofstream(m_conf) << "<?xml version=\"1.0\"?>\n<fontconfig><dir>" << m_typekit << "</dir></fontconfig>\n";
    }
    std::string Libraries()
    {
        return Text("SELECT COUNT(*) FROM FontWorkgroup WHERE type = '" + std::to_string(kWorkgroupType_Typekit) + "'");
    }

    std::string m_typekit;
    std::string m_conf;
    TUInt32 m_nextFace = 1;
    std::shared_ptr<FakeCollaborators> m_collaborators;
};
}  // namespace

TEST_F(GTypekitFontsTest, WithoutTheFolderNothingIsWatchedAndNoLibraryAppears)
{
    M manager(true);
    EXPECT_EQ(0u, manager.StartTypekitFolderWatcher());
    EXPECT_EQ("0", Libraries());
    std::set<std::string> paths = {"x"};
    EXPECT_EQ(0u, manager.FindFilesInTypekitFolder(paths));
    EXPECT_TRUE(paths.empty());
    EXPECT_EQ(0u, manager.StopTypekitFolderWatcher());
}

TEST_F(GTypekitFontsTest, TheLibraryFollowsTheFolderOnceTheOSReportsItsFiles)
{
    ListFolderForFontconfig();
    std::filesystem::create_directories(m_typekit + "/sub");
    const std::string font = m_typekit + "/sub/Synced.ttf";
    std::filesystem::copy_file(SfDejaVuFolder() + "DejaVuSerif.ttf", font);
    std::ofstream(m_typekit + "/partial.TMP") << "being written";
    M manager(true);
    std::set<std::string> paths;
    ASSERT_EQ(0u, manager.FindFilesInTypekitFolder(paths));
    EXPECT_EQ((std::set<std::string>{font}), paths);

    ASSERT_EQ(0u, manager.StartTypekitFolderWatcher());
    EXPECT_EQ("1", Libraries());
    EXPECT_EQ(kActivationMode_system, Mode(1));
    EXPECT_EQ("1", Token(1)) << "a Typekit face's token is its id";
    // A second start runs a cycle, which finds the library in step.
    ASSERT_EQ(0u, manager.StartTypekitFolderWatcher());
    EXPECT_EQ(2u, m_nextFace);

    std::filesystem::remove(font);
    GFontActivationManager::RunTypekitUpdateCycle();
    EXPECT_EQ((std::vector<TUInt32>{1}), m_collaborators->deleted);
    EXPECT_EQ(1u, m_collaborators->deletedLibraries.size()) << "the emptied library goes";
}

TEST_F(GTypekitFontsTest, FilesTheOSDoesNotReportWait)
{
    std::filesystem::create_directories(m_typekit);
    std::filesystem::copy_file(SfDejaVuFolder() + "DejaVuSerif.ttf", m_typekit + "/Unlisted.ttf");
    GFontActivationManager::RunTypekitUpdateCycle();
    EXPECT_EQ(1u, m_nextFace);
    EXPECT_EQ("0", Libraries());
}
