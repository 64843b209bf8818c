// The client's core: online state and its notifications, request headers,
// the raw verbs and the session calls, against a loopback server.

#include <thread>

#include "FcFontServerTestSupport.h"
#include "FmTestHttpServer.h"
#include "GFontServerConstants.h"
#include "GLogCapture.h"
#include "GTressoryServerFacade.h"

namespace
{
class GRestFontServerProxyTest : public FcFontServerTest
{
protected:
    // Answers every request with the status of mStatus.
    FmTestHttpServer mServer{[this](const FmTestHttpRequest&) {
        FmTestHttpResponse response;
        response.status = mStatus.load();
        response.body = "{\"session\":\"answer\"}";
        return response;
    }};
    std::atomic<int> mStatus{200};
};
}  // namespace

TEST_F(GRestFontServerProxyTest, OnlineStatePostsOneNotificationPerChange)
{
    EXPECT_TRUE(mProxy->IsOnline());
    EXPECT_EQ(0u, mProxy->HandleOnline());
    EXPECT_TRUE(mProxy->Posted().empty());
    EXPECT_EQ(0u, mProxy->HandleOffline());
    EXPECT_EQ(0u, mProxy->HandleOffline());
    EXPECT_FALSE(mProxy->IsOnline());
    EXPECT_EQ(0u, mProxy->HandleOnline());
    EXPECT_EQ(0u, mProxy->HandleOnline());
    EXPECT_EQ((std::vector<bool>{false, true}), mProxy->Posted());
}

TEST_F(GRestFontServerProxyTest, ThreadsSeeingTheSameChangePostItOnce)
{
    for (int round = 0; round < 20; ++round)
    {
        const bool goOnline = round % 2 == 1;
        std::vector<std::thread> threads;
        for (int i = 0; i < 8; ++i)
            threads.emplace_back([&] { goOnline ? mProxy->HandleOnline() : mProxy->HandleOffline(); });
        for (std::thread& thread : threads)
            thread.join();
        ASSERT_EQ(static_cast<size_t>(round + 1), mProxy->Posted().size()) << round;
        EXPECT_EQ(goOnline, mProxy->Posted().back());
    }
}

TEST_F(GRestFontServerProxyTest, RawVerbsGoOfflineOnlyWhenTheHostCannotBeReached)
{
    TByteVector body;
    TByteVector response;
    TUInt32 status = 0;
    mStatus = 500;
    EXPECT_EQ(0u, mProxy->HttpGet(mServer.Url("/x"), response, status, {}));
    EXPECT_EQ(500u, status);
    EXPECT_TRUE(mProxy->IsOnline());
    EXPECT_TRUE(mProxy->Posted().empty());

    const std::string closed = mClosed.Url("http", "/x");
    EXPECT_EQ(GFontServerProxy::kFailedToConnect, mProxy->HttpPost(closed, body, response, status, {}));
    EXPECT_EQ(GFontServerProxy::kFailedToConnect, mProxy->HttpDelete(closed, status, {}));
    EXPECT_FALSE(mProxy->IsOnline());
    EXPECT_EQ((std::vector<bool>{false}), mProxy->Posted());

    mStatus = 404;
    EXPECT_EQ(0u, mProxy->HttpDelete(mServer.Url("/x"), status, {}));
    EXPECT_EQ(404u, status);
    EXPECT_EQ((std::vector<bool>{false, true}), mProxy->Posted());
}

TEST_F(GRestFontServerProxyTest, TestConnectionProbesTheConfiguredService)
{
    EXPECT_FALSE(mProxy->TestConnection());
    EXPECT_FALSE(mProxy->IsOnline());
    EXPECT_EQ((std::vector<bool>{false}), mProxy->Posted());
}

TEST_F(GRestFontServerProxyTest, AuthHeadersAreExactlyTheFourOrNothing)
{
    THTTPHeaders headers{{"Accept", "application/json"}, {"If-None-Match", "\"e1\""}};
    ASSERT_EQ(0u, mProxy->GetAuthHeaders(headers, false));
    std::string machineID;
    ASSERT_EQ(0u, mProxy->GetMachineID(machineID));
    const THTTPHeaders expected{{"com-corvanta-username", "alice@example.com"},
                                {"com-corvanta-sessionid", "S3SS10N-CURRENT"},
                                {"com-corvanta-machineid", machineID},
                                {"com-corvanta-productid", GOrchidraConfig::GetProductID()}};
    EXPECT_EQ(expected, headers);
    ASSERT_EQ(0u, mProxy->GetAuthHeaders(headers, true));
    EXPECT_EQ("S3SS10N-CACHED", headers["com-corvanta-sessionid"]);

    mSession->user.clear();
    THTTPHeaders kept{{"Accept", "application/json"}};
    EXPECT_EQ(GOrchidraServerFacade::kNotLoggedIn, mProxy->GetAuthHeaders(kept, false));
    EXPECT_EQ((THTTPHeaders{{"Accept", "application/json"}}), kept);
}

TEST_F(GRestFontServerProxyTest, LoginPostsThePasswordAndRefreshGetsWithout)
{
    std::string response;
    ASSERT_EQ(0u, mProxy->GetServerSession("bob", "pa55word", mServer.Url("/api/sessions"), response));
    EXPECT_EQ("{\"session\":\"answer\"}", response);
    ASSERT_EQ(0u, mProxy->GetServerSession("bob", "", mServer.Url("/api/sessions/7"), response));
    const std::vector<FmTestHttpRequest> requests = mServer.Requests();
    ASSERT_EQ(2u, requests.size());
    EXPECT_EQ("POST", requests[0].method);
    EXPECT_EQ("/api/sessions", requests[0].target);
    EXPECT_EQ("pa55word", requests[0].headers.at("com-corvanta-password"));
    EXPECT_EQ("bob", requests[0].headers.at("com-corvanta-username"));
    EXPECT_EQ(GOrchidraConfig::GetProductID(), requests[0].headers.at("com-corvanta-productid"));
    EXPECT_EQ(1u, requests[0].headers.count("com-corvanta-machineid"));
    EXPECT_EQ(0u, requests[0].headers.count("com-corvanta-sessionid"));
    EXPECT_TRUE(requests[0].body.empty());
    EXPECT_EQ("GET", requests[1].method);
    EXPECT_EQ(0u, requests[1].headers.count("com-corvanta-password"));

    EXPECT_EQ(CoreErrorCodes::kError, mProxy->GetServerSession("bob", "pa55word", "", response));
    EXPECT_EQ(2u, mServer.Requests().size());
}

TEST_F(GRestFontServerProxyTest, SessionCallsMapTheirStatuses)
{
    const struct
    {
        int status;
        TUInt32 login;
        TUInt32 logout;
    } cases[] = {
        {200, 0, 0},
        {400, GTressorySessionManager::kSessionExpired, GTressorySessionManager::kUnknownError},
        {401, GTressorySessionManager::kSignInFailed, GTressorySessionManager::kInternalServerError},
        {404, GTressorySessionManager::kSessionExpired, 0},
        {410, GTressoryServerFacade::kIncompatibleClient, GTressorySessionManager::kInternalServerError},
        {500, GTressorySessionManager::kInternalServerError, GTressorySessionManager::kInternalServerError},
        {503, GTressorySessionManager::kServiceUnavailable, GTressorySessionManager::kInternalServerError},
        {302, GTressorySessionManager::kInternalServerError, GTressorySessionManager::kInternalServerError},
    };
    for (const auto& c : cases)
    {
        mStatus = c.status;
        std::string response;
        EXPECT_EQ(c.login, mProxy->GetServerSession("bob", "pw", mServer.Url("/api/sessions"), response)) << c.status;
        EXPECT_EQ(c.logout, mProxy->Logout(mServer.Url("/api/sessions/7"))) << c.status;
    }
    std::string response;
    EXPECT_EQ(GTressorySessionManager::kConnectionFailed,
              mProxy->GetServerSession("bob", "pw", mClosed.Url("http", "/api/sessions"), response));
    EXPECT_EQ(GTressorySessionManager::kConnectionFailed, mProxy->Logout(mClosed.Url("http", "/s/1")));
    // The forced logout goes to the configured service, here unreachable.
    EXPECT_EQ(GFontServerProxy::kFailedToConnect, mProxy->ForceLogout("bob", "pw"));
}

TEST_F(GRestFontServerProxyTest, LogoutSendsTheCachedSessionAndNeedsALogin)
{
    ASSERT_EQ(0u, mProxy->Logout(mServer.Url("/api/sessions/7")));
    std::vector<FmTestHttpRequest> requests = mServer.Requests();
    ASSERT_EQ(1u, requests.size());
    EXPECT_EQ("DELETE", requests[0].method);
    EXPECT_EQ("S3SS10N-CACHED", requests[0].headers.at("com-corvanta-sessionid"));
    EXPECT_EQ(0u, requests[0].headers.count("com-corvanta-password"));

    mSession->user.clear();
    EXPECT_EQ(GOrchidraServerFacade::kNotLoggedIn, mProxy->Logout(mServer.Url("/api/sessions/7")));
    EXPECT_EQ(1u, mServer.Requests().size());
}

TEST_F(GRestFontServerProxyTest, PasswordsAndSessionIDsNeverReachTheLog)
{
    GSharedLogCapture capture(GLogger::kLoggingLevel_Debug);
    std::string response;
    for (int status : {200, 401, 500})
    {
        mStatus = status;
        (void)mProxy->GetServerSession("bob", "pa55word", mServer.Url("/api/sessions"), response);
        (void)mProxy->Logout(mServer.Url("/api/sessions/7"));
    }
    (void)mProxy->GetServerSession("bob", "pa55word", mClosed.Url("http", "/api/sessions"), response);
    (void)mProxy->ForceLogout("bob", "pa55word");
    const std::string all = capture.All();
    EXPECT_FALSE(all.empty());
    EXPECT_EQ(std::string::npos, all.find("pa55word"));
    EXPECT_EQ(std::string::npos, all.find("S3SS10N"));
}
