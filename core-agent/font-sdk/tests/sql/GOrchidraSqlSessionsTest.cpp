// The login session and the logged-in user and server.

#include "OrchidraSqlTestSupport.h"

#include "CoreErrorCodes.h"
#include "GOrchidraColumnID.h"
#include "GSqliteDatabase.h"
#include "GSqliteResultset.h"

typedef GOrchidraSql S;

namespace
{
// Two servers with users 10 and 11 on the first and user 20 on the second. No session exists after
// SetUp, so a test that needs one creates it itself.
class GOrchidraSqlSessionsTest : public OrchidraSqlTest
{
protected:
    void SetUp() override
    {
        OrchidraSqlTest::SetUp();
        AddServer(1);
        AddServer(2, 3);
        // User 10 is the server administrator and the one user given a UUID here, which the lookup
        // by UUID relies on.
        AddUser(10, 1, true, "AAAAAAAA-0000-0000-0000-000000000010");
        AddUser(11, 1);
        AddUser(20, 2);
    }
};
}  // namespace

// Outputs are preloaded with odd values to tell two kinds of fallback apart: calls that fail and
// leave the output alone, and calls that succeed and write a neutral value.
TEST_F(GOrchidraSqlSessionsTest, NobodyLoggedInGivesTheFallbacks)
{
    unsigned int userID = 77;
    EXPECT_EQ(CoreErrorCodes::kNotFound, S::GetLoggedInUserID(m_spDb, userID));
    EXPECT_EQ(77u, userID);
    unsigned int serverID = 77;
    // Unlike the user id, a missing server id is a success that writes 0, so callers have to test
    // the value and not just the return code.
    EXPECT_EQ(0u, S::GetLoggedInServerID(m_spDb, serverID));
    EXPECT_EQ(0u, serverID);
    bool flag = true;
    EXPECT_EQ(0u, S::GetIsLoggedIn(m_spDb, flag));
    EXPECT_FALSE(flag);
    // Set back to true so that the failing server administrator check can be seen to leave it
    // alone, while the workgroup check after it succeeds and writes false.
    flag = true;
    EXPECT_EQ(CoreErrorCodes::kNotFound, S::GetIsLoggedInUserServerAdmin(m_spDb, flag));
    EXPECT_TRUE(flag);
    EXPECT_EQ(0u, S::GetIsLoggedInUserWorkgroupAdmin(m_spDb, flag));
    EXPECT_FALSE(flag);
    EXPECT_EQ(0u, S::GetIsLoggedIntoServer(m_spDb, 1, flag));
    EXPECT_FALSE(flag);

    // The bare sub-queries yield NULL, which neither = nor != matches; the
    // COALESCE forms yield 0.
    EXPECT_EQ(0, Count("User WHERE id = (" + S::GetLoggedInUserIdQuery() + ")"));
    EXPECT_EQ(0, Count("User WHERE id != (" + S::GetLoggedInUserIdQuery() + ")"));
    EXPECT_EQ(0, Count("Server WHERE id IN (" + S::GetLoggedInServerIdQuery() + ")"));
    EXPECT_EQ("0", Text("SELECT " + S::GetLoggedInUserIdOrNoUserIdQuery()));
    EXPECT_EQ("0", Text(S::GetLoggedInServerFKSubQuery()));

    EOnlineState state = kOnlineState_online;
    EXPECT_EQ(CoreErrorCodes::kNotFound, S::GetSessionOnlineState(m_spDb, state));
    GDateTime date;
    EXPECT_EQ(CoreErrorCodes::kNotFound, S::GetSessionLastOfflineTime(m_spDb, date));
    EXPECT_EQ(CoreErrorCodes::kNotFound, S::GetUserLastReplicatedDate(m_spDb, date));
    // Shared by both name lookups; neither may clear it when there is no session.
    std::string text = "kept";
    EXPECT_EQ(CoreErrorCodes::kNotFound, S::GetLoggedInUserName(m_spDb, text));
    EXPECT_EQ(CoreErrorCodes::kNotFound, S::GetLoggedInServerName(m_spDb, text));
    EXPECT_EQ("kept", text);
    EServerType type = kServerType_CloudService;
    EXPECT_EQ(CoreErrorCodes::kNotFound, S::GetLoggedInServerType(m_spDb, type));
    GUuid uuid;
    EXPECT_EQ(CoreErrorCodes::kNotFound, S::GetLoggedInServerUuid(m_spDb, uuid));

    // Without a session the UUID, name and hash come back empty, while address and port keep what
    // the caller put in. A caller must not read those two after a failure.
    std::string name = "n", hash = "h", address = "a";
    TUInt16 port = 9;
    EXPECT_EQ(CoreErrorCodes::kNotFound,
              S::GetSessionInfo(m_spDb, uuid, name, hash, address, port, type));
    EXPECT_TRUE(uuid.empty());
    EXPECT_EQ("", name);
    EXPECT_EQ("", hash);
    EXPECT_EQ("a", address);
    EXPECT_EQ(9, port);

    GSqliteResultset rs;
    // No session gives success with zero rows here, so the row count is what tells the caller that
    // nobody is logged in.
    EXPECT_EQ(0u, S::GetLoggedInServerInfo(
                      m_spDb, {GSqliteQuery::SDataColumnSpec(GOrchidraColumnID::GetServerAddressColumnName(),
                                                             "", GSqliteQuery::eNoSorting, false, false)},
                      rs));
    EXPECT_EQ(0u, rs.GetRowCount());
    // Deleting or changing a session that does not exist succeeds. The two date setters report
    // kNotFound instead, and the count after them shows that no user row was stamped.
    EXPECT_EQ(0u, S::DeleteSession(m_spDb));
    EXPECT_EQ(0u, S::SetSessionOnlineState(m_spDb, kOnlineState_offline));
    EXPECT_EQ(CoreErrorCodes::kNotFound, S::SetUserLastLoggedInDate(m_spDb));
    EXPECT_EQ(CoreErrorCodes::kNotFound, S::SetUserLastReplicatedDate(m_spDb));
    EXPECT_EQ(0, Count("User WHERE dateLastLoggedIn != '' OR dateLastReplicated != ''"));
}

TEST_F(GOrchidraSqlSessionsTest, LoggedInUserAndServerAreReadFromTheSessionRow)
{
    unsigned int sessionID = 0;
    const GUuid sessionUuid;
    // The session starts offline on purpose: the lookups below must depend on the row being there
    // and not on its online state.
    ASSERT_EQ(0u, S::CreateSession(m_spDb, 1, 10, sessionUuid, kOnlineState_offline, sessionID));
    EXPECT_NE(0u, sessionID);

    unsigned int id = 0;
    EXPECT_EQ(0u, S::GetLoggedInUserID(m_spDb, id));
    EXPECT_EQ(10u, id);
    EXPECT_EQ(0u, S::GetLoggedInServerID(m_spDb, id));
    EXPECT_EQ(1u, id);
    bool flag = false;
    EXPECT_EQ(0u, S::GetIsLoggedIn(m_spDb, flag));
    EXPECT_TRUE(flag) << "an offline session still counts as logged in";
    EXPECT_EQ(0u, S::GetIsLoggedInUserServerAdmin(m_spDb, flag));
    EXPECT_TRUE(flag);
    EXPECT_EQ(0u, S::GetIsLoggedIntoServer(m_spDb, 1, flag));
    EXPECT_TRUE(flag);
    EXPECT_EQ(0u, S::GetIsLoggedIntoServer(m_spDb, 2, flag));
    EXPECT_FALSE(flag);
    EXPECT_EQ("10", Text("SELECT " + S::GetLoggedInUserIdOrNoUserIdQuery()));
    EXPECT_EQ("1", Text(S::GetLoggedInServerFKSubQuery()));
    EXPECT_EQ(1, Count("User WHERE id = (" + S::GetLoggedInUserIdQuery() + ")"));

    std::string text;
    EXPECT_EQ(0u, S::GetLoggedInUserName(m_spDb, text));
    EXPECT_EQ("user10", text);
    EXPECT_EQ(0u, S::GetLoggedInServerName(m_spDb, text));
    EXPECT_EQ("host1", text);
    EServerType type = kServerType_CloudService;
    EXPECT_EQ(0u, S::GetLoggedInServerType(m_spDb, type));
    EXPECT_EQ(kServerType_FontServer, type);
    GUuid uuid;
    // Stored in lower case and read back in upper case, so UUID text should be compared in the
    // form GetString returns.
    Exec("UPDATE Server SET server_uuid = 'bbbbbbbb-0000-0000-0000-000000000001' WHERE id = 1;");
    EXPECT_EQ(0u, S::GetLoggedInServerUuid(m_spDb, uuid));
    EXPECT_EQ("BBBBBBBB-0000-0000-0000-000000000001", uuid.GetString());

    std::string name, hash, address;
    TUInt16 port = 0;
    // uuid still holds the server's UUID from the lookup above, so the comparison with sessionUuid
    // also proves that it was overwritten.
    EXPECT_EQ(0u, S::GetSessionInfo(m_spDb, uuid, name, hash, address, port, type));
    EXPECT_EQ(sessionUuid, uuid);
    EXPECT_EQ("user10", name);
    EXPECT_EQ("hash10", hash);
    EXPECT_EQ("host1", address);
    EXPECT_EQ(8080, port);
    EXPECT_EQ(kServerType_FontServer, type);

    // A user who is no server administrator.
    ASSERT_EQ(0u, S::DeleteSession(m_spDb));
    ASSERT_EQ(0u, S::CreateSession(m_spDb, 1, 11, GUuid(), kOnlineState_online, sessionID));
    EXPECT_EQ(0u, S::GetIsLoggedInUserServerAdmin(m_spDb, flag));
    EXPECT_FALSE(flag);
}

// Covers the single-row rule for sessions and the moment at which last_offline moves.
TEST_F(GOrchidraSqlSessionsTest, OnlySecondSessionAfterDeleteAndOfflineStampOnlyWhenLeavingOnline)
{
    unsigned int first = 0, second = 0;
    ASSERT_EQ(0u, S::CreateSession(m_spDb, 1, 10, GUuid(), kOnlineState_online, first));
    // Another user on another server is still refused while the first session exists. The id
    // output stays 0 and the row of user 10 survives.
    EXPECT_EQ(GSqliteDatabase::kConstraintViolation,
              S::CreateSession(m_spDb, 2, 20, GUuid(), kOnlineState_online, second));
    EXPECT_EQ(0u, second);
    EXPECT_EQ("10", Text("SELECT user_id FROM ServerSession"));
    // A state outside 1 to 3 is refused and the row stays.
    EXPECT_EQ(GSqliteDatabase::kConstraintViolation,
              S::SetSessionOnlineState(m_spDb, static_cast<EOnlineState>(4)));
    EXPECT_EQ("1", Text("SELECT online_state FROM ServerSession"));

    // The creation time is the first last_offline.
    GDateTime created;
    ASSERT_EQ(0u, S::GetSessionLastOfflineTime(m_spDb, created));
    EXPECT_NE(GDateTime::kEmptyDateTime, created);

    // One change of state, with stamped telling whether last_offline is expected to move.
    struct SStep
    {
        EOnlineState from, to;
        bool stamped;
    };
    // Only the two steps from online to one of the offline states stamp the time. Going from
    // offline to offlineByUser keeps the earlier stamp, since the session had already left the
    // online state by then.
    const SStep kSteps[] = {
        {kOnlineState_online, kOnlineState_offline, true},
        {kOnlineState_online, kOnlineState_offlineByUser, true},
        {kOnlineState_offline, kOnlineState_offlineByUser, false},
        {kOnlineState_offlineByUser, kOnlineState_online, false},
        {kOnlineState_online, kOnlineState_online, false},
    };
    for (const SStep& step : kSteps)
    {
        SCOPED_TRACE(std::to_string(step.from) + " -> " + std::to_string(step.to));
        // Written directly so that the starting state is reached without the call under test. The
        // fixed old date makes a new stamp recognisable however fast the test runs.
        Exec("UPDATE ServerSession SET online_state = " + std::to_string(step.from) +
             ", last_offline = '2001-01-01T00:00:00.000Z';");
        ASSERT_EQ(0u, S::SetSessionOnlineState(m_spDb, step.to));
        EOnlineState state = kOnlineState_online;
        ASSERT_EQ(0u, S::GetSessionOnlineState(m_spDb, state));
        EXPECT_EQ(step.to, state);
        // Both sides are bool: the right one is true when the date differs from the planted one.
        EXPECT_EQ(step.stamped,
                  Text("SELECT last_offline FROM ServerSession") != "2001-01-01T00:00:00.000Z");
    }

    ASSERT_EQ(0u, S::DeleteSession(m_spDb));
    // The refusal above came from the existing row, so the same user and server are accepted once
    // it is deleted.
    EXPECT_EQ(0u, S::CreateSession(m_spDb, 2, 20, GUuid(), kOnlineState_online, second));
    EXPECT_NE(0u, second);
}

TEST_F(GOrchidraSqlSessionsTest, TwoSessionRowsAreRefusedByTheLookups)
{
    // Only a damaged database holds two rows: the schema's trigger refuses them.
    Exec("DROP TRIGGER single_session_constraint;");
    // With the trigger dropped both rows are stored, first user 10 and then user 20.
    Login(10, 1);
    Login(20, 2);
    unsigned int id = 5;
    // The two lookups treat the same damage differently: this one returns kNotSupported and keeps
    // the 5, while GetIsLoggedIn returns kFatalError and sets its flag to false.
    EXPECT_EQ(CoreErrorCodes::kNotSupported, S::GetLoggedInUserID(m_spDb, id));
    EXPECT_EQ(5u, id);
    bool flag = true;
    EXPECT_EQ(CoreErrorCodes::kFatalError, S::GetIsLoggedIn(m_spDb, flag));
    EXPECT_FALSE(flag);
    // The scalar sub-queries take the first row.
    EXPECT_EQ("10", Text("SELECT " + S::GetLoggedInUserIdOrNoUserIdQuery()));
    std::string name;
    EXPECT_EQ(CoreErrorCodes::kNotSupported, S::GetLoggedInUserName(m_spDb, name));
}

TEST_F(GOrchidraSqlSessionsTest, UserDatesAndWorkgroupAdminOfTheLoggedInUser)
{
    Login(10, 1);
    GDateTime date(GDateTime::kEmptyDateTime);
    // The user exists but has no date yet, which is a success. kNotFound is kept for the case
    // where nobody is logged in.
    ASSERT_EQ(0u, S::GetUserLastReplicatedDate(m_spDb, date));
    EXPECT_EQ(GDateTime::kEmptyDateTime, date) << "never replicated reads as the empty date";

    ASSERT_EQ(0u, S::SetUserLastReplicatedDate(m_spDb));
    ASSERT_EQ(0u, S::SetUserLastLoggedInDate(m_spDb));
    // The raw column text is compared with the formatted result of the getter, so writing and
    // reading must agree on the same date format.
    const std::string written = Text("SELECT dateLastReplicated FROM User WHERE id = 10");
    ASSERT_EQ(0u, S::GetUserLastReplicatedDate(m_spDb, date));
    EXPECT_EQ(written, date.GetAsISO8601String(true));
    EXPECT_NE("", Text("SELECT dateLastLoggedIn FROM User WHERE id = 10"));
    // The dates belong to the logged-in user alone; users 11 and 20 must stay unstamped.
    EXPECT_EQ(0, Count("User WHERE id != 10 AND (dateLastLoggedIn != '' OR dateLastReplicated != '')"));

    // Administrator of one library of three.
    AddLibrary(1, 1);
    AddLibrary(2, 1);
    AddLibrary(3, 2);
    // The arguments are library and user: user 10 joins libraries 1 and 2, and user 11 joins
    // library 3.
    AddMember(1, 10);
    AddMember(2, 10);
    AddMember(3, 11);
    // Starts as true so that the first check proves that false is written. Membership alone does
    // not make an administrator.
    bool admin = true;
    ASSERT_EQ(0u, S::GetIsLoggedInUserWorkgroupAdmin(m_spDb, admin));
    EXPECT_FALSE(admin);
    // Grants the right in library 2 only. One such membership is enough, although the one in
    // library 1 stays without it.
    Exec("UPDATE FontWorkgroupUserPermissions SET isWorkgroupAdmin = 1 WHERE id = "
         "(SELECT workgroup_user_permissions_fk FROM FontWorkgroupUser WHERE FontWorkgroup_id = 2);");
    ASSERT_EQ(0u, S::GetIsLoggedInUserWorkgroupAdmin(m_spDb, admin));
    EXPECT_TRUE(admin);
    Logout();
    Login(20, 2);
    ASSERT_EQ(0u, S::GetIsLoggedInUserWorkgroupAdmin(m_spDb, admin));
    EXPECT_FALSE(admin) << "a user without memberships";
}

// A user row with the given UUID is all that counts: user 10 has no login date at this point and
// is still reported as having logged in.
TEST_F(GOrchidraSqlSessionsTest, UserHasLoggedInByServerUuid)
{
    bool has = false;
    GUuid known(true);
    // The digits match user 10, whose UUID was stored in upper case, so the lookup must not depend
    // on the case given here.
    ASSERT_EQ(0u, known.Set("aaaaaaaa-0000-0000-0000-000000000010"));
    EXPECT_EQ(0u, S::GetUserHasLoggedIn(m_spDb, known, has));
    EXPECT_TRUE(has);
    // An unknown UUID is a success with false, not kNotFound.
    EXPECT_EQ(0u, S::GetUserHasLoggedIn(m_spDb, GUuid(), has));
    EXPECT_FALSE(has);
    // Two users now share one UUID, so the lookup can't tell which is meant and fails.
    Exec("UPDATE User SET serverAssignedUuid = 'AAAAAAAA-0000-0000-0000-000000000010' WHERE id = 20;");
    has = true;
    EXPECT_EQ(CoreErrorCodes::kFatalError, S::GetUserHasLoggedIn(m_spDb, known, has));
    EXPECT_TRUE(has) << "output untouched on failure";
}

TEST_F(GOrchidraSqlSessionsTest, MissingConnectionIsRefused)
{
    // An empty database pointer, which the calls must turn down with kInvalidParam before they use
    // it.
    GOrchidraSql::TDatabasePtr none;
    unsigned int id = 3;
    bool flag = true;
    // id keeps its 3 through this call or not, but the next one sets it to 0 before it looks at
    // the connection, as the check below shows.
    EXPECT_EQ(CoreErrorCodes::kInvalidParam, S::GetLoggedInUserID(none, id));
    EXPECT_EQ(CoreErrorCodes::kInvalidParam, S::GetLoggedInServerID(none, id));
    EXPECT_EQ(0u, id) << "the server id is set to 0 before the check";
    EXPECT_EQ(CoreErrorCodes::kInvalidParam, S::GetIsLoggedIn(none, flag));
    EXPECT_TRUE(flag);
    EXPECT_EQ(CoreErrorCodes::kInvalidParam, S::GetIsLoggedInUserServerAdmin(none, flag));
    EXPECT_EQ(CoreErrorCodes::kInvalidParam,
              S::CreateSession(none, 1, 10, GUuid(), kOnlineState_online, id));
    EXPECT_EQ(CoreErrorCodes::kInvalidParam, S::DeleteSession(none));
    EXPECT_EQ(CoreErrorCodes::kInvalidParam, S::SetSessionOnlineState(none, kOnlineState_online));
    GSqliteResultset rs;
    // The connection is valid here; it is the empty column list that is refused.
    EXPECT_EQ(CoreErrorCodes::kInvalidParam, S::GetLoggedInServerInfo(m_spDb, {}, rs));
    EXPECT_EQ(CoreErrorCodes::kInvalidParam, S::SetUserLastLoggedInDate(none));
}
