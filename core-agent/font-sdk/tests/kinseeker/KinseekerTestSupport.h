#pragma once

// Masks drawn as text for the index tests: one string a row, "#" ink.

#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "GKSBitmask.h"

inline GKSBitmaskPtr MaskFromRows(const std::vector<std::string>& rows, TUInt16 width = GKSBitmask::kSupportedWidth)
{
    GKSBitmaskPtr mask = boost::make_shared<GKSBitmask>(width, static_cast<TUInt16>(rows.size()));
    for (size_t y = 0; y < rows.size(); ++y)
        for (size_t x = 0; x < rows[y].size(); ++x)
            mask->SetPixel(static_cast<TUInt16>(x), static_cast<TUInt16>(y), rows[y][x] == '#');
    return mask;
}

// A 64-wide mask of the height whose first ink pixels of each row follow
// the count (the first `ink` pixels of the mask in index order).
inline GKSBitmaskPtr MaskWithInk(TUInt16 height, size_t ink)
{
    GKSBitmaskPtr mask = boost::make_shared<GKSBitmask>(GKSBitmask::kSupportedWidth, height);
    for (size_t i = 0; i < ink; ++i)
        mask->SetPixel(static_cast<TUInt16>(i % 64), static_cast<TUInt16>(i / 64), true);
    return mask;
}

inline std::vector<TByte> Bytes(std::initializer_list<int> values)
{
    std::vector<TByte> bytes;
    for (int v : values)
        bytes.push_back(static_cast<TByte>(v));
    return bytes;
}
