/*
 * Checks the account side of the font SDK facade: the session record read from JSON, the
 * translation of error codes, the login message, and the requests that go to the agent. Tests
 * built on the fixture script a reply on mAgent under an action name, call one facade method, then
 * compare the returned code, the output arguments and often the message the agent received. The
 * other tests use no agent; the last of them initialises the SDK and reads the user name from its
 * settings table. Outputs are seeded with stale values before a call, so that a value left
 * untouched can be told from one that was reset.
 */
#include "GTressoryServerFacade.h"

#include "../link/AgentLinkTestSupport.h"

#include <boost/make_shared.hpp>

#include "CoreErrorCodes.h"
#include "GFontServerConstants.h"
#include "GKVMessage_Login.h"
#include "GLogCapture.h"
#include "GOrchidraFacade.h"
#include "GOrchidraSdk.h"
#include "GOrchidraServerFacade.h"
#include "GOrchidraSettingsTableDefs.h"
#include "GOrchidraSql.h"
#include "GSqliteDatabaseConnMgr.h"
#include "GTressoryLoginSession.h"

namespace
{
// Puts the result code in the tree to which a test then adds its payload, so a failing code and
// data can travel in the same reply, as the login test needs.
GKVTree ReplyData(TUInt32 code)
{
    GKVTree data;
    data.SetValueForKey(GValue(code), "TModuleErrorCode");
    return data;
}

// The "extra" array stands for a key the record does not know: a parser that refused unknown keys
// would fail the first test.
const char* const kFullSession =
    "{\"username\":\"ada\",\"userUUID\":\"5E1D\",\"sessionID\":\"s-1\",\"sessionLink\":\"https://x/s/1\","
    "\"expirationDate\":\"2026-12-19T10:00:00Z\",\"refreshDate\":\"2026-12-19T09:00:00Z\","
    "\"refreshRetryMinutes\":5,\"syncIntervalSeconds\":60,\"extra\":[1,2]}";

class CloudFacadeTest : public AgentLinkTest
{
protected:
    void SetUp() override
    {
        // The base class goes first, so that the agent's end of the link is up before the facade
        // is created.
        AgentLinkTest::SetUp();
        ASSERT_EQ(0u, GOrchidraFacade::CreateInstance(mFacade));
        ASSERT_EQ(0u, mFacade->GetTressoryServerFacade(mCloud));
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse. A test that deletes mFacade itself must put a new instance in
        // its place, because this call has to succeed.
        EXPECT_EQ(0u, GOrchidraFacade::DeleteInstance(mFacade));
        AgentLinkTest::TearDown();
    }

    boost::shared_ptr<GOrchidraFacade> mFacade;
    boost::shared_ptr<GTressoryServerFacade> mCloud;
};
}  // namespace

TEST(GTressoryLoginSessionTest, FromJSONFillsTheFieldsInOrderAndStopsAtTheFirstBadOne)
{
    GTressoryLoginSession full;
    ASSERT_EQ(0u, full.FromJSON(kFullSession));
    EXPECT_EQ("ada", full.GetUsername());
    EXPECT_EQ("5E1D", full.GetUserUUID());
    EXPECT_EQ("https://x/s/1", full.GetSessionLink());
    // The input has no fraction of a second and the output ends in .000, so the date was parsed
    // and formatted anew, not kept as text.
    EXPECT_EQ("2026-12-19T10:00:00.000Z", full.GetSessionExpirationDate().GetAsISO8601String(true));
    EXPECT_EQ(5u, full.GetRefreshRetryMinutes());
    EXPECT_EQ(60u, full.GetSyncIntervalSeconds());

    GTressoryLoginSession again;
    ASSERT_EQ(0u, again.FromJSON(kFullSession));
    EXPECT_TRUE(again == full);
    // Changing one field must be enough to break equality; this shows that the session ID takes
    // part in the comparison.
    again.SetSessionID("s-2");
    EXPECT_FALSE(again == full);

    // Unparsable text gives kInvalidParam, a value of the wrong type kError and a missing required
    // key kNotFound. Fields are stored as they are read, so a failure keeps the earlier ones: in
    // the fifth row "u" and "n" are already in the record when a later key is found missing. In
    // the last row both a bad userUUID and a missing sessionID could fail; kError shows that
    // userUUID is read first.
    struct SCase
    {
        const char* json;
        TUInt32 code;
        const char* username;  // what the record holds afterwards
        const char* sessionID;
    } cases[] = {
        {"not json", CoreErrorCodes::kInvalidParam, "old", "old-s"},
        {"[]", CoreErrorCodes::kError, "old", "old-s"},
        {"{}", CoreErrorCodes::kNotFound, "old", "old-s"},
        {"{\"username\":7}", CoreErrorCodes::kError, "old", "old-s"},
        {"{\"username\":\"u\",\"sessionID\":\"n\"}", CoreErrorCodes::kNotFound, "u", "n"},
        {"{\"username\":\"u\",\"userUUID\":3}", CoreErrorCodes::kError, "u", "old-s"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.json);
        GTressoryLoginSession session;
        session.SetUsername("old");
        session.SetSessionID("old-s");
        // No row gets as far as the interval or the dates, so 900 and the empty expiration date
        // must survive each of them.
        session.SetSyncIntervalSeconds(900);
        EXPECT_EQ(c.code, session.FromJSON(c.json));
        EXPECT_EQ(c.username, session.GetUsername());
        EXPECT_EQ(c.sessionID, session.GetSessionID());
        EXPECT_EQ(900u, session.GetSyncIntervalSeconds());
        EXPECT_TRUE(session.GetSessionExpirationDate().IsEmpty());
    }
}

TEST(GTressoryLoginSessionTest, OptionalKeysNumbersAndDates)
{
    // No UUID empties it; no interval keeps it; -1 keeps its bit pattern; a
    // word for a date is no failure but an empty date.
    GTressoryLoginSession session;
    session.SetUserUUID("stale");
    session.SetSyncIntervalSeconds(900);
    ASSERT_EQ(0u, session.FromJSON("{\"username\":\"a\",\"sessionID\":\"s\",\"sessionLink\":\"l\","
                                   "\"expirationDate\":\"soon\",\"refreshDate\":\"2026-01-02T03:04:05Z\","
                                   "\"refreshRetryMinutes\":-1}"));
    EXPECT_EQ("", session.GetUserUUID());
    EXPECT_EQ(900u, session.GetSyncIntervalSeconds());
    // The -1 widens to 64 bits as 2^64 - 1. A negative number is therefore not refused, and a
    // caller has to expect a huge count of minutes.
    EXPECT_EQ(18446744073709551615ull, session.GetRefreshRetryMinutes());
    EXPECT_TRUE(session.GetSessionExpirationDate().IsEmpty());
    EXPECT_FALSE(session.GetSessionRefreshDate().IsEmpty());

    // The unreadable dates "x" and "y" pass because they are strings, the expected type; what
    // fails is the retry count, a quoted "5" where a number is needed.
    EXPECT_EQ(CoreErrorCodes::kError,
              session.FromJSON("{\"username\":\"a\",\"sessionID\":\"s\",\"sessionLink\":\"l\",\"expirationDate\":\"x\","
                               "\"refreshDate\":\"y\",\"refreshRetryMinutes\":\"5\"}"));
    // The failed parse has left values in the record, so Clear has something to remove here.
    session.Clear();
    EXPECT_TRUE(session == GTressoryLoginSession());
}

TEST(GTressoryServerFacadeTest, TranslatesOnlyTheSessionManagersCodes)
{
    // Under the top bytes 0x01, 0x07, 0x0B and 0x0C the low part 0x4019 becomes 0x200F and the top
    // byte stays. Under 0x0D and 0x09 the same low part passes unchanged, so the choice depends on
    // the whole code.
    const std::pair<TUInt32, TUInt32> cases[] = {
        {0u, 0u},
        {0x01004019u, 0x0100200Fu},
        {0x07004019u, 0x0700200Fu},
        {0x0C004019u, 0x0C00200Fu},
        {0x0B004019u, 0x0B00200Fu},
        {0x0D004019u, 0x0D004019u},  // the user mismatch has no counterpart
        {0x09004019u, 0x09004019u},
        {0x0300100Eu, 0x0300100Eu},  // a link failure
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.second, GTressoryServerFacade::TranslateError(c.first)) << std::hex << c.first;
    EXPECT_EQ(0x0700200Fu, GTressoryServerFacade::kSessionExpired);
    // This value is what 0x0D004019 would become if it were translated like its neighbours; a user
    // mismatch would then be reported as an incompatible client.
    EXPECT_EQ(0x0D00200Fu, GTressoryServerFacade::kIncompatibleClient);
}

TEST(GTressoryServerFacadeTest, LoginMessageCarriesOnlyWhatItWasGiven)
{
    GKVMessage_Login full("fonts.example.com", 8080, "ada", "pw", true);
    unsigned int port = 0;
    EXPECT_EQ(0u, full.GetMessageDataValue("PortNumber", port));
    EXPECT_EQ(8080u, port);
    std::string text;
    EXPECT_EQ(0u, full.GetMessageDataValue("UserId", text));
    EXPECT_EQ("ada", text);
    bool autoLogin = false;
    EXPECT_EQ(0u, full.GetMessageDataValue("AutoLoginNextTime", autoLogin));
    EXPECT_TRUE(autoLogin);

    GKVMessage_Login bare("fonts.example.com", 443);
    EXPECT_EQ("login", bare.GetMessageAction());
    EXPECT_EQ(0u, bare.GetMessageDataValue("ServerAddress", text));
    // A value that was not given must be absent, not empty or false, so that the receiver can tell
    // the two apart.
    EXPECT_NE(0u, bare.GetMessageDataValue("UserId", text));
    EXPECT_NE(0u, bare.GetMessageDataValue("Password", text));
    EXPECT_NE(0u, bare.GetMessageDataValue("AutoLoginNextTime", autoLogin));
    EXPECT_EQ("com-corvanta-sessionid", GFontServerConstants::GetSessionIDHeader());
}

TEST_F(CloudFacadeTest, LoginSendsTheAccountAndReadsBothUsersAlsoOnFailure)
{
    // The capture starts before the login and at debug level, so the password check below also
    // covers the more detailed lines.
    GSharedLogCapture log(GLogger::kLoggingLevel_Debug);
    GKVTree mismatch = ReplyData(0x0D004019u);
    mismatch.SetValueForKey(GValue("cached-uuid"), "storedUUID");
    mismatch.SetValueForKey(GValue("account-uuid"), "serverUUID");
    mAgent.ReplyWithData("TressoryLogin", mismatch);
    std::string stored, server;
    EXPECT_EQ(0x0D004019u, mCloud->LoginTressory("ada", "s3cr3t-pw", stored, server));
    EXPECT_EQ("cached-uuid", stored);
    EXPECT_EQ("account-uuid", server);

    const std::vector<GKVMessage> sent = mAgent.GetReceivedWithAction("TressoryLogin");
    ASSERT_EQ(1u, sent.size());
    std::string user, password;
    EXPECT_EQ(0u, sent[0].GetMessageDataValue("Username", user));
    EXPECT_EQ(0u, sent[0].GetMessageDataValue("Password", password));
    EXPECT_EQ("ada", user);
    EXPECT_EQ("s3cr3t-pw", password);
    EXPECT_EQ(0u, log.CountContaining("s3cr3t-pw"));

    // A second failure code shows that the two users are read for more than the mismatch. The
    // strings still hold the first reply's values, so "a" and "b" can come from this reply alone.
    GKVTree signIn = ReplyData(0x03004019u);
    signIn.SetValueForKey(GValue("a"), "storedUUID");
    signIn.SetValueForKey(GValue("b"), "serverUUID");
    mAgent.ReplyWithData("TressoryLogin", signIn);
    EXPECT_EQ(GTressoryServerFacade::kSignInFailed, mCloud->LoginTressory("ada", "pw", stored, server));
    EXPECT_EQ("a", stored);
    EXPECT_EQ("b", server);
}

TEST_F(CloudFacadeTest, RequestsPresetTheirOutputsAndReadOnlyOnSuccess)
{
    GTressoryServerFacade::ELoginState state = GTressoryServerFacade::kLoginState_loggedIn;
    // The state travels as a number, and 1 must read as logged in; renumbering the enum would
    // change the meaning of the message.
    GKVTree loggedIn = ReplyData(0);
    loggedIn.SetValueForKey(GValue(1), "LoginState");
    mAgent.ReplyWithData("TressoryGetLoginState", loggedIn);
    EXPECT_EQ(0u, mCloud->GetLoginState(state));
    EXPECT_EQ(GTressoryServerFacade::kLoginState_loggedIn, state);

    std::string name = "someone";
    mAgent.ReplyWithCode("TressoryGetLoggedInUsername", GOrchidraServerFacade::kNotLoggedIn);
    {
        // A session without an account is no error in the log.
        GSharedLogCapture capture(GLogger::kLoggingLevel_Warning);
        EXPECT_EQ(GOrchidraServerFacade::kNotLoggedIn, mCloud->GetLoggedInUserName(name));
        // Looks for the error's name instead of demanding an empty log, so unrelated warnings do
        // not fail the test.
        for (const std::string& line : capture.Lines())
            EXPECT_EQ(std::string::npos, line.find("kNotLoggedIn")) << line;
    }
    EXPECT_EQ("", name);

    bool online = true;
    mAgent.ReplyWithCode("TressoryIsOnline", CoreErrorCodes::kError);
    EXPECT_EQ(CoreErrorCodes::kError, mCloud->IsOnline(online));
    EXPECT_FALSE(online);

    // Permissions behave differently from the name and the online flag: a failed request leaves
    // the caller's values as they were. A caller must check the code before relying on them.
    SWorkgroupPermissions permissions;
    permissions.isReadOnly = permissions.canCollect = true;
    mAgent.ReplyWithCode("GetLibraryPermissions", CoreErrorCodes::kError);
    EXPECT_EQ(CoreErrorCodes::kError, mCloud->GetWorkgroupPermissions(7, permissions));
    EXPECT_TRUE(permissions.isReadOnly && permissions.canCollect);
    GKVTree rights = ReplyData(0);
    rights.SetValueForKey(GValue(false), "LibraryPermission_IsReadOnly");
    rights.SetValueForKey(GValue(true), "LibraryPermission_CanCollect");
    mAgent.ReplyWithData("GetLibraryPermissions", rights);
    EXPECT_EQ(0u, mCloud->GetWorkgroupPermissions(7, permissions));
    EXPECT_FALSE(permissions.isReadOnly);
    EXPECT_TRUE(permissions.canCollect);
    unsigned int library = 0;
    // Two requests went out under this action, the failed one and this one, so the last is
    // examined.
    EXPECT_EQ(0u, mAgent.GetReceivedWithAction("GetLibraryPermissions").back().GetMessageDataValue("WorkgroupID", library));
    EXPECT_EQ(7u, library);

    // A task returns once sent, whatever becomes of it.
    mAgent.Hold("ShareLibrary");
    // The agent holds the request unanswered, so a call that waited for the outcome could not
    // return 0 here. An empty proxy pointer is accepted.
    EXPECT_EQ(0u, mCloud->ShareWorkgroup(3, GTaskProxy::TProxyPtr()));
    EXPECT_TRUE(mAgent.WaitForHeld("ShareLibrary", 1, 5000));
    mAgent.Hold("replicateFontsFromTressoryServer");
    EXPECT_EQ(0u, mCloud->ReplicateFonts(GTaskProxy::TProxyPtr(), true));
    // The send may return before the agent has the message, hence the bounded wait; TakeHeld then
    // has a message to take.
    ASSERT_TRUE(mAgent.WaitForHeld("replicateFontsFromTressoryServer", 1, 5000));
    GKVMessage replicate;
    ASSERT_TRUE(mAgent.TakeHeld("replicateFontsFromTressoryServer", replicate));
    bool userInitiated = false;
    EXPECT_EQ(0u, replicate.GetMessageDataValue("IsUserInitiated", userInitiated));
    EXPECT_TRUE(userInitiated);
}

TEST_F(CloudFacadeTest, WithoutTheAgentTheStateReadsNotLoggedIn)
{
    // A facade made while no agent runs, as a client started before it.
    EXPECT_EQ(0u, GOrchidraFacade::DeleteInstance(mFacade));
    mAgent.Stop();
    // Creating the facade must succeed without an agent; the failure appears with the first
    // request. This instance is also the one TearDown deletes.
    ASSERT_EQ(0u, GOrchidraFacade::CreateInstance(mFacade));
    ASSERT_EQ(0u, mFacade->GetTressoryServerFacade(mCloud));
    GTressoryServerFacade::ELoginState state = GTressoryServerFacade::kLoginState_loggedIn;
    EXPECT_NE(0u, mCloud->GetLoginState(state));
    EXPECT_EQ(GTressoryServerFacade::kLoginState_notLoggedIn, state);
}

TEST(GTressoryServerFacadeTest, CachedUserComesFromTheDatabase)
{
    ASSERT_EQ(0u, GOrchidraSdk::Initialize(GOrchidraConfig::eStandalone, GOrchidraSdk::kDatabaseUpgrade_None, true,
                                           GOrchidraSdk::kSDKHostType_Generic, 0));
    // Created after Initialize, so start-up messages are not counted. An absent user is an
    // ordinary answer and must log nothing.
    GSharedLogCapture log;
    std::string name = "stale";
    EXPECT_EQ(CoreErrorCodes::kNotFound, GTressoryServerFacade::GetCachedLoggedInUser(name));
    EXPECT_EQ("", name);
    EXPECT_EQ(0u, log.Lines().size());

    GOrchidraSql::TDatabasePtr db;
    ASSERT_EQ(0u, GSqliteDatabaseConnMgr::GetSharedInstance().GetDatabaseConnection(db, true, false));
    // The facade is not told of this write. The same call that gave kNotFound must now give "ada",
    // so it has to look at the table each time. The first half of the test needs a database
    // without this key.
    ASSERT_EQ(0u, GOrchidraSql::SetSettingsValue(db, GSettingsTableDef::GetUserNameKey(), "ada"));
    EXPECT_EQ(0u, GTressoryServerFacade::GetCachedLoggedInUser(name));
    EXPECT_EQ("ada", name);
}
