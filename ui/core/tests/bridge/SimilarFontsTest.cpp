// The similar-font search as the similar-font view calls it, against the
// fake agent: the order of the results, what a search without characters
// leaves alone, a failing search, and the inspiration view's switch.
#include <gtest/gtest.h>

#include "BridgeTestSupport.h"
#include "CoreErrorCodes.h"
#include "GKinseekerQuery.h"
#include "GOrchidraConfig.h"
#include "LibraryProxies.h"

namespace
{
// Fixture for the tests below. The controller is created after the base fixture is up and released
// before the base is torn down, so it never outlives what BridgeTest prepares for it.
class SimilarFontsTest : public BridgeTest
{
protected:
    void SetUp() override
    {
        BridgeTest::SetUp();
        mController = CoreAgentController::create();
        // A fatal failure in SetUp makes gtest skip the test body, which is why the tests use
        // mController without checking it.
        ASSERT_TRUE(mController);
    }
    void TearDown() override
    {
        mController.reset();
        BridgeTest::TearDown();
    }
    std::shared_ptr<CoreAgentController> mController;
};

// Reduces the proxies to id and score pairs in list order, so one comparison covers the contents
// and the order of a result.
std::vector<std::pair<TUInt32, double>> IdsAndScores(const std::vector<std::shared_ptr<FontProxy>>& fonts)
{
    std::vector<std::pair<TUInt32, double>> out;
    for (const auto& font : fonts)
        out.emplace_back(font->coreAgentID(), font->kinseekerRelevancy());
    return out;
}
}  // namespace

TEST_F(SimilarFontsTest, ResultsComeBestFirstAndEqualScoresLastMadeFirst)
{
    struct SCase
    {
        const char* name;
        // Score comes first here because it is the multimap's key; the expected list has the id
        // first.
        std::vector<std::pair<double, TUInt32>> made;  // in the order the search made them
        std::vector<std::pair<TUInt32, double>> listed;
    };
    const SCase cases[] = {
        {"none", {}, {}},
        {"distinct scores", {{40.0, 7}, {95.5, 3}, {70.0, 5}}, {{3, 95.5}, {5, 70.0}, {7, 40.0}}},
        {"ties", {{80.0, 2}, {80.0, 9}, {60.0, 4}, {80.0, 6}}, {{6, 80.0}, {9, 80.0}, {2, 80.0}, {4, 60.0}}},
    };
    for (const SCase& c : cases)
    {
        // A multimap keeps equal keys in the order of insertion. The "ties" case is therefore
        // walked as 4, 2, 9, 6, and the expected list 6, 9, 2, 4 is exactly that walk backwards.
        std::multimap<double, TUInt32> results;
        for (const auto& made : c.made)
            results.emplace(made.first, made.second);
        EXPECT_EQ(c.listed, IdsAndScores(mController->kinseekerResultsToFontProxies(results))) << c.name;
    }
}

TEST_F(SimilarFontsTest, ASearchWithoutFontLibraryOrCharactersLeavesTheQueryAlone)
{
    GKinseekerQuery* query = mController->kinseekerQuery();
    ASSERT_NE(nullptr, query);
    // These values differ from the ones passed to the searches below (font 1, library 2, 10.0,
    // "abc"), so even a partly written query would show.
    query->SetSearchFontID(42);
    query->SetSearchWorkgroupID(8);
    query->SetCodepointString("Hamburgefonts");
    query->SetMinRelevancyPercent(33.0);
    auto font = std::make_shared<FontProxy>();
    font->setCoreAgentID(1);
    auto library = std::make_shared<WorkgroupProxy>();
    library->setWorkgroupID(2);
    struct SCase
    {
        const char* name;
        std::shared_ptr<FontProxy> font;
        std::shared_ptr<WorkgroupProxy> library;
        std::optional<std::string> characters;
    };
    const SCase cases[] = {
        {"no characters", font, library, std::nullopt},
        {"no font", nullptr, library, std::string("abc")},
        {"no library", font, nullptr, std::string("abc")},
    };
    // The cases share one query, and its values are not set again between them: a refusal has to
    // come before the first parameter is written.
    for (const SCase& c : cases)
    {
        EXPECT_FALSE(mController->findKinseekerResultsForFont(c.font, c.library, 10.0, true, true, c.characters))
            << c.name;
        EXPECT_EQ(42u, query->GetSearchFontID()) << c.name;
        EXPECT_EQ(8u, query->GetSearchWorkgroupID()) << c.name;
        EXPECT_EQ("Hamburgefonts", query->GetCodepointString()) << c.name;
        EXPECT_EQ(33.0, query->GetMinRelevancyPercent()) << c.name;
    }
    EXPECT_TRUE(mAlerts->Shown().empty());
}

TEST_F(SimilarFontsTest, ASearchSetsEveryParameterAndAFailingOneGivesNothing)
{
    GKinseekerQuery* query = mController->kinseekerQuery();
    // Starts from a type other than Unknown, so that the check for Unknown below proves the search
    // wrote it.
    query->SetSearchWorkgroupType(kWorkgroupType_LocalPersonal);
    auto font = std::make_shared<FontProxy>();
    font->setCoreAgentID(12345);
    auto library = std::make_shared<WorkgroupProxy>();
    library->setWorkgroupID(0);
    // No library id and no library type: the search refuses to run. Its
    // code is not one the user is told of, so no alert follows.
    EXPECT_FALSE(mController->findKinseekerResultsForFont(font, library, 55.0, true, false, std::string("Rag")));
    // The parameters are written before the search refuses, so they can be read from the query
    // although the call returned false.
    EXPECT_EQ(12345u, query->GetSearchFontID());
    EXPECT_EQ(0u, query->GetSearchWorkgroupID());
    EXPECT_EQ(kWorkgroupType_Unknown, query->GetSearchWorkgroupType());
    EXPECT_EQ(55.0, query->GetMinRelevancyPercent());
    EXPECT_TRUE(query->GetShouldMatchStyle());
    EXPECT_FALSE(query->GetShouldMatchClassification());
    EXPECT_EQ("Rag", query->GetCodepointString());
    EXPECT_TRUE(mAlerts->Shown().empty());
}

TEST_F(SimilarFontsTest, TheInspirationSwitchFollowsTheConfiguration)
{
    EXPECT_TRUE(mController->isLustrelleEnabled());
    // The same controller answers differently after each change, so the setting must be looked up
    // per call and not kept from creation.
    GOrchidraConfig::SetConfigFileSetting("lustrelle.enabled", "NO");
    EXPECT_FALSE(mController->isLustrelleEnabled());
    GOrchidraConfig::SetConfigFileSetting("lustrelle.enabled", "YES");
    EXPECT_TRUE(mController->isLustrelleEnabled());
}
