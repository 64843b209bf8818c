#pragma once

// GLocalizedStrings: the texts of the GUI, looked up by key in a named string
// table ("VDSErrors", "OfflineMode", "ProgressStrings", and the default table
// "Localizable"). Every lookup has the empty fallback: a key that a table
// does not translate comes back as the key itself. Without an installed
// implementation every key is its own text. Any thread may look up.

#include <string>

#include "GSharedService.h"

class ILocalizedStrings
{
public:
    virtual ~ILocalizedStrings() = default;
    // The table's text of the key, or the key itself.
    virtual std::string Lookup(const std::string& table, const std::string& key) const = 0;
};

class GLocalizedStrings : public GSharedService<ILocalizedStrings>
{
public:
    static const char* const kDefaultTable;  // "Localizable"

    static std::string Get(const std::string& key, const std::string& table = kDefaultTable);
};
