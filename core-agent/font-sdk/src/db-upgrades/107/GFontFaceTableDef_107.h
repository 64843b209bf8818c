#pragma once

// "FontFace" as at schema 107, which the step from 98 rebuilds once it has
// moved the favourite flag into the favourites table. Layout:
// GTableLayouts_107.def.

#include <string>

#include "GFontFaceTableDef.h"
#include "GOrchidraServerBaseTableDef.h"
#include "GHistoricTableRows.h"
#include "GSqliteTableDef.h"

class GFontFaceTableDef_107 : public GSqlitePrimaryKeyTableDef, public GOrchidraServerBaseTableDef
{
public:
    GFontFaceTableDef_107();
    ~GFontFaceTableDef_107() override;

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

#define HISTORIC_DEF "107/GTableLayouts_107.def"
#define HISTORIC_WANT_GFontFaceTableDef_107
#include "GHistoricTableDeclare.inc"
#undef HISTORIC_WANT_GFontFaceTableDef_107
#undef HISTORIC_DEF
};
