#pragma once

// "FamilyGroup" as at schema 63, which the step from 59 rebuilds: the
// groups without their counts, and no triggers. Layout: GTableLayouts_63.def.

#include <string>

#include "GHistoricTableRows.h"
#include "GOrchidraServerBaseTableDef.h"
#include "GSqliteTableDef.h"

class GFamilyGroupTableDef_63 : public GSqlitePrimaryKeyTableDef, public GOrchidraServerBaseTableDef
{
public:
    GFamilyGroupTableDef_63();
    ~GFamilyGroupTableDef_63() override;

#define HISTORIC_DEF "63/GTableLayouts_63.def"
#define HISTORIC_WANT_GFamilyGroupTableDef_63
#define HISTORIC_NEW_STRING_GETTERS
#include "GHistoricTableDeclare.inc"
#undef HISTORIC_NEW_STRING_GETTERS
#undef HISTORIC_WANT_GFamilyGroupTableDef_63
#undef HISTORIC_DEF
};
