#pragma once

// "FontFaceSet" as at schema 71: set membership, with the triggers that
// keep the sets' face and active counts; the step to 71 runs its trigger
// text on the stored table. Layout: GTableLayouts_71.def.

#include <string>

#include "GHistoricTableRows.h"
#include "GSqliteTableDef.h"

class GFontFaceSetTableDef_71 : public GSqliteLookupTableDef
{
public:
    GFontFaceSetTableDef_71();
    ~GFontFaceSetTableDef_71() override;

    // The counter triggers of the sets.
    std::string GetCreateTriggerSql() const override;

#define HISTORIC_DEF "71/GTableLayouts_71.def"
#define HISTORIC_WANT_GFontFaceSetTableDef_71
#include "GHistoricTableDeclare.inc"
#undef HISTORIC_WANT_GFontFaceSetTableDef_71
#undef HISTORIC_DEF
};
