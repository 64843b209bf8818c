#pragma once

// GTextPainter: draws one line of UTF-8 text into a canvas with a font:
// shaped by HarfBuzz (kerning and ligatures as the font has them), glyphs
// rendered by FreeType, antialiased or in one bit, black on the canvas,
// starting a few pixels from the left edge and centred vertically on the
// font's ascender and descender. Text that runs past the edge is clipped.
// Stateless; any thread (each with its own font and canvas).

#include <string>
#include <vector>

#include "GTypes.h"

class GCanvas;
class GFont;

class GTextPainter
{
public:
    GTextPainter() = delete;

    // kNotInitialized for a canvas without bitmap; bad UTF-8 is drawn as
    // U+FFFD. Characters the font lacks are listed in
    // missingCodePoints (drawn as the font's missing glyph).
    static TUInt32 DrawLine(GCanvas& canvas, const GFont& font, const std::string& text, bool antialias,
                            std::vector<TUInt32>* missingCodePoints = nullptr);
};
