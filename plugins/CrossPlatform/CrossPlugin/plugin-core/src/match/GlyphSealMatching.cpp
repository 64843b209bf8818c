#include "GlyphSealMatching.h"

#include "GlyphSealSupport.h"

SInt16 GetGlyphSealData(CFDictionaryRef, TypeOfFontName, bool*, SInt32, CFMutableArrayRef*)
{
    return kGM_ParamError;
}

SInt16 GetGlyphSealDataForFontName(const char*, TypeOfFontName, bool*, SInt32, CFMutableArrayRef*)
{
    return kGM_ParamError;
}
