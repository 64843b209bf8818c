#pragma once

// Shared by the index's sources: the log identifier and the little-endian
// integers of the index files and the mask byte form.

#include <cstddef>
#include <vector>

#include "GTypes.h"

namespace KinseekerInternal
{
extern const char* const kKinseekerLogId;

inline TUInt16 ReadLE16(const TByte* p)
{
    return static_cast<TUInt16>(p[0] | (p[1] << 8));
}

inline TUInt32 ReadLE32(const TByte* p)
{
    return static_cast<TUInt32>(p[0]) | (static_cast<TUInt32>(p[1]) << 8) | (static_cast<TUInt32>(p[2]) << 16) |
           (static_cast<TUInt32>(p[3]) << 24);
}

inline void AppendLE16(std::vector<TByte>& bytes, TUInt16 value)
{
    bytes.push_back(static_cast<TByte>(value & 0xFF));
    bytes.push_back(static_cast<TByte>(value >> 8));
}

inline void AppendLE32(std::vector<TByte>& bytes, TUInt32 value)
{
    for (int shift = 0; shift < 32; shift += 8)
        bytes.push_back(static_cast<TByte>((value >> shift) & 0xFF));
}
} // namespace KinseekerInternal
