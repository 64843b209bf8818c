#pragma once

// "FontFaceWorkgroup" as at schema 68, which the step to 68 rebuilds: the
// faces of each library, with when and by whom each came, and the triggers
// that keep the libraries' face counts. Layout: GTableLayouts_68.def.

#include <string>

#include "GHistoricTableRows.h"
#include "GSqliteTableDef.h"

class GFontFaceWorkgroupTableDef_68 : public GSqliteLookupTableDef
{
public:
    GFontFaceWorkgroupTableDef_68();
    ~GFontFaceWorkgroupTableDef_68() override;

    // The face-count triggers of the libraries.
    std::string GetCreateTriggerSql() const override;

#define HISTORIC_DEF "68/GTableLayouts_68.def"
#define HISTORIC_WANT_GFontFaceWorkgroupTableDef_68
#include "GHistoricTableDeclare.inc"
#undef HISTORIC_WANT_GFontFaceWorkgroupTableDef_68
#undef HISTORIC_DEF
};
