// Single set changes against the fake server: the verbs, paths and bodies of
// creating (with missing ancestors), renaming, deleting, moving and copying;
// the UUIDs stored; the set-tree ETag; and one restart for every pause.

#include <functional>

#include "FcReplicationRecorder.h"

namespace
{
// Fixture that pairs local rows with the set tree of a fake server. A local set id leads to a
// server path through serverAssignedUuid, so a set whose UUID is empty counts as unknown to the
// server. The tests compare the logged requests and bodies first, then the fake's tree, the stored
// UUIDs and the ETag.
class GRestFontServerProxySetOperationsTest : public FcFakeServerReplicationTest
{
protected:
    void SetUp() override
    {
        FcFakeServerReplicationTest::SetUp();
        // Server library 1 with sets 10 > 11 > 12 the server does not know,
        // and set 20, an application set it knows.
        mLibrary = Uuid(mServer->AddLibrary("Shared"));
        mLib = "libraries/" + mLibrary.GetString();
        AddServerLibrary(1, mLibrary);
        AddSet(10, 1);
        AddSet(11, 1, 10);
        AddSet(12, 1, 11);
        AddSet(20, 1, 0, 1, false, "com.example.app");
        std::string tree;
        // The fake picks the UUID of the set it is given here and returns it in the answer. Row 20
        // must store that same UUID for later paths to find the set.
        ASSERT_EQ(200, mServer->Apply("PUT", mLib + "/sets",
                                      R"({"children":[{"name":"Set 20","app_identifier":"com.example.app"}]})", &tree));
        // SQLite's json_extract reads the answer. The JSON is pasted into a quoted SQL text here
        // and in the tests below, so the names they use must hold no apostrophe.
        mSet20 = Uuid(Text("SELECT json_extract('" + tree + "', '$.children[0].uuid')"));
        SetSetUUID(20, mSet20);
        // From here on Log and Bodies show just the requests a test makes itself.
        mServer->ClearRequests();
    }

    static GUuid Uuid(const std::string& text)
    {
        GUuid uuid;
        EXPECT_EQ(0u, uuid.Set(text)) << text;
        return uuid;
    }
    void AddServerLibrary(int id, const GUuid& uuid)
    {
        AddLibrary(id, kWorkgroupType_FontServer);
        // Without this update the row would be a server library with an empty UUID, a state that
        // the test of refused arguments builds on purpose with AddLibrary alone.
        Exec("UPDATE FontWorkgroup SET serverAssignedUuid = '" + uuid.GetString() + "' WHERE id = " +
             std::to_string(id));
    }
    void SetSetUUID(int id, const GUuid& uuid)
    {
        Exec("UPDATE FontSet SET serverAssignedUuid = '" + uuid.GetString() + "' WHERE id = " + std::to_string(id));
    }
    // Reads the stored UUID; SetSetUUID is the one that writes it.
    std::string SetUUID(int id)
    {
        return Text("SELECT serverAssignedUuid FROM FontSet WHERE id = " + std::to_string(id));
    }
    // The set of that UUID in the fake's tree, as JSON; "" when it has none.
    std::string ServerSet(const std::string& libraryPath, const std::string& uuid)
    {
        return mServer->GetResourceJSON(libraryPath + "/sets/" + uuid);
    }

    GUuid mLibrary;
    std::string mLib;
    GUuid mSet20;
};
}  // namespace

TEST_F(GRestFontServerProxySetOperationsTest, AGrandchildIsCreatedWithItsMissingAncestorsTopmostFirst)
{
    // Stores an old tag for the set tree, so the empty one expected further down shows that the
    // change cleared it. A tag that outlived the change would describe a tree the server no longer
    // has.
    SetETag(mLib + "/sets");
    GUuid uuid;
    // Sets 10, 11 and 12 are all unknown to the server. Set 10 is posted to the top level, its new
    // UUID forms the path for set 11, and the UUID of set 11 forms the path for set 12, so the
    // order is forced. The UUID handed back is that of set 12.
    ASSERT_EQ(0u, mProxy->CreateSetRecursively(false, 1, 12, uuid));
    ASSERT_FALSE(uuid.empty());
    const std::string set10 = SetUUID(10);
    const std::string set11 = SetUUID(11);
    EXPECT_EQ(uuid.GetString(), SetUUID(12));
    EXPECT_EQ((std::vector<std::string>{"POST " + mLib + "/sets", "POST " + mLib + "/sets/" + set10,
                                        "POST " + mLib + "/sets/" + set11}),
              Log());
    EXPECT_EQ((std::vector<std::string>{R"({"name":"Set 10"})", R"({"name":"Set 11"})", R"({"name":"Set 12"})"}),
              Bodies());
    // The server holds the chain as the rows do.
    const std::string tree = mServer->GetResourceJSON(mLib + "/sets");
    // Set 20 from SetUp is children[0] at the top level, which makes the new set 10 children[1].
    EXPECT_EQ(set10, Text("SELECT json_extract('" + tree + "', '$.children[1].uuid')"));
    EXPECT_EQ(set11, Text("SELECT json_extract('" + tree + "', '$.children[1].children[0].uuid')"));
    EXPECT_EQ(uuid.GetString(), Text("SELECT json_extract('" + tree + "', '$.children[1].children[0].children[0].uuid')"));
    EXPECT_EQ("", ETag(mLib + "/sets"));
    ExpectPausesMatched();
    // Pauses and restarts would also match if there were none, so at least one pause is required.
    EXPECT_GT(mReplication->pauses, 0);

    // Known to the server now: nothing more is sent, the stored UUID comes back.
    mServer->ClearRequests();
    GUuid again;
    ASSERT_EQ(0u, mProxy->CreateSetRecursively(true, 1, 12, again));
    EXPECT_EQ(uuid, again);
    EXPECT_TRUE(Log().empty());
}

TEST_F(GRestFontServerProxySetOperationsTest, ReplicationCreatesSetsWithoutPausingItself)
{
    // The count is compared with its value before the call, so the check does not depend on what
    // went before.
    const int pausesBefore = mReplication->pauses;
    GUuid uuid;
    // The first argument true marks a call made by replication; the test above passes false for an
    // ordinary one.
    ASSERT_EQ(0u, mProxy->CreateSetRecursively(true, 1, 10, uuid));
    EXPECT_EQ(uuid.GetString(), SetUUID(10));
    // Only the POST's own pause, none for the replication's call.
    EXPECT_EQ(pausesBefore + 1, mReplication->pauses);
    ExpectPausesMatched();
}

TEST_F(GRestFontServerProxySetOperationsTest, CreatingPostsTheCleanNameUnderItsParent)
{
    GUuid top;
    // The control character at the end of the name is dropped before sending, and the empty parent
    // UUID means the top level.
    ASSERT_EQ(0u, mProxy->CreateSet("Top\x01", "com.example.other", 1, GUuid::kEmptyUuid, top));
    GUuid child;
    // The parent is named by its server UUID, which goes straight into the path. The empty
    // application identifier is left out of the body and not sent as an empty string.
    ASSERT_EQ(0u, mProxy->CreateSet("Child", "", 1, top, child));
    EXPECT_FALSE(child.empty());
    EXPECT_EQ((std::vector<std::string>{"POST " + mLib + "/sets", "POST " + mLib + "/sets/" + top.GetString()}), Log());
    EXPECT_EQ((std::vector<std::string>{R"({"name":"Top","app_identifier":"com.example.other"})",
                                        R"({"name":"Child"})"}),
              Bodies());
    EXPECT_NE("", ServerSet(mLib, child.GetString()));

    // An answer without a valid UUID is no failure; the set gets none.
    SFakeServerFault fault;
    fault.method = "POST";
    fault.path = mLib + "/sets";
    fault.status = 201;
    fault.body = R"({"name":"Odd","uuid":"not-a-uuid"})";
    mServer->InjectFault(fault);
    // Filled beforehand, so the empty UUID expected below shows that the call cleared it when the
    // answer could not be parsed.
    GUuid odd = TestUuid(99);
    EXPECT_EQ(0u, mProxy->CreateSet("Odd", "", 1, GUuid::kEmptyUuid, odd));
    EXPECT_TRUE(odd.empty());
    ExpectPausesMatched();
}

TEST_F(GRestFontServerProxySetOperationsTest, RenamingSendsTheNewNameWithTheStoredApplicationIdentifier)
{
    SetETag(mLib + "/sets");
    // The leading tab is dropped. The caller passes no application identifier: it is read from the
    // row that holds this UUID, so the PUT carries it along with the new name.
    ASSERT_EQ(0u, mProxy->RenameSet("\tRenamed", mSet20, mLibrary));
    EXPECT_EQ((std::vector<std::string>{"PUT " + mLib + "/sets/" + mSet20.GetString()}), Log());
    EXPECT_EQ((std::vector<std::string>{R"({"name":"Renamed","app_identifier":"com.example.app"})"}), Bodies());
    EXPECT_EQ("Renamed", Text("SELECT json_extract('" + ServerSet(mLib, mSet20.GetString()) + "', '$.name')"));
    // RenameSet changes the server's set and leaves the local row with its old name.
    EXPECT_EQ("Set 20", Text("SELECT name FROM FontSet WHERE id = 20"));
    EXPECT_EQ("", ETag(mLib + "/sets"));
    ExpectPausesMatched();
}

TEST_F(GRestFontServerProxySetOperationsTest, DeletingAGoneSetSucceedsAndKeepsTheTreeETag)
{
    SetETag(mLib + "/sets");
    ASSERT_EQ(0u, mProxy->DeleteSet(mLibrary, mSet20));
    EXPECT_EQ((std::vector<std::string>{"DELETE " + mLib + "/sets/" + mSet20.GetString()}), Log());
    EXPECT_EQ("", ServerSet(mLib, mSet20.GetString()));
    EXPECT_EQ("", ETag(mLib + "/sets"));

    SetETag(mLib + "/sets");
    // The set is already gone, so this call changes nothing in the tree and the stored tag still
    // fits it.
    EXPECT_EQ(0u, mProxy->DeleteSet(mLibrary, mSet20));
    EXPECT_EQ("\"old\"", ETag(mLib + "/sets"));
    ExpectPausesMatched();
}

TEST_F(GRestFontServerProxySetOperationsTest, MovesSendOneOperationAndCreateAnUnknownDestinationFirst)
{
    GUuid set10;
    // Set 10 is made known first, so that the second move has just set 11 left to create.
    ASSERT_EQ(0u, mProxy->CreateSetRecursively(false, 1, 10, set10));
    mServer->ClearRequests();

    // To the top level: the path is "/".
    ASSERT_EQ(0u, mProxy->MoveSetToSet(20, 0));
    // Under a set the server does not know: set 11 is created first, under 10.
    ASSERT_EQ(0u, mProxy->MoveSetToSet(20, 11));
    const std::string set11 = SetUUID(11);
    EXPECT_EQ((std::vector<std::string>{"PATCH " + mLib + "/sets", "POST " + mLib + "/sets/" + set10.GetString(),
                                        "PATCH " + mLib + "/sets"}),
              Log());
    // bodies[1] belongs to the POST that creates set 11, which is why the two moves are at 0 and
    // 2.
    const std::vector<std::string> bodies = Bodies();
    EXPECT_EQ(R"({"operations":[{"op":"move","path":"/","from":"/)" + mSet20.GetString() + R"("}]})", bodies[0]);
    EXPECT_EQ(R"({"operations":[{"op":"move","path":"/)" + set11 + R"(","from":"/)" + mSet20.GetString() + R"("}]})",
              bodies[2]);
    const std::string tree = mServer->GetResourceJSON(mLib + "/sets");
    // Set 20 has left the top level, so set 10 is now children[0], with set 11 below it and set 20
    // below that.
    EXPECT_EQ(mSet20.GetString(), Text("SELECT json_extract('" + tree + "', '$.children[0].children[0].children[0].uuid')"));

    // A set the server does not know goes nowhere; the tree's ETag is still cleared.
    mServer->ClearRequests();
    SetETag(mLib + "/sets");
    // Set 12 has no server UUID, so there is nothing to move on the server and the call succeeds
    // without a request. Copying such a set is refused instead.
    ASSERT_EQ(0u, mProxy->MoveSetToSet(12, 0));
    EXPECT_TRUE(Log().empty());
    EXPECT_EQ("", ETag(mLib + "/sets"));
    ExpectPausesMatched();
}

TEST_F(GRestFontServerProxySetOperationsTest, CopiesNameTheSourceByItsLibraryWhenItComesFromAnother)
{
    const GUuid other = Uuid(mServer->AddLibrary("Other"));
    const std::string otherLib = "libraries/" + other.GetString();
    AddServerLibrary(2, other);
    GUuid set10;
    ASSERT_EQ(0u, mProxy->CreateSetRecursively(false, 1, 10, set10));
    mServer->ClearRequests();
    // The tag belongs to the library that receives the copy, as it is that library's tree that
    // changes.
    SetETag(otherLib + "/sets");

    // The arguments are the set, the library it goes to and the set it goes under, with 0 for the
    // top level.
    ASSERT_EQ(0u, mProxy->CopySetToSet(20, 1, 10));
    ASSERT_EQ(0u, mProxy->CopySetToSet(20, 2, 0));
    EXPECT_EQ((std::vector<std::string>{"PATCH " + mLib + "/sets", "PATCH " + otherLib + "/sets"}), Log());
    const std::vector<std::string> bodies = Bodies();
    // Within one library the source is a slash and the set's UUID, the same form as the
    // destination path.
    EXPECT_EQ(R"({"operations":[{"op":"copy","path":"/)" + set10.GetString() + R"(","from":"/)" +
                  mSet20.GetString() + R"("}]})",
              bodies[0]);
    // The request goes to the receiving library, so a source from another one is named by its full
    // path, with the library's UUID and then the set's.
    EXPECT_EQ(R"({"operations":[{"op":"copy","path":"/","from":"/libraries/)" + mLibrary.GetString() + "/sets/" +
                  mSet20.GetString() + R"("}]})",
              bodies[1]);
    EXPECT_EQ("Set 20", Text("SELECT json_extract('" + mServer->GetResourceJSON(otherLib + "/sets") +
                             "', '$.children[0].name')"));
    EXPECT_EQ("", ETag(otherLib + "/sets"));
    ExpectPausesMatched();
}

TEST_F(GRestFontServerProxySetOperationsTest, RefusedArgumentsSendNothingAndGiveEveryPauseBack)
{
    // Library 2 is a server library whose row has no server UUID yet.
    AddLibrary(2, kWorkgroupType_FontServer);
    AddSet(30, 2);
    SetSetUUID(30, TestUuid(30));
    // Set 40 shares set 20's UUID.
    AddSet(40, 1);
    // Two rows with one UUID make a lookup by UUID ambiguous, which the rename and GetSetID rows
    // below rely on.
    SetSetUUID(40, mSet20);
    struct SRow
    {
        const char* name;
        // Held as a function so that the call runs inside the loop, directly before the checks of
        // its log and pauses. The lambdas capture by reference, so the variables they use are
        // declared ahead of the table.
        std::function<TUInt32()> call;
        TUInt32 expected;
    };
    GUuid uuid;
    // These sets differ in one point: no UUID, no name, a malformed UUID, or nothing wrong. A
    // missing value gives kInvalidParam, a malformed UUID gives kInvalidUUIDFormat, and the last
    // set shows that a missing library UUID is enough to refuse an update.
    GFontServerSet noUUID;
    noUUID.name = "Named";
    GFontServerSet noName;
    noName.uuid = TestUuid(7).GetString();
    GFontServerSet badUUID;
    badUUID.name = "Named";
    badUUID.uuid = "not-a-uuid";
    GFontServerSet fine;
    fine.name = "Named";
    fine.uuid = TestUuid(7).GetString();
    TUInt32 setID = 77;
    // A lookup by set UUID tells no row from several: TestUuid(5) is in no row and gives
    // kNotFound, while the UUID shared by rows 20 and 40 gives kFatalError. A copy does not create
    // an unknown destination as a move does, so copying under set 11 is refused.
    const SRow kRows[] = {
        {"create without a name", [&] { return mProxy->CreateSet("", "", 1, GUuid::kEmptyUuid, uuid); },
         CoreErrorCodes::kInvalidParam},
        {"create in a library without UUID", [&] { return mProxy->CreateSet("New", "", 2, GUuid::kEmptyUuid, uuid); },
         CoreErrorCodes::kInvalidParam},
        {"update without a set UUID", [&] { return mProxy->UpdateSet(noUUID, mLibrary); },
         CoreErrorCodes::kInvalidParam},
        {"update without a name", [&] { return mProxy->UpdateSet(noName, mLibrary); }, CoreErrorCodes::kInvalidParam},
        {"update with a bad UUID", [&] { return mProxy->UpdateSet(badUUID, mLibrary); }, GUuid::kInvalidUUIDFormat},
        {"update without a library UUID", [&] { return mProxy->UpdateSet(fine, GUuid::kEmptyUuid); },
         CoreErrorCodes::kInvalidParam},
        {"rename in a library without UUID", [&] { return mProxy->RenameSet("New", TestUuid(30), GUuid::kEmptyUuid); },
         CoreErrorCodes::kInvalidParam},
        {"rename of a UUID two rows hold", [&] { return mProxy->RenameSet("New", mSet20, mLibrary); },
         CoreErrorCodes::kFatalError},
        {"rename of an unknown UUID", [&] { return mProxy->RenameSet("New", TestUuid(5), mLibrary); },
         CoreErrorCodes::kNotFound},
        {"delete without a library", [&] { return mProxy->DeleteSet(GUuid::kEmptyUuid, mSet20); },
         CoreErrorCodes::kInvalidParam},
        {"delete without a set", [&] { return mProxy->DeleteSet(mLibrary, GUuid::kEmptyUuid); },
         CoreErrorCodes::kInvalidParam},
        {"move in a library without UUID", [&] { return mProxy->MoveSetToSet(30, 0); },
         CoreErrorCodes::kInvalidParam},
        {"copy of a set the server lacks", [&] { return mProxy->CopySetToSet(10, 1, 0); },
         CoreErrorCodes::kInvalidParam},
        {"copy to a set the server lacks", [&] { return mProxy->CopySetToSet(20, 1, 11); },
         CoreErrorCodes::kInvalidParam},
        {"copy to a library without UUID", [&] { return mProxy->CopySetToSet(20, 2, 0); },
         CoreErrorCodes::kInvalidParam},
        {"replicating a library without UUID",
         [&] { return mProxy->ReplicateSetHierarchy(2, GFontServerSetHierarchy()); }, CoreErrorCodes::kInvalidParam},
        {"the id of a UUID two rows hold", [&] { return mProxy->GetSetID(mSet20, setID); },
         CoreErrorCodes::kFatalError},
    };
    for (const SRow& row : kRows)
    {
        EXPECT_EQ(row.expected, row.call()) << row.name;
        EXPECT_TRUE(Log().empty()) << row.name;
        // Checked after each row, so a pause that was not given back is pinned to the call that
        // caused it.
        ExpectPausesMatched();
    }
    // The failed lookup leaves the caller's id as it was.
    EXPECT_EQ(77u, setID);
    EXPECT_TRUE(mReplication->replicatedLibraries.empty());

    // Nobody logged in: no request either, and nothing stays paused.
    mSession->user.clear();
    // These arguments would be accepted with a user logged in, so the missing login is what stops
    // the calls.
    EXPECT_EQ(GOrchidraServerFacade::kNotLoggedIn, mProxy->CopySetToSet(20, 1, 0));
    EXPECT_EQ(GOrchidraServerFacade::kNotLoggedIn, mProxy->CreateSet("New", "", 1, GUuid::kEmptyUuid, uuid));
    EXPECT_TRUE(Log().empty());
    ExpectPausesMatched();
}

TEST_F(GRestFontServerProxySetOperationsTest, ATreeGoesToReplicationWithItsLibrary)
{
    GFontServerSetHierarchy hierarchy;
    hierarchy.children.push_back(GFontServerSet());
    ASSERT_EQ(0u, mProxy->ReplicateSetHierarchy(1, hierarchy));
    ASSERT_EQ(1u, mReplication->replicatedLibraries.size());
    // The local id 1 is turned into the library's server UUID before the tree is handed on, which
    // is why a library without a UUID is refused in the table above.
    EXPECT_EQ(mLibrary, mReplication->replicatedLibraries[0].first);
    EXPECT_EQ(1u, mReplication->replicatedLibraries[0].second);
    EXPECT_EQ(1u, mReplication->replicatedSetCounts[0]);
    // The call passes the tree to the replication object and makes no pause and no request of its
    // own.
    EXPECT_EQ(0, mReplication->pauses);
    EXPECT_TRUE(Log().empty());
}
