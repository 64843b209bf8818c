// The used-font list a document's collection fills, and the face Writer
// draws a list's label with, from the paragraph's attributes, the level's
// character style and its bullet font.

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "LOUsedFontList.h"

// Failures show the family and style.
void PrintTo(const LOUsedFont& font, std::ostream* out)
{
    *out << '"' << font.family << "\" \"" << font.style << '"';
}

TEST(LOUsedFontList, KeepsEachFamilyAndStyleOnceInTheOrderFirstMetUpToItsCap)
{
    // Add answers true only when the list has grown. A repeat, an empty family and a full list all
    // give false, so the cases below keep them apart one at a time.
    LOUsedFontList list;
    EXPECT_TRUE(list.Add({"Noto Serif Display", "Italic"}));
    EXPECT_TRUE(list.Add({"Inter", ""}));
    EXPECT_FALSE(list.Add({"Noto Serif Display", "Italic"})) << "a second use of the face";
    EXPECT_TRUE(list.Add({"Noto Serif Display", "Bold"})) << "another style of the family";
    EXPECT_FALSE(list.Add({"", "Bold"})) << "no family, no font";
    const std::vector<LOUsedFont> expected = {
        {"Noto Serif Display", "Italic"}, {"Inter", ""}, {"Noto Serif Display", "Bold"}};
    // Compared before the list is filled up: order of first use, with the refused entries leaving
    // no trace.
    EXPECT_EQ(expected, list.Fonts());

    // A document naming more distinct fonts than the cap adds none beyond it.
    for (size_t i = 0; list.Fonts().size() < LOUsedFontList::kMaxFonts; ++i)
        list.Add({"Family " + std::to_string(i), ""});
    // The loop above ends by the list's size, so it relies on each new name being accepted; the
    // counter only keeps the names distinct. Three fonts were listed before it, so it adds
    // kMaxFonts - 3.
    EXPECT_TRUE(list.IsFull());
    EXPECT_FALSE(list.Add({"One Family Too Many", ""}));
    EXPECT_EQ(LOUsedFontList::kMaxFonts, list.Fonts().size());
    EXPECT_EQ(expected[1], list.Fonts()[1]) << "the fonts listed first stay";
}

// A family's name is counted in bytes: UTF-8 of three bytes a character
// reaches the cap in a third of the characters.
TEST(LOUsedFontList, AFamilyNameOverTheCapIsNoFontAndTheListGoesOn)
{
    const std::string han = "\xe5\xae\x8b";  // three bytes
    const auto Times = [](const std::string& text, size_t count)
    {
        std::string repeated;
        for (size_t i = 0; i < count; ++i)
            repeated += text;
        return repeated;
    };
    // The division by 3 rounds down, so the first count of characters fits the cap and one more
    // always exceeds it. With a cap of 256, for example, 85 characters are 255 bytes and 86 are
    // 258. A cap counted in characters would wrongly keep the last case.
    const struct
    {
        const char* what;
        std::string family;
        bool kept;
    } kCases[] = {
        {"at the cap", std::string(LOUsedFontList::kMaxFamilyBytes, 'A'), true},
        {"a byte over it", std::string(LOUsedFontList::kMaxFamilyBytes + 1, 'B'), false},
        {"a megabyte", std::string(1 << 20, 'C'), false},
        {"characters of three bytes within it", Times(han, LOUsedFontList::kMaxFamilyBytes / 3), true},
        {"characters of three bytes over it", Times(han, LOUsedFontList::kMaxFamilyBytes / 3 + 1), false},
    };
    // One list serves all cases, so a refused name that spoiled the list would show in the fonts
    // added after it.
    LOUsedFontList list;
    std::vector<LOUsedFont> expected;
    for (const auto& c : kCases)
    {
        EXPECT_EQ(c.kept, list.Add({c.family, "Bold"})) << c.what;
        if (c.kept)
            expected.push_back({c.family, "Bold"});
        // Each case's text makes this family unique, so a refusal here cannot be a mere repeat.
        const LOUsedFont next{std::string("After one ") + c.what, ""};
        EXPECT_TRUE(list.Add(next)) << "the next font, " << c.what;
        expected.push_back(next);
    }
    // Two names within the cap and five following fonts, seven in all, in the order they were
    // added.
    EXPECT_EQ(expected, list.Fonts());
}

TEST(LOUsedFontList, AListLabelIsDrawnInTheParagraphsFontAsItsCharacterStyleAndBulletFontChangeIt)
{
    // The members are family, style name, weight and posture. The style name is empty here, so the
    // face has to be worked out from 150 and 2, which the first case expects as "Bold Italic".
    const LOCharAttributes boldItalicParagraph{"Noto Serif", "", 150.0f, 2};
    // Has a style name as well as a weight. The name wins while the family stays; once another
    // family replaces it, "Condensed Bold" no longer applies and the weight alone gives "Bold".
    const LOCharAttributes namedStyleParagraph{"Noto Serif Display", "Condensed Bold", 150.0f, 0};
    // Nothing is set, which differs from an empty style name or a weight of 100: an unset
    // attribute leaves the paragraph's value in force.
    const LOCharAttributes none;
    // The layers apply in turn: paragraph, character style, bullet font. A bullet does not take
    // the paragraph's weight and posture but does take the character style's, so a bold italic
    // paragraph with a style of weight 150 gives "Bold", not "Bold Italic". A bullet font's own
    // style name goes before the character style's, as "Regular" does over "Italic"; if that name
    // is empty, the weight decides again.
    const struct
    {
        const char* name;
        LOCharAttributes paragraph;
        LOCharAttributes charStyle;
        bool bullet;
        // No value means the level has no bullet font, unlike one whose style name is empty.
        std::optional<LOCharAttributes> bulletFont;
        LOUsedFont expected;
    } kCases[] = {
        {"a number without a character style",
         boldItalicParagraph,
         none,
         false,
         std::nullopt,
         {"Noto Serif", "Bold Italic"}},
        {"a number keeps the paragraph's style name",
         namedStyleParagraph,
         none,
         false,
         std::nullopt,
         {"Noto Serif Display", "Condensed Bold"}},
        {"a bullet drops the paragraph's weight and posture",
         boldItalicParagraph,
         none,
         true,
         std::nullopt,
         {"Noto Serif", ""}},
        {"the style's family drops the paragraph's style name, not its weight",
         namedStyleParagraph,
         {"Inter Display Semi Bold", std::nullopt, std::nullopt, std::nullopt},
         false,
         std::nullopt,
         {"Inter Display Semi Bold", "Bold"}},
        {"the style's own family keeps the paragraph's style name",
         namedStyleParagraph,
         {"Noto Serif Display", std::nullopt, std::nullopt, std::nullopt},
         false,
         std::nullopt,
         {"Noto Serif Display", "Condensed Bold"}},
        {"the style's weight and posture",
         boldItalicParagraph,
         {std::nullopt, std::nullopt, 100.0f, 0},
         false,
         std::nullopt,
         {"Noto Serif", ""}},
        {"the style's weight on a bullet",
         boldItalicParagraph,
         {std::nullopt, std::nullopt, 150.0f, std::nullopt},
         true,
         std::nullopt,
         {"Noto Serif", "Bold"}},
        {"the bullet font's family and style name over the style's family",
         boldItalicParagraph,
         {"Inter", "Italic", std::nullopt, std::nullopt},
         true,
         LOCharAttributes{"Noto Sans Symbols 2", "Regular", std::nullopt, std::nullopt},
         {"Noto Sans Symbols 2", "Regular"}},
        {"a bullet font without a style name: the weight decides",
         boldItalicParagraph,
         {std::nullopt, std::nullopt, 150.0f, std::nullopt},
         true,
         LOCharAttributes{"Noto Sans Display", "", std::nullopt, std::nullopt},
         {"Noto Sans Display", "Bold"}},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(c.expected, LOListLabelFont(c.paragraph, c.charStyle, c.bullet, c.bulletFont)) << c.name;
}
