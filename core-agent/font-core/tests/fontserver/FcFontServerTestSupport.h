#pragma once

// Helpers of the font-server client's tests: a session manager with a login
// the test sets, a client that records its online notifications instead of
// posting them, and a fixture that points every request at 127.0.0.1.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "../store/FcStoreTestSupport.h"
#include "CoreErrorCodes.h"
#include "FmTestSandbox.h"
#include "GFakeFontServer.h"
#include "GHTTP.h"
#include "GOrchidraConfig.h"
#include "GOrchidraServerFacade.h"
#include "GRestFontServerProxy.h"
#include "GTressorySessionManager.h"
#include "RestfulMapperApi.h"

// A login session whose user and ids the test chooses; Logout ends it.
class FcFakeSessionManager : public GTressorySessionManager
{
public:
    TUInt32 GetLoggedInUserName(std::string& userName) override
    {
        std::lock_guard<std::mutex> guard(lock);
        if (user.empty())
            return GOrchidraServerFacade::kNotLoggedIn;
        userName = user;
        return 0;
    }
    TUInt32 GetSessionID(std::string& sessionID, bool forLogout) override
    {
        std::lock_guard<std::mutex> guard(lock);
        if (!forLogout && user.empty())
            return GOrchidraServerFacade::kNotLoggedIn;
        sessionID = forLogout ? cachedSession : session;
        return 0;
    }
    TUInt32 Logout() override
    {
        std::lock_guard<std::mutex> guard(lock);
        ++logouts;
        user.clear();
        return 0;
    }

    std::mutex lock;
    std::string user = "alice@example.com";
    std::string session = "S3SS10N-CURRENT";
    std::string cachedSession = "S3SS10N-CACHED";
    int logouts = 0;
};

// The client with its online notifications recorded (true: online).
class FcRecordingFontServerProxy : public GRestFontServerProxy
{
public:
    TUInt32 SendOnlineStateChangeNotification(bool isOnline) override
    {
        std::lock_guard<std::mutex> guard(mLock);
        mPosted.push_back(isOnline);
        return 0;
    }
    std::vector<bool> Posted()
    {
        std::lock_guard<std::mutex> guard(mLock);
        return mPosted;
    }
    void ClearPosted()
    {
        std::lock_guard<std::mutex> guard(mLock);
        mPosted.clear();
    }

private:
    std::mutex mLock;
    std::vector<bool> mPosted;
};

// A port on 127.0.0.1 where nothing listens (bound, never listened on).
class FcClosedPort
{
public:
    FcClosedPort()
    {
        mFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        (void)::bind(mFd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        socklen_t len = sizeof addr;
        (void)::getsockname(mFd, reinterpret_cast<sockaddr*>(&addr), &len);
        mPort = ntohs(addr.sin_port);
    }
    ~FcClosedPort() { ::close(mFd); }
    int Port() const { return mPort; }
    std::string Url(const std::string& scheme, const std::string& path) const
    {
        return scheme + "://127.0.0.1:" + std::to_string(mPort) + path;
    }

private:
    int mFd = -1;
    int mPort = 0;
};

// A fresh font database, a logged-in session, and a configured service on
// 127.0.0.1 where nothing answers, so no request can leave the machine.
class FcFontServerTest : public OrchidraSqlTest
{
protected:
    void SetUp() override
    {
        OrchidraSqlTest::SetUp();
        GOrchidraConfig::SetConfigFileSetting(GOrchidraConfig::GetConfigFileKey_CloudURLBase(),
                                              mClosed.Url("https", "/api"));
        GTressorySessionManager::SetSharedInstance(mSession);
        mProxy.reset(new FcRecordingFontServerProxy());
    }
    void TearDown() override
    {
        mProxy.reset();
        GTressorySessionManager::SetSharedInstance(nullptr);
        GOrchidraConfig::SetConfigFileSetting(GOrchidraConfig::GetConfigFileKey_CloudURLBase(), "");
        OrchidraSqlTest::TearDown();
    }

    FcClosedPort mClosed;
    std::shared_ptr<FcFakeSessionManager> mSession = std::make_shared<FcFakeSessionManager>();
    std::unique_ptr<FcRecordingFontServerProxy> mProxy;
};

// A fake font server on 127.0.0.1 whose certificate the REST layer trusts,
// named as the configured service; saved receives the HTTP settings to put
// back afterwards.
inline std::unique_ptr<GFakeFontServer> StartConfiguredFakeServer(GHTTP::SSettings& saved)
{
    saved = GHTTP::GetSettings();
    auto server = std::make_unique<GFakeFontServer>(FmTestMakeTempFolder("fake-font-server"));
    GHTTP::SSettings settings = saved;
    settings.extraCAFile = server->GetCAFilePath();
    settings.connectTimeoutMs = 5000;
    settings.totalTimeoutMs = 30000;
    GHTTP::SetSettings(settings);
    GOrchidraConfig::SetConfigFileSetting(GOrchidraConfig::GetConfigFileKey_CloudURLBase(), server->GetBaseURL());
    return server;
}

// A fresh font database and the fake font server as the configured service,
// its certificate trusted; the session manager's login is a live session of
// the fake. The client is made after the server, so the REST layer points at
// it.
class FcFakeFontServerTest : public OrchidraSqlTest
{
protected:
    void SetUp() override
    {
        OrchidraSqlTest::SetUp();
        mServer = StartConfiguredFakeServer(mSavedSettings);
        ASSERT_TRUE(mServer->IsRunning());
        mServer->AddAccount(mSession->user, "pa55word");
        mServer->AddSession(mSession->user, mSession->session);
        mServer->AddSession(mSession->user, mSession->cachedSession);
        mServer->SetRequireSession(true);
        GTressorySessionManager::SetSharedInstance(mSession);
        mProxy.reset(new FcRecordingFontServerProxy());
    }
    void TearDown() override
    {
        mProxy.reset();
        GTressorySessionManager::SetSharedInstance(nullptr);
        GOrchidraConfig::SetConfigFileSetting(GOrchidraConfig::GetConfigFileKey_CloudURLBase(), "");
        mServer.reset();
        GHTTP::SetSettings(mSavedSettings);
        OrchidraSqlTest::TearDown();
    }

    // The relative paths of the logged requests, as "VERB path".
    std::vector<std::string> Log()
    {
        std::vector<std::string> lines;
        for (const SFakeServerRequest& request : mServer->GetRequests())
            lines.push_back(request.method + " " + request.GetRelativePath());
        return lines;
    }

    GHTTP::SSettings mSavedSettings;
    std::unique_ptr<GFakeFontServer> mServer;
    std::shared_ptr<FcFakeSessionManager> mSession = std::make_shared<FcFakeSessionManager>();
    std::unique_ptr<FcRecordingFontServerProxy> mProxy;
};
