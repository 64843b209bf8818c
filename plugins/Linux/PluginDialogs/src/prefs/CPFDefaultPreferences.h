#pragma once

// The default preferences of a product family (CPFPreferenceKeys.def).

#include <string>

#include "CoreFoundationLite.h"

namespace CPF
{
// A new dictionary of the family's defaults, booleans and integers as
// numbers; an empty family (no initialisation yet) gets an empty one.
CFMutableDictionaryRef CreateDefaultPreferences(const std::string& family);
}  // namespace CPF
