/*
 * Builds a table with its own primary key, not a lookup table, although its rows concern library
 * memberships. The constructor names it, then the layout rows supply the rest.
 */
#include "GFontWorkgroupUserPermissionsTableDef_68.h"

#include "GFontWorkgroupTableDef.h"
#include "GOrchidraSettingsTableDefs.h"

#define HISTORIC_CLASS GFontWorkgroupUserPermissionsTableDef_68
#define HISTORIC_DEF "68/GTableLayouts_68.def"
#define HISTORIC_WANT_GFontWorkgroupUserPermissionsTableDef_68
#include "GHistoricTableClass.inc"

GFontWorkgroupUserPermissionsTableDef_68::GFontWorkgroupUserPermissionsTableDef_68()
    : GSqlitePrimaryKeyTableDef(GetTableName())
{
    BuildHistoricTable(*this, HistoricClassRows());
}

GFontWorkgroupUserPermissionsTableDef_68::~GFontWorkgroupUserPermissionsTableDef_68() {}
