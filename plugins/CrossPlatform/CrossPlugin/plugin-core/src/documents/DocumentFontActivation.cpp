#include "DocumentFontActivation.h"

#include "OneTrackedDocument.h"

namespace CommonFunctionality
{
uint32_t ActivateFontsForDocumentSilently(bool, bool, bool, int32_t* numFontsActivated, const std::string&,
                                          OneTrackedDocument*)
{
    if (numFontsActivated != nullptr)
        *numFontsActivated = 0;
    return 0;
}

int32_t GetAllGlyphSealDataFromDocument(const std::string&, CFMutableArrayRef*)
{
    return -1;
}

int32_t GetAllFontDataFromDocFile(const std::string&, CFMutableArrayRef)
{
    return -1;
}

uint32_t CreateGlyphSealDataForClosedDocument(const std::string&, CFMutableArrayRef, int32_t, bool* allFontsFound)
{
    if (allFontsFound != nullptr)
        *allFontsFound = false;
    return 0x15000000;
}

void RemoveFontsThatHaveNoPossibleReplacement(CFMutableArrayRef) {}
}  // namespace CommonFunctionality

const char* OSDefaultFont()
{
    return "Helvetica";
}
