#pragma once

// "FamilyGroup" as at schema 1004, which the step from 71 rebuilds: one row
// per family of one foundry in one font type, per server. Layout:
// GTableLayouts_1004.def.

#include <string>

#include "GOrchidraServerBaseTableDef.h"
#include "GHistoricTableRows.h"
#include "GSqliteTableDef.h"

class GFamilyGroupTableDef_1004 : public GSqlitePrimaryKeyTableDef,
                                  public GOrchidraServerBaseTableDef
{
public:
    GFamilyGroupTableDef_1004();
    ~GFamilyGroupTableDef_1004() override;

#define HISTORIC_DEF "1004/GTableLayouts_1004.def"
#define HISTORIC_WANT_GFamilyGroupTableDef_1004
#include "GHistoricTableDeclare.inc"
#undef HISTORIC_WANT_GFamilyGroupTableDef_1004
#undef HISTORIC_DEF
};
