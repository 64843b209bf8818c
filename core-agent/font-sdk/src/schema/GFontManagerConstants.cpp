#include "GFontManagerConstants.h"

#include "CoreErrorCodes.h"
#include "GCheck.h"

namespace
{
// The stored words of the font types 0 to 9, in type order.
const char* const kFontTypeNames[] = {"--",           "TrueType",      "PostScript",
                                      "Outline",      "OpenType - TT", "OpenType - PS",
                                      "PostScript - MM", "OCF",        "CID",
                                      "TrueType Collection"};
const int kFontTypeNameCount = sizeof(kFontTypeNames) / sizeof(kFontTypeNames[0]);
}  // namespace

std::string GFontManagerConstants::GetStringForFontType(EFontType eType)
{
    if (eType == kFontType_Invalid)
        return "Invalid";
    if (eType < kFontType_Unknown || eType > kFontType_TrueTypeCollection)
    {
        CHK_COND_LOG(GLogger::kLoggingLevel_Error, "Database",
                     eType < kFontType_Unknown || eType > kFontType_TrueTypeCollection,
                     CoreErrorCodes::kInvalidParam);
        return "Invalid";
    }
    return kFontTypeNames[eType];
}

EFontType GFontManagerConstants::GetFontTypeForString(const std::string& strType)
{
    EFontType eType = kFontType_Invalid;
    for (int i = 0; i < kFontTypeNameCount && eType == kFontType_Invalid; ++i)
    {
        if (strType == kFontTypeNames[i])
            eType = static_cast<EFontType>(i);
    }
    CHK_COND_LOG(GLogger::kLoggingLevel_Error, "Database", eType == kFontType_Invalid,
                 CoreErrorCodes::kInvalidParam);
    return eType;
}
