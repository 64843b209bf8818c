#pragma once

#include "GTypes.h"

// Where the files of fonts being added will live; carried by the add-fonts
// request and kept with each file's analysis results. A fixed 32-bit type:
// values arrive from outside and may be none of these.
enum EAddFontLocation : TSInt32
{
    kAddFontLocation_InPlace = 0,
    kAddFontLocation_InPlaceTemp = 1,
    kAddFontLocation_Vault = 2,
    kAddFontLocation_System = 3,
    kAddFontLocation_Google = 4,
    kAddFontLocation_Typekit = 5,
    kAddFontLocation_InPlaceCorrupt = 6
};
