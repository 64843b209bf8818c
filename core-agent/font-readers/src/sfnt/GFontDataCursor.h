#pragma once

// GFontDataCursor: a bounds-checked big-endian view of untrusted font bytes.
// Every read names its offset inside the view and fails (returns false,
// leaving the output untouched) when the bytes are not all there; offset
// arithmetic is done in 64 bits so that no 32-bit offset of a file can wrap.

#include "GTypes.h"

class GFontDataCursor
{
public:
    GFontDataCursor() : mData(nullptr), mSize(0) {}
    GFontDataCursor(const TByte* pData, TUInt64 nSize) : mData(pData), mSize(pData ? nSize : 0) {}

    TUInt64 Size() const { return mSize; }
    const TByte* Data() const { return mData; }

    bool Has(TUInt64 nOffset, TUInt64 nCount) const
    {
        return nOffset <= mSize && nCount <= mSize - nOffset;
    }

    // The view of nCount bytes at nOffset; false (out unchanged) when outside.
    bool Slice(TUInt64 nOffset, TUInt64 nCount, GFontDataCursor& out) const
    {
        if (!Has(nOffset, nCount))
            return false;
        out = GFontDataCursor(mData + nOffset, nCount);
        return true;
    }
    // From nOffset to the end of this view.
    bool Tail(TUInt64 nOffset, GFontDataCursor& out) const
    {
        return nOffset <= mSize && Slice(nOffset, mSize - nOffset, out);
    }

    bool U8(TUInt64 nOffset, TUInt8& out) const
    {
        if (!Has(nOffset, 1))
            return false;
        out = mData[nOffset];
        return true;
    }
    bool U16(TUInt64 nOffset, TUInt16& out) const
    {
        if (!Has(nOffset, 2))
            return false;
        out = static_cast<TUInt16>((mData[nOffset] << 8) | mData[nOffset + 1]);
        return true;
    }
    bool S16(TUInt64 nOffset, TSInt16& out) const
    {
        TUInt16 n = 0;
        if (!U16(nOffset, n))
            return false;
        out = static_cast<TSInt16>(n);
        return true;
    }
    bool U32(TUInt64 nOffset, TUInt32& out) const
    {
        if (!Has(nOffset, 4))
            return false;
        out = (static_cast<TUInt32>(mData[nOffset]) << 24) | (static_cast<TUInt32>(mData[nOffset + 1]) << 16) |
              (static_cast<TUInt32>(mData[nOffset + 2]) << 8) | mData[nOffset + 3];
        return true;
    }

private:
    const TByte* mData;
    TUInt64 mSize;
};

// A four-character table tag as its 32-bit value.
constexpr TUInt32 FmTag(const char (&s)[5])
{
    return (static_cast<TUInt32>(static_cast<TByte>(s[0])) << 24) | (static_cast<TUInt32>(static_cast<TByte>(s[1])) << 16) |
           (static_cast<TUInt32>(static_cast<TByte>(s[2])) << 8) | static_cast<TUInt32>(static_cast<TByte>(s[3]));
}
