#pragma once

// Constants of the font-manager facade.

#include <string>

#include "GTypes.h"

enum EFontType
{
    kFontType_Invalid = -1,
    kFontType_Unknown = 0,
    kFontType_TrueType = 1,
    kFontType_Postscript = 2,
    kFontType_PostscriptOutline = 3,
    kFontType_OpenTypeTrueType = 4,
    kFontType_OpenTypePostscript = 5,
    kFontType_PostscriptMultipleMaster = 6,
    kFontType_DoubleByteOCF = 7,
    kFontType_DoubleByteCID = 8,
    kFontType_TrueTypeCollection = 9
};

class GFontManagerConstants
{
public:
    // The stored word of a font type ("--", "TrueType", ...); "Invalid" for
    // -1 and, logged as an invalid parameter, for any unknown value.
    static std::string GetStringForFontType(EFontType eType);

    // The request that makes a face's asset files local: "acquireFontFaceAssets"
    // with the face id under "fontFaceID" and the EAcquireAssetHint under
    // "hint", both unsigned 32-bit.
    static std::string GetMessageActionString_acquireFontFaceAssets();
    static std::string GetMessageDataKeyString_acquireFontFaceAssets_fontFaceID();
    static std::string GetMessageDataKeyString_acquireFontFaceAssets_hint();
};
