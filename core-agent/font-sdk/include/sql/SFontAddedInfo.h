#pragma once

// SFontAddedInfo: one face to be added to a library (or, through its library,
// to a set), with the web font's UUID of that membership; the empty UUID for
// an ordinary font.

#include "GTypes.h"
#include "GUuid.h"

struct SFontAddedInfo
{
    SFontAddedInfo() : nFontID(0), webFontUUID(GUuid::kEmptyUuid) {}
    explicit SFontAddedInfo(TUInt32 fontID) : nFontID(fontID), webFontUUID(GUuid::kEmptyUuid) {}
    SFontAddedInfo(TUInt32 fontID, const GUuid& uuid) : nFontID(fontID), webFontUUID(uuid) {}

    TUInt32 nFontID;
    GUuid webFontUUID;
};
