#pragma once

// "FontSmartSet" as at schema 1006: the smart sets with their lock, upload
// and server state. Layout: GTableLayouts_1006.def.

#include <string>

#include "GOrchidraServerBaseTableDef.h"
#include "GHistoricTableRows.h"
#include "GSqliteTableDef.h"

class GFontSmartSetTableDef_1006 : public GSqlitePrimaryKeyTableDef,
                                   public GOrchidraServerBaseTableDef
{
public:
    GFontSmartSetTableDef_1006();
    ~GFontSmartSetTableDef_1006() override;

#define HISTORIC_DEF "1006/GTableLayouts_1006.def"
#define HISTORIC_WANT_GFontSmartSetTableDef_1006
#include "GHistoricTableDeclare.inc"
#undef HISTORIC_WANT_GFontSmartSetTableDef_1006
#undef HISTORIC_DEF
};
