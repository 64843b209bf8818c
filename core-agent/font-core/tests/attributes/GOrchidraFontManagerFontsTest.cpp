// Favourites and the deletion of temporary fonts in batches.

#include <gtest/gtest.h>

#include "CoreErrorCodes.h"
#include "FcAttributesTestSupport.h"
#include "GOrchidraFontManager.h"

namespace
{
// Stores favourites and deletes temporary fonts in batches, using a manager that counts its
// deletions and recycling requests. Progress totals are the number of temporary fonts plus a first
// and a last step, so the expected texts follow from the faces a test adds. The batch size comes
// from a configuration setting that outlives the manager objects, so a test that changes it has to
// set it back.
class FavoriteServer : public FcAttributeServer
{
public:
    TUInt32 UploadFavoritesForFonts(const TIdSet& fontIDs) override
    {
        calls.push_back("UploadFavoritesForFonts " + std::to_string(fontIDs.size()));
        return favoritesResult;
    }
    TUInt32 favoritesResult = 0;
};

class GOrchidraFontManagerFontsTest : public OrchidraSqlFaceTest
{
protected:
    // Faces 1..count left in place temporarily, in library 1.
    void AddTemporaryFaces(int count)
    {
        // The helper can run twice in one test, so the library is added only the first time. The
        // face ids start at 1 again, which works once the earlier faces are deleted.
        if (Count("FontWorkgroup WHERE id = 1") == 0)
            AddLibrary(1, kWorkgroupType_LocalPersonal);
        for (int face = 1; face <= count; ++face)
        {
            AddFaceAt(face, kLocationType_LeftInPlaceTemporary);
            AddToLibrary(face, 1);
        }
    }
    TUInt32 Run(const std::function<TUInt32()>& body) { return mRunner.Run(m_db, body, mReports); }
    std::vector<std::string> Summary() { return FcTaskRunner::Summary(mReports); }

    FcInstalledFontServer<FavoriteServer> mServer;
    FcTaskRunner mRunner;
    std::vector<FcTaskReport> mReports;
    FcDeletingFontManager mManager;
};
}  // namespace

TEST_F(GOrchidraFontManagerFontsTest, FavouritesAreStoredThenPushed)
{
    AddLibraryFaces(2);
    // An empty list succeeds without writing a row or calling the server.
    ASSERT_EQ(0u, mManager.SetFavoriteFonts({}, true));
    EXPECT_EQ(0, Count("Favorite"));
    EXPECT_TRUE(mServer->calls.empty());

    mServer->favoritesResult = GFontServerProxy::kFailedToConnect;
    ASSERT_EQ(0u, mManager.SetFavoriteFonts({1, 2}, true)) << "a failed push leaves the rows pending";
    EXPECT_EQ(2, Count("Favorite WHERE is_favorite = 1 AND uploaded = 0"));
    EXPECT_EQ((std::vector<std::string>{"UploadFavoritesForFonts 2"}), mServer->calls);
}

TEST_F(GOrchidraFontManagerFontsTest, TwentyFiveTemporaryFontsGoInThreeBatches)
{
    AddTemporaryFaces(25);
    AddFaceAt(26, kLocationType_Vault);
    AddToLibrary(26, 1);
    ASSERT_EQ(0u, Run([&] { return mManager.DeleteAllTemporaryFonts(true); }));
    // 25 fonts make 27 steps. Batches of 10, 10 and 5 move the progress from 1 to 11, 21 and 26,
    // and 27 is the end.
    EXPECT_EQ((std::vector<std::string>{"1/27", "11/27", "21/27", "26/27", "27/27"}), Summary());
    EXPECT_EQ(3, mManager.deletions);
    // Recycling is requested once for the whole task, not per batch.
    EXPECT_EQ(1, mManager.recycled);
    EXPECT_EQ("26", Text("SELECT group_concat(FontFace_id) FROM FontFaceWorkgroup")) << "only the vault face stays";
}

TEST_F(GOrchidraFontManagerFontsTest, BatchSizesFailuresAndStops)
{
    AddTemporaryFaces(25);
    {
        SCOPED_TRACE("without batches: one");
        // Each block has a manager of its own, so the counters start at 0.
        FcDeletingFontManager manager;
        ASSERT_EQ(0u, Run([&] { return manager.DeleteAllTemporaryFonts(false); }));
        // One batch of 25 goes straight from step 1 to 26.
        EXPECT_EQ((std::vector<std::string>{"1/27", "26/27", "27/27"}), Summary());
    }
    {
        SCOPED_TRACE("nothing temporary");
        FcDeletingFontManager manager;
        ASSERT_EQ(0u, Run([&] { return manager.DeleteAllTemporaryFonts(true); }));
        EXPECT_EQ((std::vector<std::string>{"1/2", "2/2"}), Summary());
        // Recycling is requested even when there was nothing to delete.
        EXPECT_EQ(1, manager.recycled);
    }
    AddTemporaryFaces(5);
    {
        SCOPED_TRACE("a configured size of 0 is taken as 1");
        GOrchidraConfig::SetConfigFileSetting(GOrchidraFontManager::GetTemporaryFontsBatchSizeKey(), "0");
        FcDeletingFontManager manager;
        // With batches of one font, the third of five fails. Its step 4/7 is still reported ahead
        // of the error, and the last two fonts are not tried.
        manager.failAtDeletion = 3;
        EXPECT_EQ(CoreErrorCodes::kError, Run([&] { return manager.DeleteAllTemporaryFonts(true); }));
        EXPECT_EQ((std::vector<std::string>{"1/7", "2/7", "3/7", "4/7", "error CoreErrorCodes::kError", "7/7"}),
                  Summary());
        EXPECT_EQ(3, Count("FontFaceWorkgroup")) << "the two batches before the failure stay deleted";
        EXPECT_EQ(1, manager.recycled);
    }
    {
        SCOPED_TRACE("a stop after the first batch");
        FcDeletingFontManager manager;
        // This block works on the three faces the failure above left behind, hence a total of 5.
        // The batch size is still 1, so one face goes before the stop is noticed and two remain.
        EXPECT_EQ(CoreErrorCodes::kStopped, mRunner.Run(m_db, [&] { return manager.DeleteAllTemporaryFonts(true); },
                                                        mReports, true));
        EXPECT_EQ((std::vector<std::string>{"1/5", "2/5", "5/5"}), Summary());
        EXPECT_EQ(2, Count("FontFaceWorkgroup"));
    }
    GOrchidraConfig::SetConfigFileSetting(GOrchidraFontManager::GetTemporaryFontsBatchSizeKey(), "10");
    // Fonts no library holds: nothing happens.
    EXPECT_EQ(0u, mManager.DeleteFontsFromLocalDB({404}));
    // mManager is not used earlier in this test, so 0 means the unknown font never reached the
    // library deletion.
    EXPECT_EQ(0, mManager.deletions);
}
