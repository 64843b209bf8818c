// The offline download with the asset store scripted: which faces it
// fetches, the order and count of its notifications, faces whose licence
// forbids the download, a thread count of 0.

#include <gtest/gtest.h>

#include <mutex>
#include <set>
#include <vector>

#include "CoreErrorCodes.h"
#include "GKVTree.h"
#include "GOfflineDownloadTaskHandler.h"
#include "GOrchidraAssetRef.h"
#include "GSqliteDatabaseConnMgr.h"
#include "OrchidraSqlTestSupport.h"

namespace
{
// Runs the real HandleTask with its ways out scripted: asset requests, notifications, recycling
// and the thread count all end in this object's fields. The requests can come from several
// download threads at once, so fetched and posted are filled under the lock. The tests read them
// without it, and so only after HandleTask has returned.
class FcScriptedDownload : public GOfflineDownloadTaskHandler
{
public:
    TUInt32 AcquireAsset(TUInt32 assetID, std::unique_ptr<GOrchidraAssetRef>& asset) override
    {
        // Success is reported with an empty pointer: the tests judge which ids were asked for, not
        // what came back.
        asset.reset();
        std::lock_guard<std::mutex> guard(lock);
        // Recorded before the refusal is decided, so a refused id counts as fetched too. Being a
        // set, it hides the order of the requests and any repeats.
        fetched.insert(assetID);
        return refused.count(assetID) != 0 ? kLicenseComplianceViolation : 0;
    }
    void PostNotification(const std::string& name, const GKVTree& data) override
    {
        std::lock_guard<std::mutex> guard(lock);
        posted.emplace_back(name, data);
    }
    // Counts the call and recycles nothing. The tests expect one call from a HandleTask, even when
    // there was nothing to download.
    TUInt32 ExecuteRecycleAssetsTask() override
    {
        ++recycled;
        return 0;
    }
    TUInt32 GetNumDownloadThreads() override { return threads; }

    std::mutex lock;
    std::set<TUInt32> fetched;
    // Asset ids, not face ids: 101 refuses the main file of face 1. Filled before HandleTask
    // starts.
    std::set<TUInt32> refused;
    std::vector<std::pair<std::string, GKVTree>> posted;
    int recycled = 0;
    TUInt32 threads = 5;
};

class GOfflineDownloadTaskHandlerTest : public OrchidraSqlFaceTest
{
protected:
    void SetUp() override
    {
        // Has to come first: the lines below use the path, schema and connection of the base
        // fixture.
        OrchidraSqlFaceTest::SetUp();
        // The download threads open the same database file.
        ASSERT_EQ(0u, GSqliteDatabaseConnMgr::GetSharedInstance().SetDatabase(GFileSystemSpec(m_strPath), m_spSchema));
        ASSERT_EQ(0u, GSqliteDatabaseConnMgr::GetSharedInstance().CacheDatabaseConnection(m_spDb));
    }
    // A server library (type, UUID or none) holding the face, whose main
    // file (asset 100 + id) and, when asked, printer file (200 + id) exist.
    void AddServerFace(int id, int library, int location, int platform, bool ready, bool printer = false)
    {
        // The asset ids derive from the face id: face 2 gets 102 and, with a printer file, 202.
        // Face ids must stay below 100, or the two ranges would meet.
        AddFaceAt(id, location, "PS" + std::to_string(id));
        Exec("UPDATE FontFace SET platform = '" + std::to_string(platform) + "' WHERE id = " + std::to_string(id));
        AddToLibrary(id, library);
        AddAssetFile(100 + id, "SA/l/" + std::to_string(id) + ".ttf");
        LinkFile(id, 100 + id);
        if (printer)
        {
            AddAssetFile(200 + id, "SA/l/" + std::to_string(id) + ".pfb", false);
            LinkFile(id, 200 + id);
        }
        // One flag covers both files. Without a printer file the second id matches no row, so the
        // same statement serves both cases.
        Exec("UPDATE AssetFile SET isReady = " + std::string(ready ? "1" : "0") + " WHERE id IN (" +
             std::to_string(100 + id) + ", " + std::to_string(200 + id) + ")");
    }
    void AddServerLibrary(int id, int type, bool withUUID)
    {
        AddLibrary(id, type, "Library " + std::to_string(id));
        if (withUUID)
            Exec("UPDATE FontWorkgroup SET serverAssignedUuid = '" + TestUuid(id).GetString() + "' WHERE id = " +
                 std::to_string(id));
    }
    static std::vector<TUInt32> Values(const GKVTree& data, const std::string& key)
    {
        std::vector<TUInt32> values;
        const GValue* value = data.GetValuePtrForKey(key);
        // A missing key gives an empty list, the same as a stored empty one.
        if (value != nullptr)
            (void)value->GetULongVectorValue(values);
        return values;
    }
    static TUInt32 Number(const GKVTree& data, const std::string& key)
    {
        TUInt32 number = 0;
        const GValue* value = data.GetValuePtrForKey(key);
        // A missing key reads as 0, the same as a stored 0.
        if (value != nullptr)
            (void)value->GetULongValue(number, 0);
        return number;
    }
};
}  // namespace

TEST_F(GOfflineDownloadTaskHandlerTest, FetchesTheMissingFilesOfServerLibrariesMadeForThisPlatform)
{
    AddServerLibrary(10, kWorkgroupType_FontServer, true);
    AddServerLibrary(11, kWorkgroupType_Cohortia, true);
    AddServerLibrary(12, kWorkgroupType_FontServer, false);
    AddServerLibrary(13, kWorkgroupType_LocalPersonal, true);
    struct SFace
    {
        int id, library, location, platform;
        bool ready, printer, fetched;
    };
    // Faces 3 to 7 each differ from face 1 in one respect (platform, ready flag, location,
    // library), so a wrongly fetched one points at the rule that failed. Face 2 varies the library
    // type and platform within what is allowed.
    const SFace faces[] = {
        {1, 10, kLocationType_Vault, kPlatform_CrossPlatform, false, false, true},
        {2, 11, kLocationType_Vault, kPlatform_Win, false, true, true},   // both files
        {3, 10, kLocationType_Vault, kPlatform_Mac, false, false, false}, // another platform's
        {4, 10, kLocationType_Vault, kPlatform_CrossPlatform, true, false, false},
        {5, 10, kLocationType_LeftInPlace, kPlatform_CrossPlatform, false, false, false},
        {6, 12, kLocationType_Vault, kPlatform_CrossPlatform, false, false, false}, // library never shared
        {7, 13, kLocationType_Vault, kPlatform_CrossPlatform, false, false, false}, // local library
    };
    std::set<TUInt32> expected;
    for (const SFace& face : faces)
    {
        AddServerFace(face.id, face.library, face.location, face.platform, face.ready, face.printer);
        if (face.fetched)
        {
            // Ends as {101, 102, 202}.
            expected.insert(100 + face.id);
            if (face.printer)
                expected.insert(200 + face.id);
        }
    }
    FcScriptedDownload download;
    download.threads = 5;
    ASSERT_EQ(0u, download.HandleTask());
    EXPECT_EQ(expected, download.fetched);
    // Two progress posts and the finish. Progress counts faces, not files: face 2 has two files
    // but one post.
    ASSERT_EQ(3u, download.posted.size());
    for (TUInt32 i = 0; i < 2; ++i)
    {
        EXPECT_EQ("notification.offlinedownload.progress", download.posted[i].first);
        // The indexes must be posted in the order 0, 1 although five threads share the work. Which
        // face an index belongs to is not checked.
        EXPECT_EQ(i, Number(download.posted[i].second, "offlinedownload-index"));
        EXPECT_EQ(2u, Number(download.posted[i].second, "offlinedownload-numfonts"));
    }
    EXPECT_EQ("notification.offlinedownload.finished", download.posted[2].first);
    EXPECT_EQ(0u, Number(download.posted[2].second, "offlinedownload-err"));
    EXPECT_TRUE(Values(download.posted[2].second, "offlinedownload-noncompliantfontids").empty());
    EXPECT_EQ(1, download.recycled);
}

TEST_F(GOfflineDownloadTaskHandlerTest, ARefusedLicenceSkipsTheFaceAndIsReportedAtTheEnd)
{
    AddServerLibrary(10, kWorkgroupType_FontServer, true);
    AddServerFace(1, 10, kLocationType_Vault, kPlatform_CrossPlatform, false, true);
    AddServerFace(2, 10, kLocationType_Vault, kPlatform_CrossPlatform, false, false);
    FcScriptedDownload download;
    download.refused = {101};
    download.threads = 2;
    // A refusal does not fail the task: HandleTask still returns 0, and the code travels in the
    // finished notification.
    ASSERT_EQ(0u, download.HandleTask());
    // The refused main file takes its printer file with it.
    EXPECT_EQ((std::set<TUInt32>{101, 102}), download.fetched);
    // The refused face still has its progress post, so the count is the same as for two faces that
    // succeed.
    ASSERT_EQ(3u, download.posted.size());
    EXPECT_EQ(GOfflineDownloadTaskHandler::kLicenseComplianceViolation,
              Number(download.posted[2].second, "offlinedownload-err"));
    // The list holds the face id 1, not the refused asset id 101.
    EXPECT_EQ((std::vector<TUInt32>{1}), Values(download.posted[2].second, "offlinedownload-noncompliantfontids"));
}

TEST_F(GOfflineDownloadTaskHandlerTest, NothingToFetchOrNoThreadsPostsAsItShould)
{
    // No server library: no notification, recycling still runs.
    FcScriptedDownload none;
    // Must run before the library below is added, since both handlers work on the same database.
    ASSERT_EQ(0u, none.HandleTask());
    EXPECT_TRUE(none.posted.empty());
    EXPECT_EQ(1, none.recycled);
    // No threads: nothing fetched, the end still reported.
    AddServerLibrary(10, kWorkgroupType_FontServer, true);
    AddServerFace(1, 10, kLocationType_Vault, kPlatform_CrossPlatform, false);
    FcScriptedDownload idle;
    idle.threads = 0;
    ASSERT_EQ(0u, idle.HandleTask());
    EXPECT_TRUE(idle.fetched.empty());
    // The one waiting face gets no progress post, as no thread took it up.
    ASSERT_EQ(1u, idle.posted.size());
    EXPECT_EQ("notification.offlinedownload.finished", idle.posted[0].first);
    EXPECT_EQ(0u, Number(idle.posted[0].second, "offlinedownload-err"));
}
