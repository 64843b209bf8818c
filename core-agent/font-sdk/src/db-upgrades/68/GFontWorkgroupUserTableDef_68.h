#pragma once

// "FontWorkgroupUser" as at schema 68, which the step to 68 rebuilds: the
// users of each library with their permissions there; one user only in a
// personal library. Layout: GTableLayouts_68.def.

#include <string>

#include "GHistoricTableRows.h"
#include "GSqliteTableDef.h"

class GFontWorkgroupUserTableDef_68 : public GSqliteLookupTableDef
{
public:
    GFontWorkgroupUserTableDef_68();
    ~GFontWorkgroupUserTableDef_68() override;

    // The insert triggers that refuse a second user in a personal library.
    std::string GetCreateTriggerSql() const override;

#define HISTORIC_DEF "68/GTableLayouts_68.def"
#define HISTORIC_WANT_GFontWorkgroupUserTableDef_68
#include "GHistoricTableDeclare.inc"
#undef HISTORIC_WANT_GFontWorkgroupUserTableDef_68
#undef HISTORIC_DEF
};
