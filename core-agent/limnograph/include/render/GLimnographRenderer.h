#pragma once

// GLimnographRenderer: what the renderer helper draws from one font file,
// on FreeType and the graphics library. The face of a collection is the
// one with the PostScript name given (the first face when the name is
// empty or none matches).
//
// Glyph masks: each character's glyph rendered at kGlyphPixelSize with
// grey coverage, turned into a GKSBitmask 64 pixels wide. A character the
// face does not map, or whose glyph draws no ink, gets no mask.
//
// PNG previews: the text drawn in black on a transparent image of the
// given size; sides of 0 or above kMaxPNGSide are refused. Stateless; any
// thread. Failures log under "Limnograph".

#include <map>
#include <set>
#include <string>
#include <vector>

#include "GKSBitmask.h"
#include "GTypes.h"

class GLimnographRenderer
{
public:
    GLimnographRenderer() = delete;

    // One size for every glyph, so that the masks of all fonts compare.
    static constexpr TUInt32 kGlyphPixelSize = 128;
    static constexpr TUInt32 kMaxPNGSide = 4096;

    // The file's code (GFileSystem::kFileNotFound, kNotSupported) when the
    // face cannot be opened; masks is emptied first.
    static TUInt32 RenderGlyphMasks(const std::string& path, const std::string& postscriptName,
                                    const std::set<TUInt32>& codepoints, std::map<TUInt32, GKSBitmask>& masks);
    // kInvalidParam for a side of 0 or above kMaxPNGSide, or a font size of
    // 0; the font's code when it cannot be opened.
    static TUInt32 RenderPNG(const std::string& path, const std::string& postscriptName, const std::string& text,
                             TUInt32 width, TUInt32 height, TUInt32 fontSize, std::vector<TByte>& png);
};
