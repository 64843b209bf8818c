/*
 * Copies fixed-position fields of "head", "maxp", "hhea", "hmtx", "OS/2" and "post" into the face.
 * ReadMaxp must run before ReadMetrics, which sizes the advance list by nNumGlyphs. A reader that
 * returns false may already have set some fields.
 */
#include <cstring>

#include "GSfntTables.h"

namespace
{
const TUInt32 kHeadMagic = 0x5F0F3CF5;
// Units per em the OpenType format allows.
const TUInt16 kMinUnitsPerEm = 16;
const TUInt16 kMaxUnitsPerEm = 16384;
}  // namespace

bool GSfntTables::ReadHead(const GFontDataCursor& table, SSfntFace& face)
{
    TUInt32 nMagic = 0;
    if (!table.U32(12, nMagic) || nMagic != kHeadMagic || !table.U16(18, face.nUnitsPerEm) ||
        !table.U16(44, face.nMacStyle))
        return false;
    return face.nUnitsPerEm >= kMinUnitsPerEm && face.nUnitsPerEm <= kMaxUnitsPerEm;
}

bool GSfntTables::ReadMaxp(const GFontDataCursor& table, SSfntFace& face)
{
    return table.U16(4, face.nNumGlyphs) && face.nNumGlyphs > 0;
}

bool GSfntTables::ReadMetrics(const GFontDataCursor& hhea, const GFontDataCursor& hmtx, SSfntFace& face)
{
    TUInt16 nLongMetrics = 0;
    // At least one long metric is required, because the loop below falls back on entry
    // nLongMetrics - 1.
    if (!hhea.U16(34, nLongMetrics) || nLongMetrics == 0 || nLongMetrics > face.nNumGlyphs ||
        !hmtx.Has(0, 4ull * nLongMetrics))
        return false;
    face.vAdvances.resize(face.nNumGlyphs);
    for (TUInt32 g = 0; g < face.nNumGlyphs; ++g)
    {
        // Glyphs past the long metrics share the last advance.
        const TUInt32 nEntry = g < nLongMetrics ? g : nLongMetrics - 1u;
        // Entries are 4 bytes with the advance first. With 5 glyphs and 3 long metrics, glyphs 3
        // and 4 both read entry 2 at byte 8.
        hmtx.U16(4ull * nEntry, face.vAdvances[g]);
    }
    return true;
}

bool GSfntTables::ReadOS2(const GFontDataCursor& table, SSfntFace& face)
{
    GFontDataCursor vendor, panose;
    if (!table.U16(4, face.nWeightClass) || !table.U16(6, face.nWidthClass) || !table.S16(30, face.nFamilyClass) ||
        !table.Slice(32, 10, panose) || !table.Slice(58, 4, vendor) || !table.U16(62, face.nFsSelection))
        return false;
    face.bHasOS2 = true;
    // The copy length comes from aPanose, which must not be longer than the 10 bytes sliced above.
    std::memcpy(face.aPanose, panose.Data(), sizeof(face.aPanose));
    std::string id;
    for (TUInt64 i = 0; i < vendor.Size(); ++i)
    {
        const char c = static_cast<char>(vendor.Data()[i]);
        if (c >= 0x20 && c < 0x7F)
            id += c;
    }
    // Drops the padding of short ids, so "AB" followed by two spaces becomes "AB".
    while (!id.empty() && id.back() == ' ')
        id.pop_back();
    face.strVendorID = id;
    return true;
}

bool GSfntTables::ReadPost(const GFontDataCursor& table, SSfntFace& face)
{
    TUInt32 nAngle = 0, nFixed = 0;
    if (!table.U32(4, nAngle) || !table.U32(12, nFixed))
        return false;
    // The angle stays in signed 16.16 fixed point: 0xFFF40000 becomes -786432, which is -12
    // degrees.
    face.nItalicAngle = static_cast<TSInt32>(nAngle);
    face.bFixedPitch = nFixed != 0;
    return true;
}
