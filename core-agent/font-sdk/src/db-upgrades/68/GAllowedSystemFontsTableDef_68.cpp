/*
 * Passes the table name to the base, then has the constructor body complete the definition from
 * the rows selected for this class in the schema 68 layout.
 */
#include "GAllowedSystemFontsTableDef_68.h"

#include "GFontWorkgroupTableDef.h"
#include "GOrchidraSettingsTableDefs.h"

#define HISTORIC_CLASS GAllowedSystemFontsTableDef_68
#define HISTORIC_DEF "68/GTableLayouts_68.def"
#define HISTORIC_WANT_GAllowedSystemFontsTableDef_68
#include "GHistoricTableClass.inc"

GAllowedSystemFontsTableDef_68::GAllowedSystemFontsTableDef_68() : GSqliteTableDef(GetTableName())
{
    BuildHistoricTable(*this, HistoricClassRows());
}

GAllowedSystemFontsTableDef_68::~GAllowedSystemFontsTableDef_68() {}
