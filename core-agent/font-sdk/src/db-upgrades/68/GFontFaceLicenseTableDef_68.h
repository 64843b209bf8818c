#pragma once

// "FontFaceLicense" as at schema 68, which the step to 68 rebuilds: the
// licences recorded for each face. Layout: GTableLayouts_68.def.

#include <string>

#include "GHistoricTableRows.h"
#include "GSqliteTableDef.h"

class GFontFaceLicenseTableDef_68 : public GSqliteLookupTableDef
{
public:
    GFontFaceLicenseTableDef_68();
    ~GFontFaceLicenseTableDef_68() override;

#define HISTORIC_DEF "68/GTableLayouts_68.def"
#define HISTORIC_WANT_GFontFaceLicenseTableDef_68
#include "GHistoricTableDeclare.inc"
#undef HISTORIC_WANT_GFontFaceLicenseTableDef_68
#undef HISTORIC_DEF
};
