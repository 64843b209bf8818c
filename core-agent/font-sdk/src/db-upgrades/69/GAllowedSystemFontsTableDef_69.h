#pragma once

// "AllowedSystemFonts" as at schema 69: the system fonts that may be
// activated, one file name per server, now with the server columns. Layout:
// GTableLayouts_69.def.

#include <string>

#include "GHistoricTableRows.h"
#include "GOrchidraServerBaseTableDef.h"
#include "GSqliteTableDef.h"

class GAllowedSystemFontsTableDef_69 : public GSqliteTableDef, public GOrchidraServerBaseTableDef
{
public:
    GAllowedSystemFontsTableDef_69();
    ~GAllowedSystemFontsTableDef_69() override;

#define HISTORIC_DEF "69/GTableLayouts_69.def"
#define HISTORIC_WANT_GAllowedSystemFontsTableDef_69
#include "GHistoricTableDeclare.inc"
#undef HISTORIC_WANT_GAllowedSystemFontsTableDef_69
#undef HISTORIC_DEF
};
