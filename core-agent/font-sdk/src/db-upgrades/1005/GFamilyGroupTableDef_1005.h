#pragma once

// "FamilyGroup" as at schema 1005: one row per family of one foundry in one
// font type, per server. Layout: GTableLayouts_1005.def.

#include <string>

#include "GOrchidraServerBaseTableDef.h"
#include "GHistoricTableRows.h"
#include "GSqliteTableDef.h"

class GFamilyGroupTableDef_1005 : public GSqlitePrimaryKeyTableDef,
                                  public GOrchidraServerBaseTableDef
{
public:
    GFamilyGroupTableDef_1005();
    ~GFamilyGroupTableDef_1005() override;


#define HISTORIC_DEF "1005/GTableLayouts_1005.def"
#define HISTORIC_WANT_GFamilyGroupTableDef_1005
#include "GHistoricTableDeclare.inc"
#undef HISTORIC_WANT_GFamilyGroupTableDef_1005
#undef HISTORIC_DEF
};
