#pragma once

// Constants of the font-manager facade.

#include <string>

#include "GFontFaceTableDef.h"
#include "GFontSetTableDef.h"
#include "GTypes.h"

// The activation state of a set tree or family group as a whole. 1 (every
// face of a family missing) has no word.
enum EActivationState
{
    kActivationState_NoneActive = 0,
    kActivationState_AllMissing = 1,
    kActivationState_AllPermActive = 2,
    kActivationState_AllTempActive = 3,
    kActivationState_MixedActive = 4
};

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

    // Names of the libraries the system creates itself.
    static const std::string& GetAllServerFontsWorkgroupNameStr();  // "All Server Fonts (LOCALIZE ME)"
    static const std::string& GetMyFontsWorkgroupNameStr();         // "My Fonts (LOCALIZE ME)"
    static const std::string& GetLocalPersonalWorkgroupNameStr();   // "Local Workgroup (LOCALIZE ME)"

    // The system-font set of a location: its name ("Other", "User", "Local",
    // "Network", "System"; "Invalid" for a location without one) and its
    // type (the location minus 2; other locations log kInvalidParam and give
    // kSetType_SystemUnknown).
    static std::string GetStringSetNameForFontLocation(EFontLocationType eLocation);
    static const std::string& GetSystemSetNameString_Invalid();  // "Invalid"
    static ESetType GetSetTypeForFontLocation(EFontLocationType eLocation);

    // "none-active", "all-perm-active", "all-temp-active", "mixed-active";
    // any other value logs kNotFound and gives the empty text.
    static std::string GetStringForActivationState(EActivationState eState);

    // The font type of a stored word, compared exactly (case and spaces
    // included); kFontType_Invalid, logged as an invalid parameter, for any
    // other text.
    static EFontType GetFontTypeForString(const std::string& strType);

    // The request that makes a face's asset files local: "acquireFontFaceAssets"
    // with the face id under "fontFaceID" and the EAcquireAssetHint under
    // "hint", both unsigned 32-bit.
    static std::string GetMessageActionString_acquireFontFaceAssets();
    static std::string GetMessageDataKeyString_acquireFontFaceAssets_fontFaceID();
    static std::string GetMessageDataKeyString_acquireFontFaceAssets_hint();

    // Progress and error texts of the font operations (process-wide
    // constants, GFontManagerProgressTexts.def).
#define FM_PROGRESS_TEXT(getter, text) static const std::string& getter();
#include "GFontManagerProgressTexts.def"
#undef FM_PROGRESS_TEXT
};
