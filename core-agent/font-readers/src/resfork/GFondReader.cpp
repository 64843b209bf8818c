/*
 * Turns the bytes of a FOND resource into a family record, then derives names from that record.
 * ReadFamily must come first: it fills the bitmap associations and, when the family has one, the
 * style table that GetPostScriptName depends on. GetPostScriptName picks one of 48 indexes by
 * style and joins the base name with the suffixes it lists. PrinterFileName needs only the
 * finished name and shortens it to the file name of the outline font. Nothing is kept between
 * calls.
 */
#include "GFondReader.h"

#include <cctype>

#include "CoreErrorCodes.h"
#include "GFontDataCursor.h"
#include "GStringUtils.h"

namespace
{
constexpr TUInt64 kFamilyRecordBytes = 52;
constexpr TUInt64 kStyleOffsetAt = 24;
constexpr TUInt64 kAssociationEntryBytes = 6;
// fontClass, glyph-encoding offset, reserved, then the 48 indexes.
constexpr TUInt64 kStyleIndexesAt = 10;
constexpr TUInt64 kStyleIndexCount = 48;

// The entry of the 48 that a QuickDraw style uses: underline makes no font
// of its own, and condensed and extended exclude each other.
size_t StyleIndex(TUInt16 style)
{
    // The two lowest bits keep their values and the others close up over the underline bit, so
    // 0x21 gives 1 + 16 = 17. The highest result is 15 + 32 = 47, which stays inside the 48
    // indexes. Condensed wins if both width bits are set.
    size_t index = (style & 0x01) | (style & 0x02);
    if (style & 0x08)
        index |= 0x04;  // outline
    if (style & 0x10)
        index |= 0x08;  // shadow
    if (style & 0x20)
        index += 16;    // condensed
    else if (style & 0x40)
        index += 32;    // extended
    return index;
}
}  // namespace

TUInt32 GFondReader::ReadFamily(const TByte* pData, TUInt64 nSize, SFondFamily& out)
{
    out = SFondFamily();
    const GFontDataCursor fond(pData, nSize);
    TUInt16 countLessOne = 0;
    if (!fond.Has(0, kFamilyRecordBytes + 2) || !fond.S16(2, out.nFamilyID) ||
        !fond.U16(kFamilyRecordBytes, countLessOne))
        return CoreErrorCodes::kError;
    // The count is stored less one; -1 is an empty table.
    const TUInt64 count = countLessOne == 0xFFFF ? 0 : TUInt64(countLessOne) + 1;
    // The whole list must be present even though at most kMaxFonts entries are kept. This check is
    // why the reads in the loop can ignore their results.
    if (!fond.Has(kFamilyRecordBytes + 2, count * kAssociationEntryBytes))
        return CoreErrorCodes::kError;
    for (TUInt64 i = 0; i < count && i < kMaxFonts; ++i)
    {
        const TUInt64 at = kFamilyRecordBytes + 2 + i * kAssociationEntryBytes;
        SFondFamily::SFont font;
        (void)fond.U16(at, font.nPointSize);
        (void)fond.U16(at + 2, font.nStyle);
        (void)fond.S16(at + 4, font.nResourceID);
        out.vFonts.push_back(font);
    }

    TUInt32 styleOffset = 0;
    (void)fond.U32(kStyleOffsetAt, styleOffset);
    if (styleOffset == 0)
        return 0;  // bitmaps only
    GFontDataCursor table;
    TUInt16 stringCount = 0;
    // A count of zero is refused here because the first string is the base name, taken with
    // front() below.
    if (!fond.Tail(styleOffset, table) || !table.Has(kStyleIndexesAt, kStyleIndexCount) ||
        !table.U16(kStyleIndexesAt + kStyleIndexCount, stringCount) || stringCount == 0 || stringCount > kMaxStrings)
        return CoreErrorCodes::kError;
    out.vStyleIndexes.assign(table.Data() + kStyleIndexesAt, table.Data() + kStyleIndexesAt + kStyleIndexCount);
    TUInt64 at = kStyleIndexesAt + kStyleIndexCount + 2;
    // Each string is a length byte and its text, packed without padding. A length of 5 at offset
    // 60 puts the text at 61 to 65 and the next length at 66.
    for (TUInt32 i = 0; i < stringCount; ++i)
    {
        TUInt8 length = 0;
        if (!table.U8(at, length) || !table.Has(at + 1, length))
            return CoreErrorCodes::kError;
        out.vStrings.emplace_back(reinterpret_cast<const char*>(table.Data() + at + 1), length);
        at += 1 + TUInt64(length);
    }
    out.strBaseName = out.vStrings.front();
    if (out.strBaseName.empty())
        return CoreErrorCodes::kError;
    out.bHasStyleTable = true;
    return 0;
}

TUInt32 GFondReader::GetPostScriptName(const SFondFamily& family, TUInt16 nStyle, std::string& postScriptName)
{
    if (!family.bHasStyleTable || family.vStyleIndexes.size() != kStyleIndexCount)
        return CoreErrorCodes::kNotFound;
    std::string name = family.strBaseName;
    // Index 1 (or none) is the base name alone; a higher one names the
    // string that lists the style's suffixes, each a 1-based string index.
    const size_t index = family.vStyleIndexes[StyleIndex(nStyle)];
    // With strings "Foo", bytes 3 and 4, "-", "Bold", an index of 2 selects the second string,
    // whose bytes append the third and fourth: "Foo-Bold".
    if (index > 1)
    {
        if (index > family.vStrings.size())
            return CoreErrorCodes::kError;
        for (const char c : family.vStrings[index - 1])
        {
            const size_t suffix = static_cast<TByte>(c);
            if (suffix == 0 || suffix > family.vStrings.size())
                return CoreErrorCodes::kError;
            name += family.vStrings[suffix - 1];
        }
    }
    // Without what XML cannot carry, as every name read from a font (GSfntTables).
    name = GStringUtils::RemoveNonXMLCharacters(name);
    if (name.empty() || name.size() > kMaxPostScriptName)
        return CoreErrorCodes::kError;
    postScriptName = name;
    return 0;
}

std::string GFondReader::PrinterFileName(const std::string& postScriptName)
{
    // The first word keeps five characters and each later one three, so "Helvetica-BoldOblique"
    // becomes "HelveBolObl".
    std::string out;
    size_t wordLength = 0, limit = 5;
    bool afterHyphen = false, first = true;
    for (const char c : postScriptName)
    {
        const unsigned char u = static_cast<unsigned char>(c);
        if (c == '-')
        {
            afterHyphen = true;
            continue;
        }
        if (!std::isalnum(u) && c != '_')
            continue;
        // A capital or the character after a hyphen opens a new word. The very first character is
        // exempt, or the first word would be cut to three.
        if ((std::isupper(u) || afterHyphen) && !first)
        {
            wordLength = 0;
            limit = 3;
        }
        afterHyphen = false;
        first = false;
        if (wordLength < limit)
            out.push_back(c);
        ++wordLength;
    }
    return out;
}
