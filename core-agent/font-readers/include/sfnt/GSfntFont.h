#pragma once

// Our readers of sfnt font files (TrueType, OpenType with TrueType or CFF
// outlines, and TrueType collections). They read what the font-analysis
// helper reports about a face: the table directory, the names ("name"),
// units per em ("head"), glyph count ("maxp"), advances ("hhea"/"hmtx"),
// weight, width, vendor and class ("OS/2"), italic angle ("post"), the
// Latin-1 mapping ("cmap"), the CFF font name and whether it is CID-keyed
// (the CFF top dict), and the kerning pairs ("kern" format 0, GPOS pair
// adjustments).
//
// Contract on bad input: every offset and length is checked against the
// bytes before use (GFontDataCursor), counts are capped by named limits and
// by the bytes that could hold them, so work and memory are bounded by the
// input's size. A file that is no sfnt gives CoreErrorCodes::kNotSupported, a
// damaged one CoreErrorCodes::kError; neither ever crashes. Optional tables
// that are damaged are left out of the record (their fields keep defaults)
// and flagged in bDamagedOptionalTables. All functions are stateless and may
// run on any thread; the bytes must stay valid during the call.

#include <map>
#include <string>
#include <vector>

#include "GTypes.h"

struct SSfntTableRecord
{
    TUInt32 nTag = 0;
    TUInt32 nChecksum = 0;
    TUInt32 nOffset = 0;
    TUInt32 nLength = 0;
};

// One kerning pair: glyphs, or for class-based GPOS pairs the class numbers
// with kClassMark set.
struct SKerningPair
{
    static constexpr TUInt32 kClassMark = 0x10000;
    TUInt32 nFirst = 0;
    TUInt32 nSecond = 0;
    TSInt32 nValue = 0;
};

struct SSfntFace
{
    TUInt32 nSfntVersion = 0;
    std::vector<SSfntTableRecord> vTables;

    // Names (UTF-8); each is the Windows English entry, else the Macintosh
    // Roman one, else the first readable one.
    std::string strFamily;                // ID 1
    std::string strSubfamily;             // ID 2
    std::string strFullName;              // ID 4
    std::string strMacFullName;           // ID 4, Macintosh platform only
    std::string strWindowsFullName;       // ID 4, Windows platform only
    std::string strVersion;               // ID 5
    std::string strPostScriptName;        // ID 6
    std::string strManufacturer;          // ID 8
    std::string strTypographicFamily;     // ID 16
    std::string strTypographicSubfamily;  // ID 17

    TUInt16 nUnitsPerEm = 0;
    TUInt16 nMacStyle = 0;
    TUInt16 nNumGlyphs = 0;

    bool bHasOS2 = false;
    TUInt16 nWeightClass = 400;
    TUInt16 nWidthClass = 5;
    TUInt16 nFsSelection = 0;
    TSInt16 nFamilyClass = 0;
    TByte aPanose[10] = {};
    std::string strVendorID;  // achVendID without trailing blanks

    TSInt32 nItalicAngle = 0;  // 16.16 fixed
    bool bFixedPitch = false;

    bool bHasGlyf = false;
    bool bHasCff = false;
    bool bHasOpenTypeLayout = false;  // GSUB, GPOS or GDEF
    bool bCidKeyed = false;
    std::string strCffFontName;

    std::vector<TUInt16> vAdvances;     // one per glyph
    std::vector<TUInt16> vLatinGlyphs;  // glyph of U+0020..U+00FF, 0 when unmapped
    std::vector<SKerningPair> vKerning;

    bool bDamagedOptionalTables = false;
};

class GSfntReader
{
public:
    GSfntReader() = delete;

    // Tables one face may list; real fonts carry a few dozen.
    static constexpr TUInt32 kMaxTables = 512;
    // Faces one collection may hold.
    static constexpr TUInt32 kMaxCollectionFaces = 4096;
    // Kerning pairs kept per face (a face may list many more in classes).
    static constexpr TUInt64 kMaxKerningPairs = 4u * 1024 * 1024;

    // The offsets of the faces' table directories: one (0) for a single
    // sfnt, the collection's list for a "ttcf" file (bIsCollection true).
    // kNotSupported for bytes that are no sfnt, kError for a damaged
    // collection header.
    static TUInt32 GetFaceOffsets(const TByte* pData, TUInt64 nSize, std::vector<TUInt32>& vOffsets,
                                  bool& bIsCollection);
    // Reads the face whose table directory starts at nDirectoryOffset.
    // kError when the directory, a table's bounds or a required table
    // ("head", "maxp", "name", "hhea", "hmtx", outlines) is damaged; out is
    // then partly filled.
    static TUInt32 ReadFace(const TByte* pData, TUInt64 nSize, TUInt32 nDirectoryOffset, SSfntFace& out);
    // True when every table's stored checksum matches its bytes ("head"
    // summed with checkSumAdjustment taken as 0).
    static bool TableChecksumsMatch(const TByte* pData, TUInt64 nSize, const SSfntFace& face);
    // The sums of tables already summed in one buffer, by where each lies:
    // the faces of a collection share tables (an outline table of 15-25 MB
    // in the large CJK collections), so each is summed once. One buffer
    // per map.
    typedef std::map<TUInt64, TUInt32> TTableSums;
    static bool TableChecksumsMatch(const TByte* pData, TUInt64 nSize, const SSfntFace& face, TTableSums& sums);
    // A single-face sfnt of the face's tables (in tag order, each padded to 4
    // bytes) with the table checksums and head's checkSumAdjustment
    // recomputed: one face of a collection split out, or a face whose
    // checksums were wrong written afresh. kError when a table lies outside
    // the bytes.
    static TUInt32 WriteFace(const TByte* pData, TUInt64 nSize, const SSfntFace& face, std::vector<TByte>& out);
    static TUInt32 WriteFace(const TByte* pData, TUInt64 nSize, const SSfntFace& face, std::vector<TByte>& out,
                             TTableSums& sums);
    // WriteFace's bytes as pieces to write in order, with no table copied:
    // the directory and "head" as bytes of their own, every other table as
    // its range of the source bytes, and the padding.
    struct SFacePiece
    {
        enum EFrom : TUInt32
        {
            kFromDirectory,  // owned directory bytes
            kFromHead,       // owned "head" bytes (each "head" of the face)
            kFromSource,     // the source bytes
            kFromZeros,      // padding, at most 3 bytes
        };
        EFrom from = kFromZeros;
        TUInt64 nOffset = 0;
        TUInt64 nLength = 0;
    };
    struct SFacePieces
    {
        std::vector<TByte> directory;
        std::vector<TByte> head;
        std::vector<SFacePiece> pieces;
        TUInt64 nTotal = 0;
        // Where a piece's bytes lie: pData for the source, else this record,
        // which must outlive the pointer.
        const TByte* BytesOf(const SFacePiece& piece, const TByte* pData) const;
    };
    // kError as WriteFace; out is then partly filled.
    static TUInt32 WriteFacePieces(const TByte* pData, TUInt64 nSize, const SSfntFace& face, SFacePieces& out,
                                   TTableSums& sums);

    // The sfnt checksum of bytes (big-endian words, the tail padded with 0).
    static TUInt32 CalcTableChecksum(const TByte* pData, TUInt64 nSize);
};
