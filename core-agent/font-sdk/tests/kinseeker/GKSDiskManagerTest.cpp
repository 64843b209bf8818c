/*
 * Checks how font ids map to bucket numbers, how buckets map to folders inside the vault, and
 * which folders are listed as buckets. The product mode and a vault path of the test's own are set
 * first, because the index path is derived from the vault directory.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "GFileSystemSpec.h"
#include "GKSDiskManager.h"
#include "GOrchidraConfig.h"
#include "GOrchidraPreferences.h"
#include "FmTestSandbox.h"

namespace
{
TEST(GKSDiskManagerTest, BucketsOfAHundredFontsInsideTheVault)
{
    ASSERT_EQ(0u, GOrchidraConfig::SetProductMode(GOrchidraConfig::eStandalone, true));
    const GKSDiskManager& disk = GKSDiskManager::GetSharedInstance();
    EXPECT_EQ(&disk, &GKSDiskManager::GetSharedInstance());
    EXPECT_EQ(100u, disk.GetNumFontsPerBucket());
    // The number is the id divided by 100, rounded down: 99 / 100 = 0, 1205 / 100 = 12. The
    // largest id, 4294967295, gives 42949672 without overflow.
    for (auto c : {std::make_pair(0u, 0u), std::make_pair(99u, 0u), std::make_pair(100u, 1u),
                   std::make_pair(1205u, 12u), std::make_pair(0xFFFFFFFFu, 42949672u)})
        EXPECT_EQ(c.second, disk.GetBucketNumberForFont(c.first)) << c.first;

    // The vault is made in this test's own folder: a vault path that an
    // earlier test of the process stored may lie outside the sandbox.
    ASSERT_EQ(0u, GOrchidraPreferences::GetSharedInstance().SetVaultPath(FmTestMakeTempFolder("vault")));
    GFileSystemSpec vault;
    ASSERT_EQ(0u, GOrchidraConfig::GetVaultDirectory(vault));
    GFileSystemSpec index, bucket;
    ASSERT_EQ(0u, disk.GetKinseekerFolderSpec(index));
    EXPECT_EQ(vault.GetFullPath() + "/Kinseeker", index.GetFullPath());
    ASSERT_EQ(0u, disk.GetBucketFolderSpec(12, bucket));
    EXPECT_EQ(vault.GetFullPath() + "/Kinseeker/KSB-12", bucket.GetFullPath());
    ASSERT_EQ(0u, disk.GetBucketFolderSpec(7, bucket));
    EXPECT_EQ("KSB-7", bucket.GetLastPathComponent());

    // Holds an entry beforehand to show that the list is cleared; a missing index folder is no
    // error.
    std::vector<GFileSystemSpec> buckets{vault};
    std::filesystem::remove_all(index.GetFullPath());
    ASSERT_EQ(0u, disk.GetAllBucketSpecs(buckets));
    EXPECT_TRUE(buckets.empty());

    for (const char* name : {"KSB-0", "KSB-3", "other"})
        std::filesystem::create_directories(index.GetFullPath() + "/" + name);
    // A bucket must have the right name and be a folder: "other" fails the first, this plain file
    // the second.
    std::ofstream(index.GetFullPath() + "/KSB-9") << "x";
    ASSERT_EQ(0u, disk.GetAllBucketSpecs(buckets));
    // A set, so the test does not depend on the order of the listing.
    std::set<std::string> names;
    for (const GFileSystemSpec& path : buckets)
        names.insert(path.GetFullPath());
    EXPECT_EQ((std::set<std::string>{index.GetFullPath() + "/KSB-0", index.GetFullPath() + "/KSB-3"}), names);
}
} // namespace
