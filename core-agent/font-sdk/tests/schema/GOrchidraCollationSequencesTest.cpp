/*
 * Checks the schema's collations from two sides. The database tests store values, sort them in SQL
 * under a collation's name and compare the order with expected ranks, which also proves that the
 * collation is registered on the connection. The plain test calls Compare and the ranking
 * functions directly, for zero-length, over-long and null texts. Ranks matter only relative to
 * each other, and values with equal ranks must tie.
 */
#include "GOrchidraCollationSequences.h"

#include <map>

#include "OrchidraSchemaTestSupport.h"

namespace
{
// A text and the place it must sort to. Values that share a rank may come out in any order among
// themselves.
struct SRankedValue
{
    const char* value;  // nullptr stores SQL NULL
    int rank;
};

// Uses the Compare overload without lengths, the one that can be handed a null pointer. The casts
// are there because Compare takes char*.
int CompareTexts(const GSqliteCollationSequence& collation, const char* a, const char* b)
{
    char* pa = const_cast<char*>(a);
    char* pb = const_cast<char*>(b);
    return collation.Compare(pa, pb);
}

// Uses the overload with explicit lengths. An empty string gives length 0 with a pointer that is
// not null, so this covers a different case from the null texts.
int CompareCounted(const GSqliteCollationSequence& collation, const std::string& a,
                   const std::string& b)
{
    char* pa = const_cast<char*>(a.data());
    char* pb = const_cast<char*>(b.data());
    return collation.Compare(pa, static_cast<unsigned int>(a.size()), pb,
                             static_cast<unsigned int>(b.size()));
}
}  // namespace

class GOrchidraCollationSequencesTest : public OrchidraDatabaseTest
{
protected:
    // Sorts the values in SQL under the collation and checks that their
    // ranks never fall.
    void ExpectSqlOrder(const std::string& collation, const std::vector<SRankedValue>& values)
    {
        // The drop lets one test call this helper several times, and the temp table stays out of
        // the schema under test.
        Exec("DROP TABLE IF EXISTS temp.Samples; CREATE TEMP TABLE Samples (v TEXT, rank INTEGER);");
        // Inserted in reverse rank order, so a no-op collation would fail.
        for (auto it = values.rbegin(); it != values.rend(); ++it)
            Exec("INSERT INTO Samples VALUES (" +
                 (it->value ? GSqliteDatabase::EscapeString(it->value) : std::string("NULL")) + ", " +
                 std::to_string(it->rank) + ");");
        // NULLs are left out because SQLite places them itself without asking the collation.
        const TestRows rows = QueryRows(
            Db(), "SELECT v, rank FROM Samples WHERE v IS NOT NULL ORDER BY v COLLATE " + collation + ";");
        // Starts below every rank in use, so the first row always passes.
        int last = -1000;
        std::string order;
        for (const auto& row : rows)
        {
            const int rank = std::stoi(row[1]);
            // Less-or-equal, not less, because ties are expected: "12" and "0" both have rank 0 as
            // locations.
            EXPECT_LE(last, rank) << collation << " order: " << order << " then " << row[0];
            last = rank;
            order += row[0] + " ";
        }
    }
};

TEST_F(GOrchidraCollationSequencesTest, EnumerationCollationsOrderByRank)
{
    // The ranks follow neither numeric nor text order: "9" comes before "1", and "x", which is no
    // number, shares rank 0 with "0".
    ExpectSqlOrder("FontLocationTypeSort", {{"12", 0}, {"0", 0}, {"x", 0}, {"9", 1}, {"10", 2},
                                            {"11", 3}, {"1", 4}, {"2", 4}, {"3", 5}, {"4", 6},
                                            {"8", 6}, {"5", 6}});
    // Values outside the ranked modes, such as "-1" and "99", share rank 0 and come before "0",
    // which has rank 1.
    ExpectSqlOrder("FontActivationModeSort",
                   {{"-1", 0}, {"12", 0}, {"99", 0}, {"0", 1}, {"8", 1}, {"1", 2}, {"9", 2},
                    {"2", 3}, {"3", 4}, {"10", 4}, {"4", 5}, {"11", 5}, {"5", 6}, {"6", 7},
                    {"7", 8}});
    ExpectSqlOrder("FontWorkgroupType", {{"5", 0}, {"6", 0}, {"11", 0}, {"-1", 0}, {"0", 1},
                                         {"7", 2}, {"1", 3}, {"2", 4}, {"3", 5}, {"10", 5},
                                         {"4", 6}, {"8", 7}, {"9", 8}});
    // Native here: cross-platform and Windows faces first.
    ExpectSqlOrder("PlatformCompatibilitySort", {{"2", 0}, {"1", 0}, {"0", 1}, {"-1", 1}, {"7", 1}});
}

TEST_F(GOrchidraCollationSequencesTest, LocalPathPutsMarkersAfterPathsInTheirOrder)
{
    // The marker that must sort last is inserted first, so insertion order cannot pass for the
    // sorted one.
    for (const char* v : {"|Typekit", "|Vault", "|Google", "|vault", "/b/font.otf", "/A/font.otf"})
        Exec(std::string("INSERT INTO AssetFile (local_path, local_dir, file_size, isDizovariFile) "
                         "VALUES (") + GSqliteDatabase::EscapeString(v) + ", '/', 1, 1);");
    // Google, Vault, Typekit is not alphabetical, so a plain text comparison would fail here.
    // "|vault" follows both ordinary paths because '|' has a higher character code than '/'.
    const TestRows rows =
        QueryRows(Db(), "SELECT local_path FROM AssetFile ORDER BY local_path COLLATE LocalPath;");
    std::vector<std::string> order;
    for (const auto& row : rows)
        order.push_back(row[0]);
    // A marker in another case is an ordinary path.
    EXPECT_EQ((std::vector<std::string>{"/A/font.otf", "/b/font.otf", "|vault", "|Google", "|Vault",
                                        "|Typekit"}),
              order);
}

TEST(GOrchidraCollationCompareTest, EdgeValuesCompareAsTheirRulesSay)
{
    GFontLocationTypeCollationSequence location;
    GFontActivationModeCollationSequence mode;
    GFontWorkgroupTypeCollationSequence library;
    GPlatformTypeCollationSequence platform;
    const GSqliteCollationSequence* enums[] = {&location, &mode, &library, &platform};
    for (const GSqliteCollationSequence* c : enums)
    {
        // A zero-length value ties with anything.
        EXPECT_EQ(0, CompareCounted(*c, "", "9")) << c->GetName();
        EXPECT_EQ(0, CompareCounted(*c, "0", "")) << c->GetName();
    }
    // Only the first two characters are read: 100 reads as 10.
    EXPECT_EQ(0, CompareCounted(location, "100", "10"));
    // By the ranks above, "10" has rank 2 and "1" has rank 4, so "100", read as 10, sorts before
    // "1".
    EXPECT_LT(CompareCounted(location, "100", "1"), 0);
    // Two different texts tie here because they share a rank: 4 for these activation modes, and 5
    // for the same pair as library types below.
    EXPECT_EQ(0, CompareCounted(mode, "10", "3"));
    EXPECT_EQ(0, CompareCounted(library, "10", "3"));
    // Null texts.
    EXPECT_EQ(0, CompareTexts(location, nullptr, "9"));
    // A null on either side gives a tie, even against "4", which has a rank of its own.
    EXPECT_EQ(0, CompareTexts(mode, "4", nullptr));
    EXPECT_EQ(0, CompareTexts(library, nullptr, nullptr));
    EXPECT_EQ(0, CompareTexts(platform, nullptr, "2"));

    EXPECT_EQ(0, FontLocationTypeSortingValue(kLocationType_LeftInPlaceCorrupt));
    EXPECT_EQ(0, FontActivationModeSortingValue(kActivationMode_invalid));
    // 8 is the highest library rank in the SQL test above, so this type sorts last.
    EXPECT_EQ(8, library.WorkgroupTypeOrder(kWorkgroupType_Typekit));

    EXPECT_TRUE(GPlatformTypeCollationSequence::IsPlatformCompatible(kPlatform_CrossPlatform));
    EXPECT_TRUE(GPlatformTypeCollationSequence::IsPlatformCompatible(kPlatform_Win));
    EXPECT_FALSE(GPlatformTypeCollationSequence::IsPlatformCompatible(kPlatform_Mac));
    EXPECT_FALSE(GPlatformTypeCollationSequence::IsPlatformCompatible(kPlatform_None));
}
