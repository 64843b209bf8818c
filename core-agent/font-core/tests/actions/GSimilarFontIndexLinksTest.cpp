// The similar-font index as the agent's other managers reach it: a library
// deletion refreshes it through the installed links, and the faces it
// deleted leave their buckets.

#include <gtest/gtest.h>

#include "../assets/AssetTestSupport.h"
#include "FmTestWait.h"
#include "GAgentManagerLinks.h"
#include "GKSBucket.h"
#include "GKSDiskManager.h"
#include "GKinseekerManager.h"
#include "GLibraryServices.h"
#include "GOrchidraWorkgroupManager.h"

namespace
{
class SimilarFontIndexLinksTest : public FcAssetTest
{
protected:
    void SetUp() override
    {
        FcAssetTest::SetUp();
        GLimnographConnector::SetHelperPath(GFileSystemSpec(FM_FAKE_LIMNOGRAPH_PATH));
        InstallAgentManagerLinks();
    }
    void TearDown() override
    {
        GKinseekerManager::GetSharedInstance().Stop();
        GLibraryServices::Install(nullptr);
        GLimnographConnector::SetHelperPath(GFileSystemSpec());
        FcAssetTest::TearDown();
    }
    std::set<TUInt32> Indexed(TUInt32 bucket)
    {
        GFileSystemSpec folder;
        EXPECT_EQ(0u, GKSDiskManager::GetSharedInstance().GetBucketFolderSpec(bucket, folder));
        std::set<TUInt32> fonts;
        (void)GKSBucket::FastGetBucketFontIDs(folder, fonts);
        return fonts;
    }
};

TEST_F(SimilarFontIndexLinksTest, DeletingFontsFromALibraryRefreshesTheIndex)
{
    AddVaultFace(5, 5);
    AddVaultFace(6, 6);
    GKinseekerManager& manager = GKinseekerManager::GetSharedInstance();
    ASSERT_EQ(0u, manager.Start());
    ASSERT_TRUE(EventuallyTrue([&] { return Indexed(0) == std::set<TUInt32>{5, 6}; }, 30000));

    ASSERT_EQ(0u, GOrchidraWorkgroupManager::GetSharedInstance().DeleteFontsFromWorkgroupsInLocalDB({5}, {1}));
    ASSERT_EQ(0, Number("SELECT COUNT(*) FROM FontFace WHERE id = 5"));
    EXPECT_TRUE(EventuallyTrue([&] { return Indexed(0) == std::set<TUInt32>{6}; }, 30000));
}
}  // namespace
