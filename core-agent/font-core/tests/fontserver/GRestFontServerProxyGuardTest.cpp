// The model-call guard: every status and failure of the REST layer to one
// code, with its online and session effects, through real requests.

#include "FcFontServerTestSupport.h"
#include "FcTestClient.h"
#include "FmTestHttpServer.h"
#include "GAgentNotificationManager.h"
#include "GFontManagerConstants.h"
#include "GLogCapture.h"
#include "GTressoryServerFacade.h"
#include "RestfulMapperJson.h"

namespace
{
class GRestFontServerProxyGuardTest : public FcFontServerTest
{
protected:
    void SetUp() override
    {
        FcFontServerTest::SetUp();
        restful_mapper::Api::set_url(mServer.Url("/api/"));
    }

    // One GET of "libraries" inside the guard; the body is parsed as JSON.
    TUInt32 GetLibraries()
    {
        THTTPHeaders headers;
        THTTPHeaders responseHeaders;
        EXPECT_EQ(0u, mProxy->GetAuthHeaders(headers, false));
        return mProxy->CallModel([&] {
            const std::string body = restful_mapper::Api::get("libraries", headers, responseHeaders);
            restful_mapper::Json::Parser parser;
            parser.load(body);
        });
    }

    FmTestHttpServer mServer{[this](const FmTestHttpRequest&) {
        FmTestHttpResponse response;
        response.status = mStatus.load();
        std::lock_guard<std::mutex> guard(mBodyLock);
        response.body = mBody;
        return response;
    }};
    std::atomic<int> mStatus{200};
    std::mutex mBodyLock;
    std::string mBody = "{\"libraries\":[]}";
};

enum EStart
{
    kStartOnline,
    kStartOffline
};
}  // namespace

TEST_F(GRestFontServerProxyGuardTest, EveryStatusMapsToOneCode)
{
    const TUInt32 kSessionEnded = GTressoryServerFacade::kSessionDeleted;
    const struct
    {
        int status;
        TUInt32 code;
        EStart start;
        bool onlineAfter;
        bool endsSession;
    } cases[] = {
        {200, 0, kStartOffline, true, false},
        {201, 0, kStartOffline, false, false},  // returned at once, as no failure
        {304, GFontServerProxy::kServerDataNotChanged, kStartOffline, true, false},
        {400, GFontServerProxy::kBadRequest, kStartOnline, true, false},
        {401, kSessionEnded, kStartOffline, false, true},
        {403, GFontServerProxy::kForbidden, kStartOnline, true, false},
        {404, CoreErrorCodes::kNotFound, kStartOnline, true, false},
        {410, GTressoryServerFacade::kIncompatibleClient, kStartOnline, true, true},
        {413, GFontServerProxy::kRequestEntityTooLarge, kStartOnline, true, false},
        {500, GFontServerProxy::kServerError, kStartOffline, false, false},
        {502, GFontServerProxy::kFailedToConnect, kStartOnline, false, false},
        {503, GFontServerProxy::kServerUnavailable, kStartOffline, false, false},
        {504, GFontServerProxy::kFailedToConnect, kStartOnline, false, false},
        {202, GFontServerProxy::kUnknownError, kStartOnline, true, false},
        {303, GFontServerProxy::kUnknownError, kStartOnline, true, false},
        {402, GFontServerProxy::kUnknownError, kStartOnline, true, false},
        {405, GFontServerProxy::kUnknownError, kStartOffline, false, false},
        {411, GFontServerProxy::kUnknownError, kStartOnline, true, false},
        {414, GFontServerProxy::kUnknownError, kStartOnline, true, false},
        {501, GFontServerProxy::kUnknownError, kStartOnline, true, false},
        {599, GFontServerProxy::kUnknownError, kStartOnline, true, false},
    };
    EXPECT_NE(kSessionEnded, GTressoryServerFacade::kIncompatibleClient);
    for (const auto& c : cases)
    {
        mSession->user = "alice@example.com";
        const int logoutsBefore = mSession->logouts;
        mProxy->SetIsOnline(c.start == kStartOnline);
        mStatus = c.status;
        EXPECT_EQ(c.code, GetLibraries()) << c.status;
        EXPECT_EQ(c.onlineAfter, mProxy->IsOnline()) << c.status;
        EXPECT_EQ(c.endsSession ? 1 : 0, mSession->logouts - logoutsBefore) << c.status;
    }
}

TEST_F(GRestFontServerProxyGuardTest, UnknownStatusesAndBadBodiesAreLogged)
{
    GSharedLogCapture capture(GLogger::kLoggingLevel_Debug);
    mStatus = 402;
    EXPECT_EQ(GFontServerProxy::kUnknownError, GetLibraries());
    EXPECT_NE(std::string::npos, capture.All().find("Font Metadata request error: 402"));

    mStatus = 200;
    {
        std::lock_guard<std::mutex> guard(mBodyLock);
        mBody = "{\"libraries\": [";
    }
    EXPECT_EQ(GFontServerProxy::kServerError, GetLibraries());
    std::string readerText;
    try
    {
        restful_mapper::Json::Parser parser;
        parser.load("{\"libraries\": [");
    }
    catch (const std::runtime_error& e)
    {
        readerText = e.what();
    }
    ASSERT_FALSE(readerText.empty());
    EXPECT_NE(std::string::npos, capture.All().find("Font Metadata request error: '" + readerText + "'"));

    mStatus = 304;
    EXPECT_EQ(GFontServerProxy::kServerDataNotChanged, GetLibraries());
    EXPECT_NE(std::string::npos, capture.All().find("Server returned 304 - Not Modified"));
}

TEST_F(GRestFontServerProxyGuardTest, ConnectionFailuresGoOfflineOnceAndOtherTransportFaultsDoNot)
{
    restful_mapper::Api::set_url(mClosed.Url("http", "/api/"));
    EXPECT_EQ(GFontServerProxy::kFailedToConnect, GetLibraries());
    EXPECT_EQ(GFontServerProxy::kFailedToConnect, GetLibraries());
    EXPECT_EQ((std::vector<bool>{false}), mProxy->Posted());

    // A scheme the transport refuses: no connection was tried.
    mProxy->SetIsOnline(true);
    restful_mapper::Api::set_url("ftp://127.0.0.1:1/api/");
    EXPECT_EQ(GFontServerProxy::kUnknownError, GetLibraries());
    EXPECT_TRUE(mProxy->IsOnline());

    restful_mapper::Api::set_url(mServer.Url("/api/"));
    mProxy->SetIsOnline(false);
    mProxy->ClearPosted();
    EXPECT_EQ(0u, GetLibraries());
    EXPECT_EQ((std::vector<bool>{true}), mProxy->Posted());
}

TEST_F(GRestFontServerProxyGuardTest, ARefusedSessionIsEndedAndBroadcast)
{
    FcTestClient client;
    const std::string name = GFontManagerConstants::GetNotificationName_TressoryServerLogout();
    ASSERT_EQ(0u, GAgentNotificationManager::GetSharedInstance().RegisterClientForNotification(client.GetName(), name));
    mStatus = 401;
    EXPECT_EQ(GTressoryServerFacade::kSessionDeleted, GetLibraries());
    GKVMessage note;
    ASSERT_TRUE(client.WaitForAction(name, note));
    const GKVTree* data = note.GetMessageData();
    ASSERT_NE(nullptr, data);
    const GValue* reason = data->GetValuePtrForKey(GFontManagerConstants::GetNotificationDataKey_LogoutReason());
    ASSERT_NE(nullptr, reason);
    unsigned int code = 0;
    ASSERT_EQ(0u, reason->GetULongValue(code, 0));
    EXPECT_EQ(GTressoryServerFacade::kSessionDeleted, code);
    EXPECT_EQ(1, mSession->logouts);
    (void)GAgentNotificationManager::GetSharedInstance().UnregisterClientForNotification(client.GetName(), name);

    // Nobody is logged in now: the next call sends nothing.
    THTTPHeaders headers;
    EXPECT_EQ(GOrchidraServerFacade::kNotLoggedIn, mProxy->GetAuthHeaders(headers, false));
}

TEST_F(GRestFontServerProxyGuardTest, AStoredETagMakesTheGetConditional)
{
    ASSERT_EQ(0u, GRestFontServerProxy::SetETag("libraries", "\"v7\""));
    mStatus = 304;
    THTTPHeaders headers;
    THTTPHeaders responseHeaders;
    ASSERT_EQ(0u, mProxy->GetAuthHeaders(headers, false));
    EXPECT_EQ(GFontServerProxy::kServerDataNotChanged,
              mProxy->CallModel([&] { restful_mapper::Api::get("libraries", headers, responseHeaders); }));
    EXPECT_EQ("\"v7\"", headers["If-None-Match"]);
    ASSERT_EQ(1u, mServer.Requests().size());
    EXPECT_EQ("\"v7\"", mServer.Requests()[0].headers.at("if-none-match"));
    ASSERT_EQ(0u, mProxy->GetAuthHeaders(headers, false));
    EXPECT_EQ(4u, headers.size());
    EXPECT_EQ(0u, headers.count("If-None-Match"));
}
