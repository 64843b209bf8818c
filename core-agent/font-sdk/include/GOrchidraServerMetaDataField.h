#pragma once

// SServerMetaDataField: one attribute value as the font server sends it
// (a style, keyword, foundry or classification name with its server
// identity).

#include <string>

#include "GTypes.h"
#include "GUuid.h"

struct SServerMetaDataField
{
    GUuid uuidServerAssigned = GUuid::kEmptyUuid;
    TUInt32 nServerVersion = 0;
    std::string strValue = "Untitled";
};
