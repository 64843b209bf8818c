#pragma once

// Whether FreeType loads every glyph of one face of the bytes (the face's
// index in a collection). Our readers decide what a face is; FreeType only
// confirms that its outlines can be drawn.

#include "GTypes.h"

class GFreeTypeCheck
{
public:
    GFreeTypeCheck() = delete;
    static bool AllGlyphsLoad(const TByte* pData, TUInt64 nSize, TUInt32 nFaceIndex);
};
