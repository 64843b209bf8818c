#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "CoreErrorCodes.h"
#include "FmKillChild.h"
#include "FmTestSandbox.h"
#include "GFileSystem.h"
#include "GFontFaceTableDef.h"
#include "GFontFaceTableDisplayNameUpdater.h"
#include "GOrchidraDatabaseUpgradeManager.h"
#include "GOrchidraRestoreUpgradeManager.h"
#include "GOrchidraSchemaDef.h"
#include "GOrchidraSchemaObjects.h"
#include "GSqliteColumnDef.h"
#include "GSqliteDatabaseConnMgr.h"
#include "GSqliteTableDef.h"
#include "OrchidraSqlTestSupport.h"
#include "SfTestFonts.h"

namespace
{
typedef GOrchidraDatabaseUpgradeManager M;

// A manager rooted at a test vault, carrying the steps a test gives it
// (each by the version it starts from).
class TestUpgradeManager : public GOrchidraDatabaseUpgradeManager
{
public:
    using GOrchidraDatabaseUpgradeManager::PendingRebuilds;
    typedef std::function<TUInt32(TestUpgradeManager&, TDatabasePtr&)> TStep;

    explicit TestUpgradeManager(const std::string& vaultRoot) : m_root(vaultRoot) {}

    TUInt32 GetVaultRoot(GFileSystemSpec& vaultRoot) override
    {
        vaultRoot = m_root;
        return CoreErrorCodes::kSuccess;
    }
    // A test chain may leave the table's road (a step may end it at once).
    bool IsStepBuilt(TUInt32 fromVersion) const override
    {
        return m_carriesAllSteps || m_steps.count(fromVersion) != 0;
    }
    TUInt32 Upgrade63To64(TDatabasePtr& db) override { return RunStep(db); }
    TUInt32 UpgradeTo68(TDatabasePtr& db) override { return RunStep(db); }
    TUInt32 Upgrade1008To1010(TDatabasePtr& db) override { return RunStep(db); }
    TUInt32 Upgrade1010To1011(TDatabasePtr& db) override { return RunStep(db); }

    std::map<TUInt32, TStep> m_steps;
    std::vector<TUInt32> m_stepsRun;
    bool m_carriesAllSteps = false;

private:
    TUInt32 RunStep(TDatabasePtr& db)
    {
        TUInt32 version = 0;
        EXPECT_EQ(0u, db->GetSchemaVersion(version));
        m_stepsRun.push_back(version);
        return m_steps.at(version)(*this, db);
    }

    GFileSystemSpec m_root;
};

// The step from 63 as the chain's: the vault paths shortened, then 64.
TUInt32 ShortenPathsStep(TestUpgradeManager& m, M::TDatabasePtr& db)
{
    TUInt32 err = m.OSPrepareToMoveFontsInVault(db);
    if (err == 0)
        err = m.UpgradeShortenedVaultPathsInDb(db);
    if (err == 0)
        err = m.UpgradeShortenedVaultPathsInVault(db);
    return err == 0 ? db->SetSchemaVersion(64) : err;
}

// A step that rebuilds FontFace, links a face to a set through the rebuilt
// table and ends the chain.
TUInt32 RebuildFacesStep(TestUpgradeManager& m, M::TDatabasePtr& db)
{
    GFontFaceTableDef faceDef;
    TUInt32 err = m.ReplaceTable(db, GFontFaceTableDef::GetTableName(), faceDef, {});
    if (err == 0)
        err = db->ExecNonQuery("INSERT INTO FontFaceSet (FontFace_id, FontSet_id) VALUES (1, 1);");
    return err == 0 ? db->SetSchemaVersion(1011) : err;
}

const std::string kServerUuid = "0000000A-0000-4000-8000-00000000000A";

// Stored path before, the same after the upgrade, and whether the file is
// in the vault tree the test makes.
struct SAssetPath
{
    const char* before;
    const char* after;
    bool onDisk;
};
const SAssetPath kAssetPaths[] = {
    {"0000000A-0000-4000-8000-00000000000A/server/TrueType/a.ttf", "1/s/TT/a.ttf", true},
    {"0000000A-0000-4000-8000-00000000000A/local/OpenType - TT/b.otf", "1/l/OTTT/b.otf", true},
    {"0000000A-0000-4000-8000-00000000000A/local/TrueType Collection/c.ttc", "1/l/TrueType Collection/c.ttc", true},
    {"SA/local/PostScript/d.pfb", "SA/l/PS/d.pfb", true},
    // Deeper folders of the tree's names are a foundry's: they stay.
    {"SA/local/TrueType/local/e.ttf", "SA/l/TT/local/e.ttf", true},
    {"SA/local/OpenType - PS", "SA/l/OpenType - PS", false},
    // Left in place: the path is outside the vault.
    {"/elsewhere/local/TrueType/f.ttf", "/elsewhere/local/TrueType/f.ttf", false},
};

class UpgradeRunTest : public OrchidraSqlFaceTest
{
protected:
    void SetUp() override
    {
        OrchidraSqlFaceTest::SetUp();
        m_vault = FmTestMakeTempFolder("vault");
    }

    void SetVersion(TUInt32 version) { Exec("PRAGMA user_version = " + std::to_string(version) + ";"); }
    long long Version() { return Number("PRAGMA user_version"); }

    // A database at 63 with its long vault tree: a server with its folder,
    // one with an empty identifier (which names no folder), asset rows, a
    // face in a set.
    void PrepareOldVault()
    {
        Exec("INSERT INTO Server (id, address, port, server_uuid, type, cached) VALUES "
             "(1, 'host1', 8080, " + Quoted(kServerUuid) + ", 1, 0), (3, 'host3', 8080, '', 1, 0);");
        int id = 1;
        for (const SAssetPath& asset : kAssetPaths)
        {
            AddAssetFile(id++, asset.before);
            if (asset.onDisk)
                WriteFile(m_vault + "/" + asset.before);
        }
        AddFaceAt(1, kLocationType_Vault);
        AddLibrary(1, kWorkgroupType_LocalPersonal);
        AddSet(1, 1);
        SetVersion(63);
    }

    void WriteFile(const std::string& path)
    {
        GFileSystemSpec folder(path);
        folder.RemoveLastPathComponent();
        if (!GFileSystem::OSDoesDirectoryExist(folder))
        {
            ASSERT_EQ(0u, GFileSystem::OSCreateDirectory(folder, true));
        }
        std::ofstream(path) << "font";
    }

    bool Exists(const std::string& relative)
    {
        return GFileSystem::OSDoesFileExist(GFileSystemSpec(m_vault + "/" + relative));
    }

    std::vector<std::string> StoredPaths() { return Column("SELECT local_path FROM AssetFile ORDER BY id"); }
    std::vector<std::string> Column(const std::string& sql)
    {
        std::vector<std::string> values;
        for (const std::vector<std::string>& row : Rows(sql))
            values.push_back(row[0]);
        return values;
    }
    std::vector<std::string> Paths(bool after)
    {
        std::vector<std::string> paths;
        for (const SAssetPath& asset : kAssetPaths)
            paths.push_back(after ? asset.after : asset.before);
        return paths;
    }
    void ExpectVaultTree(bool shortened)
    {
        for (const SAssetPath& asset : kAssetPaths)
        {
            if (!asset.onDisk)
                continue;
            EXPECT_TRUE(Exists(shortened ? asset.after : asset.before)) << asset.before;
            EXPECT_FALSE(Exists(shortened ? asset.before : asset.after)) << asset.after;
        }
    }
    std::vector<std::string> Backups()
    {
        const std::string folder = m_vault + "/backups";
        return GFileSystem::OSDoesDirectoryExist(GFileSystemSpec(folder)) ? FmTestFolderNames(folder)
                                                                           : std::vector<std::string>();
    }
    TUInt32 Run(M& manager)
    {
        const TUInt32 err = manager.UpgradeSchema(GFileSystemSpec(m_strPath));
        // The run takes the thread's connection slot for its own and empties it.
        EXPECT_EQ(0u, GSqliteDatabaseConnMgr::GetSharedInstance().CacheDatabaseConnection(m_spDb));
        return err;
    }

    std::string m_vault;
};

TEST_F(UpgradeRunTest, MissingFileIsNoErrorAndNothingIsMade)
{
    TestUpgradeManager manager(m_vault);
    const std::string missing = m_vault + "/none.db";
    EXPECT_EQ(0u, manager.UpgradeSchema(GFileSystemSpec(missing)));
    EXPECT_FALSE(GFileSystem::OSDoesFileExist(GFileSystemSpec(missing)));
    EXPECT_TRUE(Backups().empty());
}

// What the run does with each kind of version when this program carries no
// step: a current file is left alone, a version of the chain is refused
// before any write, one without a step is backed up and then refused.
TEST_F(UpgradeRunTest, VersionsAreRunOrRefusedAsTheChainSays)
{
    const struct
    {
        TUInt32 version;
        TUInt32 result;
        size_t backups;
    } cases[] = {
        {1011, 0, 0},
        {57, M::kIncompatibleDatabase, 0},
        {62, M::kIncompatibleDatabase, 0},
        {98, M::kIncompatibleDatabase, 0},
        {1010, M::kIncompatibleDatabase, 0},
        {58, M::kCannotUpgrade, 1},
        {1009, M::kCannotUpgrade, 1},
        {1012, M::kCannotUpgrade, 1},
        {0, M::kCannotUpgrade, 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.version);
        SetUp();
        AddAssetFile(1, "SA/local/TrueType/a.ttf");
        SetVersion(c.version);
        TestUpgradeManager manager(m_vault);
        EXPECT_EQ(c.result, Run(manager));
        EXPECT_EQ(c.version, Version());
        EXPECT_EQ(std::vector<std::string>{"SA/local/TrueType/a.ttf"}, StoredPaths());
        EXPECT_EQ(c.backups, Backups().size());
    }
}

// The check before the run holds the rows to their tables' CHECK
// constraints: a file an older build or another program wrote past them is
// refused before the backup or any step.
TEST_F(UpgradeRunTest, RowsThatBreakTheirChecksStopTheRunBeforeAnyWrite)
{
    const struct
    {
        const char* name;
        const char* damage;
        TUInt32 result;
    } cases[] = {
        {"a face type outside its list", "UPDATE FontFace SET type = 'Bitmap' WHERE id = 1;",
         GSqliteDatabase::kDatabaseCorrupted},
        {"a boolean of 2", "UPDATE FontFace SET fontIsLocal = 2 WHERE id = 1;", GSqliteDatabase::kDatabaseCorrupted},
        {"no damage", "", 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        SetUp();
        AddFaces(1, 2);
        Exec(std::string("PRAGMA ignore_check_constraints = ON;") + c.damage +
             "PRAGMA ignore_check_constraints = OFF;");
        SetVersion(1010);
        TestUpgradeManager manager(m_vault);
        manager.m_steps[1010] = [](TestUpgradeManager&, M::TDatabasePtr& db) { return db->SetSchemaVersion(1011); };
        EXPECT_EQ(c.result, Run(manager));
        EXPECT_EQ(c.result == 0 ? 1011 : 1010, Version());
        EXPECT_EQ(c.result == 0 ? 1u : 0u, Backups().size());
        EXPECT_EQ(c.result == 0 ? 1u : 0u, manager.m_stepsRun.size());
    }
}

TEST_F(UpgradeRunTest, BackupIsNamedByItsTimeAndPrivate)
{
    SetVersion(58);
    TestUpgradeManager manager(m_vault);
    ASSERT_EQ(M::kCannotUpgrade, Run(manager));
    const std::vector<std::string> backups = Backups();
    ASSERT_EQ(1u, backups.size());
    EXPECT_TRUE(std::regex_match(backups[0], std::regex("fonts_[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}_[0-9]{2}_[0-9]{2}"
                                                        "\\.[0-9]{3}Z\\.db")))
        << backups[0];
    struct stat folder = {}, file = {};
    ASSERT_EQ(0, ::stat((m_vault + "/backups").c_str(), &folder));
    ASSERT_EQ(0, ::stat((m_vault + "/backups/" + backups[0]).c_str(), &file));
    EXPECT_EQ(0700u, folder.st_mode & 0777);
    EXPECT_EQ(0600u, file.st_mode & 0777);
    GSqliteDatabase copy;
    ASSERT_EQ(0u, copy.Open(GFileSystemSpec(m_vault + "/backups/" + backups[0]), false));
    TUInt32 copied = 0;
    ASSERT_EQ(0u, copy.GetSchemaVersion(copied));
    EXPECT_EQ(58u, copied);

    GFileSystemSpec spec;
    ASSERT_EQ(0u, manager.GetBackupDatabaseFileSpec(GFileSystemSpec("/x/TressoryLumera"), spec));
    EXPECT_TRUE(std::regex_match(spec.GetLastPathComponent(), std::regex("TressoryLumera_[0-9T_-]+\\.[0-9]{3}Z")))
        << spec.GetFullPath();
}

TEST_F(UpgradeRunTest, BackupOverAnExistingFileIsRefusedBeforeAnyChange)
{
    struct SFixedBackup : TestUpgradeManager
    {
        using TestUpgradeManager::TestUpgradeManager;
        std::string m_backup;
        TUInt32 GetBackupDatabaseFileSpec(const GFileSystemSpec&, GFileSystemSpec& spec) override
        {
            spec = GFileSystemSpec(m_backup);
            return CoreErrorCodes::kSuccess;
        }
    } manager(m_vault);
    manager.m_backup = m_vault + "/taken.db";
    WriteFile(manager.m_backup);
    manager.m_steps[1010] = [](TestUpgradeManager&, M::TDatabasePtr& db) { return db->SetSchemaVersion(1011); };
    SetVersion(1010);
    EXPECT_EQ(GFileSystem::kFileOrDirectoryAlreadyExists, Run(manager));
    EXPECT_EQ(1010, Version());
    EXPECT_TRUE(manager.m_stepsRun.empty());
}

TEST_F(UpgradeRunTest, ChainShortensTheVaultRebuildsAndCommitsOnce)
{
    PrepareOldVault();
    TestUpgradeManager manager(m_vault);
    bool sawRunConnection = false;
    manager.m_carriesAllSteps = true;
    manager.m_steps[63] = [&](TestUpgradeManager& m, M::TDatabasePtr& db) {
        // Operations that ask for the thread's connection get the run's,
        // which renames tables the legacy way and checks no foreign keys.
        boost::shared_ptr<GSqliteDatabase> threads;
        EXPECT_EQ(0u, GSqliteDatabaseConnMgr::GetSharedInstance().GetDatabaseConnection(threads, false));
        sawRunConnection = threads == db;
        EXPECT_EQ("1", QueryText(*db, "PRAGMA legacy_alter_table"));
        EXPECT_EQ("0", QueryText(*db, "PRAGMA foreign_keys"));
        return ShortenPathsStep(m, db);
    };
    manager.m_steps[64] = &RebuildFacesStep;

    ASSERT_EQ(0u, Run(manager));
    EXPECT_TRUE(sawRunConnection);
    EXPECT_EQ((std::vector<TUInt32>{63, 64}), manager.m_stepsRun);
    EXPECT_EQ(1011, Version());
    EXPECT_EQ(Paths(true), StoredPaths());
    ExpectVaultTree(true);
    // The server without identifier names no folder: the vault stays.
    EXPECT_TRUE(GFileSystem::OSDoesDirectoryExist(GFileSystemSpec(m_vault + "/SA")));
    EXPECT_EQ(1, Count("FontFaceSet WHERE FontFace_id = 1"));
    EXPECT_EQ(5, Count("FontSmartSet WHERE isLocked = 1"));
    EXPECT_EQ(1u, Backups().size());
    EXPECT_EQ("0", QueryText(Db(), "PRAGMA legacy_alter_table"));
}

// A failure in the middle of the chain: the database, its version and the
// vault's folders are as before the run; the backup stays.
TEST_F(UpgradeRunTest, FailingStepMidChainLeavesDatabaseAndFoldersAsTheyWere)
{
    PrepareOldVault();
    const TestRows facesBefore = Rows("SELECT * FROM FontFace");
    const std::string schemaBefore = Text("SELECT group_concat(sql, ';') FROM sqlite_master");
    TestUpgradeManager manager(m_vault);
    manager.m_carriesAllSteps = true;
    manager.m_steps[63] = &ShortenPathsStep;
    manager.m_steps[64] = [](TestUpgradeManager& m, M::TDatabasePtr& db) {
        const TUInt32 err = RebuildFacesStep(m, db);
        return err == 0 ? CoreErrorCodes::kFatalError : err;
    };

    EXPECT_EQ(CoreErrorCodes::kFatalError, Run(manager));
    EXPECT_EQ((std::vector<TUInt32>{63, 64}), manager.m_stepsRun);
    EXPECT_EQ(63, Version());
    EXPECT_EQ(Paths(false), StoredPaths());
    EXPECT_EQ(facesBefore, Rows("SELECT * FROM FontFace"));
    EXPECT_EQ(schemaBefore, Text("SELECT group_concat(sql, ';') FROM sqlite_master"));
    EXPECT_EQ(0, Count("FontFaceSet"));
    ExpectVaultTree(false);
    EXPECT_EQ(1u, Backups().size());
}

// The child half of the kill test: the chain of the test above, on the
// database and vault its parent names.
TEST_F(UpgradeRunTest, DISABLED_ChildRunsTheChain)
{
    const char* db = std::getenv("FM_UPGRADE_TEST_DB");
    const char* vault = std::getenv("FM_UPGRADE_TEST_VAULT");
    ASSERT_TRUE(db != nullptr && vault != nullptr);
    TestUpgradeManager manager(vault);
    manager.m_carriesAllSteps = true;
    manager.m_steps[63] = &ShortenPathsStep;
    manager.m_steps[64] = &RebuildFacesStep;
    FmChildReady();
    EXPECT_EQ(0u, manager.UpgradeSchema(GFileSystemSpec(db)));
}

// A run killed at any moment leaves what the next run finishes: folders
// renamed before the kill are found on their own level.
TEST_F(UpgradeRunTest, RunAfterAKilledRunCompletesTheUpgrade)
{
    std::mt19937 rng(std::random_device{}());
    const unsigned rounds = FmKillRounds(6);
    for (unsigned round = 0; round < rounds; ++round)
    {
        SCOPED_TRACE(round);
        SetUp();
        PrepareOldVault();
        const FmChildOutcome outcome =
            FmRunChildAndKill("UpgradeRunTest.DISABLED_ChildRunsTheChain",
                              {"FM_UPGRADE_TEST_DB=" + m_strPath, "FM_UPGRADE_TEST_VAULT=" + m_vault}, 150000, rng);
        ASSERT_TRUE(outcome.bReady);
        TestUpgradeManager manager(m_vault);
        manager.m_carriesAllSteps = true;
        manager.m_steps[63] = &ShortenPathsStep;
        manager.m_steps[64] = &RebuildFacesStep;
        ASSERT_EQ(0u, Run(manager));
        EXPECT_EQ(1011, Version());
        EXPECT_EQ(Paths(true), StoredPaths());
        ExpectVaultTree(true);
        EXPECT_EQ(1, Count("FontFaceSet WHERE FontFace_id = 1"));
        EXPECT_EQ(5, Count("FontSmartSet WHERE isLocked = 1"));
    }
}

TEST_F(UpgradeRunTest, ShorteningTwiceChangesNothingAndATakenShortNameFails)
{
    PrepareOldVault();
    TestUpgradeManager manager(m_vault);
    ASSERT_EQ(0u, manager.UpgradeShortenedVaultPathsInDb(m_spDb));
    ASSERT_EQ(0u, manager.UpgradeShortenedVaultPathsInVault(m_spDb));
    EXPECT_EQ(Paths(true), StoredPaths());
    ExpectVaultTree(true);
    ASSERT_EQ(0u, manager.UpgradeShortenedVaultPathsInDb(m_spDb));
    ASSERT_EQ(0u, manager.UpgradeShortenedVaultPathsInVault(m_spDb));
    EXPECT_EQ(Paths(true), StoredPaths());
    ExpectVaultTree(true);

    WriteFile(m_vault + "/SA/local/x.ttf");
    EXPECT_EQ(GFileSystem::kFileOrDirectoryAlreadyExists, manager.UpgradeShortenedVaultPathsInVault(m_spDb));
}

TEST_F(UpgradeRunTest, SystemFontKindsAreResetAtSystemLocationsOnly)
{
    for (int location = 1; location <= 12; ++location)
        AddFaceAt(location, location);
    Exec("UPDATE FontFace SET system_font_kind = 1;");
    TestUpgradeManager manager(m_vault);
    ASSERT_EQ(0u, manager.ResetSystemFontKindColumn(m_spDb));
    EXPECT_EQ((std::vector<std::string>{"1", "1", "1", "3", "3", "3", "3", "3", "1", "1", "1", "1"}),
              Column("SELECT system_font_kind FROM FontFace ORDER BY fontLocation + 0"));
}

// Counts of activation rows, not of faces, in the counted modes with an
// activation, for the system-font sets only.
TEST_F(UpgradeRunTest, SystemFontSetCountersAreCountedAgain)
{
    AddLibrary(1, kWorkgroupType_LocalPersonal);
    AddSet(1, 1, 0, 2);
    AddSet(2, 1, 0, 1);
    const struct
    {
        int face;
        const char* user;
        const char* status;
        int activationID;
    } activations[] = {
        {1, "0", "4", 1}, {1, "NULL", "5", 2}, {2, "0", "6", 3}, {3, "0", "3", 4},
        {4, "0", "4", 0}, {5, "0", "7", 5}, {6, "0", "0", 6},
    };
    for (int face = 1; face <= 6; ++face)
    {
        AddFaceAt(face, kLocationType_SystemLocal);
        AddToSet(face, 1);
    }
    AddToSet(1, 2);
    for (const auto& a : activations)
        Exec("INSERT INTO FontActivation (face_id, user_id, status, activationID) VALUES (" + std::to_string(a.face) +
             ", " + a.user + ", '" + a.status + "', " + std::to_string(a.activationID) + ");");
    Exec("UPDATE FontSet SET permActiveFontCount = 99, tempActiveFontCount = 99;");
    TestUpgradeManager manager(m_vault);
    ASSERT_EQ(0u, manager.RecalculateSystemFontSetActivationCounts(m_spDb));
    EXPECT_EQ((TestRows{{"1", "3", "1"}, {"2", "99", "99"}}),
              Rows("SELECT id, permActiveFontCount, tempActiveFontCount FROM FontSet ORDER BY id"));
}

TEST_F(UpgradeRunTest, ProtectedNamesMarkOnlyLocalSystemFontsRequired)
{
    struct SProtected : TestUpgradeManager
    {
        using TestUpgradeManager::TestUpgradeManager;
        TUInt32 GetProtectedSystemFonts(std::set<std::string>& names) override
        {
            names.insert("It's 100%");
            names.insert("Plain");
            return CoreErrorCodes::kSuccess;
        }
    } manager(m_vault);
    AddFaceAt(1, kLocationType_SystemLocal, "It's 100%");
    AddFaceAt(2, kLocationType_SystemLocal, "Plain");
    AddFaceAt(3, kLocationType_SystemUser, "Plain");
    AddFaceAt(4, kLocationType_SystemLocal, "Other");
    ASSERT_EQ(0u, manager.ProtectLocalSystemFonts(m_spDb));
    EXPECT_EQ((std::vector<std::string>{"1", "1", "0", "0"}), Column("SELECT system_font_kind FROM FontFace ORDER BY id"));
}
// Whether a restore may hand a version to the chain: only one of the
// chain's rows whose steps from there on this program all carries.
TEST_F(UpgradeRunTest, ChainTakesOnlyVersionsItCarriesEveryStepFrom)
{
    TestUpgradeManager manager(m_vault);
    manager.m_steps[1008] = [](TestUpgradeManager&, M::TDatabasePtr& db) { return db->SetSchemaVersion(1010); };
    manager.m_steps[1010] = [](TestUpgradeManager&, M::TDatabasePtr& db) { return db->SetSchemaVersion(1011); };
    const struct
    {
        TUInt32 version;
        bool canUpgrade;
    } cases[] = {{1008, true}, {1010, true}, {1007, false}, {57, false}, {1009, false}, {1012, false}, {0, false}};
    for (const auto& c : cases)
        EXPECT_EQ(c.canUpgrade, manager.CanUpgradeFrom(c.version)) << c.version;
    EXPECT_EQ(M::GetChain().size(), 29u);
    EXPECT_EQ(nullptr, M::FindChainStep(1009));
    EXPECT_EQ(std::string("UpgradeTo68"), M::FindChainStep(62)->name);
}

TEST_F(UpgradeRunTest, RestoreRunWorksInItsVaultOnDefensiveTerms)
{
    GOrchidraRestoreUpgradeManager manager((GFileSystemSpec(m_vault)));
    GFileSystemSpec root;
    ASSERT_EQ(0u, manager.GetVaultRoot(root));
    EXPECT_EQ(m_vault, root.GetFullPath());
    EXPECT_EQ(GSqliteDatabase::kOpenMode_Defensive, manager.GetDatabaseOpenMode());
    EXPECT_FALSE(manager.MayReadFontsOutsideVault());
    GFileSystemSpec backup;
    ASSERT_EQ(0u, manager.GetBackupDatabaseFileSpec(GFileSystemSpec(m_strPath), backup));
    EXPECT_EQ(0u, backup.GetFullPath().rfind(m_vault + "/backups/", 0));
}
// A manager with this program's steps, rooted at a test vault.
class RootedUpgradeManager : public GOrchidraDatabaseUpgradeManager
{
public:
    explicit RootedUpgradeManager(const std::string& root) : m_root(root) {}
    TUInt32 GetVaultRoot(GFileSystemSpec& vaultRoot) override
    {
        vaultRoot = m_root;
        return CoreErrorCodes::kSuccess;
    }

private:
    GFileSystemSpec m_root;
};

std::multiset<GOrchidraSchemaObjects::TSchemaObject> FreshSchemaObjects()
{
    GSqliteDatabase fresh(boost::shared_ptr<GSqliteSchemaDef>(new GOrchidraSchemaDef()));
    EXPECT_EQ(0u, fresh.OpenInMemoryDatabase());
    std::multiset<GOrchidraSchemaObjects::TSchemaObject> objects;
    EXPECT_EQ(0u, GOrchidraSchemaObjects::Read(fresh, objects));
    return objects;
}

// The last step ends on this build's schema as a restore compares it: a
// missing index and a changed trigger are this build's again, a stray
// trigger is gone, a table of the same columns is rebuilt with its own text
// and keeps its rows.
TEST_F(UpgradeRunTest, LastStepEndsOnThisBuildsSchema)
{
    Exec("DROP TABLE Settings; CREATE TABLE Settings ( key TEXT NOT NULL, value TEXT NOT NULL );"
         "INSERT INTO Settings VALUES ('kept', 'v');"
         "DROP INDEX FontPreviewActivation_fontface_id_idx;"
         "DROP TRIGGER FontSet_fontCountIncrement_trigger;"
         "CREATE TRIGGER FontSet_fontCountIncrement_trigger AFTER INSERT ON FontFaceSet FOR EACH ROW BEGIN "
         "UPDATE FontSet SET fontCount = fontCount + 2 WHERE FontSet.id = NEW.FontSet_id; END;"
         "CREATE TRIGGER stray AFTER INSERT ON Settings BEGIN SELECT 1; END;");
    AddLibrary(1, kWorkgroupType_LocalPersonal);
    AddSet(1, 1);
    AddFaceAt(1, kLocationType_Vault);
    AddToLibrary(1, 1);
    AddToSet(1, 1);
    Exec("UPDATE FontWorkgroup SET fontCount = 9;");
    ASSERT_EQ(2, Number("SELECT fontCount FROM FontSet WHERE id = 1"));
    SetVersion(1010);
    RootedUpgradeManager manager(m_vault);
    ASSERT_EQ(0u, Run(manager));
    // Counted afresh once.
    EXPECT_EQ(1, Number("SELECT fontCount FROM FontSet WHERE id = 1"));
    EXPECT_EQ(1, Number("SELECT fontCount FROM FontWorkgroup WHERE id = 1"));

    EXPECT_EQ(1011, Version());
    std::multiset<GOrchidraSchemaObjects::TSchemaObject> objects;
    ASSERT_EQ(0u, GOrchidraSchemaObjects::Read(Db(), objects));
    EXPECT_TRUE(objects == FreshSchemaObjects());
    EXPECT_EQ("v", Text("SELECT value FROM Settings WHERE key = 'kept'"));
    EXPECT_EQ("true", Text("SELECT value FROM Settings WHERE key = 'ScanForCorruptFonts'"));
    EXPECT_EQ(5, Count("FontSmartSet WHERE isLocked = 1"));
    AddFaceAt(2, kLocationType_Vault);
    AddToSet(2, 1);
    EXPECT_EQ(2, Number("SELECT fontCount FROM FontSet WHERE id = 1"));
    EXPECT_EQ(1u, Backups().size());
}

TEST_F(UpgradeRunTest, LastStepRefusesATableOfOtherColumns)
{
    Exec("ALTER TABLE AssetFile ADD COLUMN payload TEXT;");
    SetVersion(1010);
    RootedUpgradeManager manager(m_vault);
    EXPECT_EQ(M::kCannotUpgrade, Run(manager));
    EXPECT_EQ(1010, Version());
    EXPECT_EQ(1, Count("pragma_table_info('AssetFile') WHERE name = 'payload'"));
}
// The layers a test chain takes "Sample" through: an id, a number, the
// columns given (TEXT, each rebuilt from the old column of its name unless
// the step gives it a value) and the CHECK and unique index asked for.
struct SSampleLayer
{
    std::vector<std::string> textColumns;
    std::vector<std::string> notNullColumns;
    const char* check;
    const char* uniqueColumn;
    bool textNumber = false;  // "n" as TEXT
};

std::unique_ptr<GSqliteTableDef> SampleLayer(const SSampleLayer& layer)
{
    std::unique_ptr<GSqliteTableDef> def(new GSqlitePrimaryKeyTableDef("Sample"));
    if (layer.textNumber)
        def->AddColumnDef(new GSqliteStringColumnDef("n", GSqliteColumnDef::kNullCriteria_AllowNull,
                                                     GSqliteColumnDef::kUniqueCriteria_NotUnique));
    else
        def->AddColumnDef(new GSqliteIntColumnDef("n", GSqliteColumnDef::kNullCriteria_AllowNull,
                                                  GSqliteColumnDef::kUniqueCriteria_NotUnique));
    for (const std::string& column : layer.textColumns)
        def->AddColumnDef(new GSqliteStringColumnDef(
            column,
            std::count(layer.notNullColumns.begin(), layer.notNullColumns.end(), column) != 0
                ? GSqliteColumnDef::kNullCriteria_NotNull
                : GSqliteColumnDef::kNullCriteria_AllowNull,
            GSqliteColumnDef::kUniqueCriteria_NotUnique));
    if (*layer.check != '\0')
        def->AddCheckConstraint(GSqliteCheckConstraint("sample_constraint", layer.check));
    if (*layer.uniqueColumn != '\0')
        def->AddIndexDef(new GSqliteIndexDef("Sample", layer.uniqueColumn, GSqliteIndexDef::eSortAscending,
                                             GSqliteIndexDef::eUniqueIndex, GSqliteIndexDef::kUseDefaultIndexName));
    return def;
}

class UpgradeRebuildTest : public UpgradeRunTest
{
protected:
    static constexpr int kRows = 200;

    void SetUp() override
    {
        UpgradeRunTest::SetUp();
        Exec("CREATE TABLE Sample ( id INTEGER PRIMARY KEY AUTOINCREMENT, n INTEGER, name TEXT );"
             "WITH RECURSIVE k(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM k WHERE i < " +
             std::to_string(kRows) + ") INSERT INTO Sample (id, n, name) SELECT 2 * i, i, 'name ' || i FROM k;");
        SetVersion(1010);
    }

    // The rows the run's connection has written since it opened.
    static long long Written(M::TDatabasePtr& db) { return QueryNumber(*db, "SELECT total_changes()"); }
};

// Rebuilds of a table with nothing between them copy its rows once, when a
// statement first reads them; the reader sees every rebuild's columns, and
// a rebuild after it starts from what it read.
TEST_F(UpgradeRebuildTest, ConsecutiveRebuildsCopyTheRowsOnceAndAReaderSeesTheLatest)
{
    TestUpgradeManager manager(m_vault);
    long long writtenBeforeRead = -1;
    long long writtenByRead = -1;
    TestRows seen;
    manager.m_steps[1010] = [&](TestUpgradeManager& m, M::TDatabasePtr& db) {
        const long long before = Written(db);
        TUInt32 err = m.ReplaceTable(db, "Sample", *SampleLayer({{"name", "kind"}, {}, "", ""}), {{"kind", "0"}});
        if (err == 0)
            err = m.ReplaceTable(db, "Sample", *SampleLayer({{"name", "kind", "note"}, {}, "", ""}),
                                 {{"note", "it's new"}});
        writtenBeforeRead = Written(db) - before;
        seen = QueryRows(*db, "SELECT id, n, name, kind, typeof(kind), note FROM Sample WHERE id IN (2, 400) "
                              "ORDER BY id");
        writtenByRead = Written(db) - before - writtenBeforeRead;
        if (err == 0)
            err = m.ReplaceTable(db, "Sample", *SampleLayer({{"kind", "note"}, {}, "", ""}), {{"kind", "1"}});
        return err == 0 ? db->SetSchemaVersion(1011) : err;
    };

    ASSERT_EQ(0u, Run(manager));
    // No copy of the rows yet: on its own each rebuild writes every row.
    EXPECT_LT(writtenBeforeRead, kRows);
    EXPECT_EQ(kRows, writtenByRead);
    EXPECT_EQ((TestRows{{"2", "1", "name 1", "0", "text", "it's new"}, {"400", "200", "name 200", "0", "text", "it's new"}}),
              seen);
    EXPECT_EQ((TestRows{{"2", "1", "1", "it's new"}, {"400", "200", "1", "it's new"}}),
              Rows("SELECT id, n, kind, note FROM Sample WHERE id IN (2, 400) ORDER BY id"));
    EXPECT_EQ(kRows, Count("Sample"));
    EXPECT_EQ("id,n,kind,note", Text("SELECT group_concat(name) FROM pragma_table_info('Sample')"));
    EXPECT_EQ(0, Count("sqlite_master WHERE name LIKE 'Sample%' AND name <> 'Sample'"));
    EXPECT_EQ(2 * kRows, Number("SELECT seq FROM sqlite_sequence WHERE name = 'Sample'"));
}

// A row that breaks a constraint of a table the chain passes through fails
// the run as that table's own copy would, though the last table lacks the
// constraint; the file is then as it was.
TEST_F(UpgradeRebuildTest, RowBreakingAPassingTablesConstraintFailsTheRun)
{
    struct SCase
    {
        const char* name;
        const char* damage;
        SSampleLayer passing;
        TUInt32 result;
        // The last table's CHECK, and whether it gives "n" a value of its own.
        const char* lastCheck = "";
        bool lastGivesN = false;
    };
    const SCase cases[] = {
        {"a CHECK the next table drops", "UPDATE Sample SET n = -1 WHERE id = 8;", {{"name"}, {}, "n > 0", ""},
         GSqliteDatabase::kConstraintViolation},
        {"a NOT NULL column the next table drops", "UPDATE Sample SET name = NULL WHERE id = 8;",
         {{"name"}, {"name"}, "", ""}, GSqliteDatabase::kConstraintViolation},
        {"a unique index the next table drops", "UPDATE Sample SET name = 'name 1' WHERE id = 8;",
         {{"name"}, {}, "", "name"}, GSqliteDatabase::kConstraintViolation},
        {"every row keeps them", "", {{"name"}, {"name"}, "n > 0", "name"}, 0},
        {"a CHECK the next table repeats over a value it gives", "UPDATE Sample SET n = -1 WHERE id = 8;",
         {{"name"}, {}, "n > 0", ""}, GSqliteDatabase::kConstraintViolation, "n > 0", true},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        SetUp();
        Exec(c.damage);
        const TestRows before = Rows("SELECT * FROM Sample ORDER BY id");
        TestUpgradeManager manager(m_vault);
        manager.m_steps[1010] = [&](TestUpgradeManager& m, M::TDatabasePtr& db) {
            TUInt32 err = m.ReplaceTable(db, "Sample", *SampleLayer({{"name"}, {}, "", ""}), {});
            if (err == 0)
                err = m.ReplaceTable(db, "Sample", *SampleLayer(c.passing), {});
            if (err == 0)
            {
                std::map<std::string, std::string> given{{"other", ""}};
                if (c.lastGivesN)
                    given["n"] = "5";
                err = m.ReplaceTable(db, "Sample", *SampleLayer({{"other"}, {}, c.lastCheck, ""}), given);
            }
            return err == 0 ? db->SetSchemaVersion(1011) : err;
        };
        EXPECT_EQ(c.result, Run(manager));
        EXPECT_EQ(c.result == 0 ? 1011 : 1010, Version());
        if (c.result != 0)
            EXPECT_EQ(before, Rows("SELECT * FROM Sample ORDER BY id"));
        else
            EXPECT_EQ(kRows, Count("Sample WHERE other = ''"));
    }
}

// What a step saw when it read the rows before the waiting copies ran (in
// whatever scope it opened) and after it made them run.
struct SReadAndCopy
{
    long long writtenByRead = -1;  // rows written while the first read ran
    TestRows read;
    TestRows copied;
};

class UpgradeHeldReadTest : public UpgradeRebuildTest
{
protected:
    typedef std::function<TUInt32(TestUpgradeManager&, M::TDatabasePtr&)> TPrepare;
    typedef std::function<TestRows(TestUpgradeManager&, M::TDatabasePtr&)> TRead;

    // Runs a chain whose step prepares the waiting rebuilds, reads, copies
    // what waits and reads again with readAfter.
    SReadAndCopy ReadBeforeAndAfterCopy(const TPrepare& prepare, const TRead& read, const std::string& readAfter)
    {
        SReadAndCopy result;
        TestUpgradeManager manager(m_vault);
        manager.m_steps[1010] = [&](TestUpgradeManager& m, M::TDatabasePtr& db) {
            TUInt32 err = prepare(m, db);
            const long long before = Written(db);
            result.read = read(m, db);
            result.writtenByRead = Written(db) - before;
            if (err == 0)
                err = m.PendingRebuilds().CopyAll();
            result.copied = QueryRows(*db, readAfter);
            return err == 0 ? db->SetSchemaVersion(1011) : err;
        };
        EXPECT_EQ(0u, Run(manager));
        return result;
    }
};

// A step that only reads a waiting table reads its held rows, as the copy
// would store them, and makes no copy run; where the copy would store other
// values (a column whose affinity changes) the read runs on the copy. Either
// way the reader sees what the copy holds.
TEST_F(UpgradeHeldReadTest, AReadThroughTheHeldRowsSeesWhatTheCopyHolds)
{
    struct SCase
    {
        const char* name;
        SSampleLayer last;
        bool copiesFirst;
    };
    const SCase cases[] = {
        {"columns kept, given and dropped", {{"kind", "note"}, {}, "", ""}, false},
        {"a column whose affinity changes", {{"kind", "note"}, {}, "", "", true}, true},
    };
    const std::string select = "SELECT id, n, typeof(n), kind, typeof(kind), note FROM ";
    const std::string where = " WHERE n IN (1, 200) OR id = 400 ORDER BY id";
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        SetUp();
        const SReadAndCopy seen = ReadBeforeAndAfterCopy(
            [&](TestUpgradeManager& m, M::TDatabasePtr& db) {
                TUInt32 err =
                    m.ReplaceTable(db, "Sample", *SampleLayer({{"name", "kind"}, {}, "", ""}), {{"kind", "7"}});
                return err == 0 ? m.ReplaceTable(db, "Sample", *SampleLayer(c.last), {{"note", "it's new"}}) : err;
            },
            [&](TestUpgradeManager& m, M::TDatabasePtr& db) {
                const GPendingTableRebuilds::GScopedHeldRowsRead held(m.PendingRebuilds(), "Sample");
                return QueryRows(*db, select + held.Source() + where);
            },
            select + "Sample" + where);
        EXPECT_EQ(c.copiesFirst ? kRows : 0, seen.writtenByRead);
        ASSERT_EQ(2u, seen.copied.size());
        EXPECT_EQ("7", seen.copied[0][3]);
        EXPECT_EQ(seen.copied, seen.read);
    }
}

// The names and texts of the triggers are the same whether the waiting
// copies ran or not, so a read of them alone makes none run; a read of the
// id counters still does.
TEST_F(UpgradeHeldReadTest, ATriggerTextReadMakesNoCopyRun)
{
    struct SRead
    {
        const char* sql;
        bool triggerScope;
        bool copies;
    };
    const SRead reads[] = {
        {"SELECT name, sql FROM sqlite_master WHERE type = 'trigger' AND tbl_name = 'Sample'", true, false},
        {"SELECT seq FROM sqlite_sequence WHERE name = 'Sample'", true, true},
        {"SELECT name, sql FROM sqlite_master WHERE type = 'trigger' AND tbl_name = 'Sample'", false, true},
    };
    for (const SRead& r : reads)
    {
        SCOPED_TRACE(std::string(r.sql) + (r.triggerScope ? " (trigger texts)" : ""));
        SetUp();
        const SReadAndCopy seen = ReadBeforeAndAfterCopy(
            [&](TestUpgradeManager& m, M::TDatabasePtr& db) {
                TUInt32 err = m.ReplaceTable(db, "Sample", *SampleLayer({{"name"}, {}, "", ""}), {});
                return err == 0 ? db->ExecNonQuery(
                                      "CREATE TRIGGER sample_touched AFTER UPDATE ON Sample BEGIN SELECT 1; END;")
                                : err;
            },
            [&](TestUpgradeManager& m, M::TDatabasePtr& db) {
                std::unique_ptr<GPendingTableRebuilds::GScopedTriggerTextReads> scope;
                if (r.triggerScope)
                    scope.reset(new GPendingTableRebuilds::GScopedTriggerTextReads(m.PendingRebuilds()));
                return QueryRows(*db, r.sql);
            },
            r.sql);
        EXPECT_EQ(r.copies ? kRows : 0, seen.writtenByRead);
        ASSERT_EQ(1u, seen.copied.size());
        EXPECT_EQ(seen.copied, seen.read);
    }
}

// Dropping another table deletes only its own id counter, so it makes no
// waiting copy run; any other write of the counters still does. Either way
// the counters end as the copies leave them.
TEST_F(UpgradeHeldReadTest, DroppingAnotherTableMakesNoCopyRun)
{
    struct SCase
    {
        const char* sql;
        bool held;
    };
    const SCase cases[] = {
        {"DROP TABLE Other;", true},
        {"DELETE FROM sqlite_sequence WHERE name = 'Other';", false},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.sql);
        SetUp();
        Exec(
            "CREATE TABLE Other ( id INTEGER PRIMARY KEY AUTOINCREMENT, x TEXT ); INSERT INTO Other (x) VALUES ('x');");
        bool held = false;
        TestUpgradeManager manager(m_vault);
        manager.m_steps[1010] = [&](TestUpgradeManager& m, M::TDatabasePtr& db)
        {
            TUInt32 err = m.ReplaceTable(db, "Sample", *SampleLayer({{"name"}, {}, "", ""}), {});
            if (err == 0)
                err = db->ExecNonQuery(c.sql);
            {
                const GPendingTableRebuilds::GScopedTriggerTextReads schemaReads(m.PendingRebuilds());
                held = QueryNumber(*db, "SELECT count(*) FROM sqlite_master WHERE name = 'Sample_upgrade_rows'") == 1;
            }
            return err == 0 ? db->SetSchemaVersion(1011) : err;
        };
        ASSERT_EQ(0u, Run(manager));
        EXPECT_EQ(c.held, held);
        EXPECT_EQ((TestRows{{"Sample", std::to_string(2 * kRows)}}),
                  Rows("SELECT name, seq FROM sqlite_sequence WHERE name IN ('Sample', 'Other')"));
        EXPECT_EQ(kRows, Count("Sample"));
    }
}

// An update of one column between two rebuilds of its table, run either
// through the waiting rebuilds (folded where it can be) or on the copy.
class UpgradeFoldedUpdateTest : public UpgradeRebuildTest
{
protected:
    struct SRun
    {
        TUInt32 result = 0;
        bool heldAfterUpdate = false;  // no copy of Sample ran
    };

    // Sample is rebuilt with "kind" (7 in every row), prepareSql runs, the
    // update runs folded or not, and Sample is rebuilt once more.
    SRun RunUpdate(const GPendingTableRebuilds::SUpdate& update, bool folded, const std::string& prepareSql,
                   bool textNumber = false)
    {
        SRun run;
        TestUpgradeManager manager(m_vault);
        manager.m_steps[1010] = [&](TestUpgradeManager& m, M::TDatabasePtr& db)
        {
            const SSampleLayer layer{{"name", "kind"}, {}, "", "", textNumber};
            TUInt32 err = m.ReplaceTable(db, "Sample", *SampleLayer(layer), {{"kind", "7"}});
            if (err == 0 && !prepareSql.empty())
                err = db->ExecNonQuery(prepareSql);
            if (err == 0)
                err = folded
                          ? m.PendingRebuilds().Update(*db, update)
                          : db->ExecNonQuery("UPDATE " + update.table + " SET " + update.column + " = " + update.value +
                                                 (update.where.empty() ? "" : " WHERE " + update.where) + ";",
                                             update.binds);
            {
                const GPendingTableRebuilds::GScopedTriggerTextReads schemaReads(m.PendingRebuilds());
                run.heldAfterUpdate = QueryNumber(*db,
                                                  "SELECT count(*) FROM sqlite_master WHERE name = "
                                                  "'Sample_upgrade_rows'") == 1;
            }
            if (err == 0)
                err = m.ReplaceTable(db, "Sample", *SampleLayer(layer), {});
            return err == 0 ? db->SetSchemaVersion(1011) : err;
        };
        run.result = Run(manager);
        return run;
    }

    TestRows Stored()
    {
        return Rows("SELECT id, n, typeof(n), name, typeof(name), kind, typeof(kind) FROM Sample ORDER BY id");
    }

    // A parent row for each number of Sample, and the guard of Sample's
    // number into them.
    void MakeParents() { Exec("CREATE TABLE Parent ( id INTEGER PRIMARY KEY ); INSERT INTO Parent SELECT n FROM Sample;"); }
    static GSqliteForeignKeyColumnDef ParentKey()
    {
        return GSqliteForeignKeyColumnDef("n", "Sample", "Parent", "id", GSqliteColumnDef::kNullCriteria_NotNull,
                                          GSqliteColumnDef::kUniqueCriteria_NotUnique);
    }
};

// A folded update leaves the rows, values and types the update on the copy
// leaves, and makes no copy run; a table with an UPDATE trigger that is no
// guard is updated on its copy.
TEST_F(UpgradeFoldedUpdateTest, AFoldedUpdateYieldsWhatTheUpdateOnTheCopyWould)
{
    struct SCase
    {
        const char* name;
        GPendingTableRebuilds::SUpdate update;
        const char* trigger;
        bool folds;
        bool textNumber = false;  // "n" turns TEXT at the first rebuild
    };
    const char* const kTouched = "CREATE TRIGGER sample_touched AFTER UPDATE OF kind ON Sample BEGIN SELECT 1; END;";
    const SCase cases[] = {
        {"a column from another, every row", {"Sample", "name", "'face ' || n", "", {}}, "", true},
        {"another column as it is, every row", {"Sample", "kind", "name", "", {}}, "", true},
        {"another column of other affinity, every row", {"Sample", "name", "n", "", {}}, "", true},
        {"a column turned TEXT into another, every row", {"Sample", "kind", "n", "", {}}, "", true, true},
        {"another column as it is, some rows", {"Sample", "kind", "name", "n > 150", {}}, "", true},
        {"a text number into an INTEGER column", {"Sample", "n", "'10' || n", "n > 150", {}}, "", true},
        {"bound values and a WHERE", {"Sample", "kind", "?1", "n IN ( ?2, ?3 )", {3, 5, 200}}, "", true},
        {"the row's own and another table's values",
         {"Sample", "kind", "COALESCE((SELECT label FROM Label WHERE Label.id = Sample.id), kind)", "", {}},
         "CREATE TABLE Label ( id INTEGER PRIMARY KEY, label TEXT ); INSERT INTO Label VALUES (4, 'four'), (6, NULL);",
         true},
        {"a step's text value compared to a number", {"Sample", "name", "'seven'", "kind = 7", {}}, "", true},
        {"a column turned TEXT compared to bound numbers",
         {"Sample", "name", "typeof(n) || n", "n IN ( ?1, ?2 )", {4, 150}},
         "",
         true,
         true},
        {"a table with an UPDATE trigger that is no guard", {"Sample", "name", "upper(name)", "", {}}, kTouched, false},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        SetUp();
        const SRun unfolded = RunUpdate(c.update, false, c.trigger, c.textNumber);
        ASSERT_EQ(0u, unfolded.result);
        const TestRows expected = Stored();
        SetUp();
        const SRun folded = RunUpdate(c.update, true, c.trigger, c.textNumber);
        ASSERT_EQ(0u, folded.result);
        EXPECT_EQ(expected, Stored());
        EXPECT_FALSE(unfolded.heldAfterUpdate);
        EXPECT_EQ(c.folds, folded.heldAfterUpdate);
        EXPECT_EQ(0, Count("sqlite_master WHERE name LIKE 'Sample%' AND name <> 'Sample'"));
    }
}

// Each guard of the table (a BEFORE UPDATE trigger refusing a row whose key
// has no parent row) holds the rows a folded update selects to their
// parents, as it would on the copy: a refused row, NULL key included, fails
// the run with the trigger's code and leaves the file as it was; a row the
// update does not select is not asked.
TEST_F(UpgradeFoldedUpdateTest, AGuardRefusesARowWithoutParentAsItWouldOnTheCopy)
{
    struct SCase
    {
        const char* name;
        const char* damage;
        const char* where;
        TUInt32 result;
    };
    const SCase cases[] = {
        {"every row has its parent", "", "", 0},
        {"a key without parent", "DELETE FROM Parent WHERE id = 17;", "", GSqliteDatabase::kConstraintViolation},
        {"a NULL key", "UPDATE Sample SET n = NULL WHERE id = 8;", "", GSqliteDatabase::kConstraintViolation},
        {"a key without parent in a row not updated", "DELETE FROM Parent WHERE id = 17;", "n <> 17", 0},
    };
    const GSqliteForeignKeyColumnDef key = ParentKey();
    for (const SCase& c : cases)
    {
        for (const bool folded : {false, true})
        {
            SCOPED_TRACE(std::string(c.name) + (folded ? " (folded)" : " (on the copy)"));
            SetUp();
            MakeParents();
            Exec(c.damage);
            const TestRows before = Rows("SELECT * FROM Sample ORDER BY id");
            const SRun run = RunUpdate({"Sample", "name", "'face ' || n", c.where, {}}, folded, key.GetTriggerSql());
            EXPECT_EQ(c.result, run.result);
            if (c.result == 0)
            {
                EXPECT_EQ("face 1", Text("SELECT name FROM Sample WHERE id = 2"));
                EXPECT_EQ(folded, run.heldAfterUpdate);
                continue;
            }
            EXPECT_EQ(1010, Version());
            EXPECT_EQ(before, Rows("SELECT * FROM Sample ORDER BY id"));
            EXPECT_EQ(0, Count("sqlite_master WHERE name LIKE 'Sample%' AND name <> 'Sample'"));
        }
    }
}

// Two folded updates of every row with a statement between them: the
// second's guards see what the statement did to the keys' parents, as they
// would on the copy, though the first already held every row to them. A
// refused row fails the run with the trigger's code and leaves the file as
// it was.
TEST_F(UpgradeFoldedUpdateTest, AGuardAskedAgainSeesWhatChangedSinceItLastPassed)
{
    struct SCase
    {
        const char* name;
        const char* between;
        TUInt32 result;
    };
    const SCase cases[] = {
        {"nothing", "", 0},
        {"a parent added", "INSERT INTO Parent VALUES (5000);", 0},
        {"a parent deleted", "DELETE FROM Parent WHERE id = 17;", GSqliteDatabase::kConstraintViolation},
        {"a parent's key changed", "UPDATE Parent SET id = 5000 WHERE id = 17;", GSqliteDatabase::kConstraintViolation},
        {"the parents made anew, empty",
         "DROP TABLE Parent; CREATE TABLE Parent ( id INTEGER PRIMARY KEY );",
         GSqliteDatabase::kConstraintViolation},
        {"the parents emptied by a trigger of another table",
         "CREATE TABLE Purge ( id INTEGER ); CREATE TRIGGER purge_parents AFTER INSERT ON Purge BEGIN DELETE FROM "
         "Parent; END; INSERT INTO Purge VALUES (1);",
         GSqliteDatabase::kConstraintViolation},
        {"the parent table rebuilt, its rows kept", "rebuild Parent", 0},
    };
    const GSqliteForeignKeyColumnDef key = ParentKey();
    for (const SCase& c : cases)
    {
        for (const bool folded : {false, true})
        {
            SCOPED_TRACE(std::string(c.name) + (folded ? " (folded)" : " (on the copy)"));
            SetUp();
            MakeParents();
            const TestRows before = Rows("SELECT * FROM Sample ORDER BY id");
            const std::string triggers = key.GetTriggerSql();
            TestUpgradeManager manager(m_vault);
            manager.m_steps[1010] = [&](TestUpgradeManager& m, M::TDatabasePtr& db)
            {
                const SSampleLayer layer{{"name", "kind"}, {}, "", "", false};
                const auto update = [&](const GPendingTableRebuilds::SUpdate& u)
                {
                    return folded ? m.PendingRebuilds().Update(*db, u)
                                  : db->ExecNonQuery("UPDATE " + u.table + " SET " + u.column + " = " + u.value + ";");
                };
                TUInt32 err = m.ReplaceTable(db, "Sample", *SampleLayer(layer), {{"kind", "7"}});
                if (err == 0)
                    err = db->ExecNonQuery(triggers);
                if (err == 0)
                    err = update({"Sample", "name", "'face ' || n", "", {}});
                if (err == 0 && std::string(c.between) == "rebuild Parent")
                {
                    GSqlitePrimaryKeyTableDef parent("Parent");
                    err = m.ReplaceTable(db, "Parent", parent, {});
                }
                else if (err == 0 && *c.between != '\0')
                    err = db->ExecNonQuery(c.between);
                if (err == 0)
                    err = update({"Sample", "kind", "n + 1", "", {}});
                if (err == 0)
                    err = m.ReplaceTable(db, "Sample", *SampleLayer(layer), {});
                return err == 0 ? db->SetSchemaVersion(1011) : err;
            };
            EXPECT_EQ(c.result, Run(manager));
            if (c.result == 0)
            {
                EXPECT_EQ("face 1", Text("SELECT name FROM Sample WHERE id = 2"));
                EXPECT_EQ(2, Number("SELECT kind FROM Sample WHERE id = 2"));
                continue;
            }
            EXPECT_EQ(1010, Version());
            EXPECT_EQ(before, Rows("SELECT * FROM Sample ORDER BY id"));
            EXPECT_EQ(0, Count("sqlite_master WHERE name LIKE 'Sample%' AND name <> 'Sample'"));
        }
    }
}
}  // namespace

namespace
{
// Links into Sample's rows, and into Other's (ids 1 to 400), guarded as the
// chain's link tables are: for each key a BEFORE INSERT and a BEFORE UPDATE
// trigger refuse a link whose key has no row in its table. A key may be
// NULL as far as the table goes, so only a guard refuses one.
class UpgradeGuardedLinkTest : public UpgradeRebuildTest
{
protected:
    typedef std::function<TUInt32(TestUpgradeManager&, M::TDatabasePtr&)> TStatement;
    struct SRun
    {
        TUInt32 result = 0;
        bool heldAfter = false;  // Sample's rows still waited after the statement
    };

    void SetUp() override
    {
        UpgradeRebuildTest::SetUp();
        Exec("UPDATE Sample SET n = id;");
    }

    // Link with a key column of keyType, its rows (one per Sample row) when
    // filled, damage run before the guards exist, and another trigger.
    void MakeLink(const std::string& keyType, bool filled, const std::string& damage, const std::string& trigger)
    {
        Exec("CREATE TABLE Other ( id INTEGER PRIMARY KEY ); WITH RECURSIVE k(i) AS (SELECT 1 UNION ALL SELECT i + 1 "
             "FROM k WHERE i < 400) INSERT INTO Other SELECT i FROM k;"
             "CREATE TABLE Link ( id INTEGER PRIMARY KEY, Sample_id " +
             keyType + ", Other_id INTEGER, note TEXT );");
        if (filled)
            Exec("INSERT INTO Link ( Sample_id, Other_id, note ) SELECT id, 1, name FROM Sample;");
        Exec(damage);
        for (const char* parent : {"Sample", "Other"})
        {
            const GSqliteForeignKeyColumnDef key(std::string(parent) + "_id", "Link", parent, "id",
                                                 GSqliteColumnDef::kNullCriteria_NotNull,
                                                 GSqliteColumnDef::kUniqueCriteria_NotUnique);
            Exec(key.GetTriggerSql());
        }
        Exec(trigger);
    }

    // Sample is rebuilt (its rows wait), and Link too where linkWaits; then
    // the statement runs.
    SRun RunStatement(const TStatement& statement, bool linkWaits = false)
    {
        SRun run;
        TestUpgradeManager manager(m_vault);
        manager.m_steps[1010] = [&](TestUpgradeManager& m, M::TDatabasePtr& db)
        {
            TUInt32 err = m.ReplaceTable(db, "Sample", *SampleLayer({{"name"}, {}, "", ""}), {});
            if (err == 0 && linkWaits)
            {
                GSqlitePrimaryKeyTableDef link("Link");
                for (const char* key : {"Sample_id", "Other_id"})
                    link.AddColumnDef(new GSqliteIntColumnDef(key, GSqliteColumnDef::kNullCriteria_AllowNull,
                                                              GSqliteColumnDef::kUniqueCriteria_NotUnique));
                link.AddColumnDef(new GSqliteStringColumnDef("note", GSqliteColumnDef::kNullCriteria_AllowNull,
                                                             GSqliteColumnDef::kUniqueCriteria_NotUnique));
                err = m.ReplaceTable(db, "Link", link, {});
            }
            if (err == 0)
                err = statement(m, db);
            {
                const GPendingTableRebuilds::GScopedTriggerTextReads schemaReads(m.PendingRebuilds());
                run.heldAfter =
                    QueryNumber(*db, "SELECT count(*) FROM sqlite_master WHERE name = 'Sample_upgrade_rows'") == 1;
            }
            return err == 0 ? db->SetSchemaVersion(1011) : err;
        };
        run.result = Run(manager);
        return run;
    }

    TestRows Links() { return Rows("SELECT id, Sample_id, typeof(Sample_id), Other_id, note FROM Link ORDER BY id"); }

    // Whether the guards are in place after the run: each refuses a link to
    // no row.
    bool GuardsRefuseAKeyWithoutRow()
    {
        return Db().ExecNonQuery("INSERT INTO Link ( Sample_id ) VALUES ( 3 );") ==
                   GSqliteDatabase::kConstraintViolation &&
               (Count("Link") == 0 || Db().ExecNonQuery("UPDATE Link SET Sample_id = 3;") ==
                                          GSqliteDatabase::kConstraintViolation);
    }
};

// Links filled from the waiting rows of Sample, whose guards read Sample:
// past the guards the insert leaves the rows and types the guarded insert
// leaves and makes no copy run; a key the guards refuse fails the run with
// their code and leaves the file as it was; a link that would convert the
// key, or has another INSERT trigger, takes the guarded insert.
TEST_F(UpgradeGuardedLinkTest, AnInsertPastItsGuardsYieldsWhatTheGuardedInsertWould)
{
    struct SCase
    {
        const char* name;
        const char* damage;
        const char* keyType;
        const char* trigger;
        TUInt32 result;
        bool passes;
    };
    const SCase cases[] = {
        {"every key has its row", "", "INTEGER", "", 0, true},
        {"a key without its row", "UPDATE Sample SET n = 3 WHERE id = 8;", "INTEGER", "",
         GSqliteDatabase::kConstraintViolation, true},
        {"a NULL key", "UPDATE Sample SET n = NULL WHERE id = 8;", "INTEGER", "",
         GSqliteDatabase::kConstraintViolation, true},
        {"a key only the second guard refuses", "DELETE FROM Other WHERE id = 8;", "INTEGER", "",
         GSqliteDatabase::kConstraintViolation, true},
        {"a key the link stores as text", "", "TEXT", "", 0, false},
        {"a link with another INSERT trigger", "UPDATE Sample SET n = 3 WHERE id = 8;", "INTEGER",
         "CREATE TRIGGER link_added AFTER INSERT ON Link BEGIN SELECT 1; END;",
         GSqliteDatabase::kConstraintViolation, false},
    };
    const GPendingTableRebuilds::SInsert insert = {
        "Link", "Sample", {{"Sample_id", "n", true}, {"Other_id", "id", true}, {"note", "name", true}}};
    for (const SCase& c : cases)
    {
        SRun runs[2];
        TestRows links[2];
        for (const bool pastGuards : {false, true})
        {
            SCOPED_TRACE(std::string(c.name) + (pastGuards ? " (past the guards)" : " (guarded)"));
            SetUp();
            MakeLink(c.keyType, false, c.damage, c.trigger);
            const TestRows before = Rows("SELECT * FROM Sample ORDER BY id");
            runs[pastGuards] = RunStatement(
                [&](TestUpgradeManager& m, M::TDatabasePtr& db)
                {
                    return pastGuards ? m.PendingRebuilds().Insert(*db, insert)
                                      : db->ExecNonQuery("INSERT INTO Link ( Sample_id, Other_id, note ) SELECT n, id, name FROM Sample;");
                });
            links[pastGuards] = Links();
            EXPECT_EQ(c.result, runs[pastGuards].result);
            EXPECT_EQ(c.result == 0 ? 1011 : 1010, Version());
            EXPECT_EQ(c.result == 0 ? kRows : 0, Count("Link"));
            if (c.result != 0)
            {
                EXPECT_EQ(before, Rows("SELECT * FROM Sample ORDER BY id"));
            }
            EXPECT_TRUE(GuardsRefuseAKeyWithoutRow());
        }
        SCOPED_TRACE(c.name);
        EXPECT_EQ(links[0], links[1]);
        EXPECT_FALSE(runs[0].heldAfter);
        EXPECT_EQ(c.passes, runs[1].heldAfter);
    }
}

// An update of links whose guards read the waiting rows of Sample, with
// Link's own rows waiting (folded) or not: it leaves what the guarded update
// leaves and makes no copy of Sample run; a selected key the guards refuse
// fails the run with their code and leaves the file as it was, one not
// selected is not asked; an update of the key itself takes the guards.
TEST_F(UpgradeGuardedLinkTest, AnUpdatePastItsGuardsYieldsWhatTheGuardedUpdateWould)
{
    struct SCase
    {
        const char* name;
        const char* damage;
        GPendingTableRebuilds::SUpdate update;
        TUInt32 result;
        bool passes;
    };
    const char* const kOrphan = "UPDATE Link SET Sample_id = 3 WHERE id = 5;";
    const SCase cases[] = {
        {"every key has its row", "", {"Link", "note", "'to ' || Sample_id", "", {}}, 0, true},
        {"a key without its row", kOrphan, {"Link", "note", "?1", "", {"x"}}, GSqliteDatabase::kConstraintViolation,
         true},
        {"a NULL key", "UPDATE Link SET Sample_id = NULL WHERE id = 5;", {"Link", "note", "?1", "", {"x"}},
         GSqliteDatabase::kConstraintViolation, true},
        {"a key only the second guard refuses", "UPDATE Link SET Other_id = 999 WHERE id = 5;",
         {"Link", "note", "?1", "", {"x"}}, GSqliteDatabase::kConstraintViolation, true},
        {"a key without its row in a row not updated", kOrphan, {"Link", "note", "?1", "id <> ?2", {"x", 5}}, 0, true},
        {"the key itself", "", {"Link", "Sample_id", "Sample_id + 0", "id < 10", {}}, 0, false},
    };
    for (const SCase& c : cases)
    {
        for (const bool linkWaits : {false, true})
        {
            SRun runs[2];
            TestRows links[2];
            for (const bool pastGuards : {false, true})
            {
                SCOPED_TRACE(std::string(c.name) + (linkWaits ? ", Link waiting" : "") +
                             (pastGuards ? " (past the guards)" : " (guarded)"));
                SetUp();
                MakeLink("INTEGER", true, c.damage, "");
                const TestRows before = Links();
                runs[pastGuards] = RunStatement(
                    [&](TestUpgradeManager& m, M::TDatabasePtr& db)
                    {
                        const GPendingTableRebuilds::SUpdate& u = c.update;
                        return pastGuards ? m.PendingRebuilds().Update(*db, u)
                                          : db->ExecNonQuery("UPDATE " + u.table + " SET " + u.column + " = " +
                                                                 u.value + (u.where.empty() ? "" : " WHERE " + u.where) +
                                                                 ";",
                                                             u.binds);
                    },
                    linkWaits);
                links[pastGuards] = Links();
                EXPECT_EQ(c.result, runs[pastGuards].result);
                EXPECT_EQ(c.result == 0 ? 1011 : 1010, Version());
                if (c.result != 0)
                {
                    EXPECT_EQ(before, Links());
                }
                EXPECT_TRUE(GuardsRefuseAKeyWithoutRow());
            }
            SCOPED_TRACE(std::string(c.name) + (linkWaits ? ", Link waiting" : ""));
            EXPECT_EQ(links[0], links[1]);
            EXPECT_FALSE(runs[0].heldAfter);
            EXPECT_EQ(c.passes, runs[1].heldAfter);
        }
    }
}
}  // namespace

namespace
{
// The rescan of display names in a chain whose face rows wait for their
// copy, reading and writing them through the waiting rebuilds or through
// the table: the same names found, the same rows and types left, and no
// copy of the faces run; a face whose new name a guard refuses fails the
// run with the guard's code either way and leaves the file as it was.
TEST_F(UpgradeRunTest, DisplayNamesRescannedThroughWaitingFaceRowsAreThoseOfTheCopy)
{
    const auto named = [](const std::string& fullName, const std::string& postScriptName)
    {
        return SfWithNameTexts(SfReadFile(SfDejaVuFolder() + "DejaVuSans.ttf"),
                               {{4, std::u32string(fullName.begin(), fullName.end())},
                                {6, std::u32string(postScriptName.begin(), postScriptName.end())}});
    };
    struct SCase
    {
        const char* name;
        bool orphanFace;  // face 2 of a family no row has
        TUInt32 result;
    };
    const SCase cases[] = {
        {"every face keeps its parents", false, 0},
        {"a renamed face a guard refuses", true, GSqliteDatabase::kConstraintViolation},
    };
    for (const SCase& c : cases)
    {
        TestRows faces[2];
        std::vector<std::string> found[2];
        bool held[2] = {};
        for (const bool throughRebuilds : {false, true})
        {
            SCOPED_TRACE(std::string(c.name) + (throughRebuilds ? " (through the rebuilds)" : " (on the copy)"));
            SetUp();
            SfWriteFile(m_vault + "/a.ttf", named("New A", "PSA"));
            SfWriteFile(m_vault + "/b.ttf", named("New B", "PSB"));
            int face = 0;
            for (const char* file : {"a.ttf", "b.ttf", "none.ttf"})
            {
                ++face;
                AddFaceAt(face, kLocationType_Vault, face == 1 ? "PSA" : face == 2 ? "PSB" : "PSC");
                AddAssetFile(face, file);
                LinkFile(face, face);
            }
            if (c.orphanFace)
            {
                const TestRows guard = Rows("SELECT name, sql FROM sqlite_master WHERE type = 'trigger' AND name "
                                            "LIKE 'fkc\\_FontFace\\_family\\_id\\_update\\_%' ESCAPE '\\'");
                ASSERT_EQ(1u, guard.size());
                Exec("DROP TRIGGER " + guard[0][0] + "; UPDATE FontFace SET family_id = 999 WHERE id = 2; " +
                     guard[0][1] + ";");
            }
            SetVersion(1010);
            const TestRows before = Rows("SELECT * FROM FontFace ORDER BY id");
            TestUpgradeManager manager(m_vault);
            manager.m_steps[1010] = [&](TestUpgradeManager& m, M::TDatabasePtr& db)
            {
                GFontFaceTableDef faceDef;
                TUInt32 err = m.ReplaceTable(db, GFontFaceTableDef::GetTableName(), faceDef, {});
                GFontFaceTableDisplayNameUpdater updater(db, nullptr, GFileSystemSpec(m_vault), true);
                if (throughRebuilds)
                    updater.SetPendingRebuilds(m.PendingRebuilds());
                std::vector<TUInt32> ids;
                if (err == 0)
                    err = updater.ScanFontsForNewDisplayNames(ids, found[throughRebuilds]);
                if (err == 0)
                    err = updater.UpdateDatabaseWithNewDisplayNames(ids, found[throughRebuilds]);
                {
                    const GPendingTableRebuilds::GScopedTriggerTextReads schemaReads(m.PendingRebuilds());
                    held[throughRebuilds] =
                        QueryNumber(*db, "SELECT count(*) FROM sqlite_master WHERE name = 'FontFace_upgrade_rows'") == 1;
                }
                return err == 0 ? db->SetSchemaVersion(1011) : err;
            };
            EXPECT_EQ(c.result, Run(manager));
            faces[throughRebuilds] = Rows("SELECT id, display_name, typeof(display_name) FROM FontFace ORDER BY id");
            if (c.result != 0)
            {
                EXPECT_EQ(1010, Version());
                EXPECT_EQ(before, Rows("SELECT * FROM FontFace ORDER BY id"));
            }
        }
        SCOPED_TRACE(c.name);
        EXPECT_EQ((std::vector<std::string>{"New A", "New B"}), found[1]);
        EXPECT_EQ(found[0], found[1]);
        EXPECT_EQ(faces[0], faces[1]);
        EXPECT_FALSE(held[0]);
        EXPECT_TRUE(held[1]);
        const char* const second = c.result == 0 ? "New B" : "Face";
        EXPECT_EQ((TestRows{{"1", c.result == 0 ? "New A" : "Face", "text"}, {"2", second, "text"}, {"3", "Face", "text"}}),
                  faces[1]);
    }
}
}  // namespace
