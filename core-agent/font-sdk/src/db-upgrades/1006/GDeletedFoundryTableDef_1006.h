#pragma once

// "DeletedFontFoundry" as at schema 1006, which the step from 1005 adds:
// tombstones of deleted attribute values, for replication. Layout:
// GTableLayouts_1006.def.

#include <string>

#include "GDeletedAttributeBaseTableDef.h"
#include "GHistoricTableRows.h"
#include "GSqliteTableDef.h"

class GDeletedFoundryTableDef_1006 : public GSqliteTableDef, public GDeletedAttributeBaseTableDef
{
public:
    GDeletedFoundryTableDef_1006();
    ~GDeletedFoundryTableDef_1006() override;

#define HISTORIC_DEF "1006/GTableLayouts_1006.def"
#define HISTORIC_WANT_GDeletedFoundryTableDef_1006
#include "GHistoricTableDeclare.inc"
#undef HISTORIC_WANT_GDeletedFoundryTableDef_1006
#undef HISTORIC_DEF
};
