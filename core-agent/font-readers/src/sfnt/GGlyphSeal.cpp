#include "GGlyphSeal.h"

#include <zlib.h>

#include <vector>

namespace
{
class GSealBytes
{
public:
    void U16(TUInt32 v)
    {
        mBytes.push_back(static_cast<Bytef>(v >> 8));
        mBytes.push_back(static_cast<Bytef>(v));
    }
    void U32(TUInt32 v)
    {
        U16(v >> 16);
        U16(v & 0xFFFF);
    }
    TUInt32 Crc() const
    {
        if (mBytes.empty())
            return 0;
        return static_cast<TUInt32>(::crc32_z(::crc32_z(0, Z_NULL, 0), mBytes.data(), mBytes.size()));
    }

private:
    std::vector<Bytef> mBytes;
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
