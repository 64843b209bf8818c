#pragma once

// "FontFaceSet" as at schema 59, whose triggers the step from 57 makes
// anew: set membership, with the triggers that keep the sets' face and active
// counts. Layout: GTableLayouts_59.def.

#include <string>

#include "GHistoricTableRows.h"
#include "GSqliteTableDef.h"

class GFontFaceSetTableDef_59 : public GSqliteLookupTableDef
{
public:
    GFontFaceSetTableDef_59();
    ~GFontFaceSetTableDef_59() override;

    // The counter triggers of the sets.
    std::string GetCreateTriggerSql() const override;

#define HISTORIC_DEF "59/GTableLayouts_59.def"
#define HISTORIC_WANT_GFontFaceSetTableDef_59
#define HISTORIC_NEW_STRING_GETTERS
#include "GHistoricTableDeclare.inc"
#undef HISTORIC_NEW_STRING_GETTERS
#undef HISTORIC_WANT_GFontFaceSetTableDef_59
#undef HISTORIC_DEF
};
