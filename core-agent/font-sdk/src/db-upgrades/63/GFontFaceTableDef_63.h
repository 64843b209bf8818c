#pragma once

// "FontFace" as at schema 63, the layout in force until the step to 68
// rebuilds it: one row per face, unique per server, type, foundry, name,
// version, checksum and location. Layout: GTableLayouts_63.def.

#include <string>

#include "GFontFaceTableDef.h"
#include "GHistoricTableRows.h"
#include "GOrchidraServerBaseTableDef.h"
#include "GSqliteTableDef.h"

class GFontFaceTableDef_63 : public GSqlitePrimaryKeyTableDef, public GOrchidraServerBaseTableDef
{
public:
    GFontFaceTableDef_63();
    ~GFontFaceTableDef_63() override;

    // The inherited blank and one more: the table has no triggers of its own.
    std::string GetCreateTriggerSql() const override;

    // Locations 1 to 8; "Invalid" for any other value.
    static std::string FontLocationTypeEnumToString(EFontLocationType eLocation);
    // Case-insensitive; kLocationType_Invalid, logged, for any other text.
    static EFontLocationType StringToFontLocationTypeEnum(const std::string& strLocation);
    // "mac", "win", "crossplatform", "none"; "none" for any other value.
    static std::string PlatformTypeEnumToString(EPlatformType ePlatform);
    // Case-insensitive; kPlatform_None, logged, for any other text.
    static EPlatformType StringToPlatformTypeEnum(const std::string& strPlatform);

#define HISTORIC_DEF "63/GTableLayouts_63.def"
#define HISTORIC_WANT_GFontFaceTableDef_63
#define HISTORIC_NEW_STRING_GETTERS
#include "GHistoricTableDeclare.inc"
#undef HISTORIC_NEW_STRING_GETTERS
#undef HISTORIC_WANT_GFontFaceTableDef_63
#undef HISTORIC_DEF
};
