#pragma once

// Classic Mac font files made by the tests: resource forks of any typed
// resources, font-family ('FOND') resources of bitmap families, and the
// 'POST' pieces of a printer file cut from a PFB program.

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "GAppleDoubleStore.h"
#include "GTypes.h"
#include "SfTestFonts.h"

struct SSfResource
{
    std::string type;  // four characters
    TSInt16 id = 0;
    std::vector<TByte> data;
    std::string name;  // none when empty
};

inline void SfPutBig(std::vector<TByte>& v, size_t at, TUInt32 x, int bytes)
{
    for (int k = 0; k < bytes; ++k)
        v[at + k] = static_cast<TByte>(x >> (8 * (bytes - 1 - k)));
}

// A resource fork holding the resources, grouped by type in first-seen order.
inline std::vector<TByte> SfMakeResourceFork(const std::vector<SSfResource>& resources)
{
    std::vector<std::string> types;
    std::map<std::string, std::vector<size_t>> byType;
    for (size_t i = 0; i < resources.size(); ++i)
    {
        if (byType.find(resources[i].type) == byType.end())
            types.push_back(resources[i].type);
        byType[resources[i].type].push_back(i);
    }
    std::vector<TByte> data, names;
    std::vector<TUInt32> offsets, nameOffsets;
    for (const SSfResource& r : resources)
    {
        offsets.push_back(static_cast<TUInt32>(data.size()));
        std::vector<TByte> length(4);
        SfPutBig(length, 0, static_cast<TUInt32>(r.data.size()), 4);
        data.insert(data.end(), length.begin(), length.end());
        data.insert(data.end(), r.data.begin(), r.data.end());
        nameOffsets.push_back(r.name.empty() ? 0xFFFF : static_cast<TUInt32>(names.size()));
        if (!r.name.empty())
        {
            names.push_back(static_cast<TByte>(r.name.size()));
            names.insert(names.end(), r.name.begin(), r.name.end());
        }
    }
    const size_t typeList = 28, refList = typeList + 2 + 8 * types.size();
    std::vector<TByte> map(refList + 12 * resources.size(), 0);
    SfPutBig(map, 24, static_cast<TUInt32>(typeList), 2);
    SfPutBig(map, 26, static_cast<TUInt32>(map.size()), 2);
    SfPutBig(map, typeList, static_cast<TUInt32>(types.size() - 1), 2);
    size_t ref = refList;
    for (size_t t = 0; t < types.size(); ++t)
    {
        const size_t entry = typeList + 2 + 8 * t;
        const std::string& type = types[t];
        for (int k = 0; k < 4; ++k)
            map[entry + k] = static_cast<TByte>(type[k]);
        SfPutBig(map, entry + 4, static_cast<TUInt32>(byType[type].size() - 1), 2);
        SfPutBig(map, entry + 6, static_cast<TUInt32>(ref - typeList), 2);
        for (const size_t i : byType[type])
        {
            SfPutBig(map, ref, static_cast<TUInt16>(resources[i].id), 2);
            SfPutBig(map, ref + 2, nameOffsets[i], 2);
            SfPutBig(map, ref + 4, offsets[i], 4);  // attributes 0, then 24-bit offset
            ref += 12;
        }
    }
    map.insert(map.end(), names.begin(), names.end());
    std::vector<TByte> fork(256, 0);
    SfPutBig(fork, 0, 256, 4);
    SfPutBig(fork, 4, static_cast<TUInt32>(256 + data.size()), 4);
    SfPutBig(fork, 8, static_cast<TUInt32>(data.size()), 4);
    SfPutBig(fork, 12, static_cast<TUInt32>(map.size()), 4);
    std::copy(fork.begin(), fork.begin() + 16, map.begin());
    fork.insert(fork.end(), data.begin(), data.end());
    fork.insert(fork.end(), map.begin(), map.end());
    return fork;
}

// One style of a bitmap family: its QuickDraw style, its bitmap's resource
// id and the suffixes of its PostScript name ("-", "Bold").
struct SSfFondStyle
{
    TUInt16 style = 0;
    TSInt16 bitmapID = 0;
    std::vector<std::string> suffixes;
};

// The index of a QuickDraw style among the style table's 48.
inline size_t SfStyleIndex(TUInt16 style)
{
    return (style & 3) | ((style & 8) ? 4 : 0) | ((style & 16) ? 8 : 0) |
           ((style & 32) ? 16 : (style & 64) ? 32 : 0);
}

// A 'FOND' of 12-point bitmaps in the styles; without a base name, no
// style-mapping table (bitmaps only).
inline std::vector<TByte> SfMakeFond(TSInt16 familyID, const std::string& baseName,
                                     const std::vector<SSfFondStyle>& styles)
{
    std::vector<TByte> fond(52 + 2 + 6 * styles.size(), 0);
    SfPutBig(fond, 2, static_cast<TUInt16>(familyID), 2);
    SfPutBig(fond, 52, static_cast<TUInt32>(styles.size() - 1), 2);
    for (size_t i = 0; i < styles.size(); ++i)
    {
        SfPutBig(fond, 54 + 6 * i, 12, 2);
        SfPutBig(fond, 56 + 6 * i, styles[i].style, 2);
        SfPutBig(fond, 58 + 6 * i, static_cast<TUInt16>(styles[i].bitmapID), 2);
    }
    if (baseName.empty())
        return fond;
    // Strings: the base name, every suffix once, then each style's list of
    // suffix indexes.
    std::vector<std::string> strings = {baseName};
    const auto indexOf = [&strings](const std::string& s) {
        const auto it = std::find(strings.begin() + 1, strings.end(), s);
        if (it != strings.end())
            return static_cast<size_t>(it - strings.begin()) + 1;
        strings.push_back(s);
        return strings.size();
    };
    std::vector<TByte> indexes(48, 0);
    std::vector<std::string> lists;
    for (const SSfFondStyle& s : styles)
    {
        std::string list;
        for (const std::string& suffix : s.suffixes)
            list.push_back(static_cast<char>(indexOf(suffix)));
        lists.push_back(list);
    }
    for (size_t i = 0; i < styles.size(); ++i)
    {
        if (lists[i].empty())
            indexes[SfStyleIndex(styles[i].style)] = 1;
        else
        {
            strings.push_back(lists[i]);
            indexes[SfStyleIndex(styles[i].style)] = static_cast<TByte>(strings.size());
        }
    }
    SfPutBig(fond, 24, static_cast<TUInt32>(fond.size()), 4);
    std::vector<TByte> table(58 + 2, 0);
    std::copy(indexes.begin(), indexes.end(), table.begin() + 10);
    SfPutBig(table, 58, static_cast<TUInt32>(strings.size()), 2);
    for (const std::string& s : strings)
    {
        table.push_back(static_cast<TByte>(s.size()));
        table.insert(table.end(), s.begin(), s.end());
    }
    fond.insert(fond.end(), table.begin(), table.end());
    return fond;
}

// A suitcase fork of one bitmap family: its 'FOND' (named family) and an
// 'NFNT' per style.
inline std::vector<TByte> SfMakeBitmapSuitcase(const std::string& family, const std::string& baseName,
                                               const std::vector<SSfFondStyle>& styles)
{
    std::vector<SSfResource> resources = {{"FOND", 256, SfMakeFond(256, baseName, styles), family}};
    for (const SSfFondStyle& s : styles)
        resources.push_back({"NFNT", s.bitmapID, std::vector<TByte>(26, 0), ""});
    return SfMakeResourceFork(resources);
}

// The 'POST' pieces (ids from 501) of a PFB program, each at most pieceSize
// bytes of one segment, then the end piece.
inline std::vector<SSfResource> SfMakePostPieces(const std::vector<TByte>& pfb, size_t pieceSize)
{
    std::vector<SSfResource> pieces;
    TSInt16 id = 501;
    pieces.push_back({"POST", id++, {0, 0, '%', ' ', 'm', 'a', 'd', 'e'}, ""});  // a comment
    size_t at = 0;
    while (at + 6 <= pfb.size() && pfb[at] == 0x80 && pfb[at + 1] != 0x03)
    {
        const TByte kind = pfb[at + 1];
        const size_t length = pfb[at + 2] | (pfb[at + 3] << 8) | (pfb[at + 4] << 16) | (size_t(pfb[at + 5]) << 24);
        at += 6;
        for (size_t done = 0; done < length; done += pieceSize)
        {
            const size_t n = std::min(pieceSize, length - done);
            std::vector<TByte> piece = {kind, 0};
            piece.insert(piece.end(), pfb.begin() + at + done, pfb.begin() + at + done + n);
            pieces.push_back({"POST", id++, piece, ""});
        }
        at += length;
    }
    pieces.push_back({"POST", id++, {5, 0}, ""});
    return pieces;
}

// A Mac file as this system keeps one: its data fork (often empty) and its
// resource fork in the sidecar beside it.
inline TUInt32 SfWriteMacFile(const std::string& path, const std::vector<TByte>& fork,
                              const std::vector<TByte>& data = {})
{
    SfWriteFile(path, data);
    return GAppleDoubleStore::WriteResourceFork(GFileSystemSpec(path), fork);
}
