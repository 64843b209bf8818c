#include "GSfntTables.h"

namespace
{
const TUInt32 kFirstLatin = 0x20;
const TUInt32 kLastLatin = 0xFF;
// Groups of a format 12 subtable searched; beyond it a table is damage.
const TUInt32 kMaxGroups = 1u << 20;

bool LookupFormat4(const GFontDataCursor& sub, TUInt32 cp, TUInt16& glyph)
{
    TUInt16 nSegX2 = 0;
    if (!sub.U16(6, nSegX2) || nSegX2 == 0 || (nSegX2 & 1))
        return false;
    const TUInt64 nEnd = 14, nStart = nEnd + nSegX2 + 2, nDelta = nStart + nSegX2, nRange = nDelta + nSegX2;
    if (!sub.Has(nEnd, 4ull * nSegX2 + 2))
        return false;
    for (TUInt32 s = 0; s < nSegX2 / 2u; ++s)
    {
        TUInt16 e = 0, st = 0, d = 0, ro = 0;
        sub.U16(nEnd + 2ull * s, e);
        if (cp > e)
            continue;
        sub.U16(nStart + 2ull * s, st);
        sub.U16(nDelta + 2ull * s, d);
        sub.U16(nRange + 2ull * s, ro);
        if (cp < st)
            break;
        if (ro == 0)
        {
            glyph = static_cast<TUInt16>(cp + d);
            return true;
        }
        TUInt16 g = 0;
        const TUInt64 at = nRange + 2ull * s + ro + 2ull * (cp - st);
        if (!sub.U16(at, g))
            return false;
        glyph = g ? static_cast<TUInt16>(g + d) : 0;
        return true;
    }
    glyph = 0;
    return true;
}

// True when the groups' start codes never fall: then no group after one that
// starts past a code point holds it. A table out of order is still searched
// whole, first group first, as before.
bool GroupsAscending(const GFontDataCursor& sub)
{
    TUInt32 nGroups = 0;
    if (!sub.U32(12, nGroups) || nGroups > kMaxGroups || !sub.Has(16, 12ull * nGroups))
        return false;
    TUInt32 previous = 0;
    for (TUInt32 i = 0; i < nGroups; ++i)
    {
        TUInt32 a = 0;
        sub.U32(16 + 12ull * i, a);
        if (a < previous)
            return false;
        previous = a;
    }
    return true;
}

// A CJK face's table holds tens of thousands of groups, and the Latin code
// points it lacks would each be looked for in all of them.
bool LookupFormat12(const GFontDataCursor& sub, TUInt32 cp, bool bAscending, TUInt16& glyph)
{
    TUInt32 nGroups = 0;
    if (!sub.U32(12, nGroups) || nGroups > kMaxGroups || !sub.Has(16, 12ull * nGroups))
        return false;
    glyph = 0;
    for (TUInt32 i = 0; i < nGroups; ++i)
    {
        TUInt32 a = 0, b = 0, g = 0;
        sub.U32(16 + 12ull * i, a);
        if (bAscending && a > cp)
            return true;
        sub.U32(20 + 12ull * i, b);
        sub.U32(24 + 12ull * i, g);
        if (cp >= a && cp <= b)
        {
            glyph = static_cast<TUInt16>(g + (cp - a));
            return true;
        }
    }
    return true;
}

bool LookupFormat0(const GFontDataCursor& sub, TUInt32 cp, TUInt16& glyph)
{
    TUInt8 g = 0;
    if (!sub.U8(6 + cp, g))
        return false;
    glyph = g;
    return true;
}
}  // namespace

bool GSfntTables::ReadCmap(const GFontDataCursor& table, SSfntFace& face)
{
    TUInt16 nCount = 0;
    if (!table.U16(2, nCount) || !table.Has(4, 8ull * nCount))
        return false;
    // Preference: full Unicode, BMP Unicode, then the Mac Roman byte table.
    int nBestRank = 0;
    GFontDataCursor best;
    TUInt16 nBestFormat = 0;
    for (TUInt32 i = 0; i < nCount; ++i)
    {
        TUInt16 nPlatform = 0, nEncoding = 0, nFormat = 0;
        TUInt32 nOffset = 0;
        table.U16(4 + 8ull * i, nPlatform);
        table.U16(6 + 8ull * i, nEncoding);
        table.U32(8 + 8ull * i, nOffset);
        GFontDataCursor sub;
        if (!table.Tail(nOffset, sub) || !sub.U16(0, nFormat))
            return false;
        int nRank = 0;
        if (nFormat == 12 && (nPlatform == 0 || (nPlatform == 3 && nEncoding == 10)))
            nRank = 4;
        else if (nFormat == 4 && (nPlatform == 0 || (nPlatform == 3 && nEncoding == 1)))
            nRank = 3;
        else if (nFormat == 4 && nPlatform == 3 && nEncoding == 0)
            nRank = 2;
        else if (nFormat == 0 && nPlatform == 1 && nEncoding == 0)
            nRank = 1;
        if (nRank > nBestRank)
        {
            nBestRank = nRank;
            best = sub;
            nBestFormat = nFormat;
        }
    }
    face.vLatinGlyphs.assign(kLastLatin - kFirstLatin + 1, 0);
    if (nBestRank == 0)
        return true;
    const bool bAscending = nBestFormat == 12 && GroupsAscending(best);
    for (TUInt32 cp = kFirstLatin; cp <= kLastLatin; ++cp)
    {
        TUInt16 g = 0;
        bool bOk = nBestFormat == 12 ? LookupFormat12(best, cp, bAscending, g)
                   : nBestFormat == 4 ? LookupFormat4(best, cp, g)
                                      : LookupFormat0(best, cp, g);
        if (!bOk)
            return false;
        face.vLatinGlyphs[cp - kFirstLatin] = g < face.nNumGlyphs ? g : 0;
    }
    return true;
}
