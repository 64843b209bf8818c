#pragma once

// GFontPlatform: which faces this system can use, decided once from the
// platform a face was made for (FontFace.platform). The stored value stays
// what the font is ("win" for a PFB/PFM Type 1, "mac" for a resource-fork
// font) because peers and stored files read it; every filter, preview,
// activation and index path asks this class, never the raw value, whether a
// face belongs to "the other platform" here.
//
// Linux: fontconfig and FreeType read sfnt fonts and the Windows formats
// (PFB/PFM and AFM-paired Type 1, FNT) natively; only the classic Mac
// resource-fork fonts, whose data fontconfig never opens, are foreign.
// Stateless; any thread.

#include <vector>

#include "GFontFaceTableDef.h"

class GFontPlatform
{
public:
    GFontPlatform() = delete;

    // Whether faces made for ePlatform can be previewed, activated and
    // indexed here. False for kPlatform_None and unknown values.
    static bool IsNative(EPlatformType ePlatform);

    // Whether ePlatform is a known platform whose faces this system cannot use.
    static bool IsOtherPlatform(EPlatformType ePlatform);

    // The same for a raw column or proxy value.
    static bool IsOtherPlatformValue(int platformValue);

    // The known platforms, native ones and foreign ones, for SQL IN lists.
    static std::vector<int> NativePlatforms();
    static std::vector<int> OtherPlatforms();

private:
    static bool OSIsNative(EPlatformType ePlatform);
};
