// The agent installs its font-server client only for a configured service;
// without one nothing it does reaches a server.

#include "../fontserver/FcFontServerTestSupport.h"
#include "GAgentManagerLinks.h"
#include "GFileSystemSpec.h"
#include "GFontClientMetrics.h"
#include "GFontServerAssetLink.h"
#include "GOrchidraAssetManager.h"
#include "GTressoryAccountSessionManager.h"

namespace
{
// Both tests run the agent's installation step against a fake HTTP server that records its
// requests, then check which objects ended up in the process-wide singletons. One test blanks the
// configured service address first, the other keeps the fixture's configuration. The concrete
// types are read with dynamic_cast, and the server's log shows what was actually sent.
class FontServerClientInstallTest : public FcFakeFontServerTest
{
protected:
    // The proxy and the asset link live in singletons that outlast a test, so both are cleared
    // here, before the base fixture is torn down. Otherwise the next test would start with this
    // one's objects.
    void TearDown() override
    {
        GFontServerProxy::SetSharedInstance(nullptr);
        GOrchidraAssetManager::GetSharedInstance().SetServerLink(nullptr);
        FcFakeFontServerTest::TearDown();
    }
};
}  // namespace

TEST_F(FontServerClientInstallTest, WithoutAServiceTheLocalOnlyProxyStaysAndNothingIsSent)
{
    // This must come before the installation, which picks the client by the configuration it
    // finds. The fixture starts out with a service configured.
    GOrchidraConfig::SetConfigFileSetting(GOrchidraConfig::GetConfigFileKey_CloudURLBase(), "");
    ASSERT_FALSE(GOrchidraConfig::IsCloudServiceConfigured());
    InstallAgentManagerLinks();
    GFontServerProxy& proxy = GFontServerProxy::GetSharedInstance();
    EXPECT_EQ(nullptr, dynamic_cast<GRestFontServerProxy*>(&proxy));
    EXPECT_NE(nullptr, dynamic_cast<GLocalOnlyFontServerProxy*>(&proxy));
    // The cast yields null for a missing link as well as for one of another type, so either
    // passes.
    EXPECT_EQ(nullptr,
              dynamic_cast<GFontServerAssetLink*>(GOrchidraAssetManager::GetSharedInstance().GetServerLink().get()));
    EXPECT_EQ(nullptr, dynamic_cast<GTressoryAccountSessionManager*>(&GTressorySessionManager::GetSharedInstance()));

    // Libraries 1 and 3 give the calls below a local source and a server-side target that exist,
    // so a refusal isn't down to missing rows.
    AddLibrary(1, kWorkgroupType_LocalPersonal);
    AddLibrary(3, kWorkgroupType_FontServer);
    SWorkgroupPermissions permissions;
    std::string response;
    TByteVector body;
    TUInt32 status = 0;
    EXPECT_FALSE(proxy.IsOnline());
    EXPECT_FALSE(proxy.TestConnection());
    EXPECT_EQ(CoreErrorCodes::kNotSupported, proxy.GetLibraryPermissions(3, permissions));
    EXPECT_EQ(CoreErrorCodes::kNotSupported, proxy.ShareLibrary(1));
    EXPECT_EQ(CoreErrorCodes::kNotSupported, proxy.AddFonts(false, {1}, 3, TestUuid(3), 0, GUuid::kEmptyUuid));
    // The fake server is running and its real address is passed in, here and to HttpGet, so a
    // proxy that did try to connect would leave a request in the log.
    EXPECT_EQ(GTressorySessionManager::kConnectionFailed,
              proxy.GetServerSession(mSession->user, "pa55word", mServer->GetBaseURL() + "sessions", response));
    EXPECT_EQ(GTressorySessionManager::kConnectionFailed, proxy.ForceLogout(mSession->user, "pa55word"));
    EXPECT_EQ(GFontServerProxy::kFailedToConnect, proxy.HttpGet(mServer->GetBaseURL(), body, status, {}));
    // With nothing sent, this call still reports success, unlike the refusals above.
    EXPECT_EQ(0u, proxy.UploadAllPendingFavorites());
    // Set changes, removals, smart searches, attributes, relations and the
    // usage report stay in the process too.
    AddSet(30, 3);
    // The results from here on are discarded, and these two only fill output parameters. What
    // counts is the request log at the end.
    GUuid uuid;
    GFontServerAttribute attribute;
    (void)proxy.CreateSet("Set", "", 3, GUuid::kEmptyUuid, uuid);
    (void)proxy.CreateSetRecursively(false, 3, 30, uuid);
    (void)proxy.RenameSet("Set", TestUuid(30), TestUuid(3));
    (void)proxy.DeleteSet(TestUuid(3), TestUuid(30));
    (void)proxy.MoveSetToSet(30, 0);
    (void)proxy.CopySetToSet(30, 3, 0);
    (void)proxy.DeleteFontsFromWorkgroup({1}, 3);
    (void)proxy.DeleteFontsFromSet({1}, 30, 3);
    (void)proxy.DownloadAssetFile("Face", GFileSystemSpec(FmTestMakeTempFolder("nothing") + "/face.otf"));
    (void)proxy.AddSmartSearch(1);
    (void)proxy.RenameSmartSearch("Smart", TestUuid(9), GDateTime());
    (void)proxy.DeleteSmartSearch(TestUuid(9));
    (void)proxy.UploadFavoritesForFonts({1});
    (void)proxy.UploadAttribute("Tag", kAttributeType_Keyword, GDateTime(), GUuid::kEmptyUuid, false, attribute);
    (void)proxy.DeleteAttributes(kAttributeType_Keyword, {TestUuid(9)}, {"today"});
    (void)proxy.UploadPendingAttributes(GFontServerAttribute::kTagCategory, "FontKeyword", "keyword", false);
    (void)proxy.DeleteAllAttributesPendingDeletion();
    (void)proxy.UploadAllPendingAttributeRelations();
    (void)proxy.DeleteAllAttributeRelationsPendingDeletion();
    (void)proxy.SendMetrics(GFontClientMetrics());
    // One check covers all the proxy calls above, including those whose return codes were tested.
    EXPECT_TRUE(mServer->GetRequests().empty());
}

TEST_F(FontServerClientInstallTest, AConfiguredServiceGetsTheRestClientAndItsAssetLink)
{
    ASSERT_TRUE(GOrchidraConfig::IsCloudServiceConfigured());
    InstallAgentManagerLinks();
    GFontServerProxy& proxy = GFontServerProxy::GetSharedInstance();
    ASSERT_NE(nullptr, dynamic_cast<GRestFontServerProxy*>(&proxy));
    EXPECT_NE(nullptr,
              dynamic_cast<GFontServerAssetLink*>(GOrchidraAssetManager::GetSharedInstance().GetServerLink().get()));
    EXPECT_TRUE(proxy.IsOnline());
    EXPECT_TRUE(proxy.TestConnection());
    // IsOnline and TestConnection together account for a single request.
    EXPECT_EQ((std::vector<std::string>{"GET "}), Log());
    EXPECT_NE(nullptr, dynamic_cast<GTressoryAccountSessionManager*>(&GTressorySessionManager::GetSharedInstance()));

    // The asset link asks whichever session manager is installed.
    GTressorySessionManager::SetSharedInstance(mSession);
    bool loggedIn = false;
    EXPECT_EQ(0u, GOrchidraAssetManager::GetSharedInstance().GetServerLink()->GetIsLoggedIn(loggedIn));
    EXPECT_TRUE(loggedIn);
    // An empty user means logged out, which is a normal answer with code 0. Since loggedIn is
    // still true from the previous call, the false below must have been written by the link.
    mSession->user.clear();
    EXPECT_EQ(0u, GOrchidraAssetManager::GetSharedInstance().GetServerLink()->GetIsLoggedIn(loggedIn));
    EXPECT_FALSE(loggedIn);
}
