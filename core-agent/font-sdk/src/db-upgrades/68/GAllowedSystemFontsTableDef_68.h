#pragma once

// "AllowedSystemFonts" as at schema 68, which the step to 68 adds: the
// system font file names each server allows. Layout: GTableLayouts_68.def.

#include <string>

#include "GHistoricTableRows.h"
#include "GSqliteTableDef.h"

class GAllowedSystemFontsTableDef_68 : public GSqliteTableDef
{
public:
    GAllowedSystemFontsTableDef_68();
    ~GAllowedSystemFontsTableDef_68() override;

#define HISTORIC_DEF "68/GTableLayouts_68.def"
#define HISTORIC_WANT_GAllowedSystemFontsTableDef_68
#include "GHistoricTableDeclare.inc"
#undef HISTORIC_WANT_GAllowedSystemFontsTableDef_68
#undef HISTORIC_DEF
};
