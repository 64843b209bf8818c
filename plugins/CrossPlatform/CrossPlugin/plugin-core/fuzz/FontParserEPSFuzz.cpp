// Fuzz target of the EPS reader: Parse, both result forms, the
// "%%DocumentFiles:" lookup.
#include <vector>

#include "FontParser.h"
#include "FontParserEPS.h"
#include "FuzzInputFile.h"

// Writes the input to a file, since the reader takes a path, and parses it once. Both result forms
// are then drawn from that one parser, each into a fresh array, and the lookup reads the file
// again by path, its strings released here.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string path = FuzzInputFile(data, size, ".eps");
    FontParserEPS parser(path);
    parser.Parse();
    for (bool want : {true, false})
    {
        CFMutableArrayRef records = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
        parser.GetObsoleteGlyphsealData(want, records);
        CFRelease(records);
    }
    CFStringRef p = CFStringCreateWithCString(nullptr, path.c_str(), kCFStringEncodingUTF8);
    std::vector<CFStringRef> files;
    FontParser::ExtractEmbeddedFilesFromFile(p, files);
    for (CFStringRef f : files)
        CFRelease(f);
    CFRelease(p);
    return 0;
}
