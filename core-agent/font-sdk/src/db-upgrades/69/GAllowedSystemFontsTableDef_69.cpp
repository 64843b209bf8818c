/*
 * Names the plain table base, default-constructs the added server base, and then fills the
 * definition from the schema 69 rows.
 */
#include "GAllowedSystemFontsTableDef_69.h"

#define HISTORIC_CLASS GAllowedSystemFontsTableDef_69
#define HISTORIC_DEF "69/GTableLayouts_69.def"
#define HISTORIC_WANT_GAllowedSystemFontsTableDef_69
#include "GHistoricTableClass.inc"

GAllowedSystemFontsTableDef_69::GAllowedSystemFontsTableDef_69() : GSqliteTableDef(GetTableName())
{
    BuildHistoricTable(*this, HistoricClassRows());
}

GAllowedSystemFontsTableDef_69::~GAllowedSystemFontsTableDef_69() {}
