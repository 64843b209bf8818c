#pragma once

// "FontFaceWorkgroup" as at schema 1005: library membership, with the
// triggers that keep the libraries' face counts. Layout:
// GTableLayouts_1005.def.

#include <string>

#include "GHistoricTableRows.h"
#include "GSqliteTableDef.h"

class GFontFaceWorkgroupTableDef_1005 : public GSqliteLookupTableDef
{
public:
    GFontFaceWorkgroupTableDef_1005();
    ~GFontFaceWorkgroupTableDef_1005() override;

    // The face-count triggers of the libraries.
    std::string GetCreateTriggerSql() const override;

#define HISTORIC_DEF "1005/GTableLayouts_1005.def"
#define HISTORIC_WANT_GFontFaceWorkgroupTableDef_1005
#include "GHistoricTableDeclare.inc"
#undef HISTORIC_WANT_GFontFaceWorkgroupTableDef_1005
#undef HISTORIC_DEF
};
