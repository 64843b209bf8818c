#pragma once

// "FontFaceWorkgroup" as at schema 77, which the step from 76 rebuilds: face
// membership of libraries with the date, the adder and the web-font
// identifier, and the triggers that keep the libraries' face counts. Layout:
// GTableLayouts_77.def.

#include <string>

#include "GHistoricTableRows.h"
#include "GSqliteTableDef.h"

class GFontFaceWorkgroupTableDef_77 : public GSqliteLookupTableDef
{
public:
    GFontFaceWorkgroupTableDef_77();
    ~GFontFaceWorkgroupTableDef_77() override;

    // The triggers that keep the libraries' face counts.
    std::string GetCreateTriggerSql() const override;

#define HISTORIC_DEF "77/GTableLayouts_77.def"
#define HISTORIC_WANT_GFontFaceWorkgroupTableDef_77
#include "GHistoricTableDeclare.inc"
#undef HISTORIC_WANT_GFontFaceWorkgroupTableDef_77
#undef HISTORIC_DEF
};
