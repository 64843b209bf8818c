#pragma once

// "FontFace" as at schema 1005, which the step from 1004 rebuilds (faces
// keep their scanned family group only, and gain the date they were added);
// the step to 1006 reads its getters. Layout: GTableLayouts_1005.def.

#include <string>

#include "GFontFaceTableDef.h"
#include "GOrchidraServerBaseTableDef.h"
#include "GHistoricTableRows.h"
#include "GSqliteTableDef.h"

class GFontFaceTableDef_1005 : public GSqlitePrimaryKeyTableDef, public GOrchidraServerBaseTableDef
{
public:
    GFontFaceTableDef_1005();
    ~GFontFaceTableDef_1005() override;

    // An update keeps "secondary" and the keys whose values changed; one that
    // changed none of them is emptied.
    TUInt32 TransformSqliteChange(const SqliteChange& rawChange,
                                  boost::shared_ptr<GKVTree>& outData) const override;

    // Locations 1 to 11; "Invalid" for any other value.
    static std::string FontLocationTypeEnumToString(EFontLocationType eLocation);
    // Case-insensitive; kLocationType_Invalid, logged, for any other text.
    static EFontLocationType StringToFontLocationTypeEnum(const std::string& strLocation);
    // "mac", "win", "crossplatform", "none"; "none" for any other value.
    static std::string PlatformTypeEnumToString(EPlatformType ePlatform);
    // Case-insensitive; kPlatform_None, logged, for any other text.
    static EPlatformType StringToPlatformTypeEnum(const std::string& strPlatform);

#define HISTORIC_DEF "1005/GTableLayouts_1005.def"
#define HISTORIC_WANT_GFontFaceTableDef_1005
#include "GHistoricTableDeclare.inc"
#undef HISTORIC_WANT_GFontFaceTableDef_1005
#undef HISTORIC_DEF
};
