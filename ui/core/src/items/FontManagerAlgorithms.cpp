/*
 * Holds the rules for which activation mode a click leads to and which locations and workgroup
 * types permit a change. The methods keep no state; the one outside input is the user's default
 * activation preference.
 */
#include "FontManagerAlgorithms.h"

#include "GUserDefaults.h"

const char* const FontManagerAlgorithms::kDefaultFontActivationKey = "defaultFontActivation";
const char* const FontManagerAlgorithms::kPermanentActivation = "permanentActivation";

namespace
{
constexpr TSInt32 kInactive = 0;
constexpr TSInt32 kTemporary = 3;
constexpr TSInt32 kPermanent = 4;
constexpr TSInt32 kServerPermanent = 5;
constexpr TSInt32 kLeftInPlaceTemp = 3;
}  // namespace

// The comparison works as an exclusive or: reverse flips the preferred mode. With
// "permanentActivation" stored, false gives 4 and true gives 3; with another value stored, the
// results swap.
TSInt32 FontManagerAlgorithms::defaultActivationModeWithReversal(bool reverse)
{
    const bool permanent = GUserDefaults::Standard().GetString(kDefaultFontActivationKey) == kPermanentActivation;
    return permanent != reverse ? kPermanent : kTemporary;
}

// Works as a toggle: active modes go to inactive, or with reverse a user mode switches between
// temporary and permanent. Modes without a case, such as 0 and 8, take the user's default.
TSInt32 FontManagerAlgorithms::nextActivationModeFromMode(TSInt32 mode, bool reverse, TSInt32 fontLocationType)
{
    switch (mode)
    {
        case 3:   // user temporary
        case 10:  // design user temporary
            // A temporarily added in-place font cannot become permanent.
            return reverse && fontLocationType != kLeftInPlaceTemp ? kPermanent : kInactive;
        case 4:   // user permanent
        case 11:  // design user permanent
            return reverse ? kTemporary : kInactive;
        case 1:  // plug-in auto
        case 9:  // design plug-in auto
        case 2:  // global auto
        case 5:  // server permanent
            return kInactive;
        default:
            return defaultActivationModeWithReversal(reverse);
    }
}

// Unlike the font version, this does not read the preference: states 0 and 4 start as temporary,
// or permanent with reverse. State 5 keeps its mode.
TSInt32 FontManagerAlgorithms::nextSetActivationModeFromState(TSInt32 state, bool reverse)
{
    switch (state)
    {
        case 0:
        case 4:
            return reverse ? kPermanent : kTemporary;
        case 1:
            return kTemporary;
        case 3:
            return reverse ? kPermanent : kInactive;
        case 5:
            return kServerPermanent;
        default:
            return kInactive;
    }
}

// Both directions get the same answer. Locations 0 and 11 refuse; 11 is the one
// ActivationImagesCache treats as Typekit.
bool FontManagerAlgorithms::canActivateOrDeactivate(bool activate, TSInt32 fontLocationType)
{
    (void)activate;
    return fontLocationType != 0 && fontLocationType != 11;
}

bool FontManagerAlgorithms::canActivateOrDeactivateForWorkgroupType(bool activate, TSInt32 workgroupType)
{
    switch (workgroupType)
    {
        case 0:
        case 1:
        case 2:
        case 3:
        case 4:
        case 7:
        case 8:
        case 10:
        case 11:
            return true;
        case 100:
            return !activate;  // the preview-only library
        // Unlisted workgroup types refuse both directions.
        default:
            return false;
    }
}
