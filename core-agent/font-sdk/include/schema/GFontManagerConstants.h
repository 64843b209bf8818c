#pragma once

// GFontManagerConstants: the vocabulary that clients and the agent share for
// activation, export, repair and their notifications, and the default names
// the system writes into the database; with the conversions between words
// and enumerations. Sender and receiver take every word from here, so they
// spell it identically; the words live in GFontManagerConstants.def, the
// request actions in GAgentMessageActions.def.
//
// Never instantiated, no state: any thread may call anything at any time.
// Conversions never fail: an unknown input is logged (check-macro line, level
// Error) and yields the fallback value each comment names.

#include <string>

#include "GFontActivationTableDef.h"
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
    // The longest font file path, in bytes of UTF-8, the font adder accepts
    // on Windows; not consulted elsewhere.
    static constexpr TUInt32 kMaxActivationPath_Win = 255;

#define FM_CONSTANT(getter, text) static std::string getter();
#include "GFontManagerConstants.def"
#define FM_FONT_MANAGER_ACTION(constant, text, handler, handlerClass) FM_CONSTANT(constant, text)
#include "GAgentMessageActions.def"
#undef FM_CONSTANT

    // "invalid", "inactive", "plugin-auto", ... "system" for -1 to 6; any
    // other mode (missing, the design modes) gives "" and logs kNotFound
    // under "OrchidraFacade".
    static std::string GetStringForActivationMode(EActivationMode eMode);
    // The mode of a word, compared after lower-casing; "invalid" gives -1,
    // and so does any unknown word, which also logs kNotFound.
    static EActivationMode GetActivationModeForString(const std::string& strMode);

    // "none-active", "all-perm-active", "all-temp-active", "mixed-active";
    // any other value gives "" and logs kNotFound under "OrchidraFacade".
    static std::string GetStringForActivationState(EActivationState eState);

    // The stored word of a font type ("--", "TrueType", ...); "Invalid" for
    // -1 and, logged as kInvalidParam under "Database", for any unknown value.
    static std::string GetStringForFontType(EFontType eType);
    // The font type of a stored word, compared exactly (case and spaces
    // included); kFontType_Invalid, logged as kInvalidParam, for any other
    // text ("Invalid" included).
    static EFontType GetFontTypeForString(const std::string& strType);
    // The short form of a display name ("TT", "PS", "OTTT", "OTPS", "MM",
    // "TTC"); any other text comes back unchanged.
    static std::string GetShortFontTypeString(const std::string& strType);

    // The system-font set of a location: its name ("Other", "User", "Local",
    // "Network", "System"; "Invalid", silently, for a location without one)
    // and its type (the location minus 2; other locations log kInvalidParam
    // and give kSetType_SystemUnknown).
    static std::string GetStringSetNameForFontLocation(EFontLocationType eLocation);
    static ESetType GetSetTypeForFontLocation(EFontLocationType eLocation);

    // Progress and error texts of the font operations (process-wide
    // constants, GFontManagerProgressTexts.def; those of the set, attribute
    // and activation tasks, GLibraryProgressTexts.def).
#define FM_PROGRESS_TEXT(getter, text) static const std::string& getter();
#include "GFontManagerProgressTexts.def"
#include "GLibraryProgressTexts.def"
#include "GWorkgroupProgressTexts.def"
#undef FM_PROGRESS_TEXT

private:
    GFontManagerConstants() = delete;
};
