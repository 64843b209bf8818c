#pragma once

// FontManagerAlgorithms: the rules every activation control follows: the
// mode a click on a font's, family's or set's activation button asks for,
// the default mode, and whether a location or library allows activation.
// Pure functions of their arguments and of the user default
// "defaultFontActivation"; any thread may call.

#include "GTypes.h"

class FontManagerAlgorithms
{
public:
    static const char* const kDefaultFontActivationKey;  // "defaultFontActivation"
    static const char* const kPermanentActivation;       // "permanentActivation"

    // 4 when the default says permanent, else 3; reverse swaps them.
    static TSInt32 defaultActivationModeWithReversal(bool reverse);
    static TSInt32 nextActivationModeFromMode(TSInt32 mode, bool reverse, TSInt32 fontLocationType);
    static TSInt32 nextSetActivationModeFromState(TSInt32 state, bool reverse);
    // NO for location types 0 and 11 whatever activate says.
    static bool canActivateOrDeactivate(bool activate, TSInt32 fontLocationType);
    static bool canActivateOrDeactivateForWorkgroupType(bool activate, TSInt32 workgroupType);
};
