#pragma once

// "FontFaceSet" as at schema 68, which the step to 68 rebuilds: set
// membership with the counter triggers of 59. Layout: GTableLayouts_68.def.

#include <string>

#include "GHistoricTableRows.h"
#include "GSqliteTableDef.h"

class GFontFaceSetTableDef_68 : public GSqliteLookupTableDef
{
public:
    GFontFaceSetTableDef_68();
    ~GFontFaceSetTableDef_68() override;

    // The counter triggers of the sets.
    std::string GetCreateTriggerSql() const override;

#define HISTORIC_DEF "68/GTableLayouts_68.def"
#define HISTORIC_WANT_GFontFaceSetTableDef_68
#include "GHistoricTableDeclare.inc"
#undef HISTORIC_WANT_GFontFaceSetTableDef_68
#undef HISTORIC_DEF
};
