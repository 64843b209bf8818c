#pragma once

// "FontFace" as at schema 1006, which the step from 1005 rebuilds after it
// has moved the assigned classification and foundry into their link tables.
// Layout: GTableLayouts_1006.def.

#include <string>

#include "GFontFaceTableDef.h"
#include "GOrchidraServerBaseTableDef.h"
#include "GHistoricTableRows.h"
#include "GSqliteTableDef.h"

class GFontFaceTableDef_1006 : public GSqlitePrimaryKeyTableDef, public GOrchidraServerBaseTableDef
{
public:
    GFontFaceTableDef_1006();
    ~GFontFaceTableDef_1006() override;

    // An update keeps "secondary" and the keys whose values changed; one that
    // changed none of them is emptied.
    TUInt32 TransformSqliteChange(const SqliteChange& rawChange,
                                  boost::shared_ptr<GKVTree>& outData) const override;

    // Locations 1 to 12; "Invalid" for any other value.
    static std::string FontLocationTypeEnumToString(EFontLocationType eLocation);
    // Case-insensitive; kLocationType_Invalid, logged, for any other text.
    static EFontLocationType StringToFontLocationTypeEnum(const std::string& strLocation);
    // "mac", "win", "crossplatform", "none"; "none" for any other value.
    static std::string PlatformTypeEnumToString(EPlatformType ePlatform);
    // Case-insensitive; kPlatform_None, logged, for any other text.
    static EPlatformType StringToPlatformTypeEnum(const std::string& strPlatform);

#define HISTORIC_DEF "1006/GTableLayouts_1006.def"
#define HISTORIC_WANT_GFontFaceTableDef_1006
#include "GHistoricTableDeclare.inc"
#undef HISTORIC_WANT_GFontFaceTableDef_1006
#undef HISTORIC_DEF
};
