#pragma once

// "DeletedSmartSets" as at schema 1006, which the step from 1005 adds:
// tombstones of deleted smart sets, for replication. Layout:
// GTableLayouts_1006.def.

#include <string>

#include "GHistoricTableRows.h"
#include "GSqliteTableDef.h"

class GDeletedSmartSetTableDef_1006 : public GSqliteTableDef
{
public:
    GDeletedSmartSetTableDef_1006();
    ~GDeletedSmartSetTableDef_1006() override;

#define HISTORIC_DEF "1006/GTableLayouts_1006.def"
#define HISTORIC_WANT_GDeletedSmartSetTableDef_1006
#include "GHistoricTableDeclare.inc"
#undef HISTORIC_WANT_GDeletedSmartSetTableDef_1006
#undef HISTORIC_DEF
};
