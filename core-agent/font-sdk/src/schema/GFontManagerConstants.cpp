/*
 * Supplies the fixed texts of the font manager and converts activation modes, activation states,
 * font types and font locations to and from them. Most simple getters are generated by macros from
 * lists in ".def" files, while the conversions search or index the small tables in the unnamed
 * namespace. Input that a conversion does not know gives a fallback value, in most cases after a
 * log entry through LogUnknown, and does not stop the caller. Several tables are indexed by enum
 * value, so their order has to follow the enums.
 */
#include "GFontManagerConstants.h"

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GStringUtils.h"

// Defines one getter per list entry. It returns a new string on each call, so a caller may keep or
// change the result freely.
#define FM_CONSTANT(getter, text)              \
    std::string GFontManagerConstants::getter() \
    {                                           \
        return text;                            \
    }
#include "GFontManagerConstants.def"
// Reuses the list of message actions for their texts alone and ignores the handler arguments. It
// expands to FM_CONSTANT, which therefore must stay defined until this include is done.
#define FM_FONT_MANAGER_ACTION(constant, text, handler, handlerClass) FM_CONSTANT(constant, text)
#include "GAgentMessageActions.def"
#undef FM_CONSTANT

namespace
{
const char* const kFacadeLogId = "OrchidraFacade";
const char* const kDatabaseLogId = "Database";
const GLogger::LoggingLevel kErr = GLogger::kLoggingLevel_Error;

// The conversions never fail; they log the unknown input with a fixed text.
void LogUnknown(const char* logId, TUInt32 code, const char* expression, int line)
{
    // The line comes from the caller, because __LINE__ written here would give this same line for
    // every report.
    GCheckReportFailure(kErr, logId, code, __FILE__, line, expression);
}

// The stored words of the font types 0 to 9, in type order.
const char* const kFontTypeNames[] = {"--",           "TrueType",      "PostScript",
                                      "Outline",      "OpenType - TT", "OpenType - PS",
                                      "PostScript - MM", "OCF",        "CID",
                                      "TrueType Collection"};
// Derived from the array, so the search in GetFontTypeForString covers a type added at its end.
const int kFontTypeNameCount = sizeof(kFontTypeNames) / sizeof(kFontTypeNames[0]);

// The display names that have a short form.
const struct
{
    // Found through the type and not a copy of the long name, so rewording kFontTypeNames needs no
    // change here.
    EFontType eType;
    const char* shortName;
} kShortFontTypeNames[] = {{kFontType_TrueType, "TT"},
                           {kFontType_Postscript, "PS"},
                           {kFontType_OpenTypeTrueType, "OTTT"},
                           {kFontType_OpenTypePostscript, "OTPS"},
                           {kFontType_PostscriptMultipleMaster, "MM"},
                           {kFontType_TrueTypeCollection, "TTC"}};

// The activation modes that have a word, invalid first.
const struct
{
    // The table holds the getters and not their texts, so no strings are built at start-up and
    // each word has one source.
    EActivationMode eMode;
    std::string (*word)();
} kModeWords[] = {{kActivationMode_invalid, &GFontManagerConstants::GetActivationModeString_invalid},
                  {kActivationMode_inactive, &GFontManagerConstants::GetActivationModeString_inactive},
                  {kActivationMode_pluginAuto, &GFontManagerConstants::GetActivationModeString_pluginAuto},
                  {kActivationMode_globalAuto, &GFontManagerConstants::GetActivationModeString_globalAuto},
                  {kActivationMode_userTemporary,
                   &GFontManagerConstants::GetActivationModeString_userTemporary},
                  {kActivationMode_userPermanent,
                   &GFontManagerConstants::GetActivationModeString_userPermanent},
                  {kActivationMode_serverPermanent,
                   &GFontManagerConstants::GetActivationModeString_serverPermanent},
                  {kActivationMode_system, &GFontManagerConstants::GetActivationModeString_system}};

// Read in one direction only, from state to word; there is no conversion back.
const struct
{
    EActivationState eState;
    std::string (*word)();
} kStateWords[] = {
    {kActivationState_NoneActive, &GFontManagerConstants::GetActivationStateString_noneActive},
    {kActivationState_AllPermActive, &GFontManagerConstants::GetActivationStateString_allPermActive},
    {kActivationState_AllTempActive, &GFontManagerConstants::GetActivationStateString_allTempActive},
    {kActivationState_MixedActive, &GFontManagerConstants::GetActivationStateString_mixedActive}};

// The system-set names of the locations 4 to 8, in location order.
std::string (*const kSystemSetNames[])() = {
    &GFontManagerConstants::GetSystemSetOtherStr, &GFontManagerConstants::GetSystemSetUserStr,
    &GFontManagerConstants::GetSystemSetLocalStr, &GFontManagerConstants::GetSystemSetNetworkStr,
    &GFontManagerConstants::GetSystemSetSystemStr};
}  // namespace

// The invalid mode has an entry and gives its word without a log line; a value outside the table
// is logged and gives an empty string.
std::string GFontManagerConstants::GetStringForActivationMode(EActivationMode eMode)
{
    for (const auto& entry : kModeWords)
        if (entry.eMode == eMode)
            return entry.word();
    LogUnknown(kFacadeLogId, CoreErrorCodes::kNotFound, "CoreErrorCodes::kNotFound", __LINE__);
    return std::string();
}

EActivationMode GFontManagerConstants::GetActivationModeForString(const std::string& strMode)
{
    // Only the input is lowered, so case in it does not matter, but a table word is matched as it
    // stands.
    const std::string lower = GStringUtils::OSToLowerCase(strMode);
    // Invalid is the table's first entry: a real mode is tried first, and
    // "invalid" itself gives -1 without a log line.
    for (const auto& entry : kModeWords)
        if (entry.eMode != kActivationMode_invalid && lower == entry.word())
            return entry.eMode;
    if (lower != GetActivationModeString_invalid())
        LogUnknown(kFacadeLogId, CoreErrorCodes::kNotFound, "CoreErrorCodes::kNotFound", __LINE__);
    return kActivationMode_invalid;
}

std::string GFontManagerConstants::GetStringForActivationState(EActivationState eState)
{
    for (const auto& entry : kStateWords)
        if (entry.eState == eState)
            return entry.word();
    LogUnknown(kFacadeLogId, CoreErrorCodes::kNotFound, "CoreErrorCodes::kNotFound", __LINE__);
    return std::string();
}

// Types 0 to 9 index the name table directly. The range check must come first, as a value outside
// it would read past the array.
std::string GFontManagerConstants::GetStringForFontType(EFontType eType)
{
    if (eType >= kFontType_Unknown && eType <= kFontType_TrueTypeCollection)
        return kFontTypeNames[eType];
    // The invalid type is an expected input and so is not logged; other values out of range are.
    if (eType != kFontType_Invalid)
        LogUnknown(kDatabaseLogId, CoreErrorCodes::kInvalidParam, "\"Unsupported font type\"",
                   __LINE__);
    return "Invalid";
}

// Compares exactly, case included: "TrueType" gives type 1, "truetype" is logged and gives the
// invalid type. "Invalid" has no entry, so it is logged as well.
EFontType GFontManagerConstants::GetFontTypeForString(const std::string& strType)
{
    for (int i = 0; i < kFontTypeNameCount; ++i)
        if (strType == kFontTypeNames[i])
            return static_cast<EFontType>(i);
    LogUnknown(kDatabaseLogId, CoreErrorCodes::kInvalidParam, "\"Unsupported font type\"",
               __LINE__);
    return kFontType_Invalid;
}

// "OpenType - TT" becomes "OTTT". A name without a short form, such as "Outline", and a text that
// is no type at all come back unchanged and without a log line.
std::string GFontManagerConstants::GetShortFontTypeString(const std::string& strType)
{
    for (const auto& entry : kShortFontTypeNames)
        if (strType == kFontTypeNames[entry.eType])
            return entry.shortName;
    return strType;
}

std::string GFontManagerConstants::GetStringSetNameForFontLocation(EFontLocationType eLocation)
{
    // Keeps the index below within the five entries: location 6 gives 6 - 4 = 2, the local set.
    // Other locations get the invalid name and, unlike in GetSetTypeForFontLocation, no log line.
    if (!GFontFaceTableDef::IsSystemFontLocation(eLocation))
        return GetSystemSetNameString_Invalid();
    return kSystemSetNames[eLocation - kLocationType_SystemUnknown]();
}

// Locations 4 to 8 become set types 2 to 6 by subtraction, so the two enums must keep the same
// order for the system entries.
ESetType GFontManagerConstants::GetSetTypeForFontLocation(EFontLocationType eLocation)
{
    if (!GFontFaceTableDef::IsSystemFontLocation(eLocation))
    {
        LogUnknown(kDatabaseLogId, CoreErrorCodes::kInvalidParam,
                   "\"Unsupported font location type\"", __LINE__);
        // The fallback is the same value that the real location SystemUnknown gives, so the log
        // entry is the only sign of an unsupported location.
        return kSetType_SystemUnknown;
    }
    // The system set types follow the locations' order, two lower.
    return static_cast<ESetType>(static_cast<int>(eLocation) - 2);
}

// Unlike FM_CONSTANT, these getters return a reference to one string made on the first call. It
// stays valid until the program's statics are destroyed, and that first call is thread-safe.
#define FM_PROGRESS_TEXT(getter, text)               \
    const std::string& GFontManagerConstants::getter() \
    {                                                \
        static const std::string kText(text);        \
        return kText;                                \
    }
#include "GFontManagerProgressTexts.def"
#include "GLibraryProgressTexts.def"
#include "GWorkgroupProgressTexts.def"
#undef FM_PROGRESS_TEXT
