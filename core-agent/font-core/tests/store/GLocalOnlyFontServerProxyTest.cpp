// The font-server interface without a server: what works on its own, what
// is refused, and the installing of another implementation.

#include "FcStoreTestSupport.h"

#include "CoreErrorCodes.h"
#include "GFileSystemSpec.h"
#include "GLocalOnlyFontServerProxy.h"
#include "GTressorySessionManager.h"

namespace
{
// The proxy is a plain member, so googletest gives every test a fresh one, and nothing done to it
// touches the shared instance that the last test looks at.
class GLocalOnlyFontServerProxyTest : public OrchidraSqlTest
{
protected:
    GLocalOnlyFontServerProxy mProxy;
};
}  // namespace

TEST_F(GLocalOnlyFontServerProxyTest, LocalLibrariesAreWritableAndServerLibrariesUnreachable)
{
    // The library's type picks the answer: 1 and 2 are local kinds and get full rights, 3 and 4
    // belong to a server and get kNotSupported. No library 9 is added, so its lookup must end in
    // kNotFound.
    AddLibrary(1, kWorkgroupType_LocalPersonal);
    AddLibrary(2, kWorkgroupType_Global);
    AddLibrary(3, kWorkgroupType_FontServer);
    AddLibrary(4, kWorkgroupType_Cohortia);
    for (TUInt32 local : {1u, 2u})
    {
        SWorkgroupPermissions permissions;
        ASSERT_EQ(0u, mProxy.GetLibraryPermissions(local, permissions));
        EXPECT_FALSE(permissions.isReadOnly);
        EXPECT_TRUE(permissions.canCollect);
    }
    SWorkgroupPermissions permissions;
    EXPECT_EQ(CoreErrorCodes::kNotSupported, mProxy.GetLibraryPermissions(3, permissions));
    EXPECT_EQ(CoreErrorCodes::kNotSupported, mProxy.GetLibraryPermissions(4, permissions));
    EXPECT_EQ(CoreErrorCodes::kNotFound, mProxy.GetLibraryPermissions(9, permissions));

    const GUuid uuid = TestUuid(1);
    // Starts empty and must still be empty at the end: a refused CreateSet may not hand back an
    // identifier.
    GUuid created(GUuid::kEmptyUuid);
    GFontServerAttribute attribute;
    // The calls run here, in the order written, while the array is filled. The loop below only
    // compares the stored codes, so another refused call needs just one more entry.
    const TUInt32 refusals[] = {
        mProxy.RenameLibrary("x", uuid),
        mProxy.DeleteLibrary(uuid),
        mProxy.AddFontsToWorkgroup({1}, 3, GUuid::kEmptyUuid),
        mProxy.DeleteFontsFromWorkgroup({1}, 3),
        mProxy.CreateSet("x", "", 3, GUuid::kEmptyUuid, created),
        mProxy.RenameSet("x", uuid, uuid),
        mProxy.DeleteSet(uuid, uuid),
        mProxy.MoveSetToSet(1, 0),
        mProxy.AddFontsToSets({1}, {1}, 3),
        mProxy.DeleteFontsFromSet({1}, 1, 3),
        mProxy.UploadAttribute("x", kAttributeType_Keyword, GDateTime(), GUuid::kEmptyUuid, false, attribute),
        mProxy.DeleteAttributes(kAttributeType_Style, {uuid}, {"2026-01-01"}),
    };
    for (TUInt32 code : refusals)
        EXPECT_EQ(CoreErrorCodes::kNotSupported, code);
    EXPECT_TRUE(created.empty());
}

TEST_F(GLocalOnlyFontServerProxyTest, PendingPushesStayPendingAndItIsOffline)
{
    const GUuid uuid = TestUuid(2);
    // Zero here, where the set and library calls above give kNotSupported: a caller that saves a
    // change locally and then pushes it must not see an error for want of a server.
    EXPECT_EQ(0u, mProxy.AddSmartSearch(1));
    EXPECT_EQ(0u, mProxy.RenameSmartSearch("x", uuid, GDateTime()));
    EXPECT_EQ(0u, mProxy.SetSmartSearchQuery("<q/>", uuid, GDateTime()));
    EXPECT_EQ(0u, mProxy.DeleteSmartSearch(uuid));
    EXPECT_EQ(0u, mProxy.UploadAllPendingAttributeRelations());
    EXPECT_EQ(0u, mProxy.DeleteAllAttributeRelationsPendingDeletion());
    EXPECT_EQ(0u, mProxy.UploadAllPendingFavorites());
    EXPECT_EQ(0u, mProxy.UploadFavoritesForFonts({1, 2}));
    EXPECT_EQ(0u, mProxy.RunReplicationInNewThread());
    // Asking to be online has no effect. Both checks that follow must be false even after this
    // call.
    mProxy.SetIsOnline(true);
    EXPECT_FALSE(mProxy.TestConnection());
    EXPECT_FALSE(mProxy.IsOnline());
}

TEST_F(GLocalOnlyFontServerProxyTest, ServerWorkAndSessionCallsAreRefusedWithoutARequest)
{
    AddLibrary(1, kWorkgroupType_LocalPersonal);
    AddLibrary(3, kWorkgroupType_FontServer);
    const GUuid uuid = TestUuid(3);
    // Preset to a known value that is not empty, so that a refused GetLibraryUUID or
    // CreateSetRecursively that cleared or overwrote its output would show.
    GUuid out = TestUuid(4);
    // Library 1 is local and library 3 a server's, and both exist, so a refusal cannot be mistaken
    // for a failed lookup.
    const TUInt32 serverWork[] = {
        mProxy.ShareLibrary(1),
        mProxy.UnshareLibrary(3),
        mProxy.AddFontsFromWorkgroup(3, uuid),
        mProxy.AddFonts(false, {1}, 3, uuid, 0, GUuid::kEmptyUuid),
        mProxy.UpdateWorkgroup(1, uuid, kWorkgroupType_FontServer),
        mProxy.GetLibraryUUID(3, out),
        mProxy.DownloadAssetFile("face", GFileSystemSpec("/nonexistent/face.otf")),
        mProxy.CreateSetRecursively(false, 3, 1, out),
        mProxy.AddSetsFromWorkgroup(3, uuid),
        mProxy.CopySetToSet(1, 3, 0),
        mProxy.AddFontsToSet(1, {1}),
        mProxy.AddFontsToSet(1, {1}, 3, uuid),
        mProxy.AddFontsFromSet(1, 3, uuid),
        mProxy.AddFontsFromSet(1, 3),
        mProxy.SetSmartSearchUploaded(uuid),
    };
    for (TUInt32 code : serverWork)
        EXPECT_EQ(CoreErrorCodes::kNotSupported, code);
    EXPECT_EQ(TestUuid(4), out);

    // Pending work stays pending.
    EXPECT_EQ(0u, mProxy.AddOrUpdateSmartSearch(1, out));
    // Unlike the refusals above, this successful call clears the output: TestUuid(4) becomes
    // empty. The check for the kept value therefore has to come before it.
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(0u, mProxy.UploadPendingAttributes("tags", "Keyword", "keyword", false));
    EXPECT_EQ(0u, mProxy.DeleteAllAttributesPendingDeletion());

    // As an unreachable server would answer.
    std::string response = "kept";
    // Session calls answer with the session manager's own code, the HTTP calls further down with
    // the proxy's kFailedToConnect. The preset response text must survive the failure.
    EXPECT_EQ(GTressorySessionManager::kConnectionFailed,
              mProxy.GetServerSession("user", "secret", "https://h/api/sessions", response));
    EXPECT_EQ("kept", response);
    EXPECT_EQ(GTressorySessionManager::kConnectionFailed, mProxy.Logout("https://h/api/sessions/1"));
    EXPECT_EQ(GTressorySessionManager::kConnectionFailed, mProxy.ForceLogout("user", "secret"));
    TByteVector body;
    // One status variable serves all three HTTP calls. If it is still 7 afterwards, none of them
    // wrote to it.
    TUInt32 status = 7;
    EXPECT_EQ(GFontServerProxy::kFailedToConnect, mProxy.HttpGet("https://h/", body, status, {}));
    EXPECT_EQ(GFontServerProxy::kFailedToConnect, mProxy.HttpPost("https://h/", body, body, status, {}));
    EXPECT_EQ(GFontServerProxy::kFailedToConnect, mProxy.HttpDelete("https://h/", status, {}));
    EXPECT_EQ(7u, status);
    EXPECT_FALSE(mProxy.IsOnline());

    const TUInt32 sizes[] = {mProxy.GetMaxFontUploadBatchSize(),      mProxy.GetMaxInitialFontAddBatchSize(),
                             mProxy.GetMaxAddFontsRetries(),          mProxy.GetFontFavoritesBatchUploadSize(),
                             mProxy.GetAttributesBatchUploadSize(),   mProxy.GetDeleteFontsBatchSize()};
    // Runs parallel to the sizes array: entry i here belongs to getter i there. A new size needs a
    // place in both and a higher loop bound.
    const TUInt32 expected[] = {50, 250, 3, 100, 100, 250};
    for (size_t i = 0; i < 6; ++i)
        EXPECT_EQ(expected[i], sizes[i]) << i;
}

TEST_F(GLocalOnlyFontServerProxyTest, TheSharedInstanceIsLocalOnlyUntilAnotherIsInstalled)
{
    // The cast gives null for an object of any other type, so it tests which implementation is
    // installed.
    EXPECT_NE(nullptr, dynamic_cast<GLocalOnlyFontServerProxy*>(&GFontServerProxy::GetSharedInstance()));
    {
        // The inner scope limits the installation: once the fake is destroyed at the closing
        // brace, the shared instance must be the local-only proxy again.
        FcInstalledFontServer<FcFakeFontServer> fake;
        EXPECT_EQ(&*fake, &GFontServerProxy::GetSharedInstance());
    }
    EXPECT_EQ(nullptr, dynamic_cast<FcFakeFontServer*>(&GFontServerProxy::GetSharedInstance()));
    EXPECT_NE(nullptr, dynamic_cast<GLocalOnlyFontServerProxy*>(&GFontServerProxy::GetSharedInstance()));
}
