/*
 * Exercises the lookups behind a glyph preview: block lists parsed from text, code points mapped
 * to glyphs and back, bounding boxes, UTF-8 text, character names and keystrokes. A CodePages
 * object built on a font fills its own glyph set and code point map, and also the glyph sets of
 * block pages that it shares with other CodePages objects. The fixture therefore resets that
 * shared state around each test. Expected values come from literal tables or from walking the real
 * font again, one glyph or code point at a time.
 */
#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>

#include "CodePages.h"
#include "GlyphResources.h"
#include "PreviewTestSupport.h"
#include "UiTestSupport.h"

namespace
{
// A failed load is reported with the path but does not stop the test, because ASSERT cannot be
// used in a function that returns a value. The caller then goes on with whatever the font pointer
// holds.
DrawableFont::TPtr Face(const char* path, const std::string& postScriptName = "")
{
    DrawableFont::TPtr font;
    EXPECT_EQ(0u, DrawableFont::CreateFromFile(path, postScriptName, 24, font)) << path;
    return font;
}

class GlyphLookupTest : public UiServicesTest
{
protected:
    void SetUp() override
    {
        UiServicesTest::SetUp();
        PreviewResources::SetFolder(FM_UI_RESOURCES);
        // Called on the class rather than on an object, here and again in TearDown, so that block
        // pages filled by one test do not carry over into the next.
        CodePages::prepareToBeDeallocated();
    }
    void TearDown() override
    {
        CodePages::prepareToBeDeallocated();
        UiServicesTest::TearDown();
    }
};

TEST_F(GlyphLookupTest, BlockListLines)
{
    struct SCase
    {
        const char* name;
        std::string text;
        std::vector<std::tuple<std::string, TUInt32, TUInt32>> blocks;
        TUInt32 highestEnd;
    };
    // In "bad lines skipped" each of the first five lines breaks the form in one way: no "..", no
    // name, a second semicolon, a start that is not hex, three range ends. Only the sixth is kept,
    // and it has no newline after it, so the end of the text must also close a line.
    const SCase cases[] = {
        {"plain",
         "0000..007F; Basic Latin\n0080..00FF; Latin-1 Supplement\n",
         {{"Basic Latin", 0, 0x7F}, {"Latin-1 Supplement", 0x80, 0xFF}},
         0xFF},
        {"CR LF and comments",
         "# Blocks-15.0.0.txt\r\n\r\n0000..007F; Basic Latin\r\n# end\r\n",
         {{"Basic Latin", 0, 0x7F}},
         0x7F},
        {"names trimmed, hex with leading space",
         "  0370.. 03FF ;  Greek and Coptic  \n",
         {{"Greek and Coptic", 0x370, 0x3FF}},
         0x3FF},
        {"bad lines skipped",
         "0000-007F; dash\n0000..007F\n0000..007F; a; b\nXYZ..007F; hex\n0000..0010..0020; three\n10000..1007F; Linear "
         "B Syllabary",
         {{"Linear B Syllabary", 0x10000, 0x1007F}},
         0x1007F},
        {"highest end is the largest, not the last",
         "E0000..E007F; Tags\n0000..007F; Basic Latin\n",
         {{"Tags", 0xE0000, 0xE007F}, {"Basic Latin", 0, 0x7F}},
         0xE007F},
        {"empty", "", {}, 0},
    };
    for (const SCase& c : cases)
    {
        // Starts at 1, not 0, so that the empty case proves parseBlocks writes the result even
        // when it finds no block.
        TUInt32 highest = 1;
        const auto pages = CodePages::parseBlocks(c.text, highest);
        // The loop below indexes both lists with one counter, so a difference in size has to end
        // the test here.
        ASSERT_EQ(c.blocks.size(), pages.size()) << c.name;
        for (size_t i = 0; i < pages.size(); ++i)
        {
            EXPECT_EQ(std::get<0>(c.blocks[i]), pages[i]->name()) << c.name;
            EXPECT_EQ(std::get<1>(c.blocks[i]), pages[i]->rangeStart()) << c.name;
            EXPECT_EQ(std::get<2>(c.blocks[i]), pages[i]->rangeEnd()) << c.name;
        }
        EXPECT_EQ(c.highestEnd, highest) << c.name;
    }
    // The range is printed in lower-case hex without padding, and a page that no font has filled
    // counts 0 glyphs.
    EXPECT_EQ("Basic Latin - 0..7f - glyph count: 0", CodePageObject("Basic Latin", 0, 0x7F).description());
}

TEST_F(GlyphLookupTest, PlaneTable)
{
    // The index runs over the six planes in use, not over plane numbers: index 3 is plane 14. The
    // seventh entry stands for an index past the end, which answers 0.
    const TUInt32 planes[] = {0, 1, 2, 14, 15, 16, 0};
    for (TUInt32 i = 0; i <= 6; ++i)
    {
        EXPECT_EQ(planes[i], CodePages::planeNumber(i));
        EXPECT_EQ(i < 6 ? planes[i] << 16 : 0, CodePages::startOfPlaneForPlaneIndex(i));
        // Index 3 gives 0xE0000 to 0xEFFFF. Past the end the answer is 0 and not 0xFFFF, which
        // plane 0's formula would give, hence the separate case.
        EXPECT_EQ(i < 6 ? (planes[i] << 16) + 0xFFFF : 0, CodePages::endOfPlaneForPlaneIndex(i));
    }
    EXPECT_EQ(6u, CodePages::numPlanes());
}

TEST_F(GlyphLookupTest, SetupRecordsTheHighestCodePointOfEachGlyph)
{
    // The CJK face maps compatibility ideographs to the unified ones' glyphs.
    const DrawableFont::TPtr font = Face(PreviewFonts::kCJKCollection, PreviewFonts::kCJKSimplifiedChinese);
    CodePages lookup(font, MakeFont(1), nullptr);
    ASSERT_FALSE(lookup.glyphsInFont().empty());
    // Glyph 0 is what a code point without a glyph answers, so it must not count as a glyph of the
    // font.
    EXPECT_EQ(0u, lookup.glyphsInFont().count(0));
    // Walking the coverage of the scanned planes: the last code point
    // reaching a glyph is recorded.
    const auto scanned = [](TUInt32 cp) { return cp >> 16 <= 2 || cp >> 16 >= 14; };
    // Each later code point overwrites the earlier one for the same glyph, so after the walk the
    // entry holds the last one met.
    std::map<TUInt32, TUInt32> highest;
    for (const auto& range : font->GetCoveredCharacterSet()->Ranges())
        for (TUInt32 cp = range.first; cp <= range.second; ++cp)
            if (const TUInt32 g = scanned(cp) ? lookup.glyphForCodepoint(cp) : 0)
                highest[g] = cp;
    // Counts code points whose glyph ended up recorded under another code point. If there were
    // none, the loop below would pass whichever code point the lookup chose to keep.
    size_t shared = 0;
    for (const auto& [glyph, cp] : highest)
    {
        EXPECT_EQ(cp, lookup.codepointForGlyph(glyph));
        EXPECT_EQ(1u, lookup.glyphsInFont().count(glyph));
    }
    for (const auto& range : font->GetCoveredCharacterSet()->Ranges())
        for (TUInt32 cp = range.first; cp <= range.second; ++cp)
            if (const TUInt32 g = scanned(cp) ? lookup.glyphForCodepoint(cp) : 0; g != 0 && highest[g] != cp)
                ++shared;
    EXPECT_GT(shared, 0u) << "the face maps some code points to one glyph";
    const auto latin = lookup.codePagesWithGlyphs().find("Basic Latin");
    ASSERT_NE(latin, lookup.codePagesWithGlyphs().end());
    EXPECT_EQ(1u, latin->second->glyphs().count(lookup.glyphForCodepoint('A')));
    // Compares page pointers, so the search must return the very page in the shared list and not
    // an equal copy.
    EXPECT_EQ(CodePages::codePages().front(), CodePages::codePageForCodePoint(0)) << "the first block holds 0";
    EXPECT_EQ(0u, lookup.glyphForCodepoint(0xD800)) << "a surrogate has no glyph";
}

TEST_F(GlyphLookupTest, BlocksDescribeTheFontSetUpLast)
{
    CodePages first(Face(PreviewFonts::kDejaVuSans), MakeFont(1), nullptr);
    const auto latin = first.codePagesWithGlyphs().at("Basic Latin");
    // A copy, not a reference: the second lookup refills this same page, and the DejaVu glyphs
    // would be lost for the comparison.
    const std::set<TUInt32> dejaVuLatin = latin->glyphs();
    CodePages second(Face(PreviewFonts::kCJKCollection, PreviewFonts::kCJKSimplifiedChinese), MakeFont(2), nullptr);
    std::set<TUInt32> cjkLatin;
    // Builds the expected set from the block's own range, 0 to 0x7F, leaving out code points the
    // CJK face has no glyph for.
    for (TUInt32 cp = 0; cp <= 0x7F; ++cp)
        if (const TUInt32 glyph = second.glyphForCodepoint(cp))
            cjkLatin.insert(glyph);
    // The page was obtained through the first lookup, yet it now holds the second font's glyphs,
    // because both lookups use the same page object.
    EXPECT_EQ(cjkLatin, latin->glyphs());
    EXPECT_NE(dejaVuLatin, latin->glyphs());
    first.setSelectedCodePage(latin);
    // Addresses are compared, so the selected page's own set must be returned. With no page
    // selected, the answer is the lookup's set for the whole font.
    EXPECT_EQ(&latin->glyphs(), &first.glyphsInSelectedCodePage());
    first.setSelectedCodePage(nullptr);
    EXPECT_EQ(&first.glyphsInFont(), &first.glyphsInSelectedCodePage());
}

TEST_F(GlyphLookupTest, TwoLookupsAlternatingKeepTheirOwnBoxes)
{
    const DrawableFont::TPtr dejaVu = Face(PreviewFonts::kDejaVuSans);
    const DrawableFont::TPtr cjk = Face(PreviewFonts::kCJKCollection, PreviewFonts::kCJKSimplifiedChinese);
    CodePages a(dejaVu, MakeFont(1), nullptr);
    CodePages b(cjk, MakeFont(2), nullptr);
    const TUInt32 glyph = 36;  // a glyph number both fonts have
    const SPreviewRect firstA = a.boundingRectForFont(dejaVu, glyph);
    const SPreviewRect firstB = b.boundingRectForFont(cjk, glyph);
    // The two boxes must differ, or the alternating rounds below could not show one lookup
    // answering with the other's box.
    EXPECT_NE(firstA, firstB);
    for (int round = 0; round < 3; ++round)
    {
        EXPECT_EQ(firstA, a.boundingRectForFont(dejaVu, glyph));
        EXPECT_EQ(firstB, b.boundingRectForFont(cjk, glyph));
    }
    // Glyph 0 asks for the box that covers the whole font. This must stay the last box computed
    // before the empty lookup is asked, since that lookup is expected to repeat it.
    const SPreviewRect whole = a.boundingRectForFont(dejaVu, 0);
    EXPECT_EQ(0, whole.x);
    EXPECT_GE(whole.width, firstA.width);
    // A lookup whose font maps no code point answers the last rectangle.
    CodePages empty(nullptr, MakeFont(3), nullptr);
    EXPECT_EQ(whole, empty.boundingRectForFont(cjk, 5));
}

TEST_F(GlyphLookupTest, SetupAndUnionBoxAgreeWithEachGlyphLoadedAlone)
{
    // A small face walked on one thread, the CJK face's 65,000 glyphs split
    // over several: each glyph with ink enters, and the union box is the one
    // each glyph's own load gives.
    const struct
    {
        const char* path;
        const char* postScriptName;
    } faces[] = {{PreviewFonts::kDejaVuSans, ""}, {PreviewFonts::kCJKCollection, PreviewFonts::kCJKSimplifiedChinese}};
    for (const auto& face : faces)
    {
        SCOPED_TRACE(face.path);
        const DrawableFont::TPtr font = Face(face.path, face.postScriptName);
        CodePages lookup(font, MakeFont(1), nullptr);
        // Glyph numbers from kGlyphNumberCount up are left out of the comparison, however many
        // glyphs the font has.
        const TUInt32 count = std::min(font->GetNumberOfGlyphs(), CodePages::kGlyphNumberCount);
        SPreviewRect expected;
        size_t inked = 0;
        for (TUInt32 glyph = 1; glyph < count; ++glyph)
        {
            const SPreviewRect ink = font->GetBoundingRectForGlyph(glyph);
            if (ink.IsZero())
            {
                // A glyph without ink must be absent only when no code point is recorded for it. A
                // blank one that has a code point, such as a space, may be in the set, so it is
                // not checked.
                if (lookup.codepointForGlyph(glyph) == 0)
                {
                    ASSERT_EQ(0u, lookup.glyphsInFont().count(glyph)) << glyph;
                }
                continue;
            }
            ++inked;
            ASSERT_EQ(1u, lookup.glyphsInFont().count(glyph)) << glyph;
            // Turns a box measured upwards from the baseline into one measured down from the
            // ascender: with an ascender of 20 and a top edge at 15, y becomes 5.
            expected = SPreviewRect::Union(expected, {ink.x, font->GetAscender() - ink.MaxY(), ink.width, ink.height});
        }
        // Guards against an empty comparison: if most glyphs came back without ink, the loop would
        // have checked next to nothing.
        EXPECT_GT(inked, count / 2);
        // The font's own overall box is joined in as well, so the result can be larger than the
        // union of the glyph boxes.
        const SPreviewRect whole = font->GetBoundingRectForFont();
        expected =
            SPreviewRect::Union(expected, {whole.x, font->GetAscender() - whole.MaxY(), whole.width, whole.height});
        expected = {0, 0, expected.width - expected.x, expected.height - expected.y};
        EXPECT_EQ(expected, lookup.boundingRectForFont(font, 0));
    }
}

TEST_F(GlyphLookupTest, CodePointText)
{
    struct SCase
    {
        TUInt32 codePoint;
        std::optional<std::string> text;
    };
    // U+0000 is text of one zero byte, built by count because a literal would end at that byte.
    // U+00E9 splits into 00011 and 101001, giving C3 A9. Surrogates and values above 0x10FFFF have
    // no text at all, which nullopt keeps apart from an empty string.
    const SCase cases[] = {
        {0, std::string(1, '\0')},
        {0x41, "A"},
        {0xE9, "\xC3\xA9"},
        {0x4E00, "\xE4\xB8\x80"},
        {0x1F600, "\xF0\x9F\x98\x80"},
        {0xD800, std::nullopt},
        {0xDFFF, std::nullopt},
        {0x10FFFF, "\xF4\x8F\xBF\xBF"},
        {0x110000, std::nullopt},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(c.text, stringWithCodepoint(c.codePoint)) << std::hex << c.codePoint;
}

TEST_F(GlyphLookupTest, CodePointNames)
{
    const CodepointToName names;
    ASSERT_TRUE(names.hasTable());
    struct SCase
    {
        TUInt32 codePoint;
        const char* name;
    };
    // Pairs on either side of a boundary pin the fixed ranges: 0xDB7F and 0xDB80 get different
    // surrogate names, and 0x2A6D6 gets the bare range name while 0x2A6D7 gets one with its code.
    const SCase cases[] = {
        {0x4E00, "CJK UNIFIED IDEOGRAPH"},
        {0x2A6D6, "CJK UNIFIED IDEOGRAPH"},
        // Past the fixed ranges: the names the table derives.
        {0x9FC4, "CJK UNIFIED IDEOGRAPH-9FC4"},
        {0x2A6D7, "CJK UNIFIED IDEOGRAPH-2A6D7"},
        {0x323AF, "CJK UNIFIED IDEOGRAPH-323AF"},
        {0x17000, "TANGUT IDEOGRAPH-17000"},
        {0x18D08, "TANGUT IDEOGRAPH-18D08"},
        {0xF900, "CJK COMPATIBILITY IDEOGRAPH-F900"},
        // Unassigned, though "1D7A4;" and "2D7A4;" are in the table.
        {0xD7A4, ""},
        {0xAC00, "HANGUL SYLLABLE"},
        {0xDB80, "Private Use High Surrogate"},
        {0xDB7F, "Non Private Use High Surrogate"},
        {0xDFFF, "Low Surrogate"},
        {0x41, "LATIN CAPITAL LETTER A"},
        {0x1F600, "GRINNING FACE"},
        {0x0, "NULL"},
        {0xFFFFE, ""},
        {0x10FFFE, ""},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(c.name, names.nameGivenCodePoint(c.codePoint)) << std::hex << c.codePoint;

    // Hangul syllables answer by their fixed range; the table names each
    // from its jamo.
    std::ifstream in(PreviewResources::PathForResource("codepointnametable", "txt"), std::ios::binary);
    const std::string table((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The leading newline ties each match to the start of a line. D4DB is syllable 10459 after
    // AC00: 10459 / 588 gives lead 17 (P), the remaining 463 / 28 gives vowel 16 (WI), and 15 is
    // left for the tail (LH).
    for (const char* line : {"\nAC00; # HANGUL SYLLABLE GA\n", "\nAC01; # HANGUL SYLLABLE GAG\n",
                             "\nD4DB; # HANGUL SYLLABLE PWILH\n", "\nD7A3; # HANGUL SYLLABLE HIH\n"})
        EXPECT_NE(std::string::npos, table.find(line)) << line;
    EXPECT_EQ(std::string::npos, table.find("Surrogate")) << "no names for surrogates";
}

TEST_F(GlyphLookupTest, NameTableSearchIsPlainBytes)
{
    const std::string path = ::testing::TempDir() + "names.txt";
    struct SCase
    {
        const char* name;
        const char* table;
        TUInt32 codePoint;
        const char* expected;
    };
    // The search for the mark does not stop at the line end, so 0041 without a mark takes the name
    // LATER from the next line. The key is padded to four digits and must start a line: 0x378
    // looks for "0378;" and passes over the one inside "10378;".
    const SCase cases[] = {
        {"key at the first byte counts", "0041; # FIRST\n0042; # SECOND\n", 0x41, "FIRST"},
        {"name up to the table's end", "0041; # LAST", 0x41, "LAST"},
        {"no mark after the key", "0041; NAME\n", 0x41, ""},
        {"mark on a later line", "0041;\n0042; # LATER\n", 0x41, "LATER"},
        {"key nowhere", "0041; # A\n", 0x43, ""},
        {"five-digit key", "1F600; # GRINNING FACE\n", 0x1F600, "GRINNING FACE"},
        {"key only as the end of a longer code", "10378; # OLD PERMIC LETTER AN\n", 0x378, ""},
        {"key at a later line's start", "10378; # OLD PERMIC LETTER AN\n0378; # NAMED\n", 0x378, "NAMED"},
    };
    for (const SCase& c : cases)
    {
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before the next line reads it.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << c.table;
        EXPECT_EQ(c.expected, CodepointToName(path).nameGivenCodePoint(c.codePoint)) << c.name;
    }
    EXPECT_EQ("", CodepointToName(::testing::TempDir() + "absent.txt").nameGivenCodePoint(0x41));
    std::remove(path.c_str());
}

TEST_F(GlyphLookupTest, Keystrokes)
{
    const Keystroke keys;
    ASSERT_TRUE(keys.hasDictionary());
    // Only a non-empty answer is required, so the test does not depend on how the dictionary
    // spells the keystroke.
    EXPECT_NE("", keys.codepointToKeystroke(0xE9));
    EXPECT_EQ("", keys.codepointToKeystroke(0x1F600)) << "no key types it";
    EXPECT_EQ("", Keystroke(::testing::TempDir() + "absent.plist").codepointToKeystroke(0xE9));
}
}  // namespace
