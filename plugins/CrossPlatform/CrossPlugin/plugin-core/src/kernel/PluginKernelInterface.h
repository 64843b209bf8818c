#pragma once

// The static helpers behind libPluginKernel's JSON C API (PluginKernel.h).

#include <string>
#include <vector>

#include "CoreFoundationLite.h"

class PluginKernelInterface
{
public:
    PluginKernelInterface() = delete;

    // The font records of a JSON array, or of an object's "DocumentFonts"
    // array; null for anything else. The caller releases the array.
    static CFMutableArrayRef CreateFontInfoCFArrayFromJSON(const std::string& json);
    // Merges those records into fonts by PostScript name.
    static void UpdateUsingKnownFontUsage(CFMutableArrayRef fonts, const std::string& json);
    // The 31 preference keys GetSettings reports, in its order.
    static const std::vector<std::string>& GetAllPreferenceKeys();
};
