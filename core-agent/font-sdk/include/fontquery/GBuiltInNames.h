#pragma once

// GBuiltInNames: the names a user reads for the built-in library and
// smart-set names the system stores, and the library name a query gives a
// font of several libraries. Those stored names are keys
// ("System Fonts (LOCALIZE ME)") that stored files and peers rely on, so
// they stay as they are; whatever shows one to a user (a listing, the
// GUI's fallback) shows its English name from the one table
// GBuiltInNames.def instead. No state: any thread may call.

#include <string>
#include <utility>
#include <vector>

class GBuiltInNames
{
public:
    // The English name of a stored built-in name; any other text comes back
    // unchanged.
    static std::string GetDisplayName(const std::string& stored);
    // Every stored built-in name with its English name, in table order.
    static const std::vector<std::pair<std::string, std::string>>& GetAll();
};
