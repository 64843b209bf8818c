/*
 * Finds the faces in an sfnt font or collection, reads one face's tables into an SSfntFace,
 * verifies table checksums and writes a face out as a font of its own. GetFaceOffsets yields the
 * directory offsets that ReadFace takes, and the face filled there is the input for
 * TableChecksumsMatch and WriteFace. For the tables to be copied, the face holds positions rather
 * than bytes, so those calls need the same buffer that was read. WriteFacePieces plans the output
 * as a list of pieces, which WriteFace joins. A TTableSums handed from call to call saves summing
 * tables that several faces share.
 */
#include "GSfntFont.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "CoreErrorCodes.h"
#include "GFontDataCursor.h"
#include "GSfntTables.h"

namespace
{
const TUInt32 kSfntTrueType = 0x00010000;
const TUInt32 kSfntApple = FmTag("true");
const TUInt32 kSfntCff = FmTag("OTTO");
const TUInt32 kSfntType1 = FmTag("typ1");
const TUInt32 kCollection = FmTag("ttcf");

const TUInt32 kTableDirectoryHeaderSize = 12;
const TUInt32 kTableRecordSize = 16;
const TUInt32 kHeadChecksumAdjustmentOffset = 8;
// The value the whole-font checksum plus checkSumAdjustment must give.
const TUInt32 kChecksumMagic = 0xB1B0AFBA;

bool IsSfntVersion(TUInt32 n)
{
    return n == kSfntTrueType || n == kSfntApple || n == kSfntCff || n == kSfntType1;
}

// The pointer refers into face.vTables and is invalid once a record is added. ReadFace also uses
// the null result to tell that a tag is new.
const SSfntTableRecord* FindTable(const SSfntFace& face, TUInt32 nTag)
{
    for (const SSfntTableRecord& t : face.vTables)
        if (t.nTag == nTag)
            return &t;
    return nullptr;
}

// The sum of a table that lies within the buffer, from sums when it was
// summed before.
TUInt32 SumOfTable(const TByte* pData, const SSfntTableRecord& t, GSfntReader::TTableSums& sums)
{
    // Offset and length, both 32-bit, fill the two halves of the key, so faces pointing at the
    // same bytes share one entry. The key does not name the buffer: one sums map must serve one
    // buffer only. Callers check the bounds first.
    const TUInt64 nWhere = (static_cast<TUInt64>(t.nOffset) << 32) | t.nLength;
    const auto known = sums.find(nWhere);
    if (known != sums.end())
        return known->second;
    const TUInt32 nSum = GSfntReader::CalcTableChecksum(pData + t.nOffset, t.nLength);
    sums.emplace(nWhere, nSum);
    return nSum;
}

// False covers both a missing table and one out of bounds. For optional tables in ReadFace this
// skips the reader, so an absent table does not count as damage.
bool TableView(const GFontDataCursor& file, const SSfntFace& face, TUInt32 nTag, GFontDataCursor& out)
{
    const SSfntTableRecord* t = FindTable(face, nTag);
    return t && file.Slice(t->nOffset, t->nLength, out);
}
}  // namespace

TUInt32 GSfntReader::CalcTableChecksum(const TByte* pData, TUInt64 nSize)
{
    // Whole words loaded at once: the outline tables of large fonts are
    // summed several times per face.
    TUInt32 nSum = 0;
    // The sum is over big-endian 32-bit words and wraps modulo 2^32, which the checksum format
    // relies on.
    TUInt64 i = 0;
    for (; i + 4 <= nSize; i += 4)
    {
        // Copying with memcpy allows any alignment of pData + i, which a direct 32-bit load would
        // not.
        TUInt32 nWord = 0;
        std::memcpy(&nWord, pData + i, sizeof(nWord));
        if constexpr (std::endian::native == std::endian::little)
            nWord = __builtin_bswap32(nWord);
        nSum += nWord;
    }
    // Up to three bytes left over count as a word filled with zeros on the right: the bytes 00 00
    // 00 01 80 sum to 1 + 0x80000000 = 0x80000001. The padding WriteFacePieces adds therefore does
    // not change a table's sum.
    TUInt32 nLast = 0;
    for (TUInt64 k = 0; i + k < nSize; ++k)
        nLast |= static_cast<TUInt32>(pData[i + k]) << (24 - 8 * k);
    return nSum + nLast;
}

// Returns 0 on success, kNotSupported when the data does not start like a font, and kError for a
// damaged collection header. A single font yields the one offset 0. Collection offsets are passed
// on unchecked; ReadFace checks them.
TUInt32 GSfntReader::GetFaceOffsets(const TByte* pData, TUInt64 nSize, std::vector<TUInt32>& vOffsets,
                                    bool& bIsCollection)
{
    vOffsets.clear();
    bIsCollection = false;
    const GFontDataCursor file(pData, nSize);
    TUInt32 nTag = 0;
    if (!file.U32(0, nTag))
        return CoreErrorCodes::kNotSupported;
    if (IsSfntVersion(nTag))
    {
        vOffsets.push_back(0);
        return 0;
    }
    if (nTag != kCollection)
        return CoreErrorCodes::kNotSupported;
    bIsCollection = true;
    TUInt32 nCount = 0;
    if (!file.U32(8, nCount) || nCount == 0 || nCount > kMaxCollectionFaces || !file.Has(12, 4ull * nCount))
        return CoreErrorCodes::kError;
    for (TUInt32 i = 0; i < nCount; ++i)
    {
        TUInt32 nOffset = 0;
        file.U32(12 + 4ull * i, nOffset);
        vOffsets.push_back(nOffset);
    }
    return 0;
}

// Starts from an empty record and returns 0 on success. After an error the record may be partly
// filled and should not be used.
TUInt32 GSfntReader::ReadFace(const TByte* pData, TUInt64 nSize, TUInt32 nDirectoryOffset, SSfntFace& out)
{
    out = SSfntFace();
    const GFontDataCursor file(pData, nSize);
    TUInt16 nNumTables = 0;
    if (!file.U32(nDirectoryOffset, out.nSfntVersion) || !IsSfntVersion(out.nSfntVersion))
        return CoreErrorCodes::kError;
    // The 64-bit constants keep the sum from wrapping: in 32 bits, an offset of 0xFFFFFFFE plus 4
    // would come out as 2 and pass as a valid position.
    if (!file.U16(nDirectoryOffset + 4ull, nNumTables) || nNumTables == 0 || nNumTables > kMaxTables ||
        !file.Has(nDirectoryOffset + static_cast<TUInt64>(kTableDirectoryHeaderSize),
                  static_cast<TUInt64>(nNumTables) * kTableRecordSize))
        return CoreErrorCodes::kError;

    for (TUInt32 i = 0; i < nNumTables; ++i)
    {
        const TUInt64 nRecord = nDirectoryOffset + static_cast<TUInt64>(kTableDirectoryHeaderSize) + i * kTableRecordSize;
        SSfntTableRecord t;
        file.U32(nRecord, t.nTag);
        file.U32(nRecord + 4, t.nChecksum);
        file.U32(nRecord + 8, t.nOffset);
        file.U32(nRecord + 12, t.nLength);
        // A table reaching past the end is damage, not something to read up to the end.
        if (!file.Has(t.nOffset, t.nLength) || FindTable(out, t.nTag))
            return CoreErrorCodes::kError;
        // Every record kept here lies within the buffer and has a tag of its own, so later lookups
        // by tag are unambiguous.
        out.vTables.push_back(t);
    }

    GFontDataCursor head, maxp, name, hhea, hmtx, table;
    if (!TableView(file, out, FmTag("head"), head) || !GSfntTables::ReadHead(head, out))
        return CoreErrorCodes::kError;
    // Must come before the metrics, which need the glyph count read here.
    if (!TableView(file, out, FmTag("maxp"), maxp) || !GSfntTables::ReadMaxp(maxp, out))
        return CoreErrorCodes::kError;
    if (!TableView(file, out, FmTag("name"), name) || !GSfntTables::ReadName(name, out))
        return CoreErrorCodes::kError;
    if (!TableView(file, out, FmTag("hhea"), hhea) || !TableView(file, out, FmTag("hmtx"), hmtx) ||
        !GSfntTables::ReadMetrics(hhea, hmtx, out))
        return CoreErrorCodes::kError;

    out.bHasGlyf = FindTable(out, FmTag("glyf")) != nullptr;
    out.bHasCff = FindTable(out, FmTag("CFF ")) != nullptr || FindTable(out, FmTag("CFF2")) != nullptr;
    out.bHasOpenTypeLayout = FindTable(out, FmTag("GSUB")) || FindTable(out, FmTag("GPOS")) ||
                             FindTable(out, FmTag("GDEF"));
    // The "loca" table holds the position of each glyph within "glyf", so outlines cannot be found
    // without it.
    if (out.bHasGlyf && !FindTable(out, FmTag("loca")))
        return CoreErrorCodes::kError;
    // A face without outlines is accepted only if it has one of these bitmap tables.
    if (!out.bHasGlyf && !out.bHasCff && !FindTable(out, FmTag("EBDT")) && !FindTable(out, FmTag("CBDT")) &&
        !FindTable(out, FmTag("bdat")))
        return CoreErrorCodes::kError;

    // Optional tables: damage there leaves the face usable.
    if (TableView(file, out, FmTag("OS/2"), table) && !GSfntTables::ReadOS2(table, out))
        out.bDamagedOptionalTables = true;
    if (TableView(file, out, FmTag("post"), table) && !GSfntTables::ReadPost(table, out))
        out.bDamagedOptionalTables = true;
    if (TableView(file, out, FmTag("cmap"), table) && !GSfntTables::ReadCmap(table, out))
        out.bDamagedOptionalTables = true;
    if (TableView(file, out, FmTag("CFF "), table) && !GSfntTables::ReadCffTopDict(table, out))
        out.bDamagedOptionalTables = true;
    if (TableView(file, out, FmTag("kern"), table) && !GSfntTables::ReadKern(table, out))
        out.bDamagedOptionalTables = true;
    if (TableView(file, out, FmTag("GPOS"), table) && !GSfntTables::ReadGposPairs(table, out))
        out.bDamagedOptionalTables = true;
    // Gives the list its 224 entries, all zero, when no character map filled it, so it is not
    // empty after a successful read.
    if (out.vLatinGlyphs.empty())
        out.vLatinGlyphs.assign(0xE0, 0);
    return 0;
}

// Suits a single face. For several faces of one buffer, the overload taking sums avoids repeated
// work.
bool GSfntReader::TableChecksumsMatch(const TByte* pData, TUInt64 nSize, const SSfntFace& face)
{
    TTableSums sums;
    return TableChecksumsMatch(pData, nSize, face, sums);
}

bool GSfntReader::TableChecksumsMatch(const TByte* pData, TUInt64 nSize, const SSfntFace& face, TTableSums& sums)
{
    const GFontDataCursor file(pData, nSize);
    for (const SSfntTableRecord& t : face.vTables)
    {
        GFontDataCursor view;
        if (!file.Slice(t.nOffset, t.nLength, view))
            return false;
        TUInt32 nSum = SumOfTable(pData, t, sums);
        TUInt32 nAdjustment = 0;
        // The stored checksum of "head" is made with the adjustment field as zero. That field is
        // one aligned word at byte 8, so subtracting its value from the sum has the same effect as
        // clearing it. A "head" too short to hold it is compared as it is.
        if (t.nTag == FmTag("head") && view.U32(kHeadChecksumAdjustmentOffset, nAdjustment))
            nSum -= nAdjustment;
        if (nSum != t.nChecksum)
            return false;
    }
    return true;
}

TUInt32 GSfntReader::WriteFace(const TByte* pData, TUInt64 nSize, const SSfntFace& face, std::vector<TByte>& out)
{
    TTableSums sums;
    return WriteFace(pData, nSize, face, out, sums);
}

TUInt32 GSfntReader::WriteFace(const TByte* pData, TUInt64 nSize, const SSfntFace& face, std::vector<TByte>& out,
                               TTableSums& sums)
{
    // The output is cleared before the source is read, so pData must not point into out. After an
    // error it stays empty.
    out.clear();
    SFacePieces pieces;
    const TUInt32 err = WriteFacePieces(pData, nSize, face, pieces, sums);
    if (err != 0)
        return err;
    out.reserve(pieces.nTotal);
    for (const SFacePiece& piece : pieces.pieces)
    {
        const TByte* bytes = pieces.BytesOf(piece, pData);
        out.insert(out.end(), bytes, bytes + piece.nLength);
    }
    return 0;
}

// Must get the same pData that was given to WriteFacePieces. The result for directory and head
// pieces points into this object and lasts only as long as its vectors stay unchanged.
const TByte* GSfntReader::SFacePieces::BytesOf(const SFacePiece& piece, const TByte* pData) const
{
    // Padding is at most three bytes long, so these four zeros cover any such piece.
    static const TByte kZeros[4] = {0, 0, 0, 0};
    switch (piece.from)
    {
        case SFacePiece::kFromDirectory:
            return directory.data() + piece.nOffset;
        case SFacePiece::kFromHead:
            return head.data() + piece.nOffset;
        case SFacePiece::kFromSource:
            return pData + piece.nOffset;
        case SFacePiece::kFromZeros:
            break;
    }
    return kZeros;
}

// Plans the new font without copying table data, apart from "head", which has to be altered.
// Pieces are listed in file order and hold offsets rather than pointers, so they stay valid when
// the head buffer grows or the whole plan is moved.
TUInt32 GSfntReader::WriteFacePieces(const TByte* pData, TUInt64 nSize, const SSfntFace& face, SFacePieces& out,
                                     TTableSums& sums)
{
    out = SFacePieces();
    const GFontDataCursor file(pData, nSize);
    std::vector<SSfntTableRecord> tables = face.vTables;
    // Table records must be in ascending tag order, because readers may search the directory by
    // bisection. The table data follows in the same order.
    std::sort(tables.begin(), tables.end(),
              [](const SSfntTableRecord& a, const SSfntTableRecord& b) { return a.nTag < b.nTag; });
    const TUInt16 nNumTables = static_cast<TUInt16>(tables.size());
    TUInt16 nEntrySelector = 0;
    // Finds the largest power of two not above the table count. With 10 tables the selector ends
    // at 3, the search range is 8 * 16 = 128, and the range shift written below is 160 - 128 = 32.
    while ((2u << nEntrySelector) <= nNumTables)
        ++nEntrySelector;
    const TUInt16 nSearchRange = static_cast<TUInt16>((1u << nEntrySelector) * 16);

    auto put16 = [](std::vector<TByte>& bytes, TUInt64 at, TUInt32 v)
    {
        bytes[at] = static_cast<TByte>(v >> 8);
        bytes[at + 1] = static_cast<TByte>(v);
    };
    auto put32 = [](std::vector<TByte>& bytes, TUInt64 at, TUInt32 v)
    {
        for (int k = 0; k < 4; ++k)
            bytes[at + k] = static_cast<TByte>(v >> (24 - 8 * k));
    };

    const TUInt64 nDirectorySize = kTableDirectoryHeaderSize + static_cast<TUInt64>(nNumTables) * kTableRecordSize;
    TUInt64 nTotal = nDirectorySize;
    for (const SSfntTableRecord& t : tables)
    {
        if (!file.Has(t.nOffset, t.nLength))
            return CoreErrorCodes::kError;
        // Rounds up to whole words: a length of 10 takes 12 bytes, a length of 8 stays 8.
        nTotal += (static_cast<TUInt64>(t.nLength) + 3) & ~3ull;
    }
    // Directory records store offsets in 32 bits, so a larger font could not be described. The
    // check also makes the narrowing of nAt below lossless.
    if (nTotal > 0xFFFFFFFFull)
        return CoreErrorCodes::kError;
    std::vector<TByte>& directory = out.directory;
    directory.assign(nDirectorySize, 0);
    put32(directory, 0, face.nSfntVersion);
    put16(directory, 4, nNumTables);
    put16(directory, 6, nSearchRange);
    put16(directory, 8, nEntrySelector);
    put16(directory, 10, static_cast<TUInt32>(nNumTables) * 16 - nSearchRange);
    out.pieces.push_back({SFacePiece::kFromDirectory, 0, nDirectorySize});

    bool bHasHead = false;
    TUInt64 nHeadAt = 0;
    // The whole font's sum is the directory's plus each table's: every
    // table starts on a word and is padded with zeros.
    TUInt32 nTablesSum = 0;
    TUInt64 nAt = nDirectorySize;
    for (TUInt32 i = 0; i < nNumTables; ++i)
    {
        const SSfntTableRecord& t = tables[i];
        // A copied table sums as its source does; "head" is summed with
        // its checksum adjustment cleared.
        TUInt32 nTableSum = 0;
        // A "head" too short to hold the adjustment is copied from the source like other tables.
        if (t.nTag == FmTag("head") && t.nLength >= kHeadChecksumAdjustmentOffset + 4)
        {
            // A damaged face may hold "head" twice: the last one takes the
            // adjustment.
            nHeadAt = out.head.size();
            out.head.insert(out.head.end(), pData + t.nOffset, pData + t.nOffset + t.nLength);
            // The field has to be zero while both the table and the whole font are summed; the
            // final value goes in at the end.
            put32(out.head, nHeadAt + kHeadChecksumAdjustmentOffset, 0);
            bHasHead = true;
            nTableSum = CalcTableChecksum(out.head.data() + nHeadAt, t.nLength);
            out.pieces.push_back({SFacePiece::kFromHead, nHeadAt, t.nLength});
        }
        else
        {
            nTableSum = SumOfTable(pData, t, sums);
            out.pieces.push_back({SFacePiece::kFromSource, t.nOffset, t.nLength});
        }
        const TUInt64 nPadding = ((static_cast<TUInt64>(t.nLength) + 3) & ~3ull) - t.nLength;
        if (nPadding > 0)
            out.pieces.push_back({SFacePiece::kFromZeros, 0, nPadding});
        const TUInt64 nRecord = kTableDirectoryHeaderSize + static_cast<TUInt64>(i) * kTableRecordSize;
        put32(directory, nRecord, t.nTag);
        nTablesSum += nTableSum;
        put32(directory, nRecord + 4, nTableSum);
        // Positions are those in the new file and differ from t.nOffset, which still refers to the
        // source.
        put32(directory, nRecord + 8, static_cast<TUInt32>(nAt));
        put32(directory, nRecord + 12, t.nLength);
        nAt += t.nLength + nPadding;
    }
    // This must come last, since the directory sum is only right once every record is written. The
    // "head" checksum in the directory stays valid because it is defined with this field as zero.
    // The subtraction wraps modulo 2^32 as intended.
    if (bHasHead)
        put32(out.head, nHeadAt + kHeadChecksumAdjustmentOffset,
              kChecksumMagic - (CalcTableChecksum(directory.data(), nDirectorySize) + nTablesSum));
    out.nTotal = nTotal;
    return 0;
}
