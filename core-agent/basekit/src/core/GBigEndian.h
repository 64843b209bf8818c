#pragma once

// Big-endian (network order) integers in byte buffers: the order of resource
// forks, AppleSingle and AppleDouble headers and IPC frame lengths. The
// caller has checked that the bytes are there.
#include <cstddef>
#include <string>
#include <vector>

#include "GTypes.h"

namespace GBigEndian
{
inline TUInt16 Read16(const TByte* p)
{
    return static_cast<TUInt16>((TUInt32(p[0]) << 8) | TUInt32(p[1]));
}

inline TUInt32 Read24(const TByte* p)
{
    return (TUInt32(p[0]) << 16) | (TUInt32(p[1]) << 8) | TUInt32(p[2]);
}

inline TUInt32 Read32(const TByte* p)
{
    return (TUInt32(p[0]) << 24) | (TUInt32(p[1]) << 16) | (TUInt32(p[2]) << 8) | TUInt32(p[3]);
}

inline void Write32(TByte* p, TUInt32 n)
{
    p[0] = TByte(n >> 24);
    p[1] = TByte(n >> 16);
    p[2] = TByte(n >> 8);
    p[3] = TByte(n);
}

inline void Write16(TByte* p, TUInt16 n)
{
    p[0] = TByte(n >> 8);
    p[1] = TByte(n);
}

// Appends the four bytes to a byte string or vector.
template <typename TBytes>
inline void Append32(TBytes& out, TUInt32 n)
{
    TByte b[4];
    Write32(b, n);
    out.insert(out.end(), b, b + 4);
}
} // namespace GBigEndian
