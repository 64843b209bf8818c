#pragma once

// Our reader of classic Mac font-family ('FOND') resources, for the bitmap
// faces of old suitcases: a family record header (52 bytes), the font
// association table (point size, QuickDraw style and resource id of every
// font of the family; size 0 is an outline, any other a bitmap) and, when
// the header points at one, the style-mapping table, whose string table
// holds the family's base PostScript name and the suffixes that make the
// PostScript name of each style ("Times" + "-" + "BoldItalic").
//
// The PostScript outline of a style lies beside the suitcase in a file
// named by the printer-font file name rule (PrinterFileName).
//
// Contract on bad input as for our other readers: every offset is checked
// against the resource's size, the tables read are capped (kMaxFonts,
// kMaxStrings), kError for a damaged resource; stateless, any thread.

#include <string>
#include <vector>

#include "GTypes.h"

struct SFondFamily
{
    struct SFont
    {
        TUInt16 nPointSize = 0;  // 0: an outline ('sfnt') font
        TUInt16 nStyle = 0;      // QuickDraw style bits (bold 1, italic 2, ...)
        TSInt16 nResourceID = 0;
    };
    TSInt16 nFamilyID = 0;
    std::vector<SFont> vFonts;  // the association table, in its order
    // Whether the family has a style-mapping table, i.e. names PostScript
    // outlines at all; a family without one is bitmaps only.
    bool bHasStyleTable = false;
    std::string strBaseName;            // the base PostScript name
    std::vector<std::string> vStrings;  // the string table (base name first)
    std::vector<TByte> vStyleIndexes;   // 48 indexes into vStrings, 1-based
};

class GFondReader
{
public:
    GFondReader() = delete;

    // A string table holds at most 255 strings (a byte indexes it).
    static constexpr TUInt32 kMaxStrings = 255;
    // Real families have a few dozen sizes and styles; later entries of a
    // longer association table are not read.
    static constexpr TUInt32 kMaxFonts = 1024;
    // PostScript names are Pascal strings.
    static constexpr size_t kMaxPostScriptName = 255;

    static TUInt32 ReadFamily(const TByte* pData, TUInt64 nSize, SFondFamily& out);
    // The PostScript name of a style of the family: the base name and the
    // style's suffixes. kNotFound when the family names no outlines,
    // kError when the style's entry is damaged.
    static TUInt32 GetPostScriptName(const SFondFamily& family, TUInt16 nStyle, std::string& postScriptName);
    // The classic file name of a PostScript outline: the first word of the
    // name cut to 5 characters, every later word to 3 ("Times-BoldItalic"
    // -> "TimesBolIta"); a word starts at a capital or after '-', and only
    // letters, digits and '_' are kept.
    static std::string PrinterFileName(const std::string& postScriptName);
};
