// Fuzz target of the PDF reader, with a small inflate limit so that a
// deflate bomb costs little.
#include "FontParserPDF.h"
#include "FuzzInputFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string path = FuzzInputFile(data, size, ".pdf");
    FontParserPDF parser(path, 1 << 20);
    parser.Parse();
    CFMutableArrayRef records = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
    parser.GetObsoleteGlyphsealData(true, records);
    CFRelease(records);
    parser.IsUnsluggableDocument();
    return 0;
}
