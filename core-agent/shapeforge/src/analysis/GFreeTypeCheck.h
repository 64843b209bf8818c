#pragma once

// Whether FreeType loads every glyph of one face of the bytes (the face's
// index in a collection). Our readers decide what a face is; FreeType only
// confirms that its outlines can be drawn.

#include <map>
#include <string>

#include "GSfntFont.h"
#include "GTypes.h"

class GFreeTypeCheck
{
public:
    // What the glyph pass gave for each set of glyph tables of one file's
    // bytes already loaded.
    typedef std::map<std::string, bool> TGlyphPassMemo;

    GFreeTypeCheck() = delete;

    // The glyphs a thread of a large face's pass takes at a time.
    static constexpr long kGlyphsPerChunk = 256;

    static bool AllGlyphsLoad(const TByte* pData, TUInt64 nSize, TUInt32 nFaceIndex);
    // The same for a face our sfnt reader described. The faces of a
    // collection that share their glyph tables (the large CJK collections
    // hold one outline table for ten faces) load the same: each face is
    // still opened, but its glyphs are loaded only the first time those
    // tables are met. memo serves the one buffer pData..nSize only.
    static bool AllGlyphsLoad(const TByte* pData, TUInt64 nSize, TUInt32 nFaceIndex, const SSfntFace& face,
                              TGlyphPassMemo& memo);
    // For fonts our readers do not measure (PostScript programs): the glyph
    // count, units per em, every advance in font units and the glyphs of
    // U+0020..U+00FF, into face. False when FreeType cannot open the bytes.
    static bool ReadMetrics(const TByte* pData, TUInt64 nSize, SSfntFace& face);
    // ReadMetrics, then with bCheck AllGlyphsLoad of face 0 into bAllLoad,
    // through one opening of the bytes: FreeType parses a whole PostScript
    // program when it opens it.
    static bool ReadMetricsAndCheck(const TByte* pData, TUInt64 nSize, SSfntFace& face, bool bCheck, bool& bAllLoad);
};
