#pragma once

// "FontFace" as at schema 75, which the step from 74 rebuilds: location 9,
// "Web", joins the locations. Layout: GTableLayouts_75.def.

#include <string>

#include "GFontFaceTableDef.h"
#include "GHistoricTableRows.h"
#include "GSqliteTableDef.h"

class GFontFaceTableDef_75 : public GSqlitePrimaryKeyTableDef
{
public:
    GFontFaceTableDef_75();
    ~GFontFaceTableDef_75() override;

    // An update keeps "secondary" and the keys whose values changed; one that
    // changed none of them is emptied.
    TUInt32 TransformSqliteChange(const SqliteChange& rawChange, boost::shared_ptr<GKVTree>& outData) const override;

    // Locations 1 to 9 ("Vault" to "Web"); "Invalid" for any other value.
    static std::string FontLocationTypeEnumToString(EFontLocationType eLocation);
    // Case-insensitive; the invalid location, logged, for any other text.
    static EFontLocationType StringToFontLocationTypeEnum(const std::string& strLocation);
    // "mac", "win", "crossplatform", "none"; "none" for any other value.
    static std::string PlatformTypeEnumToString(EPlatformType ePlatform);
    // Case-insensitive; "none", logged, for any other text.
    static EPlatformType StringToPlatformTypeEnum(const std::string& strPlatform);

#define HISTORIC_DEF "75/GTableLayouts_75.def"
#define HISTORIC_WANT_GFontFaceTableDef_75
#include "GHistoricTableDeclare.inc"
#undef HISTORIC_WANT_GFontFaceTableDef_75
#undef HISTORIC_DEF
};
