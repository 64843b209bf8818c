#pragma once

// "FontSmartSet" as at schema 93: saved queries of a user in a library. No
// step builds it; its getters name the smart-set identifiers. Layout:
// GTableLayouts_93.def.

#include <string>

#include "GHistoricTableRows.h"
#include "GOrchidraServerBaseTableDef.h"
#include "GSqliteTableDef.h"

class GFontSmartSetTableDef_93 : public GSqlitePrimaryKeyTableDef, public GOrchidraServerBaseTableDef
{
public:
    GFontSmartSetTableDef_93();
    ~GFontSmartSetTableDef_93() override;

#define HISTORIC_DEF "93/GTableLayouts_93.def"
#define HISTORIC_WANT_GFontSmartSetTableDef_93
#include "GHistoricTableDeclare.inc"
#undef HISTORIC_WANT_GFontSmartSetTableDef_93
#undef HISTORIC_DEF
};
