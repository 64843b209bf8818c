#include "GFontManagerConstants.h"

#include "CoreErrorCodes.h"
#include "GCheck.h"

std::string GFontManagerConstants::GetStringForFontType(EFontType eType)
{
    static const char* const kNames[] = {"--",           "TrueType",      "PostScript",
                                         "Outline",      "OpenType - TT", "OpenType - PS",
                                         "PostScript - MM", "OCF",        "CID",
                                         "TrueType Collection"};
    if (eType == kFontType_Invalid)
        return "Invalid";
    if (eType < kFontType_Unknown || eType > kFontType_TrueTypeCollection)
    {
        CHK_COND_LOG(GLogger::kLoggingLevel_Error, "Database",
                     eType < kFontType_Unknown || eType > kFontType_TrueTypeCollection,
                     CoreErrorCodes::kInvalidParam);
        return "Invalid";
    }
    return kNames[eType];
}

std::string GFontManagerConstants::GetMessageActionString_acquireFontFaceAssets()
{
    return "acquireFontFaceAssets";
}

std::string GFontManagerConstants::GetMessageDataKeyString_acquireFontFaceAssets_fontFaceID()
{
    return "fontFaceID";
}

std::string GFontManagerConstants::GetMessageDataKeyString_acquireFontFaceAssets_hint()
{
    return "hint";
}
