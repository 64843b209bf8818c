/*
 * Reads names and a few traits of a Type 1 font from its clear text, and the PostScript name from
 * a PFM metrics file. ReadFace checks the first bytes, ClearText copies the readable part up to
 * "eexec" into one string, and Value then searches that string once for each key. A missing font
 * name fails the read, while the other entries are optional. Unrecognised input gives
 * kNotSupported, recognised but unusable input gives kError, and success gives 0.
 * ReadPfmPostScriptName stands apart and shares only LittleU32.
 */
#include "GType1Font.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "CoreErrorCodes.h"
#include "GStringUtils.h"

namespace
{
bool StartsWith(const TByte* p, TUInt64 n, const char* prefix)
{
    const size_t len = std::strlen(prefix);
    return n >= len && std::memcmp(p, prefix, len) == 0;
}

// Built byte by byte, so host byte order and alignment do not matter: 00 01 00 00 gives 256. The
// caller makes sure four bytes are there.
TUInt32 LittleU32(const TByte* p)
{
    return static_cast<TUInt32>(p[0]) | (static_cast<TUInt32>(p[1]) << 8) | (static_cast<TUInt32>(p[2]) << 16) |
           (static_cast<TUInt32>(p[3]) << 24);
}

// The clear text of the program: a PFB's first (text) segment, or a PFA up
// to "eexec"; capped.
bool ClearText(const TByte* p, TUInt64 n, std::string& text, bool& pfb)
{
    pfb = n >= 6 && p[0] == 0x80 && p[1] == 0x01;
    TUInt64 start = 0, length = n;
    if (pfb)
    {
        start = 6;
        length = LittleU32(p + 2);
        // Compared with n - 6, which cannot wrap because pfb implies n >= 6. A 100-byte file can
        // hold at most 94 bytes of segment.
        if (length > n - 6)
            return false;
    }
    length = std::min<TUInt64>(length, GType1Reader::kMaxClearTextBytes);
    text.assign(reinterpret_cast<const char*>(p + start), static_cast<size_t>(length));
    const size_t eexec = text.find("eexec");
    // Cutting here keeps the encrypted bytes out of the key searches. Without "eexec" the whole
    // capped text stays.
    if (eexec != std::string::npos)
        text.resize(eexec);
    return true;
}

// The value after "/key": a (string) with its escapes, a /name, or a bare token.
bool Value(const std::string& text, const char* key, std::string& value)
{
    const std::string needle = std::string("/") + key;
    size_t at = 0;
    for (;;)
    {
        at = text.find(needle, at);
        if (at == std::string::npos)
            return false;
        const size_t end = at + needle.size();
        // The whole key, not the start of a longer one.
        if (end < text.size() && (std::isalnum(static_cast<unsigned char>(text[end])) || text[end] == '_'))
        {
            // "/WeightVector" is no match for "Weight": the search goes on after the rejected
            // match, so it moves forward on each turn.
            at = end;
            continue;
        }
        at = end;
        break;
    }
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at])))
        ++at;
    if (at >= text.size())
        return false;
    value.clear();
    if (text[at] == '(')
    {
        // The depth counts the opening parenthesis already passed, so balanced inner ones stay in
        // the value: "(a (b) c)" gives "a (b) c".
        int depth = 1;
        for (size_t i = at + 1; i < text.size() && value.size() < 4096; ++i)
        {
            const char c = text[i];
            if (c == '\\' && i + 1 < text.size())
            {
                // The byte after a backslash is taken as it stands, so an escaped parenthesis does
                // not change the depth.
                value.push_back(text[++i]);
                continue;
            }
            if (c == '(')
                ++depth;
            else if (c == ')' && --depth == 0)
                return true;
            value.push_back(c);
        }
        return false;
    }
    // The slash of a name is dropped, so "/TestSans-Bold def" gives "TestSans-Bold". A key
    // followed by an array or procedure gives an empty value and so false.
    if (text[at] == '/')
        ++at;
    while (at < text.size() && value.size() < 256 && !std::isspace(static_cast<unsigned char>(text[at])) &&
           text[at] != '/' && text[at] != '(' && text[at] != '[' && text[at] != '{')
        value.push_back(text[at++]);
    return !value.empty();
}
}  // namespace

TUInt32 GType1Reader::ReadFace(const TByte* pData, TUInt64 nSize, SType1Face& out)
{
    if (pData == nullptr || nSize < 16)
        return CoreErrorCodes::kNotSupported;
    const bool segmented = pData[0] == 0x80 && pData[1] == 0x01;
    if (!segmented && !StartsWith(pData, nSize, "%!PS-AdobeFont") && !StartsWith(pData, nSize, "%!FontType1") &&
        !StartsWith(pData, nSize, "%!PS-Adobe-3.0 Resource-CIDFont"))
        return CoreErrorCodes::kNotSupported;
    std::string text;
    if (!ClearText(pData, nSize, text, out.bPfb))
        return CoreErrorCodes::kError;

    // The CID marks are looked for first and win over the multiple master ones. With neither,
    // eKind stays as it came in, so out should be a fresh face.
    if (text.find("/CIDFontName") != std::string::npos || text.find("Resource-CIDFont") != std::string::npos)
        out.eKind = SType1Face::kKind_Cid;
    else if (text.find("/BlendDesignPositions") != std::string::npos ||
             text.find("/BlendAxisTypes") != std::string::npos)
        out.eKind = SType1Face::kKind_MultipleMaster;
    if (!Value(text, out.eKind == SType1Face::kKind_Cid ? "CIDFontName" : "FontName", out.strFontName))
        return CoreErrorCodes::kError;
    (void)Value(text, "FullName", out.strFullName);
    (void)Value(text, "FamilyName", out.strFamilyName);
    (void)Value(text, "version", out.strVersion);
    (void)Value(text, "Notice", out.strNotice);
    (void)Value(text, "Weight", out.strWeight);
    // Names without what XML cannot carry, as the sfnt names (GSfntTables).
    for (std::string* name : {&out.strFontName, &out.strFullName, &out.strFamilyName, &out.strVersion,
                              &out.strNotice, &out.strWeight})
        *name = GStringUtils::RemoveNonXMLCharacters(*name);
    // Checked again because the filter above may have removed all characters of the name.
    if (out.strFontName.empty())
        return CoreErrorCodes::kError;
    std::string word;
    if (Value(text, "ItalicAngle", word))
        out.dItalicAngle = std::strtod(word.c_str(), nullptr);
    if (Value(text, "isFixedPitch", word))
        out.bFixedPitch = word == "true";
    // The order matters: a font with only a FontName gets it as full name first, and then as
    // family name.
    if (out.strFullName.empty())
        out.strFullName = out.strFontName;
    if (out.strFamilyName.empty())
        out.strFamilyName = out.strFullName;
    return 0;
}

TUInt32 GType1Reader::ReadPfmPostScriptName(const TByte* pData, TUInt64 nSize, std::string& postScriptName)
{
    // dfVersion 1.0 and a dfSize that is the file's, then the extension's
    // dfDriverInfo at byte 139.
    constexpr TUInt64 kHeader = 147;
    if (pData == nullptr || nSize < kHeader || pData[0] != 0x00 || pData[1] != 0x01 || LittleU32(pData + 2) != nSize)
        return CoreErrorCodes::kNotSupported;
    const TUInt32 driverInfo = LittleU32(pData + 139);
    // The offset counts from the start of the file and must point inside it.
    if (driverInfo >= nSize)
        return CoreErrorCodes::kError;
    std::string name;
    for (TUInt64 i = driverInfo; i < nSize && pData[i] != 0 && name.size() < 128; ++i)
        name.push_back(static_cast<char>(pData[i]));
    if (name.empty())
        return CoreErrorCodes::kError;
    // Set only on success; the refusals above leave the caller's string as it was.
    postScriptName = name;
    return 0;
}
