#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>

#include "../kinseeker/KinseekerTestSupport.h"
#include "CoreErrorCodes.h"
#include "DataFacadeTestSupport.h"
#include "FmFaultInjection.h"
#include "GFileSystemSpec.h"
#include "GKSBucket.h"
#include "GKSDiskManager.h"
#include "GKinseekerQuery.h"
#include "GLogCapture.h"
#include "GOrchidraConfig.h"

namespace
{
typedef std::map<char, GKSBitmaskPtr> TGlyphs;
typedef std::vector<std::pair<double, TUInt32>> TRows;

// The search over the data facade's fixture library, with an index written
// by the test: library 1 holds faces 1, 2, 4, 6 (and the faces a test adds),
// library 2 faces 2 and 3. Scores are squared pixel differences against
// the zero-percent score 5e7, so d pixels over one character give
// 100 - d * d / 5e5 percent.
class GKinseekerQueryTest : public DataFacadeTest
{
protected:
    void SetUp() override
    {
        DataFacadeTest::SetUp();
        GFileSystemSpec vault;
        (void)GOrchidraConfig::GetVaultDirectory(vault); // a stored vault that is gone fails, naming it
        std::filesystem::create_directories(vault.GetFullPath());
        ASSERT_EQ(0u, GKSDiskManager::GetSharedInstance().GetKinseekerFolderSpec(mIndex));
        std::filesystem::remove_all(mIndex.GetFullPath());
        std::filesystem::create_directories(mIndex.GetFullPath());
    }

    void TearDown() override
    {
        GOrchidraConfig::SetConfigFileSetting("kinseeker.search.max-codepoints", "10");
        DataFacadeTest::TearDown();
    }

    void AddFace(int id, int library = 1)
    {
        AddFixtureFace(id, "Face" + std::to_string(id), "Face " + std::to_string(id), 1, "TrueType", 1, 0, "ann",
                       "2020-01-01", "1.0", id);
        AddToLibrary(id, library);
    }

    // Writes every font's glyphs into its bucket folder.
    void WriteIndex(const std::map<TUInt32, TGlyphs>& fonts)
    {
        const GKSDiskManager& disk = GKSDiskManager::GetSharedInstance();
        std::map<TUInt32, GKSBucket> buckets;
        for (const auto& font : fonts)
            for (const auto& glyph : font.second)
                ASSERT_EQ(0u, buckets[disk.GetBucketNumberForFont(font.first)].AddMaskForCodepoint(
                                  font.first, static_cast<unsigned char>(glyph.first), glyph.second));
        for (const auto& bucket : buckets)
        {
            GFileSystemSpec folder;
            ASSERT_EQ(0u, disk.GetBucketFolderSpec(bucket.first, folder));
            ASSERT_EQ(0u, bucket.second.WriteToDisk(folder));
        }
    }

    // The results from the highest relevancy down, rounded to 1/100; counts
    // the mask files the run opened in opens.
    TRows Run(GKinseekerQuery& query, TUInt32 expectedCode = 0, unsigned long* opens = nullptr)
    {
        GKinseekerQuery::TResults results{{1.0, 1}};
        FmFaultArm(kFmFaultOpen, 0, 0, mIndex.GetFullPath());
        const TUInt32 err = mData->FindKinseekerResults(query, results);
        const unsigned long opened = FmFaultDisarm();
        if (opens != nullptr)
            *opens = opened;
        EXPECT_EQ(expectedCode, err);
        TRows rows;
        for (auto it = results.rbegin(); it != results.rend(); ++it)
            rows.emplace_back(std::round(it->first * 100) / 100, it->second);
        return rows;
    }

    static GKinseekerQuery Query(TUInt32 fontID, const std::string& characters, TUInt32 library = 1,
                                 double minimum = 0.0)
    {
        GKinseekerQuery query;
        query.SetSearchFontID(fontID);
        query.SetCodepointString(characters);
        query.SetSearchWorkgroupID(library);
        query.SetMinRelevancyPercent(minimum);
        return query;
    }

    // The fixture's own five fonts and three more, for "a" and "b":
    //  font  a differs  b differs         score   relevancy
    //  2     1000       2000              5e6     90
    //  4     5000       5000              5e7     0 (the zero score)
    //  6     0          0                 0       100
    //  150   3000       missing: 1000 ink 1e7     80
    //  151   as 150                       1e7     80
    //  1205  no masks                     left out
    void WriteTwoLetterIndex(bool addFaces = true)
    {
        if (addFaces)
            for (int id : {150, 151, 1205})
                AddFace(id);
        WriteIndex({{1, {{'a', MaskWithInk(100, 500)}, {'b', MaskWithInk(100, 1000)}}},
                    {2, {{'a', MaskWithInk(100, 1500)}, {'b', MaskWithInk(100, 3000)}}},
                    {4, {{'a', MaskWithInk(100, 5500)}, {'b', MaskWithInk(100, 6000)}}},
                    {6, {{'a', MaskWithInk(100, 500)}, {'b', MaskWithInk(100, 1000)}}},
                    {150, {{'a', MaskWithInk(100, 3500)}}},
                    {151, {{'a', MaskWithInk(100, 3500)}}}});
    }

    GFileSystemSpec mIndex;
};

TEST_F(GKinseekerQueryTest, RanksByHandComputedRelevancy)
{
    WriteTwoLetterIndex();
    GSharedLogCapture log(GLogger::kLoggingLevel_Warning);
    log.SetLevel("KinseekerQuery", GLogger::kLoggingLevel_Info);
    GKinseekerQuery query = Query(1, "ab");
    unsigned long opens = 0;
    // Ties come in ascending font id, so from the top the higher id first.
    EXPECT_EQ((TRows{{100, 6}, {90, 2}, {80, 151}, {80, 150}, {0, 4}}), Run(query, 0, &opens));
    // a and b in buckets 0, 1 and 12 (where 1205 has no file to open).
    EXPECT_EQ(6u, opens);
    EXPECT_EQ(1u, log.CountContaining("no glyphs were compared, font ID = 1205")) << log.All();
    EXPECT_EQ(1u, log.CountContaining("Final Kinseeker results (5)"));
    EXPECT_EQ(1u, log.CountContaining("          90.00 |         2"));
    ASSERT_EQ(6u, query.GetCachedResults().size());
    EXPECT_EQ(1u, query.GetCachedResults().rbegin()->second);
    EXPECT_EQ(110.0, query.GetCachedResults().rbegin()->first);

    // The same results through the library type.
    GKinseekerQuery byType = Query(1, "ba");
    byType.SetSearchWorkgroupType(kWorkgroupType_LocalPersonal);
    EXPECT_EQ(0u, byType.GetSearchWorkgroupID());
    EXPECT_EQ((TRows{{100, 6}, {90, 2}, {80, 151}, {80, 150}, {0, 4}}), Run(byType));
    // Library 2 holds 2 and 3; 3 has no masks.
    GKinseekerQuery second = Query(1, "ab", 2);
    EXPECT_EQ((TRows{{90, 2}}), Run(second));
}

TEST_F(GKinseekerQueryTest, FiltersAgainWithoutReadingMasks)
{
    WriteTwoLetterIndex();
    GKinseekerQuery query = Query(1, "ab", 1, 50.0);
    unsigned long opens = 0;
    EXPECT_EQ((TRows{{100, 6}, {90, 2}, {80, 151}, {80, 150}}), Run(query, 0, &opens));
    EXPECT_LT(0u, opens);
    const struct
    {
        const char* name;
        double minimum;
        bool classification;
        TRows rows;
    } cases[] = {
        {"minimum 80 keeps the ties", 80.0, false, {{100, 6}, {90, 2}, {80, 151}, {80, 150}}},
        {"minimum 80.01", 80.01, false, {{100, 6}, {90, 2}}},
        {"minimum 0 keeps the zero score", 0.0, false, {{100, 6}, {90, 2}, {80, 151}, {80, 150}, {0, 4}}},
        {"the search font's classification only", 0.0, true, {{100, 6}, {90, 2}}},
        {"minimum 100", 100.0, false, {{100, 6}}},
        {"above 100", 100.5, false, {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        query.SetMinRelevancyPercent(c.minimum);
        query.SetShouldMatchClassification(c.classification);
        EXPECT_EQ(c.rows, Run(query, 0, &opens));
        EXPECT_EQ(0u, opens);
    }
}

// The agent indexes in the background: a query searched before the buckets
// were written, or before one was put in place anew, scores again, while a
// search over an unchanged index still only filters.
TEST_F(GKinseekerQueryTest, ScoresAgainOnceTheIndexChanged)
{
    GKinseekerQuery query = Query(1, "ab");
    EXPECT_EQ(TRows{}, Run(query));
    ASSERT_EQ(1u, query.GetCachedResults().size());

    WriteTwoLetterIndex();
    EXPECT_EQ((TRows{{100, 6}, {90, 2}, {80, 151}, {80, 150}, {0, 4}}), Run(query));
    unsigned long opens = 0;
    EXPECT_EQ((TRows{{100, 6}, {90, 2}, {80, 151}, {80, 150}, {0, 4}}), Run(query, 0, &opens));
    EXPECT_EQ(0u, opens);

    // Bucket 1 put in place as the agent does, as a folder written beside
    // it: 150 now draws as the search font, 151 no longer has masks.
    const GKSDiskManager& disk = GKSDiskManager::GetSharedInstance();
    GFileSystemSpec bucketFolder;
    ASSERT_EQ(0u, disk.GetBucketFolderSpec(disk.GetBucketNumberForFont(150), bucketFolder));
    const std::filesystem::path written = mIndex.GetFullPath() + "/written";
    GKSBucket bucket;
    ASSERT_EQ(0u, bucket.AddMaskForCodepoint(150, 'a', MaskWithInk(100, 500)));
    ASSERT_EQ(0u, bucket.AddMaskForCodepoint(150, 'b', MaskWithInk(100, 1000)));
    ASSERT_EQ(0u, bucket.WriteToDisk(GFileSystemSpec(written.string())));
    std::filesystem::rename(bucketFolder.GetFullPath(), mIndex.GetFullPath() + "/old");
    std::filesystem::rename(written, bucketFolder.GetFullPath());
    EXPECT_EQ((TRows{{100, 150}, {100, 6}, {90, 2}, {0, 4}}), Run(query, 0, &opens));
    EXPECT_LT(0u, opens);

    // A bucket taken away scores again too.
    std::filesystem::remove_all(bucketFolder.GetFullPath());
    EXPECT_EQ((TRows{{100, 6}, {90, 2}, {0, 4}}), Run(query));
}

// A mask table that does not read costs its character, only where it lies:
// the search goes on with the rest, and says so once per state of the file.
TEST_F(GKinseekerQueryTest, AnUnreadableMaskTableIsSkippedAndLoggedOnce)
{
    const struct
    {
        const char* name;
        TUInt32 bucket;
        TRows rows;
    } cases[] = {
        // b of 150 and 151 is not compared: a alone differs by 3000.
        {"another font's bucket", 1, {{100, 6}, {90, 2}, {82, 151}, {82, 150}, {0, 4}}},
        // b is compared for no font: a alone, 1000, 5000 and 3000 pixels.
        {"the search font's bucket", 0, {{100, 6}, {98, 2}, {82, 151}, {82, 150}, {50, 4}}},
    };
    bool addFaces = true;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(mIndex.GetFullPath());
        std::filesystem::create_directories(mIndex.GetFullPath());
        WriteTwoLetterIndex(addFaces);
        addFaces = false;
        GFileSystemSpec folder;
        ASSERT_EQ(0u, GKSDiskManager::GetSharedInstance().GetBucketFolderSpec(c.bucket, folder));
        {
            // A table that promises a mask and ends.
            std::ofstream out(GKSBucket::GetMaskTableFileSpec(folder, 'b').GetFullPath(),
                              std::ios::binary | std::ios::trunc);
            out << std::string("\x01\x00\x00\x00\x40", 5);
        }
        GSharedLogCapture log(GLogger::kLoggingLevel_Warning);
        for (int run = 0; run < 2; ++run)
        {
            GKinseekerQuery query = Query(1, "ab");
            EXPECT_EQ(c.rows, Run(query));
        }
        EXPECT_EQ(1u, log.CountContaining("Skipping unreadable mask table")) << log.All();
    }
}

TEST_F(GKinseekerQueryTest, CharacterStringsKeepTheCacheOnlyForTheSameComparedCharacters)
{
    // Twelve characters a to l; font 2 differs from font 1 in k and l alone,
    // by 1000 pixels each. Ten characters are compared at most.
    TGlyphs search, other;
    for (char c = 'a'; c <= 'l'; ++c)
    {
        search[c] = MaskWithInk(100, 0);
        other[c] = MaskWithInk(100, c >= 'k' ? 1000 : 0);
    }
    WriteIndex({{1, search}, {2, other}});
    GKinseekerQuery query = Query(1, "abcdefghijkl");
    const struct
    {
        const char* text;
        bool readsMasks;
        double relevancy; // of font 2
    } cases[] = {
        {"abcdefghijkl", true, 100},   // a to j compared
        {"lkjihgfedcba", true, 96},    // reordered: l to c compared, so scored again
        {"lkjihgfedcba", false, 96},   // the same string
        {"lkjihgfedcbaa", true, 96},   // the same bytes, but not all were compared
        {"abc", true, 100},
        {"cab", false, 100},           // every character compared: order does not matter
        {"ccab", false, 100},
        {"abd", true, 100},
        {"a b d", true, 100},          // a space is a byte of the string
        {"kl", true, 96},
        {"lk\xC3\xA9", true, 96},      // non-ASCII bytes are left out of the comparison
        {"l\xC3\xA9k", false, 96},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        query.SetCodepointString(c.text);
        unsigned long opens = 0;
        EXPECT_EQ((TRows{{c.relevancy, 2}}), Run(query, 0, &opens));
        EXPECT_EQ(c.readsMasks, opens > 0) << opens;
    }
}

TEST_F(GKinseekerQueryTest, TallMasksSquareTheirDistanceIn64Bits)
{
    AddFace(153);
    AddFace(154);
    // 65,536 differing pixels: a 32-bit square would wrap to 0 (100 %).
    GKSBitmaskPtr full = boost::make_shared<GKSBitmask>(64, 1024);
    for (TUInt16 y = 0; y < 1024; ++y)
        for (TUInt16 x = 0; x < 64; ++x)
            full->SetPixel(x, y, true);
    WriteIndex({{1, {{'l', boost::make_shared<GKSBitmask>(64, 1024)}}},
                {153, {{'l', full}}},
                {154, {{'l', MaskWithInk(1100, 2000)}}},
                {6, {{'l', boost::make_shared<GKSBitmask>(64, 1024)}}}});
    GKinseekerQuery query = Query(1, "l");
    // 154: 2000 pixels, 76 rows below the search mask's blank.
    EXPECT_EQ((TRows{{100, 6}, {92, 154}}), Run(query));
}

TEST_F(GKinseekerQueryTest, MasklessFontsCompareAsBlank)
{
    WriteIndex({{2, {{'a', MaskWithInk(100, 1000)}, {'b', MaskWithInk(3, 100)}}},
                {6, {{'b', MaskWithInk(3, 100)}}}});
    // The search font has no masks: each character scores its ink against
    // a blank 64 x 1 mask; a font missing one character scores that one 0.
    GKinseekerQuery query = Query(1, "ba");
    EXPECT_EQ((TRows{{99.98, 6}, {97.98, 2}}), Run(query));
}

TEST_F(GKinseekerQueryTest, RefusedAndEmptySearches)
{
    WriteTwoLetterIndex();
    WriteIndex({{4, {{'q', boost::make_shared<GKSBitmask>(64, 0)}}}, {1, {{'q', MaskWithInk(1, 3)}}}});
    const struct
    {
        const char* name;
        TUInt32 font;
        std::string text;
        TUInt32 library;
        EWorkgroupType type;
        const char* maxCodepoints;
        TUInt32 code;
        TRows rows;
        bool scored; // the search font is in the cache
    } cases[] = {
        {"no library and no type", 1, "ab", 0, kWorkgroupType_Unknown, "10", CoreErrorCodes::kInvalidParam, {}, false},
        {"no search font", 0, "ab", 1, kWorkgroupType_Unknown, "10", CoreErrorCodes::kInvalidParam, {}, false},
        {"no characters", 1, "", 1, kWorkgroupType_Unknown, "10", CoreErrorCodes::kInvalidParam, {}, false},
        {"spaces and non-ASCII letters compare nothing", 1, " \xC3\xA9 ", 1, kWorkgroupType_Unknown, "10", 0, {}, true},
        {"no character may be compared", 1, "ab", 1, kWorkgroupType_Unknown, "0", 0, {}, true},
        // b alone: 150 and 151 have no b, so nothing of theirs is compared.
        {"one character at most", 1, "ba", 1, kWorkgroupType_Unknown, "1", 0, {{100, 6}, {92, 2}, {50, 4}}, true},
        {"a library without fonts", 1, "ab", 77, kWorkgroupType_Unknown, "10", 0, {}, false},
        {"a type without libraries", 1, "ab", 0, kWorkgroupType_System, "10", 0, {}, false},
        {"a stored 0-high mask fails the search", 1, "q", 1, kWorkgroupType_Unknown, "10",
         CoreErrorCodes::kInvalidParam, {}, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        GOrchidraConfig::SetConfigFileSetting("kinseeker.search.max-codepoints", c.maxCodepoints);
        GKinseekerQuery query = Query(c.font, c.text, c.library);
        if (c.type != kWorkgroupType_Unknown)
            query.SetSearchWorkgroupType(c.type);
        EXPECT_EQ(c.rows, Run(query, c.code));
        EXPECT_EQ(c.scored ? 1u : 0u, query.GetCachedResults().count(GKinseekerQuery::GetIdentityRelevancyPercentage()));
    }
    GKinseekerQuery::TResults results{{1.0, 1}};
    GKinseekerQuery query = Query(1, "ab");
    EXPECT_EQ(CoreErrorCodes::kInvalidParam, query.FindMatches(GKinseekerQuery::TFacadePtr(), results));
    EXPECT_TRUE(results.empty());
}

TEST(GKinseekerQuerySettersTest, LibraryIdAndTypeResetEachOtherAndTheCache)
{
    GKinseekerQuery query;
    EXPECT_EQ(0u, query.GetSearchFontID());
    EXPECT_EQ(kWorkgroupType_Unknown, query.GetSearchWorkgroupType());
    EXPECT_EQ(50.0, query.GetMinRelevancyPercent());
    query.SetSearchWorkgroupType(kWorkgroupType_Personal);
    query.SetSearchWorkgroupID(4);
    EXPECT_EQ(kWorkgroupType_Unknown, query.GetSearchWorkgroupType());
    query.SetSearchWorkgroupType(kWorkgroupType_System);
    EXPECT_EQ(0u, query.GetSearchWorkgroupID());
    EXPECT_EQ(kWorkgroupType_System, query.GetSearchWorkgroupType());

    EXPECT_EQ(100.0, query.CalcRelevancyPercentFromScore(0));
    EXPECT_EQ(75.0, query.CalcRelevancyPercentFromScore(1.25e7));
    EXPECT_EQ(0.0, query.CalcRelevancyPercentFromScore(5e7));
    EXPECT_EQ(0.0, query.CalcRelevancyPercentFromScore(6e7));
    EXPECT_EQ(110.0, GKinseekerQuery::GetIdentityRelevancyPercentage());
    EXPECT_EQ("ab!", GKinseekerQuery::FilterCodepointString(" a\xC3\xA9 b!"));
}
} // namespace
