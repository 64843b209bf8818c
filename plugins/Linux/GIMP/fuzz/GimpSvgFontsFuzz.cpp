// Fuzz target of the plain-SVG font reader: the input as an SVG file.
#include "FuzzInputFile.h"
#include "GimpSvgFonts.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    (void)GimpSvgFonts::ReadTextFonts(FuzzInputFile(data, size, ".svg"));
    return 0;
}
