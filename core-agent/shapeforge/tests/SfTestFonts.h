#pragma once

// Font fixtures of the shapeforge tests: the DejaVu files of fonts-dejavu-core
// and files the tests make from them.

#include <fstream>
#include <iterator>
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
