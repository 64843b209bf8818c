/*
 * Builds font files in memory for the tests, the same spec giving the same bytes each time.
 * SfMakeType1 fills the clear header from the spec, encrypts the glyph program, places it in the
 * private part and then encrypts that part as a whole, so the glyph bytes end up under two layers
 * with different keys. Header, private part and zeros trailer leave as length-prefixed PFB
 * segments. SfMakePfm does not look at a spec: the caller passes the font name the PFM is to
 * carry.
 */
#pragma once

// A small Type 1 program made by the tests: a clear-text header, the
// eexec-encrypted private part with two glyphs (.notdef and space, both
// hsbw/endchar), as PFB segments; and a Windows PFM file naming it.

#include <algorithm>
#include <string>
#include <vector>

#include "GTypes.h"

struct SSfType1Spec
{
    std::string fontName = "TestSans-Bold";
    std::string fullName = "Test Sans Bold";
    std::string familyName = "Test Sans";
    std::string version = "001.000";
    // The parentheses are written escaped.
    std::string notice = "Copyright (c) Test Foundry";
    std::string weight = "Bold";
    // Clear-text lines added to the font dictionary (an MM's blend keys).
    std::string extra;
};

// Each cipher byte feeds the next key, which the cast keeps to 16 bits. With r = 4330 a zero byte
// becomes 4330 >> 8 = 16, the next key is 48945, and a second zero byte becomes 191.
inline std::vector<TByte> SfEncrypt(const std::vector<TByte>& plain, TUInt16 r)
{
    std::vector<TByte> out;
    for (TByte p : plain)
    {
        const TByte c = static_cast<TByte>(p ^ (r >> 8));
        r = static_cast<TUInt16>((c + r) * 52845u + 22719u);
        out.push_back(c);
    }
    return out;
}

// Used for the notice, where "(c)" becomes "\(c\)". The spec's other strings go in as they are, so
// parentheses in them must balance.
inline std::string SfEscape(const std::string& text)
{
    std::string out;
    for (char c : text)
    {
        if (c == '(' || c == ')' || c == '\\')
            out.push_back('\\');
        out.push_back(c);
    }
    return out;
}

inline std::vector<TByte> SfMakeType1(const SSfType1Spec& spec)
{
    const std::string clear =
        "%!PS-AdobeFont-1.0: " + spec.fontName + " " + spec.version + "\n" +
        "12 dict begin\n/FontInfo 8 dict dup begin\n/version (" + spec.version + ") readonly def\n/Notice (" +
        SfEscape(spec.notice) + ") readonly def\n/FullName (" + spec.fullName + ") readonly def\n/FamilyName (" +
        spec.familyName + ") readonly def\n/Weight (" + spec.weight +
        ") readonly def\n/ItalicAngle 0 def\n/isFixedPitch false def\nend readonly def\n/FontName /" +
        spec.fontName + " def\n" + spec.extra +
        "/PaintType 0 def\n/FontType 1 def\n/FontMatrix [0.001 0 0 0.001 0 0] readonly def\n"
        "/Encoding StandardEncoding def\n/FontBBox {0 0 500 700} readonly def\ncurrentdict end\ncurrentfile eexec\n";
    // "0 500 hsbw endchar" after four lenIV bytes, charstring-encrypted.
    const std::vector<TByte> glyph = SfEncrypt({0, 0, 0, 0, 139, 248, 136, 13, 14}, 4330);
    std::string priv = "dup /Private 8 dict dup begin\n/RD{string currentfile exch readstring pop}executeonly def\n"
                       "/ND{noaccess def}executeonly def\n/NP{noaccess put}executeonly def\n/lenIV 4 def\n"
                       "/BlueValues [] def\n/MinFeature {16 16} def\n/password 5839 def\n"
                       "/CharStrings 2 dict dup begin\n";
    for (const char* name : {"/.notdef", "/space"})
    {
        // RD reads exactly the announced number of bytes after one space, so the count has to be
        // the encrypted size, 9 here, lenIV bytes included.
        priv += std::string(name) + " " + std::to_string(glyph.size()) + " RD ";
        priv.append(glyph.begin(), glyph.end());
        priv += " ND\n";
    }
    priv += "end\nend\nreadonly put\nnoaccess put\ndup /FontName get exch definefont pop\nmark currentfile closefile\n";
    // Four random bytes first (zeros here), then the private part.
    std::vector<TByte> plain(4 + priv.size(), 0);
    std::copy(priv.begin(), priv.end(), plain.begin() + 4);
    const std::vector<TByte> secret = SfEncrypt(plain, 55665);
    std::string trailer;
    for (int i = 0; i < 8; ++i)
        trailer += std::string(64, '0') + "\n";
    trailer += "cleartomark\n";

    std::vector<TByte> pfb;
    // The header is six bytes: marker, type and the length, low byte first. The 532-byte trailer
    // is announced as 20, 2, 0, 0.
    const auto segment = [&](TByte type, const std::vector<TByte>& bytes) {
        pfb.push_back(0x80);
        pfb.push_back(type);
        const TUInt32 n = static_cast<TUInt32>(bytes.size());
        for (int k = 0; k < 4; ++k)
            pfb.push_back(static_cast<TByte>(n >> (8 * k)));
        pfb.insert(pfb.end(), bytes.begin(), bytes.end());
    };
    segment(1, std::vector<TByte>(clear.begin(), clear.end()));
    segment(2, secret);
    segment(1, std::vector<TByte>(trailer.begin(), trailer.end()));
    // The end marker carries no length.
    pfb.push_back(0x80);
    pfb.push_back(0x03);
    return pfb;
}

// A PFM header whose driver info names the PostScript font.
inline std::vector<TByte> SfMakePfm(const std::string& postScriptName)
{
    // The extra byte stays zero and ends the name: "TestSans-Bold" gives 147 + 13 + 1 = 161 bytes.
    std::vector<TByte> pfm(147 + postScriptName.size() + 1, 0);
    pfm[1] = 0x01;
    for (size_t i = 0; i < postScriptName.size(); ++i)
        pfm[147 + i] = static_cast<TByte>(postScriptName[i]);
    const TUInt32 size = static_cast<TUInt32>(pfm.size());
    for (int k = 0; k < 4; ++k)
    {
        // Both numbers are stored low byte first: the file's size at 2, and at 139 the offset
        // where the name starts.
        pfm[2 + k] = static_cast<TByte>(size >> (8 * k));
        pfm[139 + k] = static_cast<TByte>(147u >> (8 * k));
    }
    return pfm;
}
