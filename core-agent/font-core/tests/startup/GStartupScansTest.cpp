// The vault's temporary folder, the required-fonts list and the corruption
// scan of fonts left in place.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "CoreErrorCodes.h"
#include "FcStartupTestSupport.h"
#include "GOrchidraSql.h"

namespace
{
class GStartupScansTest : public FcStartupDatabaseTest
{
protected:
    void WriteRequiredFonts(const std::string& text)
    {
        std::ofstream(m_folder + "/RequiredFonts_Linux.txt", std::ios::binary) << text;
    }
    std::string AllowedNames()
    {
        return Text("SELECT group_concat(fileName, '|') FROM (SELECT fileName FROM AllowedSystemFonts "
                    "WHERE server_id = 0 ORDER BY fileName)");
    }
    void RequestScan(const std::string& value)
    {
        Exec("INSERT OR REPLACE INTO Settings (key, value) VALUES ('ScanForCorruptFonts', '" + value + "');");
    }
    std::string ScanRequest() { return Text("SELECT value FROM Settings WHERE key = 'ScanForCorruptFonts'"); }
    int Location(TUInt32 face)
    {
        return std::stoi(Text("SELECT fontLocation FROM FontFace WHERE id = " + std::to_string(face)));
    }
};
}  // namespace

// At the end the vault's temporary folder goes whole, this process's work
// in it too.
TEST_F(GStartupScansTest, TemporaryFolderOfTheVaultIsEmptiedAtTheEnd)
{
    GFileSystemSpec vault;
    ASSERT_EQ(0u, GOrchidraConfig::GetVaultDirectory(vault));
    const std::string temp = vault.GetFullPath() + "/temp";
    FcTestStartup startup;
    // None there: nothing to do.
    EXPECT_EQ(0u, startup.CleanupTempDirectory(GActivationStartupShutdown::kClearOwnWorkFolders));
    std::filesystem::create_directories(temp + "/temp1/deep");
    std::ofstream(temp + "/temp1/deep/work.ttf") << "x";
    std::filesystem::permissions(temp + "/temp1/deep/work.ttf", std::filesystem::perms::owner_read);
    std::ofstream(vault.GetFullPath() + "/kept.ttf") << "x";
    EXPECT_EQ(0u, startup.CleanupTempDirectory(GActivationStartupShutdown::kClearOwnWorkFolders));
    EXPECT_FALSE(std::filesystem::exists(temp));
    EXPECT_TRUE(std::filesystem::exists(vault.GetFullPath() + "/kept.ttf"));
}

// What a killed agent leaves at a start: work folders in the server vaults
// an add writes to, for the standalone product and for a font server, and
// in the vault's own temporary folder (the similar-font index's), made
// before this process. Everything else in the vault stays: folders named
// "temp" deeper down (a font's name), and the work folders of this
// process, whose index may have begun a write before the start cleans.
TEST_F(GStartupScansTest, WorkFoldersOfEveryServerVaultAreEmptied)
{
    GFileSystemSpec vault;
    ASSERT_EQ(0u, GOrchidraConfig::GetVaultDirectory(vault));
    const std::string root = vault.GetFullPath();
    const struct
    {
        const char* path;
        bool cleared;
    } cases[] = {
        {"SA/l/temp/a1/Face-0.otf", true}, {"SA/g/temp/b2/Face-1.ttf", true}, {"17/s/temp/c3/Face.ttf", true},
        {"17/l/temp/d4/Face.ttf", true},   {"17/g/temp/e5/Face.ttf", true},   {"SA/l/TT/X/temp/1/0/temp", false},
        {"SA/l/TT/X/Face/1/0/Face.ttf", false}, {"P/temp/f6/Design.ttf", false}, {"notes/l/temp/g7/Keep.ttf", false},
        {"17/s/temp/live/Face.ttf", false}, {"temp/h8/KSCP-1", true}, {"temp/live/KSCP-2", false},
    };
    const std::filesystem::file_time_type earlier =
        std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
    for (const auto& c : cases)
    {
        const std::filesystem::path file = root + "/" + c.path;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file) << "x";
    }
    for (const auto& c : cases)
    {
        std::filesystem::path folder = std::filesystem::path(root + "/" + c.path).parent_path();
        if (folder.filename() != "live")
            std::filesystem::last_write_time(folder, earlier);
    }
    FcTestStartup startup;
    EXPECT_EQ(0u, startup.CleanupTempDirectory(GActivationStartupShutdown::kKeepOwnWorkFolders));
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.path);
        EXPECT_NE(c.cleared, std::filesystem::exists(root + "/" + c.path));
    }
    for (const char* temp : {"SA/l/temp", "SA/g/temp", "17/l/temp", "17/g/temp"})
        EXPECT_FALSE(std::filesystem::exists(root + "/" + temp)) << temp;
}

TEST_F(GStartupScansTest, RequiredFontsListIsStoredUpperCasedOnce)
{
    FcTestStartup startup;
    startup.agentFolder = m_folder;
    EXPECT_EQ(CoreErrorCodes::kNotFound, startup.SetupRequiredFontFileNames());
    EXPECT_EQ("{null}", AllowedNames());

    // CR LF line ends, an empty line, a name twice in two letter cases, and
    // a last line without a line end.
    WriteRequiredFonts("DejaVuSans.ttf\r\n\r\ndejavusans.TTF\nNoto Sans.otf\rLast.pfb");
    EXPECT_EQ(0u, startup.SetupRequiredFontFileNames());
    EXPECT_EQ("DEJAVUSANS.TTF|LAST.PFB|NOTO SANS.OTF", AllowedNames());

    // Names are added, never pruned.
    WriteRequiredFonts("Other.ttf\n");
    EXPECT_EQ(0u, startup.SetupRequiredFontFileNames());
    EXPECT_EQ("DEJAVUSANS.TTF|LAST.PFB|NOTO SANS.OTF|OTHER.TTF", AllowedNames());
}

TEST_F(GStartupScansTest, CorruptionScanRunsOnRequestAndMarksCorruptFaces)
{
    ListenForActivationChanges();
    AddFace(1, "Sound", CopyFont("DejaVuSans.ttf", "sound.ttf"), kLocationType_LeftInPlace);
    AddFace(2, "Corrupt", CopyFont("DejaVuSans-Bold.ttf", "corrupt.ttf"), kLocationType_LeftInPlace);
    AddFace(3, "Vault", CopyFont("DejaVuSansMono.ttf", "vault.ttf"), kLocationType_Vault);
    AddFace(4, "Temporary", CopyFont("DejaVuSerif.ttf", "temporary.ttf"), kLocationType_LeftInPlaceTemporary);
    SetActivation(2, kActivationMode_userTemporary, 7);
    m_managers->corruptIDs = {2};
    FcTestStartup startup;

    // No request, or an empty one: nothing is checked.
    EXPECT_EQ(0u, startup.HandleScanLeftInPlaceFontsForCorruption());
    RequestScan("");
    EXPECT_EQ(0u, startup.HandleScanLeftInPlaceFontsForCorruption());
    EXPECT_TRUE(m_managers->Calls().empty());

    // A failing check keeps the request for the next start.
    RequestScan("true");
    m_managers->corruptionResult = CoreErrorCodes::kError;
    EXPECT_EQ(CoreErrorCodes::kError, startup.HandleScanLeftInPlaceFontsForCorruption());
    EXPECT_EQ("true", ScanRequest());
    EXPECT_EQ(kLocationType_LeftInPlace, Location(2));

    m_managers->corruptionResult = 0;
    EXPECT_EQ(0u, startup.HandleScanLeftInPlaceFontsForCorruption());
    EXPECT_EQ((std::vector<TUInt32>{1, 2}), m_managers->checked);
    EXPECT_EQ(kLocationType_LeftInPlace, Location(1));
    EXPECT_EQ(kLocationType_LeftInPlaceCorrupt, Location(2));
    EXPECT_EQ("{none}", ScanRequest());
    // Clients hear the face's own mode: marking it corrupt changed no activation.
    EXPECT_EQ((std::vector<std::pair<unsigned int, int>>{{2, kActivationMode_userTemporary}}), NextActivationChange());
    EXPECT_EQ(kActivationMode_userTemporary, Mode(2));
}

TEST_F(GStartupScansTest, ScanThatFindsNothingAnswersTheRequest)
{
    AddFace(1, "Sound", CopyFont("DejaVuSans.ttf", "sound.ttf"), kLocationType_LeftInPlace);
    RequestScan("true");
    FcTestStartup startup;
    EXPECT_EQ(0u, startup.HandleScanLeftInPlaceFontsForCorruption());
    EXPECT_EQ(std::vector<TUInt32>{1}, m_managers->checked);
    EXPECT_EQ(kLocationType_LeftInPlace, Location(1));
    // Every start would otherwise analyse every such font again.
    EXPECT_EQ("{none}", ScanRequest());
    m_managers->checked.clear();
    EXPECT_EQ(0u, startup.HandleScanLeftInPlaceFontsForCorruption());
    EXPECT_TRUE(m_managers->checked.empty());
}
