// Fuzz target of the PostScript readers: Type 1 programs and PFM files.

#include <cstddef>
#include <cstdint>
#include <string>

#include "GType1Font.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SType1Face face;
    (void)GType1Reader::ReadFace(data, size, face);
    std::string name;
    (void)GType1Reader::ReadPfmPostScriptName(data, size, name);
    return 0;
}
