#pragma once

// Which of some fonts a library may take, by where each font lives: system
// and Typekit fonts never join a library (dropped quietly while others
// remain), and the Google master library takes Google fonts only. The one
// rule behind the data facade's preflight and the agent's own check of the
// same requests. Stateless; any thread.

#include <utility>
#include <vector>

#include "GErrorCodeTable.h"
#include "GFontFaceTableDef.h"
#include "GFontWorkgroupTableDef.h"
#include "GTypes.h"

class GLibraryFontsPreflight
{
public:
    GLibraryFontsPreflight() = delete;

    static constexpr TUInt32 kCannotAddSystemFontsToWorkgroup =
        FM_REGISTERED_ERROR_CODE(GOrchidraDataFacade, kCannotAddSystemFontsToWorkgroup);
    static constexpr TUInt32 kCannotAddNonGoogleFontsToWorkgroup =
        FM_REGISTERED_ERROR_CODE(GOrchidraDataFacade, kCannotAddNonGoogleFontsToWorkgroup);
    static constexpr TUInt32 kCannotAddTypekitFontsToWorkgroup =
        FM_REGISTERED_ERROR_CODE(GOrchidraDataFacade, kCannotAddTypekitFontsToWorkgroup);

    typedef std::vector<std::pair<TUInt32, EFontLocationType>> TFontLocations;

    // allowed: the ids the library may take, in the given order. Fails, with
    // allowed left empty, with kCannotAddNonGoogleFontsToWorkgroup when the
    // library is the Google master and one font is not a Google font, or
    // with kCannotAddSystemFontsToWorkgroup / kCannotAddTypekitFontsToWorkgroup
    // when nothing but such fonts was given.
    static TUInt32 KeepAllowedFonts(EWorkgroupType libraryType, const TFontLocations& fonts,
                                    std::vector<TUInt32>& allowed);
};
