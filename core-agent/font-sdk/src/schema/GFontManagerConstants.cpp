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

namespace
{
// The system-font locations, in order from kLocationType_SystemUnknown.
const char* const kSystemSetNames[] = {"Other", "User", "Local", "Network", "System"};

bool IsSystemLocation(EFontLocationType eLocation)
{
    return eLocation >= kLocationType_SystemUnknown && eLocation <= kLocationType_System;
}
}  // namespace

const std::string& GFontManagerConstants::GetAllServerFontsWorkgroupNameStr()
{
    static const std::string kName("All Server Fonts (LOCALIZE ME)");
    return kName;
}

const std::string& GFontManagerConstants::GetMyFontsWorkgroupNameStr()
{
    static const std::string kName("My Fonts (LOCALIZE ME)");
    return kName;
}

const std::string& GFontManagerConstants::GetLocalPersonalWorkgroupNameStr()
{
    static const std::string kName("Local Workgroup (LOCALIZE ME)");
    return kName;
}

std::string GFontManagerConstants::GetStringSetNameForFontLocation(EFontLocationType eLocation)
{
    if (!IsSystemLocation(eLocation))
        return GetSystemSetNameString_Invalid();
    return kSystemSetNames[eLocation - kLocationType_SystemUnknown];
}

const std::string& GFontManagerConstants::GetSystemSetNameString_Invalid()
{
    static const std::string kName("Invalid");
    return kName;
}

ESetType GFontManagerConstants::GetSetTypeForFontLocation(EFontLocationType eLocation)
{
    const bool bSystem = IsSystemLocation(eLocation);
    CHK_TRUE_LOG(GLogger::kLoggingLevel_Error, "Database", bSystem, CoreErrorCodes::kInvalidParam);
    if (!bSystem)
        return kSetType_SystemUnknown;
    // The system set types follow the locations' order, two lower.
    return static_cast<ESetType>(static_cast<int>(kSetType_SystemUnknown) +
                                 (eLocation - kLocationType_SystemUnknown));
}

std::string GFontManagerConstants::GetStringForActivationState(EActivationState eState)
{
    static const struct
    {
        EActivationState eState;
        const char* word;
    } kWords[] = {{kActivationState_NoneActive, "none-active"},
                  {kActivationState_AllPermActive, "all-perm-active"},
                  {kActivationState_AllTempActive, "all-temp-active"},
                  {kActivationState_MixedActive, "mixed-active"}};
    const char* word = nullptr;
    for (const auto& entry : kWords)
        if (entry.eState == eState)
            word = entry.word;
    CHK_NULL_LOG(GLogger::kLoggingLevel_Error, "Database", word, CoreErrorCodes::kNotFound);
    return word ? word : "";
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

#define FM_PROGRESS_TEXT(getter, text)               \
    const std::string& GFontManagerConstants::getter() \
    {                                                \
        static const std::string kText(text);        \
        return kText;                                \
    }
#include "GFontManagerProgressTexts.def"
#undef FM_PROGRESS_TEXT
