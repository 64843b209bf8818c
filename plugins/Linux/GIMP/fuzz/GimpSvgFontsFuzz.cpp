// Fuzz target of the plain-SVG font reader: the input as an SVG file, read
// for its text's fonts and its metadata's XMP packet.
#include <unistd.h>

#include "FuzzInputFile.h"
#include "GimpSvgFonts.h"
#include "GimpXmlBounds.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const int fd = GimpXmlBounds::OpenWithinBounds(FuzzInputFile(data, size, ".svg"));
    if (fd < 0)
        return 0;
    std::string packet;
    (void)GimpSvgFonts::ReadTextFontsWithinBounds(fd, &packet);
    ::close(fd);
    return 0;
}
