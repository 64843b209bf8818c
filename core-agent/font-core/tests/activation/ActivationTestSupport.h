#pragma once

// Fixtures of the activation tests: a fresh font database that every thread
// of the process opens (the agent's task threads included), faces written by
// plain SQL over copies of DejaVu files in a folder of the test's own, a fake
// OS registry, and what a fontconfig client that starts now lists.

#include <gtest/gtest.h>

#include <fontconfig/fontconfig.h>

#include <climits>
#include <cstdlib>
#include <atomic>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "FcTestSupport.h"
#include "FmTestSandbox.h"
#include "GActivationCollaborators.h"
#include "GFontActivationManager.h"
#include "GOSFontRegistry.h"
#include "GOrchidraConfig.h"
#include "GOrchidraSchemaDef.h"
#include "GSqliteDatabase.h"
#include "GSqliteDatabaseConnMgr.h"
#include "GSqliteResultset.h"
#include "GTressorySessionManager.h"
#include "SfTestFonts.h"

// A registry that records what is asked of it, with the faces each file
// holds given by the test (a file without an entry has one face named after
// the file) and failures on request.
class FakeFontRegistry : public GOSFontRegistry
{
public:
    TUInt32 Start() override { return 0; }
    TUInt32 Stop() override { return 0; }
    TUInt32 RegisterFile(const GFileSystemSpec& file, EScope scope, std::vector<SFace>& faces) override
    {
        faces.clear();
        registerCalls.push_back(file.GetFullPath());
        if (failingFiles.count(file.GetFullPath()) != 0)
            return GFontActivationManager::kOSActivationError;
        registered[file.GetFullPath()] = scope;
        const auto it = faceNames.find(file.GetFullPath());
        const std::vector<std::string> names =
            it != faceNames.end() ? it->second : std::vector<std::string>(1, file.GetLastPathComponent());
        for (size_t i = 0; i < names.size(); ++i)
        {
            SFace face;
            face.postScriptName = names[i];
            face.faceIndex = static_cast<TUInt32>(i);
            face.token = MakeToken(file.GetFullPath(), face.faceIndex);
            faces.push_back(face);
        }
        return 0;
    }
    TUInt32 UnregisterFile(const GFileSystemSpec& file) override
    {
        unregisterCalls.push_back(file.GetFullPath());
        registered.erase(file.GetFullPath());
        return 0;
    }
    bool IsFileRegistered(const GFileSystemSpec& file) override { return registered.count(file.GetFullPath()) != 0; }
    TUInt32 NotifyChanged() override
    {
        ++notifications;
        return 0;
    }
    std::vector<GFileSystemSpec> GetScopeFolders() const override { return {}; }

    std::map<std::string, std::vector<std::string> > faceNames;
    std::set<std::string> failingFiles;
    std::map<std::string, EScope> registered;
    std::vector<std::string> registerCalls;
    std::vector<std::string> unregisterCalls;
    int notifications = 0;
};

// A session manager whose answer the test sets.
class FakeSessionManager : public GTressorySessionManager
{
public:
    TUInt32 GetIsLoggedIn(bool& bLoggedIn) override
    {
        bLoggedIn = loggedIn;
        return 0;
    }
    bool loggedIn = true;
};

// Stands in for the layers above: counts the refreshes (whose first step
// asks it to manage the system fonts) and can hold one at that step.
class FakeCollaborators : public GActivationCollaborators
{
public:
    TUInt32 ManageSystemFonts() override
    {
        const int run = ++runs;
        if (run == 1 && bHoldFirst)
        {
            entered.Open();
            gate.Wait();
        }
        return 0;
    }
    TUInt32 AddSystemFonts(const std::vector<std::string>& files, TUInt32 libraryID) override
    {
        added = files;
        addedTo = libraryID;
        return 0;
    }
    TUInt32 DeleteFontsFromWorkgroupsInLocalDB(const std::vector<TUInt32>& faceIDs,
                                               const std::vector<TUInt32>& libraryIDs) override
    {
        removed = faceIDs;
        removedFrom = libraryIDs;
        return 0;
    }
    TUInt32 AddTypekitFonts(const std::vector<std::string>& files,
                            std::vector<std::pair<TUInt32, std::string> >& addedFonts) override
    {
        addedFonts.clear();
        if (addTypekit)
            addTypekit(files, addedFonts);
        return 0;
    }
    TUInt32 DeleteFontsFromLocalDB(const std::vector<TUInt32>& faceIDs) override
    {
        deleted.insert(deleted.end(), faceIDs.begin(), faceIDs.end());
        if (deleteFaces)
            deleteFaces(faceIDs);
        return 0;
    }
    TUInt32 DeleteWorkgroupFromLocalDB(TUInt32 libraryID) override
    {
        deletedLibraries.push_back(libraryID);
        return 0;
    }
    std::atomic<int> runs{0};
    bool bHoldFirst = false;
    FcGate entered;
    FcGate gate;
    std::vector<std::string> added;
    TUInt32 addedTo = 0;
    std::vector<TUInt32> removed;
    std::vector<TUInt32> removedFrom;
    std::function<void(const std::vector<std::string>&, std::vector<std::pair<TUInt32, std::string> >&)> addTypekit;
    std::function<void(const std::vector<TUInt32>&)> deleteFaces;
    std::vector<TUInt32> deleted;
    std::vector<TUInt32> deletedLibraries;
};

// What a fontconfig client that starts now sees: "real path#index" ->
// PostScript name, and the files as fontconfig names them.
struct SFontconfigView
{
    std::map<std::string, std::string> faces;
    std::set<std::string> listedFiles;

    bool HasName(const std::string& postScriptName) const
    {
        for (const auto& face : faces)
            if (face.second == postScriptName)
                return true;
        return false;
    }
};

inline SFontconfigView FreshFontconfigView()
{
    SFontconfigView view;
    FcConfig* config = FcInitLoadConfigAndFonts();
    FcFontSet* fonts = config != nullptr ? FcConfigGetFonts(config, FcSetSystem) : nullptr;
    for (int i = 0; fonts != nullptr && i < fonts->nfont; ++i)
    {
        FcChar8* file = nullptr;
        FcChar8* name = nullptr;
        int index = 0;
        if (FcPatternGetString(fonts->fonts[i], FC_FILE, 0, &file) != FcResultMatch)
            continue;
        (void)FcPatternGetInteger(fonts->fonts[i], FC_INDEX, 0, &index);
        (void)FcPatternGetString(fonts->fonts[i], FC_POSTSCRIPT_NAME, 0, &name);
        char real[PATH_MAX];
        const std::string listed = reinterpret_cast<const char*>(file);
        view.listedFiles.insert(listed);
        const std::string path = ::realpath(listed.c_str(), real) != nullptr ? std::string(real) : listed;
        view.faces[path + "#" + std::to_string(index)] = name != nullptr ? reinterpret_cast<const char*>(name) : "";
    }
    if (config != nullptr)
        FcConfigDestroy(config);
    return view;
}

// Whether the folder has a valid fontconfig cache that lists the file
// through a link, as a client that trusts caches reads it.
inline bool CacheLists(const std::string& folder, const std::string& file)
{
    char real[PATH_MAX];
    const std::string wanted = ::realpath(file.c_str(), real) != nullptr ? std::string(real) : file;
    FcConfig* config = FcInitLoadConfig();
    FcCache* cache =
        config != nullptr ? FcDirCacheLoad(reinterpret_cast<const FcChar8*>(folder.c_str()), config, nullptr) : nullptr;
    bool bLists = false;
    FcFontSet* fonts = cache != nullptr ? FcCacheCopySet(cache) : nullptr;
    for (int i = 0; fonts != nullptr && i < fonts->nfont; ++i)
    {
        FcChar8* listed = nullptr;
        if (FcPatternGetString(fonts->fonts[i], FC_FILE, 0, &listed) == FcResultMatch)
            bLists = bLists || (::realpath(reinterpret_cast<const char*>(listed), real) != nullptr &&
                                std::string(real) == wanted);
    }
    if (fonts != nullptr)
        FcFontSetDestroy(fonts);
    if (cache != nullptr)
        FcDirCacheUnload(cache);
    if (config != nullptr)
        FcConfigDestroy(config);
    return bLists;
}

// The fresh database, standalone mode, one library (1, local personal) and
// the family rows faces point to; fakes of the registry and the session
// ready to install.
class ActivationDatabase
{
protected:
    // A fresh database file of the test's own, or the one at path.
    void OpenDatabase(const std::string& path = "")
    {
        m_folder = FmTestMakeTempFolder("activation");
        ASSERT_EQ(0u, GOrchidraConfig::SetProductMode(GOrchidraConfig::eStandalone, true));
        // Lookups of files by path need the vault folder.
        GFileSystemSpec vault;
        (void)GOrchidraConfig::GetVaultDirectory(vault);
        ASSERT_FALSE(vault.GetFullPath().empty());
        std::filesystem::create_directories(vault.GetFullPath());
        boost::shared_ptr<GSqliteSchemaDef> schema(new GOrchidraSchemaDef());
        ASSERT_EQ(0u, GSqliteDatabaseConnMgr::GetSharedInstance().SetDatabase(
                          GFileSystemSpec(path.empty() ? m_folder + "/fonts.db" : path), schema));
        ASSERT_EQ(0u, GSqliteDatabaseConnMgr::GetSharedInstance().GetDatabaseConnection(m_db, true, false));
        // An agent's database may have made some of these rows already.
        Exec("INSERT OR IGNORE INTO FontFoundry (id, value) VALUES (1, 'Foundry');"
             "INSERT OR IGNORE INTO FontClassification (id, value) VALUES (1, 'Sans');"
             "INSERT OR IGNORE INTO FontFamily (id, value) VALUES (1, 'Family');"
             "INSERT OR IGNORE INTO FamilyGroup (id, foundry_id, family_id, scanned_name, font_type) "
             "VALUES (1, 1, 1, 'Family', 'TrueType');"
             "INSERT OR IGNORE INTO FontWorkgroup (id, name, type, createdBy, creation_date, modifiedBy, modification_date) "
             "VALUES (1, 'Personal', '3', '--', '', '--', '');");
        m_registry = std::make_shared<FakeFontRegistry>();
        m_session = std::make_shared<FakeSessionManager>();
        GTressorySessionManager::SetSharedInstance(m_session);
    }

    void CloseDatabase()
    {
        GOSFontRegistry::SetSharedInstance(nullptr);
        GTressorySessionManager::SetSharedInstance(nullptr);
        m_db.reset();
        GSqliteDatabaseConnMgr::GetSharedInstance().RemoveConnection();
    }

    void UseFakeRegistry() { GOSFontRegistry::SetSharedInstance(m_registry); }

    void Exec(const std::string& sql) { ASSERT_EQ(0u, m_db->ExecNonQuery(sql)) << sql; }

    std::string Text(const std::string& sql)
    {
        GSqliteResultset rs;
        EXPECT_EQ(0u, m_db->ExecQuery(&rs, sql)) << sql;
        char* raw = nullptr;
        if (rs.GetRowCount() == 0)
            return "{none}";
        rs.GetRawValue(0, 0, raw);
        return raw != nullptr ? raw : "{null}";
    }

    // A copy of a DejaVu file in the test's folder, under a name of its own.
    std::string CopyFont(const std::string& dejaVuName, const std::string& copyName = "")
    {
        const std::string target = m_folder + "/" + (copyName.empty() ? dejaVuName : copyName);
        std::filesystem::copy_file(SfDejaVuFolder() + "/" + dejaVuName, target,
                                   std::filesystem::copy_options::overwrite_existing);
        return target;
    }

    // A collection of DejaVu faces in the test's folder.
    std::string MakeCollection(const std::vector<std::string>& dejaVuNames, const std::string& copyName)
    {
        std::vector<std::vector<TByte> > fonts;
        for (const std::string& name : dejaVuNames)
            fonts.push_back(SfReadFile(SfDejaVuFolder() + "/" + name));
        const std::string target = m_folder + "/" + copyName;
        SfWriteFile(target, SfMakeCollection(fonts));
        return target;
    }

    // A face of library 1 with its file (left in place unless a location is
    // given); faces may share a file. The asset id is the first face's id.
    void AddFace(TUInt32 id, const std::string& postScriptName, const std::string& path,
                 int location = kLocationType_LeftInPlace, int systemKind = kSystemFontKind_None,
                 int platform = kPlatform_CrossPlatform)
    {
        Exec("INSERT INTO FontFace (id, scanned_foundry_id, scanned_classification_id, family_id, "
             "scanned_family_group_id, postscript_name, display_name, full_name, win_full_name, "
             "font_version, type, kerning_chk, glyphseal_chk, legacyGlyphSeal_chk, fontLocation, "
             "platform, system_font_kind) VALUES (" +
             std::to_string(id) + ", 1, 1, 1, 1, " + GSqliteDatabase::EscapeString(postScriptName) + ", " +
             GSqliteDatabase::EscapeString(postScriptName) + ", 'F', 'W', '1.0', 'TrueType', 0, " +
             std::to_string(id) + ", 0, '" + std::to_string(location) + "', '" + std::to_string(platform) + "', " +
             std::to_string(systemKind) + ");");
        const std::string asset = Text("SELECT id FROM AssetFile WHERE local_path = " + GSqliteDatabase::EscapeString(path));
        std::string assetId = asset;
        if (asset == "{none}")
        {
            assetId = std::to_string(id);
            const std::string dir = path.substr(0, path.rfind('/'));
            Exec("INSERT INTO AssetFile (id, local_path, local_dir, file_size, isDizovariFile, isReady) VALUES (" +
                 assetId + ", " + GSqliteDatabase::EscapeString(path) + ", " + GSqliteDatabase::EscapeString(dir) +
                 ", 1, 1, 1);");
        }
        Exec("INSERT INTO FontFaceFile (FontFace_id, AssetFile_id) VALUES (" + std::to_string(id) + ", " + assetId + ");");
        Exec("INSERT INTO FontFaceWorkgroup (FontFace_id, FontWorkgroup_id) VALUES (" + std::to_string(id) + ", 1);");
    }

    void SetActivation(TUInt32 face, int mode, unsigned long long token = 0)
    {
        // An update keeps the row's id, which its file links name.
        Exec("INSERT INTO FontActivation (face_id, user_id, status, activationID) VALUES (" + std::to_string(face) +
             ", 0, '" + std::to_string(mode) + "', " + std::to_string(token) +
             ") ON CONFLICT (face_id, user_id) DO UPDATE SET status = excluded.status, "
             "activationID = excluded.activationID;");
    }

    // The recorded mode (0 without a row).
    int Mode(TUInt32 face)
    {
        const std::string text = Text("SELECT status FROM FontActivation WHERE face_id = " + std::to_string(face));
        return text == "{none}" ? 0 : std::stoi(text);
    }
    std::string Token(TUInt32 face)
    {
        return Text("SELECT activationID FROM FontActivation WHERE face_id = " + std::to_string(face));
    }

    std::string m_folder;
    boost::shared_ptr<GSqliteDatabase> m_db;
    std::shared_ptr<FakeFontRegistry> m_registry;
    std::shared_ptr<FakeSessionManager> m_session;
};

class ActivationDatabaseTest : public ::testing::Test, public ActivationDatabase
{
protected:
    void SetUp() override { OpenDatabase(); }
    void TearDown() override { CloseDatabase(); }
};
