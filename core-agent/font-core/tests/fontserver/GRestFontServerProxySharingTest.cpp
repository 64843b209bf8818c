// Sharing and unsharing a library: which libraries may, what the local row
// becomes, and what a failure between the server's DELETE and the local
// conversion leaves behind.

#include "FcFontServerTestSupport.h"
#include "GFontServerReplicationManager.h"

namespace
{
// The server steps recorded; their results set by the test.
class FcSharingProxy : public FcRecordingFontServerProxy
{
public:
    TUInt32 AddLibrary(TUInt32 workgroupID, const std::string& name) override
    {
        calls.push_back("AddLibrary " + std::to_string(workgroupID) + " " + name);
        return addResult;
    }
    TUInt32 DeleteLibrary(const GUuid& libraryUuid) override
    {
        calls.push_back("DeleteLibrary " + libraryUuid.GetString());
        return deleteResult;
    }
    using GRestFontServerProxy::AddLibrary;

    std::vector<std::string> calls;
    TUInt32 addResult = 0;
    TUInt32 deleteResult = 0;
};

class FcCountingReplication : public GFontServerReplicationManager
{
public:
    TUInt32 RunReplicationInNewThread() override
    {
        ++runs;
        return 0;
    }
    int runs = 0;
};

class GRestFontServerProxySharingTest : public FcFontServerTest
{
protected:
    void SetUp() override
    {
        FcFontServerTest::SetUp();
        GFontServerReplicationManager::SetSharedInstance(mReplication);
    }
    void TearDown() override
    {
        GFontServerReplicationManager::SetSharedInstance(nullptr);
        FcFontServerTest::TearDown();
    }
    std::string Marker(TUInt32 id)
    {
        return Text("SELECT ifnull((SELECT value FROM Settings WHERE key = '" +
                    GRestFontServerProxy::GetPendingUnshareSettingsKey(id) + "'), '')");
    }
    // Server library 6 with one set, every font file in the vault.
    void MakeServerLibrary()
    {
        AddLibrary(6, kWorkgroupType_FontServer, "Shared");
        AddSet(60, 6);
        Exec("UPDATE FontWorkgroup SET serverAssignedUuid = '" + TestUuid(6).GetString() + "' WHERE id = 6;"
             "UPDATE FontSet SET serverAssignedUuid = '" + TestUuid(60).GetString() + "' WHERE id = 60;");
    }
    std::string Row(TUInt32 id)
    {
        return Text("SELECT type || ':' || serverAssignedUuid FROM FontWorkgroup WHERE id = " + std::to_string(id));
    }

    FcSharingProxy mSharing;
    std::shared_ptr<FcCountingReplication> mReplication = std::make_shared<FcCountingReplication>();
};
}  // namespace

TEST_F(GRestFontServerProxySharingTest, OnlyANamedLocalPersonalLibraryIsShared)
{
    AddLibrary(1, kWorkgroupType_LocalPersonal, "Mine");
    AddLibrary(2, kWorkgroupType_FontServer);
    AddLibrary(3, kWorkgroupType_Global);
    AddLibrary(4, kWorkgroupType_LocalPersonal);
    Exec("UPDATE FontWorkgroup SET name = '' WHERE id = 4;");
    EXPECT_EQ(CoreErrorCodes::kNotSupported, mSharing.ShareLibrary(2));
    EXPECT_EQ(CoreErrorCodes::kNotSupported, mSharing.ShareLibrary(3));
    EXPECT_EQ(CoreErrorCodes::kNotFound, mSharing.ShareLibrary(4));
    EXPECT_EQ(CoreErrorCodes::kNotFound, mSharing.ShareLibrary(9));
    EXPECT_TRUE(mSharing.calls.empty());
    EXPECT_EQ(0, mReplication->runs);

    ASSERT_EQ(0u, GOrchidraSql::SetETagForURL(m_db, "metadata/tags/fonts", "\"t\""));
    ASSERT_EQ(0u, mSharing.ShareLibrary(1));
    EXPECT_EQ((std::vector<std::string>{"AddLibrary 1 Mine"}), mSharing.calls);
    EXPECT_EQ("", Text("SELECT value FROM ReplicationETags WHERE key = 'metadata/tags/fonts'"));
    EXPECT_EQ(1, mReplication->runs);

    mSharing.addResult = GFontServerProxy::kServerError;
    EXPECT_EQ(GFontServerProxy::kServerError, mSharing.ShareLibrary(1));
    EXPECT_EQ(1, mReplication->runs);
}

TEST_F(GRestFontServerProxySharingTest, UnsharingMakesTheLibraryLocalAndClearsItsMarker)
{
    MakeServerLibrary();
    ASSERT_EQ(0u, mSharing.UnshareLibrary(6));
    EXPECT_EQ((std::vector<std::string>{"DeleteLibrary " + TestUuid(6).GetString()}), mSharing.calls);
    EXPECT_EQ("3:", Row(6));
    EXPECT_EQ("", Text("SELECT serverAssignedUuid FROM FontSet WHERE id = 60"));
    EXPECT_EQ("", Marker(6));

    EXPECT_EQ(CoreErrorCodes::kNotSupported, mSharing.UnshareLibrary(6));
    EXPECT_EQ(1u, mSharing.calls.size());
}

TEST_F(GRestFontServerProxySharingTest, AFailureBetweenTheStepsLeavesTheMarkerOrTheServerLibrary)
{
    MakeServerLibrary();
    // The server refuses the DELETE: the library stays a server library.
    mSharing.deleteResult = GFontServerProxy::kServerError;
    EXPECT_EQ(GFontServerProxy::kServerError, mSharing.UnshareLibrary(6));
    EXPECT_EQ("10:" + TestUuid(6).GetString(), Row(6));
    EXPECT_EQ("", Marker(6));

    // The server deleted it but the local conversion fails: the marker
    // names the library, whose row still has the UUID.
    mSharing.deleteResult = 0;
    Exec("CREATE TEMP TRIGGER refuse BEFORE UPDATE ON FontSet BEGIN SELECT RAISE(ABORT, 'refused'); END;");
    EXPECT_NE(0u, mSharing.UnshareLibrary(6));
    EXPECT_EQ("10:" + TestUuid(6).GetString(), Row(6));
    EXPECT_EQ(TestUuid(6).GetString(), Marker(6));
}

TEST_F(GRestFontServerProxySharingTest, AFileNotYetDownloadedKeepsTheLibraryShared)
{
    MakeServerLibrary();
    AddFaces(1, 1);
    AddToLibrary(1, 6);
    Exec("INSERT INTO AssetFile (id, local_path, local_dir, file_size, isDizovariFile, isReady) "
         "VALUES (1, 'a.otf', '', 1, 1, 0);"
         "INSERT INTO FontFaceFile (FontFace_id, AssetFile_id) VALUES (1, 1);");
    EXPECT_EQ(GFontServerProxy::kFontsNotDownloaded, mSharing.UnshareLibrary(6));
    EXPECT_TRUE(mSharing.calls.empty());
    EXPECT_EQ("10:" + TestUuid(6).GetString(), Row(6));
}
