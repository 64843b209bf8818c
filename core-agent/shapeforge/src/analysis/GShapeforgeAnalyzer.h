#pragma once

// GShapeforgeAnalyzer: the helper's answer to one analysis request. It reads
// the file named by "fontToAdd" with our sfnt readers, or, for a file that
// is no sfnt, our PostScript readers (Type 1, Multiple Master and CID-keyed
// programs; a Windows PFM file with its outline file, named in
// "printer_name", beside it: "win" like a PFB) or our resource-fork readers
// (a .dfont, or a suitcase whose fork is in its AppleDouble sidecar; "mac",
// split into the work folder like a collection), and builds the reply
// tree: "resultsVector" with one font tree per file it examined or wrote,
// each with "fontFile", a status in "error" when the file is bad, and one
// face tree per usable face under "metaData" (keys of GShapeforgeKeys).
//
// Classic Mac PostScript fonts ("mac"): a printer file (its program in
// 'POST' pieces in its fork, the data fork empty) is one face. A suitcase
// of bitmap faces gives one font tree per face, each naming the suitcase
// (never split), with the face described from its printer file beside the
// suitcase exactly as that file alone is, and "printer_name" its path; a
// face whose printer file is not there is "printer_file_missing", a family
// of bitmaps that names no outline one "font_invalid" face.
//
// What it writes: only inside the request's "-workDirectory". With a work
// folder, a collection is split there into one single-face file per face,
// and with "repair" a face whose only fault is wrong table checksums is
// written there afresh; the file analysed is never changed. Without a work
// folder a collection is reported as one file of "TrueType Collection"
// faces.
//
// Checks: with "corruptionCheck" every table checksum is verified and every
// glyph is loaded through FreeType; without it a good face reports
// "font_not_checked". Files larger than kMaxFontFileBytes, and bytes that are
// no sfnt, are "Not a Font File"; a damaged sfnt is "corrupt_cannot_repair".
// Stateless; any thread.

#include <string>

#include "GKVTree.h"
#include "GShapeforgeUtils.h"
#include "GTypes.h"

class GShapeforgeAnalyzer
{
public:
    GShapeforgeAnalyzer() = delete;

    static constexpr TUInt64 kMaxFontFileBytes = GShapeforgeUtils::kMaxFontFileBytes;

    // Fills reply (cleared first) for the analysis request. 0, or
    // kInvalidParam when the request names no file.
    static TUInt32 Analyze(const GKVTree& request, GKVTree& reply);
};
