#pragma once

// GCharacterSet: an immutable set of Unicode code points kept as sorted,
// disjoint, non-adjacent ranges, the toolkit-free form of the covered
// character set of a font (member and plane tests, walks in code-point
// order). Shared read-only between threads once made.

#include <utility>
#include <vector>

#include "GTypes.h"

class GCharacterSet
{
public:
    typedef std::pair<TUInt32, TUInt32> TRange;  // first, last (inclusive)

    GCharacterSet() = default;
    // Ranges in any order, overlapping or touching; they are merged.
    explicit GCharacterSet(std::vector<TRange> ranges);

    bool IsMember(TUInt32 codePoint) const;
    // Whether any member lies in plane (code points plane << 16 to that + 0xFFFF).
    bool HasMemberInPlane(TUInt32 plane) const;
    bool IsEmpty() const { return mRanges.empty(); }
    TUInt64 Count() const;
    const std::vector<TRange>& Ranges() const { return mRanges; }

private:
    std::vector<TRange> mRanges;
};
