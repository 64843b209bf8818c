#pragma once

// The fonts of classic Mac resource forks: a .dfont (whose data fork is a
// resource fork), a font suitcase (whose resource fork lies in the
// AppleDouble sidecar beside it on this system) and a PostScript outline
// ("printer") file, whose program is in its fork. The forks are read with
// basekit's bounds-checked resource map.
//
// - "sfnt" resources: each a whole sfnt of its own, in reference order; at
//   most kMaxFonts are taken.
// - Bitmap families: 'FOND' resources with 'NFNT' or 'FONT' bitmaps and no
//   outline of their own; each style the family has bitmaps for is a face
//   whose PostScript outline lies in a printer file beside the suitcase
//   (GFondReader).
// - 'POST' resources: the Type 1 program of a printer file in pieces, from
//   id 501 up, each a kind byte, a zero byte and its data; reassembled as
//   PFB segments, which our Type 1 reader and FreeType read.
//
// Bad bytes give an error code, never a read outside them; stateless, any
// thread.

#include <string>
#include <vector>

#include "GTypes.h"

class GSuitcaseReader
{
public:
    GSuitcaseReader() = delete;

    static constexpr TUInt32 kMaxFonts = 1024;
    // A family resource is a few KB, its kerning tables included; a larger
    // one is damaged, and not copied out.
    static constexpr TUInt32 kMaxFamilyBytes = 256 * 1024;
    // Printer files come in pieces of about 2 KB; the largest fonts need a
    // few thousand.
    static constexpr TUInt32 kMaxPostResources = 16384;
    // A reassembled program is no larger than the fork it came from; this
    // bounds the work on a fork that is mostly one huge resource.
    static constexpr TUInt64 kMaxProgramBytes = 64ull * 1024 * 1024;

    // One face of a bitmap family.
    struct SBitmapFace
    {
        std::string strFamily;          // the family's resource name (UTF-8)
        std::string strPostScriptName;  // empty: the family names no outline
    };

    // kNotSupported when the bytes hold no resource map with "sfnt" resources.
    static TUInt32 ReadSfntResources(const std::vector<TByte>& fork, std::vector<std::vector<TByte>>& fonts);
    // The resource fork of the file at path (its sidecar); kNotFound without
    // one, kNotSupported for a fork larger than maxBytes.
    static TUInt32 ReadSidecarFork(const std::string& path, TUInt64 maxBytes, std::vector<TByte>& fork);

    // The faces of the fork's bitmap families: one per PostScript name, in
    // family and association-table order, and one without a name for a
    // family that names no outline. kNotSupported when the fork has no
    // 'FOND' or no bitmap resources; kError when no family can be read.
    static TUInt32 ReadBitmapFaces(const std::vector<TByte>& fork, std::vector<SBitmapFace>& faces);
    // The full paths (the suitcase's folder joined with each name) of the
    // printer files that the fork's bitmap families call for, once each, in
    // order; errors as ReadBitmapFaces.
    static TUInt32 GetPrinterFiles(const std::string& suitcasePath, const std::vector<TByte>& fork,
                                   std::vector<std::string>& printerFiles);
    // Where the printer file of a PostScript name lies beside the suitcase.
    static std::string PrinterFilePath(const std::string& suitcasePath, const std::string& postScriptName);

    // The Type 1 program of a printer file's fork as PFB segments; a piece
    // of kind 4 continues in the data fork, whose bytes come in as a
    // binary segment. kNotSupported when the fork has no 'POST' resources;
    // kError for a damaged or oversized program.
    static TUInt32 ReadPostScriptProgram(const std::vector<TByte>& fork, const std::vector<TByte>& dataFork,
                                         std::vector<TByte>& program);
};
