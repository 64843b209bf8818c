#include "GFreeTypeCheck.h"

#include <ft2build.h>
#include FT_FREETYPE_H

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
