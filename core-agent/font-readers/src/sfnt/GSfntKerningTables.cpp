/*
 * Collects kerning pairs from a font's "kern" and "GPOS" tables into face.vKerning, one list with
 * one limit for both sources. ReadKern takes glyph pairs straight from format 0 subtables, while
 * ReadGposPairs walks the lookup list, follows extension subtables and hands pair adjustments to
 * ReadPairSubtable. Arrays are bounds-checked as a block with Has, and the single reads inside
 * them then ignore their results. A false return means damage or a full list, and pairs added
 * before it stay in the face.
 */
#include <bit>

#include "GSfntTables.h"

namespace
{
const TUInt16 kLookupPairAdjustment = 2;
const TUInt16 kLookupExtension = 9;
const TUInt16 kValueXAdvance = 0x0004;
// Glyphs one coverage table may list (glyph ids are 16-bit).
const TUInt32 kMaxCoverageGlyphs = 0x10000;

// Does not look for duplicates, so a pair found in two subtables is listed twice. The false return
// on a full list ends the whole table read, which bounds memory and time when subtables overlap.
bool AddPair(SSfntFace& face, TUInt32 a, TUInt32 b, TSInt32 v)
{
    if (face.vKerning.size() >= GSfntReader::kMaxKerningPairs)
        return false;
    face.vKerning.push_back(SKerningPair{a, b, v});
    return true;
}

// Appends glyphs in stored order, because a glyph's position in this list is the index of its pair
// set in ReadPairSubtable. Format 1 lists single glyphs, format 2 inclusive ranges.
bool ReadCoverage(const GFontDataCursor& cov, std::vector<TUInt16>& glyphs)
{
    TUInt16 nFormat = 0, nCount = 0;
    if (!cov.U16(0, nFormat) || !cov.U16(2, nCount))
        return false;
    if (nFormat == 1)
    {
        if (!cov.Has(4, 2ull * nCount))
            return false;
        for (TUInt32 i = 0; i < nCount; ++i)
        {
            TUInt16 g = 0;
            cov.U16(4 + 2ull * i, g);
            glyphs.push_back(g);
        }
        return true;
    }
    if (nFormat != 2 || !cov.Has(4, 6ull * nCount))
        return false;
    for (TUInt32 i = 0; i < nCount; ++i)
    {
        TUInt16 a = 0, b = 0;
        cov.U16(4 + 6ull * i, a);
        cov.U16(6 + 6ull * i, b);
        // Both ends count, so a range 5 to 7 adds three glyphs. The limit is checked before
        // expanding, since overlapping ranges could otherwise add up to 65536 entries for every 6
        // bytes.
        if (b < a || glyphs.size() + (b - a + 1u) > kMaxCoverageGlyphs)
            return false;
        // The counter is wider than 16 bits because a 16-bit one would wrap at b = 65535 and never
        // end the loop.
        for (TUInt32 g = a; g <= b; ++g)
            glyphs.push_back(static_cast<TUInt16>(g));
    }
    return true;
}

// The x advance inside a value record of the given format, 0 when absent.
TSInt16 XAdvance(const GFontDataCursor& sub, TUInt64 at, TUInt16 nFormat)
{
    TSInt16 v = 0;
    // Only the fields of the two lowest format bits come before the x advance, two bytes each:
    // format 0x0005 puts it at byte 2, format 0x0004 at byte 0.
    if (nFormat & kValueXAdvance)
        sub.S16(at + 2ull * std::popcount(static_cast<unsigned>(nFormat & 0x3)), v);
    return v;
}

bool ReadPairSubtable(const GFontDataCursor& sub, SSfntFace& face)
{
    TUInt16 nFormat = 0, nCovOffset = 0, vf1 = 0, vf2 = 0;
    if (!sub.U16(0, nFormat) || !sub.U16(2, nCovOffset) || !sub.U16(4, vf1) || !sub.U16(6, vf2))
        return false;
    // Each bit set in the low byte of a value format stands for one 16-bit field, so vf1 = 0x0004
    // with vf2 = 0 gives 2 bytes. The 64-bit type keeps the size products below from wrapping.
    const TUInt64 nRecord = 2ull * (std::popcount(static_cast<unsigned>(vf1 & 0xFF)) +
                                    std::popcount(static_cast<unsigned>(vf2 & 0xFF)));
    if (nFormat == 1)
    {
        GFontDataCursor cov;
        std::vector<TUInt16> firsts;
        TUInt16 nSets = 0;
        if (!sub.Tail(nCovOffset, cov) || !ReadCoverage(cov, firsts) || !sub.U16(8, nSets) ||
            !sub.Has(10, 2ull * nSets))
            return false;
        // Set s belongs to the s-th covered glyph; a set beyond the coverage list has no first
        // glyph and is left out.
        for (TUInt32 s = 0; s < nSets && s < firsts.size(); ++s)
        {
            TUInt16 nSetOffset = 0, nPairs = 0;
            sub.U16(10 + 2ull * s, nSetOffset);
            GFontDataCursor set;
            if (!sub.Tail(nSetOffset, set) || !set.U16(0, nPairs) || !set.Has(2, nPairs * (2 + nRecord)))
                return false;
            for (TUInt32 p = 0; p < nPairs; ++p)
            {
                // A pair is the second glyph id followed by both value records, so with nRecord =
                // 2 the pairs start at 2, 6, 10. Zero advances are kept here, unlike for class
                // pairs.
                const TUInt64 at = 2 + p * (2 + nRecord);
                TUInt16 second = 0;
                set.U16(at, second);
                if (!AddPair(face, firsts[s], second, XAdvance(set, at + 2, vf1)))
                    return false;
            }
        }
        return true;
    }
    if (nFormat != 2)
        return true;  // a later format: not ours to judge
    // Without an x advance in the first record no class pair kerns; the
    // records may then be empty, and walking 65535 x 65535 of them would
    // cost billions of steps for a few hundred bytes.
    if (!(vf1 & kValueXAdvance))
        return true;
    TUInt16 nClass1 = 0, nClass2 = 0;
    // A record takes at least 2 bytes here because vf1 has an x advance, so this check ties the
    // number of loop steps to the table's size.
    if (!sub.U16(12, nClass1) || !sub.U16(14, nClass2) ||
        !sub.Has(16, static_cast<TUInt64>(nClass1) * nClass2 * nRecord))
        return false;
    for (TUInt32 c1 = 0; c1 < nClass1; ++c1)
        for (TUInt32 c2 = 0; c2 < nClass2; ++c2)
        {
            // Records lie row by row per first class: with nClass2 = 3 and nRecord = 2, classes 1
            // and 2 meet at 16 + 5 * 2 = 26.
            const TSInt16 v = XAdvance(sub, 16 + (static_cast<TUInt64>(c1) * nClass2 + c2) * nRecord, vf1);
            // The entry holds class numbers marked with kClassMark, not glyph ids. Zero advances
            // are dropped so they do not use up the limit.
            if (v != 0 && !AddPair(face, SKerningPair::kClassMark | c1, SKerningPair::kClassMark | c2, v))
                return false;
        }
    return true;
}
}  // namespace

bool GSfntTables::ReadKern(const GFontDataCursor& table, SSfntFace& face)
{
    TUInt16 nVersion = 0, nTables = 0;
    if (!table.U16(0, nVersion) || !table.U16(2, nTables))
        return false;
    if (nVersion != 0)
        return true;  // Apple's layout: its pairs live in other tables we do not read
    TUInt64 at = 4;
    for (TUInt32 t = 0; t < nTables; ++t)
    {
        TUInt16 nLength = 0, nCoverage = 0, nPairs = 0;
        GFontDataCursor sub;
        // The view runs to the end of the table rather than for nLength bytes, since nLength may
        // be too small for the pairs that follow.
        if (!table.U16(at + 2, nLength) || !table.U16(at + 4, nCoverage) || !table.Tail(at, sub))
            return false;
        // The high byte is the subtable's format. Only format 0 is read as a pair list; the others
        // are stepped over by their length.
        if ((nCoverage >> 8) == 0)
        {
            if (!sub.U16(6, nPairs) || !sub.Has(14, 6ull * nPairs))
                return false;
            for (TUInt32 p = 0; p < nPairs; ++p)
            {
                TUInt16 a = 0, b = 0;
                TSInt16 v = 0;
                sub.U16(14 + 6ull * p, a);
                sub.U16(16 + 6ull * p, b);
                sub.S16(18 + 6ull * p, v);
                if (!AddPair(face, a, b, v))
                    return false;
            }
        }
        // Large subtables overflow the 16-bit length; step by the pairs then.
        at += (nCoverage >> 8) == 0 ? 14 + 6ull * nPairs : nLength;
        // A zero length would leave the position unchanged, and the same subtable would be read
        // again on the next turn.
        if (nLength == 0 && (nCoverage >> 8) != 0)
            return false;
    }
    return true;
}

bool GSfntTables::ReadGposPairs(const GFontDataCursor& table, SSfntFace& face)
{
    TUInt16 nLookupList = 0, nLookups = 0;
    GFontDataCursor list;
    if (!table.U16(8, nLookupList) || !table.Tail(nLookupList, list) || !list.U16(0, nLookups) ||
        !list.Has(2, 2ull * nLookups))
        return false;
    // Lookups are taken straight from the list, without regard to the scripts or features that
    // refer to them.
    for (TUInt32 l = 0; l < nLookups; ++l)
    {
        TUInt16 nOffset = 0, nType = 0, nSubs = 0;
        list.U16(2 + 2ull * l, nOffset);
        GFontDataCursor lookup;
        if (!list.Tail(nOffset, lookup) || !lookup.U16(0, nType) || !lookup.U16(4, nSubs) ||
            !lookup.Has(6, 2ull * nSubs))
            return false;
        if (nType != kLookupPairAdjustment && nType != kLookupExtension)
            continue;
        for (TUInt32 s = 0; s < nSubs; ++s)
        {
            TUInt16 nSubOffset = 0;
            lookup.U16(6 + 2ull * s, nSubOffset);
            GFontDataCursor sub;
            if (!lookup.Tail(nSubOffset, sub))
                return false;
            if (nType == kLookupExtension)
            {
                TUInt16 nExtType = 0;
                TUInt32 nExtOffset = 0;
                GFontDataCursor ext;
                if (!sub.U16(2, nExtType) || !sub.U32(4, nExtOffset) || !sub.Tail(nExtOffset, ext))
                    return false;
                if (nExtType != kLookupPairAdjustment)
                    continue;
                // The real subtable's offset counts from the extension subtable, not from the
                // lookup. After this swap both kinds take the same path.
                sub = ext;
            }
            if (!ReadPairSubtable(sub, face))
                return false;
        }
    }
    return true;
}
