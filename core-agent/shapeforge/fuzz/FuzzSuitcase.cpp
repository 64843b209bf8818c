// Fuzz target of the resource-fork readers: the input is a fork; its "sfnt"
// resources go through the sfnt readers, its bitmap families through the
// family reader, and its 'POST' pieces, reassembled, through the Type 1
// reader. The input is also read as one family resource by itself.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "GFondReader.h"
#include "GSfntFont.h"
#include "GSuitcaseReader.h"
#include "GType1Font.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::vector<TByte> fork(data, data + size);
    std::vector<std::vector<TByte>> fonts;
    if (GSuitcaseReader::ReadSfntResources(fork, fonts) == 0)
    {
        for (size_t i = 0; i < fonts.size() && i < 4; ++i)
        {
            std::vector<TUInt32> offsets;
            bool collection = false;
            SSfntFace face;
            if (GSfntReader::GetFaceOffsets(fonts[i].data(), fonts[i].size(), offsets, collection) == 0 &&
                !offsets.empty())
                (void)GSfntReader::ReadFace(fonts[i].data(), fonts[i].size(), offsets[0], face);
        }
    }

    std::vector<std::string> printerFiles;
    (void)GSuitcaseReader::GetPrinterFiles("/fonts/Suitcase", fork, printerFiles);
    std::vector<TByte> program;
    if (GSuitcaseReader::ReadPostScriptProgram(fork, fork, program) == 0)
    {
        SType1Face face;
        (void)GType1Reader::ReadFace(program.data(), program.size(), face);
    }

    SFondFamily family;
    if (GFondReader::ReadFamily(data, size, family) == 0)
    {
        std::string name;
        for (const SFondFamily::SFont& font : family.vFonts)
            if (GFondReader::GetPostScriptName(family, font.nStyle, name) == 0)
                (void)GFondReader::PrinterFileName(name);
    }
    return 0;
}
