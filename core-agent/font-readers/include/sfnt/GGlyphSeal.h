#pragma once

// GGlyphSeal: the font-identification checksums the helper reports for each
// face. They name the face's folder in the vault and tell a re-added font
// from a changed one, so the algorithms below are fixed for good: changing
// one would move every stored font. kVersion is what the helper's checksum
// component answers to; a different version is "Invalid GlyphSeal Version".
//
// All three are the CRC-32 of zlib (polynomial 0xEDB88320) over big-endian
// 16-bit words:
//   glyphseal       : glyph count, units per em, then every glyph's advance
//                     width in glyph order;
//   legacyglyphseal : units per em, then for each code point U+0020 to
//                     U+00FF the advance of the glyph the character map gives
//                     (glyph 0 when unmapped);
//   kerning_chk     : for every kerning pair in file order ("kern" format 0,
//                     then GPOS pair adjustments; class pairs carry their
//                     class numbers with the high word 1) the two glyph or
//                     class words as 32-bit values and the adjustment as a
//                     16-bit value; 0 for a face without kerning.

#include "GSfntFont.h"
#include "GTypes.h"

class GGlyphSeal
{
public:
    GGlyphSeal() = delete;

    static constexpr TUInt32 kVersion = 1;

    static TUInt32 GlyphSeal(const SSfntFace& face);
    static TUInt32 LegacyGlyphSeal(const SSfntFace& face);
    static TUInt32 KerningChecksum(const SSfntFace& face);
};
