// Colours as CSS and compared, and the geometry of the relevance bar and
// the accuracy slider.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "ColorUtils.h"
#include "KinseekerLevelGeometry.h"
#include "StyledText.h"

TEST(ColorUtilsTest, CSSTextTruncatesComponentsAndPrintsAlphaWithTwoDecimals)
{
    struct SCase
    {
        SColorComponents color;
        const char* expected;
    };
    // Each colour component is multiplied by 255 and cut, not rounded: 0.5 gives 127.5 and so 127,
    // and 0.999 gives 254.745 and so 254. Alpha stays a fraction.
    const SCase cases[] = {
        {{1, 1, 1, 1}, "rgba(255, 255, 255, 1.00)"},
        {{0.5, 0, 0.999, 0.5}, "rgba(127, 0, 254, 0.50)"},
        {{0, 0, 0, 0}, "rgba(0, 0, 0, 0.00)"},
        {{0.2, 0.4, 0.6, 0.333}, "rgba(51, 102, 153, 0.33)"},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(c.expected, ColorUtils::htmlRGBA(c.color));
}

TEST(ColorUtilsTest, SimilarityUsesTheSquaredDistanceAgainstFourTimesTheTolerance)
{
    // The offsets in the table are square roots so that their squares land just beside the limit:
    // for p 0.1 that is (4 × 0.1)² = 0.16, with 0.15 inside and 0.17 outside. An alpha off by 0.5
    // gives 0.25 and fails. With p 0 only an equal colour passes, and a missing colour never does.
    const SColorComponents grey{0.5, 0.5, 0.5, 1};
    struct SCase
    {
        const char* name;
        std::optional<SColorComponents> other;
        double percent;
        bool similar;
    };
    const std::vector<SCase> cases = {
        {"no colour, no tolerance", std::nullopt, 0, false},
        {"no colour, any tolerance", std::nullopt, 0.5, false},
        {"equal, p 0", grey, 0, true},
        {"off by a rounding, p 0", SColorComponents{0.5, 0.5, 0.5000001, 1}, 0, false},
        // Distance 0.15 against 0.16 for p 0.1.
        {"just inside p 0.1", SColorComponents{0.5 + std::sqrt(0.15), 0.5, 0.5, 1}, 0.1, true},
        {"just outside p 0.1", SColorComponents{0.5 + std::sqrt(0.17), 0.5, 0.5, 1}, 0.1, false},
        {"alpha counts", SColorComponents{0.5, 0.5, 0.5, 0.5}, 0.1, false},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(c.similar, ColorUtils::isSimilarToColor(grey, c.other, c.percent)) << c.name;
    EXPECT_TRUE(ColorUtils::isEqualToColor(grey, grey));
    EXPECT_FALSE(ColorUtils::isEqualToColor(grey, std::nullopt));
    // Four components that each differ by 1 add up to 4; a distance with the root taken would be
    // 2.
    EXPECT_DOUBLE_EQ(4.0, ColorUtils::distanceBetweenColor({0, 0, 0, 0}, {1, 1, 1, 1}));
}

TEST(StyledTextTest, LinksKeepTheCallersAttributesAndAddBlueUnderline)
{
    STextAttributes font;
    font.fontFamily = "DejaVu Sans";
    font.fontSize = 11;
    const std::optional<StyledText> link =
        StyledText::attributedStringWithURL("https://example.org/a", "Forgot password?", &font);
    ASSERT_TRUE(link);
    EXPECT_EQ("DejaVu Sans", link->attributes.fontFamily);
    EXPECT_EQ("https://example.org/a", link->attributes.link);
    EXPECT_EQ(1, link->attributes.underlineStyle);
    EXPECT_EQ((SColorComponents{0, 0, 1, 1}), link->attributes.foreground);
    // The caller's attributes are left unchanged; the link is set only in the result.
    EXPECT_TRUE(font.link.empty());
    // A null address or a null text gives no styled text.
    EXPECT_FALSE(StyledText::attributedStringWithURL(nullptr, "a", nullptr));
    EXPECT_FALSE(StyledText::attributedStringWithURL("u", nullptr, nullptr));

    EXPECT_FALSE(StyledText::attributedStringWithMiddleTruncAndLeftJustifiedFromString(nullptr));
    const std::optional<StyledText> label =
        StyledText::attributedStringWithMiddleTruncAndLeftJustifiedFromString("A long name");
    ASSERT_TRUE(label);
    EXPECT_TRUE(label->attributes.middleTruncation);
    StyledText::NSAttributedStringUtilsPrepareToBeDeallocated();
    // Labels can still be made after the call above. An empty string, unlike null, gives a result,
    // so reading it without a check is fine here.
    EXPECT_TRUE(StyledText::attributedStringWithMiddleTruncAndLeftJustifiedFromString("")->attributes.middleTruncation);
    const std::optional<StyledText> centred =
        StyledText::attributedStringWithMiddleTruncFromString("x", STextAttributes::kAlignment_Center);
    EXPECT_EQ(STextAttributes::kAlignment_Center, centred->attributes.alignment);
}

namespace
{
// The fill of each segment as a fraction of that segment.
std::vector<double> Fills(double value, double minValue, double maxValue, long long segments)
{
    std::vector<double> fills;
    for (const SLevelSegment& s :
         KinseekerLevelGeometry::Segments({0, 0, 101, 14}, value, minValue, maxValue, segments))
        fills.push_back(s.segment.width > 0 ? s.fill.width / s.segment.width : 0);
    return fills;
}

void ExpectFills(const std::vector<double>& expected, const std::vector<double>& actual, const char* name)
{
    // The sizes must match before the loop, which indexes both lists by the expected size. A
    // failed ASSERT leaves just this helper, so the caller goes on with its next case.
    ASSERT_EQ(expected.size(), actual.size()) << name;
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(expected[i], actual[i], 1e-9) << name << " segment " << i;
}
}  // namespace

TEST(KinseekerLevelGeometryTest, SegmentsFillUpToTheValuesFraction)
{
    struct SCase
    {
        const char* name;
        double value, minValue, maxValue;
        long long segments;
        std::vector<double> fills;
    };
    // The value's fraction of the range is spread over the segments from the left: 60 % of 4 is
    // 2.4, so two are full, one is at 0.4 and the last is empty. For 30 in the range 20 to 60 it
    // is 10/40 of 2 segments, hence 0.5 and 0. Values outside the range are held to its ends. A
    // range without length counts as full, even for a value below it.
    const std::vector<SCase> cases = {
        {"60 % of 4", 60, 0, 100, 4, {1, 1, 0.4, 0}},           {"50 % of 4", 50, 0, 100, 4, {1, 1, 0, 0}},
        {"below the minimum", -5, 0, 100, 4, {0, 0, 0, 0}},     {"above the maximum", 140, 0, 100, 4, {1, 1, 1, 1}},
        {"maximum equals minimum", 0, 30, 30, 4, {1, 1, 1, 1}}, {"range 20 to 60", 30, 20, 60, 2, {0.5, 0}},
        {"0 segments: one bar", 25, 0, 100, 0, {0.25}},         {"0 segments, maximum equals minimum", 5, 5, 5, 0, {1}},
    };
    for (const SCase& c : cases)
        ExpectFills(c.fills, Fills(c.value, c.minValue, c.maxValue, c.segments), c.name);

    // A width of 100 over 4 segments gives steps of 25, of which the gap leaves 24 to draw.
    const std::vector<SLevelSegment> segments = KinseekerLevelGeometry::Segments({0, 0, 100, 14}, 60, 0, 100, 4);
    ASSERT_EQ(4u, segments.size());
    for (size_t i = 0; i < segments.size(); ++i)
    {
        // 2 points off the top, a 1-point gap after each segment.
        EXPECT_DOUBLE_EQ(25.0 * static_cast<double>(i), segments[i].segment.x);
        EXPECT_DOUBLE_EQ(24, segments[i].segment.width);
        EXPECT_DOUBLE_EQ(2, segments[i].segment.y);
        EXPECT_DOUBLE_EQ(12, segments[i].segment.height);
    }
    const std::vector<SLevelSegment> one = KinseekerLevelGeometry::Segments({0, 0, 100, 14}, 60, 0, 100, 0);
    ASSERT_EQ(1u, one.size());
    // The single bar has no neighbour and takes the whole width, without the gap.
    EXPECT_DOUBLE_EQ(100, one[0].segment.width);
}

TEST(KinseekerLevelGeometryTest, TheSliderFillLeavesTheMinimumOut)
{
    // The value is divided by the maximum alone, so 50 of 90 fills 50/90 whatever the slider's
    // lowest value is. A maximum of 0 gives 0 and not an undefined quotient.
    EXPECT_DOUBLE_EQ(50.0 / 90.0, KinseekerLevelGeometry::SliderFillFraction(50, 90));
    EXPECT_DOUBLE_EQ(1.0, KinseekerLevelGeometry::SliderFillFraction(90, 90));
    EXPECT_DOUBLE_EQ(0.0, KinseekerLevelGeometry::SliderFillFraction(0, 0));
}
