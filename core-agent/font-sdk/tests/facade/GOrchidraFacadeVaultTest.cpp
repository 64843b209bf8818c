/*
 * Checks the static vault calls of GOrchidraFacade, which validate, create and select a font
 * vault. SetUp gives each test a temporary folder and a vault path in it where nothing exists yet,
 * so the test itself decides whether a file, an old vault or a foreign folder stands there.
 * Selecting also depends on the static product mode and writes to the shared preferences.
 */
#include "GOrchidraFacade.h"

#include <gtest/gtest.h>

#include <fstream>

#include "CoreErrorCodes.h"
#include "FmTestSandbox.h"
#include "GFileSystem.h"
#include "GOrchidraConfig.h"
#include "GOrchidraPreferences.h"
#include "GSqliteDatabase.h"
#include "GSqliteDatabaseConnMgr.h"

namespace
{
typedef GOrchidraConfig C;

class GOrchidraFacadeVaultTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Set for each test because the mode is static and the selection test changes it.
        ASSERT_EQ(0u, C::SetProductMode(C::eStandalone, true));
        mTemp = GFileSystemSpec(FmTestMakeTempFolder("v"));
        mVault = mTemp;
        mVault.AppendPathComponent("Fonts.lumeravault");
    }

    GFileSystemSpec Database() const
    {
        GFileSystemSpec database(mVault);
        database.AppendPathComponent(C::GetDatabaseFileName());
        return database;
    }

    void WriteFile(const GFileSystemSpec& file, const std::string& text)
    {
        std::ofstream out(file.GetFullPath(), std::ios::binary);
        out << text;
    }

    GFileSystemSpec mTemp;
    GFileSystemSpec mVault;
};
}  // namespace

TEST_F(GOrchidraFacadeVaultTest, ValidityNeedsFolderDatabaseAndSchema)
{
    EXPECT_FALSE(GOrchidraFacade::IsValidFontVaultAtPath(mVault));
    ASSERT_EQ(0u, GFileSystem::OSCreateDirectory(mVault, true));
    EXPECT_FALSE(GOrchidraFacade::IsValidFontVaultAtPath(mVault, true));

    ASSERT_EQ(0u, GOrchidraFacade::CreateFontVault(mVault));
    EXPECT_TRUE(GOrchidraFacade::IsValidFontVaultAtPath(mVault));
    {
        // The inner scope closes the database before the validity check looks at the same file.
        GSqliteDatabase database;
        ASSERT_EQ(0u, database.Open(Database(), false));
        ASSERT_EQ(0u, database.SetSchemaVersion(1008));
    }
    EXPECT_FALSE(GOrchidraFacade::IsValidFontVaultAtPath(mVault));
    // The same vault with version 1008 passes once the second argument is true. That argument
    // relaxes only the schema check: the empty folder above failed in spite of it.
    EXPECT_TRUE(GOrchidraFacade::IsValidFontVaultAtPath(mVault, true));
}

TEST_F(GOrchidraFacadeVaultTest, CreateReplacesAFileOrAnOldVault)
{
    WriteFile(mVault, "stale");
    ASSERT_EQ(0u, GOrchidraFacade::CreateFontVault(mVault));
    EXPECT_TRUE(GOrchidraFacade::IsValidFontVaultAtPath(mVault));

    // The folder now holds a vault database, which is why its other contents may be replaced; the
    // folder without one in the next test is refused.
    GFileSystemSpec leftover(mVault);
    leftover.AppendPathComponent("old.otf");
    WriteFile(leftover, "font");
    ASSERT_EQ(0u, GOrchidraFacade::CreateFontVault(mVault));
    EXPECT_FALSE(GFileSystem::OSDoesFileExist(leftover));
    std::vector<GFileSystemSpec> contents;
    ASSERT_EQ(0u, GFileSystem::GetFolderContents(mVault, false, contents));
    ASSERT_EQ(1u, contents.size());
    EXPECT_EQ(C::GetDatabaseFileName(), contents[0].GetLastPathComponent());
}

TEST_F(GOrchidraFacadeVaultTest, CreateRefusesAFolderThatIsNotAVault)
{
    ASSERT_EQ(0u, GFileSystem::OSCreateDirectory(mVault, true));
    GFileSystemSpec document(mVault);
    document.AppendPathComponent("thesis.txt");
    WriteFile(document, "keep me");

    EXPECT_EQ(GFileSystem::kFileOrDirectoryAlreadyExists, GOrchidraFacade::CreateFontVault(mVault));
    EXPECT_TRUE(GFileSystem::OSDoesFileExist(document));
    // The refusal has to come before any change, so no database may appear beside the user's
    // document.
    EXPECT_FALSE(GFileSystem::OSDoesFileExist(Database()));
}

TEST_F(GOrchidraFacadeVaultTest, SelectStoresThePathOnlyInStandalone)
{
    ASSERT_EQ(0u, GOrchidraFacade::CreateFontVault(mVault));
    ASSERT_EQ(0u, GOrchidraFacade::SelectFontVault(mVault));
    std::string stored;
    ASSERT_EQ(0u, GOrchidraPreferences::GetSharedInstance().GetVaultPath(stored));
    EXPECT_EQ(mVault.GetFullPath(), stored);

    GFileSystemSpec other(mTemp);
    // Differs from the stored path, so a refused call that stored it anyway would show in the last
    // comparison.
    other.AppendPathComponent("Other.lumeravault");
    for (C::EProductMode mode : {C::eClientServer, C::eThinClient})
    {
        ASSERT_EQ(0u, C::SetProductMode(mode, true));
        EXPECT_EQ(CoreErrorCodes::kNotSupported, GOrchidraFacade::SelectFontVault(other));
    }
    // Back to standalone first, so the path is read in the mode in which it was stored.
    ASSERT_EQ(0u, C::SetProductMode(C::eStandalone, true));
    ASSERT_EQ(0u, GOrchidraPreferences::GetSharedInstance().GetVaultPath(stored));
    EXPECT_EQ(mVault.GetFullPath(), stored);
}
