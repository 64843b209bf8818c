/*
 * Filters the fonts meant for a library by their location, keeping accepted ids in input order and
 * returning an error code when the list is refused.
 */
#include "GLibraryFontsPreflight.h"

TUInt32 GLibraryFontsPreflight::KeepAllowedFonts(EWorkgroupType libraryType, const TFontLocations& fonts,
                                                 std::vector<TUInt32>& allowed)
{
    allowed.clear();
    bool containsSystemFonts = false;
    bool containsTypekitFonts = false;
    for (const std::pair<TUInt32, EFontLocationType>& font : fonts)
    {
        // A single other font refuses the whole list for the Google master.
        if (libraryType == kWorkgroupType_MasterGoogle && font.second != kLocationType_Google)
        {
            // Drops the ids accepted before the mismatch was met, so a refused list leaves no
            // partial result.
            allowed.clear();
            return kCannotAddNonGoogleFontsToWorkgroup;
        }
        if (GFontFaceTableDef::IsSystemFontLocation(font.second))
            containsSystemFonts = true;
        else if (font.second == kLocationType_Typekit)
            containsTypekitFonts = true;
        else
            allowed.push_back(font.first);
    }
    // Blocked fonts are dropped without an error while another font remains: one system and one
    // ordinary font give 0 and one id. If both blocked kinds occur alone, the system error wins.
    // An empty list returns 0.
    if (allowed.empty() && containsSystemFonts)
        return kCannotAddSystemFontsToWorkgroup;
    if (allowed.empty() && containsTypekitFonts)
        return kCannotAddTypekitFontsToWorkgroup;
    return 0;
}
