/*
 * Runs library start-up against real files and checks which vault and database it settles on, what
 * it refuses and with which code. Most tests follow one cycle: prepare configuration or files,
 * call Initialize, inspect the result, then call ReleaseDatabase before touching the database file
 * or starting again. The release matters because a second Initialize without it keeps the first
 * one's state. The connection manager is asked separately whether a database is registered, which
 * tells a refusal before registration from a later one.
 */
#include "GOrchidraSdk.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <fstream>
#include <vector>

#include <boost/make_shared.hpp>

#include "CoreErrorCodes.h"
#include "GFileSystem.h"
#include "GOrchidraDatabaseUpgradeManager.h"
#include "GOrchidraFacade.h"
#include "GOrchidraPreferences.h"
#include "GOrchidraSchemaDef.h"
#include "GSqliteDatabase.h"
#include "GSqliteDatabaseConnMgr.h"

// Every test runs in a process of its own with its own home, so each starts
// with an uninitialised library and no vault.
namespace
{
typedef GOrchidraConfig C;

// Leaves the product mode set as a side effect. The mode has to come first, because the
// configuration file's location is asked for without naming a mode. An existing file is replaced,
// so an empty text gives an empty configuration.
void WriteConfig(C::EProductMode mode, const std::string& text)
{
    ASSERT_EQ(0u, C::SetProductMode(mode, true));
    GFileSystemSpec file;
    ASSERT_EQ(0u, C::GetConfigFileSpec(file));
    GFileSystemSpec folder(file);
    folder.RemoveLastPathComponent();
    (void)GFileSystem::OSCreateDirectory(folder, true);
    std::ofstream out(file.GetFullPath(), std::ios::binary | std::ios::trunc);
    out << text;
}

// Asks for the path anew on each call, so the answer follows a relocated vault; a test that needs
// the earlier place must keep a copy. It uses EXPECT because the fatal ASSERT macros cannot be
// used in a function that returns a value.
GFileSystemSpec VaultFolder()
{
    GFileSystemSpec vault;
    EXPECT_EQ(0u, GOrchidraFacade::GetFontVaultPath(vault));
    return vault;
}

// Both the folder and the file name are those of the current product mode, so set the mode before
// calling this.
GFileSystemSpec DatabaseFile()
{
    GFileSystemSpec database = VaultFolder();
    database.AppendPathComponent(C::GetDatabaseFileName());
    return database;
}

// Reads the version through a database object of its own, so it works whether or not the library
// has a database registered.
TUInt32 SchemaVersionOf(const GFileSystemSpec& file)
{
    GSqliteDatabase database;
    EXPECT_EQ(0u, database.Open(file, false));
    TUInt32 version = 0;
    EXPECT_EQ(0u, database.GetSchemaVersion(version));
    return version;
}

// Changes the stored version number and nothing else; the tables stay as they were. The tests call
// it after ReleaseDatabase, so that the library does not hold the file meanwhile.
void SetSchemaVersionOf(const GFileSystemSpec& file, TUInt32 version)
{
    GSqliteDatabase database;
    ASSERT_EQ(0u, database.Open(file, false));
    ASSERT_EQ(0u, database.SetSchemaVersion(version));
}

TUInt32 Initialize(C::EProductMode mode, GOrchidraSdk::EDatabaseUpgrade upgrade = GOrchidraSdk::kDatabaseUpgrade_None,
                   GOrchidraSdk::ESDKHostType host = GOrchidraSdk::kSDKHostType_Generic, TUInt32 hostVersion = 0)
{
    return GOrchidraSdk::Initialize(mode, upgrade, true, host, hostVersion);
}

// Tells the states apart by result code: 0 when a connection can be had, kDatabaseNotSet when no
// database is registered, or the reason why opening failed.
TUInt32 ConnectionResult()
{
    boost::shared_ptr<GSqliteDatabase> db;
    return GSqliteDatabaseConnMgr::GetSharedInstance().GetDatabaseConnection(db, true, true);
}

// The administrator's override file beside the preferences, whose folder is made.
GFileSystemSpec OverrideFile(GFileSystemSpec& prefsFolder)
{
    GFileSystemSpec prefsFile;
    EXPECT_EQ(0u, GOrchidraPreferences::GetSharedInstance().GetKeyValueDatabaseFileSpec(prefsFile));
    // Hands the preferences folder back through the parameter, so a test can build further paths
    // next to the override file.
    prefsFolder = prefsFile;
    prefsFolder.RemoveLastPathComponent();
    (void)GFileSystem::OSCreateDirectory(prefsFolder, true);
    GFileSystemSpec overrideFile(prefsFolder);
    return overrideFile.AppendPathComponent("com.corvanta.TressoryLumera.lumeravaultpath.txt");
}

// Has both address and port, as the thin client needs; leaving out the port is an error of its
// own, tested further down.
const char* const kServerConfig = "server.address = fonts.example.com\nserver.port = 8443\n";

struct SModeCase
{
    C::EProductMode mode;
    const char* config;
};
}  // namespace

TEST(GOrchidraSdkTest, EachModeOpensItsDatabaseAtTheCurrentSchema)
{
    const SModeCase cases[] = {
        {C::eStandalone, ""}, {C::eClientServer, ""}, {C::eTest, ""}, {C::eThinClient, kServerConfig}};
    for (const SModeCase& c : cases)
    {
        SCOPED_TRACE(C::ProductModeToString(c.mode));
        WriteConfig(c.mode, c.config);
        ASSERT_EQ(0u, Initialize(c.mode));
        EXPECT_TRUE(GFileSystem::OSDoesFileExist(DatabaseFile()));
        EXPECT_EQ(1011u, SchemaVersionOf(DatabaseFile()));
        EXPECT_EQ(0u, ConnectionResult());
        EXPECT_TRUE(GOrchidraFacade::IsValidFontVaultAtPath(VaultFolder()));
        // Without this release the next round's Initialize would succeed but keep the previous
        // mode, and the checks would look at the wrong database.
        ASSERT_EQ(0u, GOrchidraSdk::ReleaseDatabase());
        EXPECT_EQ(GSqliteDatabaseConnMgr::kDatabaseNotSet, ConnectionResult());
    }
}

// A repeated Initialize reports success yet ignores its arguments: after 3 and then 9 as host
// version, 3 is still in force. Callers cannot tell from the result that their mode was not taken.
TEST(GOrchidraSdkTest, SecondInitializeKeepsModeAndHostUntilReleased)
{
    ASSERT_EQ(0u,
              Initialize(C::eStandalone, GOrchidraSdk::kDatabaseUpgrade_None, GOrchidraSdk::kSDKHostType_Quillo, 3));
    EXPECT_EQ(
        0u, Initialize(C::eClientServer, GOrchidraSdk::kDatabaseUpgrade_None, GOrchidraSdk::kSDKHostType_InDesign, 9));
    C::EProductMode mode = C::eUnknown;
    ASSERT_EQ(0u, C::GetProductMode(mode));
    EXPECT_EQ(C::eStandalone, mode);
    EXPECT_EQ(GOrchidraSdk::kSDKHostType_Quillo, GOrchidraSdk::GetSDKHostType());
    EXPECT_EQ(3u, GOrchidraSdk::GetHostMajorVersion());

    // Released, the database is registered and opened again.
    ASSERT_EQ(0u, GOrchidraSdk::ReleaseDatabase());
    EXPECT_EQ(GSqliteDatabaseConnMgr::kDatabaseNotSet, ConnectionResult());
    ASSERT_EQ(0u, Initialize(C::eStandalone));
    EXPECT_EQ(0u, ConnectionResult());
}

TEST(GOrchidraSdkTest, StandaloneRefusesAnotherSchemaBeforeRegistering)
{
    ASSERT_EQ(0u, Initialize(C::eStandalone));
    ASSERT_EQ(0u, GOrchidraSdk::ReleaseDatabase());
    // The current schema is 1011, so 1008 stands for a database of another version.
    SetSchemaVersionOf(DatabaseFile(), 1008);

    EXPECT_EQ(GSqliteDatabaseConnMgr::kSchemaVersionMismatch, Initialize(C::eStandalone));
    // Shows that standalone start-up compares the version before it registers the database:
    // nothing is left for the connection manager to open.
    EXPECT_EQ(GSqliteDatabaseConnMgr::kDatabaseNotSet, ConnectionResult());
}

TEST(GOrchidraSdkTest, OtherModesRefuseAnotherSchemaAtTheConnection)
{
    ASSERT_EQ(0u, Initialize(C::eClientServer));
    ASSERT_EQ(0u, GOrchidraSdk::ReleaseDatabase());
    SetSchemaVersionOf(DatabaseFile(), 1008);
    // The code is the same as in standalone mode, so a caller need not know at which stage the
    // mismatch was found.
    EXPECT_EQ(GSqliteDatabaseConnMgr::kSchemaVersionMismatch, Initialize(C::eClientServer));
}

// Asked to, start-up upgrades an older database before it opens it: a
// version the chain ends from is upgraded (its backup kept in the vault), one
// older than the oldest the chain carries and one without a step are refused
// after their backup, their version untouched.
TEST(GOrchidraSdkTest, StartUpUpgradesAnOlderDatabaseWhenAsked)
{
    const struct
    {
        TUInt32 version;
        TUInt32 result;
        TUInt32 versionAfter;
        size_t backups;
    } cases[] = {
        {1010, 0, 1011, 1},
        {56, GOrchidraDatabaseUpgradeManager::kCannotUpgrade, 56, 1},
        {1009, GOrchidraDatabaseUpgradeManager::kCannotUpgrade, 1009, 1},
    };
    ASSERT_EQ(0u, Initialize(C::eClientServer));
    ASSERT_EQ(0u, GOrchidraSdk::ReleaseDatabase());
    GFileSystemSpec backups = VaultFolder();
    backups.AppendPathComponent("backups");
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.version);
        // Clears the backups of the previous case, so that the count below belongs to this case
        // alone.
        if (GFileSystem::OSDoesDirectoryExist(backups))
        {
            ASSERT_EQ(0u, GFileSystem::OSDeleteDirectory(backups, true));
        }
        SetSchemaVersionOf(DatabaseFile(), c.version);
        EXPECT_EQ(c.result, Initialize(C::eClientServer, GOrchidraSdk::kDatabaseUpgrade_Upgrade));
        EXPECT_EQ(c.versionAfter, SchemaVersionOf(DatabaseFile()));
        std::vector<GFileSystemSpec> files;
        // The folder may be absent when no backup was made; the list then stays empty and counts
        // as 0.
        if (GFileSystem::OSDoesDirectoryExist(backups))
        {
            ASSERT_EQ(0u, GFileSystem::GetFolderContents(backups, false, files));
        }
        EXPECT_EQ(c.backups, files.size());
        // ReleaseDatabase succeeds after a refused Initialize as well, so the loop can treat all
        // cases alike.
        ASSERT_EQ(0u, GOrchidraSdk::ReleaseDatabase());
        SetSchemaVersionOf(DatabaseFile(), 1011);
    }
}

// Puts a plain file where the vault folder belongs. Start-up must refuse it and leave it in place,
// not replace it with a new vault.
TEST(GOrchidraSdkTest, StandaloneRefusesWhatIsNotAVault)
{
    WriteConfig(C::eStandalone, "");
    GFileSystemSpec vault;
    ASSERT_EQ(0u, C::GetDefaultVaultDirectory(vault));
    GFileSystemSpec parent(vault);
    parent.RemoveLastPathComponent();
    // Creates just the parent, because the vault's own path has to stay free for the file.
    ASSERT_EQ(0u, GFileSystem::OSCreateDirectory(parent, true));
    {
        std::ofstream out(vault.GetFullPath());
        out << "not a vault";
    }
    EXPECT_EQ(GOrchidraSdk::kInvalidVault, Initialize(C::eStandalone));
    EXPECT_TRUE(GFileSystem::OSDoesFileExist(vault));
}

TEST(GOrchidraSdkTest, ThinClientWithoutPortFailsBeforeRegistering)
{
    WriteConfig(C::eThinClient, "server.address = fonts.example.com\n");
    EXPECT_EQ(GOrchidraSdk::kConfigFileInfoMissing, Initialize(C::eThinClient));
    EXPECT_EQ(GSqliteDatabaseConnMgr::kDatabaseNotSet, ConnectionResult());
    // The missing port is noticed early enough that no database file is created.
    EXPECT_FALSE(GFileSystem::OSDoesFileExist(DatabaseFile()));
}

TEST(GOrchidraSdkTest, OverrideFileRelocatesTheVaultOnce)
{
    ASSERT_EQ(0u, C::SetProductMode(C::eStandalone, true));
    GFileSystemSpec prefsFolder;
    const GFileSystemSpec overrideFile = OverrideFile(prefsFolder);

    GFileSystemSpec team(prefsFolder);
    team.AppendPathComponent("Vaults/Team");
    {
        std::ofstream out(overrideFile.GetFullPath());
        // The padding is deliberate: surrounding blanks, the line end and the trailing slash are
        // stripped, then the vault extension is added. A line holding "  /p/Vaults/Team/  " leads
        // to the vault "/p/Vaults/Team.lumeravault".
        out << "  " << team.GetFullPath() << "/  \n";
    }
    ASSERT_EQ(0u, Initialize(C::eStandalone));
    const GFileSystemSpec expected(team.GetFullPath() + ".lumeravault");
    // The file is used up by the start that obeys it, so a later start does not relocate again.
    EXPECT_FALSE(GFileSystem::OSDoesFileExist(overrideFile));
    EXPECT_EQ(expected, VaultFolder());
    EXPECT_TRUE(GOrchidraFacade::IsValidFontVaultAtPath(expected));
}

TEST(GOrchidraSdkTest, BadOverrideFileIsDroppedAndTheOldVaultServes)
{
    ASSERT_EQ(0u, Initialize(C::eStandalone));
    ASSERT_EQ(0u, GOrchidraSdk::ReleaseDatabase());
    // Kept before any override file exists, as the place both rounds must still lead to.
    const GFileSystemSpec oldVault = VaultFolder();
    GFileSystemSpec prefsFolder;
    const GFileSystemSpec overrideFile = OverrideFile(prefsFolder);

    // The first text is nothing but white space and the second is not an absolute path. Neither
    // makes Initialize fail: the file is removed and the existing vault is opened.
    for (const char* text : {" \n\t", "relative/vault"})
    {
        SCOPED_TRACE(text);
        {
            std::ofstream out(overrideFile.GetFullPath());
            out << text;
        }
        ASSERT_EQ(0u, Initialize(C::eStandalone));
        EXPECT_FALSE(GFileSystem::OSDoesFileExist(overrideFile));
        EXPECT_EQ(oldVault, VaultFolder());
        ASSERT_EQ(0u, GOrchidraSdk::ReleaseDatabase());
    }
}

// Overwrites the last page but one with noise; `before` is the file's state
// ahead of it.
static void DamageAPageThatOpeningDoesNotRead(const std::string& path, struct stat& before)
{
    ASSERT_EQ(0, ::stat(path.c_str(), &before));
    const long pageSize = 4096;
    // Ensures the file has more than 20 pages, so the page hit is far from the start of the file.
    ASSERT_GT(before.st_size, 20 * pageSize);
    std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
    // Two pages back from the end is the start of the last page but one. In a file of 100 pages,
    // 409600 - 8192 = 401408, and the write covers one page, so the file keeps its size. The
    // stream closes on return, which lets the caller set the file times afterwards without a late
    // write changing them.
    file.seekp(before.st_size - 2 * pageSize);
    const std::string noise(pageSize, '\xff');
    file.write(noise.data(), noise.size());
}

TEST(GOrchidraSdkTest, ClientsSkipTheIntegrityCheckOnlyWhileTheDatabaseIsUnchanged)
{
    WriteConfig(C::eStandalone, "");
    ASSERT_EQ(0u, Initialize(C::eStandalone));
    ASSERT_EQ(0u, GOrchidraSdk::ReleaseDatabase());
    const std::string path = DatabaseFile().GetFullPath();

    // Damage a page that opening the database does not read, and put the
    // file's times back, as if nothing had written it since the good check.
    struct stat before = {};
    ASSERT_NO_FATAL_FAILURE(DamageAPageThatOpeningDoesNotRead(path, before));
    // The order is fixed by utimensat: access time first, then modification time. The change time
    // cannot be put back this way, so the skip tested next does not depend on it.
    const struct timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(0, ::utimensat(AT_FDCWD, path.c_str(), times, 0));

    // Success here, with a damaged page in the file, is the proof that the full check was skipped.
    EXPECT_EQ(0u, Initialize(C::eStandalone));
    ASSERT_EQ(0u, GOrchidraSdk::ReleaseDatabase());

    // The agent checks every time; so does a client once the file changed.
    GOrchidraSdk::SetFullIntegrityCheckAtStart(true);
    EXPECT_EQ(GSqliteDatabase::kDatabaseCorrupted, Initialize(C::eStandalone));
    GOrchidraSdk::SetFullIntegrityCheckAtStart(false);
    ASSERT_EQ(0u, GOrchidraSdk::ReleaseDatabase());
    // Null sets both times to now. The content is the same as in the start that succeeded above,
    // so the new time alone makes the client check again.
    ASSERT_EQ(0, ::utimensat(AT_FDCWD, path.c_str(), nullptr, 0));
    EXPECT_EQ(GSqliteDatabase::kDatabaseCorrupted, Initialize(C::eStandalone));
}

// This process plays the agent: it writes the agent's pid file and asks for
// the full check, as the agent does at its start.
TEST(GOrchidraSdkTest, ClientsTrustTheCheckOfTheRunningAgentThatMadeIt)
{
    WriteConfig(C::eStandalone, "");
    ASSERT_EQ(0u, Initialize(C::eStandalone));
    ASSERT_EQ(0u, GOrchidraSdk::ReleaseDatabase());
    // Written before the checked start below, so that the check can be tied to a running agent.
    ASSERT_EQ(0u, C::OSWriteAgentPidFile());
    GOrchidraSdk::SetFullIntegrityCheckAtStart(true);
    ASSERT_EQ(0u, Initialize(C::eStandalone));
    GOrchidraSdk::SetFullIntegrityCheckAtStart(false);
    ASSERT_EQ(0u, GOrchidraSdk::ReleaseDatabase());

    // Writes change the files' identity (here, damage to a page that opening
    // does not read): while the agent that checked the file runs, clients
    // start without reading all of it again.
    struct stat before = {};
    // The file times are not put back this time. By the rule of the previous test a client would
    // now check the file and fail, so its success comes from the agent's earlier check.
    ASSERT_NO_FATAL_FAILURE(DamageAPageThatOpeningDoesNotRead(DatabaseFile().GetFullPath(), before));
    EXPECT_EQ(0u, Initialize(C::eStandalone));
    ASSERT_EQ(0u, GOrchidraSdk::ReleaseDatabase());

    // Once that agent is gone, the next client checks the file itself.
    ASSERT_EQ(0u, C::OSRemoveAgentPidFile());
    EXPECT_EQ(GSqliteDatabase::kDatabaseCorrupted, Initialize(C::eStandalone));
}
