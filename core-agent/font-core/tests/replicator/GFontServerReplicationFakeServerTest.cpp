// Replication passes against the fake font server: libraries, their fonts
// (rows pointing into the vault) and set trees arrive; an unchanged server
// changes nothing; renames and removals on the server reach the database;
// answers without their list delete nothing; an unshare cut between its steps
// keeps the library with its fonts; a share overlapping the library step
// leaves its library one row, an unshare its library with its fonts; an
// upload ending while a font step reads keeps its font; a set created while
// the set step reads has one row; file names that are paths are refused;
// the offline download of a printer file the server never sent fails.

#include "FcReplicationEngineTestSupport.h"
#include <atomic>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>

#include "FmTestSandbox.h"
#include "FmTestWait.h"
#include "GFileSystem.h"
#include "GFontServerAssetLink.h"
#include "GFontServerReplicationEngine.h"
#include "GOfflineDownloadTaskHandler.h"
#include "GOrchidraAssetManager.h"
#include "GSqliteDatabaseConnMgr.h"
#include "GFontServerSet.h"
#include "GKVTree.h"
#include "GOrchidraPreferences.h"
#include "GOrchidraSetManager.h"

namespace
{
class GFontServerReplicationFakeServerTest : public FcFakeServerEngineTest<>
{
protected:
    void SetUp() override
    {
        FcFakeServerEngineTest::SetUp();
        mVault = FmTestMakeTempFolder("vault");
        ASSERT_EQ(0u, GOrchidraPreferences::GetSharedInstance().SetVaultPath(mVault));
        // "Team": two fonts, the second with a printer file; sets A > B, B
        // holding the first font. "Other": no fonts.
        mTeam = mServer->AddLibrary("Team", true);
        mOther = mServer->AddLibrary("Other");
        AddLibraryFont(mTeam, "Alpha:CRV:1", "Alpha", "Alpha.ttf");
        AddLibraryFont(mTeam, "Beta:CRV:1", "Beta", "Beta.pfm", "Beta.pfb");
        std::string answer;
        ASSERT_EQ(200, mServer->Apply("PUT", "libraries/" + mTeam + "/sets",
                                      "{\"children\":[{\"name\":\"A\",\"token\":1,\"children\":[{\"name\":\"B\","
                                      "\"token\":2}]}]}",
                                      &answer));
        GFontServerSetHierarchy tree;
        tree.from_json(answer, restful_mapper::kIgnoreMissingFields);
        ASSERT_EQ(1u, tree.children.size());
        mSetA = tree.children[0].uuid.get();
        mSetB = tree.children[0].children[0].uuid.get();
        ASSERT_EQ(200, mServer->Apply("PUT", "libraries/" + mTeam + "/sets/" + mSetB + "/fonts",
                                      "{\"font_metadata\":[" + FcFontJSON("Alpha:CRV:1", "Alpha", "Alpha.ttf") + "]}"));
    }

    void TearDown() override
    {
        GFontServerProxy::SetSharedInstance(nullptr);
        FcFakeServerEngineTest::TearDown();
    }

    void AddLibraryFont(const std::string& library, const std::string& identifier, const std::string& psName,
                        const std::string& file, const std::string& printerFile = "")
    {
        const std::string json = FcFontJSON(identifier, psName, file, printerFile);
        mServer->AddServerFont(identifier, json, "bytes of " + identifier);
        ASSERT_EQ(200, mServer->Apply("PUT", "libraries/" + library + "/fonts", "{\"font_metadata\":[" + json + "]}"));
    }

    std::string Upper(std::string text)
    {
        for (char& c : text)
            c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
        return text;
    }
    // "name:type" of every library with a server UUID, by name.
    std::string Libraries()
    {
        return Text(
            "SELECT group_concat(name || ':' || type, ',') FROM (SELECT name, type FROM FontWorkgroup "
            "WHERE serverAssignedUuid != '' ORDER BY name)");
    }
    std::string LibraryFonts(const std::string& uuid)
    {
        return Text(
            "SELECT IFNULL(group_concat(ps || ':' || up, ','), '') FROM (SELECT f.postscript_name AS ps, w.uploaded AS "
            "up "
            "FROM FontFaceWorkgroup w JOIN FontFace f ON f.id = w.FontFace_id JOIN FontWorkgroup g ON "
            "g.id = w.FontWorkgroup_id WHERE g.serverAssignedUuid = '" +
            Upper(uuid) + "' ORDER BY ps)");
    }
    std::string Sets()
    {
        return Text(
            "SELECT group_concat(s.name || '<' || IFNULL(p.name, '-'), ',') FROM FontSet s LEFT JOIN FontSet "
            "p ON p.id = s.parentSet_id");
    }
    std::string SetFonts(const std::string& setName)
    {
        return Text(
            "SELECT IFNULL(group_concat(f.postscript_name, ','), '') FROM FontFaceSet x JOIN FontFace f ON f.id = "
            "x.FontFace_id JOIN FontSet s ON s.id = x.FontSet_id WHERE s.name = '" +
            setName + "'");
    }
    long long Faces() { return Number("SELECT COUNT(*) FROM FontFace"); }

    std::string mVault;
    std::string mTeam, mOther, mSetA, mSetB;
};

// Runs a step once: the step is taken, so a second call runs nothing.
void RunOnce(std::function<void()>& step)
{
    if (const std::function<void()> taken = std::exchange(step, nullptr))
        taken();
}

// Runs a step of another thread's change at a point of the pass's reads
// (around the library list, after a font list) or of a change (before a
// library row is switched, once the server has made a set), as that thread
// may while a pass reads.
class FcInterleavingProxy : public FcRecordingFontServerProxy
{
public:
    TUInt32 GetLibraries(GFontServerLibraryCollection& libraries, std::string& etag) override
    {
        RunOnce(mBefore);
        const TUInt32 err = FcRecordingFontServerProxy::GetLibraries(libraries, etag);
        RunOnce(mAfter);
        return err;
    }
    TUInt32 UpdateWorkgroup(TUInt32 workgroupID, const GUuid& libraryUuid, EWorkgroupType type) override
    {
        RunOnce(mBeforeUpdateWorkgroup);
        return FcRecordingFontServerProxy::UpdateWorkgroup(workgroupID, libraryUuid, type);
    }
    TUInt32 GetFontsForLibrary(const GUuid& libraryUUID, GFontMetadataCollection& fonts, std::string& etag) override
    {
        const TUInt32 err = FcRecordingFontServerProxy::GetFontsForLibrary(libraryUUID, fonts, etag);
        RunOnce(mAfterFonts);
        return err;
    }
    TUInt32 GetFontsForSet(const GUuid& libraryUUID, const GUuid& setUUID, GFontMetadataCollection& fonts,
                           std::string& etag) override
    {
        const TUInt32 err = FcRecordingFontServerProxy::GetFontsForSet(libraryUUID, setUUID, fonts, etag);
        RunOnce(mAfterFonts);
        return err;
    }
    TUInt32 CreateSet(const std::string& name, const std::string& appIdentifier, TUInt32 workgroupID,
                      const GUuid& parentSetUuid, GUuid& setUuid) override
    {
        const TUInt32 err =
            FcRecordingFontServerProxy::CreateSet(name, appIdentifier, workgroupID, parentSetUuid, setUuid);
        RunOnce(mAfterCreateSet);
        return err;
    }
    std::function<void()> mBefore, mAfter, mBeforeUpdateWorkgroup, mAfterFonts, mAfterCreateSet;
};

// The same with the pass's own reads: a step once the library rows are read.
class FcInterleavingEngine : public FcFakeServerEngine
{
public:
    using FcFakeServerEngine::FcFakeServerEngine;
    TUInt32 GetSharedLibraryInfo(std::map<GUuid, TUInt32>& libraries, std::map<GUuid, std::string>& names) override
    {
        const TUInt32 err = FcFakeServerEngine::GetSharedLibraryInfo(libraries, names);
        RunOnce(mAfterRows);
        return err;
    }
    std::function<void()> mAfterRows;
};

// The interleaving proxy and an engine on it, installed as the process's:
// what a pass changes in sets reaches the server through the shared proxy.
std::shared_ptr<FcInterleavingEngine> InstallInterleaving(const boost::shared_ptr<FcInterleavingProxy>& proxy)
{
    const std::shared_ptr<FcInterleavingEngine> engine = std::make_shared<FcInterleavingEngine>(*proxy);
    GFontServerReplicationManager::SetSharedInstance(engine);
    GFontServerProxy::SetSharedInstance(proxy);
    return engine;
}
}  // namespace

TEST_F(GFontServerReplicationFakeServerTest, AFirstPassBringsLibrariesFontsAndSetsAndASecondChangesNothing)
{
    ASSERT_EQ(0u, mEngine->ReplicateData(true));
    EXPECT_EQ("Other:10,Team:11", Libraries());
    EXPECT_EQ("Alpha:1,Beta:1", LibraryFonts(mTeam));
    EXPECT_EQ("", LibraryFonts(mOther));
    EXPECT_EQ("A<-,B<A", Sets());
    EXPECT_EQ("Alpha", SetFonts("B"));
    EXPECT_EQ("", SetFonts("A"));
    // The files are not fetched: their rows point into the local server
    // vault, the printer file beside its main file.
    EXPECT_EQ(
        "SA/l/TT/Sample Foundry/Alpha/1.5/22/Alpha.ttf:1,SA/l/TT/Sample Foundry/Beta/1.5/22/Beta.pfb:0,"
        "SA/l/TT/Sample Foundry/Beta/1.5/22/Beta.pfm:1",
        Text("SELECT group_concat(local_path || ':' || isDizovariFile, ',') FROM (SELECT * FROM AssetFile "
             "ORDER BY local_path)"));
    EXPECT_EQ(0, Number("SELECT COUNT(*) FROM AssetFile WHERE isReady = 1"));
    EXPECT_EQ(2, Faces());
    const std::string etags = Text(
        "SELECT group_concat(key, ',') FROM (SELECT key FROM ReplicationETags WHERE value "
        "!= '' ORDER BY key)");
    EXPECT_NE(std::string::npos, etags.find("libraries/" + Upper(mTeam) + "/fonts")) << etags;
    EXPECT_NE(std::string::npos, etags.find("libraries/" + Upper(mTeam) + "/sets")) << etags;

    // Unchanged lists answer 304: nothing is written again. The attribute
    // values the fonts brought are sent once, so their lists are read in
    // full after that.
    mServer->ClearRequests();
    ASSERT_EQ(0u, mEngine->ReplicateData(true));
    for (const SFakeServerRequest& request : mServer->GetRequests())
    {
        if (request.method == "GET" && request.GetRelativePath().rfind("metadata/", 0) != 0)
        {
            EXPECT_TRUE(request.HasHeader("If-None-Match")) << request.path;
        }
    }
    mServer->ClearRequests();
    ASSERT_EQ(0u, mEngine->ReplicateData(true));
    for (const SFakeServerRequest& request : mServer->GetRequests())
        EXPECT_TRUE(request.HasHeader("If-None-Match")) << request.method << " " << request.path;
    EXPECT_EQ(2, Faces());
    EXPECT_EQ("A<-,B<A", Sets());
    EXPECT_EQ(3u, mEngine->GetReplicationID());
}

TEST_F(GFontServerReplicationFakeServerTest, ChangesOnTheServerReachTheDatabase)
{
    ASSERT_EQ(0u, mEngine->ReplicateData(true));
    // Beta waits locally for its upload to "Team": it stays whatever the
    // server lists.
    Exec(
        "UPDATE FontFaceWorkgroup SET uploaded = 0 WHERE FontFace_id = (SELECT id FROM FontFace WHERE "
        "postscript_name = 'Beta');");
    // On the server: "Team" renamed, Alpha and Beta leave it, set B leaves
    // the tree, "Other" is deleted.
    ASSERT_EQ(200, mServer->Apply("PUT", "libraries/" + mTeam, "{\"name\":\"Team Renamed\"}"));
    ASSERT_EQ(200, mServer->Apply("PATCH", "libraries/" + mTeam + "/fonts",
                                  "{\"operations\":[{\"op\":\"remove\",\"path\":\"/Alpha:CRV:1\"},"
                                  "{\"op\":\"remove\",\"path\":\"/Beta:CRV:1\"}]}"));
    ASSERT_EQ(200, mServer->Apply("PATCH", "libraries/" + mTeam + "/sets",
                                  "{\"operations\":[{\"op\":\"remove\",\"path\":\"/" + mSetB + "\"}]}"));
    ASSERT_EQ(200, mServer->Apply("DELETE", "libraries/" + mOther, ""));
    // The mirroring steps alone: the upload step would send Beta back.
    ASSERT_EQ(0u, mEngine->ReplicateLibraries());
    ASSERT_EQ(0u, mEngine->ReplicateFontsAndSetsForLibraries());
    EXPECT_EQ("Team Renamed:11", Libraries());
    EXPECT_EQ("Beta:0", LibraryFonts(mTeam));
    EXPECT_EQ("A<-", Sets());
}

TEST_F(GFontServerReplicationFakeServerTest, AnAnswerWithoutItsListDeletesNothingAndAnEmptyListDeletes)
{
    ASSERT_EQ(0u, mEngine->ReplicateData(true));
    const std::string libraries = Libraries();
    const std::string fonts = LibraryFonts(mTeam);
    const std::string sets = Sets();
    ASSERT_EQ("Alpha:1,Beta:1", fonts);
    // Stored ETags would hide the faults behind 304s.
    Exec("DELETE FROM ReplicationETags;");
    const std::string lists[] = {"libraries", "libraries/" + mTeam + "/fonts", "libraries/" + mTeam + "/sets",
                                 "libraries/" + mTeam + "/sets/" + mSetB + "/fonts"};
    for (const std::string& path : lists)
    {
        SCOPED_TRACE(path);
        mServer->ClearFaults();
        SFakeServerFault fault;
        fault.method = "GET";
        fault.path = path;
        fault.kind = EFakeServerFault::kMissingListKey;
        mServer->InjectFault(fault);
        const TUInt32 result = mEngine->ReplicateData(true);
        if (path == "libraries")
        {
            EXPECT_EQ(GFontServerProxy::kServerError, result);
        }
        EXPECT_EQ(libraries, Libraries());
        EXPECT_EQ(fonts, LibraryFonts(mTeam));
        EXPECT_EQ(sets, Sets());
        EXPECT_EQ("Alpha", SetFonts("B"));
    }
    // An empty list is a list: the server's library without fonts empties
    // the local one.
    mServer->ClearFaults();
    ASSERT_EQ(200, mServer->Apply("PATCH", "libraries/" + mTeam + "/fonts",
                                  "{\"operations\":[{\"op\":\"remove\",\"path\":\"/Alpha:CRV:1\"},"
                                  "{\"op\":\"remove\",\"path\":\"/Beta:CRV:1\"}]}"));
    ASSERT_EQ(0u, mEngine->ReplicateData(true));
    EXPECT_EQ("", LibraryFonts(mTeam));
}

TEST_F(GFontServerReplicationFakeServerTest, AnUnshareCutBetweenItsStepsKeepsTheLibraryAndItsFonts)
{
    ASSERT_EQ(0u, mEngine->ReplicateData(true));
    const TUInt32 team = static_cast<TUInt32>(Number("SELECT id FROM FontWorkgroup WHERE name = 'Team'"));
    // The server's library went, the local conversion did not happen: the
    // marker names the library.
    ASSERT_EQ(0u, GOrchidraSql::SetSettingsValue(m_db, GRestFontServerProxy::GetPendingUnshareSettingsKey(team),
                                                 Upper(mTeam)));
    ASSERT_EQ(200, mServer->Apply("DELETE", "libraries/" + mTeam, ""));
    ASSERT_EQ(0u, mEngine->ReplicateData(true));
    EXPECT_EQ("Team:3:", Text("SELECT name || ':' || type || ':' || IFNULL(serverAssignedUuid, '') FROM FontWorkgroup "
                              "WHERE id = " +
                              std::to_string(team)));
    EXPECT_EQ("Alpha,Beta", Text("SELECT group_concat(ps, ',') FROM (SELECT f.postscript_name AS ps FROM "
                                 "FontFaceWorkgroup w JOIN FontFace f ON f.id = w.FontFace_id WHERE "
                                 "w.FontWorkgroup_id = " +
                                 std::to_string(team) + " ORDER BY ps)"));
    EXPECT_EQ(0, Number("SELECT COUNT(*) FROM Settings WHERE key LIKE 'FontServerPendingUnshare_%'"));
    EXPECT_EQ("Other:10", Libraries());
}

TEST_F(GFontServerReplicationFakeServerTest, ALibraryStepOverlappingAShareKeepsTheOneLibraryRow)
{
    FcInterleavingProxy proxy;
    const std::shared_ptr<FcFakeServerEngine> engine = std::make_shared<FcFakeServerEngine>(proxy);
    GFontServerReplicationManager::SetSharedInstance(engine);
    AddLibrary(101, kWorkgroupType_LocalPersonal, "Mine 101");
    AddLibrary(102, kWorkgroupType_LocalPersonal, "Mine 102");
    // Done: the whole share ran after the list was read (in full: the first
    // read), before the rows were. Half done: the server lists the library,
    // its row is not yet marked (the share holds its pause).
    for (const bool halfDone : {false, true})
    {
        SCOPED_TRACE(halfDone ? "share half done" : "share done after the list");
        const int id = halfDone ? 101 : 102;
        const std::string name = "Mine " + std::to_string(id);
        GUuid uuid;
        if (halfDone)
            proxy.mBefore = [&]
            {
                ASSERT_EQ(0u, engine->Pause());
                ASSERT_EQ(0u, uuid.Set(mServer->AddLibrary(name)));
            };
        else
            proxy.mAfter = [&] { ASSERT_EQ(0u, proxy.AddLibrary(static_cast<TUInt32>(id))); };
        EXPECT_EQ(GFontServerReplicationManager::kPaused, engine->ReplicateLibraries());
        if (halfDone)
        {
            ASSERT_EQ(0u, proxy.UpdateWorkgroup(static_cast<TUInt32>(id), uuid, kWorkgroupType_FontServer));
            ASSERT_EQ(0u, engine->Restart());
        }
        ASSERT_EQ(0u, engine->ReplicateLibraries());
        EXPECT_EQ(std::to_string(id) + ":10", Text("SELECT group_concat(id || ':' || type, ',') FROM FontWorkgroup "
                                                   "WHERE name = '" + name + "'"));
    }
    EXPECT_EQ("Mine 101:10,Mine 102:10,Other:10,Team:11", Libraries());
}

TEST_F(GFontServerReplicationFakeServerTest, AnUnshareOverlappingTheLibraryStepKeepsTheLibraryAndItsFonts)
{
    FcInterleavingProxy proxy;
    const std::shared_ptr<FcInterleavingEngine> engine = std::make_shared<FcInterleavingEngine>(proxy);
    GFontServerReplicationManager::SetSharedInstance(engine);
    AddLibraryFont(mOther, "Gamma:CRV:1", "Gamma", "Gamma.ttf");
    ASSERT_EQ(0u, engine->ReplicateLibraries());
    ASSERT_EQ(0u, engine->ReplicateFontsAndSetsForLibraries());
    // An unshare takes only libraries whose files are here.
    Exec("UPDATE AssetFile SET isReady = 1;");
    const TUInt32 other = static_cast<TUInt32>(Number("SELECT id FROM FontWorkgroup WHERE name = 'Other'"));
    ASSERT_EQ(0u, GSqliteDatabaseConnMgr::GetSharedInstance().SetDatabase(GFileSystemSpec(m_strPath), m_spSchema));
    // The server's library is deleted; the unshare's switch-back waits until
    // the pass has read the library rows (or waits on a pause), and the pass
    // reads the markers only once the unshare has ended.
    std::atomic<bool> atSwitchBack{false}, switchBack{false}, rowsRead{false}, unshareEnded{false};
    proxy.mBeforeUpdateWorkgroup = [&]
    {
        atSwitchBack = true;
        EXPECT_TRUE(EventuallyTrue([&] { return switchBack.load(); }));
    };
    engine->mAfterRows = [&]
    {
        rowsRead = true;
        switchBack = true;
        EXPECT_TRUE(EventuallyTrue([&] { return unshareEnded.load(); }));
    };
    TUInt32 unshared = 1, passed = 1;
    std::thread unshare(
        [&]
        {
            unshared = proxy.UnshareLibrary(other);
            unshareEnded = true;
        });
    EXPECT_TRUE(EventuallyTrue([&] { return atSwitchBack.load(); }));
    std::thread pass([&] { passed = engine->ReplicateLibraries(); });
    EXPECT_TRUE(EventuallyTrue([&] { return rowsRead || engine->GetWaiterCount() == 1; }));
    switchBack = true;
    unshare.join();
    pass.join();
    EXPECT_EQ(0u, unshared);
    EXPECT_EQ(GFontServerReplicationManager::kPaused, passed);
    ASSERT_EQ(0u, engine->ReplicateLibraries());
    EXPECT_EQ("Other:3:Gamma", Text("SELECT g.name || ':' || g.type || ':' || IFNULL(g.serverAssignedUuid, '') || "
                                    "IFNULL(group_concat(f.postscript_name, ','), '') FROM FontWorkgroup g LEFT JOIN "
                                    "FontFaceWorkgroup w ON w.FontWorkgroup_id = g.id LEFT JOIN FontFace f ON f.id = "
                                    "w.FontFace_id WHERE g.id = " +
                                    std::to_string(other)));
    EXPECT_EQ(0, Number("SELECT COUNT(*) FROM Settings WHERE key LIKE 'FontServerPendingUnshare_%'"));
}

TEST_F(GFontServerReplicationFakeServerTest, AnUploadEndingAfterTheFontListIsReadKeepsItsFont)
{
    const boost::shared_ptr<FcInterleavingProxy> proxy(new FcInterleavingProxy());
    const std::shared_ptr<FcInterleavingEngine> engine = InstallInterleaving(proxy);
    ASSERT_EQ(0u, engine->ReplicateData(true));
    GUuid team;
    ASSERT_EQ(0u, team.Set(mTeam));
    const GFontServerReplicationEngine::TLibrary library(
        team, static_cast<TUInt32>(Number("SELECT id FROM FontWorkgroup WHERE name = 'Team'")));
    const TUInt32 setB = static_cast<TUInt32>(Number("SELECT id FROM FontSet WHERE name = 'B'"));
    const std::string beta = FcFontJSON("Beta:CRV:1", "Beta", "Beta.pfm", "Beta.pfb");
    const std::string alpha = FcFontJSON("Alpha:CRV:1", "Alpha", "Alpha.ttf");
    // A font waits locally for its upload, which the server does not list
    // yet; the upload ends (under its pause: the server's list, then the
    // local mark) just after the pass has read the list.
    struct SCase
    {
        const char* name;
        std::string serverList, font, json, link;
        std::function<TUInt32()> step;
        std::function<std::string()> held;
        std::string expected;
    };
    const SCase cases[] = {
        {"library fonts", "libraries/" + mTeam + "/fonts", "Beta:CRV:1", beta,
         "FontFaceWorkgroup SET uploaded = ? WHERE FontFace_id = (SELECT id FROM FontFace WHERE postscript_name = "
         "'Beta')",
         [&] { return engine->ReplicateFontMetadataForLibrary(library, 0, 1); }, [&] { return LibraryFonts(mTeam); },
         "Alpha:1,Beta:1"},
        {"set fonts", "libraries/" + mTeam + "/sets/" + mSetB + "/fonts", "Alpha:CRV:1", alpha,
         "FontFaceSet SET uploaded = ? WHERE FontSet_id = " + std::to_string(setB),
         [&] { return engine->ReplicateFontMetadataForSet(library, setB, 0, 1); }, [&] { return SetFonts("B"); },
         "Alpha"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto mark = [&](const char* uploaded)
        {
            std::string sql = "UPDATE " + c.link + ";";
            sql.replace(sql.find('?'), 1, uploaded);
            Exec(sql);
        };
        ASSERT_EQ(200, mServer->Apply("PATCH", c.serverList,
                                      "{\"operations\":[{\"op\":\"remove\",\"path\":\"/" + c.font + "\"}]}"));
        mark("0");
        proxy->mAfterFonts = [&]
        {
            ASSERT_EQ(0u, engine->Pause());
            ASSERT_EQ(200, mServer->Apply("PUT", c.serverList, "{\"font_metadata\":[" + c.json + "]}"));
            mark("1");
            ASSERT_EQ(0u, engine->Restart());
        };
        EXPECT_EQ(GFontServerReplicationManager::kPaused, c.step());
        EXPECT_EQ(c.expected, c.held());
        ASSERT_EQ(0u, c.step());
        EXPECT_EQ(c.expected, c.held());
    }
}

TEST_F(GFontServerReplicationFakeServerTest, ASetCreatedWhileTheSetStepReadsKeepsOneRow)
{
    const boost::shared_ptr<FcInterleavingProxy> proxy(new FcInterleavingProxy());
    const std::shared_ptr<FcInterleavingEngine> engine = InstallInterleaving(proxy);
    ASSERT_EQ(0u, engine->ReplicateData(true));
    ASSERT_EQ(0u, GSqliteDatabaseConnMgr::GetSharedInstance().SetDatabase(GFileSystemSpec(m_strPath), m_spSchema));
    const auto library = [&](const std::string& name, const std::string& uuidText)
    {
        GUuid uuid;
        EXPECT_EQ(0u, uuid.Set(uuidText));
        return GFontServerReplicationEngine::TLibrary(
            uuid, static_cast<TUInt32>(Number("SELECT id FROM FontWorkgroup WHERE name = '" + name + "'")));
    };
    const TUInt32 setA = static_cast<TUInt32>(Number("SELECT id FROM FontSet WHERE name = 'A'"));
    GOrchidraSetManager& sets = GOrchidraSetManager::GetSharedInstance();
    struct SCase
    {
        const char* name;
        GFontServerReplicationEngine::TLibrary library;
        std::function<TUInt32(TUInt32&)> create;
    };
    const SCase cases[] = {
        {"New", library("Other", mOther),
         [&](TUInt32& setID) {
             return sets.CreateTopLevelSet(library("Other", mOther).second, "New", kSetType_Private, false, "", {},
                                           setID);
         }},
        {"Child", library("Team", mTeam), [&](TUInt32& setID) { return sets.CreateChildSet("Child", setA, setID); }},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The set step runs on its own thread once the server has made the
        // set; the creation goes on once the step has ended or waits on a
        // pause.
        TUInt32 passed = 1;
        std::atomic<bool> ended{false};
        std::thread pass;
        proxy->mAfterCreateSet = [&]
        {
            pass = std::thread(
                [&]
                {
                    passed = engine->ReplicateSetsForLibrary(c.library, 0, 1);
                    ended = true;
                });
            EXPECT_TRUE(EventuallyTrue([&] { return ended || engine->GetWaiterCount() == 1; }));
        };
        TUInt32 setID = 0;
        EXPECT_EQ(0u, c.create(setID));
        if (pass.joinable())
            pass.join();
        EXPECT_EQ(GFontServerReplicationManager::kPaused, passed);
        ASSERT_EQ(0u, engine->ReplicateSetsForLibrary(c.library, 0, 1));
        EXPECT_EQ(std::to_string(setID),
                  Text("SELECT group_concat(id, ',') FROM FontSet WHERE name = '" + std::string(c.name) + "'"));
    }
}

TEST_F(GFontServerReplicationFakeServerTest, FileNamesThatAreNoPlainNameFailTheirRecord)
{
    const std::string names[] = {"../../outside.ttf", "sub/dir.ttf", "..", "."};
    int index = 0;
    for (const std::string& name : names)
    {
        SCOPED_TRACE(name);
        const std::string library = mServer->AddLibrary("Hostile " + std::to_string(++index));
        // One of them as the printer file of a good main file.
        const bool asPrinter = name == "sub/dir.ttf";
        AddLibraryFont(library, "Hostile:" + std::to_string(index), "Hostile", asPrinter ? "Hostile.pfm" : name,
                       asPrinter ? name : "");
        GUuid uuid;
        ASSERT_EQ(0u, uuid.Set(library));
        ASSERT_EQ(0u, mEngine->ReplicateLibraries());
        const TUInt32 id = static_cast<TUInt32>(
            Number("SELECT id FROM FontWorkgroup WHERE serverAssignedUuid = '" + uuid.GetString() + "'"));
        EXPECT_EQ(CoreErrorCodes::kInvalidParam,
                  mEngine->ReplicateFontMetadataForLibrary(GFontServerReplicationEngine::TLibrary(uuid, id), 0, 1));
        EXPECT_EQ(0, Number("SELECT COUNT(*) FROM FontFace WHERE postscript_name = 'Hostile'"));
        EXPECT_EQ(0, Number("SELECT COUNT(*) FROM AssetFile WHERE local_path LIKE '%Hostile%'"));
    }
}

TEST_F(GFontServerReplicationFakeServerTest, ALibrarySharedFromOneDatabaseReachesAnotherWithItsSetsAndFiles)
{
    // Only this library on the server.
    ASSERT_EQ(200, mServer->Apply("DELETE", "libraries/" + mTeam, ""));
    ASSERT_EQ(200, mServer->Apply("DELETE", "libraries/" + mOther, ""));
    // "A" shares its personal library with two nested sets.
    AddLibrary(1, kWorkgroupType_LocalPersonal, "Shared");
    AddSet(10, 1);
    AddSet(11, 1, 10);
    GFontServerReplicationManager::SetSharedInstance(std::make_shared<GFontServerReplicationManager>());
    ASSERT_EQ(0u, mProxy->ShareLibrary(1));
    GFontServerReplicationManager::SetSharedInstance(mEngine);
    std::string shared;
    for (const std::string& uuid : mServer->GetLibraryUUIDs())
        if (mServer->GetLibraryName(uuid) == "Shared")
            shared = uuid;
    ASSERT_FALSE(shared.empty());
    // Its font as the upload left it on the server, in the inner set too.
    AddLibraryFont(shared, "Gamma:CRV:1", "Gamma", "Gamma.ttf");
    std::string tree;
    ASSERT_EQ(200, mServer->Apply("GET", "libraries/" + shared + "/sets", "", &tree));
    GFontServerSetHierarchy sets;
    sets.from_json(tree, restful_mapper::kIgnoreMissingFields);
    ASSERT_EQ(1u, sets.children.size());
    ASSERT_EQ(1u, sets.children[0].children.size());
    const std::string inner = sets.children[0].children[0].uuid.get();
    ASSERT_EQ(200, mServer->Apply("PUT", "libraries/" + shared + "/sets/" + inner + "/fonts",
                                  "{\"font_metadata\":[" + FcFontJSON("Gamma:CRV:1", "Gamma", "Gamma.ttf") + "]}"));

    // "B": a database and vault of its own, on every thread.
    const std::string other = FmTestMakeTempFolder("second") + "/fonts.db";
    GSqliteDatabaseConnMgr& connections = GSqliteDatabaseConnMgr::GetSharedInstance();
    ASSERT_EQ(0u, connections.RemoveConnection());
    ASSERT_EQ(0u, connections.SetDatabase(GFileSystemSpec(other), m_spSchema));
    boost::shared_ptr<GSqliteDatabase> b;
    ASSERT_EQ(0u, connections.GetDatabaseConnection(b, true, false));
    const std::string secondVault = FmTestMakeTempFolder("second-vault");
    ASSERT_EQ(0u, GOrchidraPreferences::GetSharedInstance().SetVaultPath(secondVault));
    ASSERT_EQ(0u, mEngine->ReplicateLibraries());
    ASSERT_EQ(0u, mEngine->ReplicateFontsAndSetsForLibraries());
    EXPECT_EQ("Shared:10", QueryText(*b, "SELECT name || ':' || type FROM FontWorkgroup WHERE name = 'Shared'"));
    EXPECT_EQ("Set 10<-,Set 11<Set 10",
              QueryText(*b,
                        "SELECT group_concat(s.name || '<' || IFNULL(p.name, '-'), ',') FROM FontSet s LEFT JOIN "
                        "FontSet p ON p.id = s.parentSet_id WHERE s.workgroup_id = (SELECT id FROM FontWorkgroup "
                        "WHERE name = 'Shared')"));
    EXPECT_EQ("Gamma", QueryText(*b,
                                 "SELECT group_concat(f.postscript_name) FROM FontFaceSet x JOIN FontFace f ON "
                                 "f.id = x.FontFace_id JOIN FontSet s ON s.id = x.FontSet_id WHERE s.name = "
                                 "'Set 11'"));

    // The offline download fetches the face's file into B's vault.
    boost::shared_ptr<GFontServerProxy> sharedProxy(new FcRecordingFontServerProxy());
    GFontServerProxy::SetSharedInstance(sharedProxy);
    GOrchidraAssetManager::GetSharedInstance().SetServerLink(std::make_shared<GFontServerAssetLink>());
    GOfflineDownloadTaskHandler download;
    EXPECT_EQ(0u, download.HandleTask());
    GOrchidraAssetManager::GetSharedInstance().SetServerLink(nullptr);
    GFontServerProxy::SetSharedInstance(nullptr);
    const std::string file = secondVault + "/SA/l/TT/Sample Foundry/Gamma/1.5/22/Gamma.ttf";
    std::string bytes;
    if (FILE* in = fopen(file.c_str(), "rb"))
    {
        char buffer[256];
        bytes.assign(buffer, fread(buffer, 1, sizeof buffer, in));
        fclose(in);
    }
    EXPECT_EQ("bytes of Gamma:CRV:1", bytes);
    EXPECT_EQ(1, std::stoll(QueryText(*b, "SELECT COUNT(*) FROM AssetFile WHERE isReady = 1")));
    b.reset();
    ASSERT_EQ(0u, connections.RemoveConnection());
    ASSERT_EQ(0u, connections.CacheDatabaseConnection(m_spDb));
}

TEST_F(GFontServerReplicationFakeServerTest, APassHeldByAPauseHoldsNoWriteTransaction)
{
    // A list long enough for a batch of faces to be open when the pause comes.
    std::string all;
    for (int n = 0; n < 20; ++n)
    {
        const std::string id = "Many" + std::to_string(n) + ":CRV:1";
        const std::string json = FcFontJSON(id, "Many" + std::to_string(n), "Many.ttf");
        mServer->AddServerFont(id, json, "x");
        all += (n == 0 ? "" : ",") + json;
    }
    ASSERT_EQ(200, mServer->Apply("PUT", "libraries/" + mOther + "/fonts", "{\"font_metadata\":[" + all + "]}"));
    ASSERT_EQ(0u, mEngine->ReplicateLibraries());
    GUuid uuid;
    ASSERT_EQ(0u, uuid.Set(mOther));
    const TUInt32 id = static_cast<TUInt32>(Number("SELECT id FROM FontWorkgroup WHERE name = 'Other'"));
    // A user's change takes the pause while the tenth face is written.
    class FcPausingEngine : public FcFakeServerEngine
    {
    public:
        using FcFakeServerEngine::FcFakeServerEngine;
        TUInt32 GetFontPathsFromMetadata(const TFileVaultPtr& fileVault, const TFileVaultPtr& rootVault,
                                         const GFontMetadata& metadata, TUInt32& fontID, GFileSystemSpec& dizovari,
                                         GFileSystemSpec& printer, bool& exists) override
        {
            if (++calls == 10)
                (void)Pause();
            return FcFakeServerEngine::GetFontPathsFromMetadata(fileVault, rootVault, metadata, fontID, dizovari,
                                                                printer, exists);
        }
        int calls = 0;
    };
    FcPausingEngine engine(*mProxy);
    // The pass's thread opens the same database file.
    ASSERT_EQ(0u, GSqliteDatabaseConnMgr::GetSharedInstance().SetDatabase(GFileSystemSpec(m_strPath), m_spSchema));
    TUInt32 result = 1;
    std::thread pass([&] { result = engine.ReplicateFontMetadataForLibrary({uuid, id}, 0, 1); });
    ASSERT_TRUE(EventuallyTrue([&] { return engine.GetWaiterCount() == 1; }));
    // Another connection can write while the pass waits: the faces so far
    // are committed.
    GSqliteDatabase other(m_spSchema);
    ASSERT_EQ(0u, other.Open(GFileSystemSpec(m_strPath), false));
    EXPECT_EQ(0u, other.ExecNonQuery("UPDATE FontWorkgroup SET name = 'Other' WHERE id = " + std::to_string(id)));
    EXPECT_EQ(10, std::stoll(QueryText(other, "SELECT COUNT(*) FROM FontFace WHERE postscript_name LIKE 'Many%'")));
    EXPECT_EQ(0u, engine.Restart());
    pass.join();
    EXPECT_EQ(GFontServerReplicationEngine::kPaused, result);
    // The next pass finds the faces written so far and adds the rest.
    ASSERT_EQ(0u, mEngine->ReplicateFontMetadataForLibrary({uuid, id}, 0, 1));
    EXPECT_EQ(20, Number("SELECT COUNT(*) FROM FontFace WHERE postscript_name LIKE 'Many%'"));
}

TEST_F(GFontServerReplicationFakeServerTest, APrinterFileTheServerDidNotSendFailsTheOfflineDownload)
{
    ASSERT_EQ(0u, mEngine->ReplicateData(true));
    // The download's threads open the same database file.
    ASSERT_EQ(0u, GSqliteDatabaseConnMgr::GetSharedInstance().SetDatabase(GFileSystemSpec(m_strPath), m_spSchema));
    class FcRecordingDownload : public GOfflineDownloadTaskHandler
    {
    public:
        void PostNotification(const std::string& name, const GKVTree& data) override
        {
            std::lock_guard<std::mutex> guard(lock);
            posted.emplace_back(name, data);
        }
        TUInt32 GetNumDownloadThreads() override { return 1; }
        std::mutex lock;
        std::vector<std::pair<std::string, GKVTree>> posted;
    };
    boost::shared_ptr<GFontServerProxy> sharedProxy(new FcRecordingFontServerProxy());
    GFontServerProxy::SetSharedInstance(sharedProxy);
    GOrchidraAssetManager::GetSharedInstance().SetServerLink(std::make_shared<GFontServerAssetLink>());
    FcRecordingDownload download;
    // Beta's server file is its main file alone: its printer file is nowhere.
    EXPECT_EQ(GFileSystem::kFileNotFound, download.HandleTask());
    GOrchidraAssetManager::GetSharedInstance().SetServerLink(nullptr);
    GFontServerProxy::SetSharedInstance(nullptr);
    EXPECT_EQ(
        "Alpha.ttf:1,Beta.pfb:0,Beta.pfm:1",
        Text("SELECT group_concat(name || ':' || isReady, ',') FROM (SELECT replace(local_path, rtrim(local_path, "
             "replace(local_path, '/', '')), '') AS name, isReady FROM AssetFile ORDER BY name)"));
    ASSERT_EQ(3u, download.posted.size());
    EXPECT_EQ("notification.offlinedownload.finished", download.posted[2].first);
    const GValue* code = download.posted[2].second.GetValuePtrForKey("offlinedownload-err");
    TUInt32 reported = 0;
    ASSERT_NE(nullptr, code);
    ASSERT_EQ(0u, code->GetULongValue(reported, 0));
    EXPECT_EQ(GFileSystem::kFileNotFound, reported);
}
