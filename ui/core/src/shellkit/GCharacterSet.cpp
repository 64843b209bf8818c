#include "GCharacterSet.h"

#include <algorithm>

GCharacterSet::GCharacterSet(std::vector<TRange> ranges)
{
    std::sort(ranges.begin(), ranges.end());
    for (const TRange& range : ranges)
    {
        if (range.first > range.second)
            continue;
        if (!mRanges.empty() && range.first <= static_cast<TUInt64>(mRanges.back().second) + 1)
            mRanges.back().second = std::max(mRanges.back().second, range.second);
        else
            mRanges.push_back(range);
    }
}

bool GCharacterSet::IsMember(TUInt32 codePoint) const
{
    // The first range ending at or after the code point.
    const auto it = std::lower_bound(mRanges.begin(), mRanges.end(), codePoint,
                                     [](const TRange& range, TUInt32 value) { return range.second < value; });
    return it != mRanges.end() && it->first <= codePoint;
}

bool GCharacterSet::HasMemberInPlane(TUInt32 plane) const
{
    const TUInt64 first = static_cast<TUInt64>(plane) << 16;
    const TUInt64 last = first + 0xFFFF;
    const auto it = std::lower_bound(mRanges.begin(), mRanges.end(), first,
                                     [](const TRange& range, TUInt64 value) { return range.second < value; });
    return it != mRanges.end() && it->first <= last;
}

TUInt64 GCharacterSet::Count() const
{
    TUInt64 count = 0;
    for (const TRange& range : mRanges)
        count += static_cast<TUInt64>(range.second) - range.first + 1;
    return count;
}
