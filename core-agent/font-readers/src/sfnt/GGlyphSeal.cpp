#include "GGlyphSeal.h"

#include <zlib.h>


namespace
{
// The sealed values in big-endian order, summed as they come through a
// small buffer: a face's advances and kerning pairs run to hundreds of
// thousands of bytes, which a growing copy would allocate and copy again.
class GSealBytes
{
public:
    void U16(TUInt32 v)
    {
        if (mUsed + 2 > sizeof(mBuffer))
            Flush();
        mBuffer[mUsed++] = static_cast<Bytef>(v >> 8);
        mBuffer[mUsed++] = static_cast<Bytef>(v);
    }
    void U32(TUInt32 v)
    {
        U16(v >> 16);
        U16(v & 0xFFFF);
    }
    // 0 when nothing was sealed.
    TUInt32 Crc()
    {
        Flush();
        return mAny ? static_cast<TUInt32>(mCrc) : 0;
    }

private:
    void Flush()
    {
        if (mUsed == 0)
            return;
        mCrc = ::crc32_z(mCrc, mBuffer, mUsed);
        mAny = true;
        mUsed = 0;
    }

    Bytef mBuffer[4096];
    size_t mUsed = 0;
    uLong mCrc = ::crc32_z(0, Z_NULL, 0);
    bool mAny = false;
};
}  // namespace

TUInt32 GGlyphSeal::GlyphSeal(const SSfntFace& face)
{
    GSealBytes seal;
    seal.U16(face.nNumGlyphs);
    seal.U16(face.nUnitsPerEm);
    for (TUInt16 a : face.vAdvances)
        seal.U16(a);
    return seal.Crc();
}

TUInt32 GGlyphSeal::LegacyGlyphSeal(const SSfntFace& face)
{
    GSealBytes seal;
    seal.U16(face.nUnitsPerEm);
    for (TUInt16 g : face.vLatinGlyphs)
        seal.U16(g < face.vAdvances.size() ? face.vAdvances[g] : 0);
    return seal.Crc();
}

TUInt32 GGlyphSeal::KerningChecksum(const SSfntFace& face)
{
    GSealBytes seal;
    for (const SKerningPair& p : face.vKerning)
    {
        seal.U32(p.nFirst);
        seal.U32(p.nSecond);
        seal.U16(static_cast<TUInt16>(p.nValue));
    }
    return seal.Crc();
}
