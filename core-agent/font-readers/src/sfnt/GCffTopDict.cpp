/*
 * Reads the font name from a CFF table and finds out whether the font is CID-keyed. ReadCffTopDict
 * uses FirstIndexEntry twice, for the Name INDEX and then for the Top DICT INDEX that starts where
 * the first one ends, and scans the dictionary for the ROS operator.
 */
#include "GSfntTables.h"
#include "GStringUtils.h"

namespace
{
const TUInt16 kOperatorEscape = 12;
const TUInt16 kOperatorROS = 30;  // after the escape: the font is CID-keyed
// Longest font name kept from the Name INDEX.
const TUInt32 kMaxFontNameBytes = 127;

// The first entry of an INDEX at nAt: its bytes, and where the INDEX ends.
bool FirstIndexEntry(const GFontDataCursor& cff, TUInt64 nAt, GFontDataCursor& entry, TUInt64& nEnd)
{
    TUInt16 nCount = 0;
    TUInt8 nOffSize = 0;
    if (!cff.U16(nAt, nCount) || nCount == 0 || !cff.U8(nAt + 2, nOffSize) || nOffSize < 1 || nOffSize > 4)
        return false;
    // Offsets are big-endian, nOffSize bytes wide, and count from 1, so a 0 marks damage.
    auto offset = [&](TUInt32 i, TUInt32& out) {
        out = 0;
        for (TUInt32 k = 0; k < nOffSize; ++k)
        {
            TUInt8 b = 0;
            if (!cff.U8(nAt + 3 + static_cast<TUInt64>(i) * nOffSize + k, b))
                return false;
            out = (out << 8) | b;
        }
        return out >= 1;
    };
    TUInt32 nFirst = 0, nSecond = 0, nLast = 0;
    if (!offset(0, nFirst) || !offset(1, nSecond) || !offset(nCount, nLast) || nSecond < nFirst || nLast < nSecond)
        return false;
    // Offset 1 means the first data byte, hence the - 1. An INDEX at 4 with one entry, one-byte
    // offsets and the values 1 and 6 has nData = 8, its entry at 9 to 13 and its end at 14.
    const TUInt64 nData = nAt + 3 + static_cast<TUInt64>(nCount + 1u) * nOffSize - 1;
    nEnd = nData + nLast;
    return cff.Slice(nData + nFirst, nSecond - nFirst, entry) && cff.Has(0, nEnd);
}
}  // namespace

bool GSfntTables::ReadCffTopDict(const GFontDataCursor& table, SSfntFace& face)
{
    TUInt8 nHeaderSize = 0;
    if (!table.U8(2, nHeaderSize))
        return false;
    GFontDataCursor name, dict;
    TUInt64 nNameEnd = 0, nDictEnd = 0;
    if (!FirstIndexEntry(table, nHeaderSize, name, nNameEnd) || !FirstIndexEntry(table, nNameEnd, dict, nDictEnd))
        return false;
    // An overlong name is left out without failing the table.
    if (name.Size() <= kMaxFontNameBytes)
        face.strCffFontName = GStringUtils::RemoveNonXMLCharacters(
            std::string(reinterpret_cast<const char*>(name.Data()), name.Size()));

    // Walk the operands and operators; only the ROS operator matters here.
    for (TUInt64 i = 0; i < dict.Size();)
    {
        // Operands are stepped over by their full length, since their bytes can look like
        // operators: 28 12 30 is the number 3102, not ROS. Reserved values such as 31 or 255 fail
        // the table.
        TUInt8 b = 0;
        dict.U8(i, b);
        if (b == kOperatorEscape)
        {
            TUInt8 b1 = 0;
            if (!dict.U8(i + 1, b1))
                return false;
            if (b1 == kOperatorROS)
                face.bCidKeyed = true;
            i += 2;
        }
        else if (b <= 21)
            i += 1;
        else if (b == 28)
            i += 3;
        else if (b == 29)
            i += 5;
        else if (b == 30)
        {
            // A real number: nibbles up to the end nibble 0xF.
            ++i;
            // For example, -2.25 is stored as E2 A2 5F, and the low nibble of the last byte ends
            // it.
            for (;; ++i)
            {
                TUInt8 n = 0;
                if (!dict.U8(i, n))
                    return false;
                if ((n & 0x0F) == 0x0F || (n >> 4) == 0x0F)
                {
                    ++i;
                    break;
                }
            }
        }
        else if (b >= 32 && b <= 246)
            i += 1;
        else if (b >= 247 && b <= 254)
            i += 2;
        else
            return false;
    }
    return true;
}
