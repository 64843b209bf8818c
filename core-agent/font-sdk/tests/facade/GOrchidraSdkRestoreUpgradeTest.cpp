// A restore of an archive written by an older build: the upgrade start-up
// installs brings the extracted database to this build's schema before the
// archive's checks, and the restored vault opens at the current version.

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>

#include "CoreErrorCodes.h"
#include "FmTestSandbox.h"
#include "GFileSystem.h"
#include "GOrchidraConfig.h"
#include "GOrchidraPreferences.h"
#include "GOrchidraSchemaDef.h"
#include "GOrchidraSchemaObjects.h"
#include "GOrchidraSdk.h"
#include "GSqliteDatabase.h"
#include "GSqliteResultset.h"
#include "GVaultArchiver.h"
#include "GZipDirectory.h"
#include "SchemaHistoryFixture.h"

namespace
{
// Agent control stays out of the test: the restore stops and starts nothing.
class GQuietArchiver : public GVaultArchiver
{
public:
    using GVaultArchiver::GVaultArchiver;
    TUInt32 ShutdownCore() override { return CoreErrorCodes::kSuccess; }
    TUInt32 StartCore() override { return CoreErrorCodes::kSuccess; }
};

GFileSystemSpec Join(const GFileSystemSpec& folder, const std::string& component)
{
    GFileSystemSpec spec(folder);
    spec.AppendPathComponent(component);
    return spec;
}

std::string One(GSqliteDatabase& db, const std::string& sql)
{
    GSqliteResultset rs;
    if (db.ExecQuery(&rs, sql) != 0 || rs.GetRowCount() == 0)
        return "{none}";
    char* raw = nullptr;
    rs.GetRawValue(0, 0, raw);
    return raw ? raw : "{null}";
}

std::multiset<GOrchidraSchemaObjects::TSchemaObject> FreshSchemaObjects()
{
    GSqliteDatabase fresh(boost::shared_ptr<GSqliteSchemaDef>(new GOrchidraSchemaDef()));
    EXPECT_EQ(0u, fresh.OpenInMemoryDatabase());
    std::multiset<GOrchidraSchemaObjects::TSchemaObject> objects;
    EXPECT_EQ(0u, GOrchidraSchemaObjects::Read(fresh, objects));
    return objects;
}
}  // namespace

TEST(GOrchidraSdkRestoreUpgradeTest, ArchivesOfOlderBuildsRestoreAtTheCurrentSchema)
{
    // Start-up installs the restore's upgrade.
    ASSERT_EQ(0u, GOrchidraSdk::Initialize(GOrchidraConfig::eStandalone, GOrchidraSdk::kDatabaseUpgrade_None, true,
                                           GOrchidraSdk::kSDKHostType_Generic, 0));
    const GFileSystemSpec work(FmTestMakeTempFolder("restore-upgrade"));
    const struct
    {
        const char* version;
        const char* fontFolder;  // in the archive's vault
        const char* favourites;  // face 1's rows afterwards
    } cases[] = {
        // Before 64 the vault's folders had their long names.
        {"57", "SA/local/TrueType", "0"},
        {"98", "SA/l", "1"},
        {"1008", "SA/l", "1"},
    };
    for (const auto& c : cases)
    {
        const char* const version = c.version;
        SCOPED_TRACE(version);
        const bool longFolders = std::string(version) == "57";
        const GFileSystemSpec root = Join(work, std::string("archive-") + version);
        const GFileSystemSpec vault = Join(root, GOrchidraConfig::GetStandaloneVaultName());
        ASSERT_EQ(0u, GFileSystem::OSCreateDirectory(Join(vault, c.fontFolder), true));
        {
            std::ofstream(Join(vault, std::string(c.fontFolder) + "/f1").GetFullPath()) << "font";
        }
        const GFileSystemSpec dbSpec = Join(vault, GOrchidraConfig::GetStandaloneDatabaseName());
        std::string error;
        ASSERT_TRUE(SchemaHistory::BuildDatabase(version, dbSpec.GetFullPath(), error)) << error;
        {
            GSqliteDatabase db;
            ASSERT_EQ(0u, db.Open(dbSpec, false));
            // Every file in the vault; a server without identifier names
            // no folder of it.
            ASSERT_EQ(0u, db.ExecNonQuery(std::string("UPDATE AssetFile SET local_path = '") + c.fontFolder +
                                          "/f' || id" + (longFolders ? "" : ", local_dir = 'SA/l'") +
                                          ";"
                                          "INSERT INTO Server (address, port, server_uuid, type, cached) VALUES "
                                          "('other', 0, '', 1, 0);"));
        }
        const GFileSystemSpec zip = Join(work, std::string("archive-") + version + ".zip");
        GZipDirectory zipper;
        ASSERT_EQ(0u, zipper.Compress(root, zip));

        GQuietArchiver restorer(zip);
        restorer.SetSynchronous(true);
        ASSERT_EQ(0u, restorer.UnArchiveVault());

        std::string vaultPath;
        ASSERT_EQ(0u, GOrchidraPreferences::GetSharedInstance().GetVaultPath(vaultPath));
        const GFileSystemSpec restored(vaultPath);
        // The short folder names, on disk and in the stored path.
        const char* const restoredFile = longFolders ? "SA/l/TT/f1" : "SA/l/f1";
        EXPECT_TRUE(GFileSystem::OSDoesFileExist(Join(restored, restoredFile)));
        EXPECT_FALSE(GFileSystem::OSDoesDirectoryExist(Join(restored, "SA/local")));
        GSqliteDatabase db;
        ASSERT_EQ(0u, db.Open(Join(restored, GOrchidraConfig::GetStandaloneDatabaseName()), false));
        EXPECT_EQ("1011", One(db, "PRAGMA user_version"));
        std::multiset<GOrchidraSchemaObjects::TSchemaObject> objects;
        ASSERT_EQ(0u, GOrchidraSchemaObjects::Read(db, objects));
        EXPECT_TRUE(objects == FreshSchemaObjects());
        EXPECT_EQ(c.favourites, One(db, "SELECT COUNT(*) FROM Favorite WHERE FontFace_id = 1 AND is_favorite = 1"));
        EXPECT_EQ("true", One(db, "SELECT value FROM Settings WHERE key = 'ScanForCorruptFonts'"));
        EXPECT_EQ(restoredFile, One(db, "SELECT local_path FROM AssetFile WHERE id = 1"));
        // The backup of the upgrade stays in the restored vault.
        EXPECT_EQ(1u, FmTestFolderNames(Join(restored, "backups").GetFullPath()).size());
    }
}
