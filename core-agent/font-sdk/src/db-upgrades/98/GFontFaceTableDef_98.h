#pragma once

// "FontFace" as at schema 98, which the step to 98 rebuilds and the step
// to 107 reads the favourites from. Layout: GTableLayouts_98.def.

#include <string>

#include "GFontFaceTableDef.h"
#include "GOrchidraServerBaseTableDef.h"
#include "GHistoricTableRows.h"
#include "GSqliteTableDef.h"

class GFontFaceTableDef_98 : public GSqlitePrimaryKeyTableDef, public GOrchidraServerBaseTableDef
{
public:
    GFontFaceTableDef_98();
    ~GFontFaceTableDef_98() override;

    // An update keeps "secondary" and the keys whose values changed; one that
    // changed none of them is emptied.
    TUInt32 TransformSqliteChange(const SqliteChange& rawChange,
                                  boost::shared_ptr<GKVTree>& outData) const override;

    // Locations 1 to 10; "Invalid" for any other value.
    static std::string FontLocationTypeEnumToString(EFontLocationType eLocation);
    // Case-insensitive; kLocationType_Invalid, logged, for any other text.
    static EFontLocationType StringToFontLocationTypeEnum(const std::string& strLocation);
    // "mac", "win", "crossplatform", "none"; "none" for any other value.
    static std::string PlatformTypeEnumToString(EPlatformType ePlatform);
    // Case-insensitive; kPlatform_None, logged, for any other text.
    static EPlatformType StringToPlatformTypeEnum(const std::string& strPlatform);

#define HISTORIC_DEF "98/GTableLayouts_98.def"
#define HISTORIC_WANT_GFontFaceTableDef_98
#include "GHistoricTableDeclare.inc"
#undef HISTORIC_WANT_GFontFaceTableDef_98
#undef HISTORIC_DEF
};
