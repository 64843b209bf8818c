#pragma once

// "AssetFile" as at schema 1004, which the step from 112 rebuilds: one row
// per font file in the vault or left in place. Layout: GTableLayouts_1004.def.

#include <string>

#include "GOrchidraServerBaseTableDef.h"
#include "GHistoricTableRows.h"
#include "GSqliteTableDef.h"

class GAssetFileTableDef_1004 : public GSqlitePrimaryKeyTableDef, public GOrchidraServerBaseTableDef
{
public:
    GAssetFileTableDef_1004();
    ~GAssetFileTableDef_1004() override;

#define HISTORIC_DEF "1004/GTableLayouts_1004.def"
#define HISTORIC_WANT_GAssetFileTableDef_1004
#include "GHistoricTableDeclare.inc"
#undef HISTORIC_WANT_GAssetFileTableDef_1004
#undef HISTORIC_DEF
};
