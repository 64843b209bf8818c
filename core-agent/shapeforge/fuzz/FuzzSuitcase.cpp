// Fuzz target of the resource-fork reader: the input is a fork; its "sfnt"
// resources go through the sfnt readers.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "GSfntFont.h"
#include "GSuitcaseReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::vector<TByte> fork(data, data + size);
    std::vector<std::vector<TByte>> fonts;
    if (GSuitcaseReader::ReadSfntResources(fork, fonts) != 0)
        return 0;
    for (size_t i = 0; i < fonts.size() && i < 4; ++i)
    {
        std::vector<TUInt32> offsets;
        bool collection = false;
        SSfntFace face;
        if (GSfntReader::GetFaceOffsets(fonts[i].data(), fonts[i].size(), offsets, collection) == 0 &&
            !offsets.empty())
            (void)GSfntReader::ReadFace(fonts[i].data(), fonts[i].size(), offsets[0], face);
    }
    return 0;
}
