/*
 * Draws one line of text in black on a canvas, vertically centred and starting at a small left
 * margin. The shaper turns the text into positioned glyphs; FreeType renders each into the face's
 * single glyph slot, and the bitmap is blended before the next glyph overwrites it. Because that
 * slot is shared, two threads must not draw with the same font at once.
 */
#include "GTextPainter.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include "CoreErrorCodes.h"
#include "GCanvas.h"
#include "GCheck.h"
#include "GFont.h"
#include "GTextShaper.h"

namespace
{
const char* const kLogId = "Graphics";
const GLogger::LoggingLevel kErr = GLogger::kLoggingLevel_Error;
const TSInt32 kLeftMargin = 4;

// Blends one rendered glyph bitmap with its top-left corner at (left, top).
void BlendBitmap(GCanvas& canvas, const FT_Bitmap& bitmap, TSInt32 left, TSInt32 top)
{
    for (unsigned int row = 0; row < bitmap.rows; ++row)
    {
        const unsigned char* line = bitmap.buffer + static_cast<long>(row) * bitmap.pitch;
        for (unsigned int col = 0; col < bitmap.width; ++col)
        {
            // Mono bitmaps pack eight pixels to a byte, leftmost in the high bit: column 10 is
            // byte 1, mask 0x20. Other bitmaps are read as one coverage byte per pixel.
            TByte coverage = 0;
            if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO)
                coverage = (line[col >> 3] & (0x80 >> (col & 7))) != 0 ? 255 : 0;
            else
                coverage = line[col];
            canvas.BlendPixel(left + static_cast<TSInt32>(col), top + static_cast<TSInt32>(row), coverage, 0, 0, 0);
        }
    }
}
}  // namespace

TUInt32 GTextPainter::DrawLine(GCanvas& canvas, const GFont& font, const std::string& text, bool antialias,
                               std::vector<TUInt32>* missingCodePoints)
{
    CHK_TRUE(kErr, kLogId, canvas.IsInitialized(), CoreErrorCodes::kNotInitialized);
    FT_Face face = static_cast<FT_Face>(font.GetFTFace());
    if (missingCodePoints != nullptr)
    {
        missingCodePoints->clear();
        std::vector<std::pair<TUInt32, TUInt32>> chars;
        CHK_ERR(kErr, kLogId, GTextShaper::CodePoints(text, chars));
        // Spaces and control characters are not reported. A missing character is listed each time
        // it occurs, in text order.
        for (const auto& c : chars)
            if (c.first > 0x20 && !font.HasGlyph(c.first))
                missingCodePoints->push_back(c.first);
    }
    std::vector<SShapedGlyph> glyphs;
    CHK_ERR(kErr, kLogId, GTextShaper::Shape(font, text, 0, text.size(), glyphs));

    const TSInt32 ascender = font.GetAscender();
    const TSInt32 descender = font.GetDescender();
    // For height 40, ascender 19 and descender 5 this gives (40 - 24) / 2 + 19 = 27, so the line
    // spans rows 8 to 32.
    const TSInt32 baseline = (static_cast<TSInt32>(canvas.GetHeight()) - (ascender + descender)) / 2 + ascender;
    const FT_Int32 loadFlags = antialias ? FT_LOAD_DEFAULT : (FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME);
    const FT_Render_Mode mode = antialias ? FT_RENDER_MODE_NORMAL : FT_RENDER_MODE_MONO;
    // The pen counts 1/64 pixels and is rounded for each glyph, so rounding errors do not add up
    // along the line.
    TSInt32 penX = kLeftMargin * 64, penY = 0;
    for (const SShapedGlyph& glyph : glyphs)
    {
        // Glyphs beyond the right edge add nothing.
        if ((penX >> 6) > static_cast<TSInt32>(canvas.GetWidth()))
            break;
        // A glyph that fails to load or render is left out, but the pen still advances past it.
        if (FT_Load_Glyph(face, glyph.glyph, loadFlags) == 0 && FT_Render_Glyph(face->glyph, mode) == 0)
        {
            const TSInt32 left = static_cast<TSInt32>((penX + glyph.xOffset) >> 6) + face->glyph->bitmap_left;
            // Font coordinates grow upwards and canvas rows downwards, hence the subtractions.
            const TSInt32 top = baseline - static_cast<TSInt32>((penY + glyph.yOffset) >> 6) - face->glyph->bitmap_top;
            BlendBitmap(canvas, face->glyph->bitmap, left, top);
        }
        penX += glyph.xAdvance;
        penY += glyph.yAdvance;
    }
    return CoreErrorCodes::kSuccess;
}
