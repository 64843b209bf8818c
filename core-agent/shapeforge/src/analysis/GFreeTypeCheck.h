#pragma once

// Whether FreeType loads every glyph of one face of the bytes (the face's
// index in a collection). Our readers decide what a face is; FreeType only
// confirms that its outlines can be drawn.

#include "GSfntFont.h"
#include "GTypes.h"

class GFreeTypeCheck
{
public:
    GFreeTypeCheck() = delete;
    static bool AllGlyphsLoad(const TByte* pData, TUInt64 nSize, TUInt32 nFaceIndex);
    // For fonts our readers do not measure (PostScript programs): the glyph
    // count, units per em, every advance in font units and the glyphs of
    // U+0020..U+00FF, into face. False when FreeType cannot open the bytes.
    static bool ReadMetrics(const TByte* pData, TUInt64 nSize, SSfntFace& face);
};
