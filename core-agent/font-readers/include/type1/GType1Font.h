#pragma once

// Our readers of PostScript fonts outside sfnt: Type 1 programs (PFB
// segments or PFA/.t1 text), their Multiple Master and CID-keyed forms, and
// the Windows metrics file (PFM) that names the outline file beside it.
// They read the names of the program's clear-text part (FontName, FullName,
// FamilyName, version, Notice, Weight, ItalicAngle, isFixedPitch); the
// glyphs are FreeType's to count and measure (GFreeTypeCheck).
//
// Contract on bad input as for the sfnt readers: bounds-checked, the text
// scanned is capped (kMaxClearTextBytes), kNotSupported for bytes of
// another kind, kError for a damaged program; stateless, any thread.

#include <string>

#include "GTypes.h"

struct SType1Face
{
    enum EKind : TUInt32
    {
        kKind_Type1 = 0,
        kKind_MultipleMaster = 1,
        kKind_Cid = 2
    };
    EKind eKind = kKind_Type1;
    bool bPfb = false;  // segmented (Windows) rather than text
    std::string strFontName;
    std::string strFullName;
    std::string strFamilyName;
    std::string strVersion;
    std::string strNotice;
    std::string strWeight;
    double dItalicAngle = 0;
    bool bFixedPitch = false;
};

class GType1Reader
{
public:
    GType1Reader() = delete;

    // Clear text read before the encrypted part; real programs need a few KB.
    static constexpr TUInt64 kMaxClearTextBytes = 256 * 1024;

    static TUInt32 ReadFace(const TByte* pData, TUInt64 nSize, SType1Face& out);
    // A Windows PFM file: its PostScript name (the driver info). kNotSupported
    // for other bytes.
    static TUInt32 ReadPfmPostScriptName(const TByte* pData, TUInt64 nSize, std::string& postScriptName);
};
