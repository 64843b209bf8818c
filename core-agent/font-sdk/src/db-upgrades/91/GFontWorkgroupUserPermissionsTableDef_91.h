#pragma once

// "FontWorkgroupUserPermissions" as at schema 91: the rights of one user in
// one library. Layout: GTableLayouts_91.def.

#include <string>

#include "GHistoricTableRows.h"
#include "GSqliteTableDef.h"

class GFontWorkgroupUserPermissionsTableDef_91 : public GSqlitePrimaryKeyTableDef
{
public:
    GFontWorkgroupUserPermissionsTableDef_91();
    ~GFontWorkgroupUserPermissionsTableDef_91() override;

#define HISTORIC_DEF "91/GTableLayouts_91.def"
#define HISTORIC_WANT_GFontWorkgroupUserPermissionsTableDef_91
#include "GHistoricTableDeclare.inc"
#undef HISTORIC_WANT_GFontWorkgroupUserPermissionsTableDef_91
#undef HISTORIC_DEF
};
