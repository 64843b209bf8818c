#pragma once

// "FamilyGroup" as at schema 59, whose triggers the step from 57 makes
// anew: the groups of faces of one family, foundry and font type, each with
// its face count and active counts. Layout: GTableLayouts_59.def.

#include <string>

#include "GFontCountTableDef.h"
#include "GHistoricTableRows.h"
#include "GOrchidraServerBaseTableDef.h"
#include "GSqliteTableDef.h"

class GFamilyGroupTableDef_59 : public GSqlitePrimaryKeyTableDef,
                                public GOrchidraServerBaseTableDef,
                                public GFontCountTableDef
{
public:
    GFamilyGroupTableDef_59();
    ~GFamilyGroupTableDef_59() override;

    // The five triggers on the faces that keep the groups' counts.
    std::string GetCreateTriggerSql() const override;

#define HISTORIC_DEF "59/GTableLayouts_59.def"
#define HISTORIC_WANT_GFamilyGroupTableDef_59
#define HISTORIC_NEW_STRING_GETTERS
#include "GHistoricTableDeclare.inc"
#undef HISTORIC_NEW_STRING_GETTERS
#undef HISTORIC_WANT_GFamilyGroupTableDef_59
#undef HISTORIC_DEF
};
