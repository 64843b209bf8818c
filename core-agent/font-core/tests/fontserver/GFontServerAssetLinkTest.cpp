// The asset manager fetching a server font's file through the font-server
// client from the fake server, as a configured agent does.

#include "../assets/AssetTestSupport.h"
#include "FcFontServerTestSupport.h"
#include "GFile.h"
#include "GFontServerAssetLink.h"

namespace
{
// Wires the real client and asset link to a fake server, with one face whose file is known to the
// database but not yet in the vault. A test calls Acquire, which goes from the asset manager
// through the link and the shared proxy to the server, then looks at the vault, the isReady flag
// and the request log.
class GFontServerAssetLinkTest : public FcAssetTest
{
protected:
    void SetUp() override
    {
        FcAssetTest::SetUp();
        // Saved before any change, so that TearDown can put back the process-wide HTTP settings.
        mSavedSettings = GHTTP::GetSettings();
        mServer = std::make_unique<GFakeFontServer>(FmTestMakeTempFolder("fake-font-server"));
        ASSERT_TRUE(mServer->IsRunning());
        GHTTP::SSettings settings = mSavedSettings;
        // The client must accept the fake's certificate, so its CA file is added before the first
        // request.
        settings.extraCAFile = mServer->GetCAFilePath();
        GHTTP::SetSettings(settings);
        GOrchidraConfig::SetConfigFileSetting(GOrchidraConfig::GetConfigFileKey_CloudURLBase(),
                                              mServer->GetBaseURL());
        // The fake knows the same user and session the client will present; with sessions
        // required, other requests would not be served.
        mServer->AddSession(mSession->user, mSession->session);
        mServer->SetRequireSession(true);
        GTressorySessionManager::SetSharedInstance(mSession);
        GFontServerProxy::SetSharedInstance(boost::make_shared<GRestFontServerProxy>());
        Manager().SetServerLink(std::make_shared<GFontServerAssetLink>());
        AddFace(1, "Server");
        // The last argument is the identifier under which a test must register the font on the
        // server.
        AddAsset(10, "SA/s/Server/Server.ttf", true, false, "Server:CRV:1");
        Link(1, 10);
    }
    void TearDown() override
    {
        // The shared objects are dropped while the server still runs, since the proxy and session
        // would otherwise leak into later tests.
        GFontServerProxy::SetSharedInstance(nullptr);
        GTressorySessionManager::SetSharedInstance(nullptr);
        GOrchidraConfig::SetConfigFileSetting(GOrchidraConfig::GetConfigFileKey_CloudURLBase(), "");
        FcAssetTest::TearDown();
        mServer.reset();
        GHTTP::SetSettings(mSavedSettings);
    }
    TUInt32 Acquire(TUInt32 asset)
    {
        // The call runs on a GThread and its result is handed back here.
        return FcRunOnGThread([&] { return Manager().AcquireAssetFile(asset, kAcquireAssetHint_OfflineDownload); });
    }
    std::string VaultBytes(const std::string& relative)
    {
        std::vector<TByte> bytes;
        EXPECT_EQ(0u, GFile::Read(GFileSystemSpec(mVault + "/" + relative), bytes));
        return std::string(bytes.begin(), bytes.end());
    }

    GHTTP::SSettings mSavedSettings;
    std::unique_ptr<GFakeFontServer> mServer;
    std::shared_ptr<FcFakeSessionManager> mSession = std::make_shared<FcFakeSessionManager>();
};
}  // namespace

TEST_F(GFontServerAssetLinkTest, AServerFontComesFromTheServerIntoTheVault)
{
    std::vector<TByte> font;
    ASSERT_EQ(0u, GFile::Read(GFileSystemSpec(kDejaVuSans), font));
    mServer->AddServerFont("Server:CRV:1", "{\"font_identifier\":\"Server:CRV:1\"}",
                           std::string(font.begin(), font.end()));
    ASSERT_EQ(0u, Acquire(10));
    EXPECT_EQ(std::string(font.begin(), font.end()), VaultBytes("SA/s/Server/Server.ttf"));
    EXPECT_TRUE(Flag(10, "isReady"));
    // One request is enough for the whole fetch; nothing else is asked of the server.
    ASSERT_EQ(1u, mServer->GetRequests().size());
    EXPECT_EQ("GET", mServer->GetRequests()[0].method);
    // Present now: no second fetch.
    ASSERT_EQ(0u, Acquire(10));
    EXPECT_EQ(1u, mServer->GetRequests().size());
}

TEST_F(GFontServerAssetLinkTest, LoggedOutTheManagerFetchesNothing)
{
    // The session was registered in SetUp and the fake still knows it, so the refusal has to come
    // from the client, before any request leaves.
    mSession->user.clear();
    EXPECT_EQ(GOrchidraServerFacade::kNotLoggedIn, Acquire(10));
    EXPECT_FALSE(Flag(10, "isReady"));
    EXPECT_TRUE(mServer->GetRequests().empty());
}
