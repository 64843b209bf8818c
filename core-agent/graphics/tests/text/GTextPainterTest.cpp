/*
 * Draws text with real fonts on small canvases and judges the result by its pixels, by the list of
 * missing code points and by the codes returned. DarkPixels turns a canvas into an ink count and a
 * right edge, so the checks are loose bounds rather than a comparison with a stored image. A
 * canvas has to be initialised before DrawLine takes it.
 */
#include "GTextPainter.h"

#include <gtest/gtest.h>

#include "CoreErrorCodes.h"
#include "GCanvas.h"
#include "GFileSystem.h"
#include "GFont.h"

namespace
{
const char* const kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Dark pixels of the canvas, and the columns holding any.
size_t DarkPixels(const GCanvas& canvas, TUInt32* pRightmost = nullptr)
{
    size_t dark = 0;
    TUInt32 rightmost = 0;
    // Pixels are four bytes each, row after row, and the first byte alone is tested: on a canvas
    // 300 wide, x = 2 and y = 1 is byte (300 + 2) * 4 = 1208. With no dark pixel the right edge is
    // reported as 0, the same as ink in column 0.
    const std::vector<TByte>& pixels = canvas.GetPixels();
    for (TUInt32 y = 0; y < canvas.GetHeight(); ++y)
        for (TUInt32 x = 0; x < canvas.GetWidth(); ++x)
            if (pixels[(y * canvas.GetWidth() + x) * 4] < 128)
            {
                ++dark;
                rightmost = std::max(rightmost, x);
            }
    if (pRightmost != nullptr)
        *pRightmost = rightmost;
    return dark;
}
}  // namespace

TEST(GTextPainterTest, DrawsALineOfTextInsideTheCanvas)
{
    boost::shared_ptr<GFont> font;
    ASSERT_EQ(0u, GFont::CreateFromFile(kDejaVu, 0, 24, font));
    EXPECT_EQ("DejaVu Sans", font->GetFamilyName());
    GCanvas canvas(300, 40);
    ASSERT_EQ(0u, canvas.Initialize());
    // Starts with a stale entry, so the empty list afterwards shows that DrawLine clears it.
    std::vector<TUInt32> missing{1};
    ASSERT_EQ(0u, GTextPainter::DrawLine(canvas, *font, "DejaVu Sans", true, &missing));
    EXPECT_TRUE(missing.empty());
    TUInt32 rightmost = 0;
    EXPECT_GT(DarkPixels(canvas, &rightmost), 200u);
    // Eleven characters at 24 px end well inside 300 px.
    EXPECT_GT(rightmost, 100u);
    EXPECT_LT(rightmost, 250u);

    // One-bit drawing leaves only black and white.
    GCanvas mono(300, 40);
    ASSERT_EQ(0u, mono.Initialize());
    ASSERT_EQ(0u, GTextPainter::DrawLine(mono, *font, "DejaVu Sans", false));
    for (TByte value : mono.GetPixels())
        ASSERT_TRUE(value == 0 || value == 255);
}

TEST(GTextPainterTest, MissingGlyphsAndFontsThatCannotBeMade)
{
    boost::shared_ptr<GFont> font;
    ASSERT_EQ(0u, GFont::CreateFromFile(kDejaVu, 0, 12, font));
    GCanvas canvas(200, 20);
    ASSERT_EQ(0u, canvas.Initialize());
    std::vector<TUInt32> missing;
    // U+E000 (private use) is no DejaVu glyph; a bad byte is drawn as U+FFFD,
    // which DejaVu has.
    ASSERT_EQ(0u, GTextPainter::DrawLine(canvas, *font, "a\xee\x80\x80\xff", true, &missing));
    // The bytes ee 80 80 decode to U+E000; the ff adds nothing to the list.
    EXPECT_EQ((std::vector<TUInt32>{0xE000}), missing);

    GCanvas uninitialised(10, 10);
    EXPECT_EQ(CoreErrorCodes::kNotInitialized, GTextPainter::DrawLine(uninitialised, *font, "a", true));
    EXPECT_EQ(GFileSystem::kFileNotFound, GFont::CreateFromFile("/nonexistent.ttf", 0, 12, font));
    // The pointer held the font opened above, so null here shows that a failed open drops the old
    // font.
    EXPECT_FALSE(font);
    EXPECT_EQ(CoreErrorCodes::kNotSupported, GFont::CreateFromFile("/etc/hostname", 0, 12, font));
    EXPECT_EQ(CoreErrorCodes::kInvalidParam, GFont::CreateFromFile(kDejaVu, 0, 0, font));

    ASSERT_EQ(0u, GFont::CreateSystemFont(14, false, font));
    EXPECT_FALSE(font->GetFamilyName().empty());
    EXPECT_EQ(14u, font->GetPixelSize());
}
