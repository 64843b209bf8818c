// Fuzz target of the XCF record reader, by the adapter's own road: the
// input as an XCF file whose fonts are read before GIMP reads it (the
// record parasite, its property list, the merge of its records).
#include "FuzzInputFile.h"
#include "GimpActivation.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (CFMutableArrayRef fonts = GimpActivation::CreateFileFontRecords(FuzzInputFile(data, size, ".xcf")))
        CFRelease(fonts);
    return 0;
}
