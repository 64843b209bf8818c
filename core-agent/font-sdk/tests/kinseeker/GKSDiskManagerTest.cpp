#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "GFileSystemSpec.h"
#include "GKSDiskManager.h"
#include "GOrchidraConfig.h"

namespace
{
TEST(GKSDiskManagerTest, BucketsOfAHundredFontsInsideTheVault)
{
    ASSERT_EQ(0u, GOrchidraConfig::SetProductMode(GOrchidraConfig::eStandalone, true));
    const GKSDiskManager& disk = GKSDiskManager::GetSharedInstance();
    EXPECT_EQ(&disk, &GKSDiskManager::GetSharedInstance());
    EXPECT_EQ(100u, disk.GetNumFontsPerBucket());
    for (auto c : {std::make_pair(0u, 0u), std::make_pair(99u, 0u), std::make_pair(100u, 1u),
                   std::make_pair(1205u, 12u), std::make_pair(0xFFFFFFFFu, 42949672u)})
        EXPECT_EQ(c.second, disk.GetBucketNumberForFont(c.first)) << c.first;

    GFileSystemSpec vault;
    (void)GOrchidraConfig::GetVaultDirectory(vault); // a stored vault that is gone fails, naming it
    std::filesystem::create_directories(vault.GetFullPath());
    GFileSystemSpec index, bucket;
    ASSERT_EQ(0u, disk.GetKinseekerFolderSpec(index));
    EXPECT_EQ(vault.GetFullPath() + "/Kinseeker", index.GetFullPath());
    ASSERT_EQ(0u, disk.GetBucketFolderSpec(12, bucket));
    EXPECT_EQ(vault.GetFullPath() + "/Kinseeker/KSB-12", bucket.GetFullPath());
    ASSERT_EQ(0u, disk.GetBucketFolderSpec(7, bucket));
    EXPECT_EQ("KSB-7", bucket.GetLastPathComponent());

    std::vector<GFileSystemSpec> buckets{vault};
    std::filesystem::remove_all(index.GetFullPath());
    ASSERT_EQ(0u, disk.GetAllBucketSpecs(buckets));
    EXPECT_TRUE(buckets.empty());

    for (const char* name : {"KSB-0", "KSB-3", "other"})
        std::filesystem::create_directories(index.GetFullPath() + "/" + name);
    std::ofstream(index.GetFullPath() + "/KSB-9") << "x";
    ASSERT_EQ(0u, disk.GetAllBucketSpecs(buckets));
    std::set<std::string> names;
    for (const GFileSystemSpec& path : buckets)
        names.insert(path.GetFullPath());
    EXPECT_EQ((std::set<std::string>{index.GetFullPath() + "/KSB-0", index.GetFullPath() + "/KSB-3"}), names);
}
} // namespace
