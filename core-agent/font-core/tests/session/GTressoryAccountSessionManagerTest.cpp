// The account's login session against the fake service: who owns the vault,
// what is stored, what the server is asked, and how expiry, refresh and
// logout end or renew the session. The clock is the manager's own seam.

#include <gtest/gtest.h>

#include "CoreErrorCodes.h"
#include "FcSessionTestSupport.h"
#include "GFontServerConstants.h"
#include "GLogCapture.h"
#include "GOrchidraServerFacade.h"

namespace
{
typedef GTressorySessionManager M;

class GTressoryAccountSessionManagerTest : public FcAccountSessionTest
{
};
}  // namespace

TEST_F(GTressoryAccountSessionManagerTest, TheFirstLoginOwnsTheVaultAndStoresOnlyTheEnvelope)
{
    EXPECT_FALSE(LoggedIn());
    ASSERT_EQ(0u, Login(kAnn));
    EXPECT_EQ("", mStoredUUID);
    EXPECT_EQ(mServer->GetAccountUUID(kAnn), mServerUUID);
    EXPECT_EQ(mServer->GetAccountUUID(kAnn), Setting("UserUUID"));
    EXPECT_EQ(kAnn, Setting("UserName"));
    EXPECT_EQ(1, mReplication->registrations.load());
    EXPECT_EQ((std::vector<std::string>{"POST sessions"}), Log());

    // The database holds the envelope, not the session inside it.
    const std::string stored = StoredEnvelope();
    ASSERT_EQ(1u, mServer->GetLiveSessionIDs().size());
    const std::string sessionID = mServer->GetLiveSessionIDs()[0];
    EXPECT_NE(std::string::npos, stored.find("\"data\""));
    EXPECT_EQ(std::string::npos, stored.find(sessionID));

    EXPECT_TRUE(LoggedIn());
    std::string value;
    EXPECT_EQ(0u, mManager->GetLoggedInUserName(value));
    EXPECT_EQ(kAnn, value);
    EXPECT_EQ(0u, mManager->GetSessionID(value, false));
    EXPECT_EQ(sessionID, value);
    TUInt64 interval = 0;
    EXPECT_EQ(0u, mManager->GetSyncIntervalSeconds(interval));
    EXPECT_EQ(900u, interval);

    // The REST client's requests now carry the session.
    THTTPHeaders headers;
    EXPECT_EQ(0u, mProxy->GetAuthHeaders(headers, false));
    EXPECT_EQ(sessionID, headers[GFontServerConstants::GetSessionIDHeader()]);

    // A later login of the owner keeps the owner and registers again.
    ASSERT_EQ(0u, Login(kAnn));
    EXPECT_EQ(mServer->GetAccountUUID(kAnn), mStoredUUID);
    EXPECT_EQ(2, mReplication->registrations.load());
}

TEST_F(GTressoryAccountSessionManagerTest, AnotherAccountThanTheOwnerIsRefusedAndItsSessionDropped)
{
    ASSERT_EQ(0u, Login(kAnn));
    GSharedLogCapture capture;
    EXPECT_EQ(M::kDatabaseSessionMismatch, Login(kBob));
    EXPECT_EQ(mServer->GetAccountUUID(kAnn), mStoredUUID);
    EXPECT_EQ(mServer->GetAccountUUID(kBob), mServerUUID);
    EXPECT_NE(mStoredUUID, mServerUUID);
    EXPECT_EQ(1u, capture.CountContaining("Quorvel UUID Mismatch. Vault UUID: " + mStoredUUID +
                                          " UUID sent from server: " + mServerUUID));
    EXPECT_EQ(mServer->GetAccountUUID(kAnn), Setting("UserUUID"));
    EXPECT_EQ(kAnn, Setting("UserName"));
    EXPECT_EQ("{none}", StoredEnvelope());
    EXPECT_FALSE(LoggedIn());
    EXPECT_EQ(1, mReplication->registrations.load());
}

TEST_F(GTressoryAccountSessionManagerTest, AFailedLoginChangesNothing)
{
    ASSERT_EQ(0u, Login(kAnn));
    const std::string stored = StoredEnvelope();
    FcClosedPort closed;
    const struct
    {
        const char* name;
        SFakeServerFault fault;
        const char* password;
        TUInt32 code;
    } cases[] = {
        {"wrong password", FcFault("", "", EFakeServerFault::kStatus), "wrong", M::kSignInFailed},
        {"service unavailable", FcFault("POST", "sessions", EFakeServerFault::kStatus, 503), kPassword,
         M::kServiceUnavailable},
        {"client too old", FcFault("POST", "sessions", EFakeServerFault::kStatus, 410), kPassword,
         GTressoryServerFacade::kIncompatibleClient},
        {"unexpected status", FcFault("POST", "sessions", EFakeServerFault::kStatus, 500), kPassword,
         M::kInternalServerError},
        {"not an envelope", FcFault("POST", "sessions", EFakeServerFault::kBadJSON, 200), kPassword,
         CoreErrorCodes::kInvalidParam},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        mServer->ClearFaults();
        if (!c.fault.path.empty())
            mServer->InjectFault(c.fault);
        EXPECT_EQ(c.code, Login(kAnn, c.password));
        EXPECT_EQ("", mServerUUID);
        EXPECT_EQ(stored, StoredEnvelope());
        EXPECT_TRUE(LoggedIn());
    }
    mServer->ClearFaults();
    GOrchidraConfig::SetConfigFileSetting(GOrchidraConfig::GetConfigFileKey_CloudURLBase(),
                                          closed.Url("https", "/api/"));
    EXPECT_EQ(M::kConnectionFailed, Login(kAnn));
    EXPECT_EQ(stored, StoredEnvelope());
    EXPECT_EQ(1, mReplication->registrations.load());
}

TEST_F(GTressoryAccountSessionManagerTest, AnExpiredSessionIsLoggedOutEverywhereAndAnnounced)
{
    // The hour counts from the session's minting, inside the login: the clock
    // is read before it, since a login under load can take seconds.
    const TUInt64 beforeLogin = Now();
    ASSERT_EQ(0u, Login(kAnn));
    const std::string sessionID = mServer->GetLiveSessionIDs()[0];
    mManager->clock = beforeLogin + 3599;
    EXPECT_TRUE(LoggedIn());

    mManager->clock = Now() + 3700;
    // The logout's request names the stored session even though it expired.
    std::string value;
    EXPECT_EQ(0u, mManager->GetSessionID(value, true));
    EXPECT_EQ(sessionID, value);
    mServer->ClearRequests();
    bool loggedIn = true;
    const std::vector<TUInt32> reasons =
        FcLogoutReasons([&] { EXPECT_EQ(M::kSessionExpired, mManager->GetIsLoggedIn(loggedIn)); });
    EXPECT_FALSE(loggedIn);
    EXPECT_EQ((std::vector<TUInt32>{M::kSessionExpired}), reasons);
    EXPECT_EQ((std::vector<std::string>{"DELETE sessions/" + sessionID}), Log());
    EXPECT_TRUE(mServer->GetLiveSessionIDs().empty());
    EXPECT_EQ("{none}", StoredEnvelope());
    EXPECT_EQ(GOrchidraServerFacade::kNotLoggedIn, mManager->GetLoggedInUserName(value));
    EXPECT_EQ(GOrchidraServerFacade::kNotLoggedIn, mManager->GetSessionID(value, false));
    // The owner stays for the next login.
    EXPECT_EQ(mServer->GetAccountUUID(kAnn), Setting("UserUUID"));
}

TEST_F(GTressoryAccountSessionManagerTest, ARefreshRenewsTheEnvelopeWithoutRegisteringAgain)
{
    std::string storedUUID, serverUUID;
    EXPECT_EQ(CoreErrorCodes::kError, mManager->RefreshSession());
    EXPECT_TRUE(mServer->GetRequests().empty());

    ASSERT_EQ(0u, Login(kAnn));
    const std::string first = StoredEnvelope();
    const std::string sessionID = mServer->GetLiveSessionIDs()[0];
    mServer->SetSessionTimes({7200, 3600, 9, 600});
    mServer->ClearRequests();
    mProxy->metricsResult = CoreErrorCodes::kError;
    ASSERT_EQ(0u, mManager->RefreshSession());
    EXPECT_EQ((std::vector<std::string>{"GET sessions/" + sessionID}), Log());
    EXPECT_FALSE(mServer->GetRequests()[0].HasHeader("com-corvanta-password"));
    EXPECT_NE(first, StoredEnvelope());
    EXPECT_EQ(1, mReplication->registrations.load());
    EXPECT_EQ(1, mProxy->metrics.load());
    TUInt64 interval = 0;
    EXPECT_EQ(0u, mManager->GetSyncIntervalSeconds(interval));
    EXPECT_EQ(600u, interval);

    // After a restart the stored envelope alone carries the refresh.
    auto restarted = std::make_shared<FcAccountSessionManager>();
    std::string name;
    EXPECT_EQ(GOrchidraServerFacade::kNotLoggedIn, restarted->GetLoggedInUserName(name));
    ASSERT_EQ(0u, restarted->RefreshSession());
    EXPECT_EQ(0u, restarted->GetLoggedInUserName(name));
    EXPECT_EQ(kAnn, name);

    // A retry waits the session's minutes from the manager's clock.
    restarted->clock = 1000000;
    GDateTime retry;
    ASSERT_EQ(0u, restarted->GetSessionRefreshRetryTime(retry));
    EXPECT_EQ(GDateTime(static_cast<TUInt64>(1000000 + 9 * 60)), retry);
}

TEST_F(GTressoryAccountSessionManagerTest, AnEnvelopeOfAnotherMachineIsNoLoginAndStays)
{
    ASSERT_EQ(0u, Login(kAnn));
    const std::string stored = StoredEnvelope();
    auto elsewhere = std::make_shared<FcAccountSessionManager>();
    elsewhere->machineID = "ffffffffffffffffffffffffffffffff";
    bool loggedIn = true;
    EXPECT_EQ(0u, elsewhere->GetIsLoggedIn(loggedIn));
    EXPECT_FALSE(loggedIn);
    EXPECT_EQ(stored, StoredEnvelope());
    GDateTime retry;
    EXPECT_EQ(0u, elsewhere->GetSessionRefreshRetryTime(retry));
    EXPECT_EQ(GDateTime::kEmptyDateTime, retry);
}

TEST_F(GTressoryAccountSessionManagerTest, TheLoginStateIsParsedOnceForTheSameEnvelope)
{
    ASSERT_EQ(0u, Login(kAnn));
    const int afterLogin = mManager->parses.load();
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(LoggedIn());
    EXPECT_EQ(afterLogin + 1, mManager->parses.load());

    // A new envelope, a new product or a new key is parsed again, and the
    // answers follow it.
    ASSERT_EQ(0u, Login(kAnn));
    EXPECT_TRUE(LoggedIn());
    EXPECT_EQ(afterLogin + 3, mManager->parses.load());
    GOrchidraConfig::SetConfigFileSetting("client.product-id", "com.example.other");
    EXPECT_FALSE(LoggedIn());
    GOrchidraConfig::SetConfigFileSetting("client.product-id", "com.corvanta.tressory.v4.r1");
    EXPECT_TRUE(LoggedIn());
    GFakeSessionSigner other;
    GOrchidraConfig::SetConfigFileSetting(SessionVerificationKeySetting(), other.GetVerificationKey());
    EXPECT_FALSE(LoggedIn());
    GOrchidraConfig::SetConfigFileSetting(SessionVerificationKeySetting(), mKey);
    // Expiry is tested on every call, cached or not.
    mManager->clock = Now() + 7200;
    bool loggedIn = true;
    EXPECT_EQ(M::kSessionExpired, mManager->GetIsLoggedIn(loggedIn));
    EXPECT_FALSE(loggedIn);
}

TEST_F(GTressoryAccountSessionManagerTest, LogoutEndsTheLocalSessionEvenWhenTheServerIsAway)
{
    ASSERT_EQ(0u, Login(kAnn));
    ASSERT_TRUE(LoggedIn());
    mServer->InjectFault(FcFault("DELETE", "sessions/*", EFakeServerFault::kDropConnection));
    EXPECT_NE(0u, mManager->Logout());
    EXPECT_EQ("{none}", StoredEnvelope());
    EXPECT_FALSE(LoggedIn());

    // The server still holds the session it was not told of; the next
    // logout reaches it and ends the new one alone.
    const std::vector<std::string> unreached = mServer->GetLiveSessionIDs();
    EXPECT_EQ(1u, unreached.size());
    mServer->ClearFaults();
    ASSERT_EQ(0u, Login(kAnn));
    ASSERT_TRUE(LoggedIn());
    EXPECT_EQ(2u, mServer->GetLiveSessionIDs().size());
    EXPECT_EQ(0u, mManager->Logout());
    EXPECT_EQ(unreached, mServer->GetLiveSessionIDs());
    EXPECT_FALSE(LoggedIn());
    // Forcing ends the account's sessions at the server only.
    ASSERT_EQ(0u, Login(kAnn));
    EXPECT_EQ(M::kSignInFailed, mManager->ForceLogout(kAnn, "wrong"));
    EXPECT_EQ(0u, mManager->ForceLogout(kAnn, kPassword));
    EXPECT_TRUE(mServer->GetLiveSessionIDs().empty());
    EXPECT_NE("{none}", StoredEnvelope());
}
