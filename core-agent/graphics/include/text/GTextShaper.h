#pragma once

// GTextShaper: HarfBuzz's shaping of UTF-8 text in one font (kerning,
// ligatures and marks as the font has them), shared by GTextPainter and the
// GUI's preview layout. Positions are in 26.6 fixed point at the font's
// pixel size; clusters are byte offsets into the whole text. A character
// the font lacks becomes glyph 0: shaping never changes font. Stateless;
// any thread (each with its own font).

#include <string>
#include <vector>

#include "GTypes.h"

class GFont;

struct SShapedGlyph
{
    TUInt32 glyph = 0;
    TUInt32 cluster = 0;
    TSInt32 xAdvance = 0;
    TSInt32 yAdvance = 0;
    TSInt32 xOffset = 0;
    TSInt32 yOffset = 0;
};

class GTextShaper
{
public:
    GTextShaper() = delete;

    // Shapes the bytes [start, start + length) of text, the rest serving as
    // context; bad UTF-8 is shaped as U+FFFD. kNotSupported when HarfBuzz
    // cannot be opened, kInvalidParam for a range outside the text.
    static TUInt32 Shape(const GFont& font, const std::string& text, size_t start, size_t length,
                         std::vector<SShapedGlyph>& glyphs);
    // The code points of the text as HarfBuzz reads them (bad UTF-8 as
    // U+FFFD), each with its byte offset.
    static TUInt32 CodePoints(const std::string& text, std::vector<std::pair<TUInt32, TUInt32>>& codePoints);
};
