/*
 * Checks how a preview entry turns a font and a text into what a row shows: which text is chosen,
 * in which sizes and fonts, how high the row becomes, and when the font is requested and given
 * back. Most tests fill a FakeLayoutCache, build an entry on it, have the entry make its text or
 * height, and compare the result or the fake's counters. The others go straight to the drawable
 * font, the text storage or the glyph layout. The fonts are real files, so the expected results
 * depend on those faces being installed.
 */
#include <algorithm>
#include <cmath>
#include <tuple>

#include "CodePages.h"
#include "FmTestSandbox.h"
#include "FontPreviewCachedInfo.h"
#include "GFileSystem.h"
#include "GUserDefaults.h"
#include "GlyphResources.h"
#include "PreviewTextLayout.h"
#include "PreviewTestSupport.h"
#include "UiFileTraps.h"
#include "UiTestSupport.h"

namespace
{
typedef FontPreviewCachedInfo FPCI;

DrawableFont::TPtr Face(const char* path, double size = 24, const std::string& postScriptName = "")
{
    DrawableFont::TPtr font;
    // EXPECT is used because ASSERT cannot leave a function that returns a value. A failure is
    // reported here and the result handed back is then not a usable font.
    EXPECT_EQ(0u, DrawableFont::CreateFromFile(path, postScriptName, size, font)) << path;
    return font;
}

// The layout cache as an entry sees it: fonts straight from their files.
class FakeLayoutCache : public IFontPreviewLayoutCache
{
public:
    float width = 500;
    float size = 32;
    TSInt32 mode = FPCI::kPreviewMode_TypeLine;
    std::string text = "Hamburgefonstiv";
    std::vector<std::string> samples;
    std::map<TUInt32, std::string> files;
    std::optional<TSInt32> answer;  // a status instead of a font
    int requests = 0;
    int givenBack = 0;

    float previewPaneWidth(const FPCI&) override { return width; }
    float previewTextSize() override { return size; }
    TSInt32 previewMode() override { return mode; }
    std::string previewText() override { return text; }
    TSInt32 generateNSFontForFont(const std::shared_ptr<FontProxy>& font, float at,
                                  DrawableFont::TPtr& drawable) override
    {
        // Counted before anything can fail, so forced answers and unknown fonts show up too.
        ++requests;
        if (answer)
            return *answer;
        const auto file = files.find(font->coreAgentID());
        // An id without a file and a file that does not open both give 4, the failed status.
        if (file == files.end())
            return 4;
        return DrawableFont::CreateFromFile(file->second, font->postScriptName(), at, drawable) == 0 ? 0 : 4;
    }
    void deactivatePreviewActivatedFont(const std::shared_ptr<FontProxy>&) override { ++givenBack; }
    std::vector<std::string> alternativePreviews() override { return samples; }
};

class PreviewTextTest : public UiServicesTest
{
protected:
    void SetUp() override
    {
        UiServicesTest::SetUp();
        PreviewResources::SetFolder(FM_UI_RESOURCES);
        // The user default outlives a single test, so it is cleared both before and after each
        // one.
        GUserDefaults::Standard().Remove(FPCI::kNumberOfWaterfallLinesKey);
    }
    void TearDown() override
    {
        GUserDefaults::Standard().Remove(FPCI::kNumberOfWaterfallLinesKey);
        UiServicesTest::TearDown();
    }
    // A font item of the file with its coverage filled as a record fills it.
    std::shared_ptr<FontProxy> Item(TUInt32 id, const char* path, const std::string& postScriptName = "")
    {
        mCache.files[id] = path;
        auto item = MakeFont(id, postScriptName);
        item->setCoveredCharacterSet(Face(path, 24, postScriptName)->GetCoveredCharacterSet());
        return item;
    }

    // An entry keeps a pointer to its cache and gives its font back when it goes, so the cache
    // must outlive the entries built on it.
    FakeLayoutCache mCache;
};

TEST_F(PreviewTextTest, CoverageTestUsesTheTestedFontAlone)
{
    struct SCase
    {
        const char* name;
        const char* path;
        std::string text;
        bool fullMatch;
        bool expected;
    };
    // Whitespace does not count as a character to look up: the full test then finds nothing
    // missing and passes, while the partial test finds nothing covered and fails. The escapes are
    // CJK characters in UTF-8, which DejaVu Sans lacks.
    const SCase cases[] = {
        {"spaces only pass the full test", PreviewFonts::kDejaVuSans, "  \n \t", true, true},
        {"spaces only fail the partial test", PreviewFonts::kDejaVuSans, "  \n \t", false, false},
        {"latin in DejaVu", PreviewFonts::kDejaVuSans, "Hamburgefonstiv", true, true},
        {"CJK against DejaVu fails", PreviewFonts::kDejaVuSans, "Hello \xE4\xBD\xA0\xE5\xA5\xBD", true, false},
        {"CJK against DejaVu passes partly", PreviewFonts::kDejaVuSans, "Hello \xE4\xBD\xA0", false, true},
        {"CJK in the SC face", PreviewFonts::kCJKCollection, "\xE4\xBD\xA0\xE5\xA5\xBD", true, true},
        {"a letter the symbol font lacks", PreviewFonts::kSymbols2, "A", false, false},
        {"Type 1 latin", PreviewFonts::kURWType1, "Nimbus", true, true},
        {"serif latin", PreviewFonts::kLiberationSerif, "Liberation", true, true},
    };
    for (const SCase& c : cases)
    {
        // This compares the pointers, not the characters, which works because the table stores the
        // very same constant.
        const DrawableFont::TPtr font =
            Face(c.path, 24, c.path == PreviewFonts::kCJKCollection ? PreviewFonts::kCJKSimplifiedChinese : "");
        ASSERT_TRUE(font) << c.name;
        EXPECT_EQ(c.expected, FPCI::canLayoutCharacters(c.text, font, c.fullMatch, true)) << c.name;
    }
}

TEST_F(PreviewTextTest, TheSymbolFontsSampleIsItsOwnFirstCharacters)
{
    const DrawableFont::TPtr font = Face(PreviewFonts::kSymbols2);
    const std::string sample = FPCI::grabGlyphs(25, font, font->GetCoveredCharacterSet());
    const PreviewAttributedString parsed = PreviewAttributedString::FromUTF8(sample);
    ASSERT_EQ(25u, parsed.length());
    // Starting from 0 and demanding strictly greater values also rules out repeated characters.
    char32_t previous = 0;
    for (char32_t c : parsed.string())
    {
        EXPECT_GT(c, previous) << "ascending code points";
        EXPECT_TRUE(font->GetCoveredCharacterSet()->IsMember(c));
        previous = c;
    }
    EXPECT_TRUE(FPCI::canLayoutCharacters(sample, font, true, true));
    EXPECT_EQ("", FPCI::grabGlyphs(25, font, nullptr)) << "an item without coverage gives no sample";
}

TEST_F(PreviewTextTest, TextToShowFollowsTheSubstitutionRules)
{
    const std::string cjk = "\xE4\xBD\xA0\xE5\xA5\xBD";
    struct SCase
    {
        const char* name;
        const char* path;
        bool withCoverage;
        std::vector<std::string> samples;
        std::string requested;
        std::string expected;  // "<own>" for the font's own sample
        bool expectDefault;
    };
    // In these cases only a text that is one of the samples gets replaced. The second case cannot
    // draw its CJK sample, so Hello, the first drawable one, takes its place. In the third the
    // same letters with more typed behind them are no sample and stay, although the font lacks
    // them. The last two find no drawable sample and fall back to the font's own characters, or to
    // the fixed text when there is no coverage to pick them from.
    const SCase cases[] = {
        {"drawable sample unchanged", PreviewFonts::kDejaVuSans, true, {"Hello", "World"}, "World", "World", true},
        {"missing letter gives the first drawable sample",
         PreviewFonts::kDejaVuSans,
         true,
         {cjk, "Hello", "World"},
         cjk,
         "Hello",
         false},
        {"typed text shown as typed", PreviewFonts::kDejaVuSans, true, {"Hello"}, cjk + " typed", cjk + " typed", true},
        {"no sample drawable: its own repertoire",
         PreviewFonts::kSymbols2,
         true,
         {"Hello", "World"},
         "Hello",
         "<own>",
         false},
        {"no coverage and no sample: the fixed fallback",
         PreviewFonts::kSymbols2,
         false,
         {"Hello"},
         "Hello",
         FPCI::fallbackSample(),
         false},
    };
    for (const SCase& c : cases)
    {
        FakeLayoutCache cache;
        cache.files[1] = c.path;
        cache.samples = c.samples;
        cache.text = c.requested;
        auto item = MakeFont(1);
        if (c.withCoverage)
            item->setCoveredCharacterSet(Face(c.path)->GetCoveredCharacterSet());
        FPCI entry(item, &cache);
        const PreviewAttributedString text = entry.generatePreviewTextAttributedStringFromUserString(std::nullopt);
        // Worked out after the text was generated, because that is the step that makes the entry
        // request its font.
        const std::string expected = c.expected == "<own>"
                                         ? FPCI::grabGlyphs(25, entry.cachedNSFont(), item->coveredCharacterSet())
                                         : c.expected;
        EXPECT_EQ(expected, text.UTF8()) << c.name;
        EXPECT_EQ(c.expectDefault, entry.isDefaultPreviewString()) << c.name;
        // The substitute stays for the life of the entry.
        EXPECT_EQ(expected, entry.generatePreviewTextAttributedStringFromUserString(std::nullopt).UTF8()) << c.name;
    }
}

TEST_F(PreviewTextTest, WaterfallLinesAndSizes)
{
    struct SCase
    {
        const char* name;
        float base;
        const char* lines;  // the user default, null for unset
        std::vector<double> sizes;
    };
    const SCase cases[] = {
        {"32 with the default", 32, nullptr, {21, 32, 48}},
        {"32, N 2", 32, "2", {21, 32, 48}},
        {"24, N 4", 24, "4", {16, 24, 36, 72, 108}},
        {"base 1 leaves line 0 out", 1, nullptr, {1, 1}},
        {"N 0 gives 2", 32, "0", {21, 32, 48}},
        {"N 12 gives 2", 32, "12", {21, 32, 48}},
        {"N -1 gives 2", 32, "-1", {21, 32, 48}},
        {"N 11 gives twelve lines", 12, "11", {8, 12, 18, 36, 54, 72, 90, 108, 126, 144, 162, 180}},
        {"base 999 passes the face's pixel cap",
         999,
         "11",
         {666, 999, 1498, 2997, 4495, 5994, 7492, 8991, 10489, 11988, 13486, 14985}},
    };
    for (const SCase& c : cases)
    {
        // The default stays set between cases, so a case with no value has to remove what the one
        // before it stored.
        if (c.lines != nullptr)
            GUserDefaults::Standard().SetString(FPCI::kNumberOfWaterfallLinesKey, c.lines);
        else
            GUserDefaults::Standard().Remove(FPCI::kNumberOfWaterfallLinesKey);
        FakeLayoutCache cache;
        cache.files[1] = PreviewFonts::kDejaVuSans;
        cache.mode = FPCI::kPreviewMode_Waterfall;
        cache.size = c.base;
        cache.text = "Ag";
        FPCI entry(MakeFont(1), &cache);
        const PreviewAttributedString text = entry.generatePreviewTextAttributedStringFromUserString(std::nullopt);
        std::vector<double> sizes;
        std::vector<std::string> labels;
        size_t at = 0;
        // Adding up the run lengths gives the start of each run. A run that does not contain the
        // sample text, such as one holding just a size label, is skipped.
        for (const auto& run : text.runs())
        {
            const std::u32string piece = text.string().substr(at, run.length);
            at += run.length;
            if (piece.find(U"Ag") != std::u32string::npos)
                sizes.push_back(run.attributes.font->GetPointSize());
        }
        EXPECT_EQ(c.sizes, sizes) << c.name;
    }
}

TEST_F(PreviewTextTest, WaterfallLabelsAreThreeWideWithTwoSpaces)
{
    struct SCase
    {
        float line0Size;
        const char* label;
    };
    GUserDefaults::Standard().SetString(FPCI::kNumberOfWaterfallLinesKey, "4");
    mCache.files[1] = PreviewFonts::kDejaVuSans;
    mCache.mode = FPCI::kPreviewMode_Waterfall;
    mCache.size = 24;
    mCache.text = "x";
    FPCI entry(MakeFont(1), &mCache);
    const std::string text = entry.generatePreviewTextAttributedStringFromUserString(std::nullopt).UTF8();
    EXPECT_EQ(" 16  x\n 24  x\n 36  x\n 72  x\n108  x", text);
}

TEST_F(PreviewTextTest, RowHeights)
{
    struct SCase
    {
        const char* name;
        TSInt32 mode;
        bool withFont;
        float expected;  // 0: the line height of the font
    };
    // Without a font the height here follows the mode: 17 for mode 3, and three times that, 51,
    // for modes 0 and 1.
    const SCase cases[] = {
        {"no font, mode 0", FPCI::kPreviewMode_ABC123, false, 51},
        {"no font, mode 1", FPCI::kPreviewMode_Waterfall, false, 51},
        {"no font, mode 3", FPCI::kPreviewMode_TypeLine, false, 17},
        {"font, one line", FPCI::kPreviewMode_TypeLine, true, 0},
    };
    for (const SCase& c : cases)
    {
        FakeLayoutCache cache;
        cache.size = 13;
        cache.mode = c.mode;
        if (c.withFont)
            cache.files[1] = PreviewFonts::kDejaVuSans;
        FPCI entry(MakeFont(1), &cache);
        const float expected = c.expected != 0
                                   ? c.expected
                                   : static_cast<float>(Face(PreviewFonts::kDejaVuSans, 13)->GetDefaultLineHeight());
        EXPECT_NEAR(expected, entry.rowHeight(), 0.01) << c.name;
    }
}

TEST_F(PreviewTextTest, AParagraphRowOnlyGrows)
{
    mCache.files[1] = PreviewFonts::kDejaVuSans;
    mCache.mode = FPCI::kPreviewMode_Paragraph;
    mCache.size = 12;
    mCache.text = "The quick brown fox jumps over the lazy dog and keeps running through the field";
    FPCI entry(MakeFont(1), &mCache);
    entry.setPreviewText(std::nullopt);
    const float wide = entry.rowHeight();
    entry.setTextContainerWidth(120);
    entry.calculateRowHeightBuildingCachedInfoAsNeeded();
    const float narrow = entry.rowHeightNoGenerate();
    EXPECT_GT(narrow, wide * 2);
    entry.setTextContainerWidth(500);
    entry.calculateRowHeightBuildingCachedInfoAsNeeded();
    EXPECT_EQ(narrow, entry.rowHeightNoGenerate()) << "widening keeps the larger height";
    // The larger height lasts only as long as the text: setting even the same text drops it, and
    // the first height comes back.
    entry.setPreviewText(std::nullopt);
    EXPECT_EQ(wide, entry.rowHeight()) << "setting the text again measures afresh";
}

TEST_F(PreviewTextTest, TheFourPlaceholders)
{
    struct SCase
    {
        const char* name;
        TSInt32 activationMode;
        TSInt32 platform;
        TSInt32 status;
        const char* key;
    };
    // In this table statuses 3 and 6 are pending, 4 is failed and 9 belongs to the resource-fork
    // font. The missing mode wins over the status, so the first case shows the missing text
    // although its request is pending.
    const SCase cases[] = {
        {"missing, though pending", FontProxy::kActivationMode_missing, 0, 3, FPCI::kPreviewFontMissingText},
        {"Mac resource-fork font", 0, 0, 9, FPCI::kPreviewFontWindowsOnlyText},
        {"pending", 0, 2, 3, FPCI::kPreviewGeneratingPreviewText},
        {"PFB Type 1 font pending", 0, 1, 3, FPCI::kPreviewGeneratingPreviewText},
        {"bridge pending", 0, 2, 6, FPCI::kPreviewGeneratingPreviewText},
        {"failed", 0, 2, 4, FPCI::kPreviewFontNotAvailableText},
    };
    for (const SCase& c : cases)
    {
        // The stored text is made from the key, so the comparison below tells which placeholder
        // was chosen, whatever the real wording is.
        mStrings->Set("Localizable", c.key, std::string("text of ") + c.key);
        FakeLayoutCache cache;
        cache.answer = c.status;
        auto item = MakeFont(1);
        item->setActivationMode(c.activationMode);
        item->setFontPlatformType(c.platform);
        FPCI entry(item, &cache);
        const PreviewAttributedString text = entry.generatePreviewTextAttributedStringFromUserString(std::string("x"));
        EXPECT_EQ(std::string("text of ") + c.key, text.UTF8()) << c.name;
        ASSERT_FALSE(text.runs().empty());
        // Placeholders are set in 11 points, not in the cache's text size of 32.
        EXPECT_EQ(11, text.runs()[0].attributes.font->GetPointSize()) << c.name;
        EXPECT_TRUE(entry.isDefaultPreviewString()) << c.name;
        // A pending or failed request is not asked again.
        entry.generatePreviewTextAttributedStringFromUserString(std::string("x"));
        // The condition covers both comparisons. Statuses 3 and 4 are remembered, so two calls
        // make one request, while 6 and 9 are asked again and make two.
        EXPECT_EQ(c.status == 3 || c.status == 4 ? 1 : 2, cache.requests) << c.name;
    }
}

TEST_F(PreviewTextTest, PostScriptFontsSpaceInTheSystemFont)
{
    struct SCase
    {
        const char* text;
        const char* expected;
        std::vector<size_t> systemFontAt;
    };
    // Each line gets a space appended, and the spaces take the system font. In the second case
    // they end up at 2 and 6, and the line end at 3 stays in the PostScript font.
    const SCase cases[] = {
        {"ab cd", "ab cd ", {2, 5}},
        {"ab\ncd", "ab \ncd ", {2, 6}},
    };
    for (const SCase& c : cases)
    {
        FakeLayoutCache cache;
        cache.files[1] = PreviewFonts::kURWType1;
        cache.size = 20;
        cache.text = c.text;
        auto item = MakeFont(1);
        item->setFontType(2);
        FPCI entry(item, &cache);
        const PreviewAttributedString text = entry.generatePreviewTextAttributedStringFromUserString(std::nullopt);
        EXPECT_EQ(c.expected, text.UTF8());
        // Asked for at run time, so the test does not depend on which file serves as the system
        // font. Paths are compared because separate font objects can come from one file.
        const std::string systemPath = []
        {
            DrawableFont::TPtr f;
            DrawableFont::CreateSystemFont(20, f);
            return f->GetPath();
        }();
        for (size_t i = 0; i < text.length(); ++i)
        {
            const bool system = std::find(c.systemFontAt.begin(), c.systemFontAt.end(), i) != c.systemFontAt.end();
            EXPECT_EQ(system, text.attributesAtIndex(i).font->GetPath() == systemPath) << c.text << " at " << i;
        }
    }
}

TEST_F(PreviewTextTest, TheCollectionsFaceIsChosenByPostScriptName)
{
    const DrawableFont::TPtr sc = Face(PreviewFonts::kCJKCollection, 24, PreviewFonts::kCJKSimplifiedChinese);
    EXPECT_EQ(PreviewFonts::kCJKSimplifiedChinese, sc->GetPostScriptName());
    EXPECT_EQ(2u, sc->GetFaceIndex());
    const DrawableFont::TPtr unknown = Face(PreviewFonts::kCJKCollection, 24, "NoSuchFace");
    EXPECT_EQ(0u, unknown->GetFaceIndex()) << "an unknown name takes the first face";
    DrawableFont::TPtr huge;
    ASSERT_EQ(0u, sc->CreateAtSize(14985, huge));
    EXPECT_EQ(14985, huge->GetPointSize());
    // Beyond the face's pixel cap the size is reached by scaling: 14985 / 2048 is about 7.32.
    EXPECT_NEAR(14985 / 2048.0, huge->GetScale(), 1e-9);
    // The ascender grows with the size, here about 624 times. The 2% leaves room for any rounding
    // in the small font, which is enlarged along with it.
    EXPECT_NEAR(sc->GetAscender() * 14985 / 24, huge->GetAscender(), huge->GetAscender() * 0.02);
}

TEST_F(PreviewTextTest, SizeZeroBuildsAt32AndPurgesGiveTheFontBackOnce)
{
    mCache.files[1] = PreviewFonts::kDejaVuSans;
    FPCI entry(MakeFont(1), &mCache);
    // A size of 0 means no particular size: without a font it gives 32, and with one it keeps what
    // is there. The result tells whether a new font was made.
    EXPECT_TRUE(entry.generateNSFontAtPointSize(0));
    ASSERT_TRUE(entry.cachedNSFont());
    EXPECT_EQ(32, entry.cachedNSFont()->GetPointSize());
    EXPECT_FALSE(entry.generateNSFontAtPointSize(32)) << "the current size asks nothing";
    EXPECT_FALSE(entry.generateNSFontAtPointSize(0)) << "0 with a font asks nothing";
    // The second purge finds no font left, so only the first one gives something back.
    entry.purgeCachedLayoutInfo();
    entry.purgeCachedLayoutInfo();
    EXPECT_EQ(1, mCache.givenBack);
}

TEST_F(PreviewTextTest, CopiesOfEntries)
{
    mCache.files[1] = PreviewFonts::kDejaVuSans;
    FPCI available(MakeFont(1), &mCache);
    available.rowHeight();
    const int requests = mCache.requests;
    auto copy = available.copy();
    // The copy gives its font back on its own, so it holds a reference of
    // its own: one request, one give-back when it goes.
    ASSERT_TRUE(copy->cachedNSFont());
    EXPECT_EQ(available.cachedNSFont()->GetPointSize(), copy->cachedNSFont()->GetPointSize());
    EXPECT_NE(available.layoutManager(), copy->layoutManager());
    EXPECT_EQ(requests + 1, mCache.requests);
    const int givenBack = mCache.givenBack;
    copy.reset();
    EXPECT_EQ(givenBack + 1, mCache.givenBack);
    // No file is registered for id 2, and the failed status is set by hand. The copy takes the
    // status over and has no layout.
    FPCI failed(MakeFont(2), &mCache);
    failed.setLastFontRequestStatus(4);
    const auto failedCopy = failed.copy();
    EXPECT_EQ(4, failedCopy->lastFontRequestStatus());
    EXPECT_EQ(nullptr, failedCopy->layoutManager());
}

TEST_F(PreviewTextTest, MinimumBoundingRectOfAnEmptyTextIsEmpty)
{
    mCache.files[1] = PreviewFonts::kDejaVuSans;
    mCache.text = "";
    FPCI entry(MakeFont(1), &mCache);
    entry.rowHeight();
    // An uncommon width, so that a changed or default value would show. Measuring must leave it as
    // it was, for empty and for real text alike.
    entry.setTextContainerWidth(321);
    EXPECT_TRUE(entry.minimumBoundingRect().IsEmpty());
    EXPECT_EQ(321, entry.textContainerWidth());
    mCache.text = "Wide";
    entry.setPreviewText(std::nullopt);
    const SPreviewRect rect = entry.minimumBoundingRect();
    EXPECT_GT(rect.width, 0);
    EXPECT_EQ(321, entry.textContainerWidth());
}

TEST_F(PreviewTextTest, StorageFixesFontsOnlyWithoutADesiredFont)
{
    const DrawableFont::TPtr dejaVu = Face(PreviewFonts::kDejaVuSans, 20);
    const std::string cjk = "a\xE4\xBD\xA0";
    for (bool desired : {false, true})
    {
        NoSubTextStorage storage;
        // Set before the text is added, so it already applies when the characters arrive.
        if (desired)
            storage.setDesiredFont(dejaVu);
        storage.appendAttributedString(PreviewAttributedString::FromUTF8(cjk, {dejaVu, std::nullopt}));
        EXPECT_EQ(dejaVu, storage.attributesAtIndex(0).font);
        if (desired)
            EXPECT_EQ(dejaVu, storage.attributesAtIndex(1).font) << "the missing character keeps the font";
        else
        {
            ASSERT_NE(dejaVu, storage.attributesAtIndex(1).font) << "a fallback font takes the character";
            // Glyph 0 is a font's missing-glyph shape, so a nonzero index shows that the fallback
            // can draw U+4F60.
            EXPECT_NE(0u, storage.attributesAtIndex(1).font->GetGlyphForCodePoint(0x4F60));
        }
    }
    NoSubTextStorage edits(PreviewAttributedString::FromUTF8("abcdefg"));
    edits.replaceCharactersInRange({1, 3}, U"12345");
    // Five characters replace the three starting at index 1, so the length changes by 5 - 3 = 2.
    EXPECT_EQ(2, edits.lastEdit().changeInLength);
    EXPECT_EQ(NoSubTextStorage::kEdited_Characters, edits.lastEdit().mask);
    edits.setAttributes({dejaVu, std::nullopt}, {0, 2});
    EXPECT_EQ(0, edits.lastEdit().changeInLength);
    // Changing attributes keeps the length, yet is reported with the same mask as a character
    // edit.
    EXPECT_EQ(NoSubTextStorage::kEdited_Characters, edits.lastEdit().mask);
    EXPECT_EQ(0u, NoSubTextStorage().length());
}
}  // namespace

// Digits keep their order in a right-to-left sample: laid out from the left,
// "0" comes first, and the Arabic letters still run right to left.
TEST_F(PreviewTextTest, DigitsInArabicTextRunLeftToRight)
{
    const char* const kNaskh = "/usr/share/fonts/truetype/noto/NotoNaskhArabic-Regular.ttf";
    const DrawableFont::TPtr naskh = Face(kNaskh, 24);
    ASSERT_TRUE(naskh);
    struct SCase
    {
        const char* what;
        std::string text;
        // Counted in characters, not bytes: each Arabic letter below takes two bytes in UTF-8 but
        // is one character, so after four letters and a space the "0" is at 5.
        size_t firstDigit;  // character index of "0"
    };
    // "ابجد" and its digits in either order, and the digits alone.
    const SCase cases[] = {
        {"letters, then digits", "\xD8\xA7\xD8\xA8\xD8\xAC\xD8\xAF 0123456789", 5},
        {"digits, then letters", "0123456789 \xD8\xA7\xD8\xA8\xD8\xAC\xD8\xAF", 0},
        {"digits alone", "0123456789", 0},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        auto storage = std::make_shared<NoSubTextStorage>(PreviewAttributedString::FromUTF8(c.text, {naskh, std::nullopt}));
        PreviewTextLayout layout;
        layout.setTextStorage(storage);
        // The position comes first in each pair, so sorting puts the glyphs in the order seen from
        // the left.
        std::vector<std::pair<double, size_t>> digits, letters;
        for (const PreviewTextLayout::SGlyph& glyph : layout.glyphs())
        {
            const size_t at = glyph.characterIndex;
            // What is neither a digit nor at U+0600 or above, such as the space, is left out of
            // both lists.
            if (at >= c.firstDigit && at < c.firstDigit + 10)
                digits.emplace_back(glyph.x, at);
            else if (storage->string()[at] >= 0x600)
                letters.emplace_back(glyph.x, at);
        }
        // Stops the test unless there are exactly ten digit glyphs, as the next loop matches the
        // glyph in place i with digit i.
        ASSERT_EQ(10u, digits.size());
        std::sort(digits.begin(), digits.end());
        for (size_t i = 0; i < digits.size(); ++i)
            EXPECT_EQ(c.firstDigit + i, digits[i].second);
        std::sort(letters.begin(), letters.end());
        // Equal indices are allowed because one letter may be drawn with several glyphs. With
        // digits alone there are no letters and the loop does not run.
        for (size_t i = 1; i < letters.size(); ++i)
            EXPECT_LE(letters[i].second, letters[i - 1].second);
    }
}

// A font file lies wherever its user keeps it: a FIFO left under its name is
// refused at once, by name or by face, as a missing file is. (FreeType reads
// only what it needs of a font: there is no bound to pass.)
TEST_F(PreviewTextTest, AFontFileThatIsAFifoIsRefusedAsAMissingOne)
{
    const std::string path = FmTestMakeTempFolder("fonts") + "/Trap.ttf";
    for (const EUiFileTrap kind : {EUiFileTrap::kMissing, EUiFileTrap::kFifo})
    {
        SCOPED_TRACE(UiFileTrapName(kind));
        UiPlaceFileTrap(kind, path, "", 0);
        // Opening a FIFO for reading can wait until a writer comes, so the work goes through a
        // helper that gives up after a while. The lambda holds its own copy of the path.
        const auto opened = UiReadWithin(
            [path]
            {
                DrawableFont::TPtr byName, byFace;
                return std::make_tuple(DrawableFont::CreateFromFile(path, "DejaVuSans", 24, byName), !byName,
                                       DrawableFont::CreateFromFileFace(path, 0, 24, byFace), !byFace);
            },
            {path});
        ASSERT_TRUE(opened) << "the preview waits on a FIFO";
        const TUInt32 missing = GFileSystem::kFileNotFound;
        EXPECT_EQ(std::make_tuple(missing, true, missing, true), *opened);
    }
}
