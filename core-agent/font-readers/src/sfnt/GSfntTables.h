#pragma once

// The per-table readers behind GSfntReader; each reads one table's view into
// the face record and returns false when the table is damaged.

#include <string>

#include "GFontDataCursor.h"
#include "GSfntFont.h"

class GSfntTables
{
public:
    GSfntTables() = delete;

    static bool ReadName(const GFontDataCursor& table, SSfntFace& face);
    static bool ReadHead(const GFontDataCursor& table, SSfntFace& face);
    static bool ReadMaxp(const GFontDataCursor& table, SSfntFace& face);
    // Needs nNumGlyphs.
    static bool ReadMetrics(const GFontDataCursor& hhea, const GFontDataCursor& hmtx, SSfntFace& face);
    static bool ReadOS2(const GFontDataCursor& table, SSfntFace& face);
    static bool ReadPost(const GFontDataCursor& table, SSfntFace& face);
    static bool ReadCmap(const GFontDataCursor& table, SSfntFace& face);
    static bool ReadCffTopDict(const GFontDataCursor& table, SSfntFace& face);
    static bool ReadKern(const GFontDataCursor& table, SSfntFace& face);
    static bool ReadGposPairs(const GFontDataCursor& table, SSfntFace& face);

    // Mac Roman text (names of the Mac platform, resource names) as UTF-8;
    // empty when it cannot be converted. Like every name read from a font,
    // without the characters XML cannot carry (GStringUtils::
    // RemoveNonXMLCharacters), which no reply could hold: control
    // characters and noncharacters show as nothing, so the name without
    // them is the name a user sees; a replacement mark would show instead.
    static std::string MacRomanToUtf8(const GFontDataCursor& bytes);
};
