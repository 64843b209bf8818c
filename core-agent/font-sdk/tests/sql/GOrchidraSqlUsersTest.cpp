// Servers and users, per-user settings, the settings stores and the cached
// cloud session.

#include "OrchidraSqlTestSupport.h"

#include <climits>

#include "GLogCapture.h"
#include "CoreErrorCodes.h"
#include "GSqliteDatabase.h"
#include "GSqliteResultset.h"

typedef GOrchidraSql S;

namespace
{
class GOrchidraSqlUsersTest : public OrchidraSqlTest
{
protected:
    // Records a server and returns its id; n picks the UUID, so two calls with the same n mean the
    // same server. The check is EXPECT because ASSERT needs a function that returns void, so after
    // a failure the caller goes on with whatever id was written, or 0.
    unsigned int Server(const std::string& address, int n, EServerType type = kServerType_FontServer,
                        TUInt16 port = 443, bool remembered = false)
    {
        unsigned int id = 0;
        EXPECT_EQ(0u, S::InsertUniqueServer(m_db, address, port, TestUuid(n), type, remembered, id));
        return id;
    }
};
}  // namespace

// ---- Servers ----

TEST_F(GOrchidraSqlUsersTest, AServerIsRecordedOncePerUuid)
{
    const unsigned int first = Server("a.example", 1, kServerType_FontServer, 443, true);
    // Same UUID, so this call updates the row of the first: address, type and the cached mark take
    // the new values, 8443 is dropped and 443 stays.
    const unsigned int second = Server("b.example", 1, kServerType_CloudService, 8443, false);
    EXPECT_EQ(first, second);
    std::string address;
    TUInt16 port = 0;
    EServerType type = kServerType_FontServer;
    ASSERT_EQ(0u, S::GetServerAddress(m_db, first, address, port, type));
    EXPECT_EQ("b.example", address);
    EXPECT_EQ(443, port) << "the first call's port stays";
    EXPECT_EQ(kServerType_CloudService, type);
    EXPECT_EQ("0", Text("SELECT cached FROM Server"));
    EXPECT_EQ(CoreErrorCodes::kNotFound, S::GetServerAddress(m_db, 99, address, port, type));

    unsigned int id = 7;
    // Type 2 is refused on both paths, with different codes: a new UUID gives kFatalError and an
    // existing one the constraint violation. The id starts at 7 to show that a refused call sets
    // it to 0.
    EXPECT_EQ(CoreErrorCodes::kFatalError, S::InsertUniqueServer(m_db, "c", 1, TestUuid(2),
                                                                 static_cast<EServerType>(2), true, id));
    EXPECT_EQ(0u, id);
    EXPECT_EQ(GSqliteDatabase::kConstraintViolation,
              S::InsertUniqueServer(m_db, "c", 1, TestUuid(1), static_cast<EServerType>(2), true, id));
    EXPECT_EQ((TestRows{{"b.example", "3"}}), Rows("SELECT address, type FROM Server"));

    // Adds one server with the cached mark, since the earlier one lost its mark in the second
    // call. The count below holds whether clearing deletes the row or only resets the mark.
    Server("d.example", 3, kServerType_FontServer, 1, true);
    ASSERT_EQ(0u, S::ClearCachedServers(m_db));
    EXPECT_EQ(0, Count("Server WHERE cached != 0"));
}

TEST_F(GOrchidraSqlUsersTest, ServersInUseStayAndLicensingIsReadForTheLoggedInServer)
{
    const unsigned int server = Server("a.example", 1);
    const unsigned int other = Server("b.example", 2);
    unsigned int user = 0;
    ASSERT_EQ(0u, S::InsertUniqueUser(m_db, "ann", "h", server, TestUuid(10), 0, user));
    EXPECT_EQ(GSqliteDatabase::kConstraintViolation, S::DeleteCachedServer(m_db, server));
    EXPECT_EQ(0u, S::DeleteCachedServer(m_db, 99));
    bool enabled = false;
    // The setting is read through the login, so there is no answer until Login runs; the write
    // below names the server by UUID instead.
    EXPECT_EQ(CoreErrorCodes::kNotFound, S::GetIsFontLicensingEnabled(m_db, enabled));
    Login(user, server);
    ASSERT_EQ(0u, S::GetIsFontLicensingEnabled(m_db, enabled));
    EXPECT_TRUE(enabled) << "a new server tracks licences";
    ASSERT_EQ(0u, S::SetIsFontLicensingEnabled(m_db, TestUuid(1), false));
    ASSERT_EQ(0u, S::GetIsFontLicensingEnabled(m_db, enabled));
    EXPECT_FALSE(enabled);
    ASSERT_EQ(0u, S::DeleteCachedServer(m_db, other));
    EXPECT_EQ(1, Count("Server"));
}

// ---- Users ----

TEST_F(GOrchidraSqlUsersTest, UsersAreMatchedByUuidWithinTheirServerOnly)
{
    const unsigned int one = Server("a.example", 1);
    const unsigned int two = Server("b.example", 2);
    unsigned int ann = 0, again = 0, annElsewhere = 0;
    ASSERT_EQ(0u, S::InsertUniqueUser(m_db, "ann", "h1", one, TestUuid(10), 1, ann));
    ASSERT_EQ(0u, S::MarkUserAutoLogin(m_db, ann, true));
    // The UUID decides, not the name: ann's row becomes ann2 with the new hash and version, while
    // the automatic login mark set in between survives.
    ASSERT_EQ(0u, S::InsertUniqueUser(m_db, "ann2", "h2", one, TestUuid(10), 2, again));
    EXPECT_EQ(ann, again);
    EXPECT_EQ((TestRows{{"ann2", "h2", "2", "1", "0"}}),
              Rows("SELECT userId, password, serverAssignedVersion, auto_login, primary_user FROM User"));

    // The same UUID on another server is another user, and each keeps its row.
    ASSERT_EQ(0u, S::InsertUniqueUser(m_db, "bob", "h3", two, TestUuid(10), 1, annElsewhere));
    EXPECT_NE(ann, annElsewhere);
    // Updates alternate between the two servers, so a lookup by UUID alone would write one user's
    // data into the other's row.
    ASSERT_EQ(0u, S::InsertUniqueUser(m_db, "ann3", "h4", one, TestUuid(10), 3, again));
    EXPECT_EQ(ann, again);
    ASSERT_EQ(0u, S::InsertUniqueUser(m_db, "bob2", "h5", two, TestUuid(10), 4, again));
    EXPECT_EQ(annElsewhere, again);
    EXPECT_EQ((TestRows{{"ann3", "h4"}, {"bob2", "h5"}}), Rows("SELECT userId, password FROM User ORDER BY id"));

    // Without a server UUID only the same login name is the same user.
    unsigned int local = 0, other = 7;
    ASSERT_EQ(0u, S::InsertUniqueUser(m_db, "carl", "c1", one, GUuid::kEmptyUuid, 0, local));
    // carl already holds the empty UUID on this server, so another name with it is refused, not
    // merged into his row; other falls from 7 to 0.
    EXPECT_EQ(GSqliteDatabase::kConstraintViolation,
              S::InsertUniqueUser(m_db, "dora", "d1", one, GUuid::kEmptyUuid, 0, other));
    EXPECT_EQ(0u, other);
    EXPECT_EQ("c1", Text("SELECT password FROM User WHERE userId = 'carl'"));
    ASSERT_EQ(0u, S::InsertUniqueUser(m_db, "carl", "c2", one, GUuid::kEmptyUuid, 5, other));
    EXPECT_EQ(local, other);
    EXPECT_EQ("c2", Text("SELECT password FROM User WHERE userId = 'carl'"));

    EXPECT_EQ(CoreErrorCodes::kNotFound, S::InsertUniqueUser(m_db, "x", "y", 99, TestUuid(11), 0, other));
    EXPECT_EQ(0u, other);
    EXPECT_EQ(3, Count("User"));
}

TEST_F(GOrchidraSqlUsersTest, AutomaticLoginAndPrimaryMarks)
{
    const unsigned int server = Server("a.example", 1, kServerType_FontServer, 8080);
    unsigned int a = 0, b = 0;
    ASSERT_EQ(0u, S::InsertUniqueUser(m_db, "ann", "ha", server, TestUuid(1), 0, a));
    ASSERT_EQ(0u, S::InsertUniqueUser(m_db, "bob", "hb", server, TestUuid(2), 0, b));
    ASSERT_EQ(0u, S::MarkUserAutoLogin(m_db, a, true));
    // At most one user carries the mark: giving it to bob takes it from ann.
    ASSERT_EQ(0u, S::MarkUserAutoLogin(m_db, b, true));
    EXPECT_EQ((TestRows{{"0"}, {"1"}}), Rows("SELECT auto_login FROM User ORDER BY id"));

    std::string name, hash, address;
    TUInt16 port = 0;
    EServerType type = kServerType_CloudService;
    unsigned int user = 0, serverId = 0;
    ASSERT_EQ(0u, S::GetAutoLoginInfo(m_db, name, hash, user, address, port, type, serverId));
    EXPECT_EQ((std::vector<std::string>{"bob", "hb", "a.example"}), (std::vector<std::string>{name, hash, address}));
    EXPECT_EQ(b, user);
    EXPECT_EQ(server, serverId);
    EXPECT_EQ(8080, port);
    EXPECT_EQ(kServerType_FontServer, type);

    ASSERT_EQ(0u, S::MarkUserAutoLogin(m_db, b, false));
    {
        GSharedLogCapture capture(GLogger::kLoggingLevel_Debug);
        EXPECT_EQ(CoreErrorCodes::kNotFound,
                  S::GetAutoLoginInfo(m_db, name, hash, user, address, port, type, serverId));
        EXPECT_EQ(0u, capture.CountContaining("kNotFound")) << "nobody marked is no failure to log";
    }
    // Set by SQL because MarkUserAutoLogin moves the mark instead of adding a second one. With two
    // candidates the read fails with kFatalError and does not pick one.
    Exec("UPDATE User SET auto_login = 1;");
    EXPECT_EQ(CoreErrorCodes::kFatalError,
              S::GetAutoLoginInfo(m_db, name, hash, user, address, port, type, serverId));

    ASSERT_EQ(0u, S::MarkPrimaryUser(m_db, a));
    ASSERT_EQ(0u, S::MarkPrimaryUser(m_db, b));
    EXPECT_EQ((TestRows{{"0"}, {"1"}}), Rows("SELECT primary_user FROM User ORDER BY id"));
}

TEST_F(GOrchidraSqlUsersTest, LoginNamesAcrossServersAndTheOtherUsers)
{
    const unsigned int one = Server("a.example", 1);
    const unsigned int two = Server("b.example", 2);
    unsigned int a1 = 0, a2 = 0, b1 = 0, c1 = 0;
    ASSERT_EQ(0u, S::InsertUniqueUser(m_db, "ann", "h", one, TestUuid(1), 0, a1));
    ASSERT_EQ(0u, S::InsertUniqueUser(m_db, "ann", "h", two, TestUuid(2), 0, a2));
    ASSERT_EQ(0u, S::InsertUniqueUser(m_db, "bob", "h", one, TestUuid(3), 0, b1));
    ASSERT_EQ(0u, S::InsertUniqueUser(m_db, "cid", "h", one, TestUuid(4), 0, c1));
    unsigned int server = 0;
    // Neither ann has logged in yet. The call still succeeds, but which server it gives is left
    // open, so just the code is checked.
    ASSERT_EQ(0u, S::GetLastLoggedInServerForUserName(m_db, "ann", server));
    Exec("UPDATE User SET dateLastLoggedIn = '2020-01-01T00:00:00.000Z' WHERE id = " + std::to_string(a2));
    ASSERT_EQ(0u, S::GetLastLoggedInServerForUserName(m_db, "ann", server));
    EXPECT_EQ(two, server) << "a dated login beats one that never happened";
    Exec("UPDATE User SET dateLastLoggedIn = '2021-01-01T00:00:00.000Z' WHERE id = " + std::to_string(a1));
    ASSERT_EQ(0u, S::GetLastLoggedInServerForUserName(m_db, "ann", server));
    EXPECT_EQ(one, server);
    EXPECT_EQ(CoreErrorCodes::kNotFound, S::GetLastLoggedInServerForUserName(m_db, "ANN", server));
    EXPECT_EQ(CoreErrorCodes::kInvalidParam, S::GetLastLoggedInServerForUserName(m_db, "", server));

    // The leftover 9 shows that the list is replaced, not appended to. With nobody logged in an
    // empty list is success, whereas UpdatePassword reports kNotFound.
    TUInt32Vector others = {9};
    ASSERT_EQ(0u, S::GetFromCurrentServerAllUsersNotCurrentlyLoggedIn(m_db, others));
    EXPECT_TRUE(others.empty());
    EXPECT_EQ(CoreErrorCodes::kNotFound, S::UpdatePassword(m_db, "new"));
    Login(b1, one);
    ASSERT_EQ(0u, S::GetFromCurrentServerAllUsersNotCurrentlyLoggedIn(m_db, others));
    // ann on server two is left out because bob is logged in to server one. Compared as sets,
    // since the order of the result is not part of the check.
    EXPECT_EQ((TUInt32Set{a1, c1}), TUInt32Set(others.begin(), others.end()));
    ASSERT_EQ(0u, S::UpdatePassword(m_db, "new"));
    EXPECT_EQ("new", Text("SELECT password FROM User WHERE id = " + std::to_string(b1)));
    EXPECT_EQ(3, Count("User WHERE password = 'h'"));
}

TEST_F(GOrchidraSqlUsersTest, CredentialsNeverReachTheLog)
{
    const unsigned int server = Server("a.example", 1);
    unsigned int user = 0;
    ASSERT_EQ(0u, S::InsertUniqueUser(m_db, "ann", "first-hash", server, TestUuid(1), 0, user));
    // UpdatePassword and GetSessionInfo work for the logged-in user, so a session must exist, and
    // it is made before the triggers are in place.
    unsigned int session = 0;
    ASSERT_EQ(0u, S::CreateSession(m_db, server, user, TestUuid(99), kOnlineState_online, session));
    // Writes that the database refuses, at the most verbose level.
    Exec("CREATE TRIGGER refuse_user BEFORE UPDATE ON User BEGIN SELECT no_such_function(); END;");
    // SQLite accepts a trigger body with an unknown function and fails only when a statement that
    // would fire it is prepared. The refused writes therefore fail with their SQL and values at
    // hand, which is when an error log could print them.
    Exec("CREATE TRIGGER refuse_session BEFORE INSERT ON TressoryServerSession BEGIN "
         "SELECT no_such_function(); END;");
    GSharedLogCapture capture(GLogger::kLoggingLevel_Debug);
    EXPECT_NE(0u, S::UpdatePassword(m_db, "secret-hash-1"));
    // The UUID is already known on this server, so this takes the update path and meets
    // refuse_user.
    EXPECT_NE(0u, S::InsertUniqueUser(m_db, "ann", "secret-hash-2", server, TestUuid(1), 0, user));
    EXPECT_NE(0u, S::SetTressoryServerSessionInfo(m_db, "secret-session"));
    std::string name, hash, address;
    TUInt16 port = 0;
    EServerType type = kServerType_FontServer;
    GUuid uuid;
    ASSERT_EQ(0u, S::GetSessionInfo(m_db, uuid, name, hash, address, port, type));
    EXPECT_EQ("first-hash", hash);
    // Without at least one captured line the searches below would pass on an empty log and prove
    // nothing.
    EXPECT_GT(capture.Lines().size(), 0u);
    // The three refused values share the word secret, so one search covers them all; first-hash
    // was read back successfully and must not show either.
    EXPECT_EQ(std::string::npos, capture.All().find("secret")) << capture.All();
    EXPECT_EQ(std::string::npos, capture.All().find("first-hash"));
}

// ---- Per-user settings ----

TEST_F(GOrchidraSqlUsersTest, SettingsInTheUserRow)
{
    typedef GServerUserTableDef U;
    const unsigned int server = Server("a.example", 1);
    unsigned int user = 0;
    ASSERT_EQ(0u, S::InsertUniqueUser(m_db, "ann", "h", server, TestUuid(1), 0, user));
    U::EVaultCacheMode mode = U::eVaultCache_Recycle;
    ASSERT_EQ(0u, S::GetVaultCacheSetting(m_db, user, mode));
    EXPECT_EQ(U::eVaultCache_KeepAvailable, mode);
    unsigned int interval = 0;
    ASSERT_EQ(0u, S::GetServerReplicationIntervalSetting(m_db, user, interval));
    EXPECT_EQ(300u, interval);

    ASSERT_EQ(0u, S::SetVaultCacheSetting(m_db, user, U::eVaultCache_KeepCached));
    ASSERT_EQ(0u, S::SetPersonalWorkgroupSetting(m_db, user, U::ePersonalWorkgroup_Keep));
    ASSERT_EQ(0u, S::SetSystemFontManagementSetting(m_db, user, U::eDelete));
    // 4000000000 lies above 2147483647, the top of a signed 32-bit integer, so the round trip
    // covers the upper half of the unsigned range.
    ASSERT_EQ(0u, S::SetServerReplicationIntervalSetting(m_db, user, 4000000000u));
    U::EPersonalWorkgroupSetting personal = U::ePersonalWorkgroup_None;
    U::ESystemFontManagementSetting systemFonts = U::eLeaveAlone;
    ASSERT_EQ(0u, S::GetVaultCacheSetting(m_db, user, mode));
    ASSERT_EQ(0u, S::GetUserWorkgroupSetting(m_db, user, personal));
    ASSERT_EQ(0u, S::GetSystemFontManagementSetting(m_db, user, systemFonts));
    ASSERT_EQ(0u, S::GetServerReplicationIntervalSetting(m_db, user, interval));
    EXPECT_EQ(U::eVaultCache_KeepCached, mode);
    EXPECT_EQ(U::ePersonalWorkgroup_Keep, personal);
    EXPECT_EQ(U::eDelete, systemFonts);
    EXPECT_EQ(4000000000u, interval);
    unsigned int value = 0;
    ASSERT_EQ(0u, S::GetUserSetting("serverReplicationInterval", m_db, user, value));
    EXPECT_EQ(interval, value);

    EXPECT_EQ(GSqliteDatabase::kConstraintViolation,
              S::SetVaultCacheSetting(m_db, user, static_cast<U::EVaultCacheMode>(3)));
    ASSERT_EQ(0u, S::GetVaultCacheSetting(m_db, user, mode));
    EXPECT_EQ(U::eVaultCache_KeepCached, mode);
    EXPECT_EQ(CoreErrorCodes::kNotFound, S::GetVaultCacheSetting(m_db, 99, mode));
    // Writing for an unknown user changes no row and still returns 0, unlike the read above, so a
    // caller can't learn from the code that the user is missing.
    EXPECT_EQ(0u, S::SetVaultCacheSetting(m_db, 99, U::eVaultCache_Recycle));

    // The flags alternate so that two neighbouring arguments stored in each other's column would
    // show up.
    ASSERT_EQ(0u, S::SetUserPermissions(m_db, user, true, false, true, false, true));
    EXPECT_EQ((TestRows{{"1", "0", "1", "0", "1"}}),
              Rows("SELECT isServerAdmin, canChangePassword, canViewAllServerFontsWorkgroup, "
                   "canActivateAcrossWorkgroups, canAccessGoogleFonts FROM User"));

    // The generic pair names the nine setting columns only, exactly.
    for (const char* column : {"password", "userId", "id", "auto_login", "VaultCacheMode",
                               "vaultCacheMode = 0, password", "serverReplicationInterval --"})
    {
        // Refused are real columns outside the list, a listed name in the wrong case, and a listed
        // name with more SQL attached. Column names can't be bound as SQL parameters, so the exact
        // match has to stop such text; the trace names the column in a failure.
        SCOPED_TRACE(column);
        EXPECT_EQ(CoreErrorCodes::kInvalidParam, S::GetUserSetting(column, m_db, user, value));
        EXPECT_EQ(CoreErrorCodes::kInvalidParam, S::SetUserSetting(column, m_db, user, 0));
    }
    // The refused names include two that would set password to 0, so the old hash shows that
    // neither was written.
    EXPECT_EQ("h", Text("SELECT password FROM User"));
    for (const char* column : {"vaultCacheMode", "personalWorkgroupSetting", "systemFontManagementSetting",
                               "serverReplicationInterval", "isServerAdmin", "canChangePassword",
                               "canViewAllServerFontsWorkgroup", "canActivateAcrossWorkgroups",
                               "canAccessGoogleFonts"})
        EXPECT_EQ(0u, S::GetUserSetting(column, m_db, user, value)) << column;
}

TEST_F(GOrchidraSqlUsersTest, VaultCacheModesOfAllUsers)
{
    const unsigned int server = Server("a.example", 1);
    TUInt32Vector modes = {7};
    ASSERT_EQ(0u, S::GetVaultCacheSettingForAllUsers(m_db, false, modes));
    EXPECT_TRUE(modes.empty());
    unsigned int ids[3] = {};
    const int kModes[3] = {0, 2, 2};
    for (int i = 0; i < 3; ++i)
    {
        ASSERT_EQ(0u, S::InsertUniqueUser(m_db, "u" + std::to_string(i), "h", server, TestUuid(i + 1), 0, ids[i]));
        ASSERT_EQ(0u, S::SetVaultCacheSetting(m_db, ids[i], static_cast<GServerUserTableDef::EVaultCacheMode>(kModes[i])));
    }
    ASSERT_EQ(0u, S::GetVaultCacheSettingForAllUsers(m_db, false, modes));
    EXPECT_EQ((TUInt32Set{0, 2}), TUInt32Set(modes.begin(), modes.end()));
    // Users have the modes 0, 2 and 2, and each mode is listed once. The set above would hide a
    // repeated 2, so the size is checked as well.
    EXPECT_EQ(2u, modes.size());
    ASSERT_EQ(0u, S::GetVaultCacheSettingForAllUsers(m_db, true, modes));
    EXPECT_EQ(2u, modes.size()) << "nobody logged in: every user";
    Login(ids[0], server);
    // Passing true leaves out the logged-in user. The only one with mode 0 is logged in, so the
    // other two give a single 2.
    ASSERT_EQ(0u, S::GetVaultCacheSettingForAllUsers(m_db, true, modes));
    EXPECT_EQ(TUInt32Vector{2}, modes);
}

// ---- Settings stores and the cloud session ----

TEST_F(GOrchidraSqlUsersTest, TheGlobalSettingsStore)
{
    ASSERT_EQ(0u, S::SetSettingsValue(m_db, "k", "one"));
    // The second write replaces the first, leaving one row. The quote and the percent sign would
    // upset a value pasted into SQL text or used as a printf format.
    ASSERT_EQ(0u, S::SetSettingsValue(m_db, "k", "it's 50%"));
    EXPECT_EQ(1, Count("Settings"));
    std::string value = "kept";
    ASSERT_EQ(0u, S::GetSettingsValue(m_db, "k", value));
    EXPECT_EQ("it's 50%", value);
    // On a miss the output keeps its content, so a caller can put its default there first.
    value = "kept";
    EXPECT_EQ(CoreErrorCodes::kNotFound, S::GetSettingsValue(m_db, "missing", value));
    EXPECT_EQ("kept", value);
    EXPECT_EQ(CoreErrorCodes::kInvalidParam, S::GetSettingsValue(m_db, "", value));
    EXPECT_EQ(CoreErrorCodes::kInvalidParam, S::SetSettingsValue(m_db, "", "v"));
    EXPECT_EQ(0u, S::DeleteSettingsValue(m_db, "missing"));
    ASSERT_EQ(0u, S::DeleteSettingsValue(m_db, "k"));
    EXPECT_EQ(0, Count("Settings"));

    // Here a miss empties the output, unlike GetSettingsValue.
    std::string cached = "old";
    EXPECT_EQ(CoreErrorCodes::kNotFound, S::GetCachedUser(m_db, cached));
    EXPECT_EQ("", cached);
    ASSERT_EQ(0u, S::SetSettingsValue(m_db, "UserUUID", TestUuid(5).GetString()));
    ASSERT_EQ(0u, S::GetCachedUser(m_db, cached));
    EXPECT_EQ(TestUuid(5).GetString(), cached);
}

TEST_F(GOrchidraSqlUsersTest, ThePerUserSettingsStoreWorksForTheLoggedInUser)
{
    const unsigned int server = Server("a.example", 1);
    unsigned int a = 0, b = 0;
    ASSERT_EQ(0u, S::InsertUniqueUser(m_db, "ann", "h", server, TestUuid(1), 0, a));
    ASSERT_EQ(0u, S::InsertUniqueUser(m_db, "bob", "h", server, TestUuid(2), 0, b));
    GSqliteResultset rs;
    // All three calls need a logged-in user and report kNotFound without one; the count shows that
    // the write left no row.
    EXPECT_EQ(CoreErrorCodes::kNotFound, S::SetUserSettingValue(m_db, "k", "v"));
    EXPECT_EQ(CoreErrorCodes::kNotFound, S::GetUserSettingValue(m_db, "k", rs));
    EXPECT_EQ(CoreErrorCodes::kNotFound, S::DeleteUserSettingsForCurrentUser(m_db));
    EXPECT_EQ(0, Count("UserSettings"));

    Login(b, server);
    // The same key for both users, so that the writes and deletes for ann can be seen to leave
    // bob's value alone.
    ASSERT_EQ(0u, S::SetUserSettingValue(m_db, "k", "bob's"));
    Logout();
    Login(a, server);
    ASSERT_EQ(0u, S::SetUserSettingValue(m_db, "k", "it's 50%"));
    // A string literal converts to bool more readily than to std::string in overload resolution,
    // so this checks that the literal is stored as text, not as 1 as the bool below is.
    ASSERT_EQ(0u, S::SetUserSettingValue(m_db, "t", "text"));
    ASSERT_EQ(0u, S::SetUserSettingValue(m_db, "b", true));
    // UINT_MAX and -5 cover the unsigned and signed ranges: 4294967295 must not turn into -1, nor
    // -5 into a large positive number.
    ASSERT_EQ(0u, S::SetUserSettingValue(m_db, "u", UINT_MAX));
    ASSERT_EQ(0u, S::SetUserSettingValue(m_db, "s", -5));
    EXPECT_EQ((TestRows{{"b", "1"}, {"k", "it's 50%"}, {"s", "-5"}, {"t", "text"}, {"u", "4294967295"}}),
              Rows("SELECT key, value FROM UserSettings WHERE UserSettings_id = " + std::to_string(a) +
                   " ORDER BY key"));
    ASSERT_EQ(0u, S::GetUserSettingValue(m_db, "k", rs));
    std::string value;
    ASSERT_EQ(0u, rs.GetValue(0, "value", value));
    EXPECT_EQ("it's 50%", value);
    EXPECT_EQ(CoreErrorCodes::kInvalidParam, S::SetUserSettingValue(m_db, "", "v"));

    ASSERT_EQ(0u, S::DeleteUserSetting(m_db, "k"));
    EXPECT_EQ(1, Count("UserSettings WHERE key = 'k'")) << "bob's value of the key stays";
    // ann still has b, s, t and u; they go, and bob's k is the one row left.
    ASSERT_EQ(0u, S::DeleteUserSettingsForCurrentUser(m_db));
    EXPECT_EQ((TestRows{{std::to_string(b), "k"}}), Rows("SELECT UserSettings_id, key FROM UserSettings"));
}

TEST_F(GOrchidraSqlUsersTest, TheCachedCloudSessionIsReplacedWhole)
{
    std::string text = "old";
    EXPECT_EQ(CoreErrorCodes::kNotFound, S::GetTressoryServerSessionInfo(m_db, text));
    EXPECT_EQ("", text);
    ASSERT_EQ(0u, S::SetTressoryServerSessionInfo(m_db, "first"));
    ASSERT_EQ(0u, S::SetTressoryServerSessionInfo(m_db, "it's 50%"));
    EXPECT_EQ(1, Count("TressoryServerSession"));
    ASSERT_EQ(0u, S::GetTressoryServerSessionInfo(m_db, text));
    EXPECT_EQ("it's 50%", text);

    // ABORT undoes just the failing statement. If the old row is removed by a separate statement
    // first, it comes back only when both run in one transaction, so a change to the replacement
    // must keep them together.
    Exec("CREATE TRIGGER refuse BEFORE INSERT ON TressoryServerSession BEGIN SELECT RAISE(ABORT, 'no'); END;");
    EXPECT_NE(0u, S::SetTressoryServerSessionInfo(m_db, "third"));
    ASSERT_EQ(0u, S::GetTressoryServerSessionInfo(m_db, text));
    EXPECT_EQ("it's 50%", text) << "a failed replacement keeps the stored text";
    ASSERT_EQ(0u, S::DeleteTressoryServerSessionInfo(m_db));
    ASSERT_EQ(0u, S::DeleteTressoryServerSessionInfo(m_db));
    EXPECT_EQ(0, Count("TressoryServerSession"));
}
