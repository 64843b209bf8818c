// Custom attribute values: the local row first, the server's answer after,
// locks, tombstones for deletions the server did not hear of, and the
// delete task's reports.

#include <gtest/gtest.h>

#include "CoreErrorCodes.h"
#include "FcAttributesTestSupport.h"
#include "GOrchidraAttributeManager.h"

// Drives the shared attribute manager against the fixture's database and a substitute font server,
// then compares table rows, recorded server calls and task reports. A test seeds rows by SQL, sets
// the answer the server is to give, makes the call and reads the outcome back from the tables.
// Several tests change the server's answer halfway, so the order of their statements matters.
// Deletions run through FcTaskRunner, which collects their reports; additions and renames are
// called directly.
typedef GOrchidraAttributeManager M;

namespace
{
class GOrchidraAttributeManagerTest : public OrchidraSqlFaceTest
{
protected:
    M& Manager() { return M::GetSharedInstance(); }

    // A foundry row with a server UUID (n > 0) or none, locked or not.
    void AddFoundry(int id, const std::string& value, bool locked, int uuid = 0)
    {
        // With uuid 0 the identifier is stored as an empty string and uploaded as 0, a row the
        // server never saw. With uuid 7 the row holds TestUuid(7) and uploaded 1.
        Exec("INSERT INTO FontFoundry (id, value, isLocked, serverAssignedUuid, uploaded) VALUES (" +
             std::to_string(id) + ", " + Quoted(value) + ", " + (locked ? "1" : "0") + ", '" +
             (uuid > 0 ? TestUuid(uuid).GetString() : std::string()) + "', " + (uuid > 0 ? "1" : "0") + ");");
    }
    void AddKeywordRow(int id, const std::string& value, int uuid = 0)
    {
        // The insert does not name the uploaded column, so it keeps the table's default. What
        // tells a keyword known to the server from a local one in these tests is the identifier
        // alone.
        Exec("INSERT INTO FontKeyword (id, keyword, serverAssignedUuid) VALUES (" + std::to_string(id) + ", " +
             Quoted(value) + ", '" + (uuid > 0 ? TestUuid(uuid).GetString() : std::string()) + "');");
    }

    FcInstalledFontServer<FcAttributeServer> mServer;
};
}  // namespace

TEST_F(GOrchidraAttributeManagerTest, AddingKeepsTheValueExactAndNamesTheRowThatHoldsIt)
{
    // The add still returns 0 with this answer: a failed upload is no failure of the call, it only
    // leaves uploaded at 0.
    mServer->uploadResult = CoreErrorCodes::kNotSupported;  // no server reachable
    TUInt32 id = 0;
    ASSERT_EQ(0u, Manager().AddKeyword(" sans ", id));
    EXPECT_EQ(TestRows({{std::to_string(id), " sans ", "", "0"}}),
              Rows("SELECT id, keyword, serverAssignedUuid, uploaded FROM FontKeyword"))
        << "stored as sent, local and not uploaded";

    // The id is filled in even though the call returns an error, so a caller can go on with the
    // row that already holds the value.
    TUInt32 again = 0;
    EXPECT_EQ(CoreErrorCodes::kItemAlreadyExists, Manager().AddKeyword(" sans ", again));
    EXPECT_EQ(id, again) << "the existing row";
    TUInt32 bare = 0;
    EXPECT_EQ(0u, Manager().AddKeyword("sans", bare)) << "compared exactly";
    EXPECT_NE(id, bare);

    // An empty value and one made of ASCII white space alone are refused, and the id stays at 0.
    // Spaces around visible text are kept, as " sans " above shows.
    for (const char* blank : {"", " \t\r\n "})
    {
        TUInt32 none = 0;
        EXPECT_EQ(CoreErrorCodes::kInvalidParam, Manager().AddKeyword(blank, none)) << "'" << blank << "'";
        EXPECT_EQ(0u, none);
    }
    // These two bytes are U+00A0 in UTF-8, which is not counted as blank. It makes the third row
    // beside " sans " and "sans".
    TUInt32 nbsp = 0;
    EXPECT_EQ(0u, Manager().AddKeyword("\xC2\xA0", nbsp)) << "a no-break space is visible";
    EXPECT_EQ(3, Count("FontKeyword"));
}

TEST_F(GOrchidraAttributeManagerTest, TheServersAnswerIsStoredOnTheRowThatWasInserted)
{
    // The server renames and locks the value: the client still gets the
    // row it made.
    mServer->answerName = "ACME Type";
    mServer->answerLocked = true;
    TUInt32 id = 0;
    ASSERT_EQ(0u, Manager().AddCustomFoundry("Acme", id));
    // The row with id 1 is in the table before the test adds anything, so the condition leaves it
    // out.
    EXPECT_EQ(TestRows({{std::to_string(id), "ACME Type", "1", "1", TestUuid(101).GetString()}}),
              Rows("SELECT id, value, isLocked, uploaded, serverAssignedUuid FROM FontFoundry WHERE id > 1"));
    // The upload carries the name the caller gave, not the one the server answers with, and it
    // happens once.
    EXPECT_EQ((std::vector<std::string>{"UploadAttribute Acme"}), mServer->calls);
}

TEST_F(GOrchidraAttributeManagerTest, RenamesRefuseLockedAndUnknownValues)
{
    AddFoundry(5, "Locked", true);
    AddFoundry(6, "Open", false, 7);
    AddKeywordRow(9, "kw");
    EXPECT_EQ(M::kCannotEditLockedAttribute, Manager().EditCustomFoundry(5, "New"));
    EXPECT_EQ(CoreErrorCodes::kNotFound, Manager().EditCustomFoundry(404, "New"));
    EXPECT_EQ(CoreErrorCodes::kNotFound, Manager().EditCustomClassification(404, "New"));
    EXPECT_EQ(CoreErrorCodes::kNotFound, Manager().EditKeyword(404, "New")) << "never an insert";
    // Row 6 exists and is not locked, so the empty new value alone is the reason for this refusal.
    EXPECT_EQ(CoreErrorCodes::kInvalidParam, Manager().EditCustomFoundry(6, ""));
    // Rows 5 and 6 plus the one that was there from the start: none of the refused renames added a
    // row.
    EXPECT_EQ(3, Count("FontFoundry"));
    EXPECT_EQ(1, Count("FontKeyword"));

    // The server hears the rename under the row's identifier.
    ASSERT_EQ(0u, Manager().EditCustomFoundry(6, "Opened"));
    EXPECT_EQ(TestRows({{"Opened", "1", TestUuid(7).GetString()}}),
              Rows("SELECT value, uploaded, serverAssignedUuid FROM FontFoundry WHERE id = 6"));
    // Keywords have no lock; an unreachable server keeps the rename local.
    mServer->uploadResult = GFontServerProxy::kFailedToConnect;
    ASSERT_EQ(0u, Manager().EditKeyword(9, "kw2"));
    EXPECT_EQ(TestRows({{"kw2", "0"}}), Rows("SELECT keyword, uploaded FROM FontKeyword WHERE id = 9"));
}

TEST_F(GOrchidraAttributeManagerTest, DeletionsTombstoneWhatTheServerDidNotHear)
{
    FcTaskRunner runner;
    std::vector<FcTaskReport> reports;
    AddFoundry(5, "Locked", true, 1);
    AddFoundry(6, "Open", false, 2);
    // One locked value in the list: nothing goes, the error and the end are reported.
    EXPECT_EQ(M::kCannotDeleteLockedAttribute,
              runner.Run(m_db, [&] { return Manager().DeleteCustomFoundries({6, 5}); }, reports));
    EXPECT_EQ((std::vector<std::string>{"error GOrchidraDataFacade::kCannotDeleteLockedAttribute", "2/2"}),
              FcTaskRunner::Summary(reports));
    EXPECT_EQ("ProgressMsg_DeleteCustomFoundriesComplete", reports.back().Text("message"));
    // The open row 6 stands before the locked row 5 in the list, so the unchanged count shows that
    // a lock found later also keeps the values ahead of it.
    EXPECT_EQ(3, Count("FontFoundry"));

    EXPECT_EQ(CoreErrorCodes::kInvalidParam, runner.Run(m_db, [&] { return Manager().DeleteKeywords({}); }, reports));
    EXPECT_EQ((std::vector<std::string>{"error CoreErrorCodes::kInvalidParam", "2/2"}), FcTaskRunner::Summary(reports));

    // Server unreachable: uploaded keywords leave a tombstone each, local ones none.
    AddKeywordRow(1, "a", 11);
    AddKeywordRow(2, "b");
    AddKeywordRow(3, "c", 13);
    mServer->deleteResult = GFontServerProxy::kFailedToConnect;
    // The result is 0 although the server cannot be reached, because the local deletion went
    // through. The unknown id 404 is passed over without an error, but it still takes a progress
    // step.
    ASSERT_EQ(0u, runner.Run(m_db, [&] { return Manager().DeleteKeywords({1, 2, 3, 404}); }, reports));
    EXPECT_EQ(0, Count("FontKeyword"));
    // Keywords 1 and 3 had identifiers and are remembered here; keyword 2 had none, so there is
    // nothing to tell the server later.
    EXPECT_EQ(TestRows({{TestUuid(11).GetString()}, {TestUuid(13).GetString()}}),
              Rows("SELECT uuid FROM DeletedFontKeyword ORDER BY uuid"));
    // Only the failures are reported, each with its id.
    EXPECT_EQ((std::vector<std::string>{"1/6", "error GFontServerProxy::kFailedToConnect", "2/6", "3/6",
                                        "error GFontServerProxy::kFailedToConnect", "4/6", "5/6", "6/6"}),
              FcTaskRunner::Summary(reports));
    // The total is the number of ids plus a first and a last step, so four ids give 6. Index 1 is
    // the error for keyword 1, which comes ahead of that keyword's own step 2/6.
    EXPECT_EQ("Server error occurred while deleting a keyword", reports[1].Text("errorString"));
    GKVTree data;
    ASSERT_EQ(0u, GErrorInfo(reports[1].data).GetErrorData(data));
    // The error's data is wrapped in an unnamed report just to read the key with the Text helper.
    EXPECT_EQ("1", (FcTaskReport{"", data}.Text("KeywordID")));

    // Confirmed deletions leave nothing behind.
    Exec("DELETE FROM DeletedFontKeyword;");
    // The tombstones of the first part are cleared above, so the count below can only come from
    // this deletion.
    mServer->deleteResult = 0;
    AddKeywordRow(4, "d", 14);
    ASSERT_EQ(0u, runner.Run(m_db, [&] { return Manager().DeleteKeywords({4}); }, reports));
    EXPECT_EQ(0, Count("DeletedFontKeyword"));
    EXPECT_EQ((std::vector<std::string>{"1/3", "2/3", "3/3"}), FcTaskRunner::Summary(reports));
}

TEST_F(GOrchidraAttributeManagerTest, AStopLeavesTheRestToReplicationButDeletesEverythingLocally)
{
    FcTaskRunner runner;
    std::vector<FcTaskReport> reports;
    AddKeywordRow(1, "a", 11);
    AddKeywordRow(2, "b", 12);
    mServer->calls.clear();
    // The last argument makes the runner ask for a stop. The local rows go all the same, and both
    // keywords have identifiers, so each needs a tombstone.
    EXPECT_EQ(CoreErrorCodes::kStopped,
              runner.Run(m_db, [&] { return Manager().DeleteKeywords({1, 2}); }, reports, true));
    EXPECT_EQ(0, Count("FontKeyword"));
    EXPECT_EQ(2, Count("DeletedFontKeyword")) << "the server never heard of them";
    EXPECT_TRUE(mServer->calls.empty());
    // Two ids make four steps; the two steps for the single keywords are missing because the
    // server part was skipped.
    EXPECT_EQ((std::vector<std::string>{"1/4", "4/4"}), FcTaskRunner::Summary(reports)) << "no error for a stop";
}

TEST_F(GOrchidraAttributeManagerTest, ClientModesNeedTheListRightInTheUsersLibrary)
{
    SetMode(GOrchidraConfig::eClientServer);
    LogIn();
    TUInt32 id = 0;
    // The refusal comes before the insert, so the table stays empty.
    EXPECT_EQ(GPermissionGate::kRestrictedWorkgroup, Manager().AddKeyword("k", id)) << "no library of the user";
    EXPECT_EQ(0, Count("FontKeyword"));
    bool isServer = false;
    AddLibrary(3, kWorkgroupType_Global);
    AddLibrary(4, kWorkgroupType_LocalPersonal);
    // The answer depends on the library's type: a global library counts as a server one, a local
    // personal one does not.
    ASSERT_EQ(0u, Manager().GetIsServerWorkgroup(3, isServer));
    EXPECT_TRUE(isServer);
    ASSERT_EQ(0u, Manager().GetIsServerWorkgroup(4, isServer));
    EXPECT_FALSE(isServer);
}
