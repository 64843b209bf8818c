// Fuzz target of the sfnt readers: directory, faces, checksums, the
// single-face writer and the checksums of the helper's records.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "GGlyphSeal.h"
#include "GSfntFont.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<TUInt32> offsets;
    bool collection = false;
    if (GSfntReader::GetFaceOffsets(data, size, offsets, collection) != 0)
        return 0;
    for (size_t i = 0; i < offsets.size() && i < 4; ++i)
    {
        SSfntFace face;
        if (GSfntReader::ReadFace(data, size, offsets[i], face) != 0)
            continue;
        (void)GSfntReader::TableChecksumsMatch(data, size, face);
        (void)GGlyphSeal::GlyphSeal(face);
        (void)GGlyphSeal::LegacyGlyphSeal(face);
        (void)GGlyphSeal::KerningChecksum(face);
        std::vector<TByte> single;
        (void)GSfntReader::WriteFace(data, size, face, single);
    }
    return 0;
}
