#pragma once

// "FontFace" as at schema 71, the first of the frozen face tables. No step
// builds it; the activation and set-membership tables of 71 name it.
// Layout: GTableLayouts_71.def.

#include <string>

#include "GFontFaceTableDef.h"
#include "GHistoricTableRows.h"
#include "GSqliteTableDef.h"

class GFontFaceTableDef_71 : public GSqlitePrimaryKeyTableDef
{
public:
    GFontFaceTableDef_71();
    ~GFontFaceTableDef_71() override;

    // An update keeps "secondary" and the keys whose values changed; one that
    // changed none of them is emptied.
    TUInt32 TransformSqliteChange(const SqliteChange& rawChange, boost::shared_ptr<GKVTree>& outData) const override;

    // Locations 1 to 8 ("Vault" to "System"); "Invalid" for any other value.
    static std::string FontLocationTypeEnumToString(EFontLocationType eLocation);
    // Case-insensitive; the invalid location, logged, for any other text.
    static EFontLocationType StringToFontLocationTypeEnum(const std::string& strLocation);
    // "mac", "win", "crossplatform", "none"; "none" for any other value.
    static std::string PlatformTypeEnumToString(EPlatformType ePlatform);
    // Case-insensitive; "none", logged, for any other text.
    static EPlatformType StringToPlatformTypeEnum(const std::string& strPlatform);

#define HISTORIC_DEF "71/GTableLayouts_71.def"
#define HISTORIC_WANT_GFontFaceTableDef_71
#include "GHistoricTableDeclare.inc"
#undef HISTORIC_WANT_GFontFaceTableDef_71
#undef HISTORIC_DEF
};
