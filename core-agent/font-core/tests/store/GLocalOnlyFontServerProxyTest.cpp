// The font-server interface without a server: what works on its own, what
// is refused, and the installing of another implementation.

#include "FcStoreTestSupport.h"

#include "CoreErrorCodes.h"
#include "GLocalOnlyFontServerProxy.h"

namespace
{
class GLocalOnlyFontServerProxyTest : public OrchidraSqlTest
{
protected:
    GLocalOnlyFontServerProxy mProxy;
};
}  // namespace

TEST_F(GLocalOnlyFontServerProxyTest, LocalLibrariesAreWritableAndServerLibrariesUnreachable)
{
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
    GUuid created(GUuid::kEmptyUuid);
    GFontServerAttribute attribute;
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
    EXPECT_EQ(0u, mProxy.AddSmartSearch(1));
    EXPECT_EQ(0u, mProxy.RenameSmartSearch("x", uuid, GDateTime()));
    EXPECT_EQ(0u, mProxy.SetSmartSearchQuery("<q/>", uuid, GDateTime()));
    EXPECT_EQ(0u, mProxy.DeleteSmartSearch(uuid));
    EXPECT_EQ(0u, mProxy.UploadAllPendingAttributeRelations());
    EXPECT_EQ(0u, mProxy.DeleteAllAttributeRelationsPendingDeletion());
    EXPECT_EQ(0u, mProxy.UploadAllPendingFavorites());
    EXPECT_EQ(0u, mProxy.UploadFavoritesForFonts({1, 2}));
    EXPECT_EQ(0u, mProxy.RunReplicationInNewThread());
    mProxy.SetIsOnline(true);
    EXPECT_FALSE(mProxy.TestConnection());
    EXPECT_FALSE(mProxy.IsOnline());
}

TEST_F(GLocalOnlyFontServerProxyTest, TheSharedInstanceIsLocalOnlyUntilAnotherIsInstalled)
{
    EXPECT_NE(nullptr, dynamic_cast<GLocalOnlyFontServerProxy*>(&GFontServerProxy::GetSharedInstance()));
    {
        FcInstalledFontServer<FcFakeFontServer> fake;
        EXPECT_EQ(&*fake, &GFontServerProxy::GetSharedInstance());
    }
    EXPECT_EQ(nullptr, dynamic_cast<FcFakeFontServer*>(&GFontServerProxy::GetSharedInstance()));
    EXPECT_NE(nullptr, dynamic_cast<GLocalOnlyFontServerProxy*>(&GFontServerProxy::GetSharedInstance()));
}
