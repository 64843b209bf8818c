/*
 * Picks the best readable text for each name a face carries and stores it as UTF-8. ReadName makes
 * one pass over the records, ranks each by platform, encoding and language, and keeps the leading
 * candidate per name id in a slot. Text is decoded by Utf16ToUtf8 or MacRomanToUtf8, both of which
 * strip characters XML cannot hold. The full names of the Mac and Windows platforms are also kept
 * separately, outside the ranking.
 */
#include <iconv.h>

#include "GSfntTables.h"
#include "GString.h"
#include "GStringUtils.h"

namespace
{
const TUInt16 kPlatformUnicode = 0;
const TUInt16 kPlatformMac = 1;
const TUInt16 kPlatformWindows = 3;
const TUInt16 kMacRoman = 0;
const TUInt16 kMacEnglish = 0;
const TUInt16 kWindowsSymbol = 0;
const TUInt16 kWindowsBmp = 1;
const TUInt16 kWindowsFull = 10;
const TUInt16 kWindowsEnglishUS = 0x0409;
const TUInt32 kNameRecordSize = 12;
// Longest name kept; longer entries are damage or padding.
const TUInt32 kMaxNameBytes = 4096;

// Ranks of candidates for one name: Windows US English first (fontconfig's
// choice, so our names match what the desktop shows), then other Windows
// English, Mac Roman English, Unicode, anything readable.
enum ERank
{
    // ReadName compares these values, so they must rise with preference, and kRankNone must stay
    // lowest for a first candidate to fill an empty slot.
    kRankNone = 0,
    kRankOther,
    kRankUnicode,
    kRankMacEnglish,
    kRankWindowsEnglish,
    kRankWindowsUS
};

}  // namespace

std::string GSfntTables::MacRomanToUtf8(const GFontDataCursor& bytes)
{
    std::string text(reinterpret_cast<const char*>(bytes.Data()), bytes.Size());
    bool bAscii = true;
    // The cast matters where char is signed: bytes from 0x80 up would be negative there and pass
    // as ASCII.
    for (char c : text)
        bAscii = bAscii && static_cast<unsigned char>(c) < 0x80;
    if (bAscii)
        return GStringUtils::RemoveNonXMLCharacters(text);
    iconv_t cd = ::iconv_open("UTF-8", "MACINTOSH");
    if (cd == reinterpret_cast<iconv_t>(-1))
        return std::string();
    // Three bytes per character is enough, as Mac Roman maps into the Basic Multilingual Plane.
    // Four input bytes "Caf" and 0x8E get 12 bytes, use 5, and the resize below trims the 7 left
    // over.
    std::string out(text.size() * 3, '\0');
    char* src = text.data();
    char* dst = out.data();
    size_t srcLeft = text.size(), dstLeft = out.size();
    const size_t rc = ::iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    ::iconv_close(cd);
    if (rc == static_cast<size_t>(-1))
        return std::string();
    out.resize(out.size() - dstLeft);
    return GStringUtils::RemoveNonXMLCharacters(out);
}

namespace
{
std::string Utf16ToUtf8(const GFontDataCursor& bytes)
{
    // An odd last byte is half a code unit and is dropped, so 7 bytes are converted as 6.
    std::vector<char> v(bytes.Data(), bytes.Data() + (bytes.Size() & ~1ull));
    return GStringUtils::RemoveNonXMLCharacters(GString::OSUtf16BigEndianToUtf8(v));
}

struct SCandidate
{
    int nRank = kRankNone;
    std::string text;
};
}  // namespace

bool GSfntTables::ReadName(const GFontDataCursor& table, SSfntFace& face)
{
    TUInt16 nCount = 0, nStorage = 0;
    if (!table.U16(2, nCount) || !table.U16(4, nStorage) || !table.Has(6, static_cast<TUInt64>(nCount) * kNameRecordSize))
        return false;
    GFontDataCursor storage;
    if (!table.Tail(nStorage, storage))
        return false;

    // Runs parallel to targets: the id at index k is stored through the pointer at index k, so
    // both lists must change together.
    const TUInt16 kIds[] = {1, 2, 4, 5, 6, 8, 16, 17};
    std::string* targets[] = {&face.strFamily,         &face.strSubfamily,      &face.strFullName,
                              &face.strVersion,        &face.strPostScriptName, &face.strManufacturer,
                              &face.strTypographicFamily, &face.strTypographicSubfamily};
    const int kNames = sizeof(kIds) / sizeof(kIds[0]);
    SCandidate best[kNames];

    for (TUInt32 i = 0; i < nCount; ++i)
    {
        const TUInt64 r = 6 + static_cast<TUInt64>(i) * kNameRecordSize;
        TUInt16 nPlatform = 0, nEncoding = 0, nLanguage = 0, nId = 0, nLength = 0, nOffset = 0;
        table.U16(r, nPlatform);
        table.U16(r + 2, nEncoding);
        table.U16(r + 4, nLanguage);
        table.U16(r + 6, nId);
        table.U16(r + 8, nLength);
        table.U16(r + 10, nOffset);
        GFontDataCursor bytes;
        if (nLength == 0 || nLength > kMaxNameBytes || !storage.Slice(nOffset, nLength, bytes))
            continue;  // one bad record spoils no other name

        int nSlot = -1;
        for (int k = 0; k < kNames; ++k)
            if (kIds[k] == nId)
                nSlot = k;
        const bool bMac = nPlatform == kPlatformMac && nEncoding == kMacRoman;
        const bool bWindows = nPlatform == kPlatformWindows &&
                              (nEncoding == kWindowsBmp || nEncoding == kWindowsFull || nEncoding == kWindowsSymbol);
        // The first non-empty Mac Roman English text stays; later records do not replace it.
        if (nId == 4 && bMac && nLanguage == kMacEnglish && face.strMacFullName.empty())
            face.strMacFullName = GSfntTables::MacRomanToUtf8(bytes);
        // Any Windows language fills an empty name, but a US English record also replaces one that
        // is already there.
        if (nId == 4 && bWindows && (face.strWindowsFullName.empty() || nLanguage == kWindowsEnglishUS))
            face.strWindowsFullName = Utf16ToUtf8(bytes);
        if (nSlot < 0)
            continue;

        int nRank = kRankOther;
        // The low byte of the language id is the primary language: 0x0809, British English, gives
        // 0x09 and ranks just below US English.
        if (bWindows && nLanguage == kWindowsEnglishUS)
            nRank = kRankWindowsUS;
        else if (bWindows && (nLanguage & 0xFF) == 0x09)
            nRank = kRankWindowsEnglish;
        else if (bMac && nLanguage == kMacEnglish)
            nRank = kRankMacEnglish;
        else if (nPlatform == kPlatformUnicode)
            nRank = kRankUnicode;
        // Between equal ranks the earlier record wins, and a record that cannot win is not
        // decoded.
        if (nRank <= best[nSlot].nRank)
            continue;
        std::string text = (nPlatform == kPlatformWindows || nPlatform == kPlatformUnicode)
                               ? Utf16ToUtf8(bytes)
                               : (bMac ? GSfntTables::MacRomanToUtf8(bytes) : std::string());
        // The slot keeps its rank when the text comes out empty, so an undecodable record does not
        // shut out a lower-ranked one that follows.
        if (text.empty())
            continue;
        best[nSlot].nRank = nRank;
        best[nSlot].text = text;
    }
    // Names with no usable record are set to empty strings; that is not an error.
    for (int k = 0; k < kNames; ++k)
        *targets[k] = best[k].text;
    return true;
}
