/*
 * Points the process-wide configuration, preferences and connection manager at temporary folders,
 * then fills the database with the parent rows that later inserts refer to. A test adds faces and
 * asset files and links them, or has all of this done in one call together with a real file in the
 * vault. It then runs the asset manager and reads the outcome back by SQL or from disk. The
 * manager is a singleton shared by all tests of the process, so whatever a test plugs into it has
 * to be taken out again at the end.
 */
#pragma once

// Fixture of the asset-store tests: a fresh font database on the current
// schema as this thread's connection, a test vault holding DejaVu files, and
// makers of rows by plain SQL, so no test builds its setting with the code
// it checks. The asset manager's seams are restored after each test.

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <string>
#include <vector>

#include "FmTestSandbox.h"
#include "GFileSystem.h"
#include "GFileSystemSpec.h"
#include "GOrchidraAssetManager.h"
#include "GOrchidraConfig.h"
#include "GOrchidraPreferences.h"
#include "GOrchidraSchemaDef.h"
#include "GSqliteDatabase.h"
#include "GSqliteDatabaseConnMgr.h"
#include "GSqliteResultset.h"
#include "GThread.h"

// The fonts must be installed at these paths on the test machine; PutInVault reports a failure
// when its source cannot be copied.
inline const char* const kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
inline const char* const kDejaVuSansBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

// A font-server link of the test: logged in or not, serving fixed bytes.
class FcFakeServerLink : public GAssetServerLink
{
public:
    // Returns 0 even when logged out: that is an answer to the question, not an error.
    TUInt32 GetIsLoggedIn(bool& loggedIn) override
    {
        loggedIn = mLoggedIn;
        return 0;
    }
    // The call is counted and the identifier noted before the login check, so mFetches includes
    // refused calls. The target's folder must exist already, as fopen does not create it.
    TUInt32 DownloadAssetFile(const std::string& fontIdentifier, const GFileSystemSpec& targetFile) override
    {
        ++mFetches;
        mLastIdentifier = fontIdentifier;
        if (!mLoggedIn)
            return GOrchidraServerFacade::kNotLoggedIn;
        FILE* out = fopen(targetFile.GetFullPath().c_str(), "wb");
        if (out == nullptr)
            return CoreErrorCodes::kError;
        fwrite(mBytes.data(), 1, mBytes.size(), out);
        fclose(out);
        return 0;
    }

    bool mLoggedIn = true;
    // Served for whatever identifier is asked for, so a test has to set it before each download
    // that needs other content.
    std::string mBytes;
    int mFetches = 0;
    std::string mLastIdentifier;
};

// Runs the function on a GThread of its own (zip work needs one).
inline TUInt32 FcRunOnGThread(const std::function<TUInt32()>& body)
{
    // Lives on the caller's stack, which holds because the call below is synchronous: the body has
    // ended before result is read and arg goes away.
    struct SArg
    {
        std::function<TUInt32()> body;
        TUInt32 result = 0;
    } arg{body};
    GThread thread(
        [](GThread* self) -> unsigned int {
            // The lambda captures nothing, so the body and its result travel through the argument
            // pointer. The thread's own return value is always 0 and says nothing about the body.
            SArg* a = static_cast<SArg*>(self->GetArgumentPtr());
            a->result = a->body();
            return 0;
        },
        &arg);
    thread.RunSynchronously();
    return arg.result;
}

class FcAssetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(0u, GOrchidraConfig::SetProductMode(GOrchidraConfig::eStandalone, true));
        mVault = FmTestMakeTempFolder("vault");
        ASSERT_EQ(0u, GOrchidraPreferences::GetSharedInstance().SetVaultPath(mVault));
        GSqliteDatabaseConnMgr& connMgr = GSqliteDatabaseConnMgr::GetSharedInstance();
        ASSERT_EQ(0u, connMgr.SetDatabase(GFileSystemSpec(FmTestMakeTempFolder("db") + "/fonts.db"),
                                          boost::make_shared<GOrchidraSchemaDef>()));
        // The fixture keeps this thread's connection, the one the manager uses when called on this
        // thread, so both see the same rows.
        ASSERT_EQ(0u, connMgr.GetDatabaseConnection(mDb, true, false));
        // AddFace writes these ids, all 1, as fixed values into its rows, so the parents have to
        // be in place before the first face.
        Exec("INSERT INTO FontFoundry (id, value) VALUES (1, 'Sample Foundry');"
             "INSERT INTO FontClassification (id, value) VALUES (1, 'Sans');"
             "INSERT INTO FontFamily (id, value) VALUES (1, 'DejaVu Sans');"
             "INSERT INTO FamilyGroup (id, foundry_id, family_id, scanned_name, font_type) "
             "VALUES (1, 1, 1, 'DejaVu Sans', 'TrueType');");
        AddLibrary(1, 3);  // the local personal library
    }

    void TearDown() override
    {
        // A coordinator still held would stay in the singleton and disturb later tests, so the
        // count is checked for every test.
        GOrchidraAssetManager& manager = GOrchidraAssetManager::GetSharedInstance();
        // Every holder has let go.
        EXPECT_EQ(0u, manager.GetCoordinatorCount());
        manager.SetServerLink(nullptr);
        manager.SetClock(GOrchidraAssetManager::TClock());
        // A derived fixture may own the task manager set here. The pointer is withdrawn now,
        // because the fixture's members are destroyed after TearDown while the asset manager lives
        // on.
        manager.SetTaskManager(nullptr);
        mDb.reset();
        GSqliteDatabaseConnMgr::GetSharedInstance().RemoveConnection();
    }

    GOrchidraAssetManager& Manager() { return GOrchidraAssetManager::GetSharedInstance(); }

    // Takes several statements separated by semicolons. A failed ASSERT leaves only this helper,
    // so the calling test carries on with the row missing.
    void Exec(const std::string& sql) { ASSERT_EQ(0u, mDb->ExecNonQuery(sql)) << sql; }
    // Gives -1 when there is no row, when the value is NULL or when it cannot be read, so it suits
    // counts, ids and flags. Text that is not a number makes stoll throw.
    long long Number(const std::string& sql)
    {
        GSqliteResultset rs;
        EXPECT_EQ(0u, mDb->ExecQuery(&rs, sql)) << sql;
        char* raw = nullptr;
        if (rs.GetRowCount() == 0 || rs.GetRawValue(0, 0u, raw) != 0 || raw == nullptr)
            return -1;
        return std::stoll(raw);
    }
    // An empty result stands for no row and for NULL as well as for an empty text; a test that
    // must tell them apart has to count rows.
    std::string Text(const std::string& sql)
    {
        GSqliteResultset rs;
        EXPECT_EQ(0u, mDb->ExecQuery(&rs, sql)) << sql;
        char* raw = nullptr;
        if (rs.GetRowCount() == 0 || rs.GetRawValue(0, 0u, raw) != 0 || raw == nullptr)
            return "";
        return raw;
    }

    void AddLibrary(int id, int type)
    {
        Exec("INSERT INTO FontWorkgroup (id, name, type, createdBy, creation_date, modifiedBy, "
             "modification_date) VALUES (" +
             std::to_string(id) + ", 'Library " + std::to_string(id) + "', '" + std::to_string(type) +
             "', '--', '', '--', '');");
    }
    // A face of family 1 at a location (1 vault, 2 left in place).
    void AddFace(int id, const std::string& ps, int location = 1, int platform = 2, int library = 1)
    {
        // The name is placed between quotes as it stands, so it must not contain a single quote.
        Exec("INSERT INTO FontFace (id, scanned_foundry_id, scanned_classification_id, family_id, "
             "scanned_family_group_id, postscript_name, display_name, full_name, win_full_name, "
             "font_version, type, kerning_chk, glyphseal_chk, legacyGlyphSeal_chk, fontLocation, "
             "platform, system_font_kind, serverAssignedUuid, serverAssignedVersion) VALUES (" +
             std::to_string(id) + ", 1, 1, 1, 1, '" + ps + "', 'D', 'F', 'W', 'Version 2.37', "
             "'TrueType', 3, 77, 5, '" + std::to_string(location) + "', '" + std::to_string(platform) +
             "', 0, '', 0);");
        // Library 0 leaves the face in no library at all; the default puts it in the one made by
        // SetUp.
        if (library != 0)
            Exec("INSERT INTO FontFaceWorkgroup (FontFace_id, FontWorkgroup_id) VALUES (" + std::to_string(id) +
                 ", " + std::to_string(library) + ");");
    }
    // An asset row; a relative path lies in the vault.
    void AddAsset(int id, const std::string& path, bool dizovari = true, bool ready = false,
                  const std::string& fontIdentifier = "", const std::string& mime = "")
    {
        // The directory is everything before the last slash: "TT/Sample/Face1/DejaVuSans.ttf"
        // gives "TT/Sample/Face1", and a bare file name gives an empty directory.
        const std::string dir = path.find('/') == std::string::npos ? "" : path.substr(0, path.rfind('/'));
        // An empty font identifier is stored as NULL, but an empty mime type as an empty text. The
        // row says nothing about the disk: no file is made, and ready stays 0 unless asked for.
        Exec("INSERT INTO AssetFile (id, local_path, local_dir, file_size, isDizovariFile, isReady, mime_type, "
             "font_identifier) VALUES (" +
             std::to_string(id) + ", " + GSqliteDatabase::EscapeString(path) + ", " +
             GSqliteDatabase::EscapeString(dir) + ", 10, " + (dizovari ? "1" : "0") + ", " + (ready ? "1" : "0") +
             ", " + GSqliteDatabase::EscapeString(mime) + ", " +
             (fontIdentifier.empty() ? std::string("NULL") : GSqliteDatabase::EscapeString(fontIdentifier)) + ");");
    }
    void Link(int face, int asset)
    {
        Exec("INSERT INTO FontFaceFile (FontFace_id, AssetFile_id) VALUES (" + std::to_string(face) + ", " +
             std::to_string(asset) + ");");
    }
    void AddSet(int id, int library, int parent = 0, const std::string& name = "")
    {
        // The lineage lists the ancestors from the top down, without the set itself. Set 3 at the
        // top has '/', set 5 below it '/3/', and set 7 below that '/3/5/'. The parent must be
        // inserted first, or the subquery finds no row and the lineage becomes NULL.
        const std::string lineage =
            parent == 0 ? "'/'" : "(SELECT lineage FROM FontSet WHERE id = " + std::to_string(parent) + ") || '" +
                                      std::to_string(parent) + "/'";
        Exec("INSERT INTO FontSet (id, workgroup_id, parentSet_id, name, lineage, type) VALUES (" +
             std::to_string(id) + ", " + std::to_string(library) + ", " +
             (parent == 0 ? std::string("NULL") : std::to_string(parent)) + ", " +
             GSqliteDatabase::EscapeString(name.empty() ? "Set " + std::to_string(id) : name) + ", " + lineage +
             ", 1);");
    }
    void AddToSet(int face, int set)
    {
        Exec("INSERT INTO FontFaceSet (FontFace_id, FontSet_id) VALUES (" + std::to_string(face) + ", " +
             std::to_string(set) + ");");
    }
    // A copy of a fixture file at a path below the vault.
    std::string PutInVault(const std::string& relative, const char* source = kDejaVuSans)
    {
        GFileSystemSpec target(mVault + "/" + relative);
        GFileSystemSpec folder = target;
        // The copy needs its folder, so the path without the file name is created first, with any
        // missing parents.
        folder.RemoveLastPathComponent();
        GFileSystem::OSCreateDirectory(folder, true);
        EXPECT_EQ(0u, GFileSystem::OSCopyFileTo(GFileSystemSpec(source), target, false)) << relative;
        return target.GetFullPath();
    }
    // A face in the vault with one DejaVu file; returns the asset's path.
    std::string AddVaultFace(int face, int asset, const std::string& name = "DejaVuSans.ttf",
                             const char* source = kDejaVuSans)
    {
        // The face number in the path gives each face a folder of its own, so removing one face's
        // file can empty a folder without touching the others. The row gets the relative path, the
        // caller the full one.
        const std::string relative = "TT/Sample/Face" + std::to_string(face) + "/" + name;
        const std::string path = PutInVault(relative, source);
        AddFace(face, "Face" + std::to_string(face));
        AddAsset(asset, relative);
        Link(face, asset);
        return path;
    }
    // A missing row or a NULL also reads as false, so an expected false does not prove that the
    // row is there.
    bool Flag(int asset, const std::string& column)
    {
        return Number("SELECT " + column + " FROM AssetFile WHERE id = " + std::to_string(asset)) == 1;
    }

    std::string mVault;
    boost::shared_ptr<GSqliteDatabase> mDb;
};
