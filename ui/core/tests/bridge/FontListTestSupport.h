/*
 * Gives a test known rows and a view of what passes between the agent controller and its item
 * cache. SetUp rewrites the library in one transaction, registers a factory that returns the
 * recording cache, and only then creates the controller. A listing runs from the controller into
 * the cache's build methods, which read ids from the rows, keep one proxy per id and note the
 * library, the family groups and the pauses. In a family listing the families must be built before
 * their fonts, because the font pass finds them by id to hand the fonts over. TearDown undoes the
 * steps in reverse, so the factory does not outlast the test.
 */
#pragma once

// The font list's fixture: a small library written straight into the
// sandbox's font database (six faces in three families, two libraries, a
// static set and a smart set, keywords, a style, favourites, activations),
// an item cache that records what the agent controller hands it, and the
// bridge fixture with the controller made over that cache.
//
// Faces, with the values the sorted columns see:
//   id display        PostScript version type           seal platform class  foundry    path      added
//   1  Alpha Regular  P-E        1.0     TrueType       60   2        Serif  Foundry C  /f/d.ttf  01-05
//   2  Alpha Bold     P-C        2.0     OpenType - PS  50   0        Sans   Adobe      /f/b.ttf  01-03
//   3  Beta Regular   P-A        1.5     TrueType       40   2        Serif  Foundry B  /f/f.ttf  01-01
//   4  Beta Italic    P-F        1.1     OpenType - TT  30   2        Sans   Adobe      /f/a.ttf  01-06
//   5  Gamma Light    P-B        3.0     PostScript     20   2        Mono   Foundry C  /f/e.ttf  01-02
//   6  Gamma Heavy    P-D        0.9     TrueType       10   2        Serif  Foundry B  /f/c.ttf  01-04
// Families Alpha (1, 2), Beta (3, 4), Gamma (5, 6); library 1 holds every
// face, library 2 the even ones; set 1 holds 1 and 3; smart set 1 is the
// display names containing "Beta"; 1 and 4 are active, 1 is a favourite;
// keywords: 1 "Display"; 3 "Display" and "Text". Platform 0 (made for the
// Mac) is the one this build cannot activate, which sorts last. Scanned foundries: Adobe
// for 1 to 3, Foundry B for 4, Foundry C for 5 and 6; Adobe is locked.

#include <sqlite3.h>

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "BridgeTestSupport.h"
#include "CoreErrorCodes.h"
#include "FontProxies.h"
#include "GFileSystemSpec.h"
#include "GOrchidraColumnID.h"
#include "GOrchidraConfig.h"
#include "GOrchidraFacade.h"
#include "GSqliteResultset.h"
#include "IProxyCache.h"

// The path is asked of the SDK at each call and not remembered, so it follows the font vault in
// force at that moment.
inline std::string ListTestDatabasePath()
{
    GFileSystemSpec vault;
    GOrchidraFacade::GetFontVaultPath(vault);
    vault.AppendPathComponent(GOrchidraConfig::GetDatabaseFileName());
    return vault.GetFullPath();
}

// Runs statements on a plain connection to the font database.
inline bool ListTestSql(const std::string& sql)
{
    sqlite3* raw = nullptr;
    // Opened without the create flag: a missing database makes the call fail instead of leaving a
    // new, empty file behind.
    bool ok = sqlite3_open_v2(ListTestDatabasePath().c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK;
    // The SDK has its own connection to the same file. Waiting up to ten seconds for its lock
    // avoids a failure that would only mean the database was busy.
    sqlite3_busy_timeout(raw, 10000);
    char* message = nullptr;
    // Skipped when the open failed. Execution stops at the first statement that fails, and the
    // ones after it, a closing COMMIT included, are not run.
    ok = ok && sqlite3_exec(raw, sql.c_str(), nullptr, nullptr, &message) == SQLITE_OK;
    if (message != nullptr)
    {
        // Marks the test as failed with SQLite's own text, while the false result lets the caller
        // stop. The message was allocated by SQLite and has to be released by it.
        ADD_FAILURE() << message;
        sqlite3_free(message);
    }
    // Closing also rolls back a transaction that a failed script left open, so a script between
    // BEGIN and COMMIT takes effect whole or not at all.
    sqlite3_close(raw);
    return ok;
}

// Empties the tables and writes the rows with fixed ids, so tests can name faces, families and
// sets by number, whatever the database held before. Link rows are deleted before the rows they
// point to and inserted after them; a new table should keep to that order.
inline bool FillSmallLibrary()
{
    // The values are chosen so that the sort columns give different orders. Scanned and assigned
    // foundries disagree on purpose: face 1 was scanned as Adobe and is assigned to Foundry C,
    // face 4 was scanned as Foundry B and is assigned to Adobe, so a listing shows which of the
    // two it used. Asset files take the ids of their faces, which lets the link rows be selected
    // straight from FontFace. Activations and the favourite belong to user 0, and the User table
    // stays empty. Changing a value here means recomputing the expected orders in the tests.
    return ListTestSql(
        "BEGIN;"
        "DELETE FROM FontFaceSet; DELETE FROM FontFaceKeyword; DELETE FROM FontFaceStyle;"
        "DELETE FROM FontFaceClassification; DELETE FROM FontFaceFoundry; DELETE FROM FontFaceWorkgroup;"
        "DELETE FROM FontFaceFile; DELETE FROM FontActivation; DELETE FROM Favorite; DELETE FROM FontSet;"
        "DELETE FROM FontSmartSet; DELETE FROM AssetFile; DELETE FROM FontFace; DELETE FROM FamilyGroup;"
        "DELETE FROM FontFamily; DELETE FROM FontKeyword; DELETE FROM FontStyle; DELETE FROM FontClassification;"
        "DELETE FROM FontFoundry; DELETE FROM FontWorkgroupUser; DELETE FROM FontWorkgroupUserPermissions;"
        "DELETE FROM FontWorkgroup; DELETE FROM ServerSession; DELETE FROM User; DELETE FROM Server;"
        "INSERT INTO FontFoundry (id, value, isLocked) VALUES (1, 'Adobe', 1), (2, 'Foundry B', 0),"
        " (3, 'Foundry C', 0);"
        "INSERT INTO FontClassification (id, value) VALUES (1, 'Serif'), (2, 'Sans'), (3, 'Mono');"
        "INSERT INTO FontFamily (id, value) VALUES (1, 'Alpha'), (2, 'Beta'), (3, 'Gamma');"
        "INSERT INTO FamilyGroup (id, foundry_id, family_id, scanned_name, font_type) VALUES"
        " (1, 1, 1, 'Alpha', 'TrueType'), (2, 1, 2, 'Beta', 'TrueType'), (3, 1, 3, 'Gamma', 'TrueType');"
        "INSERT INTO FontKeyword (id, keyword) VALUES (1, 'Display'), (2, 'Text');"
        "INSERT INTO FontStyle (id, style, isLocked) VALUES (1, 'Bold', 0);"
        "INSERT INTO FontWorkgroup (id, name, type) VALUES (1, 'Library', '3'), (2, 'Shared', '10');"
        "INSERT INTO FontFace (id, scanned_foundry_id, scanned_classification_id, family_id,"
        " scanned_family_group_id, postscript_name, display_name, full_name, win_full_name, font_version, type,"
        " kerning_chk, glyphseal_chk, legacyGlyphSeal_chk, fontLocation, platform, system_font_kind, addedBy,"
        " date_added, fontIsLocal) VALUES"
        " (1, 1, 1, 1, 1, 'P-E', 'Alpha Regular', 'Full 1', 'Full 1', '1.0', 'TrueType', 0, 60, 0, '2', '2', 0,"
        "  'ann', '2020-01-05', 1),"
        " (2, 1, 2, 1, 1, 'P-C', 'Alpha Bold', 'Full 2', 'Full 2', '2.0', 'OpenType - PS', 0, 50, 0, '2', '0', 0,"
        "  'bob', '2020-01-03', 1),"
        " (3, 1, 1, 2, 2, 'P-A', 'Beta Regular', 'Full 3', 'Full 3', '1.5', 'TrueType', 0, 40, 0, '2', '2', 0,"
        "  'cid', '2020-01-01', 1),"
        " (4, 2, 2, 2, 2, 'P-F', 'Beta Italic', 'Full 4', 'Full 4', '1.1', 'OpenType - TT', 0, 30, 0, '2', '2', 0,"
        "  'ann', '2020-01-06', 1),"
        " (5, 3, 3, 3, 3, 'P-B', 'Gamma Light', 'Full 5', 'Full 5', '3.0', 'PostScript', 0, 20, 0, '2', '2', 0,"
        "  'bob', '2020-01-02', 1),"
        " (6, 3, 1, 3, 3, 'P-D', 'Gamma Heavy', 'Full 6', 'Full 6', '0.9', 'TrueType', 0, 10, 0, '2', '2', 0,"
        "  'cid', '2020-01-04', 1);"
        "INSERT INTO AssetFile (id, local_path, local_dir, file_size, isDizovariFile) VALUES"
        " (1, '/f/d.ttf', '/f', 1, 1), (2, '/f/b.ttf', '/f', 1, 1), (3, '/f/f.ttf', '/f', 1, 1),"
        " (4, '/f/a.ttf', '/f', 1, 1), (5, '/f/e.ttf', '/f', 1, 1), (6, '/f/c.ttf', '/f', 1, 1);"
        "INSERT INTO FontFaceFile (FontFace_id, AssetFile_id) SELECT id, id FROM FontFace;"
        "INSERT INTO FontFaceWorkgroup (FontFace_id, FontWorkgroup_id) SELECT id, 1 FROM FontFace;"
        "INSERT INTO FontFaceWorkgroup (FontFace_id, FontWorkgroup_id) VALUES (2, 2), (4, 2), (6, 2);"
        "INSERT INTO FontFaceClassification (FontFace_id, FontClassification_id) VALUES (1, 1), (2, 2), (3, 1),"
        " (4, 2), (5, 3), (6, 1);"
        "INSERT INTO FontFaceFoundry (FontFace_id, FontFoundry_id) VALUES (1, 3), (2, 1), (3, 2), (4, 1), (5, 3),"
        " (6, 2);"
        "INSERT INTO FontFaceKeyword (FontFace_id, FontKeyword_id) VALUES (1, 1), (3, 1), (3, 2);"
        "INSERT INTO FontFaceStyle (FontFace_id, FontStyle_id, IsScanned) VALUES (2, 1, 0);"
        "INSERT INTO FontActivation (face_id, user_id, status, activationID) VALUES (1, 0, '4', 1), (4, 0, '4', 4);"
        "INSERT INTO Favorite (FontFace_id, User_id, is_favorite) VALUES (1, 0, 1);"
        "INSERT INTO FontSet (id, workgroup_id, name, lineage, type) VALUES (1, 1, 'Static', '1', 0);"
        "INSERT INTO FontFaceSet (FontFace_id, FontSet_id) VALUES (1, 1), (3, 1);"
        "INSERT INTO FontSmartSet (id, name, query_terms, isLocked) VALUES (1, 'Betas',"
        " '<custom-find criteria=\"Any\"> <query-term target=\"display-name\" operator=\"Contains\""
        " value=\"Beta\" /></custom-find>', 0);"
        "COMMIT;");
}

// Builds items from rows as the item cache does and records each call.
class RecordingProxyCache : public IProxyCache
{
public:
    // A run of neighbouring rows with one family group id, and the fonts in row order. A family
    // whose rows are not together appears as several entries.
    struct SGroup
    {
        TUInt32 familyGroupID;
        std::vector<TUInt32> fontIDs;
    };

    void prepareToBeDeallocated() override {}
    // Marks the proxies as not cached but keeps them, so pointers held elsewhere still refer to
    // the same objects. Ids that no listing has built are passed over.
    void flushFontCaches(const std::vector<TUInt32>& fontIDs) override
    {
        std::lock_guard<std::mutex> guard(mLock);
        for (TUInt32 id : fontIDs)
            if (const auto found = mFonts.find(id); found != mFonts.end())
                found->second->proxyCacheControllerSetToNotCached();
    }
    void flushFamilyCache(TUInt32) override {}
    // Looks the id up without creating anything, so a font that no listing has built gives null.
    std::shared_ptr<FontProxy> getFontProxyForID(TUInt32 fontID) override
    {
        std::lock_guard<std::mutex> guard(mLock);
        const auto found = mFonts.find(fontID);
        return found != mFonts.end() ? found->second : nullptr;
    }
    // Only counts. Nothing is filled in by this cache, so a pause changes nothing in how the
    // proxies are built.
    void pauseFillingInProxies() override
    {
        std::lock_guard<std::mutex> guard(mLock);
        ++pauses;
    }
    void resumeFillingInProxies() override
    {
        std::lock_guard<std::mutex> guard(mLock);
        ++resumes;
    }
    // Returns the fonts in row order, and for a family pass also splits them into groups and hands
    // each group to its family. The lock is held throughout, HandOver included.
    std::vector<std::shared_ptr<FontProxy>> buildFontProxiesWithResultSet(const GSqliteResultset& rows,
                                                                          TUInt32 workgroupID, bool buildFamilies,
                                                                          const GDictionary& uiState,
                                                                          TError* error) override
    {
        std::lock_guard<std::mutex> guard(mLock);
        libraries.push_back(workgroupID);
        std::vector<std::shared_ptr<FontProxy>> fonts;
        // The fonts of the group being read, gathered until the family id changes.
        std::vector<std::shared_ptr<FontProxy>> members;
        for (unsigned int row = 0; row < rows.GetRowCount(); ++row)
        {
            unsigned int id = 0;
            unsigned int group = 0;
            TUInt32 err = rows.GetValue(row, GOrchidraColumnID::GetFontFaceIdColumnName(), id);
            // The group column is read only for a family pass, so the rows of a plain listing need
            // not have it.
            if (err == 0 && buildFamilies)
                err = rows.GetValue(row, GOrchidraColumnID::GetScannedFamilyGroupIDColumnName(), group);
            // The first unreadable row ends the reading. The fonts read so far are still returned,
            // and their last group is still handed over below.
            if (err != 0)
            {
                if (error != nullptr)
                    *error = OrchidraErrors::createCoreAgentErrorWithCode(err);
                break;
            }
            // A reference into the map, so making the proxy also stores it. A later listing of the
            // same id gets the same object.
            std::shared_ptr<FontProxy>& font = mFonts[id];
            if (!font)
            {
                font = std::make_shared<FontProxy>();
                font->setCoreAgentID(id);
            }
            fonts.push_back(font);
            if (!buildFamilies)
                continue;
            if (groups.empty() || groups.back().familyGroupID != group)
            {
                // Must come before the new group is added, because HandOver takes the family from
                // the last group. With rows 2, 1, 4, 3, reading row 4 hands 2 and 1 to family 1,
                // and only then is group 2 opened. On the very first row there are no members yet
                // and nothing happens.
                HandOver(members, uiState);
                groups.push_back({group, {}});
            }
            groups.back().fontIDs.push_back(id);
            members.push_back(font);
        }
        // The last group has no following row to trigger its handing over. For a plain listing the
        // members are empty and this does nothing.
        HandOver(members, uiState);
        return fonts;
    }
    // The first pass of a family listing. It makes the families known by their group id, the same
    // id that the font rows carry as their scanned family group, so the font pass can find them.
    std::vector<std::shared_ptr<FamilyProxy>> buildFamilyProxiesWithResultSet(const GSqliteResultset& rows,
                                                                              TUInt32 workgroupID,
                                                                              TError* error) override
    {
        std::lock_guard<std::mutex> guard(mLock);
        libraries.push_back(workgroupID);
        std::vector<std::shared_ptr<FamilyProxy>> families;
        for (unsigned int row = 0; row < rows.GetRowCount(); ++row)
        {
            unsigned int id = 0;
            const TUInt32 err = rows.GetValue(row, GOrchidraColumnID::GetFamilyGroupIDColumnName(), id);
            if (err != 0)
            {
                if (error != nullptr)
                    *error = OrchidraErrors::createCoreAgentErrorWithCode(err);
                break;
            }
            std::shared_ptr<FamilyProxy>& family = mFamilies[id];
            if (!family)
            {
                family = std::make_shared<FamilyProxy>();
                family->setCoreAgentID(id);
            }
            // A family kept from an earlier listing still has that listing's fonts. They are
            // dropped here, and the font pass that follows supplies the new ones.
            family->clearFontsInFamily();
            families.push_back(family);
        }
        return families;
    }
    // Reports success without touching the proxies: these tests look at ids and order, not at
    // filled-in details.
    TError fillFontProxies(const std::vector<std::shared_ptr<FontProxy>>&) override { return std::nullopt; }
    void fillInFontProxies() override {}
    bool fillingInFontProxies() override { return false; }

    // Gives the proxy a listing has built, so a test can ask the family itself which fonts it was
    // handed.
    std::shared_ptr<FamilyProxy> Family(TUInt32 id)
    {
        std::lock_guard<std::mutex> guard(mLock);
        return mFamilies[id];
    }

    // The counts run on over the life of the cache. A test with several listings either compares
    // the totals or sets both to zero itself.
    int pauses = 0;
    int resumes = 0;
    // One entry per build call and not per listing: a family listing that runs both of its passes
    // adds two.
    std::vector<TUInt32> libraries;
    // Filled only by the font pass of a family listing; plain listings add nothing.
    std::vector<SGroup> groups;

private:
    // Expects the caller to hold mLock and must not take it again, since a std::mutex cannot be
    // locked twice by one thread. The members are cleared even when the family is unknown, so they
    // cannot leak into the next group.
    void HandOver(std::vector<std::shared_ptr<FontProxy>>& members, const GDictionary& uiState)
    {
        if (!members.empty() && !groups.empty())
            if (const auto family = mFamilies.find(groups.back().familyGroupID); family != mFamilies.end())
                family->second->setFontsInFamily(members, uiState);
        members.clear();
    }

    // Guards the maps and the records while the cache's methods run.
    std::mutex mLock;
    std::map<TUInt32, std::shared_ptr<FontProxy>> mFonts;
    // Keyed by family group id, not by the id of the FontFamily row.
    std::map<TUInt32, std::shared_ptr<FamilyProxy>> mFamilies;
};

// The controller over a recording cache, on the small library.
class FontListTest : public BridgeTest
{
protected:
    // The rows are written before the controller exists, so it starts on the small library. An
    // assertion that fails here ends SetUp at once, with the later members still null.
    void SetUp() override
    {
        BridgeTest::SetUp();
        ASSERT_TRUE(FillSmallLibrary());
        mCache = std::make_shared<RecordingProxyCache>();
        // The factory has to be in place before create, which is when the controller gets its
        // cache. The lambda holds its own reference and ignores the controller it is given, so the
        // controller and the test share one cache.
        CoreAgentController::setProxyCacheFactory([cache = mCache](const std::shared_ptr<CoreAgentController>&)
                                                  { return cache; });
        mController = CoreAgentController::create();
        ASSERT_TRUE(mController);
    }
    void TearDown() override
    {
        // The controller goes first, while its cache and the base fixture are still there.
        // Clearing the factory then drops the reference the lambda held, and the base fixture is
        // taken down last.
        mController.reset();
        CoreAgentController::setProxyCacheFactory(nullptr);
        mCache.reset();
        BridgeTest::TearDown();
    }

    // Keeps the order of the listing, so the result can be compared as it is or passed through a
    // sort.
    static std::vector<TUInt32> Ids(const CoreAgentController::TItemList& items)
    {
        std::vector<TUInt32> ids;
        for (const auto& item : items)
            ids.push_back(item->coreAgentID());
        return ids;
    }

    // The very object the controller works with, so its counts and groups can be read straight
    // after a call.
    std::shared_ptr<RecordingProxyCache> mCache;
    std::shared_ptr<CoreAgentController> mController;
};
