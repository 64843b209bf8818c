// Server libraries and their set trees against the fake server: sharing and
// unsharing, a failure between the server's step and the local one, the set
// tree's body and the UUIDs it brings back, renaming and deleting.

#include "FcFontServerTestSupport.h"
#include "GFontServerReplicationManager.h"

namespace
{
// Counts pauses, restarts and run requests.
class FcCountingPauses : public GFontServerReplicationManager
{
public:
    TUInt32 Pause() override
    {
        ++pauses;
        return GFontServerReplicationManager::Pause();
    }
    TUInt32 Restart() override
    {
        ++restarts;
        return GFontServerReplicationManager::Restart();
    }
    TUInt32 RunReplicationInNewThread() override
    {
        ++runs;
        return 0;
    }
    int pauses = 0;
    int restarts = 0;
    int runs = 0;
};

class GRestFontServerProxyLibrariesFakeServerTest : public FcFakeFontServerTest
{
protected:
    void SetUp() override
    {
        FcFakeFontServerTest::SetUp();
        GFontServerReplicationManager::SetSharedInstance(mReplication);
        // Local library 1 "Mine": set 10 with its child 11, application set 12.
        AddLibrary(1, kWorkgroupType_LocalPersonal, "Mine");
        AddSet(10, 1);
        AddSet(11, 1, 10);
        AddSet(12, 1, 0, 1, false, "com.example.app");
    }
    void TearDown() override
    {
        GFontServerReplicationManager::SetSharedInstance(nullptr);
        FcFakeFontServerTest::TearDown();
    }
    std::string Row() { return Text("SELECT type || ':' || serverAssignedUuid FROM FontWorkgroup WHERE id = 1"); }
    std::string SetUUID(int id)
    {
        return Text("SELECT serverAssignedUuid FROM FontSet WHERE id = " + std::to_string(id));
    }
    void ExpectPausesMatched()
    {
        EXPECT_EQ(mReplication->pauses, mReplication->restarts);
        EXPECT_EQ(0u, mReplication->GetPauseCount());
    }

    std::shared_ptr<FcCountingPauses> mReplication = std::make_shared<FcCountingPauses>();
};
}  // namespace

TEST_F(GRestFontServerProxyLibrariesFakeServerTest, SharingSendsTheLibraryAndItsSetTreeAndUnsharingDeletesIt)
{
    ASSERT_EQ(0u, mProxy->ShareLibrary(1));
    const std::vector<std::string> uuids = mServer->GetLibraryUUIDs();
    ASSERT_EQ(1u, uuids.size());
    GUuid uuid;
    ASSERT_EQ(0u, uuid.Set(uuids[0]));
    const std::string lib = "libraries/" + uuid.GetString();
    EXPECT_EQ((std::vector<std::string>{"POST libraries", "PUT " + lib + "/sets"}), Log());
    const std::vector<SFakeServerRequest> requests = mServer->GetRequests();
    EXPECT_EQ("{\"name\":\"Mine\",\"created\":null,\"is_cohortia\":null}", requests[0].body);
    EXPECT_EQ("{\"children\":[{\"name\":\"Set 10\",\"children\":[{\"name\":\"Set 11\",\"token\":11}],\"token\":10},"
              "{\"name\":\"Set 12\",\"token\":12,\"app_identifier\":\"com.example.app\"}]}",
              requests[1].body);
    for (const SFakeServerRequest& request : requests)
    {
        EXPECT_EQ(mSession->user, request.GetHeader("com-corvanta-username"));
        EXPECT_EQ(mSession->session, request.GetHeader("com-corvanta-sessionid"));
        EXPECT_FALSE(request.GetHeader("com-corvanta-machineid").empty());
        EXPECT_EQ(GOrchidraConfig::GetProductID(), request.GetHeader("com-corvanta-productid"));
        EXPECT_FALSE(request.HasHeader("com-corvanta-password"));
        EXPECT_EQ("application/json", request.GetHeader("Content-Type"));
    }
    EXPECT_EQ("10:" + uuid.GetString(), Row());
    for (int set : {10, 11, 12})
        EXPECT_FALSE(SetUUID(set).empty()) << set;
    EXPECT_NE(SetUUID(10), SetUUID(11));
    EXPECT_EQ(1, mReplication->runs);
    ExpectPausesMatched();
    EXPECT_EQ(1, mReplication->pauses);

    mServer->ClearRequests();
    ASSERT_EQ(0u, mProxy->UnshareLibrary(1));
    EXPECT_EQ((std::vector<std::string>{"DELETE " + lib}), Log());
    EXPECT_TRUE(mServer->GetLibraryUUIDs().empty());
    EXPECT_EQ("3:", Row());
    EXPECT_EQ("", SetUUID(11));
    EXPECT_EQ("0", Text("SELECT COUNT(*) FROM Settings WHERE key = '" +
                        GRestFontServerProxy::GetPendingUnshareSettingsKey(1) + "'"));
    ExpectPausesMatched();
}

TEST_F(GRestFontServerProxyLibrariesFakeServerTest, AServerLibraryWhoseLocalRowCannotChangeIsDeletedAgain)
{
    Exec("CREATE TEMP TRIGGER refuse BEFORE UPDATE ON FontWorkgroup BEGIN SELECT RAISE(ABORT, 'refused'); END;");
    EXPECT_NE(0u, mProxy->ShareLibrary(1));
    const std::vector<std::string> log = Log();
    ASSERT_EQ(2u, log.size());
    EXPECT_EQ("POST libraries", log[0]);
    EXPECT_EQ(0u, log[1].rfind("DELETE libraries/", 0));
    EXPECT_TRUE(mServer->GetLibraryUUIDs().empty());
    EXPECT_EQ("3:", Row());
    EXPECT_EQ(0, mReplication->runs);
    ExpectPausesMatched();
}

TEST_F(GRestFontServerProxyLibrariesFakeServerTest, AReplySetWithABadUUIDStoresNone)
{
    const std::string uuid = mServer->AddLibrary("Mine");
    SFakeServerFault fault;
    fault.method = "PUT";
    fault.path = "libraries/*";
    fault.status = 200;
    fault.body = "{\"children\":[{\"name\":\"Set 10\",\"uuid\":\"" + TestUuid(10).GetString() +
                 "\",\"token\":10},{\"name\":\"Set 12\",\"uuid\":\"not-a-uuid\",\"token\":12}]}";
    mServer->InjectFault(fault);
    GUuid library;
    ASSERT_EQ(0u, library.Set(uuid));
    EXPECT_EQ(GUuid::kInvalidUUIDFormat, mProxy->AddSetsFromWorkgroup(1, library));
    for (int set : {10, 11, 12})
        EXPECT_EQ("", SetUUID(set)) << set;

    // A library without sets sends nothing.
    mServer->ClearRequests();
    AddLibrary(2, kWorkgroupType_FontServer);
    EXPECT_EQ(0u, mProxy->AddSetsFromWorkgroup(2, library));
    EXPECT_TRUE(Log().empty());
}

TEST_F(GRestFontServerProxyLibrariesFakeServerTest, RenamingSendsTheCleanNameAndDeletingAGoneLibrarySucceeds)
{
    const std::string uuidText = mServer->AddLibrary("Old");
    GUuid uuid;
    ASSERT_EQ(0u, uuid.Set(uuidText));
    ASSERT_EQ(0u, GOrchidraSql::SetETagForURL(m_db, "libraries", "\"list\""));
    ASSERT_EQ(0u, mProxy->RenameLibrary("\tNew\x01 Name", uuid));
    EXPECT_EQ("New Name", mServer->GetLibraryName(uuidText));
    const std::string lib = "libraries/" + uuid.GetString();
    EXPECT_EQ((std::vector<std::string>{"GET " + lib, "PUT " + lib}), Log());
    EXPECT_EQ("", Text("SELECT value FROM ReplicationETags WHERE key = 'libraries'"));

    ASSERT_EQ(0u, mProxy->DeleteLibrary(uuid));
    EXPECT_TRUE(mServer->GetLibraryUUIDs().empty());
    EXPECT_EQ(0u, mProxy->DeleteLibrary(uuid));
    EXPECT_EQ(CoreErrorCodes::kInvalidParam, mProxy->RenameLibrary("", uuid));
    ExpectPausesMatched();
    EXPECT_EQ(3, mReplication->pauses);
}

TEST_F(GRestFontServerProxyLibrariesFakeServerTest, ARenameSendsTheWholeRecordBack)
{
    const std::string uuidText = mServer->AddLibrary("Old", true);
    GUuid uuid;
    ASSERT_EQ(0u, uuid.Set(uuidText));
    std::string record;
    ASSERT_EQ(200, mServer->Apply("GET", "libraries/" + uuidText, "", &record));
    ASSERT_EQ(0u, mProxy->RenameLibrary("New", uuid));
    const std::vector<SFakeServerRequest> requests = mServer->GetRequests();
    ASSERT_EQ(2u, requests.size());
    const std::string created = Text("SELECT json_extract('" + record + "', '$.created')");
    EXPECT_EQ("{\"name\":\"New\",\"created\":\"" + created + "\",\"is_cohortia\":true}", requests[1].body);
    ExpectPausesMatched();
}

TEST_F(GRestFontServerProxyLibrariesFakeServerTest, EveryDepthOfTheTreeGetsItsUUIDAndASetWithoutTokenNone)
{
    AddSet(13, 1, 11);
    const std::string uuidText = mServer->AddLibrary("Mine");
    GUuid library;
    ASSERT_EQ(0u, library.Set(uuidText));
    const std::string sets = "libraries/" + library.GetString() + "/sets";
    ASSERT_EQ(0u, GOrchidraSql::SetETagForURL(m_db, sets, "\"tree\""));
    ASSERT_EQ(0u, mProxy->AddSetsFromWorkgroup(1, library));
    EXPECT_EQ("{\"children\":[{\"name\":\"Set 10\",\"children\":[{\"name\":\"Set 11\",\"children\":"
              "[{\"name\":\"Set 13\",\"token\":13}],\"token\":11}],\"token\":10},"
              "{\"name\":\"Set 12\",\"token\":12,\"app_identifier\":\"com.example.app\"}]}",
              mServer->GetRequests()[0].body);
    const std::string tree = mServer->GetResourceJSON(sets);
    EXPECT_EQ(SetUUID(10), Text("SELECT json_extract('" + tree + "', '$.children[0].uuid')"));
    EXPECT_EQ(SetUUID(11), Text("SELECT json_extract('" + tree + "', '$.children[0].children[0].uuid')"));
    EXPECT_EQ(SetUUID(13), Text("SELECT json_extract('" + tree + "', '$.children[0].children[0].children[0].uuid')"));
    EXPECT_EQ(SetUUID(12), Text("SELECT json_extract('" + tree + "', '$.children[1].uuid')"));
    EXPECT_EQ("", Text("SELECT value FROM ReplicationETags WHERE key = '" + sets + "'"));

    // An answered set without its token names no row; the rest are stored.
    Exec("UPDATE FontSet SET serverAssignedUuid = ''");
    SFakeServerFault fault;
    fault.method = "PUT";
    fault.path = sets;
    fault.status = 200;
    fault.body = "{\"children\":[{\"name\":\"Set 10\",\"uuid\":\"" + TestUuid(10).GetString() +
                 "\"},{\"name\":\"Set 12\",\"uuid\":\"" + TestUuid(12).GetString() + "\",\"token\":12}]}";
    mServer->InjectFault(fault);
    ASSERT_EQ(0u, mProxy->AddSetsFromWorkgroup(1, library));
    EXPECT_EQ("", SetUUID(10));
    EXPECT_EQ(TestUuid(12).GetString(), SetUUID(12));
}
