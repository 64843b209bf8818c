// Smart sets: their queries must parse, changes are local first, and the
// font server hears of those it knows.

#include "FcSetsTestSupport.h"

#include "CoreErrorCodes.h"
#include "GOrchidraSetManager.h"

namespace
{
// Both texts parse, and they differ in target, so reading query_terms back shows which of the two
// a call left in the row.
const char* const kQuery =
    "<custom-find criteria=\"Any\"><query-term target=\"favorite\" operator=\"Matches\" value=\"1\" /></custom-find>";
const char* const kOtherQuery =
    "<custom-find criteria=\"Any\"><query-term target=\"activation-state\" operator=\"Matches\" "
    "value=\"Activated\" /></custom-find>";

// Records the smart-search pushes.
class FcSmartSearchServer : public FcFakeFontServer
{
public:
    TUInt32 AddSmartSearch(TUInt32 id) override
    {
        // The call is recorded before the result is chosen, so a refused push still counts as one
        // request.
        calls.push_back("AddSmartSearch " + std::to_string(id));
        return refuse;
    }
    TUInt32 RenameSmartSearch(const std::string& name, const GUuid&, const GDateTime&) override
    {
        // Unlike a creation, renames, query changes and deletions are accepted whatever `refuse`
        // holds.
        calls.push_back("RenameSmartSearch " + name);
        return 0;
    }
    TUInt32 SetSmartSearchQuery(const std::string&, const GUuid&, const GDateTime&) override
    {
        calls.push_back("SetSmartSearchQuery");
        return 0;
    }
    TUInt32 DeleteSmartSearch(const GUuid&) override
    {
        calls.push_back("DeleteSmartSearch");
        return 0;
    }

    // Result of AddSmartSearch; a non-zero value makes the server turn the new smart set down.
    TUInt32 refuse = 0;
};

// Builds on the manager fixture because deletions report their progress through the running task,
// which needs the shared task manager and its recorder.
class GOrchidraSetManagerSmartSetsTest : public FcManagerTest
{
protected:
    GOrchidraSetManager mManager;
};
}  // namespace

TEST_F(GOrchidraSetManagerSmartSetsTest, QueriesMustParseAndTheServerHearsOfKnownSmartSets)
{
    FcInstalledFontServer<FcSmartSearchServer> server;
    AddLibrary(1, kWorkgroupType_LocalPersonal);
    TUInt32 id = 0, all = 0;
    // Four bad inputs with no library given: an empty name, an empty query, well-formed XML with
    // another root element, and plain text. All give the same code.
    EXPECT_EQ(CoreErrorCodes::kInvalidParam, mManager.CreateSmartSet("", kQuery, 0, id));
    EXPECT_EQ(CoreErrorCodes::kInvalidParam, mManager.CreateSmartSet("x", "", 0, id));
    EXPECT_EQ(CoreErrorCodes::kInvalidParam, mManager.CreateSmartSet("x", "<not-a-query/>", 0, id));
    EXPECT_EQ(CoreErrorCodes::kInvalidParam, mManager.CreateSmartSet("x", "favourites please", 0, id));
    // The query is valid here, so the refusal comes from library 9, which was never added.
    EXPECT_EQ(GOrchidraSetManager::kWorkGroupIDDoesNotExist, mManager.CreateSmartSet("x", kQuery, 9, id));
    EXPECT_EQ(0, Count("FontSmartSet"));
    ASSERT_EQ(0u, mManager.CreateSmartSet("Favourites", kQuery, 1, id));
    // Library id 0 is accepted although no such row exists: the smart set then belongs to no
    // single library.
    ASSERT_EQ(0u, mManager.CreateSmartSet("Everywhere", kQuery, 0, all));
    // The server accepted the push, yet is_uploaded stays 0; taking the push does not mark the row
    // as uploaded.
    EXPECT_EQ(1, Count("FontSmartSet WHERE id = " + std::to_string(id) + " AND is_uploaded = 0"));
    EXPECT_EQ((std::vector<std::string>{"AddSmartSearch " + std::to_string(id), "AddSmartSearch " + std::to_string(all)}),
              server->calls);

    // Not on the server yet: the changes stay local.
    server->calls.clear();
    // Creation stored no server UUID, and that is what keeps this rename and the query change away
    // from the server.
    EXPECT_EQ(0u, mManager.RenameSmartSet(id, "Loved"));
    EXPECT_EQ(0u, mManager.SetSmartSetQuery(id, kOtherQuery));
    EXPECT_EQ(kOtherQuery, Text("SELECT query_terms FROM FontSmartSet WHERE id = " + std::to_string(id)))
        << "the received text is stored as it is";
    EXPECT_EQ(CoreErrorCodes::kInvalidParam, mManager.SetSmartSetQuery(id, "<custom-find"));
    EXPECT_TRUE(server->calls.empty());

    // Known to the server: each change follows; a locked one keeps its query.
    Exec("UPDATE FontSmartSet SET serverAssignedUuid = '" + TestUuid(3).GetString() + "' WHERE id = " +
         std::to_string(id) + ";");
    // The row now has a server UUID, so the same two calls as before are expected to reach the
    // server.
    EXPECT_EQ(0u, mManager.RenameSmartSet(id, "Again"));
    EXPECT_EQ(0u, mManager.SetSmartSetQuery(id, kQuery));
    Exec("UPDATE FontSmartSet SET isLocked = 1 WHERE id = " + std::to_string(id) + ";");
    // A locked smart set answers 0 and not an error, so a caller can't tell from the result that
    // the query was kept. The server isn't told either: the single SetSmartSearchQuery below
    // belongs to the call before the lock.
    EXPECT_EQ(0u, mManager.SetSmartSetQuery(id, kOtherQuery));
    EXPECT_EQ(kQuery, Text("SELECT query_terms FROM FontSmartSet WHERE id = " + std::to_string(id)));
    EXPECT_EQ((std::vector<std::string>{"RenameSmartSearch Again", "SetSmartSearchQuery"}), server->calls);
    EXPECT_EQ(CoreErrorCodes::kNotFound, mManager.RenameSmartSet(99, "x"));

    // Deleting: a missing id is skipped, a known one leaves a tombstone.
    server->calls.clear();
    // Only `id` was given a server UUID, so of the two rows deleted just one leaves a tombstone
    // and one server call.
    RunInTask("smart", [&] { EXPECT_EQ(0u, mManager.DeleteSmartSets({id, 77, all})); });
    EXPECT_EQ(0, Count("FontSmartSet"));
    EXPECT_EQ(1, Count("DeletedSmartSets"));
    EXPECT_EQ((std::vector<std::string>{"DeleteSmartSearch"}), server->calls);
    // The maximum is the number of ids asked for, the missing 77 included, and the last report
    // still reaches it.
    EXPECT_EQ((std::vector<std::string>{"1/3", "1/3", "3/3", "3/3"}), Reports("smart", "progress"));
    RunInTask("none", [&] { EXPECT_EQ(CoreErrorCodes::kInvalidParam, mManager.DeleteSmartSets({})); });
    // An empty list is an error, but it still sends one report, with 0 as its maximum.
    EXPECT_EQ((std::vector<std::string>{"0/0"}), Reports("none", "progress"));
}

TEST_F(GOrchidraSetManagerSmartSetsTest, ASmartSetTheServerRefusesLeavesNoRow)
{
    FcInstalledFontServer<FcSmartSearchServer> server;
    AddLibrary(1, kWorkgroupType_LocalPersonal);
    // Set before the creation so that the local part succeeds and the server is what fails.
    server->refuse = CoreErrorCodes::kNotSupported;
    TUInt32 id = 0;
    EXPECT_EQ(CoreErrorCodes::kNotSupported, mManager.CreateSmartSet("Refused", kQuery, 1, id));
    // The output id must not name a row that was taken back.
    EXPECT_EQ(0u, id);
    EXPECT_EQ(0, Count("FontSmartSet"));
    // Proves that the server was asked, so the missing row is due to its refusal and not to an
    // earlier check.
    EXPECT_EQ(1u, server->calls.size());
}
