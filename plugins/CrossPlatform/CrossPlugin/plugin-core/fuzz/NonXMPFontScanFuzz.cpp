// Fuzz target of the non-XMP scan: an extension no set claims, so both
// passes run over the input.
#include "FuzzInputFile.h"
#include "NonXMPFontScan.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::vector<std::string> names;
    NonXMPFontScan::GetFontNamesFromNonXMPSectionOfAdobeDocument(FuzzInputFile(data, size, ".bin"), names);
    return 0;
}
