#pragma once

// "FontFaceSet" as at schema 1005: set membership, with the triggers that
// keep the sets' face and active counts. Layout: GTableLayouts_1005.def.

#include <string>

#include "GHistoricTableRows.h"
#include "GSqliteTableDef.h"

class GFontFaceSetTableDef_1005 : public GSqliteLookupTableDef
{
public:
    GFontFaceSetTableDef_1005();
    ~GFontFaceSetTableDef_1005() override;

    // The counter triggers of the sets.
    std::string GetCreateTriggerSql() const override;

#define HISTORIC_DEF "1005/GTableLayouts_1005.def"
#define HISTORIC_WANT_GFontFaceSetTableDef_1005
#include "GHistoricTableDeclare.inc"
#undef HISTORIC_WANT_GFontFaceSetTableDef_1005
#undef HISTORIC_DEF
};
