#include "GFreeTypeCheck.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H

#include <algorithm>

bool GFreeTypeCheck::AllGlyphsLoad(const TByte* pData, TUInt64 nSize, TUInt32 nFaceIndex)
{
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0)
        return false;
    FT_Face face = nullptr;
    bool bOk = FT_New_Memory_Face(library, pData, static_cast<FT_Long>(nSize), static_cast<FT_Long>(nFaceIndex),
                                  &face) == 0;
    for (FT_Long g = 0; bOk && g < face->num_glyphs; ++g)
        bOk = FT_Load_Glyph(face, static_cast<FT_UInt>(g), FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) == 0;
    if (face)
        FT_Done_Face(face);
    FT_Done_FreeType(library);
    return bOk;
}

bool GFreeTypeCheck::ReadMetrics(const TByte* pData, TUInt64 nSize, SSfntFace& out)
{
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0)
        return false;
    FT_Face face = nullptr;
    bool bOk = FT_New_Memory_Face(library, pData, static_cast<FT_Long>(nSize), 0, &face) == 0 && face->num_glyphs > 0;
    if (bOk)
    {
        const FT_Long count = std::min<FT_Long>(face->num_glyphs, 0xFFFF);
        out.nNumGlyphs = static_cast<TUInt16>(count);
        out.nUnitsPerEm = static_cast<TUInt16>(face->units_per_EM ? face->units_per_EM : 1000);
        out.vAdvances.assign(static_cast<size_t>(count), 0);
        for (FT_Long g = 0; g < count; ++g)
        {
            FT_Fixed advance = 0;
            if (FT_Get_Advance(face, static_cast<FT_UInt>(g), FT_LOAD_NO_SCALE, &advance) == 0)
                out.vAdvances[static_cast<size_t>(g)] = static_cast<TUInt16>(std::clamp<FT_Fixed>(advance, 0, 0xFFFF));
        }
        out.vLatinGlyphs.clear();
        for (FT_ULong c = 0x20; c <= 0xFF; ++c)
            out.vLatinGlyphs.push_back(static_cast<TUInt16>(FT_Get_Char_Index(face, c)));
    }
    if (face)
        FT_Done_Face(face);
    FT_Done_FreeType(library);
    return bOk;
}
