#pragma once

// "FontFace" as at schema 80, which the step from 77 rebuilds: a face now
// has a price. Layout: GTableLayouts_80.def.

#include <string>

#include "80/GOrchidraSdkTypes_80.h"
#include "GHistoricTableRows.h"
#include "GSqliteTableDef.h"

class GFontFaceTableDef_80 : public GSqlitePrimaryKeyTableDef
{
public:
    GFontFaceTableDef_80();
    ~GFontFaceTableDef_80() override;

    // An update keeps "secondary" and the keys whose values changed; one that
    // changed none of them is emptied.
    TUInt32 TransformSqliteChange(const SqliteChange& rawChange, boost::shared_ptr<GKVTree>& outData) const override;

    // Locations 1 to 9 ("Vault" to "Web"); "Invalid" for any other value.
    static std::string FontLocationTypeEnumToString(GOrchidraSdkTypes_80::EFontLocationType eLocation);
    // Case-insensitive; the invalid location, logged, for any other text.
    static GOrchidraSdkTypes_80::EFontLocationType StringToFontLocationTypeEnum(const std::string& strLocation);
    // "mac", "win", "crossplatform", "none"; "none" for any other value.
    static std::string PlatformTypeEnumToString(GOrchidraSdkTypes_80::EPlatformType ePlatform);
    // Case-insensitive; "none", logged, for any other text.
    static GOrchidraSdkTypes_80::EPlatformType StringToPlatformTypeEnum(const std::string& strPlatform);

#define HISTORIC_DEF "80/GTableLayouts_80.def"
#define HISTORIC_WANT_GFontFaceTableDef_80
#include "GHistoricTableDeclare.inc"
#undef HISTORIC_WANT_GFontFaceTableDef_80
#undef HISTORIC_DEF
};
