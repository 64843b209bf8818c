#pragma once

// "FontWorkgroupUserPermissions" as at schema 68, which the step to 68
// rebuilds: nineteen flags per library membership, all off by default.
// Layout: GTableLayouts_68.def.

#include <string>

#include "GHistoricTableRows.h"
#include "GSqliteTableDef.h"

class GFontWorkgroupUserPermissionsTableDef_68 : public GSqlitePrimaryKeyTableDef
{
public:
    GFontWorkgroupUserPermissionsTableDef_68();
    ~GFontWorkgroupUserPermissionsTableDef_68() override;

#define HISTORIC_DEF "68/GTableLayouts_68.def"
#define HISTORIC_WANT_GFontWorkgroupUserPermissionsTableDef_68
#include "GHistoricTableDeclare.inc"
#undef HISTORIC_WANT_GFontWorkgroupUserPermissionsTableDef_68
#undef HISTORIC_DEF
};
