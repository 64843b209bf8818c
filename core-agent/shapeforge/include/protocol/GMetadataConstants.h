#pragma once

// GMetadataConstants: the built-in vocabulary of font attributes with which
// every standalone library starts (112 styles, 98 foundries, 15
// classifications), written once in GMetadataConstants.def. The font-analysis
// helper maps what it finds in a font onto these names, and the agent stores
// them at start-up. Every getter returns a process-wide constant built on its
// first call (thread-safe); the list builders return a new copy in list order.

#include <string>
#include <vector>

class GMetadataConstants
{
public:
    GMetadataConstants() = delete;

#define FM_METADATA_NAME(kind, getter, text) static const std::string& getter();
#include "GMetadataConstants.def"
#undef FM_METADATA_NAME

    static std::vector<std::string> GetStyles();
    static std::vector<std::string> GetFoundries();
    static std::vector<std::string> GetClassifications();

    static const std::string& GetTrueTypeFileExtension();             // ".ttf"
    static const std::string& GetOpenTypeTrueTypeFileExtension();     // ".otf"
    static const std::string& GetOpenTypePostscriptFileExtension();   // ".otf"
};
