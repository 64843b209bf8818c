#include "GTextPainter.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include "CoreErrorCodes.h"
#include "GCanvas.h"
#include "GCheck.h"
#include "GFont.h"
#include "GHarfBuzzLibrary.h"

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
    hb_font_t* hbFont = static_cast<hb_font_t*>(font.GetHBFont());
    // A font exists only once HarfBuzz is open.
    const SHarfBuzzLibrary* hb = GetHarfBuzzLibrary();
    CHK_NULL(kErr, kLogId, hb, CoreErrorCodes::kNotSupported);

    hb_buffer_t* buffer = hb->buffer_create();
    hb->buffer_add_utf8(buffer, text.data(), static_cast<int>(text.size()), 0, static_cast<int>(text.size()));
    hb->buffer_guess_segment_properties(buffer);
    // Before shaping the infos hold the code points (bad UTF-8 became
    // U+FFFD).
    unsigned int count = 0;
    if (missingCodePoints != nullptr)
    {
        missingCodePoints->clear();
        const hb_glyph_info_t* chars = hb->buffer_get_glyph_infos(buffer, &count);
        for (unsigned int i = 0; i < count; ++i)
            if (chars[i].codepoint > 0x20 && !font.HasGlyph(chars[i].codepoint))
                missingCodePoints->push_back(chars[i].codepoint);
    }
    hb->shape(hbFont, buffer, nullptr, 0);
    const hb_glyph_info_t* infos = hb->buffer_get_glyph_infos(buffer, &count);
    const hb_glyph_position_t* positions = hb->buffer_get_glyph_positions(buffer, &count);

    const TSInt32 ascender = font.GetAscender();
    const TSInt32 descender = font.GetDescender();
    const TSInt32 baseline = (static_cast<TSInt32>(canvas.GetHeight()) - (ascender + descender)) / 2 + ascender;
    const FT_Int32 loadFlags = antialias ? FT_LOAD_DEFAULT : (FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME);
    const FT_Render_Mode mode = antialias ? FT_RENDER_MODE_NORMAL : FT_RENDER_MODE_MONO;
    hb_position_t penX = kLeftMargin * 64, penY = 0;
    for (unsigned int i = 0; i < count; ++i)
    {
        // Glyphs beyond the right edge add nothing.
        if ((penX >> 6) > static_cast<hb_position_t>(canvas.GetWidth()))
            break;
        if (FT_Load_Glyph(face, infos[i].codepoint, loadFlags) == 0 &&
            FT_Render_Glyph(face->glyph, mode) == 0)
        {
            const TSInt32 left = static_cast<TSInt32>((penX + positions[i].x_offset) >> 6) + face->glyph->bitmap_left;
            const TSInt32 top = baseline - static_cast<TSInt32>((penY + positions[i].y_offset) >> 6) -
                                face->glyph->bitmap_top;
            BlendBitmap(canvas, face->glyph->bitmap, left, top);
        }
        penX += positions[i].x_advance;
        penY += positions[i].y_advance;
    }
    hb->buffer_destroy(buffer);
    return CoreErrorCodes::kSuccess;
}
