#pragma once

// "FontSmartList" as at schema 107: the saved smart lists, now owned by a
// user. Layout: GTableLayouts_107.def.

#include <string>

#include "GOrchidraServerBaseTableDef.h"
#include "GHistoricTableRows.h"
#include "GSqliteTableDef.h"

class GFontSmartListTableDef_107 : public GSqlitePrimaryKeyTableDef,
                                   public GOrchidraServerBaseTableDef
{
public:
    GFontSmartListTableDef_107();
    ~GFontSmartListTableDef_107() override;

#define HISTORIC_DEF "107/GTableLayouts_107.def"
#define HISTORIC_WANT_GFontSmartListTableDef_107
#include "GHistoricTableDeclare.inc"
#undef HISTORIC_WANT_GFontSmartListTableDef_107
#undef HISTORIC_DEF
};
