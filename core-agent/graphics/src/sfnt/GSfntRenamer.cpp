/*
 * Gives a single-face font a new family and PostScript name by rebuilding its "name" table. The
 * old table is parsed into records, the texts of the family, full, unique and PostScript names are
 * replaced, and the records are serialised again. The new table is appended to a copy of the font,
 * the face's table record is pointed at it, and the face is written out from there. Collections
 * are refused.
 */
#include "GSfntRenamer.h"

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GDurableFile.h"
#include "GFile.h"
#include "GFileSystemSpec.h"
#include "GSfntFont.h"

namespace
{
const char* const kLogId = "Graphics";
const GLogger::LoggingLevel kErr = GLogger::kLoggingLevel_Error;

constexpr TUInt32 kNameTag = 0x6E616D65;  // 'name'
constexpr TUInt16 kLangTagLanguageBase = 0x8000;

TUInt16 ReadU16(const TByte* p)
{
    return static_cast<TUInt16>((p[0] << 8) | p[1]);
}

void PutU16(std::vector<TByte>& out, TUInt16 value)
{
    out.push_back(static_cast<TByte>(value >> 8));
    out.push_back(static_cast<TByte>(value & 0xFF));
}

// One entry of the table. The text is kept as raw bytes in the record's own encoding, so entries
// that are not renamed are copied through without conversion.
struct SNameRecord
{
    TUInt16 platform, encoding, language, nameID;
    std::vector<TByte> text;
};

// The text of a new name in the record's encoding: UTF-16BE for Unicode and
// Windows, one byte per character elsewhere (names we write are ASCII; any
// other byte becomes '?').
std::vector<TByte> Encode(const std::string& text, TUInt16 platform)
{
    // "Ab" becomes 00 41 00 62 for platform 3 and 41 62 for platform 1. The loop goes by bytes, so
    // a character of two UTF-8 bytes turns into two question marks.
    std::vector<TByte> out;
    for (unsigned char c : text)
    {
        const TByte ascii = c < 0x80 ? c : '?';
        if (platform == 0 || platform == 3)
            out.push_back(0);
        out.push_back(ascii);
    }
    return out;
}

// Parses a "name" table; every offset is checked against the table.
TUInt32 ParseNames(const TByte* table, TUInt32 length, std::vector<SNameRecord>& records)
{
    CHK_COND(kErr, kLogId, length < 6, CoreErrorCodes::kError);
    const TUInt16 count = ReadU16(table + 2);
    const TUInt32 stringOffset = ReadU16(table + 4);
    // The sum cannot wrap: the largest count, 65535, gives 786426. Once this holds, the loop below
    // can read each 12-byte record without further checks.
    CHK_COND(kErr, kLogId, 6u + 12u * count > length || stringOffset > length, CoreErrorCodes::kError);
    for (TUInt32 i = 0; i < count; ++i)
    {
        const TByte* r = table + 6 + 12 * i;
        SNameRecord record{ReadU16(r), ReadU16(r + 2), ReadU16(r + 4), ReadU16(r + 6), {}};
        // Both are 16-bit values relative to the string area, so the sum tested next stays below
        // 200000 and cannot overflow either.
        const TUInt32 size = ReadU16(r + 8), offset = ReadU16(r + 10);
        CHK_COND(kErr, kLogId, stringOffset + offset + size > length, CoreErrorCodes::kError);
        // Language-tag records point into a list we do not copy.
        if (record.language >= kLangTagLanguageBase)
            continue;
        record.text.assign(table + stringOffset + offset, table + stringOffset + offset + size);
        records.push_back(record);
    }
    return CoreErrorCodes::kSuccess;
}

// Writes a format 0 table: a 6-byte header, 12 bytes per record, then the strings. With two
// records the strings start at 6 + 24 = 30. Format 0 has no language-tag list, which fits because
// ParseNames drops the records that would need one.
TUInt32 BuildNames(const std::vector<SNameRecord>& records, std::vector<TByte>& table)
{
    table.clear();
    std::vector<TByte> strings;
    PutU16(table, 0);
    PutU16(table, static_cast<TUInt16>(records.size()));
    PutU16(table, static_cast<TUInt16>(6 + 12 * records.size()));
    for (const SNameRecord& record : records)
    {
        // Lengths and offsets are stored in 16 bits. Holding the whole string area to 0xFFFF bytes
        // keeps both from being cut off. Equal texts are not shared, so each record adds its full
        // length.
        CHK_COND(kErr, kLogId, strings.size() + record.text.size() > 0xFFFF, CoreErrorCodes::kError);
        PutU16(table, record.platform);
        PutU16(table, record.encoding);
        PutU16(table, record.language);
        PutU16(table, record.nameID);
        PutU16(table, static_cast<TUInt16>(record.text.size()));
        PutU16(table, static_cast<TUInt16>(strings.size()));
        strings.insert(strings.end(), record.text.begin(), record.text.end());
    }
    table.insert(table.end(), strings.begin(), strings.end());
    return CoreErrorCodes::kSuccess;
}
}  // namespace

TUInt32 GSfntRenamer::RenameFamily(const std::vector<TByte>& fontBytes, const std::string& newFamily,
                                   const std::string& newPostScriptName, std::vector<TByte>& renamedBytes)
{
    renamedBytes.clear();
    CHK_COND(kErr, kLogId, newFamily.empty() || newPostScriptName.empty(), CoreErrorCodes::kInvalidParam);
    std::vector<TUInt32> offsets;
    bool isCollection = false;
    CHK_ERR(kErr, kLogId, GSfntReader::GetFaceOffsets(fontBytes.data(), fontBytes.size(), offsets, isCollection));
    CHK_COND(kErr, kLogId, isCollection || offsets.size() != 1, CoreErrorCodes::kNotSupported);
    SSfntFace face;
    CHK_ERR(kErr, kLogId, GSfntReader::ReadFace(fontBytes.data(), fontBytes.size(), offsets[0], face));

    // Points into face.vTables, so changing the offset and length through it later changes what
    // WriteFace is given. The vector must not grow or shrink in between.
    SSfntTableRecord* nameRecord = nullptr;
    for (SSfntTableRecord& table : face.vTables)
        if (table.nTag == kNameTag)
            nameRecord = &table;
    CHK_NULL(kErr, kLogId, nameRecord, CoreErrorCodes::kError);
    std::vector<SNameRecord> records;
    CHK_ERR(kErr, kLogId, ParseNames(fontBytes.data() + nameRecord->nOffset, nameRecord->nLength, records));

    const std::string style = face.strSubfamily;
    // Family "Foo" with style "Bold" gives "Foo Bold"; with "Regular" or no style it stays "Foo".
    const std::string fullName = style.empty() || style == "Regular" ? newFamily : newFamily + " " + style;
    for (SNameRecord& record : records)
    {
        // Encode knows the text layout of platforms 0, 1 and 3; records of others keep their old
        // text.
        if (record.platform != 0 && record.platform != 1 && record.platform != 3)
            continue;
        // IDs 1 and 16 are the family names, 4 the full name, 3 the unique identifier and 6 the
        // PostScript name. Style names such as 2 and 17 fall to the default and stay.
        switch (record.nameID)
        {
            case 1:
            case 16:
                record.text = Encode(newFamily, record.platform);
                break;
            case 4:
                record.text = Encode(fullName, record.platform);
                break;
            case 3:
            case 6:
                record.text = Encode(newPostScriptName, record.platform);
                break;
            default:
                break;
        }
    }
    std::vector<TByte> newTable;
    CHK_ERR(kErr, kLogId, BuildNames(records, newTable));

    // The new table goes after the old bytes; the writer lays every table
    // out afresh and recomputes the checksums.
    std::vector<TByte> staged(fontBytes);
    // Rounds up to a multiple of four, the alignment of sfnt tables: 1001 bytes become 1004, and
    // 1004 stay 1004.
    staged.resize((staged.size() + 3) & ~static_cast<size_t>(3), 0);
    // The record's offset and length are 32-bit, so the sum must fit before the casts below.
    CHK_COND(kErr, kLogId, staged.size() + newTable.size() > 0xFFFFFFFFu, CoreErrorCodes::kError);
    nameRecord->nOffset = static_cast<TUInt32>(staged.size());
    nameRecord->nLength = static_cast<TUInt32>(newTable.size());
    staged.insert(staged.end(), newTable.begin(), newTable.end());
    CHK_ERR(kErr, kLogId, GSfntReader::WriteFace(staged.data(), staged.size(), face, renamedBytes));
    return CoreErrorCodes::kSuccess;
}

// The target is not touched until reading and renaming have both succeeded.
TUInt32 GSfntRenamer::WriteRenamedCopy(const std::string& sourcePath, const std::string& newFamily,
                                       const std::string& newPostScriptName, const std::string& targetPath)
{
    std::vector<TByte> source;
    CHK_ERR(kErr, kLogId, GFile::Read(GFileSystemSpec(sourcePath), source));
    std::vector<TByte> renamed;
    CHK_ERR(kErr, kLogId, RenameFamily(source, newFamily, newPostScriptName, renamed));
    CHK_ERR(kErr, kLogId, GDurableFile::WriteFile(GFileSystemSpec(targetPath), renamed));
    return CoreErrorCodes::kSuccess;
}
