// The permission gate with the font-server client: the rights on Cohortia
// libraries come from the fake server's permissions resource.

#include "FcFontServerTestSupport.h"
#include "GFontServerReplicationManager.h"
#include "GPermissionGate.h"

namespace
{
// Replaces the start of a replication with a counter, so no thread runs during the test and the
// number of starts can be checked.
class FcCountingReplicationRuns : public GFontServerReplicationManager
{
public:
    TUInt32 RunReplicationInNewThread() override
    {
        ++runs;
        return 0;
    }
    int runs = 0;
};

class GPermissionGateFakeServerTest : public FcFakeFontServerTest
{
protected:
    void SetUp() override
    {
        FcFakeFontServerTest::SetUp();
        // The shared instance is global to the process, so TearDown resets it to null before the
        // base class cleans up.
        GFontServerReplicationManager::SetSharedInstance(mReplication);
        AddLibrary(1, kWorkgroupType_LocalPersonal);
        for (int id = 5; id <= 8; ++id)
        {
            AddLibrary(id, kWorkgroupType_Cohortia);
            // Libraries 5 to 7 are created on the fake server and take the uuid it returns.
            // Library 8 gets a uuid the server was not given, which makes it the one that is gone.
            const std::string uuid = id == 8 ? TestUuid(8).GetString() : mServer->AddLibrary("C", true);
            Exec("UPDATE FontWorkgroup SET serverAssignedUuid = '" + uuid + "' WHERE id = " + std::to_string(id));
            // The flags are administrator, read-only and may export, in that order: 5 is read-only
            // without export, 6 is writable with export, and 7 has the flags of 5 plus
            // administrator.
            if (id == 5)
                mServer->SetLibraryPermissions(uuid, false, true, false);
            if (id == 6)
                mServer->SetLibraryPermissions(uuid, false, false, true);
            if (id == 7)
                mServer->SetLibraryPermissions(uuid, true, true, false);
        }
    }
    void TearDown() override
    {
        GFontServerReplicationManager::SetSharedInstance(nullptr);
        FcFakeFontServerTest::TearDown();
    }
    TUInt32 Check(EWorkgroupPermission permission, TUInt32 library)
    {
        // A new gate for each check means that no state held in a gate object carries over from
        // one case to the next.
        GPermissionGate gate(m_db, GOrchidraConfig::eStandalone, *mProxy);
        return gate.CheckWorkgroup(permission, library);
    }

    std::shared_ptr<FcCountingReplicationRuns> mReplication = std::make_shared<FcCountingReplicationRuns>();
};
}  // namespace

TEST_F(GPermissionGateFakeServerTest, CohortiaRightsAreTheServers)
{
    const TUInt32 kRestricted = GPermissionGate::kRestrictedWorkgroup;
    const TUInt32 kFromRestricted = GPermissionGate::kFromRestrictedWorkgroup;
    const struct
    {
        const char* name;
        TUInt32 library;
        EWorkgroupPermission permission;
        TUInt32 expected;
    } cases[] = {
        {"read-only", 5, kWorkgroupPermission_Write, kRestricted},
        {"read-only", 5, kWorkgroupPermission_AddFonts, kRestricted},
        {"no export", 5, kWorkgroupPermission_Collect, kFromRestricted},
        {"writable", 6, kWorkgroupPermission_DeleteFonts, 0},
        {"may export", 6, kWorkgroupPermission_Collect, 0},
        // An administrator may, whatever the other flags say.
        {"administrator", 7, kWorkgroupPermission_Write, 0},
        {"administrator", 7, kWorkgroupPermission_Collect, 0},
        // The server no longer has it: the defaults, and replication catches up.
        {"gone", 8, kWorkgroupPermission_Write, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, Check(c.permission, c.library)) << c.name;
    // A lower bound is enough: what matters is that replication was started, not how often.
    EXPECT_LE(1, mReplication->runs);
    // Checking a right must only read: each recorded request has to be a GET on a permissions
    // resource.
    for (const SFakeServerRequest& request : mServer->GetRequests())
    {
        EXPECT_EQ("GET", request.method);
        EXPECT_NE(std::string::npos, request.GetRelativePath().find("/permissions")) << request.GetRelativePath();
    }

    // A local library asks nothing.
    mServer->ClearRequests();
    // The requests were cleared just before, so the empty list below speaks for this check alone.
    EXPECT_EQ(0u, Check(kWorkgroupPermission_Collect, 1));
    EXPECT_TRUE(mServer->GetRequests().empty());
}
