#pragma once

// GlyphWindowMatrixLayout: the glyph matrix of a glyph window and its size.
// It fills the matrix with the selected font's glyphs for the code page,
// sizes each cell's font so its glyph fits, and follows the window's size,
// the size slider and the size combo box (or the automatic size).

#include "GlyphWindowPart.h"

class GlyphWindowMatrixLayout : public GlyphWindowPart
{
public:
    using GlyphWindowPart::GlyphWindowPart;

    void displaySelectedFontInMatrix(bool resetCodePages, bool justRedraw);
    DrawableFont::TPtr sizeFontForGlyph(TUInt32 glyph, SPreviewSize max);
    SPreviewRect unionBoxForFont(const DrawableFont::TPtr& font);
    void resetSliderMaxBasedOnWindowSize();
    void glyphWindowChangedSize();
    void glyphSizeSliderChanged(double value);
    void glyphSizeComboBoxChanged(int index, double value);
};
