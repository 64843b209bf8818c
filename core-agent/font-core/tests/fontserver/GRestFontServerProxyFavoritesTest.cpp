// Favourites against the fake server: the batches of PUTs, the rows marked
// after each, the fonts that are never sent, and the list's ETag.

#include "FcReplicationRecorder.h"

namespace
{
const char* const kDate = "2026-01-02T03:04:05.006Z";

class GRestFontServerProxyFavoritesTest : public FcFakeServerReplicationTest
{
protected:
    void SetUp() override
    {
        FcFakeServerReplicationTest::SetUp();
        AddFaceParents();
        AddLibrary(1, kWorkgroupType_LocalPersonal);
    }
    // Faces first..last of library 1 at a location, each with a favourite row
    // not yet sent.
    void AddFavorites(int first, int last, int location, bool isFavorite = true)
    {
        // One transaction: a commit per row would cost a sync each.
        Exec("BEGIN;");
        for (int id = first; id <= last; ++id)
        {
            AddFaceRow(id, "Face-" + std::to_string(id), location);
            AddToLibrary(id, 1);
            Exec("INSERT INTO Favorite (FontFace_id, User_id, is_favorite, uploaded, date_updated) VALUES (" +
                 std::to_string(id) + ", 0, " + (isFavorite ? "1" : "0") + ", 0, '" + kDate + "')");
        }
        Exec("COMMIT;");
    }
    std::string Pending() { return Text("SELECT COUNT(*) FROM Favorite WHERE uploaded = 0"); }
    // The number of records in each logged PUT.
    std::vector<size_t> BatchSizes()
    {
        std::vector<size_t> sizes;
        for (const std::string& body : Bodies())
        {
            restful_mapper::Json::Parser parser;
            parser.load(body);
            sizes.push_back(JsonMember(parser.root(), "font_favorites").to_array().size());
        }
        return sizes;
    }
};
}  // namespace

TEST_F(GRestFontServerProxyFavoritesTest, TwoHundredFiftyFavouritesGoInThreePuts)
{
    AddFavorites(1, 250, kLocationType_Vault);
    SetETag("favorites");
    ASSERT_EQ(0u, mProxy->UploadAllPendingFavorites());
    EXPECT_EQ((std::vector<std::string>{"PUT favorites", "PUT favorites", "PUT favorites"}), Log());
    EXPECT_EQ((std::vector<size_t>{100, 100, 50}), BatchSizes());
    EXPECT_EQ("0", Pending());
    EXPECT_EQ("", ETag("favorites"));
    restful_mapper::Json::Parser parser;
    parser.load(mServer->GetResourceJSON("favorites"));
    EXPECT_EQ(250u, JsonMember(parser.root(), "font_favorites").to_array().size());

    // Marked rows are not sent again; asked for by font they are.
    mServer->ClearRequests();
    ASSERT_EQ(0u, mProxy->UploadAllPendingFavorites());
    EXPECT_TRUE(Log().empty());
    ASSERT_EQ(0u, mProxy->UploadFavoritesForFonts({7, 8}));
    EXPECT_EQ((std::vector<size_t>{2}), BatchSizes());
}

TEST_F(GRestFontServerProxyFavoritesTest, FontsOutsideTheVaultTakeTheirPlaceInABatchAndStayPending)
{
    // Of the first hundred metadata rows 30 are left in place.
    AddFavorites(1, 70, kLocationType_Vault);
    AddFavorites(71, 100, kLocationType_LeftInPlace);
    AddFavorites(101, 110, kLocationType_Vault, false);
    ASSERT_EQ(0u, mProxy->UploadAllPendingFavorites());
    EXPECT_EQ((std::vector<size_t>{70, 10}), BatchSizes());
    EXPECT_EQ("30", Pending());
    EXPECT_EQ("0", Text("SELECT COUNT(*) FROM Favorite WHERE uploaded = 1 AND FontFace_id BETWEEN 71 AND 100"));
    restful_mapper::Json::Parser parser;
    parser.load(Bodies()[1]);
    const restful_mapper::Json::Node record = JsonMember(parser.root(), "font_favorites").to_array()[0];
    EXPECT_FALSE(JsonMember(record, "is_favorite").to_bool());
    EXPECT_EQ(kDate, JsonMember(record, "date_updated").to_string());
    EXPECT_FALSE(JsonMember(record, "font_identifier").to_string().empty());

    // A batch with nothing to send sends nothing, and the list is still cleared.
    mServer->ClearRequests();
    SetETag("favorites");
    ASSERT_EQ(0u, mProxy->UploadAllPendingFavorites());
    EXPECT_TRUE(Log().empty());
    EXPECT_EQ("", ETag("favorites"));
}

TEST_F(GRestFontServerProxyFavoritesTest, AFailedPutLeavesItsBatchAndTheRestPending)
{
    AddFavorites(1, 150, kLocationType_Vault);
    SetETag("favorites");
    SFakeServerFault fault;
    fault.method = "PUT";
    fault.path = "favorites";
    fault.status = 503;
    fault.times = 1;
    mServer->InjectFault(fault);
    EXPECT_EQ(GFontServerProxy::kServerUnavailable, mProxy->UploadAllPendingFavorites());
    EXPECT_EQ(1u, Log().size());
    EXPECT_EQ("150", Pending());
    EXPECT_EQ("\"old\"", ETag("favorites"));

    // No favourite rows for these fonts, or no fonts at all: nothing happens.
    mServer->ClearRequests();
    EXPECT_EQ(0u, mProxy->UploadFavoritesForFonts({500, 501}));
    EXPECT_EQ(0u, mProxy->UploadFavoritesForFonts({}));
    EXPECT_TRUE(Log().empty());
    EXPECT_EQ("\"old\"", ETag("favorites"));
}
