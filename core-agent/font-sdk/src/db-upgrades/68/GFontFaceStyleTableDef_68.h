#pragma once

// "FontFaceStyle" as at schema 68, which the step to 68 rebuilds: the
// styles of each face, scanned or assigned. Layout: GTableLayouts_68.def.

#include <string>

#include "GHistoricTableRows.h"
#include "GSqliteTableDef.h"

class GFontFaceStyleTableDef_68 : public GSqliteLookupTableDef
{
public:
    GFontFaceStyleTableDef_68();
    ~GFontFaceStyleTableDef_68() override;

#define HISTORIC_DEF "68/GTableLayouts_68.def"
#define HISTORIC_WANT_GFontFaceStyleTableDef_68
#include "GHistoricTableDeclare.inc"
#undef HISTORIC_WANT_GFontFaceStyleTableDef_68
#undef HISTORIC_DEF
};
