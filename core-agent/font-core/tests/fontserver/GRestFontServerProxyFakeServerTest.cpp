// The client's core against the fake font server over TLS: the probe, the
// forced logout, and what the server's log shows of the session calls.

#include "FcFontServerTestSupport.h"
#include "GTressoryServerFacade.h"

namespace
{
class GRestFontServerProxyFakeServerTest : public FcFakeFontServerTest
{
};
}  // namespace

TEST_F(GRestFontServerProxyFakeServerTest, TheProbeReachesTheServiceOverVerifiedTLS)
{
    mProxy->SetIsOnline(false);
    EXPECT_TRUE(mProxy->TestConnection());
    EXPECT_EQ((std::vector<bool>{true}), mProxy->Posted());
    ASSERT_EQ(1u, mServer->GetRequests().size());
    EXPECT_EQ("GET", mServer->GetRequests()[0].method);

    // Without the server's certificate the transport refuses the host.
    GHTTP::SSettings settings = GHTTP::GetSettings();
    settings.extraCAFile.clear();
    GHTTP::SetSettings(settings);
    EXPECT_FALSE(mProxy->TestConnection());
    EXPECT_EQ(1u, mServer->GetRequests().size());
}

TEST_F(GRestFontServerProxyFakeServerTest, ForcedLogoutSendsThePasswordAndMapsItsStatus)
{
    ASSERT_EQ(0u, mProxy->ForceLogout(mSession->user, "pa55word"));
    std::vector<SFakeServerRequest> requests = mServer->GetRequests();
    ASSERT_EQ(1u, requests.size());
    EXPECT_EQ("DELETE", requests[0].method);
    EXPECT_EQ("sessions", requests[0].GetRelativePath());
    EXPECT_EQ(mSession->user, requests[0].GetHeader("com-corvanta-username"));
    EXPECT_EQ(GFakeFontServer::kRedacted, requests[0].GetHeader("com-corvanta-password"));
    EXPECT_EQ(GOrchidraConfig::GetProductID(), requests[0].GetHeader("com-corvanta-productid"));
    EXPECT_FALSE(requests[0].HasHeader("com-corvanta-sessionid"));
    EXPECT_FALSE(requests[0].HasHeader("com-corvanta-machineid"));
    EXPECT_TRUE(mServer->GetLiveSessionIDs().empty());

    const struct
    {
        int status;
        TUInt32 code;
    } cases[] = {{400, GTressorySessionManager::kUnknownError},
                 {401, GTressorySessionManager::kSignInFailed},
                 {404, GTressorySessionManager::kInternalServerError},
                 {500, GTressorySessionManager::kInternalServerError}};
    for (const auto& c : cases)
    {
        mServer->ClearFaults();
        SFakeServerFault fault;
        fault.method = "DELETE";
        fault.path = "sessions";
        fault.status = c.status;
        mServer->InjectFault(fault);
        EXPECT_EQ(c.code, mProxy->ForceLogout(mSession->user, "pa55word")) << c.status;
    }
}

TEST_F(GRestFontServerProxyFakeServerTest, LoginRefreshAndLogoutOfOneSession)
{
    std::string response;
    ASSERT_EQ(0u, mProxy->GetServerSession(mSession->user, "pa55word", GOrchidraConfig::GetAuthServiceURL(),
                                           response));
    EXPECT_NE(std::string::npos, response.find("session_id"));
    EXPECT_EQ(GTressorySessionManager::kSignInFailed,
              mProxy->GetServerSession(mSession->user, "wrong", GOrchidraConfig::GetAuthServiceURL(), response));
    const std::string link = mServer->GetBaseURL() + "sessions/" + mSession->session;
    EXPECT_EQ(0u, mProxy->GetServerSession(mSession->user, "", link, response));
    EXPECT_EQ(0u, mProxy->Logout(mServer->GetBaseURL() + "sessions/" + mSession->cachedSession));
    // A session the server no longer knows counts as ended.
    EXPECT_EQ(0u, mProxy->Logout(mServer->GetBaseURL() + "sessions/" + mSession->cachedSession));
    EXPECT_EQ((std::vector<std::string>{"POST sessions", "POST sessions", "GET sessions/" + mSession->session,
                                        "DELETE sessions/" + mSession->cachedSession,
                                        "DELETE sessions/" + mSession->cachedSession}),
              Log());
    EXPECT_TRUE(mProxy->Posted().empty());
}
