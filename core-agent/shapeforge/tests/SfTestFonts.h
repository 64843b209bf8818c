#pragma once

// Font fixtures of the shapeforge tests: the DejaVu files of fonts-dejavu-core
// and files the tests make from them.

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "GTypes.h"

inline const std::string& SfDejaVuFolder()
{
    static const std::string kFolder = "/usr/share/fonts/truetype/dejavu/";
    return kFolder;
}

inline std::vector<TByte> SfReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<TByte>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void SfWriteFile(const std::string& path, const std::vector<TByte>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A TrueType collection of the given single-face files: each font copied
// whole after the header, its table offsets moved by where it now starts.
inline std::vector<TByte> SfMakeCollection(const std::vector<std::vector<TByte> >& fonts)
{
    auto put32 = [](std::vector<TByte>& v, size_t at, TUInt32 x) {
        for (int k = 0; k < 4; ++k)
            v[at + k] = static_cast<TByte>(x >> (24 - 8 * k));
    };
    auto get32 = [](const std::vector<TByte>& v, size_t at) {
        return (TUInt32(v[at]) << 24) | (TUInt32(v[at + 1]) << 16) | (TUInt32(v[at + 2]) << 8) | v[at + 3];
    };
    std::vector<TByte> out(12 + 4 * fonts.size(), 0);
    put32(out, 0, 0x74746366);  // "ttcf"
    put32(out, 4, 0x00010000);
    put32(out, 8, static_cast<TUInt32>(fonts.size()));
    for (size_t i = 0; i < fonts.size(); ++i)
    {
        while (out.size() % 4)
            out.push_back(0);
        const size_t base = out.size();
        put32(out, 12 + 4 * i, static_cast<TUInt32>(base));
        out.insert(out.end(), fonts[i].begin(), fonts[i].end());
        const TUInt32 nTables = (TUInt32(fonts[i][4]) << 8) | fonts[i][5];
        for (TUInt32 t = 0; t < nTables; ++t)
        {
            const size_t rec = base + 12 + 16 * t + 8;
            put32(out, rec, get32(out, rec) + static_cast<TUInt32>(base));
        }
    }
    return out;
}

// A single-face sfnt font whose name records of each name id given all hold
// its text: as UTF-16 on the Unicode and Windows platforms, as its characters
// below U+0080 on the Mac platform. The name table is written afresh at the
// end of the file, its directory entry and checksum set, so the font stays
// valid.
inline std::vector<TByte> SfWithNameTexts(const std::vector<TByte>& font,
                                          const std::map<TUInt16, std::u32string>& texts)
{
    auto get16 = [](const std::vector<TByte>& v, size_t at) { return TUInt16((v[at] << 8) | v[at + 1]); };
    auto get32 = [&](const std::vector<TByte>& v, size_t at) { return (TUInt32(get16(v, at)) << 16) | get16(v, at + 2); };
    auto put16 = [](std::vector<TByte>& v, size_t at, TUInt32 x) {
        v[at] = static_cast<TByte>(x >> 8);
        v[at + 1] = static_cast<TByte>(x);
    };
    auto put32 = [&](std::vector<TByte>& v, size_t at, TUInt32 x) {
        put16(v, at, x >> 16);
        put16(v, at + 2, x & 0xFFFF);
    };
    std::vector<TByte> out = font;
    size_t entry = 0;
    for (TUInt32 t = 0; t < get16(font, 4) && entry == 0; ++t)
        if (get32(font, 12 + 16 * t) == 0x6E616D65)  // "name"
            entry = 12 + 16 * t;
    if (entry == 0)
        return out;
    const size_t table = get32(font, entry + 8);
    const TUInt16 count = get16(font, table + 2);
    const size_t storage = table + get16(font, table + 4);

    std::vector<TByte> name(6 + 12 * size_t(count), 0), strings;
    put16(name, 2, count);
    put16(name, 4, static_cast<TUInt32>(name.size()));
    for (TUInt16 i = 0; i < count; ++i)
    {
        const size_t record = table + 6 + 12 * size_t(i);
        std::copy(font.begin() + record, font.begin() + record + 8, name.begin() + 6 + 12 * i);
        std::vector<TByte> bytes(font.begin() + storage + get16(font, record + 10),
                                 font.begin() + storage + get16(font, record + 10) + get16(font, record + 8));
        const auto text = texts.find(get16(font, record + 6));
        if (text != texts.end())
        {
            bytes.clear();
            const bool bMac = get16(font, record) == 1;
            for (const char32_t c : text->second)
            {
                if (bMac && c < 0x80)
                    bytes.push_back(static_cast<TByte>(c));
                else if (!bMac)
                    for (const char32_t unit : c < 0x10000 ? std::u32string(1, c)
                                                           : std::u32string{0xD800 + ((c - 0x10000) >> 10),
                                                                            0xDC00 + ((c - 0x10000) & 0x3FF)})
                    {
                        bytes.push_back(static_cast<TByte>(unit >> 8));
                        bytes.push_back(static_cast<TByte>(unit));
                    }
            }
        }
        put16(name, 6 + 12 * i + 8, static_cast<TUInt32>(bytes.size()));
        put16(name, 6 + 12 * i + 10, static_cast<TUInt32>(strings.size()));
        strings.insert(strings.end(), bytes.begin(), bytes.end());
    }
    name.insert(name.end(), strings.begin(), strings.end());
    while (out.size() % 4)
        out.push_back(0);
    const size_t at = out.size();
    out.insert(out.end(), name.begin(), name.end());
    std::vector<TByte> padded = name;
    while (padded.size() % 4)
        padded.push_back(0);
    TUInt32 sum = 0;
    for (size_t i = 0; i < padded.size(); i += 4)
        sum += get32(padded, i);
    put32(out, entry + 4, sum);
    put32(out, entry + 8, static_cast<TUInt32>(at));
    put32(out, entry + 12, static_cast<TUInt32>(name.size()));
    while (out.size() % 4)
        out.push_back(0);
    return out;
}

// DejaVu Sans under names that hold characters XML 1.0 cannot carry
// (U+0001, U+001B, U+FFFE, U+FFFF; the Mac records the controls only), and
// the names a reader keeps of them.
struct SSfOddNames
{
    static constexpr const char* kFamily = "OddSans";
    static constexpr const char* kFullName = "OddSans Book";
    static constexpr const char* kPostScriptName = "OddSans-Book";
    static constexpr const char* kVersion = "Version 2.37";
};

inline std::vector<TByte> SfMakeOddNamesFont()
{
    const std::u32string family = U"Odd" + std::u32string(1, 0x01) + U"Sans" + std::u32string(1, 0x1B);
    return SfWithNameTexts(SfReadFile(SfDejaVuFolder() + "DejaVuSans.ttf"),
                           {{1, family},
                            {16, family},
                            {4, U"Odd" + std::u32string(1, 0xFFFE) + U"Sans" + std::u32string(1, 0xFFFF) + U" Book"},
                            {5, U"Version 2.37" + std::u32string(1, 0xFFFF)},
                            {6, U"Odd" + std::u32string(1, 0x01) + U"Sans-Book"}});
}

// What fc-query reports for the first face of a file, in its format syntax.
inline std::string SfFcQuery(const std::string& path, const std::string& format)
{
    const std::string command = "fc-query -i 0 -f '" + format + "' '" + path + "' 2>/dev/null";
    FILE* pipe = ::popen(command.c_str(), "r");
    std::string out;
    if (!pipe)
        return out;
    char buffer[512];
    size_t n = 0;
    while ((n = ::fread(buffer, 1, sizeof(buffer), pipe)) > 0)
        out.append(buffer, n);
    ::pclose(pipe);
    return out;
}
