/*
 * Exercises archiving a font vault into a zip and restoring it, against a small vault that SetUp
 * builds on disk for each fixture test. A test subclass replaces stopping and starting the agent
 * with counters and preset results, and a recording proxy turns the run's callbacks into strings
 * to compare. Archives come either from a real run or from hand-made folders with a doctored
 * database; restores are judged by return code, vault preference, restored rows and file bytes.
 * Handlers set on the archiver class are static, so tests that install one clear it again. The
 * kill tests run an archiver in a child process and inspect what its death leaves.
 */
#include "GVaultArchiver.h"

#include <gtest/gtest.h>

#include <minizip/zip.h>
#include <boost/make_shared.hpp>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <random>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <future>
#include <thread>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>

#include "CoreErrorCodes.h"
#include "GErrorCodeRegistry.h"
#include "GIPCClient.h"
#include "GAgentIF.h"
#include "FmBenchSupport.h"
#include "FmFaultInjection.h"
#include "FmKillChild.h"
#include "FmTestSandbox.h"
#include "FmTestWait.h"
#include "GDurableFile.h"
#include "GErrorInfo.h"
#include "GFileSystem.h"
#include "GKSBitmask.h"
#include "GKSBucket.h"
#include "GModeAnsweringAgentLink.h"
#include "GOrchidraConfig.h"
#include "GOrchidraPreferences.h"
#include "GOrchidraSchemaDef.h"
#include "GProgressInfo.h"
#include "GSqliteDatabase.h"
#include "GSqliteResultset.h"
#include "GZipDirectory.h"

namespace
{
// These texts must stay identical to the ones MakeDatabase inserts, since the credential test
// looks for them byte by byte. The first one is also searched for in the live database, to prove
// that the search can find something at all.
const char* const kSecrets[] = {"hunter2-SECRET-PASSWORD", "SESSION-UUID-SECRET", "SINFO-SECRET-TEXT",
                                "TOKEN-SECRET-VALUE", "APIKEY-SECRET-VALUE", "LICENSE-KEY-SECRET"};

// Works on a copy, so the folder passed in stays as it was. Callers pass several components at
// once, such as "SA/w/web.woff".
GFileSystemSpec Join(const GFileSystemSpec& folder, const std::string& component)
{
    GFileSystemSpec spec(folder);
    spec.AppendPathComponent(component);
    return spec;
}

// Creates the missing parent folders first, as callers name files several levels below an existing
// folder, and replaces the content of a file that is there. A failed ASSERT leaves only this
// helper, not the test that called it, so the test goes on after the failure is recorded.
void WriteFile(const GFileSystemSpec& file, const std::string& bytes)
{
    GFileSystemSpec folder(file);
    folder.RemoveLastPathComponent();
    if (!GFileSystem::OSDoesDirectoryExist(folder))
    {
        ASSERT_EQ(0u, GFileSystem::OSCreateDirectory(folder, true));
    }
    std::ofstream out(file.GetFullPath(), std::ios::binary | std::ios::trunc);
    out << bytes;
}

// A file that cannot be opened reads as an empty string, just like an empty file. Comparing with a
// non-empty expected text therefore also proves that the file exists.
std::string ReadFile(const GFileSystemSpec& file)
{
    std::ifstream in(file.GetFullPath(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string QueryText(GSqliteDatabase& db, const std::string& sql)
{
    GSqliteResultset rs;
    if (db.ExecQuery(&rs, sql) != 0 || rs.GetRowCount() == 0)
        return "<none>";
    std::string out;
    for (unsigned int row = 0; row < rs.GetRowCount(); ++row)
    {
        for (unsigned int col = 0; col < rs.GetColumnCount(); ++col)
        {
            // A pointer that is still null prints as NULL, which keeps a null column apart from an
            // empty text in the expected strings.
            char* raw = nullptr;
            rs.GetRawValue(row, col, raw);
            out += raw ? raw : "NULL";
            out += col + 1 < rs.GetColumnCount() ? "|" : "\n";
        }
    }
    return out;
}

// Agent control stays out of the tests: the run stops and starts nothing.
class GTestArchiver : public GVaultArchiver
{
public:
    using GVaultArchiver::GVaultArchiver;
    using GVaultArchiver::mTempDir;
    using GVaultArchiver::RemoveLeftovers;
    TUInt32 ShutdownCore() override
    {
        ++mShutdowns;
        return mShutdownResult;
    }
    TUInt32 StartCore() override
    {
        ++mStarts;
        return mStartResult;
    }
    // A preset non-zero result stands in for the whole step and nothing is collected; zero runs
    // the real collection. This lets a test make a run fail after the vault was copied and before
    // anything is compressed.
    TUInt32 CollectInPlaceFonts() override
    {
        return mCollectResult != 0 ? mCollectResult : GVaultArchiver::CollectInPlaceFonts();
    }
    // An empty mVault falls through to the real lookup. The kill child sets it, because it is
    // handed the parent's vault as a path instead of through the vault preference.
    TUInt32 GetVaultSpec(GFileSystemSpec& vaultSpec) override
    {
        if (mVault.GetFullPath().empty())
            return GVaultArchiver::GetVaultSpec(vaultSpec);
        vaultSpec = mVault;
        return 0;
    }
    GFileSystemSpec mVault; // the vault to archive instead of the configured one
    int mShutdowns = 0;
    int mStarts = 0;
    TUInt32 mShutdownResult = 0;
    TUInt32 mStartResult = 0;
    TUInt32 mCollectResult = 0;
};

// Keeps each callback as one string in arrival order: "started", then "<step> <message>", then
// "finished <code>". It can also cancel the run from inside a callback, which places the cancel at
// a known step instead of at a moment that depends on timing.
class GRecordingProxy : public GTaskProxy
{
public:
    void HandleTaskStarted() override
    {
        mEvents.push_back("started");
        if (mCancelOnStart && mArchiver)
            mArchiver->CancelArchive();
    }
    void HandleProgressNotification(const GProgressInfo& progress) override
    {
        unsigned int value = 0;
        std::string message;
        progress.GetValue(value);
        progress.GetMessage(message);
        mEvents.push_back(std::to_string(value) + " " + message);
        // Zero means no cancel as long as no progress carries the value 0; the archive run numbers
        // its steps from 1. Nothing is cancelled either while mArchiver is null, so a test must
        // set both fields.
        if (value == mCancelAtProgress && mArchiver)
            mArchiver->CancelArchive();
    }
    void HandleTaskFinished(const GErrorInfo& info) override
    {
        std::string code;
        info.GetErrorCode(code);
        unsigned int moduleCode = 0;
        info.GetErrorDataValue("TModuleErrorCode", moduleCode);
        mEvents.push_back("finished " + code);
        info.GetErrorDescription(mDescription);
        mModuleCode = moduleCode;
        // Set last on purpose: the asynchronous test polls this flag from its own thread and then
        // reads mEvents, so the outcome has to be written in full before the flag turns true.
        // Moving it up would let the test read a vector that is still growing.
        mFinished = true;
    }
    std::atomic<bool> mFinished{false};
    std::vector<std::string> mEvents;
    // Starts at a value other than zero, so a run that never reported its end cannot pass for a
    // successful one.
    unsigned int mModuleCode = 0xFFFFFFFF;
    std::string mDescription;
    // Not owned. The test keeps the archiver alive for as long as callbacks may arrive.
    GVaultArchiver* mArchiver = nullptr;
    bool mCancelOnStart = false;
    unsigned int mCancelAtProgress = 0;
};

class GVaultArchiverTest : public ::testing::Test
{
protected:
    // Builds the live vault, the fonts left in place outside it and the database that refers to
    // both, then points the vault preference at it. mOutside has to be set before MakeDatabase
    // runs, because the asset rows are built from its path.
    void SetUp() override
    {
        ASSERT_EQ(0u, GOrchidraConfig::SetProductMode(GOrchidraConfig::eStandalone, true));
        mWork = GFileSystemSpec(FmTestMakeTempFolder("archiver"));
        mVault = Join(mWork, "Live.lumeravault");
        mOutside = Join(mWork, "outside");
        ASSERT_EQ(0u, GFileSystem::OSCreateDirectory(mVault, true));
        ASSERT_EQ(0u, GOrchidraPreferences::GetSharedInstance().SetVaultPath(mVault.GetFullPath()));

        mFiles["SA/l/TT/Foundry/Vault-Regular/1.0/7/Vault.ttf"] = "vault font bytes";
        mFiles[Join(mOutside, "a/InPlace.ttf").GetFullPath()] = "in place truetype";
        mFiles[Join(mOutside, "a/Suitcase").GetFullPath()] = "suitcase with two faces";
        mFiles[Join(mOutside, "b/PRINTER").GetFullPath()] = "printer file of face three";
        mFiles[Join(mOutside, "c/PRINTER").GetFullPath()] = "another printer file, same name";
        // The key tells where a file belongs: a leading '/' marks a left-in-place file under
        // mOutside, anything else is relative to the vault. The database keeps its paths by the
        // same rule.
        for (const auto& entry : mFiles)
            WriteFile(entry.first[0] == '/' ? GFileSystemSpec(entry.first) : Join(mVault, entry.first), entry.second);
        // Three files the database does not mention. The round-trip test expects the one under 7/s
        // to come back and the folders SA/w and P to be absent from the restored vault.
        WriteFile(Join(mVault, "SA/w/web.woff"), "web font");
        WriteFile(Join(mVault, "P/design.otf"), "design font");
        WriteFile(Join(mVault, "7/s/server.otf"), "server font");

        MakeDatabase(Join(mVault, GOrchidraConfig::GetStandaloneDatabaseName()));
        mZip = Join(mWork, "Backup.zip");
    }

    // Creates a database with the current schema and fills it with four faces and five files.
    // SetUp uses it for the live vault and MakeArchiveWithDatabase for doctored archives, so a
    // changed row here shifts the expected strings of many tests.
    void MakeDatabase(const GFileSystemSpec& spec)
    {
        GSqliteDatabase db(boost::shared_ptr<GSqliteSchemaDef>(new GOrchidraSchemaDef()));
        ASSERT_EQ(0u, db.Open(spec, true));
        const std::string out = mOutside.GetFullPath();
        std::string sql =
            "INSERT INTO FontFoundry (id, value) VALUES (1, 'Foundry');"
            "INSERT INTO FontClassification (id, value) VALUES (1, 'Sans');"
            "INSERT INTO FontFamily (id, value) VALUES (1, 'Family');"
            "INSERT INTO FamilyGroup (id, foundry_id, family_id, scanned_name, font_type) "
            "  VALUES (1, 1, 1, 'Family', 'TrueType');";
        // Each pair is a face id and its fontLocation. Face 1 has location 1 and its file lies in
        // the vault; faces 2 to 4 have location 2 and their files are left in place.
        const char* faces[][2] = {{"1", "1"}, {"2", "2"}, {"3", "2"}, {"4", "2"}};
        for (const auto& face : faces)
            sql += std::string("INSERT INTO FontFace (id, scanned_foundry_id, scanned_classification_id, family_id, "
                               "scanned_family_group_id, postscript_name, display_name, full_name, win_full_name, "
                               "font_version, type, kerning_chk, glyphseal_chk, legacyGlyphSeal_chk, fontLocation, "
                               "platform, system_font_kind) VALUES (") +
                   face[0] + ", 1, 1, 1, 1, 'Face-" + face[0] + "', 'Face " + face[0] + "', 'Face " + face[0] +
                   "', 'Face', '1.0', 'TrueType', 0, 7, 0, '" + face[1] + "', '2', 0);";
        struct
        {
            int id;
            std::string path;
            // 1 for the font file proper, 0 for a printer file that goes with it. Assets 4 and 5
            // are both named PRINTER but come from different folders with different bytes, which
            // makes any mix-up by file name visible.
            int main;
        } assets[] = {{1, "SA/l/TT/Foundry/Vault-Regular/1.0/7/Vault.ttf", 1},
                      {2, out + "/a/InPlace.ttf", 1},
                      {3, out + "/a/Suitcase", 1},
                      {4, out + "/b/PRINTER", 0},
                      {5, out + "/c/PRINTER", 0}};
        for (const auto& asset : assets)
        {
            // Vault files are stored relative to the vault, folder included.
            const std::string dir = asset.path.substr(0, asset.path.rfind('/'));
            // The %Q places supply the quotes around the text, so the format string itself has
            // none around them. For asset 2 the folder is everything before the last '/', that is
            // mOutside followed by "/a".
            sql += GSqliteDatabase::FormatSql(
                "INSERT INTO AssetFile (id, local_path, local_dir, file_size, isDizovariFile) VALUES (%d, %Q, %Q, 1, "
                "%d);",
                asset.id, asset.path.c_str(), dir.c_str(), asset.main);
        }
        // Face 3 and face 4 share the suitcase; each has its own printer file.
        sql += "INSERT INTO FontFaceFile (FontFace_id, AssetFile_id) VALUES (1, 1), (2, 2), (3, 3), (3, 4), (4, 3), "
               "(4, 5);";
        // Plants a credential in each place that the archive is expected to clean: the user's
        // password, the two session tables and three settings. The view.mode row is the
        // counterweight: it has to survive, so emptying the whole settings table would fail the
        // round-trip test.
        sql += "INSERT INTO Server (id, address, port, server_uuid, type, cached) VALUES (1, 'srv', 80, 'S-1', 1, 0);"
               "INSERT INTO User (id, server_id, userId, password, auto_login, primary_user) "
               "  VALUES (1, 1, 'alice', 'hunter2-SECRET-PASSWORD', 1, 1);"
               "INSERT INTO ServerSession (user_id, server_id, session_uuid, online_state, last_offline) "
               "  VALUES (1, 1, 'SESSION-UUID-SECRET', 1, '');"
               "INSERT INTO TressoryServerSession (sinfo) VALUES ('SINFO-SECRET-TEXT');"
               "INSERT INTO UserSettings (UserSettings_id, key, value) VALUES (1, 'cloud.accessToken', "
               "'TOKEN-SECRET-VALUE'), (1, 'view.mode', 'KEEP-ME'), (1, 'service.apikey', 'APIKEY-SECRET-VALUE'), "
               "(1, 'license.key', 'LICENSE-KEY-SECRET');";
        ASSERT_EQ(0u, db.ExecNonQuery(sql));
    }

    // Runs on the calling thread, so the result is the outcome of the whole run. With false the
    // run starts the agent again at its end, and tests count one StartCore; the asynchronous test
    // passes true and counts none.
    TUInt32 Archive(GTestArchiver& archiver)
    {
        archiver.SetSynchronous(true);
        return archiver.ArchiveVault(false);
    }

    // An archive holding exactly the given vault database (and nothing else).
    GFileSystemSpec MakeArchiveWithDatabase(const std::string& name, const std::function<void(GSqliteDatabase&)>& edit)
    {
        // Builds the archive from a folder of its own, so the live vault takes no part and a test
        // can compare it before and after. GZipDirectory packs the folder's contents, which puts
        // the vault folder at the top level of the zip.
        const GFileSystemSpec root(FmTestMakeTempFolder("archive-src"));
        const GFileSystemSpec vault = Join(root, GOrchidraConfig::GetStandaloneVaultName());
        EXPECT_EQ(0u, GFileSystem::OSCreateDirectory(vault, true));
        const GFileSystemSpec dbSpec = Join(vault, GOrchidraConfig::GetStandaloneDatabaseName());
        MakeDatabase(dbSpec);
        {
            // The inner scope ends the connection before the folder is compressed, so the zip
            // takes the database file after the edits are finished and no connection is open on
            // it.
            GSqliteDatabase db;
            EXPECT_EQ(0u, db.Open(dbSpec, false));
            // No left-in-place files travel with this archive, so every asset
            // lies in the vault: only the case's own fault remains.
            EXPECT_EQ(0u, db.ExecNonQuery("UPDATE AssetFile SET local_path = 'SA/l/f' || id, local_dir = 'SA/l';"));
            // Runs after the general update so that a case's own paths win. Asset 3, for example,
            // first becomes "SA/l/f3" and a case may then overwrite it. None of these files exist
            // in the archive; the unaltered one still restores, so a missing vault file is not
            // what makes a case fail.
            edit(db);
        }
        const GFileSystemSpec zip = Join(mWork, name);
        GZipDirectory zipper;
        EXPECT_EQ(0u, zipper.Compress(root, zip));
        return zip;
    }

    // Restores the archive on a machine that has neither the vault nor the
    // left-in-place files; the restored vault, or the empty value when the
    // restore failed.
    GFileSystemSpec RestoreOnAFreshMachine(GTestArchiver& restorer)
    {
        // Removing the originals matters: without it a restored row that still pointed at the old
        // place would find its file there and the byte checks would pass for the wrong reason.
        // Afterwards mVault and mOutside are gone, so a test must finish with them before it calls
        // this.
        EXPECT_EQ(0u, GFileSystem::OSDeleteDirectory(mVault, true));
        EXPECT_EQ(0u, GFileSystem::OSDeleteDirectory(mOutside, true));
        EXPECT_EQ(0u, GOrchidraPreferences::GetSharedInstance().SetVaultPath(""));
        restorer.SetSynchronous(true);
        // Checks here are EXPECTs because GoogleTest's ASSERT macros can only return from a void
        // function. The caller has to test the returned path for being empty before it uses it.
        const TUInt32 err = restorer.UnArchiveVault();
        EXPECT_EQ(0u, err);
        std::string vaultPath;
        EXPECT_EQ(0u, GOrchidraPreferences::GetSharedInstance().GetVaultPath(vaultPath));
        return err == 0 ? GFileSystemSpec(vaultPath) : GFileSystemSpec();
    }

    // The folder a restore puts left-in-place fonts into.
    static GFileSystemSpec RestoreFolder()
    {
        GFileSystemSpec folder;
        EXPECT_EQ(0u, GOrchidraConfig::GetInPlaceFontsRestoreDirectory(folder));
        folder.AppendPathComponent(GVaultArchiver::GetRestoreFolderName());
        return folder;
    }

    // Raw bytes of the main database file alone, without any log beside it. Comparing two readings
    // shows even a change that no query would reveal.
    std::string LiveDatabaseBytes()
    {
        return ReadFile(Join(mVault, GOrchidraConfig::GetStandaloneDatabaseName()));
    }

    GFileSystemSpec mWork;
    GFileSystemSpec mVault;
    GFileSystemSpec mOutside;
    GFileSystemSpec mZip;
    // Path to content for the files that database rows refer to; a vault file has a relative key,
    // a left-in-place file an absolute one.
    std::map<std::string, std::string> mFiles;
};

// The full round trip: archive, wipe the originals, restore, then compare rows and bytes. The
// face, file and link ids have to come back unchanged, as the link table refers to them by number.
TEST_F(GVaultArchiverTest, ArchiveAndRestoreKeepRowsAndFontBytes)
{
    GTestArchiver archiver(mZip);
    ASSERT_EQ(0u, Archive(archiver));
    // One stop and one start for the whole run, and the private copy of the vault is gone at its
    // end.
    EXPECT_EQ(1, archiver.mShutdowns);
    EXPECT_EQ(1, archiver.mStarts);
    EXPECT_FALSE(GFileSystem::OSDoesDirectoryExist(archiver.GetTempDir()));
    bool hasInPlace = false;
    ASSERT_EQ(0u, GVaultArchiver::ArchiveHasInPlaceFonts(mZip, hasInPlace));
    EXPECT_TRUE(hasInPlace);

    GTestArchiver restorer(mZip);
    const GFileSystemSpec newVault = RestoreOnAFreshMachine(restorer);
    ASSERT_FALSE(newVault.GetFullPath().empty());
    EXPECT_EQ(1, restorer.mShutdowns);
    EXPECT_EQ(GOrchidraConfig::GetStandaloneVaultName(), newVault.GetLastPathComponent());
    EXPECT_EQ("vault font bytes", ReadFile(Join(newVault, "SA/l/TT/Foundry/Vault-Regular/1.0/7/Vault.ttf")));
    // The counterpart of the files SetUp planted outside the database: the server font travels,
    // the folders SA/w and P do not.
    EXPECT_EQ("server font", ReadFile(Join(newVault, "7/s/server.otf")));
    EXPECT_FALSE(GFileSystem::OSDoesDirectoryExist(Join(newVault, "SA/w")));
    EXPECT_FALSE(GFileSystem::OSDoesDirectoryExist(Join(newVault, "P")));

    GSqliteDatabase db;
    ASSERT_EQ(0u, db.Open(Join(newVault, GOrchidraConfig::GetStandaloneDatabaseName()), false));
    EXPECT_EQ("1|Face-1|1\n2|Face-2|2\n3|Face-3|2\n4|Face-4|2\n",
              QueryText(db, "SELECT id, postscript_name, fontLocation FROM FontFace ORDER BY id;"));
    EXPECT_EQ("1|1\n2|2\n3|3\n3|4\n4|3\n4|5\n",
              QueryText(db, "SELECT FontFace_id, AssetFile_id FROM FontFaceFile ORDER BY 1, 2;"));
    // The user row itself stays, so the ids that refer to it still hold; only its password is
    // empty, which QueryText shows as nothing after the last '|'.
    EXPECT_EQ("1|alice|\n", QueryText(db, "SELECT id, userId, password FROM User;"));
    EXPECT_EQ("<none>", QueryText(db, "SELECT * FROM ServerSession;"));
    EXPECT_EQ("<none>", QueryText(db, "SELECT * FROM TressoryServerSession;"));
    EXPECT_EQ("view.mode|KEEP-ME\n", QueryText(db, "SELECT key, value FROM UserSettings;"));

    // Every left-in-place file is back, under the restore folder, with its
    // own bytes: the two printer files of the same name stay apart.
    const std::map<int, std::string> expected = {{1, "vault font bytes"},
                                                 {2, "in place truetype"},
                                                 {3, "suitcase with two faces"},
                                                 {4, "printer file of face three"},
                                                 {5, "another printer file, same name"}};
    GSqliteResultset rs;
    ASSERT_EQ(0u, db.ExecQuery(&rs, "SELECT id, local_path FROM AssetFile ORDER BY id;"));
    ASSERT_EQ(5u, rs.GetRowCount());
    for (unsigned int row = 0; row < rs.GetRowCount(); ++row)
    {
        unsigned int id = 0;
        std::string path;
        ASSERT_EQ(0u, rs.GetValue(row, 0u, id));
        ASSERT_EQ(0u, rs.GetValue(row, 1u, path));
        // Asset 1 is still stored relative to the vault and has to be joined to the new one. The
        // others carry absolute paths that the restore rewrote, and these must lie below the
        // location the restorer reports.
        const GFileSystemSpec file = id == 1 ? Join(newVault, path) : GFileSystemSpec(path);
        if (id != 1)
        {
            EXPECT_TRUE(restorer.GetInPlaceFontsLocation().IsSubpath(file)) << path;
        }
        EXPECT_EQ(expected.at(static_cast<int>(id)), ReadFile(file)) << path;
    }
}

// Whether a process of its own (sqlite3 itself) gets the write lock of the
// database at once: false while a connection of this process holds it.
bool AnotherProcessMayWrite(const GFileSystemSpec& database)
{
    // The question goes to another process because locks of the asking process would not show the
    // conflict in the same way. BEGIN IMMEDIATE takes the write lock and ROLLBACK gives it
    // straight back, so asking changes nothing. A child that cannot be run also gives false, which
    // is why the test proves beforehand that the answer can be true.
    SFmChildRun run;
    return FmBenchRunChild({"/usr/bin/sqlite3", database.GetFullPath(), "BEGIN IMMEDIATE; ROLLBACK;"}, run, false) &&
           run.exitCode == 0;
}

// The run copies the live vault in the process that asks for it (the
// application, through the SDK), whose own connections may hold the
// databases' locks meanwhile: those locks stay through the copy, so another
// process's write still waits, and the archive holds what was committed
// and restores.
TEST_F(GVaultArchiverTest, ArchivingKeepsThisProcesssLocksOnTheLiveDatabases)
{
    // Without the tool each question would answer false, and that would look exactly like a lock
    // that is still held.
    ASSERT_TRUE(::access("/usr/bin/sqlite3", X_OK) == 0) << "sqlite3 is not installed";
    const GFileSystemSpec fonts = Join(mVault, GOrchidraConfig::GetStandaloneDatabaseName());
    // The family names live in a second database beside the font database, and both are held and
    // archived here. On Unix, SQLite uses POSIX record locks, which belong to the process: closing
    // any descriptor of a file drops all locks the process has on that file. In write-ahead mode
    // the write lock sits on the -shm file. Opening and closing such files for a plain copy could
    // thus let another writer in, although the holder still believes it has the lock.
    const GFileSystemSpec names(GOrchidraConfig::GetFamilyNamesPathBeside(fonts.GetFullPath()));
    const struct
    {
        GFileSystemSpec database;
        const char* uncommitted;
    } databases[] = {
        {fonts, "INSERT INTO FontFoundry (id, value) VALUES (2, 'Uncommitted');"},
        {names, "INSERT INTO Names (name) VALUES ('Uncommitted');"},
    };
    {
        // Creates the names database with one committed row and closes it again before the holder
        // below opens it.
        GSqliteDatabase made;
        ASSERT_EQ(0u, made.Open(names, false));
        ASSERT_EQ(0u, made.ExecNonQuery("CREATE TABLE Names (name TEXT); INSERT INTO Names VALUES ('Kept');"));
    }
    // Keeps the holding connections open across the archive run. Each sits behind a pointer, so
    // the vector can grow without moving a connection that has a transaction open.
    std::vector<std::unique_ptr<GSqliteDatabase>> holders;
    for (const auto& d : databases)
    {
        SCOPED_TRACE(d.database.GetFullPath());
        holders.push_back(std::make_unique<GSqliteDatabase>());
        GSqliteDatabase& holder = *holders.back();
        // Write-ahead logged, as the library's connections keep them.
        ASSERT_EQ(0u, holder.Open(d.database, false));
        ASSERT_EQ(0u, holder.EnableWriteAheadLogging());
        // Asked once before the lock is taken and once after. The change from true to false proves
        // that the later false answers come from the holder's lock.
        ASSERT_TRUE(AnotherProcessMayWrite(d.database));
        // The transaction stays open with a row in it. That row must not reach the archive, while
        // everything committed before it must.
        ASSERT_EQ(0u, holder.ExecNonQuery(std::string("BEGIN IMMEDIATE; ") + d.uncommitted));
        ASSERT_FALSE(AnotherProcessMayWrite(d.database));
    }

    GTestArchiver archiver(mZip);
    ASSERT_EQ(0u, Archive(archiver));
    for (const auto& d : databases)
    {
        EXPECT_FALSE(AnotherProcessMayWrite(d.database))
            << "the archive dropped this process's lock on " << d.database.GetFullPath();
    }
    for (const std::unique_ptr<GSqliteDatabase>& holder : holders)
    {
        // The transactions end and the connections close before the restore helper deletes the
        // vault folder beneath them.
        EXPECT_EQ(0u, holder->ExecNonQuery("ROLLBACK;"));
        holder->Close();
    }

    GTestArchiver restorer(mZip);
    const GFileSystemSpec newVault = RestoreOnAFreshMachine(restorer);
    ASSERT_FALSE(newVault.GetFullPath().empty());
    GSqliteDatabase restored;
    ASSERT_EQ(0u, restored.Open(Join(newVault, GOrchidraConfig::GetStandaloneDatabaseName()), false));
    // Foundry 2 was never committed, so only foundry 1 may appear. The names database is checked
    // below in the same way: "Kept" is there and "Uncommitted" is not.
    EXPECT_EQ("1|Foundry\n", QueryText(restored, "SELECT id, value FROM FontFoundry ORDER BY id;"));
    EXPECT_EQ("1|Face-1\n2|Face-2\n3|Face-3\n4|Face-4\n",
              QueryText(restored, "SELECT id, postscript_name FROM FontFace ORDER BY id;"));
    EXPECT_EQ("<none>", QueryText(restored, "SELECT * FROM ServerSession;"));
    GSqliteDatabase restoredNames;
    ASSERT_EQ(0u, restoredNames.Open(GFileSystemSpec(GOrchidraConfig::GetFamilyNamesPathBeside(
                                         Join(newVault, GOrchidraConfig::GetStandaloneDatabaseName()).GetFullPath())),
                                     false));
    EXPECT_EQ("Kept\n", QueryText(restoredNames, "SELECT name FROM Names;"));
}

// The databases are copied through SQLite, their logs not at all: a
// journal or a write-ahead index beside the live database, however large,
// counts for nothing in the archive's size check and stays out of the
// archive. Sparse, with a zero first byte, so SQLite takes neither for
// anything live and the disk pays nothing.
TEST_F(GVaultArchiverTest, TheDatabasesLogsCountNothingTowardsTheArchivesSize)
{
    const GFileSystemSpec database = Join(mVault, GOrchidraConfig::GetStandaloneDatabaseName());
    for (const char* suffix : {"-journal", "-shm"})
    {
        SCOPED_TRACE(suffix);
        const std::string log = database.GetFullPath() + suffix;
        std::ofstream(log).close();
        // truncate extends the empty file without writing data: 4294967296 + 4096 = 4294971392
        // bytes, more than a 32-bit size can hold. The file is removed right after the run, so the
        // second suffix meets a vault without the first one's log.
        ASSERT_EQ(0, ::truncate(log.c_str(), 4 * 1024LL * 1024 * 1024 + 4096));
        GTestArchiver archiver(mZip);
        EXPECT_EQ(0u, Archive(archiver));
        ::unlink(log.c_str());
        const std::string unpacked = FmTestMakeTempFolder("unpacked");
        GZipDirectory zipper;
        ASSERT_EQ(0u, zipper.Extract(mZip, GFileSystemSpec(unpacked)));
        const GFileSystemSpec copied = Join(Join(GFileSystemSpec(unpacked), GOrchidraConfig::GetStandaloneVaultName()),
                                            GOrchidraConfig::GetStandaloneDatabaseName());
        EXPECT_TRUE(GFileSystem::OSDoesFileExist(copied));
        // Both checks are needed: the database has to be in the unpacked vault, otherwise the
        // absence of the log beside it would prove nothing.
        EXPECT_FALSE(GFileSystem::OSDoesFileExist(GFileSystemSpec(copied.GetFullPath() + suffix)));
    }
}

// The similar-font index travels as derived data: a bucket that does not
// read whole comes out of the restore, so the agent renders it again, and
// the buckets that read stay.
TEST_F(GVaultArchiverTest, RestoreDropsIndexBucketsThatDoNotReadWhole)
{
    // Three good buckets are written first, then two of them are spoilt and a plain file takes the
    // name of a fourth. Only KSB-0 is left whole.
    const GFileSystemSpec index = Join(mVault, "Kinseeker");
    ASSERT_EQ(0u, GFileSystem::OSCreateDirectory(index, false));
    for (const char* name : {"KSB-0", "KSB-1", "KSB-2"})
    {
        GKSBucket bucket;
        // 'A' is code point 65, which is why the spoilt table below is written to KSCP-65: it
        // replaces the file that this mask produced in KSB-1.
        ASSERT_EQ(0u, bucket.AddMaskForCodepoint(1, 'A', boost::make_shared<GKSBitmask>(GKSBitmask::kSupportedWidth, 2)));
        ASSERT_EQ(0u, bucket.WriteToDisk(Join(index, name)));
    }
    const struct
    {
        const char* file;
        // The binary cases pass an explicit length because they contain zero bytes. Built from the
        // bare literal, the first one would end after its first byte.
        std::string bytes;
    } spoilt[] = {
        {"KSB-1/KSCP-65", std::string("\x01\x00\x00\x00\x40", 5)}, // a table that promises a mask and ends
        {"KSB-2/idx", std::string("\x01\x00\x00", 3)},               // a font list that is not whole numbers
        {"KSB-3", "a file where a bucket folder belongs"},
    };
    for (const auto& s : spoilt)
        WriteFile(Join(index, s.file), s.bytes);
    GTestArchiver archiver(mZip);
    ASSERT_EQ(0u, Archive(archiver));
    GTestArchiver restorer(mZip);
    const GFileSystemSpec vault = RestoreOnAFreshMachine(restorer);
    ASSERT_FALSE(vault.GetFullPath().empty());
    const GFileSystemSpec restored = Join(vault, "Kinseeker");
    // The list has to match exactly, so a bucket that stayed although it is damaged and a good
    // bucket that was lost both fail here. The verification after it shows that the remaining
    // bucket was not harmed on its way.
    EXPECT_EQ(std::vector<std::string>{"KSB-0"}, FmTestFolderNames(restored.GetFullPath()));
    EXPECT_EQ(0u, GKSBucket::VerifyOnDisk(Join(restored, "KSB-0")));
}

// Searches raw file bytes instead of querying, because SQLite may leave deleted or overwritten
// text in unused parts of its pages, where no query shows it. The zip is unpacked first, as
// compressed data would hide the text from a plain search.
TEST_F(GVaultArchiverTest, ArchivedDatabaseHoldsNoCredentialText)
{
    GTestArchiver archiver(mZip);
    ASSERT_EQ(0u, Archive(archiver));
    // The live vault still has them: only the copy was cleaned.
    EXPECT_NE(std::string::npos, LiveDatabaseBytes().find(kSecrets[0]));

    const GFileSystemSpec unpacked(FmTestMakeTempFolder("unpacked"));
    GZipDirectory zipper;
    ASSERT_EQ(0u, zipper.Extract(mZip, unpacked));
    std::vector<GFileSystemSpec> contents;
    ASSERT_EQ(0u, GFileSystem::GetFolderContents(unpacked, true, contents));
    // Guards against an empty pass: if nothing was unpacked, or the database was missing, the
    // search would find no secret and prove nothing.
    bool sawDatabase = false;
    for (const GFileSystemSpec& item : contents)
    {
        if (!GFileSystem::OSDoesFileExist(item))
            continue;
        sawDatabase |= item.GetLastPathComponent() == GOrchidraConfig::GetStandaloneDatabaseName();
        const std::string bytes = ReadFile(item);
        for (const char* secret : kSecrets)
            EXPECT_EQ(std::string::npos, bytes.find(secret)) << secret << " in " << item.GetFullPath();
    }
    EXPECT_TRUE(sawDatabase);
}

// Each case doctors an otherwise good archive in one way, and the restore has to refuse it before
// it touches anything outside its own new folder. The cases cover a schema version that does not
// fit, schema objects that were added or altered, and stored paths that lead out of the vault.
TEST_F(GVaultArchiverTest, RestoreRefusesUntrustedDatabases)
{
    // One statement per case, run on the archive's database after the common update. The altered
    // trigger keeps the name of the real one, so a check that compared names alone would let it
    // through. The path cases differ by row: asset 1 belongs to a vault face, asset 2 to a
    // left-in-place one.
    struct SCase
    {
        const char* name;
        const char* sql;
        TUInt32 expected;
    } cases[] = {
        {"version0.zip", "PRAGMA user_version=0;", GVaultArchiver::kIncompatibleDatabase},
        {"version1012.zip", "PRAGMA user_version=1012;", GVaultArchiver::kIncompatibleDatabase},
        {"trigger.zip",
         "CREATE TRIGGER evil AFTER INSERT ON FontFace BEGIN DELETE FROM AssetFile; END;",
         GVaultArchiver::kInvalidDatabase},
        {"altered-trigger.zip",
         "DROP TRIGGER single_session_constraint; CREATE TRIGGER single_session_constraint BEFORE INSERT ON "
         "ServerSession BEGIN DELETE FROM FontFace; END;",
         GVaultArchiver::kInvalidDatabase},
        {"extra-column.zip", "ALTER TABLE AssetFile ADD COLUMN payload TEXT;", GVaultArchiver::kInvalidDatabase},
        {"extra-table.zip", "CREATE TABLE Payload (x TEXT);", GVaultArchiver::kInvalidDatabase},
        {"view.zip", "CREATE VIEW evil AS SELECT * FROM User;", GVaultArchiver::kInvalidDatabase},
        {"relative-escape.zip", "UPDATE AssetFile SET local_path = '../../../.ssh/id_rsa' WHERE id = 1;",
         GVaultArchiver::kInvalidDatabase},
        {"absolute-escape.zip", "UPDATE AssetFile SET local_path = '/etc/passwd' WHERE id = 1;",
         GVaultArchiver::kInvalidDatabase},
        {"dotdot-escape.zip", "UPDATE AssetFile SET local_path = '/x/../../etc/shadow' WHERE id = 2;",
         GVaultArchiver::kInvalidDatabase},
    };
    // Taken once, ahead of all cases, and compared after the last one, so a change that any of
    // them made to the live database shows up.
    const std::string liveBefore = LiveDatabaseBytes();
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        const GFileSystemSpec zip =
            MakeArchiveWithDatabase(c.name, [&](GSqliteDatabase& db) { ASSERT_EQ(0u, db.ExecNonQuery(c.sql)); });
        GTestArchiver restorer(zip);
        restorer.SetSynchronous(true);
        EXPECT_EQ(c.expected, restorer.UnArchiveVault());
        // The refusal has to come before the agent is stopped, so a bad archive does not interrupt
        // a working installation. No restore folder, no changed preference and no reported new
        // vault may remain either.
        EXPECT_EQ(0, restorer.mShutdowns);
        EXPECT_FALSE(GFileSystem::OSDoesDirectoryExist(RestoreFolder()));
        std::string vaultPath;
        ASSERT_EQ(0u, GOrchidraPreferences::GetSharedInstance().GetVaultPath(vaultPath));
        EXPECT_EQ(mVault.GetFullPath(), vaultPath);
        EXPECT_TRUE(restorer.GetNewVaultParentFolderSpec().GetFullPath().empty());
    }
    EXPECT_EQ(liveBefore, LiveDatabaseBytes());

    // The same archive, unaltered, is taken; it brings no left-in-place
    // fonts, so no restore folder stays behind either.
    const GFileSystemSpec good = MakeArchiveWithDatabase("good.zip", [](GSqliteDatabase&) {});
    // The control case: it shows that the refusals above come from the edits and not from the way
    // these archives are built. It runs last, because success moves the vault preference away from
    // mVault.
    GTestArchiver restorer(good);
    restorer.SetSynchronous(true);
    EXPECT_EQ(0u, restorer.UnArchiveVault());
    EXPECT_FALSE(GFileSystem::OSDoesDirectoryExist(RestoreFolder())) << "the restore left an empty folder";
}

// An archive of an older schema is upgraded in the extracted vault by the
// installed upgrade, before its schema is checked; a version the upgrade
// refuses, or an upgrade that fails, refuses the archive and leaves the
// live vault as it was.
TEST_F(GVaultArchiverTest, RestoreUpgradesOlderDatabasesThroughTheInstalledUpgrade)
{
    // What the upgrade handler was given. A version of 0 after the run means that it was not
    // called.
    struct SCall
    {
        std::string database;
        std::string vault;
        TUInt32 version = 0;
        bool bOpenable = false;
    };
    // The expected code shows how the handler's result is translated: incompatible stays
    // incompatible, a full disk or a full database becomes running out of disk space, and another
    // failure such as kFatalError becomes an invalid database. The successful case stands last,
    // since it changes the vault preference that the other cases compare with mVault.
    struct SCase
    {
        const char* name;
        TUInt32 version;
        bool bInstalled;
        TUInt32 upgradeResult;  // 0: the upgrade sets the file to 1011
        TUInt32 expected;
    } cases[] = {
        {"1009-no-upgrade.zip", 1009, false, 0, GVaultArchiver::kIncompatibleDatabase},
        {"1009-refused.zip", 1009, true, GVaultArchiver::kIncompatibleDatabase, GVaultArchiver::kIncompatibleDatabase},
        {"1008-fails.zip", 1008, true, CoreErrorCodes::kFatalError, GVaultArchiver::kInvalidDatabase},
        // A disk with room for the unzip but not for the upgrade: no fault
        // of the archive's, and said with the folder.
        {"1008-database-full.zip", 1008, true, GSqliteDatabase::kDatabaseFull, GVaultArchiver::kRunningOutOfDiskSpace},
        {"1008-disk-full.zip", 1008, true, GFileSystem::kDiskFull, GVaultArchiver::kRunningOutOfDiskSpace},
        {"1008-upgraded.zip", 1008, true, 0, 0},
    };
    const std::string liveBefore = LiveDatabaseBytes();
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        const GFileSystemSpec zip = MakeArchiveWithDatabase(c.name, [&](GSqliteDatabase& db) {
            ASSERT_EQ(0u, db.SetSchemaVersion(c.version));
        });
        SCall call;
        // The handler is static and outlives the restorer, so the one from the previous case is
        // removed before each case. It refers to that case's locals, which are gone by then; the
        // reset after the loop does the same for the last one.
        GVaultArchiver::SetDatabaseUpgradeHandler(nullptr);
        if (c.bInstalled)
            GVaultArchiver::SetDatabaseUpgradeHandler(
                [&](const GFileSystemSpec& database, const GFileSystemSpec& vault, TUInt32 version) -> TUInt32 {
                    call.database = database.GetFullPath();
                    call.vault = vault.GetFullPath();
                    call.version = version;
                    // No connection of the restore holds the file meanwhile.
                    GSqliteDatabase db;
                    // An exclusive transaction needs the file to itself, so this succeeds only
                    // when no other connection has a lock on it at the moment the handler runs.
                    call.bOpenable = db.Open(database, false) == 0 && db.ExecNonQuery("BEGIN EXCLUSIVE; COMMIT;") == 0;
                    if (c.upgradeResult != 0)
                        return c.upgradeResult;
                    // The archive's tables already have the current layout and only the version
                    // number was lowered, so setting it to 1011 is a complete upgrade here.
                    return db.SetSchemaVersion(1011);
                });
        GTestArchiver restorer(zip);
        restorer.SetSynchronous(true);
        const auto proxy = boost::make_shared<GRecordingProxy>();
        restorer.SetTaskProxy(proxy);
        EXPECT_EQ(c.expected, restorer.UnArchiveVault());
        if (c.expected == GVaultArchiver::kRunningOutOfDiskSpace)
        {
            // A position of 0 means the description begins with these words; the slash shows that
            // an absolute folder follows, so the user learns which disk is full.
            EXPECT_EQ(0u, proxy->mDescription.find("the restored vault's folder /")) << proxy->mDescription;
            EXPECT_NE(std::string::npos, proxy->mDescription.find("free some space")) << proxy->mDescription;
        }
        if (c.bInstalled)
        {
            EXPECT_EQ(c.version, call.version);
            EXPECT_TRUE(call.bOpenable);
            GFileSystemSpec parent(call.database);
            parent.RemoveLastPathComponent();
            // The handler gets the database and its vault folder as two arguments, and they must
            // belong together: the vault is the folder that holds the database.
            EXPECT_EQ(call.vault, parent.GetFullPath());
        }
        if (c.expected != 0)
        {
            EXPECT_EQ(0, restorer.mShutdowns);
            std::string vaultPath;
            ASSERT_EQ(0u, GOrchidraPreferences::GetSharedInstance().GetVaultPath(vaultPath));
            EXPECT_EQ(mVault.GetFullPath(), vaultPath);
            EXPECT_EQ(liveBefore, LiveDatabaseBytes());
        }
    }
    GVaultArchiver::SetDatabaseUpgradeHandler(nullptr);
}

// Covers archives whose database is absent, lies in the wrong folder, is not a database, or is
// empty. An absent or misplaced one makes the archive invalid; one in the right place that cannot
// be used is reported as a database fault.
TEST_F(GVaultArchiverTest, RestoreRefusesArchiveWithoutAUsableDatabase)
{
    struct SCase
    {
        const char* name;
        // The vault folder and database name are written out here, so they must agree with what
        // GOrchidraConfig returns. Otherwise the garbage and empty cases would turn into misplaced
        // ones and end with a different code.
        const char* dbPath;  // below the archive root; null: no database
        const char* bytes;
        TUInt32 expected;
    } cases[] = {
        {"no-database.zip", nullptr, "", GVaultArchiver::kInvalidArchive},
        {"misplaced.zip", "elsewhere/TressoryLumera.db", "", GVaultArchiver::kInvalidArchive},
        {"garbage.zip", "Tressory Lumera.lumeravault/TressoryLumera.db", "this is no database file at all......",
         GVaultArchiver::kInvalidDatabase},
        // An empty file must not be taken for a new database and given our schema.
        {"empty.zip", "Tressory Lumera.lumeravault/TressoryLumera.db", "", GVaultArchiver::kIncompatibleDatabase},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        const GFileSystemSpec root(FmTestMakeTempFolder("archive-src"));
        // A font in the vault folder is part of each archive, so the missing database is the only
        // thing wrong with the first case.
        WriteFile(Join(root, "Tressory Lumera.lumeravault/SA/l/font.ttf"), "font");
        if (c.dbPath)
            WriteFile(Join(root, c.dbPath), c.bytes);
        const GFileSystemSpec zip = Join(mWork, c.name);
        GZipDirectory zipper;
        ASSERT_EQ(0u, zipper.Compress(root, zip));
        GTestArchiver restorer(zip);
        restorer.SetSynchronous(true);
        EXPECT_EQ(c.expected, restorer.UnArchiveVault());
        EXPECT_FALSE(GFileSystem::OSDoesDirectoryExist(RestoreFolder()));
        std::string vaultPath;
        ASSERT_EQ(0u, GOrchidraPreferences::GetSharedInstance().GetVaultPath(vaultPath));
        EXPECT_EQ(mVault.GetFullPath(), vaultPath);
    }

    // A restore folder that was there before stays, empty or not.
    ASSERT_EQ(0u, GFileSystem::OSCreateDirectory(RestoreFolder(), true));
    // Uses the archive from the first case again. A failed restore clears away only a folder it
    // made itself, so one that was there before has to be there afterwards.
    GTestArchiver restorer(Join(mWork, "no-database.zip"));
    restorer.SetSynchronous(true);
    EXPECT_EQ(GVaultArchiver::kInvalidArchive, restorer.UnArchiveVault());
    EXPECT_TRUE(GFileSystem::OSDoesDirectoryExist(RestoreFolder()));
}

// Separates two causes that look alike during unpacking: too little data in the archive and a disk
// that refuses the write. The first blames the archive, the second the disk or its permissions.
TEST_F(GVaultArchiverTest, ACutArchiveIsInvalidWhileAFullDiskStaysAFullDisk)
{
    GTestArchiver archiver(mZip);
    ASSERT_EQ(0u, Archive(archiver));
    const std::string whole = ReadFile(mZip);
    // Keeps the sizes in the table meaningful: the subtraction of 22 cannot wrap below zero, and
    // 30 bytes are a real cut.
    ASSERT_GT(whole.size(), 100u);
    // The new vault is made beside the default vault folder: a disk fault
    // there meets the extraction.
    GFileSystemSpec siblings;
    ASSERT_EQ(0u, GOrchidraConfig::GetDefaultVaultDirectory(siblings));
    siblings.RemoveLastPathComponent();
    if (!GFileSystem::OSDoesDirectoryExist(siblings))
    {
        ASSERT_EQ(0u, GFileSystem::OSCreateDirectory(siblings, true));
    }
    struct SCase
    {
        const char* name;
        // The end record of a zip without a comment is 22 bytes long, so taking 22 bytes off the
        // end removes just the record that a reader looks for first, while the packed entries are
        // still there.
        size_t size;     // bytes of the archive kept
        int writeErrno;  // 0: no disk fault
        TUInt32 expected;
    } cases[] = {
        {"cut in half", whole.size() / 2, 0, GVaultArchiver::kInvalidArchive},
        {"end record cut", whole.size() - 22, 0, GVaultArchiver::kInvalidArchive},
        {"first bytes only", 30, 0, GVaultArchiver::kInvalidArchive},
        {"nothing left", 0, 0, GVaultArchiver::kInvalidArchive},
        {"whole, full disk", whole.size(), ENOSPC, GVaultArchiver::kRunningOutOfDiskSpace},
        {"whole, quota reached", whole.size(), EDQUOT, GVaultArchiver::kRunningOutOfDiskSpace},
        {"whole, read-only disk", whole.size(), EROFS, GVaultArchiver::kPermissionsIssue},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        const GFileSystemSpec zip = Join(mWork, "Cut.zip");
        WriteFile(zip, whole.substr(0, c.size));
        GTestArchiver restorer(zip);
        restorer.SetSynchronous(true);
        boost::shared_ptr<GRecordingProxy> proxy(new GRecordingProxy);
        restorer.SetTaskProxy(proxy);
        TUInt32 err = 0;
        {
            // A call number of 0 makes no call fail, so the cut archives run without a fault; 1
            // fails the first write below the siblings folder. Whether the fault fired is read
            // inside this scope, and it must agree with the case: otherwise an error from
            // elsewhere could pass for the disk's.
            FmScopedFault fault(kFmFaultWrite, c.writeErrno != 0 ? 1 : 0, c.writeErrno, siblings.GetFullPath());
            err = restorer.UnArchiveVault();
            EXPECT_EQ(c.writeErrno != 0, FmFaultFired());
        }
        EXPECT_EQ(c.expected, err);
        EXPECT_EQ(c.expected, proxy->mModuleCode);
        EXPECT_EQ(0, restorer.mShutdowns);
        std::string vaultPath;
        ASSERT_EQ(0u, GOrchidraPreferences::GetSharedInstance().GetVaultPath(vaultPath));
        EXPECT_EQ(mVault.GetFullPath(), vaultPath);
        EXPECT_TRUE(restorer.GetNewVaultParentFolderSpec().GetFullPath().empty());
    }
}

// A system font keeps its plain absolute path through a restore, while any other face outside the
// vault may not bring one. The cases move a face between location kinds and vary the path, to
// check both ends of the accepted range and the forms of path that are refused.
TEST_F(GVaultArchiverTest, RestoreKeepsPlainPathsOfSystemFontsOnly)
{
    // Faces 2 to 4 are left in place, face 1 lies in the vault; face 3 and
    // face 4 share asset 3. System locations run from 4 (unknown system
    // folder) to 8; 9 is a cloud face.
    struct SCase
    {
        // Each statement changes a face's location together with the path of its file, since the
        // decision depends on both. In the shared case face 3 becomes a system face, but face 4 is
        // still a library face with the same asset 3, so the path is refused. The last case adds a
        // file that no face refers to, and nothing then vouches for its path.
        const char* name;
        const char* sql;
        TUInt32 expected;
    } cases[] = {
        {"system-user.zip",
         "UPDATE FontFace SET fontLocation = '5' WHERE id = 2;"
         "UPDATE AssetFile SET local_path = '/usr/share/fonts/truetype/System.ttf' WHERE id = 2;",
         0},
        {"system-unknown-folder.zip",
         "UPDATE FontFace SET fontLocation = '4' WHERE id = 2;"
         "UPDATE AssetFile SET local_path = '/opt/fonts/Unknown.otf' WHERE id = 2;",
         0},
        {"system.zip",
         "UPDATE FontFace SET fontLocation = '8' WHERE id = 2;"
         "UPDATE AssetFile SET local_path = '/usr/share/fonts/System.ttf' WHERE id = 2;",
         0},
        {"system-dotdot.zip",
         "UPDATE FontFace SET fontLocation = '5' WHERE id = 2;"
         "UPDATE AssetFile SET local_path = '/usr/share/fonts/../../../etc/shadow' WHERE id = 2;",
         GVaultArchiver::kInvalidDatabase},
        {"system-dot.zip",
         "UPDATE FontFace SET fontLocation = '5' WHERE id = 2;"
         "UPDATE AssetFile SET local_path = '/usr/share/fonts/./System.ttf' WHERE id = 2;",
         GVaultArchiver::kInvalidDatabase},
        {"system-empty-component.zip",
         "UPDATE FontFace SET fontLocation = '5' WHERE id = 2;"
         "UPDATE AssetFile SET local_path = '/usr/share//fonts/System.ttf' WHERE id = 2;",
         GVaultArchiver::kInvalidDatabase},
        {"system-file-shared-with-a-library-face.zip",
         "UPDATE FontFace SET fontLocation = '5' WHERE id = 3;"
         "UPDATE AssetFile SET local_path = '/etc/passwd' WHERE id = 3;",
         GVaultArchiver::kInvalidDatabase},
        {"cloud.zip",
         "UPDATE FontFace SET fontLocation = '9' WHERE id = 2;"
         "UPDATE AssetFile SET local_path = '/usr/share/fonts/Cloud.ttf' WHERE id = 2;",
         GVaultArchiver::kInvalidDatabase},
        {"file-of-no-face.zip",
         "INSERT INTO AssetFile (id, local_path, local_dir, file_size, isDizovariFile) VALUES (6, "
         "'/usr/share/fonts/Orphan.ttf', '/usr/share/fonts', 1, 1);",
         GVaultArchiver::kInvalidDatabase},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        const GFileSystemSpec zip =
            MakeArchiveWithDatabase(c.name, [&](GSqliteDatabase& db) { ASSERT_EQ(0u, db.ExecNonQuery(c.sql)); });
        GTestArchiver restorer(zip);
        restorer.SetSynchronous(true);
        EXPECT_EQ(c.expected, restorer.UnArchiveVault());
        std::string vaultPath;
        ASSERT_EQ(0u, GOrchidraPreferences::GetSharedInstance().GetVaultPath(vaultPath));
        if (c.expected != 0)
        {
            EXPECT_EQ(mVault.GetFullPath(), vaultPath);
            continue;
        }
        // The system file keeps its path; the preference goes back for the
        // next case.
        GSqliteDatabase db;
        ASSERT_EQ(0u, db.Open(Join(GFileSystemSpec(vaultPath), GOrchidraConfig::GetStandaloneDatabaseName()), false));
        const std::string sql = c.sql;
        // The expected path is cut from the case's own SQL. The search text, from the l of
        // local_path to the opening quote, is 14 characters long, so start is the first character
        // of the path, and the next quote ends it. The added newline matches the row end that
        // QueryText writes.
        const size_t start = sql.find("local_path = '") + 14;
        EXPECT_EQ(sql.substr(start, sql.find('\'', start) - start) + "\n",
                  QueryText(db, "SELECT local_path FROM AssetFile WHERE id = 2;"));
        // A successful restore made the new vault the preferred one, and the refused cases later
        // in the table expect to find mVault there.
        ASSERT_EQ(0u, GOrchidraPreferences::GetSharedInstance().SetVaultPath(mVault.GetFullPath()));
    }
}

// A hostile entry name must stop the unpacking before anything lands outside the new folder. The
// folder above the vaults is listed in full before and after, so a stray file is found whatever
// its name or depth.
TEST_F(GVaultArchiverTest, RestoreRefusesArchiveWithParentEntriesWritingNothing)
{
    const GFileSystemSpec zip = Join(mWork, "escape.zip");
    // Written with minizip directly, because packing a real folder gives no entry whose name
    // climbs out of it.
    zipFile zf = zipOpen64(zip.GetFullPath().c_str(), APPEND_STATUS_CREATE);
    ASSERT_NE(nullptr, zf);
    const std::string dbBytes = LiveDatabaseBytes();
    // The database comes first and at its proper place, so the archive does not fail for lack of
    // one. The two others climb out in different ways: one starts with "..", the other hides it
    // behind the vault's folder name.
    const std::pair<std::string, std::string> entries[] = {
        {GOrchidraConfig::GetStandaloneVaultName() + "/" + GOrchidraConfig::GetStandaloneDatabaseName(), dbBytes},
        {"../escaped.txt", "escaped"},
        {GOrchidraConfig::GetStandaloneVaultName() + "/../../escaped2.txt", "escaped"}};
    for (const auto& entry : entries)
    {
        zip_fileinfo info = {};
        ASSERT_EQ(ZIP_OK, zipOpenNewFileInZip64(zf, entry.first.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                                                Z_DEFLATED, 6, 0));
        ASSERT_EQ(ZIP_OK, zipWriteInFileInZip(zf, entry.second.data(), static_cast<unsigned>(entry.second.size())));
        ASSERT_EQ(ZIP_OK, zipCloseFileInZip(zf));
    }
    ASSERT_EQ(ZIP_OK, zipClose(zf, nullptr));

    // The new vault goes beside the default vault folder; its parent is the
    // folder an escaping entry would reach.
    GFileSystemSpec defaultVault;
    ASSERT_EQ(0u, GOrchidraConfig::GetDefaultVaultDirectory(defaultVault));
    GFileSystemSpec siblings(defaultVault);
    siblings.RemoveLastPathComponent();
    GFileSystemSpec above(siblings);
    above.RemoveLastPathComponent();
    if (!GFileSystem::OSDoesDirectoryExist(siblings))
    {
        ASSERT_EQ(0u, GFileSystem::OSCreateDirectory(siblings, true));
    }
    std::vector<GFileSystemSpec> before;
    // Taken after the siblings folder was made, since a folder created in between would itself
    // count as a difference.
    ASSERT_EQ(0u, GFileSystem::GetFolderContents(above, true, before));

    GTestArchiver restorer(zip);
    restorer.SetSynchronous(true);
    boost::shared_ptr<GRecordingProxy> proxy(new GRecordingProxy);
    restorer.SetTaskProxy(proxy);
    EXPECT_EQ(CoreErrorCodes::kError, restorer.UnArchiveVault());
    // The caller learns why, not only that it failed.
    EXPECT_EQ("the entry '../escaped.txt' is refused: '..' component", proxy->mDescription);

    std::vector<GFileSystemSpec> after;
    ASSERT_EQ(0u, GFileSystem::GetFolderContents(above, true, after));
    EXPECT_EQ(before, after);
    EXPECT_FALSE(GFileSystem::OSDoesFileExist(Join(siblings, "escaped.txt")));
    EXPECT_FALSE(GFileSystem::OSDoesFileExist(Join(above, "escaped2.txt")));
    std::string vaultPath;
    ASSERT_EQ(0u, GOrchidraPreferences::GetSharedInstance().GetVaultPath(vaultPath));
    EXPECT_EQ(mVault.GetFullPath(), vaultPath);
}

// The zip's name without its extension names the folder for its left-in-place fonts. The second
// restore finds "Twice" taken and uses "Twice.1", so the fonts that the first vault refers to stay
// as they are.
TEST_F(GVaultArchiverTest, RestoringTwiceMakesTwoVaultsAndTwoInPlaceFolders)
{
    const GFileSystemSpec zip = Join(mWork, "Twice.zip");
    GTestArchiver archiver(zip);
    ASSERT_EQ(0u, Archive(archiver));
    std::vector<std::string> vaults;
    for (int round = 0; round < 2; ++round)
    {
        GTestArchiver restorer(zip);
        restorer.SetSynchronous(true);
        ASSERT_EQ(0u, restorer.UnArchiveVault());
        std::string vaultPath;
        ASSERT_EQ(0u, GOrchidraPreferences::GetSharedInstance().GetVaultPath(vaultPath));
        vaults.push_back(vaultPath);
        EXPECT_TRUE(GFileSystem::OSDoesDirectoryExist(GFileSystemSpec(vaultPath)));
    }
    EXPECT_NE(vaults[0], vaults[1]);

    GFileSystemSpec restoreFolder;
    ASSERT_EQ(0u, GOrchidraConfig::GetInPlaceFontsRestoreDirectory(restoreFolder));
    restoreFolder.AppendPathComponent(GVaultArchiver::GetRestoreFolderName());
    // Both copies must exist after the second round, which shows that it neither moved nor
    // replaced the first. The 3 in the path is the asset's folder, as in the query test below.
    EXPECT_EQ("suitcase with two faces", ReadFile(Join(restoreFolder, "Twice/3/Suitcase")));
    EXPECT_EQ("suitcase with two faces", ReadFile(Join(restoreFolder, "Twice.1/3/Suitcase")));
}

// These restores end after the new vault was unpacked, which is later than the refusals above. The
// old preference has to stand and the new vault has to go, whether the agent could not be stopped,
// the user cancelled, or a file was locked.
TEST_F(GVaultArchiverTest, RestoreThatEndsLateKeepsVaultPreferenceAndRemovesNewVault)
{
    GTestArchiver archiver(mZip);
    ASSERT_EQ(0u, Archive(archiver));
    struct SCase
    {
        // A stop that fails with a plain error is passed on as it is, while a locked file is
        // reported as a permission problem.
        TUInt32 shutdownResult;
        unsigned int cancelAtProgress;
        TUInt32 expected;
    } cases[] = {{CoreErrorCodes::kError, 0, CoreErrorCodes::kError},
                 {0, 3, CoreErrorCodes::kStopped},
                 {GFileSystem::kFileIsLocked, 0, GVaultArchiver::kPermissionsIssue}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.expected);
        GTestArchiver restorer(mZip);
        restorer.mShutdownResult = c.shutdownResult;
        boost::shared_ptr<GRecordingProxy> proxy(new GRecordingProxy);
        proxy->mArchiver = &restorer;
        proxy->mCancelAtProgress = c.cancelAtProgress;
        restorer.SetTaskProxy(proxy);
        restorer.SetSynchronous(true);
        EXPECT_EQ(c.expected, restorer.UnArchiveVault());
        EXPECT_EQ(c.expected, proxy->mModuleCode);
        std::string vaultPath;
        ASSERT_EQ(0u, GOrchidraPreferences::GetSharedInstance().GetVaultPath(vaultPath));
        EXPECT_EQ(mVault.GetFullPath(), vaultPath);
        EXPECT_TRUE(restorer.GetNewVaultParentFolderSpec().GetFullPath().empty());
        // The last progress names the clean-up, one above the step reached.
        ASSERT_GE(proxy->mEvents.size(), 2u);
        // The last event is "finished ...", so the clean-up is the one before it. A cancel at step
        // 3 puts the clean-up at 4; a failed stop puts it at 5, which makes the stop the fourth
        // step of a restore.
        const std::string last = proxy->mEvents[proxy->mEvents.size() - 2];
        EXPECT_EQ(c.cancelAtProgress == 3 ? "4 GVaultArchiver_RemovingArchive" : "5 GVaultArchiver_RemovingArchive",
                  last);
    }
}

// The call returns 0 as soon as the run is under way, so the outcome comes only through the proxy.
// The events are read after mFinished is seen, as they belong to the run's thread until then.
TEST_F(GVaultArchiverTest, AsynchronousArchiveReportsItsOutcomeThroughTheProxy)
{
    GTestArchiver archiver(mZip);
    boost::shared_ptr<GRecordingProxy> proxy(new GRecordingProxy);
    archiver.SetTaskProxy(proxy);
    EXPECT_EQ(0u, archiver.ArchiveVault(true));
    ASSERT_TRUE(EventuallyTrue([&] { return proxy->mFinished.load(); }, 10000));
    EXPECT_EQ("finished success.ok", proxy->mEvents.back());
    EXPECT_EQ(0, archiver.mStarts);
    EXPECT_TRUE(GFileSystem::OSDoesFileExist(mZip));
}

// Checks the plan for the collection without copying a file. Each record pairs a face with one of
// its files and the place that file gets, so the shared suitcase appears twice with the same
// target.
TEST_F(GVaultArchiverTest, InPlaceQueryGivesEachFileItsOwnPlace)
{
    GTestArchiver archiver(mZip);
    boost::shared_ptr<GSqliteDatabase> db;
    ASSERT_EQ(0u, archiver.GetDatabase(mVault, false, db));
    const GFileSystemSpec inPlace("/dest/in-place");
    std::vector<GVaultArchiver::SInPlaceInfo> records;
    ASSERT_EQ(0u, archiver.QueryForInPlaceFonts(db, inPlace, records));
    std::vector<std::string> got;
    for (const auto& r : records)
        got.push_back(std::to_string(r.fontID) + " " + std::to_string(r.assetID) + (r.isDizovari ? " main " : " prn ") +
                      r.outputSpec.GetFullPath());
    // Face 3's printer file lies beside its suitcase in folder 3. Face 4 shares that suitcase, but
    // its printer file has the same name, and 3/PRINTER is taken; it therefore gets folder 5, the
    // number of its own asset.
    const std::vector<std::string> want = {"2 2 main /dest/in-place/2/InPlace.ttf",
                                           "3 3 main /dest/in-place/3/Suitcase",
                                           "3 4 prn /dest/in-place/3/PRINTER",
                                           "4 3 main /dest/in-place/3/Suitcase",
                                           "4 5 prn /dest/in-place/5/PRINTER"};
    EXPECT_EQ(want, got);
}

// A file that already stands at a target counts as the copy only if its bytes agree. The shared
// suitcase makes this an ordinary case, since two faces lead to the same target.
TEST_F(GVaultArchiverTest, CollectionDoesNotMistakeAnotherFileOfTheSameNameForTheCopy)
{
    for (const bool sameBytes : {true, false})
    {
        SCOPED_TRACE(sameBytes);
        GTestArchiver archiver(mZip);
        // Sets the folder directly instead of letting the archiver create it, so that a file can
        // be planted there before the collection starts.
        archiver.mTempDir = GFileSystemSpec(FmTestMakeTempFolder("collect"));
        const GFileSystemSpec planted = Join(archiver.mTempDir, "in-place/3/Suitcase");
        WriteFile(planted, sameBytes ? "suitcase with two faces" : "a different suitcase!!");
        const TUInt32 err = archiver.CollectInPlaceFonts();
        if (sameBytes)
        {
            EXPECT_EQ(0u, err);
            // An accepted file must not end the collection early: asset 5 belongs to the last
            // record and still has to be copied.
            EXPECT_EQ("another printer file, same name", ReadFile(Join(archiver.mTempDir, "in-place/5/PRINTER")));
        }
        else
        {
            EXPECT_EQ(GFileSystem::kFileOrDirectoryAlreadyExists, err);
        }
    }
}

// The first run fails at the collection, before compressing, and the old bytes must be untouched.
// The second succeeds, and since the old text was no zip at all, being able to read the archive
// proves that it was replaced.
TEST_F(GVaultArchiverTest, ExistingArchiveIsReplacedOnlyByACompleteOne)
{
    WriteFile(mZip, "OLD ARCHIVE");
    {
        GTestArchiver failing(mZip);
        failing.mCollectResult = GVaultArchiver::kPermissionsIssue;
        EXPECT_EQ(GVaultArchiver::kPermissionsIssue, Archive(failing));
        EXPECT_EQ("OLD ARCHIVE", ReadFile(mZip));
    }
    GTestArchiver archiver(mZip);
    ASSERT_EQ(0u, Archive(archiver));
    bool hasInPlace = false;
    EXPECT_EQ(0u, GVaultArchiver::ArchiveHasInPlaceFonts(mZip, hasInPlace));
    EXPECT_TRUE(hasInPlace);
    EXPECT_FALSE(GFileSystem::OSDoesFileExist(Join(mWork, "Backup.tmp")));
}

TEST_F(GVaultArchiverTest, RunReportsProgressAndTreatsAFailedRestartAsFailure)
{
    {
        GTestArchiver archiver(mZip);
        boost::shared_ptr<GRecordingProxy> proxy(new GRecordingProxy);
        archiver.SetTaskProxy(proxy);
        ASSERT_EQ(0u, Archive(archiver));
        // The steps are numbered from 1 without a gap. Tests that cancel at progress 3 rely on
        // that number being the copying of the vault, so a new step ahead of it would move their
        // cancel elsewhere.
        const std::vector<std::string> want = {"started",
                                               "1 GVaultArchiver_ShuttingDownCore",
                                               "2 GVaultArchiver_CreatingTempDir",
                                               "3 GVaultArchiver_CopyingVault",
                                               "4 GVaultArchiver_CollectingInPlace",
                                               "5 GVaultArchiver_Compressing",
                                               "6 GVaultArchiver_RemovingTempDir",
                                               "finished success.ok"};
        EXPECT_EQ(want, proxy->mEvents);
        EXPECT_EQ(0u, proxy->mModuleCode);
    }
    {
        GFileSystem::OSDeleteFile(mZip);
        GTestArchiver archiver(mZip);
        // Everything up to the agent's restart succeeds here, yet the run has to report the
        // restart's error, both in its result and through the proxy. A user whose agent stayed
        // down should not be told that all went well.
        archiver.mStartResult = CoreErrorCodes::kError;
        boost::shared_ptr<GRecordingProxy> proxy(new GRecordingProxy);
        archiver.SetTaskProxy(proxy);
        EXPECT_EQ(CoreErrorCodes::kError, Archive(archiver));
        EXPECT_EQ("finished fault.error.CoreErrorCodes::kError", proxy->mEvents.back());
        EXPECT_EQ(CoreErrorCodes::kError, proxy->mModuleCode);
    }
}

// The font is made writable but not readable for its owner, which tempts a copier to change the
// live file's mode in order to read it. The mode has to be the same after a run that was cancelled
// while it was copying.
TEST_F(GVaultArchiverTest, CancelledCopyLeavesLiveVaultPermissionsAlone)
{
    const GFileSystemSpec locked = Join(mVault, "SA/l/TT/Foundry/Vault-Regular/1.0/7/Vault.ttf");
    ASSERT_EQ(0, chmod(locked.GetFullPath().c_str(), 0200));
    struct stat before = {};
    ASSERT_EQ(0, stat(locked.GetFullPath().c_str(), &before));

    GTestArchiver archiver(mZip);
    boost::shared_ptr<GRecordingProxy> proxy(new GRecordingProxy);
    proxy->mArchiver = &archiver;
    proxy->mCancelAtProgress = 3;
    archiver.SetTaskProxy(proxy);
    EXPECT_EQ(CoreErrorCodes::kStopped, Archive(archiver));
    EXPECT_EQ("finished fault.taskStopped", proxy->mEvents.back());
    // The cancel came at step 3, so the collection and the compression are skipped and the
    // clean-up follows as 4. The agent is still started again, as the count at the end shows.
    EXPECT_EQ("4 GVaultArchiver_RemovingTempDir", proxy->mEvents[proxy->mEvents.size() - 2]);

    struct stat after = {};
    ASSERT_EQ(0, stat(locked.GetFullPath().c_str(), &after));
    EXPECT_EQ(before.st_mode, after.st_mode);
    EXPECT_FALSE(GFileSystem::OSDoesFileExist(mZip));
    EXPECT_FALSE(GFileSystem::OSDoesDirectoryExist(archiver.GetTempDir()));
    EXPECT_EQ(1, archiver.mStarts);
}

// Uses the real archiver, whose stop first looks for a running agent. None runs here, so the
// handler must not be called, and having nothing to stop counts as success.
TEST_F(GVaultArchiverTest, ShutdownCoreAsksTheHandlerOnlyForARunningAgent)
{
    int calls = 0;
    GVaultArchiver::SetAgentShutdownHandler([&calls](bool changingVault, bool wait) {
        ++calls;
        EXPECT_TRUE(changingVault);
        EXPECT_TRUE(wait);
        return 0u;
    });
    GVaultArchiver archiver(mZip);
    EXPECT_EQ(0u, archiver.ShutdownCore());
    EXPECT_EQ(0, calls);
    // The handler refers to the local counter, so it has to be removed before the test returns.
    GVaultArchiver::SetAgentShutdownHandler(GVaultArchiver::TAgentShutdownHandler());
}

// The agent has stopped once its process has gone, whatever its stop
// request answered. This process plays the running agent (its pid file):
// one whose link found no answer and that still runs has not stopped, and
// an archive then touches nothing and says why, at once; one that says it
// is shutting down is waited for until its process has gone; one that
// ended meanwhile is as stopped as asked.
TEST_F(GVaultArchiverTest, TheAgentCountsAsStoppedOnlyOnceItsProcessHasGone)
{
    // The running agent's mode, asked of it as a client asks.
    GModeAnsweringAgentLink::Install("standalone");
    const TUInt32 noAnswer = GIPCClient::kServiceUnavailable;
    const TUInt32 goingDown = GAgentIF::kShutdown;
    // Each row joins the agent's answer to what its process then does. The first and third rows
    // give the same answer and differ only in the pid file, which shows that the process decides
    // and not the reply.
    const struct
    {
        const char* name;
        TUInt32 answer;
        int endsAfterMs;  // the pid file goes this long after the answer; -1: never, 0: before it
        TUInt32 expected;
    } kCases[] = {
        {"no answer, still running", noAnswer, -1, noAnswer},
        {"another answer, still running", CoreErrorCodes::kError, -1, CoreErrorCodes::kError},
        {"no answer, ended meanwhile", noAnswer, 0, 0},
        {"shutting down, ends later", goingDown, 300, 0},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(0u, GOrchidraConfig::OSWriteAgentPidFile());
        // Shared between the test and the thread that plays the ending agent, hence atomic.
        std::atomic<bool> pidFileGone{false};
        std::thread ending;
        GVaultArchiver::SetAgentShutdownHandler([&](bool, bool) {
            if (c.endsAfterMs == 0)
            {
                (void)GOrchidraConfig::OSRemoveAgentPidFile();
                pidFileGone = true;
            }
            else if (c.endsAfterMs > 0)
                ending = std::thread([&] {
                    std::this_thread::sleep_for(std::chrono::milliseconds(c.endsAfterMs));
                    // Set before the pid file goes. ShutdownCore may return the moment the file is
                    // gone, and with the opposite order the check could read the flag before this
                    // thread had set it.
                    pidFileGone = true;
                    (void)GOrchidraConfig::OSRemoveAgentPidFile();
                });
            return c.answer;
        });
        GVaultArchiver archiver(mZip);
        // The time is checked only for the rows that fail: an agent that neither went nor said it
        // was going must be reported at once, so the limit of five seconds leaves room only for a
        // slow machine.
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(c.expected, archiver.ShutdownCore()) << GetNameForErrorCode(c.expected);
        if (c.expected == 0)
            EXPECT_TRUE(pidFileGone.load()) << "taken for stopped while its process ran";
        else
            EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5)) << "waited for nothing";
        // The thread uses locals of this round and has to end before they do; besides, destroying
        // a std::thread that was not joined ends the program.
        if (ending.joinable())
            ending.join();
        (void)GOrchidraConfig::OSRemoveAgentPidFile();
    }

    // One that says it is shutting down when asked whether it runs is not
    // asked to stop, and is waited for until its process has gone, by the
    // stop and by the start after it: it still writes its vault as it
    // stops, and its pid file would pass for the new agent's. The start
    // ends at its check of the home's folders, one made open to all: it
    // launches nothing.
    for (const bool start : {false, true})
    {
        SCOPED_TRACE(start ? "the start, beside one that says it is shutting down"
                           : "the stop of one that says it is shutting down");
        GModeAnsweringAgentLink::Install("standalone", GOrchidraAgentLink::kAgentShutdown);
        // A look that finds no agent: what the rows above told of this
        // process is known no more.
        bool none = true;
        // Starts from true so that the false has to come from the call. The pid file is written
        // only afterwards, otherwise this look would find the agent.
        ASSERT_EQ(0u, GOrchidraConfig::GetIsCoreAgentProcessRunning(none));
        ASSERT_FALSE(none);
        ASSERT_EQ(0u, GOrchidraConfig::OSWriteAgentPidFile());
        bool asked = false;
        // This handler is here to prove that it is not called: the agent has already said that it
        // is shutting down, so a second request would be pointless.
        GVaultArchiver::SetAgentShutdownHandler([&](bool, bool) {
            asked = true;
            return TUInt32(0);
        });
        std::atomic<bool> pidFileGone{false};
        std::thread ending([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            pidFileGone = true;
            (void)GOrchidraConfig::OSRemoveAgentPidFile();
        });
        GVaultArchiver archiver(mZip);
        // No ASSERT from here on: the thread above must be joined.
        if (start)
        {
            // XDG_DATA_HOME has to be set, since a std::string cannot be built from a null
            // pointer. The folder is opened to all users for a moment, so that StartCore ends with
            // kInvalidPath once its wait is over, instead of launching a real agent.
            const std::string data = std::getenv("XDG_DATA_HOME");
            struct stat before;
            const bool opened = ::stat(data.c_str(), &before) == 0 && ::chmod(data.c_str(), 0777) == 0;
            EXPECT_TRUE(opened) << data;
            if (opened)
            {
                EXPECT_EQ(GFileSystem::kInvalidPath, archiver.StartCore());
                // stat's mode holds the file type as well as the permissions; the mask keeps the
                // latter, so 040755 becomes 0755. Restoring it matters to later tests that use the
                // same folder.
                EXPECT_EQ(0, ::chmod(data.c_str(), before.st_mode & 07777));
            }
        }
        else
            EXPECT_EQ(0u, archiver.ShutdownCore());
        EXPECT_TRUE(pidFileGone.load()) << "taken for stopped while its process ran";
        EXPECT_FALSE(asked);
        ending.join();
        GModeAnsweringAgentLink::Install("standalone");
    }

    // The whole archive, beside an agent that did not stop: nothing copied
    // or written, and the words say why.
    ASSERT_EQ(0u, GOrchidraConfig::OSWriteAgentPidFile());
    GVaultArchiver::SetAgentShutdownHandler([&](bool, bool) { return noAnswer; });
    class GRealStopArchiver : public GTestArchiver
    {
    public:
        using GTestArchiver::GTestArchiver;
        TUInt32 ShutdownCore() override { return GVaultArchiver::ShutdownCore(); }
    };
    GRealStopArchiver archiver(mZip);
    archiver.mVault = mVault;
    boost::shared_ptr<GRecordingProxy> proxy(new GRecordingProxy);
    archiver.SetTaskProxy(proxy);
    EXPECT_EQ(noAnswer, Archive(archiver));
    EXPECT_FALSE(GFileSystem::OSDoesFileExist(mZip));
    // A run that ends at the stop may never have chosen a temporary folder, so an empty path is as
    // good as a folder that is gone. The proxy's words have to begin with the reason and the
    // assurance that nothing was changed.
    EXPECT_TRUE(archiver.GetTempDir().GetFullPath().empty() ||
                !GFileSystem::OSDoesDirectoryExist(archiver.GetTempDir()));
    EXPECT_EQ(0u, proxy->mDescription.rfind("the agent did not stop, so nothing was changed: ", 0))
        << proxy->mDescription;
    GVaultArchiver::SetAgentShutdownHandler(GVaultArchiver::TAgentShutdownHandler());
    // Removes the answering link as well as the handler, so later tests do not meet an agent that
    // is not there.
    GOrchidraConfig::SetAgentLinkFactory(TOrchidraAgentLinkFactory());
    (void)GOrchidraConfig::OSRemoveAgentPidFile();
}

// An archive whose agent does not answer its shutdown request (stopped):
// cancelled during the wait, the run ends at once as stopped, copies
// nothing and writes no archive, while the request still waits. A wait
// past a restore's point of no return (the vault's path changed) is not
// cut short: it ends with the agent's answer.
TEST_F(GVaultArchiverTest, ACancelEndsTheWaitForAnAgentThatDoesNotAnswerItsShutdown)
{
    // Runs the same scene twice, with a wait that may be cut short and with one that may not. The
    // order is fixed by waiting: the agent is asked, the cancel follows, and only then, if at all,
    // comes the answer.
    for (const bool cancellable : {true, false})
    {
        SCOPED_TRACE(cancellable ? "cancellable" : "past the point of no return");
        struct SAgent
        {
            std::mutex lock;
            std::condition_variable changed;
            bool asked = false;
            bool answers = false;
        };
        // Held through a shared pointer, because the handler may still be waiting on its own
        // thread after the run has returned and needs the lock and the condition to exist.
        const auto agent = std::make_shared<SAgent>();
        class GSilentAgentArchiver : public GTestArchiver
        {
        public:
            using GTestArchiver::GTestArchiver;
            TUInt32 ShutdownCore() override
            {
                // The question carries its own copy of the handler. The test can therefore clear
                // mHandler while the question is still waiting, and the copy is then the last one
                // left.
                return AwaitAgent([handler = mHandler] { return handler(true, true); }, mCancellable);
            }
            GVaultArchiver::TAgentShutdownHandler mHandler;
            bool mCancellable = true;
        };
        // Held by the question alone once the run has asked: it ends with the
        // question's thread, slowly, as a thread's end may.
        struct SSlowEnd
        {
            std::shared_ptr<std::atomic<bool>> ended = std::make_shared<std::atomic<bool>>(false);
            ~SSlowEnd()
            {
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                *ended = true;
            }
        };
        auto slowEnd = std::make_shared<SSlowEnd>();
        const std::shared_ptr<std::atomic<bool>> questionEnded = slowEnd->ended;
        GSilentAgentArchiver archiver(mZip);
        archiver.mCancellable = cancellable;
        archiver.mHandler = [agent, slowEnd](bool, bool)
        {
            std::unique_lock<std::mutex> guard(agent->lock);
            agent->asked = true;
            agent->changed.notify_all();
            // Blocks until the test gives the answer. The condition guards against spurious
            // wake-ups and against an answer that came before the wait began.
            agent->changed.wait(guard, [&] { return agent->answers; });
            return 0u;
        };
        boost::shared_ptr<GRecordingProxy> proxy(new GRecordingProxy);
        archiver.SetTaskProxy(proxy);
        std::future<TUInt32> run = std::async(std::launch::async, [&] { return Archive(archiver); });
        {
            std::unique_lock<std::mutex> guard(agent->lock);
            // Makes sure that the question was asked before the cancel is sent. A cancel that came
            // earlier would end the run before its wait, and the test would prove nothing about
            // the wait.
            ASSERT_TRUE(agent->changed.wait_for(guard, std::chrono::seconds(30), [&] { return agent->asked; }));
        }
        // Drops the test's own references, here and in mHandler, so that only the question's copy
        // of the handler keeps the object alive.
        slowEnd.reset();
        archiver.mHandler = nullptr;
        archiver.CancelArchive();
        const auto answer = [&]
        {
            const std::lock_guard<std::mutex> guard(agent->lock);
            agent->answers = true;
            agent->changed.notify_all();
        };
        if (!cancellable)
        {
            // Still running after 300 ms although cancelled: the cancel did not cut this wait
            // short. Once the answer arrives the run ends, and the cancel takes effect then, so
            // both variants finish as stopped.
            EXPECT_EQ(std::future_status::timeout, run.wait_for(std::chrono::milliseconds(300)));
            answer();
        }
        // A cancellable run ends while the agent still has not answered.
        ASSERT_EQ(std::future_status::ready, run.wait_for(std::chrono::seconds(30)));
        EXPECT_EQ(CoreErrorCodes::kStopped, run.get());
        EXPECT_EQ("finished fault.taskStopped", proxy->mEvents.back());
        EXPECT_FALSE(GFileSystem::OSDoesFileExist(mZip));
        EXPECT_FALSE(GFileSystem::OSDoesDirectoryExist(archiver.GetTempDir()));
        // In the cancellable variant this is the first answer, and it lets the abandoned question
        // finish; in the other it repeats what was already given and changes nothing.
        answer();
        // The question left behind is waited for to its thread's end, as the
        // next start of the agent and the process's end wait for it.
        GVaultArchiver::AwaitAbandonedAgentQuestion();
        EXPECT_TRUE(questionEnded->load()) << "the question's thread still runs";
    }
}
}  // namespace

namespace
{
std::vector<std::string> FolderNames(const GFileSystemSpec& folder)
{
    return FmTestFolderNames(folder.GetFullPath());
}

// An archive that unpacks whole and holds the vault's database.
bool IsCompleteArchive(const GFileSystemSpec& zip)
{
    // Unpacks into a folder of its own and removes it again whatever the result. That matters in
    // the kill test, which afterwards refuses unexpected names in the temporary folder.
    const GFileSystemSpec out(FmTestMakeTempFolder("check"));
    GZipDirectory zipper;
    const bool complete =
        zipper.Extract(zip, out) == 0 &&
        GFileSystem::OSDoesFileExist(
            Join(Join(out, GOrchidraConfig::GetStandaloneVaultName()), GOrchidraConfig::GetStandaloneDatabaseName()));
    (void)GFileSystem::OSDeleteDirectory(out, true);
    return complete;
}

// The per-user folder in which the archiver keeps its working copies, built from TMPDIR and the
// effective user id. It must follow the archiver's own naming, or the checks for leftovers would
// look in an empty place.
GFileSystemSpec PrivateCopiesFolder()
{
    return GFileSystemSpec(std::string(std::getenv("TMPDIR")) + "/corvanta-vault-archive-" +
                           std::to_string(::geteuid()));
}

class GVaultArchiverKillTest : public GVaultArchiverTest
{
protected:
    // Runs a child archiver on this vault into mZip rounds times, killing it
    // at random moments; after each kill the archive must be the one before
    // (expected unchanged) or a complete new one, and the next run's start
    // must leave nothing of the killed one.
    void KillArchiveRuns(bool replacing)
    {
        // One run here tells how long a run takes.
        const auto start = std::chrono::steady_clock::now();
        {
            // Serves twice: it gives the time that a run takes, and it leaves a whole archive in
            // place for the first replacing round to start from.
            GTestArchiver archiver(mZip);
            ASSERT_EQ(0u, Archive(archiver));
        }
        const auto runMicroseconds = std::chrono::duration_cast<std::chrono::microseconds>(
                                         std::chrono::steady_clock::now() - start)
                                         .count();
        // Half as long again as the measured run, so a run of 200000 microseconds gives a limit of
        // 300000. Some kills then fall after the archive is finished, and the whole course of the
        // run is covered.
        const unsigned maxRun = static_cast<unsigned>(runMicroseconds * 3 / 2);
        GFileSystemSpec archiveFolder(mZip);
        archiveFolder.RemoveLastPathComponent();
        // A fixed seed for each variant, so the series of kill moments drawn from it is the same
        // each time.
        std::mt19937 rng(replacing ? 7111 : 7108);
        // A run syncs a few dozen times: CTest keeps to a short series here,
        // FM_KILL_ROUNDS asks for a long one.
        const unsigned rounds = FmKillRounds(30);
        for (unsigned round = 0; round < rounds; ++round)
        {
            SCOPED_TRACE("round " + std::to_string(round));
            // The first-archive variant must start each round without a target, otherwise a file
            // from the round before would pass for a result of this one.
            if (!replacing && GFileSystem::OSDoesFileExist(mZip))
            {
                ASSERT_EQ(0u, GFileSystem::OSDeleteFile(mZip));
            }
            const std::string before = replacing ? ReadFile(mZip) : std::string();
            // The child is one disabled test of this program, started by name, and learns through
            // the environment which vault, target and temporary folder to use. Sharing the
            // temporary folder is what lets the parent see what the killed run left.
            const FmChildOutcome outcome = FmRunChildAndKill(
                "GVaultArchiverKillChild.DISABLED_ArchivesOnceUntilKilled",
                {"FM_KILL_VAULT=" + mVault.GetFullPath(), "FM_KILL_TARGET=" + mZip.GetFullPath(),
                 "FM_KILL_TMPDIR=" + std::string(std::getenv("TMPDIR"))},
                maxRun, rng);
            ASSERT_TRUE(outcome.bReady);
            // A target that is new or has changed must be a complete archive. Otherwise nothing
            // was put in place, and the target exists exactly when there was one before: the old
            // archive when replacing, none for a first run.
            if (GFileSystem::OSDoesFileExist(mZip) && (!replacing || ReadFile(mZip) != before))
            {
                ASSERT_TRUE(IsCompleteArchive(mZip));
            }
            else
            {
                ASSERT_EQ(replacing, GFileSystem::OSDoesFileExist(mZip));
            }
            // What the next run does first.
            GTestArchiver next(mZip);
            // Does the clean-up without a whole run. The rest of the round checks the three places
            // where a killed run could leave something: beside the archive, in the private copies'
            // folder and in the temporary folder itself.
            next.RemoveLeftovers();
            for (const std::string& name : FolderNames(archiveFolder))
            {
                ASSERT_FALSE(GDurableFile::IsTemporaryName(name)) << name;
            }
            ASSERT_TRUE(FolderNames(PrivateCopiesFolder()).empty());
            // Nor anywhere else in the temporary folder.
            for (const std::string& name : FolderNames(GFileSystemSpec(std::string(std::getenv("TMPDIR")))))
            {
                // Only the fixture's own work folder and the folder for private copies may be
                // there, both known by their prefixes.
                ASSERT_TRUE(name.rfind("archiver-", 0) == 0 || name.rfind("corvanta-vault-archive-", 0) == 0) << name;
            }
        }
    }
};
}  // namespace

// The child half of the archive kill tests: one archive run of the parent's
// vault into the parent's archive path, through the parent's temporary
// folder, then waiting to be killed.
TEST(GVaultArchiverKillChild, DISABLED_ArchivesOnceUntilKilled)
{
    // Disabled so that an ordinary test run passes it over; it needs the three variables and fails
    // at once without them.
    const char* vault = std::getenv("FM_KILL_VAULT");
    const char* target = std::getenv("FM_KILL_TARGET");
    const char* tmp = std::getenv("FM_KILL_TMPDIR");
    ASSERT_TRUE(vault != nullptr && target != nullptr && tmp != nullptr);
    ASSERT_EQ(0, ::setenv("TMPDIR", tmp, 1));
    ASSERT_EQ(0u, GOrchidraConfig::SetProductMode(GOrchidraConfig::eStandalone, true));
    GTestArchiver archiver{GFileSystemSpec(std::string(target))};
    // The vault is given directly, so the child does not depend on the parent's vault preference.
    archiver.mVault = GFileSystemSpec(std::string(vault));
    archiver.SetSynchronous(true);
    // Signalled after the setup and right before the run, so that the parent's kill falls into the
    // archiving and not into the child's preparation.
    FmChildReady();
    EXPECT_EQ(0u, archiver.ArchiveVault(false));
    // Keeps the process alive after a finished run, so a kill that comes late still finds it. The
    // time is limited, so a child that nobody kills ends by itself.
    std::this_thread::sleep_for(std::chrono::seconds(20));
}

// With false the target is removed before each round, so the only allowed outcomes are no file and
// a complete archive.
TEST_F(GVaultArchiverKillTest, AKilledFirstArchiveRunLeavesNoArchiveOrAWholeOne)
{
    KillArchiveRuns(false);
}

// With true each round starts from the archive that the round before left, and the target may
// never be missing.
TEST_F(GVaultArchiverKillTest, AKilledReplacingRunLeavesTheOldArchiveOrAWholeNewOne)
{
    KillArchiveRuns(true);
}

// A write refused by a read-only file system is said so, not as a folder
// the user may not write: an archive whose rename into place meets it, and
// a restore whose unpacking does. The code stays the permission one.
TEST_F(GVaultArchiverTest, AReadOnlyFileSystemIsNamedAsSuch)
{
    const GFileSystemSpec archives = Join(mWork, "read-only");
    ASSERT_EQ(0u, GFileSystem::OSCreateDirectory(archives, false));
    const GFileSystemSpec zip = Join(archives, "Backup.zip");
    {
        GTestArchiver archiver(zip);
        archiver.SetSynchronous(true);
        boost::shared_ptr<GRecordingProxy> proxy(new GRecordingProxy);
        archiver.SetTaskProxy(proxy);
        // Fails the first rename below this folder. The archive is built in full under another
        // name and renamed into place as a late step, so the error comes when there is no archive
        // at the target yet, as the check after this block confirms.
        FmScopedFault fault(kFmFaultRename, 1, EROFS, archives.GetFullPath());
        EXPECT_EQ(GVaultArchiver::kPermissionsIssue, archiver.ArchiveVault(false));
        EXPECT_TRUE(FmFaultFired());
        EXPECT_NE(std::string::npos, proxy->mDescription.find(archives.GetFullPath() + " is on a read-only file system"))
            << proxy->mDescription;
    }
    EXPECT_FALSE(GFileSystem::OSDoesFileExist(zip));

    // A second run without the fault makes the archive that the restore below unpacks.
    GTestArchiver archiver(zip);
    ASSERT_EQ(0u, Archive(archiver));
    GFileSystemSpec vaults;
    ASSERT_EQ(0u, GOrchidraConfig::GetDefaultVaultDirectory(vaults));
    vaults.RemoveLastPathComponent();
    ASSERT_EQ(0u, GFileSystem::EnsureDirectory(vaults, true));
    GTestArchiver restorer(zip);
    restorer.SetSynchronous(true);
    boost::shared_ptr<GRecordingProxy> proxy(new GRecordingProxy);
    restorer.SetTaskProxy(proxy);
    {
        FmScopedFault fault(kFmFaultWrite, 1, EROFS, vaults.GetFullPath());
        EXPECT_EQ(GVaultArchiver::kPermissionsIssue, restorer.UnArchiveVault());
        EXPECT_TRUE(FmFaultFired());
    }
    EXPECT_NE(std::string::npos, proxy->mDescription.find(" is on a read-only file system")) << proxy->mDescription;
    // The result code is the one for permissions, so the text alone tells the user which case it
    // is. The usual wording about missing rights must not appear, as changing rights would not
    // help here.
    EXPECT_EQ(std::string::npos, proxy->mDescription.find("cannot be written by you")) << proxy->mDescription;
}

// Goes through the archive step's writes, syncs and renames one by one and lets each fail in turn.
// After each failure the target is either the old archive or a complete new one, and no temporary
// file is left beside it.
TEST_F(GVaultArchiverTest, EveryFailedArchiveWriteIsReportedAndKeepsThePreviousArchive)
{
    const GFileSystemSpec archives = Join(mWork, "archives");
    ASSERT_EQ(0u, GFileSystem::OSCreateDirectory(archives, false));
    const GFileSystemSpec zip = Join(archives, "Backup.zip");
    const std::string kOld = "OLD ARCHIVE";

    // A whole run that meets a failing disk at the archive reports it.
    WriteFile(zip, kOld);
    {
        FmScopedFault fault(kFmFaultWrite, 1, ENOSPC, archives.GetFullPath());
        GTestArchiver archiver(zip);
        EXPECT_EQ(GVaultArchiver::kRunningOutOfDiskSpace, Archive(archiver));
    }
    EXPECT_EQ(kOld, ReadFile(zip));
    // The private copy of the vault is removed after a failed run too, and its folder with it.
    EXPECT_FALSE(GFileSystem::OSDoesDirectoryExist(PrivateCopiesFolder()));

    // Every call of the archive step itself, on one prepared copy.
    GTestArchiver archiver(zip);
    // Runs the steps by hand so that the costly copy is made once and ZipArchive can be repeated
    // on it. The collection is left out, so the archives made here need only be readable; whether
    // they hold left-in-place fonts is not checked.
    ASSERT_EQ(0u, archiver.CreateTempDirectory());
    ASSERT_EQ(0u, archiver.CopyVault());
    for (const unsigned op : {kFmFaultWrite, kFmFaultSync, kFmFaultRename})
    {
        for (const int error : {EIO, ENOSPC})
        {
            WriteFile(zip, kOld);
            // Call number 0 makes nothing fail and only counts; disarming returns the count. A
            // step that makes five writes thus leads to five runs, in which the first to the fifth
            // write fails in turn.
            FmFaultArm(op, 0, error, archives.GetFullPath());
            ASSERT_EQ(0u, archiver.ZipArchive());
            const unsigned long calls = FmFaultDisarm();
            // Without a single counted call the loop below would not run at all, and the test
            // would pass without having tested anything.
            ASSERT_GT(calls, 0u);
            for (unsigned long n = 1; n <= calls; ++n)
            {
                SCOPED_TRACE("op " + std::to_string(op) + " errno " + std::to_string(error) + " call " +
                             std::to_string(n));
                WriteFile(zip, kOld);
                TUInt32 err = 0;
                {
                    FmScopedFault fault(op, n, error, archives.GetFullPath());
                    err = archiver.ZipArchive();
                }
                EXPECT_NE(0u, err);
                // Only a failed write with ENOSPC has its exact code checked here. For the other
                // combinations it is enough that the error is reported at all.
                if (error == ENOSPC && op == kFmFaultWrite)
                {
                    EXPECT_EQ(GVaultArchiver::kRunningOutOfDiskSpace, err);
                }
                // Only the folder's sync comes after the rename: then the new
                // archive is whole.
                if (ReadFile(zip) != kOld)
                {
                    // A changed target is allowed for one operation only: a failed sync after the
                    // rename. A failed write or rename has to leave the old text where it was.
                    EXPECT_EQ(op, kFmFaultSync);
                    bool hasInPlace = false;
                    EXPECT_EQ(0u, GVaultArchiver::ArchiveHasInPlaceFonts(zip, hasInPlace));
                }
                // Exactly one name may be in the folder, so a temporary file left by the failed
                // attempt is caught in the same round that made it.
                EXPECT_EQ(std::vector<std::string>{"Backup.zip"}, FolderNames(archives));
            }
        }
    }
    // The copy made by hand at the start has to be removed by hand as well, since no whole run
    // does it here.
    EXPECT_EQ(0u, archiver.CleanupTempDirectory());
    EXPECT_FALSE(GFileSystem::OSDoesDirectoryExist(PrivateCopiesFolder()));
}

