#pragma once

// The product family of a host application: it picks the preferences domain,
// the default preferences and the family's own dialog behaviour.

#include <string>

namespace CPF
{
extern const char* const kFamilyOther;  // "Other"

// The family of hostApp, compared exactly with the known host names
// (CPFHostApps.def); "Other" for every other name, the empty one included.
std::string MapHostAppToProductFamily(const std::string& hostApp);
}  // namespace CPF
