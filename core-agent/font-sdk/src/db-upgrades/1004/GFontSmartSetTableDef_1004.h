#pragma once

// "FontSmartSet" as at schema 1004, which the step from 112 rebuilds: the
// smart sets, now with a lock. Layout: GTableLayouts_1004.def.

#include <string>

#include "GOrchidraServerBaseTableDef.h"
#include "GHistoricTableRows.h"
#include "GSqliteTableDef.h"

class GFontSmartSetTableDef_1004 : public GSqlitePrimaryKeyTableDef,
                                   public GOrchidraServerBaseTableDef
{
public:
    GFontSmartSetTableDef_1004();
    ~GFontSmartSetTableDef_1004() override;

#define HISTORIC_DEF "1004/GTableLayouts_1004.def"
#define HISTORIC_WANT_GFontSmartSetTableDef_1004
#include "GHistoricTableDeclare.inc"
#undef HISTORIC_WANT_GFontSmartSetTableDef_1004
#undef HISTORIC_DEF
};
